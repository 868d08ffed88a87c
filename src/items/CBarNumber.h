#pragma once
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "score/CBarItem.h"
#include "score/TEnclosure.h"

class CArtist;
class CBar;
class CScore;
struct TFontStorage;

#pragma pack(push, 2)

// How measures are numbered from its measure on (status 10, 56 bytes, in the measure's
// bar-level list): where numbers appear, numbers or letters, prefixes, offset, staves and
// enclosure. Later measures without their own item refer to it through their
// TMeasureNumber. Message thread.
class CBarNumber : public CBarItem
{
public:
    static constexpr int kLength = 56;
    enum : uint8_t { kShowEnclosure = 1, kUseChar = 2, kDoubleUp = 4 };

    // Cleared record with the defaults: on each system, doubled letters, centred, vOffset -300,
    // letters from "A", interval 1, in `font` (the bar-number font of the new-score defaults of
    // the score it goes into), on the top staff.
    explicit CBarNumber (const TFontInfo& font = {});
    explicit CBarNumber (TNoInit t) : CBarItem (t) {}
    void SetDefaults (const TFontInfo& font);

    bool Has (uint8_t bit) const { return (m_flags2 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    int GetJustification() const { return (m_flags2 >> 3) & 3; }
    void SetJustification (int v) { m_flags2 = (uint8_t) ((m_flags2 & ~0x18) | ((v & 3) << 3)); }
    int GetPosition() const { return (m_flags2 >> 5) & 3; }
    void SetPosition (int v) { m_flags2 = (uint8_t) ((m_flags2 & ~0x60) | ((v & 3) << 5)); }

    // The measure-number item that rules `bar`: its own, or (unless bOwnOnly) the one its
    // m_measureNumber.bar names; a reference to a measure without one is reset to -1.
    static CBarNumber* GetRulingItem (CBar* bar, bool bOwnOnly);
    // The measure's index plus the "numberOffset" of the item that rules it.
    static int GetDisplayNumber (CBar* bar);
    // The number the page prints for `bar` (counted as drawn, from 1, with its item's offset);
    // a pickup, which prints none, takes the number before the measure after it (0 at the
    // start). What the user reads and types wherever a measure is named by its number.
    static int GetPrintedNumber (CBar* bar);
    // The printed number of measure `index` of `score` (clamped into it); index + 1 without a
    // score or measures.
    static int GetPrintedNumber (CScore* score, int index);
    // The measure of `score` printed `number`: the first counted one of that number, else a
    // pickup of it; a number before the first or past the last gives the first or last measure;
    // number - 1 without a score or measures.
    static int FindPrintedBar (CScore* score, int number);
    // false only for a pickup measure that does not end with a repeat, whatever the item's
    // type.
    static bool IsShownAt (const CBar* bar, const CBarNumber* item);
    // Whether the type's rule shows a number `distance` measures after the item's measure
    // (0 = the item's own measure); firstOfSystem/firstSystemOfPage describe that measure.
    bool ShowsAt (int distance, bool firstOfSystem, bool firstSystemOfPage) const;
    // The letters for a measure `distance` measures after the item's own (useChar).
    juce::String GetLetters (int distance) const;
    // The text of a measure: prefixes, then letters or number (its computed number + offset + 1).
    juce::String GetNumberText (int distance, int computedNumber) const;
    // ---- drawing (CBarNumberDraw.cpp)
    // Draws the number of `bar` (ruled by this item) on the chosen staves of its system when
    // the type's rule shows one there, into dc's artist (an enclosure in dc's staff's scale). Read-only.
    void DrawAt (const TDrawContext& dc, CBar* bar);
    // The number's rectangle on staff (track) `staffIndex` of bar's system, view pixels;
    // `text`, measured by `artist`, gives the width.
    TRect GetNumberRect (CArtist& artist, CBar* bar, int staffIndex, const juce::String& text);
    // Whether staff `staffIndex` of bar's system carries the number.
    bool IsNumberStaff (CBar* bar, int staffIndex) const;
    // Old files: the font through the file's font table, then shrunk to 70 %.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);
    // The number of `bar` hit at pt (view pixels): false for a hidden own item, no ruling
    // item, or a measure the type shows no number in. The hit staff goes to info.kind.
    static bool HitTestAt (const TItemPlace& at, CBar* bar, TPoint pt, THitInfo& info);
    // The number of at's measure on its staves.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // Drag of the number of `bar` hit on staff `hitStaff`: on the item's own staff the
    // measure's number offsets move (with `allMeasures` copied to every measure; otherwise
    // the vertical offset stays within -1200..1200); on another staff that staff's number
    // offset moves and jumps to the other side of the staff instead of entering it.
    void DragBy (CBar* bar, int hitStaff, int dx, int dy, bool allMeasures);
    // A drag of the number that the measure's hit test found: its measure and staff are kept
    // for the drag; the command key copies the offsets to every measure.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;

    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (uint8_t) v; }
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    void SetLineWidth (int v) override { m_enclosure.enclThickness = (int16_t) v; }
    int GetColor() const override { return m_color; }
    void SetColor (int c) override { m_color = (uint8_t) c; }
    bool CanDragFree() const override { return false; }
    void ConvertOld() override;
    // Older files: the fields one by one (big-endian), interval at least 1.
    void ReadOldBody (CChunkFile& file) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    // Linked parts: the enclosure's last two bounds and the number offsets of `bar` from the
    // alteration's values 0-3; a null alteration changes nothing.
    using CScoreItem::ApplyPartAlter;
    void ApplyPartAlter (const CItemAltered* alt, CBar& bar);

    uint8_t m_flags2;      // k* bits; bits 3-4 justification; bits 5-6 position (0 left, 1 centre, 2-3 right)
    uint8_t m_track;       // track whose staff carries the item's own placement
    uint8_t m_type;        // 0 each page, 1 each system, 2 every interval-th, 3 none, 4+ every measure
    uint8_t m_startChar;   // letter of the item's own measure
    int16_t m_hOffset;     // page units
    int16_t m_vOffset;     // 1/100 space below the middle line
    int16_t m_numberOffset; // added to every measure number
    int16_t m_textWidth;   // screen width of the last drawn number (drawing state)
    int16_t m_interval;    // at least 1
    int8_t m_prefix0;
    int8_t m_prefix1;
    TFontInfo m_font;
    TEnclosure m_enclosure;
    uint8_t m_onTop;
    uint8_t m_onBottom;
};

#pragma pack(pop)

KS_PIN_OFFSET (CBarNumber, m_flags2, 20)
KS_PIN_OFFSET (CBarNumber, m_hOffset, 24)
KS_PIN_OFFSET (CBarNumber, m_numberOffset, 28)
KS_PIN_OFFSET (CBarNumber, m_interval, 32)
KS_PIN_OFFSET (CBarNumber, m_font, 36)
KS_PIN_OFFSET (CBarNumber, m_enclosure, 42)
KS_PIN_OFFSET (CBarNumber, m_onTop, 54)
static_assert (sizeof (CBarNumber) == CBarNumber::kLength);
