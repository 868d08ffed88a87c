/*
 * Lists the score styles found on disk and applies the selected one to the score as a preview.
 * CreateControls fills the list, and handleCommandMessage does the preview through m_task, which
 * must be set for anything to happen. The buttons only end the dialog with 1 or 0.
 */
#include "dialogs/CHSDlg.h"
#include "app/SafeXml.h"
#include "commands/CDocManager.h"
#include "dialogs/ScoreStyles.h"
#include "score/CScore.h"

void CHSDlg::CreateControls()
{
    SetDialogSize (430, 280);
    CDialog::CreateControls();
    if (! GetScoreStyleFolder().isDirectory())
        return;
    for (const auto& file : FindScoreStyles())
    {
        // m_paths runs parallel to the list rows, so GetSelectedFile can use the row number as its
        // index. Its size after the add gives ids from 1.
        m_paths.add (file.getFullPathName());
        m_list.AddItem (file.getFileNameWithoutExtension(), m_paths.size());
    }
    AddChildAt (&m_list, 10, 10, 150, 260);
    m_list.setColour (juce::ListBox::backgroundColourId, juce::Colours::white.withAlpha (0.1f));
    AddButton (&m_loadFonts, this, { 180, 10, 180, 16 }, false, TRANS ("Load Text Fonts"));
    AddButton (&m_loadEngraver, this, { 180, 28, 180, 16 }, false, TRANS ("Load Engraver Settings"));
    AddButton (&m_loadSpacing, this, { 180, 46, 180, 16 }, false, TRANS ("Load Note Spacing"));
    m_list.updateContent();
    if (! m_paths.isEmpty())
        m_list.selectRow (0);
}

void CHSDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

juce::File CHSDlg::GetSelectedFile() const
{
    const int row = m_list.getSelectedRow();
    return juce::isPositiveAndBelow (row, m_paths.size()) ? juce::File (m_paths[row]) : juce::File();
}

void CHSDlg::handleCommandMessage (int)
{
    if (m_task == nullptr || m_task->GetScore() == nullptr)
        return;
    const juce::File file = GetSelectedFile();
    // Restoring first keeps previews from piling up on each other. It also happens when the file
    // is gone or is not a ScoreStyle document, so the score then shows its saved state.
    m_task->Restore();
    if (file.existsAsFile())
        if (auto style = ParseXmlFileSafely (file); style != nullptr && style->hasTagName ("ScoreStyle"))
            ApplyScoreStyle (*m_task->GetScore(), *style, m_loadFonts.getToggleState(), m_loadEngraver.getToggleState(),
                             m_loadSpacing.getToggleState(), true);
    gDocManager.Repaint (true);
}
