// CArtist: music glyphs, staff lines, ledger lines, stems, beams, barlines and layout marks.
#include "drawing/CArtist.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "drawing/SymbolTables.h"
#include "items/CPitchUtil.h"

namespace
{

// Measures a glyph in the font it maps to; a mapping switches fonts, so the artist's font is
// put back afterwards.
template <typename Measure>
auto MeasureMappedGlyph (CArtist& artist, int code, Measure measure)
{
    // The record is taken before mapping, because MapGlyph may change both font and size. When
    // MapGlyph returns false it has not touched the font, so that path has nothing to restore.
    const TFontSpec fontRecord = artist.GetFontSpec();
    int dx = 0, dy = 0;
    if (! artist.MapGlyph (code, dx, dy))
        return measure (code);
    const auto w = measure (code);
    artist.SetFontRecord (fontRecord);
    return w;
}

constexpr int kBrace = 0xE000;
constexpr int kBracketTop = 0xE003, kBracketBottom = 0xE004;
constexpr int kReversedBracketTop = 0xE005, kReversedBracketBottom = 0xE006;
constexpr int kThinBarline = 0xE030, kHeavyBarline = 0xE034;
constexpr int kDot = 0xE1E7;
// DrawRest adds its index to this code without a range check, so callers must pass an index that
// lands on a rest.
constexpr int kFirstRest = 0xE4E2;

float TruncF (float v) { return (float) (int) v; }
} // namespace

// ---------------------------------------------------------------- glyphs

bool CArtist::MapGlyph (int& code, int& dx, int& dy)
{
    dx = dy = 0;
    if (m_fontMap == nullptr)
        return false;
    for (auto& entry : *m_fontMap)
    {
        if (entry.symbol != code)
            continue;
        if (entry.fontIndex >= gFontNames.size())
        {
            // An entry naming a font that does not exist is blanked in the shared map itself, so
            // later searches for this symbol pass over it.
            entry.symbol = 0;
            entry.xOffset = entry.yOffset = 0;
            return false;
        }
        if (entry.fontIndex != m_fontIndex)
        {
            // Entry sizes are given at the music font's own size; without one, take them as they are.
            const int musicSize = MusicFont().size;
            // Scales the entry with the current font: an entry size of 20, a music font size of 24
            // and a current size of 12 give 20 * 12 / 24 = 10.
            const float size = musicSize > 0 ? (float) entry.fontSize * m_fontSize / (float) musicSize : (float) entry.fontSize;
            SetFont (entry.fontIndex, m_fontStyle, size);
        }
        code = entry.fontChar;
        dx = entry.xOffset;
        dy = entry.yOffset;
        return true;
    }
    return false;
}

void CArtist::DrawGlyph (int code, float x, float y)
{
    const TFontSpec fontRecord = GetFontSpec();
    int dx = 0, dy = 0;
    if (! MapGlyph (code, dx, dy))
    {
        DrawCharAt (code, x, y);
        return;
    }
    // Read after mapping, so the offsets scale with the mapped font. They are in 96ths of the font
    // size, and adding 24 rounds positive values up from three quarters: at size 24, an offset of
    // 3 gives 96 / 96 = 1, while 2 gives 72 / 96 = 0. A positive y offset raises the glyph.
    const int size = (int) m_fontSize;
    x += (float) ((size * dx + 24) / 96);
    y -= (float) ((size * dy + 24) / 96);
    DrawCharAt (code, x, y);
    SetFontRecord (fontRecord);
}

void CArtist::DrawGlyphAt (int y, int code, int align, float x, float width)
{
    const TFontSpec fontRecord = GetFontSpec();
    int dx = 0, dy = 0;
    const bool mapped = MapGlyph (code, dx, dy);
    float fy = (float) y;
    if (mapped)
    {
        const int size = (int) m_fontSize;
        x += (float) ((size * dx + 24) / 96);
        fy -= (float) ((size * dy + 24) / 96);
    }
    // Must be measured while the mapped font is still selected, since code now belongs to that
    // font.
    float gw = GetCharWidthF (code);
    if (IsPrinting())
        gw += width / 2.0f;
    // With x = 100, a glyph width of 10 and width = 2, case 0 starts at 92, case 2 at 90 and case
    // 3 at 98; other values leave x alone. When printing, the glyph counts as 11 wide, which moves
    // cases 0 and 2 one further left.
    switch (align)
    {
        case 0: x = x - gw + width; break;
        case 2: x -= gw; break;
        case 3: x -= width; break;
        default: break;
    }
    DrawCharAt (code, x, fy);
    if (mapped)
        SetFontRecord (fontRecord);
}

void CArtist::DrawGlyphAligned (int y, int code, bool up, float x, float stemWidth)
{
    // The shift depends on whether x or y is odd, so a given position gets the same result on
    // every redraw. The sum is cut to an integer: y = 101 with a stem width of 1.5 becomes 102 for
    // up and 99 for down.
    if (m_bGroove && (((int) x % 2) != 0 || (y % 2) != 0))
        y = up ? (int) ((float) y + stemWidth) : (int) ((float) y - stemWidth);
    DrawGlyph (code, x, (float) y);
}

float CArtist::GetGlyphWidthF (int code)
{
    return MeasureMappedGlyph (*this, code, [this] (int c) { return GetCharWidthF (c); });
}

int CArtist::GetGlyphWidth (int code)
{
    return MeasureMappedGlyph (*this, code, [this] (int c) { return GetCharWidth (c); });
}

// ---------------------------------------------------------------- symbols

void CArtist::DrawRest (int y, int index, float x) { DrawGlyph (kFirstRest + index, x, (float) y); }

void CArtist::DrawDot (int y, float x) { DrawGlyph (kDot, x, (float) y); }

// A size of 0 draws in whatever font is current. Otherwise the size is scaled and cut to an
// integer: 24 becomes 10 for clef 13 and 18 for the others. Only the entry size is remembered, so
// afterwards the music font is selected at that size, not a saved font record.
void CArtist::DrawClef (int clef, int size, float x, float y)
{
    const float entrySize = m_fontSize;
    if (size != 0)
        UseMusicFont (-1, (float) (int) ((float) size * (clef == 13 ? 0.425f : 0.75f)));
    const int glyph = gPitchUtil.GetClefGlyph (clef);
    if (glyph != 0)
        DrawGlyph (glyph, x, y);
    if (size != 0)
        UseMusicFont (-1, entrySize);
}

void CArtist::DrawBrace (int x, int top, int bottom, int width)
{
    if (top == bottom)
        return;
    PushFont();
    PushState();
    int code = kBrace, dx = 0, dy = 0;
    MapGlyph (code, dx, dy);
    // Mapping comes first because it may select another font; its size is then replaced by one
    // derived from the height, so 130 units give size 100. The mapped offsets are not applied
    // here.
    SetFont (m_fontIndex, m_fontStyle, (float) (int) ((float) (bottom - top) / 1.3f));
    const juce::String s = juce::String::charToString ((juce::juce_wchar) code);
    FitText (s, (float) width);
    TextLeft (s, (float) x, (float) (bottom - 1));
    PopState();
    PopFont();
}

// Returns the length covered. The points are references, so a swap that puts the left one first is
// also seen by the caller. Code 0 draws a plain line, as thick as the thin barline glyph is wide.
int CArtist::DrawGlyphLine (TPoint& a, TPoint& b, int code)
{
    if (a.x > b.x)
        std::swap (a, b);
    if (code == 0)
    {
        DrawLine ((float) a.x, (float) a.y, (float) b.x, (float) b.y, (float) GetGlyphWidth (kThinBarline));
        return GetDistance (a, b);
    }
    const int angle = GetAngle (a, b);
    const TFontSpec fontRecord = GetFontSpec();
    int dx = 0, dy = 0;
    const bool mapped = MapGlyph (code, dx, dy);
    const float w = GetCharWidthF (code);
    int result = 1;
    // Guards the division below against a zero or tiny width; in that case nothing is drawn and
    // the result stays 1.
    if (w >= 1.0f)
    {
        const float distance = (float) GetDistance (a, b);
        // Rounds to the nearest whole number of glyphs, at least one. With a width of 12, a
        // distance of 100 gives ceil(94 / 12) = 8 glyphs and a result of 96, while 105 gives 9 and
        // 108, so the run can overshoot b.
        const int n = std::max (1, (int) std::ceil ((distance - w / 2.0f) / w));
        juce::String s;
        // Four bytes is the longest UTF-8 sequence, so the string need not grow inside the loop.
        s.preallocateBytes ((size_t) n * 4);
        const auto c = (juce::juce_wchar) code;
        for (int i = 0; i < n; ++i)
            s += juce::String::charToString (c);
        TextRotated (s, (float) a.x, (float) a.y, angle);
        result = (int) ((float) n * w);
    }
    if (mapped)
        SetFontRecord (fontRecord);
    return result;
}

// ---------------------------------------------------------------- staff, ledger lines, stems, beams

void CArtist::DrawStaffLines (int16_t lineMap, float x, float yMiddle, float width, float space, float thickness)
{
    // Rounds the spacing to a whole unit with halves going down: 7.5 becomes 7 and 7.6 becomes 8.
    // Equal whole steps keep the lines evenly spaced.
    const float sp = TruncF (space + 0.499f);
    // Bits 10 to 6 are the ordinary five lines centred on yMiddle. This path keeps the fraction of
    // yMiddle, whereas the general loop truncates each line's y.
    if ((uint16_t) lineMap == 0x7C0)
    {
        float y = yMiddle - 2.0f * sp;
        for (int i = 0; i < 5; ++i, y += sp)
            FillRectF (x, y, width, thickness);
        return;
    }
    // Bit 15 is the top line and each lower bit sits one space further down, which puts bit 8
    // exactly on yMiddle.
    float y = yMiddle - 7.0f * sp;
    for (int bit = 15; bit >= 0; --bit)
    {
        if (((uint16_t) lineMap >> bit) & 1)
            FillRectF (x, TruncF (y), width, thickness);
        y = TruncF (y) + sp;
    }
}

// staffPos counts half spaces from the middle line, positive upwards. Positions from -5 to 5 need
// no ledger line.
void CArtist::DrawLedgerLines (int yMiddle, int staffPos, int headWidth, float x, float space, float thickness)
{
    const float t = std::max (0.25f, thickness);
    // The line sticks out by e on both sides of the head: a head width of 11 gives e = 4 and a
    // length of 19.
    const float e = (float) (1 + headWidth) / 3.0f;
    const float length = (float) headWidth + 2.0f * e;
    const float sp = TruncF (space + 0.4999f);
    auto line = [&] (float y) {
        if (m_bGroove)
            FillRectAlt (x - e, y, length, t, std::max (1.0f, t));
        else
            FillRectF (x - e, y, length, t);
    };
    if (staffPos >= 6)
    {
        // The first ledger line lies three spaces from the middle, one beyond the outer staff
        // line, and the loop works outwards. Position 6 draws one line; 9 draws two, as staffPos
        // goes 9, 7, 5.
        float y = (float) yMiddle - 3.0f * sp;
        do
        {
            line (TruncF (y));
            y = TruncF (y) - sp;
            staffPos -= 2;
        } while (staffPos > 5);
    }
    else if (staffPos <= -6)
    {
        float y = (float) yMiddle + 3.0f * sp;
        do
        {
            line (TruncF (y));
            y = TruncF (y) + sp;
            staffPos += 2;
        } while (staffPos < -5);
    }
}

// An up stem has its right edge at x and a down stem its left edge. yTip must lie above yNote for
// up and below it for down, since the heights are plain differences.
void CArtist::DrawStem (int yNote, int yTip, bool up, float x, float width)
{
    if (m_bGroove && ((int) x % 2) == 0)
        width += 0.2f;
    if (up)
    {
        if (! m_bGroove)
        {
            FillRectF (x - width, (float) yTip, width, (float) (yNote - yTip));
            return;
        }
        const float xs = x - width;
        // Whether the position is even or odd picks the slant, so neighbouring stems can differ
        // while each one keeps its shape when redrawn.
        if (((int) xs % 2) == 0)
            DrawThickLine (1, xs - width / 3.0f, (float) yTip, xs, (float) yNote, std::max (1.0f, 1.2f * width));
        else
        {
            DrawThickLine (1, xs + width, (float) yTip, xs, (float) yNote, std::max (1.0f, 1.1f * width));
            FillRectAlt (xs, (float) yTip, width, (float) (yNote - yTip), std::max (1.0f, width / 4.0f));
        }
        return;
    }
    if (! m_bGroove)
    {
        // The down stem is inset by one unit at each end: a note at 50 and a tip at 85 fill from
        // 51 to 84.
        FillRectF (x, (float) (yNote + 1), width, (float) (yTip - yNote - 2));
        return;
    }
    const float a = (float) (yNote + 1), b = (float) (yTip - 1);
    const float t = std::max (1.0f, 1.1f * width);
    if (((int) x % 2) == 0)
        DrawThickLine (1, x, a, x - width / 2.0f, b - width, t);
    else
    {
        DrawThickLine (1, x + 1.0f, a, x + width, b - width, t);
        FillRectAlt (x, a, width, b - a - width, std::max (1.0f, width / 4.0f));
    }
}

// The segment points are changed in place, so a caller drawing several levels must set them afresh
// for each call.
void CArtist::DrawBeamPath (TPoint& lineStart, TPoint& lineEnd, TPoint& segStart, TPoint& segEnd, float thickness,
                            bool printShift, int level, float gap, bool narrowEnd, bool narrowStart)
{
    // A segment spanning the whole beam keeps its own y values. Any other is clipped to the beam
    // and its ends are recomputed on the beam's line, so partial beams keep the same slope.
    if (! (segStart.x == lineStart.x && segEnd.x == lineEnd.x))
    {
        segStart.x = std::max (segStart.x, lineStart.x);
        segEnd.x = std::min (segEnd.x, lineEnd.x);
        segStart.y = YOnLinePts (lineStart, lineEnd, segStart.x);
        segEnd.y = YOnLinePts (lineStart, lineEnd, segEnd.x);
    }
    if (level != 0)
    {
        // One level is a beam plus a gap: thickness 5 and gap 3 give 8 units. With neither narrow
        // flag both ends move by h and the beam stays parallel; a negative level stacks upwards.
        const float h = (float) level * (gap + thickness);
        if (narrowEnd)
            segEnd.y = (int) ((float) segEnd.y + h / 3.0f);
        else
            segStart.y = (int) ((float) segStart.y + h);
        if (narrowStart)
            segStart.y = (int) ((float) segStart.y + h / 3.0f);
        else
            segEnd.y = (int) ((float) segEnd.y + h);
    }
    if (IsPrinting() && printShift)
    {
        segStart.x -= 1;
        segEnd.x -= 1;
    }
    const float sx = (float) segStart.x, sy = (float) segStart.y, ex = (float) segEnd.x, ey = (float) segEnd.y;
    juce::Path p;
    if (! m_bGroove)
    {
        const float o = IsPrinting() ? 0.0f : 0.5f;
        p.startNewSubPath (sx, sy + o);
        p.lineTo (ex + 0.25f, ey + o);
        p.lineTo (ex + 0.25f, ey + thickness + o);
        p.lineTo (sx, sy + thickness + o);
        p.closeSubPath();
        FillPath (p);
        return;
    }
    // The overhang grows with the beam: thickness 5 gives g = 2, so the top left corner moves out
    // by 2 and both bottom corners by 1.
    const float g = TruncF (0.4f * thickness);
    p.startNewSubPath (sx - g, sy);
    p.lineTo (ex, ey);
    p.lineTo (ex + g / 2.0f, ey + thickness);
    p.lineTo (sx - g / 2.0f, sy + thickness);
    p.closeSubPath();
    FillPath (p.createPathWithRoundedCorners (thickness / 2.0f));
}

// ---------------------------------------------------------------- barlines

void CArtist::DrawBarline (int kind, int align, float x, float top, float bottom, float thickness)
{
    if (kind < 0 || kind == 5 || kind == 6 || kind > 10)
        return;
    // Measured with GetCharWidth, which bypasses the font map, so the font current on entry
    // determines the heavy line's width. H is half of it rounded up: W = 5 gives H = 3.
    const int W = GetCharWidth (kHeavyBarline);
    const int H = (W + 1) / 2;
    const int Wp = IsPrinting() ? W + 1 : W;
    // Both end rows count, so top 10 and bottom 50 give a height of 41.
    const int height = (int) (bottom - top + 1.0f);
    switch (kind)
    {
        case 0: DrawVLine (align, x, top, bottom, thickness); break;
        case 1:
        {
            // The second line goes left of x for align 2 and right otherwise. A thickness of 1.5
            // with H = 3 puts it 6 units away.
            const float d = TruncF (2.0f * thickness + (float) H);
            DrawVLine (align, x, top, bottom, thickness);
            DrawVLine (align, align == 2 ? x - d : x + d, top, bottom, thickness);
            break;
        }
        case 2:
        case 7:
        case 9:
        {
            if (kind == 9)
            {
                const float xw = align == 1 ? TruncF (x) - (float) H : TruncF (x);
                DrawGlyph (kBracketTop, xw, top);
                DrawGlyph (kBracketBottom, xw, bottom);
            }
            // Heavy bar first, thin line to its right. With align 1, x = 100, W = 5 and H = 3 on
            // screen, the bar starts at 97 and the thin line is at 105. That position is final,
            // hence align 0 in the call.
            const float rx = align == 1 ? x - (float) H : x;
            const int rect[4] = { (int) rx, (int) top, Wp, height };
            FillRect (rect);
            DrawVLine (0, rx + (float) Wp + (float) H, top, bottom, thickness);
            break;
        }
        case 3:
        case 4:
        case 10:
        {
            if (kind == 10)
            {
                const float right = align == 1 ? x + (float) W / 2.0f : x;
                DrawGlyph (kReversedBracketTop, right - (float) GetGlyphWidth (kReversedBracketTop), top);
                DrawGlyph (kReversedBracketBottom, right - (float) GetGlyphWidth (kReversedBracketBottom), bottom);
            }
            // The mirror image, with the thin line on the left. For align 2, x = 100, W = 5, H = 3
            // and thickness 1, the bar starts at 95 and the thin line is at 91.
            const int rx = align == 2 ? (int) (x - (float) W) : align == 1 ? (int) (x - (float) H) : (int) x;
            const int rect[4] = { rx, (int) top, Wp, height };
            FillRect (rect);
            DrawVLine (0, TruncF ((float) rx - ((float) H + thickness)), top, bottom, thickness);
            break;
        }
        case 8: DrawVLine (align, x, top, bottom, (float) W); break;
        default: break;
    }
}

// ---------------------------------------------------------------- layout marks

void CArtist::DrawLayoutMark (int kind, float x, float y, float size, float thickness)
{
    SaveState();
    SetColour (juce::Colour ((juce::uint8) 70, (juce::uint8) 130, (juce::uint8) 180).withAlpha (0.25f));
    // All marks are built from g: size 2 gives g = 12, h = 6 and a = 14.
    const float g = TruncF (6.0f * size);
    const float h = (float) ((int) g / 2);
    const float a = TruncF (7.0f * size);
    const float ym = y - size / 2.0f;
    auto head = [&] (float fromX, float toX) {
        juce::Point<float> from (fromX, ym), to (toX, ym);
        DrawArrowHead (from, to, false, true, a, g);
    };
    switch (kind)
    {
        case 0:
        {
            const float s = TruncF (x - g);
            DrawHLine (0, s, ym, s + g - 1.0f, thickness);
            head (s, s - g);
            break;
        }
        case 1:
        {
            const float e = TruncF (x + g);
            DrawHLine (0, x, ym, e - 1.0f, thickness);
            head (e, e + g);
            break;
        }
        case 2:
        {
            // Two arrows meet at x. With x = 100 and g = 12, the heads run from 88 and 112 to 100,
            // and the shafts lie outside them.
            const float l = TruncF (x - g), r = TruncF (x) + g;
            head (l, x);
            head (r, x);
            DrawHLine (0, l - g, ym, l - 1.0f, thickness);
            DrawHLine (0, r, ym, TruncF (x) + 2.0f * g, thickness);
            break;
        }
        case 3:
        {
            const float e = TruncF (0.8f * g);
            DrawVLine (0, x - h, y - e, ym, thickness);
            DrawHLine (0, x - h, ym, x + e, thickness);
            head (x + e, x + e + g);
            break;
        }
        case 4:
        {
            DrawVLine (0, x, y - g, ym + thickness, thickness);
            DrawHLine (0, x - g, ym, x + thickness - 1.0f, thickness);
            const float s = TruncF (x - g);
            head (s, s - g);
            break;
        }
        case 5:
            DrawHLine (0, x, y, x + h, thickness);
            DrawVLine (0, x, y, y + h, thickness);
            break;
        case 6:
        {
            const float xr = TruncF (x - size / 2.0f);
            DrawHLine (0, x - h + size / 2.0f, y, xr, size);
            DrawVLine (0, xr, y, y + h, size);
            break;
        }
        case 7:
        {
            const float c = 1.3f * g;
            const float left = x - c, top = y - g, right = TruncF (x), bottom = TruncF (y - g + 1.75f * g);
            const float fold = 2.5f * size;
            juce::Path p;
            p.startNewSubPath (left, top);
            p.lineTo (right - fold, top);
            p.lineTo (right, top + fold);
            p.lineTo (right, bottom);
            p.lineTo (left, bottom);
            p.closeSubPath();
            // The fold is a second, open subpath, so it is stroked as two edges without a closing
            // diagonal.
            p.startNewSubPath (right - fold, top);
            p.lineTo (right - fold, top + fold);
            p.lineTo (right, top + fold);
            StrokePath (p, 0, 0, 0, thickness);
            break;
        }
        // Any kind not listed, negative ones included, ends up here as a padlock.
        default:
        {
            const float l = 0.65f * thickness, q = l / 4.0f;
            juce::Path shackle;
            // JUCE measures arc angles clockwise from the top, so this runs from left to right
            // over the upper half. The inset keeps the stroke's outer edge q inside the body.
            shackle.addArc (x + l / 2.0f + q, y - g / 4.0f, h - l - 2.0f * q, h, -juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::halfPi, true);
            StrokePath (shackle, 0, 0, 0, l);
            FillRectF (TruncF (x), TruncF (y), h, TruncF (0.75f * h));
            break;
        }
    }
    RestoreState();
}
