/*
 * Checks how a pane sets up the controls handed to it: bounds, text colours, keyboard focus and
 * registration for theme changes. The flags passed to each Add call choose between dialog and
 * panel styling or turn on a mode. The controls belong to the test and not to the pane, which
 * receives only their addresses.
 */
#include <gtest/gtest.h>
#include "controls/ControlTestUtil.h"
#include "controls/CButton.h"
#include "controls/CColorListenerList.h"
#include "controls/CComboBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"
#include "controls/CTheme.h"

TEST (CPane, LabelWidthFitting)
{
    TThemeScope theme;
    const juce::Rectangle<int> b (100, 10, 50, 20);
    // Right: the right edge stays, the label grows to the left.
    EXPECT_EQ (juce::Rectangle<int> (68, 10, 82, 20), CPane::FitLabelBounds (b, 80, 2));
    EXPECT_EQ (juce::Rectangle<int> (100, 10, 82, 20), CPane::FitLabelBounds (b, 80, 1));
    // Flag 4 centres the label: the middle stays at 125, so x becomes 125 - 41 = 84.
    EXPECT_EQ (juce::Rectangle<int> (84, 10, 82, 20), CPane::FitLabelBounds (b, 80, 4));
    EXPECT_EQ (150, CPane::FitLabelBounds (b, 80, 2).getRight());
}

TEST (CPane, AddOperationsConfigureControls)
{
    TThemeScope theme;
    CPane pane;
    pane.setBounds (0, 0, 400, 300);
    CButton plain, focus;
    pane.AddButton (&plain, &pane, { 10, 10, 60, 22 }, false, "Plain");
    pane.AddButton (&focus, &pane, { 10, 40, 60, 22 }, true, "Focus");
    // A button without focus gets the theme's text colour in both states. One that wants focus has
    // no colour of its own set, so the look and feel decides.
    EXPECT_EQ (CTheme::Colour (15), plain.findColour (juce::TextButton::textColourOnId));
    EXPECT_EQ (CTheme::Colour (15), plain.findColour (juce::TextButton::textColourOffId));
    EXPECT_FALSE (plain.getWantsKeyboardFocus());
    EXPECT_TRUE (focus.m_bWantsFocus);
    EXPECT_TRUE (focus.getWantsKeyboardFocus());
    EXPECT_FALSE (focus.isColourSpecified (juce::TextButton::textColourOnId));

    juce::Font font (15.0f);
    CButton measured;
    // Passing a font makes the button fit its caption: the width of 10 is replaced by the text
    // width plus 20, and the left edge stays at 5.
    pane.AddButton (&measured, &pane, { 5, 70, 10, 22 }, false, "Measured", &font);
    EXPECT_EQ (font.getStringWidth ("Measured") + 20, measured.getWidth());
    EXPECT_EQ (5, measured.getX());

    CLabel dlgLabel, panelLabel;
    pane.AddLabel (&dlgLabel, { 10, 100, 80, 20 }, true, "Dialog", 1);
    pane.AddLabel (&panelLabel, { 10, 130, 80, 20 }, false, "Panel", 1);
    // The true flag marks the label as a dialog one, with the id "dlg" and white text; a panel
    // label takes theme colour 15.
    EXPECT_EQ (juce::String ("dlg"), dlgLabel.getComponentID());
    EXPECT_EQ (juce::Colours::white, dlgLabel.findColour (juce::Label::textColourId));
    EXPECT_EQ (CTheme::Colour (15), panelLabel.findColour (juce::Label::textColourId));
    // AddLabel also registers the label, so it hears of later theme changes.
    EXPECT_TRUE (CColorListenerList::Get().Contains (&dlgLabel));

    CNumeric field;
    pane.AddNumeric (&field, &pane, { 10, 160, 50, 20 }, true, true);
    EXPECT_TRUE (field.m_bHundredths);
    EXPECT_EQ (CTheme::Colour (33), field.findColour (juce::Label::textColourId));

    CComboBox combo;
    pane.AddComboBox (&combo, &pane, { 10, 190, 100, 20 }, false);
    EXPECT_EQ (CTheme::Colour (40), combo.findColour (juce::ComboBox::textColourId));
    EXPECT_TRUE (combo.isVisible());
}
