// "Set Key Signature" through the document layer: the proposed range, the restoring key, the
// transposed notes, double barlines, courtesy signatures and the tracks that take no key.
#include "StructureFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "../score/LayoutItems.h"
#include "app/BeepCount.h"
#include "controls/CTheme.h"
#include "dialogs/CKeySigDlg.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Open builds and opens the score, Run fills the dialog and ends it, and Keys and Pitch read the
// outcome. Score calls count measures from 0 while the dialog's region shows numbers from 1, so
// without a pickup measure 3 in the dialog is index 2 in the checks.
class KeySigTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        // The dialog's settings outlast a single dialog, so they are reset before and after each
        // test. Otherwise a transpose or courtesy choice from one test would be the default in the
        // next.
        CKeySigDlg::ResetSettings();
        // The barline checks count on this preference being on.
        gPrefs.m_bDoubleBar = 1;
    }
    void TearDown() override
    {
        CKeySigDlg::ResetSettings();
        StructureTest::TearDown();
    }

    // Two tracks of six measures in C, a middle C at the start of every measure of track 0;
    // build edits the score before it is saved and opened.
    CScore* Open (int cursorBar, const std::function<void (CScore&)>& build = {})
    {
        return OpenBuilt (2, 6, cursorBar, [build] (CScore& s) {
            for (int b = 0; b < 6; ++b)
            {
                CTrkBar* tb = s.GetTrkBar (0, b);
                AddLayoutNote (tb, 0, 0, 0, -6, 60);
            }
            // The caller's changes come after the notes, so they can work on a filled score. An
            // empty function is skipped, as calling it would throw.
            if (build)
                build (s);
        });
    }

    // Runs 9248; the dialog gets `fill`, then Done.
    void Run (const std::function<void (CKeySigDlg&)>& fill, bool done = true) { RunWith<CKeySigDlg> (9248, 0, fill, done); }
    static void Range (CKeySigDlg& d, int from, int to)
    {
        d.m_region.m_from.SetValue (from);
        d.m_region.m_to.SetValue (to);
    }

    // Returns the live key signatures in one track bar. Deleted records are passed over, so a size
    // of 1 means one key in force there.
    static std::vector<CKeySig*> Keys (CScore* s, int track, int bar)
    {
        std::vector<CKeySig*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (track, bar)->GetNextItem (it, KEYSIG_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CKeySig*> (it));
        return out;
    }
    // Gives the pitch of the first live note of track 0 in the measure, or -1 when there is none,
    // which no expected pitch can match.
    static int Pitch (CScore* s, int bar)
    {
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, bar)->GetNextItem (it, NOTE_OBJ);)
            if (! it->IsDeleted())
                return static_cast<CRawNote*> (it)->GetHead (0)->pitch;
        return -1;
    }
};
} // namespace

TEST_F (KeySigTest, DMajorTransposedUpOverTwoMeasuresPutsCBackAfterThem)
{
    CScore* s = Open (2);
    const juce::MemoryBlock before = SavedBytes (s);
    Run ([] (CKeySigDlg& d) {
        EXPECT_EQ (d.m_region.m_from.GetValue(), 3);
        EXPECT_EQ (d.m_region.m_to.GetValue(), 6); // no later key: to the last measure
        EXPECT_TRUE (d.m_cancel[2].getToggleState());
        EXPECT_TRUE (d.m_warning.getToggleState());
        EXPECT_TRUE (d.m_allStaves.getToggleState());
        EXPECT_FALSE (d.m_transpose.getToggleState());
        // Measures 3 and 4 are indexes 2 and 3, so the new key belongs at index 2 and the
        // restoring C at index 4.
        Range (d, 3, 4);
        // The dialog's code is not the stored key: code 10 is expected back as m_concertKey 9.
        d.SetCode (10); // D major
        EXPECT_EQ (d.m_keyBtn.getButtonText(), "D Major/B Minor");
        d.buttonClicked (&d.m_transpose);
        d.buttonClicked (&d.m_up);
    });
    EXPECT_EQ (m_requests.back().title, "Set Key Signature");
    for (int t = 0; t < 2; ++t)
    {
        auto k = Keys (s, t, 2);
        ASSERT_EQ (k.size(), 1u) << t;
        EXPECT_EQ (k[0]->m_concertKey, 9);
        auto back = Keys (s, t, 4);
        ASSERT_EQ (back.size(), 1u) << t;
        EXPECT_EQ (back[0]->m_concertKey, 0);
        // The restoring key is written once, where the range ends, and not again in the following
        // measure.
        EXPECT_TRUE (Keys (s, t, 5).empty());
    }
    // C to D upward is two semitones, so 60 becomes 62 inside the range, while the notes just
    // before and just after it stay at 60.
    EXPECT_EQ (Pitch (s, 1), 60);
    EXPECT_EQ (Pitch (s, 2), 62);
    EXPECT_EQ (Pitch (s, 3), 62);
    EXPECT_EQ (Pitch (s, 4), 60);
    // The double barline goes on the right side of the measure before a key change: index 1 before
    // D and index 3 before the returning C. Index 2 lies inside the range and keeps its plain
    // line.
    EXPECT_EQ (s->GetBar (1)->GetRightType(), 1);
    EXPECT_EQ (s->GetBar (3)->GetRightType(), 1);
    EXPECT_EQ (s->GetBar (2)->GetRightType(), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Key Signature");
    CheckUndoRedo (s, before);
}

// After a pickup, which prints no number, the page counts the next measure 1: the region shows
// and takes those numbers (the cursor's measure, the fourth of the score, is measure 3).
TEST_F (KeySigTest, AfterAPickupTheRegionIsInTheNumbersThePagePrints)
{
    CScore* s = Open (3, [] (CScore& sc) { sc.GetBar (0)->m_flags |= CBar::kPickup; });
    // Makes sure the pickup flag came through saving and opening, since the numbers below depend
    // on it.
    ASSERT_NE (s->GetBar (0)->m_flags & CBar::kPickup, 0);
    Run ([] (CKeySigDlg& d) {
        EXPECT_EQ (d.m_region.m_from.GetValue(), 3);
        EXPECT_EQ (d.m_region.m_to.GetValue(), 5);
        d.buttonClicked (&d.m_region.m_endBtn);
        EXPECT_EQ (d.m_region.m_to.GetValue(), 5) << "the end of the score is the last measure's number";
        // With the pickup at index 0 unnumbered, printed numbers equal indexes. Printed 1 and 2
        // are indexes 1 and 2, and C comes back at index 3.
        Range (d, 1, 2);
        d.SetCode (10); // D major
    });
    ASSERT_EQ (Keys (s, 0, 1).size(), 1u) << "the key is not at the measure printed 1";
    EXPECT_EQ (Keys (s, 0, 1)[0]->m_concertKey, 9);
    ASSERT_EQ (Keys (s, 0, 3).size(), 1u) << "C does not come back after the measure printed 2";
    EXPECT_EQ (Keys (s, 0, 3)[0]->m_concertKey, 0);
    EXPECT_TRUE (Keys (s, 0, 2).empty());
    EXPECT_TRUE (Keys (s, 0, 4).empty());
}

TEST_F (KeySigTest, TheRangeStopsBeforeTheNextKeyAndTheLastMeasureGetsNoRestoringKey)
{
    CScore* s = Open (1, [] (CScore& sc) {
        ASSERT_TRUE (sc.GetTrkBar (0, 4)->AddKeySig (ProgramLayoutContext (sc.GetTrkBar (0, 4)->m_pScore), 0, 5, 2, false, 0, false, 0, false, false, 0));
    });
    Run ([] (CKeySigDlg& d) {
        EXPECT_EQ (d.m_region.m_from.GetValue(), 2);
        // The later key stands in measure 5, so the proposed range ends at 4, one measure before
        // it.
        EXPECT_EQ (d.m_region.m_to.GetValue(), 4);
        Range (d, 5, 6);
        d.SetCode (3);
    });
    // The new key takes the place of the one already in that measure; a second record beside it
    // would make the size 2.
    EXPECT_EQ (Keys (s, 0, 4).size(), 1u);
    EXPECT_EQ (Keys (s, 0, 4)[0]->m_concertKey, 3);
    // The range runs to measure 6, the last one, so there is no following measure to hold a
    // restoring key.
    EXPECT_TRUE (Keys (s, 0, 5).empty());
}

TEST_F (KeySigTest, ACourtesySignatureChangesNoNoteAndNoBarline)
{
    CScore* s = Open (2);
    Run ([] (CKeySigDlg& d) {
        Range (d, 3, 4);
        d.SetCode (10);
        // Transpose is switched on as well, to show that the courtesy choice overrules it and the
        // note stays at 60.
        d.buttonClicked (&d.m_transpose);
        d.buttonClicked (&d.m_courtesy);
    });
    ASSERT_EQ (Keys (s, 0, 2).size(), 1u);
    EXPECT_TRUE (Keys (s, 0, 2)[0]->IsCourtesy());
    EXPECT_TRUE (Keys (s, 0, 4).empty());
    EXPECT_EQ (Pitch (s, 2), 60);
    EXPECT_EQ (s->GetBar (1)->GetRightType(), 0);
    EXPECT_EQ (s->GetBar (3)->GetRightType(), 0);
}

TEST_F (KeySigTest, PercussionAndTablatureTracksGetNoKeyAndOneStaffOnlyTheCursors)
{
    for (int type : { 3, 4 })
    {
        SCOPED_TRACE (type);
        CScore* s = Open (1, [type] (CScore& sc) { sc.GetTrack (1)->m_trackType = type; });
        Run ([] (CKeySigDlg& d) { d.SetCode (2); });
        // Track 0 does get the key, so the command ran and passed over track 1 because of its
        // type.
        EXPECT_EQ (Keys (s, 0, 1).size(), 1u);
        EXPECT_TRUE (Keys (s, 1, 1).empty());
        // Each pass opens a score of its own, so the last one is closed first.
        CloseAllUnsaved();
    }
    CScore* s = Open (1);
    gDocManager.SetCurrentPosition (true, 1, 1, 0);
    Run ([] (CKeySigDlg& d) {
        // All staves starts switched on, so this click turns it off and leaves the key to the
        // cursor's track 1.
        d.buttonClicked (&d.m_allStaves);
        d.SetCode (2);
    });
    EXPECT_TRUE (Keys (s, 0, 1).empty());
    EXPECT_EQ (Keys (s, 1, 1).size(), 1u);
}

TEST_F (KeySigTest, TheKeyOfTheFirstMeasureIsTheTracksInitialKey)
{
    CScore* s = Open (0);
    const juce::MemoryBlock before = SavedBytes (s);
    Run ([] (CKeySigDlg& d) {
        d.m_region.m_to.SetValue (6);
        d.SetCode (2);
    });
    // A key set from the first measure is read from the track itself, not from a key signature
    // record in the bar.
    EXPECT_EQ (s->GetTrack (0)->GetKey(), 2);
    EXPECT_EQ (s->GetTrack (1)->GetKey(), 2);
    CheckUndoRedo (s, before);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetTrack (0)->GetKey(), 0);
}

TEST_F (KeySigTest, NoKeyIsKeyZeroWithTheAtonalFlag)
{
    CScore* s = Open (1);
    Run ([] (CKeySigDlg& d) { d.SetCode (8); });
    auto k = Keys (s, 0, 1);
    ASSERT_EQ (k.size(), 1u);
    // The stored key is 0, the same as for C, so the atonal flag alone tells the two apart.
    EXPECT_EQ (k[0]->m_concertKey, 0);
    EXPECT_TRUE (k[0]->IsAtonal());
}

TEST_F (KeySigTest, ThroughBelowMeasureBeepsAndStaysOpenAndCancelChangesNothing)
{
    CScore* s = Open (2);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    // The beep count runs on over the whole program, so it is compared with its value before the
    // dialog.
    const int beeps = GetBeepCount();
    int ended = 0, through = 0;
    Run ([&] (CKeySigDlg& d) {
        Range (d, 4, 2);
        // Done is pressed inside fill, while the dialog is up, so its refusal can be observed.
        // Passing false to Run then has Cancel close it.
        d.buttonClicked (&d.m_doneBtn);
        ended = d.m_endResult;
        through = d.m_region.m_to.GetValue();
    }, false);
    // Still -1, so the dialog has not ended. The variable began at 0, which also proves that fill
    // was run.
    EXPECT_EQ (ended, -1);
    // The through field is raised from 2 to the first measure of the range, 4.
    EXPECT_EQ (through, 4);
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), undo);
}

// The Display box's check boxes, drawn 16 pixels right of their box's left edge in the dialog
// font: their words stand inside the box, clear of the colour label and swatch beside them.
TEST_F (KeySigTest, TheDisplayChoicesWordsStandInsideTheirBoxClearOfTheColour)
{
    Open (2);
    int seen = 0;
    Run ([&seen] (CKeySigDlg& d) {
        const juce::Font font = CTheme::UIFont (15.0f);
        const juce::Rectangle<int> box = d.m_displayBox.getBounds();
        for (CCheckBox* b : { &d.m_opaque, &d.m_warning, &d.m_courtesy })
        {
            ++seen;
            const auto r = b->getBounds();
            // The area the words need, measured from the font and not from the control's width. A
            // box at x 20 with words 60 wide would need room up to x 96.
            const juce::Rectangle<int> words (r.getX() + 16, r.getY(), font.getStringWidth (b->getButtonText()), r.getHeight());
            EXPECT_LE (words.getRight(), r.getRight()) << b->getButtonText() << " is squeezed";
            EXPECT_LE (words.getRight(), box.getRight() - 6) << b->getButtonText();
            EXPECT_FALSE (words.intersects (d.m_colourSwatch.getBounds())) << b->getButtonText() << " meets the swatch";
            EXPECT_FALSE (words.intersects (d.m_colourLabel.getBounds())) << b->getButtonText() << " meets the label";
        }
        EXPECT_TRUE (box.contains (d.m_colourSwatch.getBounds()));
    }, false);
    // Shows that the dialog opened and the loop ran; otherwise the checks inside it would pass by
    // never being reached.
    EXPECT_EQ (seen, 3);
}
