#pragma once
#include <juce_core/juce_core.h>
#include "app/CBuffer.h"
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "items/TExprPlayback.h"
#include "score/CBarItem.h"
#include "score/TEnclosure.h"

class CArtist;
class CBar;
class CPage;
class CStaff;
class CTrack;
struct TExpressionDef;
struct TFontStorage;
struct TPlayback;

#pragma pack(push, 2)

// A text marking in a track bar ("cresc.", "rit.", "pizz.") with an optional continuation
// line and a playback meaning: a tempo change (type 1, immediate or gradual), a note
// alteration and MIDI messages (type 2), or none (type 0). Status 37, 84 fixed bytes, then
// the text (at most 256 bytes with its terminator) when hasText. Message thread.
class CExpression : public CBarItem
{
public:
    static constexpr int kFixedLength = 84;
    static constexpr int kMaxText = 256;
    enum : uint16_t
    {
        kShowEnclosure = 1 << 0, kPlayAllVoices = 1 << 1, kBarLevel = 1 << 2, kHasText = 1 << 3,
        kAllTracks = 1 << 8, kPrintText = 1 << 9
    };

    // Status 37, length 84, everything cleared.
    CExpression();
    explicit CExpression (TNoInit t) : CBarItem (t) {}

    // Where words entered over (under) the staff start: a space over its top line (under its
    // bottom line), in hundredths of a space from the middle line.
    static constexpr int EnteredVOffset (bool above) { return above ? -300 : 400; }
    // Defaults on a fresh record: the type and playback, printed, no line or enclosure
    // (thickness 16), the default text font at 9 pt, vOffset -300, endSlot = the slot.
    void Init (int type, const TExprPlayback& playback);
    // From a library entry: with a name the record length becomes 84 + its text area and the
    // caller has made room for it.
    void CopyFromLibrary (const TExpressionDef& def);
    void CopyToLibrary (TExpressionDef* out) const;
    uint8_t* GetTextPtr() { return Bytes() + kFixedLength; }
    const uint8_t* GetTextPtr() const { return Bytes() + kFixedLength; }
    // The text when hasText, else empty.
    juce::String GetText() const;
    // With hasText: copies at most 255 bytes (whole characters) and the terminator; the
    // caller has made room, the length is not changed.
    void SetText (const juce::String& s);
    // Text area of a text of `utf8Bytes` bytes: bytes + 1 rounded up to even.
    static int TextArea (int utf8Bytes) { return (std::min (utf8Bytes, kMaxText - 1) + 2) & ~1; }

    bool Has (uint16_t bit) const { return (m_flags2 & bit) != 0; }
    void Set (uint16_t bit, bool b) { m_flags2 = (uint16_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    int GetType() const { return (m_flags2 >> 4) & 15; }
    int GetLineType() const { return (m_flags2 >> 10) & 7; }
    void SetLineType (int v) { m_flags2 = (uint16_t) ((m_flags2 & ~0x1c00) | ((v & 7) << 10)); }
    int GetEndCap() const { return (m_flags2 >> 13) & 7; }
    void SetEndCap (int v) { m_flags2 = (uint16_t) ((m_flags2 & ~0xe000) | ((v & 7) << 13)); }
    bool IsOpaque() const { return (m_flags3 & 1) != 0; }
    void SetOpaque (bool b) { m_flags3 = (uint8_t) ((m_flags3 & ~1) | (b ? 1 : 0)); }

    // Type-1 expressions: the tempo points of an immediate or gradual change (one per 120
    // clocks, only where the tempo changes) into the score's tempo map; `bar` holds the item.
    // false when the map cannot grow.
    bool AddTempoPoints (CBuffer* map, CBar* bar, int beatIndex, bool bDotted) const;
    // Takes channel, program, controller, key switch and note alteration from the track's
    // expression named like the text (case and a trailing point ignored).
    void UpdateChannel (const CTrack& track);
    // A positive channel number becomes the track's channel for that voice.
    void RemapChannels (const CTrack& track) override;
    bool GetPlayback (TPlayback* out) const;
    // Old files: the font through the file's font table, shrunk to 70 % before version 1280.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);
    // Linked parts: keep the main offsets; the alteration's values 0-2 (when given) replace h, v, end h.
    void ApplyPartAlter (const CItemAltered* alt) override;
    void UpdateLinkedItem (const TItemPlace& at) override;

    // ---- drawing (CExpressionDraw.cpp)
    // Start and end of the text and line (view pixels) in at; the end is never left of the
    // text's end. false without at's artist, measure and staff, or without a score.
    bool FindEndPoints (const TItemPlace& at, TPoint& start, TPoint& end);
    // The same in `bar` on `staff` of `page`, the text measured by `artist`; false without a score.
    bool FindEndPoints (TPoint& start, TPoint& end, CArtist& artist, const CPage* page, CBar& bar, const CStaff& staff);
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override
    {
        if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr
            || ! FindEndPoints (start, end, *at.artist, at.page, *at.bar, *at.staff))
            start = end = {};
    }
    void Draw (const TDrawContext& dc) override;

    // ---- dragging (CExpressionDrag.cpp). The moves collect in gExprDragStart/gExprDragEnd
    // (page units) until the drop; a line of type 0 shows dotted while dragged.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    // In a linked part the moves go to the offsets; in the main score the record is dropped
    // where its start and end now lie.
    void EndDrag (TDragInfo& drag) override;
    // Dropped on another track, the record takes that track's playback of its name.
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;
    TRect GetRect (const TItemPlace& at) override;
    // The text hits the whole item (kind -32767), the line's end kind 100.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;

    int CalcLength() const override;
    int GetSubType() const override { return GetType(); }
    void SetSubType (int v) override { m_flags2 = (uint16_t) ((m_flags2 & ~0xf0) | ((v & 15) << 4)); }
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    int GetEndBar() const override { return m_endBar; }
    int GetEndSlot() const override { return m_endSlot; }
    int GetEndHOffset() const override { return m_endHOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    void SetEndBar (int v) override { m_endBar = (int16_t) v; }
    void SetEndSlot (int v) override { m_endSlot = (int16_t) v; }
    void SetEndHOffset (int v) override { m_endHOffset = (int16_t) v; }
    void SetEnd (int endBar, int endSlot, int) override { m_endBar = (int16_t) endBar; m_endSlot = (int16_t) endSlot; }
    bool IsEditable() const override { return true; }
    bool HasEndPoint() const override { return true; }
    void SetAllVoices() override { Set (kPlayAllVoices, true); }
    bool IsAllVoices() const override { return Has (kPlayAllVoices); }
    int GetCtrlNum() const override { return GetType() == 2 ? m_playback.ctrlNum : -1; }
    int GetCtrlValue() const override { return GetType() == 2 ? m_playback.ctrlValue : -1; }
    void SetCtrlNum (int v) override;
    void SetCtrlValue (int v) override;
    void ClearRepel() override { m_repelHOffset = m_repelVOffset = 0; }
    void Repel (int dx, int dy) override;
    bool IsOnTrackStaff() const override { return ! (GetType() == 1 && Has (kBarLevel)); }
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    // Older binary files: big-endian fields, flag bytes in the old bit order, four playback
    // bytes at 36 and the text at 46 (moved to 84; the record grows, the reader gives room).
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;

    int16_t m_hOffset;     // page units
    int16_t m_vOffset;     // 1/100 space below the middle line
    int16_t m_endBar;      // measures from its own to the line's end
    int16_t m_endSlot;     // 0-1024
    int16_t m_endHOffset;  // page units
    int16_t m_endVOffset;  // 1/100 space, from the text's line
    uint16_t m_flags2;     // k* bits; bits 4-7 type; 10-12 lineType; 13-15 endCap
    uint8_t m_flags3;      // bit 0 opaque
    int8_t m_unisonType;   // 0 none, 1 unison/tutti, 2 solo, 3-6 a1-a4
    int16_t m_repelHOffset;
    int16_t m_repelVOffset;
    TFontInfo m_font;
    uint16_t m_startTempo; // beats per minute x 100
    uint16_t m_endTempo;
    TExprPlayback m_playback;
    TEnclosure m_enclosure;
    int16_t m_mainHOffset;
    int16_t m_mainVOffset;
    int16_t m_mainEndHOffset;
};

#pragma pack(pop)

KS_PIN_OFFSET (CExpression, m_hOffset, 20)
KS_PIN_OFFSET (CExpression, m_flags2, 32)
KS_PIN_OFFSET (CExpression, m_unisonType, 35)
KS_PIN_OFFSET (CExpression, m_font, 40)
KS_PIN_OFFSET (CExpression, m_startTempo, 46)
KS_PIN_OFFSET (CExpression, m_playback, 50)
KS_PIN_OFFSET (CExpression, m_enclosure, 66)
KS_PIN_OFFSET (CExpression, m_mainEndHOffset, 82)
static_assert (sizeof (CExpression) == CExpression::kFixedLength);

// The expression being dragged and its start's and end's horizontal moves so far.
extern const CExpression* gDraggedExpression;
extern int gExprDragStart;
extern int gExprDragEnd;

// Sets an expression item's playback from the track's expression of the same name: channel,
// else program, and the key switch (type 2); unchanged when the track has none.
void ApplyTrackExpression (CExpression& item, const CTrack& track);
