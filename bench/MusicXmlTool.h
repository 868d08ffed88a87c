// Shared by the MusicXML measuring tools: the start-up state a score needs to be laid out and
// drawn without the application, and the page drawing.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "dialogs/CProgressDlg.h"
#include "drawing/CImageArtist.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

namespace MusicXmlTool
{
inline TFontInfo Record (const char* family, int size)
{
    TFontInfo info {};
    info.index = (int16_t) FindFontIndex (gFontNames, family, false);
    info.size = (int16_t) size;
    return info;
}

// Fonts and engraver settings as start-up sets them; progress windows answered silently.
inline void SetUp()
{
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    gDefaultMusicFont = gMusicFont = Record ("FerunelU", 30);
    gGrooveMusicFont = Record ("Ferunel GrooveU", 30);
    gTextFont = Record ("Liberation Serif", 10);
    gLabelFont = Record ("Liberation Sans", 10);
    gEngraver.SetDefaults();
    CProgressDlg::SetSeam ([] (CProgressDlg&) {});
}

// Draws every page at zoom 100 into an image; calls done for each.
template <typename F>
void DrawPages (CScore& s, F&& done)
{
    gScore = gActiveScore = gMainScore = &s;
    s.m_zoomPct = 100;
    const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
    CImageArtist artist (w, h);
    gArtist = &artist;
    for (int p = 0; p < s.GetPageCount(); ++p)
    {
        artist.GetImage().clear (artist.GetImage().getBounds(), juce::Colours::white);
        gClipRect = { 0, 0, w, h };
        s.GetPage (p)->Draw();
        done (p, artist.GetImage());
    }
    gArtist = &gScreenArtist;
}
} // namespace MusicXmlTool
