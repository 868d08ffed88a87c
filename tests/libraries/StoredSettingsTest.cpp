#include <gtest/gtest.h>
#include "TempHome.h"
#include "app/Helpers.h"
#include "libraries/StoredSettings.h"
#include "platform/CModalSeam.h"

namespace
{
void Put (const juce::String& sub, const juce::String& name, const juce::String& text)
{
    auto folder = GetLibraryFolder (sub);
    folder.createDirectory();
    ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
}

juce::StringArray MenuItems (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    return items;
}
} // namespace

TEST (StoredSettings, ListsMatchingFilesAndReturnsTheChoice)
{
    TempHome home;
    Put ("Note Spacing", "Tight.xml", "<NoteSpacing WholeNormal=\"700\"/>");
    Put ("Note Spacing", "Loose.xml", "<Engraver/>");
    Put ("Note Spacing", "lower.xml", "<?xml version=\"1.0\"?>\n<notespacing/>");
    Put ("Note Spacing", "Broken.xml", "\x01garbage");
    Put ("Note Spacing", "Tight.txt", "<NoteSpacing/>");
    GetLibraryFolder ("Note Spacing").getChildFile ("Folder.xml").createDirectory();
    Put ("Engraving", "Loose.xml", "<Engraver a=\"1\"><Child/></Engraver>");

    juce::StringArray shown;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        EXPECT_EQ (r.kind, TModalRequest::kPopupMenu);
        shown = MenuItems (*r.menu);
        TModalAnswer a;
        a.result = shown.indexOf ("Tight") + 1;
        return a;
    });
    juce::String path;
    ASSERT_TRUE (ChooseStoredSettings (kStoredNoteSpacing, path));
    shown.sort (true);
    EXPECT_EQ (shown.joinIntoString ("|"), "lower|Tight");
    EXPECT_EQ (path, GetLibraryFolder ("Note Spacing").getChildFile ("Tight.xml").getFullPathName());

    const auto engraving = FindStoredSettings (kStoredEngraver);
    ASSERT_EQ (engraving.size(), 1);
    EXPECT_EQ (engraving[0].getFileName(), "Loose.xml");
}

TEST (StoredSettings, NothingStoredOrDismissed)
{
    TempHome home;
    int runs = 0;
    CScopedModalScript script ([&] (const TModalRequest&) {
        ++runs;
        return TModalAnswer {};
    });
    juce::String path = "unchanged";
    EXPECT_FALSE (ChooseStoredSettings (kStoredNoteSpacing, path)); // no folder
    GetLibraryFolder ("Engraving").createDirectory();
    EXPECT_FALSE (ChooseStoredSettings (kStoredEngraver, path)); // empty folder
    EXPECT_EQ (runs, 0);

    Put ("Engraving", "A.xml", "<Engraver/>");
    EXPECT_FALSE (ChooseStoredSettings (kStoredEngraver, path)); // dismissed
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (path, "unchanged");
}
