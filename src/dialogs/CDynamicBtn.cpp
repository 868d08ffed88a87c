/*
 * Shows the dynamic m_index names, drawn with the shared gArtist, and lets the chooser change it.
 * An index outside the known kinds leaves just the empty bevelled face.
 */
#include "dialogs/CDynamicBtn.h"
#include "controls/CChooseDynamic.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"

int CDynamicBtn::Choose()
{
    CChooseDynamic chooser (m_bOfferNone);
    chooser.m_selected = m_index;
    const int r = chooser.RunAt (TRANS ("Choose Dynamic"), localPointToGlobal (juce::Point<int> (getWidth() / 2, 0)));
    // The chooser counts marks from 1, so a result of 5 becomes kind 4.
    if (r > 0 && r <= kNumDynamicKinds)
        m_index = r - 1;
    else if (r == 0)
        m_index = -1;
    return m_index;
}

void CDynamicBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (224, 224, 224));
    g.fillRect (0, 0, w, h);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, w, h, 2, juce::Colours::black, juce::Colours::white, true, true);
    if (m_index < 0 || m_index >= kNumDynamicKinds || gArtist == nullptr)
        return;
    // gArtist is shared: its previous graphics context and font are put back afterwards, or later
    // drawing would go to this button's context.
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->UseMusicFont (-1, 16.0f);
    gArtist->SetColour (juce::Colours::black);
    const int code = gDynamicGlyphs[m_index].code;
    gArtist->DrawGlyph (code, (float) ((w - gArtist->GetGlyphWidth (code)) / 2), 0.65f * (float) h);
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}
