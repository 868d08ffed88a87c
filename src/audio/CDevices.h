#pragma once
#include <juce_core/juce_core.h>

class CTrack;
namespace juce { class Component; class PopupMenu; class XmlElement; }

// Turns device ids into names and back and routes tracks to devices. Device ids: negative
// none; 0 and 1 the GM Players; 2-1999 entry id of the engine's MIDI output names; 2000-2999
// the (id - 2000)-th instrument of the known plug-ins (a new instance); 3000 and above the
// node id - 3000 of the selected graph. No state of its own: it reads the audio engine, the
// selected graph's buses and the sound maps, and answers empty, -1 or false when they are
// missing. Message thread.
class CDevices
{
public:
    // Does nothing; called at the end of start-up.
    void Init();
    // display false: the output name, the plug-in's name, the node's plug-in name; true: the
    // output's user name ("General MIDI" for the GM Players by default), the descriptive
    // plug-in names. Empty for ids outside the ranges.
    juce::String GetDeviceName (int id, bool display) const;
    // Smallest id 0-2999 whose plain name is `name` (exact); -1 for an empty name or none.
    int FindDeviceId (const juce::String& name) const;
    // Output list index whose name or user name is `name`; any "Microsoft GS" output matches
    // another; -1 when none.
    int FindMidiOutput (const juce::String& name) const;
    // Instrument index (device id - 2000) of a stored plug-in name, also of its multi-output
    // variants (" 8out" ... " 64out") and of "Kontakt 5 x64"; -1 when none.
    int FindInstrumentPlugin (const juce::String& storedName) const;
    // Index among the known effect plug-ins of the first named `name`; -1 when none.
    int FindPluginNode (const juce::String& name) const;

    // Routing; each returns the new source's node id, the MIDI device id, or -1 (no bus, or a
    // plug-in that cannot be made).
    int SetTrackDevice (CTrack* track, int id) const;
    int SetTrackOutput (CTrack* track, int id) const;
    int SetTrackToNode (CTrack* track, int id) const;

    // The engine's device menu at the component; a chosen id (10000 for "None") goes into *id
    // and gives true; a dismissed menu leaves *id and gives false.
    bool ChooseDevice (juce::Component* at, int* id, int kind, bool withNone) const;

    // The patch menu of a voice's device, library and channel in the bank of *patchWord (with
    // "None" when asked, and the programs the map names, else 128 numbered ones), the current
    // program ticked. A choice goes into the program byte of *patchWord (-1 for "None") and
    // gives true; a dismissed menu leaves it and gives false.
    bool FillPatchMenu (int id, int library, int channel, int* patchWord, bool withNone) const;

    // The bank menu of a voice's device and library: "None" (ticked for -1) when asked and the
    // library's banks, the one of *bankWord ticked. A choice goes into *bankWord (-1 for
    // "None") and gives true; a dismissed menu leaves it and gives false.
    bool FillBankMenu (int id, int library, int channel, int* bankWord, bool withNone) const;

    // Sound-map libraries of a device.
    juce::String GetLibraryName (int id, int n) const;
    // Adds the instruments of library lib of device id to menu in its menu levels (nested
    // submenus), instrument i with item id base + i + 1; answers the number of items added.
    int ShowInstrumentMenu (int id, int lib, juce::PopupMenu& menu, int base) const;
    // Appends the library's menu tree to parent: "Root", "Ensemble", "Section", "Group",
    // "Separator" and "Instrument" elements, each with "Name"; an instrument also with "Number",
    // its position in the library. Levels that hold nothing are left out.
    void WriteLibraryXml (int id, int lib, juce::XmlElement& parent) const;
    int FindKontaktLibrary (int id) const;
    int FindViennaLibrary (int id) const;
    // Bank word of bank n of a library; -256 when there is none.
    int GetBankPatch (int id, int library, int n) const;
    int GetBankSelect (int id, int library, int n) const;

    // Hand a library instrument to a plug-in instance: ARIA Player is asked for the part (and
    // answers its channel through channel); other samplers load the patch by its group path.
    // Linux hosts no plug-in units, so the ARIA exchange is refused there (false); patches are
    // state files under "Sample Instruments", named after the instrument.
    bool QueryPluginParts (int node, int& channel, const juce::String& library, const juce::String& instrument) const;
    bool LoadSamplerPatches (int node, const juce::String& device, const juce::String& library,
                             const juce::String& groupPath, const juce::String& instrument) const;

private:
    int FindLibraryNamed (int id, const juce::String& name) const;
};

extern CDevices gDevices;
