#pragma once
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "score/CBarItem.h"
#include "score/TPlayEvent.h"
#include "score/TPlayback.h"

class CTrack;
class CTrkBar;
struct TFontStorage;

#pragma pack(push, 2)

// A free symbol in a track bar (status 22, 70 bytes): a music-font glyph, a text character or
// a barline inside the measure, with an optional playback definition (pauses, key switches,
// controllers). Message thread.
class CSymbol : public CBarItem
{
public:
    static constexpr int kLength = 70;
    enum : uint8_t { kIsBarType = 1, kIsMusicChar = 2, kIsCentered = 4, kIsMarkType = 8, kIsFlipped = 16, kAllVoices = 32 };

    // Status 22, length 70, everything cleared.
    CSymbol();
    explicit CSymbol (TNoInit t) : CBarItem (t) {}

    bool Has (uint8_t bit) const { return (m_flags2 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    // Fermata above or below, breath mark, caesura (music characters only).
    bool IsPauseSymbol() const;
    // A fermata placed by a click at `slot` of tb's stream `sv`: it takes the note or rest
    // within 64 slots of the click (its slot and clock). Over a rest or an empty measure (its
    // filled rest) it stands clear of the staff as a note's fermata does, above the top line
    // (the one below, under the bottom line), wherever on the staff the click was; over an
    // empty measure it is centred over the filled rest.
    void AnchorFermata (CTrkBar& tb, TItemSV sv, int slot);
    // Centred (its glyph's middle) at the middle of tb's measure as laid out, else at slot 512.
    void CentreOverMeasure (CTrkBar& tb);
    bool IsRepeatBar() const { return Has (kIsMusicChar) && m_data == 0xE500; }
    bool IsRepeatTwoBars() const { return Has (kIsMusicChar) && m_data == 0xE501; }
    // The sustain pedal's down (U+E650) or up (U+E655) sign.
    bool IsPedalSign() const { return Has (kIsMusicChar) && (m_data == 0xE650 || m_data == 0xE655); }
    // Old files: bar types and music characters take the music font; others go through the
    // file's font table; then shrunk to 70 %.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);
    void CopyPlayback (const TPlayback& p) { m_playback = p; }
    // A positive playback channel becomes the track's channel for that voice.
    void RemapChannels (const CTrack& track) override;
    // Linked part scores move childOffset; otherwise h, and v except for bar types.
    void DragBy (int dx, int dy, bool linkedPart);
    void DragBy (TDragInfo& drag) override;
    // A linked part reports its offsets to the main score; otherwise the default drop, after
    // which the pauses are rebuilt.
    void EndDrag (TDragInfo& drag) override;
    // Bar types: the rectangle's corners; others the drawn glyph's baseline start and one
    // character width to its right.
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // The drop point goes back from the drawn glyph to the stored position.
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;

    // ---- drawing (CSymbolDraw.cpp), on the current measure and staff
    // A bar type draws a dashed barline through the system; a music character below U+2600
    // draws nothing (the reader drops such records).
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;

    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool IsEditable() const override { return Has (kIsBarType); }
    void SetAllVoices() override { Set (kAllVoices, true); }
    bool IsAllVoices() const override { return Has (kAllVoices); }
    int GetValue() const override { return -1; }
    void SetValue (int) override {}
    int GetCtrlNum() const override { return m_playback.ctrlNum0 - 1; }
    int GetCtrlValue() const override { return m_playback.ctrlValue0; }
    // Stored 1-based: controller 7 is stored as 8.
    void SetCtrlNum (int v) override { m_playback.ctrlNum0 = (int8_t) (v + 1); }
    void SetCtrlValue (int v) override { m_playback.ctrlValue0 = (uint8_t) v; }
    int GetVelocity() const override;
    // Its bar, play clock (start clock and tick), slot and voice, the playback record, and an
    // open end (32767). Returns 1.
    int GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev) override;
    bool IsOnTrackStaff() const override { return ! Has (kIsBarType); }
    void CopyLinkedData (const CBarItem* other) override;
    // Older files: byte order, coordinates, flags and font; the playback record added.
    void ConvertOld() override;
    // Older files: legacy glyph codes, pedal controllers and pause lengths.
    void ConvertOld2 (int version, CScore* score) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    int16_t m_hOffset;   // page units, staff-scaled
    int16_t m_vOffset;   // 1/100 space below the middle line
    uint8_t m_flags2;    // k* bits
    uint8_t m_byte25;    // kept as read (older pause length)
    uint16_t m_data;     // character or glyph code
    TFontInfo m_font;
    TPlayback m_playback;
    int16_t m_childOffset[2];
};

#pragma pack(pop)

KS_PIN_OFFSET (CSymbol, m_flags2, 24)
KS_PIN_OFFSET (CSymbol, m_data, 26)
KS_PIN_OFFSET (CSymbol, m_font, 28)
KS_PIN_OFFSET (CSymbol, m_playback, 34)
KS_PIN_OFFSET (CSymbol, m_childOffset, 66)
static_assert (sizeof (CSymbol) == CSymbol::kLength);
