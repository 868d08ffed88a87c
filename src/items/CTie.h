#pragma once
#include "items/CTieType.h"

class CBuffer;
class CNote;

#pragma pack(push, 2)

// A tie (status 30, 52 bytes) from one head of a note to the head of the same pitch in the
// next note of its stream; one record per tied head. The heads carry tieOut and tieIn. Drawn
// as an arc one staff space (three quarters for short notes) above or below the heads.
class CTie : public CTieType
{
public:
    static constexpr int kLength = 52;

    // A cleared tie record: status 30, 52 bytes.
    CTie();
    explicit CTie (TNoInit t) : CTieType (t) {}

    // Initialises a new tie: start and end at sPos, endBar 1 when bCrossBar, height +-100
    // (+-75 when bSmall) on the chosen side.
    void FillIn (int noteStaff, int headStaff, int clock, int startSlot, int endSlot, int sPos, int voice,
                 bool bCrossBar, bool bAbove, bool bSmall);
    // Appends one tie record per visible head of the note (only selected heads with
    // bSelectedOnly, whose selection is then cleared) to buffer; endClock 0 means the next
    // note lies in the next bar. False when the buffer cannot grow (earlier records stay).
    static bool MakeNoteTies (CNote* note, int endClock, int endSlot, int numVoices, CBuffer& buffer, bool bSelectedOnly);

    // ---- CScoreItem / CBarItem / CTieType
    bool IsAbove() const override { return m_height >= 0; }
    bool CanMove() const override { return false; }
    bool CanDragFree() const override { return false; }
    bool IsInRect (const TItemPlace& at, const TRect& r) override;
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // Start, middle, end.
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    // Height and vertical offsets change sign; the start note's selected ties in own (the
    // tie's track bar; null: none) are re-aligned.
    void Flip (CTrkBar* own);
    void Flip (const TItemPlace& at) override { Flip (at.trkBar); }
    // Clears tieIn at the end head and tieOut at the start head, then marks the record deleted.
    using CBarItem::Delete;
    void Delete (CTrkBar* trkBar) override;
    void SetNoteStart (CRawHead* note, bool on, int part) override;
    void SetNoteEnd (CRawHead* note, bool on, int part) override;
    void CopyLinkedData (const CBarItem* other) override;
    void SyncDirection (const TItemPlace& at) override;
    // Moves the dragged handle (the hit's kind 0 start, 1 middle, 2 end); Option moves all.
    void DragBy (TDragInfo& drag);
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;

    int16_t m_height;          // units, positive = arc above the heads
    int16_t m_childOffsets[5]; // linked part only: start h, start v, end h, end v, height
};

#pragma pack(pop)

KS_PIN_OFFSET (CTie, m_height, 40)
KS_PIN_OFFSET (CTie, m_childOffsets, 42)
static_assert (sizeof (CTie) == CTie::kLength);
