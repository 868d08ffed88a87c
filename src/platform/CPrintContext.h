#pragma once
#include <array>
#include <vector>
#include <juce_graphics/juce_graphics.h>

typedef struct _cairo cairo_t;
typedef struct _PangoFontDescription PangoFontDescription;

// The print page's drawing context: cairo for shapes and images, pango (through fontconfig)
// for text. Coordinates are device units, a quarter point (1/288 inch) each, y downward; the
// caller scales the cairo context by 0.25 before binding it. Every operation that saves the
// graphics state restores it before returning; all of them except StrokeArc also end a
// horizontal text stretch (SetTextScaleX). Message thread only.
class CPrintContext
{
public:
    CPrintContext();
    virtual ~CPrintContext();

    // The ascent of a family and style (bit 0 bold, bit 1 italic) for a size of one, as the text
    // engine measures it, so that a font can be sized by its ascent as the screen's are; 1 when
    // the engine loads no font for it.
    static double AscentPerEm (const juce::String& family, int style);
    // Reads the font configuration and opens cairo and the text engine on threads of their own,
    // so that a print job goes on meanwhile (its dialog, say); once a run (message thread).
    static void BeginLoading();
    // Waits for that, then sets up the text engine for the calling thread, before the first page.
    static void PrepareText();

    // Binds the page's context (not owned; null unbinds).
    void SetContext (cairo_t* cr);
    cairo_t* GetContext() const { return m_cr; }

    void SaveState();
    void RestoreState();
    // Horizontal stretch of the following text, until the next operation that ends it.
    void SetTextScaleX (float sx);
    float GetTextScaleX() const { return m_textScaleX; }

    // Components 0-1; any non-zero alpha is taken as opaque. Sets stroke and fill colour.
    void SetColour (float red, float green, float blue, float alpha);
    // Colour bytes divided by 255, so white is exactly 1, 1, 1.
    void SetColour (const juce::Colour& c);
    juce::Colour GetColour() const;
    // A typeface by family name sized by its ascent in device units, as JUCE sizes the screen's
    // fonts; style bit 0 bold, bit 1 italic. A missing name keeps the previous font; a size
    // of 0 or less prints no text until the next font.
    void SetFont (int style, const juce::String& name, float ascent);

    // One line of text with its baseline origin at (x, y).
    void DrawText (const juce::String& s, float x, float y);
    // Rotated clockwise by `degrees` about (x, y).
    void DrawTextRotated (float degrees, const juce::String& s, float x, float y);
    // Advance width of a string in the current font (device units).
    float MeasureText (const juce::String& s);

    // type 0 solid, 1 dashed, 2 dotted (see the dash patterns in the .cpp).
    void StrokeLine (int type, float x1, float y1, float x2, float y2, float w);
    void StrokeLineCapped (bool roundCaps, float x1, float y1, float x2, float y2, float w);
    void StrokeRect (const juce::Rectangle<float>& r, int type, float w);
    void StrokeRoundRect (const juce::Rectangle<float>& r, int type, float radius, float w);
    void StrokeOval (const juce::Rectangle<float>& r, int type, float w);
    void DrawTriangle (const juce::Rectangle<float>& r, int type, bool pointsLeft, bool filled, float w);
    // Degrees clockwise from the top of the ellipse in r; sweep may be negative.
    void StrokeArc (float startDeg, float sweepDeg, float w, const juce::Rectangle<float>& r);
    // Points: start, control 1, control 2, end. type 0 solid (filled crescent), 1 dashed,
    // 2 dotted; dash: dash and gap of the dashed kind; heavy: the jazz-style strokes.
    void DrawCurve (const float pts[8], int type, const float dash[2], bool heavy, float w);

    void FillRect (const juce::Rectangle<float>& r);
    void FillRoundRect (const juce::Rectangle<float>& r, const juce::Colour& c, float radius);
    void FillOval (const juce::Rectangle<float>& r, const juce::Colour& c);
    void EraseRect (const juce::Rectangle<float>& r);
    void EraseRoundRect (const juce::Rectangle<float>& r, float radius);
    void EraseOval (const juce::Rectangle<float>& r);
    void ClipToRect (const juce::Rectangle<float>& r);
    void FillPolygon (const juce::Point<float>* pts, int n);
    void StrokePolygon (const juce::Point<float>* pts, int n, float w);

    // Path building in device units; the path is consumed by the stroke or fill.
    void BeginPath();
    void MoveTo (float x, float y);
    void LineTo (float x, float y);
    void CurveTo (float x1, float y1, float x2, float y2, float x3, float y3);
    void ClosePath();
    void StrokePathWidth (float w);
    void StrokePathDashed (float dash, float gap, float w);
    void FillCurrentPath (bool nonZeroWinding);

    // The image scaled into (x, y, w, h); an invalid image draws nothing.
    void DrawImage (const juce::Image& img, float x, float y, float w, float h);

protected:
    // Every mark on paper ends in one of these; a test context records them.
    virtual void Stroke();
    virtual void Fill();
    virtual void ShowText (const juce::String& s, float x, float y);

private:
    void SetDash (int type, bool singleLine, float w);
    void RoundRectPath (const juce::Rectangle<float>& r, float radius);
    void OvalPath (const juce::Rectangle<float>& r);
    void ApplySource();
    void EndStretch() { m_textScaleX = 1.0f; }

    cairo_t* m_cr = nullptr;
    float m_red = 0.0f, m_green = 0.0f, m_blue = 0.0f, m_alpha = 0.0f;
    std::vector<std::array<float, 4>> m_colourStack;
    // The size every face is laid out at (device units); m_emScale takes it to the font's.
    static constexpr double kLayoutEm = 1000.0;
    PangoFontDescription* m_font = nullptr; // owned, at kLayoutEm
    juce::String m_fontName;
    int m_fontStyle = 0;
    double m_emScale = 1.0;
    float m_fontSize = 0.0f;
    float m_textScaleX = 1.0f;
};

extern CPrintContext gPrintContext;
