#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

#pragma pack(push, 2)

// Harp pedal positions (status 38, 50 bytes) shown as the pedal diagram or as letters with
// accidentals, with a controller setting per pedal for playback. Pedals 0-6 are D C B E F G A.
// Message thread.
class CHarpPed : public CBarItem
{
public:
    static constexpr int kLength = 50;
    static constexpr int kNumPedals = 7;

    // Status 38, length 50, everything cleared.
    CHarpPed();
    explicit CHarpPed (TNoInit t) : CBarItem (t) {}

    // Pitch class 0-11 of pedal i (0-6) with its position; *octave (may be null) gets the
    // carry into the next octave (B sharp) or 0. -1 for another i.
    int GetPedalPitchClass (int i, int* octave = nullptr) const;
    static char PedalLetter (int i);
    bool Changes (int i) const { return i >= 0 && i < kNumPedals && (m_change & (1 << i)) != 0; }
    // Start of the diagram's line and the point 8 1/4 spaces right of it (view pixels).
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;

    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (uint8_t) std::clamp (v, 0, 3); }
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool IsEditable() const override { return true; }
    // Page units.
    void DragBy (int dx, int dy);
    void DragBy (TDragInfo& drag) override;
    int GetCtrlNum (int i) const { return i >= 0 && i < 8 ? m_ctrl[i] : -1; }
    int GetCtrlValue (int i) const { return i >= 0 && i < 8 ? m_ctrlValue[i] : -1; }
    void SetCtrlNum (int i, int v);
    void SetCtrlValue (int i, int v);
    void ConvertOld() override;
    void WriteXML (juce::XmlElement& e) const override;
    // Positions outside -1..1 read as natural.
    void ReadXML (const juce::XmlElement& e) override;

    int16_t m_hOffset;   // page units
    int16_t m_vOffset;   // 1/100 space below the middle line
    uint8_t m_type;      // 0 diagram, 1 letters, 2 letters in two rows, 3 changing pedals only
    uint8_t m_change;    // bit i: pedal i changes here
    int8_t m_data[8];    // -1 flat, 0 natural, 1 sharp
    int8_t m_ctrl[8];
    int8_t m_ctrlValue[8];
};

#pragma pack(pop)

KS_PIN_OFFSET (CHarpPed, m_type, 24)
KS_PIN_OFFSET (CHarpPed, m_data, 26)
KS_PIN_OFFSET (CHarpPed, m_ctrl, 34)
KS_PIN_OFFSET (CHarpPed, m_ctrlValue, 42)
static_assert (sizeof (CHarpPed) == CHarpPed::kLength);
