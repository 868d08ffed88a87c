/*
 * Stores a frame's settings as XML attributes and draws the frame, either around text already laid
 * out on the page or into a ready box for a dialog. Both drawing functions switch on the same type
 * code: 0 to 2 need only a rectangle, 3 draws nothing, and 4 to 10 are borders made of font
 * characters on the text's baseline or, without glyphs, of lines. A new type therefore has to be
 * added to both. The bounds travel as one string through RectToString and ParseRect, so writer and
 * reader must agree on the order of its four numbers.
 */
#include "score/TEnclosure.h"
#include <algorithm>
#include "score/CScoreItem.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"

juce::String RectToString (int a, int b, int c, int d)
{
    return juce::String (a) + " " + juce::String (b) + " " + juce::String (c) + " " + juce::String (d);
}

std::array<int, 4> ParseRect (const juce::String& s)
{
    juce::StringArray tokens;
    tokens.addTokens (s, ",; \t\r\n", "");
    // A comma followed by a space yields an empty token between the two; dropping it keeps the
    // later numbers in their places. "4, 5" thus gives 4 5 0 0.
    tokens.removeEmptyStrings (false);
    std::array<int, 4> r { 0, 0, 0, 0 };
    for (int i = 0; i < 4 && i < tokens.size(); ++i)
        r[(size_t) i] = tokens[i].getIntValue();
    return r;
}

void StringToRect (const juce::String& s, int out[4])
{
    const auto r = ParseRect (s);
    std::copy (r.begin(), r.end(), out);
}

void TEnclosure::WriteXML (juce::XmlElement& e) const
{
    e.setAttribute ("enclType", (int) enclType);
    e.setAttribute ("enclThickness", (int) enclThickness);
    e.setAttribute ("enclBounds", RectToString (hOffset, vOffset, hMargin, vMargin));
}

void TEnclosure::ReadXML (const juce::XmlElement& e)
{
    enclType = (int8_t) e.getIntAttribute ("enclType", 0);
    enclThickness = (int16_t) e.getIntAttribute ("enclThickness", enclThickness);
    int r[4] = { 0, 0, 0, 0 };
    if (e.hasAttribute ("enclBounds"))
        StringToRect (e.getStringAttribute ("enclBounds"), r);
    // The string puts offsets before margins, the reverse of the struct's field order: "2 3 16 8"
    // gives hOffset 2, vOffset 3, hMargin 16, vMargin 8.
    hOffset = (int16_t) r[0];
    vOffset = (int16_t) r[1];
    hMargin = (int16_t) r[2];
    vMargin = (int16_t) r[3];
}

namespace
{
// Repeats a border character from x while the next one still fits before `end`.
void RepeatChar (CArtist& artist, int code, int x, int end, int g, int baseline)
{
    // Tests the right edge of the character about to be drawn, one step on from x, so the first
    // place is left to the border's opening character. With x 0, g 10 and end 35 it draws at 10
    // and 20, then stops because 40 is past the end. g must be positive for the loop to advance.
    while (x + 2 * g < end)
    {
        x += g;
        artist.DrawCharAt (code, (float) x, (float) baseline);
    }
}

void FrameBox (CArtist& artist, int x, int y, int w, int h, float lw)
{
    const int r[4] = { x, y, w, h };
    artist.FrameRect (r, lw);
}
} // namespace

void CScoreItem::DrawEnclosure (const TDrawContext& dc, TPoint textTopLeft, TPoint textBottomRight, int baseline,
                                bool useGlyphs, const TEnclosure& encl)
{
    // These refer to by-value parameters, so widening the span further down leaves the caller's
    // points as they were.
    TPoint& tl = textTopLeft;
    TPoint& br = textBottomRight;
    const int hm = PageToPixels16 (dc.score, encl.hMargin);
    const int vm = PageToPixels16 (dc.score, encl.vMargin);
    // A negative margin can push the left edge past the right one; taking the smaller keeps the
    // width from going below zero. With tl.x 100, br.x 110 and hm -8 the candidates are 108 and
    // 102, giving left 102 and width 0.
    int left = std::min (tl.x - hm, br.x + hm);
    int width = br.x + hm - left;
    int top = std::min (tl.y - vm, br.y + vm);
    int height = br.y + vm - top;
    // Offsets shift the box without resizing it. Borders built from tl and br, further down, take
    // neither margins nor offsets.
    left += PageToPixels16 (dc.score, encl.hOffset);
    top += PageToPixels16 (dc.score, encl.vOffset);

    float lw;
    int m;
    // Items attached to the page, or drawn without a staff, scale with the page; the others use
    // their staff's own conversion, so the frame follows the staff they belong to.
    if (IsPageAttached() || dc.staff == nullptr)
    {
        lw = PageToPixelsF (dc.score, encl.enclThickness);
        m = PageToPixels16 (dc.score, 16);
    }
    else
    {
        lw = dc.staff->PageToPixelsF (dc.score, encl.enclThickness, 0);
        m = dc.staff->UnitsToScreen (dc.score, 16, 0);
    }
    // At small zoom both values can round down to nothing. The floor keeps the line visible, and a
    // step of at least 1 lets the widening loop below make progress.
    lw = std::max (lw, 1.0f);
    m = std::max (m, 1);

    // Grows the box outwards by the whole pixels of the line width, so a thick line takes less of
    // the space around the text. With lw 2.6, left 50 and width 40 become 48 and 44.
    const int ilw = (int) lw;
    left -= ilw;
    top -= ilw;
    width = std::max (0, width + 2 * ilw);
    height = std::max (0, height + 2 * ilw);

    const int kind = encl.enclType;
    if (kind == 0)
    {
        FrameBox (*dc.artist, left, top, width, height, lw);
        return;
    }
    if (kind == 1)
    {
        const int r[4] = { left, top, width, height };
        dc.artist->FrameRectInset (r, (float) (3 * m), lw);
        return;
    }
    if (kind == 2)
    {
        // An oval drawn in the same box would cut across its corners, so the box grows two steps
        // on each side: with m 3 it starts 6 pixels earlier and is 12 wider.
        const int r[4] = { left - 2 * m, top - 2 * m, width + 4 * m, height + 4 * m };
        dc.artist->FrameEllipse (r, lw);
        return;
    }
    if (kind == 3)
        return;

    // Borders: widen the text span so at least one repeat fits.
    const int g = dc.artist->GetCharWidth ('-');
    tl.x -= g / 6;
    br.x += m / 2;
    // Widens right and left in turn to keep the text roughly centred. With tl.x 100, br.x 104, g
    // 12 and m 4 the span starts as 98 to 106, then goes to 110 on the right and 94 on the left,
    // where 16 exceeds g.
    for (bool right = true; br.x - tl.x <= g; right = ! right)
    {
        if (right)
            br.x += m;
        else
            tl.x -= m;
    }
    if (kind > 10)
        return;

    if (kind == 4)
    {
        if (useGlyphs)
        {
            dc.artist->DrawCharAt (165, (float) (tl.x + m), (float) baseline);
            RepeatChar (*dc.artist, 166, tl.x, br.x, g, baseline);
            dc.artist->DrawCharAt (167, (float) (br.x - m), (float) baseline);
        }
        else
        {
            TFontMetrics fm {};
            dc.artist->GetFontMetrics (fm);
            const int r[4] = { left - m, top - m, width + 2 * m, height + 2 * m };
            dc.artist->FrameRectInset (r, (float) (3 * m), 1.75f * lw);
        }
        return;
    }

    // Type 4 has returned by now: 5 to 7 run along the top, 8 to 10 along the bottom. Within each
    // group the right end is open, half height or full height, in that order.
    const bool openBottom = kind <= 7;
    if (useGlyphs)
    {
        if (openBottom)
        {
            dc.artist->DrawCharAt ('[', (float) tl.x, (float) baseline);
            RepeatChar (*dc.artist, 175, tl.x, br.x, g, baseline);
            // With no closing character, one more repeat is set flush with the right end to cover
            // what RepeatChar left. For a span of 0 to 35 and g 10 the repeats end at 30 and this
            // one covers 25 to 35.
            if (kind == 5)
                dc.artist->DrawCharAt (175, (float) (br.x - g), (float) baseline);
            else if (kind == 6)
                dc.artist->DrawCharAt (170, (float) br.x, (float) baseline);
            else
                dc.artist->DrawCharAt (']', (float) br.x, (float) baseline);
        }
        else
        {
            dc.artist->DrawCharAt (162, (float) tl.x, (float) baseline);
            RepeatChar (*dc.artist, 163, tl.x, br.x, g, baseline);
            if (kind == 8)
                dc.artist->DrawCharAt (163, (float) (br.x - g), (float) baseline);
            else if (kind == 9)
                dc.artist->DrawCharAt (171, (float) br.x, (float) baseline);
            else
                dc.artist->DrawCharAt (164, (float) br.x, (float) baseline);
        }
        return;
    }

    float x1 = (float) tl.x - lw / 5.0f;
    // Thicker lines start higher, while a line of one pixel stays exactly at tl.y.
    float y1 = (float) tl.y - (lw - 1.0f);
    float x2 = (float) br.x - lw / 4.0f;
    float y2 = (float) br.y;
    if (openBottom)
    {
        y2 += lw / 4.0f;
        dc.artist->DrawVLine (0, x1, y1, y2, lw);
        dc.artist->DrawHLine (0, x1, y1, x2, lw);
        if (kind == 6)
            dc.artist->DrawVLine (0, x2, y1, y1 + (y2 - y1) / 2.0f, lw);
        else if (kind == 7)
            dc.artist->DrawVLine (0, x2, y1, y2, lw);
    }
    else
    {
        dc.artist->DrawVLine (0, x1, y1, y2, lw);
        dc.artist->DrawHLine (0, x1, y2, x2 + lw, lw);
        // The half-height end meets the bottom line: with y1 10 and y2 30 it runs from 20 to 30.
        // Type 6 mirrors this from the top.
        if (kind == 9)
            dc.artist->DrawVLine (0, x2, y1 + (y2 - y1) / 2.0f, y2, lw);
        else if (kind == 10)
            dc.artist->DrawVLine (0, x2, y1, y2, lw);
    }
}

void DrawEnclosureShape (CArtist& artist, int kind, int step, int baseline, bool useGlyphs, const TRect& box, TPoint& topLeft,
                         TPoint& bottomRight, float lineWidth)
{
    // The caller's box is final: no margins, offsets or scaling are applied here. Rectangles and
    // lines use the box, while characters use only the x of the two corner points, which are read
    // and not changed.
    const int r[4] = { box.x, box.y, box.w, box.h };
    switch (kind)
    {
        case 0: artist.FrameRect (r, lineWidth); return;
        case 1: artist.FrameRectInset (r, (float) (3 * step), lineWidth); return;
        case 2: artist.FrameEllipse (r, lineWidth); return;
        case 3: return;
        default: break;
    }
    if (kind > 10)
        return;
    const int g = artist.GetCharWidth ('_');
    const int lx = topLeft.x, rx = bottomRight.x;
    if (kind == 4)
    {
        if (useGlyphs)
        {
            artist.DrawCharAt (165, (float) lx, (float) baseline);
            RepeatChar (artist, 166, lx, rx, g, baseline);
            artist.DrawCharAt (167, (float) rx, (float) baseline);
        }
        else
            artist.FrameRectInset (r, (float) (3 * step), lineWidth);
        return;
    }
    const bool openBottom = kind <= 7;
    if (useGlyphs)
    {
        const int repeat = openBottom ? 175 : 163;
        artist.DrawCharAt (openBottom ? '[' : 162, (float) lx, (float) baseline);
        RepeatChar (artist, repeat, lx, rx, g, baseline);
        // Every type from 5 to 10 gets this extra repeat over the gap before the right end: with
        // rx 100 and g 10 it starts at 85.
        artist.DrawCharAt (repeat, (float) rx - 1.5f * (float) g, (float) baseline);
        // 0 marks the types with an open right end, 5 and 8, which get no closing character.
        const int end = kind == 6 ? 170 : kind == 7 ? ']' : kind == 9 ? 171 : kind == 10 ? 164 : 0;
        if (end != 0)
            artist.DrawCharAt (end, (float) rx, (float) baseline);
        return;
    }
    const float x1 = (float) box.x, y1 = (float) box.y;
    const float x2 = (float) (box.x + box.w), y2 = (float) (box.y + box.h);
    artist.DrawVLine (0, x1, y1, y2, lineWidth);
    if (openBottom)
    {
        artist.DrawHLine (0, x1, y1, x2, lineWidth);
        if (kind == 6)
            artist.DrawVLine (0, x2, y1, y1 + (y2 - y1) / 2.0f, lineWidth);
        else if (kind == 7)
            artist.DrawVLine (0, x2, y1, y2, lineWidth);
    }
    else
    {
        artist.DrawHLine (0, x1, y2, x2, lineWidth);
        if (kind == 9)
            artist.DrawVLine (0, x2, y1 + (y2 - y1) / 2.0f, y2, lineWidth);
        else if (kind == 10)
            artist.DrawVLine (0, x2, y1, y2, lineWidth);
    }
}
