/*
 * Draws one folder row at a time from the folder list held by the enclosing CNewScoreDlg, and
 * hands clicks back to that dialog. The pane keeps no rows of its own: both methods look the
 * dialog up through the parent chain, so outside such a dialog it paints nothing and ignores
 * clicks.
 */
#include "dialogs/CFolderPane.h"
#include "controls/CTheme.h"
#include "dialogs/CNewScoreDlg.h"

void CFolderPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* dlg = findParentComponentOfClass<CNewScoreDlg>();
    if (dlg == nullptr || row < 0 || row >= dlg->m_folderRows.size())
        return;
    const juce::XmlElement* folder = dlg->m_folderRows[row];
    const int L = juce::jmax (0, folder->getIntAttribute ("level"));
    const int d = 8 * L;
    const bool hasFolders = folder->getIntAttribute ("isFolder") == 1;
    // A row ends its branch when it is the last row or the next one has a smaller level; an equal
    // or deeper level lets the line run on.
    const bool lastOfLevel = row + 1 >= dlg->m_folderRows.size() || dlg->m_folderRows[row + 1]->getIntAttribute ("level") < L;

    g.setColour (juce::Colours::lightgrey);
    // One line per level from 8 to 8 * (L + 1): level 2 draws at 8, 16 and 24. Only the innermost
    // can stop early, at the row's own connector.
    for (int x = 8; x <= 8 * (L + 1); x += 8)
    {
        float bottom = (float) height;
        if (x == 8 * (L + 1) && lastOfLevel)
            bottom = (float) (height / 2 + 2 + (hasFolders ? 4 : 0));
        g.drawVerticalLine (x, row == 0 ? 8.0f : 0.0f, bottom);
    }
    if (hasFolders)
    {
        g.drawRect (d + 5, height - 10, 7, 7, 1);
        g.drawHorizontalLine (height / 2 + 1, (float) (d + 6), (float) (d + 14));
    }
    else
        g.drawHorizontalLine (height / 2 + 1, (float) (d + 8), (float) (d + 14));

    if (selected)
    {
        // The fill starts right of the connectors, so the tree lines stay visible on a selected
        // row.
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (5), 0.0f, 0.0f, CTheme::Colour (6), 0.0f, (float) height, false));
        g.fillRect (d + 12, 0, width - d - 12, height);
    }
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (15.0f));
    g.drawText (folder->getStringAttribute ("name"), d + 15, 0, width - d - 15, height, juce::Justification::centredLeft, true);
}

void CFolderPane::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (auto* dlg = findParentComponentOfClass<CNewScoreDlg>())
    {
        dlg->SelectFolder (row);
        dlg->SelectTemplate (0);
    }
}
