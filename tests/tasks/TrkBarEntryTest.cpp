/*
 * Runs single clicks through the note entry routine and reads the measure back to see what was
 * placed, moved, replaced or refused. Click builds the insert record, tests adjust its fields, and
 * Enter passes it on together with the preferences, tool state and key flags, which are globals
 * and so must be set before Enter is called. The tests with an undo check prepare the measure
 * first, then create the check, edit, and verify last. A measure has 1920 clocks and 1024 slots
 * throughout. The later tests call the measure's own functions for turning notes into rests,
 * finding a clock from a slot and filling gaps.
 */
#include "TrkBarUndoCheck.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/BeepCount.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "items/CRest.h"
#include "items/CTuplet.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/TInsertRecord.h"
#include "score/TScoreCursor.h"
#include "tasks/EditRequest.h"

namespace
{
// Note entry into a 4/4 track bar with automatic rests (the clock pass counts on a stream without
// gaps); beams and spacing off.
struct Entry : TrkBarPassTest
{
    // Copied when the fixture is built, before SetUp changes anything. TearDown writes it back, so
    // a test may alter any preference without restoring it.
    TPreferences savedPrefs = gPrefs;

    void SetUp() override
    {
        TrkBarPassTest::SetUp();
        gPrefs.m_bAutoRests = 1;
        gPrefs.m_bAutoBeam = 0;
        gPrefs.m_bAutoSpace = 0;
        gPrefs.m_bAdvanceCursor = 0;
        // These two flags decide what happens when an entry meets a note already there. The
        // new-voice test turns both round.
        gPrefs.m_runtimeFlags[0] = 1;
        gPrefs.m_runtimeFlags[1] = 0;
        // A ratio or dot left waiting in the tool state would change the next entry, so these are
        // zeroed before each test and again after it.
        gToolState.m_dots = gToolState.m_tupletTop = gToolState.m_tupletBottom = 0;
        ClearEntryAccidental();
        gFlags[kFlagCommand] = 0;
        gFlags[kFlagOption] = 0;
    }
    void TearDown() override
    {
        gPrefs = savedPrefs;
        gToolState.m_dots = gToolState.m_tupletTop = gToolState.m_tupletBottom = 0;
        ClearEntryAccidental();
        TrkBarPassTest::TearDown();
    }

    // A click at clock (slot from the clock) on staff position sPos entering value index.
    static TInsertRecord Click (int clock, int value, int sPos = 0, int pitch = 71)
    {
        TInsertRecord r;
        r.clock = clock;
        // Integer scaling from clocks to slots: 480 gives 256, 960 gives 512 and 1200 gives 640.
        r.slot = clock * 1024 / 1920;
        r.value = value;
        r.sPos = sPos;
        r.pitch = pitch;
        r.stemDir = 0;
        // Stays at 480 whatever value is entered; the grace note test sets its own.
        r.headClocks = 480;
        return r;
    }
    static int Slot (int clock) { return clock * 1024 / 1920; }
    // The entry as the pencil makes it, with the keys and preferences of the moment.
    bool Enter (CTrkBar* tb, TScoreCursor* cursor, TInsertRecord& rec, bool select, bool rest = false)
    {
        // The edit request is built anew on every call, so it picks up a key flag set just before
        // Enter.
        return EnterNoteOrRest (*score, *tb, cursor, rec, rest, select, InputEditRequest());
    }
    // The rests a stream of hand-placed notes lacks.
    void Fill (int bar, int voice = 0) { ASSERT_TRUE (Bar (bar)->FillGaps (ProgramLayoutContext (Bar (bar)->m_pScore), { 0, voice }, 32767, false, false, 32767)); }

    // A voice of -1 returns the rests of all voices.
    std::vector<CRest*> Rests (int bar, int voice = -1)
    {
        std::vector<CRest*> out;
        // Starting from null makes GetNextItem begin at the first item, and each call moves on
        // from the one just returned.
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, REST_OBJ);)
            if (voice < 0 || static_cast<CBarItem*> (it)->GetVoice() == voice)
                out.push_back (static_cast<CRest*> (it));
        return out;
    }
};
} // namespace

TEST_F (Entry, EmptyStreamPlacesLongNotesInsideTheMeasure)
{
    struct Case
    {
        // A note that would pass 1920 is moved back just far enough to fit. A half clicked at 1200
        // would end at 2160, so it goes to 1920 - 960 = 960; a whole note can only start at 0. A
        // half at 480 ends at 1440 and stays.
        int value, clickClock, clock;
    } cases[] = {
        { 1, 1200, 0 },   // a whole note starts the measure wherever clicked
        { 1, 480, 0 },
        { 2, 1200, 960 }, // a half would pass the bar line
        { 2, 480, 480 },  // a half that fits keeps its clock
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.value * 10000 + c.clickClock);
        // New measures for each case, so the stream is empty again and the undo check starts from
        // that.
        MakeBars (2);
        UndoCheck undo (*this, 0, 0);
        TInsertRecord rec = Click (c.clickClock, c.value);
        ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false));
        ASSERT_EQ (Notes (0).size(), 1u);
        EXPECT_EQ (Notes (0)[0]->GetClock(), c.clock);
        EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), c.value);
        undo.Verify();
    }
}

TEST_F (Entry, TripletEighthBeforeNotesPushesThemByTheWholeGroup)
{
    Note (0, 480, 0, 71);
    Note (0, 960, 0, 71);
    // Adds the rests at 0 and 1440, so that the stream has no gaps when the later notes are
    // pushed.
    Fill (0);
    UndoCheck undo (*this, 0, 0);
    // The ratio is set both in the tool state and in the record, as a click with the triplet tool
    // active would have it.
    gToolState.m_tupletTop = 3;
    gToolState.m_tupletBottom = 2;
    TInsertRecord rec = Click (0, 4);
    rec.tupletTop = 3;
    rec.tupletBot = 2;
    ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false));
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0]->GetClock(), 0);
    EXPECT_EQ (notes[0]->m_tupletTop, 3);
    // Three eighths in the time of two take 2 x 240 = 480 clocks. The push is by that whole group
    // and not by one triplet eighth of 160, so 480 becomes 960 and 960 becomes 1440.
    EXPECT_EQ (notes[1]->GetClock(), 960);
    EXPECT_EQ (notes[2]->GetClock(), 1440);
    CScoreItem* tuplet = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (tuplet, TUPLET_OBJ));
    EXPECT_EQ (CTuplet::RatioTop (static_cast<CBarItem*> (tuplet)), 3);
    undo.Verify();
}

TEST_F (Entry, GraceNotePlaysAheadAndIsAtLeastAHalf)
{
    struct Case
    {
        // A whole note entered as a grace note is cut down to a half (index 2), while an eighth
        // keeps its index 4.
        int value, index;
    } cases[] = { { 1, 2 }, { 4, 4 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.value);
        MakeBars (2);
        Note (0, 480, 0, 71);
        Fill (0);
        UndoCheck undo (*this, 0, 0);
        TInsertRecord rec = Click (480, c.value, 2, 74);
        rec.bGrace = true;
        rec.headClocks = 120;
        // The slot is 256 - 40 = 216 while the clock stays 480, so the grace note shares the main
        // note's time but is not a click on that note.
        rec.slot = Slot (480) - 40; // left of the main note, off its slot
        ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false));
        auto notes = Notes (0);
        ASSERT_EQ (notes.size(), 2u);
        // Fill left a quarter rest at 0 and a half rest at 960, and the same two must still be
        // there.
        EXPECT_EQ (Rests (0).size(), 2u); // nothing refilled around a grace note
        // Both notes have the same clock, so their order in the list is not relied on.
        CNote* grace = notes[0]->IsGrace() ? notes[0] : notes[1];
        CNote* main = notes[0]->IsGrace() ? notes[1] : notes[0];
        ASSERT_TRUE (grace->IsGrace());
        EXPECT_EQ (grace->GetNoteIndex(), c.index);
        // The head plays its own 120 clocks plus one before the main note.
        EXPECT_EQ (grace->GetHead (0)->offsetTime, -121);
        EXPECT_TRUE (grace->StemIsUp());
        EXPECT_EQ (main->GetClock(), 480); // a grace note pushes nothing
        undo.Verify();
    }
}

TEST_F (Entry, TupletMismatchOnAClickedNoteIsRefused)
{
    Note (0, 480, 0, 71);
    // Nothing may change here, so the bytes are compared directly and no undo is involved.
    const auto before = BytesOf (Bar (0));
    // Set so that its reset can be seen: the waiting accidental is used up even when the entry is
    // refused.
    gToolState.m_accidental = 1;
    const int beeps = GetBeepCount();
    TInsertRecord rec = Click (480, 4, 2, 74);
    rec.accidental = 1;
    // The clicked note is a plain quarter. A head in a 3:2 group cannot join it, so the entry
    // fails with one beep.
    rec.tupletTop = 3;
    rec.tupletBot = 2;
    EXPECT_FALSE (Enter (Bar (0), nullptr, rec, false));
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_EQ (BytesOf (Bar (0)), before);
    EXPECT_EQ (gToolState.m_accidental, 0);
}

TEST_F (Entry, ClickOnANoteAddsAHeadWithTheWaitingAccidental)
{
    Note (0, 480, 0, 71); // B4 on the middle line
    Fill (0);
    UndoCheck undo (*this, 0, 0);
    gToolState.m_accidental = 1;
    // The record's value matches the quarter already at this clock, so the click adds a head to
    // that note and creates no second one.
    TInsertRecord rec = Click (480, 3, 2, 74); // D5
    rec.accidental = 1;
    ASSERT_TRUE (Enter (Bar (0), nullptr, rec, true));
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    ASSERT_EQ (notes[0]->GetNumParts(), 2);
    // Heads may be stored in either order, so the new one is found by its staff position.
    const CHead* added = notes[0]->GetHead (0)->sPos == 2 ? notes[0]->GetHead (0) : notes[0]->GetHead (1);
    EXPECT_EQ (added->sPos, 2);
    // The record carries the natural pitch 74, and the sharp raises it to 75.
    EXPECT_EQ (added->pitch, 75); // D sharp
    EXPECT_EQ (added->GetAccidental(), 1);
    EXPECT_TRUE (added->Has (CHead::kShowAcc));
    // Enter was called with select set to true here, unlike in most of the other tests.
    EXPECT_TRUE (added->IsSelected());
    EXPECT_FALSE (added->Has (CHead::kDragHeld));
    EXPECT_EQ (gToolState.m_accidental, 0);
    EXPECT_EQ (gFlags[kFlagOption], 0); // the entry holds down no key of the user's
    undo.Verify();
}

TEST_F (Entry, ChordByValueReplacesANoteOfAnotherValue)
{
    struct Case
    {
        bool rests;
    } cases[] = { { true }, { false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.rests);
        MakeBars (2);
        gPrefs.m_bAutoRests = c.rests;
        Note (0, 0, 0, 71, 0, 0, 2); // a half note
        UndoCheck undo (*this, 0, 0);
        TInsertRecord rec = Click (0, 3, 2, 74);
        // A quarter cannot join a half as a chord, so the old note goes and pitch 74 is the only
        // head left.
        ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false));
        auto notes = Notes (0);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0]->GetClock(), 0);
        EXPECT_EQ (notes[0]->GetNoteIndex(), 3);
        EXPECT_EQ (notes[0]->GetHead (0)->pitch, 74);
        auto rests = Rests (0);
        if (c.rests)
        {
            // the half rest went; the quarter left after the note and the second half are rests
            int total = 0;
            for (CRest* r : rests)
            {
                EXPECT_GE (r->GetClock(), 480);
                total += (int) r->GetDuration();
            }
            // The quarter takes 480 of 1920, so the rests after it must add up to 1440, however
            // they are divided.
            EXPECT_EQ (total, 1440);
        }
        else
        {
            // Without automatic rests a single half rest follows the new note, from 480 to 1440,
            // and the rest of the measure is left unfilled.
            ASSERT_EQ (rests.size(), 1u);
            EXPECT_EQ (rests[0]->GetClock(), 480);
            EXPECT_EQ (rests[0]->GetNoteIndex(), 2);
        }
        undo.Verify();
    }
}

TEST_F (Entry, NewVoiceOptionMovesACoveredEntryToTheNextVoice)
{
    // With these flags a covered click opens another voice and leaves the sounding note alone.
    gPrefs.m_runtimeFlags[1] = 1;
    gPrefs.m_runtimeFlags[0] = 0;
    Note (0, 0, 0, 71, 0, 0, 1); // a whole note in voice 1
    UndoCheck undo (*this, 0, 0);
    // The whole note in voice 0 lasts until 1920, so clock 480 is covered. The quarter goes to
    // voice 1 and keeps its clock.
    TInsertRecord rec = Click (480, 3, 2, 74);
    ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false));
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0]->GetVoice(), 0);
    EXPECT_EQ (notes[1]->GetVoice(), 1);
    EXPECT_EQ (notes[1]->GetClock(), 480);
    EXPECT_EQ (rec.voice, 0); // the entry voice is given back
    undo.Verify();
}

TEST_F (Entry, KeyedPitchTakesTheKeyInForceAndTheAskedSpelling)
{
    MakeBars (3);
    KeySig (1, 9); // D major from the second measure
    struct Case
    {
        // Pitch 70 lies between A (position -1, 69) and B (position 0, 71), so it is either A with
        // a sharp or B with a flat. Spelling 0 lets the key decide, and 1 asks for sharps.
        int bar, spelling, sPos, accidental;
    } cases[] = {
        { 2, 0, -1, 1 }, // A sharp in D major
        { 0, 0, 0, 2 },  // B flat in C major
        { 0, 1, -1, 1 }, // asked for sharps
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.bar * 10 + c.spelling);
        // Measure 0 serves two cases and is not rebuilt between them; the undo in Verify takes the
        // first note away before the next one is entered.
        UndoCheck undo (*this, c.bar, c.bar);
        TInsertRecord rec = Click (480, 3, 0, 70);
        // By pitch, the position in the record is only a placeholder: it is 0 in all three cases,
        // yet two of the notes end up at -1.
        rec.bByPitch = true;
        rec.spelling = c.spelling;
        ASSERT_TRUE (Enter (Bar (c.bar), nullptr, rec, false));
        auto notes = Notes (c.bar);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0]->GetHead (0)->pitch, 70);
        EXPECT_EQ (notes[0]->GetHead (0)->sPos, c.sPos);
        EXPECT_EQ (notes[0]->GetHead (0)->GetAccidental(), c.accidental);
        undo.Verify();
    }
}

TEST_F (Entry, AdvanceCursorMovesPastTheNewNote)
{
    gPrefs.m_bAdvanceCursor = 1;
    TScoreCursor cursor {};
    TInsertRecord rec = Click (480, 3);
    ASSERT_TRUE (Enter (Bar (0), &cursor, rec, false));
    EXPECT_EQ (cursor.m_clock, 960.0);
    // The record moves on along with the cursor, by the quarter's 480 clocks, so entering it again
    // would continue at 960.
    EXPECT_EQ (rec.clock, 960.0);
}

TEST_F (Entry, RestWithCommandKeyGoesToTheOtherVoiceAndFillsIt)
{
    Note (0, 0, 0, 71, 0, 0, 1);
    UndoCheck undo (*this, 0, 0);
    // The key flag is read when the request is built, so it has to be down before Enter.
    gFlags[kFlagCommand] = 1;
    TScoreCursor cursor {};
    TInsertRecord rec = Click (480, 3);
    const bool ok = Enter (Bar (0), &cursor, rec, false, true);
    // Released before the assertion, since a failed ASSERT_TRUE leaves the test at once and the
    // flag would stay down.
    gFlags[kFlagCommand] = 0;
    ASSERT_TRUE (ok);
    auto rests = Rests (0, 1);
    ASSERT_FALSE (rests.empty());
    int total = 0;
    bool atClick = false;
    for (CRest* r : rests)
    {
        total += (int) r->GetDuration();
        atClick = atClick || (r->GetClock() == 480 && r->GetNoteIndex() == 3);
    }
    EXPECT_TRUE (atClick);
    // Voice 1 was empty, so besides the quarter rest at 480 it gets rests for all the remaining
    // time, up to a full 1920.
    EXPECT_EQ (total, 1920);
    EXPECT_EQ (rec.voice, 0);
    EXPECT_EQ (Notes (0).size(), 1u);
    undo.Verify();
}

TEST_F (Entry, RestReplacesAClickedNote)
{
    Note (0, 480, 0, 71);
    Fill (0);
    UndoCheck undo (*this, 0, 0);
    TInsertRecord rec = Click (480, 3);
    // The rest has the clicked note's value, so it takes over exactly that note's place at 480.
    ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false, true));
    EXPECT_TRUE (Notes (0).empty());
    bool atClick = false;
    for (CRest* r : Rests (0))
        atClick = atClick || (r->GetClock() == 480 && r->GetNoteIndex() == 3);
    EXPECT_TRUE (atClick);
    undo.Verify();
}

TEST_F (Entry, NotesToRestsCutsASlurEndingInside)
{
    Note (0, 0, 0, 71);
    Note (0, 480, 0, 72);
    Note (0, 960, 0, 74);
    auto* slur = static_cast<CBarItem*> (Bar (0)->CreateItem (SLUR_OBJ, 0));
    slur->IBarItem (0, 0, 0);
    // The slur reaches from the first note to the third, at slot 512, so its end lies inside the
    // stretch turned into rests below.
    slur->SetEnd (0, Slot (960), 0);
    Notes (0)[0]->SetEndSlur (true);
    UndoCheck undo (*this, 0, 0);
    // The conversion runs from the second note up to and including the one at 960, and returns the
    // first of the new rests.
    CScoreItem* first = Bar (0)->NotesToRests (Notes (0)[1], 960);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->GetStatus(), REST_OBJ);
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u); // both later notes are rests now
    EXPECT_EQ (Rests (0).size(), 2u);
    CScoreItem* s = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (s, SLUR_OBJ));
    // The slur is cut back to the first new rest, slot 256, and that rest is marked with kSlurIn
    // as its new end.
    EXPECT_EQ (static_cast<CBarItem*> (s)->GetEndSlot(), Slot (480));
    EXPECT_NE (static_cast<CRest*> (first)->m_linkFlags & CRest::kSlurIn, 0);
    undo.Verify();
}

TEST_F (Entry, ClockAtSlotIsTheEndOfTheLastItemBefore)
{
    Note (0, 0, 0, 71);
    Note (0, 480, 0, 71, 0, 0, 2);
    CBar* bar = score->GetBar (0);
    // Slot 256 belongs to clock 480, where the first quarter ends and the half begins. At slot 768
    // the half before it ends at 1440, and at slot 0 nothing comes before, so the clock is 0.
    EXPECT_EQ (bar->GetClockAtSlot (0, { 0, 0 }, Slot (480)), 480);
    EXPECT_EQ (bar->GetClockAtSlot (0, { 0, 0 }, Slot (1440)), 1440);
    EXPECT_EQ (bar->GetClockAtSlot (0, { 0, 0 }, 0), 0);
    // With no item to go by, the slot is scaled: 512 x 1920 / 1024 = 960.
    EXPECT_EQ (score->GetBar (1)->GetClockAtSlot (0, { 0, 0 }, 512), 960); // empty: proportional
}

TEST_F (Entry, LastEntryClockHidesFilledRestsOnlyInItsOwnScore)
{
    MakeBars (2);
    TInsertRecord rec = Click (1440, 3);
    // This entry leaves 1440 behind as the last entry clock, which the fills below depend on.
    ASSERT_TRUE (Enter (Bar (0), nullptr, rec, false));

    // Another open score with a gap before a quarter, filled with hiding rests after the entry above.
    std::unique_ptr<CScore> other = MakeScore (1, 2);
    CTrkBar* tb = other->GetTrkBar (0, 1);
    AddLayoutNote (tb, 0, 960, Slot (960), 0, 71, 0, 3);
    // Hiding is switched on here, but the remembered clock comes from an entry in another score,
    // so both rests must stay visible.
    ASSERT_TRUE (tb->FillGaps (ProgramLayoutContext (other.get()), { 0, 0 }, 32767, true, false, 32767));
    std::vector<CRest*> rests;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
        rests.push_back (static_cast<CRest*> (it));
    ASSERT_EQ (rests.size(), 2u); // before and after the quarter
    for (CRest* r : rests)
        EXPECT_FALSE (r->IsHidden()) << "rest at " << r->GetClock();

    // The same fill in the entered score hides the rests before the entry's clock.
    Note (1, 960, 0, 71);
    ASSERT_TRUE (Bar (1)->FillGaps (ProgramLayoutContext (score.get()), { 0, 0 }, 32767, true, false, 32767));
    const std::vector<CRest*> own = Rests (1);
    ASSERT_EQ (own.size(), 2u);
    // The quarter at 960 leaves one gap from 0 and one from 1440. The rest at 0 is before the
    // entry clock and is hidden; the one at 1440 is not before it and shows.
    for (CRest* r : own)
        EXPECT_EQ (r->IsHidden(), r->GetClock() < 1440) << "rest at " << r->GetClock();
}
