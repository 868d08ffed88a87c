/*
 * Draws and edits a guitar barre: a label with the fraction of strings and the fret in Roman
 * numerals, followed by a line that may end in a bracket. The record extends CBend's and keeps its
 * extra settings mostly in packed flags. CalcShape turns the record into three points and
 * DrawShape draws from them, starting the line where the label stops. HitTest names the part under
 * the mouse as a kind, which DragBy reads to choose the offsets to move.
 */
#include "items/CBarre.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "items/ItemXml.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TScoreFontSet.h"
#include "score/TDragInfo.h"

namespace
{

// Numerator and denominator of the strings barred: 1/6, 1/3, 1/2, 2/3, then n/6.
void Fraction (int amount, int& num, int& den)
{
    // Amounts 2 to 4 are given in lowest terms; 5 falls to the default as 5/6. Both parts have to
    // stay single digits, because DrawShape draws each as one character.
    switch (amount)
    {
        case 2: num = 1, den = 3; break;
        case 3: num = 1, den = 2; break;
        case 4: num = 2, den = 3; break;
        default: num = amount, den = 6; break;
    }
}
} // namespace

CBarre::CBarre()
{
    // Clears just the bytes this class adds and leaves the CBend part as its constructor set it.
    std::memset (Bytes() + CBend::kLength, 0, kLength - CBend::kLength);
    m_status = BARRE_OBJ;
    m_length = kLength;
}

void CBarre::IBarItemAt (const TInsertRecord& rec)
{
    IBarItem (rec.voice, (int) rec.clock, rec.slot);
    m_status = BARRE_OBJ;
    m_type = (uint8_t) DocumentHost().CurrentTool().toolExtra;
    SetAbove (true);
    // Drawn as the fraction 1/2.
    m_amount = 3;
    m_startSPos = m_endSPos = (int16_t) rec.sPos;
    // The new barre is 256 slots long, with 1024 slots to a bar. From slot 300 it ends at slot 556
    // of the same bar; from slot 900 the sum is 1156, which is bar 1, slot 132.
    const int e = m_slot + 256;
    SetEnd (e < 1024 ? 0 : e >> 10, e & 1023, 0);
    m_txVOffset = -37;
    // The mask keeps bits 0 to 2 and bit 9 and clears the rest, then bits 3, 8, 10 and 13 are set.
    m_barreFlags = (uint16_t) ((m_barreFlags & 0x207) | (1 << 3) | 0x100 | (1 << 10) | (1 << 13));
    SetShowText (m_type == 0);
}

// Tens come off first, then 9, 5 and 4 are handled: 14 gives "XIV" and 8 gives "VIII". Zero or
// less gives an empty string, and 40 is "XXXX", as there is no sign above X.
juce::String CBarre::RomanFret (int fret)
{
    juce::String s;
    while (fret >= 10)
    {
        s << "X";
        fret -= 10;
    }
    if (fret == 9)
    {
        s << "IX";
        fret = 0;
    }
    else if (fret >= 5)
    {
        s << "V";
        fret -= 5;
    }
    else if (fret == 4)
    {
        s << "IV";
        fret = 0;
    }
    for (; fret > 0; --fret)
        s << "I";
    return s;
}

juce::String CBarre::GetText() const
{
    // Style 0 has no prefix; style 2 with fret 5 gives "CV".
    const int style = GetPrefixStyle();
    return (style != 0 ? juce::String::charToString ((juce::juce_wchar) ('A' + style)) : juce::String()) + RomanFret (GetFret());
}

// `pts` needs room for three points: start, middle and end. The middle takes the height of the
// end.
int CBarre::CalcShape (const TItemPlace& at, TPoint* pts)
{
    // A barre shorter than the minimum in its own bar is drawn at the minimum; the record keeps
    // its end.
    const int16_t stored = m_endSlot;
    // GetEndPoints works from the record, so the longer end is stored for the call and taken back
    // right after it.
    if (m_endBar == 0 && m_endSlot < m_slot + kMinSlots)
        m_endSlot = (int16_t) (m_slot + kMinSlots);
    GetEndPoints (at, pts[0], pts[2]);
    m_endSlot = stored;
    pts[1] = TPoint { pts[0].x + (pts[2].x - pts[0].x) / 2, pts[2].y };
    return 3;
}

void CBarre::DrawShape (const TDrawContext& dc, TPoint* pts, int n)
{
    if (dc.staff == nullptr || dc.artist == nullptr || n < 3)
        return;
    const int staff = GetStaff();
    const TPoint start = pts[0], mid = pts[1], end = pts[2];
    const float space = dc.staff->GetSpaceSize (dc.score, staff);
    float lw = dc.staff->PageToPixelsF (dc.score, 11, staff);
    if (TextItemDraw::Jazz (dc.score))
        lw *= 1.25f;
    // Left edge of whatever is drawn next; the fraction and the text each push it to the right.
    float x = (float) start.x;
    if (ShowsText())
    {
        dc.artist->PushFont();
        TFontInfo font = TextItemDraw::ScoreFont (dc.score, TScoreFontSet::kGuitar);
        if (font.size <= 0)
            font = TFontInfo { gDefaultTextFont.index, 12, 0, 0 }; // a font set without sizes
        TextItemDraw::SelectFont (*dc.artist, dc.score, font);
        const float size = (float) dc.artist->GetFont().size;
        TFontMetrics m {};
        dc.artist->GetFontMetrics (m);
        if (m_amount != 0)
        {
            int num = 0, den = 0;
            Fraction (m_amount, num, den);
            // The digits use three quarters of the label's size, with the denominator one small
            // line height below the numerator.
            dc.artist->SetFontSize (size * 0.75f);
            TFontMetrics small {};
            dc.artist->GetFontMetrics (small);
            const float y = start.y - (m.ascent + 1.0f) / 2.0f;
            dc.artist->DrawCharAt ('0' + num, x, y);
            const float shift = TextItemDraw::Jazz (dc.score) ? dc.staff->UnitsToScreen16 (dc.score, staff, 1.0f) / 2.0f : 0.0f;
            dc.artist->DrawCharAt ('_', x - shift, y);
            dc.artist->DrawCharAt ('0' + den, x, y + small.ascent + small.descent);
            x += dc.artist->GetCharWidth ('0' + den) + dc.staff->UnitsToScreen16 (dc.score, staff, 1.0f);
            // Back to full size before the text is drawn and measured.
            dc.artist->SetFontSize (size);
        }
        const juce::String text = GetText();
        dc.artist->TextLeft (text, x, (float) start.y);
        x += dc.artist->GetStrWidth (text) + space / 2.0f;
        dc.artist->PopFont();
    }
    // Type 0 starts at the middle point's height, which equals the end's, so its line is level.
    // Other types start at the start point's height and may slope.
    const float y = (float) (m_type != 0 ? start.y : mid.y);
    // Asks the record, not the points, because CalcShape may have widened them. A barre of the
    // minimum length or less in one bar shows its label without a line, as does one whose label
    // reaches the end.
    const bool longer = m_endBar > 0 || m_endSlot > m_slot + kMinSlots;
    if ((float) end.x > x && longer)
    {
        dc.artist->DrawStyledLine (GetLineType(), x, y, (float) end.x, (float) end.y, lw);
        if (ShowsBrackets())
        {
            // With the end at y 100 and a space of 8, type 0 draws the bracket from 100 to 104,
            // other types from 96 to 104.
            const float top = m_type != 0 ? end.y - space / 2.0f : (float) end.y;
            dc.artist->DrawLine ((float) end.x, top, (float) end.x, end.y + space / 2.0f, lw);
        }
    }
}

bool CBarre::HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    TPoint start, end;
    GetEndPoints (at, start, end);
    if (pt.x < start.x || at.staff == nullptr)
        return false;
    const int space = (int) at.staff->GetSpaceSize (at.score, GetStaff());
    // At least one pixel, so that the points can still be hit at small scales.
    const int tol = std::max (1, (int) PageToPixels (at.score, 2.0f));
    int kind;
    // The start's target is a box of one space above and to the right of it. It is tested first,
    // so it wins over the middle and the end where a short barre makes them overlap.
    if (pt.x <= start.x + space && pt.y >= start.y - space && pt.y <= start.y)
        kind = 0;
    else if (PointsNear (pt, TPoint { start.x + (end.x - start.x) / 2, start.y }, tol))
        kind = kHitWholeItem;
    else if (PointsNear (pt, end, tol))
        kind = 100;
    else
        return false;
    hit.kind = hit.part = kind;
    return true;
}

void CBarre::DragBy (TDragInfo& drag)
{
    // Written into the hit itself, so later steps that use the same hit go on moving the whole
    // barre.
    if (drag.option)
        drag.hit.kind = kHitWholeItem;
    // Offsets stop at the int16_t limits instead of wrapping to the other side.
    auto add = [] (int16_t& v, int d) { v = (int16_t) std::clamp (v + d, -32768, 32767); };
    switch (drag.hit.kind)
    {
        // The two ends move sideways only; a change of height takes the whole barre.
        case 0: add (m_startHOffset, drag.dx); break;
        case kHitWholeItem:
            add (m_startHOffset, drag.dx);
            add (m_endHOffset, drag.dx);
            add (m_startVOffset, drag.dy);
            add (m_endVOffset, drag.dy);
            break;
        case 100: add (m_endHOffset, drag.dx); break;
        default: break;
    }
}

void CBarre::WriteXML (juce::XmlElement& e) const
{
    CBend::WriteXML (e);
    e.setAttribute ("style", GetPrefixStyle());
    SetFlagAttribute (e, "showBrackets", ShowsBrackets());
    SetFlagAttribute (e, "showText", ShowsText());
    e.setAttribute ("lineType", GetLineType());
    e.setAttribute ("fret", GetFret());
}

void CBarre::ReadXML (const juce::XmlElement& e)
{
    CBend::ReadXML (e);
    // A missing attribute keeps the value the record already holds.
    SetPrefixStyle (e.getIntAttribute ("style", GetPrefixStyle()));
    SetShowBrackets (e.getBoolAttribute ("showBrackets", ShowsBrackets()));
    SetShowText (e.getBoolAttribute ("showText", ShowsText()));
    SetLineType (e.getIntAttribute ("lineType", GetLineType()));
    SetFret (e.getIntAttribute ("fret", GetFret()));
}

void CBarre::ConvertOldOwn (uint8_t* at)
{
    // Both bytes are copied before anything is written, so `at` may point into the fields
    // rewritten below.
    const uint8_t a = at[0], b = at[1];
    // Rotates the byte left by three: 0xA1 becomes 0x0D.
    const uint8_t low = (uint8_t) ((a << 3) | (a >> 5));
    // Bits 3 to 5 move to 2 to 4, bits 0 to 2 to 5 to 7, bit 6 to 1 and bit 7 to 0: 0x81 becomes
    // 0x21. Together with 0x0D the flags are then 0x210D.
    const uint8_t high = (uint8_t) (((b >> 1) & 0x1C) | (b << 5) | ((b >> 5) & 2) | (b >> 7));
    m_barreFlags = (uint16_t) (low | (high << 8));
    m_subType = 0;
    m_txVOffset = (int16_t) (m_txVOffset - 32);
}
