/*
 * Checks the functions that fill combo boxes with channels, transpositions, notes, controllers,
 * banks and programs, and the sound map lookups that name patches and drums. The list tests fill a
 * box inside a TThemeScope, then compare row count, row text and item id, and run the getters and
 * setters to see how a musical value maps to a selected row. The popup and wheel tests drive the
 * boxes with synthesised mouse events, and a scripted answer stands in for the person choosing
 * from the menu.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "controls/CComboBox.h"
#include "controls/CComboPopupBox.h"
#include "libraries/CSoundMaps.h"
#include "controls/ComboFillers.h"
#include "controls/ControlTestUtil.h"
#include "platform/CModalSeam.h"

TEST (ComboFillers, ChannelList)
{
    TThemeScope theme;
    CComboBox box;
    FillChannelCombo (&box);
    ASSERT_EQ (17, box.getNumItems());
    EXPECT_EQ (juce::String ("None"), box.getItemText (0));
    // Ids run one above the row, because JUCE reserves id 0 for "nothing selected": None is row 0
    // with id 1, Channel 16 is row 16 with id 17.
    EXPECT_EQ (1, box.getItemId (0));
    for (int n = 1; n <= 16; ++n)
    {
        EXPECT_EQ ("Channel " + juce::String (n), box.getItemText (n));
        EXPECT_EQ (n + 1, box.getItemId (n));
    }
    // Filling selects nothing, and the getter reports that as -1, which differs from 0 for a
    // chosen None.
    EXPECT_EQ (-1, GetChannelCombo (&box));
    SetChannelCombo (&box, 0);
    EXPECT_EQ (0, GetChannelCombo (&box));
    SetChannelCombo (&box, 16);
    EXPECT_EQ (16, GetChannelCombo (&box));
    EXPECT_EQ (juce::String ("Channel 16"), box.getText());
    // A channel outside the list clears the selection; row 16 from the step before must not stay.
    SetChannelCombo (&box, 40);
    EXPECT_EQ (-1, box.getSelectedItemIndex());
}

TEST (ComboFillers, TransposeList)
{
    TThemeScope theme;
    CComboBox box;
    FillTransposeCombo (&box, true);
    // None, then -12 to -1 in rows 1 to 12 and 1 to 12 in rows 13 to 24. There is no "0" row,
    // since None stands for it.
    ASSERT_EQ (25, box.getNumItems());
    EXPECT_EQ (juce::String ("None"), box.getItemText (0));
    // The other ids are the transpositions themselves, so None would be 0, which JUCE does not
    // accept as an item id; 32767 takes its place and the getter turns it back into 0.
    EXPECT_EQ (32767, box.getItemId (0));
    EXPECT_EQ (juce::String ("-12"), box.getItemText (1));
    EXPECT_EQ (-12, box.getItemId (1));
    EXPECT_EQ (juce::String ("-1"), box.getItemText (12));
    EXPECT_EQ (juce::String ("1"), box.getItemText (13));
    EXPECT_EQ (12, box.getItemId (24));
    for (int i = 0; i < box.getNumItems(); ++i)
        EXPECT_NE (0, box.getItemId (i));
    SetTransposeCombo (&box, 0);
    EXPECT_EQ (0, box.getSelectedItemIndex());
    EXPECT_EQ (0, GetTransposeCombo (&box));
    SetTransposeCombo (&box, -3);
    EXPECT_EQ (-3, GetTransposeCombo (&box));

    // Refilling must clear the box first: appending would give 25 + 24 = 49 rows.
    FillTransposeCombo (&box, false);
    EXPECT_EQ (24, box.getNumItems());
}

TEST (ComboFillers, ProgramNumberAndColumns)
{
    TThemeScope theme;
    EXPECT_EQ (juce::String ("007 - "), FormatProgramNumber (7));
    EXPECT_EQ (juce::String ("042 - "), FormatProgramNumber (42));
    EXPECT_EQ (juce::String ("127 - "), FormatProgramNumber (127));
    // Pairs of item count and expected columns. 32, 64 and 128 give one column per 32 items and
    // 130 still gives 4, so a remainder adds none; 40 gives 3, so dividing by 32 is not the whole
    // rule.
    const int counts[][2] = { { 40, 3 }, { 32, 1 }, { 64, 2 }, { 128, 4 }, { 130, 4 }, { 3, 0 }, { 0, 0 } };
    for (auto& c : counts)
    {
        SCOPED_TRACE (c[0]);
        EXPECT_EQ (c[1], GetPopupColumnCount (c[0]));
    }
}

TEST (ComboFillers, NoteListWithAndWithoutNone)
{
    TThemeScope theme;
    const uint8_t key[16] = {};
    CComboBox box;
    FillNoteCombo (&box, 0, 0, "", key, false, false);
    ASSERT_EQ (128, box.getNumItems());
    // Without None the row is the pitch. The text depends on the middle C preference, which
    // TThemeScope sets so that pitch 60 reads C4.
    EXPECT_EQ (juce::String ("C4"), box.getItemText (60));
    SetNoteCombo (&box, 60);
    EXPECT_EQ (60, GetNoteCombo (&box));
    EXPECT_EQ (juce::String ("Unison On"), box.getItemText (126));
    box.setSelectedItemIndex (127, juce::dontSendNotification);
    EXPECT_EQ (127, GetNoteCombo (&box));

    // With None in row 0 each pitch moves down one row, but the getter still returns the row:
    // pitch 60 comes back as 61, so a caller has to subtract one itself.
    FillNoteCombo (&box, 0, 0, "", key, true, false);
    ASSERT_EQ (129, box.getNumItems());
    box.setSelectedItemIndex (0, juce::dontSendNotification);
    EXPECT_EQ (0, GetNoteCombo (&box));
    box.setSelectedItemIndex (61, juce::dontSendNotification); // pitch 60
    EXPECT_EQ (61, GetNoteCombo (&box));
}

TEST (ComboFillers, WithoutSoundMaps)
{
    TThemeScope theme;
    const uint8_t key[16] = {};
    CComboBox box;
    FillControllerCombo (&box, 0, 0, "", key, "None", false);
    EXPECT_EQ (1, box.getNumItems());

    // The box still holds the controller row here, so a filler that added its row without clearing
    // would count 2.
    FillBankCombo (&box, 0, 0);
    EXPECT_EQ (1, box.getNumItems());

    // A plug-in device without patch names lists the General MIDI names from 1.
    FillProgramCombo (&box, 2000, 0, 0, 0, "", key, false);
    ASSERT_EQ (129, box.getNumItems());
    EXPECT_EQ (juce::String ("1. Acoustic Grand Piano"), box.getItemText (1));
    // Program 0 is shown as number 1, sits in row 1 behind the leading row, and has id 2.
    EXPECT_EQ (2, box.getItemId (1));
    EXPECT_EQ (juce::String ("128. Gunshot"), box.getItemText (128));
}

// The General MIDI outputs name their programs, and on the drum channel their kits.
TEST (ComboFillers, GeneralMidiProgramsAreNamed)
{
    TThemeScope theme;
    const uint8_t key[16] = {};
    CComboBox box;
    FillProgramCombo (&box, 0, 0, 0, 0, "", key, false);
    ASSERT_EQ (129, box.getNumItems());
    EXPECT_EQ (juce::String ("Acoustic Grand Piano"), box.getItemText (1));
    EXPECT_EQ (juce::String ("Gunshot"), box.getItemText (128));

    // Channels count from 0, so 9 is MIDI channel 10, the General MIDI drum channel. The list
    // stops at program 56: one leading row plus 57 programs makes 58, and a program without a kit
    // shows its number, as program 1 shows "2".
    FillProgramCombo (&box, 1, 0, 9, 0, "", key, false);
    ASSERT_EQ (58, box.getNumItems());
    EXPECT_EQ (juce::String ("Standard Kit"), box.getItemText (1));
    EXPECT_EQ (juce::String ("2"), box.getItemText (2));
    EXPECT_EQ (juce::String ("Brush Kit"), box.getItemText (41));
    EXPECT_EQ (juce::String ("SFX Kit"), box.getItemText (57));
}

TEST (CSoundMaps, PatchNamesOfTheGeneralMidiMapOnly)
{
    // The program counts from 0 and the expected number from 1. "No program" and "no map" give the
    // same two strings, so only the returned bool tells them apart.
    struct TCase { int device, channel, program; const char* name; const char* number; bool named; };
    const TCase cases[] = {
        { 0, 0, 0, "Acoustic Grand Piano", "1", true },
        { 1, 3, 40, "Violin", "41", true },
        { 0, 9, 0, "Standard Kit", "1", true },
        { 0, 9, 3, "4", "4", true },      // no kit on that program: its number
        { 0, 0, -1, "None", "", true },   // no program
        { 2, 0, 5, "None", "", false },   // a device without a map
        { 2000, 0, 5, "None", "", false },
    };
    for (const auto& c : cases)
    {
        // Fresh strings for each case, so "None" has to be written by the call even when it
        // returns false.
        juce::String name, number;
        EXPECT_EQ (c.named, gSoundMaps.GetPatchName (c.device, 0, c.channel, 0, c.program, name, number))
            << c.device << " " << c.program;
        EXPECT_EQ (juce::String (c.name), name) << c.device << " " << c.program;
        EXPECT_EQ (juce::String (c.number), number) << c.device << " " << c.program;
    }
    EXPECT_EQ (0, gSoundMaps.CountPatches (2, 0, 0, 0));
}

TEST (CComboPopupBox, SeparatorKeepsNumberingAndChoiceSelects)
{
    TThemeScope theme;
    juce::Component parent;
    CComboPopupBox box;
    parent.addAndMakeVisible (box);
    box.addItem ("One", 10);
    box.addItem ("\n", 11);
    box.addItem ("Three", 12);
    box.setSelectedItemIndex (0, juce::dontSendNotification);

    std::vector<std::pair<int, juce::String>> seen;
    int separators = 0;
    // The script must be in place before mouseDown, which opens the menu and gets its answer from
    // here.
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        EXPECT_EQ (TModalRequest::kPopupMenu, r.kind);
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
        {
            if (it.getItem().isSeparator)
                ++separators;
            else
                seen.push_back ({ it.getItem().itemID, it.getItem().text });
        }
        // Menu ids are the row plus one, not the box's own ids 10 to 12, so 3 picks row 2,
        // "Three".
        return TModalAnswer { 3, {} };
    });
    box.mouseDown (MakeMouseEvent (box, { 2.0f, 2.0f }, { 2.0f, 2.0f }));
    ASSERT_EQ (2u, seen.size());
    EXPECT_EQ (1, seen[0].first);
    EXPECT_EQ (3, seen[1].first); // the separator's index is skipped, not reused
    EXPECT_EQ (1, separators);
    EXPECT_EQ (2, box.getSelectedItemIndex());
}

TEST (CComboBox, WheelStepsWithinTheList)
{
    TThemeScope theme;
    CComboBox box;
    box.addItem ("a", 1);
    box.addItem ("b", 2);
    const auto e = MakeMouseEvent (box, { 1.0f, 1.0f }, { 1.0f, 1.0f });
    box.mouseWheelMove (e, Wheel (1.0f)); // up with no selection: nothing
    EXPECT_EQ (-1, box.getSelectedItemIndex());
    box.mouseWheelMove (e, Wheel (-1.0f));
    EXPECT_EQ (0, box.getSelectedItemIndex());
    box.mouseWheelMove (e, Wheel (-1.0f));
    EXPECT_EQ (1, box.getSelectedItemIndex());
    box.mouseWheelMove (e, Wheel (-1.0f)); // already last
    EXPECT_EQ (1, box.getSelectedItemIndex());
    // Ends the wheel gesture by hand: the timer must be stopped and the row reached must stay.
    box.EndWheel();
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (1, box.getSelectedItemIndex());
}

// A percussion track on a General MIDI output finds its drums' names and places in the kit.
TEST (CSoundMaps, GeneralMidiKitNamesItsDrums)
{
    std::vector<TNoteName> kit;
    const int16_t soundId[8] = {};
    ASSERT_TRUE (gSoundMaps.GetNoteNames (0, 0, "Standard Kit", soundId, kit));
    ASSERT_EQ (47u, kit.size()); // keys 35 to 81
    // The key must be in the kit, because the search result is dereferenced without comparing it
    // to the end.
    const auto find = [&kit] (int key) { return *std::find_if (kit.begin(), kit.end(), [key] (const TNoteName& n) { return n.pitch == key; }); };
    EXPECT_STREQ ("Acoustic Snare", find (38).name);
    EXPECT_EQ (1, find (38).staffPos); // the third space
    EXPECT_EQ (1, find (36).voice);    // the feet below
    EXPECT_EQ (4, find (42).head);     // a cross above the staff
    EXPECT_EQ (5, find (42).staffPos);

    EXPECT_TRUE (gSoundMaps.GetNoteNames (1, 0, "Drum Set", soundId, kit));
    // A name that is no kit must also empty the vector, or the drums of an earlier call would
    // remain.
    EXPECT_FALSE (gSoundMaps.GetNoteNames (0, 0, "Violin", soundId, kit));
    EXPECT_TRUE (kit.empty());
    EXPECT_FALSE (gSoundMaps.GetNoteNames (2, 0, "Standard Kit", soundId, kit));
}
