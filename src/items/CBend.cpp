/*
 * Keeps the bend record: a fixed part followed by a list of mid points in the same memory, shared
 * with the line classes derived from it. IBarItemAt gives a new record its shape, ReadXML fills
 * one from a document and ConvertOld brings an old binary record to the present layout. The stored
 * point count, the record length and the point addresses depend on each other, so each of these
 * paths sets the count and the length together. Editing and XML output go through PointsInRecord,
 * which keeps them inside the record.
 */
#include "items/CBend.h"
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/ItemXml.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TPlayEvent.h"
#include "score/TDragInfo.h"

TFontInfo gBendFont { -1, 9, 0, 0 };

namespace
{
// Indexed by the absolute amount in quarter steps, so 5 gives "1 1/4". The table needs exactly
// kMaxAmount + 1 entries.
const char* const kAmountTexts[CBend::kMaxAmount + 1] = { " ", "1/4", "1/2", "3/4", "Full", "1 1/4", "1 1/2",
                                                           "1 3/4", "2", "2 1/4", "2 1/2", "2 3/4", "3" };

CHead* HeadOf (CRawHead* note, int part)
{
    // The status test must come first, because the cast below is valid only for a real note
    // record. ALL_PARTS falls back to head 0.
    if (note == nullptr || note->GetStatus() != NOTE_OBJ)
        return nullptr;
    return static_cast<CRawNote*> (note)->GetHead (part == ALL_PARTS ? 0 : part);
}

TBendPoint NewPoint (int slot, int vOffset)
{
    return TBendPoint { 0, 0, (int16_t) slot, (int16_t) vOffset, -50, -37 };
}
} // namespace

// ---- TBendPoint
void TBendPoint::WriteXML (juce::XmlElement& e) const
{
    e.setAttribute ("amount", amount);
    e.setAttribute ("slot", slot);
    e.setAttribute ("vOffset", vOffset);
    SetNonZeroAttribute (e, "txHOffset", txHOffset);
    SetNonZeroAttribute (e, "txVOffset", txVOffset);
}

void TBendPoint::ReadXML (const juce::XmlElement& e)
{
    // Limiting before the narrowing cast keeps a value such as 300 from wrapping; it becomes 255.
    // An absent attribute leaves the field as it was, so the caller has to clear the point
    // beforehand.
    bar = (uint8_t) juce::jlimit (0, 255, e.getIntAttribute ("bar", bar));
    amount = (int8_t) juce::jlimit (-CBend::kMaxAmount, CBend::kMaxAmount, e.getIntAttribute ("amount", amount));
    slot = GetShortAttribute (e, "slot", slot);
    vOffset = GetShortAttribute (e, "vOffset", vOffset);
    txHOffset = GetShortAttribute (e, "txHOffset", txHOffset);
    txVOffset = GetShortAttribute (e, "txVOffset", txVOffset);
}

// ---- CBend
CBend::CBend() : CTieType (kNoInit)
{
    // The first 8 bytes are left alone. Length and status are stored after the clearing so that it
    // cannot wipe them.
    std::memset (Bytes() + 8, 0, kLength - 8);
    m_length = kLength;
    m_status = BEND_OBJ;
}

juce::String CBend::AmountText (int amount)
{
    // Clamping keeps the index inside the table: -5 gives "-1 1/4" and 20 gives "3".
    const int a = std::min (std::abs (amount), (int) kMaxAmount);
    return (amount < 0 ? "-" : "") + juce::String (kAmountTexts[a]);
}

int CBend::PointsInRecord() const
{
    // The smaller of the stored count and what the length has room for. With a fixed part of 90
    // and a length of 110, two points fit, so a stored count of 5 yields 2.
    return std::clamp ((GetLength() - GetFixedLength()) / kPointSize, 0, GetNumMidPoints());
}

TBendPoint* CBend::GetBendPoint (int i)
{
    // No range check here: the caller keeps i below the point count. The address depends on the
    // virtual GetFixedLength, so derived classes with more fields have their points further on.
    return reinterpret_cast<TBendPoint*> (Bytes() + GetFixedLength() + kPointSize * i);
}

CBend* CBend::IBarItemAt (const TInsertRecord& rec)
{
    CBend* b = this;
    b->IBarItem (rec.voice, (int) rec.clock, rec.slot);
    b->m_status = BEND_OBJ;
    b->m_type = (uint8_t) DocumentHost().CurrentTool().toolExtra;
    // Types 0 to 5 start with the text "1/2", the others with the blank text.
    b->m_amount = (int8_t) (b->m_type <= 5 ? 2 : 0);
    b->SetAbove (true);
    b->m_startSPos = b->m_endSPos = (int16_t) rec.sPos;
    b->SetEndStaff (b->GetStaff());
    b->m_endBar = 0;
    b->m_endSlot = b->m_slot;
    b->m_txHOffset = 50;
    b->m_txVOffset = -37;
    b->m_numMidPoints = 0;

    std::vector<TBendPoint> points;
    const int span = 256;
    // Types 0 and 1 keep their end on the start slot; the others get an end 256 slots later.
    bool later = true;
    switch (b->m_type)
    {
        case 0: b->m_endVOffset = -300; later = false; break;
        case 1: b->m_endHOffset = 300; b->m_endVOffset = -300; later = false; break;
        case 2: points.push_back (NewPoint (0, -300)); break;
        case 3: points.push_back (NewPoint (span / 2, -300)); break;
        case 4:
        case 5:
            // Type 4 puts its points at 0 and 170, type 5 at 85 and 170.
            points.push_back (NewPoint (b->m_type == 4 ? 0 : span / 3, -300));
            points.push_back (NewPoint (span * 2 / 3, -300));
            points.back().txHOffset = 37;
            break;
        case 6:
            points.push_back (NewPoint (span / 2, -300));
            b->m_amount = 0;
            break;
        default: break;
    }
    if (later)
    {
        // Splits the end into a bar count and a slot within 1024. From slot 900, e is 1156, which
        // gives bar 1 and slot 132.
        const int e = b->m_slot + span;
        b->SetEnd (e < 1024 ? 0 : e >> 10, e & 1023, 0);
    }
    if (! points.empty())
    {
        const int grow = kPointSize * (int) points.size();
        // The record has to grow before any point is written. ResizeItem may move it, so from here
        // on only b is used, not this, and the caller must continue with the returned address.
        if (rec.trkBar != nullptr)
            b = static_cast<CBend*> (rec.trkBar->ResizeItem (b, grow));
        else
            b->AddLength (grow);
        b->m_numMidPoints = (int16_t) points.size();
        for (int i = 0; i < (int) points.size(); ++i)
            b->SetBendPoint (i, points[(size_t) i]);
    }
    return b;
}

int CBend::GetPointAmount (int kind) const
{
    // Kind k maps to point record k - 1. The start (kind 0) and unknown kinds have no amount and
    // give 0.
    if (kind >= 1 && kind <= PointsInRecord())
        return GetBendPoint (kind - 1)->amount;
    if (kind == 100)
        return m_amount;
    return 0;
}

void CBend::SetPointAmount (int kind, int amount)
{
    amount = std::clamp (amount, -(int) kMaxAmount, (int) kMaxAmount);
    if (kind >= 1 && kind <= PointsInRecord())
        GetBendPoint (kind - 1)->amount = (int8_t) amount;
    else if (kind == 100)
        m_amount = (int8_t) amount;
}

void CBend::NudgePoint (TDragInfo& drag)
{
    const int kind = drag.hit.kind;
    // Leaves before reading anything for hits that carry no amount.
    if (! ((kind >= 1 && kind <= PointsInRecord()) || kind == 100))
        return;
    int a = GetPointAmount (kind);
    if (drag.dy <= -2)
        ++a;
    else if (drag.dy >= 2)
        --a;
    // The setter clamps, so stepping up from 12 stays at 12.
    SetPointAmount (kind, a);
}

// ---- playback
int CBend::GetPlayback (TPlayback& out) const
{
    out = m_playback;
    return GetStatus() == PEDAL_OBJ ? 2 : 1;
}

int CBend::GetPlayEvent (CTrkBar* trkBar, CArtist* artist, TPlayEvent& ev)
{
    // Without a track bar the start bar is reported as 0.
    ev.startBar = trkBar != nullptr ? (int) trkBar->m_number : 0;
    ev.startClock = GetPlayClock();
    ev.startSlot = m_slot;
    ev.voice = GetVoice();
    ev.playback = m_playback;
    return 1;
}

// ---- notes

void CBend::SetNoteStart (CRawHead* note, bool on, int part)
{
    if (note == nullptr || note->GetStatus() != NOTE_OBJ)
        return;
    // A slide is marked on a single head chosen by part, other kinds on the note as a whole.
    if (IsSlide())
    {
        if (CHead* h = HeadOf (note, part))
            h->Set (CHead::kSlideIn, on);
    }
    else
        note->SetStartBend (on);
}

void CBend::SetNoteEnd (CRawHead* note, bool on, int part)
{
    if (note == nullptr || note->GetStatus() != NOTE_OBJ)
        return;
    if (IsSlide())
    {
        if (CHead* h = HeadOf (note, part))
            h->Set (CHead::kSlideOut, on);
    }
    else
        note->SetEndBend (on);
}

void CBend::Delete (CTrkBar* own)
{
    // Without a track bar the notes cannot be looked up, so only the deleted flag is set.
    if (own != nullptr)
    {
        // FindTieNote fills in the part, which tells a slide which head to clear.
        int part = 0;
        if (CRawNote* n = own->FindTieNote (this, &part, false))
            SetNoteStart (n, false, part);
        if (CRawNote* n = own->FindTieNote (this, &part, true))
            SetNoteEnd (n, false, part);
        own->RedoAccidentals();
    }
    m_flags |= kDeleted;
}

void CBend::CopyLinkedData (const CBarItem* other)
{
    // The type test makes the cast valid. A null or different item resets the offsets to zero.
    if (other != nullptr && other->IsBendType())
        std::memcpy (m_childOffsets, static_cast<const CBend*> (other)->m_childOffsets, sizeof m_childOffsets);
    else
        std::memset (m_childOffsets, 0, sizeof m_childOffsets);
}

void CBend::GetOffsets (CScore* score, int* startH, int* startV, int* endH, int* endV) const
{
    // The base class sets the four values; the shifts below add to them, so this call must come
    // first.
    CTieType::GetOffsets (score, startH, startV, endH, endV);
    if (score != nullptr && IsPedal())
    {
        // where the system placement moved a pedal line, the whole line
        const CPlacedOffsets::TOffset placed = score->m_placed.Of (*this);
        *startH += placed.dx;
        *startV += placed.dy;
        *endH += placed.dx;
        *endV += placed.dy;
    }
    if (InLinkedPart (score))
    {
        *startH += m_childOffsets[0];
        *startV += m_childOffsets[1];
        *endH += m_childOffsets[2];
        *endV += m_childOffsets[3];
    }
}

// ---- XML
void CBend::WriteXML (juce::XmlElement& e) const
{
    CTieType::WriteXML (e);
    e.setAttribute ("type", m_type);
    e.setAttribute ("amount", m_amount);
    SetNonZeroAttribute (e, "txHOffset", m_txHOffset);
    SetNonZeroAttribute (e, "txVOffset", m_txVOffset);
    SetFlagAttribute (e, "usesPitchBend", (m_usesPitchBend & 1) != 0);
    SetNonZeroAttribute (e, "subType", m_subType);
    m_playback.WriteXML (*e.createNewChildElement ("Playback"));
    // The checked count is written, not the stored one, so the attribute matches the number of
    // BendPt children.
    const int n = PointsInRecord();
    if (n > 0)
    {
        e.setAttribute ("numMidPoints", n);
        for (int i = 0; i < n; ++i)
            GetBendPoint (i)->WriteXML (*e.createNewChildElement ("BendPt" + juce::String (i)));
    }
}

void CBend::ReadXML (const juce::XmlElement& e)
{
    CTieType::ReadXML (e);
    m_type = (uint8_t) GetXmlIntInRange (e, "type", m_type, 0, 255);
    // The amount indexes a 13-entry table of texts: a bad document's value is clamped.
    m_amount = (int8_t) std::clamp (e.getIntAttribute ("amount", m_amount), -(int) kMaxAmount, (int) kMaxAmount);
    m_txHOffset = GetShortAttribute (e, "txHOffset", 0);
    m_txVOffset = GetShortAttribute (e, "txVOffset", 0);
    m_usesPitchBend = e.getBoolAttribute ("usesPitchBend", false) ? 1 : 0;
    m_subType = (uint8_t) GetXmlIntInRange (e, "subType", 0, 0, 255);
    if (const auto* p = e.getChildByName ("Playback"))
        m_playback.ReadXML (*p);
    const int n = e.getIntAttribute ("numMidPoints", 0);
    // The reader's scratch record holds any count up to the shape's points; more is damage.
    if (n < 0 || n > kMaxMidPoints)
        ThrowOnError (kErrCorrupted);
    // The count is stored before the length is calculated at the end, since CalcLength reads it.
    m_numMidPoints = (int16_t) n;
    // Only these file versions keep a point's bar separately; it is folded into the slot at 1024
    // per bar.
    const bool foldBars = gFileVersion >= 1285 && gFileVersion <= 1295;
    for (int i = 0; i < n; ++i)
    {
        TBendPoint* p = GetBendPoint (i);
        // Clearing first gives zeros for absent attributes, and a missing BendPt child leaves a
        // zero point.
        std::memset ((void*) p, 0, sizeof *p);
        if (const auto* pe = e.getChildByName ("BendPt" + juce::String (i)))
            p->ReadXML (*pe);
        // Bar 1 with slot 100 becomes slot 1124. The low six bits of the bar can reach 63 * 1024 =
        // 64512, beyond int16, hence the clamp.
        if (foldBars && p->bar != 0)
            p->slot = (int16_t) std::clamp (p->slot + (p->bar & 63) * 1024, -32768, 32767);
        p->bar = 0;
    }
    SetLength (CalcLength());
}

void CBend::ConvertOld()
{
    CTieType::ConvertOld();
    // The fields from m_type to m_txVOffset take 10 bytes after the block and must be present
    // before they are swapped.
    if (GetLength() < kBlockEnd + 10)
        ThrowOnError (kErrCorrupted);
    // The count has to be in native byte order before it is checked and used for the size
    // calculations.
    Swap16 (m_numMidPoints);
    Swap16Units (m_txHOffset);
    Swap16Units (m_txVOffset);
    const int n = m_numMidPoints;
    if (n < 0 || n > kMaxMidPoints)
        ThrowOnError (kErrCorrupted);
    const int ownOld = GetFixedLength() - kLength;   // bytes of the class after the bend block
    const bool hasPlayback = gFileVersion > 1023;
    // Size of the old fixed part: it lacks the part offsets and, up to version 1023, the playback
    // record as well.
    const int oldFixed = kBlockEnd + 10 + (hasPlayback ? (int) sizeof (TPlayback) : 0) + ownOld;
    if (GetLength() < oldFixed + kPointSize * n)
        ThrowOnError (kErrCorrupted);
    // Drops bytes beyond the last point, so the insertions below shift only the fields and points
    // that belong to the record.
    SetLength (oldFixed + kPointSize * n);
    // Inserting the playback record first moves the later bytes to where the next insertion
    // expects them. An existing record only needs its four 16-bit values swapped.
    if (! hasPlayback)
        InsertBytes ((uint8_t*) &m_playback, (int) sizeof (TPlayback));
    else
        Swap16Array (&m_playback.attackFromValue, 4);
    // the part offsets come after the playback record, before the class's own fields
    InsertBytes ((uint8_t*) m_childOffsets, (int) sizeof m_childOffsets);
    // After both insertions the class's own fields begin at kLength. They are converted before the
    // points, which are addressed through the present fixed length.
    ConvertOldOwn (Bytes() + kLength);
    for (int i = 0; i < n; ++i)
    {
        TBendPoint* p = GetBendPoint (i);
        Swap16 (p->slot);
        Swap16Units (p->vOffset);
        Swap16Units (p->txHOffset);
        Swap16Units (p->txVOffset);
        if (p->bar != 0)
            p->slot = (int16_t) std::clamp (p->slot + (p->bar & 63) * 1024, -32768, 32767);
        p->bar = 0;
    }
    m_amount = (int8_t) std::clamp ((int) m_amount, -(int) kMaxAmount, (int) kMaxAmount);
    // Sets the length again from the present fixed part and the count, in case the own fields
    // changed size.
    SetLength (CalcLength());
}
