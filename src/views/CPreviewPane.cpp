/*
 * Fills the pane with the tiled background, or with grey, and then draws page 0 of the score
 * through the shared gArtist. The artist is only borrowed: its graphics target and groove flag are
 * saved, replaced for the drawing and put back afterwards.
 */
#include "views/CPreviewPane.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "controls/ControlDrawing.h"
#include "drawing/CArtist.h"
#include "drawing/PaintPaper.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "views/CMainView.h"
#include "views/PageViewGlobals.h"

void CPreviewPane::paint (juce::Graphics& g)
{
    if (gScoreBackground.isValid())
    {
        FillWithTiles (g, gScoreBackground, getLocalBounds());
    }
    else
    {
        g.setColour (juce::Colours::grey);
        g.fillRect (getLocalBounds());
    }
    CScore* s = m_score;
    CPage* page = s != nullptr ? s->GetPage (0) : nullptr;
    if (page == nullptr || gArtist == nullptr)
        return;

    g.saveState();
    g.setOrigin (20, 20);
    // Read after the origin has moved, so the clip is in the page's own coordinates, which is what
    // the draw context gets.
    const auto clip = g.getClipBounds();
    juce::Graphics* saved = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->SetPaper (s->m_background);
    PaintPaper (g, s->m_background);
    g.fillRect (0, 0, s->GetScreenPageWidth(), s->GetScreenPageHeight());
    const uint8_t groove = gArtist->m_bGroove;
    // The flag follows this score's font type and not the value left by earlier drawing.
    gArtist->m_bGroove = s->m_fontType == 1 ? 1 : 0;
    g.setColour (juce::Colours::black);
    page->Draw (WithProgramState (MakeDrawContext (*gArtist, *s, { clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight() },
                                                   TDrawMode::kPreview)));
    gArtist->m_bGroove = groove;
    gArtist->SetGraphics (saved);
    g.restoreState();
}
