/*
 * Gives notes and rests their shared behaviour: length in clocks, a move to another slot, a list
 * of attached marks, and conversion to and from XML and older file formats. The marks have no
 * container of their own. They lie packed, one behind the other, at the tail of the item's record,
 * and a count, each mark's stored length and the record's length together describe them. GetMark
 * walks that chain and the other mark code builds on it, so those three values must agree after
 * each change. AddMark and DeleteMark resize the record through the track bar and return the item
 * to go on with.
 */
#include "items/CRawHead.h"
#include "items/CDurationUtil.h"
#include "items/CRawNote.h"
#include "score/CItemBuffer.h"
#include "score/CDocumentHost.h"
#include "score/CTrkBar.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "formats/CChunkFile.h"
#include "app/TError.h"
#include "score/CScore.h"
#include <cstring>
#include <memory>
#include <algorithm>

// Opens the mark editor for a click on a mark. Other hits, items that are neither note nor rest,
// and hits without a track bar or score are ignored.
void CRawHead::Edit (const THitInfo& hit)
{
    // the score of the head's own track bar
    CScore* score = hit.trkBar != nullptr ? static_cast<CTrkBar*> (hit.trkBar)->m_pScore : nullptr;
    if ((! IsNote() && ! IsRest()) || hit.kind != kMarkHit || score == nullptr)
        return;
    // On a rest only a fermata can be edited; a hit part that names no mark gives null here and
    // ends the edit as well.
    if (IsRest())
        if (const TMark* m = GetMark (hit.part); m == nullptr || ! m->IsFermata())
            return;
    DocumentHost().EditMark (*score, *this, hit);
}

// ---- values
double CRawHead::GetDuration() const
{
    // The base value comes first, then dots, tuplet and tremolo, each working on the result so
    // far. Index 0 is a fixed length that neither dots nor a tuplet change.
    const int index = GetNoteIndex();
    double value;
    if (index == 0)
    {
        value = 3840.0;
    }
    else
    {
        int clocks = gDurationUtil.GetClocks (index);
        // Each dot adds half of what the one before added: 480 clocks with two dots give 480 + 240
        // + 120 = 840.
        int add = clocks / 2;
        for (int i = 0; i < GetNumDots(); ++i, add /= 2)
            clocks += add;
        value = clocks;
        // The product is formed in double, so uneven tuplets keep their fraction: 480 clocks at 3
        // over 2 give 320, 240 clocks at 7 over 4 about 137.14. A top of 0 means no tuplet, which
        // also keeps the division valid.
        if (m_tupletTop != 0)
            value = value * m_tupletBot / m_tupletTop;
    }
    // This halving also applies to the fixed length of index 0.
    if (HasTremoloBeam())
        value /= 2.0;
    return value;
}

// Steps 0, 1, 2, 3 and back to 0: the mask wraps the count within its range.
void CRawHead::CycleDots() { SetNumDots ((GetNumDots() + 1) & 3); }

// Moves the head in time and takes along what is tied to its old slot. The order matters: the
// searches compare with m_slot, so the spanners, tuplets and beam are adjusted while it still
// holds the old value, then the head moves, and the links are repaired last.
void CRawHead::ChangeSlot (CTrkBar* tb, int slot)
{
    // Slots above 1023 are cut to it, so a move cannot push the head past that slot of its bar.
    slot = std::min (slot, 1023);
    // The spanners and the beam of a notated note are found by its slot: they follow it first.
    const bool held = tb != nullptr && tb->GetItems() != nullptr && tb->GetItems()->Holds (this);
    // Only a note that the bar's buffer really holds, and whose slot changes, has followers to
    // move. Any other item just gets its new slot at the end.
    if (GetStatus() == NOTE_OBJ && held && slot != m_slot)
    {
        // The first two rows move the start of the spanners found, the last two their end. The
        // mode selects the search in GetLinkedItems.
        auto* note = static_cast<CRawNote*> (this);
        // the note's link flags tell which searches can find anything
        const struct { bool linked; int mode; bool start; } links[] = {
            { HasEndBend(), 5, true }, { HasEndSlur(), 3, true }, { HasStartBend(), 4, false }, { HasStartSlur(), 2, false }
        };
        for (const auto& l : links)
            if (l.linked)
                for (CBarItem* s : tb->GetLinkedItems (note, l.mode))
                {
                    if (l.start)
                        s->SetSlot (slot);
                    else
                        s->SetEndSlot (slot);
                }
        if (HasTuplet())
            for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, TUPLET_OBJ, GetItemSV());)
            {
                auto* t = static_cast<CBarItem*> (it);
                // A tuplet covers the note if it starts at or before it and ends either in a later
                // bar or at or after it in this one. This must be tested before either end is
                // changed.
                const bool covers = t->m_slot <= m_slot && (t->GetEndBar() > 0 || t->GetEndSlot() >= m_slot);
                if (! covers)
                    continue;
                // Only an end that stood exactly on the note follows it. Moving the first note of
                // a tuplet from 256 to 240 turns the span 256-512 into 240-512; a note in the
                // middle leaves both ends alone.
                if (t->m_slot == m_slot)
                    t->SetSlot (slot);
                // An end in a later bar may have the same slot number without belonging to this
                // note, hence the test for end bar 0.
                if (t->GetEndBar() == 0 && t->GetEndSlot() == m_slot)
                    t->SetEndSlot (slot);
                t->SetRepairMark (true);
            }
        // the beam keeps no note list: its ends stand for the first and last entries
        CTrkBar* beamBar = tb;
        if (HasBeam())
            if (CBarItem* beam = tb->FindBeam (this, &beamBar))
            {
                // FindBeam may report a beam that is kept in another bar. Its start then belongs
                // to that bar, and an equal slot number there means nothing.
                if (beamBar == tb && beam->GetSlot() == m_slot)
                    beam->SetSlot (slot);
                // The end bar counts from the beam's own bar: a beam in bar 4 with end bar 1 ends
                // in bar 5, so only a note in bar 5 can move that end.
                if (beamBar->m_number + beam->GetEndBar() == tb->m_number && beam->GetEndSlot() == m_slot)
                    beam->SetEndSlot (slot);
                beam->SetRepairMark (true);
            }
    }
    SetSlot (slot);
    if (held)
        tb->RepairLinks (this);
}

// The limit lies 50 units beyond the position of part 0, on the side asked for: position 3 gives
// 200 above and 100 below.
int CRawHead::GetOuterPos (const CStaff* staff, int, CTrkBar*, bool bAbove, bool) { return GetScalePos (staff, 0) * 50 + (bAbove ? 50 : -50); }

int CRawHead::InitMark (const CTrack* track, TMark* mark, int type, int index, bool, const TEditRequest&)
{
    // Without a track or score there is no music font to ask for; a font entry with index -1 takes
    // its place.
    const CScore* score = track != nullptr ? track->m_pScore : nullptr;
    const int len = mark->Init (type, index, score != nullptr ? score->MusicFont() : TFontInfo { -1, 0, 0, 0 });
    if (mark->IsFermata())
    {
        mark->playback.flags |= 0x20;
        mark->playback.pauseValue = 10;
    }
    return len;
}

// Refreshes the playback data of the marks from the track's settings. Trills are passed over, as
// are types without a playback index (negative).
void CRawHead::UpdateChannel (const CTrack& track)
{
    for (int i = 0; i < GetNumMarks(); ++i)
    {
        TMark* m = GetMark (i);
        if (m == nullptr || m->IsTrill())
            continue;
        const int index = MarkTypeToPlaybackIndex (m->type);
        if (index >= 0)
            track.GetPlayback (this, index, &m->playback);
    }
}

// ---- marks list
TMark* CRawHead::GetMark (int i)
{
    const int n = GetNumMarks();
    if (i < 0 || i >= n)
        return nullptr;
    int off = GetMarksOffset();
    const int end = GetLength();
    for (int k = 0;; ++k)
    {
        if (off + TMark::kBaseLength > end)
            return nullptr;
        auto* m = (TMark*) (Bytes() + off);
        // The lower limit also guarantees that each step moves forward.
        if (m->length < TMark::kBaseLength || off + m->length > end)
            return nullptr;
        if (k == i)
            return m;
        off += m->length;
    }
}

// Sums the lengths the mark types call for, not the stored ones.
int CRawHead::GetMarksLength() const
{
    int sum = 0;
    for (int i = 0; i < GetNumMarks(); ++i)
        if (const TMark* m = GetMark (i))
            sum += m->GetLengthForType();
    return sum;
}

// Works as a toggle: a mark that is already there is deleted instead of added twice. A full list,
// or a mark that a rest cannot carry, leaves the item unchanged. Go on with the returned item, as
// resizing may replace this one; null means that the record could not grow.
CRawHead* CRawHead::AddMark (CTrkBar& trkBar, const TMark* mark)
{
    const int n = GetNumMarks();
    if (n >= kMaxMarks)
        return this;
    // Rests take only the types 39 to 44.
    if (IsRest() && (mark->type < 39 || mark->type > 44))
        return this;
    for (int i = 0; i < n; ++i)
        if (const TMark* m = GetMark (i); m != nullptr && m->type == mark->type
                                          && (! mark->IsSymbol() || m->glyph.symbol == mark->glyph.symbol))
            return DeleteMark (trkBar, i); // symbol marks share a type: their glyph tells them apart

    // The new mark goes directly behind the last one, found by adding up the stored lengths.
    int at = GetMarksOffset();
    for (int i = 0; i < n; ++i)
        if (const TMark* m = GetMark (i))
            at += m->length;
    const int len = TMark::LengthForType (mark->type);
    CRawHead* item = this;
    // The record may already have spare bytes at its end, in which case nothing needs to grow.
    const int grow = at + len - GetLength();
    if (grow > 0)
    {
        item = static_cast<CRawHead*> (trkBar.ResizeItem (this, grow));
        if (item == nullptr)
            return nullptr;
    }
    // From here on only item may be written to, not this. The length is set after the copy because
    // GetMark relies on it, whatever the caller's mark contained.
    std::memcpy (item->Bytes() + at, (const void*) mark, (size_t) len);
    ((TMark*) (item->Bytes() + at))->length = (int16_t) len;
    item->SetNumMarks (n + 1);
    return item;
}

// Closes the gap before the record shrinks, since shrinking takes bytes from the end and would
// otherwise cut off the following marks. If the resize returns null, the item stays usable: the
// count is already lower and only spare bytes remain.
CRawHead* CRawHead::DeleteMark (CTrkBar& trkBar, int i)
{
    TMark* m = GetMark (i);
    if (m == nullptr)
        return this;
    const int len = m->length;
    const int at = (int) ((uint8_t*) m - Bytes());
    const int tail = GetLength() - at - len;
    if (tail > 0)
        std::memmove (Bytes() + at, Bytes() + at + len, (size_t) tail);
    SetNumMarks (GetNumMarks() - 1);
    auto* item = static_cast<CRawHead*> (trkBar.ResizeItem (this, -len));
    return item != nullptr ? item : this;
}

// Cuts the list at the first mark whose stored length differs from that of its type or does not
// fit the record. Later marks go too, because their places depend on the lengths before them. Only
// the count changes, not the bytes.
void CRawHead::NormalizeMarks()
{
    int off = GetMarksOffset();
    const int n = GetNumMarks();
    for (int i = 0; i < n; ++i)
    {
        if (off + TMark::kBaseLength > GetLength())
        {
            SetNumMarks (i);
            return;
        }
        auto* m = (TMark*) (Bytes() + off);
        const int len = m->GetLengthForType();
        if (m->length != len || off + len > GetLength())
        {
            SetNumMarks (i);
            return;
        }
        off += len;
    }
}

// ---- XML
void CRawHead::WriteXML (juce::XmlElement& e) const
{
    // Apart from the index, values are written only when set; ReadXML takes a missing attribute as
    // 0 or false.
    CBarItem::WriteXML (e);
    e.setAttribute ("index", GetNoteIndex());
    if (m_tupletTop != 0)
    {
        e.setAttribute ("tupletTop", m_tupletTop);
        e.setAttribute ("tupletBot", m_tupletBot);
    }
    if (GetNumDots() != 0)
    {
        e.setAttribute ("numDots", GetNumDots());
        if (HasValueFlag (kShiftDotsRight))
            e.setAttribute ("shiftDotsRight", 1);
    }
    auto flag = [&e] (const char* name, bool b) {
        if (b)
            e.setAttribute (name, 1);
    };
    flag ("isRhythmic", IsRhythmic());
    flag ("isGrace", IsGrace());
    flag ("hasBeam", HasBeam());
    flag ("hasCrossBeam", HasValueFlag (kCrossBeam));
    flag ("hasTuplet", HasTuplet());
    flag ("hasTremoloBeam", HasTremoloBeam());
}

void CRawHead::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    const int index = e.getIntAttribute ("index", 0);
    m_tupletTop = (uint8_t) e.getIntAttribute ("tupletTop", 0);
    m_tupletBot = (uint8_t) e.getIntAttribute ("tupletBot", 0);
    // Cleared before the setters below, which each change just their own bits.
    m_valueFlags = 0;
    m_valueByte = 0;
    SetNumDots (juce::jlimit (0, 3, e.getIntAttribute ("numDots", 0)));
    SetValueFlag (kShiftDotsRight, e.getBoolAttribute ("shiftDotsRight", false));
    SetValueFlag (kRhythmic, e.getBoolAttribute ("isRhythmic", false));
    SetValueFlag (kGrace, e.getBoolAttribute ("isGrace", false));
    SetValueFlag (kBeamed, e.getBoolAttribute ("hasBeam", false));
    SetValueFlag (kCrossBeam, e.getBoolAttribute ("hasCrossBeam", false));
    SetValueFlag (kTuplet, e.getBoolAttribute ("hasTuplet", false));
    SetTremoloBeam (e.getBoolAttribute ("hasTremoloBeam", false));
    // The index picks table entries everywhere: an item without a valid one is dropped.
    if (index < 0 || index > 8)
    {
        // Index 3 is a valid stand-by that keeps table lookups in range for the item being
        // dropped.
        SetNoteIndex (3);
        Delete (nullptr);
    }
    else
    {
        SetNoteIndex (index);
    }
}

void CRawHead::WriteMarks (juce::XmlElement& e) const
{
    const int n = GetNumMarks();
    if (n == 0)
        return;
    auto* marks = e.createNewChildElement ("Marks");
    for (int i = 0; i < n; ++i)
        if (const TMark* m = GetMark (i))
            m->WriteXML (*marks->createNewChildElement (m->GetXMLName()));
}

void CRawHead::ReadMarks (const juce::XmlElement& e)
{
    // The list is emptied first, so an element without marks leaves none behind.
    SetNumMarks (0);
    const auto* marks = e.getChildByName ("Marks");
    if (marks == nullptr)
        return;
    // Room for a full list while reading; the caller sets the real length afterwards.
    const int off0 = GetMarksOffset();
    SetLength (off0 + kMaxMarks * TMark::kMaxLength);
    int kept = 0;
    int off = off0;
    for (const auto* child : marks->getChildIterator())
    {
        auto* m = (TMark*) (Bytes() + off);
        std::memset ((void*) m, 0, TMark::kMaxLength);
        m->ReadXML (*child);
        // A mark that comes out of ReadXML with type 240 is not kept: neither count nor offset
        // advances, so the next child overwrites it.
        if (m->type == 240)
            continue;
        if (kept == kMaxMarks)
            ThrowOnError (kErrCorrupted);
        ++kept;
        off += m->length;
    }
    SetNumMarks (kept);
}

// ---- older files

void CRawHead::ConvertOldHead()
{
    CBarItem::ConvertOld();
    // both editions stored the two value bytes with their fields from the top bit down
    m_valueFlags = FlipBits1111112 (m_valueFlags);
    m_valueByte = FlipBits134 (m_valueByte);
}

void CRawHead::ConvertOld2 (int version, CScore* score)
{
    if (gFileVersion > 0x4FF)
        return;
    if ((gFileVersion < 0x402 || (gFileVersion == 0x402 && gFileRelease <= 8)) && IsGrace())
        SetNoteIndex (4);
    // Runs first, so that the loop below sees only marks that have the full length of their type.
    NormalizeMarks();
    for (int i = 0; i < GetNumMarks(); ++i)
    {
        TMark* m = GetMark (i);
        if (m == nullptr)
            break;
        if (m->type == 240)
        {
            // Guitar signs stored as plain glyphs get types of their own: 100 to 107 by table
            // here, and 108 to 115 from symbols 220 to 227 below (220 - 112 = 108).
            // ConvertOldGuitarMarks handles just this range.
            for (int g = 0; g < 8; ++g)
                if (m->glyph.symbol == gGuitarMarkGlyphs[g])
                    m->type = (uint8_t) (100 + g);
        }
        else if (m->type == 250 && IsMusicFontIndex (m->glyph.font.index) && m->glyph.symbol >= 220
                 && m->glyph.symbol <= 227)
        {
            m->type = (uint8_t) (m->glyph.symbol - 112);
        }
        if (m->IsTrillType())
        {
            if (gFileVersion <= 0x3FF)
            {
                m->trill.auxFirst = TakeOldShiftRight() ? 1 : 0;
                // Accidental and interval sit in bits 4-5 and 6-7 of the flags. They must be read
                // before the mask below clears the upper half.
                m->trill.accidental = (uint8_t) ((m->flags >> 4) & 3);
                m->trill.interval = (uint8_t) ((m->flags >> 6) & 3);
                const int speed = TakeOldTrillBits();
                // The speed goes into bits 4-6 of the style and also sets the clocks: speed 1
                // gives 240, 2 gives 120, 3 gives 60.
                m->trill.style = (uint8_t) ((m->trill.style & ~0x70) | (speed << 4));
                // 480 clocks (speed 0) does not fit the byte: left for the note's default.
                m->trill.clocks = (uint8_t) (speed == 0 ? 0 : 480 >> speed);
                m->flags &= 0x0f;
            }
            if (m->trill.endSlot >= 1025)
            {
                // Turns a slot that counts on past the bar into bar and slot, with slots from 1 to
                // 1024: 1025 becomes slot 1 one bar later, 2048 slot 1024 one bar later, 2049 slot
                // 1 two bars later.
                const int n = (m->trill.endSlot - 1) / 1024;
                m->trill.endSlot = (int16_t) (m->trill.endSlot - 1024 * n);
                m->trill.endBar = (int16_t) (m->trill.endBar + n);
            }
        }
        if (m->IsMordent() && gFileVersion <= 0x40F)
        {
            if (m->type == 5)
                m->SetPlayType (1);
            else if (m->type == 4)
                m->flags |= TMark::kPlayLower;
        }
        if (gFileVersion < 0x400 || (gFileVersion == 0x400 && gFileRelease <= 1))
        {
            m->playback.offsetClock0 = -10;
            m->playback.offsetClock1 = -10;
        }
        m->playback.keySwitchVel0 = 0;
        m->playback.keySwitchVel1 = 0;
    }
}

// Gives the mark types 100 to 115 their glyph and recomputes their offsets, depending on the
// stem's direction and on three groups: 100, 101 to 107, and 108 upwards.
void CRawHead::ConvertOldGuitarMarks (int trackType)
{
    const int n = GetNumMarks();
    for (int i = 0; i < n; ++i)
    {
        TMark* m = GetMark (i);
        if (m == nullptr)
            break;
        const int t = m->type;
        if (t < 100 || t > 115)
            continue;
        m->glyph.symbol = (uint16_t) gGuitarMarkGlyphs[t - 100];
        // Types from 108 up take this shift back below, so it lasts only for 100 to 107.
        m->hOffset = (int16_t) (m->hOffset + 100);
        int v = m->vOffset;
        if (StemIsUp())
        {
            if (t >= 108)
            {
                m->hOffset = (int16_t) (m->hOffset - 100);
                v += 75;
            }
            else if (t == 100)
                v += 570;
            else
            {
                // fingerings stood at the stem's end: measured from the note now
                const int parts = GetNumParts();
                // Half the stem's height plus the distance from the last part to the first, in
                // units of 50. The max keeps the part index at 0 when there are no parts.
                const int h = IsRest() ? 0 : (GetStemHeight (nullptr, trackType, false) / 2 + GetScalePos (nullptr, 0) - GetScalePos (nullptr, std::max (parts - 1, 0))) * 50;
                v = -v - h;
            }
        }
        else if (t >= 108)
        {
            m->hOffset = (int16_t) (m->hOffset - 100);
            v -= 50;
        }
        else if (t == 100)
            v += 310;
        else
            v = -v - 30;
        m->vOffset = (int16_t) v;
    }
}

// Brings the marks of an old record into today's layout, in place: byte order, type numbers,
// length, then offsets by type. Each mark's length has to be settled before its fields are
// touched, and a mark that fails a check ends the list with the ones before it kept.
void CRawHead::ConvertOldMarks()
{
    const int n = GetNumMarks();
    int off = GetMarksOffset();
    auto swapAt = [this] (int at) {
        int16_t v;
        std::memcpy (&v, Bytes() + at, 2);
        Swap16 (v);
        std::memcpy (Bytes() + at, &v, 2);
    };
    auto coordAt = [this] (int at) {
        int16_t v;
        std::memcpy (&v, Bytes() + at, 2);
        Swap16Units (v);
        std::memcpy (Bytes() + at, &v, 2);
    };
    for (int i = 0; i < n; ++i)
    {
        // every mark must lie whole inside the record, at an even place as the format has
        // them; a broken one ends the list
        if (off % 2 != 0 || off + 8 > GetLength())
        {
            SetNumMarks (i);
            return;
        }
        auto* m = (TMark*) (Bytes() + off);
        // The length is swapped before anything else, as no other field can be bounded without it.
        int16_t length = m->length;
        Swap16 (length);
        m->length = length;
        if (length < 8 || length % 2 != 0 || off + length > GetLength())
        {
            SetNumMarks (i);
            return;
        }
        // Old type 48 moves down to 7, and 7 to 47 each move up by one to make room. All type
        // tests from here on use the new numbers.
        if (m->type == 48)
            m->type = 7;
        else if (m->type >= 7 && m->type <= 47)
            ++m->type;
        const int want = m->GetLengthForType();
        if (gFileVersion <= 1023 && m->length != want)
        {
            // these files stored no playback record in their marks
            const int grow = want - m->length;
            if (grow < 0 || GetLength() + grow > kMaxOldRecordSize)
            {
                SetNumMarks (i);
                return;
            }
            // The gap opens behind the first 8 bytes, so the fields specific to the type slide to
            // the end: a mark of 10 bytes that needs 42 grows by 32, and its bytes 8 and 9 land at
            // 40 and 41.
            InsertBytes (Bytes() + off + 8, grow);
            // Taken anew after the insertion, before the length is written.
            m = (TMark*) (Bytes() + off);
            m->length = (int16_t) want;
        }
        const int len = m->length;
        if (len < TMark::kBaseLength || len > TMark::kMaxLength || off + len > GetLength())
        {
            SetNumMarks (i);
            return;
        }
        m->flags = FlipBits111122 (m->flags);
        coordAt (off + 4);
        coordAt (off + 6);
        for (int k = 32; k < 40; k += 2)
            swapAt (off + k);
        const bool above = m->DrawsAbove();
        const int t = m->type;
        // Tells whether a two-byte field lies inside this mark: with length 42 the one at 40 does,
        // the one at 42 does not.
        auto has = [len] (int at) { return at + 2 <= len; };
        if (m->IsArpeggio())
        {
            if (has (40))
                swapAt (off + 40);
            if (has (42))
                coordAt (off + 42);
        }
        else if (m->IsTremolo())
        {
            if (m_valueByte > 31)
            {
                // The shift shrinks as the type rises: 72 for type 32, 36 for 33, 24 for 34.
                if (t <= 34)
                    m->vOffset = (int16_t) (m->vOffset - 72 / (t - 31));
            }
            else if (above)
                m->vOffset = (int16_t) (m->vOffset + (t <= 33 ? -12 : 12));
            else
                m->vOffset = (int16_t) (m->vOffset + (t == 35 ? 36 : t == 34 ? 25 : t == 33 ? 12 : 0));
        }
        else if (m->IsJazz())
        {
            if (has (42))
                coordAt (off + 42);
            if (has (44))
                coordAt (off + 44);
            static const uint8_t kNewJazz[12] = { 71, 73, 72, 75, 76, 77, 78, 79, 80, 74, 70, 82 };
            static const int kJazzShift[12] = { 0, 0, 0, -100, -100, -100, 0, 0, 0, -150, 25, 0 };
            if (t <= 81)
            {
                // Both tables are indexed by the old type, which t still holds after m->type
                // changes: old type 79 becomes 74 and moves by -150.
                m->type = kNewJazz[t - 70];
                m->hOffset = (int16_t) (m->hOffset + kJazzShift[t - 70]);
                if (t == 81 && len > 41)
                {
                    static const uint8_t kChoice[16] = { 1, 0, 1, 0, 4, 5, 6, 7, 8, 8, 0, 0, 0, 1, 1, 2 };
                    uint8_t& choice = Bytes()[off + 41];
                    // The variant is renumbered only for old type 81; values above 15 fall back to
                    // 0.
                    choice = choice < 16 ? kChoice[choice] : 0;
                }
            }
        }
        else if (m->HasGlyphFields())
        {
            if (has (40))
                swapAt (off + 40);
            if (has (44))
            {
                swapAt (off + 42);
                swapAt (off + 44);
            }
        }
        else if (m->IsTrillType())
        {
            for (int at : { 40, 42 })
                if (has (at))
                    coordAt (off + at);
            for (int at : { 44, 46 })
                if (has (at))
                    swapAt (off + at);
            // Trill offsets move by a fixed amount that depends on the side the mark is drawn on.
            m->vOffset = (int16_t) (m->vOffset + (above ? 75 : -25));
        }
        else if (t >= 7 && t <= 12)
        {
            m->hOffset = (int16_t) (m->hOffset - 12);
            const bool shifted = (m_valueFlags & 8) != 0;
            // Type 7 has its own shifts. For 8 to 12, a mark below without the flag loses its
            // stored offset and gets exactly 100; the other cases adjust the stored one.
            if (t == 7)
                m->vOffset = (int16_t) (m->vOffset + (shifted ? (above ? 50 : -50) : (above ? -25 : -100)));
            else if (shifted)
                m->vOffset = (int16_t) (m->vOffset + (above ? 0 : -12));
            else if (above)
                m->vOffset = (int16_t) (m->vOffset - 25);
            else
                m->vOffset = 100;
        }
        else if (m->IsMordentOrTurn())
            m->vOffset = (int16_t) (m->vOffset + (above ? 50 : -25));
        else
            m->vOffset = 0;
        // Uses the length after any growth, so the next mark is found behind the inserted bytes.
        off += len;
    }
}
