// Speed of the sequencer: look-ahead generation in a dense bar (and how long it holds the
// hub's lock against the audio thread), the tick with many sounding notes, a start (with
// chase) deep inside a long score, and a long run of one-bar repeat signs.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include "../tests/score/ScoreFixture.h"
#include "items/CHairpin.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"
#include "playback/CMidi.h"
#include "playback/Sequencer.h"

namespace
{
void AddChord (CTrkBar* tb, int clock, int slot, int pitch, int index)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, clock));
    n->IBarItem (0, clock, slot);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (index);
    n->m_numParts = 1;
    n = static_cast<CRawNote*> (tb->ResizeItem (n, 16 * 3));
    n->m_numParts = 4;
    for (int i = 0; i < 4; ++i)
    {
        CHead* h = n->GetHead (i);
        std::memset (h, 0, sizeof *h);
        h->pitch = (uint8_t) (pitch + 4 * i);
        h->onVelocity = 80;
        h->offVelocity = 64;
        h->clocks = (uint16_t) n->GetDuration();
    }
}

std::unique_ptr<CScore> Score (int tracks, int bars, int chordsPerBar, bool hairpins)
{
    auto s = MakeScore (tracks, bars);
    s->m_playStyle = 2;
    for (int t = 0; t < tracks; ++t)
    {
        CTrack& tr = s->Tracks()[t];
        tr.m_flags |= CTrack::kPlay;
        for (auto& v : tr.m_voices)
        {
            v.deviceId = 2;
            v.patchId = -1;
            v.volume = v.pan = -1;
        }
        for (int b = 0; b < bars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            if (hairpins)
            {
                CHairpin h;
                h.IBarItem (0, 0, 0);
                h.m_playType = 1;
                h.m_controller = 11;
                h.m_endSlot = 1000;
                h.SetDefaultVelocities();
                tb->InsertItem (&h, false);
            }
            const int step = 1920 / std::max (1, chordsPerBar);
            const int index = chordsPerBar >= 64 ? 6 : chordsPerBar >= 32 ? 5 : 4;
            for (int i = 0; i < chordsPerBar; ++i)
                AddChord (tb, step * i, 1024 * i / chordsPerBar, 40 + t % 40, index);
        }
    }
    for (auto& b : s->Bars())
        b.m_tempo = 12000;
    return s;
}

// Playback as the packing timer drives it: a FillAhead (480) call every 96 ticks (100 ms at
// 120 beats a minute) with the ticks played in between, over the first two bars of 64 tracks
// of four-note chords (32nds, or fewer a bar) under controller hairpins. The time is that of
// the calls alone; the counters give a call's mean and longest time.
void BM_FillAhead (benchmark::State& state)
{
    const int chords = (int) state.range (0);
    auto s = Score (64, 4, chords, true);
    const TTimeRange range { 0, 0, 0, 63, 4, 0 };
    const double perSecond = (double) juce::Time::getHighResolutionTicksPerSecond();
    double total = 0.0, longest = 0.0;
    int64_t calls = 0, events = 0;
    for (auto _ : state)
    {
        StartPlay (gSeqState, *s, range, 0, 0, 0, false, false);
        double time = 0.0;
        while (gSeqState.currentTick < 2 * 1920 && gSeqState.endReached == 0)
        {
            const int before = gSeqState.queue.Count();
            const int64_t t0 = juce::Time::getHighResolutionTicks();
            FillAhead (gSeqState, 480);
            const double t = (double) (juce::Time::getHighResolutionTicks() - t0) / perSecond;
            events += gSeqState.queue.Count() - before;
            time += t;
            longest = std::max (longest, t);
            ++calls;
            for (int i = 0; i < 96; ++i)
                PlayTick (gSeqState);
        }
        total += time;
        state.SetIterationTime (time);
    }
    state.counters["mean_call_us"] = calls > 0 ? total * 1.0e6 / (double) calls : 0.0;
    state.counters["longest_call_us"] = longest * 1.0e6;
    state.counters["events_per_call"] = calls > 0 ? (double) events / (double) calls : 0.0;
}
BENCHMARK (BM_FillAhead)->Arg (8)->Arg (16)->Arg (32)->UseManualTime()->Unit (benchmark::kMicrosecond);

// The longest time the audio thread would wait for the hub's lock while the first FillAhead
// call of a playback fills its window: a second thread takes the lock as often as it can, as PlayTick does, and
// keeps its longest wait (lock hold plus scheduling: a loaded machine inflates it).
void BM_FillAheadLockHold (benchmark::State& state)
{
    const int chords = (int) state.range (0);
    auto s = Score (64, 4, chords, true);
    const TTimeRange range { 0, 0, 0, 63, 4, 0 };
    CMidi* const savedHub = gCurMidi;
    gCurMidi = &gMidi;
    std::atomic<bool> run { true }, measuring { false };
    std::atomic<int64_t> longest { 0 };
    std::atomic<int64_t> takes { 0 };
    std::thread audio ([&] {
        while (run.load (std::memory_order_relaxed))
        {
            const bool during = measuring.load (std::memory_order_acquire);
            const int64_t t0 = juce::Time::getHighResolutionTicks();
            gMidi.enter();
            const int64_t waited = juce::Time::getHighResolutionTicks() - t0;
            gMidi.exit();
            if (during && measuring.load (std::memory_order_acquire))
            {
                longest.store (std::max (longest.load(), waited));
                ++takes;
            }
        }
    });
    for (auto _ : state)
    {
        state.PauseTiming();
        StartPlay (gSeqState, *s, range, 0, 0, 0, false, false);
        measuring.store (true, std::memory_order_release);
        state.ResumeTiming();
        FillAhead (gSeqState, 480);
        state.PauseTiming();
        measuring.store (false, std::memory_order_release);
        state.ResumeTiming();
    }
    run = false;
    audio.join();
    gCurMidi = savedHub;
    state.counters["events"] = gSeqState.queue.Count();
    state.counters["longest_wait_us"] = (double) longest.load() * 1.0e6 / (double) juce::Time::getHighResolutionTicksPerSecond();
    state.counters["lock_takes"] = (double) takes.load();
}
BENCHMARK (BM_FillAheadLockHold)->Arg (8)->Arg (16)->Arg (32)->Unit (benchmark::kMicrosecond);

// PlayTick stepping past 2,000 sounding notes.
void BM_PlayTickSustained (benchmark::State& state)
{
    auto s = Score (1, 2, 0, false);
    StartPlay (gSeqState, *s, TTimeRange { 0, 0, 0, 0, 2, 0 }, 0, 0, 0, false, false);
    for (int i = 0; i < 2000; ++i)
    {
        TSeqEvent e {};
        e.tick = 0;
        e.code = SEQ_NOTE_ON;
        e.data1 = (uint8_t) (i % 128);
        e.data2 = 80;
        e.value = 1 << 30;
        e.device = -1;
        gSeqState.queue.Insert (e);
    }
    for (auto _ : state)
        PlayTick (gSeqState);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_PlayTickSustained);

// StartPlay with chase at the last bar of a 1,000-bar, 60-track score.
void BM_StartPlayAtTheEnd (benchmark::State& state)
{
    auto s = Score (60, 1000, 4, false);
    const TTimeRange range { 0, 0, 0, 59, 1000, 0 };
    for (auto _ : state)
        StartPlay (gSeqState, *s, range, 999, 0, 0, true, true);
}
BENCHMARK (BM_StartPlayAtTheEnd)->Unit (benchmark::kMillisecond);
// Playing 501 bars to the end, generation and ticks on one thread: a quarter chord in bar 0 and
// a one-bar repeat sign in each later bar (argument 1), against the same bars written out as
// notes (argument 0). Each repeat walks its source bar once; the time stays linear in bars.
void BM_OneBarRepeatRun (benchmark::State& state)
{
    const bool repeats = state.range (0) != 0;
    auto s = Score (1, 501, 0, false);
    for (int b = 0; b < 501; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        if (b == 0 || ! repeats)
        {
            AddChord (tb, 0, 0, 60, 3);
            continue;
        }
        CSymbol sym;
        sym.IBarItem (0, 0, 0);
        sym.Set (CSymbol::kIsMusicChar, true);
        sym.m_data = 0xE500;
        tb->InsertItem (&sym, false);
    }
    TTimeRange range;
    range.endTrack = 0;
    range.endBar = 501;
    range.endTick = 0;
    int64_t ticks = 0;
    for (auto _ : state)
    {
        StartPlay (gSeqState, *s, range, 0, 0, 0, false, true);
        ticks = 0;
        while (! (gSeqState.endReached != 0 && gSeqState.queue.Count() == 0) && ticks < 2000000)
        {
            FillAhead (gSeqState, 480);
            PlayTick (gSeqState);
            ++ticks;
        }
    }
    state.counters["ticks"] = (double) ticks;
}
BENCHMARK (BM_OneBarRepeatRun)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
