/*
 * Paints a swatch from a palette index and lets a press replace that index through CColorPicker.
 */
#include "dialogs/CPickColor.h"
#include "controls/ControlDrawing.h"
#include "dialogs/CColorPicker.h"
#include "drawing/CArtist.h"

void CPickColor::paint (juce::Graphics& g)
{
    DrawButtonBackground (g, 0, 0, getWidth(), getHeight(), true, false, false, false, true, false, false, false);
    g.setColour (gPalette[ClampColourIndex (m_colour)]);
    g.fillRect (4, 4, std::max (0, getWidth() - 8), std::max (0, getHeight() - 8));
}

void CPickColor::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    CColorPicker picker (m_colour, false);
    picker.setBounds (0, 20, 350, 220);
    const int r = picker.RunBeside (this, TRANS ("Set Color"));
    // The result is the index plus one: 5 chooses colour 4, and 0 or less changes nothing.
    if (r <= 0)
        return;
    m_colour = r - 1;
    // Posted, so the target handles it later, with m_colour already updated.
    if (m_pTarget != nullptr)
        m_pTarget->postCommandMessage (kColorChangedMsg);
    repaint();
}
