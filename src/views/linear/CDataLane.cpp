/*
 * Draws and edits a lane of values along the bars: note velocities, controllers, pitch bend, tempo
 * and other MIDI data, as Info().m_dataType selects. LevelY and PitchBendY turn values into pixels
 * and ValueAtY turns pixels back; painting, hit tests and drags share this scale. A press resets
 * the drag state and records the hit, mouseDrag opens an undo task and changes the items live, and
 * EndNoteDrag snaps them and hands the task to the score. A stroke grows in m_points or
 * m_shapePath, and DrawRange, SelectRange and EraseRange apply a pixel range to the items.
 */
#include "views/linear/CDataLane.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/ItemTables.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CHairpin.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CDragTask.h"
#include "score/CSelect.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/LinearBars.h"
#include "views/linear/TTouchTracker.h"
#include "score/THitResult.h"

namespace
{
constexpr juce::uint32 kSelectedRed = 0xffff0000, kMarkGreen = 0xff008000;

// A 6 x 6 mark centred on a point, filled and outlined.
void DrawValueMark (juce::Graphics& g, juce::Point<int> c)
{
    g.fillRect (c.x - 3, c.y - 3, 6, 6);
    g.drawRect (c.x - 3, c.y - 3, 6, 6, 1);
}

// std::unique drops only neighbouring repeats, so the sort has to come first: 5, 3, 5 becomes 3,
// 5.
std::vector<int> Distinct (std::vector<int> v)
{
    std::sort (v.begin(), v.end());
    v.erase (std::unique (v.begin(), v.end()), v.end());
    return v;
}

// The window is half open, with the left and top edges in and the right and bottom edges out. A
// centre at x = 100 takes 96 to 103, so marks 8 pixels apart do not overlap.
bool InWindow (juce::Point<int> p, juce::Point<int> c, int up, int down)
{
    return p.x >= c.x - 4 && p.x < c.x + 4 && p.y >= c.y - up && p.y < c.y + down;
}
} // namespace

// ---- the value scale

int CDataLane::Span() { return (int) GetBottomY() - (int) GetTopY(); }

// Value 0 lies on the bottom edge and 127 one step short of the top, since the span is split into
// 128 steps. With the bottom at 130 and a span of 128, value 127 gives 3.
float CDataLane::LevelY (int value) { return GetBottomY() - (float) value * (float) Span() / 128.0f; }

// Bend 0 lies in the middle and each half covers 8192 steps. The product is taken before the
// division, so small bends are not lost: with bottom and span at 100, a bend of 4096 gives 100 -
// 50 - 25 = 25.
int CDataLane::PitchBendY (int value)
{
    const int span = Span();
    return (int) GetBottomY() - span / 2 - value * (span / 2) / 8192;
}

// Inverse of the drawing scale for the lane's data type. Rows outside the lane are clamped to the
// ends of the range, so a drag may leave the lane.
float CDataLane::ValueAtY (int y)
{
    const float span = (float) Span(), rise = GetBottomY() - (float) y;
    const CGraphicInfo& info = Info();
    if (info.m_dataType == 2)
    {
        if (span <= 0.0f)
            return -8192.0f;
        // The height is split into 256 steps of 64 bend units. Halfway up gives step 128 and so a
        // bend of 0; step 256, at the top edge, would give 8192, one too many, and becomes 8191.
        const int i = std::max (0, (int) (rise * 256.0f / span));
        return i < 256 ? (float) (i * 64 - 8192) : 8191.0f;
    }
    if (info.m_dataType == 4)
    {
        const float range = (float) (info.m_tempoMax - info.m_tempoMin);
        if (span <= 0.0f || range <= 0.0f)
            return (float) info.m_tempoMin;
        // Cuts the tempo to tenths above the minimum. With a range of 40 to 190, a span of 100 and
        // a rise of 33 pixels, this gives 49.5, and the result is 89.5.
        const float tenths = (float) (int) (rise * range / span * 10.0f) / 10.0f;
        return juce::jlimit ((float) info.m_tempoMin, (float) info.m_tempoMax, tenths + (float) info.m_tempoMin);
    }
    if (span <= 0.0f)
        return 0.0f;
    return (float) juce::jlimit (0, 127, (int) (rise * 128.0f / span));
}

// Reads the row on the 0 to 127 scale of LevelY whatever the lane's data type is. A lane without
// height yields 0 instead of dividing by zero.
int CDataLane::DataValueAtY (int y)
{
    const float span = (float) Span();
    if (span <= 0.0f)
        return 0;
    return juce::jlimit (0, 127, (int) ((GetBottomY() - (float) y) * 128.0f / span));
}

// The floor of 1 matters for velocities, because a MIDI note-on with velocity 0 counts as a
// note-off.
int CDataLane::DraggedValueAtY (int y) { return std::max (1, DataValueAtY (y)); }

// The cast drops the fraction, so a tempo of 89.5 is labelled 89.
juce::String CDataLane::GetValueLabel (int y) { return juce::String::formatted ("%d", (int) ValueAtY (y)); }

// ---- painting

void CDataLane::DrawBackground (juce::Graphics& g)
{
    g.setColour (gDarkLanes ? juce::Colour (0xff555555) : juce::Colour (0xffd3d3d3));
    g.fillRect (2, 0, getWidth(), getHeight());
}

// Draws horizontal guides upward from the bottom edge, at a spacing that widens when the lane is
// low.
void CDataLane::DrawGuides (juce::Graphics& g)
{
    const int span = Span();
    if (span <= 0)
        return;
    const CGraphicInfo& info = Info();
    const float top = GetTopY(), bottom = GetBottomY();
    // Pixels per value, which sets how closely the lines stand. A span of 160 gives 1.25, so a
    // line every 20 values or 25 pixels; a span of 256 gives 2, so one every 10 values or 20
    // pixels.
    float p = (float) span / 128.0f;
    int step = 0;
    bool reachTop = false;
    if (info.m_dataType == 2)
    {
        // One unit here is 64 bend steps. Both 16 and 32 divide 128, which puts a guide on the
        // centre line, where the bend is 0.
        p = (float) span / 256.0f;
        step = p >= 1.0f ? 16 : 32;
        reachTop = true;
    }
    else
    {
        if (info.m_dataType == 4)
        {
            const int range = info.m_tempoMax - info.m_tempoMin;
            if (range <= 0)
                return;
            // The tempo scale starts at m_tempoMin, so the guides mark steps of 10 or 20 above
            // that minimum and not round tempos as such.
            p = (float) span / (float) range;
            reachTop = true;
        }
        step = p > 1.5f ? 10 : 20;
    }
    const float dy = p * (float) step;
    g.setColour (gDarkLanes ? juce::Colour (0xff808080).withAlpha (0.25f) : juce::Colour (0xffc0c0c0));
    const float right = (float) getWidth();
    g.drawHorizontalLine ((int) bottom, 2.0f, right);
    // The loop below steps by dy and would not end with a step of zero.
    if (dy <= 0.0f)
        return;
    for (float y = bottom; reachTop ? y >= top : y > top; y -= dy)
        g.drawHorizontalLine ((int) y, 2.0f, right);
}

// A hairpin without a controller number (-1) belongs to the velocity lane; one with a number shows
// only in the lane of that controller. DrawItem and HitTestItem both ask here, so what can be hit
// is what is drawn.
bool CDataLane::ShowsHairpin (const CBarItem* item) const
{
    if (! item->IsHairpin() || item->IsMute())
        return false;
    const int type = Info().m_dataType, ctrl = item->GetCtrlNum();
    return (type == 0 && ctrl == -1) || (type == 1 && ctrl >= 0 && ctrl == Info().m_controller);
}

bool CDataLane::ShowsControllerMark (const CBarItem* item) const
{
    if (item->IsMute() || Info().m_dataType != 1 || ! (item->IsExpression() || item->IsDynamic() || item->IsSymbol()))
        return false;
    // expressions store the controller number + 1
    const int n = item->GetCtrlNum() - (item->IsExpression() ? 1 : 0);
    // An expression storing 8 thus stands for controller 7. Numbers of 0 or less are refused,
    // which also covers an expression that stores 0, and a value of -1 means there is nothing to
    // mark.
    return n > 0 && n == Info().m_controller && item->GetCtrlValue() != -1;
}

// Finds the x of a clock that may lie beyond the current bar, by stepping through the bars that
// follow. With a bar at x 100, 200 wide and 400 clocks long, and no pickup, clock 500 falls 100
// clocks into the next bar; if that bar has the same size, x is 300 + 50 = 350. Past the last bar
// the position is extrapolated with that bar's scale.
float CDataLane::ClockXAcross (int clock)
{
    float x = (float) m_x, width = m_barWidth;
    int c = clock - m_pickup, length = m_barClocks, i = m_barIndex;
    const int n = gActiveScore->GetNumBars();
    while (c >= length && i + 1 < n)
    {
        c -= length;
        x = (float) (int) (x + width);
        ++i;
        // At least 1, because the length divides in the return below.
        length = std::max<int> (1, gActiveScore->GetBar (i)->m_actualClocks);
        width = CalcLinearBarWidth (i, (float) GetLinearZoom());
    }
    return x + (float) c * width / (float) length;
}

// Fills the points in order from the hairpin's start (0) to its end (6); the index is what
// m_hitPart later holds. The end may lie in a later bar, hence ClockXAcross.
void CDataLane::HairpinPoints (CHairpin* hairpin, juce::Point<int> points[7])
{
    int start = 0, clocks[7] {}, values[7] {};
    hairpin->GetValuePoints (*m_bar, &start, clocks, values);
    for (int i = 0; i < 7; ++i)
        points[i] = { (int) ClockXAcross (clocks[i]), (int) LevelY (values[i]) };
}

// Returns true when the item has a form in this lane and was drawn, false when the lane's data
// type does not show it. The specific kinds are tried first; plain data items and tempo marks fall
// through to the small square at the end.
bool CDataLane::DrawItem (juce::Graphics& g, CBarItem* item, int)
{
    const CGraphicInfo& info = Info();
    const auto& cursor = gActiveScore->GetCursor();
    juce::Colour colour = gPalette[gPrefs.m_voiceColors[item->GetVoice() & 7] % kPaletteSize];
    // When the cursor works on a single voice, the other voices fade to a faint grey. Selected
    // items stay red all the same.
    if (cursor.m_bAllVoices == 0 && item->GetVoice() != cursor.m_voice)
        colour = juce::Colour (0xff808080).withAlpha (0.1f);
    const int bottom = (int) GetBottomY();
    const float x = ClockX (item->GetClock());
    if (item->IsAnyNote())
    {
        if (info.m_dataType != 0)
            return false;
        auto* note = static_cast<CRawNote*> (item);
        const int w = GetLinearZoom() == 1 ? 4 : 5;
        // The first pass draws the unselected heads and the second the selected ones, so that red
        // bars end up on top where heads share a clock.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < note->GetNumParts(); ++i)
            {
                const CHead* h = note->GetHead (i);
                if (h->IsSelected() != (pass == 1))
                    continue;
                const int hx = (int) ClockX (note->GetHeadClock (i));
                const int top = (int) LevelY (h->onVelocity);
                // Louder notes look more solid: velocity 127 is fully opaque and 64 about half.
                // The floor of 0.3 keeps soft notes visible.
                g.setColour (h->IsSelected() ? juce::Colour (kSelectedRed)
                                             : colour.withMultipliedAlpha (std::max (0.3f, (float) h->onVelocity / 127.0f)));
                g.fillRect (hx, top, w, std::max (0, bottom - top));
            }
        return true;
    }
    if (ShowsHairpin (item))
    {
        juce::Point<int> pts[7];
        HairpinPoints (static_cast<CHairpin*> (item), pts);
        g.setColour (juce::Colour (item->IsSelected() ? kSelectedRed : kMarkGreen));
        for (int i = 0; i < 7; ++i)
        {
            DrawValueMark (g, pts[i]);
            if (i > 0)
                g.drawLine (juce::Line<int> (pts[i - 1], pts[i]).toFloat());
        }
        g.setColour (juce::Colours::black);
        return true;
    }
    if (item->IsPedal() && ! item->IsMute() && info.m_dataType == 1)
    {
        auto* pedal = static_cast<CPedal*> (item);
        const int ctrl = pedal->GetCtrlNum (0);
        // The cast makes a stored byte of 255 compare equal to -1, which means that the pedal has
        // no value to show.
        if (ctrl <= 0 || ctrl != info.m_controller || (int8_t) pedal->m_playback.ctrlValue0 == -1)
            return false;
        g.setColour (juce::Colour (item->IsSelected() ? kSelectedRed : kMarkGreen));
        const int n = pedal->GetNumPoints();
        for (int k = 0; k < n; ++k)
        {
            // A point between the first and the last gets two marks: its value 10 clocks before
            // the point, and 127 at 10 clocks after it. For a point at clock 480 they stand at 470
            // and 490. The first and last points get only the earlier mark.
            int c = 0, v = 0;
            if (! pedal->GetPointClock (m_trkBar, gArtist, k, &c, &v))
                continue;
            const auto at = [&] (int clock) { return (int) ((float) m_x + (float) clock * m_barWidth / (float) m_barClocks); };
            DrawValueMark (g, { at (c - 10), (int) LevelY (v) });
            if (k > 0 && k < n - 1)
                DrawValueMark (g, { at (c + 10), (int) LevelY (127) });
        }
        return true;
    }
    if (item->IsExpression() || item->IsDynamic() || item->IsSymbol())
    {
        if (! ShowsControllerMark (item))
            return false;
        g.setColour (juce::Colour (item->IsSelected() ? kSelectedRed : kMarkGreen));
        // These marks stand at the play clock, not at the written clock; HitTestItem must use the
        // same one or the mouse would miss them.
        DrawValueMark (g, { (int) ClockX (item->GetPlayClock()), (int) LevelY (item->GetCtrlValue()) });
        return true;
    }
    g.setColour (item->IsSelected() ? juce::Colour (kSelectedRed) : colour);
    int y = 0;
    if (IsControllerTypeItem (item))
        y = (int) LevelY (item->GetCtrlValue());
    else if (info.m_dataType == 2 && item->IsPitchBend())
        y = PitchBendY (item->GetValue());
    else if (info.m_dataType == 4 && item->IsTempo())
    {
        y = ItemValueToY (item);
        g.setFont (10.0f);
        // Tempo values are stored in hundredths. The zeros are trimmed before the point: 12050
        // gives 120.50 and then 120.5, while 12000 gives 120.00, then "120." and at last 120. The
        // point keeps the first trim from eating the zero of 120.
        g.drawText (juce::String ((double) item->GetValue() / 100.0, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."),
                    (int) x + 1, y + 1, 60, 12, juce::Justification::centredLeft, false);
    }
    else
        return false;
    g.fillRect ((int) x - 2, y - 2, 5, 5);
    return true;
}

// Draws one translucent area per voice, running through the values in time order. Velocities have
// no curve, and the tempo lane has its own, drawn from DrawOverlay.
void CDataLane::DrawValueCurves (juce::Graphics& g)
{
    const CGraphicInfo& info = Info();
    if (info.m_dataType == 0 || info.m_dataType == 4)
        return;
    const auto clip = g.getClipBounds();
    const auto& cursor = gActiveScore->GetCursor();
    const int bottom = (int) GetBottomY(), span = Span();
    // Pitch bend fills from the centre line, so upward and downward bends lie on opposite sides;
    // other data fills from the bottom.
    const int base = info.m_dataType == 2 ? bottom - span / 2 : bottom;
    for (int voice = 0; voice < 8; ++voice)
    {
        std::vector<juce::Point<float>> points;
        bool seen = false;
        float lastY = 0.0f, endX = 0.0f;
        WalkBars ([&]
        {
            // Ends the walk once a bar starts to the right of the visible area. Bars to the left
            // are not skipped here, because their last value carries on into the visible ones.
            if ((float) m_x > (float) clip.getRight())
                return false;
            endX = (float) m_x + m_barWidth;
            // Repeats the last value at the bar's left edge, so the curve stays level across bars
            // without data instead of sloping toward the next item far away.
            if (seen)
                points.push_back ({ (float) m_x, lastY });
            for (CScoreItem* it = nullptr; m_trkBar->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->IsDeleted() || item->GetVoice() != voice || ! PassesFilter (item) || ! item->IsData())
                    continue;
                float y = 0.0f;
                if (IsControllerTypeItem (item))
                    y = LevelY (item->GetCtrlValue());
                else if (info.m_dataType == 2 && item->IsPitchBend())
                    y = (float) PitchBendY (item->GetValue());
                else
                    continue;
                points.push_back ({ ClockX (item->GetClock()), y });
                lastY = y;
                seen = true;
            }
            return true;
        });
        if (points.empty())
            continue;
        // The sort must be stable: points at the same x keep their order, so the value carried
        // into a bar comes before an item on its first clock and the curve jumps the right way.
        std::stable_sort (points.begin(), points.end(), [] (auto a, auto b) { return a.x < b.x; });
        juce::Path path;
        path.startNewSubPath (points.front().x, (float) base);
        for (const auto& p : points)
            path.lineTo (p);
        // Holds the last value to the right edge of the last bar walked, then drops to the base
        // line so that the shape can be closed and filled.
        path.lineTo (endX, points.back().y + 0.5f);
        path.lineTo (endX, (float) base);
        path.closeSubPath();
        juce::Colour colour = gPalette[gPrefs.m_voiceColors[voice] % kPaletteSize];
        if (cursor.m_bAllVoices == 0 && voice != cursor.m_voice)
            colour = juce::Colour (0xff808080);
        g.setColour (colour.withAlpha (0.25f));
        g.fillPath (path);
        g.setColour (colour.withAlpha (0.5f));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

// Previews the stroke being drawn, in order of preference: the curved shape, a straight line from
// the first to the last point, or the freehand points. With none of these there is nothing to
// paint.
void CDataLane::DrawStroke (juce::Graphics& g)
{
    const CGraphicInfo& info = Info();
    const float c = (float) getHeight() - 1.5f;
    juce::Path path;
    const float length = m_shapePath.getLength();
    if (m_shapePath.getBounds().getWidth() > 0.0f)
    {
        const auto first = m_shapePath.getPointAlongPath (0.0f);
        path.startNewSubPath ((float) (int) first.x + 0.5f, c);
        juce::Point<float> last = first;
        // Samples the curve once per pixel of its length and moves each sample to a pixel centre.
        for (float d = 0.0f; d < length; d += 1.0f)
        {
            last = m_shapePath.getPointAlongPath (d);
            path.lineTo ((float) (int) last.x + 0.5f, (float) (int) last.y + 0.5f);
        }
        path.lineTo (last.x, c);
    }
    else if (! m_points.empty() && (info.m_lineShape == 1 || gFlags[kFlagShift] != 0))
    {
        const auto a = m_points.front().toFloat(), b = m_points.back().toFloat();
        path.startNewSubPath (a.x + 0.5f, c);
        path.lineTo (a.x + 0.5f, a.y + 0.5f);
        path.lineTo (b.x + 0.5f, b.y + 0.5f);
        path.lineTo (b.x + 0.5f, c);
    }
    else if (! m_points.empty() && info.m_lineShape == 0)
    {
        // The freehand area closes on the middle row for pitch bend: a height of 101 gives 101 -
        // 50 - 1 = 50.
        const float base = info.m_dataType == 2 ? (float) (getHeight() - (getHeight() - 1) / 2 - 1) : c;
        path.startNewSubPath ((float) m_points.front().x, base);
        for (const auto& p : m_points)
            path.lineTo ((float) p.x + 0.5f, (float) p.y + 0.5f);
        path.lineTo ((float) m_points.back().x + 0.5f, base);
    }
    else
        return;
    path.closeSubPath();
    g.setColour (juce::Colour (kSelectedRed).withAlpha (0.3f));
    g.fillPath (path);
    g.setColour (juce::Colour (kSelectedRed));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

// The curves read the active score, so they need one that is not empty; the stroke does not. The
// order sets the layers: curves below, then the stroke, then what the base class adds.
void CDataLane::DrawOverlay (juce::Graphics& g)
{
    if (gActiveScore != nullptr && ! gActiveScore->IsEmpty())
    {
        if (Info().m_dataType == 4)
            DrawTempoCurve (g);
        else
            DrawValueCurves (g);
    }
    DrawStroke (g);
    CGraphicLane::DrawOverlay (g);
}

// ---- hit test

bool CDataLane::HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly)
{
    // A hit also leaves state behind for the drag: m_hitPart tells which head or hairpin point was
    // met, and m_bDragVelocity sends mouseDrag to the velocity branch. A note is tested head by
    // head, so selectedOnly looks at the head and not at the note.
    const CGraphicInfo& info = Info();
    if (item->IsAnyNote())
    {
        if (info.m_dataType != 0)
            return false;
        auto* note = static_cast<CRawNote*> (item);
        // One pixel narrower than the bar that DrawItem paints (4 or 5 wide), so the rightmost
        // column does not respond.
        const int w = GetLinearZoom() == 1 ? 3 : 4, bottom = (int) GetBottomY();
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            const CHead* h = note->GetHead (i);
            if (selectedOnly && ! h->IsSelected())
                continue;
            const int x = (int) ClockX (note->GetHeadClock (i));
            if (p.y >= (int) LevelY (h->onVelocity) && p.y < bottom && p.x >= x && p.x < x + w)
            {
                m_hitPart = i;
                m_bDragVelocity = true;
                return true;
            }
        }
        return false;
    }
    if (selectedOnly && ! item->IsSelected())
        return false;
    if (ShowsHairpin (item))
    {
        juce::Point<int> pts[7];
        HairpinPoints (static_cast<CHairpin*> (item), pts);
        // Where points overlap, the lowest index wins.
        for (int i = 0; i < 7; ++i)
            if (InWindow (p, pts[i], 4, 4))
            {
                m_hitPart = i;
                return true;
            }
        return false;
    }
    if (item->IsExpression() || item->IsDynamic() || item->IsSymbol())
    {
        if (! ShowsControllerMark (item))
            return false;
        m_hitPart = 0;
        return InWindow (p, { (int) ClockX (item->GetPlayClock()), (int) LevelY (item->GetCtrlValue()) }, 4, 4);
    }
    const juce::Point<int> at ((int) ClockX (item->GetClock()), 0);
    if (IsControllerTypeItem (item) || (info.m_dataType == 4 && item->IsTempo()))
        return InWindow (p, { at.x, ItemValueToY (item) }, 4, 4);
    // The window for a bend mark is uneven: it reaches 2 pixels above the mark's centre and 5
    // below it.
    if (info.m_dataType == 2 && item->IsPitchBend())
        return InWindow (p, { at.x, PitchBendY (item->GetValue()) }, 2, 6);
    return false;
}

// ---- press and drags

void CDataLane::mouseDown (const juce::MouseEvent& e)
{
    // The old ramp and axis lock are cleared before the base class handles the press. CollectRamp
    // comes last, because it needs the hit that the base class records.
    m_rampMode = 0;
    m_rampItems.clear();
    m_axis = 0;
    m_clicks = e.getNumberOfClicks();
    CGraphicLane::mouseDown (e);
    if (InputRefused() || e.mods.isPopupMenu())
        return;
    // JUCE now repeats the drag event every 100 ms while the button is held, so autoscrolling goes
    // on when the mouse rests at the edge. The drag handlers therefore have to cope with an
    // unchanged position.
    beginDragAutoRepeat (100);
    if (e.mods.isShiftDown())
        CollectRamp (e);
}

// Prepares a Shift drag that tilts the selected values instead of shifting them. It records each
// value as it was at the press, so later steps can start from there and rounding does not add up.
void CDataLane::CollectRamp (const juce::MouseEvent&)
{
    const bool velocity = m_bDragVelocity && m_hitNote != nullptr;
    if (! velocity && m_hitItem == nullptr)
        return;
    const int controller = Info().m_controller;
    ForSelectionTrackBars ([&] (int, int, CTrkBar* tb, int start) {
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (item->IsDeleted())
                continue;
            if (velocity && item->IsAnyNote())
            {
                auto* note = static_cast<CRawNote*> (item);
                // The head's index goes into the record because heads of one note share its clock;
                // together the two identify a head again. Data items use -1, since they have no
                // heads.
                for (int i = 0; i < note->GetNumParts(); ++i)
                    if (note->GetHead (i)->IsSelected())
                        m_rampItems.push_back ({ i, start + note->GetClock(), (float) note->GetHead (i)->onVelocity });
            }
            else if (! velocity && item->IsData() && item->IsSelected() && item->GetCtrlNum() == controller)
                m_rampItems.push_back ({ -1, start + item->GetClock(), (float) item->GetValue() });
        }
    });
    // The ramp starts only from the outer quarters of the collected span. With clocks 0 to 400, a
    // press before 100 gives -1 and one after 300 gives 1; between them the mode stays 0 and the
    // drag moves the values by an equal amount.
    if (m_rampItems.size() >= 2)
    {
        const int c0 = m_rampItems.front().clock, c1 = m_rampItems.back().clock, span = c1 - c0;
        const CBarItem* hit = m_hitNote != nullptr && velocity ? static_cast<CBarItem*> (m_hitNote) : m_hitItem;
        const int press = gActiveScore->GetBar (gLanePos.bar)->m_scoreTime + hit->GetClock();
        m_rampMode = press < c0 + span / 4 ? -1 : press > c0 + 3 * span / 4 ? 1 : 0;
    }
    if (m_rampMode == 0)
        m_rampItems.clear();
}

// Gives the share t of the mouse's change that a clock receives, 1 at the dragged end and 0 at the
// other, and the value p which the dragged end had at the press. Equal end clocks give 1 before
// the mode is applied, which avoids a division by zero.
bool CDataLane::RampAt (int clock, float& t, float& p) const
{
    if (m_rampItems.size() < 2)
        return false;
    const int c0 = m_rampItems.front().clock, c1 = m_rampItems.back().clock;
    t = c1 != c0 ? (float) (clock - c0) / (float) (c1 - c0) : 1.0f;
    if (m_rampMode == -1)
    {
        t = 1.0f - t;
        p = m_rampItems.front().value;
    }
    else
        p = m_rampItems.back().value;
    return true;
}

// Locks the drag to an axis at the first move of more than one pixel: 1 is sideways (time), 2 is
// up or down (value). A tie goes to 2. The lock holds until the next press clears it.
void CDataLane::DecideAxis (juce::Point<int> p)
{
    const int dx = std::abs (p.x - m_startPos.x), dy = std::abs (p.y - m_startPos.y);
    if (m_axis == 0 && (dx > 1 || dy > 1))
        m_axis = dx > dy ? 1 : 2;
}

void CDataLane::mouseDrag (const juce::MouseEvent& e)
{
    if (InputRefused())
        return;
    if (Info().m_toolMode == 6)
    {
        CGraphicLane::mouseDrag (e);
        return;
    }
    if (gTouchTracker.MouseDrag (e, &m_container->m_viewPort))
        return;
    const auto p = e.getPosition();
    // Once set, the flag stays, so a drag that changed something and came back to its start still
    // counts as a change in EndNoteDrag.
    m_bChanged = m_bChanged || p != m_startPos;
    const auto inPort = e.getEventRelativeTo (&m_container->m_viewPort);
    // Scrolls when the mouse is within 3 pixels of the viewport's edge, by at most 50 pixels at a
    // time. The position must be relative to the viewport for this, hence inPort and not p.
    m_container->m_viewPort.autoScroll (inPort.x, inPort.y, 3, 50);
    UpdateLanePos (p, false);
    ShowPosition (p);
    // Without a hit item the press met a note head or empty space. Tool mode 2 draws a stroke even
    // when a head was met.
    if (m_hitItem == nullptr)
    {
        if (Info().m_toolMode == 2 || ! m_bDragVelocity)
            DragRubberBand (e);
        else
            DragVelocity (e);
    }
    else
    {
        CBarItem* hit = m_hitItem;
        const bool hairpin = hit->IsHairpin() && ! hit->IsMute();
        const bool mark = (hit->IsExpression() || hit->IsDynamic() || hit->IsSymbol()) && ! hit->IsMute();
        // The undo task is made at the first drag step, so a plain click creates none. If Begin
        // refuses, m_task is left as it was, which is why the handlers test it for null before
        // saving anything.
        if (m_bFirstDragStep)
        {
            m_bFirstDragStep = false;
            const char* name = hairpin ? "Drag Hairpin Value" : mark ? "Drag Controller Value" : hit->IsTempo() ? "Drag Tempo Value" : "Drag Data Value";
            auto* task = new CDragTask();
            if (task->Begin (gActiveScore, name))
            {
                task->m_bUpdateLinear = true;
                task->SetUpdateAll (hairpin || mark || hit->IsTempo());
                // m_task owns its task, so a previous one must be freed before the pointer is
                // replaced.
                delete m_task;
                m_task = task;
            }
            else
                delete task;
        }
        if (hairpin)
        {
            DragHairpinValue (e);
            RevealLanePos();
        }
        else if (mark)
            DragSymbol (e);
        else if (hit->IsData() || hit->IsTempo())
            DragDataValue (e);
    }
    repaint();
    if (gMainView != nullptr)
        gMainView->RepaintTrackData();
}

void CDataLane::DragVelocity (const juce::MouseEvent& e)
{
    if (m_hitNote == nullptr || m_hitPart < 0 || m_hitPart >= m_hitNote->GetNumParts())
        return;
    PlayHeads (m_hitNote, false, false);
    const int v = DraggedValueAtY (e.y);
    m_lastPos = e.getPosition();
    if (m_rampMode != 0)
    {
        m_bChanged = true;
        RampVelocities (v);
        return;
    }
    // The pressed head follows the mouse and the other selected heads move by the same amount. If
    // it goes from 64 to 70, a head at 50 becomes 56 and one at 125 stops at 127.
    const int d = v - m_hitNote->GetHead (m_hitPart)->onVelocity;
    if (d == 0)
        return;
    m_bChanged = true;
    ForSelectedNotes ([d] (CRawNote* note, CTrkBar*)
    {
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (CHead* h = note->GetHead (i); h->IsSelected())
                h->onVelocity = (uint8_t) juce::jlimit (1, 127, h->onVelocity + d);
    });
}

// Finds each head's record by part and score clock, then computes the new velocity from the
// recorded one. Heads without a record keep their velocity.
void CDataLane::RampVelocities (int v)
{
    ForSelectedNotes ([&] (CRawNote* note, CTrkBar* tb)
    {
        const int clock = gActiveScore->GetBar (tb->m_number)->m_scoreTime + note->GetClock();
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            CHead* h = note->GetHead (i);
            if (! h->IsSelected())
                continue;
            for (const auto& r : m_rampItems)
            {
                float t = 0.0f, p = 0.0f;
                if (r.part != i || r.clock != clock || ! RampAt (clock, t, p))
                    continue;
                // With heads at clocks 0, 100 and 200 and velocities 40, 60 and 80, dragging the
                // last to 100 gives v - p = 20 and t = 0, 0.5 and 1, so the result is 40, 70 and
                // 100.
                h->onVelocity = (uint8_t) juce::jlimit (1, 127, (int) (r.value + t * ((float) v - p)));
                break;
            }
        }
    });
}

// Counterpart of RampVelocities for data items. An item is matched by its score clock alone, and
// its track bar goes into the undo task before the value changes.
void CDataLane::RampDataValues (int v)
{
    ForSelectionTrackBars ([&] (int t, int b, CTrkBar* tb, int start) {
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (item->IsDeleted() || ! item->IsData() || ! item->IsSelected())
                continue;
            const int clock = start + item->GetClock();
            for (const auto& r : m_rampItems)
            {
                float f = 0.0f, p = 0.0f;
                if (r.clock != clock || ! RampAt (clock, f, p))
                    continue;
                if (m_task != nullptr)
                    m_task->SaveTrkBar (t, b);
                const int value = (int) (r.value + f * ((float) v - p));
                // Bends use their signed range of -8192 to 8191; other data stays within 1 to 127,
                // so a drag does not reach 0.
                item->SetValue (item->IsPitchBend() ? juce::jlimit (-8192, 8191, value) : juce::jlimit (1, 127, value));
                break;
            }
        }
    });
}

void CDataLane::DragSymbol (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (p == m_lastPos || m_hitItem == nullptr)
        return;
    DecideAxis (p);
    // Only an up or down drag changes the value; a sideways drag leaves the mark alone but still
    // reveals the position.
    if (m_axis == 2)
    {
        if (m_task != nullptr && m_hitTrkBar != nullptr)
            m_task->SaveTrkBar (m_hitTrkBar);
        m_hitItem->SetCtrlValue (juce::jlimit (1, 127, (int) ValueAtY (p.y)));
    }
    m_lastPos = p;
    RevealLanePos();
}

// Drags one of the hairpin's seven points. The two ends move in time and, when the drag is locked
// to up and down, also take the mouse's value; the points between them change value only.
void CDataLane::DragHairpinValue (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (p == m_lastPos || m_hitItem == nullptr || m_hitTrkBar == nullptr)
        return;
    DecideAxis (p);
    m_lastPos = p;
    auto* hairpin = static_cast<CHairpin*> (m_hitItem);
    const int ownBar = m_hitTrkBar->m_number, targetBar = gLanePos.bar;
    CBar* target = gActiveScore->GetBar (targetBar);
    if (target == nullptr)
        return;
    const int targetClock = gLanePos.clock;
    const int targetSlot = target->ClockToSlotProportional (targetClock);
    const int v = juce::jlimit (1, 127, (int) ValueAtY (p.y));
    if (m_task != nullptr)
        m_task->SaveTrkBar (m_hitTrkBar);
    if (m_hitPart == 6)
    {
        // the end never comes before the start or closer than 64 slots after it
        if (targetBar < ownBar || (targetBar == ownBar && targetSlot < hairpin->m_slot + 64))
            return;
        // The end bar is stored relative to the bar that holds the hairpin: an end dropped in bar
        // 7 for a hairpin in bar 5 is stored as 2. The slot is capped at 1023.
        hairpin->m_endBar = (int16_t) std::max (0, targetBar - ownBar);
        hairpin->m_endSlot = (int16_t) std::min (targetSlot, 1023);
        if (m_axis == 2)
            hairpin->m_values[6] = (int16_t) v;
    }
    else if (m_hitPart == 0)
    {
        // The start obeys the matching rule: with the end at slot 512 of the same bar, it may go
        // no further than slot 448.
        const int endBar = ownBar + hairpin->m_endBar;
        if (targetBar > endBar || (targetBar == endBar && targetSlot > hairpin->m_endSlot - 64))
            return;
        // An item lives in the list of its track bar, so a start in another bar needs a copy there
        // and the removal of the old item. Both track bars are saved first, which lets one undo
        // step restore them.
        if (targetBar != ownBar)
        {
            CTrkBar* into = gActiveScore->GetTrkBar (m_hitTrkBar->m_track, targetBar);
            if (into == nullptr)
                return;
            if (m_task != nullptr)
                m_task->SaveTrkBar (into);
            CHairpin copy (kNoInit);
            std::memcpy ((void*) &copy, (const void*) hairpin, sizeof (CHairpin));
            copy.m_clock = (int16_t) targetClock;
            copy.m_slot = (int16_t) std::min (targetSlot, 1023);
            // Keeps the end in place while the start changes bars: a hairpin in bar 5 with an end
            // offset of 2 ends in bar 7, and after a move to bar 4 the offset is 2 + 5 - 4 = 3.
            copy.m_endBar = (int16_t) (hairpin->m_endBar + ownBar - targetBar);
            auto* moved = static_cast<CBarItem*> (into->InsertItem (&copy, false));
            if (moved == nullptr)
                return;
            hairpin->SetSelected (false);
            hairpin->Delete (nullptr); // the moved copy keeps its place
            moved->SetSelected (true);
            gActiveScore->GetSelection()->AddItem (moved, m_hitPart, into, nullptr);
            // The following drag steps must work on the copy and its track bar, because the old
            // hairpin has been deleted.
            m_hitItem = moved;
            m_hitTrkBar = into;
            return;
        }
        hairpin->m_clock = (int16_t) targetClock;
        hairpin->m_slot = (int16_t) std::min (targetSlot, 1023);
        if (m_axis == 2)
            hairpin->m_values[0] = (int16_t) v;
    }
    else if (m_hitPart >= 1 && m_hitPart <= 5)
        hairpin->m_values[m_hitPart] = (int16_t) v;
}

void CDataLane::DragDataValue (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (m_hitItem == nullptr)
        return;
    // A free drag changes value and time together. With Shift the axis lock decides, and until it
    // is set neither of them changes.
    const bool shift = e.mods.isShiftDown();
    const int dx = p.x - m_lastPos.x, dy = p.y - m_lastPos.y;
    DecideAxis (p);
    const bool tempo = Info().m_dataType == 4 && m_hitItem->IsTempo();
    int v = 0, d = 0;
    if (tempo)
    {
        // Tempo is held in hundredths. The cast applies before the product, so a free drag moves
        // in whole units: 89.5 becomes 89 and then 8900. With Shift, each step up adds 50, half a
        // unit, and each step down takes 50 away.
        v = juce::jlimit (1, 30000, (int) ValueAtY (p.y) * 100);
        if (! shift)
            d = v - m_hitItem->GetValue();
        else if (dy < 0)
            d = 50;
        else if (dy > 0)
            d = -50;
        else
            return;
    }
    else
    {
        v = m_hitItem->IsPitchBend() ? (int) ValueAtY (p.y) : DraggedValueAtY (p.y);
        d = v - m_hitItem->GetValue();
    }
    m_lastPos = p;
    const bool value = ! shift || m_axis == 2, time = ! shift || m_axis == 1;
    // dx counts from the previous step, so the moves add up over the drag. At 2.5 clocks per
    // pixel, 3 pixels give 7 clocks, with the fraction dropped.
    const int clocks = (int) ((float) dx * m_clocksPerPixel);
    CSelect* sel = gActiveScore->GetSelection();
    int first = 0, last = -1;
    if (sel == nullptr || ! sel->GetBarRange (first, last))
        return;
    // The selection's bar range is cut to bars that exist before it is used as an index.
    first = std::max (0, first);
    last = std::min (last, gActiveScore->GetNumBars() - 1);
    if (tempo)
    {
        bool any = false;
        for (int b = first; b <= last; ++b)
            for (CScoreItem* it = nullptr; gActiveScore->GetBar (b)->GetNextItem (it, TEMPO_OBJ);)
            {
                auto* mark = static_cast<CBarItem*> (it);
                if (mark->IsDeleted() || ! mark->IsSelected())
                    continue;
                if (m_task != nullptr)
                    m_task->SaveBar (b);
                // The two limits together hold a tempo between 1000 and 30000, that is 10 to 300.
                if (value)
                    mark->SetValue (std::max (1000, juce::jlimit (1, 30000, mark->GetValue() + d)));
                if (time)
                    mark->SetClock (mark->GetClock() + clocks, true);
                any = true;
            }
        // The map is derived from the marks, so it is rebuilt once after they have all been
        // changed.
        if (any)
            gActiveScore->BuildTempoMap();
        return;
    }
    // A ramp changes values only, so it returns before the loop that also moves items in time.
    if (m_rampMode != 0)
    {
        RampDataValues (v);
        return;
    }
    for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
        for (int b = first; b <= last; ++b)
        {
            CTrkBar* tb = gActiveScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->IsDeleted() || ! item->IsData() || ! item->IsSelected())
                    continue;
                if (m_task != nullptr)
                    m_task->SaveTrkBar (t, b);
                if (value)
                {
                    const int nv = item->GetValue() + d;
                    item->SetValue (item->IsPitchBend() ? juce::jlimit (-8192, 8191, nv) : juce::jlimit (1, 127, nv));
                }
                if (time)
                    item->SetClock (item->GetClock() + clocks, true);
            }
        }
}

void CDataLane::DragRubberBand (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Once the base class's rubber band is active, the drag belongs to it and no stroke is built.
    if (m_bRubberBand)
    {
        CGraphicLane::DragRubberBand (e);
        return;
    }
    const int x0 = m_startPos.x, y0 = m_startPos.y;
    if (Info().m_lineShape == 2 || e.mods.isAltDown())
    {
        // a quarter ellipse leaving the press point level and meeting the mouse upright
        m_shapePath.clear();
        // JUCE measures arc angles clockwise from the top. The centre lies straight above or below
        // the press, level with the mouse. For a press at (100, 100) and the mouse at (160, 40),
        // the centre is (100, 40) with radii of 60, and the arc runs from the mouse on the right
        // to the press at the bottom.
        const float pi = juce::MathConstants<float>::pi;
        float from = 0.0f, to = 0.0f;
        if (p.x > x0)
        {
            from = p.y > y0 ? 0.0f : pi / 2.0f;
            to = p.y > y0 ? pi / 2.0f : pi;
        }
        else if (p.y < y0)
        {
            from = pi;
            to = 1.5f * pi;
        }
        else
            to = -pi / 2.0f;
        m_shapePath.addCentredArc ((float) x0, (float) p.y, (float) std::abs (p.x - x0), (float) std::abs (p.y - y0), 0.0f, from, to, true);
    }
    else if (p.x == x0)
        m_points.assign (1, p);
    else
    {
        // the stroke stays monotonic in x: what lies beyond the mouse is drawn again
        const bool right = p.x > x0;
        // With the press at x = 50 and a stroke out to 80, moving back to 70 removes the points
        // from 70 on and then adds the mouse's own. Points on the other side of the press go too,
        // so a stroke that changes sides starts afresh.
        m_points.erase (std::remove_if (m_points.begin(), m_points.end(), [&] (juce::Point<int> q)
        {
            return right ? (q.x < x0 || q.x >= p.x) : (q.x > x0 || q.x <= p.x);
        }), m_points.end());
        // Going left, the new point belongs at the front, which keeps the list in ascending x.
        if (right)
            m_points.push_back (p);
        else
            m_points.insert (m_points.begin(), p);
    }
    m_lastPos = p;
    repaint();
}

// ---- release

void CDataLane::SnapMovedItems (CScoreTask* task)
{
    // Puts the dragged items on the grid and into the bar where they then fall, and removes
    // unselected items of the same kind at that spot. The caller's task saves the bars before
    // their items are moved.
    CSelect* sel = gActiveScore->GetSelection();
    int first = 0, last = -1;
    if (sel == nullptr || ! sel->GetBarRange (first, last))
        return;
    const CGraphicInfo& info = Info();
    const int n = gActiveScore->GetNumBars();
    first = std::max (0, first);
    last = std::min (last, n - 1);
    // the measure that holds a snapped clock, and the clock in it
    const auto place = [&] (int b, int clock, int& bar)
    {
        // With bars of 1920 clocks, clock 1930 in bar 5 becomes clock 10 in bar 6, and clock -10
        // becomes clock 1910 in bar 4. The first and last bars have no neighbour to pass it on to,
        // so there the clock stays outside the bar.
        bar = b;
        while (clock < 0 && bar > 0)
            clock += gActiveScore->GetBar (--bar)->m_actualClocks;
        while (clock >= gActiveScore->GetBar (bar)->m_actualClocks && bar + 1 < n)
            clock -= gActiveScore->GetBar (bar++)->m_actualClocks;
        return clock;
    };
    // another live item of the same kind at the same clock gives way
    const auto landsOn = [] (const CBarItem* a, const CBarItem* b)
    {
        return a != b && ! b->IsDeleted() && b->GetStatus() == a->GetStatus() && b->GetClock() == a->GetClock()
               && (! a->IsController() || b->GetCtrlNum() == a->GetCtrlNum());
    };
    if (info.m_dataType == 4)
    {
        // The marks are gathered before anything moves; otherwise one that lands in a later bar of
        // the range would be met again by the same walk.
        std::vector<std::pair<CBarItem*, int>> moved;
        for (int b = first; b <= last; ++b)
            for (CScoreItem* it = nullptr; gActiveScore->GetBar (b)->GetNextItem (it, TEMPO_OBJ);)
                if (auto* mark = static_cast<CBarItem*> (it); ! mark->IsDeleted() && mark->IsSelected())
                    moved.push_back ({ mark, b });
        std::vector<std::pair<CBarItem*, int>> landed;
        for (auto [mark, b] : moved)
        {
            int bar = b;
            const int clock = place (b, info.SnapClock (mark->GetClock()), bar);
            CBarItem* now = mark;
            if (bar != b)
            {
                task->SaveBar (b);
                task->SaveBar (bar);
                // The length is asked of the mark itself, so the buffer fits it. The bytes are
                // taken before Delete and SetSelected, so the copy still carries the state of a
                // live, selected mark.
                std::vector<uint8_t> bytes ((size_t) mark->GetLength());
                std::memcpy (bytes.data(), (const void*) mark, bytes.size());
                auto* copy = reinterpret_cast<CBarItem*> (bytes.data());
                copy->m_clock = (int16_t) clock;
                mark->Delete (nullptr);
                mark->SetSelected (false);
                now = static_cast<CBarItem*> (gActiveScore->GetBar (bar)->AddItem (copy));
                if (now == nullptr)
                    continue;
                sel->AddBarItem (now, 0, gActiveScore->GetBar (bar));
            }
            else
            {
                task->SaveBar (b);
                now->SetClock (clock, false);
            }
            landed.push_back ({ now, bar });
        }
        // Only unselected marks give way, so two dragged marks that land on the same clock do not
        // delete each other.
        for (auto [mark, bar] : landed)
            for (CScoreItem* it = nullptr; gActiveScore->GetBar (bar)->GetNextItem (it, TEMPO_OBJ);)
                if (landsOn (mark, static_cast<CBarItem*> (it)) && ! it->IsSelected())
                    static_cast<CBarItem*> (it)->Delete (nullptr);
        // the measures' lists back in time order
        std::vector<int> bars;
        // Bars that lost a mark are sorted as well as those that gained one, and Distinct spares a
        // bar from being sorted twice.
        for (auto [mark, bar] : landed)
            bars.push_back (bar);
        for (auto [mark, b] : moved)
            bars.push_back (b);
        for (int b : Distinct (bars))
            gActiveScore->GetBar (b)->SortItems();
        gActiveScore->BuildTempoMap();
    }
    for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
    {
        // Tracks are handled one at a time, since an item can change its bar here but not its
        // track.
        std::vector<std::pair<CBarItem*, int>> moved;
        for (int b = first; b <= last; ++b)
        {
            CTrkBar* tb = gActiveScore->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                if (auto* item = static_cast<CBarItem*> (it); ! item->IsDeleted() && item->IsData() && item->IsSelected())
                    moved.push_back ({ item, b });
        }
        std::vector<std::pair<int, std::pair<int, int>>> landed; // bar, (status, clock) kept by position
        for (auto [item, b] : moved)
        {
            int bar = b;
            const int clock = place (b, info.SnapClock (item->GetClock()), bar);
            task->SaveTrkBar (t, b);
            if (bar != b)
            {
                CTrkBar* into = gActiveScore->GetTrkBar (t, bar);
                task->SaveTrkBar (t, bar);
                CData copy (kNoInit);
                // Copied while the item is still live and selected, so the copy has that state
                // when it goes into the new bar; the item left behind is deleted afterwards.
                std::memcpy ((void*) &copy, (const void*) item, sizeof (CData));
                copy.m_clock = (int16_t) clock;
                item->Delete (nullptr);
                item->SetSelected (false);
                if (auto* now = static_cast<CBarItem*> (into->InsertItem (&copy, false)))
                    sel->AddItem (now, 0, into, nullptr);
            }
            else
                item->SetClock (clock, false);
            landed.push_back ({ bar, { item->GetStatus(), clock } });
        }
        // the items of each measure landed in, with what they replace
        for (const auto& l : landed)
        {
            CTrkBar* tb = gActiveScore->GetTrkBar (t, l.first);
            // The candidates are listed first, so the deletions below do not disturb a walk
            // through the bar's own list.
            std::vector<CBarItem*> live;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                if (auto* item = static_cast<CBarItem*> (it); ! item->IsDeleted() && item->IsData())
                    live.push_back (item);
            // A landed item is found again by selection, status and clock, as recorded above, and
            // then compared with its unselected neighbours. Controllers with different numbers may
            // share a clock.
            for (CBarItem* a : live)
                if (a->IsSelected() && a->GetStatus() == l.second.first && a->GetClock() == l.second.second)
                    for (CBarItem* b : live)
                        if (! b->IsSelected() && landsOn (a, b))
                            b->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        }
        std::vector<int> bars;
        for (const auto& l : landed)
            bars.push_back (l.first);
        for (auto [item, b] : moved)
            bars.push_back (b);
        for (int b : Distinct (bars))
            gActiveScore->GetTrkBar (t, b)->SortItems();
    }
}

// Closes a drag. The ramp is dropped in any case; with no task there is nothing further to do.
void CDataLane::EndNoteDrag (juce::Point<int> p)
{
    m_rampItems.clear();
    m_rampMode = 0;
    if (m_task == nullptr)
        return;
    // Takes the task out of m_task, so that from here it has one owner: it is deleted if nothing
    // changed, or passed to the score.
    auto* task = m_task;
    m_task = nullptr;
    const bool moved = p != m_startPos || m_bInserted || m_bChanged;
    if (! (task->IsUndoable() && moved))
    {
        delete task;
        return;
    }
    // Snapping comes before AddTask, so the drag and its snap form a single undo step. Hairpins
    // and controller marks are not snapped, and neither are velocities, which do not move in time.
    if (m_hitItem != nullptr && (m_hitItem->IsData() || m_hitItem->IsTempo()))
        SnapMovedItems (task);
    gActiveScore->AddTask (task);
    task->Update();
}

void CDataLane::EndItemDrag (juce::Point<int> p)
{
    m_rampItems.clear();
    m_rampMode = 0;
    // Only a double click on an item opens the editor; m_clicks was stored at the press.
    if (m_clicks < 2 || m_hitItem == nullptr || gActiveScore == nullptr)
        return;
    CBarItem* item = m_hitItem;
    // the dialog opens beside the press
    const auto at = localPointToGlobal (juce::Point<int> (p.x - 10010, 0));
    TScoreCursor cursor = gActiveScore->GetCursor();
    // The rectangle is 20020 wide and starts 10010 to the left of the press, which puts the press
    // in its middle.
    cursor.m_rect = { at.x, at.y, 20020, 10 };
    cursor.m_pItem = item;
    gActiveScore->SetCursor (cursor);
    item->DeSelect();
    THitInfo hit {}; // the lane's press met the whole item
    hit.item = item;
    EditItem (*item, hit);
    // The score is tested again because the pointer may have changed during the edit. The cursor
    // is read anew, so changes made to it in the meantime survive and only the rectangle is
    // cleared.
    if (gActiveScore != nullptr)
    {
        cursor = gActiveScore->GetCursor();
        cursor.m_rect = {};
        gActiveScore->SetCursor (cursor);
    }
}

// ---- strokes

void CDataLane::DrawRange (int x1, int x2)
{
    if (Info().m_dataType == 0)
    {
        CScoreTask* task = BeginLinearTask ("Set Velocity");
        // Reset before the pass, since the count decides below whether the stroke did anything.
        // The comparison with the newest undo entry ensures that DeleteLastTask removes this
        // stroke's task and not an earlier step.
        m_headsSet = 0;
        ForEachItemInRange (2, x1, x2, task);
        if (task == nullptr)
            return;
        // a stroke that met no note leaves no step to undo
        if (m_headsSet == 0 && gActiveScore->GetUndoEntry (gActiveScore->GetUndoCount() - 1) == task)
            gActiveScore->DeleteLastTask();
        else
            task->Update();
        return;
    }
    CScoreTask* task = BeginLinearTask ("Insert Data");
    if (task == nullptr)
        return;
    task->SetUpdateAll (true);
    // The same pass that EraseRange makes. It has to run before the insertion, or it would take
    // the new values away again.
    ForEachItemInRange (5, x1, x2, task);
    InsertStrokeValues (x1, x2, task);
    task->Update();
}

// Writes the stroke as data items, one grid step at a time, through the bars that touch the pixel
// range.
void CDataLane::InsertStrokeValues (int x1, int x2, CScoreTask* task)
{
    const CGraphicInfo& info = Info();
    if (gActiveScore == nullptr || gActiveScore->IsEmpty() || info.m_dataType == 0)
        return;
    const auto& cursor = gActiveScore->GetCursor();
    const int voice = cursor.m_voice, staff = cursor.m_itemSV.staff;
    const bool click = x1 == x2;
    // A click looks for one exact pixel column, which a coarse grid could step over, so it tries
    // each clock. The grid step is kept at 1 or more so that the loop moves on.
    const int step = click ? 1 : std::max (1, info.GetGridStep());
    bool any = false;
    int lastValue = 0;
    WalkBars ([&]
    {
        if ((float) m_x > (float) x2)
            return false;
        if ((float) m_x + m_barWidth < (float) x1)
            return true;
        bool saved = false;
        for (int c = 0; c < m_barClocks; c += step)
        {
            const int x = (int) ((float) m_x + (float) c * m_barWidth / (float) m_barClocks);
            int v = 0;
            if (x < x1 || x > x2 || (click && x != x1) || ! ValueAlongStroke (x, v))
                continue;
            // A value holds until the next item, so repeats are skipped, also across bars: 60, 60,
            // 62 gives two items. For a click this leaves one item where several clocks fall on
            // the same pixel.
            if (any && v == lastValue)
                continue;
            // Saves a bar once, just before it receives its first item; bars the stroke leaves
            // unchanged are not saved.
            if (! saved && task != nullptr)
            {
                if (info.m_dataType == 4)
                    task->SaveBar (m_barIndex);
                else
                    task->SaveTrkBar (m_trkBar);
                saved = true;
            }
            // the item sits where it was drawn: a pickup's clocks start at its offset
            const int clock = m_pickup + c;
            if (info.m_dataType == 4)
            {
                // The stroke's value becomes hundredths, so 120 is stored as 12000, within the
                // same 1000 to 30000 that tempo drags keep to.
                CTempo tempo (juce::jlimit (1000, 30000, v * 100), m_bar->m_tempoNoteHead, m_bar->m_tempoNoteDot != 0);
                tempo.TakeFontsOf (*m_bar->m_pScore);
                tempo.SetClock (clock, false);
                tempo.SetStaff (staff);
                tempo.SetVoice (voice);
                m_bar->AddItem (&tempo);
            }
            else
            {
                // Indexed by m_dataType. Entries 0 and 4 are placeholders: velocities returned at
                // the top, and tempo takes the branch above.
                static const int types[] = { 0, CONTROLLER_OBJ, PITCHBEND_OBJ, PATCHCHANGE_OBJ, 0, AFTERTOUCH_OBJ, CHANPRESSURE_OBJ };
                CData data;
                data.m_status = (uint8_t) types[info.m_dataType];
                data.IBarItem (voice, clock, 0);
                data.SetStaff (staff);
                // Controller data needs its number besides the value. Here 0 is allowed, unlike in
                // a drag, where the lowest value is 1.
                if (info.m_dataType == 1)
                    data.SetData (info.m_controller, juce::jlimit (0, 127, v));
                else
                    data.SetValue (info.m_dataType == 2 ? juce::jlimit (-8192, 8191, v) : juce::jlimit (0, 127, v));
                m_trkBar->InsertItem (&data, false);
            }
            any = true;
            lastValue = v;
        }
        return true;
    });
    gActiveScore->BuildTempoMap();
    if (info.m_dataType == 4 && gMainView != nullptr)
        gDocManager.Repaint (false);
}

void CDataLane::SelectRange (int x1, int x2)
{
    // Velocity lanes have a pass of their own for a real range; a click there is handled like any
    // selection in the other lanes. No task is passed, so selecting adds no undo step.
    ForEachItemInRange (x1 != x2 && Info().m_dataType == 0 ? 1 : 3, x1, x2, nullptr);
    if (gMainView != nullptr)
        gDocManager.Repaint (false);
}

void CDataLane::EraseRange (int x1, int x2)
{
    // A click erases nothing, and velocities cannot be erased, since they are part of their notes
    // and not items of their own.
    if (x1 == x2 || Info().m_dataType == 0)
        return;
    CScoreTask* task = BeginLinearTask ("Erase Data");
    ForEachItemInRange (5, x1, x2, task);
    // Erased tempo marks must also leave the tempo map, which is built from them.
    if (Info().m_dataType == 4 && gActiveScore != nullptr)
        gActiveScore->BuildTempoMap();
    if (task != nullptr)
        task->Update();
}
