#pragma once
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "items/CJumper.h"

struct TFontStorage;

#pragma pack(push, 2)

// A navigation mark of a measure (status 49, 86 bytes): Segno, Coda, To Coda, D.S. and D.C.
// marks and Fine, drawn as text in which "#1" stands for the segno glyph and "#2" for the coda
// glyph. Kinds 2-7 end at the measure's right edge, 0 and 1 start at its left edge.
// Message thread.
class CArtist;
class CBar;
class CStaff;

class CTextJumper : public CJumper
{
public:
    static constexpr int kLength = 86;
    static constexpr int kTextSize = 32;
    // textVOffset of a new mark over the staff and of one under it (a Fine)
    static constexpr int kVOffsetAbove = 150, kVOffsetBelow = -600;

    CTextJumper();
    explicit CTextJumper (TNoInit t) : CJumper (t) {}

    // The kind's defaults: texts "#1", "#2 Coda", "To Coda #2", "D.S. al Coda" ...; textVOffset
    // 150 (Fine -600), the preferences' ending font and lc's music font.
    void InitJumper (int kind, const TLayoutContext& lc) override;
    static juce::String DefaultText (int kind);
    juce::String GetText() const;
    // At most 31 bytes (whole characters).
    void SetText (const juce::String& s);
    bool IsRightAligned() const { return m_kind >= kToCoda && m_kind <= kFine; }
    // Start of the text's baseline (view pixels on the page of `bar`) in `bar` on `staff` (its
    // system's first visible staff), before right-aligned kinds move left by their width; {0, 0}
    // without them.
    TPoint GetTextOrigin (const CBar* bar, const CStaff* staff) const;
    // Old files: both fonts through the file's font table, 70 % before version 1280.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // The same in `bar`, measured with `artist`: the mark stands on the first shown staff of
    // the bar's system (`staff` when the bar has none). The ink of its letters and signs.
    TRect GetRect (CArtist& artist, const CBar& bar, CStaff* staff);
    // A marker over the staff, entered into `bar`, rises over the chord symbols of the
    // measure's first staff it would print on, as a rehearsal mark stands over them; measured
    // with artist.
    void RiseOverChords (CBar& bar, CArtist* artist);
    // The same, and over the other markers of the measure and of the measures beside it on its
    // system, as a marker entered does.
    void RiseOverChordsAndMarks (CBar& bar, CArtist* artist);
    // Every live marker of `bar` rises so, once a chord symbol entered there would print on it.
    static void RiseAllOverChords (CBar& bar, CArtist* artist);
    // Hit kinds (part 2): 4 a character, 5 the segno glyph, 6 the coda glyph.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // Page units: kind 4 (or a lone marker) moves the text, 5 the segno, 6 the coda glyph.
    void DragBy (int kind, int dx, int dy);
    void DragBy (TDragInfo& drag) override;
    // Moved to another measure, the text stays where it was dropped: its offsets are taken
    // again from the new measure's edge and staff.
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;
    int GetHOffset() const override { return m_textHOffset; }
    int GetVOffset() const override { return m_textVOffset; }
    void SetHOffset (int v) override { m_textHOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_textVOffset = (int16_t) v; }
    int GetEndBar() const override { return 0; }
    void ReadOldRest (CChunkFile& file) override;
    // Files older than version 1280 drew the glyphs 77 units higher.
    void ConvertOld2 (int version, CScore* score) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    int16_t m_textHOffset;  // page units from the anchor
    int16_t m_textVOffset;  // baseline above the first visible staff's top line, 1/100 space
    int16_t m_segnoHOffset; // page units
    int16_t m_segnoVOffset; // 1/100 space, down
    int16_t m_codaHOffset;
    int16_t m_codaVOffset;
    TFontInfo m_font;
    TFontInfo m_charFont;   // only its size: points of the glyphs
    char m_text[kTextSize];

private:
    // Rises over the measure's chord symbols, with `marks` over the markers beside it too.
    void RiseOver (CBar& bar, CArtist* artist, bool marks);
};

#pragma pack(pop)

KS_PIN_OFFSET (CTextJumper, m_textHOffset, 30)
KS_PIN_OFFSET (CTextJumper, m_font, 42)
KS_PIN_OFFSET (CTextJumper, m_charFont, 48)
KS_PIN_OFFSET (CTextJumper, m_text, 54)
static_assert (sizeof (CTextJumper) == CTextJumper::kLength);
