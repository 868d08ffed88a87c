#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

struct TDragInfo;

#pragma pack(push, 2)

// An ottava line (status 25, 98 bytes): an 8va, 8vb or 15ma sign and, with showBrackets, a
// dashed or dotted line with a hook to its end point, continued on later systems with the sign
// in parentheses at offsets of their own. Playback transposes the notes it covers by
// pitchOffset semitones. Message thread.
class COttava : public CBarItem
{
public:
    static constexpr int kLength = 98;
    enum : uint8_t { kDashed = 1, kShowVA = 2, kShowBrackets = 4, kCourtesy = 8 };

    // Status 25, length 98, everything cleared.
    COttava();
    explicit COttava (TNoInit t) : CBarItem (t) {}

    // 12, -12, 24 or -24 semitones for types 0-3.
    static int PitchOffsetOfType (int type);
    // The sign's music-font code point for the flags and score's music-font style.
    int GetSignGlyph (const CScore* score) const;
    bool Has (uint8_t bit) const { return (m_flags1 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags1 = (uint8_t) (b ? (m_flags1 | bit) : (m_flags1 & ~bit)); }
    // All sixteen continuation heights.
    void ResetLineOffsets (int v);
    // vOffset for k = 0, else the k-th continuation's (k past 15 takes 15's).
    int GetLineVOffset (int k) const;
    void SetLineVOffset (int k, int v);

    // ---- drawing and hit testing, on the place's system (its span counts continuations)
    void Draw (const TDrawContext& dc) override;
    void DrawItem (const TDrawContext& dc, bool continuation);
    // Kind 0 the segment, 1 the sign, 2 the end handle area (view pixels).
    TRect GetExtraRect (const TItemPlace& at, int kind) override;
    TRect GetRect (const TItemPlace& at) override { return GetExtraRect (at, 0); }
    // What the drawing inks on at's system: the sign, its line and its hook (the sign
    // stands on the rectangles' top edge, over them).
    TRect GetInkBox (const TItemPlace& at);
    bool IntersectsRect (const TItemPlace& at, const TRect& r) override;
    // Hit kinds: 1 the sign, 2 the end, -32767 the first segment, 200 + k segment k.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);

    // ---- dragging; one drag at a time. Kind 2 moves the end to the measure and slot under
    // drag.point on the current system.
    void BeginDrag();
    void DragBy (TDragInfo& drag) override;
    void EndDrag();
    // The page view's drag: the steps above; the drop is the default one (the sign's
    // movement is in the start point it hands over).
    void BeginDrag (TDragInfo&) override { BeginDrag(); }
    void EndDrag (TDragInfo& drag) override;

    int GetSubType() const override { return m_flags1 >> 6; }
    void SetSubType (int v) override { m_flags1 = (uint8_t) ((m_flags1 & 0x3f) | ((v & 3) << 6)); }
    int GetVOffset() const override { return m_vOffset; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    int GetEndBar() const override { return m_endBar; }
    int GetEndSlot() const override { return m_endSlot; }
    void SetEndBar (int v) override { m_endBar = (int16_t) v; }
    void SetEndSlot (int v) override { m_endSlot = (int16_t) v; }
    void SetEnd (int endBar, int endSlot, int) override
    {
        m_endBar = (int16_t) endBar;
        m_endSlot = (int16_t) endSlot;
    }
    bool IsEditable() const override { return true; }
    bool CanDragFree() const override { return false; }
    bool HasEndPoint() const override { return true; }
    // Older records: flag bits to today's order, byte order; pitchOffset from the type.
    void ConvertOld() override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    uint8_t m_flags1;         // k* bits; bits 6-7 type
    uint8_t m_reserved;
    int16_t m_vOffset;        // sign, 1/100 space below the middle line
    int16_t m_lineVOffset;    // stored only
    int16_t m_pitchOffset;    // semitones
    int16_t m_endSlot;
    int16_t m_endClock;       // clock of the end within the end measure
    int16_t m_endBar;         // measures from its own to the end's
    int16_t m_lineXOffsets[16]; // page units, continuation k = 1..15
    int16_t m_lineVOffsets[16]; // 1/100 space, continuation k = 1..15
};

#pragma pack(pop)

KS_PIN_OFFSET (COttava, m_vOffset, 22)
KS_PIN_OFFSET (COttava, m_pitchOffset, 26)
KS_PIN_OFFSET (COttava, m_endBar, 32)
KS_PIN_OFFSET (COttava, m_lineXOffsets, 34)
KS_PIN_OFFSET (COttava, m_lineVOffsets, 66)
static_assert (sizeof (COttava) == COttava::kLength);
