/*
 * Draws one glyph in this pane through the shared gArtist, lending it the pane's graphics context
 * and then restoring its font and former context.
 */
#include "dialogs/CSymbolPane.h"
#include "controls/CTheme.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

void CSymbolPane::paint (juce::Graphics& g)
{
    if (gArtist == nullptr || m_glyph == 0)
        return;
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->UseMusicFont (-1, 18.0f);
    gArtist->SetColour (CTheme::Colour (7));
    gArtist->DrawGlyph (m_glyph, 0.0f, 24.0f);
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}
