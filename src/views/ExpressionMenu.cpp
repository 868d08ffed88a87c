#include "views/ExpressionMenu.h"
#include <cmath>
#include "controls/ComboFillers.h"
#include "libraries/CExpressionLib.h"
#include "platform/CModalSeam.h"

int ShowExpressionMenu (juce::Point<int> screenPoint, bool withNew, bool withRemove)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    const bool first = withNew || withRemove;
    if (first)
    {
        menu.addItem (1, withNew ? TRANS ("New Expression") : TRANS ("Remove"));
        menu.addSeparator();
    }
    const int base = first ? 2 : 1;
    const int n = gExpressionLib.GetCount();
    for (int i = 0; i < n; ++i)
    {
        const juce::String name = gExpressionLib[i].GetName();
        bool fixed = false;
        for (const char* articulation : gArticulationNames)
            fixed = fixed || name.equalsIgnoreCase (articulation);
        menu.addItem (base + i, name, ! fixed);
    }
    const int columns = std::max (1, (int) std::sqrt ((double) n + 2) / 2);
    return CModalSeam::PopupMenu (menu, juce::PopupMenu::Options()
                                            .withTargetScreenArea ({ screenPoint.x, screenPoint.y, 10, 1 })
                                            .withMaximumNumColumns (columns));
}
