// Drawing of free symbols: glyphs, characters and barlines inside a measure.
#include <algorithm>
#include "items/CSymbol.h"
#include "drawing/TDrawContext.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/CScore.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// withPart: with the item's own offset in a linked part. Where the system placement moved it
// (a pedal sign) is added.
TPoint Position (const CPage* page, const CSymbol& s, CBar& bar, const CStaff& staff, bool withPart)
{
    // Three offsets add up: with -25 stored, 10 from the placement and 5 from the part, h is -10.
    // A bar without a score has no placement to ask.
    const CPlacedOffsets::TOffset placed = bar.m_pScore != nullptr ? bar.m_pScore->m_placed.Of (s) : CPlacedOffsets::TOffset {};
    int h = s.m_hOffset + placed.dx, v = s.m_vOffset + placed.dy;
    if (withPart)
    {
        h += s.m_childOffset[0];
        v += s.m_childOffset[1];
    }
    return { bar.SlotToXOffset (&staff, s.m_slot, h), staff.OffsetToY (page, v, s.GetStaff()) };
}

void SelectSymbolFont (CArtist& artist, const CScore* score, const CStaff& staff, const CSymbol& s)
{
    // Music glyphs follow the staff's size, characters their own font. The artist's font changes,
    // so callers wrap this in PushFont and PopFont.
    if (s.Has (CSymbol::kIsMusicChar))
        artist.UseMusicFont (-1, staff.GetMusicFontSize (score, s.GetStaff()));
    else
        SelectFont (artist, score, s.m_font);
}
} // namespace

void CSymbol::Draw (const TDrawContext& dc)
{
    if (dc.bar == nullptr || dc.staff == nullptr)
        return;
    TPoint p = Position (dc.page, *this, *dc.bar, *dc.staff, InLinkedPart (dc.score));
    // Leaves before colour or font is touched, so there is nothing to restore.
    if (Has (kIsBarType))
    {
        dc.bar->DrawBarline (*dc.artist, *dc.engraver, p.x, 5, 0);
        return;
    }
    if (Has (kIsMusicChar) && m_data <= 0x25FF)
        return;
    SetItemColor (dc, *this);
    // On screen only: a symbol that the part has moved is recoloured and tied to its home position
    // by a line. The colour is set after the item's own so that it wins.
    const bool moved = InLinkedPart (dc.score) && ! dc.OnPaper() && (m_childOffset[0] != 0 || m_childOffset[1] != 0);
    if (moved)
        SetSteelBlue (*dc.artist);
    dc.artist->PushFont();
    SelectSymbolFont (*dc.artist, dc.score, *dc.staff, *this);
    if (! Has (kIsMusicChar))
        dc.artist->DrawCharAt (m_data, (float) p.x, (float) p.y);
    else
    {
        // The width depends on the selected font, so this has to follow the selection. A glyph 30
        // wide at 200 starts at 185.
        if (Has (kIsCentered))
            p.x -= dc.artist->GetGlyphWidth (m_data) / 2;
        dc.artist->DrawGlyph (m_data, (float) p.x, (float) p.y);
    }
    if (moved)
    {
        // Home is the place without the part's offset. The line's width is kept at 1 or more,
        // since 16 units can round to nothing at a small scale.
        const TPoint home = Position (dc.page, *this, *dc.bar, *dc.staff, false);
        dc.artist->DrawStyledLine (2, (float) home.x, (float) home.y, (float) p.x, (float) p.y,
                                   (float) std::max (1, dc.staff->UnitsToScreen (dc.score, 16, GetStaff())));
    }
    dc.artist->PopFont();
    ResetColor (*dc.artist);
}

TRect CSymbol::GetRect (const TItemPlace& at)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    const TPoint p = Position (at.page, *this, *at.bar, *at.staff, InLinkedPart (at.score));
    if (Has (kIsBarType))
    {
        // Half a space on each side plus the line itself: with a space of 10 and the line at 200
        // the rectangle starts at 195 and is 11 wide. It spans the whole system when the line is
        // known, else the one staff.
        const int half = (int) (at.staff->GetSpaceSize (at.score, 0) * 0.5f);
        const int top = at.line != nullptr ? at.line->GetTopY() : at.staff->GetTopLineY (at.page, 0);
        const int bottom = at.line != nullptr ? at.line->GetBottomY() : at.staff->GetBottomLineY (at.page, 0);
        return { p.x - half, top, 2 * half + 1, bottom - top };
    }
    at.artist->PushFont();
    SelectSymbolFont (*at.artist, at.score, *at.staff, *this);
    TFontMetrics fm {};
    at.artist->GetCharBounds (fm, m_data);
    at.artist->PopFont();
    const int w = fm.width;
    const int x = Has (kIsCentered) ? p.x - w / 2 : p.x;
    // p.y is the baseline, so the top lies one ascent above it: baseline 100, ascent 20 and
    // descent 5 give top 80 and height 25.
    return { x, p.y - (int) fm.ascent, w, (int) (fm.ascent + fm.descent) };
}

// ---- dragging
void CSymbol::DragBy (TDragInfo& drag) { DragBy (drag.dx, drag.dy, InLinkedPart (drag.score)); }

void CSymbol::EndDrag (TDragInfo& drag)
{
    if (InLinkedPart (drag.score))
    {
        // A part does not drop the item anew, so it must not stay marked as deleted; DragBy has
        // already changed its offsets.
        m_flags &= (uint8_t) ~kDeleted;
        UpdateLinkedItem (drag.place);
        return;
    }
    CScore* score = drag.score;
    // The default drop comes first, as the tempo map has to be built from the symbol's new place.
    // When nothing was dropped the map stays as it is.
    CBarItem::EndDrag (drag);
    // a moved pause symbol moves its pause
    if (drag.dropped != nullptr && score != nullptr)
        score->BuildTempoMap();
}

void CSymbol::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    if (Has (kIsBarType))
    {
        CBarItem::GetEndPoints (at, start, end);
        return;
    }
    // Both points stay at zero when the place lacks a bar, staff or artist.
    start = end = { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr || at.artist == nullptr)
        return;
    start = Position (at.page, *this, *at.bar, *at.staff, false);
    at.artist->PushFont();
    SelectSymbolFont (*at.artist, at.score, *at.staff, *this);
    // Must match the shift in Draw; DragTo adds the same half width back.
    if (Has (kIsMusicChar) && Has (kIsCentered))
        start.x -= at.artist->GetGlyphWidth (m_data) / 2;
    const int width = Has (kIsMusicChar) ? at.artist->GetGlyphWidth (m_data) : at.artist->GetCharWidth (m_data);
    at.artist->PopFont();
    end = { start.x + width, start.y };
}

CBarItem* CSymbol::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    // measured where the drop starts from: the track bar the drop takes
    CStaff* staff = drag.place.staff;
    CArtist* artist = drag.place.artist;
    if (staff != nullptr && artist != nullptr)
    {
        // The drag point is the rectangle's left edge, half a space before the line. With a space
        // of 10, 195 goes back to 200; without this each drop would creep left.
        if (Has (kIsBarType))
            a.m_point.x += (int) (staff->GetSpaceSize (drag.score, 0) * 0.5f); // the rectangle's half width
        else if (Has (kIsMusicChar) && Has (kIsCentered))
        {
            // The same for a centred glyph: half its width is added, measured in the font it is
            // drawn with. Other symbols start at their stored position and need nothing.
            artist->PushFont();
            SelectSymbolFont (*artist, drag.score, *staff, *this);
            a.m_point.x += artist->GetGlyphWidth (m_data) / 2;
            artist->PopFont();
        }
    }
    return CBarItem::DragTo (a, b, drag);
}
