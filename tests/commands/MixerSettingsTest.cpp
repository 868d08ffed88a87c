// Track and mixer settings through the document layer: a linked part's changes reach the main
// score, voices sharing a channel follow, solo and mute reach the strips and group buses, and
// the pop-up choosers of buses, channels and instrument parts.
#include "DocManagerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CPluginInstance.h"
#include "audio/CTrackDevice.h"
#include "audio/TBus.h"
#include "commands/CurrentRecords.h"
#include "score/CTrack.h"
#include "views/CMixerView.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
// An instrument with a chosen number of outputs and named parts.
class TTestInstrument : public CPluginInstance
{
public:
    // Sets up no inputs and the requested number of outputs. The output count drives the source
    // bus menu and the part count drives the part menu.
    TTestInstrument (int outputs, int parts) : m_parts (parts) { setPlayConfigDetails (0, outputs, 44100.0, 512); }
    const juce::String getName() const override { return "Tester"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    int getNumParts() override { return m_parts; }
    // Parts are lettered from zero: part 0 is "Part A" and part 2 is "Part C". The menu puts the
    // instrument's name in front, as in "Tester Part C".
    juce::String getPartName (int part) override { return "Part " + juce::String::charToString ((juce::juce_wchar) ('A' + part)); }

private:
    int m_parts;
};

// A copy of what a menu entry showed, kept so that it can be compared after the menu itself is
// gone.
struct TMenuItem
{
    int id;
    juce::String text;
    bool ticked;
    // Compares the id, the text and the tick together, which lets a test check a whole menu as one
    // vector.
    bool operator== (const TMenuItem&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TMenuItem. A failed comparison then prints entries such as 3 "Strings" ticked.
void PrintTo (const TMenuItem& m, std::ostream* os) { *os << m.id << " \"" << m.text << "\"" << (m.ticked ? " ticked" : ""); }

// Offers two settings: Open loads a document through the document layer, while WithEngine builds a
// score by hand with an audio graph of its own.
class MixerSettingsTest : public DocManagerTest
{
protected:
    // The order matters: the global pointers are cleared before the score they may point to is
    // destroyed, and the score goes while the test's engine is still the current one. The modifier
    // keys are reset too, because they are static state that would leak into later tests.
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        gActiveScore = gMainScore = nullptr;
        m_score.reset(); // its graph goes with the test's engine
        gAudioEngine = m_savedEngine;
        DocManagerTest::TearDown();
    }

    CScore* Open (int tracks) { return OpenNamedTracks ("Mixer.kstx", tracks); }

    // A score outside the list with its own graph in an offline engine.
    CScore& WithEngine (int tracks, int groupBuses)
    {
        // The test's engine must be current before InitAudioEngine builds the score's graph, and
        // the group buses are added to that same engine afterwards.
        gAudioEngine = &m_engine;
        m_score = std::make_unique<CScore>();
        // An EXPECT, because the fatal ASSERT macros can be used only in functions that return
        // void.
        EXPECT_TRUE (m_score->SetupNewScore (ProgramLayoutContext (m_score.get()), tracks, 2, true));
        m_score->InitAudioEngine (true);
        for (int g = 0; g < groupBuses; ++g)
            m_engine.AddGroupBus();
        gActiveScore = gMainScore = m_score.get();
        return *m_score;
    }

    // Makes a test instrument the track's bus source.
    int Plug (CTrack* t, int outputs, int parts)
    {
        // The instrument becomes a node of the test's engine, and the rest of the method makes
        // that node the source of the track's bus in place of the earlier one.
        const int node = m_engine.AddNode (new TTestInstrument (outputs, parts), 0);
        TBus* bus = t->GetEngineInstrument();
        EXPECT_NE (bus, nullptr);
        bus->m_deviceRouted = 0;
        bus->RemoveSource (-1);
        // The node is passed as 3000 + node and comes back as the plain node number, so node 7
        // would go in as 3007 and return as 7.
        EXPECT_EQ (gDevices.SetTrackToNode (t, 3000 + node), node);
        t->SetNodeId (node);
        return node;
    }

    // The next pop-up menu is answered with `choice`; its items are kept.
    void AnswerMenu (int choice)
    {
        // The handler stays in place until it is replaced, so one call can answer several menus in
        // a row. Each request first empties m_menu, so the list describes the latest one. A choice
        // of 0 stands for a dismissed menu.
        answer = [this, choice] (const TModalRequest& r) {
            m_menu.clear();
            if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
                for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                    m_menu.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
            return TModalAnswer { choice, {} };
        };
    }

    static bool Sources (const TBus* bus, int node)
    {
        // Routing is observed through a bus's list of source nodes. A null bus counts as not
        // holding the node.
        return bus != nullptr && std::find (std::begin (bus->m_sources), std::end (bus->m_sources), node) != std::end (bus->m_sources);
    }

    // Initialised when the fixture is constructed, which is before WithEngine can replace the
    // global engine.
    CAudioEngine* m_savedEngine = gAudioEngine;
    CAudioEngine m_engine;
    // Declared after the engine, so even without the reset in TearDown the score would be
    // destroyed before it.
    std::unique_ptr<CScore> m_score;
    std::vector<TMenuItem> m_menu;
};
} // namespace

TEST_F (MixerSettingsTest, APartsTrackSettingsReachTheMainScoreTrack)
{
    CScore* main = Open (3);
    ASSERT_NE (main, nullptr);
    // Shows part 1 alone, after which the active score is no longer the main one. Track 0 of the
    // shown part is track 1 of the main score, and the shared m_uniqueId ties the two together.
    main->ShowPart (LayoutContextOf (main, gArtist, {}), 1, false);
    ASSERT_NE (gActiveScore, main);
    CTrack* part = gActiveScore->GetTrack (0);
    CTrack* mainTrack = main->GetTrack (1);
    ASSERT_EQ (part->m_uniqueId, mainTrack->m_uniqueId);

    // the playable range is no change of the document
    gDocManager.SetTrackRangeLow (0, 40);
    gDocManager.SetTrackRangeHigh (0, 80);
    EXPECT_EQ (mainTrack->m_rangeLow, 40);
    EXPECT_EQ (mainTrack->m_rangeHigh, 80);
    EXPECT_FALSE (main->IsModified());

    // The last argument selects the full name when true and the abbreviation when false. Only the
    // full name is carried over to the part's own name.
    gDocManager.SetTrackName (0, "Viola", true);
    EXPECT_EQ (mainTrack->GetName (true), "Viola");
    EXPECT_STREQ (main->GetPart (1)->m_name, "Viola");
    EXPECT_STREQ (main->GetPart (0)->m_name, "T0");
    EXPECT_TRUE (main->IsModified());
    gDocManager.SetTrackName (0, "Vla.", false);
    EXPECT_EQ (mainTrack->GetAbbr (true), "Vla.");
    EXPECT_STREQ (main->GetPart (1)->m_name, "Viola") << "the abbreviation renames no part";
    gDocManager.SetTrackShortName (0, "V");
    EXPECT_EQ (mainTrack->GetShortName (false), "V");

    // a rename rebuilds the shown part score
    ASSERT_NE (gActiveScore, main);
    // The pointer has to be fetched again, because the one taken before the rename belongs to the
    // part score that was replaced.
    part = gActiveScore->GetTrack (0);
    // A voice of -1 addresses the whole track, which is why voices 0 and 7 are both read back as
    // 90 below.
    gDocManager.SetVoiceVolume (0, -1, 90, false);
    gDocManager.SetVoicePan (0, 1, 20, false);
    gDocManager.SetTrackChannel (0, 2, 5);
    gDocManager.SetTrackPitch (0, -12);
    // Set after the track's pitch, so voice 3 ends with its own 7 while voice 0 still shows the
    // track's -12.
    gDocManager.SetVoicePitch (0, 3, 7);
    for (const CTrack* t : { part, mainTrack })
    {
        SCOPED_TRACE (t == part ? "part" : "main");
        EXPECT_EQ (t->GetVolume (0), 90);
        EXPECT_EQ (t->GetVolume (7), 90);
        EXPECT_EQ (t->GetPan (1), 20);
        EXPECT_EQ (t->GetChannel (2), 5);
        EXPECT_EQ (t->GetVoicePitch (0), -12);
        EXPECT_EQ (t->GetVoicePitch (3), 7);
    }
    // The two tracks that were not addressed are compared with each other, so the test needs no
    // knowledge of the default volume.
    EXPECT_EQ (main->GetTrack (0)->GetVolume (0), main->GetTrack (2)->GetVolume (0)) << "other tracks unchanged";

    gDocManager.SetTrackTransposeSteps (0, -2);
    EXPECT_EQ (mainTrack->m_transposeSteps, -2);
    EXPECT_EQ (main->GetUndoCount(), 0) << "settings, not edits";
    main->ShowPart (LayoutContextOf (main, gArtist, {}), -1, false);
    CloseAllUnsaved();
}

TEST_F (MixerSettingsTest, VoicesSharingAnOutputAndChannelFollow)
{
    // tracks 0 and 1 play channel 3 of one output, track 2 channel 4
    struct TCase
    {
        const char* what;
        std::function<void()> set;
        std::function<int (const CTrack*)> get;
        int want;
    };
    const std::vector<TCase> cases = {
        { "volume", [] { gDocManager.SetVoiceVolume (0, 0, 77, false); }, [] (const CTrack* t) { return t->GetVolume (0); }, 77 },
        { "pan", [] { gDocManager.SetVoicePan (0, 0, 5, false); }, [] (const CTrack* t) { return t->GetPan (0); }, 5 },
        { "program", [] { gDocManager.SetVoicePatch (0, 0, 41, false); }, [] (const CTrack* t) { return t->GetProgram (0); }, 41 },
        { "bank", [] { gDocManager.SetVoiceBank (0, 0, 0x020100, false); }, [] (const CTrack* t) { return t->GetBank (0); }, 0x020100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case opens a fresh document, so that what one setting changed cannot affect the
        // next.
        CScore* s = Open (3);
        ASSERT_NE (s, nullptr);
        for (int t = 0; t < 3; ++t)
        {
            CTrack* track = s->GetTrack (t);
            track->SetChannel (-1, t < 2 ? 3 : 4);
            track->SetPatchId (-1, 0x000005, false);
            track->SetVolume (-1, 100, false);
            track->SetPan (-1, 64, false);
        }
        // Read before the change, so track 2 is compared with its own earlier value rather than
        // with an assumed one.
        const int before = c.get (s->GetTrack (2));
        c.set();
        EXPECT_EQ (c.get (s->GetTrack (0)), c.want);
        EXPECT_EQ (c.get (s->GetTrack (1)), c.want) << "the same channel follows";
        EXPECT_EQ (c.get (s->GetTrack (2)), before) << "another channel keeps its own";
        EXPECT_TRUE (s->IsModified());
        CloseAllUnsaved();
    }
}

TEST_F (MixerSettingsTest, VoiceParameterSetsTheTrackOrLeavesAnEmptyScore)
{
    CScore& s = WithEngine (2, 0);
    // In MIDI, controller 7 is volume and 10 is pan, so these two are read back through the
    // track's own volume and pan. Controller 91 has no such getter here and is read with
    // GetController.
    gDocManager.SetVoiceParameter (1, -1, 7, 64);
    gDocManager.SetVoiceParameter (1, -1, 10, 100);
    gDocManager.SetVoiceParameter (1, 2, 91, 30);
    const CTrack* t = s.GetTrack (1);
    EXPECT_EQ (t->GetVolume (5), 64);
    EXPECT_EQ (t->GetPan (0), 100);
    EXPECT_EQ (t->GetController (2, 91), 30);
    // Voice 3 was not addressed, so it must still match the same voice of the untouched track 0.
    EXPECT_EQ (t->GetController (3, 91), s.GetTrack (0)->GetController (3, 91));
    // -1 leaves the controller unset again
    gDocManager.SetVoiceParameter (1, 2, 91, -1);
    EXPECT_EQ (t->GetController (2, 91), -1);

    CScore empty;
    // The globals point at a local score from here until TearDown clears them, so nothing that
    // runs in between may follow them once this body has ended.
    gActiveScore = gMainScore = &empty;
    gDocManager.SetVoiceParameter (0, -1, 7, 10); // no tracks: nothing, no crash
}

TEST_F (MixerSettingsTest, TrackStripsShowSoloedTracksAndSilenceTheRest)
{
    CMixerView mixer;
    CScore* s = Open (3);
    ASSERT_NE (s, nullptr);
    // Track 0 gets a mute of its own first, so that it can later be told apart from a track that
    // is silent only because another is soloed.
    gDocManager.SetTrackMute (0, -1, true, false, s);
    EXPECT_TRUE (mixer.GetTrackStrip (0)->m_mute);
    EXPECT_FALSE (mixer.GetTrackStrip (1)->m_mute);

    gDocManager.SetTrackSolo (1, -1, true, false, s);
    // Each pair is solo, then mute. Track 2 was never muted, yet its strip shows a mute because
    // track 1 is soloed.
    const std::vector<std::pair<bool, bool>> soloed = { { false, true }, { true, false }, { false, true } };
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ (std::make_pair (mixer.GetTrackStrip (t)->m_solo, mixer.GetTrackStrip (t)->m_mute), soloed[(size_t) t]) << t;

    gDocManager.SetTrackSolo (1, -1, false, false, s);
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_FALSE (mixer.GetTrackStrip (t)->m_solo) << t;
        // Only track 0 stays muted: its own mute outlived the solo, while the one shown on track 2
        // went away with it.
        EXPECT_EQ (mixer.GetTrackStrip (t)->m_mute, t == 0) << "each strip its own mute again";
    }
    CloseAllUnsaved();
}

TEST_F (MixerSettingsTest, GroupBusRoutingMovesTheTrackOutput)
{
    CScore& s = WithEngine (3, 2);
    // The track's output node is remembered once and then looked for in the source lists of the
    // buses as the routing changes.
    const int out0 = s.GetTrack (0)->GetEngineInstrument()->outputNode;
    ASSERT_NE (out0, -1);
    ASSERT_TRUE (Sources (m_engine.GetMasterBus(), out0));

    gDocManager.SetTrackGroupBus (0, 1);
    EXPECT_EQ (s.GetTrack (0)->m_groupBus, 1);
    // Each move is checked at both ends, because a node left in its old bus as well would still be
    // found in the new one.
    EXPECT_FALSE (Sources (m_engine.GetMasterBus(), out0));
    EXPECT_TRUE (Sources (m_engine.GetGroupBus (1), out0));
    gDocManager.SetTrackGroupBus (0, 0);
    EXPECT_FALSE (Sources (m_engine.GetGroupBus (1), out0));
    EXPECT_TRUE (Sources (m_engine.GetGroupBus (0), out0));
    gDocManager.SetTrackGroupBus (0, -1);
    EXPECT_FALSE (Sources (m_engine.GetGroupBus (0), out0));
    EXPECT_TRUE (Sources (m_engine.GetMasterBus(), out0)) << "back in the master's list";
    // With two group buses the valid indexes are 0 and 1, so 2 is refused and the track keeps -1,
    // the master.
    gDocManager.SetTrackGroupBus (0, 2); // no such bus
    EXPECT_EQ (s.GetTrack (0)->m_groupBus, -1);

    // the chooser: the master and each group bus by its strip's name
    m_engine.GetGroupBus (1)->name = "Strings";
    // ChooseGroupBus is given no track, so the cursor is set on the one whose bus is to be chosen.
    s.SetCurrent (0, 0, 0, -1);
    // Entry ids run two ahead of the bus index: 1 is the master (-1), 2 is bus 0 and 3 is bus 1,
    // the one renamed above.
    AnswerMenu (3);
    gDocManager.ChooseGroupBus();
    EXPECT_EQ (m_menu, (std::vector<TMenuItem> { { 1, "Master Bus", true }, { 2, "Group Bus 1", false }, { 3, "Strings", false } }));
    EXPECT_EQ (s.GetTrack (0)->m_groupBus, 1);
    EXPECT_TRUE (s.IsModified());
    // Cleared so that the check after the dismissed menu can tell whether that call marked the
    // score as modified.
    s.m_bModified = false;
    AnswerMenu (0);
    gDocManager.ChooseGroupBus();
    // The menu is filled even when it is dismissed, so it shows that the tick has moved to the bus
    // chosen before.
    EXPECT_TRUE (m_menu[2].ticked);
    EXPECT_EQ (s.GetTrack (0)->m_groupBus, 1) << "dismissed";
    EXPECT_FALSE (s.IsModified());
}

TEST_F (MixerSettingsTest, GroupBusSoloAndMuteReachTheirTracks)
{
    CMixerView mixer;
    CScore& s = WithEngine (3, 2);
    // Tracks 0 and 1 share bus 0 and track 2 is alone on bus 1, so an action on the first group
    // must reach two tracks and spare the third.
    gDocManager.SetTrackGroupBus (0, 0);
    gDocManager.SetTrackGroupBus (1, 0);
    gDocManager.SetTrackGroupBus (2, 1);

    // The strip's flag is only set here; nothing reaches the tracks or buses until
    // ApplyBusSoloMute carries it over.
    mixer.GetGroupStrip (0)->m_solo = true;
    gDocManager.ApplyBusSoloMute();
    EXPECT_TRUE (s.GetTrack (0)->IsSoloed (-1));
    EXPECT_TRUE (s.GetTrack (1)->IsSoloed (-1));
    EXPECT_FALSE (s.GetTrack (2)->IsSoloed (-1));
    EXPECT_EQ (m_engine.GetGroupBus (0)->m_outputSuspended, 0);
    EXPECT_EQ (m_engine.GetGroupBus (1)->m_outputSuspended, 1) << "silent beside a soloed group";
    EXPECT_TRUE (mixer.GetTrackStrip (2)->m_mute) << "the strips follow";

    // a soloed and muted group mutes its tracks as well; leaving the solo clears nothing
    mixer.GetGroupStrip (0)->m_mute = true;
    gDocManager.ApplyBusSoloMute();
    EXPECT_TRUE (s.GetTrack (0)->IsMuted (-1));
    // Group 0 now has neither flag set, yet the checks below still find track 0 muted, because
    // applying the strips again does not lift a mute given earlier.
    mixer.GetGroupStrip (0)->m_solo = mixer.GetGroupStrip (0)->m_mute = false;
    mixer.GetGroupStrip (1)->m_mute = true;
    gDocManager.ApplyBusSoloMute();
    EXPECT_TRUE (s.GetTrack (0)->IsMuted (-1));
    EXPECT_TRUE (s.GetTrack (2)->IsMuted (-1));
    EXPECT_EQ (m_engine.GetGroupBus (1)->m_outputSuspended, 0) << "no group soloed: none silent";
}

TEST_F (MixerSettingsTest, SourceBusMenuFollowsTheInstrumentsOutputs)
{
    struct TCase
    {
        int outputs;
        std::vector<TMenuItem> menu; // with the track on pair 0
        int choice;
        int pair; // source bus after the choice
    };
    // Outputs are offered in whole stereo pairs, so 3 outputs give one entry and 6 give three. The
    // mono label ends in a space, which the comparison requires.
    const std::vector<TCase> cases = {
        { 1, { { 1, "Mono Bus ", true } }, 0, 0 },
        { 2, { { 1, "Stereo Bus 1/2", true } }, 1, 0 },
        { 3, { { 1, "Stereo Bus 1/2", true } }, 1, 0 },
        { 6, { { 1, "Stereo Bus 1/2", true }, { 2, "Stereo Bus 3/4", false }, { 3, "Stereo Bus 5/6", false } }, 3, 2 },
    };
    CScore& s = WithEngine (1, 0);
    CTrack* t = s.GetTrack (0);
    s.SetCurrent (0, 0, 0, -1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputs);
        // Each pass puts a new instrument on the same track, replacing the source from the pass
        // before.
        Plug (t, c.outputs, 0);
        t->m_sourceBus = 0;
        AnswerMenu (c.choice);
        gDocManager.ChooseSourceBus();
        EXPECT_EQ (m_menu, c.menu);
        EXPECT_EQ (t->m_sourceBus, c.pair);
        // Pair p uses channels 2p and 2p + 1, so choosing entry 3 of the six-output instrument
        // gives pair 2 with channels 4 and 5.
        EXPECT_EQ (t->GetEngineInstrument()->leftChannel, 2 * c.pair);
        EXPECT_EQ (t->GetEngineInstrument()->rightChannel, 2 * c.pair + 1);
    }
    // a mono instrument takes pair 0 as soon as the menu opens
    Plug (t, 1, 0);
    // Starts from pair 2 and then dismisses the menu, so the return to pair 0 cannot come from a
    // choice.
    CTrackDevice::SetSourceBus (*t, 2);
    AnswerMenu (0);
    gDocManager.ChooseSourceBus();
    EXPECT_EQ (t->m_sourceBus, 0);
}

TEST_F (MixerSettingsTest, ChannelMenuSetsTheVoiceOrWithTheCommandKeyTheVoicesAfterIt)
{
    CScore* s = Open (2);
    ASSERT_NE (s, nullptr);
    CTrack* t = s->GetTrack (1);
    // Puts all voices on channel 0 and then voice 2 on channel 8. The menu counts from 1, so
    // channel 8 is ticked as "9" and the answer 5 is stored as channel 4.
    t->SetChannel (-1, 0);
    t->SetChannel (2, 8);
    AnswerMenu (5);
    gDocManager.ChooseChannel ({ 10, 10 }, 1, 2);
    ASSERT_EQ (m_menu.size(), 16u);
    EXPECT_EQ (m_menu[0], (TMenuItem { 1, "1", false }));
    EXPECT_EQ (m_menu[8], (TMenuItem { 9, "9", true }));
    // Without the modifier key only the voice asked for changes; the others keep channel 0.
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ (t->GetChannel (v), v == 2 ? 4 : 0) << v;
    EXPECT_TRUE (s->IsModified());

    // Simulates the held key through JUCE's static modifier state, which stays set until TearDown
    // resets it. The answer given above still applies to the menus that follow.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    gDocManager.ChooseChannel ({ 10, 10 }, 1, 2);
    // Voices 2 to 7 take channel 4, while 0 and 1, which come before the chosen voice, keep 0.
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ (t->GetChannel (v), v >= 2 ? 4 : 0) << v;

    // the MIDI-thru target plays the cursor voice's channel
    s->SetCurrent (1, 0, 0, -1);
    // The key is still held, so starting from voice 0 puts the whole track on channel 4, and the
    // routing entry picks up that channel.
    gDocManager.ChooseChannel ({ 10, 10 }, 1, 0);
    EXPECT_EQ (gPrefs.m_thruRouting[1], 4);
    CloseAllUnsaved();
}

TEST_F (MixerSettingsTest, PartMenuListsTheInstrumentsPartsOrResetsThePart)
{
    CScore& s = WithEngine (2, 0);
    CTrack* t = s.GetTrack (1);
    Plug (t, 2, 3);
    // Ports count from 0 and menu ids from 1: port 1 on voice 1 ticks entry 2, and the answer 3
    // becomes port 2.
    t->SetPort (1, 1);
    AnswerMenu (3);
    gDocManager.ChooseInstrumentPart ({ 5, 5 }, 1, 1);
    EXPECT_EQ (m_menu, (std::vector<TMenuItem> { { 1, "Tester Part A", false }, { 2, "Tester Part B", true }, { 3, "Tester Part C", false } }));
    EXPECT_EQ (t->GetPort (1), 2);
    // Voice 0 of the same track keeps its port, so the choice applies to the one voice that was
    // named.
    EXPECT_EQ (t->GetPort (0), 0);
    EXPECT_TRUE (s.IsModified());

    // an instrument without parts: part 0 without asking
    CTrack* plain = s.GetTrack (0);
    Plug (plain, 2, 0);
    // Starts from a port other than 0 so that the reset can be seen.
    plain->SetPort (3, 2);
    // Emptied by hand, since the handler clears the list only when a request arrives. Answer 1
    // would also lead to port 0, so it is the empty list that shows no parts were offered.
    m_menu.clear();
    AnswerMenu (1);
    gDocManager.ChooseInstrumentPart ({ 5, 5 }, 0, 3);
    EXPECT_TRUE (m_menu.empty());
    EXPECT_EQ (plain->GetPort (3), 0);
}

TEST_F (MixerSettingsTest, InsertSlotsAreBypassedOnTheTracksBus)
{
    CScore& s = WithEngine (1, 0);
    // The setter speaks of enabled and the bus of bypassed, so the two are opposites: false here
    // makes slot 1 bypassed. Slot 0 is checked as well, to show that only the named slot is
    // affected.
    gDocManager.SetTrackInsertEnabled (0, 1, false);
    EXPECT_TRUE (s.GetTrack (0)->GetEngineInstrument()->IsInsertBypassed (1));
    EXPECT_FALSE (s.GetTrack (0)->GetEngineInstrument()->IsInsertBypassed (0));
    EXPECT_TRUE (s.IsModified());
    gDocManager.SetTrackInsertEnabled (0, 1, true);
    EXPECT_FALSE (s.GetTrack (0)->GetEngineInstrument()->IsInsertBypassed (1));
}
