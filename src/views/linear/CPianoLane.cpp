/*
 * Maps pitches to rows, draws and hit-tests the notes on them, and carries the pencil gesture that
 * the staff lane also uses. PitchToY and ValueAtY are the two directions of the row mapping, on
 * which drawing, picking and pitch dragging rest. A pencil press opens a task, inserts a note
 * through the normal cursor insertion and leaves it as the lane's hit note for the drag; the
 * release then passes to the base lane. InsertNote borrows global tool state and quantizing for
 * the time of the insertion and puts both back.
 */
#include "views/linear/CPianoLane.h"
#include "items/CPitchUtil.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CNotateTask.h"
#include "score/CSelect.h"
#include "views/CGraphicViewContainer.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/LinearBars.h"
#include "score/TRecordChain.h"

// At least 1, because ValueAtY divides by it.
int CPianoLane::GetUnitHeight() { return std::max (1, Info().m_keyHeight); }

// Gives the top edge of the pitch's row: at 11 pixels a row, pitch 60 lies 67 rows down, at 737
// below GetTopY(). The staff plays no part.
float CPianoLane::PitchToY (int pitch, int, float unit) { return (float) (int) ((float) (127 - pitch) * unit) + GetTopY(); }

float CPianoLane::ValueAtY (int y)
{
    const int unit = GetUnitHeight();
    // At unit 11, y 737 to 747 gives 128 - 68 = 60 and 748 gives 59. Adding a unit before the
    // division makes a y just above the roll give 128, outside the pitch range; plain integer
    // division would round it into row 127.
    return (float) (128 - (y + unit) / unit);
}

float CPianoLane::GetHeadY (const CHead& head) { return PitchToY (head.pitch, head.GetStaff(), (float) GetUnitHeight()); }

juce::String CPianoLane::GetValueLabel (int y)
{
    const int v = (int) ValueAtY (y);
    // the names the preferences choose (letters, German or solfege; middle C's octave)
    return v >= 0 && v <= 127 ? gPitchUtil.GetPitchText (v, 0, gPrefs.m_noteNameType) : juce::String();
}

void CPianoLane::DrawBackground (juce::Graphics& g)
{
    g.setColour (gDarkLanes ? juce::Colour (0xff555555).brighter (0.1f) : juce::Colour (0xffd3d3d3));
    g.fillRect (2, 0, getWidth(), getHeight());
}

void CPianoLane::DrawGuides (juce::Graphics& g)
{
    const int unit = GetUnitHeight();
    const auto clip = g.getClipBounds();
    const juce::Colour black = gDarkLanes ? juce::Colour (0xff808080).darker (0.5f) : juce::Colour (0xffc0c0c0);
    const juce::Colour cLine = gDarkLanes ? juce::Colour (0xffb0b0b0).darker (0.5f) : juce::Colour (0xffb0b0b0);
    const juce::Colour fLine = gDarkLanes ? juce::Colour (0xff808080).darker (0.5f) : juce::Colour (0xffc0c0c0);
    for (int p = 127, y = 0; p >= 0; --p, y += unit)
    {
        // Rows outside the clip are skipped, though y still advances for them in the loop header.
        if (y + unit < clip.getY() || y > clip.getBottom())
            continue;
        const int k = p % 12;
        if (k == 1 || k == 3 || k == 6 || k == 8 || k == 10)
        {
            g.setColour (black);
            g.fillRect (2, y, getWidth(), unit);
        }
        // Black-key rows already separate the other neighbours, so lines are drawn only under C
        // and F, where two white keys meet.
        if (k == 0 || k == 5)
        {
            g.setColour (k == 0 ? cLine : fLine);
            g.drawHorizontalLine (y + unit, 2.0f, (float) getWidth());
        }
    }
}

void CPianoLane::DrawDiamond (juce::Graphics& g, float left, float top, float full, juce::Colour colour)
{
    const float half = full / 2.0f;
    juce::Path d;
    d.startNewSubPath (left, top + half);
    d.lineTo (left + half, top);
    d.lineTo (left + full, top + half);
    d.lineTo (left + half, top + full);
    d.closeSubPath();
    g.setColour (colour);
    g.fillPath (d);
    g.setColour (juce::Colour (0xff555555));
    g.strokePath (d, juce::PathStrokeType (0.5f));
}

bool CPianoLane::DrawItem (juce::Graphics& g, CBarItem* item, int)
{
    if (! item->IsAnyNote())
        return false;
    auto* note = static_cast<CRawNote*> (item);
    const int unit = GetUnitHeight();
    // The mask keeps the voice within eight entries and the remainder keeps the preference within
    // the palette.
    const juce::Colour voiceColour = gPalette[gPrefs.m_voiceColors[note->GetVoice() & 7] % kPaletteSize];
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
        const int x = (int) ClockX (note->GetHeadClock (i));
        const int w = (int) ((float) h->clocks * m_pixelsPerClock);
        const float y = PitchToY (h->pitch, h->GetStaff(), (float) unit);
        const juce::Colour colour = note->IsPartSelected (i) ? juce::Colour (0xffff0000) : voiceColour;
        if (m_bPercussion && Info().IsDiamondHeads())
        {
            // The diamond is centred on the note's start and ignores its length. With unit 11 and
            // x 100, left is 95.5 and the width 10, which puts the middle at 100.5.
            const float left = (float) (int) ((float) x - ((float) unit / 2.0f - 1.0f)) + 0.5f;
            DrawDiamond (g, left, y - 0.5f, (float) std::max (unit - 1, 0), colour);
            continue;
        }
        // At least 4 pixels wide, so that very short notes stay visible; HitTestItem uses the same
        // minimum and must follow any change here.
        const juce::Rectangle<float> r ((float) x, y + 1.0f, (float) std::max (w, 4), (float) std::max (unit - 2, 0));
        g.setColour (colour);
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (juce::Colour (0xff555555));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }
    return true;
}

bool CPianoLane::HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly)
{
    // With selectedOnly both the note and the single head must be selected, since a chord can be
    // selected in part.
    if (! item->IsAnyNote() || (selectedOnly && ! item->IsSelected()))
        return false;
    auto* note = static_cast<CRawNote*> (item);
    const int unit = GetUnitHeight();
    const int staves = m_track != nullptr ? m_track->GetNumStaves() : 1;
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        const CHead* h = note->GetHead (i);
        if (h->GetStaff() >= staves || (selectedOnly && ! h->IsSelected()))
            continue;
        const int y = (int) PitchToY (h->pitch, h->GetStaff(), (float) unit);
        int w = (int) ((float) h->clocks * m_pixelsPerClock);
        if (w <= 3)
            w = 4;
        const int x = (int) ((float) (note->GetHeadClock (i) - m_pickup) * m_pixelsPerClock) + m_x;
        if (p.y < y || p.y >= y + unit || p.x < x || p.x >= x + w)
            continue;
        // A hit also leaves its result in the lane: the head index and the kind of drag, chosen
        // from where p.x falls within the head. The first matching head wins when heads overlap.
        m_hitPart = i;
        SetDragKind (p.x, x, w, Info().IsDiamondHeads() && m_bPercussion);
        return true;
    }
    return false;
}

void CPianoLane::PressAt (juce::Point<int> p, CBarItem* hit)
{
    // The pencil is asked first; a press it declines gets the base lane's handling.
    if (! PencilPress (*this, hit))
        CGraphicLane::PressAt (p, hit);
}

void CPianoLane::DragNotePitch (const juce::MouseEvent& e)
{
    if (m_hitNote == nullptr || m_hitPart < 0 || m_hitPart >= m_hitNote->GetNumParts())
        return;
    // Only the held head's target is limited to 0..127. The distance it moves is applied to every
    // selected note: a head at 60 dragged to row 64 gives each of them a delta of 4. Until the
    // mouse reaches another row the delta is 0 and nothing happens.
    const int target = juce::jlimit (0, 127, IntValueAtY (e.y, nullptr));
    const int delta = target - m_hitNote->GetHead (m_hitPart)->pitch;
    if (delta == 0)
        return;
    // the dragged head is found again after the transposition may have reordered the heads
    for (int i = 0; i < m_hitNote->GetNumParts(); ++i)
        m_hitNote->GetHead (i)->Set (CHead::kDragHeld, i == m_hitPart);
    // Called while the heads still have their old pitches; the matching call with true comes after
    // the transposition and sees the new ones.
    PlayHeads (m_hitNote, false, false);
    ForSelectedNotes ([&] (CRawNote* note, CTrkBar* tb) { note->TransposeBy (ChainOf (*tb), delta, 2, false); });
    for (int i = 0; i < m_hitNote->GetNumParts(); ++i)
        if (m_hitNote->GetHead (i)->Has (CHead::kDragHeld))
        {
            // The flag is cleared once the index is known, so that it marks the held head only
            // during this call.
            m_hitPart = i;
            m_hitNote->GetHead (i)->Set (CHead::kDragHeld, false);
        }
    PlayHeads (m_hitNote, true, false);
    repaint();
    gDocManager.Repaint (false);
    m_lastPos = e.getPosition();
}

void CPianoLane::mouseUp (const juce::MouseEvent& e) { PencilRelease (*this, e); }

// ---- the pencil, shared with the staff lane

bool CPianoLane::PencilPress (CGraphicLane& lane, CBarItem* hit)
{
    // A press on an existing item is left to the caller even in pencil mode, so notes can still be
    // picked and dragged.
    if (hit != nullptr || lane.Info().m_toolMode != 1)
        return false;
    lane.m_bInserted = true;
    auto* task = new CNotateTask();
    task->BeginCruise (gActiveScore, "Insert note", -1, 0);
    task->SetAutoDeselect (false);
    task->m_bUpdateLinear = true;
    // The task is not closed here but kept in the lane, so the rest of the gesture can work with
    // it.
    lane.m_task = task;
    lane.m_bMoveEnd = true;
    int part = -1;
    lane.m_hitNote = InsertNote (lane, gLanePos, task, &part);
    // If nothing could be inserted, m_hitNote is null and nothing is selected, yet the press still
    // counts as handled.
    if (lane.m_hitNote != nullptr)
    {
        lane.m_hitPart = part;
        lane.m_hitTrkBar = gActiveScore->GetTrkBar (gActiveScore->GetCursor().m_track, gLanePos.bar);
        gActiveScore->GetSelection()->AddItem (lane.m_hitNote, part, lane.m_hitTrkBar, nullptr);
    }
    lane.m_container->m_viewPort.repaint();
    return true;
}

CRawNote* CPianoLane::InsertNote (CGraphicLane& lane, const TLanePos& pos, CScoreTask* task, int* part)
{
    CGraphicInfo& info = lane.Info();
    CScore* score = gActiveScore;
    const int track = score->GetCursor().m_track;
    CTrkBar* tb = score->GetTrkBar (track, pos.bar);
    if (tb == nullptr)
        return nullptr;
    // the note strip's entry state stands in for the tool panel's while the note goes in
    const TToolState saved = gToolState;
    const bool quantizeWas = info.m_bEnableQuantize;
    // Quantizing is forced on for this one SnapClock call, so the note goes in on the grid even if
    // the user has it off; the click's exact place is put back further down.
    info.m_bEnableQuantize = true;
    const int pickup = score->GetBar (pos.bar)->GetPickupOffset();
    // The pickup offset turns the lane's clock into one counted from the bar's first item. With an
    // offset of 480, a snapped 960 becomes 480, and a snapped 240 is held at 0.
    const int clock = std::max (0, info.SnapClock (pos.clock) - pickup);
    info.m_bEnableQuantize = quantizeWas;
    // the strip mirrors the tool panel's note value, dots, tuplet and accidental
    const TToolState strip = info.GetNoteToolState();
    gToolState.m_noteValue = strip.m_noteValue;
    gToolState.m_dots = strip.m_dots;
    gToolState.m_tupletTop = strip.m_tupletTop;
    gToolState.m_tupletBottom = strip.m_tupletBottom;
    gToolState.m_bGrace = strip.m_bGrace;
    gToolState.m_accidental = strip.m_accidental;
    gToolState.m_stepPitch = pos.pitch;
    // Saved before the insertion, while the track bar still has its old content.
    task->SaveTrkBar (track, pos.bar);
    score->SetCurrent (track, pos.staff, pos.bar, clock);
    // The mark is how the new note is recognised after the insertion, so any left on older items
    // must go first, or the search could return one of those.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        static_cast<CBarItem*> (it)->m_flags &= (uint8_t) ~CBarItem::kPartMark;
    gDocManager.InsertAtCursor (true, clock, task);
    // The user's own tool state returns as soon as the insertion has read the borrowed one, ahead
    // of every return below.
    gToolState = saved;

    CRawNote* found = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        if ((static_cast<CBarItem*> (it)->m_flags & CBarItem::kPartMark) != 0)
        {
            found = static_cast<CRawNote*> (it);
            break;
        }
    if (found == nullptr)
        return nullptr;
    found->m_flags &= (uint8_t) ~CBarItem::kPartMark;
    for (int i = 0; i < found->GetNumParts(); ++i)
        if (CHead* h = found->GetHead (i); h->pitch == pos.pitch)
        {
            h->SetSelected (true);
            found->Select();
            tb->MarkSelected();
            *part = i;
            // The offset is what the grid took away: a click at clock 1000 without pickup,
            // inserted at 960, gets 40. It is limited to what 16 bits can hold.
            if (! quantizeWas) // the head keeps the exact clock of the click
                h->offsetTime = (int16_t) juce::jlimit (-32768, 32767, pos.clock - pickup - found->GetClock());
            return found;
        }
    // If no head has the requested pitch, the first one stands in, without being selected here; a
    // note without heads gives null.
    return found->GetNumParts() > 0 ? (*part = 0, found) : nullptr;
}

void CPianoLane::PencilRelease (CGraphicLane& lane, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || InputRefused())
        return;
    CGraphicInfo& info = lane.Info();
    // The setting is switched on only around the base release and then put back, so the user's
    // choice survives.
    const bool was = info.IsAutoTranscribe();
    if (lane.m_bInserted)
        info.SetAutoTranscribe (true);
    // The qualified name bypasses virtual dispatch; a plain mouseUp call would land in
    // CPianoLane::mouseUp and come back here without end.
    lane.CGraphicLane::mouseUp (e);
    info.SetAutoTranscribe (was);
    lane.m_bInserted = false;
}
