// The graph of one controller's values over a system, shown while that controller is inserted.
#include <vector>
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

namespace
{
// Tests against the current tool's controller number at each call, so the dots, the lead-in and
// the lead-out all follow the same controller.
bool IsInsertedController (const CScoreItem* it)
{
    return it->IsData() && it->IsControllerNum (DocumentHost().CurrentTool().insertController);
}

// The first (or last) live controller item of a track bar, any voice.
CScoreItem* EdgeController (CTrkBar* tb, bool last)
{
    CScoreItem* found = nullptr;
    CScoreItem* it = nullptr;
    while (tb != nullptr && tb->GetNextItem (it, 0))
        if (IsInsertedController (it))
        {
            // When the last one is wanted, each match replaces the one before, so the result is
            // the last in list order. Clocks are not compared.
            found = it;
            if (! last)
                break;
        }
    return found;
}

// Scales a value to the staff height in 128 steps, upwards from bottomY. With H = 40, a value of
// 64 lies 20 pixels up and 127 lies 39 up, as the division drops the fraction.
int ValueY (int bottomY, const CScoreItem* it, int H)
{
    const auto* bi = dynamic_cast<const CBarItem*> (it);
    return bottomY - (bi != nullptr ? bi->GetValue() : 0) * H / 128;
}
} // namespace

// Works staff by staff and voice by voice: it draws a dot for each value in the system, extends
// the points to both edges from neighbouring systems, then fills and outlines the curve through
// them.
void CLine::DrawControllerData (const TDrawContext& dc)
{
    CScore* score = m_pScore;
    if (score == nullptr || m_numBars <= 0)
        return;
    const int cv = std::clamp<int> (score->GetCursor().m_voice, 0, 7);
    CBar* F = score->GetBar (m_firstBar);
    if (F == nullptr)
        return;
    const int firstBar = m_firstBar, lastBar = m_firstBar + m_numBars - 1;
    for (int i = 0; i < score->GetNumTracks() && i < m_numStaves; ++i)
    {
        CStaff* st = GetStaff (i);
        CTrack* tr = score->GetTrack (i);
        if (st == nullptr || ! st->IsVisibleFlag() || (tr != nullptr && tr->IsHiddenInScore())
            || ! MeetsClip (st->GetRect (dc.page), dc.clip))
            continue;
        const int H = st->GetHeight (dc.page, 0);
        // Voice 0 is always tried. Its pass walks every item of the staff in this system and marks
        // the voices it meets, so the later entries are settled before j reaches them.
        bool seen[8] = { true, false, false, false, false, false, false, false };
        for (int j = 0; j < 8; ++j)
        {
            if (! seen[j])
                continue;
            int bottomY = st->GetBottomLineY (dc.page, 0);
            const float space = st->GetSpaceSize (dc.score, 0);
            const int xLeft = F->GetLeft();
            const int xRight = dc.page != nullptr ? dc.page->PageXToScreen (m_xPos + m_width) : F->GetRight();
            // Screen width of 480 clocks in the first bar, used below to choose between a step and
            // a slope.
            const int q = F->ClockToX (480) - F->ClockToX (0);
            std::vector<TPoint> pts;

            dc.artist->PushState();
            dc.artist->SetColour (juce::Colour (70, 130, 180));
            const int d = (int) (space * 2.0f / 3.0f), r = d / 2;
            for (int k = firstBar; k <= lastBar; ++k)
            {
                CBar* bar = score->GetBar (k);
                CTrkBar* tb = score->GetTrkBar (i, k);
                CScoreItem* it = nullptr;
                while (bar != nullptr && tb != nullptr && tb->GetNextItem (it, 0))
                {
                    auto* bi = dynamic_cast<CBarItem*> (it);
                    const int voice = bi != nullptr ? bi->GetVoice() : 0;
                    // Marked before the filter below, because items of other voices must still
                    // register their voice.
                    seen[voice] = true;
                    if (voice != j || ! IsInsertedController (it))
                        continue;
                    bottomY = st->GetBottomLineY (dc.page, bi != nullptr ? bi->GetStaff() : 0);
                    const int x = bar->ClockToX (it->GetClock()), y = ValueY (bottomY, it, H);
                    pts.push_back ({ x, y });
                    dc.artist->FillOval ((float) (x - r), (float) (y - r), (float) d, (float) d);
                }
            }
            dc.artist->PopState();

            // Lead-in: the last value of an earlier system.
            if ((pts.empty() || pts.front().x != xLeft) && firstBar > 0)
            {
                int offset = 0;
                for (int k = firstBar - 1; k >= 0; --k)
                {
                    CBar* bar = score->GetBar (k);
                    if (bar == nullptr)
                        break;
                    // Shifts by the bar's right edge before its items are looked up, so the
                    // earlier system lies to the left as if both shared one row. With a right edge
                    // at 900, an item at 850 lands at -50.
                    if (bar->IsLastInLine())
                        offset -= bar->GetRight();
                    if (CScoreItem* it = EdgeController (score->GetTrkBar (i, k), true))
                    {
                        pts.insert (pts.begin(), TPoint { bar->ClockToChartX (it->GetClock(), false, bar->GetStaff (i)) + offset, ValueY (bottomY, it, H) });
                        break;
                    }
                }
            }
            // Past this point there is at least one point, which the calls to back() rely on. The
            // dots' state is already popped, so skipping here leaves push and pop balanced.
            if (pts.empty())
                continue;

            // Lead-out: held to the right edge, or towards the first value of a later system.
            if (IsLast())
                pts.push_back ({ xRight, pts.back().y });
            else
            {
                int offset = 0;
                bool found = false;
                int k = lastBar;
                CBar* bar = score->GetBar (k);
                while (bar != nullptr && ! bar->IsLast())
                {
                    // Added before stepping to the next bar, so a later system's items land beyond
                    // this one: a right edge of 900 puts an item at 150 on 1050.
                    if (bar->IsLastInLine())
                        offset += bar->GetRight();
                    bar = score->GetBar (++k);
                    if (bar == nullptr)
                        break;
                    if (CScoreItem* it = EdgeController (score->GetTrkBar (i, k), false))
                    {
                        pts.push_back ({ bar->ClockToX (it->GetClock()) + offset, ValueY (bottomY, it, H) });
                        found = true;
                        break;
                    }
                }
                if (! found)
                    pts.push_back ({ xRight, pts.back().y });
            }
            if (pts.size() == 1)
                pts.push_back (pts.front());
            // A lead-in point left of the system is replaced by one on the edge, with its height
            // taken from the first segment. The right end is trimmed likewise from the last
            // segment.
            if (pts.front().x < xLeft)
                pts.front() = { xLeft, YOnLinePts (pts[0], pts[1], xLeft) };
            if (pts.back().x > xRight)
                pts.back() = { xRight, YOnLinePts (pts[pts.size() - 2], pts.back(), xRight) };

            // The outline starts and ends on the baseline, so the closed shape covers the area
            // under the curve.
            juce::Path path;
            path.startNewSubPath ((float) pts.front().x, (float) bottomY);
            path.lineTo ((float) pts.front().x, (float) pts.front().y);
            for (size_t p = 1; p < pts.size(); ++p)
            {
                // A gap wider than q holds the old value and then jumps; a shorter one is joined
                // by a slope. With q = 40, points at 100 and 160 give a step, while 100 and 140
                // give a slope.
                if (pts[p].x - pts[p - 1].x > q)
                    path.lineTo ((float) pts[p].x, (float) pts[p - 1].y);
                path.lineTo ((float) pts[p].x, (float) pts[p].y);
            }
            path.lineTo ((float) pts.back().x, (float) bottomY);
            path.closeSubPath();

            const juce::Colour grey (157, 157, 157);
            // Only the cursor's voice takes its own colour; the others stay grey.
            const juce::Colour c = j == cv ? gPalette[dc.prefs.voiceColours[j]] : grey;
            dc.artist->PushState();
            dc.artist->SetColour (c.withAlpha (0.3f));
            dc.artist->FillPath (path);
            dc.artist->SetColour (c);
            dc.artist->StrokePath (path, 0, 0, 0, 1.0f);
            dc.artist->PopState();
        }
    }
}
