/*
 * Adds the ink of a system's endings to the outline above its staff. It first looks back for an
 * ending that runs on into the system, then walks the measures from there and has each ending
 * report its boxes system by system, keeping those on this one.
 */
#include "layout/PlaceEndings.h"
#include "items/CEnding.h"
#include "layout/CSkyline.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"

namespace
{
// Gives null for a missing measure and for an ending that is hidden or not live, so neither shapes
// the outline.
CEnding* EndingIn (CBar* bar)
{
    CScoreItem* it = bar != nullptr ? bar->GetEnding() : nullptr;
    auto* e = it != nullptr && it->IsEnding() ? static_cast<CEnding*> (it) : nullptr;
    return e != nullptr && e->IsLive() && ! e->IsHidden() ? e : nullptr;
}

struct TOutlining
{
    const CLine* line;
    CSkyline* above;
};
} // namespace

void OutlineEndings (CScore& score, const CLine& line, CSkyline& above, const TLayoutContext& lc)
{
    const int end = line.m_firstBar + line.m_numBars;
    // the ending nearest before the system may run on into it
    int from = line.m_firstBar;
    for (int b = line.m_firstBar - 1; b >= 0; --b)
        if (CEnding* e = EndingIn (score.GetBar (b)))
        {
            // An ending in measure 3 spanning 4 covers 3 to 6: it reaches a system starting at 5,
            // not one starting at 7.
            if (b + e->GetSpan() > line.m_firstBar)
                from = b;
            break;
        }
    TOutlining o { &line, &above };
    for (int b = from; b < end; ++b)
    {
        CBar* bar = score.GetBar (b);
        CEnding* e = EndingIn (bar);
        if (e == nullptr)
            continue;
        const TItemPlace at = PlaceOf (*bar, lc.artist);
        // The callback captures nothing; the system and outline reach it through the context
        // pointer.
        e->ForEachSystem (at, [] (CBarItem* item, const TItemPlace& on, void* context) {
            const auto& o = *static_cast<TOutlining*> (context);
            if (on.line == o.line)
                for (const TRect& r : static_cast<CEnding*> (item)->GetInkBoxes (on))
                    o.above->Add (r);
            return on.line == o.line;
        }, &o);
    }
}
