// The mixer: strips' layout and faces, the view's row, meters, controls, the info bar and
// the group-bus and strip-drag edits.
#include <cmath>
#include "commands/ProgramLayoutContext.h"
#include "TestPaths.h"
#include "commands/CurrentRecords.h"
#include "commands/DocManagerFixture.h"
#include "MainWindowPeerFixture.h"
#include "controls/ControlTestUtil.h"
#include "drawing/CArtist.h"
#include "support/ReferenceImage.h"
#include "support/TestPlugins.h"
#include "../audio/AudioTestSupport.h"
#include "../audio/ExportLevels.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CMidiOutputSink.h"
#include "audio/COfflineDevice.h"
#include "audio/CPluginInstance.h"
#include "audio/CPluginWindow.h"
#include "audio/TBus.h"
#include "controls/CLookAndFeel.h"
#include "playback/CMidi.h"
#include "playback/Sequencer.h"
#include <atomic>
#include <thread>
#include "score/CTrack.h"
#include "synth/MSynPartBase.h"
#include "tasks/CTaskRunner.h"
#include "views/CBusComponent.h"
#include "views/CBusOutline.h"
#include "views/CMixerInfo.h"
#include "views/CMixerInfoBtn.h"
#include "views/CTransport.h"
#include "dialogs/CPickInstrument.h"
#include "controls/CCallOutBox.h"
#include "views/CMixerView.h"
#include "tasks/CDragBusTask.h"
#include "support/PeerMouse.h"

namespace
{
// An instrument plug-in with two output pairs, so strips of tracks playing it work in audio mode.
class CStripInstrument : public CPluginInstance
{
public:
    CStripInstrument() { setPlayConfigDetails (0, 4, 44100.0, 512); }
    const juce::String getName() const override { return "Strip Tester"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    int getNumParts() override { return 2; }
};

// What reaches one MIDI output, as raw bytes.
class CMixerCapture : public CMidiOutputSink
{
public:
    void Send (int, int, const juce::MidiMessage& m) override
    {
        messages.push_back ({ m.getRawData(), m.getRawData() + m.getRawDataSize() });
    }
    std::vector<std::vector<juce::uint8>> messages;
};

// Tracks 1 and 2 of a score on MIDI output device 2, voice 0 on channels 4 and 5, with what the
// device is sent captured. The rig's hub is the current one while it lives; the one before
// comes back after the hub has gone, and the device's output is taken away.
struct TMidiOutputRig
{
    TMidiOutputRig (CAudioEngine& e, CScore& s) : engine (e)
    {
        engine.SetMidiOutput (4, std::unique_ptr<CMidiOutputSink> (capture));
        for (int t : { 1, 2 })
        {
            s.GetTrack (t)->SetDeviceId (2);
            s.GetTrack (t)->m_voices[0].channel = (juce::uint8) (t + 2);
        }
    }
    ~TMidiOutputRig() { engine.SetMidiOutput (4, nullptr); }

    struct TRestore
    {
        CMidi* saved = gCurMidi;
        ~TRestore() { gCurMidi = saved; }
    } restore;
    CMidi hub;
    CAudioEngine& engine;
    CMixerCapture* capture = new CMixerCapture();
};

class MixerStripTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        gStripWidth = 80;
        gNarrowStrips = false;
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        m_info.reset();
        m_mixer.reset();
        gActiveScore = gMainScore = nullptr;
        m_score.reset();
        gAudioEngine = m_savedEngine;
        gStripWidth = 80;
        gNarrowStrips = false;
        DocManagerTest::TearDown();
    }

    // A score of `tracks` with its own graph, `groups` group buses, and the mixer with its info
    // bar rebuilt for it (MIDI mode as given).
    CScore& WithMixer (int tracks, int groups, bool midiMode = false)
    {
        gAudioEngine = &m_engine;
        m_score = std::make_unique<CScore>();
        EXPECT_TRUE (m_score->SetupNewScore (ProgramLayoutContext (m_score.get()), tracks, 2, true));
        m_score->InitAudioEngine (true);
        for (int g = 0; g < groups; ++g)
            m_engine.AddGroupBus();
        MixerFor (midiMode);
        return *m_score;
    }

    // The mixer and its info bar for m_score, made current.
    void MixerFor (bool midiMode)
    {
        gActiveScore = gMainScore = m_score.get();
        m_mixer = std::make_unique<CMixerView>();
        m_info = std::make_unique<CMixerInfo>();
        m_mixer->setBounds (0, 0, 1000, 430);
        m_info->setBounds (0, 0, 280, 430);
        m_mixer->m_midiMode = midiMode;
        m_mixer->RebuildStrips();
    }

    // The track plays a new test instrument: its strip is no MIDI-only strip.
    int Plug (int track)
    {
        CTrack* t = m_score->GetTrack (track);
        const int node = m_engine.AddNode (new CStripInstrument(), 0);
        TBus* bus = t->GetEngineInstrument();
        EXPECT_NE (bus, nullptr);
        bus->m_deviceRouted = 0;
        bus->RemoveSource (-1);
        EXPECT_EQ (gDevices.SetTrackToNode (t, 3000 + node), node);
        t->SetNodeId (node);
        return node;
    }

    CBusComponent& Track (int i) { return *m_mixer->GetTrackStrip (i); }
    CBusComponent& Group (int j) { return *m_mixer->GetGroupStrip (j); }

    int VisibleTrackStrips()
    {
        int n = 0;
        for (int i = 0; i < CMixerView::kNumTrackStrips; ++i)
            n += Track (i).getParentComponent() == m_mixer.get() && Track (i).isVisible() ? 1 : 0;
        return n;
    }

    CAudioEngine* m_savedEngine = gAudioEngine;
    CAudioEngine m_engine;
    std::unique_ptr<CScore> m_score;
    std::unique_ptr<CMixerView> m_mixer;
    std::unique_ptr<CMixerInfo> m_info;
};

juce::Image Snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (MixerStripLayout, ControlsSitWhereTheStripWidthPutsThem)
{
    struct TCase
    {
        int width;
        int type;
        juce::Rectangle<int> inserts, pan, fader, meter;
        int muteX, soloX; // -1: hidden
    };
    const TCase cases[] = {
        { 80, CBusComponent::kTrack, { 4, 26, 72, 54 }, { 20, 188, 38, 38 }, { 19, 224, 40, 145 }, { 56, 229, 12, 135 }, 17, 44 },
        { 50, CBusComponent::kGroup, { 4, 26, 42, 54 }, { 7, 188, 34, 34 }, { 0, 224, 40, 145 }, { 35, 229, 10, 135 }, 7, 24 },
        { 90, CBusComponent::kMaster, { 4, 26, 82, 54 }, { 25, 188, 38, 38 }, { 24, 224, 40, 145 }, { 63, 229, 12, 135 }, 36, -1 },
    };
    for (const auto& c : cases)
    {
        gStripWidth = c.type == CBusComponent::kMaster ? 80 : c.width;
        CBusComponent strip;
        strip.SetType (c.type);
        strip.setBounds (0, 0, c.width, 404);
        SCOPED_TRACE (c.width);
        EXPECT_EQ (strip.m_effects.getBounds(), c.inserts);
        EXPECT_EQ (strip.m_pan.getBounds(), c.pan);
        EXPECT_EQ (strip.m_fader.getBounds(), c.fader);
        EXPECT_EQ (strip.m_meter.getBounds(), c.meter);
        EXPECT_EQ (strip.m_muteButton.getBounds(), juce::Rectangle<int> (c.muteX, 158, 18, 18));
        EXPECT_EQ (strip.m_soloButton.isVisible(), c.soloX != -1);
        if (c.soloX != -1)
        {
            EXPECT_EQ (strip.m_soloButton.getX(), c.soloX);
            const int sendY[4] = { 86, 103, 120, 137 };
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (strip.m_sends[i].getBounds(), juce::Rectangle<int> (4, sendY[i], c.width - 8, 16));
        }
    }
    gStripWidth = 80;
}

// Six faces side by side: a track strip "Violin\I" in audio mode, an unnamed group strip
// (the second), the master strip in MIDI mode, a narrow MIDI track strip, a track on output
// pair 3/4 and a suspended (shared) track strip.
TEST_F (MixerStripTest, FacesMatchTheReviewedPicture)
{
    TThemeScope theme;
    CLookAndFeel lf;
    CScore& s = WithMixer (4, 2);
    s.GetTrack (0)->SetName ("Violin\\I");
    for (int t : { 0, 2, 3 })
        Plug (t);
    s.GetTrack (2)->GetEngineInstrument()->leftChannel = 2;
    m_mixer->RebuildStrips();
    ASSERT_FALSE (Track (0).m_midiOnly);
    EXPECT_EQ (Group (1).GetName(), "Group Bus 2");

    juce::Image faces (juce::Image::RGB, 80 + 80 + 90 + 50 + 80 + 80, 404, true);
    juce::Graphics g (faces);
    int x = 0;
    const auto put = [&] (juce::Component& c)
    {
        c.setLookAndFeel (&lf);
        g.drawImageAt (Snapshot (c), x, 0);
        x += c.getWidth();
        c.setLookAndFeel (nullptr);
    };
    put (Track (0));
    put (Group (1));
    m_mixer->m_midiMode = true;
    m_mixer->RebuildStrips();
    put (m_info->m_masterStrip);
    EXPECT_EQ (m_info->m_masterStrip.m_outputLabel, "Audio Out");
    gNarrowStrips = true;
    gStripWidth = 50;
    m_mixer->RebuildStrips();
    put (Track (1));
    gNarrowStrips = false;
    gStripWidth = 80;
    m_mixer->m_midiMode = false;
    m_mixer->RebuildStrips();
    put (Track (2));
    Track (3).SetSuspended (true);
    put (Track (3));

    const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("mixer-faces.png");
    out.deleteFile();
    juce::FileOutputStream stream (out);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (faces, stream));
    stream.flush();
    ExpectMatchesReference (faces, out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("views/mixer-faces.png"), 8, 200);
}

TEST_F (MixerStripTest, TheRowHoldsAtMost128TracksThenGroupsThenEffects)
{
    // a score holds at most 128 tracks: every one has its strip
    WithMixer (128, 0);
    EXPECT_EQ (VisibleTrackStrips(), 128);
    EXPECT_EQ (m_mixer->getWidth(), 4 + 128 * 80 + 4 + 4 + 4 * 80 + 4);

    // no tracks: 8 pixels; groups add 4 and their strips; effects 4 and four strips' room
    CScore empty;
    gActiveScore = gMainScore = &empty;
    m_engine.AddGroupBus();
    m_engine.AddGroupBus();
    m_engine.AddGroupBus();
    m_engine.GetCurrentGraph()->m_effectBuses.resize (2);
    struct TRow
    {
        bool groups, effects, midi;
        int width, effectStrips;
    };
    const TRow rows[] = { { false, false, false, 8, 0 },
                          { true, false, false, 8 + 4 + 3 * 80, 0 },
                          { false, true, false, 8 + 4 + 4 * 80, 2 },
                          { true, true, true, 8 + 4 + 3 * 80, 0 } };
    for (const auto& r : rows)
    {
        m_mixer->m_showGroups = r.groups;
        m_mixer->m_showEffects = r.effects;
        m_mixer->m_midiMode = r.midi;
        m_mixer->RebuildStrips();
        EXPECT_EQ (VisibleTrackStrips(), 0);
        EXPECT_EQ (m_mixer->getWidth(), r.width) << r.groups << r.effects << r.midi;
        int shown = 0;
        for (int k = 0; k < 4; ++k)
            shown += m_mixer->GetEffectStrip (k)->isVisible() ? 1 : 0;
        EXPECT_EQ (shown, r.effectStrips);
    }
}

TEST_F (MixerStripTest, AMovedTrackTakesItsStripAlong)
{
    CScore& s = WithMixer (3, 0);
    Plug (2);
    s.GetTrack (2)->SetName ("Moved");
    m_mixer->RebuildStrips();
    ASSERT_FALSE (Track (2).m_midiOnly);
    ASSERT_TRUE (Track (0).m_midiOnly);
    s.MoveTrack (ProgramLayoutContext (&s), 2, 0);
    EXPECT_FALSE (Track (0).m_midiOnly);
    EXPECT_TRUE (Track (2).m_midiOnly);
    EXPECT_EQ (Track (0).GetName(), "Moved");
    EXPECT_EQ (Track (0).GetBus(), s.GetTrack (0)->GetEngineInstrument());
}

TEST_F (MixerStripTest, BankStepsStayBetweenNoneAndTheLastBank)
{
    WithMixer (20, 0);
    const auto barPixel = [&] {
        m_mixer->m_showTracks = true;
        return Snapshot (*m_mixer).getPixelAt (10, m_mixer->getHeight() - 21);
    };
    EXPECT_NE (barPixel(), juce::Colours::orange);
    const int forward[] = { 0, 1, 2, 2 };
    for (int bank : forward)
    {
        m_mixer->StepBank (true);
        EXPECT_EQ (m_mixer->m_bank, bank);
    }
    m_mixer->StepBank (false);
    m_mixer->StepBank (false);
    EXPECT_EQ (m_mixer->m_bank, 0);
    m_mixer->m_showTracks = false; // the bar alone at the row's start
    m_mixer->RebuildStrips();
    EXPECT_EQ (Snapshot (*m_mixer).getPixelAt (10, m_mixer->getHeight() - 21), juce::Colours::orange);
    m_mixer->StepBank (false);
    EXPECT_EQ (m_mixer->m_bank, -1);
    m_mixer->StepBank (false);
    EXPECT_EQ (m_mixer->m_bank, -1);
    EXPECT_NE (Snapshot (*m_mixer).getPixelAt (10, m_mixer->getHeight() - 21), juce::Colours::orange);
}

TEST (MixerMeter, FullScaleLightsTheLampAndFillsTheBarSilenceDrawsNone)
{
    CVUMeter meter;
    meter.setBounds (0, 0, 12, 135);
    EXPECT_FLOAT_EQ (CVUMeter::ClipZone (135), 10.546875f);
    EXPECT_FLOAT_EQ (CVUMeter::ClipZone (127), 10.0f);
    meter.SetLevels (1.0f, 0.0005f);
    const juce::Image image = Snapshot (meter);
    const auto lamp = image.getPixelAt (2, 4);
    EXPECT_GT (lamp.getRed(), 150) << "clip lamp";
    EXPECT_LT (lamp.getGreen(), 120);
    // the full bar reaches the top of its span (135 - 10.55 - 4 = 120.45 pixels up from 131)
    const auto top = image.getPixelAt (2, 11);
    EXPECT_GT (top.getGreen(), 110) << "bar";
    // the right channel has no bar: its zone colours show, and no lamp
    EXPECT_EQ (image.getPixelAt (8, 131), juce::Colour (40, 69, 0));
    EXPECT_EQ (image.getPixelAt (8, 4), juce::Colour (69, 45, 0));
}

TEST_F (MixerStripTest, MidiActivityLightsThePannedSideAndFallsBack)
{
    WithMixer (2, 0, true);
    CBusComponent& strip = Track (0);
    ASSERT_TRUE (strip.m_midiMode);
    strip.m_pan.setValue (0.0, juce::dontSendNotification);
    m_mixer->SetTrackActivity (0, 127);
    strip.UpdateMeter();
    EXPECT_FLOAT_EQ (strip.m_meter.m_levelL, 1.0f);
    EXPECT_NEAR (strip.m_meter.m_levelR, 0.0f, 1e-6f);

    m_mixer->SetTrackActivity (0, 100);
    m_mixer->SetTrackActivity (0, 0);
    std::vector<int> released;
    for (int i = 0; i < 3; ++i)
    {
        strip.StepMidiDecay();
        released.push_back (strip.m_midiLevel);
    }
    EXPECT_EQ (released, (std::vector<int> { 10, 1, 0 }));

    m_mixer->SetTrackActivity (0, 100);
    for (int i = 0; i < 49; ++i)
        strip.StepMidiDecay();
    EXPECT_EQ (strip.m_midiLevel, 2);
    strip.StepMidiDecay();
    EXPECT_EQ (strip.m_midiLevel, 0) << "held: 50 ticks";

    m_mixer->SetTrackActivity (0, 90);
    strip.UpdateMeter();
    EXPECT_GT (strip.m_meter.m_levelL, 0.0f);
    strip.m_mute = true;
    strip.UpdateMeter();
    EXPECT_EQ (strip.m_meter.m_levelL, 0.0f) << "muted: silent at the next tick";
    EXPECT_EQ (strip.m_meter.m_levelR, 0.0f);
}

TEST_F (MixerStripTest, FaderAndSendsDriveTheBusOrTheTracksControllers)
{
    CScore& s = WithMixer (3, 1);
    Plug (0);
    m_mixer->RebuildStrips();
    TBus* bus = s.GetTrack (0)->GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    Track (0).m_fader.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (bus->GetVolume(), 0.5f);
    Track (0).m_pan.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (bus->GetPan(), 0.25f);

    // MIDI mode: tracks 1 and 2 play MIDI output device 2, track 2 through group bus 0
    {
        // the hub goes with this block; the one before comes back however the block ends
        TMidiOutputRig rig (m_engine, s);
        CMixerCapture* capture = rig.capture;
        gDocManager.SetTrackGroupBus (2, 0);
        m_mixer->m_midiMode = true;
        m_mixer->RebuildStrips();
        capture->messages.clear();
        Track (1).m_fader.setValue (100.0, juce::sendNotificationSync);
        ASSERT_EQ (capture->messages.size(), 1u);
        EXPECT_EQ (capture->messages[0], (std::vector<juce::uint8> { 0xB3, 7, 100 }));

        capture->messages.clear();
        Group (0).m_fader.setValue (60.0, juce::sendNotificationSync);
        ASSERT_EQ (capture->messages.size(), 1u) << "the group's one track";
        EXPECT_EQ (capture->messages[0], (std::vector<juce::uint8> { 0xB4, 7, 60 }));

        // "Expression" at -1: the strip shows 0, the track's controller is unset and 0 goes out once
        capture->messages.clear();
        EXPECT_EQ (Track (1).m_sends[3].getName(), "Expression");
        Track (1).m_sends[3].setValue (-1.0, juce::sendNotificationSync);
        EXPECT_EQ (Track (1).m_sends[3].getValue(), 0.0);
        EXPECT_EQ (s.GetTrack (1)->GetEngineInstrument()->GetController (5), 0);
        EXPECT_EQ (s.GetTrack (1)->m_voices[0].expression, -1) << "not set";
        // each voice of the track sends 0 once, voice 0 on its own channel
        ASSERT_EQ (capture->messages.size(), 8u);
        EXPECT_EQ (capture->messages[0], (std::vector<juce::uint8> { 0xB3, 11, 0 }));
        for (const auto& m : capture->messages)
            EXPECT_EQ (std::vector<juce::uint8> (m.begin() + 1, m.end()), (std::vector<juce::uint8> { 11, 0 }));
    }

    // remote 127: 1.0 in audio mode, 127 in MIDI mode
    m_mixer->m_midiMode = false;
    m_mixer->RebuildStrips();
    Track (0).SetFaderFromRemote (127);
    EXPECT_DOUBLE_EQ (Track (0).m_fader.getValue(), 1.0);
    m_mixer->m_midiMode = true;
    m_mixer->RebuildStrips();
    Track (0).SetFaderFromRemote (127);
    EXPECT_DOUBLE_EQ (Track (0).m_fader.getValue(), 127.0);
}

// The two-track fixture on GM Player 1 (track 1 sounds over 0-4 s, track 2 over 4-8 s): what
// the strips set is saved with the score, and the export of the reopened file carries it.
TEST_F (MixerStripTest, AFadedAndAMutedTrackSoundSoInTheExportOfTheSavedScore)
{
    gAudioEngine = &m_engine;
    const auto dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
    dir.createDirectory();
    const auto original = dir.getChildFile ("mixer-two-tracks.kstx"), faded = dir.getChildFile ("mixer-faded.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile ("mixer-two-tracks.kstx").copyFileTo (original));
    const auto levels = [&] (const juce::File& file, std::initializer_list<std::pair<double, double>> spans) {
        return audiotest::ExportLevels (m_engine, file, dir, spans);
    };
    const auto before = levels (original, { { 0.5, 3.5 }, { 5.0, 8.0 } });
    ASSERT_EQ (before.size(), 2u);
    EXPECT_GT (before[1], -50.0) << "track 2 is heard before it is muted";

    m_score = std::make_unique<CScore>();
    ASSERT_EQ (m_score->Open (original, gArtist, {}), 0);
    MixerFor (false); // the "Audio" side of the switch
    // a track on a GM Player plays no instrument node of its own: its strip sends MIDI volume
    CBusComponent& first = Track (0);
    ASSERT_TRUE (first.m_midiMode);
    EXPECT_EQ (first.m_fader.getMaximum(), 127.0);
    first.m_fader.setValue (64.0, juce::sendNotificationSync); // half its travel
    Track (1).buttonClicked (&Track (1).m_muteButton);
    ASSERT_TRUE (m_score->GetTrack (1)->IsMuted (-1));
    ASSERT_EQ (m_score->Save (faded.getFullPathName()), 0);
    m_mixer.reset();
    m_info.reset();
    gActiveScore = gMainScore = nullptr;
    m_score.reset();

    {
        CScore back;
        ASSERT_EQ (back.Open (faded, gArtist, {}), 0);
        EXPECT_EQ (back.GetTrack (0)->m_voices[0].volume, 64);
        EXPECT_TRUE (back.GetTrack (1)->IsMuted (-1));
        EXPECT_FALSE (back.GetTrack (0)->IsMuted (-1));
    }
    const auto after = levels (faded, { { 0.5, 3.5 }, { 5.0, 8.0 } });
    ASSERT_EQ (after.size(), 2u);
    // the player's volume law (square) from its default 100 to 64, in centibels
    const double drop = (MSynPartBase::VolumeTable()[64] - MSynPartBase::VolumeTable()[100]) / 10.0;
    EXPECT_NEAR (before[0] - after[0], drop, 0.5) << "before " << before[0] << " dB, after " << after[0] << " dB";
    EXPECT_NEAR (drop, 40.0 * std::log10 (100.0 / 64.0), 0.2);
    EXPECT_LT (after[1], -60.0) << "the muted track is silent";

    // the fixture saved by the program after the same fader drag and mute sounds the same
    const auto committed = dir.getChildFile ("mixer-faded-committed.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile ("mixer-faded.kstx").copyFileTo (committed));
    const auto fixture = levels (committed, { { 0.5, 3.5 }, { 5.0, 8.0 } });
    ASSERT_EQ (fixture.size(), 2u);
    EXPECT_NEAR (fixture[0], after[0], 0.2);
    EXPECT_LT (fixture[1], -60.0);
}

TEST_F (MixerStripTest, InfoBarAddsGroupBusesFiltersAndSwitchesTheMode)
{
    WithMixer (2, 0, true);
    m_info->Refresh();
    for (int n = 1; n <= 8; ++n)
    {
        EXPECT_TRUE (m_info->m_addGroupButton.isEnabled()) << n;
        m_info->buttonClicked (&m_info->m_addGroupButton);
        EXPECT_EQ (m_engine.CountGroupBuses(), n);
    }
    EXPECT_FALSE (m_info->m_addGroupButton.isEnabled());
    m_info->buttonClicked (&m_info->m_addGroupButton);
    EXPECT_EQ (m_engine.CountGroupBuses(), 8);

    std::vector<juce::String> items;
    int choice = 0;
    answer = [&] (const TModalRequest& r) {
        items.clear();
        if (r.menu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                items.push_back (it.getItem().text);
        return TModalAnswer { choice, {} };
    };
    ShowMixerOptionsMenu();
    EXPECT_EQ (items, std::vector<juce::String> { "Narrow channel strips" }) << "no ninth group bus";
    choice = 1;
    ShowMixerOptionsMenu();
    EXPECT_EQ (gStripWidth, 50);
    EXPECT_EQ (Track (0).getWidth(), 50);
    ShowMixerOptionsMenu();
    EXPECT_EQ (gStripWidth, 80);
    EXPECT_EQ (Track (0).getWidth(), 80);

    // the switch's right half: audio mode, the effect strips come and the groups get decibels
    auto& mode = m_info->m_filterButtons[CMixerInfoBtn::kMode];
    mode.m_mouseDownPos[0] = mode.getWidth() - 5;
    m_info->buttonClicked (&mode);
    EXPECT_FALSE (m_mixer->m_midiMode);
    EXPECT_TRUE (m_mixer->GetEffectStrip (0)->isVisible());
    EXPECT_FALSE (Group (0).m_midiMode);
    mode.m_mouseDownPos[0] = 5;
    m_info->buttonClicked (&mode);
    EXPECT_TRUE (m_mixer->m_midiMode);
    EXPECT_FALSE (m_mixer->GetEffectStrip (0)->isVisible());

    // "Groups" off and on
    auto& groups = m_info->m_filterButtons[CMixerInfoBtn::kGroups];
    m_info->buttonClicked (&groups);
    EXPECT_FALSE (Group (0).isVisible());
    EXPECT_FALSE (groups.getToggleState());
    m_info->buttonClicked (&groups);
    EXPECT_TRUE (Group (7).isVisible());

    m_engine.GetMasterBus()->name = {};
    m_info->setBounds (0, 0, 281, 430);
    EXPECT_EQ (m_engine.GetMasterBus()->name, "Master Bus");
    EXPECT_EQ (m_info->m_masterStrip.getBounds(), juce::Rectangle<int> (281 - 244, 6, 90, 404));
}

TEST_F (MixerStripTest, RemovingAGroupBusRoutesItsTracksAndUndoBringsItAllBack)
{
    CScore& s = WithMixer (4, 3);
    for (int t = 0; t < 3; ++t)
        gDocManager.SetTrackGroupBus (t, t);
    TBus* bus1 = m_engine.GetGroupBus (1);
    bus1->name = "Strings";
    bus1->SetInsertEffect (0, 2000);
    bus1->SetInsertEffect (2, 2001);
    const int reverb = bus1->m_inserts[0], eq = bus1->m_inserts[2];
    ASSERT_NE (reverb, -1);
    ASSERT_NE (eq, -1);
    const int out1 = s.GetTrack (1)->GetEngineInstrument()->outputNode;
    const int out2 = s.GetTrack (2)->GetEngineInstrument()->outputNode;
    const auto connections = [&] { return m_engine.GetCurrentGraph()->getConnections().size(); };
    const auto before = connections();
    const auto has = [] (const TBus* bus, int node) {
        return std::find (std::begin (bus->m_sources), std::end (bus->m_sources), node) != std::end (bus->m_sources);
    };

    m_mixer->DeleteGroupBus (1);
    EXPECT_EQ (m_engine.CountGroupBuses(), 2);
    EXPECT_EQ (s.GetTrack (0)->m_groupBus, 0);
    EXPECT_EQ (s.GetTrack (1)->m_groupBus, -1);
    EXPECT_EQ (s.GetTrack (2)->m_groupBus, 1);
    EXPECT_TRUE (has (m_engine.GetMasterBus(), out1));
    EXPECT_TRUE (has (m_engine.GetGroupBus (1), out2)) << "bus 2's record moved down with its tracks";
    EXPECT_FALSE (m_engine.HasNodeProcessor (reverb));
    EXPECT_TRUE (CTaskRunner::GetUndoText (s).contains ("Delete Group Bus"));

    CTaskRunner::Undo (s);
    ASSERT_EQ (m_engine.CountGroupBuses(), 3);
    bus1 = m_engine.GetGroupBus (1);
    EXPECT_EQ (bus1->name, "Strings");
    EXPECT_EQ (s.GetTrack (1)->m_groupBus, 1);
    EXPECT_EQ (s.GetTrack (2)->m_groupBus, 2);
    EXPECT_EQ (bus1->m_inserts[0], reverb);
    EXPECT_TRUE (m_engine.HasNodeProcessor (reverb)) << "made again from its saved state";
    EXPECT_TRUE (m_engine.HasNodeProcessor (eq));
    EXPECT_TRUE (has (bus1, out1));
    EXPECT_FALSE (has (m_engine.GetMasterBus(), out1));
    EXPECT_TRUE (has (m_engine.GetGroupBus (2), out2));
    EXPECT_EQ (connections(), before) << "the graph is connected as before";
    EXPECT_EQ (m_mixer->GetGroupStripName (1), "Strings");

    CTaskRunner::Redo (s);
    EXPECT_EQ (m_engine.CountGroupBuses(), 2);
    EXPECT_EQ (s.GetTrack (1)->m_groupBus, -1);
    EXPECT_FALSE (m_engine.HasNodeProcessor (reverb));
    EXPECT_TRUE (has (m_engine.GetMasterBus(), out1));
}

TEST_F (MixerStripTest, DroppingAStripDuplicatesItsInsertsAndInstrumentAndUndoes)
{
    CScore& s = WithMixer (3, 0, false);
    const int node0 = Plug (0);
    const int node1 = Plug (1);
    m_mixer->RebuildStrips();
    TBus* from = s.GetTrack (0)->GetEngineInstrument();
    TBus* to = s.GetTrack (1)->GetEngineInstrument();
    from->SetInsertEffect (0, 2000);
    from->SetInsertEffect (1, 2001);
    to->SetInsertEffect (0, 2001); // the target's own Equalizer, which the drop replaces
    to->SetInsertEffect (3, 2000); // and its Reverb in a slot the dragged strip leaves empty
    const int ownEq = to->m_inserts[0], ownReverb = to->m_inserts[3];
    const TBus savedTarget = *to;
    const auto graph = m_engine.GetCurrentGraph();
    const auto linked = [&] (int a, int b) {
        return graph->isConnected (juce::AudioProcessorGraph::NodeID ((juce::uint32) a), juce::AudioProcessorGraph::NodeID ((juce::uint32) b));
    };
    const auto connections = graph->getConnections().size();
    const auto nodes = graph->getNumNodes();

    // what the drop does: the task keeps the target, then its copies and routing
    new CDragBusTask (0, 1);
    Track (0).CopySettings (Track (1), true);
    to->RemoveSource (-1);
    s.GetTrack (1)->SetNodeId (gDevices.SetTrackToNode (s.GetTrack (1), 3000 + node0));
    const int clones[2] = { to->m_inserts[0], to->m_inserts[1] };
    ASSERT_NE (clones[0], -1);
    EXPECT_NE (clones[0], from->m_inserts[0]) << "new instances";
    EXPECT_EQ (m_engine.GetPluginName (clones[0], false), "Reverb");
    EXPECT_EQ (m_engine.GetPluginName (clones[1], false), "Equalizer");
    EXPECT_EQ (to->m_inserts[3], ownReverb);
    EXPECT_FALSE (m_engine.HasNodeProcessor (ownEq)) << "replaced";
    EXPECT_EQ (s.GetTrack (1)->GetInstrumentId(), node0);
    EXPECT_TRUE (CTaskRunner::GetUndoText (s).contains ("Duplicate bus"));

    CTaskRunner::Undo (s);
    to = s.GetTrack (1)->GetEngineInstrument();
    EXPECT_EQ (s.GetTrack (1)->GetInstrumentId(), node1) << "the target's track comes back";
    EXPECT_EQ (to->m_sources[0], savedTarget.m_sources[0]);
    EXPECT_EQ (to->m_inserts[0], ownEq);
    EXPECT_EQ (to->m_inserts[1], -1);
    EXPECT_EQ (m_engine.GetPluginName (ownEq, false), "Equalizer") << "made again from its saved state";
    EXPECT_TRUE (m_engine.HasNodeProcessor (ownReverb));
    EXPECT_FALSE (m_engine.HasNodeProcessor (clones[0])) << "the copies leave the graph";
    EXPECT_FALSE (m_engine.HasNodeProcessor (clones[1]));
    EXPECT_TRUE (linked (node1, to->outputNode) || linked (node1, ownEq)) << "its instrument plays into its bus again";
    EXPECT_EQ (graph->getNumNodes(), nodes);
    EXPECT_EQ (graph->getConnections().size(), connections) << "the graph is connected as before";

    CTaskRunner::Redo (s);
    to = s.GetTrack (1)->GetEngineInstrument();
    EXPECT_EQ (s.GetTrack (1)->GetInstrumentId(), node0);
    EXPECT_EQ (to->m_inserts[0], clones[0]);
    EXPECT_EQ (m_engine.GetPluginName (clones[1], false), "Equalizer");
    EXPECT_FALSE (m_engine.HasNodeProcessor (ownEq));
    EXPECT_TRUE (m_engine.HasNodeProcessor (ownReverb));
}

TEST_F (MixerStripTest, ModulationAndExpressionKeepTheirPlacesInStoredDocuments)
{
    CScore& s = WithMixer (1, 0);
    TBus* bus = s.GetTrack (0)->GetEngineInstrument();
    bus->SetBusController (4, 33); // modulation
    bus->SetBusController (5, 44); // expression
    juce::XmlElement doc ("MIXER");
    m_engine.SaveGraphState (&doc, &s);
    EXPECT_EQ (doc.getChildByName ("Header")->getDoubleAttribute ("version"), 2.0);
    auto* insert = doc.getChildByName ("TRACK_INSERTS")->getFirstChildElement();
    ASSERT_NE (insert, nullptr);
    EXPECT_EQ (insert->getIntAttribute ("midiCtrl-1"), 33);
    EXPECT_EQ (insert->getIntAttribute ("midiCtrl-11"), 44);

    struct TCase
    {
        double version;
        int under1, under11;
    };
    // version 1 wrote modulation under 11 and expression under 1
    const TCase cases[] = { { 2.0, 33, 44 }, { 1.0, 44, 33 } };
    for (const auto& c : cases)
    {
        doc.getChildByName ("Header")->setAttribute ("version", c.version);
        insert->setAttribute ("midiCtrl-1", c.under1);
        insert->setAttribute ("midiCtrl-11", c.under11);
        m_engine.LoadGraphState (doc);
        const TBus* loaded = m_engine.GetTrackBus (0);
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->GetController (4), 33) << c.version;
        EXPECT_EQ (loaded->GetController (5), 44) << c.version;
    }
}

namespace
{
// The mixer and its info bar in a window on the X display; mouse events go to the window's
// peer as the X event loop hands them.
class MixerPeerTest : public MixerStripTest
{
protected:
    void TearDown() override
    {
        m_mouse.ReleaseKeys();
        if (m_window != nullptr)
            m_window->removeFromDesktop();
        m_window.reset();
        MixerStripTest::TearDown();
    }

    CScore& Show (int tracks, int groups, bool midiMode)
    {
        CScore& s = WithMixer (tracks, groups, midiMode);
        InWindow();
        return s;
    }
    // The mixer and its info bar shown in a window of their own.
    void InWindow()
    {
        m_window = std::make_unique<juce::Component>();
        m_window->setBounds (0, 0, 1280, 430);
        m_window->addAndMakeVisible (*m_mixer);
        m_window->addAndMakeVisible (*m_info);
        m_info->setBounds (1000, 0, 280, 430);
        m_window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        m_window->setVisible (true);
        EXPECT_NE (m_window->getPeer(), nullptr);
        m_mouse.window = m_window.get();
        m_mixer->RebuildStrips();
        m_info->Refresh();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    void PeerClick (juce::Component& c, juce::Point<int> p, juce::ModifierKeys keys = {}, bool again = false)
    {
        if (! again)
            m_mouse.Pause();
        m_mouse.PressRelease (c, p, keys);
    }
    void PeerDrag (juce::Component& c, juce::Point<int> from, juce::Point<int> to) { m_mouse.Drag (c, from, to, 10); }
    void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    std::unique_ptr<juce::Component> m_window;
    PeerMouse m_mouse;
};

// An effect that reports itself as a VST3 plug-in.
class CVst3Gain : public CPluginInstance
{
public:
    CVst3Gain() { setPlayConfigDetails (2, 2, 44100.0, 512); }
    const juce::String getName() const override { return "KT Gain"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = getName();
        d.pluginFormatName = "VST3";
    }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};
} // namespace

TEST_F (MixerPeerTest, FaderDragSetsTheBusVolumeAndAltMuteMutesEveryTrack)
{
    CScore& s = Show (3, 0, false);
    Plug (0);
    m_mixer->RebuildStrips();
    TBus* bus = s.GetTrack (0)->GetEngineInstrument();
    auto& fader = Track (0).m_fader;
    const double before = fader.getValue();
    const int thumbY = (int) fader.getPositionOfValue (before);
    PeerDrag (fader, { fader.getWidth() / 2, thumbY }, { fader.getWidth() / 2, thumbY + 40 });
    EXPECT_LT (fader.getValue(), before);
    EXPECT_NEAR (bus->GetVolume(), fader.getValue(), 1e-6);

    auto& mute = Track (1).m_muteButton;
    PeerClick (mute, mute.getLocalBounds().getCentre(), juce::ModifierKeys::altModifier);
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_TRUE (s.GetTrack (t)->IsMuted (-1)) << t;
        EXPECT_TRUE (Track (t).m_muteButton.getToggleState()) << t;
    }
}

// MIDI mode, by drags and clicks sent through the window's peer: tracks 1 and 2 play MIDI
// output device 2 on channels 4 and 5 through group bus 0. A track's fader sends its volume on
// its channel at each step; the group's fader sends it on each of its tracks' channels; a double
// click on "Expression" resets it to "not set": the strip shows 0 and each voice sends 0 once.
TEST_F (MixerPeerTest, MidiFadersSendVolumeOnTheirTracksChannels)
{
    CScore& s = Show (3, 1, true);
    TMidiOutputRig rig (m_engine, s);
    CMixerCapture* capture = rig.capture;
    for (int t : { 1, 2 })
        gDocManager.SetTrackGroupBus (t, 0);
    m_mixer->RebuildStrips();
    Wait (50);

    // every value the fader takes while dragged, as the strip hears it
    struct TSteps : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override { values.push_back ((int) s->getValue()); }
        std::vector<int> values;
    };
    const auto dragFader = [&] (CBusComponent& strip, double to, TSteps& steps) {
        auto& fader = strip.m_fader;
        ASSERT_EQ (fader.getMaximum(), 127.0);
        fader.addListener (&steps);
        capture->messages.clear();
        const int x = fader.getWidth() / 2;
        PeerDrag (fader, { x, (int) fader.getPositionOfValue (fader.getValue()) }, { x, (int) fader.getPositionOfValue (to) });
        fader.removeListener (&steps);
        EXPECT_NEAR (fader.getValue(), to, 2.0);
    };

    TSteps trackSteps;
    dragFader (Track (1), 40.0, trackSteps);
    ASSERT_GE (trackSteps.values.size(), 2u);
    ASSERT_EQ (capture->messages.size(), trackSteps.values.size()) << "one message a step";
    for (size_t i = 0; i < trackSteps.values.size(); ++i)
        EXPECT_EQ (capture->messages[i], (std::vector<juce::uint8> { 0xB3, 7, (juce::uint8) trackSteps.values[i] })) << i;
    EXPECT_EQ (s.GetTrack (1)->m_voices[0].volume, trackSteps.values.back());

    const int outside = s.GetTrack (0)->m_voices[0].volume;
    TSteps groupSteps;
    dragFader (Group (0), 20.0, groupSteps);
    ASSERT_GE (groupSteps.values.size(), 2u);
    ASSERT_EQ (capture->messages.size(), 2 * groupSteps.values.size()) << "one message a step for each track";
    for (size_t i = 0; i < groupSteps.values.size(); ++i)
    {
        const auto v = (juce::uint8) groupSteps.values[i];
        EXPECT_EQ (capture->messages[2 * i], (std::vector<juce::uint8> { 0xB3, 7, v })) << i;
        EXPECT_EQ (capture->messages[2 * i + 1], (std::vector<juce::uint8> { 0xB4, 7, v })) << i;
    }
    EXPECT_EQ (s.GetTrack (2)->m_voices[0].volume, groupSteps.values.back());
    EXPECT_EQ (s.GetTrack (0)->m_voices[0].volume, outside) << "a track outside the group keeps its volume";

    auto& expression = Track (1).m_sends[3];
    ASSERT_EQ (expression.getName(), "Expression");
    capture->messages.clear();
    const auto centre = expression.getLocalBounds().getCentre();
    PeerClick (expression, centre);
    PeerClick (expression, centre, {}, true);
    Wait (100); // the reset's notification is posted
    EXPECT_EQ (expression.getValue(), 0.0);
    EXPECT_EQ (s.GetTrack (1)->m_voices[0].expression, -1) << "not set";
    std::vector<std::vector<juce::uint8>> zeros;
    for (const auto& m : capture->messages)
        if (m.size() == 3 && m[1] == 11 && m[2] == 0)
            zeros.push_back (m);
    ASSERT_EQ (zeros.size(), 8u) << "each voice of the track once";
    EXPECT_EQ (zeros[0][0], 0xB3) << "voice 0 on its own channel";
}

// Playback rendered on a device thread of its own while the view's timer reads the meters on
// the message thread: the strips follow what plays, and the two threads share only atomics.
TEST_F (MixerPeerTest, MetersFollowPlaybackRenderedOnTheDeviceThread)
{
    gAudioEngine = &m_engine;
    const auto copy = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("mixer-meters.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile ("mixer-two-tracks.kstx").copyFileTo (copy));
    m_score = std::make_unique<CScore>();
    ASSERT_EQ (m_score->Open (copy, gArtist, {}), 0);
    MixerFor (false);
    InWindow();
    ASSERT_TRUE (m_mixer->isShowing());
    m_engine.SelectScoreGraph (m_score->m_audioGraphSlot);

    COfflineDevice device (44100.0, 512, 2);
    m_engine.SetSampleRate (44100.0f); // as opening a device at that rate does
    auto& player = m_engine.GetPlayer();
    player.audioDeviceAboutToStart (&device);
    std::atomic<bool> stop { false };
    std::thread render ([&] {
        juce::AudioBuffer<float> out (2, 512);
        float* const outs[2] = { out.getWritePointer (0), out.getWritePointer (1) };
        while (! stop.load())
        {
            player.audioDeviceIOCallbackWithContext (nullptr, 0, outs, 2, 512, {});
            std::this_thread::sleep_for (std::chrono::milliseconds (11)); // about the block's time
        }
    });
    CMidi* savedHub = gCurMidi;
    gCurMidi = &gMidi;
    TTimeRange range;
    range.endTrack = m_score->GetNumTracks() - 1;
    range.endBar = m_score->GetNumBars();
    m_score->ApplySoloMute();
    gPlayState = 1;
    StartPlay (gSeqState, *m_score, range, 0, 0, 0, true, true);
    gMidi.SetCountIn (0);
    gMidi.Start();
    int activity = 0;
    float master = 0.0f;
    // track 1 plays its quarters over the first 4 s
    for (int i = 0; i < 60 && (activity == 0 || master == 0.0f); ++i)
    {
        Wait (50);
        activity = std::max (activity, Track (0).m_midiLevel);
        master = std::max (master, m_info->m_masterStrip.m_meter.m_levelL);
    }
    gMidi.Stop();
    stop = true;
    render.join();
    player.audioDeviceStopped();
    gPlayState = 0;
    gCurMidi = savedHub;
    EXPECT_GT (activity, 0) << "the track's notes reach its strip";
    EXPECT_GT (master, 0.0f) << "the master meter shows the player's sound";
    EXPECT_EQ (Track (1).m_midiLevel, 0) << "track 2 has not played yet";
}

TEST_F (MixerPeerTest, GroupSoloSuspendsTheOthersAndMuteDisconnects)
{
    CScore& s = Show (3, 3, false);
    for (int t = 0; t < 3; ++t)
        gDocManager.SetTrackGroupBus (t, t);
    m_mixer->RebuildStrips();
    auto& solo = Group (1).m_soloButton;
    PeerClick (solo, solo.getLocalBounds().getCentre());
    EXPECT_TRUE (Group (1).m_solo);
    EXPECT_EQ (m_engine.GetGroupBus (0)->m_outputSuspended, 1);
    EXPECT_EQ (m_engine.GetGroupBus (1)->m_outputSuspended, 0);
    EXPECT_EQ (m_engine.GetGroupBus (2)->m_outputSuspended, 1);
    EXPECT_TRUE (s.GetTrack (1)->IsSoloed (-1));
    EXPECT_TRUE (Track (0).m_muteButton.getToggleState()) << "shown muted beside the soloed track";
    EXPECT_TRUE (Track (2).m_muteButton.getToggleState());
    PeerClick (solo, solo.getLocalBounds().getCentre());
    EXPECT_EQ (m_engine.GetGroupBus (0)->m_outputSuspended, 0);

    // a muted group: its bus is cut off from the master and its tracks muted
    const int out = m_engine.GetGroupBus (2)->outputNode;
    const int track2 = s.GetTrack (2)->GetEngineInstrument()->outputNode;
    const auto linked = [&] { return m_engine.GetCurrentGraph()->isConnected (juce::AudioProcessorGraph::NodeID ((juce::uint32) track2),
                                                                           juce::AudioProcessorGraph::NodeID ((juce::uint32) out)); };
    EXPECT_TRUE (linked());
    auto& mute = Group (2).m_muteButton;
    PeerClick (mute, mute.getLocalBounds().getCentre());
    EXPECT_TRUE (Group (2).m_mute);
    EXPECT_FALSE (linked());
    EXPECT_TRUE (s.GetTrack (2)->IsMuted (-1));

    auto& master = m_info->m_masterStrip.m_muteButton;
    PeerClick (master, master.getLocalBounds().getCentre());
    EXPECT_EQ (m_engine.GetMasterBus()->m_outputSuspended, 1);
    EXPECT_TRUE (m_engine.GetNodeProcessor (m_engine.GetMasterBus()->outputNode)->isSuspended()) << "the export is silent";
}

TEST_F (MixerPeerTest, InsertSlotsOpenTheMenuLaterOrTheWindowAndToggleBypass)
{
    Show (2, 1, false);
    CBusComponent& group = Group (0);
    TBus* bus = m_engine.GetGroupBus (0);
    std::vector<TModalRequest> menus;
    int choice = 2001; // "Reverb"
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kPopupMenu)
            menus.push_back (r);
        return TModalAnswer { choice, {} };
    };
    auto& pane = group.m_effects;
    const juce::Point<int> slot1Name (40, 1 + 13 + 6);
    PeerClick (pane, slot1Name);
    EXPECT_TRUE (menus.empty()) << "not at once";
    Wait (400);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (gInsertSlot, 1);
    ASSERT_NE (bus->m_inserts[1], -1);
    EXPECT_EQ (m_engine.GetPluginName (bus->m_inserts[1], false), "Reverb");
    EXPECT_FALSE (bus->IsInsertBypassed (1));

    // the lamp toggles bypass
    PeerClick (pane, { 6, 1 + 13 + 6 });
    EXPECT_TRUE (bus->IsInsertBypassed (1));
    PeerClick (pane, { 6, 1 + 13 + 6 });
    EXPECT_FALSE (bus->IsInsertBypassed (1));

    // a double click opens the window, and no menu follows
    menus.clear();
    PeerClick (pane, slot1Name);
    PeerClick (pane, slot1Name, {}, true);
    Wait (400);
    EXPECT_TRUE (menus.empty());
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);
    EXPECT_EQ (CPluginWindow::GetWindows()[0]->GetProcessor(), m_engine.GetNodeProcessor (bus->m_inserts[1]));
    CPluginWindow::CloseAllWindows();

    // "Remove": empty and bypassed
    choice = -2;
    PeerClick (pane, slot1Name);
    Wait (400);
    EXPECT_EQ (bus->m_inserts[1], -1);
    EXPECT_TRUE (bus->IsInsertBypassed (1));

    // a VST3 effect reads with its format
    const int vst = m_engine.AddNode (new CVst3Gain(), 0);
    bus->Disconnect();
    bus->m_inserts[2] = vst;
    bus->Connect();
    EXPECT_EQ (m_engine.GetPluginName (bus->m_inserts[2], false), "KT Gain (VST3)");
}

TEST_F (MixerPeerTest, MidiModeShowsTheDeviceAndClickingAGroupNameRenamesIt)
{
    Show (2, 1, true);
    juce::String port;
    EXPECT_EQ (Track (0).GetDeviceLabel (port), "GM Player 1");
    EXPECT_EQ (port, "") << "a player without parts";
    Plug (1);
    m_mixer->RebuildStrips();
    EXPECT_TRUE (Track (1).GetDeviceLabel (port).isNotEmpty());
    EXPECT_EQ (port, "Port 1");

    CBusComponent& group = Group (0);
    group.repaint();
    Wait (100); // the name box is known after the first paint
    ASSERT_FALSE (group.m_nameArea.isEmpty());
    int result = 1;
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kDialog)
            if (auto* editor = dynamic_cast<juce::TextEditor*> (r.component); editor != nullptr && result == 1)
            {
                EXPECT_EQ (editor->getText(), "Group Bus 1");
                editor->setText ("Brass");
            }
        return TModalAnswer { result, {} };
    };
    PeerClick (group, group.m_nameArea.getCentre());
    EXPECT_EQ (m_engine.GetGroupBus (0)->name, "Brass");
    EXPECT_EQ (group.GetName(), "Brass");
    result = -1; // a click outside
    PeerClick (group, group.m_nameArea.getCentre());
    EXPECT_EQ (m_engine.GetGroupBus (0)->name, "Brass") << "unchanged";
}

TEST_F (MixerPeerTest, CtrlDragOfATrackStripOntoAnotherDuplicatesItOntoItselfNothing)
{
    CScore& s = Show (3, 0, false);
    const int node0 = Plug (0);
    Plug (1);
    m_mixer->RebuildStrips();
    TBus* from = s.GetTrack (0)->GetEngineInstrument();
    from->SetInsertEffect (0, 2000);
    from->SetInsertEffect (1, 2001);
    const auto ctrlDrag = [&] (CBusComponent& strip, juce::Point<int> to)
    {
        const juce::Point<int> at (strip.getWidth() / 2, 12); // the source box
        m_mouse.Drag (strip, at, to, 10, juce::ModifierKeys::ctrlModifier);
    };
    const int undoSteps = s.GetUndoCount();
    ctrlDrag (Track (0), { 20, 12 }); // onto itself
    EXPECT_EQ (s.GetUndoCount(), undoSteps) << "no step";
    EXPECT_EQ (gBusOutline, nullptr);

    ctrlDrag (Track (0), { 80 + 40, 12 }); // onto the second strip
    TBus* to = s.GetTrack (1)->GetEngineInstrument();
    EXPECT_EQ (s.GetUndoCount(), undoSteps + 1);
    EXPECT_EQ (m_engine.GetPluginName (to->m_inserts[0], false), "Reverb");
    EXPECT_EQ (m_engine.GetPluginName (to->m_inserts[1], false), "Equalizer");
    EXPECT_NE (to->m_inserts[0], from->m_inserts[0]);
    EXPECT_EQ (s.GetTrack (1)->GetInstrumentId(), node0);

    // a track that plays a MIDI device has no instrument to lend
    ctrlDrag (Track (2), { 40, 12 });
    EXPECT_EQ (s.GetUndoCount(), undoSteps + 1);
    EXPECT_EQ (s.GetTrack (0)->GetInstrumentId(), node0);
}

namespace
{
// The program's main window with the two-track fixture open: the mixer is reached as a user
// reaches it, through the transport's Mixer button, and every press goes to the window's peer.
class MixerWindowPeerTest : public MainWindowPeerTest
{
protected:
    MixerWindowPeerTest() : MainWindowPeerTest ("mixer-two-tracks.kstx") {}
    void SetUp() override
    {
        gAudioEngine = &m_engine; // opening gives the score its graph, and the strips their buses
        MainWindowPeerTest::SetUp();
        gMainWindow->setBounds (0, 0, 1400, 1100); // the whole strip height in the lower view
        Wait (200);
    }
    void TearDown() override
    {
        MainWindowPeerTest::TearDown();
        gAudioEngine = m_savedEngine;
    }
    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    // A press and release at `p` in `c`; the point must show `c` (or a child of it) on screen.
    void Click (juce::Component& c, juce::Point<int> p)
    {
        const auto at = gMainWindow->getLocalPoint (&c, p);
        auto* hit = gMainWindow->getComponentAt (at);
        ASSERT_TRUE (hit == &c || c.isParentOf (hit)) << "covered at " << at.toString();
        m_mouse.Click (c, p);
        Wait (50);
    }
    void Drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
    {
        m_mouse.Drag (c, from, to, 10);
        Wait (50);
    }

    // The Mixer button, then the "Audio" half of the info bar's switch.
    void ShowMixerInAudioMode()
    {
        ASSERT_NE (gMixerBtn, nullptr);
        Click (*gMixerBtn, gMixerBtn->getLocalBounds().getCentre());
        ASSERT_NE (gMixerView, nullptr);
        ASSERT_NE (gMixerInfo, nullptr);
        ASSERT_TRUE (gMixerView->isShowing());
        CMixerInfoBtn* mode = nullptr;
        for (auto& b : gMixerInfo->m_filterButtons)
            if (b.m_kind == CMixerInfoBtn::kMode)
                mode = &b;
        ASSERT_NE (mode, nullptr);
        EXPECT_TRUE (gMixerView->m_midiMode) << "the mixer starts in MIDI mode";
        Click (*mode, { mode->getWidth() * 3 / 4, mode->getHeight() / 2 });
        EXPECT_FALSE (gMixerView->m_midiMode);
    }

    CAudioEngine* m_savedEngine = gAudioEngine;
    CAudioEngine m_engine;
};
} // namespace

TEST_F (MixerWindowPeerTest, TheMixerButtonShowsTheStripsWhoseFaderAndMuteCtrlSSaves)
{
    ShowMixerInAudioMode();
    if (HasFatalFailure())
        return;

    // both tracks play GM Player 1: their strips set MIDI volume, whatever the switch shows
    CBusComponent& first = *gMixerView->GetTrackStrip (0);
    CBusComponent& second = *gMixerView->GetTrackStrip (1);
    ASSERT_TRUE (first.isShowing());
    ASSERT_TRUE (first.m_midiMode);
    auto& fader = first.m_fader;
    const int x = fader.getWidth() / 2;
    Drag (fader, { x, (int) fader.getPositionOfValue (fader.getValue()) }, { x, (int) fader.getPositionOfValue (64.0) });
    EXPECT_NEAR (fader.getValue(), 64.0, 2.0);
    const int volume = (int) fader.getValue();
    EXPECT_EQ (gActiveScore->GetTrack (0)->m_voices[0].volume, volume);
    Click (second.m_muteButton, second.m_muteButton.getLocalBounds().getCentre());
    EXPECT_TRUE (gActiveScore->GetTrack (1)->IsMuted (-1));
    EXPECT_TRUE (second.m_muteButton.getToggleState());
    EXPECT_FALSE (gActiveScore->GetTrack (0)->IsMuted (-1));
    ASSERT_TRUE (gActiveScore->m_bModified);

    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    Wait (200);
    EXPECT_FALSE (gActiveScore->m_bModified) << "saved";
    CScore back;
    ASSERT_EQ (back.Open (m_file, gArtist, {}), 0);
    EXPECT_EQ (back.GetTrack (0)->m_voices[0].volume, volume);
    EXPECT_TRUE (back.GetTrack (1)->IsMuted (-1));
    EXPECT_FALSE (back.GetTrack (0)->IsMuted (-1));
    m_file.copyFileTo (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("mixer-faded.kstx"));
}

// A track on KT Sine with KT Gain in its first insert: a double click on the insert's name
// opens the effect's own editor titled with the track, once; Ctrl+S typed into that window
// saves the score with both plug-ins.
TEST_F (MixerWindowPeerTest, AnInsertsWindowOpensFromItsSlotAndPassesCtrlSToTheProgram)
{
    ASSERT_TRUE (testplugins::AddToKnownList (m_engine));
    CTrack* flute = gActiveScore->GetTrack (0);
    flute->SetName ("Flute");
    ASSERT_GT (gDevices.SetTrackOutput (flute, 2000), 0); // the first instrument: KT Sine
    TBus* bus = flute->GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    bus->SetInsertEffect (0, 0); // the first effect: KT Gain
    const int gain = bus->m_inserts[0];
    ASSERT_EQ (m_engine.GetPluginName (gain, false), "KT Gain (VST3)");
    ShowMixerInAudioMode();
    if (HasFatalFailure())
        return;
    CBusComponent& strip = *gMixerView->GetTrackStrip (0);
    ASSERT_FALSE (strip.m_midiOnly);

    const auto doubleClick = [&] (juce::Component& c, juce::Point<int> p) {
        m_mouse.Click (c, p, {}, 2);
        Wait (400); // past the single click's menu delay
    };
    const juce::Point<int> slot0Name (40, 1 + 6);
    doubleClick (strip.m_effects, slot0Name);
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);
    CPluginWindow* window = CPluginWindow::GetWindows()[0];
    EXPECT_EQ (window->GetProcessor(), m_engine.GetNodeProcessor (gain));
    EXPECT_FALSE (window->IsGeneric());
    EXPECT_EQ (window->GetBarText(), "Flute : KT Gain");
    doubleClick (strip.m_effects, slot0Name);
    EXPECT_EQ (CPluginWindow::GetWindows().size(), 1) << "the same window again";

    ASSERT_NE (window->getPeer(), nullptr);
    window->getPeer()->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    Wait (200);
    CPluginWindow::CloseAllWindows();
    EXPECT_FALSE (gActiveScore->m_bModified) << "saved from the plug-in window";
    CScore back;
    ASSERT_EQ (back.Open (m_file, gArtist, {}), 0);
    const TBus* reopened = back.GetTrack (0)->GetEngineInstrument();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (m_engine.GetPluginName (reopened->GetSourceNode(), false), "KT Sine (VST3)");
    EXPECT_EQ (m_engine.GetPluginName (reopened->m_inserts[0], false), "KT Gain (VST3)");
}

// With KT Sine in the known list (as a scan leaves it after a restart): Tracks > Insert Track
// opens the instrument chooser; "Software Instrument" offers it under its maker; Done inserts
// a track playing it, and the saved file keeps the plug-in's description and state.
TEST_F (MixerWindowPeerTest, InsertTrackOnASoftwareInstrumentIsSavedWithItsPlugin)
{
    ASSERT_TRUE (testplugins::AddToKnownList (m_engine));
    const int tracks = gActiveScore->GetNumTracks();
    juce::StringArray offered;
    bool chooserShown = false;
    answer = [&] (const TModalRequest& r) {
        TModalAnswer a;
        if (r.menu != nullptr)
        {
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                if (it.getItem().text == "Test Maker" && it.getItem().subMenu != nullptr)
                    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    {
                        offered.add (sub.getItem().text);
                        if (sub.getItem().text == "KT Sine (VST3)")
                            a.result = sub.getItem().itemID;
                    }
            return a;
        }
        if (auto* pick = dynamic_cast<CPickInstrument*> (r.component))
        {
            chooserShown = true;
            pick->m_frame.setVisible (true);
            Wait (50);
            const auto press = [&] (juce::Component& c) {
                m_mouse.ClickThrough (pick->m_frame, c, c.getLocalBounds().getCentre());
                Wait (20);
            };
            EXPECT_EQ (pick->m_kindBtn[2].getButtonText(), "Software\nInstrument");
            press (pick->m_kindBtn[2]);
            press (pick->m_doneBtn);
            a.result = pick->m_endResult;
        }
        return a;
    };
    ASSERT_TRUE (Choose (MenuBarItem ("Tracks", {}, 8960)));
    EXPECT_TRUE (chooserShown);
    EXPECT_EQ (offered.joinIntoString (","), "KT Sine (VST3)");
    ASSERT_EQ (gActiveScore->GetNumTracks(), tracks + 1);
    const int inserted = gActiveScore->GetCursor().m_track;
    const TBus* bus = gActiveScore->GetTrack (inserted)->GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (m_engine.GetPluginName (bus->GetSourceNode(), false), "KT Sine (VST3)");

    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    Wait (200);
    EXPECT_FALSE (gActiveScore->m_bModified) << "saved";
    const auto xml = testplugins::ReadScoreXml (m_file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (testplugins::CheckKtSineFilters (*xml), 1) << "one FILTER for KT Sine";

    CScore back;
    ASSERT_EQ (back.Open (m_file, gArtist, {}), 0);
    ASSERT_EQ (back.GetNumTracks(), tracks + 1);
    const TBus* reopened = back.GetTrack (inserted)->GetEngineInstrument();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (m_engine.GetPluginName (reopened->GetSourceNode(), false), "KT Sine (VST3)");
}

// A group strip's name in the program's window: a click opens the call-out editor (its own
// modal run); Return renames strip and bus; a press outside ends it with -1 at the box's next
// tick and leaves the name, as Escape in the editor does; the main window has the keys again
// afterwards. The press on the name opens the box, so the user's release of that press reaches
// the program while the box is open: each run sends it first, as the X server would.
TEST_F (MixerWindowPeerTest, AGroupsNameIsEditedInACallOutBox)
{
    ShowMixerInAudioMode();
    if (HasFatalFailure())
        return;
    Click (gMixerInfo->m_addGroupButton, gMixerInfo->m_addGroupButton.getLocalBounds().getCentre());
    ASSERT_EQ (m_engine.CountGroupBuses(), 1);
    CBusComponent& group = *gMixerView->GetGroupStrip (0);
    ASSERT_TRUE (group.isShowing());
    Wait (100); // the name box is known after the first paint
    ASSERT_FALSE (group.m_nameArea.isEmpty());
    const juce::Point<int> name = group.m_nameArea.getCentre();

    std::function<void (CCallOutBox&, juce::TextEditor&)> act;
    std::vector<int> results;
    answer = [&] (const TModalRequest& r) {
        auto* editor = dynamic_cast<juce::TextEditor*> (r.component);
        auto* box = editor != nullptr ? editor->findParentComponentOfClass<CCallOutBox>() : nullptr;
        if (box == nullptr)
            return TModalAnswer {};
        juce::MessageManager::callAsync ([this, &act, &group, name, box, editor] {
            Send (&group, name, {}); // the release of the press that opened the box
            act (*box, *editor);
        });
        // a run that the events did not end fails the test instead of hanging it
        juce::Component::SafePointer<CCallOutBox> guard (box);
        juce::Timer::callAfterDelay (10000, [guard] {
            if (guard != nullptr && guard->isCurrentlyModal())
            {
                ADD_FAILURE() << "the call-out is still open";
                guard->exitModalState (-2);
            }
        });
        results.push_back (box->runModalLoop()); // the box's own run, as without the seam
        return TModalAnswer { results.back(), {} };
    };
    const auto mainWindowHasTheKeys = [this] {
        for (int i = 0; i < 200 && ! gMainWindow->hasKeyboardFocus (true); ++i)
            Wait (10);
        return gMainWindow->hasKeyboardFocus (true);
    };

    act = [] (CCallOutBox& box, juce::TextEditor& editor) {
        EXPECT_EQ (editor.getText(), "Group Bus 1");
        editor.setText ("Brass", false);
        ASSERT_NE (box.getPeer(), nullptr);
        // the window system makes the same call when it moves, raises or resizes the main
        // window (the press on the name raises it): no press outside, so past the box's next
        // tick it is still open
        box.inputAttemptWhenModal();
        Wait (600);
        ASSERT_TRUE (box.isCurrentlyModal());
        // the typing goes where the user's does: the box gives its editor the focus when it opens,
        // which a loaded machine may not have done yet
        editor.grabKeyboardFocus();
        box.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    };
    Click (group, name);
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (m_engine.GetGroupBus (0)->name, "Brass");
    EXPECT_EQ (group.GetName(), "Brass");
    EXPECT_TRUE (mainWindowHasTheKeys());

    act = [this] (CCallOutBox&, juce::TextEditor& editor) {
        editor.setText ("Strings", false);
        Send (gMixerView, { 5, 5 }, juce::ModifierKeys::leftButtonModifier); // a press outside the box
        Send (gMixerView, { 5, 5 }, {});
    };
    Click (group, name);
    EXPECT_EQ (results, (std::vector<int> { 1, -1 }));
    EXPECT_EQ (m_engine.GetGroupBus (0)->name, "Brass") << "unchanged";
    EXPECT_EQ (group.GetName(), "Brass");
    EXPECT_TRUE (mainWindowHasTheKeys());

    act = [] (CCallOutBox& box, juce::TextEditor& editor) {
        editor.setText ("Strings", false);
        ASSERT_NE (box.getPeer(), nullptr);
        editor.grabKeyboardFocus();
        box.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    };
    Click (group, name);
    EXPECT_EQ (results, (std::vector<int> { 1, -1, 0 })) << "the editor's Escape";
    EXPECT_EQ (m_engine.GetGroupBus (0)->name, "Brass") << "unchanged";
    EXPECT_TRUE (mainWindowHasTheKeys());
}

// A track's volume or pan set from the track list or the mixer palette moves its strip's
// controls in MIDI mode; a change of another voice leaves the strip as it is.
TEST_F (MixerStripTest, ATracksMidiVolumeAndPanSetElsewhereMoveItsStrip)
{
    WithMixer (2, 0, true);
    ASSERT_TRUE (Track (1).m_midiMode);
    gDocManager.SetVoiceParameter (1, 0, 7, 90);
    gDocManager.SetVoiceParameter (1, 0, 10, 30);
    EXPECT_DOUBLE_EQ (Track (1).m_fader.getValue(), 90.0);
    EXPECT_DOUBLE_EQ (Track (1).m_pan.getValue(), 30.0);
    gDocManager.SetVoiceParameter (1, 2, 7, 20); // another voice: not the strip's
    EXPECT_DOUBLE_EQ (Track (1).m_fader.getValue(), 90.0);
}
