#pragma once
#include <cstdint>
#include <vector>
#include <juce_graphics/juce_graphics.h>
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "libraries/TFontMap.h"

// The current font as a value.
struct TFontSpec
{
    int16_t index; // into gFontNames
    float size;    // points
    int16_t style; // 1 bold, 2 italic
};

// The text of one glyph code of a music or text font.
inline juce::String CharString (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

// Everything the program draws goes through one artist over a juce::Graphics context.
// Coordinates are float view pixels, y downward; rectangles are int x, y, width, height.
// Primitive operations (those a print artist overrides) draw on the context directly;
// every composite operation calls the others virtually, so a subclass sees each primitive.
// Message thread only.
class CArtist
{
public:
    CArtist();
    CArtist (const CArtist& other);
    CArtist& operator= (const CArtist&) = default;
    virtual ~CArtist();

    // ---- state and clipping
    virtual void GetClipRect (int rect[4]);
    virtual void ClipToRect (const int rect[4]);
    virtual void PushState();
    virtual void PopState();

    // ---- music symbols
    // A brace between top and bottom, squeezed to `width`; nothing when top == bottom.
    virtual void DrawBrace (int x, int top, int bottom, int width);
    virtual void DrawRest (int y, int index, float x);
    // align 0: right edge at x + width, 1: left edge at x, 2: right edge at x, 3: at x - width.
    virtual void DrawGlyphAt (int y, int code, int align, float x, float width);
    // A flag glyph on a stem stemWidth wide; the hand-drawn look moves it toward the head.
    virtual void DrawGlyphAligned (int y, int code, bool up, float x, float stemWidth);
    // staffPos in half spaces from the middle line, up positive.
    virtual void DrawLedgerLines (int yMiddle, int staffPos, int headWidth, float x, float space, float thickness);
    virtual void DrawDot (int y, float x);
    // size 0 keeps the current font; otherwise the music font at 0.75 of size, restored after.
    virtual void DrawClef (int clef, int size, float x, float y);
    // Bit 15 - k stands for the line 7 - k spaces above the middle line; 0x7C0 is the five-line staff.
    virtual void DrawStaffLines (int16_t lineMap, float x, float yMiddle, float width, float space, float thickness);
    // kind: 0 single ... 10 winged end repeat; align 0 starts at x, 1 centred, 2 ends at x.
    virtual void DrawBarline (int kind, int align, float x, float top, float bottom, float thickness);
    virtual void DrawCharAt (int code, float x, float y);
    // One music glyph at baseline y, the score's font map applied.
    virtual void DrawGlyph (int code, float x, float y);
    virtual void TextRotated (const juce::String& s, float x, float y, int degrees);
    // A chord symbol whose root or bass flat/sharp is drawn as a music glyph.
    // align 0 left, 1 centred, 2 right.
    virtual void DrawChordName (const juce::String& text, const TFontInfo& font, int align, bool large, float x,
                                float y);
    // Repeats glyph `code` from a to b (points ordered by x in place); code 0 is a straight line.
    // Returns the length drawn in pixels.
    virtual int DrawGlyphLine (TPoint& a, TPoint& b, int code);

    // ---- lines and curves (t: thickness in pixels)
    // curve: start, control 1, control 2, end; style 0 solid slur, 1 dashed, 2 dotted.
    virtual void DrawCurve (int curve[8], int style, float t, float dash);
    virtual void DrawArc (int pts[6], int style, float t, float dash);
    virtual void DrawBezier (int curve[8], int type, float t);
    virtual void DrawDashedLine (float x1, float y1, float x2, float y2, float t);
    virtual void DrawThickLine (int rounded, float x1, float y1, float x2, float y2, float t);
    // style 0 solid, 1 dashed, 2 dotted, others evenly divided dashes.
    virtual void DrawStyledLine (int style, float x1, float y1, float x2, float y2, float t);
    virtual void NumberLeft (int n, float x, float y);
    virtual void NumberRight (int n, float x, float y);
    virtual void NumberCenter (int n, float x, float y);
    // Single-line text at the integer baseline (trunc(x), trunc(y)).
    virtual void TextLeft (const juce::String& s, float x, float y);
    virtual void TextCenter (const juce::String& s, float x, float y);
    virtual void TextRight (const juce::String& s, float x, float y);
    // The context drawn into; not owned; may be null (measuring then gives 0).
    virtual void SetGraphics (juce::Graphics* g);
    // align 2: above y, 1: centred on y, other: below y.
    virtual void DrawHLine (int align, float x1, float y, float x2, float t);
    // align 2: left of x, 1: centred on x, other: right of x. Hairlines fade instead of vanishing.
    virtual void DrawVLine (int align, float x, float y1, float y2, float t);
    virtual void DrawStem (int yNote, int yTip, bool up, float x, float width);
    // Points are changed in place.
    virtual void DrawBeamPath (TPoint& lineStart, TPoint& lineEnd, TPoint& segStart, TPoint& segEnd, float thickness,
                               bool printShift, int level, float gap, bool narrowEnd, bool narrowStart);
    virtual void FillPath (const juce::Path& p);
    // type 0 solid, 1 dashed (dash 0 -> 14, gap 0 -> dash / 2), 2 dotted; others nothing.
    virtual void StrokePath (const juce::Path& p, int type, int dash, int gap, float t);
    virtual void DrawLine (float x1, float y1, float x2, float y2, float t);
    // A straight or quarter-ellipse arched arrow; a vertical straight arrow changes the points.
    virtual void DrawArrow (juce::Point<float>& from, juce::Point<float>& to, bool straight, float size, float t);
    virtual void DrawArrowHead (juce::Point<float>& from, juce::Point<float>& to, bool notched, bool filled,
                                float width, float length);
    // shape 0 rectangle, 1 rounded rectangle, 2 ellipse, 5 triangle; 3 and 4 nothing.
    virtual void DrawShape (int rect[4], int shape, int lineType, bool pointLeft, float cornerOrFill, float t);
    virtual void FrameRect (const int rect[4], float t);
    virtual void FillRect (const int rect[4]);
    virtual void FillRectF (float x, float y, float w, float h);
    virtual void FillRectAlt (float x, float y, float w, float h, float corner);
    virtual void FillRoundRect (const int rect[4], float corner);
    virtual void FillOval (float x, float y, float w, float h);
    // Fills white and leaves the colour black.
    virtual void EraseRect (const int rect[4]);
    // Fills with the paper (white while printing).
    virtual void ErasePageRect (const int rect[4]);
    virtual void EraseOval (const int rect[4]);
    virtual void EraseRoundRect (const int rect[4], float corner);
    virtual void FrameEllipse (const int rect[4], float t);
    virtual void FrameRectInset (const int rect[4], float corner, float t);
    // A selection handle of half size min(half, 6); nothing while printing. Outside a drag
    // (dragging false) the handle's square is cleared first.
    virtual void DrawHandle (int x, int y, int half, bool filled, bool dragging);

    // ---- measuring (pixels, in the context's current font)
    virtual int GetGlyphWidth (int code);
    virtual int GetCharWidth (int code);
    virtual void GetFontMetrics (TFontMetrics& m);
    virtual void GetCharBounds (TFontMetrics& m, int code);
    virtual float GetCharWidthF (int code);
    virtual float GetGlyphWidthF (int code);
    // Glyph width at `size` points (0: the current size); the font is restored.
    virtual int GetStrWidth (const char* s);
    virtual int GetStrWidth (const juce::String& s);

    // ---- fonts
    virtual void PushFont();
    // Restores the last pushed font; with an empty stack selects index 0, size 0, style 0.
    virtual void PopFont();
    virtual void SaveState();
    virtual void RestoreState();
    virtual TFontInfo GetFont();
    virtual TFontSpec GetFontSpec();
    virtual void SetFontInfo (const TFontInfo& info);
    virtual void SetFontRecord (const TFontSpec& fontRecord);
    // Every font change ends here: an index outside gFontNames draws in the default text font.
    virtual void SetFont (int index, int style, float size);
    virtual void SetFontSize (float size);
    // Scales the context's font horizontally so the string fills `width`; the members keep the font.
    virtual void FitText (const juce::String& s, float width);
    // percent 0 means 100; the size is rounded with MulDiv.
    virtual void SetFontSizePercent (int percent, float size);
    virtual void SetFontStyle (int style);
    virtual void Rotate (int degrees, const int point[2]);
    virtual void SetPaper (int paper);
    // The music font handed in with the score's fonts; style -1 -> 0, size -1 -> its size.
    virtual void UseMusicFont (int style, float size);
    // index 0-255 into gPalette; any other index changes nothing.
    virtual void SetColorIndex (int index);
    // Alpha 0-1 on screen; printing drops the alpha.
    virtual void SetColorIndexAlpha (int index, float alpha);
    virtual void SetColour (const juce::Colour& c);
    virtual void DrawImage (const juce::Image& img, int x, int y, int w, int h, int srcW, int srcH, bool fillAlpha);

    // ---- not virtual
    // The font map (null: none) and music font of the score this artist measures and draws;
    // whatever starts measuring or drawing a score hands them over (CScore::LendFonts). The map
    // stays the score's: its glyphs naming no installed font are disabled in it. An artist no
    // score lent its fonts to measures in the program's standard music font, without a map.
    void SetScoreFonts (TFontMap* map, const TFontInfo& musicFont);
    TFontMap* FontMap() const { return m_fontMap; }
    const TFontInfo& MusicFont() const;
    // Every artist holding map lets go of it (its score goes).
    static void ForgetFontMap (const TFontMap* map);
    void RebuildPalette();
    juce::Graphics* GetGraphics() const { return m_graphics; }
    // Looks code up in the score's font map; when substituted may change the font, gives the offsets
    // (1/96 of the font size) and returns true. An entry naming no installed font is disabled.
    bool MapGlyph (int& code, int& dx, int& dy);
    // The page view's translucent layout marks: 0-2 arrows, 3 system start, 4 system end,
    // 5-6 corners, 7 page, 8 and above lock.
    void DrawLayoutMark (int kind, float x, float y, float size, float thickness);
    // The ink of a character drawn at (x, y) (baseline) in the current font, in whole pixels;
    // empty without a context.
    juce::Rectangle<int> GetCharInk (int code, float x, float y) const;
    // True when DrawChordName would draw a flat or sharp glyph for the text.
    bool ChordTextHasAccidental (const juce::String& text) const;

    uint8_t m_bGroove = 0; // hand-drawn look of stems, ledger lines, beams and slurs
    // The notehead and stem widths (view pixels) of the note or rest drawn last: a printed dashed
    // curve's dashes and the marks placed outside a drawing take them. The page sets the stem's.
    float m_headWidth = 0.0f;
    float m_stemWidth = 1.0f;

protected:
    int32_t m_paper = 0;
    std::vector<TFontSpec> m_fontStack;
    int16_t m_fontIndex = 0;
    float m_fontSize = 0.0f;
    int16_t m_fontStyle = 0;
    juce::Graphics* m_graphics = nullptr;
    TFontMap* m_fontMap = nullptr;
    TFontInfo m_musicFont { -1, 0, 0, 0 };
    bool m_bScoreFonts = false; // a score lent its fonts

private:
    void FillPaper (const juce::Path& area);
};

// The width in pixels of `s` drawn in `font` as the artist draws text: a code the font's face
// lacks is drawn from an installed face that has it.
float TextWidth (const juce::Font& font, const juce::String& s);

extern CArtist gScreenArtist; // the screen's; the program's current artist unless printing
// A context on a one-pixel image: outside painting, hit tests, edits and drags hand the screen's
// artist this one so that text and glyph widths can be measured. Message thread.
juce::Graphics* GetMeasureGraphics(); // defined with the measuring scope in MeasureGraphics.cpp
constexpr int kPaletteSize = 256;  // slots 144-255 stay transparent black
constexpr int kPaletteColours = 144;
extern juce::Colour gPalette[kPaletteSize];
