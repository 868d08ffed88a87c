// Slurs: the record with its playback, placement from the notes, collision avoidance and the
// older binary records.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "SpannerFixture.h"
#include "items/CSlur.h"
#include "items/CTuplet.h"
#include "app/TError.h"
#include "drawing/CRecordingArtist.h"
#include "formats/CChunkFile.h"
#include "score/ConstructItem.h"
#include "score/TLayoutContext.h"
#include "support/DrawingFixture.h"

namespace
{

// Holds a slur in zeroed memory, so bytes that nobody sets are equal in two records and both can
// be compared byte by byte. The buffer is declared first because the slur is built inside it. The
// pointer stays usable after ConstructItem has set up a slur in the same bytes.
struct TSlurScratch
{
    alignas (8) uint8_t bytes[256] {};
    CSlur* slur = new (bytes) CSlur();
};

// Adds slurs to a score laid out by Build, which has to be called first. Placement is tested here
// on real notes, unlike the record tests, which need no score.
class SlurPlacement : public SpannerFixture
{
protected:
    // A slur from note `from` of bar `bar` to note `to` of bar `bar + endBar`, its notes marked.
    CSlur* AddSlur (int bar, int from, int endBar, int to, bool above)
    {
        CNote* S = Notes (bar)[(size_t) from];
        CNote* E = Notes (bar + endBar)[(size_t) to];
        // The note the slur leaves is marked with SetEndSlur and the note it arrives at with
        // SetStartSlur.
        S->SetEndSlur (true);
        E->SetStartSlur (true);
        // Clocks and slots are copied before CreateItem, because a new record in the bar can move
        // the notes that S and E point to.
        const int clock = S->m_clock, slot = S->m_slot, endSlot = E->m_slot;
        auto* s = static_cast<CSlur*> (Bar (bar)->CreateItem (SLUR_OBJ, clock, true));
        s->IBarItem (0, clock, slot);
        // The end bar counts from the slur's own bar, so 0 means that it ends where it began.
        s->SetEnd (endBar, endSlot, bar);
        s->SetAbove (above);
        // The control points start at a quarter and three quarters of 1024, the width of the curve
        // in these units. Tests that expect other values thereby see that fitting changed them.
        s->m_ctrlX0 = 256;
        s->m_ctrlX1 = 768;
        return s;
    }
    // Finds the slur by its order in the bar. Use it again after adding items, when older pointers
    // may no longer fit.
    CSlur* Slur (int bar, int i) { return Items<CSlur> (bar, SLUR_OBJ)[(size_t) i]; }
};
} // namespace

TEST (SlurRecord, PlaybackAndOffsetsSurviveXml)
{
    TSlurScratch a;
    CSlur* s = a.slur;
    s->IBarItem (1, 240, 100);
    s->SetAbove (true);
    s->SetPitch (0);
    s->m_startSPos = 5;
    s->m_endSPos = -2;
    s->m_endBar = 2;
    s->m_endSlot = 77;
    s->m_style = 1;
    s->m_ctrlX0 = 60;
    s->m_ctrlX1 = 964;
    s->m_ctrlY0 = -150;
    s->m_ctrlY1 = -120;
    s->m_repelVOffsets[0] = -50;
    s->m_repelVOffsets[1] = -12;
    s->m_playback.flags = 3;
    s->m_playback.channelNumber = 2;
    s->m_playback.offsetClock0 = -5;
    s->m_playback.offsetClock1 = 7;
    s->m_playback.durValue = 95;
    // This equals durValue above, since reading raises durValue to notePct when it is smaller, and
    // the two records would then differ.
    s->m_notePct = 95;
    for (int i = 0; i < 9; ++i)
        s->m_childOffsets[i] = (int16_t) (i - 4);
    juce::XmlElement e ("Slur");
    s->WriteXML (e);
    EXPECT_NE (e.getChildByName ("Playback"), nullptr);
    EXPECT_EQ (e.getIntAttribute ("notePct"), 95);
    TSlurScratch b;
    CScoreItem* item = ConstructItem (SLUR_OBJ, b.bytes);
    item->ReadXML (*juce::parseXML (ToText (e)));
    EXPECT_EQ (item->GetLength(), 106);
    // the playback bytes the reader leaves alone are compared too
    EXPECT_EQ (std::memcmp (a.bytes + 8, b.bytes + 8, 106 - 8), 0) << ToText (e);
}

TEST (SlurRecord, NotePctRaisesThePlayedPercentageAndOldEndOffsetIsRead)
{
    TSlurScratch s;
    CScoreItem* item = ConstructItem (SLUR_OBJ, s.bytes);
    item->ReadXML (*juce::parseXML ("<Slur status=\"27\" clock=\"0\" slot=\"0\" pitch=\"0\" notePct=\"90\" endOffsetClock=\"-8\">"
                                    "<Playback index=\"0\" durValue=\"70\"/></Slur>"));
    // notePct 90 is higher than the stored 70 and wins. In the second record below it is 0 and the
    // 70 stays.
    EXPECT_EQ (s.slur->m_playback.durValue, 90);
    EXPECT_EQ (s.slur->GetEndOffsetClock(), -8);
    TSlurScratch t;
    item = ConstructItem (SLUR_OBJ, t.bytes);
    item->ReadXML (*juce::parseXML ("<Slur status=\"27\" clock=\"0\" slot=\"0\" pitch=\"0\" notePct=\"0\">"
                                    "<Playback index=\"0\" durValue=\"70\"/></Slur>"));
    EXPECT_EQ (t.slur->m_playback.durValue, 70);
}

TEST_F (SlurPlacement, LongSlurGetsWideControlPoints)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 }, { 960, 2, 0 } }, { { 0, 2, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } } });
    CSlur* s = AddSlur (0, 0, 1, 2, true);
    // The length in slots is one full bar of 1024 plus the difference of the two slots. Only above
    // 1536, a bar and a half, is this the long case, so the layout is checked before the fit.
    ASSERT_GT (1024 + s->m_endSlot - s->m_slot, 1536);
    s->FitToNotes (PlaceIn (0), true, false);
    // The points lie 60 from each end, as 964 is 1024 - 60, instead of the 256 and 768 that
    // AddSlur set.
    EXPECT_EQ (s->m_ctrlX0, 60);
    EXPECT_EQ (s->m_ctrlX1, 964);
}

TEST_F (SlurPlacement, ShortFallingSlurAboveIsThreeHalfSpacesHigh)
{
    std::vector<TSpanNote> bar;
    // Only the second and third notes leave position -3. They stand at 4 and 0, so a slur between
    // them falls.
    for (int i = 0; i < 8; ++i)
        bar.push_back ({ 240 * i, 4, i == 1 ? 4 : i == 2 ? 0 : -3, 2 });
    Build ({ bar });
    CSlur* s = AddSlur (0, 1, 0, 2, true);
    // The case holds only while the two notes are less than 256 slots apart, which depends on the
    // layout.
    ASSERT_LT (s->m_endSlot - s->m_slot, 256);
    s->FitToNotes (PlaceIn (0), true, false);
    EXPECT_GT (s->m_startSPos, s->m_endSPos);
    // Negative heights go up, and 50 is one half space, so -150 is three of them.
    EXPECT_EQ (s->m_ctrlY0, -150);
    EXPECT_EQ (s->m_ctrlY1, -150);
    // another slur above ending at the same note makes room: one half space more
    CSlur* other = AddSlur (0, 0, 0, 2, true);
    (void) other;
    // The new slur starts on an earlier note, so its record comes first and the fitted one is now
    // number 1. It is fetched again and then checked by its slot.
    s = Slur (0, 1);
    ASSERT_EQ (s->m_slot, Notes (0)[1]->m_slot);
    s->FitToNotes (PlaceIn (0), true, false);
    EXPECT_EQ (s->m_ctrlY0, -200);
}

TEST_F (SlurPlacement, GraceSlurToAStemDownNoteBelowIsLevelAndLow)
{
    // Both notes have clock 480, and the grace note comes first in the bar.
    Build ({ { { 480, 4, -1, 1, 0, true }, { 480, 3, 4, 2 } } });
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    ASSERT_TRUE (notes[0]->IsGrace());
    // The stems are set by hand so that the case doesn't depend on the directions the layout
    // chose.
    notes[0]->SetStemUp (true);
    notes[1]->SetStemUp (false);
    CSlur* s = AddSlur (0, 0, 0, 1, false);
    s->FitToNotes (PlaceIn (0), true, false);
    EXPECT_EQ (s->m_endSPos, s->m_startSPos);
    // Positive heights go down: 50 is one half space below the ends, and with both ends at the
    // same position the slur is level.
    EXPECT_EQ (s->m_ctrlY0, 50);
    EXPECT_EQ (s->m_ctrlY1, 50);
}

TEST_F (SlurPlacement, AvoidNotesTestsOnACopyAndAdjustsTheStart)
{
    // The second note stands at 8 and all others at -4, so it is the only one that can meet a line
    // drawn near position 7.
    Build ({ { { 0, 4, -4, 2 }, { 240, 4, 8, 2 }, { 480, 3, -4, 2 }, { 960, 3, -4, 2 }, { 1440, 3, -4, 2 } },
             { { 0, 3, -4, 2 }, { 480, 3, -4, 2 }, { 960, 3, -4, 2 }, { 1440, 3, -4, 2 } } },
           4, 100);
    // the notes' boxes use the head width the page drawing measures
    CRecordingArtist artist (score->GetScreenPageWidth(), score->GetScreenPageHeight());
    measuring = &artist;
    const TRect clip = { 0, 0, score->GetScreenPageWidth(), score->GetScreenPageHeight() };
    score->GetPage (0)->Draw (PageDrawContext (artist, *score, clip));
    CSlur* s = AddSlur (0, 0, 1, 3, true);
    s->m_ctrlY0 = s->m_ctrlY1 = 0;
    s->m_startSPos = s->m_endSPos = 7; // a straight line through the high note's head
    // Neither 37 nor 9 is a multiple of 50, so a test that moved the slur, or reset its offsets
    // first, could not leave the same bytes behind.
    s->m_startVOffset = 37;
    s->m_repelVOffsets[1] = 9;
    const std::vector<uint8_t> before (s->Bytes(), s->Bytes() + 106);
    // With false the call only answers whether the slur meets a note. It returns true here and
    // must leave all 106 bytes as they were.
    EXPECT_TRUE (s->AvoidNotes (PlaceIn (0), false, nullptr, nullptr));
    EXPECT_EQ (std::vector<uint8_t> (s->Bytes(), s->Bytes() + 106), before);

    // the high note lies in the first segments of the curve: only the start moves, 50 a step
    int segment = -1;
    // The offsets go back to zero so that every change seen below comes from the avoidance and can
    // be counted in steps of 50.
    s->m_startVOffset = 0;
    s->m_repelVOffsets[1] = 0;
    CNote* high = Notes (0)[1];
    TRect r = high->GetRect (PlaceIn (0));
    // MeetsRect also tells which segment of the curve was hit. The check below that it is at most
    // 2 makes sure the hit is near the start, the case in which only the start moves.
    ASSERT_TRUE (s->MeetsRect (PlaceIn (0), r, &segment));
    ASSERT_LE (segment, 2);
    EXPECT_TRUE (s->AvoidNotes (PlaceIn (0), true, nullptr, nullptr));
    // Up is negative, so the start of a slur above has to move to a value below zero.
    EXPECT_LT (s->m_startVOffset, 0);
    EXPECT_EQ (s->m_startVOffset % 50, 0);
    EXPECT_EQ (s->m_endVOffset, 0);
    EXPECT_EQ (s->m_repelVOffsets[0], 0);
    // The note has not moved, so its rectangle from before still serves to show that the curve is
    // now clear of it.
    EXPECT_FALSE (s->MeetsRect (PlaceIn (0), r, &segment)) << segment;
}

TEST_F (SlurPlacement, DrawsOneCurveThroughItsControlPoints)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 2 }, { 960, 3, 4 } } });
    CSlur* s = AddSlur (0, 0, 0, 2, true);
    s->FitToNotes (PlaceIn (0), true, false);
    CRecordingArtist artist (2000, 2000);
    // The same artist measures, draws and later works out the shape, so all three use the same
    // sizes and the coordinates can be compared exactly.
    MeasureWith (0, artist);
    s->Draw (ViewIn (0, artist));
    const auto curves = artist.Calls ("DrawCurve");
    ASSERT_EQ (curves.size(), 1u);
    TPoint p[8];
    // A curve in one system has four points: start, two control points and end. DrawCurve receives
    // them as x and y in turn, so point i is at arguments 2i and 2i + 1.
    ASSERT_EQ (s->CalcShape (FixturePlace (*Bar (0), &artist), p), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ ((int) curves[0].args[(size_t) (2 * i)], p[i].x);
        EXPECT_EQ ((int) curves[0].args[(size_t) (2 * i + 1)], p[i].y);
    }
    // the control points lie above the ends for a slur above
    EXPECT_LT (p[1].y, p[0].y);
    // hit kinds: start 0, end 100, the curve 4
    THitInfo hit {};
    // One unit above the end is still near enough to count as the end.
    ASSERT_TRUE (s->HitTest (FixturePlace (*Bar (0), &artist), TPoint { p[3].x, p[3].y - 1 }, hit));
    EXPECT_EQ (hit.kind, 100);
    TPoint flat[21];
    // Twenty segments give 21 points, so flat[10] lies half-way along the curve, away from both
    // ends, and must count as the curve itself.
    BezierToPoints (p, flat, 20);
    ASSERT_TRUE (s->HitTest (FixturePlace (*Bar (0), &artist), flat[10], hit));
    EXPECT_EQ (hit.kind, 4);
}

TEST_F (SlurPlacement, PlayEventRunsFromItsClockToTheEndNoteAcrossBars)
{
    Build ({ { { 0, 3, 0 }, { 480, 3, 0 }, { 960, 2, 0 } }, { { 0, 2, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } } });
    CSlur* s = AddSlur (0, 1, 1, 1, true);
    s->m_playback.keySwitch0 = 5;
    s->m_playback.offsetClock0 = -10;
    s->m_playback.offsetClock1 = 20;
    TPlayEvent ev;
    EXPECT_EQ (s->GetPlayEvent (Bar (0), &gScreenArtist, ev), 2);
    EXPECT_EQ (ev.playback.keySwitch0, 5);
    EXPECT_EQ (ev.startBar, 0);
    EXPECT_EQ (ev.endBar, 1);
    // The slur starts on the second note, at clock 480, and the start offset of -10 moves that to
    // 470.
    EXPECT_EQ (ev.startClock, 470);
    EXPECT_EQ (ev.endClock, 1920 + 960 + 20); // the end note's clock counted from the slur's bar
    EXPECT_EQ (ev.startSlot, s->m_slot);
}

// A spanner is drawn where its own records put it: the drawing context's measure, staff and
// track bar, not whatever measure the current records name at the time.
TEST_F (SlurPlacement, SpannersDrawFromTheirContextWhateverTheCurrentMeasure)
{
    const std::vector<TSpanNote> notes = { { 0, 3, 0 }, { 960, 3, 0 } };
    // Two bars go into each system, and the checks below make sure of it: the slur has to cross
    // from bar 1 to bar 2 for the test to mean anything.
    Build ({ notes, notes, notes, notes }, 2);
    ASSERT_NE (score->GetBar (1)->GetLine(), score->GetBar (2)->GetLine());
    ASSERT_NE (score->GetBar (3)->GetLine(), score->GetBar (0)->GetLine());
    CSlur* slur = AddSlur (1, 1, 1, 0, true); // from the first system into the second
    slur->FitToNotes (PlaceIn (1), true, false);
    CTie* tie = TieHeads (0, 0, 0, 1);
    Notes (0)[0]->AlignTies (*Bar (0), true);
    struct Case
    {
        const char* name;
        CBarItem* item;
        int bar;
        size_t curves; // one per system it crosses
    } cases[] = { { "slur across systems", slur, 1, 2 }, { "tie", tie, 0, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        CRecordingArtist artist (4000, 4000);
        MeasureWith (c.bar, artist);
        const TDrawContext dc = ItemDrawContext (artist, *score, Bar (c.bar));
        // DrawAll draws the parts in all systems the item touches, so the slur gives two curves
        // and the tie one.
        c.item->DrawAll (dc);
        const auto own = artist.Calls ("DrawCurve");
        ASSERT_EQ (own.size(), c.curves);
        // drawn again from the same context: the same curves
        artist.Clear();
        // The second run has to repeat every coordinate, since nothing but the context may decide
        // where the curves go.
        c.item->DrawAll (dc);
        const auto elsewhere = artist.Calls ("DrawCurve");
        ASSERT_EQ (elsewhere.size(), c.curves);
        for (size_t i = 0; i < c.curves; ++i)
            EXPECT_EQ (elsewhere[i].args, own[i].args) << "system " << i;
    }
}

// A flip fits the slur in the records it is handed: current records that name another
// measure, whose notes stand higher, leave the result alone.
TEST_F (SlurPlacement, AFlipFitsTheSlurInItsOwnRecordsWhateverTheCurrentOnes)
{
    const std::vector<TSpanNote> plain = { { 0, 3, 0 }, { 480, 3, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } };
    const std::vector<TSpanNote> high = { { 0, 3, 8 }, { 480, 3, 12 }, { 960, 3, 8 }, { 1440, 3, 12 } };
    Build ({ plain, high });
    CSlur* slur = AddSlur (0, 0, 0, 3, false);
    slur->FitToNotes (PlaceIn (0), true, false);
    // Copies the whole record, so a result stays as it was when the slur is written to again.
    auto bytes = [slur] { return std::vector<uint8_t> (slur->Bytes(), slur->Bytes() + slur->GetLength()); };
    const std::vector<uint8_t> before = bytes();
    // Flip is called through the base class, the way a caller that knows only bar items would
    // reach it.
    CBarItem* item = slur;
    item->Flip (PlaceIn (0));
    const std::vector<uint8_t> home = bytes();
    // Had the flip changed nothing, two equal results would prove nothing.
    ASSERT_NE (home, before);
    // The second flip must start from the same bytes as the first, otherwise it would turn the
    // slur back instead of repeating the result.
    std::memcpy (slur->Bytes(), before.data(), before.size());
    item->Flip (PlaceIn (0));
    EXPECT_EQ (bytes(), home);
}

// Fitting a slur or a tuplet reads the records and settings it is handed: current records that
// name a measure of another system, and current settings that differ from the score's own,
// leave its result alone.
TEST_F (SlurPlacement, FittingWorksInItsOwnRecordsWhateverTheCurrentOnes)
{
    const std::vector<TSpanNote> plain = { { 0, 3, 0 }, { 480, 3, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } };
    // The second of the three notes under the slur rises from -1 to 4, so a slur above them has
    // something to avoid.
    const std::vector<TSpanNote> high = { { 0, 3, -1, 2 }, { 480, 3, 4, 2 }, { 960, 3, -1, 2 }, { 1440, 3, 0 } };
    Build ({ plain, high, plain, plain, plain, plain }, 2);
    ASSERT_NE (score->GetBar (1)->GetLine(), score->GetBar (5)->GetLine());
    CSlur* slur = AddSlur (1, 0, 0, 2, true); // over the high note between
    // These offsets are part of the bytes each case restores, so the fits start from a slur that
    // was already moved by hand.
    slur->m_startHOffset = 120;
    slur->m_endVOffset = -60;
    auto notes = Notes (1);
    std::vector<CBarItem*> group (notes.begin(), notes.begin() + 3);
    // The details go into a copy, so the shared gTupletInfo keeps its own values for the next use.
    TTupletInfo info = gTupletInfo;
    const TRecordChain chain = ChainOf (*Bar (1));
    FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, group.data(), (int) group.size(), info);
    // The group's note pointers have done their work before this line, because the new record may
    // move the notes in the bar.
    auto* tuplet = static_cast<CTuplet*> (Bar (1)->CreateItem (TUPLET_OBJ, info.clock, true));
    tuplet->FillIn (info);
    slur = Slur (1, 0); // the tuplet's record went in before it
    auto bytesOf = [] (const CBarItem* item) { return std::vector<uint8_t> (item->Bytes(), item->Bytes() + item->GetLength()); };
    const auto slurBefore = bytesOf (slur), tupletBefore = bytesOf (tuplet);
    auto others = Notes (3);
    std::vector<CBarItem*> otherGroup (others.begin(), others.begin() + 3);
    // These details are prepared from bar 3, but no tuplet is made from them yet. The last case
    // does that through the track bar.
    TTupletInfo otherInfo = gTupletInfo;
    const TRecordChain otherChain = ChainOf (*Bar (3));
    FillTupletInfo (otherChain.staff, TrackTypeOf (otherChain), otherChain.trkBar, otherGroup.data(), (int) otherGroup.size(), otherInfo);

    struct Case
    {
        const char* name;
        int bar; // of the fitted item
        // Each function restores its item, fits it and returns the resulting bytes, so it can be
        // run repeatedly from the same starting point.
        std::function<std::vector<uint8_t>()> fit;
    } cases[] = {
        { "slur placed and pushed off the notes", 1, [&] {
             std::memcpy (slur->Bytes(), slurBefore.data(), slurBefore.size());
             // The last argument also pushes the slur off the notes; the other fitting tests leave
             // it false to see the plain placement.
             slur->FitToNotes (PlaceIn (1), true, true);
             return bytesOf (slur);
         } },
        { "slur offsets of an older document", 1, [&] {
             std::memcpy (slur->Bytes(), slurBefore.data(), slurBefore.size());
             slur->FixEndOffsets (PlaceIn (1), 1200);
             return bytesOf (slur);
         } },
        { "tuplet above the notes", 1, [&] {
             std::memcpy (tuplet->Bytes(), tupletBefore.data(), tupletBefore.size());
             tuplet->FitToNotes (PlaceIn (1), 2);
             return bytesOf (tuplet);
         } },
        { "tuplet made by its track bar", 3, [&] {
             // No earlier record can be restored here, because every run makes a new tuplet in bar
             // 3 from the prepared details.
             CTuplet* made = Bar (3)->AddTuplet (LayoutContextOf (score.get(), &gScreenArtist, {}), &otherInfo);
             // When no tuplet was made the result is empty, and the check in the loop below turns
             // that into a failure instead of two equal nothings.
             const auto bytes = made != nullptr ? bytesOf (made) : std::vector<uint8_t>();
             if (made != nullptr)
                 made->m_flags |= CBarItem::kDeleted;
             return bytes;
         } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first result is the measure for the second. Equal bytes mean that the fit depends
        // only on the restored item and the records it was handed.
        const auto own = c.fit();
        ASSERT_FALSE (own.empty());
        EXPECT_EQ (c.fit(), own);
    }
    // the avoidance had work to do
    std::memcpy (slur->Bytes(), slurBefore.data(), slurBefore.size());
    slur->FitToNotes (PlaceIn (1), true, true);
    // All three values were zero before the fit, so any other value shows that the avoidance moved
    // the curve. The end offset isn't asked because it started at -60.
    EXPECT_TRUE (slur->m_startVOffset != 0 || slur->m_repelVOffsets[0] != 0 || slur->m_repelVOffsets[1] != 0);
}
