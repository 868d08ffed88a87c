/*
 * Draws a button whose face is one character of the music font. Create sets the state and
 * registers the listener; paintButton lays down the background, picks the colour and calls the
 * virtual DrawGlyph, which asks the virtual GetGlyphFont for its font. A subclass can therefore
 * replace the drawing or just the font.
 */
#include "controls/CFontCharBtn.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

void CFontCharBtn::Create (juce::Component* parent, juce::Button::Listener* listener, int glyph, bool showMenuArrow)
{
    if (parent != nullptr)
        parent->addAndMakeVisible (this);
    addListener (listener);
    m_bRounded = true;
    m_fontHeight = 16;
    setEnabled (true);
    m_glyphOffset = 0;
    m_glyph = glyph;
    m_colourOn = juce::Colour (0xFFE0E0E0u);
    m_bShowMenuArrow = showMenuArrow;
}

void CFontCharBtn::mouseDown (const juce::MouseEvent& e)
{
    // The position is kept even for a disabled button: owners open menus from it.
    m_mouseDownPos[0] = e.x;
    m_mouseDownPos[1] = e.y;
    CButton::mouseDown (e);
}

TFontInfo CFontCharBtn::GetGlyphFont()
{
    TFontInfo info = ShownMusicFont();
    info.size = 16;
    return info;
}

void CFontCharBtn::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    // A held button is painted as on, whatever its toggle state.
    const bool on = isDown ? true : getToggleState();
    DrawButtonBackground (g, 0, 0, getWidth(), getHeight(), isEnabled(), on, isDown, false, m_bRounded,
                          isConnectedOnLeft(), isConnectedOnRight(), m_bWantsFocus);
    if (on && isEnabled())
        g.setColour (m_colourOn);
    else
    {
        g.setColour (CTheme::Colour (38).brighter (0.25f));
        g.drawHorizontalLine (1, 2.0f, (float) (getWidth() - 2));
        // Set after the line is drawn, because DrawGlyph paints in whatever colour is current.
        g.setColour (m_colourOff);
    }
    DrawGlyph (g, isMouseOver, isDown);
    if (m_bShowMenuArrow)
    {
        g.setColour (juce::Colour (0xFFB0B0B0u));
        DrawTriangle (g, getWidth() - 6, getHeight() - 8, 8, 6, false);
    }
}

void CFontCharBtn::DrawGlyph (juce::Graphics& g, bool, bool)
{
    TFontInfo info = GetGlyphFont();
    info.size = (int16_t) m_fontHeight;
    g.setFont (MakeFont (gFontNames, info));
    const juce::String text = juce::String::charToString ((juce::juce_wchar) m_glyph);
    // The box keeps its full height, so m_glyphOffset moves the glyph by exactly that many pixels.
    // Text that is too wide may be squeezed to 70 percent.
    g.drawFittedText (text, 0, m_glyphOffset, getWidth(), getHeight(), juce::Justification::centred, 1, 0.7f);
}
