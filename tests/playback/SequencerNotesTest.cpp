#include <gtest/gtest.h>
#include <algorithm>
#include "SeqFixture.h"
#include "app/Flags.h"
#include "items/TMark.h"
#include "score/CSelect.h"
#include "score/ScoreGlobals.h"

namespace
{
class SeqNotes : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 2);
    CTrkBar* Bar (int b) { return score->GetTrkBar (0, b); }

    std::vector<juce::String> Lines()
    {
        std::vector<juce::String> out;
        for (const auto& c : log)
            if (c.bytes[0] < 0xF0 && (c.bytes[0] & 0xF0) != 0xB0 && (c.bytes[0] & 0xF0) != 0xE0 && (c.bytes[0] & 0xF0) != 0xD0)
                out.push_back (c.ToString());
        return out;
    }

    // Plays from bar 0 for `ticks` ticks, then stops: every message the stop sends.
    std::vector<juce::String> StopAfter (int ticks)
    {
        StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 1, 0 }, 0, 0, 0, false, false);
        FillAhead (gSeqState, 480);
        for (int i = 0; i < ticks; ++i)
            PlayTick (gSeqState);
        log.clear();
        StopPlay (gSeqState);
        std::vector<juce::String> got;
        for (const auto& c : log)
            got.push_back (c.ToString());
        return got;
    }
};

} // namespace

TEST_F (SeqNotes, QuarterAsWrittenIsStruckAtItsClockAndReleasedAtNinetyPercent)
{
    score->m_playStyle = 2;
    AddPlayNote (Bar (0), 0, 0, 60);
    Play (*score);
    EXPECT_EQ (Lines(), (std::vector<juce::String> { "0 2 0 90 3C 50", "432 2 0 80 3C 40" }));
}

TEST_F (SeqNotes, TiedQuartersMakeOneEventAcrossTheBarline)
{
    score->m_playStyle = 2;
    AddPlayNote (Bar (0), 1440, 700, 60);
    AddPlayNote (Bar (1), 0, 0, 60);
    CRawNote* from = nullptr;
    CScoreItem* it = nullptr;
    Bar (0)->GetNextItem (it, NOTE_OBJ);
    from = static_cast<CRawNote*> (it);
    it = nullptr;
    Bar (1)->GetNextItem (it, NOTE_OBJ);
    AddPlayTie (Bar (0), from, 1, static_cast<CRawNote*> (it));
    Play (*score);
    EXPECT_EQ (Lines(), (std::vector<juce::String> { "1440 2 0 90 3C 50", "2400 2 0 80 3C 40" }));
}

TEST_F (SeqNotes, SwungEighthStartsLateAndEndsUnswung)
{
    score->m_playStyle = 1;
    AddPlayNote (Bar (0), 0, 0, 60, 1, 4);
    AddPlayNote (Bar (0), 240, 100, 62, 1, 4);
    Play (*score);
    // recorded lengths 240; the swung one keeps its unswung end 240 + 240
    EXPECT_EQ (Lines(), (std::vector<juce::String> { "0 2 0 90 3C 50", "240 2 0 80 3C 40", "302 2 0 90 3E 50", "480 2 0 80 3E 40" }));
}

TEST_F (SeqNotes, ArpeggioSpreadsAnUpStemChord)
{
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar (0), 0, 0, 60, 4);
    AddMark (Bar (0), n, 31, 1, 0, 60);
    Play (*score);
    std::vector<int64_t> onTicks;
    for (const auto& c : log)
        if ((c.bytes[0] & 0xF0) == 0x90)
            onTicks.push_back (c.tick);
    EXPECT_EQ (onTicks, (std::vector<int64_t> { 15, 30, 45, 60 }));
}

TEST_F (SeqNotes, MarkVelocityRuleIsAppliedOnTopOfTheDynamic)
{
    TSeqTrack& t = gSeqState.tracks[0];
    std::memset (&t, 0, sizeof t);
    for (TSeqSpan* s : { &t.velocityOverride[0], &t.hairpin[0], &t.dynamics[0] })
        s->startBar = -1;
    EXPECT_EQ (SeqNoteVelocity (gSeqState, t, 0, 0, 0, 0, 80, 0, 0), 80);
    t.dynamics[0] = { 96 };
    t.dynamics[0].startBar = 0;
    t.dynamics[0].voice = -1;
    EXPECT_EQ (SeqNoteVelocity (gSeqState, t, 0, 0, 0, 0, 80, 0, 0), 96);
    EXPECT_EQ (SeqNoteVelocity (gSeqState, t, 0, 0, 0, 0, 80, 2, 50), 48);
    // the generator applies the mark's rule once more: 96 + 10 + 10
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar (0), 0, 0, 60);
    TMark* m = AddMark (Bar (0), n, 10, 4);
    m->playback.velocityType = 0;
    m->playback.velValue = 10;
    const TSeqSpan dynamic = t.dynamics[0];
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 1, 0 }, 0, 0, 0, false, false);
    gSeqState.tracks[0].dynamics[0] = dynamic;
    FillAhead (gSeqState, 480);
    PlayTick (gSeqState);
    ASSERT_FALSE (log.empty());
    EXPECT_EQ (log.back().ToString(), "0 2 0 90 3C 74");
}

TEST_F (SeqNotes, HairpinStepsRiseAcrossSevenSegmentsAndHoldTheLast)
{
    TSeqTrack& t = gSeqState.tracks[0];
    std::memset (&t, 0, sizeof t);
    t.velocityOverride[0].startBar = t.dynamics[0].startBar = -1;
    TSeqSpan& h = t.hairpin[0];
    h = { 40, { 50, 60, 70, 80, 90 }, 100, 2, 0, 2, 699, -1 };
    struct Case { int bar, slot, velocity; };
    for (const Case c : { Case { 2, 0, 40 }, Case { 2, 150, 55 }, Case { 2, 650, 100 }, Case { 2, 1000, 100 }, Case { 5, 0, 100 }, Case { 1, 500, 80 } })
    {
        SCOPED_TRACE (c.slot);
        EXPECT_EQ (SeqNoteVelocity (gSeqState, t, c.bar, c.slot, 0, 0, 80, 0, 0), c.velocity);
    }
    // shorter than seven slots: its last step, not a velocity of 1
    h.endPos = 3;
    EXPECT_EQ (SeqNoteVelocity (gSeqState, t, 2, 1, 0, 0, 80, 0, 0), 100);
}

TEST_F (SeqNotes, ChordWaitsWholeForRoomInThePool)
{
    score->m_playStyle = 2;
    AddPlayNote (Bar (0), 0, 0, 48, 6);
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 1, 0 }, 0, 0, 0, false, false);
    TSeqEvent filler {};
    filler.tick = 100000;
    filler.code = SEQ_PAUSE;
    while (gSeqState.queue.HasRoom (5))
        gSeqState.queue.Insert (filler);
    const int before = gSeqState.queue.Count();
    FillAhead (gSeqState, 480);
    EXPECT_EQ (gSeqState.queue.Count(), before);
    gSeqState.queue.Rewind();
    for (int i = 0; i < 10; ++i)
        gSeqState.queue.RemoveNext();
    FillAhead (gSeqState, 480);
    int ons = 0;
    for (TSeqEvent* e = gSeqState.queue.First(); e != nullptr; e = e->next)
        ons += e->code == SEQ_NOTE_ON ? 1 : 0;
    EXPECT_EQ (ons, 6);
}

TEST_F (SeqNotes, FullPoolAtTheBarEndLosesNoEndOfBar)
{
    AddPlayNote (Bar (1), 0, 0, 62);
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 1, 0 }, 0, 0, 0, false, false);
    TSeqEvent filler {};
    filler.tick = 1000000;
    filler.code = SEQ_PAUSE;
    while (gSeqState.queue.HasRoom (0))
        gSeqState.queue.Insert (filler);
    FillAhead (gSeqState, 480); // bar 0 is done but its end marker has no node
    FillAhead (gSeqState, 480);
    EXPECT_EQ (gSeqState.queuedBars, 0);
    EXPECT_EQ (gSeqState.genBar, 0);
    EXPECT_EQ (score->GetBar (0)->m_playCount, 0);
    gSeqState.queue.Rewind();
    gSeqState.queue.RemoveNext();
    FillAhead (gSeqState, 480);
    int markers = 0;
    for (TSeqEvent* e = gSeqState.queue.First(); e != nullptr; e = e->next)
        if (e->code == SEQ_END_OF_BAR)
        {
            EXPECT_EQ (e->tick, 1920);
            EXPECT_EQ (e->value, 1);
            ++markers;
        }
    EXPECT_EQ (markers, 1);
    EXPECT_EQ (gSeqState.genBar, 1);
    EXPECT_EQ (score->GetBar (0)->m_playCount, 1);
}

// Two tracks of eighths over two bars, filled in windows of 300 ticks without playing: each
// call queues the notes starting inside its window, the bar's end marker comes with the call
// that reaches the end of its items, and every note is queued once.
TEST_F (SeqNotes, ShortWindowsQueueTheirOwnNotesAndTheNextGoesOnWithoutGapOrRepeat)
{
    score = MakePlayScore (2, 2);
    score->m_playStyle = 2;
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 8; ++i)
                AddPlayNote (score->GetTrkBar (t, b), 240 * i, 128 * i, 60 + 12 * t + i, 1, 4);
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 1, 2, 0 }, 0, 0, 0, false, false);
    struct Call
    {
        std::vector<int64_t> noteTicks; // each for both tracks
        int endOfBar;                   // tick of a marker queued by the call, or -1
    };
    // windows end at 300, 600, ...; the last note of a bar ends its walk, so that call finishes the bar
    const std::vector<Call> calls { { { 0, 240 }, -1 }, { { 480 }, -1 },   { { 720 }, -1 },         { { 960 }, -1 },
                                    { { 1200, 1440 }, -1 }, { { 1680 }, 1920 }, { { 1920 }, -1 }, { { 2160 }, -1 },
                                    { { 2400, 2640 }, -1 }, { { 2880 }, -1 },   { { 3120 }, -1 },        { { 3360 }, -1 },
                                    { { 3600 }, 3840 } };
    std::vector<const TSeqEvent*> seen;
    for (size_t k = 0; k < calls.size(); ++k)
    {
        SCOPED_TRACE (k);
        FillAhead (gSeqState, 300);
        std::vector<int64_t> ticks;
        int endOfBar = -1;
        for (const TSeqEvent* e = gSeqState.queue.First(); e != nullptr; e = e->next)
        {
            if (std::find (seen.begin(), seen.end(), e) != seen.end())
                continue;
            seen.push_back (e);
            if (e->code == SEQ_NOTE_ON)
                ticks.push_back (e->tick);
            else if (e->code == SEQ_END_OF_BAR)
                endOfBar = (int) e->tick;
        }
        std::vector<int64_t> expected;
        for (int64_t t : calls[k].noteTicks)
            expected.insert (expected.end(), { t, t });
        EXPECT_EQ (ticks, expected);
        EXPECT_EQ (endOfBar, calls[k].endOfBar);
    }
    FillAhead (gSeqState, 300);
    EXPECT_EQ (gSeqState.generationDone, 1);
    EXPECT_EQ (gSeqState.queue.Count(), 32 + 2);
}

// What is played does not depend on how far each fill looks ahead: chords, a note tied across
// the barline and notes of two tracks on one tick come out alike for windows of 1 to 1920 ticks.
TEST_F (SeqNotes, WindowSizeChangesNothingThatIsPlayed)
{
    score = MakePlayScore (2, 3);
    score->m_playStyle = 2;
    for (int b = 0; b < 3; ++b)
    {
        AddPlayNote (score->GetTrkBar (0, b), 0, 0, 48 + b, 3);
        AddPlayNote (score->GetTrkBar (0, b), 960, 512, 55 + b, 2, 4);
        AddPlayNote (score->GetTrkBar (1, b), 0, 0, 72 + b, 1, 4);
        AddPlayNote (score->GetTrkBar (1, b), 700, 400, 74 + b, 1, 5);
    }
    CRawNote* from = AddPlayNote (score->GetTrkBar (1, 0), 1440, 700, 67);
    CRawNote* to = AddPlayNote (score->GetTrkBar (1, 1), 1440, 700, 67);
    AddPlayTie (score->GetTrkBar (1, 0), from, 1, to);
    std::vector<juce::String> first;
    for (const int window : { 1920, 480, 7, 1 })
    {
        SCOPED_TRACE (window);
        log.clear();
        TTimeRange range { 0, 0, 0, 1, 3, 0 };
        StartPlay (gSeqState, *score, range, 0, 0, 0, false, false);
        for (int i = 0; i < 20000 && ! (gSeqState.endReached != 0 && gSeqState.queue.Count() == 0); ++i)
        {
            FillAhead (gSeqState, window);
            PlayTick (gSeqState);
        }
        const std::vector<juce::String> got = Lines();
        if (first.empty())
        {
            first = got;
            ASSERT_EQ (got.size(), 2u * (3 * (3 + 2 + 1 + 1) + 1));
        }
        else
            EXPECT_EQ (got, first);
    }
}

TEST_F (SeqNotes, StopResetsEachUsedChannelOnce)
{
    score->m_playStyle = 2;
    AddPlayNote (Bar (0), 0, 0, 60);
    const std::vector<juce::String> got = StopAfter (10);
    EXPECT_EQ (got, (std::vector<juce::String> { "10 2 0 80 3C 00", "10 2 0 B0 7B 00", "10 2 0 B0 78 00", "10 2 0 E0 00 40", "10 2 0 B0 40 00", "10 2 0 D0 00" }));
}

TEST_F (SeqNotes, MutedTrackIsNotSentAndASoundingNoteIsCut)
{
    score->m_playStyle = 2;
    AddPlayNote (Bar (0), 0, 0, 60);
    AddPlayNote (Bar (0), 480, 250, 62);
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 1, 0 }, 0, 0, 0, false, false);
    FillAhead (gSeqState, 480);
    for (int i = 0; i < 100; ++i)
        PlayTick (gSeqState);
    score->GetTrack (0)->SetMute (0, true);
    score->ApplySoloMute();
    SeqResetTracks (gSeqState);
    for (int i = 0; i < 1000; ++i)
        PlayTick (gSeqState);
    EXPECT_EQ (Lines(), (std::vector<juce::String> { "0 2 0 90 3C 50", "100 2 0 80 3C 40" }));
}

TEST_F (SeqNotes, ArpeggioReachingTheStaffBelowRollsOnThroughItsChord)
{
    score->m_playStyle = 2;
    score->Tracks()[0].m_trackType = 1; // two staves
    CRawNote* upper = AddPlayNote (Bar (0), 0, 0, 60, 2);
    TMark* arp = AddMark (Bar (0), upper, 31, 1, 0, 60);
    arp->arpeggio.endStaff = 1;
    CRawNote* lower = AddPlayNote (Bar (0), 0, 0, 48, 2);
    lower->SetStaff (1);
    Bar (0)->SortItems(); // staff by staff: the marked chord is walked first
    Play (*score);
    // the chord below starts the roll, the marked chord goes on after its two heads; all end
    // where the written notes end
    EXPECT_EQ (Lines(), (std::vector<juce::String> { "30 2 0 90 30 50", "60 2 0 90 34 50", "90 2 0 90 3C 50", "120 2 0 90 40 50",
                                                     "432 2 0 80 30 40", "432 2 0 80 34 40", "432 2 0 80 3C 40", "432 2 0 80 40 40" }));
    EXPECT_TRUE (gSeqState.pendingArpeggios.empty());
}

namespace
{
// Recording over track 0: a note of voice 0 at 0 (pitch 60) and of voice 1 at 480 (62).
struct RecordCase
{
    const char* name;
    bool allVoices;
    int filterType;  // 0 records everything, 1 only what the filter names (nothing here)
    bool drums;      // percussion track, replay on, head 64 of the selected raw chord replaced
    std::vector<int> played;
};

class SeqRecording : public ::testing::TestWithParam<RecordCase>, public SeqFixture
{
};
} // namespace

TEST_P (SeqRecording, TakeReplacesOnlyRecordedKindsOfActiveVoices)
{
    const RecordCase& c = GetParam();
    auto score = MakePlayScore (1, 1);
    score->m_playStyle = 2;
    CTrack& tr = score->Tracks()[0];
    tr.m_flags |= CTrack::kRecord;
    CTrkBar* tb = score->GetTrkBar (0, 0);
    if (c.drums)
    {
        tr.m_trackType = 3;
        CRawNote* chord = AddPlayNote (tb, 0, 0, 60, 2, 3, 80, 0, RAWNOTE_OBJ);
        chord->GetHead (1)->SetSelected (true);
        score->GetSelection()->AddItem (chord, 1, tb, nullptr);
    }
    else
        AddPlayNote (tb, 0, 0, 60);
    AddPlayNote (tb, 480, 256, 62, 1, 3, 80, 1);
    TScoreCursor cursor = score->GetCursor();
    cursor.m_voice = 0;
    cursor.m_bAllVoices = c.allVoices ? 1 : 0;
    score->SetCursor (cursor);
    const uint8_t savedBoth = gFlags[kFlagRecordBothHands], savedReplay = gFlags[kFlagReplay];
    const int32_t savedFilter = gPrefs.m_filterType;
    gFlags[kFlagRecordBothHands] = 1;
    gFlags[kFlagReplay] = c.drums ? 1 : 0;
    gPrefs.m_filterType = c.filterType;
    Play (*score);
    gFlags[kFlagRecordBothHands] = savedBoth;
    gFlags[kFlagReplay] = savedReplay;
    gPrefs.m_filterType = savedFilter;
    std::vector<int> played;
    for (const auto& m : log)
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
            played.push_back (m.bytes[1]);
    EXPECT_EQ (played, c.played);
}

INSTANTIATE_TEST_SUITE_P (Cases, SeqRecording,
                          ::testing::Values (RecordCase { "InactiveVoicePlays", false, 0, false, { 62 } },
                                             RecordCase { "AllVoicesReplaced", true, 0, false, {} },
                                             RecordCase { "FilteredOutKindPlays", true, 1, false, { 60, 62 } },
                                             RecordCase { "DrumReplaceLeavesOutTheSelectedDrum", true, 0, true, { 60, 62 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SeqNotes, StopReleasesAKeySwitchLeftInForce)
{
    // a key switch (pitch 26) that returns to 24 only at its end: still in force at the stop
    score->m_playStyle = 2;
    CRawNote* n = AddPlayNote (Bar (0), 0, 0, 60);
    TMark* m = AddMark (Bar (0), n, 10, 0);
    m->playback.keySwitch0 = 27;
    m->playback.keySwitch1 = 25;
    const std::vector<juce::String> got = StopAfter (20);
    EXPECT_EQ (got, (std::vector<juce::String> { "20 2 0 80 3C 00",                                       // the sounding note
                                                 "20 2 0 80 18 00", "20 2 0 90 18 01", "20 2 0 80 18 01", // back to 24
                                                 "20 2 0 B0 7B 00", "20 2 0 B0 78 00", "20 2 0 E0 00 40", "20 2 0 B0 40 00", "20 2 0 D0 00" }));
}

// One key of one channel sounds once at a time, whichever voices or tracks strike it: a note
// struck with it merges into it, one struck while it sounds strikes it again, and the key is let
// go when the last of them ends. What Play, the MIDI file and the audio export all send.
struct UnisonCase
{
    const char* name;
    int heldAt, heldIndex;  // voice 0: its clock and value (2 half, 3 quarter, 5 16th)
    int otherAt, otherIndex; // the same key in voice 1 (or on a second track of the same channel)
    bool otherTrack;
    std::vector<juce::String> sent;
};

class SeqUnison : public ::testing::TestWithParam<UnisonCase>, public SeqFixture
{
};

TEST_P (SeqUnison, OneKeyOfOneChannelSoundsOnceWhoeverStrikesIt)
{
    const UnisonCase& c = GetParam();
    auto score = MakePlayScore (2, 1);
    score->m_playStyle = 2;
    AddPlayNote (score->GetTrkBar (0, 0), c.heldAt, c.heldAt / 2, 50, 1, c.heldIndex, 80, 0);
    AddPlayNote (score->GetTrkBar (c.otherTrack ? 1 : 0, 0), c.otherAt, c.otherAt / 2, 50, 1, c.otherIndex, 80, c.otherTrack ? 0 : 1);
    Play (*score);
    std::vector<juce::String> sent;
    for (const auto& m : log)
        if ((m.bytes[0] & 0xE0) == 0x80)
            sent.push_back (m.ToString());
    EXPECT_EQ (sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P (Cases, SeqUnison,
                          ::testing::Values (
                              // a half note and a 16th struck together: one note, held for the half
                              UnisonCase { "StruckTogether", 0, 2, 0, 5, false, { "0 2 0 90 32 50", "864 2 0 80 32 40" } },
                              // the 16th ends after the half: the key is held to the later end
                              UnisonCase { "TheLaterEndLetsGo", 0, 5, 0, 2, false, { "0 2 0 90 32 50", "864 2 0 80 32 40" } },
                              // a quarter struck while the half sounds: struck again, let go at its end
                              UnisonCase { "StruckAgainWhileSounding", 0, 2, 480, 3, false,
                                           { "0 2 0 90 32 50", "480 2 0 80 32 40", "480 2 0 90 32 50", "912 2 0 80 32 40" } },
                              // a 16th inside the half: struck again, the half still holds the key
                              UnisonCase { "HeldOnByTheLongerNote", 0, 2, 240, 5, false,
                                           { "0 2 0 90 32 50", "240 2 0 80 32 40", "240 2 0 90 32 50", "864 2 0 80 32 40" } },
                              // two tracks on one channel share its keys
                              UnisonCase { "TwoTracksOfOneChannel", 0, 2, 0, 5, true, { "0 2 0 90 32 50", "864 2 0 80 32 40" } },
                              // one after the other: two notes
                              UnisonCase { "OneAfterTheOther", 0, 3, 480, 3, false,
                                           { "0 2 0 90 32 50", "432 2 0 80 32 40", "480 2 0 90 32 50", "912 2 0 80 32 40" } }),
                          [] (const auto& info) { return std::string (info.param.name); });
