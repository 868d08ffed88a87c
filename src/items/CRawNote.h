#pragma once
#include "items/CRawHead.h"
#include "items/CHead.h"

struct TInsertRecord;
struct TRecordChain;
struct TEngraverSettings;
class CTrack;
class CStaff;

#pragma pack(push, 2)

// A note or chord as played (status 112) and the base of the notated note: the rhythmic
// record, stem, shape and link bytes, the heads (16 bytes each) and the marks. Length
// 28 + 16 x heads + the marks. Message thread.
class CRawNote : public CRawHead
{
public:
    explicit CRawNote (TNoInit t) : CRawHead (t) {}

    enum : uint8_t // m_shapeByte
    {
        kHideSlash = 1,
        kHideStem = 2,
        kShiftRight = 4,
        kStemExtraMask = 0x38,
        kWasRecorded = 0x40,
        kIsTablature = 0x80
    };
    enum : uint8_t { kStartSlur = 1, kEndSlur = 2, kStartBend = 4, kEndBend = 8 }; // m_linkByte
    static constexpr int kMaxHeads = 255;
    static constexpr int kFixedLength = 28;

    // ---- CScoreItem / CBarItem
    void SelectPart (int part) override;
    void DeSelectPart (int part) override;
    int CalcLength() const override { return kFixedLength + 16 * m_numParts + GetMarksLength(); }
    bool HasSelection() const override;
    int GetNumParts() const override { return m_numParts; }
    void WriteXML (juce::XmlElement& e) const override;
    // More than 255 heads give TError 10; a note without heads reads as deleted.
    void ReadXML (const juce::XmlElement& e) override;
    void ConvertOld() override;
    int GetPartClock (int part) const override;
    int GetPartEndClock (int part) const override;
    // Staff position of the note on `staff` (null: none) of a track of trackType
    // (CTrack::m_trackType): a rhythmic note's is the staff's slash line moved to the outermost
    // ordinary head on the stem's side, a percussion chord's its outermost head on the stem's
    // side, any other note's that of head 0.
    int GetSPos (const CStaff* staff, int trackType) const;
    // The same on at's staff and track bar's track.
    int GetSPos (const TItemPlace& at) const override { return GetSPos (at.staff, TrackTypeOf (at)); }
    void SetStaff (int staff) override;
    bool IsCrossStaff() const override;
    bool IsPartSelected (int part) const override;
    using CBarItem::Delete;
    void Delete (CTrkBar* trkBar) override;

    // ---- CRawHead
    // A head's staff position (ALL_PARTS: the heads' mean); a rhythmic note's is the slash
    // line of `staff` (null: none).
    int GetScalePos (const CStaff* staff, int part) const override;
    int GetTopSPos() override;
    // Beyond GetSPos on one side.
    int GetOuterPos (const CStaff* staff, int trackType, CTrkBar* trkBar, bool bAbove, bool bAtHead = false) override;
    int GetBottomSPos() override;
    bool WasRecorded() const override { return (m_shapeByte & kWasRecorded) != 0; }
    int GetHeadClock (int part) const override;
    void SetStartSlur (bool b) override { SetLink (kStartSlur, b); }
    void SetEndSlur (bool b) override { SetLink (kEndSlur, b); }
    void SetStartBend (bool b) override { SetLink (kStartBend, b); }
    void SetEndBend (bool b) override { SetLink (kEndBend, b); }
    bool HasStartSlur() const override { return (m_linkByte & kStartSlur) != 0; }
    bool HasEndSlur() const override { return (m_linkByte & kEndSlur) != 0; }
    bool HasStartBend() const override { return (m_linkByte & kStartBend) != 0; }
    bool HasEndBend() const override { return (m_linkByte & kEndBend) != 0; }
    bool StemIsUp() const override { return (m_stemByte & 1) != 0; }
    void SetStemUp (bool b) override { m_stemByte = (uint8_t) ((m_stemByte & ~1) | (b ? 1 : 0)); }
    bool IsTablature() const override { return (m_shapeByte & kIsTablature) != 0; }
    // Quarter staff spaces (heads on one staff; a cross-staff chord adds the staves' distance
    // through the staff layout).
    int GetStemHeight (const CStaff* staff, int trackType, bool bStored) override;
    void SetStemHeight (int h) override;
    int GetMarksOffset() const override { return kFixedLength + 16 * m_numParts; }
    bool TakeOldShiftRight() override;
    int TakeOldTrillBits() override;

    // ---- the played form on the page (raw notes, and notes in "Edit MIDI Data" mode)
    // Each head as a bar from its start clock to its end clock at its staff position.
    void Draw (const TDrawContext& dc) override;
    // One head's bar (ALL_PARTS: the union), the end followed into one further measure.
    TRect GetExtraRect (const TItemPlace& at, int part) override;
    // A head's velocity bar above `staff` in `bar`, shown on `page`.
    TRect GetVelocityRect (const CPage* page, CBar& bar, const CStaff& staff, int part);
    // Selects every head whose bar overlaps r; true when any did.
    bool IntersectsRect (const TItemPlace& at, const TRect& r) override;
    // Bars a head's played length reaches past its own, at's measure ("Edit MIDI Data" mode
    // only).
    int GetEndBar (const TItemPlace& at) const override;

    // Where the wave of the note's trill with a line runs on the note's own system (view
    // pixels, on its baseline): from after the sign at p (GetMarkPos) to the line's end there, or
    // the system's end. bar: the note's measure, on: its staff there.
    void GetTrillWave (CArtist& artist, CScore& score, CBar& bar, const CStaff& on, const TMark& mark, TPoint p, bool parentheses,
                       TPoint& a, TPoint& b) const;
    // Arpeggio lines, trills with their sections, wave lines and section marks; other marks as
    // the rhythmic base draws them.
    void DrawMark (const TDrawContext& dc, const TMarkMetrics& m, float x, TMark* mark, float fontSize,
                   bool bParentheses) override;
    // The highest and lowest heads (staff positions counted across the chord's staves, the
    // staff of each) between which an arpeggio line is drawn.
    void GetArpeggioHeads (int* top, int* topStaff, int* bottom, int* bottomStaff) const;
    // Whether the arpeggio `mark` rolls head `part`: every head, but a partial arpeggio's only
    // the heads its line reaches.
    bool ArpeggioRolls (const TMark& mark, int part) const;
    // Screen room on `staff` left of the heads taken by accidentals (when counted) and
    // left-shifted heads.
    float GetLeftExtent (const CScore* score, const CStaff& staff, bool bAccidentals) const;

    // Tries the heads (GetExtraRect), then their shown accidentals (GetHeadRect); a hit sets
    // hit (part = head, kind 0 head or 14 accidental). Hidden unselected heads are skipped.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    virtual TRect GetHeadRect (const TItemPlace& at, int part) { return TRect { 0, 0, 0, 0 }; }

    // ---- spelling and transposition (clef and key of the head's staff are those in force in
    // the chain's track bar when it holds the note, else the chain staff's; the track is the
    // chain's)
    // Accidental and staff position of a head's pitch in a clef and key.
    static void SpellHead (CHead* h, int clef, int key);
    // Pitch of a staff position carrying an accidental code under a key (a double flat also
    // sets the head's accOffset to 24 when a head is given).
    static int PitchFromSPos (int sPos, int code, int clef, int key, CHead* h = nullptr);
    // accidental -1: the key's spelling; else the plain pitch of the position altered by it.
    // bLock: the accidental stays shown whatever the measure's spelling (a courtesy one always).
    void SetHeadAccidental (const TRecordChain& chain, int part, int accidental, bool bCourtesy, bool bLock);
    // Fills a head just added to this note from an insertion record (clef and key in force
    // there): staff position, pitch and accidental, or on percussion tracks the drum-map head.
    void InitHead (const TRecordChain& chain, CHead* h, const TInsertRecord& rec);
    // Enharmonic respelling of the selected heads.
    void RespellInKey (const TRecordChain& chain) override;
    // mode 0 by interval-table entry, 1 diatonic steps, 2 semitones; the selected heads.
    void TransposeBy (const TRecordChain& chain, int amount, int mode, bool bKeepSpelling);
    // Every head into another key; the sign of semitones gives the direction (0 respells).
    void TransposeSteps (int fromKey, int toKey, int clef, int semitones);
    // One step of a head within the range of `track` (may be null); false when it did not move.
    bool StepPitch (const CTrack* track, int part, int clef, int key, bool bUp, bool bChromatic);

    // ---- raw-note operations
    // Removes a head of the note held in trkBar: the note is marked deleted instead when it is
    // the only one, or when no visible head is left. The record keeps its length until the
    // track bar is packed.
    virtual void DeletePart (CTrkBar* trkBar, int part);
    // Moves head `part` by delta staff positions (a notated note held in trkBar takes its
    // spanners along; its tie is looked up at sPosForTieSearch unless that is -1).
    virtual void MovePart (CTrkBar* trkBar, int part, int delta, int sPosForTieSearch = -1)
    {
        (void) trkBar, (void) sPosForTieSearch;
        if (CHead* h = GetHead (part))
            h->sPos = (int8_t) (h->sPos + delta);
    }
    // Removes the selected heads of the note held in trkBar.
    void Erase (CTrkBar* trkBar);
    // Puts head `part` on the staff delta away (0-2), spelled for that staff's clef and key
    // (percussion keeps its position); the ends of its tie, glissando and slide follow, and for
    // head 0 the note's tuplet, slurs and beam shift and get the repair mark. With bMoveItems
    // the items starting at the head change staff too, and head 0 takes the note along. False
    // when the head stays. `chain` is the one of the note's track bar.
    bool ChangeHeadStaff (const TRecordChain& chain, int part, int delta, bool bMoveItems);

    // ---- non-virtual
    CHead* GetHead (int i) { return i >= 0 && i < m_numParts ? (CHead*) (Bytes() + kFixedLength + 16 * i) : nullptr; }
    const CHead* GetHead (int i) const { return const_cast<CRawNote*> (this)->GetHead (i); }
    // The same where dir 3 takes the voice's setting of the chain's track (nothing changes
    // while other voices share the chain's track bar).
    void SetStemDir (const TRecordChain& chain, int dir, bool bFixTies);
    // Stem direction: 0 automatic, 1 up, 2 down; any grace note goes up; a rhythmic note keeps
    // its stem. trackType 3 is percussion. The heads are re-laid afterwards.
    void SetStemDirection (int dir, int trackType);
    // Head type 1 hides the head; other types are stored (tablature 32-58 marks the note);
    // a slash head (2) makes the note rhythmic except on percussion.
    void SetHeadType (int part, int headType, int trackType);
    // Initialises a note just created in a buffer from an insertion record (status 112), for
    // the chain's track (its head types) and track bar (the stem).
    void IBarItemAt (const TRecordChain& chain, const TInsertRecord& rec);
    int GetPartDuration (int part) const;
    bool HasTie (bool bOut, int part) const;
    bool HasTieIn() const { return HasTie (false, ALL_PARTS); }
    bool HasTieOut() const { return HasTie (true, ALL_PARTS); }
    bool IsShiftRight() const;
    // Page units an accidental takes left of its head under these engraver settings; 0
    // without one.
    int GetAccidentalWidth (const TEngraverSettings& engraver, int part) const;
    void PutStaff (int staff) { CBarItem::SetStaff (staff); }
    // Every non-zero head channel (and mark channel) c becomes the track's channel of voice c - 1, plus 1.
    void RemapChannels (const CTrack& track) override;
    // The arrangement of the heads after a change; the raw note keeps its order.
    void RedoHeads() override {}
    void SetLink (uint8_t bit, bool b) { m_linkByte = (uint8_t) (b ? (m_linkByte | bit) : (m_linkByte & ~bit)); }
    int GetLastVisibleHead() const;

    uint8_t m_stemByte;  // bit 0 stem up; bits 1-7 signed stem-length adjustment (quarter spaces)
    uint8_t m_shapeByte; // k* bits
    uint8_t m_linkByte;  // bits 0-3 slur and bend links; 5-7 an old trill setting
    uint8_t m_numParts;  // heads that follow
    uint8_t m_firstHead[16];
};

#pragma pack(pop)

KS_PIN_OFFSET (CRawNote, m_stemByte, 24)
KS_PIN_OFFSET (CRawNote, m_numParts, 27)
static_assert (sizeof (CRawNote) == 44);
