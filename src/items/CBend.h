#pragma once
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "items/CTieType.h"
#include "items/TBendPoint.h"
#include "score/TPlayback.h"

struct TInsertRecord;

#pragma pack(push, 2)

// A guitar bend (status 33, 90 bytes + 10 per mid point): an arrow from a note up to an
// amount, a release, a held bend, a dip, a wavy line (types 7-13) or a slide (type 32), through
// optional mid points, each of which may show its amount text. Also the base of the barre,
// pedal and group lines, which share the record, the point list and these operations.
// The start note carries endBend, the end note startBend (a slide: the heads' slide bits).
// Message thread only.
class CBend : public CTieType
{
public:
    static constexpr int kLength = 90;
    static constexpr int kPointSize = (int) sizeof (TBendPoint);
    static constexpr int kSlide = 32;
    static constexpr int kMaxAmount = 12;
    // Points that fit a shape (start and end included) and keep the record well inside int16.
    static constexpr int kMaxMidPoints = CTieType::kMaxShapePoints - 2;

    // A cleared bend: status 33, 90 bytes, no mid points.
    CBend();
    explicit CBend (TNoInit t) : CTieType (t) {}

    // Text of an amount index -12..12: "1/4" ... "3", a leading "-" when negative; " " for 0.
    static juce::String AmountText (int amount);
    bool IsSlide() const { return GetStatus() == BEND_OBJ && m_type == kSlide; }
    // Stored count limited to what the record may hold (a bad document cannot walk further).
    int GetNumMidPoints() const { return juce::jlimit (0, kMaxMidPoints, (int) m_numMidPoints); }
    // Length of the class's fixed part; the points follow it.
    virtual int GetFixedLength() const { return kLength; }

    // Initialises a bend just created at the insertion point: its kind from gToolExtra, the
    // shape of that kind. The mid points lengthen the record: inside rec.trkBar's buffer the
    // record is resized (and may move); otherwise the caller gives room for them. Returns the
    // record's address.
    CBend* IBarItemAt (const TInsertRecord& rec);

    // ---- points (i from 0; mid point k is point record k - 1)
    virtual TBendPoint* GetBendPoint (int i);
    const TBendPoint* GetBendPoint (int i) const { return const_cast<CBend*> (this)->GetBendPoint (i); }
    virtual int GetBendPointSlot (int i) const { return GetBendPoint (i)->slot; }
    virtual void SetBendPointSlot (int i, int slot) { GetBendPoint (i)->slot = (int16_t) slot; }
    // Points the sequencer asks for: 0 for bends, barres and groups.
    virtual int GetNumPoints() const { return 0; }
    // Bar-relative place and controller value of a point (pedals only), measured by artist.
    virtual void GetPointPosition (CTrkBar* trkBar, CArtist* artist, int point, int* pBar, int* pClock, int* pValue) {}
    // One amount step for the point the drag hit: up for dy <= -2, down for dy >= 2, kept in
    // -12..12; kinds 1..n are mid points, 100 the end, others change nothing.
    virtual void NudgePoint (TDragInfo& drag);
    void SetBendPoint (int i, const TBendPoint& p) { *GetBendPoint (i) = p; }
    // Amount of the point of hit kind k (1..n a mid point, 100 the bend's own), clamped.
    void SetPointAmount (int kind, int amount);
    int GetPointAmount (int kind) const;
    // Mid point count the drawing and hit tests use: the stored count kept inside the record.
    int PointsInRecord() const;

    // ---- playback
    // The playback record; 1 (2 for a pedal).
    virtual int GetPlayback (TPlayback& out) const;
    void CopyPlayback (const TPlayback& in) { m_playback = in; }

    // ---- CScoreItem / CBarItem / CTieType
    int CalcLength() const override { return GetFixedLength() + kPointSize * GetNumMidPoints(); }
    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (uint8_t) v; }
    bool IsBendType() const override { return true; }
    bool IsEditable() const override { return true; }
    bool CanMove() const override { return m_type != kSlide; }
    int GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev) override;
    void CopyLinkedData (const CBarItem* other) override;
    void GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const override;
    // Start, mid points, end (a slide without mid points: start, middle, end).
    int CalcShape (const TItemPlace& at, TPoint* pts) override;
    void DrawShape (const TDrawContext& dc, TPoint* pts, int n) override;
    // Kinds: 0 start, 1..n mid points, 100 end, -32767 a slide's middle; the hit part is 1 for
    // an amount text.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    TRect GetRect (const TItemPlace& at) override;
    // Drag step in units and slots by the hit kind recorded by HitTest.
    virtual void DragBy (TDragInfo& drag);
    // Clears both notes' flags, redoes the accidentals of the bars touched, marks deleted.
    using CBarItem::Delete;
    void Delete (CTrkBar* trkBar) override;
    void SetNoteStart (CRawHead* note, bool on, int part) override;
    void SetNoteEnd (CRawHead* note, bool on, int part) override;
    // The block, then "type", "amount", the text offsets, "usesPitchBend", "subType",
    // "Playback" and the points.
    void WriteXML (juce::XmlElement& e) const override;
    // An amount outside -12..12 is clamped; a point count beyond kMaxMidPoints gives TError 10.
    void ReadXML (const juce::XmlElement& e) override;
    // Block and own fields from big-endian and old units; records up to version 1023 gain the
    // playback record; the part offsets are inserted.
    void ConvertOld() override;

    uint8_t m_type;           // shape (bend), variant (barre), kind (pedal, group)
    int8_t m_amount;          // amount text index at the end point, -12..12
    int16_t m_numMidPoints;   // point records after the fixed part
    uint8_t m_usesPitchBend;  // bit 0: played with pitch-bend messages
    uint8_t m_subType;        // pedal mark
    int16_t m_txHOffset;      // page units, the end's amount text
    int16_t m_txVOffset;
    TPlayback m_playback;
    int16_t m_childOffsets[4]; // linked part only: start h, start v, end h, end v

protected:
    // The class's own old fields after the bend block; `at` is where they began in the old
    // record (after the playback record).
    virtual void ConvertOldOwn (uint8_t* at) {}
};

#pragma pack(pop)

KS_PIN_OFFSET (CBend, m_type, 40)
KS_PIN_OFFSET (CBend, m_amount, 41)
KS_PIN_OFFSET (CBend, m_numMidPoints, 42)
KS_PIN_OFFSET (CBend, m_usesPitchBend, 44)
KS_PIN_OFFSET (CBend, m_subType, 45)
KS_PIN_OFFSET (CBend, m_txHOffset, 46)
KS_PIN_OFFSET (CBend, m_txVOffset, 48)
KS_PIN_OFFSET (CBend, m_playback, 50)
KS_PIN_OFFSET (CBend, m_childOffsets, 82)
static_assert (sizeof (CBend) == CBend::kLength);

// The font of the bend amount texts (application state; the text font at 9 points by default).
extern TFontInfo gBendFont;
