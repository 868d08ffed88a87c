// CArtist: lines, shapes, curves, arrows, images and text.
#include "drawing/CArtist.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "drawing/PaintPaper.h"
#include "platform/FontAliases.h"
#include "platform/FontCoverage.h"

namespace
{


juce::Rectangle<float> RectF (const int r[4])
{
    return { (float) r[0], (float) r[1], (float) r[2], (float) r[3] };
}

// Round caps reach t / 2 past both ends of an open path; butt ends stop at the end points.
juce::PathStrokeType PlainStroke (float t, bool rounded)
{
    return juce::PathStrokeType (t, rounded ? juce::PathStrokeType::curved : juce::PathStrokeType::mitered,
                                 rounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt);
}

// The order counts: FindChordToken takes the first name in table order that qualifies, not the
// leftmost in the text. Both tables need the same length, because the loop there chooses between
// the arrays themselves.
const char* const kFlatNames[7] = { "Cb", "Db", "Eb", "Fb", "Gb", "Ab", "Bb" };
const char* const kSharpNames[7] = { "C#", "D#", "E#", "F#", "G#", "A#", "B#" };

// The flat or sharp token of a chord text: the first name whose first occurrence ends
// the text or is followed by a blank. Returns the glyph, 0 when there is none.
int FindChordToken (const juce::String& text, juce::String& token, int& pos)
{
    // Flats are tried before sharps, so "F# Bb" yields Bb and leaves F# as plain text.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (auto* name : pass == 0 ? kFlatNames : kSharpNames)
        {
            const int at = text.indexOf (name);
            if (at < 0)
                continue;
            // Each name is two characters long. In "Bb7" a 7 follows, so the name does not count;
            // in "Bb/Db" the Db ends the text and is taken.
            const int after = at + 2;
            if (after == text.length() || text[after] == ' ')
            {
                token = name;
                pos = at;
                return pass == 0 ? 0xE260 : 0xE262;
            }
        }
    }
    return 0;
}
} // namespace

// ---------------------------------------------------------------- lines

void CArtist::DrawLine (float x1, float y1, float x2, float y2, float t)
{
    if (m_graphics == nullptr)
        return;
    if (y1 == y2)
    {
        const float w = std::max (0.5f, t);
        m_graphics->fillRect (juce::Rectangle<float> (std::min (x1, x2), y1 - (float) (int) (w / 2.0f),
                                                      std::abs (x2 - x1), w));
    }
    else if (x1 == x2)
        CArtist::DrawVLine (1, x1, y1, y2, t);
    else
        m_graphics->drawLine (x1 - 0.5f, y1 - 0.5f, x2 - 0.5f, y2 - 0.5f, 0.75f * t);
}

void CArtist::DrawHLine (int align, float x1, float y, float x2, float t)
{
    if (m_graphics == nullptr)
        return;
    // Ordered first, because the rectangle's width is x2 - x1 and must not be negative.
    if (x1 > x2)
        std::swap (x1, x2);
    const float w = std::max (0.5f, t);
    // With y 10 and t 3 the line covers 7 to 10 for align 2, 9 to 12 for align 1 and 10 to 13
    // otherwise.
    const float top = align == 2 ? y - w : align == 1 ? y - (float) (int) (w / 2.0f) : y;
    m_graphics->fillRect (juce::Rectangle<float> (x1, top, x2 - x1, w));
}

void CArtist::DrawVLine (int align, float x, float y1, float y2, float t)
{
    if (m_graphics == nullptr)
        return;
    if (y1 > y2)
        std::swap (y1, y2);
    const float w = std::max (0.5f, t);
    // Centring keeps the fraction here, unlike DrawHLine: x 10 and t 3 start at 8.5.
    const float left = align == 2 ? x - w : align == 1 ? x - w / 2.0f : x;
    // The extra pixel includes the row of the lower end, so equal ends still give a mark one pixel
    // high.
    const juce::Rectangle<float> r (left, y1, w, y2 - y1 + 1.0f);
    // Widths from 0.5 up to 0.7 are drawn with the width as opacity. The context is left at
    // opacity 1 afterwards.
    if (w < 0.7f)
    {
        m_graphics->setOpacity (w);
        m_graphics->fillRect (r);
        m_graphics->setOpacity (1.0f);
    }
    else
        m_graphics->fillRect (r);
}

void CArtist::DrawDashedLine (float x1, float y1, float x2, float y2, float t)
{
    if (m_graphics == nullptr)
        return;
    // Dash and gap grow with the thickness: 5 on and 4 off at t 1, 10 and 8 at t 2.
    const float dashes[2] = { 5.0f * t, 4.0f * t };
    m_graphics->drawDashedLine (juce::Line<float> (x1, y1, x2, y2), dashes, 2, t);
}

void CArtist::DrawThickLine (int rounded, float x1, float y1, float x2, float y2, float t)
{
    if (m_graphics == nullptr)
        return;
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    // Closing the two-point path leaves no open ends, so the join style shapes the tips.
    p.closeSubPath();
    m_graphics->strokePath (p, PlainStroke (std::max (1.0f, t), rounded != 0));
}

void CArtist::DrawStyledLine (int style, float x1, float y1, float x2, float y2, float t)
{
    const float len = std::hypot (x1 - x2, y1 - y2);
    // Also keeps the division by len in pointAt away from zero.
    if (len <= 1.0f)
        return;
    if (style == 0)
    {
        DrawLine (x1, y1, x2, y2, t);
        return;
    }
    if (style == 1)
    {
        DrawDashedLine (x1, y1, x2, y2, t);
        return;
    }
    const float pitch = t <= 1.0f ? 6.0f : std::max (2.0f, 6.0f * t);
    // Dots stop t short of the end, since each is drawn to the right of and below its point.
    const float usable = style == 2 ? len - t : len;
    int n = (int) (usable / pitch);
    if (n > 2 && n % 2 == 0)
        --n; // odd, so a dashed line begins and ends with a dash
    float step = usable;
    // Shorter than one pitch: the step stays the whole usable length, giving one full dash or a
    // dot at either end.
    if (n <= 0)
        n = 1;
    else
        step = usable / (float) n;
    auto pointAt = [&] (int k) {
        const float f = (float) k * step / len;
        return juce::Point<float> (x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    };
    if (style == 2)
    {
        const float d = pitch / 4.0f;
        // Includes both 0 and n, so n steps make n + 1 dots.
        for (int k = 0; k <= n; ++k)
        {
            const auto p = pointAt (k);
            FillOval (p.x, p.y, d, d);
        }
        return;
    }
    // Draws the first, third, fifth step and so on; the even ones are the gaps.
    for (int k = 1; k <= n; k += 2)
    {
        const auto a = pointAt (k - 1), b = pointAt (k);
        DrawLine (a.x, a.y, b.x, b.y, t);
    }
}

// ---------------------------------------------------------------- arrows

void CArtist::DrawArrowHead (juce::Point<float>& from, juce::Point<float>& to, bool notched, bool filled, float width,
                             float length)
{
    // Equal points have no direction and would divide by zero below. The tip is moved up one
    // pixel, in the caller's point too, so the head points upward.
    if (from == to)
        to.y -= 1.0f;
    const juce::Line<float> seg (from, to);
    const float segLen = seg.getLength();
    const juce::Point<float> dir = (to - from) / segLen;
    const juce::Point<float> across (-dir.y, dir.x);
    // The head is no longer than the segment. From (0, 0) to (20, 0) with length 8 and width 6,
    // the base is (12, 0), the corners are (12, 3) and (12, -3), and a notched head starts at (14,
    // 0).
    const juce::Point<float> base = to - dir * std::min (length, segLen);
    const juce::Point<float> start = notched ? base + dir * (length / 4.0f) : base;
    juce::Path p;
    p.startNewSubPath (start);
    p.lineTo (base + across * (width / 2.0f));
    p.lineTo (to);
    p.lineTo (base - across * (width / 2.0f));
    p.closeSubPath();
    if (gGrooveFontSet)
        p = p.createPathWithRoundedCorners (width / 4.0f);
    // A filled head goes through the virtual FillPath; an open one is stroked straight on the
    // context, one pixel thick.
    if (filled)
        FillPath (p);
    else if (m_graphics != nullptr)
        m_graphics->strokePath (p, juce::PathStrokeType (1.0f));
}

void CArtist::DrawArrow (juce::Point<float>& from, juce::Point<float>& to, bool straight, float size, float t)
{
    // Cut to whole pixels and used as both width and length of the head: size 12 gives 9.
    const float head = (float) (int) (0.8f * size);
    // Points one above the other are drawn straight even when an arch is asked for, as the ellipse
    // would have no horizontal radius.
    if (straight || from.x == to.x)
    {
        if (from.x == to.x)
        {
            from.x = (float) (int) (from.x - t / 2.0f);
            to.x = to.x + t / 2.0f;
        }
        const float len = from.getDistanceFrom (to);
        if (len > 0.0f)
        {
            // The shaft ends t before the tip, so its blunt end does not show beside the point:
            // length 20 and t 2 stop at 0.9 of the way. The min keeps a very short shaft from
            // running backwards.
            const auto end = from + (to - from) * ((len - std::min (len, t)) / len);
            DrawLine (from.x, from.y, end.x, end.y, 1.1f * t);
        }
        DrawArrowHead (from, to, false, true, head, head);
        return;
    }
    // A quarter of the ellipse centred at (from.x, to.y); angles run clockwise from the top.
    const float rx = std::abs (to.x - from.x), ry = std::abs (to.y - from.y);
    // The arc starts at from, which lies straight below the centre (180) or above it (0), and
    // swings to the side where to lies. From (10, 50) to (40, 20), the centre is (10, 20), both
    // radii are 30, and the sweep goes from 180 at the bottom to 91 at the right.
    float startDeg, endDeg;
    if (to.y < from.y)
    {
        startDeg = 180.0f;
        endDeg = to.x < from.x ? 270.0f : 91.0f;
    }
    else
    {
        startDeg = 0.0f;
        endDeg = to.x < from.x ? -90.0f : 90.0f;
    }
    juce::Path arc;
    arc.addCentredArc (from.x, to.y, rx, ry, 0.0f,
                       juce::degreesToRadians (startDeg), juce::degreesToRadians (endDeg), true);
    const float arcLen = arc.getLength();
    // The head takes its direction from the last stretch of the arc, as long as the head itself;
    // an arc shorter than that is used from its start.
    auto p1 = arc.getPointAlongPath (std::max (0.0f, arcLen - head));
    auto p2 = arc.getPointAlongPath (arcLen);
    const float d = p1.getDistanceFrom (p2);
    if (d > 0.0f)
    {
        // Pushes the head t further along its direction, so its tip passes the blunt end of the
        // stroke. The caller's from and to stay as they were in the arched case.
        const auto move = (p2 - p1) * (t / d);
        p1 += move;
        p2 += move;
    }
    if (m_graphics != nullptr)
        m_graphics->strokePath (arc, PlainStroke (t, gGrooveFontSet != 0));
    DrawArrowHead (p1, p2, false, true, head, head);
}

// ---------------------------------------------------------------- paths and curves

void CArtist::FillPath (const juce::Path& p)
{
    if (m_graphics != nullptr)
        m_graphics->fillPath (p);
}

void CArtist::StrokePath (const juce::Path& p, int type, int dash, int gap, float t)
{
    if (m_graphics == nullptr)
        return;
    if (type == 0)
        m_graphics->strokePath (p, PlainStroke (t, gGrooveFontSet != 0));
    else if (type == 1)
    {
        if (dash == 0)
            dash = 14;
        // At least 1, because a dash of 1 halves to 0 in whole numbers.
        if (gap == 0)
            gap = std::max (1, dash / 2);
        const float lengths[2] = { (float) dash, (float) gap };
        juce::Path dashed;
        // The dashes come back as outlines to be filled, at half the given thickness.
        juce::PathStrokeType (t / 2.0f).createDashedStroke (dashed, p, lengths, 2);
        m_graphics->fillPath (dashed);
    }
    else if (type == 2)
    {
        // Dots are spaced along the path's length, so they stay even round bends: at t 2, a dot 3
        // wide every 10 pixels.
        const float step = 5.0f * t;
        if (step <= 0.0f)
            return; // no spacing to walk by
        const float len = p.getLength();
        for (float d = 0.0f; d < len; d += step)
        {
            const auto pt = p.getPointAlongPath (d);
            FillOval (pt.x, pt.y, 1.5f * t, 1.5f * t);
        }
    }
}

void CArtist::DrawCurve (int curve[8], int style, float t, float dash)
{
    if (m_graphics == nullptr)
        return;
    if (m_bGroove)
    {
        // Writes into the caller's array: with t 2 an end x of 100 becomes 98, and t is doubled
        // only afterwards. Fill the array afresh before drawing it again.
        curve[6] = (int) ((float) curve[6] - t);
        t *= 2.0f;
    }
    const juce::Point<float> start ((float) curve[0], (float) curve[1]), c1 ((float) curve[2], (float) curve[3]),
        c2 ((float) curve[4], (float) curve[5]), end ((float) curve[6], (float) curve[7]);
    juce::Path s;
    s.startNewSubPath (start);
    s.cubicTo (c1, c2, end);

    if (style == 2)
    {
        StrokePath (s, 2, 0, 0, t);
        return;
    }
    if (style == 1)
    {
        // The dashes are clipped to a crescent whose lower edge has its control points d lower and
        // its ends t / 2 lower, so they thin toward the tips. At t 2 without the hand-drawn look d
        // is 8, and the crescent is 0.75 * 8 + 0.25 * 1 = 6.25 deep halfway.
        const float d = (float) (int) ((m_bGroove ? 3.0f : 4.0f) * t);
        juce::Path region (s);
        region.lineTo (end.x, end.y + t / 2.0f);
        region.cubicTo (c2.x, c2.y + d, c1.x, c1.y + d, start.x, start.y + t / 2.0f);
        region.lineTo (start);
        region.closeSubPath();
        // The gap is twice the dash; the lower limit of 6 gives dashes of 3.
        const float e = std::max (6.0f, dash);
        const float lengths[2] = { e / 2.0f, e };
        juce::Path dashed;
        juce::PathStrokeType (m_bGroove ? t : 1.25f * t).createDashedStroke (dashed, s, lengths, 2);
        // The clip must not outlast the slur, so it is set between a save and a restore.
        m_graphics->saveState();
        m_graphics->reduceClipRegion (region);
        m_graphics->fillPath (dashed);
        m_graphics->restoreState();
        return;
    }
    // The filled body below narrows to nothing at both tips; this thin stroke keeps them visible.
    m_graphics->strokePath (s, juce::PathStrokeType (t / 3.0f));
    juce::Path body (s);
    // Returns to the start along a copy with control points t + 0.5 lower, whichever way the slur
    // bows. Halfway that is three quarters as much: about 1.9 pixels at t 2.
    body.cubicTo (c2.x, c2.y + t + 0.5f, c1.x, c1.y + t + 0.5f, start.x, start.y);
    body.closeSubPath();
    m_graphics->fillPath (body);
    if (m_bGroove)
        m_graphics->strokePath (s, PlainStroke (t / 2.0f, true));
}

void CArtist::DrawArc (int pts[6], int style, float t, float dash)
{
    // Turns three points into a cubic: both control points lie at the middle point's height, d in
    // from the ends. {0,50, 20,30, 100,50} gives d 10 and controls (10, 30) and (90, 30). The
    // curve only reaches y 35, a quarter of the way short of the middle point. DrawCurve may
    // change the local array, not pts.
    const int d = (pts[2] - pts[0]) / 2;
    int curve[8] = { pts[0], pts[1], pts[0] + d, pts[3], pts[4] - d, pts[3], pts[4], pts[5] };
    DrawCurve (curve, style, t, dash);
}

void CArtist::DrawBezier (int curve[8], int type, float t)
{
    juce::Path p;
    p.startNewSubPath ((float) curve[0], (float) curve[1]);
    p.cubicTo ((float) curve[2], (float) curve[3], (float) curve[4], (float) curve[5], (float) curve[6],
               (float) curve[7]);
    StrokePath (p, type, 0, 0, t);
}

void CArtist::DrawShape (int rect[4], int shape, int lineType, bool pointLeft, float cornerOrFill, float t)
{
    // Grown by half the thickness on each side, so a solid outline lies just outside rect: at 10,
    // 10, 20, 20 with t 2 the path starts at 9 and the ink covers 8 to 10.
    const float g = t / 2.0f;
    const juce::Rectangle<float> r ((float) rect[0] - g, (float) rect[1] - g, std::max (0.0f, (float) rect[2] + t),
                                    std::max (0.0f, (float) rect[3] + t));
    juce::Path p;
    switch (shape)
    {
        case 0: p.addRectangle (r); break;
        case 1: p.addRoundedRectangle (r, cornerOrFill); break;
        case 2: p.addEllipse (r); break;
        case 5:
        {
            const float middle = (float) rect[1] + (float) rect[3] / 2.0f;
            if (pointLeft)
                p.addTriangle (r.getRight(), r.getY(), r.getX(), middle, r.getRight(), r.getBottom());
            else
                p.addTriangle (r.getX(), r.getY(), r.getRight(), middle, r.getX(), r.getBottom());
            // For the triangle this parameter is a switch: nonzero fills it and skips the outline.
            // For shape 1 it is the corner radius.
            if (cornerOrFill != 0.0f)
            {
                FillPath (p);
                return;
            }
            break;
        }
        default: return;
    }
    StrokePath (p, lineType, 0, 0, t);
}

// ---------------------------------------------------------------- rectangles, ellipses, images

void CArtist::FrameRect (const int rect[4], float t)
{
    if (m_graphics != nullptr)
        m_graphics->drawRect (RectF (rect), t);
}

void CArtist::FrameRectInset (const int rect[4], float corner, float t)
{
    if (m_graphics == nullptr)
        return;
    // The opposite of DrawShape: the path moves inward, so the border stays within rect.
    const float g = t / 2.0f;
    const juce::Rectangle<float> r ((float) rect[0] + g, (float) rect[1] + g, std::max (0.0f, (float) rect[2] - t),
                                    std::max (0.0f, (float) rect[3] - t));
    m_graphics->drawRoundedRectangle (r, corner, t);
}

void CArtist::FillRect (const int rect[4])
{
    if (m_graphics != nullptr)
        m_graphics->fillRect (rect[0], rect[1], rect[2], rect[3]);
}

void CArtist::FillRectF (float x, float y, float w, float h)
{
    if (m_graphics != nullptr)
        m_graphics->fillRect (juce::Rectangle<float> (x, y, w, h));
}

void CArtist::FillRectAlt (float x, float y, float w, float h, float corner)
{
    if (m_graphics != nullptr)
        m_graphics->fillRoundedRectangle (x, y, w, h, corner);
}

void CArtist::FillRoundRect (const int rect[4], float corner)
{
    FillRectAlt ((float) rect[0], (float) rect[1], (float) rect[2], (float) rect[3], corner);
}

void CArtist::FillOval (float x, float y, float w, float h)
{
    if (m_graphics == nullptr)
        return;
    m_graphics->saveState();
    m_graphics->fillEllipse (x, y, w, h);
    m_graphics->restoreState();
}

void CArtist::FrameEllipse (const int rect[4], float t)
{
    if (m_graphics != nullptr)
        m_graphics->drawEllipse (RectF (rect), t);
}

void CArtist::EraseRect (const int rect[4])
{
    if (m_graphics == nullptr)
        return;
    m_graphics->setColour (juce::Colours::white);
    m_graphics->fillRect (rect[0], rect[1], rect[2], rect[3]);
    m_graphics->setColour (juce::Colours::black);
}

void CArtist::FillPaper (const juce::Path& area)
{
    if (m_graphics == nullptr)
        return;
    // Saved round the fill so that the paper's colour does not reach the next drawing, unlike
    // EraseRect, which changes it.
    m_graphics->saveState();
    if (IsPrinting())
        m_graphics->setColour (juce::Colours::white);
    else
        PaintPaper (*m_graphics, m_paper);
    m_graphics->fillPath (area);
    m_graphics->restoreState();
}

void CArtist::ErasePageRect (const int rect[4])
{
    // This branch leaves the colour black, the screen branch leaves it as it was; set the colour
    // anew after the call.
    if (IsPrinting())
    {
        EraseRect (rect);
        return;
    }
    juce::Path p;
    p.addRectangle (RectF (rect));
    FillPaper (p);
}

void CArtist::EraseOval (const int rect[4])
{
    juce::Path p;
    p.addEllipse (RectF (rect));
    FillPaper (p);
}

void CArtist::EraseRoundRect (const int rect[4], float corner)
{
    juce::Path p;
    p.addRoundedRectangle (RectF (rect), corner);
    FillPaper (p);
}

void CArtist::DrawHandle (int x, int y, int half, bool filled, bool dragging)
{
    if (IsPrinting())
        return;
    // The limit of 6 makes the largest handle 12 pixels square, centred on (x, y).
    const int h = std::min (half, 6);
    const int rect[4] = { x - h, y - h, 2 * h, 2 * h };
    if (! dragging)
    {
        // The restore brings back the caller's colour, in which the handle itself is then drawn.
        SaveState();
        SetColour (juce::Colours::white);
        FillRect (rect);
        RestoreState();
    }
    if (filled)
        FillRect (rect);
    else
        FrameRect (rect, 1.0f);
}

void CArtist::DrawImage (const juce::Image& img, int x, int y, int w, int h, int srcW, int srcH, bool fillAlpha)
{
    // Takes the srcW by srcH part from the image's top left corner and scales it to w by h.
    if (m_graphics != nullptr && img.isValid())
        m_graphics->drawImage (img, x, y, w, h, 0, 0, srcW, srcH, fillAlpha);
}

// ---------------------------------------------------------------- text

namespace
{
struct TFaceRun
{
    juce::String text;
    juce::Font font;
};

// The text in runs of one font each: the codes the font's face lacks are taken from a face that
// has them (at the same point size, style and scale). Empty when the font's face draws all of
// it, the common case, which then costs one pass over the text.
std::vector<TFaceRun> RunsByCoverage (const juce::Font& font, const juce::String& s)
{
    std::vector<TFaceRun> runs;
    bool any = false;
    // Only a quick sieve that stops at the first candidate; FontHasCode decides in the second
    // pass.
    for (auto p = s.getCharPointer(); ! p.isEmpty() && ! any;)
        any = MayComeFromAnotherFace (p.getAndAdvance());
    if (! any)
        return runs;
    const auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return runs;
    const juce::String family = typeface->getName();
    // Keeps the bold and italic bits and drops underline.
    const int style = font.getStyleFlags() & 3;
    juce::String other; // the face of the current run; empty for the font's own
    juce::String text;
    bool split = false;
    // Closes the run gathered so far in the old face, then switches to next. It has to run before
    // the first character of the new face is added. With no text gathered it only switches.
    const auto flush = [&] (const juce::String& next) {
        if (text.isNotEmpty())
        {
            juce::Font f = font;
            if (other.isNotEmpty())
            {
                f.setTypefaceName (other);
                // Faces differ in how their height relates to points, so the point size is set
                // again after the face changes.
                f = f.withPointHeight (font.getHeightInPoints());
            }
            runs.push_back ({ text, f });
        }
        text.clear();
        other = next;
    };
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        juce::String face;
        // When no family with the code is found, face stays empty and the character remains in the
        // font's own run.
        if (MayComeFromAnotherFace (c) && ! FontHasCode (family, style, (int) c))
            if (const juce::String found = FindFamilyWithCode (family, style, (int) c); found.isNotEmpty())
                face = ResolveFontAlias (found);
        // For one borrowed character between A and B this happens twice and gives three runs: A,
        // the character, B.
        if (face != other)
        {
            flush (face);
            split = true;
        }
        text += juce::String::charToString (c);
    }
    flush ({});
    // Every candidate was in the font after all; an empty result sends the callers down the plain
    // path.
    if (! split)
        runs.clear();
    return runs;
}

float RunsWidth (const std::vector<TFaceRun>& runs)
{
    float width = 0.0f;
    for (const auto& r : runs)
        width += r.font.getStringWidthFloat (r.text);
    return width;
}

// Draws the runs from x on the baseline y in the context's colour; the context's font stays.
void DrawRuns (juce::Graphics& g, const std::vector<TFaceRun>& runs, float x, float y)
{
    for (const auto& r : runs)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (r.font, r.text, x, y);
        glyphs.draw (g);
        // Advances by the same unrounded widths that RunsWidth adds up, so centred and
        // right-aligned text ends where it was measured to.
        x += r.font.getStringWidthFloat (r.text);
    }
}
} // namespace

float TextWidth (const juce::Font& font, const juce::String& s)
{
    // Splits the text just as the Text methods do, which keeps measured and drawn widths equal.
    const auto runs = RunsByCoverage (font, s);
    return runs.empty() ? font.getStringWidthFloat (s) : RunsWidth (runs);
}

void CArtist::TextLeft (const juce::String& s, float x, float y)
{
    if (m_graphics == nullptr)
        return;
    if (const auto runs = RunsByCoverage (m_graphics->getCurrentFont(), s); ! runs.empty())
        DrawRuns (*m_graphics, runs, (float) (int) x, (float) (int) y);
    else
        m_graphics->drawSingleLineText (s, (int) x, (int) y, juce::Justification::left);
}

void CArtist::TextCenter (const juce::String& s, float x, float y)
{
    if (m_graphics == nullptr)
        return;
    // Only the anchor is cut to a whole pixel, not the start: x 100.7 with runs 31 wide starts at
    // 100 - 15.5 = 84.5.
    if (const auto runs = RunsByCoverage (m_graphics->getCurrentFont(), s); ! runs.empty())
        DrawRuns (*m_graphics, runs, (float) (int) x - RunsWidth (runs) / 2.0f, (float) (int) y);
    else
        m_graphics->drawSingleLineText (s, (int) x, (int) y, juce::Justification::horizontallyCentred);
}

void CArtist::TextRight (const juce::String& s, float x, float y)
{
    if (m_graphics == nullptr)
        return;
    if (const auto runs = RunsByCoverage (m_graphics->getCurrentFont(), s); ! runs.empty())
        DrawRuns (*m_graphics, runs, (float) (int) x - RunsWidth (runs), (float) (int) y);
    else
        m_graphics->drawSingleLineText (s, (int) x, (int) y, juce::Justification::right);
}

void CArtist::NumberLeft (int n, float x, float y) { TextLeft (juce::String (n), x, y); }

void CArtist::NumberRight (int n, float x, float y) { TextRight (juce::String (n), x, y); }

void CArtist::NumberCenter (int n, float x, float y) { TextCenter (juce::String (n), x, y); }

void CArtist::DrawCharAt (int code, float x, float y) { TextLeft (CharString (code), x, y); }

void CArtist::TextRotated (const juce::String& s, float x, float y, int degrees)
{
    if (m_graphics == nullptr)
        return;
    m_graphics->saveState();
    // Turns about the exact (x, y), clockwise for positive degrees, while the text itself starts
    // at the whole-pixel point. The saved state confines the rotation to this text.
    m_graphics->addTransform (juce::AffineTransform::rotation ((float) degrees * 3.14159f / 180.0f, x, y));
    if (const auto runs = RunsByCoverage (m_graphics->getCurrentFont(), s); ! runs.empty())
        DrawRuns (*m_graphics, runs, (float) (int) x, (float) (int) y);
    else
        m_graphics->drawSingleLineText (s, (int) x, (int) y, juce::Justification::left);
    m_graphics->restoreState();
}

bool CArtist::ChordTextHasAccidental (const juce::String& text) const
{
    juce::String token;
    int pos = 0;
    // The same search as in DrawChordName, so the two agree.
    return FindChordToken (text, token, pos) != 0;
}

void CArtist::DrawChordName (const juce::String& text, const TFontInfo& font, int align, bool large, float x, float y)
{
    juce::String token;
    int pos = 0;
    const int glyph = FindChordToken (text, token, pos);
    if (glyph == 0)
    {
        TextLeft (text, x, y);
        return;
    }
    // Measured with the letter b or # still in the text; half an n is taken off to allow for the
    // glyph that replaces it.
    const int width = GetStrWidth (text) - GetCharWidth ('n') / 2;
    if (align == 2)
        x -= (float) width;
    else if (align == 1)
        x -= (float) (width / 2);

    // Keeps the note letter and drops only its b or #: for "Am/Bb" pos is 3 and the head is
    // "Am/B".
    const juce::String head = text.substring (0, pos + 1);
    TextLeft (head, x, y);
    x += (float) GetStrWidth (head);

    const int s = GetFont().size;
    // The gap before the glyph is at least one pixel: size 36 gives 3 on screen and 6 in print.
    const int gap = IsPrinting() ? (s >= 12 ? s / 6 : 1) : (s >= 24 ? s / 12 : 1);
    // The text font is put aside only once the head has been measured and drawn in it; the tail
    // needs it back.
    PushFont();
    x += (float) gap;

    const bool flat = glyph == 0xE260;
    UseMusicFont (-1, (float) font.size * (large ? 1.4f : 1.3f));
    // How far the glyph is raised, in whole pixels. At size 32 a flat goes up 9 and a sharp 18, or
    // 6 and 16 when large.
    const int drop = large ? (flat ? font.size / 5 : font.size / 2) : (flat ? 9 * font.size / 32 : 9 * font.size / 16);
    DrawGlyph (glyph, x, y - (float) drop);
    // Must come before PopFont, as the width is that of the music font.
    const int gw = GetGlyphWidth (glyph);
    PopFont();

    const juce::String tail = text.substring (text.indexOfIgnoreCase (token) + token.length());
    if (tail.isNotEmpty())
        TextLeft (tail, x + (float) gw, y);
}
