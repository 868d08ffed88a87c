/*
 * Keeps the items of one measure of one track as variable-length records laid end to end in a
 * CItemBuffer that the bar owns, closed by an end record of status EOB_OBJ. Items are found by
 * walking that buffer with a cursor that starts at null, and the GetNext methods differ only in
 * the test they pass to Next. Edits go through the buffer and may move records, so a pointer held
 * from before must be replaced by the returned one. Reading, from XML or from the old chunk,
 * builds each record in zeroed scratch memory first and then appends it. CountVoices must run
 * before HasOtherVoices can give a current answer.
 */
#include "score/CTrkBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/ReusedScratch.h"
#include "items/CRawNote.h"
#include "score/ApplyItemFontMap.h"
#include "score/ConstructItem.h"
#include "formats/CChunkFile.h"
#include "app/AppGlobals.h"
#include "app/TError.h"
#include <cstring>
#include <new>
#include <vector>
#include <algorithm>


namespace
{
constexpr int kTrkBarLength = 84;
// Zeroed room after a new record's fixed part, enough for what an empty record adds to it.
constexpr int kEmptyRecordSlack = 64;

// A zeroed record area for one record being read.
struct TScratch
{
    // Sized once at construction and never grown, so n must cover the largest record that will be
    // read into it.
    std::vector<uint8_t> bytes;
    explicit TScratch (size_t n) : bytes (n) {}
    // Wipes the area so that nothing of the previous record shows through. The pointer refers to
    // that same area each time, so a record must be appended elsewhere before the next call.
    CBarItem* Fresh()
    {
        std::fill (bytes.begin(), bytes.end(), 0);
        return new (bytes.data()) CBarItem();
    }
};

bool IsClefKeyOttava (const CBarItem* r) { return r->IsClef() || r->IsKeySig() || r->IsOttava(); }

// The play-start offset of a note's first head.
int FirstHeadOffset (const CBarItem* note)
{
    // The cast is unchecked: the caller must already know that this is a note with at least one
    // part, as MustSwap does.
    return const_cast<CRawNote*> (static_cast<const CRawNote*> (note))->GetHead (0)->offsetTime;
}

// B must stand before A (A directly precedes B).
bool MustSwap (const CBarItem* a, const CBarItem* b)
{
    // Clock decides first: a at 480 and b at 240 swap, whatever their types.
    if (a->m_clock != b->m_clock)
        return b->m_clock < a->m_clock;
    // A deleted record keeps its place among records of the same clock.
    if (a->IsDeleted() || b->IsDeleted())
        return false;
    // At one clock, items without duration come before notes and rests, so a clef at 480 precedes
    // the note at 480.
    const bool aDur = a->IsDurationItem(), bDur = b->IsDurationItem();
    if (aDur && ! bDur)
        return true;
    if (aDur && bDur)
    {
        // Lower staff numbers come first: a on staff 1 and b on staff 0 swap.
        if (b->GetStaff() != a->GetStaff())
            return b->GetStaff() < a->GetStaff();
        // notes of one staff by the play start of their first head
        if (! a->IsAnyNote() || ! b->IsAnyNote() || a->GetNumParts() == 0 || b->GetNumParts() == 0)
            return false;
        // Strictly less, so equal offsets keep their order and the sort cannot swap a pair back
        // and forth. With offsets 12 and -5 the second note moves ahead.
        return FirstHeadOffset (b) < FirstHeadOffset (a);
    }
    // Among items without duration, clefs, keys and ottavas lead; two of that group keep their
    // present order.
    if (IsClefKeyOttava (b) && ! IsClefKeyOttava (a))
        return true;
    // The tuplet reaching further goes first: end slots 3 and 7 swap, 7 and 3 stay.
    if (a->IsTuplet() && b->IsTuplet())
        return a->GetEndSlot() < b->GetEndSlot();
    // A dynamic goes before a hairpin at the same clock; other pairs that get this far stay as
    // they are.
    return a->IsHairpin() && b->IsDynamic();
}
} // namespace

// A new bar has no buffer yet; InitItems, CopyItemsTo and ReadItems each create one when needed.
CTrkBar::CTrkBar()
{
    m_status = TRKBAR_OBJ;
    m_length = kTrkBarLength;
    Clear();
    m_pItems = nullptr;
}

CTrkBar::~CTrkBar() { FreeData(); }

// Nulls the pointer after the delete, so a second call, or the destructor after it, does nothing.
// Pointers to records of this bar are dead afterwards.
void CTrkBar::FreeData()
{
    delete m_pItems;
    m_pItems = nullptr;
}

void CTrkBar::InitItems (CScore* score)
{
    // the end record alone, as an insertion into an empty buffer builds it; a new score makes
    // one for every measure of every track, so its bytes are copied, not built each time
    static const CItemBuffer empty = [] {
        CItemBuffer b;
        b.InsertAt (0, kBarItemHeaderSize, false);
        return b;
    }();
    // The old buffer must go before m_pItems is assigned again below, or it would leak.
    FreeData();
    Clear();
    m_pScore = score;
    // Each bar gets its own copy, so later insertions never touch the shared template.
    m_pItems = new CItemBuffer (empty);
    m_ossiaAbove = m_ossiaBelow = 0;
    m_bAtonal = 0;
    m_lineMap = 1984;
}

// Track and bar count from zero, as ReportDamage adds 1 to both for display. They are set after
// InitItems because that calls Clear.
void CTrkBar::Init (CScore* score, int track, int bar)
{
    InitItems (score);
    m_track = track;
    m_number = (int16_t) bar;
}

// With bFree false the buffer is let go without being deleted, so another holder must already own
// it.
void CTrkBar::DetachItems (bool bFree)
{
    if (bFree)
        FreeData();
    m_pItems = nullptr;
}

// A source without a buffer leaves the records of dst as they were. The score pointer, the line
// map and the staff map flags are not copied, so dst keeps its own.
bool CTrkBar::CopyInto (CTrkBar* dst) const
{
    if (m_pItems != nullptr)
        CopyItemsTo (dst);
    dst->m_number = m_number;
    dst->m_track = m_track;
    // The four staff-selection flags and the four bytes after them.
    std::memcpy (dst->m_staffSelected, m_staffSelected, 4);
    std::memcpy (dst->m_voiceUsed, m_voiceUsed, 4);
    dst->m_ossiaAbove = m_ossiaAbove;
    dst->m_ossiaBelow = m_ossiaBelow;
    dst->m_stickyKey = m_stickyKey;
    // The pending mark is cleared in the copy rather than taken over.
    dst->m_bPlacePending = 0;
    return true;
}

bool CTrkBar::CopyItemsTo (CTrkBar* dst) const
{
    if (m_pItems == nullptr)
        return true;
    // An existing destination buffer is reused, so its address stays the same for dst.
    if (dst->m_pItems == nullptr)
        dst->m_pItems = new CItemBuffer();
    m_pItems->CopyTo (*dst->m_pItems);
    return true;
}

// Size in bytes with the end record included, so a bar without items still gives more than 0 once
// it has a buffer.
int CTrkBar::GetTotalLength() const { return m_pItems != nullptr ? (int) m_pItems->getSize() : 0; }

bool CTrkBar::HoldsNoItems() const
{
    // The end record stands last, so finding it first means there is nothing before it. A bar
    // without a buffer counts as empty too.
    const CBarItem* first = m_pItems != nullptr ? m_pItems->First() : nullptr;
    return first == nullptr || first->m_status == EOB_OBJ;
}

// ---- iteration
bool CTrkBar::GetNextItemSV (CScoreItem*& p, int type, TItemSV sv)
{
    // Type 0 lets every status through, leaving only the staff and voice filter.
    return Next (p, [type, sv] (CBarItem* r) { return (type == 0 || r->m_status == type) && sv.Match (r); });
}

bool CTrkBar::GetNextNote (CScoreItem*& p, TItemSV sv)
{
    return Next (p, [sv] (CBarItem* r) { return r->IsNote() && sv.Match (r); });
}

bool CTrkBar::GetNextNoteRest (CScoreItem*& p, TItemSV sv)
{
    return Next (p, [sv] (CBarItem* r) { return r->IsNoteOrRest() && sv.Match (r); });
}

bool CTrkBar::GetNextRestSV (CScoreItem*& p, TItemSV sv)
{
    return Next (p, [sv] (CBarItem* r) { return r->IsRest() && sv.Match (r); });
}

bool CTrkBar::GetNextRawHeadSV (CScoreItem*& p, TItemSV sv)
{
    return Next (p, [sv] (CBarItem* r) { return r->IsRawHead() && sv.Match (r); });
}

bool CTrkBar::GetNextAnyNoteSV (CScoreItem*& p, TItemSV sv)
{
    return Next (p, [sv] (CBarItem* r) { return r->IsAnyNote() && sv.Match (r); });
}

bool CTrkBar::GetNextRawNoteSV (CScoreItem*& p, TItemSV sv)
{
    return Next (p, [sv] (CBarItem* r) { return r->IsRawNote() && sv.Match (r); });
}

// These forms take no TItemSV, so they see the records of all staves and voices.
bool CTrkBar::GetNextNoteAll (CScoreItem*& p) { return Next (p, [] (CBarItem* r) { return r->IsNote(); }); }
bool CTrkBar::GetNextNoteRestAll (CScoreItem*& p) { return Next (p, [] (CBarItem* r) { return r->IsNoteOrRest(); }); }
bool CTrkBar::GetNextAnyNote (CScoreItem*& p) { return Next (p, [] (CBarItem* r) { return r->IsAnyNote(); }); }
bool CTrkBar::GetNextRawNote (CScoreItem*& p) { return Next (p, [] (CBarItem* r) { return r->IsRawNote(); }); }

CBarItem* CTrkBar::GetFirstItem() { return m_pItems != nullptr ? m_pItems->First() : nullptr; }

// ---- per-record helpers
void CTrkBar::MarkAllDeleted()
{
    for (CScoreItem* p = nullptr; GetNextItem (p, 0);)
        static_cast<CBarItem*> (p)->Delete (nullptr); // every item goes: none lets go of its partners
}

// Staff -32767 asks whether any staff is selected. With flags 0,1,0,0 it gives true, staff 1 gives
// true, and staff 4 gives false without touching the array.
bool CTrkBar::IsStaffSelected (int staff) const
{
    if (staff == -32767)
        return (m_staffSelected[0] | m_staffSelected[1] | m_staffSelected[2] | m_staffSelected[3]) != 0;
    return staff >= 0 && staff < 4 && m_staffSelected[staff] != 0;
}

// Staff -32767 sets all four flags at once; other numbers outside 0 to 3 are ignored.
void CTrkBar::SetStaffSelected (int staff, bool b)
{
    if (staff == -32767)
        std::memset (m_staffSelected, b ? 1 : 0, 4);
    else if (staff >= 0 && staff < 4)
        m_staffSelected[staff] = b ? 1 : 0;
}

// Rebuilds m_voiceUsed from the notes and rests as it counts. Voices 0, 2, 0 return 2 and leave
// flags 0 and 2 set.
int CTrkBar::CountVoices()
{
    std::memset (m_voiceUsed, 0, sizeof m_voiceUsed);
    int n = 0;
    for (CScoreItem* p = nullptr; GetNextNoteRestAll (p);)
    {
        const int v = static_cast<CBarItem*> (p)->GetVoice();
        if (m_voiceUsed[v] == 0)
            ++n;
        m_voiceUsed[v] = 1;
    }
    return n;
}

// Reads the flags left by CountVoices and does not walk the items. With flags 0 and 2 set, voice 0
// gives true; with only flag 0 set it gives false.
bool CTrkBar::HasOtherVoices (TItemSV sv) const
{
    for (int v = 0; v < 8; ++v)
        if (v != sv.voice && m_voiceUsed[v] != 0)
            return true;
    return false;
}

// An id is unique only among records of the same status in this bar, and 0 means none. An item
// that has one keeps it; otherwise it gets the lowest free id from 1 to 15, or the result is -1
// when all are taken.
int CTrkBar::AssignAlterId (CBarItem* item)
{
    if (item->GetAlterId() != 0)
        return item->GetAlterId();
    bool used[16] = {};
    // The item itself may be met here with id 0, which does no harm because the search starts at
    // 1. With 1, 2 and 4 taken, the result is 3.
    for (CScoreItem* p = nullptr; GetNextItem (p, item->GetStatus());)
        used[static_cast<CBarItem*> (p)->GetAlterId()] = true;
    for (int id = 1; id < 16; ++id)
        if (! used[id])
        {
            item->SetAlterId (id);
            return id;
        }
    return -1;
}

// ---- creation and insertion
CScoreItem* CTrkBar::CreateItem (int type, int clock, bool bAfterSame)
{
    if (m_pItems == nullptr || ! IsBarItemStatus (type) || type == EOB_OBJ)
        return nullptr;
    // This temporary record serves only to look up the fixed size for the type.
    CBarItem templ;
    templ.SetStatus (type);
    templ.SetLength (templ.GetSizeForStatus());
    const int fixed = templ.GetLength();
    if (fixed < kBarItemHeaderSize)
        return nullptr;
    // An empty record of some classes is longer than their fixed part (a text's empty style
    // block): the new record is as long as its own layout says, so nothing reads past it.
    std::vector<uint8_t> empty ((size_t) fixed + kEmptyRecordSlack, 0);
    // Trial construction outside the buffer, since the size must be known before room can be made
    // in it.
    auto* shape = new (empty.data()) CBarItem();
    shape->SetStatus (type);
    shape->SetLength (fixed);
    // Never below the fixed part and never beyond the trial area. With a fixed part of 40 the
    // limits are 40 and 104, so a computed 52 stays 52 and 36 becomes 40.
    const int size = std::clamp (ConstructItem (type, shape)->CalcLength(), fixed, (int) empty.size());
    CScoreItem* r = m_pItems->InsertAt (std::max (clock, 0), size, bAfterSame);
    if (r == nullptr)
        return nullptr;
    // The record is constructed anew in its final place; status, length and clock are written
    // afterwards so that they hold whatever construction left there.
    r = ConstructItem (type, r);
    r->SetStatus (type);
    r->SetLength (size);
    r->SetClock (clock, false);
    return r;
}

CScoreItem* CTrkBar::InsertRecord (int clock, int len, bool bAfterSame)
{
    // Only makes room; unlike CreateItem it does not construct the class of an item there.
    return m_pItems != nullptr ? m_pItems->InsertAt (std::max (clock, 0), len, bAfterSame) : nullptr;
}

CScoreItem* CTrkBar::InsertItem (const CScoreItem* item, bool bAfterSame)
{
    if (m_pItems == nullptr)
        return nullptr;
    // Copied first because item may lie in this very buffer, where the insertion can move it. It
    // also lets a negative clock be corrected without changing the caller's record.
    std::vector<uint8_t> copy ((const uint8_t*) item, (const uint8_t*) item + item->GetLength());
    auto* c = (CScoreItem*) copy.data();
    if (c->GetClock() < 0)
        c->SetClock (0, false);
    CScoreItem* r = m_pItems->InsertAt (c->GetClock(), (int) copy.size(), bAfterSame);
    // Overwrites the whole record, header included, so the length stored in the source must match
    // its real size.
    if (r != nullptr)
        std::memcpy ((void*) r, copy.data(), copy.size());
    return r;
}

// The block must hold one complete record. The clock argument chooses the position, while the
// record keeps the clock stored in the block.
CScoreItem* CTrkBar::InsertFromBlock (int clock, const juce::MemoryBlock& block)
{
    if (m_pItems == nullptr)
        return nullptr;
    CScoreItem* r = m_pItems->InsertAt (std::max (clock, 0), (int) block.getSize(), false);
    if (r != nullptr)
        std::memcpy ((void*) r, block.getData(), block.getSize());
    return r;
}

// Needs an existing buffer, as there is no null check. Go on with the returned pointer, because
// resizing can move the record.
CScoreItem* CTrkBar::ResizeItem (CScoreItem* item, int delta) { return m_pItems->ResizeItem (item, delta); }
CScoreItem* CTrkBar::DuplicateItem (CScoreItem* item) { return m_pItems->DuplicateItem (item); }

void CTrkBar::PackItems()
{
    if (m_pItems == nullptr)
        return;
    // A buffer of nothing but a fresh end record is what packing would make of it: the
    // transcription packs every measure of every track it notates, most of them empty.
    if (m_pItems->getSize() == (size_t) kBarItemHeaderSize)
    {
        const CBarItem fresh;
        if (std::memcmp (m_pItems->getData(), (const void*) &fresh, (size_t) kBarItemHeaderSize) == 0)
            return;
    }
    CItemBuffer packed;
    for (CScoreItem* p = nullptr; GetNextItem (p, 0);)
        packed.Append (p);
    // The walk above leaves out the end record, so a new one is added; a default CBarItem serves
    // as that.
    CBarItem eob;
    packed.Append (&eob);
    // The old buffer now belongs to the local and is freed on return, so all earlier record
    // pointers become invalid.
    m_pItems->swapWith (packed);

    for (CScoreItem* p = nullptr; GetNextItem (p, 0);)
    {
        // Fits each record to what its content needs: length 96 with a computed 80 gives -16 and
        // shrinks it. The walk continues from the pointer that ResizeItem returns.
        const int delta = p->CalcLength() - p->GetLength();
        if (delta != 0)
            p = m_pItems->ResizeItem (p, delta);
    }
}

void CTrkBar::SortItems()
{
    if (m_pItems == nullptr || m_pItems->getSize() == 0)
        return;
    // Neighbour swaps until no neighbouring pair needs one, done on the records' offsets and
    // moved once at the end, so a nearly sorted bar costs one walk.
    TReusedScratch<std::vector<CBarItem*>> room;
    // The vector is reused between calls, so it may still hold pointers from an earlier sort until
    // it is cleared.
    std::vector<CBarItem*>& recs = *room;
    recs.clear();
    CBarItem* r = m_pItems->First();
    // Relies on the end record being present to stop. Afterwards r points at it, and it is copied
    // last below.
    while (r->m_status != EOB_OBJ)
    {
        recs.push_back (r);
        r = r->NextItem();
    }
    bool moved = false;
    // Insertion sort: each record moves back while it must stand before its neighbour. Clocks 0,
    // 480, 240 need one swap, and records that compare equal keep their order.
    for (size_t i = 1; i < recs.size(); ++i)
        for (size_t j = i; j > 0 && MustSwap (recs[j - 1], recs[j]); --j)
        {
            std::swap (recs[j - 1], recs[j]);
            moved = true;
        }
    if (! moved)
        return;
    // Records differ in length and cannot trade places in the buffer, so they are copied in sorted
    // order into a second one of the same size.
    CItemBuffer sorted;
    sorted.setSize (m_pItems->getSize(), false);
    auto* out = (uint8_t*) sorted.getData();
    for (CBarItem* rec : recs)
    {
        std::memcpy (out, (const void*) rec, (size_t) rec->GetLength());
        out += rec->GetLength();
    }
    std::memcpy (out, (const void*) r, kBarItemHeaderSize);
    m_pItems->swapWith (sorted);
}

// ---- XML
void CTrkBar::WriteXMLTo (juce::XmlElement& parent) const
{
    WriteXML (*parent.createNewChildElement ("TrkBar"));
}

void CTrkBar::WriteXML (juce::XmlElement& e) const
{
    CArrayItem::WriteXML (e);
    // Zero is left out, and the reader keeps its present value when the attribute is missing.
    if (m_ossiaAbove != 0)
        e.setAttribute ("ossiaAbove", (int) m_ossiaAbove);
    if (m_ossiaBelow != 0)
        e.setAttribute ("ossiaBelow", (int) m_ossiaBelow);
    auto* map = e.createNewChildElement ("Staffmap");
    map->setAttribute ("use", m_bUseStaffMap != 0 ? 1 : 0);
    map->setAttribute ("clefAtEnd", m_bClefAtEnd != 0 ? 1 : 0);
    map->setAttribute ("lineMap", (int) m_lineMap);

    auto* items = e.createNewChildElement ("Items");
    // The walking methods are not const, though nothing is changed here.
    auto* self = const_cast<CTrkBar*> (this);
    int n = 0;
    for (CScoreItem* p = nullptr; self->GetNextItem (p, 0);)
        ++n;
    items->setAttribute ("numItems", n);
    for (CScoreItem* p = nullptr; self->GetNextItem (p, 0);)
    {
        // A record without an XML name is counted but not written, so numItems can exceed the
        // number of children.
        const juce::String name = p->GetXMLName();
        if (name.isNotEmpty())
            p->WriteXML (*items->createNewChildElement (name));
    }
}

void CTrkBar::ReadXML (const juce::XmlElement& e)
{
    CArrayItem::ReadXML (e);
    m_ossiaAbove = e.getIntAttribute ("ossiaAbove", m_ossiaAbove);
    m_ossiaBelow = e.getIntAttribute ("ossiaBelow", m_ossiaBelow);
    if (const auto* map = e.getChildByName ("Staffmap"))
    {
        m_bUseStaffMap = map->getBoolAttribute ("use", m_bUseStaffMap != 0) ? 1 : 0;
        m_bClefAtEnd = map->getBoolAttribute ("clefAtEnd", m_bClefAtEnd != 0) ? 1 : 0;
        m_lineMap = (uint16_t) map->getIntAttribute ("lineMap", m_lineMap);
    }
    if (m_pItems == nullptr)
        InitItems (m_pScore);

    if (const auto* items = e.getChildByName ("Items"))
    {
        // The smaller number wins, so a count of 5 with 4 children reads 4.
        const int n = std::min (items->getIntAttribute ("numItems", 0), items->getNumChildElements());
        TScratch scratch (kMaxXmlRecordSize);
        for (int i = 0; i < n; ++i)
        {
            const auto* child = items->getChildElement (i);
            if (child == nullptr)
                continue;
            const int status = child->getIntAttribute ("status", 0);
            // Measures, tracks, systems and the like own memory: never inside an item buffer.
            if (status <= BAR_OBJ)
                ThrowOnError (kErrCorrupted);
            // An unsuitable status is skipped and reading goes on, whereas the check above ends it
            // with an error.
            if (! IsBarItemStatus (status) || status == EOB_OBJ)
                continue;
            // Turns the blank record into the class for this status, so that the ReadXML call
            // below reaches the right type.
            CScoreItem* rec = ConstructItem (status, scratch.Fresh());
            rec->ReadXML (*child);
            auto* item = static_cast<CBarItem*> (rec);
            if (item->IsMute() && item->m_color == 11)
                item->m_color = 0;
            // The length comes from the content just read, not from the file. It must cover at
            // least the header and fit the scratch area the record lives in.
            const int len = rec->CalcLength();
            if (len < kBarItemHeaderSize || len > kMaxXmlRecordSize)
                ThrowOnError (kErrCorrupted);
            rec->SetLength (len);
            if (item->m_clock < 0)
                item->m_clock = 0;
            m_pItems->Append (rec);
        }
    }
    // The file's order is not relied on; the records are put in bar order here.
    SortItems();
    // Set again because the base class has read its own attributes in the meantime.
    m_length = kTrkBarLength;
}

// ---- old "BDAT" chunk
void CTrkBar::ReportDamage() const
{
    const juce::String text = TRANS ("Track") + " " + juce::String (m_track + 1) + " " + TRANS ("measure") + " "
                              + juce::String (m_number + 1) + " " + TRANS ("was damaged and needed repair.");
    DocumentHost().AskUser (juce::MessageBoxIconType::NoIcon, TRANS ("Warning"), text, TRANS ("OK"));
}

// Collects the records in a local block and swaps it in at the end. After damage the bar keeps the
// records read before the bad one.
void CTrkBar::ReadItems (CScore* score, CChunkFile& chunk)
{
    m_pScore = score;
    const bool preview = score != nullptr && score->m_bPreviewOnly;
    chunk.BeginChunk (CChunkFile::MakeTag ("BDAT"));
    const int count = chunk.GetShort();

    CItemBuffer block;
    TScratch scratch ((size_t) kMaxOldRecordSize + 64);
    // A negative count means damage, and the loop then does not run at all.
    bool damaged = count < 0;
    for (int i = 0; i < count && ! damaged; ++i)
    {
        // Comparing this counter before and after a record shows whether the data ran out while it
        // was being read.
        const int shortReads = chunk.GetShortReads();
        CScoreItem* rec = scratch.Fresh();
        try
        {
            rec->ReadOld (score, chunk);
        }
        catch (TError)
        {
            damaged = true;
            break;
        }
        const int status = rec->GetStatus();
        // Old pictures are dropped (their record ends with length 0: no class holds them).
        if (status == PICTURE_OBJ && chunk.GetShortReads() == shortReads)
            continue;
        // The end record is exempt from the upper limit, so that its status is not mistaken for
        // damage.
        if (rec->GetLength() <= 0 || status < 16 || (status >= 176 && status != EOB_OBJ)
            || chunk.GetShortReads() != shortReads)
        {
            damaged = true;
            break;
        }
        if (status == EOB_OBJ)
            break; // the end record closes the bar; anything after it is not read
        // A status within the limits that is no bar item is dropped without counting as damage.
        if (! IsBarItemStatus (status))
            continue;
        block.Append (rec);
    }
    // Added whether or not the chunk held one, since every walk needs it to stop.
    CBarItem eob;
    block.Append (&eob);
    // Previews load without a message, but the bar is repaired in the same way.
    if (damaged && ! preview)
        ReportDamage();

    if (m_pItems == nullptr)
        m_pItems = new CItemBuffer();
    // The former records pass to block and are freed on return.
    m_pItems->swapWith (block);
    // Reached after damage as well, so the chunk opened above is closed in both cases.
    chunk.EndChunk();
    // Nothing in this chunk supplies these values, so they start from zero.
    m_ossiaAbove = m_ossiaBelow = 0;
}

// Deleted records are passed over and keep their old font data.
void CTrkBar::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    for (CScoreItem* p = nullptr; GetNextItem (p, 0);)
        if (! p->IsDeleted())
            ApplyItemFontMap (p, table, m_pScore);
}
