/*
 * Starts the audio engine against a settings file that the tests write, damage or delete, then
 * checks what was loaded and what was stored. A typical test puts its state in place, calls Open
 * to start the engine, looks at the engine and the global MIDI device lists, and reads the file
 * back with Stored. Some tests call Open a second time, to show that a saved value survives a
 * restart. Dialogs do not wait for a user: a script gets the request and returns the answer, so it
 * has to be in place before the call that shows the dialog. The later tests cover the plug-in
 * folders, the known plug-in list, scanning and the plug-in manager.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>
#include <juce_audio_utils/juce_audio_utils.h>
#include "TestPaths.h"
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "audio/CGMCore.h"
#include "audio/CGMProcessor.h"
#include "audio/InternalPluginFormat.h"
#include "dialogs/CScanDialog.h"
#include "platform/CModalSeam.h"

#include "DevicesFixture.h"

// With no settings stored, start-up runs the audio settings dialog once and leaves both the audio
// and the MIDI state in the file, so that the next start has something to read.
TEST_F (DevicesTest, FirstStartShowsTheAudioSettingsAndWritesBothStates)
{
    Open();
    EXPECT_EQ (AudioSettingsRuns(), 1);
    ASSERT_TRUE (SettingsFile().existsAsFile());
    const auto audio = Stored ("audioDeviceState");
    ASSERT_NE (audio, nullptr);
    EXPECT_TRUE (audio->hasTagName ("DEVICESETUP"));
    const auto midi = Stored ("midiDeviceState");
    ASSERT_NE (midi, nullptr);
    ASSERT_NE (midi->getChildByName ("Inputs"), nullptr);
    const auto* outputs = midi->getChildByName ("Outputs");
    ASSERT_NE (outputs, nullptr);
    const auto* first = outputs->getChildByName ("Device");
    ASSERT_NE (first, nullptr);
    // The name identifies the device, while userName is the label shown for it. The boolean passed
    // to GetMidiOutputName picks between them: true gives the label, false the device name.
    EXPECT_EQ (first->getStringAttribute ("name"), "GM Player 1");
    EXPECT_EQ (first->getStringAttribute ("userName"), "General MIDI");
    EXPECT_EQ (first->getIntAttribute ("enabled"), 1);

    EXPECT_EQ (engine->GetMidiOutputName (0, true), "General MIDI");
    EXPECT_EQ (engine->GetMidiOutputName (1, false), "GM Player 2");
    // An index one past the end and a negative index both give an empty string, so callers may
    // pass an unchecked index.
    EXPECT_EQ (engine->GetMidiOutputName (engine->CountMidiOutputs(), false), "");
    EXPECT_EQ (engine->GetMidiOutputName (-1, true), "");
    ASSERT_GE (gMidiOutputList.size(), 2u);
    EXPECT_EQ (gMidiOutputList[1].userName, "General MIDI");
    // Holds on machines with and without a sound card: the rate is checked just where no device
    // could be opened.
    if (engine->GetDeviceManager().getCurrentAudioDevice() == nullptr)
    {
        EXPECT_EQ (engine->GetSampleRate(), 0.0f); // no sound card: no clock
    }

    // The second start reads the file: no dialog.
    CScopedModalScript again ([] (const TModalRequest&) { return TModalAnswer {}; });
    Open();
    EXPECT_EQ (AudioSettingsRuns(), 0);
}

// Merges three kinds of output: GM Player 1 is in the file and present, GM Player 2 is present but
// not in the file, and Gone Synth is in the file but not present. The first takes its stored
// label, the second the default one, and the third stays in the list, switched off.
TEST_F (DevicesTest, StoredNamesWinAndVanishedDevicesAreKeptDisabled)
{
    WriteState ("<midiDeviceState><Inputs><Device enabled=\"1\" name=\"Gone Keyboard\" userName=\"\"/></Inputs>"
                "<Outputs><Device enabled=\"1\" name=\"GM Player 1\" userName=\"Piano Rack\"/>"
                "<Device enabled=\"1\" name=\"Gone Synth\" userName=\"Strings\"/></Outputs></midiDeviceState>");
    Open();
    EXPECT_EQ (AudioSettingsRuns(), 0);
    EXPECT_EQ (engine->GetMidiOutputName (0, true), "Piano Rack");
    EXPECT_EQ (engine->GetMidiOutputName (1, true), "General MIDI");
    const auto* gone = Find (gMidiOutputList, "Gone Synth");
    ASSERT_NE (gone, nullptr);
    // The file says enabled="1", but a device that is not there is loaded as disabled. Its label
    // is kept for the day it returns.
    EXPECT_EQ (gone->present, 0);
    EXPECT_EQ (gone->enabled, 0);
    EXPECT_EQ (gone->userName, "Strings");
    EXPECT_FALSE (engine->GetOutputNames().contains ("Gone Synth")); // it has no device id
    const auto* keyboard = Find (gMidiInputList, "Gone Keyboard");
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->present, 0);
    EXPECT_EQ (keyboard->enabled, 0);

    // What the settings dialog stores is what the next start loads.
    TMidiDeviceList inputs, outputs;
    // The lists are loaded, edited and saved as copies. Index 1 is GM Player 2, which got its
    // default label above.
    engine->LoadMidiDeviceState (inputs, outputs);
    outputs[1].userName = "Drums";
    outputs[1].enabled = 0;
    engine->SaveMidiDeviceState (inputs, outputs);
    // Saving also updates the global list at once, without a restart. The Open that follows checks
    // the stored side of the same change.
    EXPECT_EQ (gMidiOutputList[1].userName, "Drums");
    Open();
    EXPECT_EQ (engine->GetMidiOutputName (1, true), "Drums");
    EXPECT_EQ (gMidiOutputList[1].enabled, 0);
    EXPECT_EQ (gMidiOutputList[1].present, 1);
    // The vanished device has now been through a load, a save and another load, so saving must
    // write absent devices too.
    ASSERT_NE (Find (gMidiOutputList, "Gone Synth"), nullptr);
    EXPECT_EQ (Find (gMidiOutputList, "Gone Synth")->userName, "Strings");
}

// Whatever the bytes in the settings file, start-up must finish, act as if there were no settings,
// and leave a readable file behind.
TEST_F (DevicesTest, ADamagedFileIsAFirstRun)
{
    const auto findings = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings");
    juce::MemoryBlock random (4096);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random r (7);
    r.fillBitsRandomly (random.getData(), random.getSize());
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    for (const char* f : { "null-attribute-name.settings", "binary-in-quoted-value-hang.settings", "prefs-utf8-tail.settings" })
    {
        juce::MemoryBlock b;
        ASSERT_TRUE (findings.getChildFile (f).loadFileAsData (b));
        cases.push_back ({ f, b });
    }
    // The text stops in the middle of an attribute name, as a write cut short would leave it.
    const juce::String truncated = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"midiDeviceState\" val";
    cases.push_back ({ "truncated", juce::MemoryBlock (truncated.toRawUTF8(), truncated.getNumBytesAsUTF8()) });
    cases.push_back ({ "random bytes", random });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first case runs before this test has called Open, so the folder is made here and not
        // taken for granted.
        ASSERT_TRUE (SettingsFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (SettingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // Start-up shows the audio settings in these cases, so the script must exist before Open.
        // Each pass expects a count of 1, so the runs must not add up over the cases.
        CScopedModalScript script ([] (const TModalRequest&) { return TModalAnswer {}; });
        Open();
        EXPECT_EQ (AudioSettingsRuns(), 1);
        // The file must open again after the start, which shows that the damaged content was
        // replaced and not left in place.
        EXPECT_NE (OpenSettingsFile (SettingsFile(), SettingsFileOptions()), nullptr);
        EXPECT_NE (Stored ("midiDeviceState"), nullptr);
        EXPECT_EQ (engine->GetMidiOutputName (0, true), "General MIDI");
    }
}

// Without stored paths the engine has two folders per format, with the one under the home folder
// ahead of the system one. The order matters because the paths are compared by index.
TEST_F (DevicesTest, PluginPathsDefaultToTheUsersFolderFirst)
{
    Open();
    const auto& v3 = engine->GetVst3Paths();
    ASSERT_EQ (v3.getNumPaths(), 2);
    EXPECT_EQ (v3[0], m_home.getChildFile (".vst3"));
    EXPECT_EQ (v3[1], juce::File ("/usr/lib/vst3"));
    const auto& v2 = engine->GetVstPaths();
    ASSERT_EQ (v2.getNumPaths(), 2);
    EXPECT_EQ (v2[0], m_home.getChildFile (".config/Audio/Plug-Ins/VST"));

    // Once a path is stored it replaces the defaults: one folder is expected, not the stored one
    // added to the two.
    WriteState ("<midiDeviceState/>");
    Open();
    ASSERT_EQ (engine->GetVst3Paths().getNumPaths(), 1);
    EXPECT_EQ (engine->GetVst3Paths()[0], juce::File ("/opt/own-vst3"));
}

TEST_F (DevicesTest, AudioSettingsRunTheDeviceSelectorAndStoreTheState)
{
    Open();
    // Compared with null after the run and not used otherwise. Whatever is read from the component
    // is collected inside the script, while the dialog is up.
    juce::Component* shown = nullptr;
    bool selector = false;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> buttons;
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        shown = r.component;
        // A request can come without a component, so this is tested before the children are
        // walked.
        if (r.component == nullptr)
            return TModalAnswer {};
        for (auto* c : r.component->getChildren())
            selector = selector || dynamic_cast<juce::AudioDeviceSelectorComponent*> (c) != nullptr;
        // every button shown, in the dialog's coordinates
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent) {
            for (auto* c : parent.getChildren())
            {
                // Skips the whole subtree as well: children of a hidden component are not on
                // screen and could not overlap anything.
                if (! c->isVisible())
                    continue;
                // Bounds are relative to the parent, so they are converted before buttons from
                // different parents are compared. A button at (10, 5) in a panel at (100, 40) is
                // stored at (110, 45).
                if (auto* b = dynamic_cast<juce::Button*> (c))
                    buttons.push_back ({ b->getButtonText(), r.component->getLocalArea (&parent, b->getBounds()) });
                collect (*c);
            }
        };
        collect (*r.component);
        const auto picture = r.component->createComponentSnapshot (r.component->getLocalBounds());
        juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio-settings.png");
        // A FileOutputStream appends to an existing file, so an old picture has to go first.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (picture, stream);
        return TModalAnswer {};
    });
    // Open has already written the file. Deleting it makes the final check prove that
    // ShowAudioSettings itself stores the state.
    SettingsFile().deleteFile();
    engine->ShowAudioSettings();
    EXPECT_NE (shown, nullptr);
    EXPECT_TRUE (selector);
    EXPECT_TRUE (std::any_of (buttons.begin(), buttons.end(), [] (const auto& b) { return b.first == "Done"; }));
    // Starting j at i + 1 compares each pair once and never a button with itself.
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE (buttons[i].second.intersects (buttons[j].second))
                << buttons[i].first << " overlaps " << buttons[j].first;
    EXPECT_NE (Stored ("audioDeviceState"), nullptr);
}

TEST_F (DevicesTest, TheInternalFormatMakesTheGMPlayerByItsExactName)
{
    // Made without Open: the formats are expected to be registered once the engine is constructed.
    engine = std::make_unique<CAudioEngine>();
    for (const char* category : { "Synth", "Effect", "" })
    {
        SCOPED_TRACE (category);
        auto d = CGMProcessor::Describe();
        // The category must not take part in the match, so a description with another category, or
        // an empty one, still makes the player.
        d.category = category;
        juce::String error;
        auto instance = engine->GetFormatManager().createPluginInstance (d, 44100.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getName(), "GM Player");
    }
    auto d = CGMProcessor::Describe();
    // Differs from the real name in case alone. The match is case-sensitive, and a failed lookup
    // must return null and fill in the error text.
    d.name = "gm player";
    juce::String error;
    EXPECT_EQ (engine->GetFormatManager().createPluginInstance (d, 44100.0, 512, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

// Start-up lists the GM Player among the internal types without making one: making one reads
// the whole bank.
TEST_F (DevicesTest, StartUpDescribesTheGMPlayerWithoutReadingTheBank)
{
    // Without the bank file an unchanged read count would prove nothing, so its presence is
    // required first.
    ASSERT_TRUE (CGMCore::GetBankFile().existsAsFile()) << CGMCore::GetBankFile().getFullPathName();
    // The count is shared by the whole process and may already be above zero, so the test compares
    // it with this starting value.
    const int reads = CGMCore::CountBankReads();
    Open();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : engine->GetFormatManager().getFormats())
        if (format->getName() == "Internal")
            for (const auto& d : static_cast<InternalPluginFormat*> (format)->GetDescriptions())
                found.add (new juce::PluginDescription (d));
    ASSERT_TRUE (std::any_of (found.begin(), found.end(), [] (auto* d) { return d->name == "GM Player"; }));
    EXPECT_EQ (CGMCore::CountBankReads(), reads);
    // the count does see a player being made
    CGMProcessor player (0);
    ASSERT_NE (player.GetCore(), nullptr);
    EXPECT_EQ (CGMCore::CountBankReads(), reads + 1);
}

namespace
{
// Builds a description without a real plug-in file. The unique id comes from the file path, so
// entries with the same name and maker but different files remain separate entries in the list.
juce::PluginDescription Plugin (const juce::String& name, const juce::String& maker, const juce::String& file)
{
    juce::PluginDescription d;
    d.name = d.descriptiveName = name;
    d.manufacturerName = maker;
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = file;
    d.uniqueId = file.hashCode();
    d.isInstrument = true;
    return d;
}

// "name file, ..." in list order.
juce::String Names (const juce::KnownPluginList& list)
{
    juce::StringArray out;
    for (const auto& t : list.getTypes())
        out.add (t.name + " " + t.fileOrIdentifier);
    return out.joinIntoString (", ");
}
} // namespace

// Acme sorts before Zeta, so Zither comes before Alto although its name sorts last. The blacklist
// has to survive the round trip along with the types.
TEST_F (DevicesTest, TheKnownPluginsAreStoredAndReadBackByMaker)
{
    Open();
    auto& list = engine->GetKnownPlugins();
    list.addType (Plugin ("Zither", "Acme", "/p/z.vst3"));
    list.addType (Plugin ("Alto", "Zeta", "/p/a.vst3"));
    list.addToBlacklist ("/p/crashing.vst3");
    engine->SaveKnownPluginList();
    const auto stored = Stored ("pluginList");
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("KNOWNPLUGINS"));

    Open();
    EXPECT_EQ (Names (engine->GetKnownPlugins()), "Zither /p/z.vst3, Alto /p/a.vst3");
    EXPECT_TRUE (engine->GetKnownPlugins().getBlacklistedFiles().contains ("/p/crashing.vst3"));
}

TEST_F (DevicesTest, ScansFindNothingInEmptyFoldersAndDropRepeatedEntries)
{
    const auto folder = m_home.getChildFile ("vst3");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    WriteState ("<midiDeviceState/>");
    {
        // Replaces the stored VST3 path with the empty folder. The inner block closes the file
        // object before Open reads the settings.
        juce::PropertiesFile file (SettingsFile(), SettingsFileOptions());
        file.setValue ("pluginPathsV3", folder.getFullPathName());
        ASSERT_TRUE (file.save());
    }
    Open();
    auto& list = engine->GetKnownPlugins();
    // entries alike by name, format and maker leave one after a scan, three as two
    for (const char* f : { "/p/1.vst3", "/p/2.vst3", "/p/3.vst3" })
        list.addType (Plugin ("Same", "Acme", f));
    for (const char* f : { "/p/4.vst3", "/p/5.vst3" })
        list.addType (Plugin ("Pair", "Beta", f));
    // Installed after Open and before the scan, so that the log checked below speaks for the scan.
    CModalSeam::SetScript ([] (const TModalRequest&) { return TModalAnswer {}; });
    EXPECT_TRUE (engine->ScanPlugins (nullptr, 2).isEmpty());
    EXPECT_TRUE (CModalSeam::GetLog().empty()) << "no failed file, no message";
    // which of the alike entries stays is the sort's choice
    juce::StringArray names;
    for (const auto& t : list.getTypes())
        names.add (t.name);
    // Five entries become two. The order is by name: by maker, Same from Acme would come before
    // Pair from Beta.
    EXPECT_EQ (names.joinIntoString (","), "Pair,Same");
    // The scan stores the shortened list itself; the test makes no call to save it.
    const auto stored = Stored ("pluginList");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 2);

    // a format this build does not host scans nothing
    EXPECT_TRUE (engine->ScanPlugins (nullptr, 0).isEmpty());
    EXPECT_EQ (list.getNumTypes(), 2);
}

// Both files fail to be plug-ins, yet they end differently: Broken.vst3 is tried and reported,
// while Crashed.vst3, named in the crash record, is blacklisted and left out of the report.
TEST_F (DevicesTest, AFileThatFailsIsReportedAndACrashedOneBlackListed)
{
    const auto folder = m_home.getChildFile ("vst3");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Broken.vst3").replaceWithText ("not a plug-in"));
    ASSERT_TRUE (folder.getChildFile ("Crashed.vst3").replaceWithText ("not a plug-in either"));
    WriteState ("<midiDeviceState/>");
    {
        juce::PropertiesFile file (SettingsFile(), SettingsFileOptions());
        file.setValue ("pluginPathsV3", folder.getFullPathName());
        ASSERT_TRUE (file.save());
    }
    Open();
    // the last scan died on Crashed.vst3
    const juce::String crashed = folder.getChildFile ("Crashed.vst3").getFullPathName();
    // Stands in for a scan that never finished: the record holds the full path of the file that
    // was being loaded. It has to be written before the scan starts.
    ASSERT_TRUE (engine->GetCrashRecordFile().replaceWithText (crashed));
    std::vector<TModalRequest> shown;
    CModalSeam::SetScript ([&] (const TModalRequest& r) {
        shown.push_back (r);
        return TModalAnswer {};
    });
    // Failed files are returned by file name without the folder, and the message lists them the
    // same way.
    EXPECT_EQ (engine->ScanPlugins (nullptr, 2), juce::StringArray ({ "Broken.vst3" }));
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Scan complete");
    EXPECT_EQ (shown[0].message, "Note: The following files appeared to be plugin files, but failed to load correctly:\n\nBroken.vst3");
    EXPECT_TRUE (engine->GetKnownPlugins().getBlacklistedFiles().contains (crashed));
    EXPECT_EQ (engine->GetKnownPlugins().getNumTypes(), 0);
}

// The types are added as Beta, Alpha, Gamma, an order that matches neither sort, so both the sort
// by name and the one by maker have to be done to pass.
TEST_F (DevicesTest, ThePluginManagerShowsTheListAndKeepsItsPaths)
{
    WriteState ("<midiDeviceState/>");
    Open();
    auto& list = engine->GetKnownPlugins();
    list.addType (Plugin ("Beta", "Zeta", "/p/b.vst3"));
    list.addType (Plugin ("Alpha", "Zeta", "/p/a.vst3"));
    list.addType (Plugin ("Gamma", "Acme", "/p/g.vst3"));
    juce::String whileShown;
    bool listShown = false;
    CModalSeam::SetScript ([&] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CScanDialog*> (r.component))
        {
            // While the dialog is up the global points to it, and its table has a row for each of
            // the three types. Both are stored in a flag because the dialog is gone when the test
            // checks them.
            listShown = gScanDialog == dlg && dlg->m_pluginTable.m_numRows == 3;
            whileShown = Names (list);
            // the dialog edits the engine's folders; Done keeps what its editor holds
            EXPECT_EQ (dlg->m_pathPanes[2].m_path.getPath().toString(), "/opt/own-vst3");
            dlg->m_pathPanes[2].m_path.setPath (juce::FileSearchPath ("/opt/edited"));
            // Calls the button handler directly, since the script runs in place of the user.
            dlg->buttonClicked (&dlg->m_doneBtn);
        }
        return TModalAnswer { 1, {} };
    });
    engine->ShowPluginManager();
    ASSERT_EQ (CModalSeam::GetLog().size(), 1u);
    EXPECT_EQ (CModalSeam::GetLog()[0].title, "Plugin Manager");
    EXPECT_TRUE (listShown);
    EXPECT_EQ (gScanDialog, nullptr);
    EXPECT_EQ (whileShown, "Alpha /p/a.vst3, Beta /p/b.vst3, Gamma /p/g.vst3") << "by name while shown";
    // Gamma is from Acme and comes first. Alpha and Beta share the maker Zeta, so their names
    // decide between them.
    EXPECT_EQ (Names (list), "Gamma /p/g.vst3, Alpha /p/a.vst3, Beta /p/b.vst3") << "by maker after";
    const auto stored = Stored ("pluginList");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 3);
    ASSERT_EQ (engine->GetVst3Paths().getNumPaths(), 1);
    EXPECT_EQ (engine->GetVst3Paths()[0], juce::File ("/opt/edited"));
    // A fresh start shows that the edited path reached the settings file and not just the running
    // engine.
    Open();
    EXPECT_EQ (engine->GetVst3Paths()[0], juce::File ("/opt/edited")) << "stored";
}
