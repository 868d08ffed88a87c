#pragma once
#include "score/CBarItem.h"

class CArtist;
class CBar;
class CStaff;
class CTrkBar;
struct TDragInfo;

#pragma pack(push, 2)

// One beam line of a beam record: the primary line (segment 0), a secondary line, a
// fractional stub or a tremolo stroke. 16 bytes; slots are in the bar startBar / endBar bars
// after the beam's own, offsets in page units (vertical: positive = down).
struct TBeamSegment
{
    enum : uint8_t
    {
        kFractional = 1,
        kFractionalLeft = 2,
        kLeftUp = 4,  // stem up at the left end (the line above the notes)
        kRightUp = 8,
        kFlipSide = 16 // on the other side of the primary line (stems change direction)
    };

    bool Has (uint8_t bit) const { return (flags & bit) != 0; }
    void Set (uint8_t bit, bool b) { flags = (uint8_t) (b ? (flags | bit) : (flags & ~bit)); }
    int GetLevel() const { return flags >> 5; }
    void SetLevel (int level) { flags = (uint8_t) ((flags & 0x1f) | ((level & 7) << 5)); }

    uint8_t flags;   // k* bits; bits 5-7 level (1 primary, 2 16ths ...)
    uint8_t tuplet;  // number drawn at the middle of the segment; 0 none
    uint8_t startBar;
    uint8_t endBar;
    int16_t startSlot;
    int16_t endSlot; // 1024 = right edge of the bar
    int16_t startHOffset;
    int16_t endHOffset;
    int16_t startVOffset;
    int16_t endVOffset;
};

#pragma pack(pop)

static_assert (sizeof (TBeamSegment) == 16);

// The primary line of a beam on the page, view pixels.
struct TBeamLine
{
    int x1, y1, x2, y2;
};

#pragma pack(push, 2)

// The beam joining the notes and rests of one staff-and-voice stream (status 16). Lies in the
// track bar of its first note and may run into later bars and across the staves of its track.
// The notes carry only hasBeam / hasCrossBeam; membership is positional (Contains). Record:
// 34 fixed bytes, then numSegments segment records. Message thread; operations that walk notes
// are handed the beam's own track bar.
class CBeam : public CBarItem
{
public:
    static constexpr int kFixedLength = 34;
    // Segments a record can hold: numSegments is one byte, and a rebuild works in 4096 bytes.
    static constexpr int kMaxSegments = 253;

    enum : uint16_t // m_beamFlags
    {
        kBeatBound = 1 << 0,
        kIsGrace = 1 << 1,
        kIsTremolo = 1 << 2,
        kNoStems = 1 << 3,
        kBroken = 1 << 4,
        kNeedsPlacement = 1 << 5, // not stored
        kLeftFeathered = 1 << 6,
        kRightFeathered = 1 << 7,
        kHideTuplet = 1 << 14,
        kConnectedToTremolos = 1 << 15
    };
    enum : uint8_t { kFixedGrace = 1, kIsTablature = 2 }; // m_flags2

    // A cleared beam with one zeroed segment: status 16, 50 bytes.
    CBeam();
    explicit CBeam (TNoInit t) : CBarItem (t) {}

    // ---- CScoreItem / CBarItem
    void Edit (const THitInfo& hit) override {}
    int CalcLength() const override { return kFixedLength + 16 * m_numSegments; }
    int GetSlot() const override;
    int GetNumParts() const override { return m_numSegments; }
    int GetVOffset() const override;
    int GetEndBar() const override;
    int GetEndSlot() const override;
    void SetEndSlot (int v) override;
    bool CanDragFree() const override { return false; }
    bool CanMove() const override { return false; }
    // Flags, firstSecondary, positions, staves, then a "Parts" child with one "Part" a segment.
    void WriteXML (juce::XmlElement& e) const override;
    // More than 253 "Part" children, or a segment level above 7, give TError 10; without
    // segments the beam reads as deleted. The record is sized from the children, not "length".
    void ReadXML (const juce::XmlElement& e) override;
    // Old Mac bit order of the two flag bytes.
    void ConvertOld() override;
    // Older record layouts; a record too short for its segments gives TError 10.
    void ConvertOld2 (int version, CScore* score) override;
    // Unbeams the notes; outside an edit their stems turn as their voice sets, in lc only when
    // lc does not keep stems.
    void Delete (CTrkBar* trkBar) override;
    void Delete (const TLayoutContext& lc, CTrkBar* trkBar) override;
    // The notes' part of the deletes: they lose the beam and, unless keepStems, turn their stems.
    void Unbeam (CTrkBar* own, bool keepStems);
    int GetStartStaff() const override { return (m_beamFlags >> 8) & 7; }
    int GetEndStaff() const override { return (m_beamFlags >> 11) & 7; }
    void SetStartStaff (int s) override;
    void SetEndStaff (int s) override;
    bool HasEndPoint() const override { return true; }
    int GetEndSPos() const override { return m_endSPos; }
    void SetEndSPos (int p) override { m_endSPos = (int8_t) p; }
    int GetSPos (const TItemPlace&) const override { return m_startSPos; }
    void SetSPos (int p) override { m_startSPos = (int8_t) p; }
    void SetSlot (int s) override;
    void SetEnd (int endBar, int endSlot, int) override;
    bool IsCrossStaff() const override { return GetStartStaff() != 0 || GetEndStaff() != 0; }
    bool IsGrace() const override { return Has (kIsGrace); }
    void ChangeSlot (CTrkBar*, int v) override { SetSlot (v); }
    // The bar-item start, and the one segment a 50-byte record holds, starting at slot.
    void IBarItem (int voice, int clock, int slot) override;

    // ---- drawing, hit testing and drag (CBeamDraw.cpp; measured in the context or place
    // handed in, the beam's track bar). Drawing changes nothing in the score.
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    bool IsInRect (const TItemPlace& at, const TRect& r) override;
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override { return HitTest (at, pt, hit); }
    // Hit kinds: 0 start handle, 100 end handle, 1 the beam body.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);
    // The primary line's end points, measured with at's artist on its measure and staff (null:
    // an empty line); stems kept outside the staff follow at's track bar's track. An end bar
    // past the score is taken at its own bar's right edge (in the answer only).
    TBeamLine CalcEnds (const TItemPlace& at);
    // Moves the dragged end (the hit's kind) or the whole beam; Alt on an end of a beam of two
    // or more lines toggles that end's feathering once a drag; tremolo strokes move sideways.
    void DragBy (TDragInfo& drag);
    // Stores the dragged line back as staff positions and offsets.
    void EndDrag (TDragInfo& drag);

    // ---- beam operations
    // Arrow-key nudge: tremolo strokes horizontally (distinct slots of at's measure), segment
    // 0's offsets vertically (screen-distinct steps on at's staff).
    void NudgeBy (const TItemPlace& at, int dx, int dy) override;
    // Transposing only asks for a rebuild.
    void TransposeBy (int, int, bool) { SetRepairMark (true); }
    void TransposeSteps (int, int, int, int) { SetRepairMark (true); }
    // Initialises a beam just built in a buffer at an insertion point.
    void IBarItemAt (const struct TInsertRecord& rec);
    TBeamSegment* GetSegment (int i) { return (TBeamSegment*) (Bytes() + kFixedLength + 16 * i); }
    const TBeamSegment* GetSegment (int i) const { return const_cast<CBeam*> (this)->GetSegment (i); }
    bool IsFixedGrace() const { return (m_flags2 & kFixedGrace) != 0; }
    void SetFixedGrace (bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | kFixedGrace) : (m_flags2 & ~kFixedGrace)); }
    // Whether a note or rest of the track bar `itemBar` belongs to this beam, which starts in
    // `beamBar` (either null: the other holds both).
    bool Contains (const CBarItem* item, const CTrkBar* beamBar, const CTrkBar* itemBar) const;
    bool Has (uint16_t bit) const { return (m_beamFlags & bit) != 0; }
    void SetBeamFlag (uint16_t bit, bool b) { m_beamFlags = (uint16_t) (b ? (m_beamFlags | bit) : (m_beamFlags & ~bit)); }
    bool IsLeftUp() const { return GetSegment (0)->Has (TBeamSegment::kLeftUp); }
    bool IsRightUp() const { return GetSegment (0)->Has (TBeamSegment::kRightUp); }

    uint16_t m_beamFlags;     // k* bits; bits 8-10 start staff, 11-13 end staff
    uint8_t m_numSegments;
    uint8_t m_firstSecondary; // notes per secondary sub-group (1 none); tremolo: first free stroke
    int8_t m_startSPos;       // half spaces from the middle line of the start staff
    int8_t m_endSPos;
    int8_t m_tremoloNotes;    // strokes of a two-note tremolo
    uint8_t m_flags2;         // kFixedGrace, kIsTablature
    uint8_t m_reserved[6];
    TBeamSegment m_firstSegment;
};

#pragma pack(pop)

KS_PIN_OFFSET (CBeam, m_beamFlags, 20)
KS_PIN_OFFSET (CBeam, m_numSegments, 22)
KS_PIN_OFFSET (CBeam, m_firstSecondary, 23)
KS_PIN_OFFSET (CBeam, m_startSPos, 24)
KS_PIN_OFFSET (CBeam, m_endSPos, 25)
KS_PIN_OFFSET (CBeam, m_tremoloNotes, 26)
KS_PIN_OFFSET (CBeam, m_flags2, 27)
KS_PIN_OFFSET (CBeam, m_firstSegment, 34)
static_assert (sizeof (CBeam) == 50);
