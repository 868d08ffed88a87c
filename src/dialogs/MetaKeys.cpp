/*
 * Holds four key tables that are filled from a default layout, overlaid with the stored entries on
 * reading and emptied again on writing. Defaults and stored entries both pass through SetMetaKey,
 * so its index limits hold for either source. Because writing clears the tables, ReadMetaKeys has
 * to run before they are used or written again.
 */
#include "dialogs/MetaKeys.h"

juce::Array<juce::KeyPress> gDynamicsKeys;
juce::Array<juce::KeyPress> gExpressionKeys;
juce::Array<juce::KeyPress> gArticulationKeys;
juce::Array<juce::KeyPress> gOrnamentKeys;

namespace
{
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;

juce::KeyPress Key (char c, int mods = 0) { return juce::KeyPress (c, juce::ModifierKeys (mods), (juce::juce_wchar) c); }

// Fills `table` with `size` empty entries, then entries 0.. with the given characters.
void Fill (juce::Array<juce::KeyPress>& table, int size, const char* chars, int mods)
{
    // Sets the table's length first: the standard dynamics get 21 entries but only 15 characters,
    // so entries 15 to 20 stay without a key.
    for (int i = 0; i < size; ++i)
        SetMetaKey (table, i, {});
    // The position in the string is the entry's index: in "1234567890hgszf" the 1 goes to entry 0,
    // the 0 to entry 9 and the h to entry 10.
    for (int i = 0; chars[i] != 0; ++i)
        SetMetaKey (table, i, Key (chars[i], mods));
}

struct TGroupTag
{
    const char* tag;
    juce::Array<juce::KeyPress>* table;
};
const TGroupTag kTables[4] = { { "Dynamics", &gDynamicsKeys },
                               { "Expressions", &gExpressionKeys },
                               { "Articulations", &gArticulationKeys },
                               { "Ornaments", &gOrnamentKeys } };
} // namespace

void SetMetaKey (juce::Array<juce::KeyPress>& table, int i, const juce::KeyPress& key)
{
    // an index from a file may be anything: the tables hold at most kMaxMetaKeys entries
    if (i < 0 || i >= kMaxMetaKeys)
        return;
    // entries before i stay empty, so that every key keeps its own index
    while (table.size() < i)
        table.add (juce::KeyPress());
    // The table now has at least i entries, so adding lands exactly on i. With 3 entries and i =
    // 5, empty keys went to 3 and 4 and the new key becomes entry 5.
    if (i < table.size())
        table.set (i, key);
    else
        table.add (key);
}

void SetDefaultMetaKeys (int layout, int group)
{
    auto& first = group == 0 ? gDynamicsKeys : gArticulationKeys;
    auto& second = group == 0 ? gExpressionKeys : gOrnamentKeys;
    first.clear();
    second.clear();
    if (layout == 0 && group == 0)
    {
        Fill (gDynamicsKeys, 21, "1234567890hgszf", 0);
        Fill (gExpressionKeys, 64, "123456789", kCtrl);
    }
    else if (layout == 0 && group == 1)
    {
        Fill (gArticulationKeys, 36, "1234567890", 0);
        Fill (gOrnamentKeys, 16, "1234567890", kCtrl);
    }
    else if (layout == 1 && group == 0)
        Fill (gDynamicsKeys, 21, "0987654321hgszf", 0);
}

void ReadMetaKeys (const juce::XmlElement& prefs)
{
    // An entry the preferences do not mention keeps its standard key, since the stored ones are
    // only laid over these.
    SetDefaultMetaKeys (0, 0);
    SetDefaultMetaKeys (0, 1);
    const auto* meta = prefs.getChildByName ("MetaKeys");
    if (meta == nullptr)
        return;
    for (const auto* group : meta->getChildIterator())
    {
        juce::Array<juce::KeyPress>* table = nullptr;
        for (const auto& t : kTables)
            if (group->getTagName() == t.tag)
                table = t.table;
        // A group with an unknown tag is skipped.
        if (table == nullptr)
            continue;
        for (const auto* entry : group->getChildIterator())
        {
            const juce::String description = entry->getStringAttribute ("description");
            const int index = entry->getIntAttribute ("index", 0);
            // An empty description is stored as an empty key, which removes the default at that
            // index.
            SetMetaKey (*table, index, description.isEmpty() ? juce::KeyPress() : juce::KeyPress::createFromDescription (description));
        }
    }
}

void WriteMetaKeys (juce::XmlElement& prefs)
{
    auto* meta = prefs.createNewChildElement ("MetaKeys");
    for (const auto& t : kTables)
    {
        auto* group = meta->createNewChildElement (t.tag);
        // Entries without a key are written too; left out, they would get their standard key back
        // at the next read.
        for (int i = 0; i < t.table->size(); ++i)
        {
            auto* mapping = group->createNewChildElement ("MAPPING");
            mapping->setAttribute ("index", i);
            const auto& key = t.table->getReference (i);
            mapping->setAttribute ("description", key.isValid() ? key.getTextDescription() : juce::String());
        }
    }
    for (const auto& t : kTables)
    {
        t.table->clear();
        t.table->minimiseStorageOverheads();
    }
}
