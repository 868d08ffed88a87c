#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"

namespace
{
class SeqDynamics : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 4);

    // Generates bar 0 only and returns its queued events of one code.
    std::vector<TSeqEvent> Generate (uint8_t code)
    {
        StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 3, 0 }, 0, 0, 0, false, false);
        FillAhead (gSeqState, 480);
        std::vector<TSeqEvent> out;
        for (TSeqEvent* e = gSeqState.queue.First(); e != nullptr; e = e->next)
            if (e->code == code)
                out.push_back (*e);
        return out;
    }

    void AddControllerHairpin (int startClock, int startSlot, int endSlot)
    {
        CHairpin h;
        h.IBarItem (0, startClock, startSlot);
        h.m_playType = 1;
        h.m_controller = 11;
        h.m_endSlot = (int16_t) endSlot;
        h.SetDefaultVelocities();
        score->GetTrkBar (0, 0)->InsertItem (&h, false);
    }
};
} // namespace

TEST_F (SeqDynamics, ShortControllerHairpinStepsEveryQuarterOfItsLength)
{
    // slots of a 4/4 bar without a beat chart map to clocks proportionally
    AddControllerHairpin (0, 0, score->GetBar (0)->ClockToSlotProportional (480));
    const auto ev = Generate (SEQ_CHANNEL_MSG);
    std::vector<int64_t> ticks;
    for (const auto& e : ev)
        ticks.push_back (e.tick);
    EXPECT_EQ (ticks, (std::vector<int64_t> { 0, 120, 240, 360, 480 }));
    EXPECT_EQ (ev.front().data3, 50);
    EXPECT_EQ (ev.back().data3, 110);
}

TEST_F (SeqDynamics, LongControllerHairpinQueuesEachRisingValueOnce)
{
    AddControllerHairpin (0, 0, 1024);
    ASSERT_EQ (score->GetBar (0)->SlotToClock (1024), 1920);
    const auto ev = Generate (SEQ_CHANNEL_MSG);
    ASSERT_EQ (ev.size(), 61u);
    for (size_t i = 0; i < ev.size(); ++i)
    {
        EXPECT_EQ (ev[i].data3, 50 + (int) i);
        EXPECT_EQ (ev[i].tick % 16, 0) << i;
    }
    EXPECT_EQ (ev.back().tick, 1920);
}

TEST_F (SeqDynamics, TinyControllerHairpinEnds)
{
    AddControllerHairpin (0, 0, 1); // under 4 clocks long
    const auto ev = Generate (SEQ_CHANNEL_MSG);
    ASSERT_FALSE (ev.empty());
    EXPECT_LE (ev.size(), 3u);
    EXPECT_EQ (ev.back().data3, 110);
}

TEST_F (SeqDynamics, FortePianoControllerFallsToTheTracksPianoLater)
{
    CDynamic fp;
    fp.IBarItem (0, 240, 128);
    fp.SetKind (14);
    fp.SetPlayType (1);
    fp.SetCtrlNum (11);
    fp.m_value = 100;
    score->GetTrkBar (0, 0)->InsertItem (&fp, false);
    score->GetTrack (0)->m_dynamics[3] = 45;
    const auto ev = Generate (SEQ_CHANNEL_MSG);
    ASSERT_EQ (ev.size(), 2u);
    EXPECT_EQ (ev[0].tick, 240);
    EXPECT_EQ (ev[0].data2, 11);
    EXPECT_EQ (ev[0].data3, 100);
    EXPECT_EQ (ev[1].tick, 370);
    EXPECT_EQ (ev[1].data3, 45);
}

TEST_F (SeqDynamics, VelocityDynamicChangesOnlyItsVoiceUnlessForAllVoices)
{
    score->GetTrack (0)->m_numVoices = 4;
    for (const bool all : { false, true })
    {
        SCOPED_TRACE (all);
        score = MakePlayScore (1, 4);
        score->GetTrack (0)->m_numVoices = 4;
        CDynamic d;
        d.IBarItem (1, 0, 0);
        d.m_value = 70;
        if (all)
            d.SetAllVoices();
        score->GetTrkBar (0, 0)->InsertItem (&d, false);
        Generate (SEQ_NOTE_ON);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ (gSeqState.tracks[0].dynamics[v].value == 70, all || v == 1) << v;
    }
}

TEST_F (SeqDynamics, AccelerandoToTheBarEndStepsEvery120Clocks)
{
    alignas (8) uint8_t room[CExpression::kFixedLength] = {};
    auto* accel = new (room) CExpression();
    accel->IBarItem (0, 0, 0);
    TExprPlayback pb;
    pb.Reset();
    accel->Init (1, pb);
    accel->m_startTempo = 8000;
    accel->m_endTempo = 12000;
    accel->m_endSlot = 1000;
    score->GetTrkBar (0, 0)->InsertItem (accel, false);
    const auto ev = Generate (SEQ_TEMPO);
    ASSERT_EQ (ev.size(), 17u);
    for (size_t i = 0; i < ev.size(); ++i)
    {
        EXPECT_EQ (ev[i].value, 8000 + 250 * (int) i);
        if (i > 0)
        {
            EXPECT_NEAR ((double) (ev[i].tick - ev[i - 1].tick), 120.0, 1.0);
        }
    }
}

// A note entered after a dynamic at its clock is stored in front of it: the dynamic (and a
// velocity hairpin starting there) still sets that note's velocity, whichever order the bar holds.
TEST_F (SeqDynamics, VelocitySpanAtTheNotesClockAppliesInEitherStoredOrder)
{
    struct Case
    {
        bool hairpin;
        bool itemFirst; // the item is added first, so the note is stored in front of it
        int slot;       // the item's slot; the note's is 2
        int velocity;   // of the note's note-on
    };
    const Case cases[] = {
        { false, true, 0, 120 }, { false, false, 0, 120 }, { false, false, 2, 120 },
        { false, false, 5, 80 }, // a later slot of the same clock is not the note's
        { true, true, 0, 50 },   { true, false, 0, 50 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "hairpin " << c.hairpin << " first " << c.itemFirst << " slot " << c.slot);
        score = MakePlayScore (1, 4);
        CTrkBar* tb = score->GetTrkBar (0, 0);
        const auto addItem = [&]
        {
            if (c.hairpin)
            {
                CHairpin h;
                h.IBarItem (0, 0, c.slot);
                h.m_playType = 0;
                h.m_endSlot = 1024;
                h.SetDefaultVelocities();
                tb->InsertItem (&h, false);
            }
            else
            {
                CDynamic d;
                d.IBarItem (0, 0, c.slot);
                d.SetKind (6);
                d.SetValue (120);
                tb->InsertItem (&d, false);
            }
        };
        if (c.itemFirst)
            addItem();
        AddPlayNote (tb, 0, 2, 67, 1, 1, 80);
        if (! c.itemFirst)
            addItem();
        const auto on = Generate (SEQ_NOTE_ON);
        ASSERT_EQ (on.size(), 1u);
        EXPECT_EQ (on[0].data2, c.velocity);
    }
}

// A velocity hairpin whose end lies before its start, at its start or just after it holds its
// last step under the notes from its start on: no span length divides by zero.
TEST_F (SeqDynamics, ReversedOrZeroLengthVelocityHairpinHoldsItsLastStep)
{
    const int starts = 300;
    const int lengths[] = { -7, -8, -1, 0, 5, -14, -299 };
    for (const int d : lengths)
    {
        SCOPED_TRACE (::testing::Message() << "length " << d);
        score = MakePlayScore (1, 4);
        CTrkBar* tb = score->GetTrkBar (0, 0);
        CHairpin h;
        h.IBarItem (0, 0, starts);
        h.m_playType = 0;
        h.m_endSlot = (int16_t) (starts + d);
        h.SetDefaultVelocities();
        tb->InsertItem (&h, false);
        AddPlayNote (tb, 0, starts + 200, 67, 1, 3, 80);
        const auto on = Generate (SEQ_NOTE_ON);
        ASSERT_EQ (on.size(), 1u);
        EXPECT_EQ (on[0].data2, 110);
    }
}
