// Drawing of measure numbers on the staves the item chooses.
#include <algorithm>
#include "items/CBarNumber.h"
#include "drawing/TDrawContext.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "score/CScore.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// Index of the measure whose item rules `bar`: its own, or the one it refers to, which is -1 when
// there is none.
int ItemMeasure (const CBar* bar) { return bar->m_pBarNumber != nullptr ? bar->m_number : bar->m_measureNumber.bar; }

bool FirstSystemOfPage (const CBar* bar)
{
    const CLine* line = bar->GetLine();
    const CPage* page = bar->GetPage();
    return line != nullptr && page != nullptr && line == page->GetFirstLine();
}
} // namespace

// Shared by drawing and hit testing, so both agree on the staves. The range check comes first
// because `i` indexes both the system's staves and the score's tracks.
bool CBarNumber::IsNumberStaff (CBar* bar, int i) const
{
    CLine* line = bar->GetLine();
    CScore* s = bar->m_pScore;
    if (line == nullptr || s == nullptr || i < 0 || i >= s->GetNumTracks())
        return false;
    const int first = line->GetFirstVisibleStaff(), last = line->GetLastVisibleStaff();
    CStaff* st = line->GetStaff (i);
    if (st == nullptr || ! st->IsVisibleFlag())
        return false;
    // The item's top and bottom flags are tested before the track's own setting, so a first or
    // last staff chosen here needs no kDrawBarNumbers.
    if (i == first && m_onTop)
        return true;
    if (i == last && m_onBottom)
        return true;
    const CTrack& track = s->Tracks()[i];
    // a system of one visible staff always shows the numbers on it
    const bool shows = (track.m_staffFlags & CTrack::kDrawBarNumbers) != 0 || first == last;
    return shows && ! track.IsHiddenInScore();
}

// Leaves the bar-number font selected in `artist`, so callers wrap it in PushFont and PopFont. An
// empty rectangle means that the staff or the score is missing.
TRect CBarNumber::GetNumberRect (CArtist& artist, CBar* bar, int i, const juce::String& text)
{
    CLine* line = bar->GetLine();
    CScore* s = bar->m_pScore;
    CStaff* st = line != nullptr ? line->GetStaff (i) : nullptr;
    if (st == nullptr || s == nullptr)
        return { 0, 0, 0, 0 };
    SelectFont (artist, s, ScoreFont (s, TScoreFontSet::kBarNum));
    TFontMetrics fm {};
    artist.GetFontMetrics (fm);
    const int width = artist.GetStrWidth (text);
    // The item's offset applies to all the measures it rules; the measure's own offset is added to
    // it.
    int v = m_vOffset + bar->m_measureNumber.vOffset;
    const int lastSub = std::max (0, s->Tracks()[i].GetNumStaves() - 1);
    // Offsets grow downwards. A number below 100 is placed from the track's first stave, any other
    // from its last, so a number under a two-stave track hangs from the lower one.
    const int sub = v < 100 ? 0 : lastSub;
    // Keeps the item's track within the score when it has fewer tracks than m_track expects.
    const int ownStaff = std::min<int> (m_track, s->GetNumTracks() - 1);
    // Other staves take their own stored offset, where 0 stands for the default of -300.
    if (i != ownStaff)
        v = st->m_barNumOffset != 0 ? st->m_barNumOffset : -300;
    const CPage* page = line->GetPage();
    int y = st->OffsetToY (page, v, sub);
    int x = st->UnitsToScreen (bar->m_pScore, m_hOffset + bar->m_measureNumber.hOffset, 0);
    switch (GetPosition())
    {
        case 0: x += bar->GetLeft(); break;
        case 1: x += bar->GetCenterX(); break;
        // Offsets count inwards from the right edge: with the edge at 500, an offset of 10 pixels
        // gives 490.
        default: x = bar->GetRight() - x; break;
    }
    const float space = st->GetSpaceSize (s, 0);
    // In a system's first measure a left-placed number starts one space in from the staff's left
    // edge, not from the measure's.
    if (line->m_firstBar == bar->m_number && GetPosition() == 0)
    {
        x = st->GetLeft (page) + (int) space + st->UnitsToScreen (bar->m_pScore, m_hOffset + bar->m_measureNumber.hOffset, 0);
        // keep clear of the clef at the start of the system
        const int clef = st->GetClef (sub);
        const int bottom = st->GetBottomLineY (page, sub), top = st->GetTopLineY (page, sub);
        // Here y is the lower edge of the text. With the bottom line at 100, a space of 8 and a
        // need of 2, a y of 104 is pushed down to 116.
        if (y > bottom)
        {
            const int need = (clef == 0 || clef == 4 || clef == 5 || clef == 7) ? 2 : clef == 9 ? 1 : 0;
            y = std::max (y, bottom + (int) (need * space));
        }
        else if (y - (int) (fm.ascent + fm.descent) < top)
        {
            // The same upwards: with the top line at 60, a space of 8 and a need of 2, a y of 55
            // is raised to 44.
            const int need = (clef == 0 || clef == 3 || clef == 6 || clef == 8 || clef == 9) ? 2 : clef == 7 ? 1 : 0;
            y = std::min (y, top - (int) (need * space));
        }
    }
    // x has been the anchor so far; from here it is the left edge. Values 0 and 3 leave the text
    // starting at the anchor.
    if (GetJustification() == 1)
        x -= width / 2;
    else if (GetJustification() == 2)
        x -= width;
    const int h = (int) (fm.ascent + fm.descent);
    return { x, y - h, width, h };
}

// Passes the same tests as HitTestAt, then draws each chosen staff in the order erase, text,
// enclosure.
void CBarNumber::DrawAt (const TDrawContext& dc, CBar* bar)
{
    CArtist& artist = *dc.artist;
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CScore* s = bar != nullptr ? bar->m_pScore : nullptr;
    if (line == nullptr || s == nullptr || ! IsShownAt (bar, this))
        return;
    const int own = ItemMeasure (bar);
    // Distance from the item's measure: an item in measure 8 gives measure 12 a distance of 4.
    const int distance = bar->m_pBarNumber != nullptr ? 0 : bar->m_number - own;
    if (! ShowsAt (distance, line->m_firstBar == bar->m_number, FirstSystemOfPage (bar)))
        return;
    const juce::String text = GetNumberText (distance, bar->m_measureNumber.actualNumber);
    // The loop changes the font through GetNumberRect and SelectFont; the matching PopFont gives
    // the caller's font back.
    artist.PushFont();
    artist.SetColorIndex (GetColor());
    for (int i = std::max (0, line->GetFirstVisibleStaff()); i < s->GetNumTracks(); ++i)
    {
        if (! IsNumberStaff (bar, i))
            continue;
        const TRect r = GetNumberRect (artist, bar, i, text);
        SelectFont (artist, s, ScoreFont (s, TScoreFontSet::kBarNum));
        TFontMetrics fm {};
        artist.GetFontMetrics (fm);
        const int baseline = r.y + (int) fm.ascent;
        CStaff* st = line->GetStaff (i);
        const int lw = std::max (1, st->UnitsToScreen (dc.score, 16, 0));
        if (Has (kShowEnclosure))
        {
            TRect e = r;
            // A single character is narrow, so its erased area gets one more line width on each
            // side.
            if (text.length() == 1)
            {
                e.x -= lw;
                e.w += 2 * lw;
            }
            // With lw 1, a one-character rectangle at 100, 50 of 6 by 12 erases from 97, 49 an
            // area of 12 by 16. This has to precede the text, which it would otherwise wipe out.
            const int er[4] = { e.x - 2 * lw, e.y - lw, e.w + 4 * lw, e.h + 4 * lw };
            artist.ErasePageRect (er);
        }
        artist.TextCenter (text, (float) (r.x + r.w / 2), (float) baseline);
        if (Has (kShowEnclosure))
        {
            const int p = (int) fm.descent / 3;
            // A copy, so that the type substituted for the jazz look does not reach the stored
            // item.
            TEnclosure encl = m_enclosure;
            int grow = 2 * p;
            const bool jazz = Jazz (s);
            if (jazz)
            {
                if (encl.enclType == 0)
                    encl.enclType = 4;
                grow = p;
            }
            DrawEnclosure (dc, { r.x - grow, r.y - grow }, { r.x + r.w + grow, r.y + r.h + grow }, baseline, jazz, encl);
        }
    }
    ResetColor (*dc.artist);
    artist.PopFont();
}

// Static because the item that rules `bar` may sit in another measure. It repeats the conditions
// of DrawAt, so a number that is not drawn cannot be hit.
bool CBarNumber::HitTestAt (const TItemPlace& at, CBar* bar, TPoint pt, THitInfo& info)
{
    if (bar == nullptr)
        return false;
    if (bar->m_pBarNumber != nullptr && static_cast<const CBarNumber*> (bar->m_pBarNumber)->IsHidden())
        return false;
    CBarNumber* item = GetRulingItem (bar, false);
    CLine* line = bar->GetLine();
    if (item == nullptr || line == nullptr || ! IsShownAt (bar, item))
        return false;
    const int distance = bar->m_pBarNumber != nullptr ? 0 : bar->m_number - ItemMeasure (bar);
    if (! item->ShowsAt (distance, line->m_firstBar == bar->m_number, FirstSystemOfPage (bar)))
        return false;
    // The place is copied and pointed at this measure; the artist and the rest stay as the caller
    // gave them.
    TItemPlace on = at;
    on.bar = bar;
    on.line = line;
    on.page = line->GetPage();
    return item->PtInItem (on, pt, info);
}

// Tests the rectangles alone; whether the measure shows a number at all is checked in HitTestAt.
bool CBarNumber::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& info)
{
    CBar* bar = at.bar;
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    CScore* s = bar != nullptr ? bar->m_pScore : nullptr;
    if (line == nullptr || s == nullptr)
        return false;
    const int distance = bar->m_pBarNumber != nullptr ? 0 : bar->m_number - ItemMeasure (bar);
    const juce::String text = GetNumberText (distance, bar->m_measureNumber.actualNumber);
    at.artist->PushFont();
    bool hit = false;
    // The hit flag ends the loop at the first match from the top, so PopFont still runs.
    for (int i = std::max (0, line->GetFirstVisibleStaff()); i < s->GetNumTracks() && ! hit; ++i)
    {
        if (! IsNumberStaff (bar, i))
            continue;
        const TRect r = GetNumberRect (*at.artist, bar, i, text);
        // The right and bottom edges lie outside the rectangle. `info` is written on a hit and
        // otherwise left alone.
        if (pt.x >= r.x && pt.y >= r.y && pt.x < r.x + r.w && pt.y < r.y + r.h)
        {
            info.kind = i;
            hit = true;
        }
    }
    at.artist->PopFont();
    return hit;
}

void CBarNumber::DragBy (CBar* bar, int hitStaff, int dx, int dy, bool allMeasures)
{
    CScore* s = bar != nullptr ? bar->m_pScore : nullptr;
    if (s == nullptr)
        return;
    const int ownStaff = std::min<int> (m_track, s->GetNumTracks() - 1);
    if (hitStaff == ownStaff)
    {
        TMeasureNumber& mn = bar->m_measureNumber;
        // Position 2 measures its offset back from the right edge, so a move to the right has to
        // reduce it.
        mn.hOffset = (int16_t) (mn.hOffset + (GetPosition() == 2 ? -dx : dx));
        mn.vOffset = (int16_t) (mn.vOffset + dy);
        if (allMeasures)
        {
            for (auto& other : s->Bars())
            {
                other.m_measureNumber.hOffset = mn.hOffset;
                other.m_measureNumber.vOffset = mn.vOffset;
            }
        }
        else
            mn.vOffset = (int16_t) std::clamp<int> (mn.vOffset, -1200, 1200);
        return;
    }
    CLine* line = bar->GetLine();
    CStaff* st = line != nullptr ? line->GetStaff (hitStaff) : nullptr;
    if (st == nullptr)
        return;
    const int old = st->m_barNumOffset;
    const int moved = old + dy;
    // a number never sits inside the staff: it jumps to the other side
    if (moved > -200 && moved < 200)
        st->m_barNumOffset = (int16_t) (old < 0 ? 400 : -300);
    else
        st->m_barNumOffset = (int16_t) std::clamp (moved, -32768, 32767);
}

void CBarNumber::BeginDrag (TDragInfo& drag)
{
    // Staff and measure are fixed here for the whole drag. The measure is kept as an index, which
    // DragBy looks up at each step; -1 makes those steps do nothing.
    drag.aux1 = drag.hit.third;
    drag.aux2 = drag.hit.bar != nullptr ? drag.hit.bar->m_number : -1;
}

void CBarNumber::DragBy (TDragInfo& drag)
{
    CScore* s = drag.score;
    CBar* bar = s != nullptr && drag.aux2 >= 0 ? s->GetBar (drag.aux2) : nullptr;
    // A step without movement is skipped, so holding the command key alone does not copy offsets
    // to the other measures.
    if (bar != nullptr && (drag.dx != 0 || drag.dy != 0))
        DragBy (bar, drag.aux1, drag.dx, drag.dy, drag.command);
}

void CBarNumber::EndDrag (TDragInfo& drag)
{
    // A linked part is updated once, when the drag ends, not at each step.
    if (TextItemDraw::InLinkedPart (drag.score))
        UpdateLinkedItem (drag.place);
}
