// The transcription engine's note values: one voice of one bar becomes notes of notated values
// tied along beats and bar lines, with staccato and tenuto from the played length and grace
// notes from very short heads of chords.
#include <algorithm>
#include <cstring>
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "app/CBuffer.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/CTranscriber.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"

namespace
{
// A missing score or track counts as not percussion, so Build can ask without a null check of its
// own.
bool IsPercussion (CScore* score, int track)
{
    CTrack* t = score != nullptr ? score->GetTrack (track) : nullptr;
    return t != nullptr && t->m_trackType == CTrack::kPercussion;
}
} // namespace

// Slots belong to the score's bar, not to the track's, so the bar is looked up by the track bar's
// number. Without one the slot is 0.
int CTranscriber::SlotOf (CScore* score, const CTrkBar* tb, int clock)
{
    CBar* bar = score != nullptr ? score->GetBar (tb->m_number) : nullptr;
    return bar != nullptr ? bar->ClockToSlot (clock, true) : 0;
}

// Works on the linked bar and voice in an order that matters: merge chords, collect the notes with
// their limits, build the tied values, then look for grace notes. It returns false as soon as a
// merge or insertion fails, and steps already taken are not undone.
bool CTranscriber::NotateVoice()
{
    CTrkBar* const home = trkBar;
    const TItemSV sv = SV();
    const int B = home->GetBarClocks();

    // 1. items struck at one clock are one chord; a note takes the raw note in
    for (bool again = true; again;)
    {
        // Each merge changes the records being walked, so the scan starts afresh after it. Three
        // raw notes at one clock take two merging passes and a third that finds nothing.
        again = false;
        CRawNote* prev = nullptr;
        for (CScoreItem* p = nullptr; home->GetNextAnyNoteSV (p, sv);)
        {
            auto* n = static_cast<CRawNote*> (p);
            if (n->IsGrace())
                continue;
            // At least one of the two must be raw: two notes already written at the same clock
            // stay separate.
            if (prev != nullptr && prev->m_clock == n->m_clock && (prev->IsRawNote() || n->IsRawNote()))
            {
                // A written note is kept as the target whichever side it stands on. If both are
                // raw, the later one takes in the earlier.
                CRawNote* target = prev->IsNote() ? prev : n;
                CRawNote* source = target == prev ? n : prev;
                if (MergeNotes (target, source) == nullptr)
                    return false;
                again = true;
                break;
            }
            prev = n;
        }
    }

    // 2. collect the notes to convert with the clock each may sound to
    std::vector<TWork> work;
    // This points into the vector, so it is cleared before each push_back and taken again from
    // work.back(), as growth may move the elements.
    TWork* pending = nullptr;
    int pendingIndex = -1;
    // Clocks from the start of the home bar to the start of tb. Adding it puts clocks of later
    // bars on the home bar's scale, which limits and ends use.
    int a = 0;
    CTrkBar* tb = home;
    for (bool done = false; ! done;)
    {
        for (CScoreItem* p = nullptr; tb->GetNextAnyNote (p);)
        {
            auto* n = static_cast<CRawNote*> (p);
            m_voicesPresent[n->GetVoice()] = 1;
            // An oversized length in the first head is cut to one clock less than the bar before
            // an end is worked out from it.
            if (n->m_numParts > 0 && n->GetHead (0)->clocks > 32766)
                n->GetHead (0)->clocks = (uint16_t) std::max (0, tb->GetBarClocks() - 1);
        }
        bool restart = false;
        for (CScoreItem* p = nullptr; ! done && tb->GetNextAnyNoteSV (p, sv);)
        {
            auto* n = static_cast<CRawNote*> (p);
            n->m_flags &= (uint8_t) ~CBarItem::kPartMark;
            // Conversion is confined to the home bar. Later bars are walked just to find what
            // stops a note that sounds over the bar line.
            const bool convert = a == 0 && Converts (n);
            if (! convert && n->HasSelection())
                n->DeSelect();
            // A grace note that isn't converted takes no time, so it must not cut the pending note
            // short.
            if (n->IsGrace() && ! convert)
                continue;
            if (pending != nullptr)
            {
                // The pending note may sound until this one starts. A raw note starts at its clock
                // plus the first head's offset, a written one at its notated clock. With bars of
                // 1920 clocks, a written note at clock 480 of the following bar sets the limit to
                // 480 + 1920 = 2400.
                if (n->IsRawNote())
                    pending->limit = Q (n->m_clock + (n->m_numParts > 0 ? n->GetHead (0)->offsetTime : 0)) + a;
                else if (a == 0 && n->m_clock == pending->Note()->m_clock)
                {
                    // the played note joins the chord already written at its clock
                    CRawNote* original = pending->original;
                    // The original was marked deleted when collected. The mark comes off so that
                    // it enters the merge as a live record, and its work entry is dropped because
                    // the merged chord replaces it. The walk then restarts, still in the home bar.
                    original->m_flags &= (uint8_t) ~CBarItem::kDeleted;
                    if (MergeNotes (n, original) == nullptr)
                        return false;
                    work.erase (work.begin() + pendingIndex);
                    pending = nullptr;
                    restart = true;
                    break;
                }
                else
                    pending->limit = n->m_clock + a;
                pending = nullptr;
                if (a > 0)
                {
                    // Past the home bar a single item is enough: it has set the last open limit,
                    // and nothing there is converted.
                    done = true;
                    break;
                }
            }
            if (convert)
            {
                TWork w;
                // The record is copied whole because Build inserts into the bar later, which can
                // move the buffer. The original pointer is used during collecting only, before any
                // such insertion.
                w.bytes.assign ((const uint8_t*) n, (const uint8_t*) n + n->GetLength());
                // The latest end among the heads as played: clock 480, offset -20 and 500 clocks
                // give 960.
                int end = n->m_clock;
                for (int i = 0; i < n->m_numParts; ++i)
                    end = std::max (end, n->m_clock + n->GetHead (i)->offsetTime + n->GetHead (i)->clocks);
                w.end = end;
                w.original = n;
                n->m_flags |= CBarItem::kDeleted;
                work.push_back (std::move (w));
                pendingIndex = (int) work.size() - 1;
                pending = &work.back();
            }
        }
        if (restart)
            continue;
        if (done || pending == nullptr)
            break;
        // No later item was found in this bar, so the pending note may run on and the search moves
        // a bar ahead.
        a += tb->GetBarClocks();
        CTrkBar* next = tb->IsLast() ? nullptr : BarAt (tb->m_number + 1);
        if (next == nullptr)
        {
            pending->limit = a;
            break;
        }
        tb = next;
        // A note ending no more than tol clocks past the bar line stops at the line, instead of
        // tying over for a sliver.
        if (pending->end < a + tol + 1)
        {
            pending->limit = a;
            break;
        }
    }

    // 3. each note split into values and built
    const int first = home->GetPickupOffset();
    const CBar* homeBar = m_score->GetBar (home->m_number);
    // Falls back to 480 without a bar or a beat length, and stays at least 1 because it is used as
    // a divisor below.
    const int beat = homeBar != nullptr ? std::max (1, homeBar->m_meter.beatClocks ? (int) homeBar->m_meter.beatClocks : 480) : 480;
    for (TWork& w : work)
    {
        if (w.limit < 0)
            w.limit = B;
        CRawNote* r = w.Note();
        // A record without heads would divide by zero in the averages below.
        if (r->m_numParts == 0)
            continue;
        // a note struck early on the bar's first beat was meant for it
        if (r->m_clock == first + grid && r->GetHead (0)->offsetTime < -grid / 2
            && r->GetPartEndClock (ALL_PARTS) - r->m_clock >= 2 * grid && r->m_clock % beat != 0)
        {
            // Clock and offsets shift by grid in opposite directions, so the sounding time stays
            // put. With first 0 and grid 120, a head at clock 120 with offset -70 sounds at 50; it
            // becomes clock 0 with offset 50.
            r->m_clock = (int16_t) first;
            for (int i = 0; i < r->m_numParts; ++i)
                r->GetHead (i)->offsetTime = (int16_t) (r->GetHead (i)->offsetTime + grid);
        }
        int offsets = 0, ends = 0, latest = r->m_clock;
        for (int i = 0; i < r->m_numParts; ++i)
        {
            const CHead* h = r->GetHead (i);
            offsets += h->offsetTime;
            ends += r->m_clock + h->offsetTime + h->clocks;
            latest = std::max (latest, r->m_clock + h->offsetTime + h->clocks);
        }
        // The chord starts at the average of its heads' starts. It ends with its longest head if
        // that fits the limit, otherwise at the average end: ends of 470 and 500 against a limit
        // of 480 give 485.
        const int start = r->m_clock + offsets / r->m_numParts;
        const int end = latest <= w.limit ? latest : ends / r->m_numParts;
        Link (home);
        std::vector<TTransSegment> segments;
        Split (r->m_clock, w.limit, start, end, segments);
        if (! Build (w, segments))
            return false;
        // Build links the bar of each segment in turn, so the home bar has to be linked again
        // before anything else uses trkBar.
        Link (home);
    }

    // 4. very short heads beside longer ones are grace notes
    Link (home);
    if (! ShortHeads())
        return false;
    // 5.
    Link (home);
    // Accidentals are redone last, when chords, tied segments and grace notes are all in place.
    home->RedoAccidentals();
    return true;
}

// Turns a raw record already copied into the linked bar into a note of the given length. The bar
// must be linked first, since slot, voices and stem are read from trkBar.
void CTranscriber::SetNoteValue (CRawNote* note, int clock, int length)
{
    ConstructItem (NOTE_OBJ, note);
    note->SetStatus (NOTE_OBJ);
    int index = 3, dots = 0;
    gDurationUtil.GetIndexAndDots (std::max (1, length), &index, &dots);
    note->SetNoteIndex (index);
    note->SetNumDots (dots);
    note->m_clock = (int16_t) clock;
    note->SetSlot (SlotOf (m_score, trkBar, clock));
    note->SetRepairMark (true);
    note->m_flags &= (uint8_t) ~(CBarItem::kDeleted | CBarItem::kSelected);
    note->SetValueFlag (CRawHead::kRhythmic, false);
    note->m_stemByte &= 1; // the stored stem length fitted the played form
    for (int i = 0; i < note->m_numParts; ++i)
        note->GetHead (i)->SetSelected (false);
    int voices = 0;
    for (uint8_t used : trkBar->m_voiceUsed)
        voices += used != 0;
    // With several voices in use the voice fixes the stem: 0 and 4 go up, others down, grace notes
    // up. A lone voice leaves the choice to SetStemDir.
    if (voices > 1)
        note->SetStemUp (note->GetVoice() == 0 || note->GetVoice() == 4 || note->IsGrace());
    else
        note->SetStemDir (ChainOf (*trkBar), 3, false);
}

// Build selects the heads that tie out before calling, and the selection is cleared here. An
// endClock of 0 means the tie runs to the start of the next bar. Null means failure; when no tie
// was needed the note itself comes back.
CScoreItem* CTranscriber::MakeTies (CNote* note, int endClock)
{
    CTrkBar* tb = trkBar;
    int endSlot;
    if (endClock == 0)
    {
        CTrkBar* next = tb->IsLast() ? nullptr : BarAt (tb->m_number + 1);
        endSlot = next != nullptr ? SlotOf (m_score, next, 0) : SlotOf (m_score, tb, 0);
    }
    else
        endSlot = SlotOf (m_score, tb, endClock);
    int voices = 0;
    for (uint8_t used : tb->m_voiceUsed)
        voices += used != 0;
    CBuffer ties;
    if (! CTie::MakeNoteTies (note, endClock, endSlot, std::max (1, voices), ties, true))
        return nullptr;
    for (int i = 0; i < note->m_numParts; ++i)
        note->GetHead (i)->SetSelected (false);
    if (ties.GetSize() == 0)
        return note;
    const juce::MemoryBlock block (ties.GetData(), ties.GetSize());
    return tb->InsertFromBlock (note->m_clock, block);
}

// Writes one copy of the raw note per segment. The clocks of the raw heads serve as a running
// remainder, so a head that is used up is missing from later segments while longer ones of the
// same chord carry on.
bool CTranscriber::Build (TWork& raw, const std::vector<TTransSegment>& segments)
{
    CRawNote* const r = raw.Note();
    const int len = (int) raw.bytes.size();
    const bool percussion = IsPercussion (m_score, m_track);
    CTrack* track = m_score->GetTrack (m_track);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const TTransSegment& seg = segments[i];
        Link (seg.trkBar);
        CTrkBar* tb = seg.trkBar;
        CScoreItem* place = tb->InsertRecord (seg.clock, len, false);
        if (place == nullptr)
            return false;
        // the record's bytes carry its dispatch pointer: it is a note only once copied in
        std::memcpy ((void*) place, raw.bytes.data(), (size_t) len);
        auto* copy = static_cast<CRawNote*> (place);
        m_lastBar = std::max (m_lastBar, (int) tb->m_number);
        const int q = Q (seg.length);
        // A length that comes out as zero falls back to the unrounded one, so that a segment still
        // gets a value.
        SetNoteValue (copy, seg.clock, q > 0 ? q : seg.length);
        copy->m_flags |= CBarItem::kPartMark;

        // the heads still sounding in this segment
        const bool last = i + 1 == segments.size();
        std::vector<CHead> heads;
        for (int k = 0; k < r->m_numParts; ++k)
        {
            CHead* rh = r->GetHead (k);
            if (rh->clocks == 0)
                continue;
            CHead h = *rh;
            h.SetSelected (false);
            if (track != nullptr)
                h.SetHeadTypeBits (track->GetHeadForPitch (h.pitch, copy->GetVoice(), 0));
            h.Set (CHead::kTieOut, seg.tieOut || rh->Has (CHead::kTieOut));
            h.Set (CHead::kTieIn, seg.tieIn || rh->Has (CHead::kTieIn));
            // A note in a single untied segment skips this and its heads keep their played clocks.
            if (! last || seg.tieIn)
            {
                if (Q (rh->clocks) > q)
                {
                    h.clocks = seg.tieOut ? (uint16_t) q : rh->clocks;
                    // The remainder stays at least 1 because 0 marks a finished head, and this one
                    // goes on.
                    rh->clocks = (uint16_t) std::max (1, (int) rh->clocks - q);
                }
                else
                {
                    // The head ends here, so a tie out survives only if the raw head had one and
                    // this is the last segment.
                    h.Set (CHead::kTieOut, rh->Has (CHead::kTieOut) && last);
                    rh->clocks = 0;
                }
            }
            heads.push_back (h);
        }
        // Every head ended earlier, so the record just inserted is discarded and no further
        // segment is needed. That is not a failure.
        if (heads.empty())
        {
            copy->m_flags |= CBarItem::kDeleted;
            return true;
        }
        copy->m_numParts = (uint8_t) heads.size();
        std::memcpy (copy->Bytes() + CRawNote::kFixedLength, heads.data(), heads.size() * sizeof (CHead));
        // The record was inserted at the raw note's full length. With fewer heads it is cut down,
        // and the pointer is taken from ResizeItem because the old one may be stale.
        const int shrink = len - copy->CalcLength();
        if (shrink > 0)
        {
            copy = static_cast<CRawNote*> (tb->ResizeItem (copy, -shrink));
            if (copy == nullptr)
                return false;
        }
        auto* note = static_cast<CNote*> (copy);
        note->SetRepairMark (true);
        note->RedoHeads();

        bool tiesOut = false;
        // Selection tells MakeTies which heads to tie, so a head that ends here gets none although
        // its neighbours go on.
        if (seg.tieOut)
            for (int k = 0; k < note->m_numParts; ++k)
            {
                CHead* h = note->GetHead (k);
                h->SetSelected (h->Has (CHead::kTieOut));
                tiesOut = tiesOut || h->Has (CHead::kTieOut);
            }
        if (tiesOut)
        {
            const int endClock = i + 1 < segments.size() ? segments[i + 1].clock : 0;
            if (MakeTies (note, endClock) == nullptr)
                return false;
        }
        else if ((seg.staccato || seg.tenuto) && ! percussion)
        {
            alignas (8) uint8_t scratch[TMark::kMaxLength] = {};
            auto* mark = reinterpret_cast<TMark*> (scratch);
            note->InitMark (ChainOf (*tb).track, mark, seg.staccato ? 25 : 26, 0);
            mark->SetVariant (0);
            if (note->AddMark (*tb, mark) == nullptr)
                return false;
        }
    }
    return true;
}

// Restarts after each grace note made. It comes to an end because every conversion takes a head
// from its chord, and grace notes are passed over.
bool CTranscriber::ShortHeads()
{
    CTrkBar* tb = trkBar;
    const TItemSV sv = SV();
    for (bool again = true; again;)
    {
        again = false;
        for (CScoreItem* p = nullptr; ! again && tb->GetNextNote (p, sv);)
        {
            auto* n = static_cast<CNote*> (p);
            if (n->IsGrace())
                continue;
            n->m_linkByte &= 0x1f;
            if (n->m_numParts < 1)
                continue;
            int longest = 0;
            for (int k = 0; k < n->m_numParts; ++k)
                longest = std::max (longest, (int) n->GetHead (k)->clocks);
            int otherLongest = 0;
            // Notes of all voices at this clock are compared, so a short head alone in its voice
            // can still be grace to a longer note in another.
            for (CScoreItem* q = nullptr; tb->GetNextAnyNote (q);)
                if (q != p && static_cast<CBarItem*> (q)->m_clock == n->m_clock)
                    otherLongest = std::max (otherLongest, static_cast<CRawNote*> (q)->GetPartDuration (ALL_PARTS));
            for (int k = 0; k < n->m_numParts && ! again; ++k)
            {
                const CHead* h = n->GetHead (k);
                if (h->Has (CHead::kTieIn) || h->Has (CHead::kTieOut) || h->clocks >= grid / 4)
                    continue;
                // With grid 120 a head under 30 clocks qualifies. Beside a 240-clock head in its
                // chord it becomes a grace note; beside one of 120 it stays, since that must
                // exceed the grid, while a separate note of 120 is enough.
                if ((n->m_numParts > 1 && longest > grid) || otherLongest >= grid)
                {
                    if (! MakeGraceNote (n, k))
                        return false;
                    // the buffer may have moved: n is stale, start over
                    again = true;
                    break;
                }
            }
        }
    }
    return true;
}

// Moves one head out of the chord into a grace note of its own. The new record is put together in
// local bytes before the chord is touched, as DeletePart and InsertItem may both shift the bar's
// records.
bool CTranscriber::MakeGraceNote (CNote* note, int head)
{
    CTrkBar* tb = trkBar;
    if (CBarItem* beam = tb->FindBeam (note))
        beam->SetRepairMark (true);
    std::vector<uint8_t> bytes (CRawNote::kFixedLength + 16, 0);
    std::memcpy (bytes.data(), (const void*) note, CRawNote::kFixedLength);
    CHead h = *note->GetHead (head);
    h.SetHOffset (0);
    h.SetSelected (false);
    std::memcpy (bytes.data() + CRawNote::kFixedLength, &h, sizeof h);
    auto* grace = reinterpret_cast<CNote*> (bytes.data());
    grace->SetLength ((int) bytes.size());
    grace->m_numParts = 1;
    grace->SetNumMarks (0);
    grace->SetNumDots (0);
    grace->SetValueFlag (CRawHead::kGrace, true);
    grace->SetNoteIndex (4);
    grace->m_flags &= (uint8_t) ~(CBarItem::kSelected | CBarItem::kPartMark);
    grace->SetStemUp (true);
    // Read before DeletePart, after which note can no longer be relied on.
    const int clock = note->m_clock;
    note->DeletePart (tb, head);
    // the grace note belongs to the voice of the first note found at its clock
    for (CScoreItem* p = nullptr; tb->GetNextAnyNote (p);)
        if (static_cast<CBarItem*> (p)->m_clock == clock && ! static_cast<CBarItem*> (p)->IsGrace())
        {
            grace->SetVoice (static_cast<CBarItem*> (p)->GetVoice());
            break;
        }
    auto* placed = static_cast<CNote*> (tb->InsertItem (reinterpret_cast<CScoreItem*> (bytes.data()), false));
    if (placed == nullptr)
        return false;
    ConstructItem (NOTE_OBJ, placed);
    placed->SetScalePct (m_score->m_engraver.gracePct);
    return true;
}
