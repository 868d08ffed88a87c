/*
 * Runs an editor that changes the live mapping set as the user works, so undoing relies on the XML
 * snapshot taken before the editor is built. RunKeyBindingsDlg restores it for a result below 1
 * and otherwise refreshes the toolbar tooltips.
 */
#include "dialogs/CKeyBindingslDlg.h"
#include "app/TPreferences.h"
#include "platform/CModalSeam.h"
#include "views/CMainView.h"
#include "views/ContentComp.h"

bool gKeyBindingsOpen = false;

CKeyBindingslDlg::CKeyBindingslDlg (juce::KeyPressMappingSet& mappings) : CDialog ({}), m_mappings (mappings) {}

CKeyBindingslDlg::~CKeyBindingslDlg()
{
    m_snapshot.reset();
    // The editor uses m_editorLF and m_mappings, so it is released here while both still exist.
    m_editor.reset();
}

void CKeyBindingslDlg::CreateControls()
{
    SetDialogSize (550, 600);
    CDialog::CreateControls();
    // all the mappings, not only those that differ from the defaults
    m_snapshot = m_mappings.createXml (false);
    m_editor = std::make_unique<CKeyMapEditor> (m_mappings);
    m_editor->setColours (gPrefs.m_theme[5].withAlpha (0.25f), juce::Colours::white);
    m_editor->setLookAndFeel (&m_editorLF);
    const int height = getHeight() - 6;
    AddChildAt (m_editor.get(), 10, 10, 440, height - 46);
    AddButton (&m_resetBtn, this, { m_editor->getRight() - 120, height - 31, 120, 21 }, true, TRANS ("Reset Settings"));
}

void CKeyBindingslDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
    {
        // The snapshot holds the full set, so restoring clears the current keys first; the second
        // restore in RunKeyBindingsDlg gives the same set.
        m_mappings.restoreFromXml (*m_snapshot);
        return EndDialog (0);
    }
    // Every button other than Done and Cancel ends up here, so a new button needs its own branch
    // above. Cancel can still undo a confirmed reset.
    if (CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, TRANS ("Reset to defaults"),
                                TRANS ("Are you sure you want to reset all the key-mappings to their default state?"), TRANS ("Reset"),
                                TRANS ("Cancel"))
        == 1)
        m_mappings.resetToDefaultMappings();
}

bool RunKeyBindingsDlg()
{
    if (gCommandManager == nullptr)
        return false;
    CKeyBindingslDlg dlg (*gCommandManager->getKeyMappings());
    gKeyBindingsOpen = true;
    dlg.CreateControls();
    const int result = dlg.RunModal (TRANS ("Edit Key Bindings"));
    gKeyBindingsOpen = false;
    if (result < 1)
    {
        // Escape and a closed window end as Cancel does: the live edits go
        dlg.m_mappings.restoreFromXml (*dlg.m_snapshot);
        return false;
    }
    if (gMainView != nullptr)
        gMainView->UpdateToolbarTooltips();
    return true;
}
