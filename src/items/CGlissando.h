#pragma once
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "items/CTieType.h"

#pragma pack(push, 2)

// A glissando (status 21, 102 bytes): a straight or wavy line from one note head to another,
// with an optional text written along it ("gliss." when empty). The start head carries
// glissOut, the end head glissIn; notes between are muted while the glissando plays them.
class CGlissando : public CTieType
{
public:
    static constexpr int kLength = 102;
    static constexpr int kOldLength = 40; // records up to version 1023 end after the block

    // A cleared glissando: status 21, 102 bytes.
    CGlissando();
    explicit CGlissando (TNoInit t) : CTieType (t) {}

    // v 0 straight, 1 wavy; other values change nothing.
    void SetWavy (int v);
    bool IsWavy() const { return m_style == 1; }
    // Keeps at most 31 bytes of UTF-8, whole characters, and the terminator.
    void SetText (const juce::String& s);
    juce::String GetText() const;
    // The text drawn: the stored one, "gliss." when empty.
    juce::String GetShownText() const;
    // The font drawn: the stored one, the default text font at 9 when its size is 0.
    TFontInfo GetShownFont() const;

    // ---- CTieType
    // Start, middle, end and, with text, the text anchor.
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    void GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const override;
    // Kinds 0 start, 1 middle, 100 end, 3 the text.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // Kind 1 moves the whole line; kind 3 the text (not in a linked part).
    void DragBy (TDragInfo& drag);
    // Clears both heads' bits and unmutes every item from the earlier note to the later one.
    using CBarItem::Delete;
    void Delete (CTrkBar* trkBar) override;
    void SetNoteStart (CRawHead* note, bool on, int part) override;
    void SetNoteEnd (CRawHead* note, bool on, int part) override;
    bool CanMove() const override { return false; }
    bool CanDragFree() const override { return false; }
    bool IsEditable() const override { return true; }
    void CopyLinkedData (const CBarItem* other) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    void ConvertOld() override;
    // Records of version 1023 and lower gain their 62 bytes: thickness 16, "gliss.", default font.
    void ConvertOld2 (int version, CScore* score) override;

    uint8_t m_scaleType;      // 0 diatonic, 1 chromatic, 2 white keys, 3 last harp pedal setting
    uint8_t m_lineThickness;  // page units
    uint8_t m_hasText;        // bit 0: the text is drawn
    uint8_t m_spare[7];
    int16_t m_txHOffset;      // page units
    int16_t m_txVOffset;      // page units, up positive
    char m_text[32];          // UTF-8, zero-terminated
    TFontInfo m_font;         // size 0: the default text font at 9
    int16_t m_childOffsets[5]; // linked part only: start h, start v, end h, end v, unused
};

#pragma pack(pop)

KS_PIN_OFFSET (CGlissando, m_scaleType, 40)
KS_PIN_OFFSET (CGlissando, m_txHOffset, 50)
KS_PIN_OFFSET (CGlissando, m_text, 54)
KS_PIN_OFFSET (CGlissando, m_font, 86)
KS_PIN_OFFSET (CGlissando, m_childOffsets, 92)
static_assert (sizeof (CGlissando) == CGlissando::kLength);
