// Playback of a score whose play settings were changed: the sequencer plays what the score
// lets play, shared channels are followed without sending anything to the hub, and the play
// position is read in beats.
#include <gtest/gtest.h>
#include "playback/CScorePlayback.h"
#include "RecordingHub.h"
#include "../score/ScoreFixture.h"
#include <cstring>
#include "playback/Sequencer.h"
#include "playback/TSeqState.h"
#include "SeqFixture.h"

// Both notes start at the same tick and only track 1 is soloed, so key 67 (hex 43) must appear and
// key 60 (hex 3C) must not. ApplySoloMute runs after SetSolo and before Play.
TEST (ScorePlaySettings, SequencerPlaysOnlyTheVoicesTheScoreLetsPlay)
{
    SeqFixture seq;
    auto s = seq.MakePlayScore (2, 1);
    AddPlayNote (s->GetTrkBar (0, 0), 0, 0, 60);
    AddPlayNote (s->GetTrkBar (1, 0), 0, 0, 67);
    s->GetTrack (1)->SetSolo (-1, true);
    s->ApplySoloMute();
    seq.Play (*s);
    EXPECT_FALSE (seq.Text().contains (" 90 3C")) << seq.Text();
    EXPECT_TRUE (seq.Text().contains (" 90 43")) << seq.Text();
}

TEST (ScorePlaySettings, SharedChannelsFollowTheSourceVoiceUnsent)
{
    // Declared first so that it is in place for every setter as well as for the sync; the last
    // check covers them all.
    CRecordingHub hub;
    auto s = MakeScore (5, 1);
    for (int t = 0; t < 5; ++t)
        s->GetTrack (t)->m_voices[0].deviceId = 3;
    s->GetTrack (0)->SetPatchId (0, 0x00000005, false);
    s->GetTrack (0)->SetVolume (0, 90, false);
    s->GetTrack (0)->SetPan (0, 10, false);
    CTrack& target = *s->GetTrack (4);
    target.SetPatchId (3, 0x00000009, false);
    target.SetVolume (3, 40, false);
    target.SetPan (3, -1, false);
    // Moves voice 2 to another channel on the same device, so it must keep program 9 while voice 3
    // takes over program 5 and volume 90 from the first track.
    target.SetChannel (2, 1);
    target.SetPatchId (2, 0x00000009, false);
    s->SyncSharedChannels (0, 0);
    EXPECT_EQ (target.GetProgram (3), 5);
    EXPECT_EQ (target.GetVolume (3), 90);
    EXPECT_EQ (target.GetPan (3), -1) << "an unset pan stays unset";
    EXPECT_EQ (target.GetProgram (2), 9) << "another channel of the device";
    EXPECT_TRUE (hub.sent.empty());
}

TEST (ScorePlaySettings, PlayPositionInBeats)
{
    auto s = MakeScore (1, 2);
    ASSERT_EQ (s->GetBar (0)->GetBeatClocks(), 480);
    std::memset (gSeqState.ring, 0, sizeof gSeqState.ring);
    gSeqState.ring[1] = { 1, int64_t (1) << 40 };
    // With 480 clocks to a beat, tick 1000 is two whole beats and 40 clocks, and beats count from
    // 0.
    gSeqState.currentTick = 1000;
    TPlayPosition pos {};
    GetPlayPosition (*s, &pos);
    EXPECT_EQ (pos.bar, 0);
    EXPECT_EQ (pos.beat, 2);
    EXPECT_EQ (pos.tick, 40);
    // The sequencer state is global, so the made-up ring entry and tick are cleared for whichever
    // test runs next.
    std::memset (gSeqState.ring, 0, sizeof gSeqState.ring);
    gSeqState.currentTick = 0;
}
