/*
 * Sends a press to the transport's tool menu or, outside the corner or without a transport, to the
 * base button.
 */
#include "views/CSelectBtn.h"
#include "views/CTransport.h"

void CSelectBtn::mouseDown (const juce::MouseEvent& e)
{
    if (e.x > getWidth() - 8 && e.y > getHeight() - 8 && gTransport != nullptr)
    {
        gTransport->ShowToolMenu();
        return;
    }
    CFontCharBtn::mouseDown (e);
}
