// Score-level playback decisions: solo and mute into play flags, shared channels, free
// channels, shared device ids, re-applying a track's defaults to its items, the play position.
#include <gtest/gtest.h>
#include <cstring>
#include "items/CDynamic.h"
#include "score/CItemBuffer.h"
#include "PlayNotes.h"
#include "ScoreFixture.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "support/TestDocumentHost.h"

namespace
{
// Which voices of every track play, as "track:voices" (track flag '+' when it plays).
juce::String Plays (CScore& s)
{
    juce::StringArray out;
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        const CTrack& tr = *s.GetTrack (t);
        juce::String v;
        // A playing voice shows its index and a silent one a dash, so "01-3" tells which voice
        // fell silent, not merely how many.
        for (int i = 0; i < tr.m_numVoices; ++i)
            v << (tr.GetVoicePlay (i) ? juce::String (i) : juce::String ("-"));
        // The sign comes from the track's own flag and the rest from its voices, so a track
        // flagged as playing with no voice left would read "0+----" and fail the comparison.
        out.add (juce::String (t) + ((tr.m_flags & CTrack::kPlay) != 0 ? "+" : " ") + v);
    }
    return out.joinIntoString (" ");
}
} // namespace

TEST (ScorePlaySettings, SoloAnywhereLeavesOnlyItPlayingAndMuteWins)
{
    auto s = MakeScore (3, 1);
    s->ApplySoloMute();
    EXPECT_EQ (Plays (*s), "0+0123 1+0123 2+0123");
    // Muting one voice leaves the track's '+' standing, because its other three voices still play.
    s->GetTrack (0)->SetMute (2, true);
    s->ApplySoloMute();
    EXPECT_EQ (Plays (*s), "0+01-3 1+0123 2+0123");

    // Solo on a single voice silences its three neighbours in the same track too. Tracks 0 and 2
    // have no soloed voice and lose their play flag as well.
    s->GetTrack (1)->SetSolo (1, true);
    s->ApplySoloMute();
    EXPECT_EQ (Plays (*s), "0 ---- 1+-1-- 2 ----");

    // a soloed track plays its unmuted voices; its muted voice stays silent
    s->GetTrack (1)->SetSolo (1, false);
    // Voice -1 addresses the whole track. The earlier solo on track 1 is lifted first, otherwise
    // its voice 1 would still count as soloed.
    s->GetTrack (2)->SetSolo (-1, true);
    s->GetTrack (2)->m_voices[3].voiceSoloMute = 1;
    s->ApplySoloMute();
    EXPECT_EQ (Plays (*s), "0 ---- 1 ---- 2+012-");
}

TEST (ScorePlaySettings, FreeChannelOfAMidiDeviceKeepsTheDrumChannel)
{
    auto s = MakeScore (3, 1);
    for (int t = 0; t < 3; ++t)
    {
        // Tracks 0 and 1 share device 2 on channels 0 and 1, while track 2 sits on device 7 with
        // channel 2.
        s->GetTrack (t)->m_voices[0].deviceId = t < 2 ? 2 : 7;
        s->GetTrack (t)->SetChannel (-1, t == 2 ? 2 : t);
    }
    bool free[16];
    // The result is the first free channel, and the array reports all sixteen. Channels count from
    // 0, so the drum channel is index 9: it is reported taken although no track here uses it.
    EXPECT_EQ (s->FindFreeChannel (2, free), 2);
    EXPECT_FALSE (free[0]);
    EXPECT_FALSE (free[1]);
    EXPECT_FALSE (free[9]);
    EXPECT_TRUE (free[2]) << "track 2 plays another device";

    // every channel taken
    for (int c = 0; c < 8; ++c)
        s->GetTrack (0)->SetChannel (c, c);
    // The two tracks together fill channels 0 to 15, one per voice slot. All eight slots count,
    // although a track from MakeScore lists four voices in Plays.
    for (int c = 0; c < 8; ++c)
        s->GetTrack (1)->SetChannel (c, 8 + c);
    EXPECT_EQ (s->FindFreeChannel (2, free), -1);

    // a plug-in's channel 9 is free unless a voice takes it
    s->GetTrack (2)->m_voices[0].instrumentId = 4;
    s->GetTrack (2)->SetChannel (-1, 0);
    // With an instrument id on its voice, device 7 is treated as a plug-in. Track 2 holds channel
    // 0, so 1 is the first free one, and 9 is no longer reserved.
    EXPECT_EQ (s->FindFreeChannel (7, free), 1);
    EXPECT_TRUE (free[9]);
}

TEST (ScorePlaySettings, SharedDeviceIdsResolveThroughTheHostingTrack)
{
    auto s = MakeScore (2, 1);
    s->GetTrack (1)->m_voices[0].deviceId = 2001;
    s->GetTrack (1)->SetInstrumentId (5);
    // Id 3005 leads to the track with instrument 5 and yields that track's device, 2001. No track
    // has instrument 6, so 3006 gives -1, and the small id 12 comes back unchanged.
    EXPECT_EQ (s->ResolveDeviceId (3005), 2001);
    EXPECT_EQ (s->ResolveDeviceId (3006), -1);
    EXPECT_EQ (s->ResolveDeviceId (12), 12);
}

TEST (ScorePlaySettings, ReplacingTrackDefaultsAsksOnceAndNoChangesNothing)
{
    auto s = MakeScore (1, 2);
    CTrkBar* tb = s->GetTrkBar (0, 1);
    auto* dyn = static_cast<CDynamic*> (tb->CreateItem (DYNAMIC_OBJ, 0));
    ASSERT_NE (dyn, nullptr);
    dyn->IBarItem (0, 0, 0);
    dyn->SetPlayType (1);
    // Controller 11 differs from the 7 that the track's defaults bring, so a replacement is
    // visible in the item.
    dyn->SetCtrlNum (11);
    // A raw copy of the item buffer lets the refusal be checked byte by byte, not just by
    // controller number.
    const std::vector<uint8_t> before ((const uint8_t*) tb->m_pItems->getData(), (const uint8_t*) tb->m_pItems->getData() + tb->m_pItems->getSize());
    CTestDocumentHost host;
    host.press = [] (const CTestDocumentHost::TMessage& m) {
        EXPECT_TRUE (m.message.startsWith ("Do you wish to replace the current track's\n"));
        // Button 2 declines and button 1, used further down, accepts.
        return 2;
    };
    EXPECT_FALSE (s->ApplyTrackArticulations (0, true, nullptr));
    EXPECT_EQ (host.messages.size(), 1u);
    EXPECT_EQ (std::memcmp (before.data(), tb->m_pItems->getData(), before.size()), 0);
    host.press = [] (const CTestDocumentHost::TMessage&) { return 1; };
    EXPECT_TRUE (s->ApplyTrackArticulations (0, true, nullptr));
    EXPECT_EQ (host.messages.size(), 2u);
    // The item is fetched again from the bar, so the check does not depend on dyn still pointing
    // into the buffer after the replacement.
    EXPECT_EQ (static_cast<CDynamic*> (tb->GetFirstItem())->GetCtrlNum(), 7);
    // nothing to ask about: not asked, nothing replaced
    auto quiet = MakeScore (1, 1);
    // The host would still answer 1 here, so the false result comes from having no items to
    // change, not from a refusal.
    EXPECT_FALSE (quiet->ApplyTrackArticulations (0, true, nullptr));
    EXPECT_EQ (host.messages.size(), 2u) << "asked";
}

// The question speaks the interface language.
TEST (ScorePlaySettings, TheReplaceDefaultsQuestionIsTranslated)
{
    auto s = MakeScore (1, 2);
    auto* dyn = static_cast<CDynamic*> (s->GetTrkBar (0, 1)->CreateItem (DYNAMIC_OBJ, 0));
    ASSERT_NE (dyn, nullptr);
    dyn->IBarItem (0, 0, 0);
    dyn->SetPlayType (1);
    dyn->SetCtrlNum (11);
    // The mapping text needs the two characters \n inside the quoted key, which JUCE turns into a
    // real line break; the key must then equal the question exactly. JUCE takes ownership of the
    // new object.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"Do you wish to replace the current track's\\narticulations and volume controllers with the new defaults?\" = \"Ersetzen?\"\n",
        false));
    CTestDocumentHost host;
    host.press = [] (const CTestDocumentHost::TMessage&) { return 2; };
    s->ApplyTrackArticulations (0, true, nullptr);
    // The mapping is global, so it is removed before the assertions: a failing ASSERT returns at
    // once and would leave it active for later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    ASSERT_EQ (host.messages.size(), 1u);
    EXPECT_EQ (host.messages[0].message, "Ersetzen?");
}

TEST (ScorePlaySettings, DataSizeCountsItemBuffers)
{
    auto s = MakeScore (2, 2);
    const int empty = s->GetDataSize();
    EXPECT_GT (empty, (int) sizeof (CScore));
    // The note goes into the last track's last measure, so the total has to reach that far to
    // grow.
    AddPlayNote (s->GetTrkBar (1, 1), 0, 0, 60, 3);
    EXPECT_GT (s->GetDataSize(), empty);
}
