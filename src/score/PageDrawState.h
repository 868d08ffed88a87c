#pragma once
#include <vector>
#include "app/Helpers.h"
#include "drawing/TDrawContext.h"

class CScoreItem;
class CTrkBar;
class CBar;
class CScore;

// A text-like item put aside while the systems of a page are drawn, drawn over all of them.
struct TDeferredItem
{
    CScoreItem* pItem;
    CTrkBar* pTrkBar; // or null
    CBar* pBar;       // or null
};

// Shared state of one page paint (message thread only).
extern uint8_t gSuppressBarNumber;                // a multi-measure rest shows its own range
extern int32_t gLoopDragOffsets[2];               // pixel offsets of the loop ends while dragged
extern int32_t gLoopDisplay;                      // the transport's loop range is shown on the page

// Strict intersection; empty rectangles meet nothing.
bool MeetsClip (const TRect& r, const TRect& clip);

// The context of drawing `score`'s pages into `artist`: the score's engraver settings, font map
// and the fonts its activation chose, no records yet.
TDrawContext MakeDrawContext (CArtist& artist, CScore& score, const TRect& clip, TDrawMode mode);
// dc inside a measure: its system, page and first staff.
TDrawContext InBar (const TDrawContext& dc, CBar& bar);
// dc inside a track bar: its measure, system, page and staff.
TDrawContext InTrkBar (const TDrawContext& dc, CTrkBar& trkBar);
