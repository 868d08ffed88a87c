#pragma once
#include "score/CBarItem.h"

class CRawHead;
class CTrkBar;
struct TDragInfo;

#pragma pack(push, 2)

// Base of every item that runs from one point of a staff to another (tie, slur, tuplet,
// glissando, bend family): a 20-byte block after the item header holds the end bar and slot,
// both staff positions and staves, four fine offsets, a line style and a pen width. The item
// lives in the track bar of its start; its end is relative to that bar. Geometry is measured in
// the place it is given (that track bar, its measure and staff). Message thread only.
class CTieType : public CBarItem
{
public:
    static constexpr int kBlockEnd = 40;
    enum : uint16_t { kAbove = 1, kRhythmic = 1 << 8 };
    // Points a shape may fill; the hit test uses the first 8.
    static constexpr int kMaxShapePoints = 1024;

    explicit CTieType (TNoInit t) : CBarItem (t) {}

    // An item of a spanner class whose record holds the block, else null.
    static CTieType* From (CScoreItem* item);
    static const CTieType* From (const CScoreItem* item) { return From (const_cast<CScoreItem*> (item)); }
    static bool IsTieTypeStatus (int status);
    // The end of any item as the layout passes see it: the spanner block of a tie-type record,
    // the item's own slot and no further bar otherwise.
    static int EndSlotOf (const CBarItem* i)
    {
        const CTieType* t = From (i);
        return t != nullptr ? t->m_endSlot : i->m_slot;
    }
    static int EndBarOf (const CBarItem* i)
    {
        const CTieType* t = From (i);
        return t != nullptr ? t->m_endBar : 0;
    }

    // ---- CScoreItem / CBarItem
    bool IsTieType() const override { return true; }
    bool HasEndPoint() const override { return true; }
    int GetHOffset() const override { return m_startHOffset; }
    int GetVOffset() const override { return m_startVOffset; }
    int GetEndHOffset() const override { return m_endHOffset; }
    void SetHOffset (int v) override { m_startHOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_startVOffset = (int16_t) v; }
    void SetEndHOffset (int v) override { m_endHOffset = (int16_t) v; }
    void SetEndVOffset (int v) override { m_endVOffset = (int16_t) v; }
    int GetEndBar() const override { return m_endBar; }
    int GetEndSlot() const override { return m_endSlot; }
    void SetEndBar (int v) override { m_endBar = (int16_t) v; }
    void SetEndSlot (int v) override { m_endSlot = (int16_t) v; }
    void SetEnd (int endBar, int endSlot, int) override
    {
        m_endBar = (int16_t) endBar;
        m_endSlot = (int16_t) endSlot;
    }
    int GetSPos (const TItemPlace& at) const override { return GetScalePos (at, false); }
    int GetEndSPos() const override { return m_endSPos; }
    void SetSPos (int p) override { m_startSPos = (int16_t) p; }
    void SetEndSPos (int p) override { m_endSPos = (int16_t) p; }
    // The header's staff and the start staff together.
    void SetStaff (int s) override;
    int GetStartStaff() const override { return (m_tieFlags >> 2) & 7; }
    int GetEndStaff() const override { return (m_tieFlags >> 5) & 7; }
    void SetStartStaff (int s) override { m_tieFlags = (uint16_t) ((m_tieFlags & ~0x1c) | ((s & 7) << 2)); }
    void SetEndStaff (int s) override { m_tieFlags = (uint16_t) ((m_tieFlags & ~0xe0) | ((s & 7) << 5)); }
    bool IsCrossStaff() const override { return GetStartStaff() != GetStaff() || GetEndStaff() != GetStartStaff(); }
    void SetLineWidth (int w) override { m_penWidth = (uint8_t) w; }
    // Start offsets and the end's vertical offset; the end's horizontal offset stays.
    void MoveBy (int dx, int dy) override;
    // Pitch, positions, end slot, then the optional attributes; see ReadXML for bad values.
    void WriteXML (juce::XmlElement& e) const override;
    // A "pitch" outside 0-127 gives TError 10; staff attributes are masked to 3 bits.
    void ReadXML (const juce::XmlElement& e) override;
    // The body as stored: the header's staff is cleared without touching the block, which is
    // still big-endian until ConvertOld.
    void ReadOldBody (CChunkFile& file) override;
    // The bar-item conversion, then the big-endian block (offsets from the old unit).
    void ConvertOld() override;
    // Note flags of the item's kind: the note where it ends (start) and where it starts (end).
    virtual void SetNoteStart (CRawHead*, bool, int) {}
    virtual void SetNoteEnd (CRawHead*, bool, int) {}
    // Clears the end notes' flags of this kind and marks the record deleted.
    using CBarItem::Delete;
    void Delete (CTrkBar* trkBar) override;

    // ---- drawing and geometry (view pixels)
    // Draws once per system through the per-system pass; the shape through DrawShape.
    void Draw (const TDrawContext& dc) override;
    virtual void DrawItem (const TDrawContext& dc, bool continued);
    TRect GetRect (const TItemPlace& at) override;
    bool IntersectsRect (const TItemPlace& at, const TRect& r) override;
    // Hit kinds: the index of the shape point near pt (3 px at full size, <= 6), the shape
    // measured in `at`.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // Both ends on screen, measured in `at`; an end past the score is taken at its own bar's
    // right edge (in the answer only: the record is clipped when measures are removed).
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // The staff position of the start or end in `at` (a rhythmic item's on the slash line).
    virtual int GetScalePos (const TItemPlace& at, bool bEnd) const;
    virtual void DrawShape (const TDrawContext& dc, TPoint* pts, int n) {}
    // Fills at most kMaxShapePoints points measured in `at`; returns their number (0 without
    // a measure or staff).
    virtual int CalcShape (const TItemPlace& at, TPoint* pts);
    // In score (the item's; a linked part adds its part-only offsets).
    virtual void GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const;
    // Deletes (with bDelete) and answers true when no note of its stream lies between its
    // slot and end slot in the start bar, trkBar.
    virtual bool RemoveIfNoNote (CTrkBar& trkBar, bool bDelete);
    virtual bool IsAbove() const { return (m_tieFlags & kAbove) != 0; }
    virtual void SetAbove (bool b) { m_tieFlags = (uint16_t) (b ? (m_tieFlags | kAbove) : (m_tieFlags & ~kAbove)); }
    virtual bool CanMoveEnd() const { return true; }
    // Steps the offsets (screen-distinct on at's staff) unless the start or end note's head in
    // at's track bar is selected.
    void NudgeBy (const TItemPlace& at, int dx, int dy) override;
    // Clears the deleted mark; in a linked part reports the change. Items that cannot move
    // stop there; the others, dragged whole or by an end (or with Alt), land at the drop
    // through DragTo and take the nearest notes under their ends.
    void EndDrag (TDragInfo& drag) override;

    // ---- fields
    int GetPitch() const { return m_tieFlags >> 9; }
    void SetPitch (int p) { m_tieFlags = (uint16_t) ((m_tieFlags & 0x1ff) | ((p & 127) << 9)); }
    bool IsRhythmic() const { return (m_tieFlags & kRhythmic) != 0; }
    void SetIsRhythmic (bool b) { m_tieFlags = (uint16_t) (b ? (m_tieFlags | kRhythmic) : (m_tieFlags & ~kRhythmic)); }
    int GetStyle() const { return m_style; }
    void SetStyle (int s) { m_style = (uint8_t) s; }
    // Stored positions (no rhythmic substitution).
    int GetStartSPos() const { return m_startSPos; }
    // score is a linked part that is not being built.
    static bool InLinkedPart (CScore* score);
    // A zoom-scaled pixel tolerance of `px` at full size, at most 6.
    static int Tolerance (const TItemPlace& at, int px); // the zoom of at's score

    uint16_t m_tieFlags;     // bit 0 above; 2-4 start staff; 5-7 end staff; 8 rhythmic; 9-15 pitch
    int16_t m_startSPos;     // half spaces from the middle line, up positive
    int16_t m_endSPos;
    int16_t m_endBar;        // bars after the start bar
    int16_t m_endSlot;       // 0-1023 in the end bar
    int16_t m_startHOffset;  // page units
    int16_t m_startVOffset;  // page units, down positive
    int16_t m_endHOffset;
    int16_t m_endVOffset;
    uint8_t m_style;         // 0 solid, 1 dashed, 2 dotted
    uint8_t m_penWidth;
};

#pragma pack(pop)

KS_PIN_OFFSET (CTieType, m_tieFlags, 20)
KS_PIN_OFFSET (CTieType, m_startSPos, 22)
KS_PIN_OFFSET (CTieType, m_endSPos, 24)
KS_PIN_OFFSET (CTieType, m_endBar, 26)
KS_PIN_OFFSET (CTieType, m_endSlot, 28)
KS_PIN_OFFSET (CTieType, m_startHOffset, 30)
KS_PIN_OFFSET (CTieType, m_endVOffset, 36)
KS_PIN_OFFSET (CTieType, m_style, 38)
KS_PIN_OFFSET (CTieType, m_penWidth, 39)
static_assert (sizeof (CTieType) == CTieType::kBlockEnd);
