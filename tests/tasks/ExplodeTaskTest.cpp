// "Explode Track" on real documents: which heads each staff of the group keeps, where the
// group goes, the clef field, the track limit, and undo to the saved bytes.
#include "../commands/DocManagerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "../items/NoteFixture.h"
#include "app/BeepCount.h"
#include "dialogs/CExplodeDlg.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"
#include "tasks/TExplodeOptions.h"
#include "score/TRecordChain.h"

namespace
{
// Each test writes a small score to disk, opens it through the document manager, runs the command
// with a scripted dialog and reads the resulting tracks back. gExplodeOptions is global and
// Explode overwrites it, so it is saved before and put back after every test.
class ExplodeTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        m_saved = gExplodeOptions;
    }
    void TearDown() override
    {
        gExplodeOptions = m_saved;
        DocManagerTest::TearDown();
    }

    // A quarter-note chord at the start of the track bar with heads at `positions` (the first
    // one given first), each head's pitch 60 + its position.
    static CNote* Chord (CTrkBar& tb, std::initializer_list<int> positions, bool stemUp)
    {
        auto* n = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, 0));
        TInsertRecord rec;
        // The note starts with the first listed head and AddChordHeads supplies the chord, so
        // positions must not be empty: begin() is dereferenced unchecked.
        rec.sPos = *positions.begin();
        rec.stemDir = stemUp ? 1 : 2;
        n->IBarItemAt (ChainOf (tb), rec);
        // The returned note replaces n, and the lines below work on that one.
        n = AddChordHeads (tb, n, positions);
        // Pitch follows position, so position -2 gets pitch 58 and position 6 gets 66. The tie
        // test relies on this when it gives its tie pitch 58.
        for (int i = 0; i < n->GetNumParts(); ++i)
            n->GetHead (i)->pitch = (uint8_t) (60 + n->GetHead (i)->sPos);
        n->SetStemUp (stemUp);
        n->RedoHeads();
        return n;
    }

    // A saved score of `tracks` tracks named T0 ...; track `source` holds a quarter-note chord
    // at the start of measure 0 with heads at `positions`, and that track bar is selected.
    CScore* Open (int tracks, int source, std::initializer_list<int> positions, bool stemUp = true)
    {
        // This local score only serves to write the file. The score the tests work on is the one
        // opened from it, so the selection and cursor are set on gActiveScore further down and not
        // on s.
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, 2, true));
        for (int t = 0; t < tracks; ++t)
            s.GetTrack (t)->SetName ("T" + juce::String (t));
        Chord (*s.GetTrkBar (source, 0), positions, stemUp);
        // The counter gives each score its own file name, since a single test may open several.
        const juce::File f = File ("Explode" + juce::String (m_opened++) + ".kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        gActiveScore->GetTrkBar (source, 0)->SetStaffSelected (0, true);
        gDocManager.SetCurrentPosition (true, source, 0, 0);
        return gActiveScore;
    }

    // Runs command 8963 with the options set in the dialog (clefs typed into its field).
    void Explode (const TExplodeOptions& o, const juce::String& clefField = {})
    {
        // The options and the clef text are captured by value, so the answer does not depend on
        // the caller's objects.
        answer = [o, clefField] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CExplodeDlg*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            EXPECT_EQ (r.title, "Explode Track");
            // The dialog is already open when this runs, so gExplodeOptions holds whatever target
            // track it has settled on. A caller that passes -1 leaves that choice alone; another
            // value, such as 0 or 1, replaces it.
            const int existing = gExplodeOptions.existingTarget;
            gExplodeOptions = o;
            if (o.existingTarget == -1)
                gExplodeOptions.existingTarget = existing;
            dlg->m_clefField.setText (clefField, juce::dontSendNotification);
            // Options and clef text have to be in place before this click, because it is what
            // confirms the dialog.
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        };
        gDocManager.DoCommand (8963, -1);
        // Cleared so that a dialog opened later in the test does not get this answer.
        answer = nullptr;
    }

    // Staff positions of the first live note of a track's measure 0, top down; empty without one.
    static std::vector<int> Heads (CScore* s, int track)
    {
        std::vector<int> out;
        CTrkBar* tb = s->GetTrkBar (track, 0);
        // The loop only fetches the first note, as the break ends it after one pass. Later notes
        // in the measure are not looked at.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
        {
            auto* n = static_cast<CNote*> (it);
            for (int i = 0; i < n->GetNumParts(); ++i)
                out.push_back (n->GetHead (i)->sPos);
            break;
        }
        // Sorting through reverse iterators gives descending order, so heads at -2, 0 and 2 come
        // out as 2, 0, -2 however the note stores them.
        std::sort (out.rbegin(), out.rend());
        return out;
    }

    // The values as the cases below use them: extra 0 puts surplus heads in the top staff, 1 in
    // the bottom staff and 2 drops them; placement 0 is above the source, 1 below it and 2 on
    // existing staves; direction 0 deals heads from the top, 1 from the bottom. The defaults are
    // therefore new staves below, dealt from the top, with extras at the bottom.
    static TExplodeOptions Options (int staves, int extra = 1, int placement = 1, int direction = 0, bool one = false)
    {
        TExplodeOptions o;
        o.numStaves = staves;
        o.extraNotes = extra;
        o.placement = placement;
        o.direction = direction;
        o.oneNotePerStaff = one;
        return o;
    }

    TExplodeOptions m_saved;
    int m_opened = 0;
};
} // namespace

TEST_F (ExplodeTest, ThreeNoteChordsGoTopToBottomIntoNewStavesBelowAndUndo)
{
    // The expected heads are the same for both stem directions, so the order in which staves
    // receive heads must not depend on the stem.
    for (bool stemUp : { true, false })
    {
        SCOPED_TRACE (stemUp);
        CScore* s = Open (1, 0, { -2, 0, 2 }, stemUp);
        ASSERT_NE (s, nullptr);
        // Taken before the command runs, as the state that undo is compared with.
        const juce::MemoryBlock before = SavedBytes (s);
        Explode (Options (3));
        ASSERT_EQ (s->GetNumTracks(), 4);
        EXPECT_EQ (s->GetCurrentTask()->GetName(), "Explode Track");
        EXPECT_EQ (Heads (s, 0), (std::vector<int> { 2, 0, -2 })) << "the source keeps its chords";
        EXPECT_EQ (Heads (s, 1), (std::vector<int> { 2 }));
        EXPECT_EQ (Heads (s, 2), (std::vector<int> { 0 }));
        EXPECT_EQ (Heads (s, 3), (std::vector<int> { -2 }));
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ (s->GetTrack (t)->GetName (true), "T0");
        for (CLine& line : s->Lines())
        {
            // bar lines run through the three new staves, not into them from the source
            EXPECT_FALSE (line.GetStaff (0)->m_flags & CStaff::kConnected);
            EXPECT_TRUE (line.GetStaff (1)->m_flags & CStaff::kConnected);
            EXPECT_TRUE (line.GetStaff (2)->m_flags & CStaff::kConnected);
        }
        EXPECT_EQ (s->GetNumParts(), 4);
        // The new staves go in below the source, so the source keeps index 0 and the cursor stays
        // there.
        EXPECT_EQ (s->ValidateCurrent()->m_track, 0);

        CheckUndoRedo (s, before);
        CTaskRunner::Undo (*s);
        EXPECT_EQ (s->GetNumTracks(), 1);
        // Closing here lets the next pass start from a newly opened score.
        CloseAllUnsaved();
    }
}

TEST_F (ExplodeTest, ExtraHeadsGoWhereTheOptionsSay)
{
    struct Case
    {
        const char* what;
        TExplodeOptions options;
        std::vector<std::vector<int>> staves; // heads of the new tracks, top down
    };
    // Every case explodes heads 6, 4, 2, 0. With three staves dealt from the top, 6, 4 and 2 find
    // a place and 0 is left over, which the extra option then puts at the bottom, at the top or
    // nowhere. Dealt from the bottom, 0, 2 and 4 are placed and 6 is the one dropped. With two
    // staves the four heads divide evenly, so nothing is left over.
    const std::vector<Case> cases = {
        { "in the bottom staff", Options (3, 1), { { 6 }, { 4 }, { 2, 0 } } },
        { "in the top staff", Options (3, 0), { { 6, 0 }, { 4 }, { 2 } } },
        { "discarded", Options (3, 2), { { 6 }, { 4 }, { 2 } } },
        { "one note per staff", Options (3, 1, 1, 0, true), { { 6 }, { 4 }, { 2 } } },
        { "bottom to top, extras discarded", Options (3, 2, 1, 1), { { 4 }, { 2 }, { 0 } } },
        { "two heads for each of two staves", Options (2, 1), { { 6, 4 }, { 2, 0 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        CScore* s = Open (1, 0, { 0, 2, 4, 6 });
        ASSERT_NE (s, nullptr);
        Explode (c.options);
        // The source track stays in the score, so there is one track more than the group has
        // staves, and staff k of the group is track 1 + k.
        ASSERT_EQ (s->GetNumTracks(), 1 + (int) c.staves.size());
        for (size_t k = 0; k < c.staves.size(); ++k)
            EXPECT_EQ (Heads (s, 1 + (int) k), c.staves[k]) << "staff " << k;
        CloseAllUnsaved();
    }
}

// The source is track 1 of two. Two staves inserted above it take indexes 1 and 2 and push it to
// 3, while T0 stays at 0. The cursor has to follow the source to its new index instead of staying
// on 1, which now belongs to the first new staff.
TEST_F (ExplodeTest, StavesAboveMoveTheSourceDownAndKeepTheCursorOnIt)
{
    CScore* s = Open (2, 1, { 0, 4 });
    ASSERT_NE (s, nullptr);
    Explode (Options (2, 1, 0));
    ASSERT_EQ (s->GetNumTracks(), 4);
    EXPECT_EQ (Heads (s, 1), (std::vector<int> { 4 }));
    EXPECT_EQ (Heads (s, 2), (std::vector<int> { 0 }));
    EXPECT_EQ (Heads (s, 3), (std::vector<int> { 4, 0 }));
    EXPECT_EQ (s->GetTrack (0)->GetName (true), "T0");
    EXPECT_EQ (s->GetTrack (3)->GetName (true), "T1");
    EXPECT_EQ (s->ValidateCurrent()->m_track, 3);
    CloseAllUnsaved();
}

TEST_F (ExplodeTest, TheClefFieldSetsTheStavesClefs)
{
    int clefs[8];
    // Characters that name no clef are skipped without using up an entry: 9 and x are passed over,
    // so 2 lands in the first slot. Entries with no clef typed for them read -1.
    CExplodeDlg::ReadClefs ("9x2", clefs);
    EXPECT_EQ (clefs[0], 2);
    EXPECT_EQ (clefs[1], -1);
    CExplodeDlg::ReadClefs ("012340123", clefs);
    // The digit typed is not always the clef stored: 3 stands for clef 11, while 0, 1, 2 and 4
    // stand for themselves. ClefText goes the other way, so 11 is shown as 3 again.
    EXPECT_EQ (clefs[3], 11);
    EXPECT_EQ (clefs[4], 4);
    // The ninth digit, 3, is dropped. The array has room for exactly eight, so reading further
    // would write past its end.
    EXPECT_EQ (clefs[7], 2) << "eight clefs at most";
    EXPECT_EQ (CExplodeDlg::ClefText (clefs), "01234012");

    CScore* s = Open (1, 0, { -2, 0, 2 });
    ASSERT_NE (s, nullptr);
    // The letter is skipped here as well, which leaves 1, 0 and 3 for the three staves, or clefs
    // 1, 0 and 11.
    Explode (Options (3), "1a03");
    ASSERT_EQ (s->GetNumTracks(), 4);
    EXPECT_EQ (s->GetTrack (1)->GetClef(), 1);
    EXPECT_EQ (s->GetTrack (2)->GetClef(), 0);
    EXPECT_EQ (s->GetTrack (3)->GetClef(), 11);
    EXPECT_EQ (s->GetTrack (3)->m_trackType, 3) << "a percussion clef makes a percussion track";
    EXPECT_EQ (s->GetTrack (3)->GetTransposedClef(), 11);
    CloseAllUnsaved();
}

TEST_F (ExplodeTest, ExistingStavesAndTheTrackLimitCutTheGroup)
{
    {
        SCOPED_TRACE ("existing staves from the second track of three");
        CScore* s = Open (3, 0, { 0, 2, 4 });
        ASSERT_NE (s, nullptr);
        // Four staves are asked for from track 1, but the score ends at track 2, so the group
        // shrinks to two. Three heads on two staves give 4 to the first and, with extras at the
        // bottom, 2 and 0 to the second.
        TExplodeOptions o = Options (4, 1, 2);
        o.existingTarget = 1;
        Explode (o);
        EXPECT_EQ (s->GetNumTracks(), 3);
        // The reduced number is written back to the global options, not just used for this run.
        EXPECT_EQ (gExplodeOptions.numStaves, 2) << "the next run offers two";
        EXPECT_EQ (Heads (s, 0), (std::vector<int> { 4, 2, 0 }));
        EXPECT_EQ (Heads (s, 1), (std::vector<int> { 4 }));
        EXPECT_EQ (Heads (s, 2), (std::vector<int> { 2, 0 }));
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("the group starts at the source");
        CScore* s = Open (3, 0, { 0, 2, 4 });
        ASSERT_NE (s, nullptr);
        TExplodeOptions o = Options (3, 2, 2);
        // With target 0 the source is itself the first staff of the group, so unlike in the other
        // cases it loses heads and keeps only 4.
        o.existingTarget = 0;
        Explode (o);
        EXPECT_EQ (Heads (s, 0), (std::vector<int> { 4 }));
        EXPECT_EQ (Heads (s, 1), (std::vector<int> { 2 }));
        EXPECT_EQ (Heads (s, 2), (std::vector<int> { 0 }));
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("126 tracks: two new staves fit");
        // 126 tracks leave room for two more below the limit of 128, so the three staves asked for
        // become two, at indexes 126 and 127. The last one takes 2 together with the extra 0.
        CScore* s = Open (126, 125, { 0, 2, 4 });
        ASSERT_NE (s, nullptr);
        Explode (Options (3));
        EXPECT_EQ (s->GetNumTracks(), 128);
        EXPECT_EQ (Heads (s, 127), (std::vector<int> { 2, 0 }));
        CloseAllUnsaved();
    }
    // With 127 tracks only one staff would fit, and the command refuses instead of exploding into
    // a single staff. It beeps once and leaves tracks, undo list and saved bytes as they were,
    // whether the staff would go above or below.
    for (const int placement : { 0, 1 })
    {
        SCOPED_TRACE ("127 tracks: one new staff is no group");
        CScore* s = Open (127, 126, { 0, 2, 4 });
        ASSERT_NE (s, nullptr);
        const juce::MemoryBlock before = SavedBytes (s);
        const int beeps = GetBeepCount();
        Explode (Options (3, 1, placement));
        EXPECT_EQ (GetBeepCount(), beeps + 1);
        EXPECT_EQ (s->GetNumTracks(), 127);
        EXPECT_EQ (s->GetUndoCount(), 0);
        EXPECT_EQ (SavedBytes (s), before);
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("existing staves with no track to start at");
        // a one-track score offers no other track: the choice stays empty
        CScore* s = Open (1, 0, { 0, 2, 4 });
        ASSERT_NE (s, nullptr);
        const juce::MemoryBlock before = SavedBytes (s);
        // Placement 2 needs a track to start at. As there is none, the command ends without an
        // undo step and without changing the score.
        Explode (Options (2, 1, 2));
        EXPECT_EQ (gExplodeOptions.existingTarget, -1);
        EXPECT_EQ (s->GetNumTracks(), 1);
        EXPECT_EQ (s->GetUndoCount(), 0);
        EXPECT_EQ (SavedBytes (s), before);
        CloseAllUnsaved();
    }
}

// A stem-down chord walked top to bottom keeps each tie with the staff that keeps the head it
// starts from: the staves that drop the tied head drop its continuation in the next measure
// too, and the staff that keeps it keeps the continuation, though that is the note's only head.
TEST_F (ExplodeTest, ATieAcrossTheBarStaysWithTheStaffThatKeepsItsStartingHead)
{
    {
        // Built by hand because Open makes a single chord, and this case needs a second note in
        // the next measure with a tie between them.
        CScore s;
        ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 2, true));
        s.GetTrack (0)->SetName ("T0");
        CNote* chord = Chord (*s.GetTrkBar (0, 0), { -2, 0, 2 }, false);
        CNote* single = Chord (*s.GetTrkBar (0, 1), { -2 }, false);
        // The head is looked up by position, as its index within the chord depends on how the
        // chord was put together.
        int bottom = -1;
        for (int i = 0; i < chord->GetNumParts(); ++i)
            if (chord->GetHead (i)->sPos == -2)
                bottom = i;
        ASSERT_GE (bottom, 0);
        // The tie is recorded in three places that have to agree: a flag on the head it leaves, a
        // flag on the head it enters, and the tie item naming both notes by slot.
        chord->GetHead (bottom)->Set (CHead::kTieOut, true);
        single->GetHead (0)->Set (CHead::kTieIn, true);
        // read first: an insertion may move the measure's records
        const int fromSlot = chord->m_slot, toSlot = single->m_slot;
        auto* tie = static_cast<CTie*> (s.GetTrkBar (0, 0)->CreateItem (TIE_OBJ, 0, true));
        tie->FillIn (0, 0, 0, fromSlot, toSlot, -2, 0, true, false, false);
        // 58 is the pitch Chord gives to position -2, that is 60 - 2.
        tie->SetPitch (58);
        const juce::File f = File ("ExplodeTied.kstx");
        ASSERT_EQ (s.Save (f.getFullPathName()), 0);
        ASSERT_TRUE (gDocManager.OpenScore (f, false));
    }
    CScore* s = gActiveScore;
    const auto notes = [s] (int track, int bar) {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (track, bar)->GetNextItem (it, NOTE_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CNote*> (it));
        return out;
    };
    // the fixture's tie joins the chord's bottom head to the next measure's note
    ASSERT_EQ (notes (0, 0).size(), 1u);
    {
        int part = -1;
        for (int i = 0; i < notes (0, 0)[0]->GetNumParts(); ++i)
            if (notes (0, 0)[0]->GetHead (i)->sPos == -2)
                part = i;
        ASSERT_GE (part, 0);
        // Checked on the reopened score, so a tie lost in saving or loading fails here and is not
        // mistaken for a fault of the command.
        ASSERT_EQ (s->GetTrkBar (0, 0)->GetTiedNoteAfter (notes (0, 0)[0], &part), notes (0, 1)[0]);
    }
    // Both measures are selected; with the first alone the continuation would lie outside the
    // selection.
    for (int b = 0; b < 2; ++b)
        s->GetTrkBar (0, b)->SetStaffSelected (0, true);
    gDocManager.SetCurrentPosition (true, 0, 0, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    Explode (Options (3));
    ASSERT_EQ (s->GetNumTracks(), 4);

    const struct
    {
        // The source is listed last, as track 0. It keeps all three heads and the continuation,
        // while an empty second list means that the track has no note at all in the next measure.
        int track;
        std::vector<int> first, second; // heads of measures 1 and 2, top down
    } staves[] = { { 1, { 2 }, {} }, { 2, { 0 }, {} }, { 3, { -2 }, { -2 } }, { 0, { 2, 0, -2 }, { -2 } } };
    for (const auto& st : staves)
    {
        SCOPED_TRACE (st.track);
        EXPECT_EQ (Heads (s, st.track), st.first);
        const auto second = notes (st.track, 1);
        ASSERT_EQ (second.size(), st.second.size());
        if (! second.empty())
        {
            EXPECT_EQ (second[0]->GetHead (0)->sPos, st.second[0]);
        }
    }
    int part = 0;
    ASSERT_EQ (notes (3, 0).size(), 1u);
    // Having the right heads is not enough: the copied chord must still lead to its continuation
    // through the tie.
    EXPECT_NE (s->GetTrkBar (3, 0)->GetTiedNoteAfter (notes (3, 0)[0], &part), nullptr) << "the bottom staff keeps the tie";
    CheckUndoRedo (s, before);
}
