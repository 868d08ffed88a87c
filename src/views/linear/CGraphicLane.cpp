/*
 * Handles the mouse, selection, editing, audition and painting shared by lanes that lay the score
 * out along a horizontal time axis. Most operations are lambdas given to WalkBars, which read the
 * current measure, its x and its scale from members that StartWalk and StepToBar fill, so those
 * members mean something just while a walk runs or right after it. A press goes through mouseDown,
 * HitTest and PressAt, which choose between a rubber band, a note drag with an undo task, an item
 * drag and a drawn stroke. mouseDrag then advances that choice, and BaseMouseUp carries it out and
 * clears it with ResetDrag. The pointer's musical position is shared through gLanePos, and the
 * modifier keys through gFlags.
 */
#include "views/linear/CGraphicLane.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CNotateTask.h"
#include "score/CSelect.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/LinearBars.h"
#include "views/linear/TTouchTracker.h"
#include "score/TRecordChain.h"


CGraphicLane::CGraphicLane (CGraphicViewContainer* container) : m_container (container)
{
    setWantsKeyboardFocus (true);
}

CGraphicLane::~CGraphicLane()
{
    removeChildComponent (&m_playLine);
    // A note drag cut short by the lane's end still owns its task. EndNoteDrag clears m_task
    // before it hands the task on, so a task given to the score is not deleted here a second time.
    delete m_task;
}

CGraphicInfo& CGraphicLane::Info() const { return m_container->m_info; }

bool CGraphicLane::InputRefused()
{
    // The mouse handlers ask this before they touch the score, so nothing is edited while the
    // sequencer runs or a save is under way. It also covers the missing or empty score, which lets
    // the code behind it use gActiveScore without a null check.
    return gActiveScore == nullptr || gActiveScore->IsEmpty() || gFlags[kFlagSeqRunning] != 0 || gFlags[kFlagSaving] != 0;
}

juce::String CGraphicLane::NoteName (int value)
{
    static const char* const names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    // Values outside 0 to 127 give an empty string, which also keeps a negative remainder from
    // indexing before the table.
    if (value < 0 || value > 127)
        return {};
    // The octave is value / 12 - 2, so 60 gives C3, 0 gives C-2 and 127 gives G8.
    return juce::String (names[value % 12]) + juce::String (value / 12 - 2);
}

// ---- the measure walk

bool CGraphicLane::StartWalk()
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return false;
    // The walk follows the cursor's track. Track, selection and start x are fetched anew here
    // because the cursor may have moved to another track since the last walk. The first measure
    // starts 2 pixels in, the same margin that ShowPosition tests for.
    m_trackIndex = gActiveScore->GetCursor().m_track;
    m_track = gActiveScore->GetTrack (m_trackIndex);
    m_select = gActiveScore->GetSelection();
    m_x = 2;
    return true;
}

int CGraphicLane::NumWalkBars() const { return gActiveScore != nullptr ? gActiveScore->GetNumBars() : 0; }

void CGraphicLane::StepToBar (int i, float x)
{
    // Loads one measure into the members that the walk's lambdas read. The values stay after the
    // walk ends: EndNoteDrag later uses m_clocksPerPixel as the last visited measure left it.
    m_barIndex = i;
    m_bar = gActiveScore->GetBar (i);
    m_trkBar = gActiveScore->GetTrkBar (m_trackIndex, i);
    // At least one clock, because the length is a divisor just below.
    m_barClocks = std::max<int> (1, m_bar->m_actualClocks);
    m_pickup = m_bar->GetPickupOffset();
    m_barWidth = CalcLinearBarWidth (i, (float) GetLinearZoom());
    // The two scales are reciprocals and hold for this measure alone, since widths are worked out
    // per measure. A measure of 1920 clocks drawn 240 pixels wide gives 8 clocks per pixel and
    // 0.125 pixels per clock.
    m_clocksPerPixel = (float) m_barClocks / m_barWidth;
    m_pixelsPerClock = m_barWidth / (float) m_barClocks;
    m_x = (int) x;
}

bool CGraphicLane::PassesFilter (const CBarItem* item) const
{
    // An item on a staff the track does not have is hidden whatever its voice. m_track comes from
    // StartWalk, so the filter belongs inside a walk.
    if (m_track != nullptr && item->GetStaff() >= m_track->GetNumStaves())
        return false;
    // With m_bAllVoices off, just the items of the cursor's voice can be seen, hit, selected or
    // erased.
    return gActiveScore->GetCursor().m_bAllVoices != 0 || item->GetVoice() == gActiveScore->GetCursor().m_voice;
}

void CGraphicLane::UpdateLanePos (juce::Point<int> p, bool fromY)
{
    // Takes the time from x and, when asked, the pitch and staff from y. mouseDrag passes false
    // for fromY, so during a drag gLanePos keeps the pitch and staff it had at the press.
    const TLanePos pos = LinearXToPosition (p.x);
    gLanePos.bar = pos.bar;
    gLanePos.beat = pos.beat;
    gLanePos.tick = pos.tick;
    gLanePos.clock = pos.clock;
    if (fromY)
    {
        int staff = 0;
        gLanePos.pitch = IntValueAtY (p.y, &staff);
        CTrack* track = gActiveScore != nullptr ? gActiveScore->GetTrack (gActiveScore->GetCursor().m_track) : nullptr;
        // The split lies between 59 and 60: on a two-stave track 59 and lower go to staff 1, 60
        // and higher to staff 0. Other track types stay on staff 0.
        gLanePos.staff = track != nullptr && track->m_trackType == CTrack::kTwoStaves && gLanePos.pitch <= 59 ? 1 : 0;
    }
}

void CGraphicLane::ForSelectionTrackBars (const std::function<void (int, int, CTrkBar*, int)>& f)
{
    CSelect* sel = gActiveScore->GetSelection();
    // The range starts out as 0 to -1, which is empty, so a selection that yields no range calls f
    // for nothing.
    int first = 0, last = -1;
    if (sel == nullptr || ! sel->GetBarRange (first, last))
        return;
    // Goes through the measures of the selection's range in all tracks, not just the cursor's. The
    // range is clipped to the score, and a track without a record for a measure is skipped. The
    // last argument of f is the measure's start time in the score.
    for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
        for (int b = std::max (0, first); b <= last && b < gActiveScore->GetNumBars(); ++b)
        {
            CTrkBar* tb = gActiveScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            f (t, b, tb, gActiveScore->GetBar (b)->m_scoreTime);
        }
}

void CGraphicLane::ForSelectedNotes (const std::function<void (CRawNote*, CTrkBar*)>& f)
{
    ForSelectionTrackBars ([&] (int t, int b, CTrkBar* tb, int) {
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            // A chord counts as soon as one of its heads is selected, and f gets it once. f
            // receives the whole chord, so a callback that should leave unselected heads alone has
            // to test them itself, as DragNoteTime and DragVelocity do.
            bool any = false;
            for (int i = 0; i < note->GetNumParts() && ! any; ++i)
                any = note->GetHead (i)->IsSelected();
            if (! any)
                continue;
            // The measure is saved before f runs, because f changes the note in place and undo
            // needs the state from before.
            if (m_task != nullptr)
                m_task->SaveTrkBar (t, b);
            f (note, tb);
        }
    });
}

// ---- values

float CGraphicLane::ValueAtY (int y)
{
    const float top = GetTopY(), bottom = GetBottomY();
    // A lane without height would make the row size zero, and the division below would fail.
    if (bottom - top <= 0.0f)
        return 0.0f;
    // The height is cut into 128 rows with 0 at the bottom, and the result is held to 127. With
    // top 0 and bottom 256 a row is 2 pixels: y 56 gives 100, and y 0 would give 128 and becomes
    // 127.
    return juce::jlimit (0.0f, 127.0f, (bottom - (float) y) / ((bottom - top) / 128.0f));
}

bool CGraphicLane::IsDataTypeItem (const CScoreItem* item) const
{
    const int type = Info().m_dataType;
    if (type == 1)
    {
        // A controller can be written in several ways: as a plain controller item, an expression,
        // a symbol or a dynamic. A lane for controller 11 therefore takes an expression whose
        // GetCtrlNum is 12 and a symbol whose GetCtrlNum is 11. A mute item is ruled out before
        // that number is compared.
        const int c = Info().m_controller;
        if (item->IsControllerNum (c))
            return true;
        if (item->IsMute())
            return false;
        // an expression stores controller c as c + 1 (a symbol too, which answers it as c)
        const int n = static_cast<const CBarItem*> (item)->GetCtrlNum();
        return (item->IsExpression() && n == c + 1) || ((item->IsSymbol() || item->IsDynamic()) && n == c);
    }
    switch (type)
    {
        case 2: return item->IsPitchBend();
        case 3: return item->IsPatchChange();
        case 4: return item->IsTempo();
        case 5: return item->IsAfterTouch();
        case 6: return item->IsChannelPressure();
        // Data type 0, the velocity lane, lands here too: velocities belong to the note heads, so
        // no item of its own matches.
        default: return false;
    }
}

bool CGraphicLane::IsControllerTypeItem (const CScoreItem* item) const
{
    const int type = Info().m_dataType;
    // These are the types whose height comes from GetCtrlValue. Pitch bend (2) and tempo (4) are
    // left out because ItemValueToY gives them scales of their own.
    return (type == 1 || type == 3 || type == 5 || type == 6) && IsDataTypeItem (item);
}

int CGraphicLane::ItemValueToY (const CScoreItem* item)
{
    const int e = (int) GetBottomY();
    const int h = e - (int) GetTopY();
    const CGraphicInfo& info = Info();
    const auto* bi = static_cast<const CBarItem*> (item);
    // The inverse of ValueAtY: in a lane 128 pixels high, a value of 100 lies 100 pixels above the
    // bottom.
    if (IsControllerTypeItem (item))
        return e - (int) ((float) h / 128.0f * (float) bi->GetCtrlValue());
    if (info.m_dataType == 2 && item->IsPitchBend())
    {
        // A bend is signed, so zero sits at half height and 8192 steps fill each half. With e =
        // 200 and h = 200, a bend of 0 gives y 100, 4096 gives 50, -4096 gives 150 and -8192 gives
        // 200, the bottom.
        const int hh = h / 2, v = bi->GetValue();
        return v < 0 ? e + (-(hh * v)) / 8192 - hh : e - hh - hh * v / 8192;
    }
    if (info.m_dataType == 4 && item->IsTempo())
    {
        // a range of no width puts every tempo at the bottom
        const float range = (float) (info.m_tempoMax - info.m_tempoMin);
        if (range <= 0.0f || h <= 0)
            return e;
        // Tempo items hold hundredths, so 12000 is 120. With a range of 40 to 240 in a lane 200
        // pixels high, that lies 80 pixels above the bottom.
        return e - (int) (((float) bi->GetValue() / 100.0f - (float) info.m_tempoMin) * ((float) h / range));
    }
    // Reached when the item is not of the lane's type. ForEachItemInRange tests IsDataTypeItem
    // first, so a 0 from here is not taken for a real height there.
    return 0;
}

namespace
{
// y at x on the line through two points (a vertical or one-point line gives a's y).
int LaneYOnLine (juce::Point<int> a, juce::Point<int> b, int x)
{
    // Two points with the same x would divide by zero below.
    if (b.x == a.x)
        return a.y;
    // The product is formed in 64 bits so that long strokes cannot overflow it. From (10, 100) to
    // (30, 60), x 15 gives 100 - 40 * 5 / 20 = 90.
    return a.y + (int) ((int64_t) (b.y - a.y) * (x - a.x) / (b.x - a.x));
}
} // namespace

// Tells whether the band or stroke covers x and, if so, which lane value it has there. value works
// both ways: for a rubber band it must come in holding the item's y, and on success it goes out as
// a lane value. On a false return it is left as it was. The tests run from the band to the
// freehand path, the random shape and last the line through the points, so the Option key picks
// the path ahead of the random shape.
bool CGraphicLane::ValueAlongStroke (int x, int& value)
{
    constexpr int kClickReach = 3; // pixels either side of a velocity bar's foot
    const CGraphicInfo& info = Info();
    const bool shift = gFlags[kFlagShift] != 0, option = gFlags[kFlagOption] != 0;
    int y = 0;
    if (info.m_toolMode == 2 || (info.m_toolMode == 0 && ! m_bDrawMode))
    {
        const auto& r = m_rubberRect;
        // Here value is still the y the caller put in, and all four edges of the band count as
        // inside.
        if (x < r.getX() || x > r.getRight() || value < r.getY() || value > r.getBottom())
            return false;
        y = value;
    }
    else if (info.m_lineShape == 2 || option)
    {
        const float length = m_shapePath.getLength();
        bool found = false;
        // The path is sampled at steps of one pixel of its length, and the first sample whose
        // whole-number x matches wins. A curve that doubles back over the same x therefore uses
        // its earlier pass.
        for (float d = 0.0f; d < length && ! found; d += 1.0f)
        {
            const auto p = m_shapePath.getPointAlongPath (d);
            if ((int) p.x == x)
            {
                y = (int) p.y;
                found = true;
            }
        }
        if (! found)
            return false;
    }
    else if (info.m_lineShape == 3)
    {
        const auto& r = m_rubberRect;
        if (x < r.getX() || x > r.getRight())
            return false;
        // Each call draws a new random height inside the band: top 100 and height 40 give 100 to
        // 139. nextInt needs a range above zero, so a flat band uses its top edge.
        y = r.getHeight() > 0 ? r.getY() + juce::Random::getSystemRandom().nextInt (r.getHeight()) : r.getY();
    }
    else if (info.m_lineShape <= 1 || shift)
    {
        if (m_points.empty())
            return false;
        // a click (a stroke of a pixel or two) takes the velocity bar it lands on, as wide as drawn
        if (const auto& a = m_points.front(), & b = m_points.back(); info.m_dataType == 0 && std::abs (b.x - a.x) <= 2)
        {
            // A stroke from x 50 to 52 reaches heads from 47 to 55, as either end of it may be the
            // near one. The heads then take the height of the last point, where the pointer was
            // released.
            if (std::abs (x - a.x) > kClickReach && std::abs (x - b.x) > kClickReach)
                return false;
            value = (int) ValueAtY (b.y);
            return true;
        }
        // The points are expected in rising x, with the leftmost at the front. An x outside them
        // lies off the stroke and is refused.
        if (x < m_points.front().x || x > m_points.back().x)
            return false;
        // A straight line uses the first and last points and ignores whatever was recorded between
        // them.
        if (info.m_lineShape == 1 || shift)
            y = LaneYOnLine (m_points.front(), m_points.back(), x);
        else
        {
            const juce::Point<int>* left = nullptr;
            const juce::Point<int>* right = nullptr;
            // left ends up as the last point at or before x, right as the first at or after it.
            // When x falls on a point both have the same x, and LaneYOnLine returns left's y
            // without dividing.
            for (const auto& p : m_points)
            {
                if (p.x <= x)
                    left = &p;
                if (p.x >= x && right == nullptr)
                    right = &p;
            }
            if (left == nullptr || right == nullptr)
                return false;
            y = LaneYOnLine (*left, *right, x);
        }
    }
    else
        return false;
    value = (int) ValueAtY (y);
    return true;
}

void CGraphicLane::DrawTempoCurve (juce::Graphics& g)
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    const CGraphicInfo& info = Info();
    const float top = GetTopY(), bottom = GetBottomY();
    const float range = (float) (info.m_tempoMax - info.m_tempoMin);
    // A tempo range without width gives scale 0, which puts the curve flat on the bottom, as
    // ItemValueToY does with the marks.
    const float scale = range > 0.0f ? (float) ((int) bottom - (int) top) / range : 0.0f;
    const auto clip = g.getClipBounds();
    std::vector<juce::Point<float>> points;
    float endX = 0.0f;
    WalkBars ([&]
    {
        if ((float) m_x > (float) clip.getRight())
            return false;
        endX = (float) m_x + m_barWidth;
        if (endX < (float) clip.getX())
            return true;
        // The curve has one point per visible measure, taken from the measure's own m_tempo. Tempo
        // changes inside a measure show as marks and do not bend the curve.
        points.push_back ({ (float) m_x, bottom - (float) (int) (((float) m_bar->m_tempo / 100.0f - (float) info.m_tempoMin) * scale) });
        // Two rounds over the tempo marks, unselected first, so that the selected ones lie on top.
        // They are drawn during the walk, which puts the translucent curve over them.
        for (int selected = 0; selected < 2; ++selected)
            for (CScoreItem* it = nullptr; m_bar->GetNextItem (it, TEMPO_OBJ);)
                if (it->IsSelected() == (selected == 1))
                    DrawItem (g, static_cast<CBarItem*> (it), 0);
        return true;
    });
    if (points.empty())
        return;
    std::sort (points.begin(), points.end(), [] (auto a, auto b) { return a.x < b.x; });
    juce::Path path;
    path.startNewSubPath (points.front().x, bottom);
    path.lineTo (points.front());
    for (size_t i = 1; i < points.size(); ++i)
    {
        // The tempo holds until the next measure, so the line runs level first and then jumps.
        // Points (2, 80) and (102, 60) are joined by way of (102, 80).
        path.lineTo (points[i].x, points[i - 1].y);
        path.lineTo (points[i]);
    }
    path.lineTo (endX, points.back().y + 0.5f);
    path.lineTo (endX, bottom);
    path.closeSubPath();
    const auto colour = juce::Colour (0xff4682b4).darker (0.5f);
    g.setColour (colour.withAlpha (0.25f));
    g.fillPath (path);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

int CGraphicLane::IntValueAtY (int y, int* staff)
{
    if (staff != nullptr)
        *staff = 0;
    // The fraction is cut off, not rounded: 99.8 becomes 99. The staff pointer may be null.
    return (int) ValueAtY (y);
}

juce::String CGraphicLane::GetValueLabel (int y) { return NoteName (IntValueAtY (y, nullptr)); }

// ---- hit test

void CGraphicLane::SetDragKind (int px, int x, int w, bool diamonds)
{
    // Splits a note bar into thirds for start, pitch and end. A bar 30 pixels wide at x 100 moves
    // the start up to 110, the pitch up to 119 and the end from 120. A bar of 4 pixels has no
    // middle: 101 is the start and 102 already the end. Diamonds have no length to pull, so they
    // get the pitch drag. The flags are just set here, and HitTest clears them beforehand.
    if (diamonds)
        m_bDragPitch = true;
    else if (px <= x + (w >= 6 ? w / 3 : 1))
        m_bMoveStart = true;
    else if (px < x + 2 * w / 3)
        m_bDragPitch = true;
    else
        m_bMoveEnd = true;
}

CBarItem* CGraphicLane::HitTest (juce::Point<int> p)
{
    // Cleared before the walk, or the cursor shape and the next drag would follow the grip of an
    // earlier hit.
    m_bMoveStart = m_bMoveEnd = m_bDragPitch = m_bDragVelocity = false;
    CBarItem* found = nullptr;
    const float px = (float) p.x;
    const int firstBar = LinearBarAtX (px);
    CSelect* sel = gActiveScore != nullptr ? gActiveScore->GetSelection() : nullptr;
    const bool twice = sel != nullptr && sel->m_numNotes + sel->m_numRawNotes > 0 && Info().m_dataType == 0;
    WalkBars ([&]
    {
        // only the measure under the point can hold a head there (a data lane's hairpin
        // points reach into later measures)
        if (m_barIndex < firstBar && ! IsDataLane())
            return true;
        // Measures come from left to right, so once one starts beyond the point nothing later can
        // begin under it.
        if ((float) m_x > px)
            return false;
        // tempo marks live in the measure's own list
        if (Info().m_dataType == 4)
            for (CScoreItem* it = nullptr; found == nullptr && m_bar->GetNextItem (it, TEMPO_OBJ);)
                if (auto* item = static_cast<CBarItem*> (it); ! item->IsDeleted() && HitTestItem (p, item, false))
                    found = item;
        // In the note lane with notes selected, the items are tried twice, the first time with the
        // last argument of HitTestItem true. A hit in that round ends the search, so it wins over
        // whatever the second round would have met. The break leaves just the inner loop, and the
        // test on found stops the outer one.
        for (int pass = twice ? 0 : 1; pass < 2 && found == nullptr; ++pass)
            for (CScoreItem* it = nullptr; m_trkBar->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->IsDeleted() || ! PassesFilter (item))
                    continue;
                if (HitTestItem (p, item, pass == 0))
                {
                    found = item;
                    break;
                }
            }
        if (found != nullptr)
        {
            m_hitTrkBar = m_trkBar;
            // The bar becomes the one that owns the item, which in a data lane can lie before the
            // measure under the pointer. mouseDown relies on this when it places the cursor, so
            // HitTest has to run after UpdateLanePos.
            gLanePos.bar = m_barIndex;
            return false;
        }
        return true;
    });
    return found;
}

// ---- range operations

void CGraphicLane::SelectRange (int x1, int x2)
{
    // A click without a drag arrives with both ends equal and leaves the selection as the press
    // made it.
    if (x1 == x2)
        return;
    ForEachItemInRange (0, x1, x2, nullptr);
    if (gMainView != nullptr)
        gDocManager.Repaint (false);
}

void CGraphicLane::EraseRange (int x1, int x2)
{
    CScoreTask* task = BeginLinearTask ("Erase Note");
    // There is no test for equal ends here: the erase band starts out 1 pixel wide in PressAt, so
    // a single click erases what it touches. The task is updated once, after the whole range has
    // been done.
    ForEachItemInRange (4, x1, x2, task);
    if (task != nullptr)
        task->Update();
}

// One walk serves six modes: 0 selects and 4 erases notes and expressions under the rubber band, 1
// selects heads by their velocity point, 2 sets velocities along the stroke, 3 selects data items
// and 5 marks them deleted. x1 and x2 merely limit which measures are visited; the items
// themselves are tested against m_rubberRect or the stroke. The selecting modes can run with a
// null task.
void CGraphicLane::ForEachItemInRange (int mode, int x1, int x2, CScoreTask* task)
{
    if (mode < 0 || mode > 5)
        return;
    // the data-item action: a data item of the lane's type under the band or the stroke is
    // selected (3) or marked deleted for the values drawn in its place (5)
    const auto dataItem = [&] (CScoreItem* item, int x, bool onBar)
    {
        if ((mode != 3 && mode != 5) || ! IsDataTypeItem (item))
            return;
        // Saved before the item is flagged. Items of the measure itself, the tempo marks, are
        // covered by the SaveBar call made ahead of their loop.
        if (mode == 5 && task != nullptr && ! onBar)
            task->SaveTrkBar (m_trkBar);
        // ValueAlongStroke expects the item's y to come in through value when a band is in use,
        // hence the conversion first.
        int value = ItemValueToY (item);
        if (! ValueAlongStroke (x, value))
            return;
        // The item is flagged and stays in its list, so the loop that is stepping through the list
        // can go on from it.
        if (mode == 5)
            static_cast<CBarItem*> (item)->m_flags |= CBarItem::kDeleted;
        else if (onBar)
            m_select->AddBarItem (item, 0, m_bar);
        else
            m_select->AddItem (item, 0, m_trkBar, nullptr);
    };
    const auto meets = [] (juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        // An empty rectangle meets nothing. That covers the band of a press that was not dragged
        // as well as the empty rectangle given to deleted expressions below.
        return a.getWidth() > 0 && a.getHeight() > 0 && b.getWidth() > 0 && b.getHeight() > 0 && a.intersects (b);
    };
    WalkBars ([&]
    {
        if ((float) m_x > (float) x2)
            return false;
        if ((float) x1 > (float) m_x + m_barWidth)
            return true;
        bool erased = false;
        if (mode == 3 || mode == 5)
        {
            if (Info().m_dataType == 4)
            {
                if (mode == 5 && task != nullptr)
                    task->SaveBar (m_barIndex);
                for (CScoreItem* it = nullptr; m_bar->GetNextItem (it, TEMPO_OBJ);)
                    if (! static_cast<CBarItem*> (it)->IsDeleted())
                        dataItem (it, (int) ClockX (it->GetClock()), true);
            }
            for (CScoreItem* it = nullptr; m_trkBar->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (! item->IsDeleted() && ! item->IsAnyNote() && PassesFilter (item))
                    dataItem (item, (int) ClockX (item->GetClock()), false);
            }
            // The data modes end here for this measure, so they cannot touch a note.
            return true;
        }
        // the expressions the lane shows: selected (0) or erased (4) under the band
        if (mode == 0 || mode == 4)
            for (CScoreItem* it = nullptr; m_trkBar->GetNextItem (it, EXPRESSION_OBJ);)
            {
                auto* item = static_cast<CBarItem*> (it);
                const juce::Rectangle<int> r = item->IsDeleted() ? juce::Rectangle<int>() : GetItemRect (item);
                if (! meets (r, m_rubberRect))
                    continue;
                if (mode == 0)
                {
                    m_select->AddItem (item, 0, m_trkBar, nullptr);
                    item->Select();
                }
                else
                {
                    if (task != nullptr)
                        task->SaveTrkBar (m_trkBar);
                    item->Delete (nullptr);
                    erased = true;
                }
                repaint (r);
            }
        for (CScoreItem* it = nullptr; m_trkBar->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            if (note->IsDeleted() || ! PassesFilter (note))
                continue;
            // Heads are taken from the last to the first, so that deleting one leaves the indices
            // still to come unchanged.
            for (int i = note->GetNumParts() - 1; i >= 0; --i)
            {
                CHead* h = note->GetHead (i);
                const int x = (int) ClockX (note->GetHeadClock (i));
                if (mode == 1)
                {
                    const int bottom = (int) GetBottomY(), top = (int) GetTopY();
                    // The height of the head's velocity in the lane: with bottom 256 and top 0,
                    // velocity 100 gives y 200. Unlike the band test in ValueAlongStroke, the
                    // right and bottom edges do not count as inside here.
                    const int vy = bottom - h->onVelocity * (bottom - top) / 128;
                    const auto& band = m_rubberRect;
                    if (x >= band.getX() && x < band.getRight() && vy >= band.getY() && vy < band.getBottom())
                    {
                        m_select->AddItem (note, i, m_trkBar, nullptr);
                        note->Select();
                        h->SetSelected (true);
                    }
                    continue;
                }
                if (mode == 2)
                {
                    int value = 0;
                    if (ValueAlongStroke (x, value))
                    {
                        if (task != nullptr)
                            task->SaveTrkBar (m_trkBar);
                        // Kept at 1 or more because a MIDI note-on with velocity 0 means note-off,
                        // so a stroke along the bottom would silence the note.
                        h->onVelocity = (uint8_t) juce::jlimit (1, 127, value);
                        ++m_headsSet;
                    }
                    continue;
                }
                const int w = (int) ((float) h->clocks * m_pixelsPerClock);
                // The target is at least 4 pixels wide, so that very short notes can still be
                // caught by the band.
                const juce::Rectangle<int> r (x, (int) GetHeadY (*h), std::max (w, 4), GetUnitHeight());
                if (! meets (r, m_rubberRect))
                    continue;
                if (mode == 0)
                {
                    m_select->AddItem (note, i, m_trkBar, nullptr);
                    note->Select();
                    note->GetHead (i)->SetSelected (true);
                }
                else
                {
                    if (task != nullptr)
                        task->SaveTrkBar (m_trkBar);
                    note->DeletePart (m_trkBar, i);
                    erased = true;
                }
                repaint (r);
            }
        }
        // Packing waits until both loops over this measure are done, since they step through the
        // very records it works on. Measures where nothing was erased are left alone.
        if (mode == 4 && erased)
            m_trkBar->PackItems();
        return true;
    });
}

// ---- audition

void CGraphicLane::PlayHeads (CRawNote* note, bool on, bool withOff)
{
    if (note == nullptr || gActiveScore == nullptr)
        return;
    CTrack* track = gActiveScore->GetTrack (gActiveScore->GetCursor().m_track);
    if (track == nullptr)
        return;
    // Plays or stops the selected heads of the chord on the cursor's track. Off is sent as
    // velocity 0 with the head's present pitch, so a caller has to silence a note before it
    // changes that pitch. withOff matters just together with on.
    for (int i = 0; i < note->GetNumParts(); ++i)
        if (const CHead* h = note->GetHead (i); h->IsSelected())
            CTrackDevice::PlayNote (*track, h->pitch, on ? h->onVelocity : 0, note->GetVoice(), on && withOff);
}

// Sounds the notes under a scrubbing pointer by comparing where it was with where it is. kNoX
// stands for no position: the press passes it as oldX, so notes can only start, and the release as
// newX, so they can only stop.
void CGraphicLane::Audition (int oldX, int newX)
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    const auto absClock = [] (int x)
    {
        const TLanePos pos = LinearXToPosition (x);
        return gActiveScore->GetBar (pos.bar)->m_scoreTime + pos.clock;
    };
    const bool hasOld = oldX != kNoX, hasNew = newX != kNoX;
    const int oldClock = hasOld ? absClock (oldX) : -1, newClock = hasNew ? absClock (newX) : -1;
    // only heads near the visible part take part
    int lo = 0, hi = std::numeric_limits<int>::max();
    if (auto* vp = &m_container->m_viewPort; vp->getViewWidth() > 0)
    {
        const int left = vp->getViewPositionX();
        // The window reaches 3840 clocks beyond the visible part on either side, counted from the
        // start of its first measure and the end of its last. A head must lie inside it as a whole
        // to take part.
        lo = std::max (0, gActiveScore->GetBar (LinearXToPosition (left).bar)->m_scoreTime - 3840);
        const TLanePos r = LinearXToPosition (left + vp->getViewWidth());
        hi = gActiveScore->GetBar (r.bar)->m_scoreTime + gActiveScore->GetBar (r.bar)->m_actualClocks + 3840;
    }
    CTrack* track = gActiveScore->GetTrack (gActiveScore->GetCursor().m_track);
    if (track == nullptr)
        return;
    WalkBars ([&]
    {
        const int barStart = m_bar->m_scoreTime;
        if (barStart > hi)
            return false;
        for (CScoreItem* it = nullptr; m_trkBar->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            if (! gActiveScore->IsItemActive (note))
                continue;
            for (int i = 0; i < note->GetNumParts(); ++i)
            {
                const CHead* h = note->GetHead (i);
                // A head tied from an earlier one is part of that head's length, added up below.
                // Handling it again would strike the note anew in the middle of the tie.
                if (h->Has (CHead::kTieIn))
                    continue;
                const int start = barStart + note->GetHeadClock (i);
                int length = h->clocks;
                if (h->Has (CHead::kTieOut))
                {
                    // the tie chain sounds as one
                    CTrkBar* tb = m_trkBar;
                    const CRawNote* cur = note;
                    int part = i, guard = 0;
                    // Follows the ties from chord to chord, also into later measures, and adds up
                    // the lengths. The guard ends the loop after at most 999 steps, should the
                    // links run in a circle.
                    while (cur != nullptr && cur->GetHead (part) != nullptr && cur->GetHead (part)->Has (CHead::kTieOut) && ++guard < 1000)
                    {
                        CTrkBar* where = tb;
                        const CRawNote* next = tb->GetTiedNoteAfter (cur, &part, &where);
                        if (next == nullptr || next->GetHead (part) == nullptr)
                            break;
                        tb = where;
                        length += next->GetHead (part)->clocks;
                        cur = next;
                    }
                }
                // Very short notes count as 60 clocks long, so that the pointer can land on them.
                const int end = start + std::max (length, 60);
                if (start < lo || end > hi)
                    continue;
                const bool inNew = hasNew && newClock >= start && newClock < end;
                const bool inOld = hasOld && oldClock >= start && oldClock < end;
                // The end of a note is not part of it. When the pointer moves from clock 900 to
                // 960, a note from 0 to 960 stops and one starting at 960 begins. A note that
                // holds both positions gets no message and simply sounds on.
                if (inNew && ! inOld)
                    CTrackDevice::PlayNote (*track, h->pitch, h->onVelocity, note->GetVoice(), false);
                else if (inOld && ! inNew)
                    CTrackDevice::PlayNote (*track, h->pitch, 0, note->GetVoice(), false);
            }
        }
        return true;
    });
}

void CGraphicLane::ShowPosition (juce::Point<int> p)
{
    // Left of the 2 pixel margin there is no time, so the last one shown stays, while the note
    // text below still follows y.
    if (p.x >= 2)
    {
        const TLanePos pos = LinearXToPosition (p.x);
        gLanePos.bar = pos.bar;
        gLanePos.beat = pos.beat;
        gLanePos.tick = pos.tick;
        gLanePos.clock = pos.clock;
        // Measure and beat are counted from 0 inside and shown from 1: bar 0, beat 0, tick 5 reads
        // 1:1:005.
        Info().SetTimeText (juce::String::formatted ("%d:%d:%03d", pos.bar + 1, pos.beat + 1, pos.tick));
    }
    Info().SetNoteText (GetValueLabel (p.y));
}

void CGraphicLane::ShowPlayPosition (int bar, int clock)
{
    // A negative bar takes the line away, and so do the open mixer and a lane that is not on
    // screen.
    if (bar < 0 || gFlags[kFlagMixerShown] != 0 || ! isShowing())
    {
        removeChildComponent (&m_playLine);
        return;
    }
    m_playLine.Place (*this, bar, clock);
}

// ---- mouse

void CGraphicLane::mouseMove (const juce::MouseEvent& e)
{
    if (InputRefused())
        return;
    const int tool = Info().m_toolMode;
    m_bDrawMode = tool == 0 && e.mods.isShiftDown();
    ShowPosition (e.getPosition());
    // The position is set before HitTest, which replaces the bar with that of the item it finds.
    UpdateLanePos (e.getPosition(), true);
    CBarItem* hit = HitTest (e.getPosition());
    // The flags left by HitTest choose the cursor: a grip at either end shows the resize arrows,
    // other hits the hand. The erase tool (2) keeps the normal cursor even over an item.
    if (hit != nullptr && tool != 2)
        setMouseCursor (m_bMoveStart || m_bMoveEnd ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor);
    else if ((hit == nullptr && tool == 1) || m_bDrawMode)
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void CGraphicLane::ResetDrag()
{
    // The pointer is dropped without a delete. In BaseMouseUp this is right because EndNoteDrag
    // has by then given the task to the score or deleted it.
    m_task = nullptr;
    m_hitItem = nullptr;
    m_bRubberBand = m_bMoveStart = m_bMoveEnd = m_bDragPitch = m_bDragVelocity = false;
    m_points.clear();
    m_shapePath.clear();
    m_rubberRect = {};
}

void CGraphicLane::mouseDown (const juce::MouseEvent& e)
{
    if (gTouchTracker.MouseDown (e, &m_container->m_viewPort) || InputRefused())
        return;
    // The modifiers go into gFlags first, since PressAt and the drag steps read them from there
    // and not from the event.
    SaveModifierKeys (e.mods);
    const auto p = e.getPosition();
    UpdateLanePos (p, true);
    if (e.mods.isPopupMenu())
    {
        Info().ShowLaneMenu (gActiveScore->GetCursor().m_track, gLanePos.bar);
        return;
    }
    // A release that was refused, for instance because playback had started, leaves its task
    // behind. It is deleted here before a new drag can take its place.
    delete m_task;
    m_task = nullptr;
    m_hitNote = nullptr;
    m_hitItem = nullptr;
    m_bSymbolDragged = false;
    m_dragBar = -1;
    m_bMoveStart = m_bMoveEnd = m_bDragPitch = m_bDragVelocity = m_bRubberBand = false;
    m_bFirstDragStep = true;
    m_hitPart = -1;
    m_startPos = m_lastPos = p;
    m_pressY = p.y;
    m_shapePath.clear();
    CBar* bar = gActiveScore->GetBar (gLanePos.bar);
    // An absolute score time, already snapped to the grid. DragNoteTime measures its first step
    // from it. It is taken before HitTest can change gLanePos.bar.
    m_pressClock = bar->m_scoreTime + Info().SnapClock (gLanePos.clock);

    const int tool = Info().m_toolMode;
    // The audition tool plays and nothing else: it returns before the selection, the cursor or a
    // task is touched.
    if (tool == 6)
    {
        m_lastPos = { std::max (0, p.x), p.y };
        Audition (kNoX, m_lastPos.x);
        repaint();
        return;
    }
    m_bDrawMode = tool == 0 && Info().m_dataType == 0 && e.mods.isShiftDown();
    CBarItem* hit = HitTest (m_startPos);
    CSelect* sel = gActiveScore->GetSelection();
    // Ctrl+Alt is Control here, not Command
    const bool command = gFlags[kFlagCommand] != 0, shift = e.mods.isShiftDown();
    if (hit != nullptr)
    {
        // Keeps the state from before this press. PressAt needs it so as not to select again a
        // head that the Command key has just taken out of the selection.
        m_bHitWasSelected = hit->IsPartSelected (m_hitPart);
        if (command && m_bHitWasSelected)
            sel->RemoveItem (hit, m_hitPart, m_hitTrkBar, nullptr);
        else if (! command && ! m_bHitWasSelected && ! shift)
        {
            if (! sel->IsEmpty() && gMainView != nullptr)
                gMainView->RepaintTrackData();
            sel->DeselectAll (gArtist);
            m_points.clear();
        }
    }
    else if (! shift && ! command)
    {
        sel->DeselectAll (gArtist);
        m_points.clear();
    }
    gLanePos.clock = Info().SnapClock (gLanePos.clock);
    gActiveScore->SetCurrentClock (gLanePos.bar, gLanePos.clock);
    m_pressTrkBar = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, gLanePos.bar);
    m_bInserted = m_bChanged = false;
    PressAt (p, hit);
    // A double click on empty space selects the whole measure. It comes after PressAt, which has
    // already started a band or a stroke for the same press.
    if (e.getNumberOfClicks() >= 2 && hit == nullptr)
        sel->SelectTrkBar (gActiveScore->GetCursor().m_track, gLanePos.staff, gLanePos.bar);
    repaint();
}

void CGraphicLane::PressAt (juce::Point<int> p, CBarItem* hit)
{
    const int tool = Info().m_toolMode;
    CSelect* sel = gActiveScore->GetSelection();
    if (tool == 2)
    {
        // The erase tool opens a band even on top of an item. Its size of 1 by 1 is enough for
        // BaseMouseUp to use it, so a click erases without a drag.
        m_rubberRect = { p.x, p.y, 1, 1 };
        m_bRubberBand = true;
    }
    else if (hit != nullptr)
    {
        if (! (gFlags[kFlagCommand] != 0 && m_bHitWasSelected))
            sel->AddItem (hit, m_hitPart, m_hitTrkBar, nullptr);
        if (hit->IsAnyNote())
        {
            auto* note = static_cast<CRawNote*> (hit);
            if (gFlags[kFlagShift] != 0 && gFlags[kFlagCommand] != 0)
                m_bDragVelocity = true;
            const char* name = m_bDragPitch ? "Drag Note Pitch"
                             : m_bDragVelocity ? "Drag Note Velocity"
                             : m_bMoveStart || m_bMoveEnd ? "Drag Note Time" : nullptr;
            if (name != nullptr)
            {
                auto* task = new CNotateTask();
                task->BeginCruise (gActiveScore, name, -1, 0);
                task->SetAutoDeselect (false);
                m_task = task;
                // Saved before the drag changes a head, for a tied note may reach into measures
                // other than the one pressed.
                task->SaveTiedBars();
                if (gFlags[kFlagCommand] != 0 && m_hitTrkBar != nullptr)
                    task->SaveTrkBar (m_hitTrkBar);
                m_hitNote = note;
                task->m_bUpdateLinear = true;
                // The heads sound without a timed end. They are silenced by the next step in
                // DragNotePitch or DragVelocity, by DragNote when it turns to a time drag, or by
                // BaseMouseUp.
                if (m_bDragPitch || m_bDragVelocity)
                    PlayHeads (note, true, false);
            }
        }
        else
        {
            // Other items get no task at the press. A set m_hitItem without a task is what sends
            // the release to EndItemDrag.
            m_hitItem = hit;
            hit->SetSelected (true);
            if (m_hitTrkBar != nullptr)
                m_hitTrkBar->MarkSelected();
        }
    }
    else if (! m_bDrawMode && tool == 0)
    {
        // This band starts empty, unlike that of the erase tool, so a click in empty space selects
        // nothing.
        m_rubberRect = { p.x, p.y, 0, 0 };
        m_bRubberBand = true;
    }
    else
    {
        // The first point of a drawn stroke. It is enough for a click to set the velocity it lands
        // on.
        m_points.push_back (p);
        m_lastPos = p;
    }
    repaint();
    if (gMainView != nullptr)
        gMainView->RepaintTrackData();
    RevealLanePos();
}

void CGraphicLane::RevealLanePos()
{
    if (gActiveScore != nullptr)
        gActiveScore->RevealBar (gActiveScore->GetCursor().m_track, gLanePos.bar);
}

void CGraphicLane::mouseDrag (const juce::MouseEvent& e)
{
    if (InputRefused() || gTouchTracker.MouseDrag (e, &m_container->m_viewPort))
        return;
    const auto p = e.getPosition();
    // Once set, this stays set, so a drag that comes back to its starting point still counts as a
    // change in EndNoteDrag.
    m_bChanged = m_bChanged || p != m_startPos;
    m_container->m_viewPort.autoScroll (e.getEventRelativeTo (&m_container->m_viewPort).x,
                                        e.getEventRelativeTo (&m_container->m_viewPort).y, 3, 50);
    // the piano roll scrolls its rows too (the graphic viewport takes the time axis)
    if (auto& piano = m_container->m_graphicData.m_pianoViewport; this == &m_container->m_graphicData.m_pianoLane && piano.isVisible())
        piano.autoScroll (piano.getWidth() / 2, e.getEventRelativeTo (&piano).y, 3, 50);
    // a pointer held still past the edge keeps the drag, and so the scrolling, going
    beginDragAutoRepeat (100);
    UpdateLanePos (p, false);
    ShowPosition (p);
    if (Info().m_toolMode == 6)
    {
        Audition (m_lastPos.x, std::max (0, p.x));
        m_lastPos = p;
        repaint();
        return;
    }
    // The order decides between flags that can be set together: velocity goes ahead of pitch. A
    // hit note with neither flag is being moved or stretched in time. What is left over goes to
    // DragOther.
    if (m_bRubberBand)
        DragRubberBand (e);
    else if (m_bDragVelocity)
        DragVelocity (e);
    else if (m_bDragPitch)
        DragNote (e);
    else if (m_hitNote != nullptr)
    {
        DragNote (e);
        RevealLanePos();
    }
    else
        DragOther (e);
    repaint();
    if (gMainView != nullptr)
        gMainView->RepaintTrackData();
}

void CGraphicLane::DragRubberBand (const juce::MouseEvent& e)
{
    if (! m_bRubberBand)
        return;
    // The corners are sorted, so the band may be pulled any way: from (80, 50) to (30, 90) it
    // covers x 30 to 80 and y 50 to 90.
    m_rubberRect = juce::Rectangle<int>::leftTopRightBottom (std::min (m_startPos.x, e.x), std::min (m_startPos.y, e.y),
                                                            std::max (m_startPos.x, e.x), std::max (m_startPos.y, e.y));
    repaint();
}

namespace
{
// The copies of a Control-drag's first step, every selected head in the selection's measures
// of every track: a horizontal drag duplicates each chord in place, the first record keeping
// only its selected heads (they move on as the copy) and the second all of them, deselected;
// a vertical one gives each selected head an unselected twin without ties in its own chord.
// False when a chord cannot grow.
bool CopySelectedHeadsForDrag (CScore& score, CScoreTask* task, bool horizontal)
{
    CSelect* sel = score.GetSelection();
    int first = 0, last = -1;
    if (sel == nullptr || ! sel->GetBarRange (first, last))
        return true;
    for (int t = 0; t < score.GetNumTracks(); ++t)
        for (int b = std::max (0, first); b <= last && b < score.GetNumBars(); ++b)
        {
            CTrkBar* tb = score.GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            if (task != nullptr)
                task->SaveTrkBar (t, b);
            for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
            {
                auto* note = static_cast<CRawNote*> (it);
                // The heads are copied by value, because the chord they come from may be moved
                // when parts are added to it.
                std::vector<CHead> twins;
                for (int i = 0; i < note->GetNumParts(); ++i)
                    if (note->GetHead (i)->IsSelected())
                        twins.push_back (*note->GetHead (i));
                if (twins.empty())
                    continue;
                if (horizontal)
                {
                    auto* moving = static_cast<CRawNote*> (tb->DuplicateItem (note));
                    // The second record follows the first directly, so its address is the first
                    // one's plus its length. This is worked out before heads are taken from the
                    // first.
                    auto* staying = reinterpret_cast<CRawNote*> (moving->Bytes() + moving->GetLength());
                    staying->DeSelect();
                    // the base removal: the chord that stays keeps the heads' slurs and ties
                    for (int i = moving->GetNumParts() - 1; i >= 0; --i)
                        if (! moving->GetHead (i)->IsSelected())
                            moving->DeletePart (tb, i);
                    // The loop goes on behind the record that stays, or it would meet the pair
                    // again.
                    it = staying;
                    continue;
                }
                for (CHead& h : twins)
                {
                    // The twins stay behind unselected while the selected originals follow the
                    // pointer. Ties are cleared because the partner heads are tied to the
                    // originals.
                    h.SetSelected (false);
                    h.Set (CHead::kTieIn, false);
                    h.Set (CHead::kTieOut, false);
                }
                CRawNote* grown = tb->AddNoteParts (note, twins.data(), (int) twins.size());
                // The copy stops here, and chords already handled keep their twins. DragNote then
                // drops the hit note, so the drag moves nothing further.
                if (grown == nullptr)
                    return false;
                it = grown;
            }
        }
    return true;
}
} // namespace

void CGraphicLane::DragNote (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    const int dx = e.x - m_startPos.x, dy = e.y - m_startPos.y;
    if (m_bFirstDragStep)
    {
        if (m_hitNote == nullptr)
            return;
        m_bFirstDragStep = false;
        if (gFlags[kFlagControl] != 0)
        {
            // Copying can move the records and leave m_hitNote pointing at the wrong place, so
            // clock and slot are kept to find the chord again.
            const int clock = m_hitNote->GetClock(), slot = m_hitNote->GetSlot();
            CSelect* sel = gActiveScore->GetSelection();
            int first = 0, last = -1;
            const bool ranged = sel != nullptr && sel->GetBarRange (first, last);
            if (! CopySelectedHeadsForDrag (*gActiveScore, m_task, std::abs (dx) > std::abs (dy)))
            {
                m_hitNote = nullptr;
                return;
            }
            // the records moved: the hit note again, in the range's first measure
            m_hitNote = nullptr;
            // The search covers the cursor's track in the first selected measure and wants the
            // same clock and slot on a selected chord, which is the moving copy. If none is found,
            // m_hitNote stays null and the drag does nothing.
            CTrkBar* tb = ranged ? gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, std::max (0, first)) : nullptr;
            if (tb != nullptr)
            {
                for (CScoreItem* it = nullptr; m_hitNote == nullptr && tb->GetNextAnyNote (it);)
                    if (it->GetClock() == clock && static_cast<CRawNote*> (it)->GetSlot() == slot && it->IsSelected())
                        m_hitNote = static_cast<CRawNote*> (it);
            }
            repaint();
        }
        // The first step settles the direction. A note held by its middle and pulled 5 pixels
        // sideways and 2 down turns into a time drag; setting both move flags shifts the whole
        // note and keeps its length.
        if (std::abs (dx) > std::abs (dy) && m_bDragPitch)
        {
            m_bDragPitch = false;
            m_bMoveStart = m_bMoveEnd = true;
            if (m_task != nullptr)
                m_task->SetName ("Drag Note Time");
            PlayHeads (m_hitNote, false, false);
        }
    }
    if (m_hitNote == nullptr)
        return;
    if (m_bDragPitch)
        DragNotePitch (e);
    else
        DragNoteTime (e);
}

void CGraphicLane::DragNoteTime (const juce::MouseEvent& e)
{
    const CGraphicInfo& info = Info();
    const auto snap = [&info] (int c) { return info.SnapClock (c); };
    const int p = gActiveScore->GetBar (gLanePos.bar)->m_scoreTime + snap (gLanePos.clock);
    // The change since the previous step, between two snapped times. It is zero until the pointer
    // reaches another grid position, and m_pressClock then moves along with it.
    const int delta = p - m_pressClock;
    m_pressClock = p;
    if (delta != 0)
        ForSelectedNotes ([&] (CRawNote* note, CTrkBar*)
        {
            for (int i = 0; i < note->GetNumParts(); ++i)
            {
                CHead* h = note->GetHead (i);
                if (! h->IsSelected())
                    continue;
                int offset = h->offsetTime, duration = h->clocks;
                if (m_bMoveStart)
                {
                    offset = snap (offset + delta);
                    // When the start alone moves, the length makes up for it and the end stays
                    // put. A head at offset 0 with 960 clocks, moved by 240, gets offset 240 and
                    // length 720.
                    if (! m_bMoveEnd)
                        duration -= delta;
                }
                else if (m_bMoveEnd && ! h->Has (CHead::kTieOut))
                    duration = snap (duration + delta);
                // Both results are held to what their fields can store, and a length does not drop
                // below 10 clocks. The note's place in the measure is not rewritten here;
                // EndNoteDrag brings the notation in line at the release.
                h->offsetTime = (int16_t) juce::jlimit (-32768, 32767, offset);
                h->clocks = (uint16_t) juce::jlimit (10, 65535, duration);
            }
        });
    m_lastPos = e.getPosition();
}

void CGraphicLane::DragNotePitch (const juce::MouseEvent& e)
{
    const int dy = e.y - m_lastPos.y;
    const int unit = std::max (1, GetUnitHeight());
    // m_lastPos stays where it was on a move smaller than a row, so slow movement adds up until a
    // whole row is reached.
    if (dy == 0 || std::abs (dy) < unit)
        return;
    // Silenced before the pitch changes: the note-off carries the head's present pitch, and sent
    // afterwards it would miss the note that is sounding.
    PlayHeads (m_hitNote, false, false);
    const int direction = dy < 0 ? 1 : -1;
    const int n = std::abs (dy) - unit >= 2 ? std::abs (dy) - unit : 1;
    const bool chromatic = gPrefs.m_bDragChromatic != 0;
    ForSelectedNotes ([&] (CRawNote* note, CTrkBar* tb)
    {
        const TRecordChain chain = ChainOf (*tb);
        if (m_bPercussion)
        {
            int staff = 0;
            const int target = IntValueAtY (e.y, &staff);
            for (int i = 0; i < note->GetNumParts(); ++i)
                if (note->GetHead (i)->IsSelected())
                {
                    // On percussion the pointer picks the target row directly. The distance is
                    // measured from the first selected head of the chord, and the loop ends there,
                    // so the chord is transposed once.
                    note->TransposeBy (chain, target - note->GetHead (i)->pitch, 2, false);
                    break;
                }
        }
        else
            for (int k = 0; k < n; ++k)
                note->TransposeBy (chain, direction, chromatic ? 2 : 1, false);
    });
    PlayHeads (m_hitNote, true, false);
    repaint();
    if (gMainView != nullptr)
        gDocManager.Repaint (false);
    m_lastPos = e.getPosition();
}

void CGraphicLane::DragVelocity (const juce::MouseEvent& e)
{
    if (e.y == m_lastPos.y)
        return;
    PlayHeads (m_hitNote, false, false);
    // One pixel is one velocity step, and up is louder: from y 200 to 190 turns 100 into 110. The
    // limits apply at every step, so heads of 120 and 100 raised by 20 become 127 and 120, and
    // lowered by 20 again they end at 107 and 100.
    const int change = m_lastPos.y - e.y;
    m_lastPos = e.getPosition();
    m_bChanged = true;
    ForSelectedNotes ([&] (CRawNote* note, CTrkBar*)
    {
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (CHead* h = note->GetHead (i); h->IsSelected())
                h->onVelocity = (uint8_t) juce::jlimit (1, 127, h->onVelocity + change);
    });
}

void CGraphicLane::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || InputRefused() || gTouchTracker.MouseUp (e, &m_container->m_viewPort))
        return;
    BaseMouseUp (e);
}

void CGraphicLane::BaseMouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (m_bDragVelocity && m_hitNote != nullptr)
    {
        PlayHeads (m_hitNote, false, false);
        if (p != m_startPos)
        {
            // the new velocity is heard a moment after the old one stops
            CRawNote* note = m_hitNote;
            // The lane can be gone when the 50 milliseconds are over, and the safe pointer then
            // reads as null.
            juce::Component::SafePointer<CGraphicLane> self (this);
            juce::Timer::callAfterDelay (50, [self, note]
            {
                if (self != nullptr && gActiveScore != nullptr)
                    self->PlayHeads (note, true, true);
            });
        }
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    UpdateLanePos (p, true);
    if (Info().m_toolMode == 6)
    {
        Audition (m_lastPos.x, kNoX);
        // paint draws the green line while this holds a position, so clearing it takes the line
        // away with the sound.
        m_lastPos.x = kNoX;
        repaint();
        return;
    }
    if (m_bDragPitch && m_hitNote != nullptr)
        PlayHeads (m_hitNote, false, false);
    // A task means a note drag and a hit item an item drag. Otherwise the release ends a band or a
    // stroke, which the current tool turns into drawing, selecting or erasing.
    if (m_task != nullptr)
        EndNoteDrag (p);
    else if (m_hitItem != nullptr)
        EndItemDrag (p);
    else
    {
        int x1 = 0, x2 = 0;
        const auto shape = m_shapePath.getBounds();
        // The extent comes from the first source that has one: the freehand path, then the band,
        // then the recorded points. With none of them both ends stay 0, which SelectRange takes as
        // nothing to do.
        if (shape.getWidth() > 0.0f)
        {
            x1 = (int) shape.getX();
            x2 = (int) (shape.getX() + shape.getWidth());
        }
        else if (m_rubberRect.getWidth() >= 1 && m_rubberRect.getHeight() >= 1)
        {
            x1 = m_rubberRect.getX();
            x2 = m_rubberRect.getRight();
        }
        else if (! m_points.empty())
        {
            x1 = m_points.front().x;
            x2 = m_points.back().x;
        }
        const int tool = Info().m_toolMode;
        if (m_bDrawMode || tool == 1)
            DrawRange (x1, x2);
        else if (tool == 0)
            SelectRange (x1, x2);
        else if (tool == 2)
            EraseRange (x1, x2);
    }
    // This must follow the range operations, which still read the band, the points and the path.
    ResetDrag();
    if (gFlags[kFlagEditMidiData] != 0)
        gDocManager.Repaint (false);
    else
        gDocManager.RepaintLinearViews();
    // the press may have moved the cursor to another measure: the views following it are told
    gDocManager.SetCurrentPosition (false, -1, -1, -1);
    repaint();
}

void CGraphicLane::EndNoteDrag (juce::Point<int> p)
{
    if (m_task == nullptr)
        return;
    auto* task = m_task;
    // From here the local pointer owns the task, and each way out either adds it to the score or
    // deletes it. Clearing the member first keeps the next press from deleting a task the score
    // holds.
    m_task = nullptr;
    const bool moved = p != m_startPos || m_bInserted || m_bChanged;
    const bool symbol = m_bSymbolDragged;
    m_bSymbolDragged = false;
    CSelect* sel = gActiveScore->GetSelection();
    // Drags that need no new notation end in this block: those without a change to undo, whose
    // task is deleted, and dragged symbols, whose task is added as it is.
    if (! (task->IsUndoable() && moved) || symbol)
    {
        if (task->IsUndoable() && moved)
        {
            gActiveScore->AddTask (task);
            task->Update();
            // one expression dropped elsewhere: the cursor goes where it landed
            if (p.x != m_startPos.x && m_dragBar >= 0 && sel->m_numSelected == 1)
                gActiveScore->SetCurrentClock (m_dragBar, m_dragClock);
        }
        else
            delete task;
        if (juce::ModifierKeys::currentModifiers.isCommandDown() && m_bHitWasSelected && m_hitNote != nullptr)
            sel->RemoveItem (m_hitNote, m_hitPart, m_hitTrkBar, gArtist);
        return;
    }
    gActiveScore->AddTask (task);
    int first = 0, last = -1;
    sel->GetBarRange (first, last);
    const float dxClocks = std::abs ((float) (p.x - m_startPos.x)) * m_clocksPerPixel;
    auto* notate = dynamic_cast<CNotateTask*> (task);
    // A long sideways move is notated afresh, a short one just when automatic transcription is on.
    // With a grid step of 240 the limit is 360 clocks, so at 4 clocks per pixel 90 pixels are not
    // enough and 91 are.
    if (notate != nullptr && (Info().IsAutoTranscribe() || dxClocks > 1.5f * (float) Info().GetGridStep()))
    {
        notate->SetResolution (Info().GetNotateStep());
        notate->Execute();
    }
    else
    {
        const int track = gActiveScore->GetCursor().m_track;
        // Without a new transcription, the selected measures of the cursor's track still need
        // beams and accidentals that fit the changed heads. An empty range runs no round.
        for (int b = std::max (0, first); b <= last && b < gActiveScore->GetNumBars(); ++b)
            if (CTrkBar* tb = gActiveScore->GetTrkBar (track, b))
            {
                tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 0);
                tb->RedoAccidentals();
            }
    }
    task->Update();
}

// ---- painting

float CGraphicLane::DrawGrid (juce::Graphics& g)
{
    // The graphics context has already been shifted by GetOffsetY in paint, so the same amount is
    // taken off the bottom.
    const float bottom = (float) (int) (GetBottomY() - (float) GetOffsetY());
    float end = 2.0f;
    const auto clip = g.getClipBounds();
    WalkBars ([&]
    {
        const float x0 = (float) m_x;
        end = x0 + m_barWidth;
        if (end < (float) clip.getX())
            return true;
        if (x0 > (float) clip.getRight())
            return false;
        const int step = CGraphicInfo::GridStepFor (Info().m_gridIndex, m_bar->m_meter.botNum == 8, Info().m_bTriplets);
        const int beat = std::max (1, m_bar->GetBeatClocks());
        // c counts from where the full measure would start, so that the lines of a pickup fall on
        // its real beats. With a pickup offset of 2880, 960 actual clocks and a step of 480, lines
        // come at 2880 and 3360. The step has to be above zero for the loop to end.
        for (int c = 0; c - m_pickup < m_barClocks; c += step)
        {
            if (c < m_pickup)
                continue;
            const float x = ClockX (c);
            // Lines on a beat are twice as strong as those between beats, and the measure line
            // below is stronger still.
            g.setColour (juce::Colour (0xff808080).withAlpha (c % beat == 0 ? 0.5f : 0.25f));
            g.drawVerticalLine ((int) x, 0.0f, bottom);
        }
        g.setColour (juce::Colour (0xff808080).withAlpha (0.75f));
        g.drawVerticalLine ((int) end, 0.0f, bottom);
        return true;
    });
    return end;
}

void CGraphicLane::DrawOverlay (juce::Graphics& g)
{
    if (m_rubberRect.getWidth() > 0 && m_rubberRect.getHeight() > 0)
    {
        g.setColour (juce::Colour (0xffff0000).withAlpha (0.3f));
        g.fillRect (m_rubberRect);
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (m_rubberRect, 1);
        // While a band is shown the cursor line is left out. It is also hidden while a stroke is
        // being drawn and during playback.
        return;
    }
    if (m_points.empty() && gFlags[kFlagSeqRunning] == 0 && gActiveScore != nullptr && ! gActiveScore->IsEmpty())
    {
        const auto& cur = gActiveScore->GetCursor();
        if (cur.m_bar >= 0 && cur.m_bar < gActiveScore->GetNumBars())
        {
            LinearBarAtX (0.0f); // the geometry is current
            const float x = LinearClockToX (*gActiveScore->GetBar (cur.m_bar), (int) cur.m_clock);
            g.setColour (juce::Colour (0xffff0000).withAlpha (0.5f));
            g.drawVerticalLine ((int) x, 0.0f, (float) getHeight());
        }
    }
}

int CGraphicLane::SlurPercentAt (const std::vector<TSlurSpan>& slurs, int staff, int slot) const
{
    // True for equal positions as well, so both ends of a slur belong to it. A span from bar 2
    // slot 5 to bar 3 slot 1 covers bar 2 slot 7 and bar 3 slot 0, but not bar 3 slot 2.
    const auto before = [] (int barA, int slotA, int barB, int slotB) { return barA < barB || (barA == barB && slotA <= slotB); };
    // The first matching span wins where slurs overlap. A slur between two staves counts for both.
    // The current measure is taken from the walk, so this can be asked only while one runs.
    for (const auto& s : slurs)
        if (before (s.startBar, s.startSlot, m_barIndex, slot) && before (m_barIndex, slot, s.endBar, s.endSlot)
            && (s.startStaff == staff || s.endStaff == staff))
            return s.notePct;
    return 0;
}

void CGraphicLane::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::translation ((float) GetOffsetX(), (float) GetOffsetY()));
    DrawBackground (g);
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    DrawGuides (g);
    DrawGrid (g);
    CTrack* track = gActiveScore->GetTrack (gActiveScore->GetCursor().m_track);
    // Kept in a member because DragNotePitch reads it later to choose between rows and pitch
    // steps.
    m_bPercussion = track != nullptr && track->m_trackType == CTrack::kPercussion;
    // the notes of each voice, the selected ones on top
    const auto clip = g.getClipBounds();
    // Voice 0 is walked in any case. Its walk marks the other voices it meets, and those without a
    // mark are skipped, which saves a walk for each unused voice.
    bool voiceMet[8] = { true, false, false, false, false, false, false, false };
    for (int voice = 0; voice < 8; ++voice)
    {
        if (! voiceMet[voice])
            continue;
        int reach = -1; // the furthest measure an item starting here or earlier reaches
        std::vector<TSlurSpan> slurs; // this voice's slurs met so far, for the notes they hold
        WalkBars ([&]
        {
            const float right = (float) m_x + m_barWidth;
            if ((float) m_x > (float) clip.getRight())
                return false;
            bool anySelected = false;
            for (CScoreItem* it = nullptr; m_trkBar->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->IsDeleted())
                    continue;
                voiceMet[item->GetVoice()] = true;
                if (item->GetVoice() == voice && item->IsSelected())
                    anySelected = true;
                if (item->IsAnyNote())
                {
                    const int endClock = (int) static_cast<CRawNote*> (item)->GetEndClock();
                    // Estimates the last measure a long note reaches, taking the following ones to
                    // be as long as this one. In bar 4 with 3840 clocks and no pickup, an end
                    // clock of 9600 gives 4 + 1 + 5760 / 3840 = 6.
                    if (endClock > m_barClocks + m_pickup)
                        reach = std::max (reach, m_barIndex + 1 + (endClock - m_barClocks) / std::max (1, m_barClocks));
                }
                else if (item->IsSlur() && item->GetVoice() == voice)
                    reach = std::max (reach, m_barIndex + CTieType::EndBarOf (item));
            }
            // a measure left of the view is walked when something starting in or before it reaches on
            if (right < (float) clip.getX() && m_barIndex >= reach)
                return true;
            // With something selected there are two rounds, unselected items first and selected
            // ones on top. Otherwise the second round alone draws everything.
            for (int pass = anySelected ? 0 : 1; pass < 2; ++pass)
                for (CScoreItem* it = nullptr; m_trkBar->GetNextItem (it, 0);)
                {
                    auto* item = static_cast<CBarItem*> (it);
                    if (item->IsDeleted() || item->GetVoice() != voice || ! PassesFilter (item))
                        continue;
                    if (anySelected && item->IsSelected() != (pass == 1))
                        continue;
                    if (IsDataLane())
                    {
                        DrawItem (g, item, 0);
                        continue;
                    }
                    if (item->IsSlur() && ! item->IsSelected())
                    {
                        const auto* slur = static_cast<const CTieType*> (item);
                        // Noted before the notes that follow it in the list are drawn, so that
                        // they can look up its percentage. The end slot is one past the last slot
                        // held, hence the - 1, since SlurPercentAt counts both ends as inside.
                        slurs.push_back ({ slur->GetStartStaff(), m_barIndex, item->GetSlot(), slur->GetEndStaff(),
                                           m_barIndex + slur->GetEndBar(), slur->GetEndSlot() - 1,
                                           static_cast<const CSlur*> (item)->m_notePct });
                    }
                    DrawItem (g, item, item->IsNote() ? SlurPercentAt (slurs, item->GetStaff(), item->GetSlot()) : 0);
                }
            return true;
        });
    }
    if (Info().m_toolMode == 6 && m_lastPos.x != kNoX)
    {
        g.setColour (juce::Colour (0xff008000));
        g.drawVerticalLine (m_lastPos.x, 0.0f, (float) getHeight());
    }
    DrawOverlay (g);
}
