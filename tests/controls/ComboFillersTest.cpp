#include <gtest/gtest.h>
#include <vector>
#include "controls/CComboBox.h"
#include "controls/CComboPopupBox.h"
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
    EXPECT_EQ (1, box.getItemId (0));
    for (int n = 1; n <= 16; ++n)
    {
        EXPECT_EQ ("Channel " + juce::String (n), box.getItemText (n));
        EXPECT_EQ (n + 1, box.getItemId (n));
    }
    EXPECT_EQ (-1, GetChannelCombo (&box));
    SetChannelCombo (&box, 0);
    EXPECT_EQ (0, GetChannelCombo (&box));
    SetChannelCombo (&box, 16);
    EXPECT_EQ (16, GetChannelCombo (&box));
    EXPECT_EQ (juce::String ("Channel 16"), box.getText());
    SetChannelCombo (&box, 40);
    EXPECT_EQ (-1, box.getSelectedItemIndex());
}

TEST (ComboFillers, TransposeList)
{
    TThemeScope theme;
    CComboBox box;
    FillTransposeCombo (&box, true);
    ASSERT_EQ (25, box.getNumItems());
    EXPECT_EQ (juce::String ("None"), box.getItemText (0));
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

    FillTransposeCombo (&box, false);
    EXPECT_EQ (24, box.getNumItems());
}

TEST (ComboFillers, ProgramNumberAndColumns)
{
    TThemeScope theme;
    EXPECT_EQ (juce::String ("007 - "), FormatProgramNumber (7));
    EXPECT_EQ (juce::String ("042 - "), FormatProgramNumber (42));
    EXPECT_EQ (juce::String ("127 - "), FormatProgramNumber (127));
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
    EXPECT_EQ (juce::String ("C4"), box.getItemText (60));
    SetNoteCombo (&box, 60);
    EXPECT_EQ (60, GetNoteCombo (&box));
    EXPECT_EQ (juce::String ("Unison On"), box.getItemText (126));
    box.setSelectedItemIndex (127, juce::dontSendNotification);
    EXPECT_EQ (127, GetNoteCombo (&box));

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

    FillBankCombo (&box, 0, 0);
    EXPECT_EQ (1, box.getNumItems());

    // A plug-in device without patch names lists the General MIDI names from 1.
    FillProgramCombo (&box, 2000, 0, 0, 0, "", key, false);
    ASSERT_EQ (129, box.getNumItems());
    EXPECT_EQ (juce::String ("1. Acoustic Grand Piano"), box.getItemText (1));
    EXPECT_EQ (2, box.getItemId (1));
    EXPECT_EQ (juce::String ("128. Gunshot"), box.getItemText (128));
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
    box.EndWheel();
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (1, box.getSelectedItemIndex());
}
