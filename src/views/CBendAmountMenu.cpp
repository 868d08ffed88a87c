// The bend amount pop-up the page view opens on a bend's point: a window, so it lives with the
// views rather than with the bend record.
#include "views/CBendAmountMenu.h"
#include "controls/ComboFillers.h"
#include "items/CBend.h"
#include "platform/CModalSeam.h"

int ChooseBendAmount (const CBend& bend, TPoint screen, int kind)
{
    if (! ((kind >= 1 && kind <= bend.PointsInRecord()) || kind == 100))
        return -1;
    const int current = bend.GetPointAmount (kind);
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    for (int i = 0; i <= CBend::kMaxAmount; ++i)
        menu.addItem (i + 1, CBend::AmountText (i), true, i == current);
    const auto options = juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (screen.x, screen.y, 1, 1));
    const int chosen = CModalSeam::PopupMenu (menu, options);
    return chosen >= 1 && chosen <= CBend::kMaxAmount + 1 ? chosen - 1 : -1;
}
