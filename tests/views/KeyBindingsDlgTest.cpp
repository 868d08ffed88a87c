// "Edit Key Bindings" on the main window's command set: Cancel and Escape bring back the set
// of the opening, "Reset Settings" asks first, the document-bound commands are never listed,
// the score-window commands keep plain names while it runs, and Done keeps the change for
// the toolbar tooltips.
#include "platform/KeyTable.h"
#include "MainViewFixture.h"
#include "dialogs/CKeyBindingslDlg.h"
#include "platform/CModalSeam.h"

namespace
{
// With false, createXml writes out the full list of mappings instead of the differences from the
// defaults. Two equal strings therefore mean equal key sets, whatever the defaults are.
juce::String Mappings (juce::KeyPressMappingSet& set)
{
    return set.createXml (false)->toString();
}

// Command is Ctrl outside macOS, so this is Ctrl+Alt+T there. The tests add it to command 10528 as
// a key they can recognise again.
const juce::KeyPress kNewKey ('t', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0);
} // namespace

class KeyBindingsDlgTest : public MainViewTest
{
protected:
    // Runs the dialog from its menu command; `act` works on it and answers any box it asks
    // through `box` (the box's answer), then the run ends with the dialog's own result.
    void Run (std::function<void (CKeyBindingslDlg&)> act, std::function<int (const TModalRequest&)> box = nullptr)
    {
        // The script answers the modal requests made while Perform runs. A message box is recorded
        // and answered by `box`, or with 0 if the test gave none; anything else has to be the
        // dialog itself.
        CScopedModalScript script ([&] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kMessageBox)
            {
                m_boxes.push_back (r);
                return TModalAnswer { box != nullptr ? box (r) : 0, {} };
            }
            auto* dlg = dynamic_cast<CKeyBindingslDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            // An ASSERT cannot be used in a lambda that returns a value, so a wrong component is
            // reported by the EXPECT and left by hand before it is dereferenced.
            if (dlg == nullptr)
                return TModalAnswer {};
            EXPECT_EQ (r.title, "Edit Key Bindings");
            EXPECT_TRUE (gKeyBindingsOpen);
            act (*dlg);
            return TModalAnswer { std::max (dlg->m_endResult, 0), {} };
        });
        Perform (9840);
        // The flag is set while `act` runs and cleared once Perform is back, so the command runs
        // the dialog to its end before it returns.
        EXPECT_FALSE (gKeyBindingsOpen);
    }

    // The live set of the command manager. The tests change it through this while the dialog is
    // open, in place of typing into the editor.
    juce::KeyPressMappingSet& Set() { return *m_manager->getKeyMappings(); }
    std::vector<TModalRequest> m_boxes;
};

TEST_F (KeyBindingsDlgTest, CancelAfterAChangeAndAResetGivesTheOpeningSet)
{
    Set().removeKeyPress (10528, 0); // the opening set is not the defaults
    const juce::String opening = Mappings (Set());
    // Without this flag the test could pass with no dialog at all: the set would then equal the
    // opening one because nothing had touched it.
    bool ran = false;
    Run (
        [&] (CKeyBindingslDlg& d) {
            ran = true;
            EXPECT_EQ (d.getWidth(), 550);
            EXPECT_EQ (d.getHeight(), 600 + 6);
            // The editor ends at x = 10 + 440 = 450, as the reset button does with 330 + 120. It
            // ends at y = 10 + 554 = 564, five pixels above the button.
            EXPECT_EQ (d.m_editor->getBounds(), juce::Rectangle<int> (10, 10, 440, 554));
            EXPECT_EQ (d.m_resetBtn.getBounds(), juce::Rectangle<int> (330, 569, 120, 21));
            EXPECT_EQ (d.m_resetBtn.getButtonText(), "Reset Settings");
            Set().addKeyPress (10528, kNewKey);
            d.buttonClicked (&d.m_resetBtn);
            EXPECT_NE (Mappings (Set()), opening) << "the reset is live";
            EXPECT_FALSE (Set().containsMapping (10528, kNewKey));
            // Cancel has two live changes to take back here, the added key and the reset, so going
            // back to the defaults would not be enough.
            d.buttonClicked (&d.m_cancelBtn);
        },
        [] (const TModalRequest& r) { return r.Button (1); });
    EXPECT_TRUE (ran);
    ASSERT_EQ (m_boxes.size(), 1u);
    EXPECT_EQ (m_boxes[0].title, "Reset to defaults");
    EXPECT_EQ (m_boxes[0].message, "Are you sure you want to reset all the key-mappings to their default state?");
    EXPECT_EQ (Mappings (Set()), opening);
}

TEST_F (KeyBindingsDlgTest, EscapeEndsAsCancel)
{
    const juce::String opening = Mappings (Set());
    Run ([&] (CKeyBindingslDlg& d) {
        Set().addKeyPress (10528, kNewKey);
        d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });
    EXPECT_EQ (Mappings (Set()), opening);
}

TEST_F (KeyBindingsDlgTest, TheResetBoxsCancelChangesNothing)
{
    // The added key makes the set differ from the defaults. Otherwise a reset carried out in spite
    // of the box's Cancel would leave the same text and go unnoticed.
    Set().addKeyPress (10528, kNewKey);
    Run (
        [&] (CKeyBindingslDlg& d) {
            const juce::String before = Mappings (Set());
            d.buttonClicked (&d.m_resetBtn);
            EXPECT_EQ (Mappings (Set()), before);
            d.buttonClicked (&d.m_doneBtn);
        },
        [] (const TModalRequest& r) { return r.Button (2); });
    ASSERT_EQ (m_boxes.size(), 1u);
    EXPECT_TRUE (Set().containsMapping (10528, kNewKey));
}

TEST_F (KeyBindingsDlgTest, DoneKeepsTheNewKeyAndTheTooltipShowsIt)
{
    // With no key left on 10528 the tooltip is the bare text. The tooltips are refreshed by hand
    // here only; after Done the test makes no such call, so the new key must arrive through the
    // dialog's run.
    Set().clearAllKeyPresses (10528);
    View().UpdateToolbarTooltips();
    ASSERT_EQ (gToolPanelBtn->getTooltip(), "Open Tools Panel");
    Run ([&] (CKeyBindingslDlg& d) {
        Set().addKeyPress (10528, kNewKey);
        d.buttonClicked (&d.m_doneBtn);
    });
    EXPECT_TRUE (Set().containsMapping (10528, kNewKey));
    EXPECT_EQ (gToolPanelBtn->getTooltip(), "Open Tools Panel (" + KeyTable::KeyText (kNewKey) + ")");
}

TEST_F (KeyBindingsDlgTest, DocumentBoundCommandsAreNeverListed)
{
    Set().resetToDefaultMappings();
    CKeyMapEditor editor (Set());
    struct Case
    {
        int first, last;
        bool listed;
    };
    // Both ends of a range are included. The ids next to each unlisted range, such as 8198 and
    // 8202 around 8199 to 8201, must be listed, which catches a limit that is off by one.
    const Case cases[] = {
        { 8199, 8201, false }, { 8256, 8265, false }, { 9696, 9712, false }, // append, recent, channel
        { 8198, 8198, true },  { 8202, 8202, true },  { 8255, 8255, true },  { 8266, 8266, true },
        { 9695, 9695, true },  { 9713, 9713, true },  { 9840, 9840, true },  { 10496, 10499, true },
    };
    for (const auto& c : cases)
        for (int id = c.first; id <= c.last; ++id)
            EXPECT_EQ (editor.shouldCommandBeIncluded (id), c.listed) << id;
}

TEST_F (KeyBindingsDlgTest, ScoreWindowCommandsKeepPlainNamesWhileOpen)
{
    OpenScores (2);
    // Command 10496 must carry another name before the dialog opens, or the plain name inside it
    // would prove nothing.
    ASSERT_NE (Info (10496).shortName, "Score 1");
    Run ([&] (CKeyBindingslDlg& d) {
        for (int n = 1; n <= 4; ++n)
        {
            // n = 1 gives command 10496 and "Score 1", n = 4 gives 10499 and "Score 4". The names
            // hold for all four although only two scores were opened.
            EXPECT_EQ (Info (10495 + n).shortName, "Score " + juce::String (n));
            EXPECT_FALSE (Ticked (10495 + n));
        }
        d.buttonClicked (&d.m_doneBtn);
    });
    EXPECT_EQ (Info (10496).shortName, gDocManager.GetScoreName (0));
}
