/*
 * Maps device ids to names and back, and connects a track's bus to a MIDI output, a new plug-in
 * instance or an existing node. The id's range picks the branch throughout: below 2000 an output,
 * below 3000 a known instrument, above that a node. The menu and XML builders walk the same
 * sound-map hierarchy, with -1 standing for a level that is absent. Bank and patch choices share
 * one integer whose low byte is the program. Loading an instrument goes either through a property
 * exchange with the plug-in or through a state file found on disk.
 */
#include "audio/CDevices.h"
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#include "app/Helpers.h"
#include "audio/AudioUnitProperties.h"
#include "audio/CAudioEngine.h"
#include "libraries/CSoundMaps.h"
#include "audio/TBus.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CTrack.h"

CDevices gDevices;

namespace
{
// Its low byte is zero and it differs from -1, which the bank menu uses for "None".
constexpr int kNoBank = -256;

// The suffix keeps a VST3 plug-in apart from one of the same name in another format, and name
// lookups compare against the text including it.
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
    // An empty result also ends the callers' search loops, which count up until no plug-in is
    // found.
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
    // With suffix "8out", "Synth 8out" becomes "Synth", but "Synth8out" stays as it is because the
    // blank is part of the search.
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
    // The cap keeps output indices from running into the plug-in ids that start at 2000. The loop
    // below stops at 1000 plug-ins for the same reason, before the node ids at 3000.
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
        // Only the prefix has to agree here, so a stored name finds this output even when the rest
        // of the text differs.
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
    // Each pass searches for the whole name and, if that fails, retries with a shorter one.
    // "Kontakt 5 x64 8out" is tried as such, then as "Kontakt 5 x64", then as "Kontakt 5". The
    // full name goes first, so an exact match beats a reduced one.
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
        // A name such as "Synth8out" has the ending but no blank before it, so it comes back
        // unchanged and would otherwise loop forever.
        if (shorter == name)
            return -1;
        name = shorter;
    }
}

int CDevices::FindPluginNode (const juce::String& name) const
{
    // Compares the bare name, without the format suffix that PluginName adds for instruments.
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
    // The GM Players are nodes of the graph, so their node id is returned and the bus's sources
    // are left alone here. Other outputs return the device id itself.
    if (id == 0 || id == 1)
        return gAudioEngine->GetGMPlayerNode (id);
    // Source -1 takes the place of a node id for a MIDI output. SetTrackOutput removes it again
    // when the track moves to a plug-in.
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
    // The node is made before the track is touched, so a failure leaves the track's device id and
    // node id as they were.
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
    // An id from 2000 to 2999 names a plug-in still to be instantiated, so only the device id is
    // recorded. SetTrackOutput is the method that creates the instance.
    if (id < 3000)
        return -1;
    bus->m_deviceRouted = 0;
    // The node id is the device id less 3000, so 3007 connects node 7.
    bus->AddSource (id - 3000, 0, 1);
    bus->m_device = id - 3000;
    return id - 3000;
}

juce::String CDevices::GetLibraryName (int id, int n) const { return gSoundMaps.GetLibraryName (id, n); }

// Nested lambdas descend one level each: menus, submenus, sections, groups, instruments. A level
// with no entries passes -1 down and adds to the same popup, so a flat library gets no needless
// nesting.
int CDevices::ShowInstrumentMenu (int id, int lib, juce::PopupMenu& menu, int base) const
{
    const CSoundMaps& maps = gSoundMaps;
    int added = 0;
    const auto instruments = [&] (juce::PopupMenu& into, int m, int s, int c, int g) {
        for (int n = 0, count = maps.CountMenuInstruments (id, lib, m, s, c, g); n < count; ++n)
        {
            const int index = maps.GetMenuInstrumentIndex (id, lib, m, s, c, g, n);
            if (maps.GetMenuInstrumentBreak (id, lib, m, s, c, g, n).isNotEmpty())
                into.addSeparator();
            // The extra 1 keeps ids above zero, which a popup menu returns when dismissed. With
            // base 100, instrument 4 gets id 105.
            into.addItem (index + base + 1, maps.GetMenuInstrumentName (id, lib, m, s, c, g, n));
            ++added;
        }
    };
    const auto groups = [&] (juce::PopupMenu& into, int m, int s, int c) {
        const int count = maps.CountGroups (id, lib, m, s, c);
        if (count == 0)
            return instruments (into, m, s, c, -1);
        for (int g = 0; g < count; ++g)
        {
            juce::PopupMenu sub;
            instruments (sub, m, s, c, g);
            if (sub.getNumItems() > 0)
                into.addSubMenu (maps.GetGroupName (id, lib, m, s, c, g), sub);
        }
    };
    const auto sections = [&] (juce::PopupMenu& into, int m, int s) {
        const int count = maps.CountSections (id, lib, m, s);
        if (count == 0)
            return groups (into, m, s, -1);
        for (int c = 0; c < count; ++c)
        {
            juce::PopupMenu sub;
            groups (sub, m, s, c);
            if (sub.getNumItems() > 0)
                into.addSubMenu (maps.GetSectionName (id, lib, m, s, c), sub);
        }
    };
    const int menus = maps.CountMenus (id, lib);
    if (menus == 0)
    {
        // Returns right after this, because without sections and groups the descent already
        // reaches the instruments with every level at -1. Going on to the last call below would
        // list them twice.
        sections (menu, -1, -1);
        return added;
    }
    for (int m = 0; m < menus; ++m)
    {
        juce::PopupMenu sub;
        const int subMenus = maps.CountSubMenus (id, lib, m);
        if (subMenus == 0)
            sections (sub, m, -1);
        for (int s = 0; s < subMenus; ++s)
        {
            juce::PopupMenu level;
            sections (level, m, s);
            if (level.getNumItems() > 0)
                sub.addSubMenu (maps.GetSubMenuName (id, lib, m, s), level);
        }
        menu.addSubMenu (maps.GetMenuName (id, lib, m), sub);
    }
    // Instruments that belong to no menu follow after the submenus.
    instruments (menu, -1, -1, -1, -1);
    return added;
}

void CDevices::WriteLibraryXml (int id, int lib, juce::XmlElement& parent) const
{
    const CSoundMaps& maps = gSoundMaps;
    // The parent element takes ownership of the new child, and the returned pointer is only for
    // filling it in.
    const auto element = [] (juce::XmlElement& into, const char* tag, const juce::String& name) {
        auto* e = new juce::XmlElement (tag);
        e->setAttribute ("Name", name);
        into.addChildElement (e);
        return e;
    };
    // an element that got no children is taken out again
    const auto keepIfFilled = [] (juce::XmlElement& into, juce::XmlElement* e) {
        // Passing true deletes the element, so e must not be used after this call.
        if (e->getNumChildElements() == 0)
            into.removeChildElement (e, true);
    };
    const auto instruments = [&] (juce::XmlElement& into, int m, int s, int c, int g) {
        // Instruments before the first separator go straight into the given element. From then on
        // each separator becomes the parent of the instruments that follow it, up to the next
        // separator.
        juce::XmlElement* current = &into;
        for (int n = 0, count = maps.CountMenuInstruments (id, lib, m, s, c, g); n < count; ++n)
        {
            const juce::String separator = maps.GetMenuInstrumentBreak (id, lib, m, s, c, g, n);
            if (separator.isNotEmpty())
                current = element (into, "Separator", separator);
            auto* e = element (*current, "Instrument", maps.GetMenuInstrumentName (id, lib, m, s, c, g, n));
            e->setAttribute ("Number", maps.GetMenuInstrumentIndex (id, lib, m, s, c, g, n));
        }
    };
    const auto groups = [&] (juce::XmlElement& into, int m, int s, int c) {
        for (int g = 0, count = maps.CountGroups (id, lib, m, s, c); g < count; ++g)
        {
            auto* e = element (into, "Group", maps.GetGroupName (id, lib, m, s, c, g));
            instruments (*e, m, s, c, g);
            keepIfFilled (into, e);
        }
        // Adds the instruments outside any group. With no groups the loop above does nothing and
        // this call does all the work.
        instruments (into, m, s, c, -1);
    };
    const auto sections = [&] (juce::XmlElement& into, int m, int s) {
        const int count = maps.CountSections (id, lib, m, s);
        // The early return matters: groups already ends by writing the instruments with section
        // and group at -1, so falling through to the last line would write them twice.
        if (count == 0)
            return groups (into, m, s, -1);
        for (int c = 0; c < count; ++c)
        {
            auto* e = element (into, "Section", maps.GetSectionName (id, lib, m, s, c));
            groups (*e, m, s, c);
            keepIfFilled (into, e);
        }
        instruments (into, m, s, -1, -1);
    };
    const auto ensembles = [&] (juce::XmlElement& into, int m) {
        const int count = maps.CountSubMenus (id, lib, m);
        if (count == 0)
            return sections (into, m, -1);
        for (int s = 0; s < count; ++s)
        {
            auto* e = element (into, "Ensemble", maps.GetSubMenuName (id, lib, m, s));
            sections (*e, m, s);
            keepIfFilled (into, e);
        }
        instruments (into, m, -1, -1, -1);
    };
    const int menus = maps.CountMenus (id, lib);
    if (menus == 0)
        return ensembles (parent, -1);
    for (int m = 0; m < menus; ++m)
        ensembles (*element (parent, "Root", maps.GetMenuName (id, lib, m)), m);
    instruments (parent, -1, -1, -1, -1);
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
    // A device named "Vienna Ensemble" prefers the Special Edition library. Others take "Vienna
    // Instruments" if present. Each falls back to the other library, and -1 remains when neither
    // exists.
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
    // Clears the program byte, so 0x1234 becomes 0x1200.
    return word == kNoBank ? word : (int) ((uint32_t) word & 0xffffff00u);
}

namespace
{
// The static is created on first use and handed out by reference, which lets SetAUPropertyExchange
// replace it. While it is empty, each property call is refused.
TAUPropertyExchange& AUExchange()
{
    static TAUPropertyExchange exchange;
    return exchange;
}

int SetAUProperty (juce::AudioProcessor* p, uint32_t property, void* data, uint32_t size)
{
    if (AUExchange())
        return AUExchange() (p, property, data, size);
    return -10879; // no plug-in unit on this platform: the property is refused
}

juce::String FieldString (const char* field, size_t size)
{
    // The length is bounded by the field size, so a field filled to its end without a terminator
    // is not read past.
    return juce::String::fromUTF8 (field, (int) ::strnlen (field, size));
}
} // namespace

void SetAUPropertyExchange (TAUPropertyExchange exchange) { AUExchange() = std::move (exchange); }

// Finds the library by its two name parts joined with a blank, then the instrument by the last
// part of its path, and asks the plug-in to load it into a part slot. A *partSlot of -1 requests a
// free slot and receives the one found; another value is used as given.
bool QueryAUPartNames (juce::AudioProcessor* p, const juce::String& library, const juce::String& instrument, int* partSlot)
{
    if (p == nullptr || partSlot == nullptr)
        return false;
    // A query with no buffer only fetches the count; the same property is then asked again with a
    // buffer of that size.
    TAUPartQuery q { 1, 0, nullptr };
    if (SetAUProperty (p, kAULibraries, &q, sizeof q) != 0 || q.count == 0)
        return false;
    // the count comes from the plug-in: a sampler offers a few hundred libraries at most
    std::vector<TAULibraryInfo> libraries (std::min<uint32_t> (q.count, 4096));
    q = { 1, (uint32_t) libraries.size(), libraries.data() };
    if (SetAUProperty (p, kAULibraries, &q, sizeof q) != 0 || q.count == 0)
        return false;
    const TAULibraryInfo* lib = nullptr;
    // The second answer may carry a different count, so the scan stops at the smaller of count and
    // buffer size.
    for (size_t i = 0; i < std::min<size_t> (q.count, libraries.size()) && lib == nullptr; ++i)
        if (FieldString (libraries[i].firstName, 512) + " " + FieldString (libraries[i].secondName, 512) == library)
            lib = &libraries[i];
    if (lib == nullptr || lib->instrumentCount <= 0)
        return false;
    std::vector<TAUInstrumentInfo> instruments ((size_t) std::min (lib->instrumentCount, 65536));
    TAUPartQuery q2 { (uint32_t) lib->libraryId, (uint32_t) instruments.size(), instruments.data() };
    if (SetAUProperty (p, kAUInstruments, &q2, sizeof q2) != 0 || q2.count == 0)
        return false;
    const TAUInstrumentInfo* found = nullptr;
    for (size_t i = 0; i < std::min<size_t> (q2.count, instruments.size()) && found == nullptr; ++i)
    {
        const juce::String path = FieldString (instruments[i].path, 512);
        // A path "Strings/Violin" matches the instrument "Violin", with case respected.
        if (path.fromLastOccurrenceOf ("/", false, true) == instrument)
            found = &instruments[i];
    }
    if (found == nullptr)
        return false;
    int slot = *partSlot;
    if (slot == -1)
    {
        // Probes slots 0 to 15 in order and takes the first whose answer has status 2.
        for (int s = 0; s < 16 && slot == -1; ++s)
        {
            TAUPartRequest r;
            r.slot = s;
            if (SetAUProperty (p, kAUFreePart, &r, sizeof r) == 0 && r.status == 2)
                slot = s;
        }
        if (slot == -1)
            return false;
        *partSlot = slot;
    }
    TAUPartRequest load;
    load.slot = slot;
    load.libraryId = lib->libraryId;
    std::memcpy (load.path, found->path, sizeof load.path - 1);
    // The call must be accepted and the plug-in must also set a nonzero status. A slot found above
    // stays in *partSlot even if this fails.
    return SetAUProperty (p, kAULoadPart, &load, sizeof load) == 0 && load.status != 0;
}

bool CDevices::QueryPluginParts (int node, int& channel, const juce::String& library, const juce::String& instrument) const
{
    if (node == -1 || gAudioEngine == nullptr)
        return false;
    return QueryAUPartNames (gAudioEngine->GetNodeProcessor (node), library, instrument, &channel);
}

bool CDevices::LoadSamplerPatches (int node, const juce::String& device, const juce::String& library,
                                   const juce::String& pathFilter, const juce::String& instrument) const
{
    if (node == -1 || gAudioEngine == nullptr)
        return false;
    // Both ARIA Player names share one folder of patches.
    juce::File folder = GetSupportFolder ("Sample Instruments").getChildFile (device == "ARIA Player (Multi)" ? juce::String ("ARIA Player") : device);
    if (library.isNotEmpty())
        folder = folder.getChildFile (library);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.xml*", juce::File::findFiles))
    {
        const juce::File& f = entry.getFile();
        // The name ignores case while the path filter does not. The first match in directory order
        // wins, and a failed restore does not move on to another file.
        if (f.getFileNameWithoutExtension().equalsIgnoreCase (instrument)
            && (pathFilter.isEmpty() || f.getFullPathName().contains (pathFilter)))
            return gAudioEngine->RestoreFilterState (f, node);
    }
    return false;
}

bool CDevices::FillBankMenu (int id, int library, int, int* bankWord, bool withNone) const
{
    if (bankWord == nullptr)
        return false;
    const int current = *bankWord;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // Holds the word for each row; item id r belongs to values[r - 1], so both must grow together.
    std::vector<int> values;
    if (withNone)
    {
        values.push_back (-1);
        menu.addItem (1, TRANS ("None"), true, current == -1);
    }
    for (int n = 0, banks = gSoundMaps.HasBanks (id, library); n < banks; ++n)
    {
        int word = kNoBank;
        juce::String name;
        // A bank that cannot be read still gets its row, which keeps ids and values in step.
        if (! gSoundMaps.GetBank (id, library, n, word, name))
            word = kNoBank;
        values.push_back (word);
        menu.addItem ((int) values.size(), name, true, word == current);
    }
    const int r = CModalSeam::PopupMenu (menu);
    if (r < 1 || r > (int) values.size())
        return false;
    *bankWord = values[(size_t) r - 1];
    return true;
}

bool CDevices::FillPatchMenu (int id, int library, int channel, int* patchWord, bool withNone) const
{
    if (patchWord == nullptr)
        return false;
    constexpr int kNoneItem = 1000; // program items are the program + 1
    // A word of 0x1205 splits into bank 0x1200 and program 5. A word of -1 gives program 255,
    // which no row has, so nothing is ticked.
    const int bank = (int) ((uint32_t) *patchWord & 0xffffff00u);
    const int current = *patchWord & 0xff;
    int k = gSoundMaps.CountPatches (id, library, channel, bank);
    if (k == 0)
    {
        // Without patches of its own, the list is built from library 0 over all 128 programs.
        library = 0;
        k = 128;
    }
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    if (withNone)
        menu.addItem (kNoneItem, TRANS ("None"), true, false);
    juce::String texts[128];
    bool listed[128] = {};
    int items = withNone ? 1 : 0;
    for (int i = 0; i < k; ++i)
    {
        juce::String name;
        // Program i is the default, which stands unless the map supplies another number.
        int q = i;
        gSoundMaps.GetPatchAt (id, library, channel, bank, i, name, q);
        // The first name listed for a program wins, and numbers outside 0 to 127 are dropped,
        // which also protects the two arrays.
        if (q >= 0 && q <= 127 && ! listed[q])
        {
            listed[q] = true;
            texts[q] = juce::String (q + 1) + "-" + name;
            ++items;
        }
    }
    // Rows appear in program order, whatever order the map lists them in.
    for (int q = 0; q < 128; ++q)
        if (listed[q])
            menu.addItem (q + 1, texts[q], true, q == current);
    // long lists are shown in columns
    juce::PopupMenu::Options options;
    // 128 items give 5 columns; below 4 items the result is 0 and the menu's default stays.
    if (const int columns = (int) (0.5 * std::sqrt ((double) items)); columns > 0)
        options = options.withMaximumNumColumns (columns);
    const int r = CModalSeam::PopupMenu (menu, options);
    // "None" sets only the program byte to 0xff and keeps the bank, so 0x1205 becomes 0x12ff.
    if (r == kNoneItem)
        *patchWord = (int) (((uint32_t) *patchWord & 0xffffff00u) | 0xffu);
    else if (r >= 1 && r <= 128)
        *patchWord = bank | (r - 1);
    else
        return false;
    return true;
}
