#pragma once
#include <vector>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "items/CJumper.h"

class CArtist;
class CBar;
class CStaff;
struct TDragInfo;
struct TEngraverSettings;
struct TFontStorage;

#pragma pack(push, 2)

// A first or final ending (status 50, 114 bytes): a bracket with hooks and a number text over
// targetBar measures, kept in the first measure's own item list; numPasses is the mask of the
// passes that play it. On later systems the bracket stands at lineVOffsets[k] + 400.
// Message thread.
class CEnding : public CJumper
{
public:
    static constexpr int kLength = 114;
    static constexpr int kTextSize = 32;

    CEnding();
    explicit CEnding (TNoInit t) : CJumper (t) {}

    // Always a first ending ("1.", hooks of 250, 400 above the staff) in lc's score's ending
    // font (the preferences' without a score); callers set kind 10.
    void InitJumper (int kind, const TLayoutContext& lc) override;
    juce::String GetText() const;
    void SetText (const juce::String& s);
    int GetSpan() const { return std::max<int> (1, m_targetBar); }
    // Bracket line's ends (view pixels) on at.bar's system (at.span) over at.staff; at's
    // artist measures the number's text; without engraver settings the line is not raised
    // over the notes and chord symbols under it, nor to the height of an ending next to it
    // on its system that rises.
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // GetEndPoints for this ending alone, before it takes the height of the endings that follow
    // it or that it follows on its system.
    void GetOwnEndPoints (const TItemPlace& at, TPoint& start, TPoint& end);
    // Whether the bracket goes on past the end of at.bar's system (at.span).
    bool RunsOn (const TItemPlace& at) const;
    // Old files: the font through the file's font table, 70 % before version 1280.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    void Draw (const TDrawContext& dc) override;
    void DrawItem (const TDrawContext& dc);
    TRect GetRect (const TItemPlace& at) override;
    // What the drawing inks on at's system (at.span): the bracket line, its hooks and the
    // number text, each as a box; marks stacked over a staff keep clear of them.
    std::vector<TRect> GetInkBoxes (const TItemPlace& at);
    // Hit kinds (part 4): 5 the line, 4 the text, 1 start corner, 0 left hook, 2 end
    // corner, 3 right hook, 5 + k the line on continuation system k.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);
    // The bracket's area on every page it reaches, and the number text's box.
    void AddUpdateRect (const TItemPlace& at) override;
    void BeginDrag();
    void DragBy (TDragInfo& drag) override;
    void EndDrag (int kind);
    void BeginDrag (TDragInfo&) override { BeginDrag(); }
    void EndDrag (TDragInfo& drag) override;

    int GetHOffset() const override { return m_startHOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_startHOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    int GetEndHOffset() const override { return m_endHOffset; }
    void SetEndHOffset (int v) override { m_endHOffset = (int16_t) v; }
    int GetEndBar() const override { return GetSpan() - 1; }
    void SetEndBar (int v) override { m_targetBar = (int16_t) std::max (1, v + 1); }
    bool HasEndPoint() const override { return true; }
    // 7 coordinates, the font, the text; textVOffset was stored from the bracket's line.
    void ReadOldRest (CChunkFile& file) override;
    // Writes the font it was laid out with; the measure's writer hands the score, whose ending
    // font it writes.
    void WriteXML (juce::XmlElement& e) const override;
    void WriteXML (juce::XmlElement& e, const CScore* score) const;
    // A span below 1 is read as 1.
    void ReadXML (const juce::XmlElement& e) override;

    int16_t m_startHOffset; // page units from the first measure's content
    int16_t m_startHeight;  // left hook, 1/100 space; 0 none
    int16_t m_endHOffset;   // page units from the last measure's right edge
    int16_t m_endHeight;    // right hook; 0 open
    int16_t m_vOffset;      // line above the first visible staff, 1/100 space
    int16_t m_textHOffset;  // page units right of the bracket's start
    int16_t m_textVOffset;  // text baseline above the line, 1/100 space
    TFontInfo m_font;
    char m_text[kTextSize];
    int16_t m_lineVOffsets[16]; // continuation k: line height - 400
};

#pragma pack(pop)

KS_PIN_OFFSET (CEnding, m_startHOffset, 30)
KS_PIN_OFFSET (CEnding, m_textVOffset, 42)
KS_PIN_OFFSET (CEnding, m_font, 44)
KS_PIN_OFFSET (CEnding, m_text, 50)
KS_PIN_OFFSET (CEnding, m_lineVOffsets, 82)
static_assert (sizeof (CEnding) == CEnding::kLength);
