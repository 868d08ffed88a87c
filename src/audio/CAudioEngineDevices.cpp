// The engine's settings file, audio device, MIDI devices and their lists.
#include <juce_audio_utils/juce_audio_utils.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/PrefsFile.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/CMidiInputCallback.h"
#include "libraries/CSoundMaps.h"
#include "audio/MidiDeviceSeam.h"
#include "dialogs/CAudioSetupDlg.h"
#include "dialogs/CMIDISettingsDlg.h"
#include "platform/CModalSeam.h"

namespace
{
constexpr int kMaxChannels = 256;

// The records of one "Inputs" or "Outputs" element; attributes that are missing read as
// false or empty.
TMidiDeviceList ReadDevices (const juce::XmlElement* list)
{
    // A null list gives an empty result, so callers can pass getChildByName straight in. The
    // second field, present, is read as 0 because a stored record says nothing about what is
    // plugged in now; MergeStored settles it.
    TMidiDeviceList out;
    if (list == nullptr)
        return out;
    for (const auto* d : list->getChildWithTagNameIterator ("Device"))
        out.push_back ({ (uint8_t) (d->getBoolAttribute ("enabled", false) ? 1 : 0), 0,
                         d->getStringAttribute ("name"), d->getStringAttribute ("userName") });
    return out;
}

// The caller owns the returned element; SaveMidiDeviceState hands it to addChildElement, which
// takes it over.
juce::XmlElement* WriteDevices (const TMidiDeviceList& list, const char* tag)
{
    auto* e = new juce::XmlElement (tag);
    for (const auto& d : list)
        WriteMidiDevice (d, *e->createNewChildElement ("Device"));
    return e;
}

// Stored records replace present ones of the same name; those not present are kept, unused.
void MergeStored (TMidiDeviceList& present, const TMidiDeviceList& stored)
{
    // Each record is copied because its flags are changed before it goes into the list. Example:
    // present A and B with stored B (disabled) and C (enabled) gives A unchanged, B disabled with
    // its stored user name, and C at the end with enabled and present both 0.
    for (auto s : stored)
    {
        auto it = std::find_if (present.begin(), present.end(), [&] (const TMidiDevice& d) { return d.name == s.name; });
        if (it != present.end())
        {
            s.present = 1;
            *it = s;
        }
        else
        {
            s.enabled = 0;
            s.present = 0;
            // Appending leaves the present entries at their indices. GetMidiOutputName needs this,
            // since it uses one id for both m_outputNames and gMidiOutputList.
            present.push_back (s);
        }
    }
}

// Turns a position in the current input list into the identifier that the device manager expects;
// an index outside the list gives an empty string, which EnableMidiInputAt ignores.
juce::String InputIdentifier (int index)
{
    const auto inputs = GetMidiInputDevices();
    return index >= 0 && index < inputs.size() ? inputs[index].identifier : juce::String();
}
} // namespace

void CAudioEngine::OpenDevices()
{
    m_devicesOpened = true;
    // Comes before everything that reads m_settings: the plug-in paths and each GetStoredXml call
    // below.
    OpenSettingsFile();
    ReadPluginPaths();

    // Null when nothing usable is stored; initialise then opens the default device, as it also
    // does when the stored one fails to open.
    auto state = GetStoredXml ("audioDeviceState");
    // No sound card: no device, rate 0 and no callback; everything else works.
    m_deviceManager.initialise (kMaxChannels, kMaxChannels, state.get(), true, {}, nullptr);
    if (! m_settingsRead)
    {
        ShowAudioSettings();
        for (const auto& info : GetMidiInputDevices())
            m_deviceManager.setMidiInputDeviceEnabled (info.identifier, true);
    }

    auto* device = m_deviceManager.getCurrentAudioDevice();
    SetSampleRate (device != nullptr ? (float) device->getCurrentSampleRate() : 0.0f);

    if (auto plugins = GetStoredXml ("pluginList"))
        m_knownPlugins.recreateFromXml (*plugins);
    m_knownPlugins.sort (juce::KnownPluginList::sortByManufacturer, true);

    // The player gets its processor before it is attached to the device, so the first callback
    // already has a graph to render, the empty one if no score graph is selected.
    m_player.setProcessor (m_curGraph != nullptr ? (juce::AudioProcessor*) m_curGraph : m_emptyGraph.get());
    m_deviceManager.addAudioCallback (&m_player);
    // The empty identifier registers the callback for every enabled MIDI input, including those
    // enabled later.
    m_deviceManager.addMidiInputDeviceCallback ({}, &gMidiInputCallback);

    // outputs stored disabled are not opened: their records are read before the outputs open
    gMidiOutputList = { { 1, 1, "GM Player 1", "General MIDI" }, { 1, 1, "GM Player 2", "General MIDI" } };
    // This list is provisional and can name the GM Players twice, as the stored outputs include
    // them. LoadMidiDeviceState clears and rebuilds it once the outputs are open.
    if (auto stored = GetStoredXml ("midiDeviceState"))
        for (const auto& d : ReadDevices (stored->getChildByName ("Outputs")))
            gMidiOutputList.push_back (d);
    OpenMidiOutputs();
    // Has to follow OpenMidiOutputs, because the output records are built from m_outputNames.
    LoadMidiDeviceState (gMidiInputList, gMidiOutputList);
    // SaveMidiDeviceState ends by loading the instrument definitions itself, so the other branch
    // does just that part. Copies are passed because it assigns to the same two globals.
    if (! m_settingsRead)
        SaveMidiDeviceState (TMidiDeviceList (gMidiInputList), TMidiDeviceList (gMidiOutputList));
    else
        gSoundMaps.LoadInstrumentDefinitions();
    // Sent last, since the message goes to outputs that must already be open.
    if (gPrefs.m_bLocalOff != 0)
        SendLocalControl (false);
}

void CAudioEngine::OpenSettingsFile()
{
    const auto options = SettingsFileOptions();
    const auto file = options.getDefaultFile().getSiblingFile ("Audio.settings");
    // The :: selects the free function; without it the member of the same name would be found.
    m_settings = ::OpenSettingsFile (file, options);
    // There are two ways to a first run: the file does not exist although settings were opened, or
    // opening gave null. In the second case the flag stays false even after the file is replaced
    // below.
    m_settingsRead = m_settings != nullptr && file.existsAsFile();
    // A damaged file is a first run, written anew.
    if (m_settings == nullptr && file.deleteFile())
        m_settings = ::OpenSettingsFile (file, options);
}

void CAudioEngine::ReadPluginPaths()
{
    // A key that is not stored reads as an empty string and so yields no paths, which brings in
    // the default folders below.
    m_vstPaths = juce::FileSearchPath (m_settings != nullptr ? m_settings->getValue ("pluginPaths") : juce::String());
    m_vst3Paths = juce::FileSearchPath (m_settings != nullptr ? m_settings->getValue ("pluginPathsV3") : juce::String());
    // User folders first, then the machine's.
    if (m_vstPaths.getNumPaths() == 0)
    {
        m_vstPaths.add (GetAppDataFolder().getChildFile ("Audio/Plug-Ins/VST"));
        m_vstPaths.add (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Audio/Plug-Ins/VST"));
    }
    if (m_vst3Paths.getNumPaths() == 0)
    {
        m_vst3Paths.add (GetHomeFolder().getChildFile (".vst3"));
        m_vst3Paths.add (juce::File ("/usr/lib/vst3"));
    }
}

std::unique_ptr<juce::XmlElement> CAudioEngine::GetStoredXml (const juce::String& key) const
{
    // Without a settings file every key reads as absent, so callers need just one null check.
    return m_settings != nullptr ? ParseSettingsXml (m_settings->getValue (key)) : nullptr;
}

void CAudioEngine::ShowAudioSettings()
{
    // Declared before the dialog, so it is destroyed after the dialog that holds it as a child.
    juce::AudioDeviceSelectorComponent selector (m_deviceManager, 0, 0, 0, kMaxChannels, false, false, false, false);
    CAudioSetupDlg dlg;
    dlg.SetDialogSize (500, 360);
    dlg.CreateControls();
    dlg.HideCancelButton();
    // the selector keeps left of the Done button: its own buttons sit at its right edge
    dlg.AddChildInRect (&selector, { 0, 0, dlg.m_doneBtn.getX() - 10, 360 });
    dlg.RunModal (TRANS ("Audio Settings"));
    if (m_settings != nullptr)
    {
        // Without a device the framework has no state yet: an empty set-up picks the default.
        auto state = m_deviceManager.createStateXml();
        if (state == nullptr)
            state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        m_settings->setValue ("audioDeviceState", state.get());
        m_settings->save();
    }
    if (m_curGraph != nullptr)
        m_curGraph->removeIllegalConnections();
    auto* device = m_deviceManager.getCurrentAudioDevice();
    SetSampleRate (device != nullptr ? (float) device->getCurrentSampleRate() : 0.0f);
    // a device chosen during playback is the clock from now on
    if (device != nullptr)
        StopDeviceFreeClock();
}

void CAudioEngine::StartDeviceFreeClock()
{
    // HasNoAudioOutput is false until OpenDevices has run, so an engine used just for offline
    // rendering never starts this clock.
    if (HasNoAudioOutput() && gFlags[kFlagExporting] == 0)
        m_deviceFreeClock.Start();
}

void CAudioEngine::ShowMidiSettings()
{
    CMIDISettingsDlg dlg;
    RunMIDISettingsDlg (dlg);
}

juce::String CAudioEngine::GetMidiOutputName (int id, bool userName) const
{
    // The name list sets the valid range, though gMidiOutputList can be longer through stored
    // devices that are absent. With 3 names and 4 records, id 3 gives an empty string.
    if (id < 0 || id >= m_outputNames.size())
        return {};
    if (! userName)
        return m_outputNames[id];
    return id < (int) gMidiOutputList.size() ? gMidiOutputList[(size_t) id].userName : juce::String();
}

void CAudioEngine::EnableMidiInputAt (int index, bool on)
{
    const auto id = InputIdentifier (index);
    if (id.isNotEmpty())
        m_deviceManager.setMidiInputDeviceEnabled (id, on);
}

void CAudioEngine::EnableMidiInput (const juce::String& name, bool on)
{
    // The loop does not stop at the first match: names need not be unique, so all inputs sharing
    // the name are switched together.
    for (const auto& info : GetMidiInputDevices())
        if (info.name == name)
            m_deviceManager.setMidiInputDeviceEnabled (info.identifier, on);
}

void CAudioEngine::LoadMidiDeviceState (TMidiDeviceList& inputs, TMidiDeviceList& outputs)
{
    inputs.clear();
    // Devices start out enabled, so one without a stored record is switched on when first seen.
    for (const auto& info : GetMidiInputDevices())
        inputs.push_back ({ 1, 1, info.name, {} });
    outputs.clear();
    // Indices 0 and 1 are the GM Players, which get a fixed user name; the system outputs start
    // without one.
    for (int i = 0; i < m_outputNames.size(); ++i)
        outputs.push_back ({ 1, 1, m_outputNames[i], i < 2 ? juce::String ("General MIDI") : juce::String() });
    if (auto state = GetStoredXml ("midiDeviceState"))
    {
        MergeStored (inputs, ReadDevices (state->getChildByName ("Inputs")));
        MergeStored (outputs, ReadDevices (state->getChildByName ("Outputs")));
    }
    // This pass just switches inputs on. Switching off a disabled one is left to
    // SaveMidiDeviceState.
    for (const auto& d : inputs)
        if (d.present != 0 && d.enabled != 0)
            EnableMidiInput (d.name, true);
}

void CAudioEngine::SaveMidiDeviceState (const TMidiDeviceList& inputs, const TMidiDeviceList& outputs)
{
    // The globals are replaced first, so the definitions loaded at the end see the new devices.
    gMidiInputList = inputs;
    gMidiOutputList = outputs;
    juce::XmlElement state ("midiDeviceState");
    state.addChildElement (WriteDevices (inputs, "Inputs"));
    state.addChildElement (WriteDevices (outputs, "Outputs"));
    // Absent devices are passed over here but were still written above, so their names and user
    // names survive until they return.
    for (const auto& d : inputs)
        if (d.present != 0)
            EnableMidiInput (d.name, d.enabled != 0);
    // Without a settings file the new lists still apply, but last no longer than this session.
    if (m_settings != nullptr)
    {
        m_settings->setValue ("midiDeviceState", &state);
        m_settings->save();
    }
    // which definition documents apply depends on the devices present
    gSoundMaps.LoadInstrumentDefinitions();
}
