/*
 * Checks the order in which the sequencer visits a score's bars when repeats, endings, a loop
 * range or da capo and dal segno jumps are present. Most tests build a short score, put jumpers
 * into its bars and step from bar to bar between StartPlay and StopPlay. The last one plays a
 * score in full and checks the ticks of its note-ons instead. The play state, loop flag and
 * sequencer state are globals, so a test that changes them must leave them fit for the next.
 */
#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "app/Flags.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CEnding.h"
#include "items/CJumper.h"
#include "items/CTextJumper.h"
#include "score/TLayoutContext.h"

namespace
{
class SeqOrder : public ::testing::Test, public SeqFixture
{
protected:
    ~SeqOrder() override
    {
        // The flag outlives the fixture, so a loop switched on by one test would otherwise keep
        // later tests from reaching the end.
        gFlags[kFlagLoop] = 0;
    }

    template <typename T>
    T* Add (int bar, int kind, int target, int passes = 1)
    {
        T j;
        j.IBarItem (0, 0, 0);
        j.InitJumper (kind, LayoutContextOf (score.get(), gArtist, {}));
        j.m_targetBar = (int16_t) target;
        j.m_numPasses = (uint8_t) passes;
        return static_cast<T*> (score->GetBar (bar)->AddItem (&j));
    }

    // Bars in playback order from `from`, -1 at the end (at most 12 steps).
    std::vector<int> Order (int from = 0, int rangeStart = 0, int rangeEnd = -1)
    {
        // The end bar is inclusive, as the loop test's 4 to 7 shows; the default, the bar count,
        // lies one past the last index.
        TTimeRange r { 0, rangeStart, 0, 0, rangeEnd < 0 ? score->GetNumBars() : rangeEnd, 0 };
        StartPlay (gSeqState, *score, r, from, 0, 0, false, false);
        std::vector<int> out;
        const CBar* bar = score->GetBar (from);
        // A looping range never yields a null bar, so only this limit ends it; the closing -1
        // counts as a step too.
        while (out.size() < 12)
        {
            out.push_back (bar != nullptr ? bar->m_number : -1);
            if (bar == nullptr)
                break;
            bar = SeqNextBar (gSeqState, *bar);
        }
        StopPlay (gSeqState);
        return out;
    }

    // Four bars: 0 and 1 repeated, bar 1 the first ending, bar 2 the final one.
    void MakeTwoEndings()
    {
        score = MakePlayScore (1, 4);
        score->m_bPlayRepeats = true;
        score->GetBar (1)->SetRightType (3);
        Add<CJumper> (1, CJumper::kRepeat, 0);
        Add<CEnding> (1, CJumper::kFirstEnding, 1, 1);
        Add<CEnding> (2, CJumper::kFinalEnding, 1, 2);
    }

    std::unique_ptr<CScore> score = MakePlayScore (1, 8);
};
} // namespace

TEST_F (SeqOrder, EndRepeatPlaysTheSectionTwiceOnlyWithRepeatsAsNotated)
{
    score = MakePlayScore (1, 4);
    score->GetBar (1)->SetRightType (3);
    Add<CJumper> (1, CJumper::kRepeat, 0);
    score->m_bPlayRepeats = true;
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 0, 1, 2, 3, -1 }));
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 0, 1, 2, 3, -1 })) << "stop resets the pass counters";
    // In this play state the repeat is passed over although the score asks for repeats; it goes
    // back to 1 below so that the last check depends on m_bPlayRepeats alone.
    gPlayState = 2;
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 2, 3, -1 }));
    gPlayState = 1;
    score->m_bPlayRepeats = false;
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 2, 3, -1 }));
}

TEST_F (SeqOrder, LoopRangePlaysItsLastBarThenStartsOver)
{
    gFlags[kFlagLoop] = 1;
    // No -1 here: the twelve-step limit cuts the third round off after bar 7.
    EXPECT_EQ (Order (4, 4, 7), (std::vector<int> { 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7 }));
}

TEST_F (SeqOrder, FirstEndingOnPassZeroFinalEndingOnPassOne)
{
    MakeTwoEndings();
    // Bar 1 sends the first pass back to 0; on the second pass bar 0 leads straight to bar 2.
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 0, 2, 3, -1 }));
}

// Asking which bar comes next (a tie into a first ending asks it) changes no pass: the bars
// are then played in the same order.
TEST_F (SeqOrder, PeekingAtTheNextBarKeepsThePassesOfRepeatsAndEndings)
{
    MakeTwoEndings();
    TTimeRange r { 0, 0, 0, 0, score->GetNumBars(), 0 };
    StartPlay (gSeqState, *score, r, 0, 0, 0, false, false);
    std::vector<int> order, peeked;
    for (const CBar* bar = score->GetBar (0); bar != nullptr && order.size() < 12; bar = SeqNextBar (gSeqState, *bar))
    {
        order.push_back (bar->m_number);
        peeked.push_back (SeqPeekNextBar (gSeqState, *bar));
        // A second peek with its result dropped: if peeking advanced a pass counter, the order
        // below would change.
        SeqPeekNextBar (gSeqState, *bar);
    }
    StopPlay (gSeqState);
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 0, 2, 3 }));
    // The same sequence one step ahead, with -1 where SeqNextBar returns null.
    EXPECT_EQ (peeked, (std::vector<int> { 1, 0, 2, 3, -1 }));
}

TEST_F (SeqOrder, DalSegnoAlFineJumpsOnceAndTheNextFineEnds)
{
    score = MakePlayScore (1, 5);
    score->m_bPlayRepeats = true;
    Add<CTextJumper> (1, CJumper::kSegno, -1);
    Add<CTextJumper> (2, CJumper::kFine, -1);
    Add<CTextJumper> (4, CJumper::kDSFine, 1);
    // The fine in bar 2 is ignored until bar 4 has jumped back to bar 1.
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 2, 3, 4, 1, 2, -1 }));
}

TEST_F (SeqOrder, DaCapoAlCodaTakesTheToCodaOnTheSecondPass)
{
    score = MakePlayScore (1, 6);
    score->m_bPlayRepeats = true;
    Add<CTextJumper> (1, CJumper::kToCoda, 4);
    Add<CTextJumper> (3, CJumper::kDCCoda, 0);
    Add<CTextJumper> (4, CJumper::kCoda, -1);
    // Bar 1 jumps to bar 4 only after the da capo in bar 3, so bars 2 and 3 sound once.
    EXPECT_EQ (Order(), (std::vector<int> { 0, 1, 2, 3, 0, 1, 4, 5, -1 }));
}

TEST_F (SeqOrder, RepeatedSectionIsPlayedAgainOnTheTickAxis)
{
    score = MakePlayScore (1, 3);
    score->m_bPlayRepeats = true;
    score->m_playStyle = 2;
    score->GetBar (0)->SetRightType (3);
    Add<CJumper> (0, CJumper::kRepeat, 0);
    AddPlayNote (score->GetTrkBar (0, 0), 0, 0, 60);
    AddPlayNote (score->GetTrkBar (0, 1), 0, 0, 62);
    Play (*score);
    std::vector<juce::String> ons;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90)
            ons.push_back (c.ToString());
    // A bar lasts 1920 ticks, so the second pass of bar 0 starts at 1920 and bar 1 (key 3E, 62) at
    // 3840.
    EXPECT_EQ (ons, (std::vector<juce::String> { "0 2 0 90 3C 50", "1920 2 0 90 3C 50", "3840 2 0 90 3E 50" }));
    TSeqPosition pos {};
    // Tick 2000 lies 80 ticks into the second pass, which must be reported as written bar 0, not
    // bar 1.
    gSeqState.currentTick = 2000;
    SeqGetPosition (gSeqState, pos);
    EXPECT_EQ (pos.bar, 0);
    EXPECT_EQ (pos.tick, 80);
}
