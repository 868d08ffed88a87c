/*
 * Measures chains of tied notes and merges a note into a measure. MergeNote works on a copy of the
 * note and scans this and following measures for sounding notes, using GetTieChainSpan to learn
 * how far tied ones last. From that it either adds the heads to a chord at the same clock or
 * stores a new note in a suitable voice. Clocks count from the start of their own measure, so both
 * methods add or subtract full measure lengths when crossing a barline.
 */
#include <algorithm>
#include <cstring>
#include <vector>
#include "score/CTrkBar.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/ConstructItem.h"
#include "drawing/CArtist.h"
#include "score/ScoreGlobals.h"
#include "items/CNote.h"
#include "items/CTieType.h"
#include "score/TRecordChain.h"

namespace
{
// Prefers the length held by the score's measure; the track's own count serves only when there is
// no such measure.
int FullClocks (CTrkBar* tb)
{
    CBar* bar = tb->m_pScore != nullptr ? tb->m_pScore->GetBar (tb->m_number) : nullptr;
    return bar != nullptr ? bar->GetTotalClocks() : tb->GetBarClocks();
}
} // namespace

// Returns the clocks from the chain's start to its end. A broken link is no error: the walk stops
// at the last note it reached. With bFromThisNote the backward walk is skipped and the span starts
// at the given note. Both position pointers may be null.
int CTrkBar::GetTieChainSpan (CRawNote* note, int part, TTiePos* pStart, TTiePos* pEnd, bool bFromThisNote)
{
    CTrkBar* tb = this;
    CRawNote* n = note;
    int h = part;
    // back to the first note of the chain; the guard ends a chain that loops
    for (int guard = 0; guard < 100000 && ! bFromThisNote; ++guard)
    {
        const CHead* head = n->GetHead (h);
        if (head == nullptr || ! head->Has (CHead::kTieIn))
            break;
        CTrkBar* where = nullptr;
        CBarItem* tie = tb->FindTieTo (n, h, &where);
        if (tie == nullptr || where == nullptr)
            break;
        int startPart = 0;
        CTrkBar* startBar = nullptr;
        CRawNote* start = where->FindTieNote (tie, &startPart, true, &startBar);
        if (start == nullptr)
            break;
        // The reported measure is trusted only if its items really hold the note; otherwise the
        // walk goes on from the measure where the tie was found.
        tb = startBar != nullptr && startBar->GetItems() != nullptr && startBar->GetItems()->Holds (start) ? startBar : where;
        n = start;
        h = startPart;
    }
    if (pStart != nullptr)
        *pStart = { tb->m_number, n->GetClock() };
    const int firstBar = tb->m_number;
    const int firstClock = n->GetClock();

    for (int guard = 0; guard < 100000; ++guard)
    {
        const CHead* head = n->GetHead (h);
        if (head == nullptr || ! head->Has (CHead::kTieOut))
            break;
        CBarItem* tie = tb->FindTieFrom (n, h, false);
        if (tie == nullptr)
            break;
        // The tie stores its end as a count of measures from the one it starts in. Without a score
        // the walk cannot leave the current measure.
        CTrkBar* endBar = m_pScore != nullptr ? m_pScore->GetTrkBar (m_track, tb->m_number + CTieType::EndBarOf (tie)) : tb;
        if (endBar == nullptr)
            break;
        int endPart = 0;
        CRawNote* end = endBar->FindTieNote (tie, &endPart, false);
        if (end == nullptr)
            break;
        tb = endBar;
        n = end;
        h = endPart;
    }
    const int endClock = (int) n->GetEndClock();
    if (pEnd != nullptr)
        *pEnd = { tb->m_number, endClock };
    // The difference may be negative before measure lengths are added. From clock 768 in a measure
    // of 1024 to clock 256 in the next: 256 - 768 + 1024 = 512.
    int span = endClock - firstClock;
    if (m_pScore != nullptr)
        for (int b = firstBar; b < tb->m_number; ++b)
            if (CTrkBar* o = m_pScore->GetTrkBar (m_track, b))
                span += FullClocks (o);
    return span;
}

// Returns the chord that took the heads or the newly stored note, or null when room for the record
// could not be made. A voice of -1 leaves the choice to the scan.
CNote* CTrkBar::MergeNote (CNote* note, int duration, int voice, CArtist* artist)
{
    const int clock = note->GetClock();
    int T = clock + duration;
    CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    int clef = 0, key = 0;
    FindClefAndKey (note->m_slot, 0, &clef, &key, nullptr);

    // The copy lives in this buffer, so changes made through it are in the bytes stored later, and
    // the source note is not altered. It must not be used after the buffer is gone.
    std::vector<uint8_t> bytes ((const uint8_t*) note, (const uint8_t*) note + note->GetLength());
    auto* copy = static_cast<CNote*> (ConstructItem (NOTE_OBJ, bytes.data()));
    for (int p = 0; p < copy->m_numParts; ++p)
    {
        CHead* h = copy->GetHead (p);
        if (track != nullptr && track->m_trackType == CTrack::kPercussion)
            h->sPos = (int8_t) track->PitchToSPos (h->pitch, copy->GetVoice(), clef, key);
        else
            CRawNote::SpellHead (h, clef, key);
    }

    int f = voice;
    bool used[8] = {};
    CNote* chord = nullptr;
    bool decided = false;
    const TItemSV sv { copy->GetStaff(), -1 };
    for (CTrkBar* tb = this; tb != nullptr && ! decided;)
    {
        const bool here = tb == this;
        for (CScoreItem* it = nullptr; ! decided && tb->GetNextRawHeadSV (it, sv);)
        {
            auto* o = static_cast<CRawHead*> (it);
            if (it == note || (f != -1 && o->GetVoice() != f))
                continue;
            int E = (int) o->GetEndClock();
            if (o->GetStatus() != REST_OBJ)
            {
                auto* on = static_cast<CRawNote*> (o);
                for (int p = 0; p < on->m_numParts; ++p)
                    if (on->GetHead (p)->Has (CHead::kTieOut))
                    {
                        TTiePos a {}, b {};
                        tb->GetTieChainSpan (on, p, &a, &b, true);
                        // the chain's end in clocks from this measure's start
                        int offset = 0;
                        if (m_pScore != nullptr)
                            for (int k = tb->m_number; k < b.bar; ++k)
                                if (CTrkBar* x = m_pScore->GetTrkBar (m_track, k))
                                    offset += FullClocks (x);
                        // The chain's end clock belongs to its last measure. A chain from measure
                        // 3 to clock 256 of measure 5, with 1024 clocks each, ends at 2048 + 256 =
                        // 2304 here.
                        E = std::max (E, offset + b.clock);
                    }
            }
            const int oc = o->GetClock();
            if (here && o->GetStatus() == REST_OBJ)
            {
                // A rest covering the whole span marks a voice that is free for it, so that voice
                // is taken and the scan ends.
                if (oc <= clock && E >= T)
                {
                    f = o->GetVoice();
                    decided = true;
                }
                continue;
            }
            if (o->GetStatus() == REST_OBJ)
                continue;
            const bool overlaps = here ? ((oc <= clock && E > clock) || (oc > clock && oc < T && E >= T)) : (oc < T && E >= T);
            if (! overlaps)
                continue;
            used[o->GetVoice()] = true;
            // A chord must start at the same clock and either last long enough, ties included, or
            // have the same note value index.
            if (here && oc == clock && o->GetStatus() == NOTE_OBJ && (E >= T || o->GetNoteIndex() == copy->GetNoteIndex()))
            {
                chord = static_cast<CNote*> (o);
                decided = true;
            }
        }
        if (decided)
            break;
        // Moves the end into the next measure's clocks: an end at 1280 in a measure of 1024
        // becomes 256. At zero or below, the note does not reach that measure.
        T -= FullClocks (tb);
        if (T <= 0 || tb->IsLast())
            break;
        tb = tb->GetNextTrkBar();
    }

    // Heads that should outlast the chord they join get an outgoing tie, as with 512 clocks
    // joining a chord of 256. In other cases the flag copied from the source note is cleared.
    const bool tieOut = chord != nullptr && duration > (int) chord->GetDuration();
    for (int p = 0; p < copy->m_numParts; ++p)
        copy->GetHead (p)->Set (CHead::kTieOut, tieOut);

    CNote* stored = nullptr;
    if (chord != nullptr)
    {
        const int add = 16 * copy->m_numParts;
        // Heads take 16 bytes each and further data follows them. Adding one head to a chord of
        // two moves that data up by 16 bytes and writes the new head into the gap. The old length
        // is read before ResizeItem, and from then on only the returned pointer is used.
        const int headsEnd = CRawNote::kFixedLength + 16 * chord->m_numParts;
        const int marks = chord->GetLength() - headsEnd;
        auto* grown = static_cast<CNote*> (ResizeItem (chord, add));
        if (grown == nullptr)
            return nullptr;
        uint8_t* b = grown->Bytes();
        if (marks > 0)
            std::memmove (b + headsEnd + add, b + headsEnd, (size_t) marks);
        std::memcpy (b + headsEnd, copy->Bytes() + CRawNote::kFixedLength, (size_t) add);
        grown->m_numParts = (uint8_t) (grown->m_numParts + copy->m_numParts);
        grown->RedoHeads();
        stored = grown;
    }
    else
    {
        int v = f;
        if (v == -1)
        {
            // Takes the lowest voice not found sounding: with 0 and 1 in use, voice 2. Voice 7 is
            // the fallback when 0 to 6 are all in use.
            v = 7;
            for (int i = 0; i <= 6; ++i)
                if (! used[i])
                {
                    v = i;
                    break;
                }
        }
        // Corrected in the copy before the insertion, so the record's place and its stored clock
        // agree.
        if (copy->GetClock() < 0)
            copy->SetClock (0, false);
        CScoreItem* place = InsertRecord (copy->GetClock(), copy->GetLength(), false);
        if (place == nullptr)
            return nullptr;
        // the record's bytes carry its dispatch pointer: it is a note only once copied in
        std::memcpy ((void*) place, bytes.data(), bytes.size());
        auto* r = static_cast<CNote*> (place);
        // These follow the byte copy, which would otherwise overwrite them with the source note's
        // voice and beam state.
        r->SetVoice (v);
        r->SetBeamed (false);
        r->SetStemDir (ChainOf (*this), 3, false);
        stored = r;
    }
    stored->AddUpdateRect (PlaceOf (ChainOf (*this), artist));
    return stored;
}
