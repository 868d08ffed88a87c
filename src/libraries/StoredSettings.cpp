/*
 * Scans one library folder for XML files whose root tag fits the requested kind, then offers their
 * names in a menu and turns the answer back into a path.
 */
#include "libraries/StoredSettings.h"
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "score/CDocumentHost.h"

juce::Array<juce::File> FindStoredSettings (int kind)
{
    // Any kind other than kStoredNoteSpacing is handled as the engraver kind.
    const bool spacing = kind == kStoredNoteSpacing;
    const auto folder = GetLibraryFolder (spacing ? "Note Spacing" : "Engraving");
    const juce::String rootName = spacing ? "NoteSpacing" : "Engraver";
    juce::Array<juce::File> matches;
    if (! folder.isDirectory())
        return matches;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
    {
        auto outer = ParseXmlFileSafely (entry.getFile());
        if (outer != nullptr && outer->getTagName().equalsIgnoreCase (rootName))
            matches.add (entry.getFile());
    }
    return matches;
}

bool ChooseStoredSettings (int kind, juce::String& path)
{
    const auto files = FindStoredSettings (kind);
    if (files.isEmpty())
        return false;
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileNameWithoutExtension());
    const int chosen = DocumentHost().ChooseFromMenu (names);
    // Menu answers count from 1: with three files, 1 to 3 are valid and 3 picks files[2]. Other
    // answers leave path untouched.
    if (chosen < 1 || chosen > files.size())
        return false;
    path = files[chosen - 1].getFullPathName();
    return true;
}
