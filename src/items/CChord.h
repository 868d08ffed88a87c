#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

class CGuitarFrame;

#pragma pack(push, 2)

// The chord symbol of older documents (status 17, 36 bytes; 30 up to version 1023): root and
// bass letters with accidental codes and a chord-kind id. Reading an older document rebuilds
// each one as a guitar frame (ConvertOld2); until then it draws its root and "?". Message thread.
class CChord : public CBarItem
{
public:
    static constexpr int kLength = 36;
    static constexpr int kOldLength = 30;
    enum : uint8_t { kHasBass = 1, kBassBelow = 2 };

    CChord();
    explicit CChord (TNoInit t) : CBarItem (t) {}

    int GetRootCode() const { return (m_chordFlags >> 2) & 7; }
    int GetBassCode() const { return (m_chordFlags >> 5) & 7; }
    void SetRootCode (int c) { m_chordFlags = (uint8_t) ((m_chordFlags & ~0x1c) | ((c & 7) << 2)); }
    void SetBassCode (int c) { m_chordFlags = (uint8_t) ((m_chordFlags & ~0xe0) | ((c & 7) << 5)); }

    // ---- CScoreItem / CBarItem
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    void Edit (const THitInfo& hit) override {}
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool IsEditable() const override { return true; }
    int GetVelocity() const override { return m_velocity; }
    void RespellInKey (const TRecordChain&) override;
    // Running horizontal offset and vOffset while dragged.
    void DragBy (int dx, int dy);
    // type 0 by interval-table entry, 1 by letter steps, 2 by semitones spelled in the key of
    // staff (the chord's own; null: C).
    void TransposeBy (const CStaff* staff, int amount, int type);
    void TransposeSteps (int fromKey, int toKey, int ignored, bool bApply);
    // Flags into the current bit order; offsets from the old unit; kind and duration swapped.
    void ConvertOld() override;
    // Records of version 1023 and lower gain their last 6 bytes and have no parentheses;
    // retired kind ids become today's. Then the record is rebuilt in place as a guitar frame
    // (status 40, 120 bytes), so it needs that much room: the old readers' record scratch.
    // Switches the active score's frame display off.
    void ConvertOld2 (int version, CScore* score) override;

    uint8_t m_chordFlags;  // bit 0 bass, 1 bass below, 2-4 root code, 5-7 bass code
    uint8_t m_parentheses; // not 0: in parentheses
    int16_t m_vOffset;     // 1/100 space below the staff's first chord row
    int16_t m_kind;        // chord-kind id (interval mask) of the library
    uint8_t m_root;        // letter 0-6
    uint8_t m_bass;        // letter 0-6; 255 none
    int16_t m_hOffset;     // page units
    int16_t m_duration;    // clocks
    uint8_t m_unused[2];
    uint8_t m_velocity;
    uint8_t m_reserved;

private:
    // The guitar frame this symbol becomes: the chord library's frame of tuning 0 for its root,
    // bass and kind, muted, bar-attached, at this symbol's clock, slot and offsets; named by
    // the library (by score's chord options) unless it uses its internal text.
    void MakeFrame (CGuitarFrame& out, const CScore* score) const;
};

#pragma pack(pop)

KS_PIN_OFFSET (CChord, m_chordFlags, 20)
KS_PIN_OFFSET (CChord, m_kind, 24)
KS_PIN_OFFSET (CChord, m_hOffset, 28)
KS_PIN_OFFSET (CChord, m_velocity, 34)
static_assert (sizeof (CChord) == CChord::kLength);
