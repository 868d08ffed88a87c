// The expression definition dialog: what its controls write into the working copy, and what
// Done and Return hand back to the caller.
#include <gtest/gtest.h>
#include "dialogs/CEditExprDlg.h"
#include "platform/CModalSeam.h"

namespace
{
// Runs the dialog on def with `work` pressing its controls, answering `result`.
int RunOn (TExpressionDef& def, const std::function<void (CEditExprDlg&)>& work, int result = 1)
{
    const int16_t noSound[8] = {};
    CEditExprDlg dlg (0, 0, 0, noSound, &def, true);
    CScopedModalScript script ([&] (const TModalRequest& r) {
        // The callback runs only for this dialog; any other modal request just gets the answer.
        if (r.component == &dlg)
            work (dlg);
        // The answer does not force acceptance: with 1 given here, a run whose text is empty still
        // comes back as 0.
        return TModalAnswer { result, {} };
    });
    return dlg.RunModal ("Edit Expression");
}

} // namespace

TEST (EditExprDlg, AnEmptyNameOpensAsNewExpressionAndEmptyTextIsNeverAccepted)
{
    TExpressionDef def;
    const int16_t noSound[8] = {};
    CEditExprDlg dlg (0, 0, 0, noSound, &def, true);
    EXPECT_EQ (dlg.m_text.getText(), "New Expression");
    // The placeholder name reaches the preview as well as the field.
    EXPECT_EQ (dlg.m_preview.m_def.GetName(), "New Expression");

    dlg.m_text.setText ({}, juce::dontSendNotification);
    // The text was set without a notification, so the handler is called by hand, here and in the
    // tests below.
    dlg.labelTextChanged (&dlg.m_text);
    EXPECT_FALSE (dlg.m_doneBtn.isEnabled());
    dlg.m_text.setText ("dolce", juce::dontSendNotification);
    dlg.labelTextChanged (&dlg.m_text);
    EXPECT_TRUE (dlg.m_doneBtn.isEnabled());
    EXPECT_EQ (dlg.m_preview.m_def.GetName(), "dolce");

    TExpressionDef named;
    named.SetName ("rit.");
    EXPECT_EQ (RunOn (named, [] (CEditExprDlg& d) {
                   d.m_text.setText ({}, juce::dontSendNotification);
                   d.labelTextChanged (&d.m_text);
                   // Return counts as handled even though the empty text keeps it from accepting
                   // anything.
                   EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
               }),
               0);
    EXPECT_EQ (named.GetName(), "rit.") << "the caller's record is untouched";
}

TEST (EditExprDlg, ReturnAndEnterAreDone)
{
    // Return once kept the factory mark and accepted an empty name: it is Done now
    for (const int key : { (int) juce::KeyPress::returnKey, 0x50003 })
    {
        // Names the key code in a failure message, since both passes run the same checks.
        SCOPED_TRACE (key);
        TExpressionDef def;
        def.SetName ("arco");
        // A new definition starts with the mark set, so the 0 found below shows that accepting the
        // edit cleared it.
        ASSERT_EQ (def.bDefault, 1);
        EXPECT_EQ (RunOn (def, [&] (CEditExprDlg& d) {
                       d.m_text.setText ("arco 2", juce::dontSendNotification);
                       d.labelTextChanged (&d.m_text);
                       d.keyPressed (juce::KeyPress (key));
                       // Checked inside the run, so the result comes from the key press and not
                       // from the script's answer.
                       EXPECT_EQ (d.m_endResult, 1);
                   }),
                   1);
        EXPECT_EQ (def.GetName(), "arco 2");
        EXPECT_EQ (def.bDefault, 0);
    }
    TExpressionDef kept;
    kept.SetName ("pizz.");
    // The press changes only the dialog's working copy, which the answer 0 then discards.
    EXPECT_EQ (RunOn (kept, [] (CEditExprDlg& d) { d.buttonClicked (&d.m_extract); }, 0), 0);
    EXPECT_EQ (kept.extract, 0) << "Cancel copies nothing";
}

TEST (EditExprDlg, ALongNameIsCutAtACodePoint)
{
    // 35 two-byte characters: 70 bytes, cut to 62 so the 63-byte limit splits no character
    const juce::String longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 35);
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 70u);
    TExpressionDef def;
    def.SetName ("x");
    EXPECT_EQ (RunOn (def, [&] (CEditExprDlg& d) {
                   d.m_text.setText (longName, juce::dontSendNotification);
                   d.labelTextChanged (&d.m_text);
                   d.buttonClicked (&d.m_doneBtn);
               }),
               1);
    // The count is bounded by the array, so it cannot read past the field even without a
    // terminator.
    const size_t bytes = strnlen (def.name, sizeof def.name);
    EXPECT_EQ (bytes, 62u);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (def.name, (int) bytes));
    // 62 bytes hold 31 characters of two bytes each; a 32nd would need 64.
    EXPECT_EQ (def.GetName(), longName.substring (0, 31));
}

TEST (EditExprDlg, ControlsSetThePlaybackKind)
{
    TExpressionDef def;
    def.SetName ("x");
    def.numBars = 0;
    def.playback.velValue = -20;
    const int16_t noSound[8] = {};
    // No modal run here: the handlers are called directly, so the working copy can be read after
    // each one.
    CEditExprDlg dlg (0, 0, 0, noSound, &def, true);
    EXPECT_EQ (dlg.m_numBars.GetValue(), 1) << "0 bars shows as 1";
    EXPECT_EQ (dlg.m_velValue.GetValue(), -20);
    EXPECT_TRUE (dlg.m_none.getToggleState());

    // Entering a tempo is enough to move the kind from none to tempo; its button need not be
    // pressed first.
    dlg.m_tempo1.SetValue (9000);
    dlg.labelTextChanged (&dlg.m_tempo1);
    EXPECT_EQ (dlg.m_work.type, 1);
    EXPECT_EQ (dlg.m_work.tempos[0], 9000);
    EXPECT_TRUE (dlg.m_tempo.getToggleState());

    struct Pick
    {
        CComboBox* box;
        int itemIndex;
    };
    for (const Pick pick : { Pick { &dlg.m_channelBox, 3 }, Pick { &dlg.m_pitchBox, 2 }, Pick { &dlg.m_controllerBox, 0 } })
    {
        // The kind is put back to 0 before each pick, so a box that fails to set it cannot hide
        // behind the one before.
        dlg.m_work.type = 0;
        pick.box->setSelectedItemIndex (pick.itemIndex, juce::dontSendNotification);
        dlg.comboBoxChanged (pick.box);
        EXPECT_EQ (dlg.m_work.type, 2);
        EXPECT_TRUE (dlg.m_send.getToggleState());
    }
    // Item 3 is stored as channel 3 in the record, while m_channel counts from zero and holds 2.
    EXPECT_EQ (dlg.m_work.playback.channelNum, 3);
    EXPECT_EQ (dlg.m_channel, 2) << "the chosen channel fills the lists";

    // "Velocity with" on picks "Add to velocity"; off, "Add" still shows
    dlg.buttonClicked (&dlg.m_velCheck);
    EXPECT_EQ (dlg.m_work.playback.velType, 1);
    EXPECT_TRUE (dlg.m_velKinds[0].getToggleState());
    // The stored velocity type is the button's index plus one, so button 2 gives 3 and 0 is left
    // to mean off.
    dlg.buttonClicked (&dlg.m_velKinds[2]);
    EXPECT_EQ (dlg.m_work.playback.velType, 3);
    EXPECT_FALSE (dlg.m_velKinds[0].getToggleState());
    // A second press turns velocity off: the type drops from 3 to 0 and the shown kind returns to
    // the first button.
    dlg.buttonClicked (&dlg.m_velCheck);
    EXPECT_EQ (dlg.m_work.playback.velType, 0);
    EXPECT_FALSE (dlg.m_velCheck.getToggleState());
    EXPECT_TRUE (dlg.m_velKinds[0].getToggleState());

    // the parts group shows the record's value only
    dlg.buttonClicked (&dlg.m_parts[4]);
    EXPECT_EQ (dlg.m_work.unisonType, 4);
    // Exactly one of the seven buttons may be on, so a press must also release the one shown
    // before.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (dlg.m_parts[i].getToggleState(), i == 4) << i;
}
