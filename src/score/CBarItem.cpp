/*
 * Holds what items in a measure have in common: their place in time, flags and cue state, their
 * XML form, and the reading of older binary records. ReadOld drives the binary path: ReadOldHeader
 * rebuilds the record in place as its proper class, ReadOldBody fetches the remaining bytes, and
 * the two ConvertOld steps bring the layout up to date. In a part score, UpdateLinkedItem copies
 * an item's data to its counterpart in the main score, and RecordPartAlteration stores a
 * difference instead.
 */
#include "score/CBarItem.h"
#include "score/TPartInfo.h"
#include "app/TPreferences.h"
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TItemPlace.h"
#include "score/ConstructItem.h"
#include "formats/CChunkFile.h"
#include "app/TError.h"
#include <cstring>
#include <algorithm>

CBarItem::CBarItem()
{
    m_length = kBarItemHeaderSize;
    m_status = EOB_OBJ;
    m_scalePct = 0;
    m_staffByte = 0;
    m_flags = 0;
    m_clock = 0;
    m_slot = 0;
    m_color = 0;
    m_offsetClock = 0;
}

// The part number is ignored: the whole item is deselected, whichever part is named.
void CBarItem::DeSelectPart (int)
{
    SetSelected (false);
    m_flags &= (uint8_t) ~kPartMark;
}

void CBarItem::SetClock (int clock, bool allowNegative)
{
    // A negative clock becomes 0 unless the caller allows it: -5 is stored as 0 or as -5. The
    // value is kept in 16 bits.
    m_clock = (int16_t) (clock < 0 && ! allowNegative ? 0 : clock);
}

namespace
{
bool Intersects (const TRect& own, const TRect& o)
{
    // Rectangles that only touch do not intersect: one from x 0 with width 10 misses one starting
    // at 10. An empty rectangle intersects nothing, even inside the other.
    return o.x < own.x + own.w && o.y < own.y + own.h && own.x < o.x + o.w && own.y < o.y + o.h
           && own.w > 0 && own.h > 0 && o.w > 0 && o.h > 0;
}
} // namespace

bool CBarItem::IntersectsRect (const TItemPlace& at, const TRect& r) { return Intersects (GetRect (at), r); }
bool CBarItem::IsInRect (const TItemPlace& at, const TRect& r) { return Intersects (GetRect (at), r); }

bool CBarItem::IsAutoPlaced()
{
    return IsText() || IsTuplet() || IsHairpin() || IsDynamic() || IsTempo() || IsSymbol() || IsGuitarFrame();
}

static int CueSizeOf (const CBarItem& item, const TEngraverSettings& engraver)
{
    return item.IsText() ? engraver.cueTextPct : engraver.cueNotePct;
}

// Turning the cue off also clears the mute flag and any scale the item had, not just what turning
// it on had set.
void CBarItem::SetCue (const TEngraverSettings& engraver, bool cue)
{
    SetScalePct (cue ? CueSizeOf (*this, engraver) : 0);
    SetMute (cue);
}

bool CBarItem::IsCue (const TEngraverSettings& engraver) const
{
    // The scale is compared with the present setting, so an item made a cue at 70 percent no
    // longer counts as one once the setting is 60.
    return GetScalePct() == CueSizeOf (*this, engraver) && IsMute();
}

void CBarItem::MoveBy (int dx, int dy)
{
    SetHOffset (GetHOffset() + dx);
    SetVOffset (GetVOffset() + dy);
}

// The length comes from the item's status, so the status must be set before this is called.
void CBarItem::IBarItem (int voice, int clock, int slot)
{
    m_flags = 0;
    m_scalePct = 0;
    m_staffByte = 0;
    SetVoice (voice);
    SetClock (clock, false);
    SetSlot (slot);
    SetLength (GetSizeForStatus());
    m_color = 0;
    m_offsetClock = 0;
}

// Opens a gap of count zero bytes at `at`, which must point into this record. The caller must have
// room for the growth behind it. In a record of 24 bytes, inserting 2 at offset 18 moves the last
// 6 bytes to offset 20 and makes the length 26.
void CBarItem::InsertBytes (uint8_t* at, int count)
{
    uint8_t* start = Bytes();
    const int tail = GetLength() - (int) (at - start);
    if (tail > 0)
        std::memmove (at + count, at, (size_t) tail);
    std::memset (at, 0, (size_t) count);
    SetLength (GetLength() + count);
}

// ---- XML
void CBarItem::WriteXML (juce::XmlElement& e) const
{
    CScoreItem::WriteXML (e);
    // Values at their default are left out, and ReadXML falls back on the same defaults; clock and
    // slot are written always.
    if (GetVoice() != 0)
        e.setAttribute ("voice", GetVoice());
    if (GetStaff() != 0)
        e.setAttribute ("staff", GetStaff());
    if (IsHidden())
        e.setAttribute ("hidden", 1);
    if (IsMute())
        e.setAttribute ("mute", 1);
    if (GetAlterId() > 0)
        e.setAttribute ("alterId", GetAlterId());
    if (m_color != 0)
        e.setAttribute ("color", m_color);
    e.setAttribute ("clock", m_clock);
    e.setAttribute ("slot", m_slot);
    if (m_offsetClock != 0)
        e.setAttribute ("offsetClock", m_offsetClock);
}

void CBarItem::ReadXML (const juce::XmlElement& e)
{
    CScoreItem::ReadXML (e);
    SetVoice (e.getIntAttribute ("voice", 0));
    SetStaff (e.getIntAttribute ("staff", 0));
    SetHidden (e.getBoolAttribute ("hidden", false));
    SetMute (e.getBoolAttribute ("mute", false));
    SetAlterId (e.getIntAttribute ("alterId", 0));
    m_color = (uint8_t) e.getIntAttribute ("color", 0);
    m_clock = (int16_t) e.getIntAttribute ("clock", 0);
    m_slot = (int16_t) e.getIntAttribute ("slot", 0);
    m_offsetClock = (int8_t) e.getIntAttribute ("offsetClock", 0);
    // Selection is a state of the editor, so an item read from XML starts unselected, and a
    // negative clock is raised to 0.
    m_flags &= (uint8_t) ~kPartMark;
    SetSelected (false);
    if (m_clock < 0)
        m_clock = 0;
}

// ---- older binary files
// These run while the record's class is rebuilt under them, so after ConstructItem they reach
// the record only through the rebuilt object (`self`) and its raw bytes.
void CBarItem::ReadOldHeader (CChunkFile& file)
{
    uint8_t* b = Bytes();
    file.ReadBytes (b + 8, 4);
    int16_t len;
    std::memcpy (&len, b + 8, 2);
    Swap16 (len);
    // The stored count is 4 less than the record's length here: a count of 30 gives 34.
    len = (int16_t) (len + 4);
    std::memcpy (b + 8, &len, 2);
    // Taken from the raw bytes because it decides which class ConstructItem builds over them.
    const int status = b[10];
    CScoreItem* self = ConstructItem (status, b);
    if (status == EOB_OBJ)
        self->SetLength (20);

    // Asked before any class field is read: with cleared memory a picture image answers false.
    if ((self->IsGuitarFrame() || self->IsPageText() || self->IsBarAttached()) && self->GetLength() > 0)
    {
        b[12] = file.GetByte();
        b[13] = file.GetByte();
        const int16_t clock = file.GetShort();
        const int16_t slot = file.GetShort();
        std::memcpy (b + 14, &clock, 2);
        std::memcpy (b + 16, &slot, 2);
    }
    b[12] = FlipBits116 (b[12]);
    b[13] = FlipBits111113 (b[13]);
    // The mute bit has to move from byte 12 to byte 13 before the next line clears bits 1 to 3 of
    // byte 12.
    b[13] = (uint8_t) ((b[13] & ~kMute) | ((b[12] & 2) ? kMute : 0));
    b[12] &= 0xf1;
    if (gMacFile && self->IsData())
        std::swap (b[16], b[17]);
    // Old files lack these two bytes; ReadOld sets them to 0 and lengthens the record by 2 to make
    // up for them.
    if (! gOldFile)
    {
        b[18] = file.GetByte();
        b[19] = file.GetByte();
    }
}

void CBarItem::ReadOldBody (CChunkFile& file)
{
    if (m_length - 20 > 0)
        file.ReadBytes (Bytes() + 20, m_length - 20);
    SetStaff (0);
    ConvertOld();
}

void CBarItem::ReadOld (CScore* score, CChunkFile& file)
{
    uint8_t* b = Bytes();
    CScoreItem* self = this;
    self->ReadOldHeader (file);
    const int status = b[10];
    // Rejects a record without length and a status below 8 or from 176 to 254; 255 passes this
    // test.
    if (self->GetLength() <= 0 || status < 8 || (status >= 176 && status <= 254))
        ThrowOnError (kErrCorrupted);
    // Read in place: never past the largest record the readers give room for.
    if (self->GetLength() > kMaxOldRecordSize)
        ThrowOnError (kErrCorrupted);
    if (gOldFile && status != EOB_OBJ)
    {
        // Without the two header bytes the body is 2 longer: a stored count of 30 gives a length
        // of 36 and a body of 16 bytes, against 34 and 14 in a newer file.
        self->SetLength (self->GetLength() + 2);
        b[18] = 0;
        b[19] = 0;
    }
    self->ReadOldBody (file);
    if (self->GetLength() > 0)
    {
        self->ConvertOld2 (gOldFile ? 768 : 1024, score);
        // Taken after the conversions, which may change the size; the record is never left shorter
        // than its status requires.
        self->SetLength (std::max (self->CalcLength(), self->GetSizeForStatus()));
        // a page text of a page the document does not have (one page while it scrolls) is dropped
        auto* item = static_cast<CBarItem*> (self);
        if (self->IsText() && item->IsPageAnchored())
        {
            const int pages = score == nullptr ? 0 : score->IsScrollMode() ? 1 : score->Pages().size();
            const int page = item->GetPageNumber();
            // Without a score the page count is unknown and only a negative page is dropped.
            // Dropping sets a flag and leaves the record in place.
            if (page < 0 || (score != nullptr && page >= pages))
                item->m_flags |= kDeleted;
        }
    }
}

void CBarItem::ConvertOld()
{
    if (gFileVersion > 767)
        return;
    // Bit 1 must be read before the mask below removes it.
    SetMute ((m_staffByte & 2) != 0);
    m_staffByte &= 1;
    if (gMacFile && m_status != EOB_OBJ && ! IsData())
        InsertBytes (Bytes() + 18, 2);
}

// Inserts the same two bytes as ConvertOld, but only for files not from a Mac, so no record gets
// them from both.
void CBarItem::ConvertOld2 (int version, CScore* score)
{
    if (! gMacFile && version <= 767 && m_status != EOB_OBJ && ! IsData())
        InsertBytes (Bytes() + 18, 2);
}

namespace
{
// The part score at stands in and the main track behind at's track bar, or null and -1 in a
// main score or without both.
CScore* LinkedPartScoreOf (const TItemPlace& at, int& mainTrack)
{
    mainTrack = -1;
    CScore* score = at.score;
    if (score == nullptr || score->m_pMainScore == nullptr || score->m_pMainScore == score || at.trkBar == nullptr || at.bar == nullptr)
        return nullptr;
    const CTrack* track = score->GetTrack (at.trkBar->m_track);
    if (track == nullptr)
        return nullptr;
    // This index can be negative although a score is returned, when the main score lacks the
    // track; RecordPartAlteration checks for that itself.
    mainTrack = score->FindMainTrackIndex (track->m_uniqueId);
    return score;
}
} // namespace

void CBarItem::UpdateLinkedItem (const TItemPlace& at)
{
    int mainTrack = -1;
    if (CScore* score = LinkedPartScoreOf (at, mainTrack))
        if (CBarItem* linked = score->FindMainItem (mainTrack, at.bar->m_number, GetVoice(), this))
            linked->CopyLinkedData (this);
}

void CBarItem::RecordPartAlteration (const TItemPlace& at, int kind, int index, int count, const int16_t* values)
{
    int mainTrack = -1;
    CScore* score = LinkedPartScoreOf (at, mainTrack);
    if (score == nullptr || mainTrack < 0)
        return;
    score->SetPartAlteration (kind, index, count, values, MakeAlterLocation (mainTrack, at.bar->m_number, GetVoice(), GetAlterId()));
}
