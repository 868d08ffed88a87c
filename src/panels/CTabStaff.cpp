/*
 * Paints the current track's strings as evenly spaced lines with a bar and a clef sized to fit
 * them. Nothing is drawn without a track.
 */
#include "panels/CTabStaff.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "items/CPitchUtil.h"
#include "panels/InspectorDrawing.h"
#include "score/CScore.h"
#include "score/CTrack.h"

float CTabStaff::ClefHeight (int strings)
{
    // Six strings put the last line at 120.5, cut to 120, which gives a height of 276.
    const float y = 0.5f + 24.0f * (float) (strings - 1);
    return (float) (int) y * 2.3f;
}

void CTabStaff::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    g.setColour (CTheme::Colour (17));
    const int n = t->m_numStrings;
    for (int k = 0; k < n; ++k)
        g.drawLine (0.0f, 0.5f + 24.0f * (float) k, (float) getWidth(), 0.5f + 24.0f * (float) k, 1.0f);
    const float y = 0.5f + 24.0f * (float) (n - 1);
    g.drawLine (0.0f, 0.0f, 0.0f, y, 3.0f);
    // Without strings y is negative, so stop before it becomes a font height.
    if (n < 1)
        return;
    g.setFont (InspectorMusicFont (ClefHeight (n)));
    DrawMusicChar (g, gPitchUtil.GetClefGlyph (13), 4.0f, (float) ((int) y / 2));
}
