// The output-device and insert menus.
#include <set>
#include "app/AppGlobals.h"
#include "audio/CAudioEngine.h"
#include "audio/TBus.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
// Without a component to attach to, the menu opens at the mouse.
juce::PopupMenu::Options At (juce::Component* at)
{
    juce::PopupMenu::Options o;
    return at != nullptr ? o.withTargetComponent (at) : o.withMousePosition();
}

// The format is added for VST3 only, so the same plug-in known in two formats can be told apart.
juce::String PluginMenuName (const juce::PluginDescription& d)
{
    return d.pluginFormatName == "VST3" ? d.name + " (VST3)" : d.name;
}

// One sub-menu per manufacturer, in the order the manufacturers first appear; item ids are
// the entry's index among the kind's entries plus firstId.
void AddByManufacturer (juce::PopupMenu& menu, const juce::Array<juce::PluginDescription>& types, bool instruments,
                        int firstId)
{
    // Makers already given a sub-menu; without it each further plug-in of a maker would add that
    // maker's menu again.
    juce::StringArray seen;
    for (const auto& g : types)
    {
        if (g.isInstrument != instruments || seen.contains (g.manufacturerName))
            continue;
        seen.add (g.manufacturerName);
        juce::PopupMenu sub;
        // This counts the entries of the wanted kind over all makers, not within the sub-menu.
        // With instruments from makers A, B, A and firstId 2001, A's menu gets 2001 and 2003 and
        // B's gets 2002.
        int i = 0;
        for (const auto& t : types)
        {
            if (t.isInstrument != instruments)
                continue;
            if (t.manufacturerName == g.manufacturerName)
                sub.addItem (i + firstId, instruments ? PluginMenuName (t) : t.name);
            ++i;
        }
        if (sub.getNumItems() > 0)
            menu.addSubMenu (g.manufacturerName, sub);
    }
}
} // namespace

int CAudioEngine::ShowDevicePopup (juce::Component* at, int, int kind, bool withNone)
{
    // Item ids are the returned device id + 1, so that 0 stays "dismissed".
    juce::PopupMenu menu;
    if (withNone)
    {
        menu.addItem (10001, TRANS ("None"));
        menu.addSeparator();
    }
    // kind -1 puts each section in a sub-menu; a single section goes straight into the menu
    if (kind == -1 || kind == 0)
    {
        juce::PopupMenu devices;
        for (int m = 0; m < m_outputNames.size(); ++m)
        {
            // A disabled output is skipped but still uses up its number, so an id always leads
            // back to the same index in m_outputNames.
            if (m < (int) gMidiOutputList.size() && gMidiOutputList[(size_t) m].enabled == 0)
                continue;
            auto text = m_outputNames[m];
            const auto user = GetMidiOutputName (m, true);
            if (user.isNotEmpty())
                text << " - " << user;
            (kind == 0 ? menu : devices).addItem (m + 1, text);
        }
        // The first output has item id 1 and comes back as 0; a dismissed menu gives 0 and comes
        // back as -1.
        if (kind == 0)
            return CModalSeam::PopupMenu (menu, At (at)) - 1;
        if (devices.getNumItems() > 0)
            menu.addSubMenu (TRANS ("MIDI Devices"), devices);
    }
    if (kind == -1 || kind == 1)
    {
        juce::PopupMenu shared;
        std::set<int> listed;
        if (gActiveScore != nullptr)
            for (auto& track : gActiveScore->Tracks())
            {
                const TBus* bus = track.GetEngineInstrument();
                // Tracks can play through the same node; the set lets it in once, at the first
                // such track, whose name is then shown.
                const int u = bus != nullptr ? bus->GetSourceNode() : -1;
                if (u == -1 || ! listed.insert (u).second)
                    continue;
                auto text = GetPluginName (u, false);
                if (text.isNotEmpty())
                    text << " - " << track.GetName (false);
                // Node 12 becomes item 3013 and is returned as 3012, so subtracting 3000 gives the
                // node.
                if (track.GetInstrumentId() != -1)
                    (kind == 1 ? menu : shared).addItem (u + 3001, text);
            }
        if (shared.getNumItems() > 0)
            menu.addSubMenu (TRANS ("Share Existing Track Plugin"), shared);
        menu.addSeparator();
        if (kind == 1)
            return CModalSeam::PopupMenu (menu, At (at)) - 1;
    }
    // The first instrument is returned as 2000, the number from which SavePatch takes a device to
    // be a plug-in.
    if (kind == -1 || kind == 2)
        AddByManufacturer (menu, m_knownPlugins.getTypes(), true, 2001);
    return CModalSeam::PopupMenu (menu, At (at)) - 1;
}

// Unlike ShowDevicePopup this returns the item id unchanged: 0 for dismissed, -1 and -2 for the
// two commands, and positive numbers for an effect to insert.
int CAudioEngine::ShowInsertPopup (juce::Component* at, int, bool canOpenOrRemove)
{
    juce::PopupMenu menu;
    menu.addItem (-1, TRANS ("Open"), canOpenOrRemove);
    menu.addItem (-2, TRANS ("Remove"), canOpenOrRemove);
    menu.addSeparator();
    // The third effect of the list gives 3. The number is a position in the list as it is sorted
    // now, so it has to be looked up before the list is sorted again.
    AddByManufacturer (menu, m_knownPlugins.getTypes(), false, 1);
    menu.addSeparator();
    juce::PopupMenu own;
    own.addItem (2001, TRANS ("Reverb"));
    own.addItem (2002, TRANS ("Equalizer"));
    menu.addSubMenu (gMakerName, own);
    return CModalSeam::PopupMenu (menu, At (at));
}
