/*
 * Adds a grace-count menu to the palette's cell 0, after the base class has selected the cell.
 */
#include "panels/tools/CDrumTools.h"
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"
#include "controls/ComboFillers.h"
#include "panels/tools/CGraceNotePane.h"
#include "platform/CModalSeam.h"

void CDrumTools::SelectCell (int cell)
{
    CToolBox::SelectCell (cell);
    if (cell == 0)
        ChooseGraceCount();
}

void CDrumTools::ChooseGraceCount()
{
    juce::OwnedArray<CGraceNotePane> panes; // deleted when the menu has closed
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // The item id is the count itself, so a result outside 1 to 8 leaves gGraceCount as it was.
    for (int n = 1; n <= 8; ++n)
        menu.addCustomItem (n, *panes.add (new CGraceNotePane (n)), 80, 24, true);
    const int r = CModalSeam::PopupMenu (menu);
    if (r >= 1 && r <= 8)
        gGraceCount = r;
}
