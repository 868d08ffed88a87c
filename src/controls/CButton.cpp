/*
 * Draws a push button in one of two faces and keeps the data of the last press on it. mouseDown
 * stores position, modifiers and click count, which stay until the next press while enabled.
 * paintButton picks the face from m_bWantsFocus; a toggled button looks the same as one held down.
 */
#include "controls/CButton.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

CButton::CButton()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void CButton::StorePress (const juce::MouseEvent& e)
{
    m_mouseDownPos[0] = e.x;
    m_mouseDownPos[1] = e.y;
    m_mouseDownMods = e.mods;
    m_clickCount = e.getNumberOfClicks();
}

void CButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Stored before the base class runs, because a button set to trigger on mouse down sends its
    // click from there, and its listener reads this data.
    StorePress (e);
    juce::TextButton::mouseDown (e);
}

void CButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const bool pressed = getToggleState() || isDown;
    if (m_bWantsFocus)
    {
        DrawFlatButton (g, 0, 0, getWidth(), getHeight(), getButtonText(), m_justification, isEnabled(), isMouseOver,
                        pressed, false, m_bFramed);
        if (hasKeyboardFocus (false))
        {
            g.setColour (juce::Colour (0xFFC0C0C0u).withAlpha (0.6f));
            g.drawRect (getLocalBounds(), 1);
        }
        return;
    }
    DrawButtonBackground (g, 0, 0, getWidth(), getHeight(), isEnabled(), m_bHighlighted, pressed, IsMenuButton(),
                          m_bRounded, isConnectedOnLeft(), isConnectedOnRight(), false);
    if (! isEnabled())
        g.setColour (juce::Colour (0xFFD3D3D3u).withAlpha (0.5f));
    else if (pressed || m_bHighlighted)
        g.setColour (CTheme::Colour (43));
    else
        g.setColour (CTheme::Colour (40));
    g.setFont (CTheme::UIFont ((float) m_fontHeight));
    const auto just = m_justification == 1 ? juce::Justification::left
                    : m_justification == 2 ? juce::Justification::right
                                           : juce::Justification::horizontallyCentred;
    // Long text may wrap to two lines and be squeezed to 70 percent of its width.
    g.drawFittedText (getButtonText(), 0, 2, getWidth(), getHeight() - 4, just, 2, 0.7f);
}
