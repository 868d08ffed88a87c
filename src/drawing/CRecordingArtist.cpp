/*
 * Logs drawing and state calls in order, then hands each one unchanged to the image artist, so the
 * picture is still drawn. An entry is added before the base class runs, so an outer primitive
 * comes ahead of any primitives it calls in turn. Tests read the log as raw entries, by name, as
 * printable lines or as texts. Entries pile up until Clear is called.
 */
#include "drawing/CRecordingArtist.h"

namespace
{
juce::String FormatNumber (double v)
{
    if (v == (double) (int64_t) v)
        return juce::String ((int64_t) v);
    juce::String s (v, 3);
    while (s.endsWithChar ('0'))
        s = s.dropLastCharacters (1);
    return s;
}

// Separates state changes from drawing for Drawn and Texts. The match is exact and by name, so a
// new state primitive must be listed here with the same spelling it passes to Add, or it will
// count as drawing.
bool IsStateCall (const juce::String& name)
{
    static const juce::StringArray kState { "ClipToRect", "PushState", "PopState", "SetFont", "FitText", "Rotate",
                                            "SetColour" };
    return kState.contains (name);
}

} // namespace

// Keeps the characters 0x20 to 0x7E and writes others as hex without leading zeros. A line feed
// becomes <A>, so a text cannot break the one line per call that Drawn gives. A literal < is not
// escaped, so the result cannot always be turned back.
juce::String CRecordingArtist::Encode (const juce::String& s)
{
    juce::String out;
    for (auto c : s)
    {
        if (c >= 0x20 && c < 0x7F)
            out += juce::String::charToString (c);
        else
            out += "<" + juce::String::toHexString ((int) c).toUpperCase() + ">";
    }
    return out;
}

// An empty text is left out altogether: TextLeft with "Ab" at 10, 20 prints TextLeft("Ab",10,20),
// but with an empty string TextLeft(10,20).
juce::String CRecordingArtist::TCall::ToString() const
{
    juce::StringArray parts;
    if (text.isNotEmpty())
        parts.add ("\"" + Encode (text) + "\"");
    for (double v : args)
        parts.add (FormatNumber (v));
    return name + "(" + parts.joinIntoString (",") + ")";
}

// No background is passed, so the image starts with the default white.
CRecordingArtist::CRecordingArtist (int width, int height) : CImageArtist (width, height) {}

// Returns copies in log order, which stay valid after Clear or further drawing; the overload
// without a name returns a reference to the live log. An unknown name gives an empty vector.
std::vector<CRecordingArtist::TCall> CRecordingArtist::Calls (const juce::String& name) const
{
    std::vector<TCall> out;
    for (const auto& c : m_calls)
        if (c.name == name)
            out.push_back (c);
    return out;
}

// Lines are joined without a trailing line feed, and a log with no drawing calls gives an empty
// string.
juce::String CRecordingArtist::Drawn() const
{
    juce::StringArray lines;
    for (const auto& c : m_calls)
        if (! IsStateCall (c.name))
            lines.add (c.ToString());
    return lines.joinIntoString ("\n");
}

juce::StringArray CRecordingArtist::Texts() const
{
    juce::StringArray out;
    // FitText also carries a text, so without the state test a fitted string could be listed once
    // for the fitting and again for the drawing. Empty strings are skipped.
    for (const auto& c : m_calls)
        if (c.text.isNotEmpty() && ! IsStateCall (c.name))
            out.add (Encode (c.text));
    return out;
}

// The arguments are copied into a vector because the array behind an initializer list lasts only
// for the call.
void CRecordingArtist::Add (const char* name, std::initializer_list<double> args, const juce::String& text)
{
    m_calls.push_back ({ name, text, std::vector<double> (args) });
}

void CRecordingArtist::ClipToRect (const int r[4])
{
    // The casts are required: braces around doubles do not accept an int variable, as that counts
    // as narrowing. Floats widen without one.
    Add ("ClipToRect", { (double) r[0], (double) r[1], (double) r[2], (double) r[3] });
    CImageArtist::ClipToRect (r);
}

void CRecordingArtist::PushState()
{
    // SaveState and RestoreState are not overridden here, so they never appear in the log under
    // their own names.
    Add ("PushState", {});
    CImageArtist::PushState();
}

void CRecordingArtist::PopState()
{
    Add ("PopState", {});
    CImageArtist::PopState();
}

void CRecordingArtist::TextRotated (const juce::String& s, float x, float y, int degrees)
{
    // The string goes into text, not args, so args hold x, y and degrees at indexes 0 to 2.
    Add ("TextRotated", { x, y, (double) degrees }, s);
    CImageArtist::TextRotated (s, x, y, degrees);
}

void CRecordingArtist::DrawCurve (int c[8], int style, float t, float dash)
{
    // The eight coordinates come first, which puts style at index 8, t at 9 and dash at 10.
    Add ("DrawCurve", { (double) c[0], (double) c[1], (double) c[2], (double) c[3], (double) c[4], (double) c[5],
                        (double) c[6], (double) c[7], (double) style, t, dash });
    CImageArtist::DrawCurve (c, style, t, dash);
}

void CRecordingArtist::DrawDashedLine (float x1, float y1, float x2, float y2, float t)
{
    // Floats keep their rounding in args: 0.1f is stored as about 0.100000001, though ToString
    // prints 0.1. Tests on args should compare with the float value.
    Add ("DrawDashedLine", { x1, y1, x2, y2, t });
    CImageArtist::DrawDashedLine (x1, y1, x2, y2, t);
}

void CRecordingArtist::DrawThickLine (int rounded, float x1, float y1, float x2, float y2, float t)
{
    Add ("DrawThickLine", { (double) rounded, x1, y1, x2, y2, t });
    CImageArtist::DrawThickLine (rounded, x1, y1, x2, y2, t);
}

void CRecordingArtist::TextLeft (const juce::String& s, float x, float y)
{
    Add ("TextLeft", { x, y }, s);
    CImageArtist::TextLeft (s, x, y);
}

void CRecordingArtist::TextCenter (const juce::String& s, float x, float y)
{
    Add ("TextCenter", { x, y }, s);
    CImageArtist::TextCenter (s, x, y);
}

void CRecordingArtist::TextRight (const juce::String& s, float x, float y)
{
    Add ("TextRight", { x, y }, s);
    CImageArtist::TextRight (s, x, y);
}

void CRecordingArtist::DrawHLine (int align, float x1, float y, float x2, float t)
{
    Add ("DrawHLine", { (double) align, x1, y, x2, t });
    CImageArtist::DrawHLine (align, x1, y, x2, t);
}

void CRecordingArtist::DrawVLine (int align, float x, float y1, float y2, float t)
{
    Add ("DrawVLine", { (double) align, x, y1, y2, t });
    CImageArtist::DrawVLine (align, x, y1, y2, t);
}

void CRecordingArtist::FillPath (const juce::Path& p)
{
    // Only the bounding box is logged, so two different paths with equal bounds give the same
    // entry.
    const auto b = p.getBounds();
    Add ("FillPath", { b.getX(), b.getY(), b.getWidth(), b.getHeight() });
    CImageArtist::FillPath (p);
}

void CRecordingArtist::StrokePath (const juce::Path& p, int type, int dash, int gap, float t)
{
    const auto b = p.getBounds();
    // Values are logged as passed in: a dash or gap of 0 stays 0 in the log, whatever default is
    // used for drawing.
    Add ("StrokePath", { b.getX(), b.getY(), b.getWidth(), b.getHeight(), (double) type, (double) dash,
                         (double) gap, t });
    CImageArtist::StrokePath (p, type, dash, gap, t);
}

void CRecordingArtist::DrawLine (float x1, float y1, float x2, float y2, float t)
{
    Add ("DrawLine", { x1, y1, x2, y2, t });
    CImageArtist::DrawLine (x1, y1, x2, y2, t);
}

void CRecordingArtist::DrawArrow (juce::Point<float>& from, juce::Point<float>& to, bool straight, float size, float t)
{
    // The points are references that the base call could change, so logging first keeps the values
    // the caller gave. Flags are stored as 1 or 0.
    Add ("DrawArrow", { from.x, from.y, to.x, to.y, straight ? 1.0 : 0.0, size, t });
    CImageArtist::DrawArrow (from, to, straight, size, t);
}

void CRecordingArtist::DrawArrowHead (juce::Point<float>& from, juce::Point<float>& to, bool notched, bool filled,
                                      float width, float length)
{
    Add ("DrawArrowHead", { from.x, from.y, to.x, to.y, notched ? 1.0 : 0.0, filled ? 1.0 : 0.0, width, length });
    CImageArtist::DrawArrowHead (from, to, notched, filled, width, length);
}

void CRecordingArtist::DrawShape (int r[4], int shape, int lineType, bool pointLeft, float cornerOrFill, float t)
{
    // The rectangle takes indexes 0 to 3, shape is 4, lineType 5, pointLeft 6, cornerOrFill 7 and
    // t 8.
    Add ("DrawShape", { (double) r[0], (double) r[1], (double) r[2], (double) r[3], (double) shape, (double) lineType,
                        pointLeft ? 1.0 : 0.0, cornerOrFill, t });
    CImageArtist::DrawShape (r, shape, lineType, pointLeft, cornerOrFill, t);
}

void CRecordingArtist::FrameRect (const int r[4], float t)
{
    Add ("FrameRect", { (double) r[0], (double) r[1], (double) r[2], (double) r[3], t });
    CImageArtist::FrameRect (r, t);
}

void CRecordingArtist::FillRect (const int r[4])
{
    Add ("FillRect", { (double) r[0], (double) r[1], (double) r[2], (double) r[3] });
    CImageArtist::FillRect (r);
}

void CRecordingArtist::FillRectF (float x, float y, float w, float h)
{
    // Coordinates are logged with their fractions, before any rounding the drawing may do.
    Add ("FillRectF", { x, y, w, h });
    CImageArtist::FillRectF (x, y, w, h);
}

void CRecordingArtist::FillRectAlt (float x, float y, float w, float h, float corner)
{
    Add ("FillRectAlt", { x, y, w, h, corner });
    CImageArtist::FillRectAlt (x, y, w, h, corner);
}

void CRecordingArtist::FillOval (float x, float y, float w, float h)
{
    Add ("FillOval", { x, y, w, h });
    CImageArtist::FillOval (x, y, w, h);
}

void CRecordingArtist::EraseRect (const int r[4])
{
    Add ("EraseRect", { (double) r[0], (double) r[1], (double) r[2], (double) r[3] });
    CImageArtist::EraseRect (r);
}

void CRecordingArtist::ErasePageRect (const int r[4])
{
    // Has its own name in the log, so a test can tell a page erase from a plain EraseRect with the
    // same rectangle.
    Add ("ErasePageRect", { (double) r[0], (double) r[1], (double) r[2], (double) r[3] });
    CImageArtist::ErasePageRect (r);
}

void CRecordingArtist::EraseOval (const int r[4])
{
    Add ("EraseOval", { (double) r[0], (double) r[1], (double) r[2], (double) r[3] });
    CImageArtist::EraseOval (r);
}

void CRecordingArtist::EraseRoundRect (const int r[4], float corner)
{
    Add ("EraseRoundRect", { (double) r[0], (double) r[1], (double) r[2], (double) r[3], corner });
    CImageArtist::EraseRoundRect (r, corner);
}

void CRecordingArtist::FrameEllipse (const int r[4], float t)
{
    Add ("FrameEllipse", { (double) r[0], (double) r[1], (double) r[2], (double) r[3], t });
    CImageArtist::FrameEllipse (r, t);
}

void CRecordingArtist::FrameRectInset (const int r[4], float corner, float t)
{
    // The corner comes before the thickness, at indexes 4 and 5.
    Add ("FrameRectInset", { (double) r[0], (double) r[1], (double) r[2], (double) r[3], corner, t });
    CImageArtist::FrameRectInset (r, corner, t);
}

void CRecordingArtist::SetFont (int index, int style, float size)
{
    Add ("SetFont", { (double) index, (double) style, size });
    CImageArtist::SetFont (index, style, size);
}

void CRecordingArtist::FitText (const juce::String& s, float width)
{
    // The string is stored as text, but the call counts as state, so it shows up in Calls and not
    // in Drawn or Texts.
    Add ("FitText", { width }, s);
    CImageArtist::FitText (s, width);
}

void CRecordingArtist::Rotate (int degrees, const int point[2])
{
    // Both coordinates are read here, so point must refer to two ints even if the drawing has no
    // use for them.
    Add ("Rotate", { (double) degrees, (double) point[0], (double) point[1] });
    CImageArtist::Rotate (degrees, point);
}

void CRecordingArtist::SetColour (const juce::Colour& c)
{
    // The 32-bit colour fits a double exactly and prints in decimal: opaque black, 0xFF000000,
    // reads 4278190080.
    Add ("SetColour", { (double) c.getARGB() });
    CImageArtist::SetColour (c);
}

void CRecordingArtist::DrawImage (const juce::Image& img, int x, int y, int w, int h, int srcW, int srcH,
                                  bool fillAlpha)
{
    // Only placement and source size are logged. The pixels leave no trace, so different images
    // drawn the same way give equal entries.
    Add ("DrawImage", { (double) x, (double) y, (double) w, (double) h, (double) srcW, (double) srcH,
                        fillAlpha ? 1.0 : 0.0 });
    CImageArtist::DrawImage (img, x, y, w, h, srcW, srcH, fillAlpha);
}
