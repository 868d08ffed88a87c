#pragma once
#include <cstring>
#include "items/CGlissando.h"
#include "items/CGuitarFrame.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// The chord-symbol records of the every-record document, in the guitar track: a frame with
// a barre, fingering and capo display on its bar, a frame-only diagram on the first page and a
// wavy glissando with text.
inline void AddEveryChord (CScore* s)
{
    CTrkBar& bar0 = s->Tracks()[1].m_trkBars[0];
    auto* f = static_cast<CGuitarFrame*> (bar0.CreateItem (GUITARFRAME_OBJ, 960, true));
    f->IBarItem (0, 960, 512);
    f->SetDefaults();
    f->root = 10;
    f->bass = 2;
    f->type = 3;
    f->enharmonic = 1;
    f->startFret = 5;
    f->capo = 2;
    f->flags = 1 | CGuitarFrame::kShowParen;
    f->row = 1;
    f->vOffset = -120;
    f->hOffset = 30;
    const int8_t frets[6] = { 1, 1, 2, 3, 3, 1 };
    for (int i = 0; i < 6; ++i)
    {
        f->fretPos[i] = frets[i];
        f->barre[i] = 1;
        f->fingerPos[i] = (uint8_t) (i + 1);
    }
    f->SetText ("Ab/C");
    f->childOffset[0] = 12;

    CGuitarFrame page;
    page.pageNumber = 0;
    page.frameOnly = 1;
    page.alwaysShow = 1;
    page.hOffset = 900;
    page.vOffset = 720;
    page.root = 7;
    page.bass = 7;
    page.fretPos[0] = 3;
    page.fretPos[5] = -1;
    page.SetUseInternalText (true);
    page.SetText ("G6");
    s->PageItems().InsertItem (0, &page);

    // a wavy glissando with its own text and font, across the bar line
    auto* g = static_cast<CGlissando*> (bar0.CreateItem (GLISSANDO_OBJ, 0, true));
    g->IBarItem (0, 0, 100);
    g->SetEnd (1, 200, 0);
    g->SetSPos (-3);
    g->SetEndSPos (4);
    g->SetPitch (55);
    g->SetWavy (1);
    g->m_hasText = 1;
    g->m_scaleType = 1;
    g->m_lineThickness = 12;
    g->m_txVOffset = 40;
    g->m_font = TFontInfo { 0, 10, 2, 0 };
    g->SetText ("port.");
}
