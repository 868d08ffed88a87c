/*
 * Drives the note-changing tools through their real dialog object: a scripted modal answer presses
 * its buttons in code, the command changes the selected notes, and the tests read back pitches,
 * spellings, values and clocks. RunTool is the common path for confirmed runs; the tests for
 * cancelling and for the MIDI range script the dialog themselves. Tool and pivot live in the
 * global gComposerSettings, which outlasts even a cancelled run, so TearDown resets it to keep one
 * test's choice out of the next.
 */
#include "NoteTaskFixture.h"
#include "dialogs/CComposerDlg.h"
#include "score/CTrack.h"
#include "tasks/ComposerTools.h"

// The four composer tools on the selected notes, through their dialog and Repeat Last Command.
namespace
{
struct ComposerTest : NoteTaskTest
{
    void TearDown() override
    {
        gComposerSettings = {};
        NoteTaskTest::TearDown();
    }
    // Runs Composer Tools with the dialog choosing tool, pivot and scale.
    void RunTool (int tool, const char* undoName, int pivot = 0, int scale = 0)
    {
        int runs = 0;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            ++runs;
            auto* dlg = dynamic_cast<CComposerDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            // Selecting without notification keeps the combo box silent, so its change handler is
            // called by hand just once.
            dlg->m_scales.setSelectedItemIndex (scale, juce::dontSendNotification);
            dlg->comboBoxChanged (&dlg->m_scales);
            dlg->buttonClicked (&dlg->m_tools[tool]);
            // The pivot skips the pitch pane and goes straight into the shared settings. It is
            // written last before Done, so nothing the earlier handlers store can replace it.
            gComposerSettings.pivot = pivot;
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        });
        Run (9489, undoName, -1, true);
        EXPECT_EQ (runs, 1);
    }
    // Reads head 0 alone, which is enough while the notes have one head each; chords need their
    // own loop over the heads.
    std::vector<int> Pitches (int bar)
    {
        std::vector<int> out;
        for (CNote* n : Notes (bar))
            out.push_back (n->GetHead (0)->pitch);
        return out;
    }
    std::vector<int> Accidentals (int bar)
    {
        std::vector<int> out;
        for (CNote* n : Notes (bar))
            out.push_back (n->GetHead (0)->GetAccidental());
        return out;
    }
};
} // namespace

TEST_F (ComposerTest, ReversePitchesKeepsTheRhythm)
{
    // Value index 4 lasts 240 clocks and index 3 lasts 480, so the three notes follow each other
    // without a gap.
    NoteIn (0, 0, 0, -6, 60, 4);
    NoteIn (0, 0, 240, -5, 62, 4);
    NoteIn (0, 0, 480, -4, 64, 3);
    SelectAllNotes (0);
    RunTool (0, "Reverse Pitches");
    ASSERT_EQ (Notes (0).size(), 3u);
    EXPECT_EQ (Pitches (0), std::vector<int> ({ 64, 62, 60 }));
    EXPECT_EQ (Notes (0)[0]->GetClock(), 0);
    EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), 4);
    EXPECT_EQ (Notes (0)[2]->GetNoteIndex(), 3);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->sPos, -4);
    EXPECT_TRUE (Notes (0)[0]->IsSelected()) << "the selection stays";

    // Repeat Last Command runs it again without the dialog
    CScopedModalScript none ([] (const TModalRequest&) {
        ADD_FAILURE() << "no dialog";
        return TModalAnswer { 0, {} };
    });
    // A second reversal restores the original order but still counts as a new edit, hence one more
    // undo step.
    const int count = score->GetUndoCount();
    gDocManager.DoEditCommand (8530, -1);
    EXPECT_EQ (score->GetUndoCount(), count + 1);
    EXPECT_EQ (Pitches (0), std::vector<int> ({ 60, 62, 64 }));
}

TEST_F (ComposerTest, ReversePitchesLeavesANoteThatWouldLoseEveryHeadAsItWas)
{
    // the first note selected with its head; the second selected as an item with no head of
    // it: the first gives its head away and its mirror has none to give back
    NoteIn (0, 0, 0, -6, 60, 4);
    NoteIn (0, 0, 240, -5, 62, 4);
    Select (Notes (0)[0], 0, 0);
    Notes (0)[1]->SetSelected (true);
    ASSERT_FALSE (Notes (0)[1]->HasSelection());
    RunTool (0, "Reverse Pitches");
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    ASSERT_EQ (notes[0]->GetNumParts(), 1) << "not left without heads";
    EXPECT_EQ (notes[0]->GetHead (0)->pitch, 60);
    std::vector<int> second;
    for (int i = 0; i < notes[1]->GetNumParts(); ++i)
        second.push_back (notes[1]->GetHead (i)->pitch);
    std::sort (second.begin(), second.end());
    EXPECT_EQ (second, std::vector<int> ({ 60, 62 })) << "its own head stays, the mirror's selected one joins";
}

TEST_F (ComposerTest, ReverseRhythmsSwapsTheValues)
{
    NoteIn (0, 0, 0, -6, 60, 3);
    NoteIn (0, 0, 480, -5, 62, 4);
    NoteIn (0, 0, 720, -4, 64, 4);
    SelectAllNotes (0);
    RunTool (1, "Reverse Rhythms");
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (Pitches (0), std::vector<int> ({ 60, 62, 64 }));
    EXPECT_EQ (notes[0]->GetNoteIndex(), 4);
    EXPECT_EQ (notes[1]->GetNoteIndex(), 4);
    EXPECT_EQ (notes[2]->GetNoteIndex(), 3);
    // Starts follow the new values: the eighth at 0 ends at 240, the next at 480, where the
    // quarter now begins.
    EXPECT_EQ (notes[1]->GetClock(), 240);
    EXPECT_EQ (notes[2]->GetClock(), 480);
}

TEST_F (ComposerTest, InvertAroundTheMiddleLine)
{
    NoteIn (0, 0, 0, 0, 71);   // B4, the middle line
    NoteIn (0, 0, 480, 2, 74); // D5
    NoteIn (0, 0, 960, 4, 78)->GetHead (0)->SetAccidental (1); // F sharp 5, top line
    SelectAllNotes (0);
    // Staff positions are mirrored, not semitones. D5 goes from 2 to -2, which is G at 67, while a
    // mirror in semitones would give 71 - 3 = 68. F sharp goes from 4 to -4, the place of E, and
    // its sharp turns into a flat: 64 - 1 = 63.
    RunTool (2, "Invert Pitches");
    EXPECT_EQ (Pitches (0), std::vector<int> ({ 71, 67, 63 }));
    EXPECT_EQ (Notes (0)[1]->GetHead (0)->sPos, -2);
    EXPECT_EQ (Notes (0)[2]->GetHead (0)->GetAccidental(), 2) << "spelled E flat";
}

TEST_F (ComposerTest, InvertStaysInTheMidiRange)
{
    // Mirrored about 8, staff position -30 lands at 2 * 8 + 30 = 46, more than six octaves above
    // the middle line and past pitch 127. The test asks for the range alone, not for a certain
    // pitch.
    CNote* n = NoteIn (0, 0, 0, -30, 127);
    n->GetHead (0)->SetAccidental (2);
    SelectAllNotes (0);
    gComposerSettings.pivot = 8;
    CScopedModalScript script ([] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CComposerDlg*> (r.component);
        if (dlg != nullptr)
            dlg->buttonClicked (&dlg->m_tools[2]);
        return TModalAnswer { 1, {} };
    });
    gDocManager.DoNotesCommand (9489, -1);
    const int p = Notes (0)[0]->GetHead (0)->pitch;
    EXPECT_GE (p, 0);
    EXPECT_LE (p, 127);
}

TEST_F (ComposerTest, BluesScaleOnTheWhiteKeys)
{
    const int pitches[7] = { 60, 62, 64, 65, 67, 69, 71 };
    for (int i = 0; i < 7; ++i)
        NoteIn (0, 0, 240 * i, -6 + i, pitches[i], 4);
    SelectAllNotes (0);
    // F belongs to the scale and still moves on to G flat, so this is no search for the nearest
    // tone. A and B both end on B flat, as the scale has six tones for seven keys.
    RunTool (3, "Convert to Scale", 0, 0);
    // C E flat F G flat G B flat B flat
    EXPECT_EQ (Pitches (0), std::vector<int> ({ 60, 63, 65, 66, 67, 70, 70 }));
    EXPECT_EQ (Accidentals (0)[3], 2) << "G flat, respelled";
    EXPECT_EQ (Accidentals (0)[1], 2) << "E flat";
}

TEST_F (ComposerTest, CancelLeavesNoUndoStep)
{
    NoteIn (0, 0, 0, -6, 60);
    SelectAllNotes (0);
    CScopedModalScript script ([] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CComposerDlg*> (r.component);
        if (dlg != nullptr)
            dlg->buttonClicked (&dlg->m_tools[2]);
        return TModalAnswer { 0, {} };
    });
    const std::string before = Saved (*score);
    gDocManager.DoNotesCommand (9489, -1);
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (Saved (*score), before);
    EXPECT_EQ (gComposerSettings.tool, 2) << "the choice stays";
}

TEST_F (ComposerTest, PitchPanePivot)
{
    CComposerDlg dlg;
    dlg.CreateControls();
    // The values below depend on this height: y 40 is the middle, and 32 giving 2 means four
    // pixels a step upwards. At that rate 0 would give 10 and 79 nearly -10, so the results 8 and
    // -8 are the limits.
    ASSERT_EQ (dlg.m_pitchPane.getHeight(), 80);
    EXPECT_EQ (dlg.m_pitchPane.PivotAt (40), 0);
    EXPECT_EQ (dlg.m_pitchPane.PivotAt (32), 2);
    EXPECT_EQ (dlg.m_pitchPane.PivotAt (0), 8);
    EXPECT_EQ (dlg.m_pitchPane.PivotAt (79), -8);
}
