/*
 * Maps drawing calls from drawing units to device units and forwards them to a print context.
 * SetPageGeometry has to come before a page's drawing, since the scales and origins it stores feed
 * X, Y, ScaleWidth and ScaleHeight in the calls that follow. Horizontal and vertical lines become
 * rectangles through FillRectF and FillRect, while path fills and strokes first build a device
 * path. Text is measured with the inherited code in drawing units, so alignment is worked out
 * before the mapping. The current colour is kept here beside the context's own state, and the two
 * are saved and restored together.
 */
#include "drawing/CPrArtist.h"
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "items/CRawHead.h"
#include "platform/CPrintContext.h"
#include "platform/FontAliases.h"
#include <cairo.h>

// The constructor only binds a reference, so it does not matter whether gPrintContext has been
// constructed before this object.
CPrArtist gPrintArtist (gPrintContext);

namespace
{
} // namespace

CPrArtist::CPrArtist (CPrintContext& context) : m_context (context) {}

// Only stored values change here; the clip is not sent to the context. Clearing the stack drops
// colours left by saves without a matching restore, so they cannot reach the new page. The current
// colour itself stays.
void CPrArtist::SetPageGeometry (const int clip[4], float xScale, float yScale, int xOrigin, int yOrigin)
{
    std::copy (clip, clip + 4, m_clip);
    m_xScale = xScale;
    m_yScale = yScale;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    m_colourStack.clear();
}

// The rectangle is left, top, width, height: the last two are scaled without the origin. Each
// value is cut to a whole device unit by itself, so the right edge can fall short of the mapped
// one. With scale 1.5 and origin 0, left 1 and width 1 both give 1, so the edge is at 2, though
// X(2) is 3.
juce::Rectangle<float> CPrArtist::DeviceRect (const int r[4]) const
{
    return { (float) (int) X ((float) r[0]), (float) (int) Y ((float) r[1]), (float) (int) ScaleWidth ((float) r[2]),
             (float) (int) ScaleHeight ((float) r[3]) };
}

// ---------------------------------------------------------------- state

void CPrArtist::GetClipRect (int rect[4]) { std::copy (m_clip, m_clip + 4, rect); }

// The new clip replaces the stored one without intersecting them. The stored copy stays in drawing
// units because GetClipRect hands it back to callers who work in those.
void CPrArtist::ClipToRect (const int rect[4])
{
    std::copy (rect, rect + 4, m_clip);
    m_context.ClipToRect (DeviceRect (rect));
}

void CPrArtist::PushState() { SaveState(); }

void CPrArtist::PopState() { RestoreState(); }

// The colour must be pushed whenever the context saves, or a later restore would leave m_colour
// different from the colour the context draws with.
void CPrArtist::SaveState()
{
    m_colourStack.push_back (m_colour);
    m_context.SaveState();
}

void CPrArtist::RestoreState()
{
    // The stack can be empty after SetPageGeometry, and back() on an empty vector is undefined.
    // The colour then stays as it is, but the restore still goes to the context.
    if (! m_colourStack.empty())
    {
        m_colour = m_colourStack.back();
        m_colourStack.pop_back();
    }
    m_context.RestoreState();
}

// ---------------------------------------------------------------- text

void CPrArtist::TextLeft (const juce::String& s, float x, float y)
{
    m_context.DrawText (s, (float) (int) X (x), (float) (int) Y (y));
}

void CPrArtist::TextCenter (const juce::String& s, float x, float y)
{
    // Integer halving drops the odd unit: a width of 25 moves the text 12 to the left. The shift
    // is in drawing units, so it must be subtracted before X scales it; at x 100, scale 2 and
    // origin 0 the text starts at 176.
    const int w = GetStrWidth (s) / 2;
    m_context.DrawText (s, (float) (int) X (x - (float) w), (float) (int) Y (y));
}

void CPrArtist::TextRight (const juce::String& s, float x, float y)
{
    const int w = GetStrWidth (s);
    m_context.DrawText (s, (float) (int) X (x - (float) w), (float) (int) Y (y));
}

void CPrArtist::TextRotated (const juce::String& s, float x, float y, int degrees)
{
    // Unlike the other text calls, the position keeps its fraction of a device unit.
    m_context.DrawTextRotated ((float) degrees, s, X (x), Y (y));
}

void CPrArtist::SetFont (int index, int style, float size)
{
    // The base class gets the unscaled size, which keeps measured widths in drawing units; only
    // the print context gets the size scaled to the page.
    CArtist::SetFont (index, style, size);
    // An index outside the font table prints in the default text font instead of reading past the
    // table.
    const int i = juce::isPositiveAndBelow (index, gFontNames.size()) ? index : gDefaultTextFont.index;
    // The screen's fonts have an ascent of size x kFontHeightFactor.
    m_context.SetFont (style, ResolveFontAlias (GetFontName (gFontNames, i)), ScaleHeight (size * kFontHeightFactor));
}

// Stretches later text so that s fills the width. A string measuring 50 fitted to 60 gives 61 / 50
// = 1.22. Being a ratio, it needs no mapping to device units. The font must be set first, since
// the measurement uses it, and a string of width zero leaves the scale alone to avoid dividing by
// zero.
void CPrArtist::FitText (const juce::String& s, float width)
{
    const int measured = GetStrWidth (s);
    if (measured != 0)
        m_context.SetTextScaleX ((width + 1.0f) / (float) measured);
}

void CPrArtist::Rotate (int, const int*)
{
    // Text is not turned on paper; the current font is applied again.
    SetFont (m_fontIndex, m_fontStyle, m_fontSize);
}

void CPrArtist::SetColour (const juce::Colour& c)
{
    // FillRectAlt and FillOval pass this copy explicitly, and SaveState pushes it, so it must
    // follow the context's colour.
    m_colour = c;
    m_context.SetColour (c);
}

// ---------------------------------------------------------------- measuring

void CPrArtist::ApplyMeasureFont()
{
    // Every measuring override calls this first, so the measurement uses this artist's current
    // font whatever was last set on the graphics. Without a graphics object nothing is set.
    if (m_graphics != nullptr)
        m_graphics->setFont (MakeFontFromIndex (gFontNames, m_fontIndex, m_fontStyle, m_fontSize));
}

int CPrArtist::GetCharWidth (int code)
{
    ApplyMeasureFont();
    return CArtist::GetCharWidth (code);
}

void CPrArtist::GetFontMetrics (TFontMetrics& m)
{
    ApplyMeasureFont();
    CArtist::GetFontMetrics (m);
}

float CPrArtist::GetCharWidthF (int code)
{
    ApplyMeasureFont();
    return CArtist::GetCharWidthF (code);
}

int CPrArtist::GetStrWidth (const juce::String& s)
{
    ApplyMeasureFont();
    return CArtist::GetStrWidth (s);
}

// ---------------------------------------------------------------- lines

void CPrArtist::DrawLine (float x1, float y1, float x2, float y2, float t)
{
    // The first argument is 0 for this plain line and 1 in DrawDashedLine. Thickness follows the
    // horizontal scale whatever the direction of the line.
    m_context.StrokeLine (0, X (x1), Y (y1), X (x2), Y (y2), ScaleWidth (t));
}

void CPrArtist::DrawDashedLine (float x1, float y1, float x2, float y2, float t)
{
    m_context.StrokeLine (1, X (x1), Y (y1), X (x2), Y (y2), ScaleWidth (t));
}

void CPrArtist::DrawThickLine (int rounded, float x1, float y1, float x2, float y2, float t)
{
    // Only the value 1 turns the flag on; other nonzero values count as not rounded.
    m_context.StrokeLineCapped (rounded == 1, X (x1), Y (y1), X (x2), Y (y2), ScaleWidth (t));
}

// Align places the thickness relative to y: 0 below it, 1 around it, 2 above it. With y 100 and t
// 3 the top is 100, 99 or 97.
void CPrArtist::DrawHLine (int align, float x1, float y, float x2, float t)
{
    // Without the swap the width would be negative, and FillRect would turn it into a 1.5 unit
    // stub.
    if (x1 > x2)
        std::swap (x1, x2);
    // Zero and negative thickness become 0.5, which FillRectF cuts to 0 and FillRect then prints
    // as 1.5 device units.
    t = std::max (0.5f, t);
    const float top = align == 2 ? y - t : align == 1 ? y - (float) (int) (t / 2.0f) : y;
    FillRectF (x1, top, x2 - x1, t);
}

void CPrArtist::DrawVLine (int align, float x, float y1, float y2, float t)
{
    if (y1 > y2)
        std::swap (y1, y2);
    // The end row is included: from 10 to 20 the line is 11 units high.
    const float bottom = y2 + 1.0f;
    const float left = align == 2 ? x - t : align == 1 ? x - t / 2.0f : x;
    FillRectF (left, y1, t, bottom - y1);
}

// ---------------------------------------------------------------- curves and paths

void CPrArtist::DrawCurve (int curve[8], int style, float t, float)
{
    if (style < 0 || style > 2)
        return;
    float pts[8];
    for (int i = 0; i < 8; i += 2)
    {
        pts[i] = (float) (int) X ((float) curve[i]);
        pts[i + 1] = (float) (int) Y ((float) curve[i + 1]);
    }
    // A groove is drawn 1.6 times as wide as a plain curve.
    const float w = m_bGroove ? t * 1.6f : t;
    const float h = m_headWidth;
    // The dash lengths come from the head width, not from the last parameter. For a head width of
    // 8 the pair is 8 and 4 in style 1, otherwise 4 and 4, before scaling.
    const float dash[2] = { ScaleWidth (style == 1 ? h : h / 2.0f), ScaleWidth (h / 2.0f) };
    m_context.DrawCurve (pts, style, dash, m_bGroove != 0, w);
}

// Leaves the result as the context's current path, so the caller must fill or stroke it next.
void CPrArtist::AddDevicePath (const juce::Path& p)
{
    // The path's own segments, mapped point by point: the mapping is affine, so curves stay exact.
    m_context.BeginPath();
    juce::Path::Iterator it (p);
    // The current point is kept in drawing units, because a quadratic segment needs its start
    // point and the iterator does not supply it.
    float cx = 0.0f, cy = 0.0f;
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                m_context.MoveTo (X (it.x1), Y (it.y1));
                cx = it.x1;
                cy = it.y1;
                break;
            case juce::Path::Iterator::lineTo:
                m_context.LineTo (X (it.x1), Y (it.y1));
                cx = it.x1;
                cy = it.y1;
                break;
            case juce::Path::Iterator::quadraticTo:
            {
                // The context takes cubic curves, so the quadratic is raised to an identical
                // cubic: each control point lies two thirds of the way from an end to the single
                // control point. Start (0,0), control (3,6) and end (6,0) give (2,4) and (4,4).
                const float c1x = cx + 2.0f / 3.0f * (it.x1 - cx), c1y = cy + 2.0f / 3.0f * (it.y1 - cy);
                const float c2x = it.x2 + 2.0f / 3.0f * (it.x1 - it.x2), c2y = it.y2 + 2.0f / 3.0f * (it.y1 - it.y2);
                m_context.CurveTo (X (c1x), Y (c1y), X (c2x), Y (c2y), X (it.x2), Y (it.y2));
                cx = it.x2;
                cy = it.y2;
                break;
            }
            case juce::Path::Iterator::cubicTo:
                m_context.CurveTo (X (it.x1), Y (it.y1), X (it.x2), Y (it.y2), X (it.x3), Y (it.y3));
                cx = it.x3;
                cy = it.y3;
                break;
            case juce::Path::Iterator::closePath: m_context.ClosePath(); break;
            default: break;
        }
    }
}

void CPrArtist::FillPath (const juce::Path& p)
{
    if (p.isEmpty())
        return;
    AddDevicePath (p);
    // The path's own winding rule is passed on, since it decides whether overlapping parts are
    // filled or left as holes.
    m_context.FillCurrentPath (p.isUsingNonZeroWinding());
}

void CPrArtist::StrokePath (const juce::Path& p, int type, int dash, int gap, float t)
{
    // Type 2 is a row of dots, each 2t across and 5t apart. For t 2 and a path 25 long, dots fall
    // at 0, 10 and 20.
    if (type == 2)
    {
        const float step = 5.0f * t;
        // A step of zero or less would never end the loop; the negated test also catches NaN.
        if (! (step > 0.0f))
            return; // no spacing to walk by
        const float len = p.getLength();
        for (float s = 0.0f; s < len; s += step)
        {
            const auto pt = p.getPointAlongPath (s);
            FillOval (pt.x, pt.y, 2.0f * t, 2.0f * t);
        }
        return;
    }
    if (type != 0 && type != 1)
        return;
    AddDevicePath (p);
    if (type == 1)
    {
        // Zero means default: both zero give 14 and 7, and dash 5 with gap 0 gives a gap of 2.
        const int d = dash != 0 ? dash : 14;
        const int g = gap != 0 ? gap : d / 2;
        m_context.StrokePathDashed ((float) (int) ScaleWidth ((float) d), (float) (int) ScaleWidth ((float) g),
                                    ScaleWidth (t));
    }
    else
        m_context.StrokePathWidth (ScaleWidth (t));
}

// ---------------------------------------------------------------- arrows

void CPrArtist::DrawArrowHead (juce::Point<float>& from, juce::Point<float>& to, bool notched, bool filled, float width,
                               float length)
{
    const float d = from.getDistanceFrom (to);
    juce::Point<float> pts[5];
    if (d == 0.0f)
        std::fill (pts, pts + 5, to); // no direction: every point at the tip
    else
    {
        // The base lies one length behind the tip, but never behind the start. From (0,0) to
        // (10,0) with width and length 4 and a notch, the base is (6,0) and the points are (7,0),
        // (6,-2), (10,0), (6,2) and again (7,0).
        const juce::Point<float> dir = (to - from) / d;
        const juce::Point<float> base = to - dir * std::min (length, d);
        const juce::Point<float> across (dir.y, -dir.x);
        const float e = notched ? length / 4.0f : 0.0f;
        pts[0] = base + dir * e;
        pts[1] = base + across * (width / 2.0f);
        pts[2] = base + dir * std::min (length, base.getDistanceFrom (to));
        pts[3] = base - across * (width / 2.0f);
        pts[4] = pts[0];
    }
    // Mapping comes last, so width and length are in drawing units.
    for (auto& p : pts)
        p = { X (p.x), Y (p.y) };
    if (filled)
        m_context.FillPolygon (pts, 5);
    else
        m_context.StrokePolygon (pts, 5, 0.5f);
}

void CPrArtist::DrawArrow (juce::Point<float>& from, juce::Point<float>& to, bool straight, float size, float t)
{
    juce::Point<float> dirPoint = from;
    const float l = std::abs (to.y - from.y);
    // A curved arrow arrives at a slant, so its head takes its direction from a point near the
    // tip. From (0,0) to (120,60) that point is (110,30).
    if (! straight && from.x != to.x && l != 0.0f)
    {
        dirPoint.x = to.x - (float) ((int) (to.x - from.x) / 12);
        dirPoint.y = to.y < from.y ? to.y + l / 2.0f : to.y - l / 2.0f;
    }
    const float s = (float) (int) (size * 0.8f);
    juce::Point<float> tip = to;
    DrawArrowHead (dirPoint, tip, false, true, s, s);

    juce::Point<float> a ((float) (int) X (from.x), (float) (int) Y (from.y));
    juce::Point<float> b ((float) (int) X (to.x), (float) (int) Y (to.y));
    const float w = ScaleWidth (t);
    // Ends that share a device column after truncation get a straight shaft even when a curve was
    // asked for.
    if (straight || a.x == b.x)
    {
        if (a.x == b.x)
        {
            a.x -= w / 2.0f;
            b.x -= w / 2.0f;
        }
        const float dist = a.getDistanceFrom (b);
        if (dist > 0.0f)
        {
            // The shaft stops one line width before the tip so that its blunt end does not show
            // beyond the head. A very short shaft shrinks to nothing instead of reversing.
            const auto end = b - (b - a) * (std::min (dist, w) / dist);
            m_context.StrokeLine (0, a.x, a.y, end.x, end.y, w);
        }
        return;
    }
    // These are the half axes of the ellipse the curved shaft follows. The sweep of 85 degrees is
    // five short of a quarter turn.
    const float g = std::abs (b.x - a.x), f = std::abs (b.y - a.y);
    if (b.y < a.y)
    {
        if (a.x < b.x)
            m_context.StrokeArc (180.0f, -85.0f, w, { a.x - g, b.y - f, 2.0f * g, 2.0f * f });
        else
            m_context.StrokeArc (180.0f, 85.0f, w, { a.x, b.y - f, 2.0f * g, 2.0f * f });
    }
    else if (a.x < b.x)
        m_context.StrokeArc (0.0f, 85.0f, w, { a.x - g, a.y, 2.0f * g, 2.0f * f });
    else
        m_context.StrokeArc (0.0f, -85.0f, w, { a.x - g, a.y, 2.0f * g, 2.0f * f });
}

// ---------------------------------------------------------------- shapes

void CPrArtist::DrawShape (int rect[4], int shape, int lineType, bool pointLeft, float cornerOrFill, float t)
{
    if (rect[2] == 0 || rect[3] == 0)
        return;
    const auto r = DeviceRect (rect);
    const float w = ScaleWidth (t);
    // cornerOrFill is a corner size for shape 1 and a fill flag for shape 5; shapes 0 and 2 ignore
    // it.
    switch (shape)
    {
        case 0: m_context.StrokeRect (r, lineType, w); break;
        case 1: m_context.StrokeRoundRect (r, lineType, ScaleWidth (cornerOrFill), w); break;
        case 2: m_context.StrokeOval (r, lineType, w); break;
        case 5: m_context.DrawTriangle (r, lineType, pointLeft, cornerOrFill != 0.0f, w); break;
        default: break;
    }
}

void CPrArtist::FrameRect (const int rect[4], float t) { m_context.StrokeRect (DeviceRect (rect), 0, ScaleWidth (t)); }

void CPrArtist::FillRect (const int rect[4])
{
    // A hairline still prints: below one device unit it becomes 1.5 units.
    auto side = [] (float scaled) { return (int) scaled < 1 ? 1.5f : (float) (int) scaled + 0.5f; };
    // The position is cut to whole units, and half a unit is added to larger sides: a scaled width
    // of 6.2 becomes 6.5, one of 0.4 becomes 1.5.
    m_context.FillRect ({ (float) (int) X ((float) rect[0]), (float) (int) Y ((float) rect[1]),
                          side (ScaleWidth ((float) rect[2])), side (ScaleHeight ((float) rect[3])) });
}

void CPrArtist::FillRectF (float x, float y, float w, float h)
{
    // Fractions are dropped in drawing units, before the scale is applied.
    const int r[4] = { (int) x, (int) y, (int) w, (int) h };
    FillRect (r);
}

void CPrArtist::FillRectAlt (float x, float y, float w, float h, float corner)
{
    m_context.FillRoundRect ({ X (x), Y (y), ScaleWidth (w), ScaleHeight (h) }, m_colour, ScaleWidth (corner));
}

void CPrArtist::FillOval (float x, float y, float w, float h)
{
    m_context.FillOval ({ X (x), Y (y), ScaleWidth (w), ScaleHeight (h) }, m_colour);
}

void CPrArtist::EraseRect (const int rect[4]) { m_context.EraseRect (DeviceRect (rect)); }

void CPrArtist::ErasePageRect (const int rect[4]) { EraseRect (rect); }

void CPrArtist::EraseOval (const int rect[4]) { m_context.EraseOval (DeviceRect (rect)); }

void CPrArtist::EraseRoundRect (const int rect[4], float corner)
{
    m_context.EraseRoundRect (DeviceRect (rect), ScaleWidth (corner));
}

void CPrArtist::FrameEllipse (const int rect[4], float t) { m_context.StrokeOval (DeviceRect (rect), 0, ScaleWidth (t)); }

void CPrArtist::FrameRectInset (const int rect[4], float corner, float t)
{
    m_context.StrokeRoundRect (DeviceRect (rect), 0, ScaleWidth (corner), ScaleWidth (t));
}

void CPrArtist::DrawImage (const juce::Image& img, int x, int y, int w, int h, int srcW, int srcH, bool)
{
    if (! img.isValid() || srcW <= 0 || srcH <= 0)
        return;
    // Limits the source to pixels the image has. Whatever part remains is stretched to the full
    // target size.
    const auto part = img.getClippedImage ({ 0, 0, std::min (srcW, img.getWidth()), std::min (srcH, img.getHeight()) });
    m_context.DrawImage (part, X ((float) x), Y ((float) y), ScaleWidth ((float) w), ScaleHeight ((float) h));
}
