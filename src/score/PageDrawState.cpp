#include "score/PageDrawState.h"

TRect gClipRect { 0, 0, 0, 0 };
std::vector<TDeferredItem> gDeferredItems;
uint8_t gDrawHidden = 0;
uint8_t gSuppressBarNumber = 0;
int32_t gLoopDragOffsets[2] = { 0, 0 };
int32_t gLoopDisplay = 0;

bool MeetsClip (const TRect& r, const TRect& c)
{
    return r.w > 0 && r.h > 0 && c.w > 0 && c.h > 0 && r.x < c.x + c.w && r.y < c.y + c.h && c.x < r.x + r.w
           && c.y < r.y + r.h;
}
