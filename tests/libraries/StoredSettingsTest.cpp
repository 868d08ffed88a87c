/*
 * Checks how stored settings files are found and offered in a menu. Each test writes files into
 * library folders under a temporary home, then lets a scripted host answer the menu. A file counts
 * by its folder, its extension and its root element, and the caller's path changes only when
 * something is chosen.
 */
#include <gtest/gtest.h>
#include "TempHome.h"
#include "app/Helpers.h"
#include "libraries/StoredSettings.h"
#include "support/TestDocumentHost.h"

namespace
{
void Put (const juce::String& sub, const juce::String& name, const juce::String& text)
{
    // The folder has to exist before the file can be written. A failed ASSERT here leaves only
    // this helper, not the calling test.
    auto folder = GetLibraryFolder (sub);
    folder.createDirectory();
    ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
}
} // namespace

TEST (StoredSettings, ListsMatchingFilesAndReturnsTheChoice)
{
    TempHome home;
    // Only Tight.xml and lower.xml qualify. The others fail by root element, unreadable content,
    // extension or being a folder.
    Put ("Note Spacing", "Tight.xml", "<NoteSpacing WholeNormal=\"700\"/>");
    Put ("Note Spacing", "Loose.xml", "<Engraver/>");
    Put ("Note Spacing", "lower.xml", "<?xml version=\"1.0\"?>\n<notespacing/>");
    Put ("Note Spacing", "Broken.xml", "\x01garbage");
    Put ("Note Spacing", "Tight.txt", "<NoteSpacing/>");
    GetLibraryFolder ("Note Spacing").getChildFile ("Folder.xml").createDirectory();
    Put ("Engraving", "Loose.xml", "<Engraver a=\"1\"><Child/></Engraver>");

    juce::StringArray shown;
    CTestDocumentHost host;
    host.chooseFromMenu = [&] (const juce::StringArray& names) {
        shown = names;
        // Menu answers count from 1, so a missing "Tight" (index -1) would give 0, a dismissal.
        return shown.indexOf ("Tight") + 1;
    };
    juce::String path;
    ASSERT_TRUE (ChooseStoredSettings (kStoredNoteSpacing, path));
    // Sorted without regard to case, so the comparison does not depend on the order in which the
    // menu listed the files.
    shown.sort (true);
    EXPECT_EQ (shown.joinIntoString ("|"), "lower|Tight");
    EXPECT_EQ (path, GetLibraryFolder ("Note Spacing").getChildFile ("Tight.xml").getFullPathName());

    const auto engraving = FindStoredSettings (kStoredEngraver);
    // The Loose.xml in the other folder has the same root element but must not be counted here.
    ASSERT_EQ (engraving.size(), 1);
    EXPECT_EQ (engraving[0].getFileName(), "Loose.xml");
}

TEST (StoredSettings, NothingStoredOrDismissed)
{
    TempHome home;
    CTestDocumentHost host; // its menu is dismissed
    juce::String path = "unchanged";
    EXPECT_FALSE (ChooseStoredSettings (kStoredNoteSpacing, path)); // no folder
    GetLibraryFolder ("Engraving").createDirectory();
    EXPECT_FALSE (ChooseStoredSettings (kStoredEngraver, path)); // empty folder
    // With nothing to offer, no menu is opened at all; both calls return false before that point.
    EXPECT_EQ (host.menus.size(), 0u);

    Put ("Engraving", "A.xml", "<Engraver/>");
    EXPECT_FALSE (ChooseStoredSettings (kStoredEngraver, path)); // dismissed
    EXPECT_EQ (host.menus.size(), 1u);
    EXPECT_EQ (path, "unchanged");
}
