/*
 * Drags a measure's Hollywood line or the gap above or below a signature by scaling the pointer's
 * travel to page units and adding it to the measure's offsets. StartDrag saves every measure,
 * because a release with Command copies the values to all of them. The score's default values are
 * kept apart from the measures, so EndDrag stores the old ones and UndoRedo exchanges them.
 */
#include "tasks/CDragHollywood.h"
#include <algorithm>
#include <cmath>
#include "app/Flags.h"
#include "app/TError.h"
#include "score/CScore.h"
#include "score/TMeter.h"

namespace
{
constexpr int kLineLimit = 72, kGapLimit = 400;

// The order must match the values array in EndDrag: width, x offset, y offset, top gap, bottom
// gap.
int16_t* ScoreLineField (CScore* s, int i)
{
    int16_t* fields[5] = { &s->m_hollywoodLineWidth, &s->m_hollywoodLineXOffset, &s->m_hollywoodLineYOffset,
                           &s->m_hollywoodTopGap, &s->m_hollywoodBottomGap };
    return fields[i];
}

// Limits the int sum before narrowing it, so it cannot wrap round.
int16_t Clamp16 (int v, int lo, int hi) { return (int16_t) std::clamp (v, lo, hi); }
} // namespace

bool CDragHollywood::Begin (CScore* score, const juce::String& name, CScoreItem*)
{
    if (score == nullptr || m_pressHit.bar == nullptr)
        return false;
    m_bar = m_pressHit.bar->m_number;
    m_part = std::clamp ((int) m_pressHit.part, 0, 3);
    if (score->GetBar (m_bar) == nullptr || ! CDragTask::Begin (score, name, nullptr))
        return false;
    m_bBarAttached = false;
    return true;
}

int CDragHollywood::UnitsPerPixel (float viewScale)
{
    // A scale of 1.5 gives 2.67, cut to 2; a scale of 5 gives 0.8, raised to 1 so that a pixel
    // still moves something. Zero or less gives 1.
    const float k = viewScale > 0.0f ? 4.0f / viewScale : 1.0f;
    return k > 1.0f ? (int) std::trunc (k) : 1;
}

void CDragHollywood::StartDrag (TDragInfo*)
{
    SetUpdateAll (true);
    if (! SaveBars (0, m_pScore->GetNumBars() - 1))
        ThrowMemError();
}

void CDragHollywood::Drag (TDragInfo* info)
{
    CBar* bar = m_pScore->GetBar (m_bar);
    if (bar == nullptr)
        return;
    const int k = UnitsPerPixel (m_pScore->ScaleToScreenF (1.0f));
    const int dx = info->pixelDX * k;
    // Screen y grows downwards, so parts 0 and 2 increase on an upward drag and parts 1 and 3 on a
    // downward one.
    const int dy = (m_part == 0 || m_part == 2 ? -info->pixelDY : info->pixelDY) * k;
    THollywoodLine& h = bar->m_hollywood;
    if (m_part <= 1)
    {
        h.xOffset = Clamp16 (h.xOffset + dx, -kLineLimit, kLineLimit);
        h.yOffset = Clamp16 (h.yOffset + dy, 0, kLineLimit);
    }
    else
    {
        h.xOffset = Clamp16 (h.xOffset + dx, -32768, 32767);
        // The gaps change only in a measure whose meter has this flag; the x offset above follows
        // in either case.
        if ((bar->m_meter.flags & TMeter::kAlternateFont) != 0)
        {
            const bool shift = gFlags[kFlagShift] != 0;
            if (m_part == 2)
            {
                h.topGapOffset = Clamp16 (h.topGapOffset + dy, -kGapLimit, kGapLimit);
                if (shift)
                    h.bottomGapOffset = h.topGapOffset;
            }
            else
            {
                h.bottomGapOffset = Clamp16 (h.bottomGapOffset + dy, -kGapLimit, kGapLimit);
                if (shift)
                    h.topGapOffset = h.bottomGapOffset;
            }
        }
    }
    Update();
}

void CDragHollywood::EndDrag (TDragInfo* info)
{
    m_bUndoable = info->moved;
    CBar* bar = m_pScore->GetBar (m_bar);
    if (! info->moved || bar == nullptr || gFlags[kFlagCommand] == 0)
    {
        Update();
        return;
    }
    // every measure, and the score's default, take the dragged values
    const THollywoodLine h = bar->m_hollywood;
    // Read before the loop below overwrites them, so that undo can bring them back.
    for (int i = 0; i < 5; ++i)
        m_scoreLines[i] = *ScoreLineField (m_pScore, i);
    m_bScoreLines = true;
    const int16_t values[5] = { h.width, h.xOffset, h.yOffset, h.topGapOffset, h.bottomGapOffset };
    for (int i = 0; i < 5; ++i)
        *ScoreLineField (m_pScore, i) = values[i];
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
    {
        THollywoodLine& other = m_pScore->GetBar (b)->m_hollywood;
        // The line's three values go together, while a gap drag passes on just the gap of the
        // pressed part.
        if (m_part <= 1)
        {
            other.width = h.width;
            other.xOffset = h.xOffset;
            other.yOffset = h.yOffset;
        }
        else if (m_part == 2)
            other.topGapOffset = h.topGapOffset;
        else
            other.bottomGapOffset = h.bottomGapOffset;
    }
    Update();
}

void CDragHollywood::UndoRedo()
{
    // A swap serves both undo and redo. The flag leaves the defaults alone when no Command release
    // changed them.
    if (m_bScoreLines)
        for (int i = 0; i < 5; ++i)
            std::swap (m_scoreLines[i], *ScoreLineField (m_pScore, i));
    CDragTask::UndoRedo();
}
