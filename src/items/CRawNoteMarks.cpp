#include "items/CRawNote.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/SymbolTables.h"

float CRawNote::GetLeftExtent (bool bAccidentals) const
{
    if (gStaff == nullptr)
        return 0.0f;
    int most = 0;
    for (int i = 0; i < m_numParts; ++i)
    {
        const CHead* h = GetHead (i);
        if (bAccidentals && h->ShowsAccidental())
        {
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
    return most == 0 ? 0.0f : gStaff->PageToPixelsF (most, GetStaff());
}

void CRawNote::DrawMark (float x, TMark* mark, float fontSize, bool bParentheses)
{
    if (gStaff == nullptr)
        return;
    const int staff = GetStaff();
    const float space = gStaff->GetSpaceSize (staff);
    auto px = [staff] (int units) { return gStaff->PageToPixelsF (units, staff); };

    if (mark->IsArpeggio())
    {
        const float ax = x + px (mark->hOffset) - GetLeftExtent (true);
        int top = -32767, bottom = 32767, topStaff = 0, bottomStaff = 0;
        for (int i = 0; i < m_numParts; ++i)
        {
            const CHead* h = GetHead (i);
            if (h->sPos - 32 * h->GetStaff() > top - 32 * topStaff || top == -32767)
                top = h->sPos, topStaff = h->GetStaff();
            if (h->sPos - 32 * h->GetStaff() < bottom - 32 * bottomStaff || bottom == 32767)
                bottom = h->sPos, bottomStaff = h->GetStaff();
        }
        float y1 = (float) gStaff->SPosToY (top, topStaff, 0) + px (mark->vOffset);
        const float y2 = (float) gStaff->SPosToY (bottom, bottomStaff, 0) + px (mark->arpeggio.endVOffset);
        if (std::abs (y2 - y1) < 1.5f * space)
            y1 -= space / 2.0f;
        TPoint upper { (int) ax, (int) y1 }, lower { (int) ax, (int) y2 };
        if (mark->GetVariant() == 1)
        {
            gArtist->DrawGlyphLine (lower, upper, 0xEAA9);
            const float w = gArtist->GetGlyphWidthF (0xEB7C);
            gArtist->DrawGlyph (0xEB7C, ax - w * 13.0f / 16.0f, y2);
        }
        else if (mark->GetVariant() == 2)
        {
            gArtist->DrawGlyphLine (upper, lower, 0xEAA9);
            const float w = gArtist->GetGlyphWidthF (0xEB78);
            gArtist->DrawGlyph (0xEB78, ax - w / 4.0f, y1 + gStaff->UnitsToScreen16 (staff, 1.0f));
        }
        else
        {
            gArtist->DrawGlyphLine (upper, lower, 0xEAA9);
        }
        return;
    }

    if (mark->IsTrillType())
    {
        const TPoint p = GetMarkPos (x, staff, mark);
        float sx = (float) p.x;
        float endOfSign = sx;
        if (mark->type <= 1)
        {
            const int glyph = GetMarkGlyph (mark, true);
            if (bParentheses)
            {
                gArtist->DrawGlyph (0xE092, sx - space / 2.0f, (float) p.y - space / 2.0f);
                gArtist->DrawGlyph (0xE093, sx + gArtist->GetGlyphWidthF (glyph), (float) p.y - space / 2.0f);
                sx += space / 4.0f;
            }
            gArtist->DrawGlyph (glyph, sx, (float) p.y);
            endOfSign = sx + gArtist->GetGlyphWidthF (glyph);
        }
        float sectionStart = endOfSign;
        const int acc = mark->trill.accidental;
        if (acc >= 1 && acc <= 3)
        {
            const int accGlyph = acc == 1 ? 0xE262 : acc == 2 ? 0xE260 : 0xE261;
            gArtist->UseMusicFont (-1, 0.6f * fontSize);
            if (mark->HasSection())
            {
                const float ax = endOfSign + space / 2.0f;
                gArtist->DrawGlyph (accGlyph, ax, (float) p.y - space / 2.0f);
                sectionStart = ax - space;
            }
            else
            {
                const float w = gArtist->GetGlyphWidthF (accGlyph);
                gArtist->DrawGlyph (accGlyph, sx + (endOfSign - sx - w) / 2.0f, (float) p.y - 2.5f * space);
            }
            gArtist->UseMusicFont (-1, fontSize);
        }
        if (mark->HasSection() && gBar != nullptr && gScore != nullptr)
        {
            const float waveW = std::max (1.0f, gArtist->GetGlyphWidthF (0xEAA9));
            CLine* line = gBar->GetLine();
            const float lineRight = line != nullptr ? (float) line->GetRight() : (float) gBar->GetRight();
            CBar* endBar = gScore->GetBar (gBar->m_number + mark->trill.endBar);
            float ex = lineRight;
            if (endBar != nullptr && endBar->GetLine() == line)
                ex = (float) endBar->SlotToX (mark->trill.endSlot);
            const float from = sectionStart + px (mark->trill.sectionHOffset);
            ex = std::min (ex, lineRight - waveW);
            ex = std::max (ex, from + waveW);
            const int y = p.y + (int) px (mark->trill.sectionVOffset);
            TPoint a { (int) from, y }, b { (int) ex, y };
            gArtist->DrawGlyphLine (a, b, 0xEAA9);
        }
        return;
    }

    if (mark->IsJazzChoice())
    {
        const TPoint p = GetMarkPos (x, staff, mark);
        TPoint a { (int) ((float) p.x - GetLeftExtent (false)), p.y };
        TPoint b { a.x + (int) px (mark->jazz.endHOffset), a.y + (int) px (mark->jazz.endVOffset) };
        gArtist->DrawGlyphLine (a, b, GetLineGlyph (mark->jazz.waveType));
        return;
    }

    if (mark->HasSection())
    {
        const TPoint p = GetMarkPos (x, staff, mark);
        float nextX = x;
        if (gTrkBar != nullptr && gBar != nullptr)
        {
            CScoreItem* it = nullptr;
            while (gTrkBar->GetNextNote (it, GetItemSV()))
                if (it->GetSlot() > GetSlot())
                {
                    nextX = (float) gBar->SlotToX (it->GetSlot());
                    break;
                }
        }
        const int glyph = GetMarkGlyph (mark, true);
        gArtist->DrawGlyph (glyph, (x + nextX) / 2.0f - gArtist->GetGlyphWidthF (glyph) / 4.0f, (float) p.y);
        return;
    }
    CRawHead::DrawMark (x, mark, fontSize, bParentheses);
}
