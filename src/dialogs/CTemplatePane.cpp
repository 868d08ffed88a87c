/*
 * Keeps a list of files for the new-score dialog and passes the user's choice on to it. AddRow
 * fills the parallel arrays, a click stores the row's path in the dialog or selects a template
 * there, and a double click presses the dialog's Done. The dialog is looked up among the parents
 * at each click, so outside one the clicks do nothing.
 */
#include "dialogs/CTemplatePane.h"
#include "controls/CTheme.h"
#include "dialogs/CNewScoreDlg.h"

CTemplatePane::CTemplatePane()
{
    setLookAndFeel (&m_lf);
    setColour (juce::ListBox::textColourId, juce::Colours::white);
}

CTemplatePane::~CTemplatePane()
{
    // The base class outlives m_lf during destruction, so it must let go of the look-and-feel
    // first.
    setLookAndFeel (nullptr);
}

void CTemplatePane::Clear()
{
    m_texts.clear();
    m_ids.clear();
    m_names.clear();
    m_paths.clear();
    deselectAllRows();
    updateContent();
    repaint();
}

void CTemplatePane::AddRow (const juce::String& text, const juce::String& name, const juce::String& path)
{
    m_names.add (name);
    m_paths.add (path);
    AddItem (text, m_texts.size());
}

void CTemplatePane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= m_texts.size())
        return;
    if (selected)
    {
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (5), 0.0f, 0.0f, CTheme::Colour (6), 0.0f, (float) height, false));
        g.fillRect (0, 0, width, height);
    }
    else if (m_bZebra && (row & 1) != 0)
    {
        g.setColour (CTheme::kGrey.withAlpha (0.25f));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (15.0f));
    g.drawSingleLineText (m_texts[row], 3, height - 3);
}

void CTemplatePane::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    auto* dlg = findParentComponentOfClass<CNewScoreDlg>();
    if (dlg == nullptr)
        return;
    // Each list remembers its own row: one row number clicked in another list is a new choice.
    const int selected = getSelectedRow();
    if (selected == m_lastRow && dlg->m_path.isNotEmpty() && dlg->m_path == m_lastPath)
        return;
    m_lastRow = selected;
    m_lastPath = GetPath (selected);
    if (this == &dlg->m_templateList)
        gTemplateRow = selected;
    // On the create page the dialog takes a row number, on the others the path itself.
    if (gNewScoreInfo.m_page == CNewScoreDlg::kCreatePage)
        dlg->SelectTemplate (selected);
    else
        dlg->m_path = m_lastPath;
    dlg->FillInfoRows();
    const int page = gNewScoreInfo.m_page;
    // A count of 1 keeps the second click of a double click from starting another preview.
    if ((page == CNewScoreDlg::kRecentPage || page == CNewScoreDlg::kOpenPage) && e.getNumberOfClicks() == 1)
        dlg->PreviewFile (dlg->m_path);
}

void CTemplatePane::listBoxItemDoubleClicked (int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (auto* dlg = findParentComponentOfClass<CNewScoreDlg>())
        dlg->PressDone();
}
