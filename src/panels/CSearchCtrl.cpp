/*
 * Draws the magnifier and steps the library search on each press, with the pressed colour held
 * until the mouse button is released.
 */
#include "panels/CSearchCtrl.h"
#include "controls/CTheme.h"
#include "panels/CLibraryPanel.h"

void CSearchCtrl::paint (juce::Graphics& g)
{
    g.setColour (CTheme::Colour (m_bPressed ? 3 : 15));
    const int a = (getHeight() - 12) / 2;
    g.drawEllipse (4.0f, (float) a, 12.0f, 12.0f, 2.0f);
    g.drawLine (16.0f, (float) (a + 8), 22.0f, (float) (a + 12), 2.0f);
}

void CSearchCtrl::mouseDown (const juce::MouseEvent&)
{
    m_bPressed = true;
    if (gLibraryPanel != nullptr)
    {
        gLibraryPanel->Search();
        // A position of -1 after a search means it found nothing; the one retry starts from the
        // top, so a text without matches cannot loop.
        if (gLibrarySearchPos == -1)
            gLibraryPanel->Search(); // wrap to the first match
    }
    repaint();
}

void CSearchCtrl::mouseUp (const juce::MouseEvent&)
{
    m_bPressed = false;
    repaint();
}
