#pragma once
#include "score/CBarItem.h"

class CBar;

#pragma pack(push, 2)

// A key signature in a track bar (status 23, 32 bytes). Key codes: 0 none, 1-7 flats,
// 8-14 sharps (the pitch utilities' codes). Message thread.
class CKeySig : public CBarItem
{
public:
    static constexpr int kLength = 32;
    enum : uint8_t
    {
        kDontShow = 1 << 0,
        kWarning = 1 << 1,
        kBeforeBar = 1 << 2,
        kCancelMask = 3 << 3,
        kOpaque = 1 << 5,
        kCourtesy = 1 << 6,
        kMinor = 1 << 7
    };

    CKeySig();
    explicit CKeySig (TNoInit t) : CBarItem (t) {}

    // Every key signature of the current track bar at this slot (all staves) goes; the notes
    // after it are spelled in the key then in force.
    // Outside an edit the notes are spelled again as the screen measures, with no mode held.
    void Delete (CTrkBar* trkBar) override;
    void Delete (const TLayoutContext& lc, CTrkBar* trkBar) override;
    // On every shown row of the current staff when it shows key signatures and this one is not
    // hidden: a courtesy copy at the end of the measure, else at its start.
    void Draw (const TDrawContext& dc) override;
    // The signature's box (view pixels) over the staff's lines, numSpaces staff spaces wide.
    TRect GetRect (const TItemPlace& at) override;
    bool IsEditable() const override { return true; }
    bool CanDragFree() const override { return false; }
    bool CanMove() const override { return false; }
    bool IsSelectable() const override { return false; }
    int GetHOffset() const override { return m_hOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    int GetValue() const override { return m_key; }
    void SetValue (int v) override { m_key = (int8_t) v; }
    void SetVoice (int) override { CBarItem::SetVoice (0); }
    void ConvertOld() override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    bool DontShow() const { return (m_keyFlags & kDontShow) != 0; }
    bool IsWarning() const { return (m_keyFlags & kWarning) != 0; }
    bool IsBeforeBar() const { return (m_keyFlags & kBeforeBar) != 0; }
    bool IsOpaque() const { return (m_keyFlags & kOpaque) != 0; }
    bool IsCourtesy() const { return (m_keyFlags & kCourtesy) != 0; }
    bool IsMinor() const { return (m_keyFlags & kMinor) != 0; }
    bool IsAtonal() const { return (m_atonal & 1) != 0; }
    int GetCancelType() const { return (m_keyFlags >> 3) & 3; }
    void SetCancelType (int t) { m_keyFlags = (uint8_t) ((m_keyFlags & ~kCancelMask) | ((t & 3) << 3)); }
    void SetKeyFlag (uint8_t bit, bool b) { m_keyFlags = (uint8_t) (b ? (m_keyFlags | bit) : (m_keyFlags & ~bit)); }

    // Signs the signature shows: its accidentals and the cancelling naturals it carries.
    int GetNumAccidentals() const;
    // Cancelling naturals alone.
    int GetNumCancels() const;

    int8_t m_key;
    int8_t m_prevKey;    // key in force before, for the naturals
    int8_t m_concertKey;
    uint8_t m_keyFlags;  // k* bits
    uint8_t m_clef;      // clef the signature is laid out for
    uint8_t m_numSpaces; // width in staff spaces
    int16_t m_hOffset;   // page units
    int16_t m_hOffset2;  // page units, converted from older files, not stored in XML
    uint16_t m_atonal;   // bit 0

private:
    // Left edge (view pixels) of the drawn signature, or of its box.
    int GetLeftX (const CBar& bar, const CStaff& staffRec, bool forRect);
};

#pragma pack(pop)

KS_PIN_OFFSET (CKeySig, m_key, 20)
KS_PIN_OFFSET (CKeySig, m_keyFlags, 23)
KS_PIN_OFFSET (CKeySig, m_hOffset, 26)
KS_PIN_OFFSET (CKeySig, m_atonal, 30)
static_assert (sizeof (CKeySig) == CKeySig::kLength);
