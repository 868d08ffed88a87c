#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The palette key-stroke tables: entry i of a table is the key that picks symbol i of its
// kind (an empty key press: no key). Group 0 is dynamics and expressions, group 1
// articulations and ornaments. Stored as "MetaKeys" inside the preferences' "Prefs".
// Message thread only.
extern juce::Array<juce::KeyPress> gDynamicsKeys;   // dynamics palette tools (kDynamicsCommands + i)
extern juce::Array<juce::KeyPress> gExpressionKeys; // expression-library entries
extern juce::Array<juce::KeyPress> gArticulationKeys; // articulation palette tools (kArticulationsCommands + i)
extern juce::Array<juce::KeyPress> gOrnamentKeys;   // ornament palette tools (kOrnamentsCommands + i)

// Entries a table can hold; the look-ups use at most 64.
constexpr int kMaxMetaKeys = 256;
// Replaces entry i; past the end the table grows with empty entries up to i. A negative i,
// or one of kMaxMetaKeys and more, is ignored.
void SetMetaKey (juce::Array<juce::KeyPress>& table, int i, const juce::KeyPress& key);
// Empties both tables of a group and fills them with layout 0 (standard) or 1 (alternative);
// another layout leaves them empty.
void SetDefaultMetaKeys (int layout, int group);
// Standard layout for both groups, then the entries stored under "MetaKeys" of `prefs`.
void ReadMetaKeys (const juce::XmlElement& prefs);
// Adds "MetaKeys" with every entry of the four tables to `prefs`, then empties the tables.
void WriteMetaKeys (juce::XmlElement& prefs);
