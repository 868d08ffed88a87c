#pragma once
#include "items/CTieType.h"
#include "score/TPlayback.h"
#include "score/TPlayEvent.h"

class CNote;

#pragma pack(push, 2)

// A slur (status 27, 106 bytes): a cubic curve from its start note to its end note, with two
// control points kept relative to the start (x in 1/1024 of the span, y in units) and a
// playback definition for the notes under it. The start note carries "endSlur", the end note
// "startSlur". Its fitting works in the records it is handed: at.trkBar is the track bar that
// holds the slur, at.artist measures the notes and at.engraver gives the settings.
class CSlur : public CTieType
{
public:
    static constexpr int kLength = 106;

    CSlur();
    explicit CSlur (TNoInit t) : CTieType (t) {}

    // Places the slur from its notes (both must be notes): side kept, heights and control x
    // from the span and the slurs sharing its ends; unless bForce only when the curve meets
    // a note between. With bAvoid the curve is then pushed off the notes it meets. Nothing
    // without a track bar.
    void FitToNotes (const TItemPlace& at, bool bForce, bool bAvoid);
    // Test mode (bAdjust false): whether the curve meets a note between start and end; the
    // offsets are left as they were. Adjust mode: pushes the curve away from those notes.
    // A null note means the slur's own start or end note.
    bool AvoidNotes (const TItemPlace& at, bool bAdjust, CNote* start, CNote* end);
    // Removes from the stored offsets the stem and head corrections CalcShape adds (documents
    // of version 1295 and older stored them in the offsets).
    void FixEndOffsets (const TItemPlace& at, int version);
    // Unless bNoFlip the side changes; then FitToNotes (at, true, true).
    void Flip (const TItemPlace& at, bool bNoFlip);
    void Flip (const TItemPlace& at) override { Flip (at, false); }

    // ---- CScoreItem / CBarItem / CTieType
    bool IsEditable() const override { return true; }
    bool CanDragFree() const override { return true; }
    // Start, two control points, end; no shape without the place's settings.
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    // Kinds: 0 start, 100 end, 1 and 2 control points, 4 the curve.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    TRect GetRect (const TItemPlace& at) override;
    bool IsInRect (const TItemPlace& at, const TRect& r) override { return MeetsRect (at, r, nullptr); }
    // The curve flattened into 20 segments meets r; *pSegment gets the first such segment.
    bool MeetsRect (const TItemPlace& at, const TRect& r, int* pSegment);
    void DragBy (TDragInfo& drag);
    void SetNoteStart (CRawHead* note, bool on, int) override;
    void SetNoteEnd (CRawHead* note, bool on, int) override;
    void CopyLinkedData (const CBarItem* other) override;
    void SyncDirection (const TItemPlace& at) override;
    int GetOffsetClock() const override { return m_playback.offsetClock0; }
    // From the slur's clock (plus ev's startClock as a base) to its end note, counted from the
    // slur's bar; returns 2.
    int GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev) override;
    void SetOffsetClock (int v) override { m_playback.offsetClock0 = (int8_t) v; }
    int GetEndOffsetClock() const override { return m_playback.offsetClock1; }
    void SetEndOffsetClock (int v) override { m_playback.offsetClock1 = (int8_t) v; }
    int GetVelocity() const override;
    // Playback controller number i (0 or 1), -1 for none.
    int GetCtrlNum (int i) const;
    void GetPlayback (TPlayback& out) const { out = m_playback; }
    void CopyPlayback (const TPlayback& in) { m_playback = in; }
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;
    // Older records: the spanner block, control values from the old unit, a playback record
    // for version 1023 and older; notePct 80 or less becomes 100.
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;

    bool PartFlipped() const { return m_childOffsets[8] != 0; }

    int16_t m_ctrlX0, m_ctrlX1; // 1/1024 of the span
    int16_t m_ctrlY0, m_ctrlY1; // units from the start point, negative = up
    int16_t m_oldOffsetClock;   // older files only
    int16_t m_notePct;          // percentage of each note played
    int16_t m_repelVOffsets[2]; // units, set by AvoidNotes
    TPlayback m_playback;
    int16_t m_childOffsets[9];  // linked part only: start h, v, end h, v, ctrlX0, ctrlX1, ctrlY0, ctrlY1, flip
};

#pragma pack(pop)

KS_PIN_OFFSET (CSlur, m_ctrlX0, 40)
KS_PIN_OFFSET (CSlur, m_ctrlY0, 44)
KS_PIN_OFFSET (CSlur, m_notePct, 50)
KS_PIN_OFFSET (CSlur, m_repelVOffsets, 52)
KS_PIN_OFFSET (CSlur, m_playback, 56)
KS_PIN_OFFSET (CSlur, m_childOffsets, 88)
static_assert (sizeof (CSlur) == CSlur::kLength);
