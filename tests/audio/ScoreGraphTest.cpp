// A score's own mixer graph: made when the score is set up, selected when it becomes current,
// deleted with it; its tracks' buses and the device routing; playing it sounds.
#include <gtest/gtest.h>
#include "AudioTestSupport.h"
#include "../../bench/ExportTool.h"
#include "app/Flags.h"
#include "audio/CDevices.h"
#include "audio/CGMProcessor.h"
#include "audio/TBus.h"
#include "../playback/SeqFixture.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

using namespace audiotest;

namespace
{
// Builds small scores in memory, gives them a mixer graph through InitAudioEngine and checks the
// graph, the buses and the device ids that route them. The tests share state through gAudioEngine
// and gDevices: a score's graph has to be the current one before its connections are counted or
// its tracks are rerouted. Routing is checked mostly by counting the links that leave a source
// node, and one test exports the score and measures where it sounds.
class ScoreGraphTest : public ::testing::Test, public SeqFixture
{
protected:
    // Connections that leave a node.
    static int CountConnectionsFrom (int node)
    {
        // Each channel is a connection of its own, so one stereo link counts as 2.
        int n = 0;
        for (const auto& c : gAudioEngine->GetCurrentGraph()->getConnections())
            n += (int) c.source.nodeID.uid == node ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (ScoreGraphTest, EveryTrackGetsABusFedByItsGMPlayerOnce)
{
    auto s = MakePlayScore (2, 2);
    s->InitAudioEngine (true);
    ASSERT_NE (s->m_audioGraphSlot, -1);
    EXPECT_EQ (gAudioEngine->GetCurrentSlot(), s->m_audioGraphSlot);
    EXPECT_EQ (gAudioEngine->GetCurrentGraph()->CountTrackBuses(), 2);
    const int gm = gAudioEngine->GetGMPlayerNode (0);
    ASSERT_GT (gm, 0);
    for (int t = 0; t < 2; ++t)
    {
        const CTrack& track = s->Tracks()[t];
        EXPECT_EQ (track.m_engineSlot, t);
        EXPECT_EQ (track.m_voices[5].deviceId, 0) << "the reset puts every voice on GM Player 1";
        const TBus* bus = track.GetEngineInstrument();
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->GetSourceNode(), gm);
        EXPECT_EQ (bus->m_device, gm);
    }
    // left and right into the master bus, and nowhere else: two tracks do not triple it
    EXPECT_EQ (CountConnectionsFrom (gm), 2);

    // a plug-in source is carried through the bus; back on the player it is not
    CTrack& first = s->Tracks()[0];
    TBus* bus = first.GetEngineInstrument();
    // A second player node plays the part of a plug-in here. Device ids from 3000 address a node
    // that already exists: node 7 would be passed as 3007, and the call returns 7.
    const int node = gAudioEngine->AddNode (CreateGMPlayer (1), 0);
    ASSERT_EQ (gDevices.SetTrackOutput (&first, 3000 + node), node);
    EXPECT_EQ (first.m_voices[0].instrumentId, node);
    EXPECT_EQ (CountConnectionsFrom (node), 2);
    EXPECT_EQ (bus->m_device, node);
    // Device 0 is GM Player 1 again. The bus has to drop both links of the old source, while the
    // player's own two links are neither removed nor doubled.
    gDevices.SetTrackOutput (&first, 0);
    EXPECT_EQ (CountConnectionsFrom (node), 0);
    EXPECT_EQ (CountConnectionsFrom (gm), 2);
}

TEST_F (ScoreGraphTest, ActivateSelectsTheGraphAndReleaseDeletesIt)
{
    auto a = MakePlayScore (1, 1);
    auto b = MakePlayScore (1, 1);
    // Passing false keeps the device stored in each voice, which is why the id 2 is still there
    // below; passing true would move the voices to GM Player 1.
    a->InitAudioEngine (false);
    b->InitAudioEngine (false);
    ASSERT_EQ (std::vector<int> ({ a->m_audioGraphSlot, b->m_audioGraphSlot }), std::vector<int> ({ 0, 1 }));
    // The graph set up last is the current one until another score is activated.
    EXPECT_EQ (gAudioEngine->GetCurrentSlot(), 1);
    a->Activate (gArtist);
    EXPECT_EQ (gAudioEngine->GetCurrentSlot(), 0);
    EXPECT_EQ (a->Tracks()[0].m_voices[0].deviceId, 2) << "without the reset the device stays";
    // Destroying the score frees slot 1 only; the graph of the other score must survive it.
    b.reset();
    EXPECT_EQ (gAudioEngine->GetGraph (1), nullptr);
    EXPECT_NE (gAudioEngine->GetGraph (0), nullptr);
    // a preview never takes a graph
    auto c = MakePlayScore (1, 1);
    // The flag has to be set before InitAudioEngine, which then leaves the slot at -1 and the
    // tracks without buses, even with the reset requested.
    c->m_bPreviewOnly = true;
    c->InitAudioEngine (true);
    EXPECT_EQ (c->m_audioGraphSlot, -1);
    EXPECT_EQ (c->Tracks()[0].GetEngineInstrument(), nullptr);
}

TEST_F (ScoreGraphTest, ATwoTrackScoreSoundsWhereItsNotesAre)
{
    // 4/4 at 120: a bar is 2 s. Track 0 plays bar 0, track 1 bar 2; bars 1 and 3 rest.
    auto s = MakePlayScore (2, 4);
    // A quarter is 480 ticks, so the notes start at 0, 480, 960 and 1440 and fill the bar of 1920.
    for (int q = 0; q < 4; ++q)
        AddPlayNote (s->GetTrkBar (0, 0), q * 480, q + 1, 60, 1, 3, 100);
    AddPlayNote (s->GetTrkBar (1, 2), 0, 1, 67, 1, 1, 100);
    s->InitAudioEngine (true);
    const auto dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
    dir.createDirectory();
    const auto file = dir.getChildFile ("two-tracks.wav");
    file.deleteFile();
    TExportOptions o;
    o.tailSeconds = 0.1;
    const auto r = ExportScore (*gAudioEngine, *s, file, o);
    ASSERT_TRUE (r.ok) << r.error;
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (ReadAudioFile (file, b, rate, channels));
    // Samples in one bar: 88200 at 44100 Hz. The windows below are placed in multiples of it.
    const int bar = (int) (2.0 * rate);
    ASSERT_GE (b.getNumSamples(), 4 * bar);
    const auto db = [&] (int from, int count) { return juce::Decibels::gainToDecibels ((float) Rms (b, 0, from, count), -200.0f); };
    EXPECT_GT (db (0, bar / 2), -50.0f) << "track 0's quarters";
    // Only the second half of bar 1 is measured, 3 to 4 s into the file, which leaves the last
    // quarter a second to die away.
    EXPECT_LT (db (bar + bar / 2, bar / 2), -60.0f) << "the rest after the release";
    EXPECT_GT (db (2 * bar, bar / 2), -50.0f) << "track 1's whole note";
    // Note 67 is G4, 392 Hz. The window runs from 4.25 to 4.75 s, past the attack, and the 2 %
    // tolerance (about 8 Hz) is narrower than a semitone, so a neighbouring note fails.
    EXPECT_NEAR (Pitch (b, 2 * bar + bar / 8, bar / 4, rate), 392.0, 392.0 * 0.02);
}

TEST_F (ScoreGraphTest, DeviceNamesAndPluginLookups)
{
    struct Case
    {
        int id;
        bool display;
        const char* name;
    };
    // Ids 0 and 1 are the General MIDI players, and 2000 upwards counts through the instrument
    // plug-ins. An id that matches no device gives an empty name, not an error.
    for (const Case& c : { Case { -5, false, "" }, Case { 0, false, "GM Player 1" }, Case { 1, false, "GM Player 2" },
                           Case { 1, true, "General MIDI" }, Case { 1999, false, "" }, Case { 2500, false, "" },
                           Case { 3999, false, "" } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (gDevices.GetDeviceName (c.id, c.display), c.name);
    }
    EXPECT_EQ (gDevices.FindDeviceId (""), -1);
    EXPECT_EQ (gDevices.FindDeviceId ("GM Player 2"), 1);
    EXPECT_EQ (gDevices.FindMidiOutput ("GM Player 2"), 1);
    EXPECT_EQ (gDevices.FindMidiOutput ("nothing"), -1);

    juce::PluginDescription kontakt, reverb;
    kontakt.name = kontakt.descriptiveName = "Kontakt 5";
    kontakt.pluginFormatName = "Nowhere";
    kontakt.fileOrIdentifier = "kontakt";
    kontakt.isInstrument = true;
    // The copy keeps the format name "Nowhere", so neither entry can be instantiated; both serve
    // for lookups by name.
    reverb = kontakt;
    reverb.name = reverb.descriptiveName = "Room";
    reverb.fileOrIdentifier = "room";
    reverb.isInstrument = false;
    gAudioEngine->GetKnownPlugins().addType (reverb);
    gAudioEngine->GetKnownPlugins().addType (kontakt);
    struct Lookup
    {
        const char* stored;
        int index;
    };
    // A stored name may carry an ending such as " x64 8out" or " 16out" and still match. The
    // ending is case-sensitive and needs its space, so "16OUT" and "58out" fail; a shortened name
    // fails too, and so does "Room", which is no instrument.
    for (const Lookup& l : { Lookup { "Kontakt 5", 0 }, Lookup { "Kontakt 5 x64 8out", 0 }, Lookup { "Kontakt 5 16out", 0 }, Lookup { "Kontakt 5 16OUT", -1 },
                             Lookup { "Kontakt 58out", -1 }, Lookup { "Room", -1 }, Lookup { "Kontakt", -1 } })
    {
        SCOPED_TRACE (l.stored);
        EXPECT_EQ (gDevices.FindInstrumentPlugin (l.stored), l.index);
    }
    // Room is found at 0 just as Kontakt 5 is, though both are in one list: the two lookups do not
    // share a numbering.
    EXPECT_EQ (gDevices.FindPluginNode ("Room"), 0);
    EXPECT_EQ (gDevices.GetDeviceName (2000, false), "Kontakt 5");
    EXPECT_EQ (gDevices.FindDeviceId ("Kontakt 5"), 2000);

    // a plug-in that cannot be made leaves the bus without a source
    auto s = MakePlayScore (1, 1);
    s->InitAudioEngine (true);
    CTrack& t = s->Tracks()[0];
    // Device 2000 is the instrument at index 0, whose format does not exist, so no node can be
    // made and the call returns -1.
    EXPECT_EQ (gDevices.SetTrackOutput (&t, 2000), -1);
    EXPECT_EQ (t.GetEngineInstrument()->GetSourceNode(), -1);
    EXPECT_EQ (t.m_voices[0].deviceId, 0) << "a plug-in id is stored only once it plays";
    EXPECT_EQ (gDevices.GetBankPatch (0, 0, 0), -256);
}

// A track record read again over a track with a bus (a preset or a pasted track's settings)
// routes the bus to the General MIDI player its "deviceId" names.
TEST_F (ScoreGraphTest, TrackReadOverABusTakesItsGMPlayerAsTheSource)
{
    auto s = MakePlayScore (1, 1);
    s->InitAudioEngine (true);
    CTrack& track = s->Tracks()[0];
    TBus* bus = track.GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    const int second = gAudioEngine->GetGMPlayerNode (1);
    ASSERT_GT (second, 0);
    // The bus must start on another source, or the check after the read would pass without any
    // rerouting.
    ASSERT_NE (bus->GetSourceNode(), second);
    auto e = std::make_unique<juce::XmlElement> ("Tracks");
    track.WriteXML (*e);
    // WriteXML adds the track's record as a child of the element it is given, so the record to
    // edit and read back is child 0.
    auto* written = e->getChildElement (0);
    ASSERT_NE (written, nullptr);
    // Only the device id differs from what the track just wrote, so a changed source can come from
    // nothing else in the record.
    written->setAttribute ("deviceId", 1);
    track.ReadXML (*written, false);
    EXPECT_EQ (bus->GetSourceNode(), second);
}
