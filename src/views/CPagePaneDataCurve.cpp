// The pencil's third use: with a controller chosen (gInsertController), a drag under a staff
// draws that controller's values, committed at the release as one "Insert Data" step.
#include "views/CPagePane.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "items/CDurationUtil.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "tasks/CScoreTask.h"
#include "views/PageViewGlobals.h"

namespace
{
// Turns a mouse drag under a staff into controller values of the active score, or moves a value
// that is already there. ControllerMouseDown decides between the two: a hit on a value of the
// chosen controller is kept for ControllerDrag and ControllerMouseUp, anything else goes to
// BeginDataCurve. The curve lives in gDataCurve and in these statics, so only one can exist at a
// time, whichever pane draws it. ExtendDataCurve keeps the points in ascending x, and
// CommitDataCurve relies on that order when it turns them into values.
juce::Point<int> sCurveStart;
CLine* sCurveLine = nullptr;
int sCurveTrack = 0;
int sCurveVoice = 0;

bool Playing() { return gFlags[kFlagSeqRunning] != 0; }

// x between the staves' left and the staff's right, y between the row's top and bottom lines.
juce::Point<int> ClampToStaff (juce::Point<int> p)
{
    if (gDataCurveStaff == nullptr || sCurveLine == nullptr)
        return p;
    const CPage* page = sCurveLine->GetPage();
    const int bottom = gDataCurveStaff->GetBottomLineY (page, gDataCurveRow);
    const int top = bottom - gDataCurveStaff->GetHeight (page, gDataCurveRow);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return { std::clamp (p.x, sCurveLine->GetStavesLeft(), std::max (sCurveLine->GetStavesLeft(), gDataCurveStaff->GetRight (page))),
             std::clamp (p.y, top, bottom) };
}

// The measure of the curve's system under x (filled into c).
bool MeasureAt (CScore* s, int x, TScoreCursor& c)
{
    c = s->GetCursor();
    c.m_track = sCurveTrack;
    // Cleared so that a miss in XToPosition shows as null instead of the measure copied from the
    // score's cursor.
    c.m_pBar = nullptr;
    const int pt[2] = { x, 0 };
    sCurveLine->XToPosition (pt, &c);
    return c.m_pBar != nullptr && c.m_pTrkBar != nullptr;
}
} // namespace

bool BeginDataCurve (CPagePane& pane, const juce::MouseEvent& e)
{
    CScore* s = gActiveScore;
    // Emptied before any check, so that a refused press leaves nothing for ExtendDataCurve or
    // CommitDataCurve to work on.
    gDataCurve.clear();
    if (s == nullptr || s->IsEmpty() || Playing())
        return false;
    TScoreCursor c = s->GetCursor();
    c.m_page = pane.GetPage();
    c.m_pPagePane = &pane;
    c.m_pItem = nullptr;
    s->FindStaffAt ({ e.x, e.y }, &c);
    if (c.m_pStaff == nullptr || c.m_pLine == nullptr)
        return false;
    gDataCurveStraight = e.mods.isShiftDown();
    // The raw press point, not the clamped one: ExtendDataCurve compares each drag point's x with
    // it to tell which side of the press the curve runs to.
    sCurveStart = e.getPosition();
    pane.m_hit.at = c;
    gDataCurveStaff = c.m_pStaff;
    gDataCurveRow = std::clamp (c.m_staffRow, 0, 2);
    sCurveLine = c.m_pLine;
    sCurveTrack = c.m_track;
    sCurveVoice = c.m_voice;
    // The score's cursor moves to the press as well, although the curve itself goes on using the
    // track and voice noted above.
    s->SetCurrent (c.m_track, c.m_staffRow, c.m_bar, c.m_clock);
    gDataCurve.push_back (ClampToStaff (e.getPosition()));
    return true;
}

CPage* DataCurvePage() { return sCurveLine != nullptr ? sCurveLine->GetPage() : nullptr; }

void ExtendDataCurve (CPagePane& pane, const juce::MouseEvent& e)
{
    if (Playing() || gDataCurve.empty())
        return;
    const auto p = ClampToStaff (e.getPosition());
    const int start = sCurveStart.x;
    // Back at the press's x the curve shrinks to a single point, which takes the height of the
    // pointer now.
    if (p.x == start)
    {
        gDataCurve.assign (1, p);
        return;
    }
    // moving back over drawn positions takes them away
    if (p.x < start)
    {
        // Left of the press, only points between the new one and the press survive. The new point
        // goes in front, so the list stays in ascending x, and whatever was drawn right of the
        // press is dropped.
        gDataCurve.erase (std::remove_if (gDataCurve.begin(), gDataCurve.end(),
                                          [&] (const juce::Point<int>& q) { return ! (p.x < q.x && q.x <= start); }),
                          gDataCurve.end());
        gDataCurve.insert (gDataCurve.begin(), p);
    }
    else
    {
        // The mirror case. With the press at 100 and points at 100, 110 and 120, a move back to
        // 105 keeps 100 and appends 105.
        gDataCurve.erase (std::remove_if (gDataCurve.begin(), gDataCurve.end(),
                                          [&] (const juce::Point<int>& q) { return ! (start <= q.x && q.x < p.x); }),
                          gDataCurve.end());
        gDataCurve.push_back (p);
    }
    pane.repaint();
}

void CommitDataCurve (CPagePane& pane)
{
    CScore* s = gActiveScore;
    std::vector<juce::Point<int>> pts;
    // The swap ends the curve whatever happens below, so an early return leaves no old points
    // behind and the repaint has none to draw.
    pts.swap (gDataCurve);
    pane.repaint();
    if (s == nullptr || Playing() || sCurveLine == nullptr || gDataCurveStaff == nullptr || pts.empty())
        return;
    std::vector<juce::Point<int>> kept;
    for (const auto& p : pts)
        if (kept.empty() || kept.back().x != p.x)
            kept.push_back (p);
    TScoreCursor a, b;
    // Both ends must lie in a measure: their bars bound the undo range and the removal loop below.
    if (! MeasureAt (s, kept.front().x, a) || ! MeasureAt (s, kept.back().x, b))
        return;
    // the values the curve puts in, one at a grid clock where the value changes; a point past
    // the score's last measure has no measure to go into and is dropped
    struct TValue { int bar, clock, value; };
    std::vector<TValue> values;
    const int bottom = gDataCurveStaff->GetBottomLineY (sCurveLine->GetPage(), gDataCurveRow);
    const int height = std::max (1, gDataCurveStaff->GetHeight (sCurveLine->GetPage(), gDataCurveRow));
    const int grid = std::max (1, gDurationUtil.GetClocks (gPrefs.m_quantizeIndex));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        TScoreCursor c;
        if (! MeasureAt (s, kept[i].x, c))
            continue;
        int bar = c.m_bar;
        CBar* measure = c.m_pBar;
        int clock = measure->XToClock (kept[i].x);
        // The leftmost point keeps its exact clock; the later ones snap to the grid. With a grid
        // of 120, clock 180 goes to 120 and clock 181 to 240.
        if (i > 0)
        {
            const int below = clock / grid * grid;
            clock = clock - below > grid - (clock - below) ? below + grid : below; // halfway rounds down
        }
        // Snapping can reach the end of the measure, which is the same moment as clock 0 of the
        // next one.
        if (clock >= measure->GetTotalClocks())
        {
            if (s->GetBar (bar + 1) == nullptr)
                continue;
            ++bar;
            measure = s->GetBar (bar);
            clock = 0;
        }
        int y = kept[i].y;
        // A straight curve takes its height from the line between the two ends, at the x of the
        // snapped clock, not from the points drawn between them.
        if (gDataCurveStraight && kept.size() > 1)
            y = YOnLinePts ({ kept.front().x, kept.front().y }, { kept.back().x, kept.back().y }, measure->ClockToX (clock));
        // The row's height maps to 0..127: with a height of 40, a point 20 above the bottom gives
        // 64, and the top gives 128, clamped to 127.
        const int value = std::clamp ((bottom - y) * 128 / height, 0, 127);
        // Within a measure, a point at the clock just used or with an unchanged value adds
        // nothing. The comparison includes the bar, so each measure the curve has a point in
        // starts with a value of its own.
        if (! values.empty() && values.back().bar == bar && (values.back().clock == clock || values.back().value == value))
            continue;
        values.push_back ({ bar, clock, value });
    }
    if (values.empty())
        return; // drawn only where the score has ended
    CScoreTask* task = gDocManager.BeginTaskRange ("Insert Data", sCurveTrack, a.m_bar, sCurveTrack, b.m_bar);
    if (task == nullptr)
        return;
    task->SetUpdateAll (true);
    task->m_bUpdateLinear = true;
    const int controller = gInsertController;
    const int x0 = kept.front().x, x1 = kept.back().x;
    // the curve's span takes the place of the controller's values there
    for (int bar = a.m_bar; bar <= b.m_bar; ++bar)
    {
        CBar* measure = s->GetBar (bar);
        CTrkBar* tb = s->GetTrkBar (sCurveTrack, bar);
        if (measure == nullptr || tb == nullptr)
            continue;
        // Saved before the first deletion, so that undo has the measure's old values.
        task->SaveTrkBar (tb);
        bool any = false;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            const int x = measure->ClockToX (item->GetClock());
            // Both ends of the span count, and the voice is not looked at: a value of this
            // controller goes even when another voice holds it.
            if (item->IsControllerNum (controller) && x >= x0 && x <= x1)
            {
                item->Delete (ProgramLayoutContext (tb->m_pScore), tb);
                any = true;
            }
        }
        // Packing waits until the walk is over, because the walk continues from the item just
        // deleted.
        if (any)
            tb->PackItems();
    }
    for (const TValue& v : values)
    {
        CTrkBar* tb = s->GetTrkBar (sCurveTrack, v.bar);
        // Saved here too, since a value carried over a barline can land one measure past those the
        // loop above went through.
        if (tb == nullptr || ! task->SaveTrkBar (tb))
            continue;
        auto* d = static_cast<CData*> (tb->CreateItem (CONTROLLER_OBJ, v.clock, true));
        if (d == nullptr)
            continue;
        d->IBarItem (sCurveVoice, v.clock, 0);
        // The values are stored on staff row 0, whichever row the curve was drawn on.
        d->SetStaff (0);
        d->SetData (controller, v.value);
    }
    task->Update();
    pane.repaint();
}

void CPagePane::ControllerMouseDown (const juce::MouseEvent& e, const TToolState& tool)
{
    CScore* s = GetScore();
    m_pPressedItem = nullptr;
    if (s != nullptr && ! s->IsEmpty() && ! Playing())
    {
        HitTestUnder (e.getPosition(), tool);
        CScoreItem* hit = m_hit.at.m_pItem;
        if (hit != nullptr && hit->IsData() && hit->IsControllerNum (tool.gInsertController) && m_hit.info.trkBar != nullptr)
        {
            m_pPressedItem = hit;
            m_pDataTrkBar = static_cast<CTrkBar*> (m_hit.info.trkBar);
            m_dataStart = e.getPosition();
            return;
        }
    }
    // Also reached when the score is empty or playing; BeginDataCurve then refuses and the flag
    // becomes false.
    m_bDrawingCurve = BeginDataCurve (*this, e);
}

void CPagePane::ControllerDrag (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    CTrkBar* tb = m_pDataTrkBar;
    if (s == nullptr || s->IsEmpty() || Playing() || m_pPressedItem == nullptr)
        return;
    // Relies on m_pDataTrkBar being set whenever m_pPressedItem is, as ControllerMouseDown does;
    // only the item was checked above.
    CBar* bar = s->GetBar (tb->m_number);
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CStaff* staff = line != nullptr ? line->GetStaff (tb->m_track) : nullptr;
    if (staff == nullptr)
        return;
    auto* item = static_cast<CBarItem*> (m_pPressedItem);
    if (m_pDataTask == nullptr)
    {
        // the first move makes the undo step, with the measure as it was
        CScoreTask* task = gDocManager.BeginTaskRange ("Drag Data Value", tb->m_track, tb->m_number, tb->m_track, tb->m_number);
        if (task == nullptr)
        {
            // Without an undo step nothing may change, so the value is let go and the remaining
            // drag steps and the release do nothing.
            m_pPressedItem = nullptr;
            m_pDataTrkBar = nullptr;
            return;
        }
        task->SetUpdateAll (true);
        task->m_bUpdateLinear = true;
        m_pDataTask = task;
    }
    const CPage* page = line->GetPage();
    const int height = std::max (1, staff->GetHeight (page, 0));
    const int bottom = staff->GetBottomLineY (page, item->GetStaff());
    // The same 0..127 scale as in CommitDataCurve, here from the pointer's unclamped y, so a drag
    // beyond the staff stops at 0 or 127.
    item->SetValue (std::clamp ((bottom - e.y) * 128 / height, 0, 127));
    // sideways by three pixels or more the value moves in time within its measure
    if (std::abs (e.x - m_dataStart.x) >= 3)
    {
        const int clock = bar->XToClock (e.x);
        // A clock outside the measure is ignored and the value keeps the last one it had. The end
        // of the measure itself is accepted.
        if (clock >= 0 && clock <= bar->GetTotalClocks())
            item->SetClock (clock, false);
    }
    repaint();
    gDocManager.RepaintLinearViews();
}

void CPagePane::ControllerMouseUp()
{
    CTrkBar* tb = m_pDataTrkBar;
    auto* pressed = static_cast<CBarItem*> (m_pPressedItem);
    // The members are cleared before any return, so the next press starts fresh; the work below
    // uses the local copies.
    m_pDataTrkBar = nullptr;
    m_pPressedItem = nullptr;
    if (m_pDataTask == nullptr || pressed == nullptr || tb == nullptr)
    {
        m_pDataTask = nullptr;
        return; // a press that did not move changed nothing
    }
    // Only the pointer is dropped; the undo list owns the task.
    m_pDataTask = nullptr;
    // the moved value takes the place of any other of its controller at its clock
    const int controller = pressed->GetCtrlNum(), clock = pressed->GetClock();
    bool any = false;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (it != pressed && it->IsData() && it->IsControllerNum (controller) && it->GetClock() == clock)
        {
            static_cast<CBarItem*> (it)->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            any = true;
        }
    if (any)
        tb->PackItems();
    // The drag changed the clock without reordering, so the value may now lie before or after its
    // old neighbours.
    tb->SortItems();
    repaint();
    gDocManager.Repaint (false);
}
