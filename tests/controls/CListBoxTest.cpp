/*
 * Checks a list box whose attached edit label follows the selection and also drives it. Selecting
 * a row writes its text into the label, and a text change sent with a notification selects the row
 * that matches exactly. The label stays above the list but is moved only when the list is laid out
 * again.
 */
#include <gtest/gtest.h>
#include "controls/ControlTestUtil.h"
#include "controls/CListBox.h"

TEST (CListBox, SelectionAndTypeToSelect)
{
    TThemeScope theme;
    juce::Component parent;
    parent.setBounds (0, 0, 300, 300);
    CListBox list;
    parent.addAndMakeVisible (list);
    list.setBounds (10, 40, 200, 150);
    list.AttachLabel();
    // The label starts 20 above the list and is 21 high, so the two overlap by one pixel.
    EXPECT_EQ (juce::Rectangle<int> (10, 20, 200, 21), list.m_editLabel.getBounds());
    for (auto* t : { "Alpha", "Beta", "Gamma" })
        list.AddItem (t, 7);
    EXPECT_EQ (3, list.getNumRows());

    list.selectRow (1);
    EXPECT_EQ (juce::String ("Beta"), list.m_editLabel.getText());
    list.deselectAllRows();
    EXPECT_EQ (juce::String(), list.m_editLabel.getText());

    list.m_editLabel.setText ("gamma", juce::sendNotificationSync); // case matters
    EXPECT_EQ (-1, list.getSelectedRow());
    list.m_editLabel.setText ("Gamma", juce::sendNotificationSync);
    EXPECT_EQ (2, list.getSelectedRow());

    list.setTopLeftPosition (30, 80);
    // Changing only the position does not make JUCE call resized(), so the test calls it to bring
    // the label along.
    list.resized(); // the next layout
    EXPECT_EQ (juce::Rectangle<int> (30, 60, 200, 21), list.m_editLabel.getBounds());
}

TEST (CListBox, EmptyListDrawsNothing)
{
    TThemeScope theme;
    CListBox list;
    juce::Image image (juce::Image::ARGB, 100, 15, true);
    {
        juce::Graphics g (image);
        // Row 0 is asked for as selected although the list has no rows; not even a highlight may
        // be painted.
        list.paintListBoxItem (0, g, 100, 15, true);
    }
    EXPECT_EQ (0, image.getPixelAt (50, 7).getAlpha());
}
