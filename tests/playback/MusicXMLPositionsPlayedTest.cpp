// Where imported notes stand in their measure: backups and forwards count as the file counts
// them, a voice that overlaps itself keeps every note where the file puts it, and the time a
// voice skips is filled exactly. Each note then plays at the file's time, and so does every
// measure after it.
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include "SmfEvents.h"
#include "formats/MusicXMLTestSupport.h"
#include "items/CRest.h"
#include "playback/ExportMidiFile.h"

namespace
{
class MusicXMLPositionsPlayed : public MusicXMLFixture
{
protected:
    // (start tick, key) of every note played, by start and key.
    std::vector<std::pair<int, int>> Played (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        const auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        std::vector<std::pair<int, int>> notes;
        for (const auto& n : f.Sorted())
            notes.emplace_back ((int) n.on, n.key);
        return notes;
    }

    // A one-part document: measure 1 is the attributes (divisions given, 4/4) and `first`;
    // measure 2 holds one quarter C4, so that a drift of measure 1 shows in the next one.
    std::unique_ptr<CScore> OpenTwoMeasures (int divisions, const juce::String& first, const juce::String& attributes = {})
    {
        const juce::String measures = "<measure number=\"1\">" + (attributes.isNotEmpty() ? attributes : Attr (divisions)) + first
                                      + "</measure><measure number=\"2\">" + Note ("C", 4, divisions, "quarter", "<voice>1</voice>")
                                      + "</measure>";
        int err = -1;
        auto s = Open (Write ("positions.musicxml", OnePart (measures)), &err);
        EXPECT_EQ (err, 0);
        return s;
    }

    static juce::String Backup (int d) { return "<backup><duration>" + juce::String (d) + "</duration></backup>"; }
    static juce::String Forward (int d) { return "<forward><duration>" + juce::String (d) + "</duration></forward>"; }
    static juce::String Voice (int v) { return "<voice>" + juce::String (v) + "</voice>"; }
};
} // namespace

// A backup past the measure's start puts what follows at the start, and the forward after it
// first pays back what the backup went below the start: the voice goes on where the file's
// count puts it, and the next measure starts on time.
TEST_F (MusicXMLPositionsPlayed, ForwardAfterABackupPastTheStartGoesOnWhereTheFileCounts)
{
    struct TCase
    {
        const char* name;
        juce::String first; // divisions 4
        std::vector<std::pair<int, int>> played;
    } const cases[] = {
        { "backup far past the start, then forward to the half",
          Note ("C", 5, 16, "whole", Voice (1)) + Backup (400) + Note ("D", 4, 2, "eighth", Voice (2)) + Forward (390)
              + Note ("E", 4, 8, "half", Voice (2)),
          { { 0, 62 }, { 0, 72 }, { 960, 64 }, { 1920, 60 } } },
        { "backup past the start with notes at the start and no forward",
          Note ("C", 5, 16, "whole", Voice (1)) + Backup (384) + Note ("E", 4, 16, "whole", Voice (2)),
          { { 0, 64 }, { 0, 72 }, { 1920, 60 } } },
        { "forward paying part of the debt, then the rest",
          Note ("C", 5, 16, "whole", Voice (1)) + Backup (100) + Forward (40) + Forward (52) + Note ("E", 4, 8, "half", Voice (2)),
          { { 0, 72 }, { 960, 64 }, { 1920, 60 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenTwoMeasures (4, c.first);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (Played (*s), c.played);
        EXPECT_EQ (s->GetBar (0)->GetBarClocks(), 1920);
    }
}
