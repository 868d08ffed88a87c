// The transcription engine's tuplets: groups of played notes that fit a tuplet better than the
// grid become tuplet notes (with rests in empty places and a bracket for long values); a fast
// two-pitch alternation becomes one note with hidden heads and grace notes; triplet notes held
// much longer than their value get tied continuations.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "app/TEngraverSettings.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTranscriber.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// DetectTuplets sets this on the note in place 2 of a triplet, or in place 1 when place 2 is
// empty. ExtendHeldTriplets clears it on reading, so each mark is handled once.
constexpr uint8_t kHeldTriplet = 0x10; // link byte: last note of an accepted triplet
// Creation clears all three bits and writes back 0x20 or 0, leaving the rest of the link byte
// alone.
constexpr uint8_t kGapMask = 0xe0;     // link byte: the tuplet place before the note was empty

// A note as played, without rounding. In the placed array a null note stands for an empty tuplet
// place, which can only happen in groups of three.
struct TEntry
{
    int start = 0, duration = 0;
    CRawNote* note = nullptr;
};

int PlayedStart (const CRawNote* n) { return n->GetPartClock (ALL_PARTS); }
} // namespace

// Works on trkBar and the current staff and voice. False means that a record could not be created
// or grown; finding no tuplet, a missing bar or a meter whose bottom number is not 2, 4 or 8 gives
// true. Wide windows are tried before narrow ones, and a window goes through four stages: collect
// its raw notes, assign them to places, check the fit, then rewrite the notes.
bool CTranscriber::DetectTuplets()
{
    CTrkBar* tb = trkBar;
    const TItemSV sv = SV();
    const CBar* bar = m_score->GetBar (tb->m_number);
    if (bar == nullptr)
        return true;
    const int B = tb->GetBarClocks();
    const int bot = bar->m_meter.botNum;
    int W;
    if (bot == 2 || bot == 4)
    {
        // The widest window is the largest halving of 1920 that fits the bar: with 1440 clocks,
        // 1920 is too long and 960 is taken.
        W = 1920;
        while (W > B && W > 1)
            W /= 2;
    }
    else if (bot == 8)
        W = 720;
    else
        return true;
    CTrack* track = m_score->GetTrack (m_track);
    const bool percussion = track != nullptr && track->m_trackType == CTrack::kPercussion;

    // pre-merge notes struck together on a half grid
    const int h = std::max (2, grid / 2);
    // Rounds to a multiple of h, with a tie going down: for h = 60, 30 gives 0 and 31 gives 60.
    // The remainder is made non-negative so that starts before the bar line follow the same rule;
    // -31 gives -60.
    auto Qh = [h] (int x) {
        const int v = x + h / 2 - 1;
        int r = v % h;
        if (r < 0)
            r += h;
        return v - r;
    };
    // A merge marks one raw note deleted and may move the target record, so the pointers of both
    // loops are stale afterwards and the search starts again from the beginning of the bar.
    for (bool again = true; again;)
    {
        again = false;
        for (CScoreItem* p = nullptr; ! again && tb->GetNextRawNoteSV (p, sv);)
        {
            auto* a = static_cast<CRawNote*> (p);
            if (! Converts (a))
                continue;
            for (CScoreItem* q = nullptr; tb->GetNextNote (q, sv);)
            {
                auto* b = static_cast<CRawNote*> (q);
                if (! (m_bAll || b->HasSelection()) || Qh (PlayedStart (a)) != Qh (PlayedStart (b)))
                    continue;
                // With two voices wanted, a common start is not enough: notes of different rounded
                // length stay apart so that they can still go to different voices.
                if (m_bVoices && Qh (a->GetPartDuration (ALL_PARTS)) != Qh (b->GetPartDuration (ALL_PARTS)))
                    continue;
                // Done before the merge, which appends this note's heads to the target.
                a->DeSelect();
                if (MergeNotes (b, a) == nullptr)
                    return false;
                again = true;
                break;
            }
        }
    }

    // Windows halve while they are wider than the grid: from 1920 with grid 120 the sizes are
    // 1920, 960, 480 and 240.
    for (int window = W; grid < window || window == W; window /= 2)
    {
        if (! (grid < window))
            break;
        // The window at 0 is tried even when it is longer than the bar; later ones must fit
        // completely. In a bar of 1440 clocks a 960 window is therefore tried once, at 0.
        for (int wStart = 0; wStart == 0 || wStart + window <= B; wStart += window)
        {
            const int wEnd = wStart + window;
            // the list: notes and raw notes of the stream in buffer order
            std::vector<CRawNote*> list;
            // Collected afresh for each window, because a group made in an earlier one changes
            // records. The order matters: the entry before and the entries after the group are
            // looked up by index.
            for (CScoreItem* p = nullptr; tb->GetNextAnyNoteSV (p, sv);)
            {
                auto* n = static_cast<CRawNote*> (p);
                if (n->IsNote() || Converts (n))
                    list.push_back (n);
            }
            TEntry entries[9];
            int n = 0, lastIndex = -1;
            bool skip = false;
            for (size_t i = 0; i < list.size() && ! skip; ++i)
            {
                CRawNote* r = list[i];
                if (! r->IsRawNote())
                    continue;
                // Until the first entry is taken, the preceding note must have ended by the
                // window's start. A raw one may sound up to one grid step into it, a written one
                // not at all; otherwise the window is given up.
                if (n == 0 && i > 0)
                {
                    CRawNote* prev = list[i - 1];
                    if ((prev->IsRawNote() && prev->GetPartEndClock (ALL_PARTS) > wStart + grid)
                        || (prev->IsNote() && prev->GetEndClock() > wStart))
                    {
                        skip = true;
                        break;
                    }
                }
                const int start = PlayedStart (r);
                const int q4 = window / 4;
                // The start is rounded to a quarter of the window before the range test, so a
                // slightly early note counts with the window it leads into. For the window 480 to
                // 960 the step is 120: 421 rounds to 480 and belongs to it, 420 rounds to 360 and
                // does not.
                const int s = (start + window / 8 - 1) - (start + window / 8 - 1) % std::max (1, q4);
                if (s < wStart || s >= wEnd)
                    continue;
                const int len = r->GetPartDuration (ALL_PARTS);
                const int sl = (len + window / 8 - 1) - (len + window / 8 - 1) % std::max (1, q4);
                // One long note rules out the whole window. In a window of 480, length 300 rounds
                // to 240 and passes, 301 rounds to 360 and is over the half.
                if (sl > window / 2)
                {
                    n = 0;
                    skip = true;
                    break;
                }
                // The entries array is full; a tenth note ends the collection instead of being
                // written past its end.
                if (n == 9)
                    break;
                entries[n++] = TEntry { start, len, r };
                lastIndex = (int) i;
            }
            if (skip || n == 0)
                continue;

            int tupletTop = n, tupletBot;
            const int unitW3 = window / 3;
            TEntry placed[9];
            int count = n;
            bool group = false;
            if (bot == 8)
            {
                // A 720 window divides evenly into 3 plain values of 240 or 6 of 120, so those
                // counts need no tuplet. The accepted counts are written in the time of six values
                // of 120.
                group = n == 4 || n == 5 || n == 7 || n == 8 || n == 9;
                tupletBot = 6;
                for (int k = 0; k < n; ++k)
                    placed[k] = entries[k];
            }
            else
            {
                tupletBot = 4;
                const int p0 = wStart, p1 = wStart + unitW3, p2 = wStart + 2 * unitW3;
                // Starts of partly filled triplets must be closer to their place than this: 39
                // clocks for tol 59, stricter than the tol used to pick the place.
                const int c = 2 * tol / 3;
                // Picks the last place that the start does not precede by tol or more. In a window
                // of 480 with tol 59, the places are 0, 160 and 320: 125 goes to 160 and is 35
                // off, which passes; 101 stays with 0 and fails the distance test.
                auto nearest = [&] (int start) { return start > p2 - tol ? p2 : start > p1 - tol ? p1 : p0; };
                auto afterCount = [&] () { return (int) list.size() - 1 - lastIndex; };
                if (n == 1)
                {
                    const TEntry& e = entries[0];
                    const int p = nearest (e.start);
                    // One note is weak evidence, so more is asked: at least two later notes in the
                    // list, the next one beginning at or after the window's end, and a length near
                    // one third. For a window of 480 and tol 59 that means 101 to 218 clocks.
                    if (window >= 480 && afterCount() >= 2 && list[(size_t) lastIndex + 1]->m_clock >= wEnd
                        && std::abs (e.start - p) < c && e.duration >= unitW3 - tol && e.duration < unitW3 + tol)
                    {
                        const int slot = e.start < p0 + tol ? 0 : e.start < p1 + tol ? 1 : e.start < p2 + tol ? 2 : -1;
                        if (slot >= 0)
                        {
                            placed[slot] = e;
                            count = 3;
                            group = true;
                        }
                    }
                }
                else if (n == 2)
                {
                    // Two notes count as a triplet with one empty place, but not on a percussion
                    // track. Starts 0 and 320 fill places 0 and 2; when the first note is not near
                    // place 0, the pair takes places 1 and 2.
                    if (window >= 480 && list[(size_t) lastIndex]->m_clock < wEnd && ! percussion
                        && std::abs (entries[0].start - nearest (entries[0].start)) < c
                        && std::abs (entries[1].start - nearest (entries[1].start)) < c)
                    {
                        if (entries[0].start < p0 + tol)
                        {
                            placed[0] = entries[0];
                            placed[entries[1].start < p1 + tol ? 1 : 2] = entries[1];
                        }
                        else
                        {
                            placed[1] = entries[0];
                            placed[2] = entries[1];
                        }
                        count = 3;
                        group = true;
                    }
                }
                else if (n == 3)
                {
                    group = true;
                    for (int k = 0; k < 3; ++k)
                    {
                        const int d = entries[k].start - (wStart + k * unitW3);
                        // The remainder ignores a shift by whole thirds, so a note one place off
                        // passes here; the check below measures from the note's own place and
                        // turns it down.
                        if (std::abs (d % unitW3) >= c)
                            group = false;
                        placed[k] = entries[k];
                    }
                }
                else if (n == 5 || n == 7 || n == 9)
                {
                    if (window == 480 || window == 960)
                    {
                        group = true;
                        for (int k = 0; k < n; ++k)
                            placed[k] = entries[k];
                        if ((n == 7 || n == 9) && window == 480)
                        {
                            // Seven or nine notes in 480 clocks may be an alternation, which takes
                            // precedence over a tuplet. Once it is applied the entries are used up
                            // or deleted, so the window must be left without touching them.
                            const int made = Alternation (entries, n, list, lastIndex);
                            if (made < 0)
                                return false;
                            if (made > 0)
                            {
                                group = false;
                                continue;
                            }
                        }
                    }
                }
                if (count == 3)
                {
                    tupletTop = 3;
                    tupletBot = 2;
                }
            }
            if (! group)
                continue;

            // the check
            const int unit = window / count;
            bool ok = true;
            if (count == 3 && bot != 8)
            {
                int notes = 0, onlyAt = -1;
                for (int k = 0; k < 3 && ok; ++k)
                {
                    const int p = wStart + k * unit;
                    if (placed[k].note == nullptr)
                    {
                        // The note before an empty place may sound through that place but not
                        // beyond it: with place 1 empty in a window of 480, an end after 320
                        // rejects the group.
                        if (k > 0 && placed[k - 1].note != nullptr && placed[k - 1].note->GetPartEndClock (ALL_PARTS) > p + unit)
                            ok = false;
                        continue;
                    }
                    ++notes;
                    onlyAt = k;
                    CRawNote* r = placed[k].note;
                    // When the check passes, every placed note has been cleared, so only the one
                    // picked afterwards carries the mark.
                    r->m_linkByte &= (uint8_t) ~kHeldTriplet;
                    for (int j = 0; j < r->m_numParts && ok; ++j)
                    {
                        const int t = r->m_clock + r->GetHead (j)->offsetTime;
                        const int d = (int16_t) (t - p);
                        // Each head must lie within a quarter unit of the place and no nearer to
                        // the grid than to the place. With unit 160 and grid 120, a head at 150 is
                        // 10 from place 160 and 30 from 120, so it fits; at 135 it is 25 against
                        // 15 and the group fails.
                        if (std::abs (d) > unit / 4 || std::abs (t - Q (t)) < std::abs (d))
                            ok = false;
                    }
                }
                // A lone note on the first place is simply a note on the beat and gives no sign of
                // a triplet.
                if (ok && notes == 1 && onlyAt == 0)
                    ok = false;
                if (ok)
                {
                    CRawNote* lastNote = placed[2].note != nullptr ? placed[2].note : placed[1].note;
                    if (lastNote != nullptr)
                        lastNote->m_linkByte |= kHeldTriplet;
                }
            }
            else
                for (int k = 0; k < count && ok; ++k)
                {
                    const int p = wStart + k * unit;
                    const int len = placed[k].note->GetPartDuration (ALL_PARTS);
                    // Every place is filled here, so the note pointer is valid. A unit of 96
                    // allows starts up to 24 off and lengths from 48 to 120, which keeps out both
                    // very short and overlapping notes.
                    if (std::abs (placed[k].start - p) > unit / 4 || 2 * len < unit || 4 * len > 5 * unit)
                        ok = false;
                }
            if (! ok)
                continue;

            // creation
            std::vector<CBarItem*> made;
            bool emptyBefore = false;
            for (int k = 0; k < count; ++k)
            {
                CRawNote* r = placed[k].note;
                if (r == nullptr)
                {
                    emptyBefore = true;
                    continue;
                }
                const int p = wStart + k * unit;
                // Read before SetNoteValue moves the note to its place; the offsets below need the
                // old clock.
                const int before = r->m_clock;
                // The written value comes from the lower number: in a window of 480, a triplet
                // note gets 480 / 2 = 240 and a quintuplet note 480 / 4 = 120.
                SetNoteValue (r, p, window / tupletBot);
                r->m_tupletTop = (uint8_t) tupletTop;
                r->m_tupletBot = (uint8_t) tupletBot;
                r->SetValueFlag (CRawHead::kTuplet, r->GetNoteIndex() <= 3);
                r->m_linkByte = (uint8_t) ((r->m_linkByte & ~kGapMask) | (emptyBefore ? 0x20 : 0));
                if (k + 1 < count && placed[k + 1].note == nullptr && 2 * placed[k].duration > 3 * unit)
                    r->SetNoteIndex (std::max (0, r->GetNoteIndex() - 1));
                // Shifting the offsets against the move keeps every head at its played time: a
                // note moved from 150 to 160 has its offset lowered by 10, and 160 - 10 is still
                // 150.
                for (int j = 0; j < r->m_numParts; ++j)
                    r->GetHead (j)->offsetTime = (int16_t) (r->GetHead (j)->offsetTime - (p - before));
                r->RedoHeads();
                made.push_back (r);
                emptyBefore = false;
            }
            // Short values get no tuplet item, judged by the first two notes. They keep the ratio
            // just stored in each note.
            if (made.size() >= 2 && static_cast<CRawHead*> (made[0])->GetNoteIndex() >= 4
                && static_cast<CRawHead*> (made[1])->GetNoteIndex() >= 4)
                continue;
            // A copy, so that the settings changed here do not alter the global ones.
            TTupletInfo info = gTupletInfo;
            info.changePlayback = 0;
            info.showSecond = 0;
            info.style = 3;
            info.tupletTop = tupletTop;
            info.tupletBot = tupletBot;
            info.spare = m_track;
            info.voice = m_voice;
            const TRecordChain chain = ChainOf (*tb);
            FillTupletInfo (chain.staff, TrackTypeOf (chain), tb, made.data(), (int) made.size(), info);
            // Set after FillTupletInfo, which sees only the real notes: when place 0 is empty the
            // first of those lies later, yet the tuplet begins at the window's start.
            info.clock = wStart;
            info.slot = SlotOf (m_score, tb, wStart);
            info.endSlot = SlotOf (m_score, tb, wEnd - unit);
            const int unitIndex = info.unitIndex;
            // The placed notes are only compared with null from here on. Their contents were last
            // read by FillTupletInfo, before any rest is added to the bar's records.
            for (int k = 0; k < count; ++k)
            {
                if (placed[k].note != nullptr)
                    continue;
                const int clock = wStart + k * unit;
                auto* rest = static_cast<CRest*> (tb->CreateItem (REST_OBJ, clock));
                if (rest == nullptr)
                    return false;
                rest->IBarItem (m_voice, clock, SlotOf (m_score, tb, clock));
                rest->SetStaff (m_staff);
                rest->SetNoteIndex (unitIndex);
                rest->SetNumDots (0);
                rest->m_tupletTop = (uint8_t) tupletTop;
                rest->m_tupletBot = (uint8_t) tupletBot;
            }
            if (tb->AddTuplet (m_lc, &info) == nullptr)
                return false;
        }
        // Meters in eighths are searched with the 720 window alone.
        if (bot == 8)
            break;
    }
    return true;
}

// Entry 0 becomes a quarter carrying the alternation as hidden heads; the two notes after the
// group become grace notes. 1 when applied, 0 when it does not apply, -1 on failure.
int CTranscriber::Alternation (const void* entriesIn, int n, const std::vector<CRawNote*>& list, int lastIndex)
{
    const auto* entries = static_cast<const TEntry*> (entriesIn);
    auto pitch = [] (const CRawNote* r) { return r->m_numParts > 0 ? (int) r->GetHead (0)->pitch : -1; };
    for (int i = 0; i + 2 <= n - 2; ++i)
        if (pitch (entries[i].note) != pitch (entries[i + 2].note))
            return 0;
    if ((int) list.size() - 1 - lastIndex < 2)
        return 0;
    if (pitch (entries[n - 2].note) == pitch (entries[n - 1].note) + 2)
        return 0;
    CRawNote* after = list[(size_t) lastIndex + 1];
    if (pitch (after) != pitch (entries[1].note))
        return 0;

    CTrkBar* tb = trkBar;
    // The grace notes are made from these copies of the last entry and of the note following the
    // group. Copying before the deleted flag is set keeps that flag out of the copies, and later
    // insertions cannot disturb them.
    std::vector<uint8_t> afterCopy ((const uint8_t*) after, (const uint8_t*) after + after->GetLength());
    CRawNote* lastNote = entries[n - 1].note;
    std::vector<uint8_t> lastCopy ((const uint8_t*) lastNote, (const uint8_t*) lastNote + lastNote->GetLength());
    after->m_flags |= CBarItem::kDeleted;
    lastNote->m_flags |= CBarItem::kDeleted;

    CRawNote* first = entries[0].note;
    std::vector<CHead> hidden;
    // Entry 0 stays as the visible note and the last entry becomes a grace note, so seven entries
    // give five hidden heads.
    for (int i = 1; i <= n - 2; ++i)
    {
        CRawNote* r = entries[i].note;
        CHead h = *r->GetHead (0);
        h.Set (CHead::kHidden, true);
        h.SetSelected (false);
        // Offsets now count from the first note, which keeps the playback time: a head with offset
        // 3 on a note at 68 becomes 71 when the first note is at 0.
        h.offsetTime = (int16_t) (h.offsetTime + r->m_clock - first->m_clock);
        hidden.push_back (h);
        r->m_flags |= CBarItem::kDeleted;
    }
    first->DeSelect();
    SetNoteValue (first, first->m_clock, 480);
    // The record may move while it grows; first is not used again after this call.
    if (tb->AddNoteParts (first, hidden.data(), (int) hidden.size()) == nullptr)
        return -1;

    for (std::vector<uint8_t>* bytes : { &afterCopy, &lastCopy })
    {
        auto* g = reinterpret_cast<CRawNote*> (bytes->data());
        // The copy is cut down to its first head without marks or dots, and its length has to be
        // set to match before the bar takes the record.
        g->m_numParts = 1;
        g->SetNumMarks (0);
        g->SetNumDots (0);
        g->SetLength (CRawNote::kFixedLength + 16);
        g->SetStatus (NOTE_OBJ);
        CHead* h = g->GetHead (0);
        h->SetSelected (false);
        h->SetHOffset (0);
        g->SetValueFlag (CRawHead::kGrace, true);
        g->m_flags &= (uint8_t) ~(CBarItem::kPartMark | CBarItem::kSelected);
        g->SetStemUp (true);
        CScoreItem* stored = tb->InsertItem (reinterpret_cast<CScoreItem*> (bytes->data()), false);
        if (stored == nullptr)
            return -1;
        // a note once its dispatch pointer is set up
        auto* placed = static_cast<CNote*> (ConstructItem (NOTE_OBJ, stored));
        placed->SetScalePct (m_score->m_engraver.gracePct);
    }
    return 1;
}

// Runs on notes whose mark was left by DetectTuplets, and ties on what was played beyond their
// written end, possibly into the following bars. False means that a tie or a continuation could
// not be made. The bar linked on entry is linked again at the end of each extension.
bool CTranscriber::ExtendHeldTriplets()
{
    CTrkBar* const home = trkBar;
    const TItemSV sv = SV();
    for (bool again = true; again;)
    {
        again = false;
        for (CScoreItem* p = nullptr; ! again && home->GetNextNote (p, sv);)
        {
            auto* note = static_cast<CNote*> (p);
            if ((note->m_linkByte & kHeldTriplet) == 0)
                continue;
            // Cleared before any test, so a note that is turned down is not looked at again and
            // the restarting loop comes to an end.
            note->m_linkByte &= (uint8_t) ~kHeldTriplet;
            int e = (int) note->GetEndClock();
            int pe = note->GetPartEndClock (ALL_PARTS);
            // An overhang of up to one grid step is ignored: with a written end of 480 and grid
            // 120, the note must sound past 600.
            if (pe <= e + grid)
                continue;
            CTrkBar* tb = home;
            if (e >= tb->GetBarClocks())
            {
                if (tb->IsLast())
                    return true;
                // The continuation begins in the next bar, so both ends are recounted from there:
                // in a bar of 1920, ends 1920 and 2100 become 0 and 180.
                e -= tb->GetBarClocks();
                pe -= tb->GetBarClocks();
                tb = BarAt (tb->m_number + 1);
            }
            // the limit: the next note or rest of the voice on any staff
            int limit = -1, a = 0;
            // Here a is the distance from the start of tb to the start of walk, so limit is
            // counted from tb like e and pe. Without a later item of the voice, the search stops
            // at the end of the bar in which the sound ends.
            for (CTrkBar* walk = tb; walk != nullptr && limit < 0;)
            {
                for (CScoreItem* q = nullptr; walk->GetNextNoteRestAll (q);)
                {
                    auto* item = static_cast<CBarItem*> (q);
                    if (item->GetVoice() == m_voice && item->m_clock + a > e && (walk != home || item != note))
                    {
                        limit = item->m_clock + a;
                        break;
                    }
                }
                if (limit >= 0)
                    break;
                if (walk->IsLast() || a + walk->GetBarClocks() >= pe)
                {
                    limit = a + walk->GetBarClocks();
                    break;
                }
                a += walk->GetBarClocks();
                walk = BarAt (walk->m_number + 1);
            }
            std::vector<TTransSegment> segments;
            // Split counts from the linked bar, and e, pe and limit are relative to tb, so tb has
            // to be linked for the call.
            Link (tb);
            Split (e, limit, e, pe, segments);
            Link (home);
            bool occupied = false;
            // A note already standing at the start of a segment prevents the extension. Nothing
            // has been changed yet apart from the mark, so the scan can simply go on.
            for (const TTransSegment& seg : segments)
                for (CScoreItem* q = nullptr; ! occupied && seg.trkBar->GetNextAnyNoteSV (q, sv);)
                    occupied = static_cast<CBarItem*> (q)->m_clock == seg.clock && q != p;
            if (occupied || segments.empty())
                continue;
            // the tied continuation is built from a copy of the note, past its written end
            TWork w;
            note->RedoHeads();
            w.bytes.assign ((const uint8_t*) note, (const uint8_t*) note + note->GetLength());
            for (int k = 0; k < w.Note()->m_numParts; ++k)
            {
                CHead* h = w.Note()->GetHead (k);
                // The copy keeps only the sound left after the written end: played to 700 with a
                // written end of 480, it gets 220 clocks.
                h->clocks = (uint16_t) std::max (0, pe - e);
                h->Set (CHead::kTieIn, true);
                h->SetSelected (false);
            }
            // The continuation lies outside the tuplet; keeping the ratio would give its plain
            // values triplet lengths.
            w.Note()->m_tupletTop = w.Note()->m_tupletBot = 0;
            w.Note()->SetValueFlag (CRawHead::kTuplet, false);
            // Follows the copying, so the outgoing tie belongs to the original note and is not
            // inherited by the continuation.
            for (int k = 0; k < note->m_numParts; ++k)
            {
                note->GetHead (k)->Set (CHead::kTieOut, true);
                note->GetHead (k)->SetSelected (true);
            }
            Link (home);
            // Segment clocks count from their own bar, so a continuation that opens in a later bar
            // is passed as 0.
            const int endClock = segments.front().trkBar == home ? segments.front().clock : 0;
            if (MakeTies (note, endClock) == nullptr)
                return false;
            std::vector<TTransSegment> tied = segments;
            tied.front().tieIn = true;
            if (! Build (w, tied))
                return false;
            Link (home);
            // Build adds items to the bars, after which p and note can no longer be relied on; the
            // scan restarts from the top of the home bar.
            again = true;
        }
    }
    return true;
}
