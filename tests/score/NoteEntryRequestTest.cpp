// Note entry takes what it needs from its caller: the record and the edit request.
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "TrkBarPassFixture.h"
#include "../support/TestDocumentHost.h"
#include "../support/CallLogHost.h"
#include <functional>
#include <string>
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "../items/AddTie.h"
#include "score/CStaff.h"
#include "items/CHead.h"
#include "items/CTuplet.h"
#include "score/TEditRequest.h"
#include "score/TInsertRecord.h"
#include "score/TScoreCursor.h"

namespace
{
// Counts the questions an insertion used to ask the document layer; its palettes hold a
// choice other than the record's, so an answer taken from them would show in the note.
struct TAskedHost : CTestDocumentHost
{
    // Mutable because CurrentTool is const yet has to count. It is not reset within a test, so a
    // zero after a later case also covers the earlier ones.
    mutable int asked = 0;
    TToolChoice CurrentTool() const override
    {
        ++asked;
        return tool;
    }
    void ClearEntryAccidental() override { ++asked; }
    void SetTaskUpdateAll (CScoreTask*) override { ++asked; }
    void AddTaskUpdate (CScoreTask*, const TUpdateRec&) override { ++asked; }
};

struct NoteEntryRequest : TrkBarPassTest
{
    // Copied while the fixture is constructed, before SetUp changes the globals. TearDown puts the
    // copy back, which also undoes whatever a test writes to gPrefs.
    TPreferences savedPrefs = gPrefs;
    TAskedHost host;

    void SetUp() override
    {
        TrkBarPassTest::SetUp();
        gPrefs.m_bAutoBeam = gPrefs.m_bAutoSpace = 0;
        // Both differ from the record, which asks for accidental 1 and no dot: an eighth dotted
        // from this palette would last 360 clocks instead of 240.
        host.tool.accidental = 2;
        host.tool.dots = 1;
    }
    void TearDown() override
    {
        gPrefs = savedPrefs;
        TrkBarPassTest::TearDown();
    }
    // An eighth D5 with a sharp clicked on the quarter B4 at the second beat.
    static TInsertRecord EighthOnTheQuarter()
    {
        // Clock and slot name the same beat: 480 of 1920 clocks and 256 of 1024 slots. Value 4 is
        // an eighth, with 1 a whole note and 2 a half. The pitch is the sounding one, so D5 at 74
        // with its sharp is 75. Tests that move the entry have to change clock and slot together.
        TInsertRecord r;
        r.clock = 480;
        r.slot = 256;
        r.value = 4;
        r.sPos = 2;
        r.pitch = 75;
        r.accidental = 1;
        r.stemDir = 0;
        return r;
    }
};

TEST_F (NoteEntryRequest, ANoteReplacingAnotherAsksTheDocumentNothing)
{
    Note (0, 480, 0, 71);
    ASSERT_TRUE (Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 32767, false, false, 32767));
    TInsertRecord rec = EighthOnTheQuarter();
    TEditRequest req;
    // The new eighth takes 240 of the quarter's 480 clocks, so the span from 720 to 960 is left
    // over for rests to cover.
    req.autoRests = true;
    req.replaceOtherValue = true;
    // The record is output as well as input: InsertNote reports in its redraw flags how much has
    // to be drawn again. The null cursor means that there is none to advance.
    ASSERT_TRUE (Bar (0)->InsertNote (LayoutContextOf (score.get(), &gScreenArtist, {}), nullptr, rec, false, req));
    EXPECT_EQ (host.asked, 0);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->GetClock(), 480);
    EXPECT_EQ (notes[0]->GetDuration(), 240.0); // the record's plain eighth, not the palette's dot
    EXPECT_EQ (notes[0]->GetHead (0)->GetAccidental(), 1);
    EXPECT_EQ (notes[0]->GetHead (0)->pitch, 75);
    EXPECT_TRUE (rec.bRedrawTrkBar); // the quarter it replaced became rests
    EXPECT_FALSE (rec.bRedrawAll);
}

TEST_F (NoteEntryRequest, TheRequestGivesTheVoiceTheCursorAndTheLock)
{
    // Each row after the first turns on a single option and expects a single column to change, so
    // an option that leaks into another effect fails its row.
    struct Case
    {
        const char* what;
        TEditRequest req;
        int voice;
        bool advanced; // the cursor moves past the new note
        bool locked;
    } const cases[] = {
        { "plain", {}, 0, false, false },
        { "command: the other voice", { .command = true }, 1, false, false },
        { "advance", { .advanceCursor = true }, 0, true, false },
        { "option: the accidental locked", { .option = true }, 0, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        // New measures for each case, or the note of the case before would still be there and the
        // count of one would fail.
        MakeBars (1);
        TScoreCursor cursor {};
        // The cursor starts on the clock of the entry. Advancing takes it to the end of the new
        // eighth, 480 + 240 = 720; in the other cases it has to stay at 480.
        cursor.m_clock = 480;
        TInsertRecord rec = EighthOnTheQuarter();
        ASSERT_TRUE (Bar (0)->InsertNote (LayoutContextOf (score.get(), &gScreenArtist, {}), &cursor, rec, false, c.req));
        const auto notes = Notes (0);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0]->GetVoice(), c.voice);
        EXPECT_EQ (cursor.m_clock, c.advanced ? notes[0]->GetClock() + 240.0 : 480.0);
        EXPECT_EQ (notes[0]->GetHead (0)->Has (CHead::kLockAcc), c.locked);
        EXPECT_EQ (host.asked, 0);
    }
}
// Two quarters at 0 and 480 tied together in `bar`.
CTie* TiedPair (TrkBarPassTest& t, int bar)
{
    t.Note (bar, 0, 0, 71);
    t.Note (bar, 480, 0, 71); // may move the first in its buffer
    // Both notes are fetched only after the second has gone in, since a pointer taken earlier
    // could refer to the first note's old place.
    const auto notes = t.Notes (bar);
    return AddTie (t.Bar (bar), notes[0], 0, 0, notes[1]);
}

bool TieFlagsIn (TrkBarPassTest& t, int bar)
{
    const auto notes = t.Notes (bar);
    // The count is tested first, so a measure that has lost a note answers false instead of being
    // indexed past its end.
    return notes.size() == 2 && notes[0]->GetHead (0)->Has (CHead::kTieOut) && notes[1]->GetHead (0)->Has (CHead::kTieIn);
}

int LiveItems (CTrkBar* tb, int type)
{
    int n = 0;
    // GetNextItem moves the iterator itself, starting from null, so the loop has no step of its
    // own. Deleted items can still turn up in the walk because deletion marks them, and they must
    // not be counted.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, type);)
        n += static_cast<CBarItem*> (it)->IsDeleted() ? 0 : 1;
    return n;
}

// The current records name the next measure, which holds the same notes: an item that found
// its notes there would let go of the wrong ones.
TEST_F (NoteEntryRequest, ADeletedTieLetsGoOfTheNotesOfTheTrackBarItIsHanded)
{
    CTie* tie = TiedPair (*this, 0);
    TiedPair (*this, 1);
    tie->Delete (Bar (0));
    EXPECT_TRUE (tie->IsDeleted());
    // A tie is recorded in three places: the item, the tie-out flag of the first head and the
    // tie-in flag of the second. Deleting it has to clear both flags, or a note would claim a tie
    // that is gone.
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_FALSE (notes[0]->GetHead (0)->Has (CHead::kTieOut));
    EXPECT_FALSE (notes[1]->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_TRUE (TieFlagsIn (*this, 1));
}

TEST_F (NoteEntryRequest, EntryWorksInItsOwnMeasureWhateverTheCurrentOne)
{
    struct Case
    {
        const char* what;
        bool tuplet; // an eighth of a triplet into the empty first measure
    } const cases[] = {
        { "an eighth replacing the tied quarter", false },
        { "a triplet eighth", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        MakeBars (2);
        if (! c.tuplet)
        {
            TiedPair (*this, 0);
            // The same pair in the second measure serves as a control: an insertion that looked up
            // its tie there would clear these flags and delete this tie.
            TiedPair (*this, 1);
        }
        TInsertRecord rec = EighthOnTheQuarter();
        // Moved from the second beat to the start of the measure, where the entry meets the first
        // quarter of the tied pair.
        rec.clock = 0;
        rec.slot = 0;
        rec.accidental = 0;
        if (c.tuplet)
        {
            rec.tupletTop = 3;
            rec.tupletBot = 2;
        }
        ASSERT_TRUE (Bar (0)->InsertNote (LayoutContextOf (score.get(), &gScreenArtist, {}), nullptr, rec, false, { .replaceOtherValue = true }));
        EXPECT_EQ (host.asked, 0);
        EXPECT_EQ (LiveItems (Bar (1), TUPLET_OBJ), 0);
        const auto notes = Notes (0);
        if (c.tuplet)
        {
            // its bracket is fitted to the notes of its own measure, not the empty current one
            ASSERT_EQ (notes.size(), 1u);
            EXPECT_EQ (notes[0]->m_tupletTop, 3);
            EXPECT_EQ (LiveItems (Bar (0), TUPLET_OBJ), 1);
            continue;
        }
        EXPECT_TRUE (TieFlagsIn (*this, 1));
        EXPECT_EQ (LiveItems (Bar (1), TIE_OBJ), 1);
        // the quarter it replaced lets go of its tie in its own measure
        EXPECT_EQ (LiveItems (Bar (0), TIE_OBJ), 0);
        // The new eighth at 0 and the untouched quarter at 480. The latter was the far end of the
        // tie, so its tie-in flag has to go although the note itself was not replaced.
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0]->GetDuration(), 240.0);
        EXPECT_FALSE (notes[1]->GetHead (0)->Has (CHead::kTieIn));
    }
}
} // namespace

// How far a click reaches to a note already there is measured on the entry's own staff (its
// space widens the closing bar line); a current staff that names none leaves the reach alone.
TEST_F (NoteEntryRequest, AClicksReachToANearNoteIsMeasuredOnItsOwnStaff)
{
    CBar* last = score->GetBar (3);
    CStaff* staff = SystemStaff();
    ASSERT_NE (last->GetLine(), nullptr);
    // The test depends on the last measure closing with the score's double bar: that is what makes
    // its content width differ with and without a staff.
    ASSERT_TRUE (last->IsLast() && score->m_bDoubleBarAtEnd);
    const int half = (int) (staff->GetSpaceSize (score.get(), 0) / 2);
    const int width = last->GetContentRight (staff) - last->GetContentLeft();
    const int bareWidth = last->GetContentRight (nullptr) - last->GetContentLeft();
    // Turns half a staff space into slots, with 1024 slots to the content width. The wider the
    // measure, the fewer slots the same distance covers: a half space of 8 is 8 slots in a width
    // of 1024 but 16 in a width of 512.
    const int own = MulDiv (half, 1024, width), bare = MulDiv (half, 1024, bareWidth);
    ASSERT_LT (own, bare); // the closing bar line's space narrows the measure's slots
    Note (3, 1440, 0, 71);
    const int noteSlot = Notes (3)[0]->GetSlot();
    // a click whose reach on a bare measure would still meet the note
    TInsertRecord rec;
    // With own at 8 and bare at 16, the click lies 32 slots before the note. Twice the bare
    // distance just meets the note, while twice the staff's own distance, 16, stops short of it.
    rec.slot = noteSlot - 2 * bare;
    rec.clock = Bar (3)->SlotToClock ({ 0, 0 }, rec.slot, true);
    rec.value = 3;
    rec.sPos = 2;
    rec.pitch = 74;
    // The request has its options off, so a click that did reach the note would add a head to it
    // instead of making a second note.
    ASSERT_TRUE (Bar (3)->InsertNote (LayoutContextOf (score.get(), &gScreenArtist, {}), nullptr, rec, false, TEditRequest {}));
    const auto notes = Notes (3);
    ASSERT_EQ (notes.size(), 2u) << "a note of its own, not a head on the note it did not reach";
    // The new note stands earlier in the measure and so comes first. The old one is second, and
    // its single part shows that no head was added to it.
    EXPECT_EQ (notes[1]->GetNumParts(), 1);
    EXPECT_EQ (notes[0]->GetHead (0)->sPos, 2);
}

namespace
{
CTuplet* FirstTuplet (CTrkBar* tb)
{
    // Deleted tuplets are passed over. With no live one left the result is null, which callers
    // have to test before using it.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, TUPLET_OBJ);)
        if (! static_cast<CBarItem*> (it)->IsDeleted())
            return static_cast<CTuplet*> (it);
    return nullptr;
}
} // namespace

// The entry options come with the request: the preferences say the opposite each time, and the
// note follows the request. Nothing is asked of the document host while the note goes in.
TEST_F (NoteEntryRequest, AnInsertionFollowsItsRequestAndAsksTheHostNothing)
{
    // The fixture restores gPrefs but not gTupletInfo, so this test keeps its own copy and puts it
    // back after each insertion.
    const TTupletInfo savedTuplet = gTupletInfo;
    TTupletInfo slurred = gTupletInfo;
    slurred.style = 1; // a slur, no bracket
    struct Case
    {
        const char* what;
        // A case runs in three steps: before fills the measure, entry adjusts the standard eighth
        // and an empty request, and check looks at the result. Most cases come in pairs that
        // differ in one request option, so each option is seen both on and off.
        std::function<void (NoteEntryRequest&)> before; // the measure's notes
        std::function<void (TInsertRecord&, TEditRequest&)> entry;
        std::function<void (NoteEntryRequest&)> check;
    } const cases[] = {
        { "beamed to the eighth before it",
          [] (NoteEntryRequest& t) { t.Note (0, 0, 0, 71, 0, 0, 4); },
          [] (TInsertRecord& r, TEditRequest& q) {
              // The second half of the first beat: clock 240 and slot 128 are where the eighth
              // already at 0 ends, so the two are neighbours that can share a beam.
              r.clock = 240;
              r.slot = 128;
              q.autoBeam = true;
          },
          [] (NoteEntryRequest& t) { EXPECT_EQ (LiveItems (t.Bar (0), BEAM_OBJ), 1); } },
        { "left unbeamed",
          [] (NoteEntryRequest& t) { t.Note (0, 0, 0, 71, 0, 0, 4); },
          [] (TInsertRecord& r, TEditRequest&) {
              r.clock = 240;
              r.slot = 128;
          },
          [] (NoteEntryRequest& t) { EXPECT_EQ (LiveItems (t.Bar (0), BEAM_OBJ), 0); } },
        { "replacing the quarter of another value",
          [] (NoteEntryRequest& t) { t.Note (0, 480, 0, 71); },
          [] (TInsertRecord&, TEditRequest& q) { q.replaceOtherValue = true; },
          [] (NoteEntryRequest& t) {
              const auto notes = t.Notes (0);
              ASSERT_EQ (notes.size(), 1u);
              // One part shows that the old head went with the quarter. Merging the two would have
              // left two.
              EXPECT_EQ (notes[0]->GetNumParts(), 1);
              EXPECT_EQ (notes[0]->GetDuration(), 240.0);
          } },
        { "a head added to the quarter",
          [] (NoteEntryRequest& t) { t.Note (0, 480, 0, 71); },
          [] (TInsertRecord&, TEditRequest&) {},
          [] (NoteEntryRequest& t) {
              const auto notes = t.Notes (0);
              ASSERT_EQ (notes.size(), 1u);
              EXPECT_EQ (notes[0]->GetNumParts(), 2);
              // Without replaceOtherValue the chord keeps the quarter's 480 clocks, and the eighth
              // asked for in the record has no say in the length.
              EXPECT_EQ (notes[0]->GetDuration(), 480.0);
          } },
        { "over a sounding half: the next voice",
          [] (NoteEntryRequest& t) { t.Note (0, 0, 0, 71, 0, 0, 2); },
          [] (TInsertRecord& r, TEditRequest& q) {
              // The half sounds from 0 to 960, so an entry at 480 begins inside it.
              r.value = 3;
              q.newVoiceWhenCovered = true;
          },
          [] (NoteEntryRequest& t) {
              const auto notes = t.Notes (0);
              ASSERT_EQ (notes.size(), 2u);
              // The sum does not depend on the order of the notes: 1 means that one is in voice 0
              // and the other in voice 1. In the next case 0 means that both stay in voice 0.
              EXPECT_EQ (notes[0]->GetVoice() + notes[1]->GetVoice(), 1);
          } },
        { "over a sounding half: its own voice",
          [] (NoteEntryRequest& t) { t.Note (0, 0, 0, 71, 0, 0, 2); },
          [] (TInsertRecord& r, TEditRequest&) { r.value = 3; },
          [] (NoteEntryRequest& t) {
              const auto notes = t.Notes (0);
              ASSERT_EQ (notes.size(), 2u);
              EXPECT_EQ (notes[0]->GetVoice() + notes[1]->GetVoice(), 0);
          } },
        { "a whole note at the slot of its clock",
          [] (NoteEntryRequest&) {},
          [] (TInsertRecord& r, TEditRequest& q) {
              // A whole note fills the measure, so it starts at clock 0 although the record says
              // 480. Only the slot depends on autoSpace: 0 to match that clock, or the clicked 256
              // when the option is off.
              r.value = 1;
              q.autoSpace = true;
          },
          [] (NoteEntryRequest& t) {
              const auto notes = t.Notes (0);
              ASSERT_EQ (notes.size(), 1u);
              EXPECT_EQ (notes[0]->GetClock(), 0);
              EXPECT_EQ (notes[0]->GetSlot(), 0);
          } },
        { "a whole note at the clicked slot",
          [] (NoteEntryRequest&) {},
          [] (TInsertRecord& r, TEditRequest&) { r.value = 1; },
          [] (NoteEntryRequest& t) {
              const auto notes = t.Notes (0);
              ASSERT_EQ (notes.size(), 1u);
              EXPECT_EQ (notes[0]->GetClock(), 0);
              EXPECT_EQ (notes[0]->GetSlot(), 256);
          } },
        { "a triplet slurred as the request's tuplet",
          [] (NoteEntryRequest&) {},
          [&slurred] (TInsertRecord& r, TEditRequest& q) {
              r.clock = r.slot = 0;
              r.tupletTop = 3;
              r.tupletBot = 2;
              // The request holds only a pointer, so the tuplet settings have to live until the
              // insertion is done; here they belong to the test body.
              q.tuplet = &slurred;
          },
          [] (NoteEntryRequest& t) {
              CTuplet* tup = FirstTuplet (t.Bar (0));
              ASSERT_NE (tup, nullptr);
              EXPECT_TRUE (tup->Has (CTuplet::kHasSlur));
          } },
        { "a triplet in the start look",
          [] (NoteEntryRequest&) {},
          [] (TInsertRecord& r, TEditRequest&) {
              r.clock = r.slot = 0;
              r.tupletTop = 3;
              r.tupletBot = 2;
          },
          [] (NoteEntryRequest& t) {
              CTuplet* tup = FirstTuplet (t.Bar (0));
              ASSERT_NE (tup, nullptr);
              // With no tuplet in the request the global settings are the slurred ones, so a slur
              // here would mean that they had been read.
              EXPECT_FALSE (tup->Has (CTuplet::kHasSlur));
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        MakeBars (1);
        c.before (*this);
        TInsertRecord rec = EighthOnTheQuarter();
        rec.accidental = 0;
        TEditRequest req;
        c.entry (rec, req);
        // Each global is set against its request option. An insertion that read the preference
        // would beam, space, replace or change voice the wrong way round and fail its check.
        gPrefs.m_bAutoBeam = req.autoBeam ? 0 : 1;
        gPrefs.m_bAutoSpace = req.autoSpace ? 0 : 1;
        gPrefs.m_runtimeFlags[0] = req.replaceOtherValue ? 0 : 1;
        gPrefs.m_runtimeFlags[1] = req.newVoiceWhenCovered ? 0 : 1;
        gTupletInfo = req.tuplet != nullptr ? savedTuplet : slurred;
        // Built before the logging host exists, so nothing that happens while the context is made
        // can count as a question from the insertion.
        const TLayoutContext lc = LayoutContextOf (score.get(), &gScreenArtist, {});
        bool entered = false;
        std::vector<std::string> asked;
        {
            CCallLogHost log;
            entered = Bar (0)->InsertNote (lc, nullptr, rec, false, req);
            // Copied out because the log ends with this block, which is kept to the insertion
            // alone so that the checks below add no calls.
            asked = log.calls;
        }
        // Restored before the assertion that follows, since a failure there leaves the test at
        // once and would otherwise pass the changed settings on to later tests.
        gTupletInfo = savedTuplet;
        ASSERT_TRUE (entered);
        EXPECT_TRUE (asked.empty()) << "the host was asked " << asked.size() << " times, first for " << (asked.empty() ? "" : asked[0]);
        // A fatal assertion inside a check returns from that lambda only, so the remaining cases
        // still run.
        c.check (*this);
    }
}
