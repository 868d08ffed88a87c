// Opening a score hands the sounds of its tracks to the players and MIDI outputs they play on.
#include "../score/DocumentFixture.h"
#include "../score/ScoreFixture.h"
#include "RecordingHub.h"
#include "score/CTrack.h"

TEST_F (DocumentTest, OpeningSendsThePatchesOfPlayerAndMidiTracks)
{
    auto s = MakeScore (2, 2);
    const int devices[2] = { 1, 5 };
    for (int t = 0; t < 2; ++t)
    {
        TTrackVoice& v = s->Tracks()[t].m_voices[0];
        v.deviceId = devices[t];
        v.channel = (uint8_t) t;
        v.patchId = 10 + t;
    }
    const juce::File f = File ("Setup.kstx");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);
    CRecordingHub hub;
    gCurMidi = &hub;
    int code = -1;
    auto opened = OpenScore (f, &code);
    ASSERT_EQ (code, 0);
    ASSERT_EQ (opened->GetNumTracks(), 2);
    EXPECT_EQ (hub.Count (0xC0, 10), 1) << "the built-in player's track\n" << hub.Text();
    EXPECT_EQ (hub.Count (0xC1, 11), 1) << "the MIDI output's track";
}
