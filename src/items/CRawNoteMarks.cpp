/*
 * Lays out and draws the marks that depend on the whole chord or on what follows the note:
 * arpeggio lines, trills with their wave, jazz lines and marks set between two notes. DrawMark
 * picks a branch by the kind of mark and hands what is left to CRawHead::DrawMark. GetLeftExtent
 * and GetArpeggioHeads supply the geometry of the arpeggio line, and ArpeggioRolls uses the same
 * chord ends to tell which heads the line covers. SignEnd serves both DrawMark and GetTrillWave,
 * so a trill's sign, accidental and wave agree on where the sign ends.
 */
#include "items/CRawNote.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "drawing/SymbolTables.h"
#include "items/TrillLineDraw.h"

// Pixels the chord reaches to the left of its x, taken from its widest head. The maximum is kept
// in page units and converted once at the end; a chord with nothing on the left gives 0.
float CRawNote::GetLeftExtent (const CScore* score, const CStaff& staff, bool bAccidentals) const
{
    int most = 0;
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        if (bAccidentals && h->ShowsAccidental())
        {
            // Four units per step of accOffset plus 100 for the sign. With accOffset 24 that is
            // 196, and a scale of 75 percent makes it 147. A head without its own scale takes the
            // note's.
            int units = h->accOffset * 4 + 100;
            const int scale = h->scalePct != 0 ? h->scalePct : GetScalePct();
            if (scale != 0)
                units = MulDiv (units, scale, 100);
            most = std::max (most, units);
        }
        else if (h->GetHOffset() < 0)
        {
            most = std::max (most, -h->GetHOffset());
        }
    }
    return most == 0 ? 0.0f : staff.PageToPixelsF (score, most, GetStaff());
}

// Finds the highest and lowest head across staves by counting each further staff as 32 positions
// lower: position 2 on staff 0 ranks as 2, position 10 on staff 1 as -22. The extreme start values
// mark "none yet", so the first head is taken for both ends.
void CRawNote::GetArpeggioHeads (int* top, int* topStaff, int* bottom, int* bottomStaff) const
{
    *top = -32767, *bottom = 32767, *topStaff = 0, *bottomStaff = 0;
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        if (h->sPos - 32 * h->GetStaff() > *top - 32 * *topStaff || *top == -32767)
            *top = h->sPos, *topStaff = h->GetStaff();
        if (h->sPos - 32 * h->GetStaff() < *bottom - 32 * *bottomStaff || *bottom == 32767)
            *bottom = h->sPos, *bottomStaff = h->GetStaff();
    }
}

// Tells whether a head belongs to the rolled part of the chord. Marks other than a partial
// arpeggio, a missing head and a single-head note give true without any measuring.
bool CRawNote::ArpeggioRolls (const TMark& mark, int part) const
{
    const CHead* h = GetHead (part);
    if (mark.GetPlayType() != TMark::kPartialArpeggio || h == nullptr || m_numParts < 2)
        return true;
    int top = 0, bottom = 0, topStaff = 0, bottomStaff = 0;
    GetArpeggioHeads (&top, &topStaff, &bottom, &bottomStaff);
    // the line's ends, in mark units; a head reached within half a staff position
    constexpr int u = TMark::kUnitsPerStaffPos;
    // Offsets count downwards and positions upwards, hence the subtraction. With the top head at 6
    // and a vOffset of two positions the line starts at 4: a head at 4 still rolls, one at 5 does
    // not.
    const int lineTop = (top - 32 * topStaff) * u - mark.vOffset;
    const int lineBottom = (bottom - 32 * bottomStaff) * u - mark.arpeggio.endVOffset;
    const int at = (h->sPos - 32 * h->GetStaff()) * u;
    return at <= lineTop + u / 2 && at >= lineBottom - u / 2;
}

namespace
{
// Where a trill's sign (at p, GetMarkPos) ends: the wave or the accidental follow it.
float SignEnd (CArtist& artist, const TMark& mark, TPoint p, float space, bool parentheses)
{
    float sx = (float) p.x;
    // Types above 1 draw no sign, so what follows starts at the mark's own position.
    if (mark.type > 1)
        return sx;
    const int glyph = CRawHead::GetMarkGlyph (&mark, true);
    // The same quarter space by which DrawMark shifts a sign in parentheses; the two must change
    // together or the wave no longer meets the sign.
    if (parentheses)
        sx += space / 4.0f;
    return sx + artist.GetGlyphWidthF (glyph);
}
} // namespace

void CRawNote::GetTrillWave (CArtist& artist, CScore& score, CBar& bar, const CStaff& on, const TMark& mark, TPoint p, bool parentheses,
                             TPoint& a, TPoint& b) const
{
    const int staff = GetStaff();
    const float space = on.GetSpaceSize (&score, staff);
    const auto px = [&] (int units) { return on.PageToPixelsF (&score, units, staff); };
    const float endOfSign = SignEnd (artist, mark, p, space, parentheses);
    // an accidental over the line stands in its start
    const float sectionStart = mark.trill.accidental >= 1 && mark.trill.accidental <= 3 ? endOfSign - space / 2.0f : endOfSign;
    const float waveW = std::max (1.0f, artist.GetGlyphWidthF (0xEAA9));
    CLine* line = bar.GetLine();
    const float lineRight = line != nullptr ? (float) line->GetRight() : (float) bar.GetRight();
    CBar* endBar = score.GetBar (bar.m_number + mark.trill.endBar);
    float ex = lineRight;
    // A trill that ends on another line runs to the right edge of this one; its true end counts
    // only when both measures share the line.
    if (endBar != nullptr && endBar->GetLine() == line)
        ex = (float) TrillLineEndX (*endBar, mark, &on);
    const float from = sectionStart + px (mark.trill.sectionHOffset);
    // The order of the two limits matters. The second one wins, so at least one wave is drawn even
    // past the edge: right edge 500, wave 10 and start 495 give 490 first, then 505.
    ex = std::min (ex, lineRight - waveW);
    ex = std::max (ex, from + waveW);
    const int y = p.y + (int) px (mark.trill.sectionVOffset);
    a = { (int) from, y };
    b = { (int) ex, y };
}

void CRawNote::DrawMark (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark, float fontSize,
                         bool bParentheses)
{
    if (dc.staff == nullptr)
        return;
    const int staff = GetStaff();
    const float space = dc.staff->GetSpaceSize (dc.score, staff);
    auto px = [&dc, staff] (int units) { return dc.staff->PageToPixelsF (dc.score, units, staff); };

    if (mark->IsArpeggio())
    {
        // The line stands left of the accidentals too, so it does not run through them.
        const float ax = x + px (mark->hOffset) - GetLeftExtent (dc.score, *dc.staff, true);
        int top = 0, bottom = 0, topStaff = 0, bottomStaff = 0;
        GetArpeggioHeads (&top, &topStaff, &bottom, &bottomStaff);
        float y1 = (float) dc.staff->SPosToY (dc.page, top, topStaff, 0) + px (mark->vOffset);
        const float y2 = (float) dc.staff->SPosToY (dc.page, bottom, bottomStaff, 0) + px (mark->arpeggio.endVOffset);
        // A line shorter than one and a half spaces, as on a single head, gets its top raised by
        // half a space.
        if (std::abs (y2 - y1) < 1.5f * space)
            y1 -= space / 2.0f;
        TPoint upper { (int) ax, (int) y1 }, lower { (int) ax, (int) y2 };
        if (mark->GetVariant() == 1)
        {
            // The ends are swapped against the other variants, so the line runs from the bottom up
            // and its end glyph sits at the lower head.
            dc.artist->DrawGlyphLine (lower, upper, 0xEAA9);
            const float w = dc.artist->GetGlyphWidthF (0xEB7C);
            dc.artist->DrawGlyph (0xEB7C, ax - w * 13.0f / 16.0f, y2);
        }
        else if (mark->GetVariant() == 2)
        {
            dc.artist->DrawGlyphLine (upper, lower, 0xEAA9);
            const float w = dc.artist->GetGlyphWidthF (0xEB78);
            dc.artist->DrawGlyph (0xEB78, ax - w / 4.0f, y1 + dc.staff->UnitsToScreen16 (dc.score, staff, 1.0f));
        }
        else
        {
            dc.artist->DrawGlyphLine (upper, lower, 0xEAA9);
        }
        return;
    }

    // Tested before the general section branch, because a trill may have a section as well and
    // would otherwise be drawn there.
    if (mark->IsTrillType())
    {
        const TPoint p = GetMarkPos (m, x, staff, mark);
        float sx = (float) p.x;
        if (mark->type <= 1)
        {
            const int glyph = GetMarkGlyph (mark, true);
            if (bParentheses)
            {
                dc.artist->DrawGlyph (0xE092, sx - space / 2.0f, (float) p.y - space / 2.0f);
                dc.artist->DrawGlyph (0xE093, sx + dc.artist->GetGlyphWidthF (glyph), (float) p.y - space / 2.0f);
                sx += space / 4.0f;
            }
            dc.artist->DrawGlyph (glyph, sx, (float) p.y);
        }
        const float endOfSign = SignEnd (*dc.artist, *mark, p, space, bParentheses);
        const int acc = mark->trill.accidental;
        if (acc >= 1 && acc <= 3)
        {
            const int accGlyph = acc == 1 ? 0xE262 : acc == 2 ? 0xE260 : 0xE261;
            // The accidental is drawn at 60 percent size. The full size must be back before
            // GetTrillWave, which measures the wave glyph in the current font.
            dc.artist->UseMusicFont (-1, 0.6f * fontSize);
            if (mark->HasSection())
                dc.artist->DrawGlyph (accGlyph, endOfSign + space / 2.0f, (float) p.y - space / 2.0f);
            else
            {
                // Centred over the sign: a sign from 100 to 120 and an accidental 10 wide put it
                // at 105.
                const float w = dc.artist->GetGlyphWidthF (accGlyph);
                dc.artist->DrawGlyph (accGlyph, sx + (endOfSign - sx - w) / 2.0f, (float) p.y - 2.5f * space);
            }
            dc.artist->UseMusicFont (-1, fontSize);
        }
        if (mark->HasSection() && dc.bar != nullptr && dc.score != nullptr)
        {
            TPoint a {}, b {};
            GetTrillWave (*dc.artist, *dc.score, *dc.bar, *dc.staff, *mark, p, bParentheses, a, b);
            dc.artist->DrawGlyphLine (a, b, 0xEAA9);
        }
        return;
    }

    if (mark->IsJazzChoice())
    {
        const TPoint p = GetMarkPos (m, x, staff, mark);
        // Starts left of heads that are shifted left, with accidentals not counted. The end is an
        // offset from this start, so both ends move together.
        TPoint a { (int) ((float) p.x - GetLeftExtent (dc.score, *dc.staff, false)), p.y };
        TPoint b { a.x + (int) px (mark->jazz.endHOffset), a.y + (int) px (mark->jazz.endVOffset) };
        dc.artist->DrawGlyphLine (a, b, GetLineGlyph (mark->jazz.waveType));
        return;
    }

    if (mark->HasSection())
    {
        const TPoint p = GetMarkPos (m, x, staff, mark);
        // Without a later note in the measure nextX stays at x, and the glyph is placed at the
        // note itself.
        float nextX = x;
        if (dc.trkBar != nullptr && dc.bar != nullptr)
        {
            CScoreItem* it = nullptr;
            // Notes in the same slot are passed over; the first one in a later slot sets the right
            // end of the gap.
            while (dc.trkBar->GetNextNote (it, GetItemSV()))
                if (it->GetSlot() > GetSlot())
                {
                    nextX = (float) dc.bar->SlotToX (it->GetSlot(), dc.staff);
                    break;
                }
        }
        const int glyph = GetMarkGlyph (mark, true);
        dc.artist->DrawGlyph (glyph, (x + nextX) / 2.0f - dc.artist->GetGlyphWidthF (glyph) / 4.0f, (float) p.y);
        return;
    }
    CRawHead::DrawMark (dc, m, x, mark, fontSize, bParentheses);
}
