/*
 * Checks what happens to notes and rests when a command sends them to the other staff of a
 * two-staff track. Each test places records in a bar, selects a note, a single head or a rest,
 * runs a command and then reads the bar again, sorted by staff. Command 9635 moves to the next
 * staff, while 9633 and 9632 change the staff an item is displayed on, down and up. Records can
 * move when others are added, so pointers are looked up after the bar is complete.
 */
#include "NoteTaskFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CRest.h"
#include "score/CTrack.h"
#include "tasks/CMoveToStaffTask.h"
#include "tasks/CTaskFactory.h"

// "Display on" and "Move to" the previous or next staff of a two-staff track.
namespace
{
struct StaffChangeTest : NoteTaskTest
{
    void SetUp() override
    {
        NoteTaskTest::SetUp();
        score->GetTrack (0)->m_trackType = 1; // a piano: treble and bass staves
        score->Recalc (ProgramLayoutContext (score.get()));
    }
    // The note is made on the default staff first and then put on staff 1, the bass.
    CNote* BassNote (int clock, int pitch, int index, int voice = 0)
    {
        CNote* n = NoteIn (0, 0, clock, 0, pitch, index, voice);
        n->SetStaff (1);
        return n;
    }
    // Filters by the staff of the note itself, not of its heads: a chord with one head displayed
    // on the bass staff is still listed under staff 0. The search starts from null, so each call
    // walks bar 0 from its beginning.
    std::vector<CRawNote*> NotesOn (int staff)
    {
        std::vector<CRawNote*> out;
        for (CScoreItem* it = nullptr; Bar (0)->GetNextNoteAll (it);)
            if (static_cast<CBarItem*> (it)->GetStaff() == staff)
                out.push_back (static_cast<CRawNote*> (it));
        return out;
    }
    std::vector<CRest*> RestsOn (int staff, int voice)
    {
        std::vector<CRest*> out;
        for (CScoreItem* it = nullptr; Bar (0)->GetNextRestSV (it, { staff, voice });)
            out.push_back (static_cast<CRest*> (it));
        return out;
    }
};
} // namespace

TEST_F (StaffChangeTest, MoveToNextStaffReplacesACoveringRest)
{
    for (const char* name : { "CNewStaffTask", "CMoveToStaffTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
    NoteIn (0, 0, 0, 1, 72, 2);
    RestIn (0, 960, 2);
    // This rest covers the whole bass bar, 0 to 1920. The moved note takes 0 to 960, so a rest
    // must remain at 960 only.
    RestIn (0, 0, 1)->CBarItem::SetStaff (1);
    // records move as others are made: look the note up once all are there
    Select (NotesOn (0)[0], 0, 0);
    Run (9635, "Change Staff", -1, true);
    const auto bass = NotesOn (1);
    ASSERT_EQ (bass.size(), 1u);
    EXPECT_EQ (bass[0]->GetHead (0)->pitch, 72);
    EXPECT_EQ (bass[0]->GetHead (0)->GetStaff(), 1);
    EXPECT_TRUE (RestsOn (1, 0).size() == 1 && RestsOn (1, 0)[0]->GetClock() == 960) << "the rest went, its second half is filled";
    EXPECT_TRUE (NotesOn (0).empty());
    // The durations are added up, so the test accepts one long rest or several short ones, as long
    // as they fill the bar: the half at 960 plus 960 clocks where the note was.
    int treble = 0;
    for (CRest* r : RestsOn (0, 0))
        treble += (int) r->GetDuration();
    EXPECT_EQ (treble, 1920) << "the gap in the treble staff is filled with rests";
}

TEST_F (StaffChangeTest, MoveToNextStaffJoinsANoteAtTheSameClock)
{
    NoteIn (0, 0, 0, -6, 60);
    BassNote (0, 48, 3);
    Select (NotesOn (0)[0], 0, 0);
    Run (9635, "Change Staff", -1, true);
    const auto bass = NotesOn (1);
    ASSERT_EQ (bass.size(), 1u);
    ASSERT_EQ (bass[0]->GetNumParts(), 2);
    std::vector<int> pitches { bass[0]->GetHead (0)->pitch, bass[0]->GetHead (1)->pitch };
    // Sorted because the order of the heads in the merged chord is not part of what is tested.
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (pitches, std::vector<int> ({ 48, 60 }));
    EXPECT_EQ (bass[0]->GetHead (0)->GetStaff(), 1);
    EXPECT_EQ (bass[0]->GetHead (1)->GetStaff(), 1);
    EXPECT_TRUE (NotesOn (0).empty());
}

TEST_F (StaffChangeTest, AnOverlapGoesIntoTheLowestFreeVoice)
{
    NoteIn (0, 0, 480, -6, 60)->GetHead (0)->clocks = 456;
    BassNote (0, 48, 2)->GetHead (0)->clocks = 912; // a half begun a quarter earlier, voice 0
    // The bass note sounds from 0 to 912 and the moved one from 480 to 936. Since 480 lies before
    // 912 they cannot share voice 0, and voice 1 is the next one free.
    Select (NotesOn (0)[0], 0, 0);
    Run (9635, "Change Staff", -1, true);
    std::vector<std::pair<int, int>> bass; // (clock, voice)
    for (CRawNote* n : NotesOn (1))
        bass.emplace_back (n->GetClock(), n->GetVoice());
    ASSERT_EQ (bass.size(), 2u);
    EXPECT_EQ (bass[0], std::make_pair (0, 0));
    EXPECT_EQ (bass[1], std::make_pair (480, 1));
    EXPECT_TRUE (NotesOn (0).empty());
}

TEST_F (StaffChangeTest, MovingOnlyTheTopHeadSplitsTheChord)
{
    CNote* chord = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    // The last argument picks head 0, which the final check shows to be pitch 60; the other two
    // heads stay behind as a chord.
    Select (chord, 0, 0, 0);
    // the bass staff is empty: a move down of the lowest head, nothing overlaps
    Run (9635, "Change Staff", -1, true);
    const auto treble = NotesOn (0), bass = NotesOn (1);
    ASSERT_EQ (treble.size(), 1u);
    ASSERT_EQ (bass.size(), 1u);
    EXPECT_EQ (treble[0]->GetNumParts(), 2);
    EXPECT_EQ (bass[0]->GetNumParts(), 1);
    EXPECT_EQ (bass[0]->GetHead (0)->pitch, 60);
}

TEST_F (StaffChangeTest, ASplitWithoutRoomUndoesTheWholeMoveWithAMessage)
{
    // two chords with their lowest heads selected: the first splits and moves, the second
    // finds no room for its split
    for (int clock : { 0, 960 })
        ChordIn (0, 0, clock, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    // The chords are fetched once both exist, and the head is found by its pitch instead of
    // assuming an index.
    for (CNote* chord : Notes (0))
        for (int i = 0; i < chord->GetNumParts(); ++i)
            if (chord->GetHead (i)->pitch == 60)
                Select (chord, 0, 0, i);
    const std::string before = Saved (*score);
    juce::String message;
    CScopedModalScript answer ([&message] (const TModalRequest& r) {
        message = r.message;
        return TModalAnswer { r.Button (1), {} };
    });
    // Lets one split succeed and makes the next fail. The setting belongs to the class, not to one
    // task, so it is set back to -1 right after the command.
    CMoveToStaffTask::FailSplitAfter (1);
    gDocManager.DoNotesCommand (9635, -1);
    CMoveToStaffTask::FailSplitAfter (-1);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "the first chord's move is undone too";
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (message, "Memory Error!");
    EXPECT_TRUE (NotesOn (1).empty());
}

TEST_F (StaffChangeTest, DisplayOnNextStaffKeepsTheNotesStaffAndVoice)
{
    CNote* chord = ChordIn (0, 0, 0, { { -6, 48 }, { 2, 74 } });
    // The head index of the low note is worked out from its pitch, so the test does not depend on
    // how the chord orders its heads.
    int low = chord->GetHead (0)->pitch == 48 ? 0 : 1;
    Select (chord, 0, 0, low);
    Run (9633, "Change Staff", -1, true);
    const auto treble = NotesOn (0);
    ASSERT_EQ (treble.size(), 1u);
    ASSERT_EQ (treble[0]->GetNumParts(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (treble[0]->GetHead (i)->GetStaff(), treble[0]->GetHead (i)->pitch == 48 ? 1 : 0);
    EXPECT_EQ (treble[0]->GetVoice(), 0);
    // a rest of the bass staff goes up; the top staff has none above it
    RestIn (1, 0, 1)->CBarItem::SetStaff (1);
    ClearSelection();
    Select (Items (1, REST_OBJ)[0], 0, 1);
    Run (9632, "Change Staff", -1, true);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (1)->GetNextItem (it, REST_OBJ));
    EXPECT_EQ (static_cast<CBarItem*> (it)->GetStaff(), 0);
    ClearSelection();
    Select (it, 0, 1);
    const int count = score->GetUndoCount();
    gDocManager.DoNotesCommand (9632, -1);
    EXPECT_EQ (score->GetUndoCount(), count) << "nothing changed, no undo step";
    // Back to null so that the search starts again at the beginning of the bar instead of after
    // the rest found earlier.
    it = nullptr;
    ASSERT_TRUE (Bar (1)->GetNextItem (it, REST_OBJ));
    EXPECT_EQ (static_cast<CBarItem*> (it)->GetStaff(), 0) << "no staff above the top one";
}
