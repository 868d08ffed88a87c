/*
 * Packs the selected part of a score into one flat byte block and puts it on the clipboard.
 * CopyToClipboard clamps a copy of the selection's corners and fills the header's track entries,
 * then WriteMeasures and WriteTrkBars turn the range into separate byte vectors. During the second
 * walk TakeExtents widens the header's first and last values item by item, with TWalk carrying
 * what must outlive one measure. The header leads the block but is appended only after both walks,
 * because they write into it and the section sizes are known last.
 */
#include "tasks/TCopyRecord.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHairpin.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CClipboard.h"

TCopyRecord gCopyRecord;

void TClipHeader::Reset (int firstBarOfRange)
{
    std::memset ((void*) this, 0, sizeof (*this));
    headerSize = kSize;
    version = kVersion;
    // The first values start high and the last values low, so the first item met replaces them
    // through plain min and max. 0x7fff in startClock also serves as "no item counted yet".
    firstTrack = firstStaff = startClock = firstVoice = 0x7fff;
    firstBar = firstBarOfRange;
    lastTrack = lastStaff = lastBar = lastBarClock = lastVoice = -32767;
    firstNoteClock = 0x7fff;
}

void CopyNameCut (const juce::String& name, char* out, size_t room)
{
    if (room == 0)
        return;
    const char* utf8 = name.toRawUTF8();
    // One byte is kept back for the NUL. With room 4 and a name of bytes 61 62 C3 A9, n starts at
    // 3, lands on the continuation byte A9 and steps back to 2, leaving "ab" and two zeros.
    size_t n = std::min (std::strlen (utf8), room - 1);
    // step back over continuation bytes so that no sequence is split
    if (n < std::strlen (utf8))
        while (n > 0 && (static_cast<uint8_t> (utf8[n]) & 0xc0) == 0x80)
            --n;
    std::memcpy (out, utf8, n);
    std::memset (out + n, 0, room - n);
}

namespace
{
using Bytes = std::vector<uint8_t>;

void Append (Bytes& to, const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*> (p);
    to.insert (to.end(), b, b + n);
}
void AppendInt32 (Bytes& to, int32_t v) { Append (to, &v, sizeof (v)); }

// Closes a run of items with the bare header of a default CBarItem.
void AppendEndRecord (Bytes& to)
{
    CBarItem eob;
    Append (to, &eob, (size_t) kBarItemHeaderSize);
}

// A note also counts when only some of its heads are selected; CopyCounted then leaves the others
// out.
bool IsSelectedItem (CBarItem* it) { return it->IsAnyNote() ? it->HasSelection() || it->IsSelected() : it->IsSelected(); }

// State of one WriteTrkBars walk. clocksPassed, the length of the measures already walked,
// restarts with each track; rawHeadMet and lastRawVoice run on through all tracks.
struct TWalk
{
    TCopyRecord& work;
    TClipHeader& h;
    CScore* score;
    bool rawHeadMet = false;
    int lastRawVoice = -1;
    int64_t clocksPassed = 0;
};

// Sum of the meter lengths of n measures from bar on, not past the track's last.
int MeasureClocks (CScore* score, int track, int bar, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
    {
        CTrkBar* tb = score->GetTrkBar (track, bar + i);
        if (tb == nullptr)
            break;
        sum += tb->GetBarClocks();
    }
    return sum;
}

// Distance in clocks from the spanner's clock to its end.
int EndDistance (CScore* score, CTrkBar* tb, CBarItem* it)
{
    const int m = tb->m_number;
    const int track = tb->m_track;
    const TItemSV sv { it->GetStaff(), it->GetVoice() };
    CBarItem* end = nullptr;
    const int span = it->GetEndBar (ProgramPlace (*tb, gArtist));
    int n = span;
    if (it->IsHairpin())
    {
        // A hairpin's end measure is held to the score's last one, and n is shortened with it so
        // that the clock sum matches.
        const int endBar = std::min (m + n, score->GetNumBars() - 1);
        n = endBar - m;
        if (CTrkBar* endTb = score->GetTrkBar (track, endBar))
        {
            end = endTb->FindNearestNoteRest (sv, it->GetEndSlot(), false, true);
        }
    }
    else
    {
        CTrkBar* where = nullptr;
        end = tb->FindEndNoteOrRest (it, &where);
        // The end note may lie in another measure than GetEndBar gave, so n follows the measure
        // where it was found.
        if (end != nullptr && where != nullptr)
            n = where->m_number - m;
    }
    if (end != nullptr)
        return end->GetClock() + MeasureClocks (score, track, m, n) - it->GetClock();
    // Without an end note the end slot itself is converted. An end exactly on the barline is
    // pulled back one clock to stay inside its measure.
    int c = tb->SlotToClock (sv, it->GetEndSlot(), true);
    if (c == tb->GetBarClocks())
        --c;
    return c + MeasureClocks (score, track, m, span) - it->GetClock();
}

// Appends the copy of a counted item to the record being built.
void CopyCounted (TWalk& w, CTrkBar* tb, CBarItem* it, Bytes& rec)
{
    // Chords are rebuilt piece by piece as fixed part, kept heads and marks, so that unselected
    // heads drop out. When no head is selected on its own, the note as a whole is, and all heads
    // are kept.
    if (it->IsAnyNote() && it->GetNumParts() >= 2)
    {
        auto* note = static_cast<CRawNote*> (it);
        const size_t start = rec.size();
        Append (rec, note, CRawNote::kFixedLength);
        const bool any = note->HasSelection();
        int heads = 0;
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (! any || note->GetHead (i)->IsSelected())
            {
                Append (rec, note->GetHead (i), sizeof (CHead));
                ++heads;
            }
        const int marksOffset = note->GetMarksOffset();
        const int marksBytes = note->GetLength() - marksOffset;
        if (marksBytes > 0)
            Append (rec, note->Bytes() + marksOffset, (size_t) marksBytes);
        // Taken only after the last append, since growing the vector can move its bytes; that is
        // why start is an offset and not a pointer.
        auto* copy = reinterpret_cast<CRawNote*> (reinterpret_cast<uint8_t*> (rec.data()) + start);
        // The length must match the bytes appended above, so 16 has to stay equal to sizeof
        // (CHead). One head kept out of three gives the fixed length + 16 + the marks.
        copy->SetLength (CRawNote::kFixedLength + 16 * heads + std::max (0, marksBytes));
        copy->m_numParts = (uint8_t) heads;
        return;
    }
    const size_t start = rec.size();
    Append (rec, it, (size_t) it->GetLength());
    if (it->HasEndPoint())
    {
        // Measured on the original, which still sits in its measure. The copy's end slot then
        // holds a distance in clocks, not a slot.
        const int d = EndDistance (w.score, tb, it);
        // the copy gets its own dispatch pointer from the original so SetEndSlot reaches its field
        auto* copy = reinterpret_cast<CBarItem*> (reinterpret_cast<uint8_t*> (rec.data()) + start);
        copy->SetEndSlot (d);
    }
}

// Widens the header's extents by one copied item. Clocks with clocksPassed added count from the
// start of the range's first measure, the others from the item's own measure.
void TakeExtents (TWalk& w, CBarItem* it, int track, int bar)
{
    TClipHeader& h = w.h;
    h.hasData = 1;
    int e = it->GetClock();
    int lo = it->GetStaff(), hi = lo;
    // The heads of a chord may sit on different staves, so all of them count, including those not
    // copied.
    if (it->IsAnyNote())
    {
        auto* note = static_cast<CRawNote*> (it);
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            lo = std::min (lo, note->GetHead (i)->GetStaff());
            hi = std::max (hi, note->GetHead (i)->GetStaff());
        }
    }
    if (bar == h.firstBar)
        h.startClock = std::min (h.startClock, it->GetClock());
    const int voice = it->GetVoice();
    h.firstVoice = std::min (h.firstVoice, voice);
    h.firstTrack = std::min (h.firstTrack, track);
    h.firstStaff = std::min (h.firstStaff, lo);
    h.lastBar = std::max (h.lastBar, bar);
    h.lastTrack = std::max (h.lastTrack, track);
    h.lastStaff = std::max (h.lastStaff, hi);
    h.lastVoice = std::max (h.lastVoice, voice);
    // Until the first raw head arrives, the first data item provides the first clock; the raw head
    // then overrides it.
    if (it->IsData() && ! w.rawHeadMet && h.firstNoteClock == 0x7fff)
        h.firstNoteClock = it->GetClock() + w.clocksPassed;
    const bool rawHead = it->IsRawHead();
    if (rawHead)
    {
        if (! w.rawHeadMet)
        {
            w.rawHeadMet = true;
            // The first raw head replaces whatever start earlier items had set. Later items of the
            // first measure can still lower it through the min above.
            h.startClock = it->GetClock();
            h.firstNoteClock = it->GetClock() + w.clocksPassed;
        }
        else if (voice != w.lastRawVoice)
            h.tracks[track].voicesDiffer = 1;
        w.lastRawVoice = voice;
        if (it->IsNoteOrRest())
            h.hasNotes = 1;
        // The last clock the note fills, not the one after it: clock 1024 with duration 1024 ends
        // at 2047.
        e = it->GetClock() + (int) static_cast<CRawHead*> (it)->GetDuration() - 1;
        h.noteSpan = std::max<int64_t> (h.noteSpan, e + w.clocksPassed);
    }
    // Other items stretch the end only as long as no note or rest has been copied; after that the
    // raw heads alone decide it.
    if (rawHead || h.hasNotes == 0)
    {
        h.lastBarClock = std::max (h.lastBarClock, e);
        h.length = std::max<int64_t> (h.length, e + w.clocksPassed);
    }
}

// Both corners are inclusive, and slots matter only in the corner measures: with a start at
// measure 2, slot 5, slot 4 of measure 2 is out but slot 0 of measure 3 is in.
bool InRange (const TCopyRecord& work, int bar, int slot)
{
    const bool after = bar > work.m_start.bar || (bar == work.m_start.bar && slot >= work.m_start.slot);
    const bool before = bar < work.m_end.bar || (bar == work.m_end.bar && slot <= work.m_end.slot);
    return after && before;
}

// Writes each measure as its CBar bytes, item count, byte size and then the whole item buffer,
// selected or not. Selected tempos, texts and expressions only mark the header as having data. A
// measure that cannot be had ends the copy.
bool WriteMeasures (TCopyRecord& work, Bytes& out)
{
    CScore* score = work.m_pScore;
    size_t total = 0;
    for (int b = work.m_start.bar; b <= work.m_end.bar; ++b)
        if (CBar* bar = score->GetBar (b))
            total += (size_t) bar->GetTotalLength();
    out.reserve (2 * total);
    for (int b = work.m_start.bar; b <= work.m_end.bar; ++b)
    {
        CBar* bar = score->GetBar (b);
        if (bar == nullptr)
            return false;
        Append (out, bar, sizeof (CBar));
        const CItemBuffer* items = bar->m_pItems;
        AppendInt32 (out, items != nullptr ? items->CountItems() : 0);
        AppendInt32 (out, items != nullptr ? (int32_t) items->getSize() : 0);
        if (items != nullptr && items->getSize() > 0)
            Append (out, items->getData(), items->getSize());
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        {
            const bool kind = it->IsTempo() || it->IsText() || it->IsExpression();
            if (kind && it->IsSelected())
            {
                work.m_header.hasData = 1;
                work.m_header.lastBar = std::max (work.m_header.lastBar, b);
            }
        }
    }
    return true;
}

// Writes the range track by track, and within a track measure by measure: the CTrkBar bytes, a
// byte count, the copied items and an end record. A measure with nothing copied still gets its
// record, which keeps runBars records per track.
bool WriteTrkBars (TCopyRecord& work, Bytes& out)
{
    CScore* score = work.m_pScore;
    TClipHeader& h = work.m_header;
    TWalk w { work, h, score };
    h.hasNotes = 0;
    h.lastBarClock = 0;
    for (int t = work.m_start.track; t <= work.m_end.track; ++t)
    {
        // Staff and voice restart with each track, so the values left at the end are those of the
        // last track walked.
        h.lastStaff = 0;
        h.lastVoice = -32767;
        w.clocksPassed = 0;
        for (int b = work.m_start.bar; b <= work.m_end.bar; ++b)
        {
            CTrkBar* tb = score->GetTrkBar (t, b);
            if (tb == nullptr)
                return false;
            Bytes rec;
            rec.reserve ((size_t) tb->GetTotalLength() + 88);
            Append (rec, tb, sizeof (CTrkBar));
            // Placeholder for the byte count, which is filled in once the items and the end record
            // are in place.
            AppendInt32 (rec, 0);
            const size_t itemsStart = rec.size();
            for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
            {
                auto* it = static_cast<CBarItem*> (si);
                if (it->IsClef() || it->IsKeySig())
                {
                    // Until the first item is counted, each clef or key met overwrites the one
                    // found at the start of the range, so the header shows what applies where the
                    // block starts.
                    if (h.startClock == 0x7fff && t >= 0 && t < TClipHeader::kMaxTracks)
                    {
                        // one plain statement each: GCC's vptr sanitizer lost the item pointer
                        // in a conditional array expression here
                        int32_t* const row = it->IsClef() ? h.tracks[t].clefs : h.tracks[t].keys;
                        row[it->GetStaff() & 7] = it->GetValue();
                    }
                    // Clefs and keys are copied by position, without being selected themselves,
                    // and never widen the extents.
                    if (InRange (work, b, it->GetSlot()))
                        Append (rec, it, (size_t) it->GetLength());
                    continue;
                }
                if (! IsSelectedItem (it))
                    continue;
                // A tempo goes along flagged as a part mark and selected, but skips TakeExtents
                // and so moves neither the start nor the end.
                if (it->IsTempo())
                {
                    const size_t at = rec.size();
                    Append (rec, it, (size_t) it->GetLength());
                    auto* copy = reinterpret_cast<CBarItem*> (reinterpret_cast<uint8_t*> (rec.data()) + at);
                    copy->m_flags |= CBarItem::kPartMark | CBarItem::kSelected;
                    continue;
                }
                CopyCounted (w, tb, it, rec);
                TakeExtents (w, it, t, b);
            }
            AppendEndRecord (rec);
            // Counts the items with their end record, but not the CTrkBar or the count itself.
            const int32_t count = (int32_t) (rec.size() - itemsStart);
            std::memcpy (static_cast<uint8_t*> (rec.data()) + sizeof (CTrkBar), &count, sizeof (count));
            out.insert (out.end(), rec.begin(), rec.end());
            w.clocksPassed += score->GetBar (b) != nullptr ? score->GetBar (b)->GetBarClocks() : 0;
        }
    }
    return true;
}
} // namespace

bool CopyToClipboard (TCopyRecord& work)
{
    // Block and clipboard are emptied before anything can fail, so each early return leaves no old
    // content behind.
    work.m_block.setSize (0);
    work.m_pScore = gActiveScore;
    gClipboard.Empty();
    CScore* score = work.m_pScore;
    if (score == nullptr || score->GetSelection() == nullptr)
        return false;
    work.m_start = score->GetSelection()->m_start;
    work.m_end = score->GetSelection()->m_end;
    TClipHeader& h = work.m_header;
    h.Reset (work.m_start.bar);
    // Without a usable range both walks are skipped, but selected page items are still copied.
    const bool rangeSet = work.m_start.bar < CSelect::kUnsetStart && work.m_end.bar >= 0 && ! score->IsEmpty();
    Bytes bars, trkBars, pageItems;
    if (rangeSet)
    {
        work.m_start.track = std::max (0, work.m_start.track);
        work.m_start.bar = std::max (0, work.m_start.bar);
        work.m_end.track = std::min (work.m_end.track, score->GetNumTracks() - 1);
        work.m_end.bar = std::min (work.m_end.bar, score->GetNumBars() - 1);
        // Set again because Reset took the measure before clamping.
        h.firstBar = work.m_start.bar;
        h.runFirstTrack = (int16_t) work.m_start.track;
        h.runBars = work.m_end.bar - work.m_start.bar + 1;
        // Must run before WriteTrkBars, which overwrites clefs and keys with later ones it meets.
        for (int t = 0; t < std::min (score->GetNumTracks(), TClipHeader::kMaxTracks); ++t)
        {
            CTrack* track = score->GetTrack (t);
            TClipTrack& e = h.tracks[t];
            e.numStaves = track->GetNumStaves();
            for (int s = 0; s < e.numStaves; ++s)
            {
                int clef = 0, key = 0;
                if (CTrkBar* tb = score->GetTrkBar (t, work.m_start.bar))
                {
                    tb->FindClefAndKey (0, s, &clef, &key, nullptr);
                }
                e.clefs[s] = clef;
                e.keys[s] = key;
            }
            CopyNameCut (track->GetName (false), e.name, sizeof (e.name));
            e.clefs[3] = e.clefs[0];
            e.keys[3] = e.keys[0];
            e.transpose = (track->m_flags & CTrack::kTransposed) != 0 ? track->GetTransposeSteps() : 0;
        }
        if (! WriteMeasures (work, bars) || ! WriteTrkBars (work, trkBars))
        {
            work.m_block.setSize (0);
            return false;
        }
    }
    bool anyPageItem = false;
    for (int i = 0; i < score->GetNumPageItems(); ++i)
    {
        CScoreItem* it = score->GetPageItem (i);
        if (it == nullptr || it->IsDeleted() || ! it->IsSelected())
            continue;
        Append (pageItems, it, (size_t) it->GetLength());
        anyPageItem = true;
    }
    if (anyPageItem)
    {
        AppendEndRecord (pageItems);
        h.hasData = 1;
    }
    // Both held a last clock until here and now become distances from the start. A lone note at
    // 1024 with duration 1024 gives 2047 - 1024 = 1023.
    h.noteSpan -= h.firstNoteClock;
    h.length -= h.startClock;
    h.barBytes = (int64_t) bars.size();
    h.itemBytes = (int64_t) trkBars.size();
    h.pageItemBytes = (int64_t) pageItems.size();
    // The sections follow in the order of the three sizes in the header.
    work.m_block.append (&h, sizeof (h));
    work.m_block.append (bars.data(), bars.size());
    work.m_block.append (trkBars.data(), trkBars.size());
    work.m_block.append (pageItems.data(), pageItems.size());
    SetClipboard (CClipboard::kTag, work.m_block);
    work.m_block.setSize (0);
    return true;
}
