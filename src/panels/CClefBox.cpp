/*
 * Draws a clef on a small five-line staff inside a gradient box. It asks the current track for the
 * clef at each repaint, so a changed track needs only a repaint of this button. The shared gArtist
 * draws the clef and is lent this component's graphics for that time.
 */
#include "panels/CClefBox.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"
#include "score/CScore.h"
#include "score/CTrack.h"

void CClefBox::paint (juce::Graphics& g)
{
    DrawGradientBox (g, getLocalBounds(), isEnabled(), false, false);
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    const bool tab = t->m_trackType == CTrack::kTablature;
    const int space = tab ? 7 : 6, mid = getHeight() / 2 - 1;
    g.setColour (CTheme::Colour (15));
    for (int i = 0; i < 5; ++i)
        g.fillRect (8, mid + space * (i - 2), getWidth() - 16, 1);
    const int clef = m_bTransposed ? t->GetTransposedClef() : t->GetClef();
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    const int size = tab ? 12 : 15;
    gArtist->UseMusicFont (-1, (float) size);
    gArtist->SetColour (CTheme::Colour (15));
    // One staff position is 3 pixels, half of the 6-pixel line distance: a clef at position 2 sits
    // 6 pixels above mid, on the next line.
    gArtist->DrawClef (clef, size, 18.0f, (float) (mid - 3 * gPitchUtil.GetClefSPos (clef)));
    gArtist->PopFont();
    // gArtist is shared, so it must not keep a pointer to this paint call's graphics.
    gArtist->SetGraphics (previous);
}
