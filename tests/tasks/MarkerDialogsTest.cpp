// Navigation markers, repeat barlines, endings and harp pedal markings through their dialogs.
#include "ItemDialogFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "commands/CurrentRecords.h"
#include "controls/ComboFillers.h"
#include "dialogs/CEndingDlg.h"
#include "dialogs/CFontDlg.h"
#include "dialogs/CHarpDlg.h"
#include "dialogs/CJumperDlg.h"
#include "dialogs/CRepeatDlg.h"
#include "drawing/CArtist.h"
#include "items/CEnding.h"
#include "items/CHarpPed.h"
#include "items/CTextJumper.h"
#include "score/TScoreFontSet.h"
#include "tasks/CTaskRunner.h"
#include "score/TLayoutContext.h"

namespace
{
// Tests put the markers into a score with OpenMarkers, aim at an item with Hit, Point or the
// cursor, and run a command by id with a script standing in for the user. Items are then looked up
// in the score again, since an edit, undo or redo may leave an earlier pointer behind. The harp
// pane test is the exception and drives its dialog directly.
class MarkerDlgTest : public ItemDialogTest
{
protected:
    // 2 tracks x 6 measures: a Segno with dragged offsets in measure 1, a start repeat in
    // measure 2, an end repeat (count 2) in measure 3, a first ending in measure 4 and a harp
    // marking in track 0's measure 5.
    CScore* OpenMarkers()
    {
        // The markers below are locals that end with the lambda, so tests reach the items through
        // the measures and never through these variables.
        return OpenBuilt (2, 6, 0, [] (CScore& sc) {
            CTextJumper segno;
            segno.InitJumper (CJumper::kSegno, LayoutContextOf (&sc, gArtist, {}));
            segno.m_textHOffset = 120;
            segno.m_segnoVOffset = 35;
            sc.GetBar (1)->AddItem (&segno);
            sc.GetBar (2)->SetLeftType (2);
            CJumper repeat;
            repeat.InitJumper (CJumper::kRepeat, LayoutContextOf (&sc, gArtist, {}));
            repeat.m_numPasses = 2;
            sc.GetBar (3)->AddItem (&repeat);
            // An end repeat has two halves that must agree: the jumper item holding the count, and
            // the measure's right barline type. The repeat test reads both.
            sc.GetBar (3)->SetRightType (3);
            CEnding ending;
            ending.InitJumper (CJumper::kFirstEnding, LayoutContextOf (&sc, gArtist, {}));
            ending.m_numPasses = 1;
            ending.SetText ("1.");
            sc.GetBar (4)->AddItem (&ending);
            auto* harp = static_cast<CHarpPed*> (Place (sc, HARPPED_OBJ, 0, 5, 0));
            harp->m_change = 0;
        });
    }
    // D is the dialog the script expects, and an empty fill confirms it just as it opened. With
    // done false the dialog is cancelled. The result is the number of dialogs that ran, so 0 means
    // the command opened nothing.
    template <class D>
    int Answer (int id, const std::function<void (D&)>& fill, bool done = true, int param = -1)
    {
        return RunScripted (id, [&] (const TModalRequest& r) { return Press<D> (r, fill, done); }, param);
    }
    // Walks the text markers of a measure in the active score, starting from null and carrying the
    // last hit forward. nth counts from 0, and a measure with nth or fewer markers gives nullptr.
    static CTextJumper* Marker (int bar, int nth = 0)
    {
        CScoreItem* it = nullptr;
        for (int i = 0; i <= nth; ++i)
            if (! gActiveScore->GetBar (bar)->GetNextItem (it, TEXTJUMPER_OBJ))
                return nullptr;
        return static_cast<CTextJumper*> (it);
    }
};
} // namespace

TEST_F (MarkerDlgTest, AnUnchangedInsertStoresASegnoWithItsDefaults)
{
    CScore* s = OpenMarkers();
    // Measure 2 has no text marker in the built score, so whatever Marker (2) finds later is the
    // inserted one.
    gDocManager.SetCurrentPosition (true, 0, 2, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    const int runs = Answer<CJumperDlg> (9251, [] (CJumperDlg& d) {
        EXPECT_TRUE (d.m_kinds[0].getToggleState());
        EXPECT_EQ (d.m_text.getText(), "#1");
        d.m_size.SetValue (50);
        // Applying by hand moves the control values into m_pJumper while the dialog is still open,
        // which lets the target and the pass count be checked before it closes.
        d.ApplyToMarker();
        EXPECT_EQ (d.m_pJumper->m_targetBar, -1);
        EXPECT_EQ (d.m_pJumper->m_numPasses, 0);
    }, true, 0);
    ASSERT_EQ (runs, 1);
    const CTextJumper* m = Marker (2);
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->m_kind, CJumper::kSegno);
    EXPECT_EQ (m->GetText(), "#1");
    EXPECT_EQ (m->m_textVOffset, 150);
    EXPECT_EQ (m->m_charFont.size, 36) << "50 is kept to 36";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Navigation Marker");
    CheckUndoRedo (s, before);
}

TEST_F (MarkerDlgTest, KindsSetTheirTextsAndOffsets)
{
    OpenMarkers();
    gDocManager.SetCurrentPosition (true, 0, 2, 0);
    // an inserted Fine stands 600 below
    Answer<CJumperDlg> (9251, [] (CJumperDlg& d) { Click (d.m_kinds[7], d); }, true, 0);
    ASSERT_NE (Marker (2), nullptr);
    EXPECT_EQ (Marker (2)->m_kind, CJumper::kFine);
    EXPECT_EQ (Marker (2)->m_textVOffset, -600);
    EXPECT_EQ (Marker (2)->GetText(), "Fine");
    // the Segno made a Fine through its edit takes the kind's offsets; a typed text gives way
    // to the kind's text, and a text typed after it is cut to 31 bytes
    Hit (Marker (1), 1);
    Answer<CJumperDlg> (13067, [] (CJumperDlg& d) {
        d.m_text.setText ("my own", juce::dontSendNotification);
        Click (d.m_kinds[4], d);
        EXPECT_EQ (d.m_text.getText(), "D.S. al Fine");
        EXPECT_FALSE (d.m_kinds[0].getToggleState());
        Click (d.m_kinds[7], d);
        d.m_size.SetValue (2);
    });
    const CTextJumper* m = Marker (1);
    EXPECT_EQ (m->m_kind, CJumper::kFine);
    // The same kind ends at a different height by the two routes: -600 when inserted, 150 when an
    // existing marker is changed. The dragged 120 and 35 are both back to 0.
    EXPECT_EQ (m->m_textVOffset, 150);
    EXPECT_EQ (m->m_textHOffset, 0);
    EXPECT_EQ (m->m_segnoVOffset, 0);
    // The typed 2 is raised to 6, the lower end of the range whose upper end is 36.
    EXPECT_EQ (m->m_charFont.size, 6);
    Hit (Marker (1), 1);
    Answer<CJumperDlg> (13067, [] (CJumperDlg& d) { d.m_text.setText (juce::String::repeatedString ("x", 40), juce::dontSendNotification); });
    EXPECT_EQ (Marker (1)->GetText(), juce::String::repeatedString ("x", 31));
}

// The counterpart of the kind change: confirming without picking another kind must not reset the
// offsets, or opening the dialog would undo a drag.
TEST_F (MarkerDlgTest, ReconfirmingAMarkerKeepsItsDraggedOffsets)
{
    OpenMarkers();
    Hit (Marker (1), 1);
    Answer<CJumperDlg> (13067, {});
    EXPECT_EQ (Marker (1)->m_textHOffset, 120);
    EXPECT_EQ (Marker (1)->m_segnoVOffset, 35);
}

TEST_F (MarkerDlgTest, AMarkerEditOnAStaleOrForeignHitOpensNothing)
{
    CScore* s = OpenMarkers();
    CScoreItem* segno = Marker (1);
    // the hit names the Segno but the measure of another score; then an end repeat
    Hit (segno, 1);
    CScore other;
    ASSERT_TRUE (other.SetupNewScore (ProgramLayoutContext (&other), 1, 2, true));
    // Only the measure half of the hit is replaced, so item and measure no longer belong together.
    // The other score is a local that outlives this use, and the next Hit overwrites the pointer.
    hit.bar = other.GetBar (1);
    gDocManager.SetCurrentPosition (true, 0, 3, 0);
    EXPECT_EQ (Answer<CJumperDlg> (13067, {}), 0);
    // The end repeat is a JUMPER_OBJ, not a TEXTJUMPER_OBJ, so the marker command must turn it
    // down although item and measure match.
    Hit (FindInBar (JUMPER_OBJ, 3), 3);
    EXPECT_EQ (Answer<CJumperDlg> (13067, {}), 0);
    // a menu run of the edit command (parameter 0) does not read the hit
    Hit (segno, 1);
    EXPECT_EQ (Answer<CJumperDlg> (13067, {}, true, 0), 0);
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (MarkerDlgTest, WingedRepeatsAndTheCount)
{
    CScore* s = OpenMarkers();
    // Start and end types live on the same measure. The right type is kept here to show that
    // editing the start repeat, 2 to 9, leaves the other side alone.
    const int rightBefore = s->GetBar (2)->GetRightType();
    Hit (s->GetBar (2), 2, 8);
    Answer<CRepeatDlg> (13069, [] (CRepeatDlg& d) {
        EXPECT_EQ (d.m_count.getParentComponent(), nullptr) << "no count for a start repeat";
        Click (d.m_winged, d);
    });
    EXPECT_EQ (s->GetBar (2)->GetLeftType(), 9);
    EXPECT_EQ (s->GetBar (2)->GetRightType(), rightBefore);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Repeat");

    // Counts are held to 1..99, so 150 is stored as 99 and 0 as 1. The cases share one score, and
    // the winged state of one is the starting state of the next.
    const struct
    {
        int typed, stored;
        bool winged;
    } cases[] = { { 5, 5, false }, { 150, 99, true }, { 0, 1, false } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.typed);
        auto* repeat = static_cast<CJumper*> (FindInBar (JUMPER_OBJ, 3));
        ASSERT_NE (repeat, nullptr);
        Hit (repeat, 3);
        Answer<CRepeatDlg> (13069, [&k] (CRepeatDlg& d) {
            ASSERT_NE (d.m_count.getParentComponent(), nullptr);
            d.m_count.setText (juce::String (k.typed), juce::dontSendNotification);
            // Text set with dontSendNotification reaches no listener, so the handler is called by
            // hand to make the dialog take the count.
            d.labelTextChanged (&d.m_count);
            // A click toggles, so it is sent only when the state differs. The second case turns
            // the wings on and the third turns them off again, moving the right type from 3 to 10
            // and back.
            if (d.m_winged.getToggleState() != k.winged)
                Click (d.m_winged, d);
        });
        EXPECT_EQ (static_cast<CJumper*> (FindInBar (JUMPER_OBJ, 3))->m_numPasses, k.stored);
        EXPECT_EQ (s->GetBar (3)->GetRightType(), k.winged ? 10 : 3);
    }
}

TEST_F (MarkerDlgTest, EndingTicksMakeTheMaskAndTheText)
{
    CScore* s = OpenMarkers();
    const juce::MemoryBlock before = SavedBytes (s);
    const auto ending = [] { return static_cast<CEnding*> (FindInBar (ENDING_OBJ, 4)); };
    Hit (ending(), 4);
    Answer<CEndingDlg> (13060, [] (CEndingDlg& d) {
        EXPECT_TRUE (d.m_passes[0].getToggleState());
        Click (d.m_passes[2], d);
        EXPECT_EQ (d.m_text.getText(), "1,3.");
    });
    // Pass n sets bit n - 1: passes 1 and 3 give 1 + 4 = 5, and the text is rebuilt from the same
    // ticks.
    EXPECT_EQ (ending()->m_numPasses, 5);
    EXPECT_EQ (ending()->GetText(), "1,3.");
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Ending");
    CheckUndoRedo (s, before);

    Hit (ending(), 4);
    Answer<CEndingDlg> (13060, [] (CEndingDlg& d) {
        for (auto& b : d.m_passes)
            if (b.getToggleState())
                Click (b, d);
    });
    // An ending with no pass ticked is allowed: the mask becomes 0 and the text goes with it,
    // unlike the harp mask, which keeps at least one letter.
    EXPECT_EQ (ending()->m_numPasses, 0);
    EXPECT_EQ (ending()->GetText(), "");

    Hit (ending(), 4);
    Answer<CEndingDlg> (13060, [] (CEndingDlg& d) {
        d.m_text.setText (juce::String::repeatedString ("9", 40), juce::dontSendNotification);
    });
    EXPECT_EQ (ending()->GetText(), juce::String::repeatedString ("9", 31));
}

TEST_F (MarkerDlgTest, TheEndingFontChangesOnlyWithDoneAndUndoBringsItBack)
{
    CScore* s = OpenMarkers();
    // The font belongs to the score's current font set, not to the ending, so this reference stays
    // the place to look while the item itself is edited.
    TFontInfo& font = s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kEndings];
    const TFontInfo original = font;
    // A size equal to the present one would make the change invisible, so the second list entry is
    // taken when the first is already in use.
    const int size = original.size == gFontSizes[0] ? gFontSizes[1] : gFontSizes[0];
    const auto run = [&] (bool done) {
        Hit (FindInBar (ENDING_OBJ, 4), 4);
        return RunScripted (13060, [&] (const TModalRequest& r) {
            // One script answers both dialogs: the ending dialog comes first, and its font button
            // opens the font dialog inside it. The type test tells them apart, and the nesting is
            // why a run counts 2.
            if (auto* f = dynamic_cast<CFontDlg*> (r.component))
            {
                f->m_sizeList.selectRow (original.size == gFontSizes[0] ? 1 : 0);
                return TModalAnswer { 1, {} };
            }
            return Press<CEndingDlg> (r, [] (CEndingDlg& d) { d.buttonClicked (&d.m_fontBtn); }, done);
        });
    };
    EXPECT_EQ (run (false), 2);
    EXPECT_EQ (font, original) << "a font chosen and then cancelled";
    EXPECT_EQ (s->GetUndoCount(), 0);
    EXPECT_EQ (run (true), 2);
    EXPECT_EQ (font.size, size);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (font, original);
    CTaskRunner::Redo (*s);
    EXPECT_EQ (font.size, size);
}

TEST_F (MarkerDlgTest, HarpPaneClicksSetThePedalUnderThem)
{
    // No command runs here. The dialog is given a local harp marking and its controls are created
    // by hand, so clicks can be checked directly against m_data.
    CHarpPed harp;
    CHarpDlg dlg;
    dlg.m_pHarp = &harp;
    dlg.CreateControls();
    auto& pane = dlg.m_pane;
    ASSERT_EQ (pane.getHeight(), 90);
    const int mid = 45, e = 94 + 1;
    // The clicks pin the band edges around the middle line at y 45: y 38 is flat, 39 to 50 natural
    // and 51 sharp. The last two clicks show that x alone picks the pedal.
    const struct
    {
        juce::Point<int> at;
        int pedal, value;
    } clicks[] = { { { e, mid - 7 }, 3, HARP_PEDAL_FLAT }, { { e, mid - 6 }, 3, HARP_PEDAL_NATURAL },
                   { { e, mid + 5 }, 3, HARP_PEDAL_NATURAL }, { { e, mid + 6 }, 3, HARP_PEDAL_SHARP },
                   { { 170, mid - 10 }, 6, HARP_PEDAL_FLAT }, { { 40, mid + 20 }, 0, HARP_PEDAL_SHARP } };
    for (const auto& c : clicks)
    {
        pane.ClickAt (c.at);
        EXPECT_EQ (harp.m_data[c.pedal], c.value) << c.at.toString();
    }
    // the controller lists: "None" first, then controller n as n + 1
    SetControllerCombo (&dlg.m_ctrlCombos[1], 65);
    ASSERT_EQ (GetControllerCombo (&dlg.m_ctrlCombos[1]), 65) << "controller 64 is listed";
    dlg.comboBoxChanged (&dlg.m_ctrlCombos[1]);
    EXPECT_EQ (harp.m_ctrl[1], 65);
    dlg.m_ctrlValues[2].setText ("200", juce::dontSendNotification);
    dlg.labelTextChanged (&dlg.m_ctrlValues[2]);
    EXPECT_EQ (harp.m_ctrlValue[2], 127);
    // the "Change" mask never empties
    harp.m_change = 1 << 4;
    // The mask was written behind the dialog's back, so the letter buttons have to be brought in
    // line before they are clicked.
    dlg.UpdateControls();
    Click (dlg.m_letters[4], dlg);
    EXPECT_EQ (harp.m_change, 1 << 4);
    // Once a second letter is ticked the first may go: bits 4 and 5 are both set for a moment,
    // then bit 4 is cleared.
    Click (dlg.m_letters[5], dlg);
    Click (dlg.m_letters[4], dlg);
    EXPECT_EQ (harp.m_change, 1 << 5);
}

TEST_F (MarkerDlgTest, AHarpMaskOfZeroOpensWithDTickedAndCancelPutsEveryByteBack)
{
    CScore* s = OpenMarkers();
    const auto harp = [] { return static_cast<CHarpPed*> (Find (HARPPED_OBJ, 0, 5)); };
    Point (harp(), 0, 5);
    const juce::MemoryBlock before = SavedBytes (s);
    RunScripted (13066, [] (const TModalRequest& r) {
        return Press<CHarpDlg> (r, [] (CHarpDlg& d) {
            EXPECT_TRUE (d.m_letters[0].getToggleState());
            d.m_pane.ClickAt ({ 60, 10 });
            Click (d.m_types[2], d);
        }, false);
    });
    // The dialog showed a ticked letter for the zero mask, yet Cancel must not write that tick
    // back; the stored mask stays 0.
    EXPECT_EQ (harp()->m_change, 0);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);

    Point (harp(), 0, 5);
    RunScripted (13066, [] (const TModalRequest& r) {
        return Press<CHarpDlg> (r, [] (CHarpDlg& d) { d.m_pane.ClickAt ({ 60, 10 }); });
    });
    // Done stores the tick the dialog opened with, so the mask goes from 0 to bit 0 although no
    // letter was clicked.
    EXPECT_EQ (harp()->m_change, 1);
    EXPECT_EQ (harp()->m_data[1], HARP_PEDAL_FLAT);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Harp Pedal");
    // The bytes saved before the cancelled run still serve as the starting state, because that run
    // was shown to change nothing.
    CheckUndoRedo (s, before);
}
