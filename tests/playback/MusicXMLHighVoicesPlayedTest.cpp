// A part of several staves numbers its voices by staff (1, 5, 9, 13): the voices past the
// eighth take voices the measure leaves free, each a stream of its own, and play where the file
// puts them.
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>
#include "formats/MusicXMLTestSupport.h"
#include "PlayedNotes.h"

namespace
{
class MusicXMLHighVoicesPlayed : public MusicXMLFixture
{
protected:
    static juce::String N (const char* step, int octave, int duration, const char* type, int voice, int staff)
    {
        return Note (step, octave, duration, type, "<voice>" + juce::String (voice) + "</voice>")
            .replace ("</type>", "</type><staff>" + juce::String (staff) + "</staff>");
    }
    static juce::String Rest (int duration, int voice, int staff)
    {
        return "<note><rest/><duration>" + juce::String (duration) + "</duration><voice>" + juce::String (voice) + "</voice><type>whole</type><staff>"
               + juce::String (staff) + "</staff></note>";
    }
    static juce::String Backup (int d) { return "<backup><duration>" + juce::String (d) + "</duration></backup>"; }
};
} // namespace

// Measure 1: staves 1 and 2 rest, voice 9 runs quarters on staff 3 and a fourth voice halves
// below it. Measure 2: voice 2 takes the voice 9 had, so voice 9 and the fourth move on to the
// next free ones. A part of four staves is read onto one staff (the score holds three at most):
// there its voices keep apart all the same.
TEST_F (MusicXMLHighVoicesPlayed, VoicesPastTheEighthTakeFreeVoicesOfTheirStaves)
{
    using TRow = std::tuple<int, int, int, int, int>; // measure, staff, voice, clock, pitch
    struct TCase
    {
        const char* name;
        int staves, fourthVoice, fourthStaff;
        std::vector<TRow> rows;
    } const cases[] = {
        { "three staves, voices 9 and 10 on the third", 3, 10, 3,
          { { 0, 2, 1, 0, 72 }, { 0, 2, 1, 480, 74 }, { 0, 2, 1, 960, 76 }, { 0, 2, 1, 1440, 77 }, { 0, 2, 2, 0, 43 }, { 0, 2, 2, 960, 45 },
            { 1, 0, 0, 0, 84 }, { 1, 0, 1, 0, 64 }, { 1, 2, 2, 0, 71 }, { 1, 2, 3, 0, 36 } } },
        { "four staves, voices 9 and 13 on the third and fourth", 4, 13, 4,
          { { 0, 0, 1, 0, 72 }, { 0, 0, 1, 480, 74 }, { 0, 0, 1, 960, 76 }, { 0, 0, 1, 1440, 77 }, { 0, 0, 2, 0, 43 }, { 0, 0, 2, 960, 45 },
            { 1, 0, 0, 0, 84 }, { 1, 0, 1, 0, 64 }, { 1, 0, 2, 0, 71 }, { 1, 0, 3, 0, 36 } } },
    };
    const std::vector<std::pair<int, int>> played = {
        { 0, 43 }, { 0, 72 }, { 480, 74 }, { 960, 45 }, { 960, 76 }, { 1440, 77 }, { 1920, 36 }, { 1920, 64 }, { 1920, 71 }, { 1920, 84 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String attributes = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>"
                                  + juce::String (c.staves) + "</staves>";
        for (int staff = 1; staff <= c.staves; ++staff)
            attributes << "<clef number=\"" << staff << "\"><sign>" << (staff % 2 == 1 ? "G" : "F") << "</sign><line>" << (staff % 2 == 1 ? 2 : 4)
                       << "</line></clef>";
        attributes << "</attributes>";
        const int v = c.fourthVoice, st = c.fourthStaff;
        const juce::String first = Rest (4, 1, 1) + Backup (4) + Rest (4, 5, 2) + Backup (4) + N ("C", 5, 1, "quarter", 9, 3)
                                   + N ("D", 5, 1, "quarter", 9, 3) + N ("E", 5, 1, "quarter", 9, 3) + N ("F", 5, 1, "quarter", 9, 3) + Backup (4)
                                   + N ("G", 2, 2, "half", v, st) + N ("A", 2, 2, "half", v, st);
        const juce::String second = N ("C", 6, 4, "whole", 1, 1) + Backup (4) + N ("E", 4, 4, "whole", 2, 1) + Backup (4)
                                    + N ("B", 4, 4, "whole", 9, 3) + Backup (4) + N ("C", 2, 4, "whole", v, st);
        int err = -1;
        auto s = Open (Write ("voices.musicxml", OnePart ("<measure number=\"1\">" + attributes + first + "</measure><measure number=\"2\">"
                                                           + second + "</measure>")),
                       &err);
        ASSERT_NE (s, nullptr);
        ASSERT_EQ (err, 0);
        std::vector<TRow> rows;
        for (const auto& r : Notes (*s, 0))
            rows.emplace_back (r.measure, r.staff, r.voice, r.clock, r.pitch);
        std::sort (rows.begin(), rows.end());
        EXPECT_EQ (rows, c.rows);
        EXPECT_EQ (PlayedNotes (*s, m_dir.getChildFile ("out.mid")), played);
    }
}
