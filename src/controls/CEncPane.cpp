/*
 * Draws a preview of one enclosure shape by lending the shared gArtist this component's graphics
 * context, with a gradient behind it while the mouse is over it. The mouse handlers only flip
 * m_bHighlighted and ask for a repaint.
 */
#include "controls/CEncPane.h"
#include "controls/CTheme.h"
#include "app/AppGlobals.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/TEnclosure.h"

void CEncPane::mouseEnter (const juce::MouseEvent&)
{
    m_bHighlighted = true;
    repaint();
}

void CEncPane::mouseExit (const juce::MouseEvent&)
{
    m_bHighlighted = false;
    repaint();
}

void CEncPane::paint (juce::Graphics& g)
{
    if (m_bHighlighted)
    {
        const auto c = CTheme::Colour (3);
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.4f), 0.0f, 0.0f, c, 0.0f, (float) getHeight(), false));
        g.fillAll();
    }
    if (gArtist == nullptr)
        return;
    // The artist's context and font are saved here and restored at the end. A return in between
    // would leave it holding a context that dies with this paint call.
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->SetColour (juce::Colours::white);
    gArtist->PushFont();
    TFontInfo font = gDefaultTextFont;
    font.size = 16;
    gArtist->SetFontInfo (font);
    const int w = getWidth(), h = getHeight();
    // At 60 by 40 the box is {4, 4, 52, 32}, so br is (56, 36).
    const TRect box { 4, 4, w - 8, h - 8 };
    TPoint tl { box.x, box.y }, br { box.x + box.w, box.y + box.h };
    const bool jazz = gActiveScore != nullptr && gActiveScore->m_fontType == 1;
    DrawEnclosureShape (*gArtist, m_type, 1, box.y + box.h, jazz, box, tl, br, 1.0f);
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}
