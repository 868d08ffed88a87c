/*
 * Turns dynamics, hairpins and expressions into playback, either as spans on the current track,
 * which notes read when they are generated, or as controller, tempo, patch and key-switch events
 * in the queue. A path that queues events first asks for room for all of them and returns false if
 * there is none, before it changes a channel or span; the walk then stops at the item and calls
 * again later. Times are counted from seq.genBarTick, and SeqItemVoices gives the voices an item
 * covers.
 */
#include "playback/Sequencer.h"
#include <algorithm>
#include <cmath>
#include "app/Flags.h"
#include "app/Helpers.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CTempo.h"
#include "playback/SeqInternal.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
// End bar and position of a span without an end of its own, which holds until another replaces it.
constexpr int kOpen = 32767;

// The level an fp or sfp falls back to: the track's own p, or 60 without a track record.
int PVelocity (const TSeqTrack& t) { return t.trackRecord != nullptr ? t.trackRecord->m_dynamics[kDynamicKindP] : 60; }

// Queues one controller per voice channel not served yet.
bool QueueController (TSeqState& seq, int v, unsigned voices, unsigned& channelsDone, int64_t tick, int ctrl, int value)
{
    TSeqTrack& t = *seq.curTrack;
    (void) v;
    for (int i = 0; i < 8; ++i)
    {
        if ((voices & (1u << i)) == 0)
            continue;
        const int c = SeqItemChannel (t, i, 0);
        if ((channelsDone & (1u << c)) != 0)
            continue;
        TSeqEvent e = SeqVoiceEvent (t, i, c, tick, SEQ_CHANNEL_MSG);
        e.data1 = 0xB0;
        e.data2 = (uint8_t) (ctrl & 127);
        e.data3 = (uint8_t) std::clamp (value, 0, 127);
        if (seq.queue.Insert (e) == nullptr)
            return false;
        channelsDone |= 1u << c;
    }
    return true;
}

int VoiceCount (const unsigned voices)
{
    int n = 0;
    for (int i = 0; i < 8; ++i)
        n += (voices >> i) & 1;
    return n;
}

// Clocks from the start of bar `from` to `slot` of bar `from + barOffset` (the end bar pulled
// back to the last bar).
int SpanEndClock (const CScore& score, int from, int barOffset, int slot)
{
    CScore& s = const_cast<CScore&> (score);
    const int last = s.GetNumBars() - 1;
    // From bar 4 with an offset of 2 and bars of 1920 clocks, the result is 3840 plus the slot's
    // clock in bar 6. An end past the score reads the same slot in the last bar.
    const int endBar = std::clamp (from + barOffset, 0, std::max (0, last));
    int clocks = 0;
    for (int b = from; b < endBar; ++b)
        clocks += s.GetBar (b)->GetTotalClocks();
    CBar* eb = s.GetBar (endBar);
    return clocks + (eb != nullptr ? eb->SlotToClock (slot) : 0);
}
} // namespace

// channelNumber counts from 1; anything lower changes nothing. Naming the voice's own default
// channel undoes a change, and each voice covered then returns to its own default. Voices on a
// different device from the given voice's are left alone.
void SeqSetVoiceChannel (TSeqState& seq, int channelNumber, int voice, bool allVoices)
{
    if (channelNumber < 1)
        return;
    TSeqTrack& t = *seq.curTrack;
    const int v = voice & 7;
    const int ch = channelNumber - 1;
    const int dev = t.outputDevice[v];
    const bool undo = ch == t.defaultChannel[v];
    for (int k = 0; k < 8; ++k)
        if ((allVoices || k == v) && t.outputDevice[k] == dev)
            t.currentChannel[k] = undo ? t.defaultChannel[k] : ch;
}

bool GenDynamic (TSeqState& seq, CDynamic& d)
{
    if (d.IsMute() || SeqRecordingSkip (seq, d))
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = d.GetVoice() & 7;
    const bool all = d.IsAllVoices();
    const unsigned voices = SeqItemVoices (t, v, all);
    // Spans need no queue room, so this path cannot fail. SpansAtNote may run it before the walk
    // reaches the item; each run builds the span anew with the same result.
    if (d.GetPlayType() == 0)
    {
        SeqSetVoiceChannel (seq, d.m_channelNum, v, all);
        for (int i = 0; i < 8; ++i)
            if ((voices & (1u << i)) != 0)
            {
                TSeqSpan& s = t.dynamics[i];
                s = {};
                s.value = s.lastValue = d.GetValue();
                s.startBar = seq.genBar;
                s.startPos = d.m_slot;
                s.endBar = s.endPos = kOpen;
                s.voice = i;
            }
        return true;
    }
    const bool fp = d.GetKind() == kDynamicKindFp || d.GetKind() == kDynamicKindSfp;
    // The voice count is an upper limit, as voices may share a channel. Both controllers of an fp
    // are asked for together, so that the item is not half queued when the walk comes back to it.
    if (! SeqHasRoomFor (seq, VoiceCount (voices) * (fp ? 2 : 1)))
        return false;
    SeqSetVoiceChannel (seq, d.m_channelNum, v, all);
    const int64_t tick = seq.genBarTick + d.GetPlayClock();
    unsigned done = 0;
    if (! QueueController (seq, v, voices, done, tick, d.GetCtrlNum(), d.GetValue()))
        return false;
    done = 0;
    if (fp && ! QueueController (seq, v, voices, done, tick + 130, d.GetCtrlNum(), PVelocity (t)))
        return false;
    return true;
}

bool GenHairpin (TSeqState& seq, CHairpin& hp)
{
    if (hp.IsMute() || SeqRecordingSkip (seq, hp))
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = hp.GetVoice() & 7;
    const bool all = hp.IsAllVoices();
    const unsigned voices = SeqItemVoices (t, v, all);
    const int S = hp.GetPlayClock();
    const int E = SpanEndClock (*seq.score, seq.genBar, hp.GetEndBar(), hp.GetEndSlot());
    if (hp.m_playType == 0)
    {
        SeqSetVoiceChannel (seq, hp.m_channelNum, v, all);
        for (int i = 0; i < 8; ++i)
            if ((voices & (1u << i)) != 0)
            {
                TSeqSpan& s = t.hairpin[i];
                s = {};
                s.value = hp.m_values[0];
                // Seven values describe the ramp: the start, five steps between and the end. This
                // span has its own end, unlike a dynamic's.
                for (int k = 0; k < 5; ++k)
                    s.steps[k] = hp.m_values[k + 1];
                s.lastValue = hp.m_values[6];
                s.startBar = seq.genBar;
                s.startPos = hp.m_slot;
                s.endBar = seq.genBar + hp.GetEndBar();
                s.endPos = hp.GetEndSlot();
                s.voice = i;
            }
        return true;
    }
    const int len = E - S;
    // A very short ramp still advances (a step of 0 never reached its end).
    const double step = std::max (1.0, len <= 480 ? (double) (len / 4) : len / 120.0);
    const int positions = len > 0 ? (int) (len / step) + 2 : 1;
    const int endKind = hp.GetGlyphKind (2);
    const bool fp = endKind == kDynamicKindFp || endKind == kDynamicKindSfp;
    if (! SeqHasRoomFor (seq, VoiceCount (voices) * (positions + (fp ? 1 : 0))))
        return false;
    SeqSetVoiceChannel (seq, hp.m_channelNum, v, all);
    const int ctrl = hp.m_controller;
    const double part = len / 6.0;
    unsigned channelsDone = 0;
    for (int i = 0; i < 8; ++i)
    {
        if ((voices & (1u << i)) == 0)
            continue;
        const int c = SeqItemChannel (t, i, 0);
        if ((channelsDone & (1u << c)) != 0)
            continue;
        channelsDone |= 1u << c;
        const unsigned one = 1u << i;
        int last = -1;
        for (double x = S;; x += step)
        {
            // The last point is placed on E itself, whatever x has reached, and takes m_values[6];
            // a span of no length sends just that value.
            const bool atEnd = x >= E || len <= 0;
            const double px = atEnd ? E : x;
            int value = hp.m_values[6];
            if (! atEnd && part > 0)
            {
                // Seven values bound six equal parts. With len 960 a part is 160; at 240 clocks
                // in, k is 1 and f is 80, so values of 60 and 70 give 60 + 10 * 80 / 160 = 65. The
                // limit of 5 keeps k + 1 within the values if rounding reaches 6.
                const int k = std::min (5, (int) ((px - S) / part));
                const double f = (px - S) - k * part;
                value = hp.m_values[k] + (int) ((hp.m_values[k + 1] - hp.m_values[k]) * f / part);
            }
            if (value != last)
            {
                // A fresh mask for each value, or QueueController would skip the channel after the
                // first one.
                unsigned done = 0;
                if (! QueueController (seq, i, one, done, seq.genBarTick + (int64_t) px, ctrl, value))
                    return false;
                last = value;
            }
            if (atEnd)
                break;
        }
        if (fp)
        {
            unsigned done = 0;
            if (! QueueController (seq, i, one, done, seq.genBarTick + E + 32, ctrl, PVelocity (t)))
                return false;
        }
    }
    return true;
}

bool GenExpression (TSeqState& seq, CExpression& ex)
{
    if (ex.IsMute() || ex.GetSubType() == 0)
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = ex.GetVoice() & 7;
    const int P = ex.GetPlayClock();
    CBar& bar = *seq.curBar;
    if (ex.GetType() == 1)
    {
        const int T0 = ex.m_startTempo, T1 = ex.m_endTempo;
        const bool inOwnBar = ex.GetEndBar() == 0 && ex.GetEndSlot() <= ex.m_slot;
        TSeqEvent e {};
        e.code = SEQ_TEMPO;
        e.track = t.track;
        e.data2 = bar.m_meter.topNum;
        e.data3 = bar.m_meter.botNum;
        if (inOwnBar && T0 == T1)
        {
            if (! SeqHasRoomFor (seq, 1))
                return false;
            e.tick = seq.genBarTick + P;
            // The tempo is counted in the beat of the latest tempo mark, which GenTempo keeps in
            // tempoBeat and tempoDotted.
            e.value = CalcQuarterTempo (T0, seq.tempoBeat, seq.tempoDotted != 0);
            return seq.queue.Insert (e) != nullptr;
        }
        // With an end in the same bar the change runs to the end of that bar. Steps lie 120 clocks
        // apart: from P 0 to L 1920, n is 16, and going from 100 to 60, step 4 gives tempo 90 at
        // clock 480.
        const int L = ex.GetEndBar() == 0 ? bar.GetTotalClocks() : SpanEndClock (*seq.score, seq.genBar, ex.GetEndBar(), ex.GetEndSlot()) - 1;
        const int n = (L - P) / 120;
        if (n <= 0)
            return true;
        if (! SeqHasRoomFor (seq, n + 1))
            return false;
        int prev = -1;
        for (int i = 0; i <= n; ++i)
        {
            const int Ti = T0 + (int) std::lround ((double) (T1 - T0) * i / n);
            if (i > 0 && Ti == prev)
                continue;
            prev = Ti;
            e.tick = seq.genBarTick + P + std::lround ((double) (L - P) * i / n);
            e.value = CalcQuarterTempo (Ti, seq.tempoBeat, seq.tempoDotted != 0);
            if (seq.queue.Insert (e) == nullptr)
                return false;
        }
        return true;
    }
    // Comes after the tempo branch, so tempo changes are queued even where SeqRecordingSkip would
    // pass the item over.
    if (SeqRecordingSkip (seq, ex) || ex.GetType() != 2)
        return true;
    const TExprPlayback& pb = ex.m_playback;
    const bool all = ex.Has (CExpression::kPlayAllVoices);
    // At most three events follow: bank or program, key switch or doubling, and a controller.
    // Their inserts are not checked, so room has to be settled here.
    if (! SeqHasRoomFor (seq, 4))
        return false;
    const int64_t tick = seq.genBarTick + P;
    SeqSetVoiceChannel (seq, pb.channelNum, v, all);
    // Read after SeqSetVoiceChannel, so that the events use the channel just chosen.
    const int c = SeqItemChannel (t, v, ex.GetStaff());
    const unsigned voices = SeqItemVoices (t, v, all);
    for (int i = 0; i < 8; ++i)
    {
        if ((voices & (1u << i)) == 0)
            continue;
        t.pitchOffset[i] = pb.pitchOffset;
        // a type of 0 closes an override here; another opens one to the end
        const auto setOverride = [&] (TSeqSpan& o, int type, int value, int closedValue)
        {
            o = {};
            o.startBar = seq.genBar;
            o.startPos = P;
            o.voice = i;
            if (type != 0)
            {
                o.value = value;
                o.kind = type - 1;
                o.endBar = o.endPos = kOpen;
            }
            else
            {
                o.value = closedValue;
                o.endBar = seq.genBar;
                o.endPos = P;
            }
        };
        setOverride (t.velocityOverride[i], pb.velType, pb.velValue, -1);
        setOverride (t.durationOverride[i], pb.durType, pb.durValue, 0);
    }
    if (pb.bank >= 1)
    {
        TSeqEvent e = SeqVoiceEvent (t, v, c, tick, SEQ_PATCH);
        // prgChg counts from 1, with 0 for none; 0xFF lies outside MIDI's programs 0-127 and marks
        // a bank without a program.
        e.value = SeqBankPatchWord (t, v, pb.bank, pb.prgChg >= 1 ? pb.prgChg - 1 : 0xFF);
        seq.queue.Insert (e);
    }
    else if (pb.prgChg >= 1)
    {
        TSeqEvent e = SeqVoiceEvent (t, v, c, tick, SEQ_CHANNEL_MSG);
        e.data1 = 0xC0;
        e.data2 = (uint8_t) (pb.prgChg - 1);
        seq.queue.Insert (e);
    }
    if (pb.ksPitch == 127)
    {
        // The next voice must exist and differ in device or channel, or the copy would strike the
        // same channel twice.
        if (v <= 6 && (t.outputDevice[v + 1] != t.outputDevice[v] || t.defaultChannel[v + 1] != c))
        {
            TSeqEvent e = SeqVoiceEvent (t, v, c, tick, SEQ_DOUBLE_VOICE);
            e.sounding = 1;
            seq.queue.Insert (e);
        }
    }
    else if (pb.ksPitch >= 1)
    {
        const int p = pb.ksPitch - 1;
        // Without a default key switch the return key is the C at the bottom of p's octave: 26 /
        // 12 * 12 = 24.
        const int R = t.defaultKeySwitch[v] != -1 ? t.defaultKeySwitch[v] : p / 12 * 12;
        TSeqEvent e = SeqVoiceEvent (t, v, c, tick, SEQ_HELD_NOTE);
        e.data1 = (uint8_t) p;
        // At least 1, because MIDI reads a note-on of velocity 0 as a note-off. On the next line,
        // a latched switch gets data3 0, for which PlayTick sends no note-off and clears its
        // held-note record.
        e.data2 = (uint8_t) (pb.ksVelocity == 0 ? 1 : pb.ksVelocity);
        e.data3 = (uint8_t) (pb.latch != 0 ? 0 : R);
        e.value = tick + 10;
        seq.queue.Insert (e);
        TSwitchRecord& ks = t.itemKeySwitch[v];
        ks = {};
        ks.device = t.outputDevice[v];
        ks.port = t.port[v];
        ks.channel = (uint8_t) c;
        ks.voice = (uint8_t) v;
        ks.value = (uint8_t) (p + 1);
        ks.ret = (uint8_t) R;
    }
    if (pb.ctrlNum >= 1)
    {
        TSeqEvent e = SeqVoiceEvent (t, v, c, tick, SEQ_CHANNEL_MSG);
        e.data1 = 0xB0;
        // ctrlNum counts from 1 as well: 1 selects controller 0.
        e.data2 = (uint8_t) (pb.ctrlNum - 1);
        e.data3 = (uint8_t) (pb.ctrlValue & 127);
        seq.queue.Insert (e);
    }
    return true;
}
