/*
 * Runs the tasks that add or extend slurs, pedals, bends, brackets and parentheses on small scores
 * and checks the items they leave. A typical test places notes, selects some, runs a command
 * number or a task, then reads the items and notes from the bar again. Notes are placed by clock
 * but items store slots: 480 clocks make 256 slots, and a bar has 1024. Marks are named from the
 * note's side, so a slur leaves a note with an end slur and reaches one with a start slur. The
 * modifier flags are global and steer the tasks, so they must be cleared after use.
 */
#include "NoteTaskFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "items/CBend.h"
#include "items/CGroup.h"
#include "items/CPedal.h"
#include "items/TAttachedItems.h"
#include "panels/tools/TToolState.h"
#include "score/TInsertRecord.h"
#include "tasks/CAddBendTask.h"
#include "tasks/CAddGroupTask.h"
#include "tasks/CAddPedalTask.h"
#include "tasks/CAddSlurTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"

namespace
{
struct SlurTaskTest : NoteTaskTest
{
    void TearDown() override
    {
        // A test may end early on a failed ASSERT, or leave the command flag set as the
        // parentheses test does, so the flags are cleared here for the next one.
        gFlags[kFlagShift] = gFlags[kFlagOption] = gFlags[kFlagCommand] = 0;
        NoteTaskTest::TearDown();
    }
    // Quarter notes at the clocks of a bar, stems up or down.
    std::vector<CNote*> Quarters (int bar, std::vector<int> clocks, bool up, int voice = 0, int sPos = -2)
    {
        for (int c : clocks)
        {
            CNote* n = NoteIn (0, bar, c, sPos, 69, 3, voice);
            n->SetStemUp (up);
        }
        return Notes (bar);
    }
    std::vector<CNote*> VoiceNotes (int bar, int voice)
    {
        std::vector<CNote*> out;
        for (CNote* n : Notes (bar))
            if (n->GetVoice() == voice)
                out.push_back (n);
        return out;
    }
    void SelectVoice (int bar, int voice)
    {
        for (CNote* n : VoiceNotes (bar, voice))
            Select (n, 0, bar);
    }
    int CountSelected()
    {
        score->GetSelection()->Recount();
        return score->GetSelection()->m_numSelected;
    }
};
} // namespace

TEST_F (SlurTaskTest, FourNotesOfAVoiceGetOneSlur)
{
    Quarters (0, { 0, 480, 960, 1440 }, false);
    SelectAllNotes (0);
    Run (9587, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    auto notes = Notes (0);
    EXPECT_EQ (slurs[0]->m_slot, notes[0]->m_slot);
    EXPECT_EQ (slurs[0]->GetEndBar(), 0);
    EXPECT_EQ (slurs[0]->GetEndSlot(), notes[3]->m_slot);
    EXPECT_EQ (slurs[0]->GetPitch(), 69);
    EXPECT_EQ (slurs[0]->GetStyle(), 0);
    EXPECT_TRUE (notes[0]->HasEndSlur()) << "the note the slur leaves";
    EXPECT_TRUE (notes[3]->HasStartSlur()) << "the note the slur reaches";
    EXPECT_FALSE (notes[1]->HasEndSlur() || notes[1]->HasStartSlur());
    EXPECT_EQ (CountSelected(), 0);
}

TEST_F (SlurTaskTest, EachVoiceGetsItsOwnSlur)
{
    Quarters (0, { 0, 480, 960 }, true, 0, 2);
    Quarters (0, { 0, 960 }, false, 1, -6);
    SelectAllNotes (0);
    Run (9587, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 2u);
    std::vector<int> voices { slurs[0]->GetVoice(), slurs[1]->GetVoice() };
    std::sort (voices.begin(), voices.end());
    EXPECT_EQ (voices, std::vector<int> ({ 0, 1 }));
    for (CSlur* s : slurs)
        EXPECT_EQ (s->GetEndSlot(), VoiceNotes (0, s->GetVoice()).back()->m_slot);
}

TEST_F (SlurTaskTest, SideFollowsStemsModifiersAndLyrics)
{
    struct Case
    {
        bool up;
        int flag; // modifier held, -1 none
        bool lyric;
        bool above;
    };
    const Case cases[] = {
        { true, -1, false, false },        // all stems up: below
        { false, -1, false, true },        // stems down: above
        { true, kFlagOption, false, true }, // option forces above
        { false, kFlagShift, false, false }, // shift forces below
        { true, -1, true, true },          // lyrics in the first bar: above
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.up << " " << c.flag << " " << c.lyric);
        Make (4, 1);
        Quarters (0, { 0, 480 }, c.up);
        if (c.lyric)
        {
            // The lyric stands at clock 960, after both notes, so what counts is that the bar has
            // one, not that it belongs to a slurred note. The stems in this case are up, which
            // alone would put the slur below.
            auto* lyric = static_cast<CBarItem*> (Bar (0)->CreateItem (LYRIC_OBJ, 960));
            ASSERT_NE (lyric, nullptr);
            lyric->IBarItem (0, 960, 512);
        }
        SelectAllNotes (0);
        if (c.flag >= 0)
            gFlags[c.flag] = 1;
        CTaskRunner::DoTask (*score, Task<CAddSlurTask> ("Add Slur", 9587, 0));
        // Cleared before the ASSERT below can leave the test and before the next case, which would
        // otherwise run with the modifier still held.
        gFlags[kFlagShift] = gFlags[kFlagOption] = 0;
        auto slurs = Items<CSlur> (0, SLUR_OBJ);
        ASSERT_EQ (slurs.size(), 1u);
        EXPECT_EQ (slurs[0]->IsAbove(), c.above);
    }
}

// Voice 1 of a piano over two bars against a second voice: the second voice on the bass staff
// leaves the room above and below the treble staff to voice 1 (its stems down: above), and one
// that joins it on its staff in the second bar takes the room below (voice 1's stems there
// up: above). Either slur ends on voice 1's last note of the second bar.
TEST_F (SlurTaskTest, TheSideOfAVoiceOneSlurFollowsTheVoicesOnItsStaffOverItsBars)
{
    struct Case
    {
        const char* what;
        bool treble1Up, treble2Up; // voice 1's stems in the first and the second bar
        int secondStaff;           // where voice 2 stands in the second bar
    };
    const Case cases[] = {
        { "voice 2 on the bass staff", false, false, 1 },
        { "voice 2 on the treble staff from the second bar", true, true, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Make (4, 1);
        score->GetTrack (0)->m_trackType = 1; // a piano: treble and bass staves
        score->Recalc (ProgramLayoutContext (score.get()));
        Quarters (0, { 0, 480, 960, 1440 }, c.treble1Up, 0, c.treble1Up ? -4 : 4);
        Quarters (1, { 0, 480, 960, 1440 }, c.treble2Up, 0, c.treble2Up ? -2 : 4);
        // In the second case voice 2 stays out of the first bar, so it shares voice 1's staff only
        // from the second bar on.
        for (int bar : { 0, 1 })
            if (bar == 1 || c.secondStaff == 1)
                for (int clock : { 0, 960 })
                {
                    CNote* n = NoteIn (0, bar, clock, -6, 48, 2, 1);
                    n->SetStemUp (false);
                    n->SetStaff (c.secondStaff);
                }
        // Only voice 1, index 0 here, is selected. Voice 2 counts just as a neighbour and must not
        // get a slur.
        SelectVoice (0, 0);
        SelectVoice (1, 0);
        Run (9587, "Add Slur");
        auto slurs = Items<CSlur> (0, SLUR_OBJ);
        ASSERT_EQ (slurs.size(), 1u);
        EXPECT_TRUE (slurs[0]->IsAbove());
        EXPECT_EQ (slurs[0]->GetVoice(), 0);
        EXPECT_EQ (slurs[0]->GetEndBar(), 1);
        EXPECT_EQ (slurs[0]->GetEndSlot(), VoiceNotes (1, 0).back()->m_slot);
    }
}

TEST_F (SlurTaskTest, ControlPointsFlattenOnLongSpans)
{
    struct Case
    {
        int endClock; // in bar 1; the slur starts at bar 0 slot 0
        int x0, x1;
    };
    // 960 clocks: slot 512, a span of 1536; 959: slot 511
    const Case cases[] = { { 960, 204, 819 }, { 959, 256, 768 } };
    // The long form begins at a bar and a half, 1536 slots. Clock 960 gives 1024 + 512 = 1536 and
    // reaches it; clock 959 gives 959 x 1024 / 1920 = 511 and stays one slot short. The long form
    // puts the control points at one fifth and four fifths of 1024, rounded down, the short one at
    // a quarter and three quarters, so a long slur is flatter in the middle.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.endClock);
        Make (4, 1);
        NoteIn (0, 0, 0, -2, 69)->SetStemUp (false);
        NoteIn (0, 1, c.endClock, -2, 69)->SetStemUp (false);
        SelectAllNotes (0);
        SelectAllNotes (1);
        Run (9587, "Add Slur");
        auto slurs = Items<CSlur> (0, SLUR_OBJ);
        ASSERT_EQ (slurs.size(), 1u);
        EXPECT_EQ (slurs[0]->GetEndBar(), 1);
        EXPECT_EQ (slurs[0]->m_ctrlX0, c.x0);
        EXPECT_EQ (slurs[0]->m_ctrlX1, c.x1);
        EXPECT_TRUE (Notes (1)[0]->HasStartSlur());
    }
}

TEST_F (SlurTaskTest, ShortSlurAndDashedStyle)
{
    Quarters (0, { 0, 480 }, false);
    SelectAllNotes (0);
    Run (9588, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_EQ (slurs[0]->GetStyle(), 1);
    EXPECT_EQ (slurs[0]->m_ctrlX0, 256);
    EXPECT_EQ (slurs[0]->m_ctrlX1, 768);
    EXPECT_EQ (slurs[0]->GetOffsetClock(), 10);
    EXPECT_EQ (slurs[0]->GetEndOffsetClock(), 0);
}

TEST_F (SlurTaskTest, LoneNoteTakesItsNeighbour)
{
    // followed by a note in its bar: a slur over both
    Quarters (0, { 0, 480 }, false);
    Select (Notes (0)[0], 0, 0);
    Run (9587, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_EQ (slurs[0]->GetEndSlot(), Notes (0)[1]->m_slot);
    EXPECT_TRUE (Notes (0)[1]->HasStartSlur());
}

TEST_F (SlurTaskTest, LoneNoteBeforeARestGetsAShortSlur)
{
    NoteIn (0, 0, 0, -2, 69);
    RestIn (0, 480, 3);
    Select (Notes (0)[0], 0, 0);
    Run (9587, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    // The rest leaves no neighbouring note to end on, so the slur ends 256 slots, one quarter,
    // after its start.
    EXPECT_EQ (slurs[0]->GetEndSlot(), slurs[0]->m_slot + 256);
    EXPECT_EQ (slurs[0]->GetEndBar(), 0);
    EXPECT_EQ (slurs[0]->m_ctrlY0, -100);
}

TEST_F (SlurTaskTest, LastNoteOfABarReachesIntoTheNext)
{
    CNote* last = NoteIn (0, 0, 1440, -2, 69);
    NoteIn (0, 1, 0, -2, 69);
    Select (last, 0, 0);
    // the next bar lies outside the selection: undo must still take its mark back
    Run (9587, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_EQ (slurs[0]->GetEndBar(), 1);
    // Slot 0 of bar 1 is its first note: the search for a neighbour goes on past the barline when
    // the bar has no more notes.
    EXPECT_EQ (slurs[0]->GetEndSlot(), 0);
    EXPECT_TRUE (Notes (1)[0]->HasStartSlur());
}

TEST_F (SlurTaskTest, PedalKindsFollowTheCommand)
{
    for (int id : { 13570, 13571, 13572 })
    {
        SCOPED_TRACE (id);
        Make (4, 1);
        Quarters (0, { 0, 480, 960 }, false);
        SelectAllNotes (0);
        Run (id, "Add Pedal");
        auto pedals = Items<CPedal> (0, PEDAL_OBJ);
        ASSERT_EQ (pedals.size(), 1u);
        // The type is the distance from the first command number, so 13572 gives 2. Of the three,
        // only type 0 has its end offset by -100 and only type 1 has a point in between.
        EXPECT_EQ (pedals[0]->m_type, id - 13570);
        EXPECT_EQ (pedals[0]->m_startSPos, -8);
        EXPECT_EQ (pedals[0]->m_endSPos, -8);
        EXPECT_EQ (pedals[0]->m_endVOffset, id == 13570 ? -100 : 0);
        EXPECT_EQ (pedals[0]->GetEndSlot(), Notes (0)[2]->m_slot);
        EXPECT_EQ (pedals[0]->GetNumMidPoints(), id == 13571 ? 1 : 0);
        EXPECT_EQ (CountSelected(), 0);
    }
}

TEST_F (SlurTaskTest, PedalRunsOverRestsToo)
{
    NoteIn (0, 0, 0, -2, 69);
    RestIn (0, 960, 3);
    Select (Notes (0)[0], 0, 0);
    Select (Rests (0)[0], 0, 0);
    Run (13570, "Add Pedal");
    auto pedals = Items<CPedal> (0, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    // A rest can be the end of a pedal: clock 960 is 960 x 1024 / 1920 = slot 512.
    EXPECT_EQ (pedals[0]->GetEndSlot(), 512);
}

TEST_F (SlurTaskTest, SlideMarksTheHeads)
{
    Quarters (0, { 0, 480 }, false);
    SelectAllNotes (0);
    TaskCheck::UndoRedo (*score, Task<CAddBendTask> ("Add Bend", 13613, 23));
    auto bends = Items<CBend> (0, BEND_OBJ);
    ASSERT_EQ (bends.size(), 1u);
    EXPECT_TRUE (bends[0]->IsSlide());
    EXPECT_EQ (bends[0]->GetEndSlot(), Notes (0)[1]->m_slot);
    EXPECT_TRUE (Notes (0)[0]->GetHead (0)->Has (CHead::kSlideOut));
    EXPECT_TRUE (Notes (0)[1]->GetHead (0)->Has (CHead::kSlideIn));
}

// A bend task whose prototype is of a given kind, whatever the parameter gives.
struct KindBendTask : CAddBendTask
{
    int kind = 0;
    void InitItem() override
    {
        // The base call comes first so that what follows has the last word: gToolExtra takes the
        // wanted kind, then a new CBend is built in m_proto's storage and set up at the cursor.
        // With the base call last, its own choice could replace this one.
        CAddBendTask::InitItem();
        gToolExtra = kind;
        m_pProtoItem = (new (m_proto) CBend())->IBarItemAt (CursorRecord());
    }
};

TEST_F (SlurTaskTest, BendMidPointsSpreadOverTheSpan)
{
    struct Case
    {
        int kind;
        std::vector<int> slots; // mid points, relative to the bend's slot
    };
    // the notes lie 512 slots apart
    const Case cases[] = { { 2, { 0 } }, { 3, { 256 } }, { 4, { 0, 340 } }, { 5, { 170, 340 } }, { 6, { 256 } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.kind);
        Make (4, 1);
        Quarters (0, { 0, 960 }, false);
        SelectAllNotes (0);
        auto* task = Task<KindBendTask> ("Add Bend", 13613, 0);
        task->kind = c.kind;
        TaskCheck::UndoRedo (*score, task);
        auto bends = Items<CBend> (0, BEND_OBJ);
        ASSERT_EQ (bends.size(), 1u);
        EXPECT_EQ (bends[0]->m_type, c.kind);
        EXPECT_EQ (bends[0]->GetEndSlot(), 512);
        std::vector<int> slots;
        for (int i = 0; i < bends[0]->GetNumMidPoints(); ++i)
            slots.push_back (bends[0]->GetBendPointSlot (i));
        // With 512 slots between the notes, 256 is the middle and 170 is 512 / 3 rounded down. 340
        // is twice that, not 341, so the third is rounded before it is doubled. A point at 0
        // stands on the first note.
        EXPECT_EQ (slots, c.slots);
        EXPECT_TRUE (Notes (0)[1]->HasStartBend());
    }
}

TEST_F (SlurTaskTest, SingleNoteBendEndsOnItsNote)
{
    Quarters (0, { 0, 960 }, false);
    SelectAllNotes (0);
    CTaskRunner::DoTask (*score, Task<CAddBendTask> ("Add Bend", 13613, 0));
    auto bends = Items<CBend> (0, BEND_OBJ);
    ASSERT_EQ (bends.size(), 1u);
    EXPECT_EQ (bends[0]->m_type, 0);
    // Kind 0 stays on the note it starts from, even with a second note selected: start and end are
    // both slot 0, and the second note gets no mark.
    EXPECT_EQ (bends[0]->GetEndSlot(), 0);
    EXPECT_EQ (bends[0]->GetEndBar(), 0);
    EXPECT_TRUE (Notes (0)[0]->HasEndBend());
    EXPECT_FALSE (Notes (0)[1]->HasStartBend());
}

TEST_F (SlurTaskTest, BendKindOfTheParameter)
{
    EXPECT_EQ (CAddBendTask::KindOf (0), 0);
    EXPECT_EQ (CAddBendTask::KindOf (22), 0);
    // 23 is set apart for the slide, and 24 gives 22, two less than the parameter. 0 and 22 both
    // give kind 0.
    EXPECT_EQ (CAddBendTask::KindOf (23), CBend::kSlide);
    EXPECT_EQ (CAddBendTask::KindOf (24), 22);
}

TEST_F (SlurTaskTest, BracketAlongSeveralNotes)
{
    Quarters (0, { 0, 480, 960 }, false, 0, 0);
    SelectAllNotes (0);
    Run (13575, "Add Bracket");
    auto groups = Items<CGroup> (0, GROUP_OBJ);
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_EQ (groups[0]->m_type, 3);
    EXPECT_TRUE (groups[0]->IsAbove());
    EXPECT_EQ (groups[0]->GetEndSlot(), Notes (0)[2]->m_slot);
    EXPECT_EQ (groups[0]->m_startHOffset, 0);
    EXPECT_EQ (groups[0]->m_endHOffset, 132);
}

TEST_F (SlurTaskTest, ParenthesesOnOneNoteGoOnItsHeads)
{
    CNote* n = ChordIn (0, 0, 0, { { -2, 69 }, { 0, 72 } });
    n->GetHead (1)->SetSelected (true);
    Select (n, 0, 0, 1);
    Run (13573, "Add Parentheses");
    EXPECT_TRUE (Items<CGroup> (0, GROUP_OBJ).empty());
    n = Notes (0)[0];
    EXPECT_TRUE (n->GetHead (1)->Has (CHead::kParen));
    EXPECT_FALSE (n->GetHead (0)->Has (CHead::kParen));
    EXPECT_FALSE (n->HasEndBend()) << "no item leaves the note";

    // with the command key a group is made
    Select (Notes (0)[0], 0, 0, 1);
    Notes (0)[0]->GetHead (1)->SetSelected (true);
    // With the flag set, even a single head gets a CGroup in place of the mark on the head.
    // Nothing in this test resets the flag; TearDown does.
    gFlags[kFlagCommand] = 1;
    Run (13573, "Add Parentheses");
    auto groups = Items<CGroup> (0, GROUP_OBJ);
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_EQ (groups[0]->m_amount, 12);
    EXPECT_EQ (groups[0]->m_type, 0);
    EXPECT_EQ (groups[0]->m_startSPos, 0) << "the selected head of the chord";
}

TEST_F (SlurTaskTest, ExtendSlurMovesTheEndAcrossTheBarline)
{
    Quarters (0, { 0, 1440 }, false);
    NoteIn (0, 1, 0, -2, 69);
    auto notes = Notes (0);
    CSlur* s = SlurIn (0, 0, notes[0], 0, notes[1]);
    Select (s, 0, 0);
    Run (9490, "Extend slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_EQ (slurs[0]->GetEndBar(), 1);
    EXPECT_EQ (slurs[0]->GetEndSlot(), 0);
    // The marks have to move with the end: the old end note at clock 1440 loses its start slur and
    // the first note of bar 1 gains one. A mark left behind would tell of a slur that no longer
    // arrives there.
    EXPECT_FALSE (Notes (0)[1]->HasStartSlur());
    EXPECT_TRUE (Notes (1)[0]->HasStartSlur());
    EXPECT_EQ (gLastCommand, 9490);
}

TEST_F (SlurTaskTest, ExtendSlurOnANoteAddsASlurAndSelectsIt)
{
    Quarters (0, { 0, 480 }, false);
    Select (Notes (0)[0], 0, 0);
    // What is selected decides what the command does: a note gets a new slur, while a selected
    // slur is extended. The new slur stays selected, unlike after 9587, so giving the command
    // again works on that slur.
    Run (9490, "Add Slur");
    auto slurs = Items<CSlur> (0, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    EXPECT_TRUE (slurs[0]->IsSelected());
    EXPECT_EQ (CountSelected(), 1);
}

TEST_F (SlurTaskTest, ExtendSlurWithoutANextNoteChangesNothing)
{
    Quarters (0, { 0, 480 }, false);
    auto notes = Notes (0);
    CSlur* s = SlurIn (0, 0, notes[0], 0, notes[1]);
    Select (s, 0, 0);
    const std::string before = Saved (*score);
    // The slur already ends on the last note of the score, so there is nothing to extend to. The
    // saved text is compared whole, which would also show a mark changed on a note.
    gDocManager.DoCommand (9490, -1);
    EXPECT_EQ (Saved (*score), before);
}

TEST_F (SlurTaskTest, ShapeSlurFromAListOfNotes)
{
    Quarters (0, { 0, 480, 960 }, false, 0, 0);
    auto notes = Notes (0);
    // The slur begins with its end on its own first note and gets odd offsets, so the checks below
    // fail unless ShapeSlur replaces them. The side, set to above, is an input to the shape.
    CSlur* s = SlurIn (0, 0, notes[0], 0, notes[0]);
    s->SetAbove (true);
    s->m_startHOffset = 77;
    s->m_endVOffset = 33;
    notes = Notes (0);
    TAttachedItems list;
    for (CNote* n : notes)
        ASSERT_TRUE (list.Add (Bar (0), n, n, -32767));
    // Adding a note again returns true yet leaves the count at 3, so a caller can't tell a repeat
    // from the result.
    ASSERT_TRUE (list.Add (Bar (0), notes[1], notes[1], -32767)) << "listed once";
    EXPECT_EQ (list.GetCount(), 3);
    s = Items<CSlur> (0, SLUR_OBJ)[0];
    CAddSlurTask::ShapeSlur (s, list);
    EXPECT_EQ (s->GetEndSlot(), notes[2]->m_slot);
    EXPECT_EQ (s->m_startHOffset, 0);
    EXPECT_EQ (s->m_endVOffset, 0);
    EXPECT_EQ (s->m_startSPos, 2);
    EXPECT_EQ (s->m_ctrlX0, 256);
    EXPECT_EQ (s->m_ctrlX1, 768);
    // above: start 0 + 2, highest 0 + 2, a span under a bar: (2 - 5 - 2 + 2) x 50
    EXPECT_EQ (s->m_ctrlY0, -150);
}

TEST_F (SlurTaskTest, AttachedItemsGrowPastTheOldBound)
{
    TAttachedItems list;
    // The items are all made before their addresses are taken, as a growing vector could move
    // them. They also have to be distinct, since a repeat is not counted.
    std::vector<CBarItem> items (1300);
    for (CBarItem& i : items)
        ASSERT_TRUE (list.Add (nullptr, &i, nullptr, 0));
    EXPECT_EQ (list.GetCount(), 1300);
}

TEST_F (SlurTaskTest, FactoryBuildsTheRealClasses)
{
    for (const char* name : { "CAddSlurTask", "CAddBendTask", "CAddGroupTask", "CAddPedalTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
}
