/*
 * Shows the combo box's items as a popup menu, waits for the choice and selects it, then gives the
 * keyboard focus back whether or not something was chosen.
 */
#include "controls/CComboPopupBox.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"

void CComboPopupBox::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (! isEnabled())
        return;
    const int selected = getSelectedItemIndex();
    int n = 0;
    for (int i = 0; i < getNumItems(); ++i)
    {
        const juce::String text = getItemText (i);
        if (text.contains ("/n") || text[0] == '\n')
            menu.addSeparator();
        else
        {
            // Menu ids are the item index + 1, because a result of 0 means nothing was chosen:
            // index 4 gets id 5, and the result 5 selects index 4 again. Only real items count
            // towards the number of columns.
            menu.addItem (i + 1, text, true, i == selected);
            ++n;
        }
    }
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMaximumNumColumns (GetPopupColumnCount (n));
    const int r = CModalSeam::PopupMenu (menu, options);
    if (r > 0)
        setSelectedItemIndex (r - 1, juce::sendNotificationAsync);
    ReturnFocus();
}
