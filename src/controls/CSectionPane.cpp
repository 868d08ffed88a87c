/*
 * Paints a section frame from back to front: drop shadow, body, outline and title, then the
 * content area on top. The title bar height t picks the shape: without a bar the body is one plain
 * colour, with one the upper t pixels stay visible above the content fill. The fields are read at
 * each paint, and changing them does not repaint by itself.
 */
#include "controls/CSectionPane.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

void CSectionPane::paint (juce::Graphics& g)
{
    if (! m_bDrawsFrame)
        return;
    const int W = getWidth(), H = getHeight(), d = m_inset, t = m_titleBarHeight;
    const float fw = (float) W, fh = (float) H;

    juce::Path shadowPath;
    shadowPath.addRoundedRectangle (3.0f, 3.0f, fw - 4.0f, fh - 4.0f, 3.0f);
    juce::DropShadow().drawForPath (g, shadowPath);

    if (t <= 0)
    {
        g.setColour (CTheme::Colour (72));
        // The rectangle starts d pixels above the component, so with the default inset of 4 its
        // upper rounded corners are clipped away and the top edge looks straight.
        const juce::Rectangle<float> r (0.0f, (float) -d, fw - 1.0f, fh + (float) d);
        g.fillRoundedRectangle (r, 3.0f);
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
    }
    else
    {
        if (t > 5)
            g.setGradientFill (juce::ColourGradient (CTheme::Colour (12), 0.0f, 0.0f, CTheme::Colour (13), 0.0f, (float) t, false));
        else
            g.setColour (juce::Colour (0xFF555555u));
        g.fillRoundedRectangle (0.0f, 0.0f, fw - 1.0f, fh - 1.0f, 3.0f);
        if (m_bHighlighted)
        {
            g.setColour (CTheme::Colour (14));
            DrawRoundedFrame (g, { 0.0f, 0.0f, fw, fh }, 3.0f, 1.0f);
        }
        else
        {
            g.setColour (CTheme::Index() == 1 ? juce::Colour (0xFF555555u).darker (0.4f) : juce::Colour (0xFF808080u));
            g.drawRoundedRectangle (0.0f, 0.0f, fw - 1.0f, fh - 1.0f, 3.0f, 1.0f);
        }
        if (m_title.isNotEmpty())
        {
            g.setColour (juce::Colour (0xFFEEEEEEu));
            g.setFont (CTheme::UIFont (13.0f, juce::Font::bold));
            g.drawSingleLineText (TRANS (m_title), 6, t - 8);
        }
    }
    if (m_bFillsContent)
    {
        g.setColour (CTheme::Colour (11));
        // Both branches end at H - d + 1: with H = 100 and d = 4 the fill runs from 5 to 97 here
        // and, for a bar of 22, from 22 to 97 below.
        if (t <= 0)
            g.fillRoundedRectangle ((float) d, (float) (9 - d), (float) (W - 2 * d), (float) (H - 8), 3.0f);
        else
            g.fillRoundedRectangle ((float) d, (float) t, (float) (W - 2 * d), (float) (H - t - d + 1), 3.0f);
    }
}
