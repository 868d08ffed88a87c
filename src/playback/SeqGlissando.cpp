/*
 * Plays a glissando as a run of evenly spaced note-ons between the two notes it joins. Those notes
 * give the time and the pitch range, the scale type picks the pitches that sound, and each one
 * becomes a queued event. A muted, unattached or empty run queues nothing and still returns true.
 */
#include <algorithm>
#include <cmath>
#include <vector>
#include "items/CGlissando.h"
#include "items/CRawNote.h"
#include "playback/SeqInternal.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

bool GenGlissando (TSeqState& seq, CGlissando& g)
{
    if (g.IsMute() || seq.curTrkBar == nullptr)
        return true;
    int startPart = 0, endPart = 0;
    CRawNote* from = seq.curTrkBar->FindTieNote (&g, &startPart, true);
    CRawNote* to = seq.curTrkBar->FindTieNote (&g, &endPart, false);
    if (from == nullptr || to == nullptr)
        return true;
    const CHead* h0 = from->GetHead (startPart);
    const CHead* h1 = to->GetHead (endPart);
    if (h0 == nullptr || h1 == nullptr)
        return true;
    // clocks from the start note to the end note, across the bars between
    int between = 0;
    for (int b = seq.genBar; b < seq.genBar + g.GetEndBar(); ++b)
        if (const CBar* bar = seq.score->GetBar (b))
            between += bar->GetTotalClocks();
    int dur = to->GetClock() + between - from->GetClock();
    const int up = h1->pitch >= h0->pitch ? 1 : -1;
    int target = h1->pitch;
    // not adjacent: the run takes in the end note's time and pitch
    if ((int) from->GetEndClock() != to->GetClock() + between)
    {
        // The target is exclusive, so moving it one step on lets the end pitch in: 60 up to 64
        // gives 60 to 63 when adjacent, 60 to 64 otherwise.
        dur += (int) to->GetDuration();
        target += up;
    }
    std::vector<int> pitches;
    const TSeqTrack& t = *seq.curTrack;
    for (int p = h0->pitch; p != target && (int) pitches.size() < 128; p += up)
    {
        if (g.m_scaleType == 1)
            pitches.push_back (p);
        else if (g.m_scaleType == 3)
        {
            // A pitch class listed twice in the scale adds its pitch twice, and each copy takes
            // its own share of the time.
            for (uint8_t pc : t.harpScale)
                if (pc == p % 12)
                    pitches.push_back (p);
        }
        else
        {
            // diatonic: the white keys of the plain scale
            static constexpr bool kWhite[12] = { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 };
            if (kWhite[p % 12])
                pitches.push_back (p);
        }
    }
    const int n = (int) pitches.size();
    // Also keeps the divisions by n below from dividing by zero.
    if (n == 0 || dur <= 0)
        return true;
    const int v = g.GetVoice() & 7;
    int channel = SeqItemChannel (t, v, from->GetStaff());
    if (from->GetHead (0)->channel != 0)
        channel = from->GetHead (0)->channel - 1;
    const TSeqSpan& ot = t.ottava[from->GetStaff() & 7];
    // Added only after the scale filter, which works on the untransposed pitches.
    const int shift = t.transposition[v] + t.pitchOffset[v] + (ot.HasStart() && ot.Contains (seq.genBar, from->m_slot) ? ot.value : 0);
    const int velocity = SeqNoteVelocity (seq, *seq.curTrack, seq.genBar, from->m_slot, v, from->GetClock(), h0->onVelocity, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        // Rounding from the whole length keeps errors from adding up: 480 clocks over 7 notes
        // start at 0, 69, 137, 206 and so on.
        const int64_t tick = seq.genBarTick + g.GetClock() + std::lround ((double) dur * i / n);
        TSeqEvent e = SeqVoiceEvent (t, v, channel, tick, SEQ_NOTE_ON);
        e.data1 = (uint8_t) (pitches[(size_t) i] + shift);
        e.data2 = (uint8_t) velocity;
        e.data3 = h0->offVelocity;
        e.value = tick + dur / n - 1;
        seq.queue.Insert (e);
    }
    return true;
}
