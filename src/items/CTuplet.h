#pragma once
#include "items/CTieType.h"

class CBarItem;

// Placement of a new tuplet, and the tuplet dialog's choices (every multi-byte value 32-bit).
struct TTupletInfo
{
    uint8_t changePlayback; // change the notes' played durations
    uint8_t showSecond;     // show both numbers of the ratio
    uint8_t stemUp;         // stem of the first item (1 for a first rest)
    uint8_t unitIndex;      // note-value index of the average item
    int32_t height;         // hook length, units; negative = below
    int32_t style;          // 0 number, 1 slur, 2 slur broken by the number, 3 bracket, 4 broken bracket
    int32_t tupletTop;      // notes played
    int32_t tupletBot;      // in the time of
    int32_t spare;
    int32_t voice, clock, slot;
    int32_t startSPos;
    int32_t startStaff;
    int32_t endSlot;
    int32_t endSPos;
    int32_t endStaff;
};

// The default tuplet: 3:2, broken bracket, hooks 100 units above.
extern TTupletInfo gTupletInfo;

// Fills the placement fields of info from items (notes and rests of one stream, null entries
// skipped) and stamps the ratio into them. No item present: the placement is left unset and
// unitIndex 0. The notes stand on staff (null: none) of a track of trackType (CTrack::m_trackType).
void FillTupletInfo (const CStaff* staff, int trackType, CTrkBar* trkBar, CBarItem** items, int count, TTupletInfo& info);

#pragma pack(push, 2)

// A tuplet bracket, slur or number (status 31, 64 bytes) over the notes and rests of one
// stream between its slot and end slot; the notes carry hasTuplet and the ratio.
class CTuplet : public CTieType
{
public:
    static constexpr int kLength = 64;
    enum : uint8_t // m_tupletFlags
    {
        kHasBracket = 1,
        kHasSlur = 2,
        kBreakIt = 4,
        kShowSecond = 8,
        kManualFlip = 16,
        kForceBracket = 32,
        kAlwaysAbove = 64,
        kAlwaysBelow = 128
    };

    CTuplet();
    explicit CTuplet (TNoInit t) : CTieType (t) {}

    // The ratio of any tuplet record (0 for a record too short to hold it).
    static int RatioTop (const CBarItem* i);
    static int RatioBot (const CBarItem* i);
    // A tuplet still open when `next` starts that began before it and ends before it does has
    // ended, or crosses it: it holds none of next's notes.
    static bool EndsBefore (const CBarItem* open, const CBarItem* next)
    {
        return open->GetSlot() < next->GetSlot() && EndSlotOf (open) < EndSlotOf (next);
    }

    void FillIn (const TTupletInfo& info);
    // mode -1 keep the side, 0 the majority of stems, 1 the other side, 2 above, 3 below.
    // Marks itself deleted when no note or rest lies in its range. Works in the records it is
    // handed: at.trkBar holds the tuplet, at.artist measures the notes' marks, at.engraver gives
    // the settings; nothing without a track bar or settings.
    void FitToNotes (const TItemPlace& at, int mode);

    // ---- CScoreItem / CBarItem / CTieType
    bool IsAbove() const override { return m_height >= 0; }
    bool CanMove() const override { return false; }
    bool CanDragFree() const override { return false; }
    bool IsEditable() const override { return true; }
    void GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const override;
    void ClearRepel() override { m_repelH = m_repelV = 0; }
    void Repel (int dx, int dy) override
    {
        m_repelH = (int16_t) (m_repelH + dx);
        m_repelV = (int16_t) (m_repelV + dy);
    }
    // Hook at the start, two corners, hook at the end, the number's position.
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    TRect GetRect (const TItemPlace& at) override;
    // -1 keeps the side; else above when the height is below 1, otherwise below.
    void Flip (const TItemPlace& at, int arg);
    void Flip (const TItemPlace& at) override { Flip (at, 0); }
    // Hit kinds: 0 start hook, 1 start corner, 2 end corner, 3 end hook, 4 number, -32767 line.
    void DragBy (TDragInfo& drag);
    // The notes and rests in range lose hasTuplet and the ratio; their beams are marked for
    // rebuilding; then the record is marked deleted.
    using CBarItem::Delete;
    void Delete (CTrkBar* trkBar) override;
    void CopyLinkedData (const CBarItem* other) override;
    void SyncDirection (const TItemPlace& at) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;

    bool Has (uint8_t bit) const { return (m_tupletFlags & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_tupletFlags = (uint8_t) (b ? (m_tupletFlags | bit) : (m_tupletFlags & ~bit)); }
    // The number's text in music-font digits ("10:8" with showSecond).
    juce::String GetNumberText() const;

    uint8_t m_tupletFlags;
    uint8_t m_spare;
    int16_t m_height;        // hook length, units; >= 0 above
    uint8_t m_tupletTop;
    uint8_t m_tupletBot;
    int16_t m_numberHOffset; // units
    int16_t m_numberVOffset;
    int16_t m_repelH, m_repelV; // the track bar's repel pass, not stored
    int16_t m_childOffsets[5];  // linked part only: start h, start v, end h, end v, height
};

#pragma pack(pop)

KS_PIN_OFFSET (CTuplet, m_tupletFlags, 40)
KS_PIN_OFFSET (CTuplet, m_height, 42)
KS_PIN_OFFSET (CTuplet, m_tupletTop, 44)
KS_PIN_OFFSET (CTuplet, m_tupletBot, 45)
KS_PIN_OFFSET (CTuplet, m_repelH, 50)
KS_PIN_OFFSET (CTuplet, m_childOffsets, 54)
static_assert (sizeof (CTuplet) == CTuplet::kLength);
