#pragma once
#include "drawing/CArtist.h"

class CPrintContext;

// The artist of a print page: every primitive goes to a print context in device units
// (quarter points, y downward) through X(x) = x * xScale - xOrigin, Y(y) = y * yScale - yOrigin.
// Measuring stays with the measuring graphics at the unscaled size, so widths come back in
// drawing units and the layout is the screen's. Composite operations are inherited and reach
// the paper through these primitives. Message thread only.
class CPrArtist : public CArtist
{
public:
    explicit CPrArtist (CPrintContext& context);

    // Page set-up: the clip in drawing units, device units per drawing unit, origins in device units.
    void SetPageGeometry (const int clip[4], float xScale, float yScale, int xOrigin, int yOrigin);
    float ScaleWidth (float w) const { return w * m_xScale; }
    float ScaleHeight (float h) const { return h * m_yScale; }
    float X (float x) const { return x * m_xScale - (float) m_xOrigin; }
    float Y (float y) const { return y * m_yScale - (float) m_yOrigin; }
    juce::Colour GetCurrentColour() const { return m_colour; }

    void GetClipRect (int rect[4]) override;
    void ClipToRect (const int rect[4]) override;
    void PushState() override;
    void PopState() override;
    void SaveState() override;
    void RestoreState() override;
    void TextRotated (const juce::String& s, float x, float y, int degrees) override;
    void DrawCurve (int curve[8], int style, float t, float dash) override;
    void DrawDashedLine (float x1, float y1, float x2, float y2, float t) override;
    void DrawThickLine (int rounded, float x1, float y1, float x2, float y2, float t) override;
    void TextLeft (const juce::String& s, float x, float y) override;
    void TextCenter (const juce::String& s, float x, float y) override;
    void TextRight (const juce::String& s, float x, float y) override;
    void DrawHLine (int align, float x1, float y, float x2, float t) override;
    void DrawVLine (int align, float x, float y1, float y2, float t) override;
    void FillPath (const juce::Path& p) override;
    void StrokePath (const juce::Path& p, int type, int dash, int gap, float t) override;
    void DrawLine (float x1, float y1, float x2, float y2, float t) override;
    void DrawArrow (juce::Point<float>& from, juce::Point<float>& to, bool straight, float size, float t) override;
    void DrawArrowHead (juce::Point<float>& from, juce::Point<float>& to, bool notched, bool filled, float width,
                        float length) override;
    void DrawShape (int rect[4], int shape, int lineType, bool pointLeft, float cornerOrFill, float t) override;
    void FrameRect (const int rect[4], float t) override;
    void FillRect (const int rect[4]) override;
    void FillRectF (float x, float y, float w, float h) override;
    void FillRectAlt (float x, float y, float w, float h, float corner) override;
    void FillOval (float x, float y, float w, float h) override;
    void EraseRect (const int rect[4]) override;
    void ErasePageRect (const int rect[4]) override;
    void EraseOval (const int rect[4]) override;
    void EraseRoundRect (const int rect[4], float corner) override;
    void FrameEllipse (const int rect[4], float t) override;
    void FrameRectInset (const int rect[4], float corner, float t) override;
    void DrawImage (const juce::Image& img, int x, int y, int w, int h, int srcW, int srcH, bool fillAlpha) override;

    int GetCharWidth (int code) override;
    void GetFontMetrics (TFontMetrics& m) override;
    float GetCharWidthF (int code) override;
    int GetStrWidth (const juce::String& s) override;
    using CArtist::GetStrWidth;

    void SetFont (int index, int style, float size) override;
    void FitText (const juce::String& s, float width) override;
    void Rotate (int degrees, const int point[2]) override;
    void SetColour (const juce::Colour& c) override;

private:
    juce::Rectangle<float> DeviceRect (const int rect[4]) const;
    void ApplyMeasureFont();
    void AddDevicePath (const juce::Path& p);

    CPrintContext& m_context;
    int32_t m_clip[4] = { 0, 0, 0, 0 };
    float m_xScale = 1.0f, m_yScale = 1.0f;
    int32_t m_xOrigin = 0, m_yOrigin = 0;
    juce::Colour m_colour { 0x00000000u }; // transparent black until a page sets black
    std::vector<juce::Colour> m_colourStack;
};

extern CPrArtist gPrintArtist;
