/*
 * Places, draws, drags and deletes clefs, and has the track bar apply the change to the music that
 * follows. Drawing and GetRect share one glyph placement, which adds the file-wide shift of the
 * clef being dragged. A drag runs through BeginDrag, DragBy and EndDrag: the start values wait in
 * the drag record, a sideways move is only shown until the drop, and a C clef changes its scale
 * position on the way. The drop then either replaces the clef by a new one at the pointer or gives
 * the C clef the kind of its new position.
 */
#include "items/CClef.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cstdlib>
#include "app/Flags.h"
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

CClef::CClef() : m_index (0), m_scalePos (0), m_hOffset (0)
{
    m_status = CLEF_OBJ;
    m_length = kLength;
}

bool CClef::IsSelectable() const { return DocumentHost().CurrentTool().cursorMode == 3; }

void CClef::ConvertOld()
{
    CBarItem::ConvertOld();
    Swap16Units (m_hOffset);
}

void CClef::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("index", (int) m_index);
    e.setAttribute ("scalePos", (int) m_scalePos);
    e.setAttribute ("hOffset", (int) m_hOffset);
}

// Attributes that are absent read as 0. The names have to stay the same as in WriteXML.
void CClef::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_index = (uint8_t) e.getIntAttribute ("index", 0);
    m_scalePos = (int8_t) e.getIntAttribute ("scalePos", 0);
    m_hOffset = (int16_t) e.getIntAttribute ("hOffset", 0);
}

void CClef::SetCClefFromSPos()
{
    // One kind for every second scale position from -4 to 4: -4 gives entry 0, 0 gives entry 2 and
    // 4 gives entry 4. Positions beyond either end take the nearest entry.
    static const uint8_t kinds[5] = { 4, 5, 2, 3, 6 };
    int index = m_scalePos + 4 >= 2 ? (m_scalePos + 4) / 2 : 0;
    index = std::min (index, 4);
    m_index = kinds[index];
}

int CClef::DragShift (int delta)
{
    if (delta < -4 || delta > 4)
        return 0;
    // Rounded down to an even value.
    return delta >= 0 ? delta & ~1 : -((-delta + 1) & ~1);
}

namespace
{
// The clef being dragged sideways and how far (units of hOffset); drawn there until the drop.
const CClef* gDragClef = nullptr;
int gClefDragDX = 0;

// The score's running task, which saves what a drop changes.
CScoreTask* RunningTask (CScore* score) { return score != nullptr ? score->GetCurrentTask() : nullptr; }

// Saves and repaints the track bars of a track from `first` to the score's last measure.
void SaveToEnd (CScore& score, int track, int first)
{
    CScoreTask* task = RunningTask (&score);
    if (task == nullptr)
        return;
    for (int b = std::max (0, first); b < score.GetNumBars(); ++b)
    {
        DocumentHost().SaveTrkBarInTask (task, track, b);
        DocumentHost().AddTaskUpdate (task, { 4, track, b });
    }
}

// The staff's music font size at the clef's scale (0 = 100 %).
float MusicSize (const CScore* score, const CStaff& staff, const CClef& clef)
{
    const int pct = clef.GetScalePct();
    return staff.GetMusicFontSize (score, clef.GetStaff()) * (float) (pct == 0 ? 100 : pct) / 100.0f;
}

// The offset (the units of hOffset) that draws the clef `pixels` right of where it stands: an
// estimate, then stepped to the first offset that lands on that pixel, so the glyph follows the
// pointer exactly whatever the zoom's rounding.
int SidewaysOffset (const CScore* score, const CStaff& staff, const CClef& clef, int estimate, int pixels)
{
    const int row = clef.GetStaff();
    const int home = staff.UnitsToScreen (score, clef.m_hOffset, row);
    auto shift = [&] (int u) { return staff.UnitsToScreen (score, clef.m_hOffset + u, row) - home; };
    int u = estimate;
    // Steps down while too far right, then up while too far left. The limit of 4096 steps ends
    // each loop even if the conversion never reaches the pixel.
    for (int n = 0; n < 4096 && shift (u) > pixels; ++n)
        --u;
    for (int n = 0; n < 4096 && shift (u) < pixels; ++n)
        ++u;
    // the first offset of that pixel from the home side
    for (int n = 0; n < 4096 && shift (pixels >= 0 ? u - 1 : u + 1) == pixels; ++n)
        u += pixels >= 0 ? -1 : 1;
    return u;
}

void Repair (const TLayoutContext& lc, CTrkBar* tb)
{
    if (tb == nullptr)
        return;
    tb->RedoClocks (lc, nullptr, nullptr);
    tb->RepairBeams (lc, 0);
    tb->RedoAccidentals();
}
} // namespace

CClef::TGlyphPlace CClef::GetGlyphPlace (CArtist& artist, const CPage* page, CBar& bar, const CStaff& staff)
{
    // The caller has pushed the font state and selected the music font.
    artist.UseMusicFont (-1, MusicSize (bar.m_pScore, staff, *this));
    TGlyphPlace g;
    g.glyph = gPitchUtil.GetClefGlyph (m_index);
    // The width depends on the font size, so it is measured after UseMusicFont above.
    g.width = artist.GetGlyphWidth (g.glyph);
    // A clef being dragged sideways follows the pointer until the drop.
    const int offset = m_hOffset + (gDragClef == this ? gClefDragDX : 0);
    // The glyph ends at its slot instead of beginning there: with the slot at 200 and a width of
    // 24, x is 176.
    g.x = bar.SlotToXOffset (&staff, m_slot, offset) - g.width;
    g.y = staff.SPosToY (page, m_scalePos, GetStaff(), 0);
    return g;
}

void CClef::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    dc.artist->PushFont();
    SetDrawColor (dc, IsSelected() && ! dc.IsPrinting(), -1);
    const TGlyphPlace g = GetGlyphPlace (*dc.artist, dc.page, *dc.bar, *dc.staff);
    if (g.glyph != 0)
        dc.artist->DrawGlyph (g.glyph, (float) g.x, (float) g.y);
    ResetDrawColor (dc);
    dc.artist->PopFont();
}

TRect CClef::GetRect (const TItemPlace& at)
{
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    return GetRect (*at.artist, at.page, *at.bar, *at.staff);
}

TRect CClef::GetRect (CArtist& artist, const CPage* page, CBar& bar, const CStaff& staff)
{
    // GetGlyphPlace selects the music font, so the caller's font is kept around it.
    artist.PushFont();
    const TGlyphPlace g = GetGlyphPlace (artist, page, bar, staff);
    artist.PopFont();
    const int x = g.x, width = g.width, y = g.y;
    const int space = (int) staff.GetSpaceSize (bar.m_pScore, GetStaff());
    // These three kinds reach two spaces above y, the others one; all reach one below. With a
    // space of 10 and y 100, the top is 80 and the height 30, or 90 and 20.
    const int top = (m_index == 0 || m_index == 7 || m_index == 9) ? y - 2 * space : y - space;
    return { x, top, width, y + space - top };
}

void CClef::Delete (CTrkBar* trkBar)
{
    if (trkBar == nullptr)
        CBarItem::Delete (nullptr);
    else
        Delete (LayoutContextOf (trkBar->m_pScore, &gScreenArtist, {}), trkBar);
}

void CClef::Delete (const TLayoutContext& lc, CTrkBar* trkBar)
{
    // The base class removes the clef first, so that ApplyClef no longer meets it, and m_index
    // tells which clef applied until now. The fields are read after the removal, so the record
    // must still be readable then.
    CBarItem::Delete (nullptr);
    if (trkBar != nullptr)
        trkBar->ApplyClef (lc, m_slot, GetStaff(), m_index);
}

// The span runs up to and including the bar of the next clef, as notes ahead of that one still
// belong to this clef. If none follows, it runs to the last measure, or stays in this bar without
// a score.
void CClef::GetBarSpan (CTrkBar& trkBar, int* first, int* last)
{
    *first = (int) trkBar.m_number;
    int bar = *first;
    if (trkBar.FindNextSameKind (this, &bar) != nullptr)
        *last = bar;
    else
        *last = trkBar.m_pScore != nullptr ? trkBar.m_pScore->GetNumBars() - 1 : *first;
}

void CClef::BeginDrag (TDragInfo& drag)
{
    gDragClef = this;
    gClefDragDX = 0;
    drag.oneAxis = true; // one direction at a time
    // The start values are kept because m_scalePos changes during the drag and EndDrag needs the
    // original slot.
    drag.aux1 = m_slot;
    drag.aux2 = m_scalePos;
}

void CClef::DragBy (TDragInfo& drag)
{
    // GetGlyphPlace compares addresses, so this has to be the record that is drawn.
    gDragClef = static_cast<const CClef*> (drag.pItem != nullptr ? drag.pItem : this);
    const CStaff* staff = drag.pTrkBar != nullptr ? ChainOf (*drag.pTrkBar).staff : nullptr;
    // The target is the whole distance from the start of the drag, with the last shift as the
    // estimate, so rounding does not add up from step to step.
    if (drag.hLock)
        gClefDragDX = staff != nullptr ? SidewaysOffset (drag.score, *staff, *this, gClefDragDX + drag.dx, drag.point.x - drag.start.x)
                                       : gClefDragDX + drag.dx;
    else if (drag.vLock && IsCClef (m_index))
    {
        const int delta = drag.sPos - drag.startSPos;
        // Counted from the start position, not the current one: from 2, a delta of 3 gives 4, and
        // a delta of -1 gives 0. Beyond four steps the clef stays where it last was.
        if (delta >= -4 && delta <= 4)
            m_scalePos = (int8_t) std::clamp (drag.aux2 + DragShift (delta), -4, 4);
    }
}

void CClef::EndDrag (TDragInfo& drag)
{
    const bool moved = drag.moved;
    // If neither axis was locked, the longer distance decides, and a tie counts as sideways.
    const bool sideways = drag.hLock || (! drag.vLock && std::abs (drag.point.x - drag.start.x) >= std::abs (drag.point.y - drag.start.y));
    CTrkBar* own = drag.pTrkBar;
    // Cleared before the early return, so a click without movement leaves no shift behind.
    gClefDragDX = 0;
    gDragClef = nullptr;
    if (! moved || own == nullptr)
        return;
    const TLayoutContext lc = LayoutContextOf (own->m_pScore, drag.place.artist, drag.modes);
    if (sideways)
    {
        // The glyph ends at the clef's slot: the drop keeps where in the glyph it was held.
        const TRecordChain chain = ChainOf (*own);
        CBar* bar = chain.bar;
        // With the slot at 200 and the clef held at 190, grab is 10; a release at 300 then looks
        // for the slot at 310.
        const int grab = bar != nullptr ? bar->SlotToX (drag.aux1, chain.staff) - drag.start.x : 0;
        CTrkBar* to = nullptr;
        if (CClef* dropped = DropMoved (lc, *own, { drag.point.x + grab, drag.point.y }, to))
        {
            // The old clef has been deleted by now, so the drag must point to its replacement.
            drag.pItem = dropped;
            Repair (lc, to);
        }
    }
    else
        DropShifted (lc, *own);
    // The bar the clef left is repaired on each path, and before the layout is recalculated.
    Repair (lc, own);
    if (own->m_pScore != nullptr)
        own->m_pScore->Recalc (LayoutContextOf (own->m_pScore, drag.place.artist, drag.modes));
}

CClef* CClef::DropMoved (const TLayoutContext& lc, CTrkBar& from, TPoint drop, CTrkBar*& to)
{
    to = nullptr;
    CScore* score = from.m_pScore;
    if (score == nullptr)
        return nullptr;
    TScoreCursor hit = score->GetCursor();
    score->FindStaffAt (drop, &hit);
    to = score->GetTrkBar (hit.m_track, hit.m_bar);
    if (to == nullptr)
        return nullptr;
    // Saving comes before the first change and starts at the earlier bar, as the clef affects
    // everything after it: from bar 6 to bar 4, bars 4 onward are saved. Another track is saved
    // from the drop bar.
    const int firstBar = std::min ((int) from.m_number, hit.m_bar);
    SaveToEnd (*score, from.m_track, firstBar);
    if (to->m_track != from.m_track)
        SaveToEnd (*score, to->m_track, hit.m_bar);

    CClef fresh;
    // The new clef takes its values from this one while it still exists; place, clock and staff
    // row come from the drop.
    fresh.IBarItem (GetVoice(), (int) hit.m_clock, hit.m_slot);
    fresh.m_index = m_index;
    fresh.m_scalePos = m_scalePos;
    fresh.m_hOffset = m_hOffset;
    fresh.SetStaff (hit.m_staffRow);
    // Deleting reads the notes after this clef in the clef before it; the new clef then
    // takes over from its own slot.
    Delete (lc, &from);
    // Looked up after the deletion and before the insertion, so neither the old nor the new clef
    // counts. ApplyClef gets it as the clef that applied there until now.
    int before = 0;
    to->FindClefAndKey (hit.m_slot, hit.m_staffRow, &before, nullptr, nullptr);
    auto* added = static_cast<CClef*> (to->InsertItem (&fresh, true));
    if (added == nullptr)
        ThrowMemError();
    const int slot = added->m_slot;
    to->ApplyClef (lc, slot, hit.m_staffRow, before);
    return added;
}

void CClef::DropShifted (const TLayoutContext& lc, CTrkBar& trkBar)
{
    if (! IsCClef (m_index))
        return;
    // SetCClefFromSPos overwrites m_index, and ApplyClef needs the former kind.
    const int old = m_index;
    SetCClefFromSPos();
    int first = 0, last = 0;
    GetBarSpan (trkBar, &first, &last);
    if (CScoreTask* task = RunningTask (trkBar.m_pScore))
        for (int b = first; b <= last; ++b)
        {
            DocumentHost().SaveTrkBarInTask (task, trkBar.m_track, b);
            DocumentHost().AddTaskUpdate (task, { 4, trkBar.m_track, b });
        }
    trkBar.ApplyClef (lc, m_slot, GetStaff(), old);
}
