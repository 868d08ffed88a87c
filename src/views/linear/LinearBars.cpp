/*
 * Places the active score's measures side by side along x, stores that geometry on the CBar
 * objects, and converts between x and clocks with it. LayoutLinearBars writes the geometry and
 * remembers the score and measure count; LinearBarAtX, and LinearXToPosition through it, lay out
 * again when either differs. LinearClockToX reads the stored values as they are, so a layout must
 * have run before it. The last two functions flag edit tasks so that the linear views update.
 */
#include "views/linear/LinearBars.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "views/CMainView.h"
#include <cmath>

TLanePos gLanePos;

namespace
{
// What the stored geometry was laid out for, so a stale layout is never read.
const CScore* sLaidScore = nullptr;
int sLaidBars = -1;
}

juce::Colour LinearBrighter (juce::Colour c, float a)
{
    // Divides the distance to white: 155 with a = 1 gives 255 - 100 / 2 = 205. The result is
    // opaque whatever alpha c had.
    const auto f = [a] (uint8_t v) { return (uint8_t) (255 - (int) ((255 - v) / (1.0f + a))); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()));
}

juce::Colour LinearDarker (juce::Colour c, float a)
{
    const auto f = [a] (uint8_t v) { return (uint8_t) (int) (v / (1.0f + a)); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()));
}

int GetLinearZoom() { return gMainView != nullptr ? gMainView->GetLinearZoom() : 20; }

bool IsLinearAligned()
{
    return gActiveScore != nullptr && gActiveScore->IsScrollMode() && gMainView != nullptr && gMainView->IsPageViewShown();
}

float CalcLinearBarWidth (int i, float zoom)
{
    const CBar& bar = *gActiveScore->GetBar (i);
    float w;
    if (IsLinearAligned())
    {
        // Measuring from left edge to left edge includes any gap before the next measure; the last
        // measure has no next one and uses its own width.
        CBar* next = i + 1 < gActiveScore->GetNumBars() ? gActiveScore->GetBar (i + 1) : nullptr;
        w = next != nullptr ? (float) (next->GetLeft() - bar.GetLeft()) : (float) bar.GetScreenWidth();
    }
    else
        w = (float) bar.m_actualClocks * zoom / 200.0f;
    // The minimum also keeps LinearXToPosition's division by the width away from zero.
    return std::max (1.0f, w);
}

int LayoutLinearBars (float zoom)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return 0;
    int x = 2, total = 0;
    const int n = score->GetNumBars();
    for (int i = 0; i < n; ++i)
    {
        CBar* bar = score->GetBar (i);
        const float w = CalcLinearBarWidth (i, zoom);
        bar->m_linearX = (float) x;
        bar->m_linearWidth = w;
        // Both sums drop their fraction at each measure: a width of 80.6 from x 2 puts the next
        // start at 82, while m_linearWidth keeps 80.6.
        total = (int) ((float) total + w);
        x = (int) ((float) x + w);
    }
    sLaidScore = score;
    sLaidBars = n;
    return total;
}

namespace
{
void EnsureLaidOut()
{
    // Only the score pointer and measure count are compared, so a new zoom needs its own
    // LayoutLinearBars call. Callers have already ruled out a null score.
    if (gActiveScore != sLaidScore || gActiveScore->GetNumBars() != sLaidBars)
        LayoutLinearBars ((float) GetLinearZoom());
}
}

int LinearBarAtX (float x)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->GetNumBars() == 0)
        return -1;
    EnsureLaidOut();
    // the measures lie in order: the last one starting at or before x
    int lo = 0, hi = score->GetNumBars() - 1;
    while (lo < hi)
    {
        // Rounding up is needed: with lo 3 and hi 4, a mid of 3 could set lo to 3 again and never
        // end.
        const int mid = (lo + hi + 1) / 2;
        if (score->GetBar (mid)->m_linearX <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

TLanePos LinearXToPosition (int x)
{
    // Starting from gLanePos keeps its pitch and staff; without measures it is returned unchanged.
    TLanePos pos = gLanePos;
    const int i = LinearBarAtX ((float) x);
    if (i < 0)
        return pos;
    CBar* bar = gActiveScore->GetBar (i);
    const int beatClocks = std::max (1, bar->GetBeatClocks());
    const float start = bar->m_linearX, w = bar->m_linearWidth;
    pos.bar = i;
    // With 800 clocks over 80 pixels from x 2, x 42 gives clock 400 plus the pickup offset.
    if ((float) x < start + w)
        pos.clock = bar->GetPickupOffset() + (int) ((float) bar->m_actualClocks * std::max (0.0f, (float) x - start) / w);
    else // past the last measure
        pos.clock = bar->m_actualClocks - 1;
    pos.beat = pos.clock / beatClocks;
    pos.tick = pos.clock % beatClocks;
    return pos;
}

float LinearClockToX (const CBar& bar, int clock)
{
    const int len = std::max<int> (1, bar.m_actualClocks);
    return bar.m_linearX + (float) (clock - bar.GetPickupOffset()) * bar.m_linearWidth / (float) len;
}

CScoreTask* BeginLinearTask (const juce::String& name)
{
    if (gActiveScore == nullptr)
        return nullptr;
    const auto& cur = gActiveScore->GetCursor();
    CScoreTask* task = gDocManager.BeginTaskRange (name, cur.m_track, cur.m_bar, cur.m_track, cur.m_bar);
    if (task != nullptr)
        task->m_bUpdateLinear = true;
    return task;
}

bool NudgeSelection (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (gActiveScore == nullptr || (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey))
        return false;
    CSelect* sel = gActiveScore->GetSelection();
    if (sel == nullptr)
        return false;
    sel->Recount();
    if (sel->IsEmpty())
        return false;
    // one pixel of the first measure at the current zoom (its pickup offset included)
    const int step = std::max (1, LinearXToPosition (3).clock);
    // x 3 is one pixel into the first measure, so 800 clocks over 80 pixels make a step of 10.
    gDocManager.DoEditCommand (code == juce::KeyPress::leftKey ? kCmdNudgeTimeEarlier : kCmdNudgeTimeLater, step);
    if (auto* task = gActiveScore->GetCurrentTask())
        task->m_bUpdateLinear = true;
    return true;
}
