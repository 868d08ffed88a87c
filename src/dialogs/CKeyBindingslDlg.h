#pragma once
#include <memory>
#include "controls/CDialog.h"
#include "dialogs/CKeyMapEditor.h"

// "Edit Key Bindings": the framework's key-mapping editor on the main window's command
// manager, edited in place. Cancel (or Escape) puts back the whole set as it was when the
// dialog opened; "Reset Settings" asks, then gives every command its default keys.
class CKeyBindingslDlg : public CDialog
{
public:
    explicit CKeyBindingslDlg (juce::KeyPressMappingSet& mappings);
    ~CKeyBindingslDlg() override;
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;

    juce::KeyPressMappingSet& m_mappings;
    CButton m_resetBtn;
    CScroLLBarLF m_editorLF;
    std::unique_ptr<CKeyMapEditor> m_editor;
    std::unique_ptr<juce::XmlElement> m_snapshot; // every mapping at the opening
};

// Runs the dialog on gCommandManager's set; true when it ended with Done.
bool RunKeyBindingsDlg();
// True while the dialog runs (the score-window commands then keep their plain names).
extern bool gKeyBindingsOpen;
