#include "audio/CDevices.h"
#include <optional>
#include "audio/CAudioEngine.h"
#include "audio/CSoundMaps.h"
#include "audio/TBus.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CTrack.h"

CDevices gDevices;

namespace
{
constexpr int kNoBank = -256;

juce::String PluginName (const juce::PluginDescription& d, bool descriptive)
{
    auto name = descriptive ? d.descriptiveName : d.name;
    if (d.pluginFormatName == "VST3")
        name << " (VST3)";
    return name;
}

// The n-th known plug-in that is (instrument true) or is not an instrument.
std::optional<juce::PluginDescription> KnownAt (int n, bool instrument)
{
    return gAudioEngine != nullptr ? gAudioEngine->FindKnown (n, instrument) : std::nullopt;
}

// Entry i of the engine's output names (plain, or the user's name); the two GM Players are
// there even before an engine exists.
juce::String OutputName (int i, bool user)
{
    if (gAudioEngine != nullptr)
        return gAudioEngine->GetMidiOutputName (i, user);
    if (i == 0 || i == 1)
        return user ? juce::String() : "GM Player " + juce::String (i + 1);
    return {};
}

int CountOutputs() { return gAudioEngine != nullptr ? gAudioEngine->CountMidiOutputs() : 2; }

// Drops the last " <suffix>" (found ignoring case) and what follows; unchanged without a blank.
juce::String DropSuffix (const juce::String& name, const juce::String& suffix)
{
    const int at = name.lastIndexOfIgnoreCase (" " + suffix);
    return at >= 0 ? name.substring (0, at) : name;
}
} // namespace

void CDevices::Init() {}

juce::String CDevices::GetDeviceName (int id, bool display) const
{
    if (id < 0)
        return {};
    if (id < 2000)
    {
        if (id < 2 && display)
        {
            const auto user = OutputName (id, true);
            return user.isNotEmpty() ? user : juce::String ("General MIDI");
        }
        return OutputName (id, display);
    }
    if (gAudioEngine == nullptr)
        return {};
    if (id < 3000)
    {
        const auto d = KnownAt (id - 2000, true);
        return d ? PluginName (*d, display) : juce::String();
    }
    return gAudioEngine->GetPluginName (id - 3000, display);
}

int CDevices::FindDeviceId (const juce::String& name) const
{
    if (name.isEmpty())
        return -1;
    for (int id = 0; id < std::min (CountOutputs(), 2000); ++id)
        if (GetDeviceName (id, false) == name)
            return id;
    if (gAudioEngine == nullptr)
        return -1;
    for (int i = 0; i < std::min (gAudioEngine->CountInstrumentPlugins(), 1000); ++i)
        if (GetDeviceName (2000 + i, false) == name)
            return 2000 + i;
    return -1;
}

int CDevices::FindMidiOutput (const juce::String& name) const
{
    for (int i = 0; i < CountOutputs(); ++i)
    {
        const auto entry = OutputName (i, false);
        if (entry.startsWith ("Microsoft GS") && name.startsWith ("Microsoft GS"))
            return i;
        if (name == entry)
            return i;
        const auto user = OutputName (i, true);
        if (user.isNotEmpty() && name == user)
            return i;
    }
    return -1;
}

int CDevices::FindInstrumentPlugin (const juce::String& storedName) const
{
    if (gAudioEngine == nullptr)
        return -1;
    juce::String name = storedName;
    for (;;)
    {
        for (int i = 0; const auto d = KnownAt (i, true); ++i)
            if (name == PluginName (*d, true) || name == PluginName (*d, false))
                return i;
        juce::String shorter;
        if (name.endsWith ("8out"))
            shorter = DropSuffix (name, "8out");
        else if (name.endsWith ("16out"))
            shorter = DropSuffix (name, "16out");
        else if (name.endsWith ("32out"))
            shorter = DropSuffix (name, "32out");
        else if (name.endsWith ("64out"))
            shorter = DropSuffix (name, "64out");
        else if (name.startsWith ("Kontakt 5 x64") && name != "Kontakt 5")
            shorter = "Kontakt 5";
        else
            return -1;
        if (shorter == name)
            return -1;
        name = shorter;
    }
}

int CDevices::FindPluginNode (const juce::String& name) const
{
    for (int i = 0; const auto d = KnownAt (i, false); ++i)
        if (d->name == name)
            return i;
    return -1;
}

bool CDevices::ChooseDevice (juce::Component* at, int* id, int kind, bool withNone) const
{
    if (gAudioEngine == nullptr || id == nullptr)
        return false;
    const int chosen = gAudioEngine->ShowDevicePopup (at, *id, kind, withNone);
    if (chosen < 0)
        return false;
    *id = chosen;
    return true;
}

int CDevices::SetTrackDevice (CTrack* track, int id) const
{
    TBus* bus = track != nullptr ? track->GetEngineInstrument() : nullptr;
    if (bus == nullptr)
        return -1;
    track->SetDeviceId (id);
    if (id == 0 || id == 1)
        return gAudioEngine->GetGMPlayerNode (id);
    bus->AddSource (-1, 0, 1);
    bus->m_device = id;
    return id;
}

int CDevices::SetTrackOutput (CTrack* track, int id) const
{
    if (id < 2000)
        return SetTrackDevice (track, id);
    TBus* bus = track != nullptr ? track->GetEngineInstrument() : nullptr;
    if (bus == nullptr)
        return -1;
    bus->m_deviceRouted = 0;
    bus->RemoveSource (-1);
    if (id >= 3000)
    {
        // SetTrackToNode has made the node the bus's source already
        const int node = SetTrackToNode (track, id);
        track->SetNodeId (node);
        return node;
    }
    const int node = gAudioEngine->CreateInstrumentNode (id - 2000);
    if (node == -1)
        return -1;
    track->SetDeviceId (id);
    track->SetNodeId (node);
    bus->AddSource (node, 0, 1);
    bus->m_device = node;
    return node;
}

int CDevices::SetTrackToNode (CTrack* track, int id) const
{
    TBus* bus = track != nullptr ? track->GetEngineInstrument() : nullptr;
    if (bus == nullptr)
        return -1;
    if (id < 2000)
        return SetTrackDevice (track, id);
    track->SetDeviceId (id);
    if (id < 3000)
        return -1;
    bus->m_deviceRouted = 0;
    bus->AddSource (id - 3000, 0, 1);
    bus->m_device = id - 3000;
    return id - 3000;
}

juce::String CDevices::GetLibraryName (int id, int n) const { return gSoundMaps.GetLibraryName (id, n); }

int CDevices::ShowInstrumentMenu (int id, int lib, juce::PopupMenu& menu, int base) const
{
    // the libraries know no menu tree: every instrument sits at the top level
    int added = 0;
    TSoundMapEntry e {};
    for (int i = 0; gSoundMaps.GetInstrument (id, lib, i, &e, false); ++i, ++added)
        menu.addItem (base + i + 1, juce::String::fromUTF8 (e.name, (int) strnlen (e.name, sizeof e.name)));
    return added;
}

int CDevices::FindLibraryNamed (int id, const juce::String& name) const
{
    const int n = gSoundMaps.CountLibraries (id);
    for (int i = 0; i < n; ++i)
        if (gSoundMaps.GetLibraryName (id, i).equalsIgnoreCase (name))
            return i;
    return -1;
}

int CDevices::FindKontaktLibrary (int id) const { return FindLibraryNamed (id, "Kontakt Factory Library"); }

int CDevices::FindViennaLibrary (int id) const
{
    const int a = FindLibraryNamed (id, "Vienna Instruments");
    if (! GetDeviceName (id, false).contains ("Vienna Ensemble") && a != -1)
        return a;
    const int special = FindLibraryNamed (id, "Vienna Special Edition");
    return special != -1 ? special : a;
}

int CDevices::GetBankPatch (int id, int library, int n) const
{
    if (n < 0 || n >= 128)
        return kNoBank;
    int word = 0;
    juce::String name;
    return gSoundMaps.GetBank (id, library, n, word, name) ? word : kNoBank;
}

int CDevices::GetBankSelect (int id, int library, int n) const
{
    const int word = GetBankPatch (id, library, n);
    return word == kNoBank ? word : (int) ((uint32_t) word & 0xffffff00u);
}

bool CDevices::QueryPluginParts (int, int&, const juce::String&, const juce::String&) const { return false; }

bool CDevices::LoadSamplerPatches (int, const juce::String&, const juce::String&, const juce::String&, const juce::String&) const
{
    return false;
}

bool CDevices::FillBankMenu (int id, int library, int, int* bankWord, bool withNone) const
{
    if (bankWord == nullptr)
        return false;
    constexpr int kNoneItem = 1000; // bank entries are their index + 1
    const int current = *bankWord == -1 ? -1 : (int) ((uint32_t) *bankWord & 0xffffff00u);
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (withNone)
        menu.addItem (kNoneItem, TRANS ("None"), true, current == -1);
    int words[128] {};
    int count = 0;
    for (int j = 0; j < 128; ++j)
    {
        int word = 0;
        juce::String name;
        if (gSoundMaps.GetBank (id, library, j, word, name))
        {
            words[count] = (int) ((uint32_t) word & 0xffffff00u);
            menu.addItem (count + 1, name, true, words[count] == current);
            ++count;
        }
    }
    const int r = CModalSeam::PopupMenu (menu);
    if (r == kNoneItem)
        *bankWord = -1;
    else if (r >= 1 && r <= count)
        *bankWord = words[r - 1];
    else
        return false;
    return true;
}

bool CDevices::FillPatchMenu (int id, int library, int channel, int* patchWord, bool withNone) const
{
    if (patchWord == nullptr)
        return false;
    constexpr int kNoneItem = 1000; // menu ids are the program + 1
    const int current = *patchWord;
    const int bank = current == -1 ? 0 : (int) ((uint32_t) current & 0xffffff00u);
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (withNone)
    {
        menu.addItem (kNoneItem, TRANS ("None"), true, current == -1);
        menu.addSeparator();
    }
    const int named = gSoundMaps.CountPatches (id, library, channel, bank);
    for (int program = 0; program < (named > 0 ? named : 128); ++program)
    {
        juce::String name, number;
        if (named > 0 && gSoundMaps.GetPatchName (id, library, channel, bank, program, name, number))
        {
            if (name == "-")
            {
                menu.addSeparator();
                continue;
            }
            if (name == number)
                continue; // a drum kit number without a kit
            name = number + " - " + name;
        }
        else
            name = juce::String (program + 1);
        menu.addItem (program + 1, name, true, current != -1 && (current & 0xff) == program);
    }
    const int r = CModalSeam::PopupMenu (menu);
    if (r == kNoneItem)
        *patchWord = -1;
    else if (r >= 1 && r <= 128)
        *patchWord = bank | (r - 1);
    else
        return false;
    return true;
}
