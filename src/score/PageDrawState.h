#pragma once
#include <vector>
#include "app/Helpers.h"

class CScoreItem;
class CTrkBar;
class CBar;

// A text-like item put aside while the systems of a page are drawn, drawn over all of them.
struct TDeferredItem
{
    CScoreItem* pItem;
    CTrkBar* pTrkBar; // or null
    CBar* pBar;       // or null
};

// Shared state of one page paint (message thread only).
extern TRect gClipRect;                           // the view rectangle being repainted
extern std::vector<TDeferredItem> gDeferredItems; // emptied at the start and end of each page
extern uint8_t gDrawHidden;                       // an inactive-voice or shown hidden item is drawn
extern uint8_t gSuppressBarNumber;                // a multi-measure rest shows its own range
extern int32_t gLoopDragOffsets[2];               // pixel offsets of the loop ends while dragged
extern int32_t gLoopDisplay;                      // the transport's loop range is shown on the page

// Strict intersection; empty rectangles meet nothing.
bool MeetsClip (const TRect& r, const TRect& clip);
inline bool MeetsClip (const TRect& r) { return MeetsClip (r, gClipRect); }
