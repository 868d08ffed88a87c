#pragma once
#include <memory>
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CListBox.h"
#include "tasks/CStyleTask.h"

// "Choose Score Style": the styles of the score-style folder; a click on a row previews the
// style on the main score (each preview starts from the score as the dialog found it).
class CHSDlg : public CDialog
{
public:
    CHSDlg() : CDialog (TRANS ("Choose Score Style")) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void handleCommandMessage (int row) override;
    // The file of the selected row; none when the list is empty.
    juce::File GetSelectedFile() const;

    CCheckBox m_loadFonts, m_loadEngraver, m_loadSpacing;
    std::unique_ptr<CStyleTask> m_task;
    juce::StringArray m_paths;
    CListBox m_list;
};
