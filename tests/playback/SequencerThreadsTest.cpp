#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "SeqFixture.h"
#include "items/CHairpin.h"

namespace
{
// 64 tracks of four-note eighth chords under controller hairpins: about 4,000 events a bar,
// so two bars ahead fill most of the pool. The tracks take the 16 channels in turn (keys the
// tracks of one channel share sound once).
std::unique_ptr<CScore> DenseScore (SeqFixture& f, int bars)
{
    auto s = f.MakePlayScore (64, bars);
    s->m_playStyle = 2;
    for (int t = 0; t < 64; ++t)
        for (auto& v : s->Tracks()[t].m_voices)
            v.channel = (uint8_t) (t % 16);
    for (int t = 0; t < 64; ++t)
        for (int b = 0; b < bars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            CHairpin h;
            h.IBarItem (0, 0, 0);
            h.m_playType = 1;
            h.m_controller = 11;
            h.m_endSlot = 1000;
            for (int i = 0; i < 7; ++i)
                h.m_values[i] = (int16_t) (50 + 5 * i);
            tb->InsertItem (&h, false);
            for (int i = 0; i < 8; ++i)
                AddPlayNote (tb, 240 * i, 128 * i, 40 + (t % 40), 4, 4);
        }
    return s;
}

// Ticks only where every event due is generated: inside a bar whose end marker is queued, or
// at its end when the next bar is queued whole too; the pack timer keeps that far ahead of
// the audio clock in playback.
bool MayTick()
{
    const int queued = SeqLoad (gSeqState.queuedBars);
    if (gSeqState.endReached != 0 || queued >= 2 || SeqLoad (gSeqState.generationDone) != 0)
        return true;
    const int64_t barEnd = gSeqState.currentTick - gSeqState.tickInBar + gSeqState.barLength;
    return queued == 1 && gSeqState.currentTick < barEnd;
}

bool Finished() { return gSeqState.endReached != 0 && gSeqState.queue.Count() == 0; }
} // namespace

TEST (SeqThreads, GenerationAndTicksOnTwoThreadsSendWhatOneThreadSends)
{
    SeqFixture f;
    auto score = DenseScore (f, 4);
    const TTimeRange range { 0, 0, 0, 63, 4, 0 };
    gMidi.SetTempo (12000);
    gPlaySpeed = 100;

    StartPlay (gSeqState, *score, range, 0, 0, 0, false, true);
    gMidi.m_startPending = 0.0;
    gMidi.m_countIn = 0;
    for (int guard = 0; guard < 10000000 && ! Finished(); ++guard)
    {
        FillAhead (gSeqState, 480);
        while (MayTick() && ! Finished())
            SequencerTick (gMidi);
    }
    ASSERT_TRUE (Finished());
    const std::vector<TCaptured> single = f.log;
    ASSERT_GT (single.size(), 16000u);

    f.log.clear();
    StopPlay (gSeqState);
    f.log.clear();
    StartPlay (gSeqState, *score, range, 0, 0, 0, false, true);
    gMidi.m_startPending = 0.0;
    std::atomic<bool> done { false };
    std::thread ticker ([&] {
        while (! done.load())
        {
            if (MayTick())
                SequencerTick (gMidi);
            else
                std::this_thread::yield();
            if (Finished())
                done = true;
        }
    });
    while (! done.load())
        FillAhead (gSeqState, 480);
    ticker.join();

    ASSERT_EQ (f.log.size(), single.size());
    for (size_t i = 0; i < single.size(); ++i)
        ASSERT_EQ (f.log[i].ToString(), single[i].ToString()) << "message " << i;
    EXPECT_EQ (gSeqState.droppedEvents, 0);
}
