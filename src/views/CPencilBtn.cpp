/*
 * Routes a press by where it lands: the corner goes to gTransport, if there is one, the rest to
 * the base button.
 */
#include "views/CPencilBtn.h"
#include "views/CTransport.h"

void CPencilBtn::mouseDown (const juce::MouseEvent& e)
{
    if (e.x > getWidth() - 8 && e.y > getHeight() - 8 && gTransport != nullptr)
    {
        gTransport->ShowInsertMenu();
        return;
    }
    CFontCharBtn::mouseDown (e);
}
