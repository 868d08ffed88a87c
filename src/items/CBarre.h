#pragma once
#include "items/CBend.h"

#pragma pack(push, 2)

// A guitar barre (status 34, 92 bytes): an optional text such as "1/2 CII" (strings barred,
// a prefix letter and the fret in roman numerals), then a solid, dashed or dotted line to the
// end with an optional closing hook. The bend's amount is the fraction of strings barred
// (0 all, 1-5 sixths), its type the tool's variant (0 has text and a dialog). Message thread.
class CBarre : public CBend
{
public:
    static constexpr int kLength = 92;
    // Shortest line drawn in its own bar, in slots; the record keeps its own end.
    static constexpr int kMinSlots = 80;

    CBarre();
    explicit CBarre (TNoInit t) : CBend (t) {}

    // Initialises a barre just created at the insertion point (variant from gToolExtra).
    void IBarItemAt (const TInsertRecord& rec);

    // barreFlags: bits 3-7 fret, 8 showBrackets, 9 showText, 10-12 line type, 13-15 prefix style.
    int GetFret() const { return (m_barreFlags >> 3) & 31; }
    void SetFret (int f) { m_barreFlags = (uint16_t) ((m_barreFlags & ~0xf8) | ((f & 31) << 3)); }
    bool ShowsBrackets() const { return (m_barreFlags & 0x100) != 0; }
    void SetShowBrackets (bool b) { SetBit (0x100, b); }
    bool ShowsText() const { return (m_barreFlags & 0x200) != 0; }
    void SetShowText (bool b) { SetBit (0x200, b); }
    int GetLineType() const { return (m_barreFlags >> 10) & 7; }
    void SetLineType (int t) { m_barreFlags = (uint16_t) ((m_barreFlags & ~0x1c00) | ((t & 7) << 10)); }
    int GetPrefixStyle() const { return (m_barreFlags >> 13) & 7; }
    void SetPrefixStyle (int s) { m_barreFlags = (uint16_t) ((m_barreFlags & ~0xe000) | ((s & 7) << 13)); }

    // "XIV", "IX", "IV", "" for 0.
    static juce::String RomanFret (int fret);
    // The prefix letter ("B" style 1, "C" style 2, none otherwise) and the numeral.
    juce::String GetText() const;

    // ---- CBend
    int GetFixedLength() const override { return kLength; }
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    // Kinds: 0 the start and its text, -32767 the middle, 100 the end.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    void DragBy (TDragInfo& drag) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    uint16_t m_barreFlags;

protected:
    // The two old bytes into barreFlags; subType cleared; the text offset moved up.
    void ConvertOldOwn (uint8_t* at) override;

private:
    void SetBit (uint16_t bit, bool b) { m_barreFlags = (uint16_t) (b ? (m_barreFlags | bit) : (m_barreFlags & ~bit)); }
};

#pragma pack(pop)

KS_PIN_OFFSET (CBarre, m_barreFlags, 90)
static_assert (sizeof (CBarre) == CBarre::kLength);
