// "Edit Playback" / "Edit Slur", "Edit Glissando" and "Edit Expression" through their dialogs.
#include "ItemDialogFixture.h"
#include "dialogs/CEditExprDlg.h"
#include "dialogs/CGlissDlg.h"
#include "dialogs/CPlaybackDlg.h"
#include "items/CExpression.h"
#include "items/CGlissando.h"
#include "items/CSlur.h"
#include "score/CBar.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Every case opens the score from OpenItems, points at one item and answers the dialog from a
// script, so the case only states which controls it works and what the item must hold afterwards.
class ItemPlaybackTest : public ItemDialogTest
{
protected:
    // Slurs in measures 0-3 of both tracks (the first with note percentage 0), a glissando and
    // an expression in track 0's measure 5.
    CScore* OpenItems()
    {
        // Two tracks of six measures with the cursor in measure 0. The items are placed while the
        // score is being built, and the cases look them up again in the opened score rather than
        // keep these pointers.
        CScore* s = OpenBuilt (2, 6, 0, [] (CScore& sc) {
            for (int t = 0; t < 2; ++t)
                for (int b = 0; b < 4; ++b)
                {
                    auto* slur = static_cast<CSlur*> (Place (sc, SLUR_OBJ, t, b, 0));
                    slur->SetEnd (0, 800, b);
                    // Only the slur in track 0, measure 0 gets 0. The other seven hold 90, so the
                    // replacement of 0 and the spreading of one value to all slurs can be told
                    // apart.
                    slur->m_notePct = (int16_t) (b == 0 && t == 0 ? 0 : 90);
                }
            auto* g = static_cast<CGlissando*> (Place (sc, GLISSANDO_OBJ, 0, 5, 0));
            g->SetEnd (0, 600, 5);
            // A start value apart from the 10, 50 and 33 expected later, so each of those must
            // have come through the dialog.
            g->m_lineThickness = 20;
            auto* e = static_cast<CExpression*> (Place (sc, EXPRESSION_OBJ, 0, 5, 960));
            e->Init (0, {});
        });
        return s;
    }
    static CBarItem* Slur (int track, int bar) { return Find (SLUR_OBJ, track, bar); }
    // Copies the item's raw bytes, so a later edit of the live item does not alter the block and a
    // comparison catches a changed field that no getter reports.
    static juce::MemoryBlock Bytes (const CScoreItem* it) { return { (const void*) it, (size_t) it->GetLength() }; }
};
} // namespace

TEST_F (ItemPlaybackTest, ASlurShowsNotePercentageZeroAs102AndStoresIt)
{
    CScore* s = OpenItems();
    Point (Slur (0, 0), 0, 0);
    juce::String title;
    RunScripted (13072, [&title] (const TModalRequest& r) {
        title = r.title;
        // The script changes no control. The 102 that Done stores is therefore the value the
        // dialog itself put in place of 0 when it opened.
        return Press<CPlaybackDlg> (r, [] (CPlaybackDlg& d) {
            EXPECT_TRUE (d.m_bSlur);
            EXPECT_EQ (d.m_record.durValue, 102);
        });
    });
    EXPECT_EQ (title, "Edit Slur");
    EXPECT_EQ (static_cast<CSlur*> (Slur (0, 0))->m_notePct, 102);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Playback");
}

TEST_F (ItemPlaybackTest, CancelLeavesAPreviewedSlurByteIdentical)
{
    CScore* s = OpenItems();
    Point (Slur (0, 1), 0, 1);
    // Both snapshots must be taken before the dialog runs, because the style choice is written to
    // the live slur while the dialog is still open.
    const juce::MemoryBlock item = Bytes (Slur (0, 1));
    const juce::MemoryBlock before = SavedBytes (s);
    RunScripted (13072, [] (const TModalRequest& r) {
        return Press<CPlaybackDlg> (r, [] (CPlaybackDlg& d) {
            Click (d.m_styles[2], d);
            EXPECT_EQ (static_cast<CSlur*> (Slur (0, 1))->GetStyle(), 2) << "previewed on the live slur";
            Click (d.m_play, d);
        }, false);
    });
    EXPECT_EQ (Bytes (Slur (0, 1)), item);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (ItemPlaybackTest, BothChangeAllBoxesChangeTheWholeScore)
{
    CScore* s = OpenItems();
    Point (Slur (0, 1), 0, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    RunScripted (13072, [] (const TModalRequest& r) {
        return Press<CPlaybackDlg> (r, [] (CPlaybackDlg& d) {
            Click (d.m_styles[1], d);
            Click (d.m_play, d);
            Click (d.m_pane.m_trackBox, d.m_pane);
            Click (d.m_pane.m_scoreBox, d.m_pane);
            // Setting the state without a notification does not run the click handler, so both
            // boxes are ticked at Done whatever the two clicks did to each other.
            d.m_pane.m_trackBox.setToggleState (true, juce::dontSendNotification);
            d.m_pane.m_scoreBox.setToggleState (true, juce::dontSendNotification);
        });
    });
    // The expected value is read from the edited slur instead of being a constant. The slur at
    // track 0, measure 0 began with 0, so it must change to agree.
    const int notePct = static_cast<CSlur*> (Slur (0, 1))->m_notePct;
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 4; ++b)
        {
            auto* slur = static_cast<CSlur*> (Slur (t, b));
            EXPECT_TRUE (slur->IsMute()) << t << "," << b;
            EXPECT_EQ (slur->GetStyle(), 1) << t << "," << b;
            EXPECT_EQ (slur->m_notePct, notePct) << t << "," << b;
        }
    CheckUndoRedo (s, before);
}

TEST_F (ItemPlaybackTest, AnEditCommandOfAnotherClassOpensNothing)
{
    CScore* s = OpenItems();
    Point (Slur (0, 1), 0, 1);
    // RunScripted returns the number of dialogs that ran. 13062 opens the glissando dialog when a
    // glissando is pointed at, but here the current item is a slur.
    EXPECT_EQ (RunScripted (13063, [] (const TModalRequest&) { return TModalAnswer { 1, {} }; }), 0);
    EXPECT_EQ (RunScripted (13062, [] (const TModalRequest&) { return TModalAnswer { 1, {} }; }), 0);
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (ItemPlaybackTest, GlissandoChangesAreLiveCancelPutsTheBytesBack)
{
    CScore* s = OpenItems();
    // The same pointer is read after each dialog, as this edit changes the glissando in place. It
    // is not used again after the Undo calls.
    auto* g = static_cast<CGlissando*> (Find (GLISSANDO_OBJ, 0, 5));
    Point (g, 0, 5);
    const juce::MemoryBlock item = Bytes (g);
    RunScripted (13062, [g] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Edit Glissando");
        return Press<CGlissDlg> (r, [g] (CGlissDlg& d) {
            Click (d.m_wavy, d);
            EXPECT_FALSE (d.m_thickness.isEnabled());
            EXPECT_TRUE (g->IsWavy()) << "the score shows each choice at once";
            Click (d.m_scales[3], d);
            d.m_text.setText ("port.", juce::dontSendNotification);
            // The text was set without a notification, so this call is what tells the dialog about
            // it.
            d.labelTextChanged (&d.m_text);
        }, false);
    });
    EXPECT_EQ (Bytes (g), item);
    EXPECT_EQ (s->GetUndoCount(), 0);

    // Taken after the cancelled run, so the three undo calls at the end must lead back to exactly
    // this state.
    const juce::MemoryBlock before = SavedBytes (s);
    const struct
    {
        const char* typed;
        // The typed number is stored in hundredths and held to limits: 0.33 gives 33, 0.05 would
        // give 5 and is raised to 10, and 0.75 would give 75 and is lowered to 50.
        int stored;
    } cases[] = { { "0.05", 10 }, { "0.75", 50 }, { "0.33", 33 } };
    for (const auto& k : cases)
    {
        Point (g, 0, 5);
        RunScripted (13062, [&k] (const TModalRequest& r) {
            return Press<CGlissDlg> (r, [&k] (CGlissDlg& d) {
                d.m_thickness.setText (k.typed, juce::dontSendNotification);
                d.labelTextChanged (&d.m_thickness);
            });
        });
        EXPECT_EQ (g->m_lineThickness, k.stored) << k.typed;
    }
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Glissando");
    // Each of the three cases was a step of its own, so it takes three undo calls to return.
    for (int i = 0; i < 3; ++i)
        CTaskRunner::Undo (*s);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (ItemPlaybackTest, AnExpressionMadeATempoMovesToTheMeasureAndUndoBringsItBack)
{
    CScore* s = OpenItems();
    Point (Find (EXPRESSION_OBJ, 0, 5), 0, 5);
    const juce::MemoryBlock before = SavedBytes (s);
    const int runs = RunScripted (13061, [] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Edit Expression");
        return Press<CEditExprDlg> (r, [] (CEditExprDlg& d) {
            d.m_text.setText ("a tempo", juce::dontSendNotification);
            d.labelTextChanged (&d.m_text);
            Click (d.m_tempo, d);
        });
    });
    ASSERT_EQ (runs, 1);
    EXPECT_EQ (Find (EXPRESSION_OBJ, 0, 5), nullptr) << "the old record is deleted";
    // The tempo text belongs to the measure and not to a track, so it is searched with FindInBar.
    // The pointer to the old record cannot be used, since that record is gone.
    auto* moved = static_cast<CExpression*> (FindInBar (EXPRESSION_OBJ, 5));
    ASSERT_NE (moved, nullptr);
    EXPECT_EQ (moved->GetType(), 1);
    EXPECT_EQ (moved->GetText(), "a tempo");
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Expression");
    // One undo takes back both halves of the move, the deletion in the track and the new item in
    // the measure.
    CTaskRunner::Undo (*s);
    EXPECT_NE (Find (EXPRESSION_OBJ, 0, 5), nullptr);
    EXPECT_EQ (FindInBar (EXPRESSION_OBJ, 5), nullptr);
    EXPECT_EQ (SavedBytes (s), before);
}
