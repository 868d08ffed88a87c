// The output-device and insert menus: what they list, in which order, and what a choice returns.
#include <gtest/gtest.h>
#include "app/AppGlobals.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CGMProcessor.h"
#include "audio/TBus.h"
#include "platform/CModalSeam.h"
#include "../playback/SeqFixture.h"

namespace
{
// A plain copy of one menu entry, which can still be read after the menu itself is gone.
struct TItem
{
    juce::String path; // sub-menu names and the item's text, joined by " / "
    int id;
    bool enabled;
};

// Walks the menu depth first and appends to out in display order. A sub-menu adds no entry of its
// own but prefixes its children: "Bass (VST3)" under "Alpha" becomes "Alpha / Bass (VST3)".
// Separators are left out, so the expected lists need not mention them.
void Flatten (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<TItem>& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        const auto path = prefix.isEmpty() ? item.text : prefix + " / " + item.text;
        if (item.subMenu != nullptr)
            Flatten (*item.subMenu, path, out);
        else
            out.push_back ({ path, item.itemID, item.isEnabled });
    }
}

juce::PluginDescription Plugin (const char* name, const char* maker, bool instrument, const char* format = "Nowhere")
{
    juce::PluginDescription d;
    d.name = d.descriptiveName = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    // The known-plugin list treats entries with the same file and id as one. The ids are left
    // alone here, so this text is what keeps the test plugins apart.
    d.fileOrIdentifier = juce::String (name) + ".plugin";
    d.isInstrument = instrument;
    return d;
}

// Gives the menus known contents: two MIDI outputs in place of the global list, and three
// instruments and two effects in the engine's list of plugins. The tests then open a menu through
// a script that answers it, and check both the entries offered and the value that comes back.
class DeviceMenuTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        m_savedList = gMidiOutputList;
        gMidiOutputList = { { 1, 1, "GM Player 1", "General MIDI" }, { 1, 1, "GM Player 2", "Strings" } };
        // Added in mixed order, then sorted by maker and name. The instruments end up as Bass,
        // Zither, Zoom and the effects as Chorus, Echo; the ids in the tests count in that order,
        // separately for each kind.
        auto& known = gAudioEngine->GetKnownPlugins();
        known.addType (Plugin ("Zither", "Zeta", true));
        known.addType (Plugin ("Echo", "Zeta", false));
        known.addType (Plugin ("Bass", "Alpha", true, "VST3"));
        known.addType (Plugin ("Zoom", "Zeta", true));
        known.addType (Plugin ("Chorus", "Alpha", false));
        known.sort (juce::KnownPluginList::sortByManufacturer, true);
    }
    void TearDown() override { gMidiOutputList = m_savedList; }

    // Shows a menu answering `answer`; the items it offered.
    template <typename Show>
    std::vector<TItem> Offered (int answer, Show show, int& result)
    {
        std::vector<TItem> items;
        // The script is in force until this function returns. It copies the entries while the menu
        // exists, then gives the chosen answer, with 0 standing for a dismissed menu.
        CScopedModalScript script ([&] (const TModalRequest& r)
        {
            if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
                Flatten (*r.menu, {}, items);
            TModalAnswer a;
            a.result = answer;
            return a;
        });
        result = show();
        return items;
    }

    static juce::StringArray Paths (const std::vector<TItem>& items)
    {
        juce::StringArray s;
        for (const auto& i : items)
            s.add (i.path);
        return s;
    }

    TMidiDeviceList m_savedList;
};
} // namespace

TEST_F (DeviceMenuTest, TheDeviceMenuListsDevicesAndInstrumentsByMaker)
{
    int result = 0;
    // The third argument picks the section: 0 for MIDI devices, 1 for plugins already in use, 2
    // for instruments, -1 for all of them. The last one asks for a "None" entry.
    auto items = Offered (0, [] { return gAudioEngine->ShowDevicePopup (nullptr, 0, -1, true); }, result);
    EXPECT_EQ (result, -1) << "dismissed";
    EXPECT_EQ (Paths (items), juce::StringArray ({ "None", "MIDI Devices / GM Player 1 - General MIDI",
                                                   "MIDI Devices / GM Player 2 - Strings", "Alpha / Bass (VST3)",
                                                   "Zeta / Zither", "Zeta / Zoom" }));

    // ids: device id + 1; an instrument is its index among the instruments + 2000
    struct Case
    {
        int item;
        int id;
    };
    // Item ids lie one above the value returned, because a menu answers 0 when it is dismissed. So
    // item 2 gives device 1, and item 2003 gives 2002, the instrument at index 2.
    for (const Case& c : { Case { 10001, 10000 }, Case { 2, 1 }, Case { 2001, 2000 }, Case { 2003, 2002 } })
    {
        SCOPED_TRACE (c.item);
        Offered (c.item, [] { return gAudioEngine->ShowDevicePopup (nullptr, 0, -1, true); }, result);
        EXPECT_EQ (result, c.id);
    }
    EXPECT_EQ (gAudioEngine->FindKnown (2, true)->name, "Zoom") << "2002 names the third instrument";

    // a disabled output is left out; the others keep their ids
    gMidiOutputList[0].enabled = 0;
    items = Offered (2, [] { return gAudioEngine->ShowDevicePopup (nullptr, 0, 0, false); }, result);
    // With a single section asked for, the devices stand directly in the menu, without the "MIDI
    // Devices" sub-menu.
    EXPECT_EQ (Paths (items), juce::StringArray ({ "GM Player 2 - Strings" }));
    EXPECT_EQ (result, 1);

    items = Offered (0, [] { return gAudioEngine->ShowDevicePopup (nullptr, 0, 2, false); }, result);
    EXPECT_EQ (Paths (items), juce::StringArray ({ "Alpha / Bass (VST3)", "Zeta / Zither", "Zeta / Zoom" }));
}

TEST_F (DeviceMenuTest, SharedPluginsAreListedOnceWithTheFirstTracksName)
{
    auto s = MakePlayScore (3, 1);
    s->InitAudioEngine (true);
    // The menu takes track names from the active score through this raw global pointer, so it is
    // cleared before the score goes out of scope.
    gActiveScore = s.get();
    const int node = gAudioEngine->AddNode (CreateGMPlayer (1), 0);
    ASSERT_GT (node, 0);
    s->Tracks()[0].SetName ("Lead");
    s->Tracks()[1].SetName ("Second");
    // An output of 3000 plus a node id means a plugin already in the engine, and the call answers
    // with the node. Tracks 1 and 2 now share it, while track 0, named "Lead", does not use it.
    ASSERT_EQ (gDevices.SetTrackOutput (&s->Tracks()[1], 3000 + node), node);
    ASSERT_EQ (gDevices.SetTrackOutput (&s->Tracks()[2], 3000 + node), node);
    int result = 0;
    // Shared plugins follow the same shift by one: item node + 3001 returns node + 3000. The entry
    // carries the name of track 1, the first that uses the node.
    const auto items = Offered (node + 3001, [] { return gAudioEngine->ShowDevicePopup (nullptr, 0, 1, false); }, result);
    gActiveScore = nullptr;
    EXPECT_EQ (Paths (items), juce::StringArray ({ "GM Player - Second" }));
    EXPECT_EQ (result, node + 3000);
}

TEST_F (DeviceMenuTest, EverySingleSectionMenuOffersNoneFirstWhenAsked)
{
    auto s = MakePlayScore (2, 1);
    s->InitAudioEngine (true);
    gActiveScore = s.get();
    const int node = gAudioEngine->AddNode (CreateGMPlayer (1), 0);
    ASSERT_GT (node, 0);
    // Without a track that uses the node, the section for shared plugins would have nothing to
    // list after "None".
    ASSERT_EQ (gDevices.SetTrackOutput (&s->Tracks()[1], 3000 + node), node);
    // One row per section, holding its first two entries. The second one shows that "None" was put
    // in front of the section's own entries and did not replace one.
    const juce::StringArray firstOfEach[3] = { { "None", "GM Player 1 - General MIDI" },
                                               { "None", "GM Player - " + s->Tracks()[1].GetName (false) },
                                               { "None", "Alpha / Bass (VST3)" } };
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE (kind);
        int result = 0;
        const auto items = Offered (10001, [kind] { return gAudioEngine->ShowDevicePopup (nullptr, 0, kind, true); }, result);
        // Stops the test here if the menu is too short, since entries 0 and 1 are read next.
        ASSERT_GE (items.size(), 2u);
        EXPECT_EQ (Paths (items)[0], firstOfEach[kind][0]);
        EXPECT_EQ (Paths (items)[1], firstOfEach[kind][1]);
        EXPECT_EQ (result, 10000);
    }
    gActiveScore = nullptr;
}

TEST_F (DeviceMenuTest, ChooseDeviceStoresOnlyAChoice)
{
    // A start value that none of the answers below produces, so a store that did not happen would
    // show.
    int id = 7;
    {
        CScopedModalScript none ([] (const TModalRequest&) { return TModalAnswer { 10001, {} }; });
        EXPECT_TRUE (gDevices.ChooseDevice (nullptr, &id, -1, true));
        // "None" counts as a choice: the call returns true and stores 10000.
        EXPECT_EQ (id, 10000);
    }
    {
        CScopedModalScript gm2 ([] (const TModalRequest&) { return TModalAnswer { 2, {} }; });
        EXPECT_TRUE (gDevices.ChooseDevice (nullptr, &id, 0, false));
        EXPECT_EQ (id, 1);
    }
    // An answer left at its defaults stands for dismissing the menu. The call returns false and
    // the id keeps the 1 stored before.
    CScopedModalScript dismiss ([] (const TModalRequest&) { return TModalAnswer {}; });
    EXPECT_FALSE (gDevices.ChooseDevice (nullptr, &id, -1, true));
    EXPECT_EQ (id, 1);
}

TEST_F (DeviceMenuTest, TheInsertMenuListsEffectsByMakerAndTheBuiltInOnes)
{
    int result = 0;
    auto items = Offered (0, [] { return gAudioEngine->ShowInsertPopup (nullptr, -1, false); }, result);
    EXPECT_EQ (result, 0);
    juce::StringArray expected ({ "Open", "Remove", "Alpha / Chorus", "Zeta / Echo" });
    // The built-in effects come after the sorted plugins, grouped under the program's own maker
    // name, which is read from the global so the test follows a change of it.
    expected.add (gMakerName + " / Reverb");
    expected.add (gMakerName + " / Equalizer");
    EXPECT_EQ (Paths (items), expected);
    // With the last argument false, "Open" and "Remove" are still listed but cannot be chosen.
    EXPECT_FALSE (items[0].enabled);
    EXPECT_FALSE (items[1].enabled);
    // Effects are numbered from 1, counting effects alone, and the built-in ones from 2001.
    // Starting at 1 keeps 0 free for a dismissed menu.
    EXPECT_EQ (items[2].id, 1);
    EXPECT_EQ (items[3].id, 2);
    EXPECT_EQ (items[4].id, 2001);
    EXPECT_EQ (items[5].id, 2002);
    // Unlike the device menu, this one returns the item id unchanged, so an answer of -2 comes
    // back as -2. The last argument is now true, which makes "Remove" available.
    items = Offered (-2, [] { return gAudioEngine->ShowInsertPopup (nullptr, -1, true); }, result);
    EXPECT_TRUE (items[1].enabled);
    EXPECT_EQ (result, -2);
}
