// "MIDI Settings": the dialog works on copies of the engine's device lists; Done stores them.
#include <gtest/gtest.h>
#include <cstdlib>
#include "TestPaths.h"
#include "app/Helpers.h"
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "audio/CPluginInstance.h"
#include "audio/MidiDeviceSeam.h"
#include "playback/CMidi.h"
#include "playback/DispatchMidiInput.h"
#include "dialogs/CMIDISettingsDlg.h"
#include "platform/CModalSeam.h"

namespace
{
// Runs the dialog against a real CAudioEngine and checks what its edits leave in the global device
// lists, the settings file and the MIDI that goes out. SetUp stores a device state in a fresh home
// directory before the engine is built, because the engine lists its devices from that state. Run
// then opens the dialog through the modal seam and hands it to the test's lambda, whose return
// value ends it (1 Done, 0 Cancel). ScriptedMidiDevicesTest puts made-up ALSA devices in place
// first, so rows, clicks and sent bytes are known exactly. TearDown drops the engine before it
// puts the saved globals back.
class MidiSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory carries the test's name, and a number is appended if it already exists, so
        // a rerun does not read settings left by an earlier run.
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home")
                     .getNonexistentChildFile (juce::String ("midi-settings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), "");
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        ::setenv ("KESTRUNE_HOME", m_home.getFullPathName().toRawUTF8(), 1);
        // The engine pointer and both lists are process-wide; they are kept here so that TearDown
        // can undo what this test's engine and dialog do to them.
        m_saved = gAudioEngine;
        m_savedInputs = gMidiInputList;
        m_savedOutputs = gMidiOutputList;
        // A device used before that is not connected now.
        const auto settings = m_home.getChildFile (".config/Tellwick/Kestrune 5/Audio.settings");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory().wasOk());
        {
            // The inner block ends the life of this PropertiesFile before the engine is created,
            // so the state is already on disk when the engine looks for it.
            juce::PropertiesFile file (settings, SettingsFileOptions());
            // m_storedOutputs is spliced in ahead of "Gone Synth". It is empty unless a derived
            // fixture fills it before calling this SetUp; later changes have no effect on the
            // file.
            const auto xml = juce::parseXML ("<midiDeviceState><Inputs/><Outputs>" + m_storedOutputs
                                             + "<Device enabled=\"1\" name=\"Gone Synth\" userName=\"Strings\"/></Outputs></midiDeviceState>");
            file.setValue ("midiDeviceState", xml.get());
            ASSERT_TRUE (file.save());
        }
        // Requests for a modal dialog raised while the devices are opened get a default answer, so
        // SetUp does not wait for a user.
        CScopedModalScript quiet ([] (const TModalRequest&) { return TModalAnswer {}; });
        engine = std::make_unique<CAudioEngine>();
        engine->OpenDevices();
        ASSERT_EQ (engine->CreateScoreGraph(), 0);
    }
    void TearDown() override
    {
        // The engine goes first, so whatever its destruction does to the globals is overwritten by
        // the saved values below.
        engine.reset();
        gAudioEngine = m_saved;
        gMidiInputList = m_savedInputs;
        gMidiOutputList = m_savedOutputs;
        ::unsetenv ("KESTRUNE_HOME");
    }

    // Runs the dialog; `act` works on it while it is shown and gives its result.
    void Run (std::function<int (CMIDISettingsDlg&)> act)
    {
        // This one script also serves dialogs opened from inside `act`: when a row click opens a
        // popup menu, the lambda is entered again for the menu while the call for the settings
        // dialog is still running.
        CScopedModalScript script ([&] (const TModalRequest& r)
        {
            TModalAnswer a;
            if (auto* dlg = dynamic_cast<CMIDISettingsDlg*> (r.component))
            {
                EXPECT_EQ (r.title, "MIDI Settings");
                a.result = act (*dlg);
            }
            else if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
            {
                // With `true` the iterator also descends into submenus. Their titles and the
                // separators are skipped, so "Alpha [One, Two]" after "None" is recorded as
                // "None=1", "One=2", "Two=3".
                for (juce::PopupMenu::MenuItemIterator it (*r.menu, true); it.next();)
                    if (! it.getItem().isSeparator && it.getItem().subMenu == nullptr)
                        m_offered.add (it.getItem().text + "=" + juce::String (it.getItem().itemID));
                a.result = m_menuAnswer;
            }
            return a;
        });
        engine->ShowMidiSettings();
    }

    // Flattens a list to comparable text: name, user name, then the digits for enabled and
    // present. "GM Player 2|General MIDI|01" is thus a connected device that is switched off.
    static juce::StringArray Names (const TMidiDeviceList& list)
    {
        juce::StringArray s;
        for (const auto& d : list)
            s.add (d.name + "|" + d.userName + "|" + juce::String (d.enabled) + juce::String (d.present));
        return s;
    }

    std::unique_ptr<CAudioEngine> engine;
    juce::File m_home;
    CAudioEngine* m_saved = nullptr;
    TMidiDeviceList m_savedInputs, m_savedOutputs;
    // The id returned for popup menus. It must be set before the click that opens the menu; 0 is
    // what JUCE reports for a menu dismissed without a choice.
    int m_menuAnswer = 0;
    juce::StringArray m_offered; // items of the menus shown
    juce::String m_storedOutputs; // "Device" records stored before the absent one
};

// What a scripted output receives: "device: 90 3C 64" per message.
class CCaptureSink : public CMidiOutputSink
{
public:
    // Only a reference to the log is kept, so the log must outlive the sink. Here it is a fixture
    // member, and the engine is already gone after TearDown.
    explicit CCaptureSink (juce::StringArray& log) : m_log (log) {}
    void Send (int device, int, const juce::MidiMessage& m) override
    {
        juce::String bytes;
        // Bytes are padded to two digits, so a velocity of 0 appears as "00" and a message always
        // reads as pairs.
        for (int i = 0; i < m.getRawDataSize(); ++i)
            bytes << (i > 0 ? " " : "") << juce::String::toHexString ((int) m.getRawData()[i]).paddedLeft ('0', 2).toUpperCase();
        m_log.add (juce::String (device) + ": " + bytes);
    }

private:
    juce::StringArray& m_log;
};

// Two inputs and two outputs in place of the system's ALSA devices; "Synth B" was stored
// disabled.
class ScriptedMidiDevicesTest : public MidiSettingsTest
{
protected:
    // The stored record and the seam must both be in place before the base SetUp, which writes the
    // settings file and then opens the devices.
    void SetUp() override
    {
        m_storedOutputs = "<Device enabled=\"0\" name=\"Synth B\" userName=\"\"/>";
        const auto two = [] (const char* a, const char* b)
        {
            // The identifier is the name in lower case ("Synth B" becomes "synth b"), so the two
            // differ, while the stored record carries the name alone.
            juce::Array<juce::MidiDeviceInfo> list;
            list.add (juce::MidiDeviceInfo (a, juce::String (a).toLowerCase()));
            list.add (juce::MidiDeviceInfo (b, juce::String (b).toLowerCase()));
            return list;
        };
        TMidiDeviceSeam seam;
        seam.inputs = [two] { return two ("In A", "In B"); };
        seam.outputs = [two] { return two ("Synth A", "Synth B"); };
        // Notes which outputs are asked for, in order, and gives back a sink that writes to
        // m_sent. The lambda captures the fixture, so it must not stay installed after the test.
        seam.openOutput = [this] (const juce::MidiDeviceInfo& info) -> std::unique_ptr<CMidiOutputSink>
        {
            m_opened.add (info.name);
            return std::make_unique<CCaptureSink> (m_sent);
        };
        SetMidiDeviceSeam (seam);
        MidiSettingsTest::SetUp();
    }
    // The reverse of SetUp: the engine closes while the scripted devices are still installed, then
    // the empty seam drops the lambdas that point into this fixture.
    void TearDown() override
    {
        MidiSettingsTest::TearDown();
        SetMidiDeviceSeam ({});
    }
    // A press and release at p in the play pane, through the dialog's window.
    void Click (CMIDISettingsDlg& dlg, juce::Point<int> p) { ClickOn (dlg, dlg.m_playPane, p); }
    // A press and release at p in c's pixels, through the dialog's window.
    void ClickOn (CMIDISettingsDlg& dlg, juce::Component& c, juce::Point<int> p)
    {
        // A component has a peer only while it is on the desktop, so the tests make m_frame
        // visible before they click.
        auto* peer = dlg.m_frame.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer takes positions relative to the window's component, so the point is converted
        // from c's own coordinates to the frame's.
        const auto at = dlg.m_frame.getLocalPoint (&c, p).toFloat();
        // The same position is sent twice: with the left button held, which is the press, then
        // without modifiers, which is the release.
        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            m_time += 400; // never a double click
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, m_time);
        }
    }

    // The outputs "midiDeviceState" holds in the settings file: "name|userName" each.
    juce::String StoredOutputs() const
    {
        // A new PropertiesFile reads the disk on each call, so the result shows what was really
        // saved. Without the state or its "Outputs" element the result is an empty string.
        juce::PropertiesFile file (m_home.getChildFile (".config/Tellwick/Kestrune 5/Audio.settings"), SettingsFileOptions());
        juce::StringArray out;
        if (const auto state = file.getXmlValue ("midiDeviceState"))
            if (const auto* outputs = state->getChildByName ("Outputs"))
                for (const auto* d : outputs->getChildWithTagNameIterator ("Device"))
                    out.add (d->getStringAttribute ("name") + "|" + d->getStringAttribute ("userName"));
        return out.joinIntoString (", ");
    }

    juce::StringArray m_opened, m_sent;
    juce::int64 m_time = juce::Time::currentTimeMillis();
};

// A menu's items as "text=id", a submenu as "text [its items]"; separators left out.
juce::String DescribeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    // The iterator stays on one level here; the recursion on subMenu supplies the nesting, giving
    // for example "None=1, A [Piano=2], B [Strings=3]".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            items.add (item.text + " [" + DescribeMenu (*item.subMenu) + "]");
        else if (! item.isSeparator)
            items.add (item.text + "=" + juce::String (item.itemID));
    }
    return items.joinIntoString (", ");
}
} // namespace

TEST_F (MidiSettingsTest, ListsThePlayersAndRemembersDevicesDoneStoresCancelDoesNot)
{
    const auto before = Names (gMidiOutputList);
    Run ([] (CMIDISettingsDlg& dlg)
    {
        // with no MIDI hardware: the two players, then the absent device
        EXPECT_EQ (dlg.m_outputList.m_texts, juce::StringArray ({ "GM Player 1", "GM Player 2", "Gone Synth" }));
        EXPECT_EQ (dlg.m_instrumentList.m_texts, juce::StringArray ({ "General MIDI", "General MIDI", "Strings" }));
        EXPECT_EQ (dlg.m_playPane.m_count, 3);
        // The x position decides what a row click does: 10 switches the device on or off, while 5
        // pixels from the right edge hits the remove mark of an absent device. Both edits must
        // stay in the dialog's copies, since this run is cancelled.
        dlg.m_outputList.ClickRow (1, 10);                                   // GM Player 2 off
        dlg.m_outputList.ClickRow (2, dlg.m_outputList.getWidth() - 5);      // remove the absent one
        return 0;                                                            // Cancel
    });
    EXPECT_EQ (Names (gMidiOutputList), before);

    Run ([] (CMIDISettingsDlg& dlg)
    {
        // The same spot on a connected device must change nothing, so three outputs remain before
        // the real removal below.
        dlg.m_outputList.ClickRow (0, dlg.m_outputList.getWidth() - 5); // a connected device has no mark
        EXPECT_EQ (dlg.m_outputs.size(), 3u);
        dlg.m_outputList.ClickRow (1, 10);
        dlg.m_outputList.ClickRow (2, dlg.m_outputList.getWidth() - 5);
        EXPECT_EQ (dlg.m_instrumentList.m_texts, juce::StringArray ({ "General MIDI", "General MIDI" }));
        EXPECT_EQ (dlg.m_playPane.m_count, 2);
        return 1; // Done
    });
    EXPECT_EQ (Names (gMidiOutputList), juce::StringArray ({ "GM Player 1|General MIDI|11", "GM Player 2|General MIDI|01" }));
    // the next start reads what was stored
    TMidiDeviceList inputs, outputs;
    // Loading into fresh lists goes through the stored state, not the globals, and so shows that
    // Done saved the removal and the disabled player.
    engine->LoadMidiDeviceState (inputs, outputs);
    EXPECT_EQ (Names (outputs), Names (gMidiOutputList));
}

TEST_F (MidiSettingsTest, TheArrowPlaysMiddleCUntilReleased)
{
    // Index 1 is the second player, the one on row 1 of the dialog. Its pending queue is read
    // directly, so no audio has to run.
    auto* player = dynamic_cast<CPluginInstance*> (engine->GetNodeProcessor (engine->GetGMPlayerNode (1)));
    ASSERT_NE (player, nullptr);
    juce::MidiBuffer drained;
    // Empties the queue first, so that messages left from the engine's start are not counted as
    // notes of the arrow.
    player->GetPendingMidi().DrainInto (drained, 512);
    Run ([&] (CMIDISettingsDlg& dlg)
    {
        const int h = dlg.m_playPane.m_rowHeight;
        dlg.m_playPane.Press (h + 2); // row 1: GM Player 2
        EXPECT_EQ (dlg.m_playPane.m_pressed[1], 1);
        dlg.m_playPane.Release();
        EXPECT_EQ (dlg.m_playPane.m_pressed[1], 0);
        dlg.m_playPane.Press (10 * h); // below the last arrow: nothing, and nothing on release
        dlg.m_playPane.Release();
        return 0;
    });
    juce::MidiBuffer notes;
    player->GetPendingMidi().DrainInto (notes, 512);
    juce::StringArray seen;
    for (const auto m : notes)
        seen.add (m.getMessage().getDescription());
    // JUCE's descriptions name note 60 "C3". The run was cancelled, yet the notes arrive: the
    // arrow plays at once and does not depend on Done.
    EXPECT_EQ (seen, juce::StringArray ({ "Note on C3 Velocity 100 Channel 1", "Note off C3 Velocity 0 Channel 1" }));
}

TEST_F (MidiSettingsTest, TheInstrumentMenuOffersTheDefinitionFolders)
{
    const auto maps = GetMidiDeviceMapsFolder();
    for (const char* f : { "Alpha/One.xml", "Alpha/Two.xml", "Beta/One.xml", "Beta/notes.txt", "Loose.xml" })
        ASSERT_TRUE (maps.getChildFile (f).create().wasOk());
    ASSERT_TRUE (maps.getChildFile ("Empty").createDirectory().wasOk());
    Run ([&] (CMIDISettingsDlg& dlg)
    {
        // ids continue across the folders: Beta / One is the third definition
        m_menuAnswer = 4;
        // The click opens the menu, which Run's script answers with m_menuAnswer. Ids run None 1,
        // Alpha/One 2, Alpha/Two 3, Beta/One 4, so 4 picks the "One" in Beta.
        dlg.m_instrumentList.ClickRow (0, 10);
        EXPECT_EQ (dlg.m_instrumentList.m_texts[0], "One");
        EXPECT_EQ (dlg.m_outputs[0].userName, "One");
        m_menuAnswer = 1; // "None"
        dlg.m_instrumentList.ClickRow (1, 10);
        EXPECT_EQ (dlg.m_outputs[1].userName, "");
        EXPECT_TRUE (gDefinitionMenuNames.isEmpty());
        return 1;
    });
    // Two menus were opened, so the four items appear twice. The text file, the loose definition
    // and the empty folder add no item.
    EXPECT_EQ (m_offered, juce::StringArray ({ "None=1", "One=2", "Two=3", "One=4", "None=1", "One=2", "Two=3", "One=4" }));
    EXPECT_EQ (engine->GetMidiOutputName (1, true), "");
}

TEST_F (ScriptedMidiDevicesTest, AnOutputStoredDisabledIsListedButNotOpened)
{
    // "Synth B" is connected but stored as disabled and "Gone Synth" is not connected, so one open
    // request is left. "Synth A" has no stored record and starts enabled with an empty instrument
    // name.
    EXPECT_EQ (m_opened, juce::StringArray ({ "Synth A" }));
    EXPECT_EQ (Names (gMidiOutputList), juce::StringArray ({ "GM Player 1|General MIDI|11", "GM Player 2|General MIDI|11",
                                                             "Synth A||11", "Synth B||01", "Gone Synth|Strings|00" }));
    EXPECT_EQ (Names (gMidiInputList), juce::StringArray ({ "In A||11", "In B||11" }));
}

TEST_F (ScriptedMidiDevicesTest, AnArrowClickedInTheWindowPlaysMiddleCOnItsOutput)
{
    Run ([this] (CMIDISettingsDlg& dlg)
    {
        dlg.m_frame.setVisible (true);
        // Lets the message loop run for 100 ms so that the window is up before mouse events are
        // sent to its peer.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        const int h = dlg.m_playPane.m_rowHeight;
        EXPECT_EQ (dlg.m_playPane.m_count, 5);
        // With two players in front, Synth A has row 2 and device number 2. A y of 2 * h + 5 lies
        // inside that row, whereas 5 * h + 5 is past the last of the rows 0 to 4.
        Click (dlg, { 5, 2 * h + 5 }); // row 2: Synth A, device 2
        Click (dlg, { 5, 5 * h + 5 }); // below the last arrow
        Click (dlg, { 5, 3 * h + 5 }); // Synth B: not opened, nothing goes out
        dlg.m_frame.setVisible (false);
        return 0;
    });
    // Note on and note off on channel 1 for note 60 (3C), with velocity 100 (64) and then 0.
    // Nothing from the other two clicks may appear.
    EXPECT_EQ (m_sent, juce::StringArray ({ "2: 90 3C 64", "2: 80 3C 00" }));
}

TEST_F (ScriptedMidiDevicesTest, TheInputsLightLightsItsRowUntilATickWithoutInput)
{
    Run ([] (CMIDISettingsDlg& dlg)
    {
        EXPECT_EQ (dlg.getTimerInterval(), 150);
        // With the timer stopped, ticks happen only where the test calls timerCallback, so none
        // can clear the light between an input and its check.
        dlg.stopTimer(); // the test ticks
        EXPECT_EQ (dlg.m_activityPane.m_count, 2);
        const TMidiSource second { "In B" };
        const auto lit = [&dlg] { return juce::String (dlg.m_activityPane.m_lit[0]) + juce::String (dlg.m_activityPane.m_lit[1]); };
        DispatchMidiInput (&second, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
        dlg.timerCallback();
        EXPECT_EQ (lit(), "01");
        // A note off counts as input just like a note on, so the row stays lit through the next
        // tick.
        DispatchMidiInput (&second, juce::MidiMessage::noteOff (1, 60));
        dlg.timerCallback();
        EXPECT_EQ (lit(), "01") << "input keeps arriving";
        dlg.timerCallback();
        EXPECT_EQ (lit(), "00") << "a tick without input";
        EXPECT_EQ (dlg.m_activityPane.m_anyLit, 0);
        return 0;
    });
}

// A user's clicks in the dialog's window: the instrument name of Synth A offers the definition
// folders A and B as submenus (ids 2 and 3; a file directly in the folder is not offered) and
// takes B's; the absent output's remove mark takes its row away. Done stores both, Cancel
// leaves the stored state as it was.
TEST_F (ScriptedMidiDevicesTest, ClickedDefinitionsAndRemovalsAreStoredOnDoneOnly)
{
    const auto maps = GetMidiDeviceMapsFolder();
    for (const char* f : { "A/Piano.xml", "B/Strings.xml", "Loose.xml" })
        ASSERT_TRUE (maps.getChildFile (f).create().wasOk());
    const juce::String before = StoredOutputs();
    ASSERT_TRUE (before.contains ("Gone Synth|Strings")) << before;
    // Cancel goes first: it is compared with the state stored before the loop, which the Done
    // round then replaces.
    for (const bool done : { false, true })
    {
        SCOPED_TRACE (done ? "Done" : "Cancel");
        juce::String menu;
        CScopedModalScript script ([&] (const TModalRequest& r)
        {
            TModalAnswer a;
            if (auto* dlg = dynamic_cast<CMIDISettingsDlg*> (r.component))
            {
                dlg->m_frame.setVisible (true);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
                EXPECT_EQ (dlg->m_outputList.m_texts, juce::StringArray ({ "GM Player 1", "GM Player 2", "Synth A", "Synth B", "Gone Synth" }));
                // The clicks below address rows by number, so with another row count the lambda
                // gives its default answer instead of clicking rows that may not exist.
                if (dlg->m_outputList.m_texts.size() != 5)
                    return a;
                // Gives a point in the list's own coordinates, x pixels into row n and halfway
                // down it, which is the form ClickOn expects.
                const auto row = [] (CDevicesPane& list, int n, int x) {
                    return list.getRowPosition (n, true).getTopLeft() + juce::Point<int> (x, list.getRowHeight() / 2);
                };
                // The click runs through the window and opens the menu; this same script answers
                // it with id 3, the definition in folder B.
                ClickOn (*dlg, dlg->m_instrumentList, row (dlg->m_instrumentList, 2, 20));
                EXPECT_EQ (dlg->m_instrumentList.m_texts[2], "Strings");
                ClickOn (*dlg, dlg->m_outputList, row (dlg->m_outputList, 4, dlg->m_outputList.getWidth() - 5));
                EXPECT_EQ (dlg->m_outputList.m_texts.size(), 4);
                EXPECT_EQ (dlg->m_instrumentList.m_texts.size(), 4);
                EXPECT_EQ (dlg->m_playPane.m_count, 4);
                auto& button = done ? dlg->m_doneBtn : dlg->m_cancelBtn;
                ClickOn (*dlg, button, button.getLocalBounds().getCentre());
                dlg->m_frame.setVisible (false);
                // The result comes from what the clicked button left in the dialog, not from a
                // fixed number, so the Done and Cancel buttons are tested too.
                a.result = dlg->m_endResult;
            }
            else if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
            {
                menu = DescribeMenu (*r.menu);
                a.result = 3;
            }
            return a;
        });
        CMIDISettingsDlg dlg;
        EXPECT_EQ (RunMIDISettingsDlg (dlg), done);
        EXPECT_EQ (menu, "None=1, A [Piano=2], B [Strings=3]");
        if (done)
            EXPECT_EQ (StoredOutputs(), "GM Player 1|General MIDI, GM Player 2|General MIDI, Synth A|Strings, Synth B|");
        else
            EXPECT_EQ (StoredOutputs(), before);
    }
}
