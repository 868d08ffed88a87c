/*
 * Builds the pop-up list of library expressions and returns the answer of the modal menu. Item ids
 * carry the choice: a caller subtracts kFirstExpressionItem to get the library index, so the
 * library must keep its order while the menu is open.
 */
#include "views/ExpressionMenu.h"
#include <cmath>
#include "controls/ComboFillers.h"
#include "libraries/CExpressionLib.h"
#include "platform/CModalSeam.h"

int ShowExpressionMenu (juce::Point<int> screen, bool forNew, bool withRemove)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (forNew || withRemove)
    {
        menu.addItem (1, forNew ? TRANS ("New Expression") : TRANS ("Remove"));
        menu.addSeparator();
    }
    for (int i = 0; i < gExpressionLib.GetCount(); ++i)
    {
        const juce::String name = gExpressionLib[i].GetName();
        bool articulation = false;
        for (const char* a : gArticulationNames)
            articulation = articulation || name.equalsIgnoreCase (a);
        // outside insertion the articulations are not offered
        menu.addItem (kFirstExpressionItem + i, name, forNew || ! articulation);
    }
    const int items = gExpressionLib.GetCount() + (forNew || withRemove ? 1 : 0);
    // Columns grow with half the square root of the item count: 64 items give 8 / 2 = 4 columns,
    // and fewer than 16 give one.
    return CModalSeam::PopupMenu (menu, juce::PopupMenu::Options()
                                            .withTargetScreenArea ({ screen.x, screen.y, 10, 1 })
                                            .withMaximumNumColumns (std::max (1, (int) (std::sqrt ((double) items) / 2.0))));
}
