// Ties, slurs, tuplets and glissandi of an imported MusicXML document, and the broken
// spanners a file may hold (unended, unmatched, out-of-range numbers).
#include "formats/MusicXMLTestSupport.h"
#include "items/CGlissando.h"
#include "items/CHead.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"

namespace
{
// The element comes wrapped in its own notations block, so a note that both ends and begins a tie
// gets two blocks one after the other. The importer has to read them all, not just the first.
juce::String Tied (const char* type) { return juce::String ("<notations><tied type=\"") + type + "\"/></notations>"; }
// attrs is pasted straight after the closing quote of the type, so it must begin with a space, as
// in " number=\"2\"". Without a number the slur counts as number 1, the MusicXML default.
juce::String Slur (const char* type, const juce::String& attrs = {})
{
    return juce::String ("<notations><slur type=\"") + type + "\"" + attrs + "/></notations>";
}
} // namespace

class MusicXMLSpannersTest : public MusicXMLFixture
{
protected:
    // Builds a one-part score from measure bodies and imports it. Only the first measure gets
    // Attr(), so the later ones rely on its attributes carrying on. The written measure numbers
    // start at 1 while the tests address bars from 0: measure "3" is GetTrkBar (0, 2).
    std::unique_ptr<CScore> OpenMeasures (const juce::StringArray& measures)
    {
        juce::String body;
        for (int i = 0; i < measures.size(); ++i)
            body << "<measure number=\"" << (i + 1) << "\">" << (i == 0 ? Attr() : juce::String()) << measures[i] << "</measure>";
        // Starts at a value other than success, so an Open that leaves err untouched fails the
        // check below.
        int err = -1;
        auto s = Open (Write ("spanners.xml", OnePart (body)), &err);
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function returning
        // void. Callers therefore check the returned pointer themselves before using it.
        EXPECT_EQ (err, 0);
        return s;
    }
};

TEST_F (MusicXMLSpannersTest, TiesJoinHeadsOfOnePitch)
{
    // within a measure, over a barline, and a chord tied head by head
    auto s = OpenMeasures ({ Note ("C", 5, 2, "half", Tied ("start")) + Note ("C", 5, 2, "half", Tied ("stop") + Tied ("start")),
                             Note ("C", 5, 2, "half", Tied ("stop")) + Note ("E", 4, 2, "half", Tied ("start")) + Note ("G", 4, 2, "half", "<chord/>" + Tied ("start")),
                             Note ("E", 4, 4, "whole", Tied ("stop")) + Note ("G", 4, 4, "whole", "<chord/>" + Tied ("stop")) });
    ASSERT_NE (s, nullptr);
    const auto ties = TrackItemsByBar<CTie> (*s, TIE_OBJ);
    // One tie inside bar 0, one from bar 0 to bar 1, and two for the chord from bar 1 to bar 2,
    // since each chord head has a tie of its own.
    ASSERT_EQ (ties.size(), 4u);
    EXPECT_EQ (ties[0].first, 0);
    EXPECT_EQ (ties[0].second->GetEndBar(), 0);
    EXPECT_EQ (ties[0].second->GetPitch(), 72);
    // The second half note of bar 0 starts at 960, a quarter being 480 clocks. This note ends the
    // first tie and starts this one, so its stop must not swallow its start.
    EXPECT_EQ (ties[1].second->GetClock(), 960);
    EXPECT_EQ (ties[1].second->GetEndBar(), 1); // over the barline
    EXPECT_EQ (ties[2].first, 1);
    EXPECT_EQ (ties[2].second->GetEndBar(), 1);
    // Compares the sum, 64 for E4 plus 67 for G4, so the test does not depend on which of the two
    // chord ties comes first in the list.
    EXPECT_EQ (ties[2].second->GetPitch() + ties[3].second->GetPitch(), 64 + 67);
    // heads carry the tie bits at both ends
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 2)->GetNextItem (it, NOTE_OBJ));
    auto* chord = static_cast<CRawNote*> (it);
    // Stops here if the two notes did not merge into one chord, as GetHead (1) below needs a
    // second head.
    ASSERT_EQ (chord->m_numParts, 2);
    EXPECT_TRUE (chord->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_TRUE (chord->GetHead (1)->Has (CHead::kTieIn));
}

// A tie item crosses one barline at most: a tie over an empty measure sounds on from its start
// to the end of the note it stops at, which is not struck again.
TEST_F (MusicXMLSpannersTest, TieOverAnEmptyMeasureSoundsOnToItsStop)
{
    // Bar 3 holds nothing but a rest in voice 2, so the D starts its tie in bar 2 and finds its
    // stop two bars on, in bar 4.
    auto s = OpenMeasures ({ Note ("C", 5, 4, "whole"), Note ("C", 5, 4, "whole"), Note ("D", 5, 4, "whole", Tied ("start")),
                             "<note><rest/><duration>4</duration><voice>2</voice></note>", Note ("D", 5, 4, "whole", Tied ("stop")) });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (TrackItemsByBar<CTie> (*s, TIE_OBJ).size(), 0u);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 2)->GetNextItem (it, NOTE_OBJ));
    // The starting head takes over the whole sounding length: its own bar, the empty one and the
    // bar of the stop note, 3 * 1920 = 5760 clocks.
    EXPECT_EQ (static_cast<CRawNote*> (it)->GetHead (0)->clocks, 3 * 1920);
    // GetNextItem goes on from the item passed in, so the cursor must go back to null before
    // another bar is searched.
    it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 4)->GetNextItem (it, NOTE_OBJ));
    // The stop note stays in the score as an item but is muted. Otherwise it would sound a second
    // time within the 5760 clocks of the first.
    EXPECT_TRUE (it->IsMute());
}

// A tie ends at the note the file stops it at, also with other notes of its voice between
// (as the ties of an arpeggiated chord): the notes between keep theirs.
TEST_F (MusicXMLSpannersTest, TieOverANoteBetweenEndsAtItsStop)
{
    auto s = OpenMeasures ({ Note ("C", 5, 1, "quarter", Tied ("start")) + Note ("D", 5, 1, "quarter") + Note ("C", 5, 2, "half", Tied ("stop")) });
    ASSERT_NE (s, nullptr);
    const auto ties = TrackItemsByBar<CTie> (*s, TIE_OBJ);
    ASSERT_EQ (ties.size(), 1u);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (ties[0].second->GetEndBar(), 0);
    // The end bar is 0 for the D and for the second C alike, so only the slot tells which note the
    // tie reaches.
    EXPECT_EQ (ties[0].second->GetEndSlot(), notes[2]->GetSlot());
    EXPECT_TRUE (notes[2]->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_FALSE (notes[1]->GetHead (0)->Has (CHead::kTieIn));
}

// A tie needs a start and a later stop on the same pitch. When either is absent, neither a tie
// item nor a tie bit on a head may remain, and the import itself still succeeds.
TEST_F (MusicXMLSpannersTest, BrokenTiesMakeNothing)
{
    const struct Case
    {
        const char* name;
        juce::String measure;
    } cases[] = {
        { "start never stopped", Note ("C", 5, 2, "half", Tied ("start")) + Note ("D", 5, 2, "half") },
        { "stop without start", Note ("C", 5, 2, "half") + Note ("C", 5, 2, "half", Tied ("stop")) },
        { "stop on another pitch", Note ("C", 5, 2, "half", Tied ("start")) + Note ("D", 5, 2, "half", Tied ("stop")) },
        { "unknown type", Note ("C", 5, 2, "half", Tied ("sideways")) + Note ("C", 5, 2, "half", Tied ("stop")) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenMeasures ({ c.measure });
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (CountItems (*s, 0, TIE_OBJ), 0);
        CScoreItem* it = nullptr;
        // The loop has no step expression: GetNextItem moves the cursor and returns false after
        // the last note. The bits are checked apart from the item count, since a half-made tie
        // could leave a mark on a head without any item. Head 0 is enough, as these notes have one
        // head each.
        for (CTrkBar* tb = s->GetTrkBar (0, 0); tb->GetNextItem (it, NOTE_OBJ);)
            EXPECT_FALSE (static_cast<CRawNote*> (it)->GetHead (0)->Has (CHead::kTieOut) || static_cast<CRawNote*> (it)->GetHead (0)->Has (CHead::kTieIn));
    }
}

// Slurs are paired by number, not by nesting or pitch. On the G the stop has to be handled before
// the start, both being number 1: taken the other way round, the start would cancel the slur still
// open from bar 0 and the stop would not end it there.
TEST_F (MusicXMLSpannersTest, SlursRunFromStartToStopOfTheirNumber)
{
    // slur 1 over a barline; slur 2 nested in it; a note ending one slur and starting the next
    auto s = OpenMeasures ({ Note ("C", 5, 1, "quarter", Slur ("start")) + Note ("D", 5, 1, "quarter", Slur ("start", " number=\"2\""))
                                 + Note ("E", 5, 1, "quarter", Slur ("stop", " number=\"2\"")) + Note ("F", 5, 1, "quarter"),
                             Note ("G", 5, 1, "quarter", Slur ("stop") + Slur ("start")) + Note ("A", 5, 1, "quarter") + Note ("B", 5, 2, "half", Slur ("stop")) });
    ASSERT_NE (s, nullptr);
    const auto slurs = TrackItemsByBar<CSlur> (*s, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 3u);
    EXPECT_EQ (slurs[0].first, 0);
    EXPECT_EQ (slurs[0].second->GetClock(), 0);
    EXPECT_EQ (slurs[0].second->GetEndBar(), 1);
    // The nested slur starts on the second quarter, clock 480, and ends in bar 0, while the outer
    // slur stays open into bar 1. Its stop must leave number 1 alone.
    EXPECT_EQ (slurs[1].second->GetClock(), 480);
    EXPECT_EQ (slurs[1].second->GetEndBar(), 0);
    EXPECT_EQ (slurs[2].first, 1);
    EXPECT_EQ (slurs[2].second->GetClock(), 0);
    // Both ends lie in bar 1, so the end bar would not show a slur that closed on its own start
    // note. The slots do.
    EXPECT_GT (slurs[2].second->GetEndSlot(), slurs[2].second->m_slot);
    // the notes carry the slur bits (the start note its end mark, as everywhere)
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ));
    EXPECT_TRUE (static_cast<CRawNote*> (it)->HasEndSlur());
}

TEST_F (MusicXMLSpannersTest, SlurPlacementAndBrokenSlurs)
{
    auto above = OpenMeasures ({ Note ("C", 4, 2, "half", Slur ("start", " placement=\"above\"")) + Note ("D", 4, 2, "half", Slur ("stop")) });
    ASSERT_NE (above, nullptr);
    auto slurs = TrackItemsByBar<CSlur> (*above, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_TRUE (slurs[0].second->IsAbove());

    // Each case holds a whole document and not just a measure body, because the first needs its
    // own attributes with two staves. In the number case, 0 and 99 have both a start and a stop
    // that would match, so a count of 0 shows that such numbers are dropped and not paired.
    const struct Case
    {
        const char* name;
        juce::String doc;
    } cases[] = {
        { "staff 1 to staff 2", OnePart ("<measure number=\"1\"><attributes><divisions>1</divisions><staves>2</staves></attributes>"
                                         + Note ("C", 5, 2, "half", "<staff>1</staff>" + Slur ("start")) + Note ("C", 3, 2, "half", "<staff>2</staff>" + Slur ("stop")) + "</measure>") },
        { "never stopped", OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 5, 2, "half", Slur ("start")) + Note ("D", 5, 2, "half") + "</measure>") },
        { "stop only", OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 5, 2, "half") + Note ("D", 5, 2, "half", Slur ("stop")) + "</measure>") },
        { "number 0, 99 and text", OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 5, 2, "half", Slur ("start", " number=\"0\"") + Slur ("start", " number=\"99\""))
                                            + Note ("D", 5, 2, "half", Slur ("stop", " number=\"0\"") + Slur ("stop", " number=\"99\"") + Slur ("stop", " number=\"verse\"")) + "</measure>") },
        { "a start of an open number cancels it", OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 5, 1, "quarter", Slur ("start")) + Note ("D", 5, 1, "quarter", Slur ("start"))
                                                           + Note ("E", 5, 2, "half", Slur ("stop")) + "</measure>") },
    };
    // a voice moving to the other staff keeps its stream: its slur is made
    const int expected[] = { 1, 0, 0, 0, 1 };
    // expected runs parallel to cases by index, so a new case needs its count at the same
    // position. The last case gives 1 and not 2: the start on D replaces the one on C, and the
    // single stop on E closes what is left.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        int err = -1;
        auto s = Open (Write ("slurs.xml", cases[i].doc), &err);
        // A broken slur costs only the slur: the file must still load without an error. The assert
        // also guards the dereference of the score below.
        ASSERT_EQ (err, 0);
        EXPECT_EQ (CountItems (*s, 0, SLUR_OBJ), expected[i]);
    }
}

TEST_F (MusicXMLSpannersTest, TupletsCoverOnlyTheirNotes)
{
    // The time-modification gives a note its 3:2 ratio, while the tuplet element marks where the
    // group begins and ends. The middle note of the triplet therefore has only the former.
    const juce::String tm = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    const auto tuplet = [] (const char* type, const juce::String& attrs = {}) { return juce::String ("<notations><tuplet type=\"") + type + "\"" + attrs + "/></notations>"; };
    // two quarters, then a triplet of eighths (both numbers shown, no bracket), then a quarter
    auto s = OpenMeasures ({ Note ("C", 5, 2, "quarter") + Note ("D", 5, 2, "quarter") + Note ("E", 5, 1, "eighth", tm + tuplet ("start", " bracket=\"no\" show-number=\"both\""))
                             + Note ("F", 5, 1, "eighth", tm) + Note ("G", 5, 1, "eighth", tm + tuplet ("stop")) + Note ("A", 5, 2, "quarter") });
    ASSERT_NE (s, nullptr);
    const auto tuplets = TrackItemsByBar<CTuplet> (*s, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 1u);
    CTuplet* t = tuplets[0].second;
    // Two written quarters of 480 clocks come before the triplet.
    EXPECT_EQ (t->GetClock(), 960);
    EXPECT_EQ (t->m_tupletTop, 3);
    EXPECT_EQ (t->m_tupletBot, 2);
    EXPECT_FALSE (t->Has (CTuplet::kHasBracket));
    // Set by show-number="both", which asks for the 2 to be shown beside the 3.
    EXPECT_TRUE (t->Has (CTuplet::kShowSecond));
    int marked = 0;
    // Counts the flag over all six notes of the bar. Exactly three shows that the quarters before
    // and after the triplet stay unmarked.
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ);)
        marked += static_cast<CRawHead*> (it)->HasValueFlag (CRawHead::kTuplet) ? 1 : 0;
    EXPECT_EQ (marked, 3);

    // a stop without a start, a start without a stop, a tuplet number out of range
    auto broken = OpenMeasures ({ Note ("E", 5, 1, "eighth", tm + tuplet ("stop")) + Note ("F", 5, 1, "eighth", tm + tuplet ("start", " number=\"-1\""))
                                  + Note ("G", 5, 1, "eighth", tm + tuplet ("start")) + Note ("A", 5, 1, "quarter") });
    ASSERT_NE (broken, nullptr);
    // All three notes carry the 3:2 ratio, yet no tuplet item appears: the ratio alone does not
    // make one, it takes a start and a stop that match.
    EXPECT_EQ (CountItems (*broken, 0, TUPLET_OBJ), 0);
}

TEST_F (MusicXMLSpannersTest, GlissandoAcrossABarline)
{
    // Only the start element names a line type, so the wavy look checked below has to be kept from
    // the start until the stop arrives in the next bar.
    auto s = OpenMeasures ({ Note ("C", 4, 2, "half") + Note ("C", 4, 2, "half", "<notations><glissando type=\"start\" line-type=\"wavy\"/></notations>"),
                             Note ("G", 4, 4, "whole", "<notations><glissando type=\"stop\"/></notations>") });
    ASSERT_NE (s, nullptr);
    const auto gl = TrackItemsByBar<CGlissando> (*s, GLISSANDO_OBJ);
    ASSERT_EQ (gl.size(), 1u);
    // The item belongs to the bar and clock of its start note, the second half note at 960, and
    // refers to the other bar through its end bar.
    EXPECT_EQ (gl[0].first, 0);
    EXPECT_EQ (gl[0].second->GetClock(), 960);
    EXPECT_EQ (gl[0].second->GetEndBar(), 1);
    EXPECT_TRUE (gl[0].second->IsWavy());
    auto stopOnly = OpenMeasures ({ Note ("C", 4, 4, "whole", "<notations><glissando type=\"stop\"/></notations>") });
    EXPECT_EQ (CountItems (*stopOnly, 0, GLISSANDO_OBJ), 0);
}
