/*
 * Keeps the stored form of a beam: 34 fixed bytes followed by one 16-byte segment for each line.
 * Segment 0 decides where the beam starts and ends, while m_slot repeats its start slot for code
 * that reads the field directly, so whatever changes one must bring the other into step. The beam
 * holds no list of its notes: Contains derives membership from stream, bar and slot, and Unbeam
 * relies on that to release them before the record is marked deleted. ReadXML and ConvertOld2 must
 * settle m_numSegments first, because segment addresses and the record length both follow from it.
 */
#include "items/CBeam.h"
#include "score/TLayoutContext.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"

namespace
{
// Pairs a flag bit with its XML attribute, so that WriteXML and ReadXML share one table and cannot
// disagree on a name.
struct TFlagAttr
{
    uint16_t bit;
    const char* name;
};
// kNeedsPlacement is left out because it is not stored. The tuplet and tremolo-connection flags
// are handled by hand, since they are written further down and the latter only under a condition.
constexpr TFlagAttr kLeadingFlags[] = {
    { CBeam::kBeatBound, "beatBound" },     { CBeam::kIsGrace, "isGrace" },
    { CBeam::kIsTremolo, "isTremolo" },     { CBeam::kNoStems, "noStems" },
    { CBeam::kBroken, "broken" },           { CBeam::kLeftFeathered, "leftFeathered" },
    { CBeam::kRightFeathered, "rightFeathered" },
};

// Zero values are mostly left out, which works because ReadSegment takes a missing attribute as 0.
// The side of a stub is written only for a fractional segment, where it has a meaning.
void WriteSegment (const TBeamSegment& s, juce::XmlElement& p)
{
    if (s.Has (TBeamSegment::kFractional))
    {
        p.setAttribute ("fractional", 1);
        p.setAttribute ("fractionalLeft", s.Has (TBeamSegment::kFractionalLeft) ? 1 : 0);
    }
    p.setAttribute ("leftUp", s.Has (TBeamSegment::kLeftUp) ? 1 : 0);
    p.setAttribute ("rightUp", s.Has (TBeamSegment::kRightUp) ? 1 : 0);
    if (s.Has (TBeamSegment::kFlipSide))
        p.setAttribute ("flipSide", 1);
    p.setAttribute ("level", s.GetLevel());
    auto nonZero = [&p] (const char* name, int v) {
        if (v != 0)
            p.setAttribute (name, v);
    };
    nonZero ("tuplet", s.tuplet);
    nonZero ("startBar", s.startBar);
    nonZero ("endBar", s.endBar);
    p.setAttribute ("startSlot", s.startSlot);
    p.setAttribute ("endSlot", s.endSlot);
    nonZero ("startHOffset", s.startHOffset);
    nonZero ("endHOffset", s.endHOffset);
    nonZero ("startVOffset", s.startVOffset);
    nonZero ("endVOffset", s.endVOffset);
}

void ReadSegment (TBeamSegment& s, const juce::XmlElement& p)
{
    // SetLevel keeps three bits, so a level of 8 would silently turn into 0. The range is
    // therefore checked before the segment is touched.
    const int level = p.getIntAttribute ("level", 0);
    if (level < 0 || level > 7)
        ThrowOnError (kErrCorrupted);
    // Set and SetLevel change single bits of flags and keep the rest, so the byte has to start
    // from zero.
    std::memset (&s, 0, sizeof s);
    s.Set (TBeamSegment::kFractional, p.getBoolAttribute ("fractional", false));
    s.Set (TBeamSegment::kFractionalLeft, p.getBoolAttribute ("fractionalLeft", false));
    s.Set (TBeamSegment::kLeftUp, p.getBoolAttribute ("leftUp", false));
    s.Set (TBeamSegment::kRightUp, p.getBoolAttribute ("rightUp", false));
    s.Set (TBeamSegment::kFlipSide, p.getBoolAttribute ("flipSide", false));
    s.SetLevel (level);
    s.tuplet = (uint8_t) p.getIntAttribute ("tuplet", 0);
    s.startBar = (uint8_t) p.getIntAttribute ("startBar", 0);
    s.endBar = (uint8_t) p.getIntAttribute ("endBar", 0);
    s.startSlot = (int16_t) p.getIntAttribute ("startSlot", 0);
    s.endSlot = (int16_t) p.getIntAttribute ("endSlot", 0);
    s.startHOffset = (int16_t) p.getIntAttribute ("startHOffset", 0);
    s.endHOffset = (int16_t) p.getIntAttribute ("endHOffset", 0);
    s.startVOffset = (int16_t) p.getIntAttribute ("startVOffset", 0);
    s.endVOffset = (int16_t) p.getIntAttribute ("endVOffset", 0);
}

// Takes and returns a copy, so a packed field can be converted by plain assignment.
int16_t ReadBig16 (int16_t v)
{
    Swap16 (v);
    return v;
}
} // namespace

CBeam::CBeam()
{
    m_status = BEAM_OBJ;
    // 34 fixed bytes and one segment of 16, the same sum CalcLength gives for one segment.
    m_length = 50;
    m_beamFlags = 0;
    m_numSegments = 1;
    m_firstSecondary = 0;
    m_startSPos = 0;
    m_endSPos = 0;
    m_tremoloNotes = 0;
    m_flags2 = 0;
    std::memset (m_reserved, 0, sizeof m_reserved);
    std::memset (&m_firstSegment, 0, sizeof m_firstSegment);
}

int CBeam::GetSlot() const { return GetSegment (0)->startSlot; }
int CBeam::GetVOffset() const { return GetSegment (0)->startVOffset; }
int CBeam::GetEndBar() const { return GetSegment (0)->endBar; }
int CBeam::GetEndSlot() const { return GetSegment (0)->endSlot; }
void CBeam::SetEndSlot (int v) { GetSegment (0)->endSlot = (int16_t) v; }

// Both copies of the slot are written together: GetSlot answers from the segment, other code reads
// m_slot.
void CBeam::SetSlot (int s)
{
    GetSegment (0)->startSlot = (int16_t) s;
    m_slot = (int16_t) s;
}

void CBeam::SetEnd (int endBar, int endSlot, int)
{
    GetSegment (0)->endBar = (uint8_t) endBar;
    GetSegment (0)->endSlot = (int16_t) endSlot;
}

// The staff sits in bits 8-10 and is cut to 0-7; staff 2 gives 0x0200. The end staff uses bits
// 11-13, where 2 gives 0x1000. The other flags survive.
void CBeam::SetStartStaff (int s) { m_beamFlags = (uint16_t) ((m_beamFlags & ~0x0700) | ((s & 7) << 8)); }
void CBeam::SetEndStaff (int s) { m_beamFlags = (uint16_t) ((m_beamFlags & ~0x3800) | ((s & 7) << 11)); }

void CBeam::IBarItem (int voice, int clock, int slot)
{
    CBarItem::IBarItem (voice, clock, slot);
    m_numSegments = 1;
    std::memset (GetSegment (0), 0, sizeof (TBeamSegment));
    // The clearing above also wiped the start slot, so it is put back from the m_slot left by the
    // base initialiser.
    SetSlot (m_slot);
}

void CBeam::IBarItemAt (const TInsertRecord& rec)
{
    IBarItem (rec.voice, (int) rec.clock, rec.slot);
    SetStaff (rec.staff);
    SetRepairMark (false);
    // Assigns the whole word, which also resets the start and end staff bits to 0.
    m_beamFlags = (uint16_t) (kBeatBound | (rec.bGrace ? kIsGrace : 0));
    m_firstSecondary = 0;
}

// Tests the stream, the beam mark and the grace kind first, then the position. With start slot
// 768, end bar 1 and end slot 256, notes from 768 on in the first bar belong, and those up to 256
// in the next. The item must still carry its beam mark, so a note already released no longer
// counts.
bool CBeam::Contains (const CBarItem* item, const CTrkBar* beamBar, const CTrkBar* itemBar) const
{
    if (item == nullptr || ! item->IsNoteOrRest())
        return false;
    const auto* rh = static_cast<const CRawHead*> (item);
    if (item->GetSVIndex() != GetSVIndex() || ! rh->HasBeam() || rh->IsGrace() != IsGrace())
        return false;
    if (itemBar == nullptr)
        itemBar = beamBar;
    if (beamBar == nullptr)
        beamBar = itemBar;
    // Distance in bars from the beam's start. With neither bar given it is 0, as if both shared
    // one bar.
    const int d = (itemBar != nullptr && beamBar != nullptr) ? itemBar->m_number - beamBar->m_number : 0;
    if (d < 0)
        return false;
    // Grace notes are compared by clock instead of slot. On the last bar their clock must equal
    // the beam's exactly.
    if (d == 0 && (IsGrace() ? item->m_clock < m_clock : item->m_slot < GetSlot()))
        return false;
    const int endBar = GetEndBar();
    // Bars before the end bar have no upper slot limit, as the beam runs through them.
    if (d < endBar)
        return true;
    if (d > endBar)
        return false;
    return IsGrace() ? item->m_clock == m_clock : item->m_slot <= GetEndSlot();
}

void CBeam::Delete (CTrkBar* const own) { Unbeam (own, false); }

void CBeam::Delete (const TLayoutContext& lc, CTrkBar* const own) { Unbeam (own, lc.keepStems); }

// Walks the beam's own bar and the bars up to its end bar, releasing each note that Contains
// accepts. The record is only flagged as deleted here, not removed.
void CBeam::Unbeam (CTrkBar* const own, bool keepStems)
{
    CTrkBar* tb = own;
    const bool tremolo = Has (kIsTremolo);
    for (int k = 0; k <= GetEndBar() && tb != nullptr; ++k)
    {
        const TItemSV sv = GetItemSV();
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
        {
            auto* item = static_cast<CRawHead*> (it);
            if (! Contains (item, own, tb))
                continue;
            // Must come after the Contains test, which fails once the beam mark is gone.
            item->SetBeamed (false);
            // The notes of a tremolo beam carry two extra marks, which would outlive the beam if
            // they were not cleared here.
            if (tremolo)
            {
                item->SetMute (false);
                item->SetTremoloBeam (false);
            }
            // Rests have no stem to turn. The heads are redone after the direction is set, because
            // their arrangement is worked out for the new stem.
            if (item->IsNote() && ! keepStems)
            {
                auto* n = static_cast<CRawNote*> (item);
                n->SetStemDir (ChainOf (*tb), 3, false);
                n->RedoHeads();
            }
        }
        // An end bar beyond the last track bar simply ends the walk early.
        if (tb->IsLast())
            break;
        tb = tb->GetNextTrkBar();
    }
    m_flags |= kDeleted;
}

void CBeam::NudgeBy (const TItemPlace& at, int dx, int dy)
{
    if (Has (kIsTremolo) && dx != 0 && at.bar != nullptr)
    {
        const int step = dx > 0 ? 1 : -1;
        // Starts at 1, so the primary line keeps its slots. Start and end move in opposite
        // directions: dx 2 takes the start two distinct slots later and the end two earlier, which
        // shortens the stroke, and a negative dx lengthens it.
        for (int i = 1; i < m_numSegments; ++i)
        {
            TBeamSegment* s = GetSegment (i);
            int a = s->startSlot, b = s->endSlot;
            for (int k = 0; k < std::abs (dx); ++k)
            {
                a = at.bar->NextDistinctSlot (a, step, at.staff);
                b = at.bar->NextDistinctSlot (b, -step, at.staff);
            }
            s->startSlot = (int16_t) a;
            s->endSlot = (int16_t) b;
        }
    }
    if (dy != 0 && at.staff != nullptr)
    {
        TBeamSegment* s = GetSegment (0);
        // The step is measured at the start only and the same difference is added to both ends,
        // which keeps the slope. If the start goes from 10 to 14, an end at 30 becomes 34.
        const int moved = at.staff->StepOffset (at.page, s->startVOffset, -dy) - s->startVOffset;
        s->startVOffset = (int16_t) (s->startVOffset + moved);
        s->endVOffset = (int16_t) (s->endVOffset + moved);
    }
    SetSlot (GetSegment (0)->startSlot);
}

// ---- XML
void CBeam::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    for (const auto& f : kLeadingFlags)
        if (Has (f.bit))
            e.setAttribute (f.name, 1);
    e.setAttribute ("firstSecondary", m_firstSecondary);
    e.setAttribute ("startSPos", m_startSPos);
    e.setAttribute ("endSPos", m_endSPos);
    if (GetStartStaff() != 0)
        e.setAttribute ("startStaff", GetStartStaff());
    if (GetEndStaff() != 0)
        e.setAttribute ("endStaff", GetEndStaff());
    if (Has (kHideTuplet))
        e.setAttribute ("hideTuplet", 1);
    // The connection flag is written only along with a stroke count, so it is lost for a beam
    // without tremolo notes.
    if (m_tremoloNotes > 0)
    {
        e.setAttribute ("tremoloNotes", m_tremoloNotes);
        if (Has (kConnectedToTremolos))
            e.setAttribute ("connectedToTremolos", 1);
    }
    if (IsFixedGrace())
        e.setAttribute ("fixedGrace", 1);
    if ((m_flags2 & kIsTablature) != 0)
        e.setAttribute ("isTablature", 1);
    auto* parts = e.createNewChildElement ("Parts");
    for (int i = 0; i < m_numSegments; ++i)
        WriteSegment (*GetSegment (i), *parts->createNewChildElement ("Part"));
}

void CBeam::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Counted before anything is stored: the record is sized from the children, never from
    // "length", and a rebuild can hold no more than kMaxSegments.
    const auto* parts = e.getChildByName ("Parts");
    int count = 0;
    if (parts != nullptr)
        for (const auto* p : parts->getChildIterator())
            if (p->hasTagName ("Part"))
                ++count;
    // The limit follows from the 4096-byte buffer: 253 segments take 34 + 16 * 253 = 4082 bytes,
    // while 254 would need 4098.
    if (count > kMaxSegments)
        ThrowOnError (kErrCorrupted);

    uint16_t f = 0;
    for (const auto& fl : kLeadingFlags)
        if (e.getBoolAttribute (fl.name, false))
            f |= fl.bit;
    if (e.getBoolAttribute ("hideTuplet", false))
        f |= kHideTuplet;
    if (e.getBoolAttribute ("connectedToTremolos", false))
        f |= kConnectedToTremolos;
    // Stored before the staff setters run, as they replace only their own bits in this word.
    m_beamFlags = f;
    SetStartStaff (e.getIntAttribute ("startStaff", 0));
    SetEndStaff (e.getIntAttribute ("endStaff", 0));
    m_firstSecondary = (uint8_t) e.getIntAttribute ("firstSecondary", m_firstSecondary);
    m_startSPos = (int8_t) e.getIntAttribute ("startSPos", m_startSPos);
    m_endSPos = (int8_t) e.getIntAttribute ("endSPos", m_endSPos);
    m_tremoloNotes = (int8_t) e.getIntAttribute ("tremoloNotes", 0);
    m_flags2 = (uint8_t) ((e.getBoolAttribute ("fixedGrace", false) ? kFixedGrace : 0)
                          | (e.getBoolAttribute ("isTablature", false) ? kIsTablature : 0));
    std::memset (m_reserved, 0, sizeof m_reserved);

    // The caller's buffer must have room for all counted segments, since GetSegment merely
    // computes an address and checks nothing.
    m_numSegments = (uint8_t) count;
    int i = 0;
    if (parts != nullptr)
        for (const auto* p : parts->getChildIterator())
            if (p->hasTagName ("Part"))
                ReadSegment (*GetSegment (i++), *p);
    // Slot and end are read from segment 0 without a check, so even a beam without parts gets a
    // zeroed one, and is marked deleted.
    if (count == 0)
    {
        m_numSegments = 1;
        std::memset (GetSegment (0), 0, sizeof (TBeamSegment));
        m_flags |= kDeleted;
    }
    m_slot = GetSegment (0)->startSlot;
    SetLength (CalcLength());
}

// ---- older records
void CBeam::ConvertOld()
{
    CBarItem::ConvertOld();
    if (! gMacFile)
        return;
    // The old layout put the first field in the highest bit.
    const uint8_t low = ReverseBits ((uint8_t) (m_beamFlags & 0xff));
    const uint8_t old = (uint8_t) (m_beamFlags >> 8);
    // Old bit 0 goes to bit 7, bit 1 to bit 6, bits 5-7 to the start staff and bits 2-4 to the end
    // staff. For example 0x26 becomes 0x49: tuplet hidden, both staves 1.
    const int high = (((old >> 0) & 1) << 7) | (((old >> 1) & 1) << 6) | ((old >> 5) & 7) | (((old >> 2) & 7) << 3);
    m_beamFlags = (uint16_t) (low | (high << 8));
}

void CBeam::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    const bool shortLayout = version <= 1023;
    // The short layout has 26 fixed bytes, so a beam with one segment is 42 bytes long there and
    // 50 after the insertion.
    const int fixed = shortLayout ? kFixedLength - 8 : kFixedLength;
    // a beam keeps its slot and ends in its first segment: a record without one is damaged
    if (m_numSegments == 0 || m_numSegments > kMaxSegments || fixed + 16 * m_numSegments > GetLength())
        ThrowOnError (kErrCorrupted);
    // Has to precede any use of GetSegment, which expects the segments at byte 34.
    if (shortLayout)
        InsertBytes (Bytes() + 26, 8);
    if (version > 767 || gMacFile)
        for (int i = 0; i < m_numSegments; ++i)
        {
            TBeamSegment* s = GetSegment (i);
            const uint8_t old = s->flags;
            const uint8_t rest = ReverseBits ((uint8_t) (old & 0xf8)); // old bits 3-7 -> 4-0
            // The level moves from bits 0-2 to bits 5-7 and the five flags are mirrored into bits
            // 0-4: 0x81 becomes 0x21, a fractional segment of level 1.
            s->flags = (uint8_t) ((rest & 0x1f) | ((old & 7) << 5));
            s->startSlot = ReadBig16 (s->startSlot);
            s->endSlot = ReadBig16 (s->endSlot);
            Swap16Units (s->startHOffset);
            Swap16Units (s->endHOffset);
            Swap16Units (s->startVOffset);
            Swap16Units (s->endVOffset);
        }
    if (shortLayout)
    {
        SetBeamFlag (kBroken, false);
        // The stroke count lies in the bytes just inserted, so for a tremolo it is taken from the
        // number of segments.
        if (Has (kIsTremolo))
            m_tremoloNotes = (int8_t) m_numSegments;
    }
    m_slot = GetSegment (0)->startSlot;
    SetLength (CalcLength());
}
