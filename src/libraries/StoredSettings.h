#pragma once
#include <juce_core/juce_core.h>

// Kinds of settings stored as small XML files in the library folders.
enum EStoredSettingsKind : int
{
    kStoredNoteSpacing = 0, // "Note Spacing" folder, root "NoteSpacing"
    kStoredEngraver = 1     // "Engraving" folder, root "Engraver"
};

// Pops up a menu of the stored files of a kind (by name, at the mouse) and gives the chosen
// file's full path. False, path unchanged, when nothing is stored or the menu is dismissed.
bool ChooseStoredSettings (int kind, juce::String& path);
// The stored files of a kind, in folder-listing order: files whose outermost element is the
// kind's root (case ignored).
juce::Array<juce::File> FindStoredSettings (int kind);
