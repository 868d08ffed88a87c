#pragma once
#include <vector>
#include "drawing/CImageArtist.h"

// An image artist that also logs every primitive call with its arguments, so drawing can
// be tested call by call. Measuring calls are not logged. Nested primitives (an arrow's
// line and head) are logged as well, as a print artist would receive them.
class CRecordingArtist : public CImageArtist
{
public:
    struct TCall
    {
        juce::String name;
        juce::String text;        // the string of text primitives, empty otherwise
        std::vector<double> args; // numeric arguments in order
        // "FillRectF(49,60,1,40)"; text first, non-ASCII characters as <E1D5>.
        juce::String ToString() const;
    };

    explicit CRecordingArtist (int width = 400, int height = 400);

    const std::vector<TCall>& Calls() const { return m_calls; }
    std::vector<TCall> Calls (const juce::String& name) const;
    // Drawing calls only (no state, font or colour changes), one per line.
    juce::String Drawn() const;
    // Texts of the text primitives in order, non-ASCII characters as <E1D5>.
    juce::StringArray Texts() const;
    void Clear() { m_calls.clear(); }
    static juce::String Encode (const juce::String& s);

    using CArtist::GetStrWidth;

    void ClipToRect (const int rect[4]) override;
    void PushState() override;
    void PopState() override;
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
    void SetFont (int index, int style, float size) override;
    void FitText (const juce::String& s, float width) override;
    void Rotate (int degrees, const int point[2]) override;
    void SetColour (const juce::Colour& c) override;
    void DrawImage (const juce::Image& img, int x, int y, int w, int h, int srcW, int srcH, bool fillAlpha) override;

private:
    void Add (const char* name, std::initializer_list<double> args, const juce::String& text = {});
    std::vector<TCall> m_calls;
};
