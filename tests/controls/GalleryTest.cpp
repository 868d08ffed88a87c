/*
 * Renders the controls into images in memory and checks the pixels, with no window involved. The
 * gallery test places local controls on a CPane, sets their states, paints the whole tree once,
 * saves it as a PNG and hands image and file to the reference comparison. The second test paints
 * check box and radio text alone and looks for ink at the edges. Both tests install a local
 * CLookAndFeel through the component and the global gLookAndFeel, and both pointers have to be
 * cleared before that object goes out of scope.
 */
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "support/ReferenceImage.h"
#include "controls/CAESlider.h"
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CCloseBox.h"
#include "controls/CComboBox.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CLookAndFeel.h"
#include "controls/CListBox.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"
#include "controls/CRedPlayLine.h"
#include "controls/CSectionPane.h"
#include "controls/CSlider.h"
#include "controls/ComboFillers.h"
#include "controls/ControlDrawing.h"
#include "controls/ControlTestUtil.h"

// One of each control in its states, painted into a picture for review. The reviewed copy
// lives in tests/fixtures/controls.
TEST (ControlsGallery, PaintsEveryControl)
{
    // Puts the theme at its defaults, so the picture does not depend on the preferences an earlier
    // test left.
    TThemeScope theme;
    CLookAndFeel lf;
    gLookAndFeel = &lf;

    // Declared after the look-and-feel and before the controls, so the controls are destroyed
    // first and, as JUCE components do, take themselves out of the pane.
    CPane pane;
    pane.setLookAndFeel (&lf);
    pane.setBounds (0, 0, 640, 420);

    CSectionPane section;
    section.m_title = "Section";
    pane.AddChildAt (&section, 10, 10, 300, 190);
    CGroupBox panelGroup, dialogGroup;
    pane.AddGroupBox (&panelGroup, { 330, 10, 140, 90 }, false, "Panel box");
    pane.AddGroupBox (&dialogGroup, { 480, 10, 150, 90 }, true, "Dialog box");

    CButton normal, highlighted, disabled, flat, flatFramed;
    pane.AddButton (&normal, &pane, { 20, 40, 80, 22 }, false, "Normal");
    pane.AddButton (&highlighted, &pane, { 110, 40, 80, 22 }, false, "Default");
    // States may be set after adding, since nothing is painted until paintEntireComponent below.
    highlighted.m_bHighlighted = true;
    pane.AddButton (&disabled, &pane, { 200, 40, 80, 22 }, false, "Disabled");
    disabled.setEnabled (false);
    pane.AddButton (&flat, &pane, { 20, 70, 80, 22 }, true, "Cancel");
    pane.AddButton (&flatFramed, &pane, { 110, 70, 80, 22 }, true, "Done");
    flatFramed.m_bFramed = true;

    // Three buttons of 50 pixels at x 20, 70 and 120 touch each other. The connected edges must
    // match the neighbours, so the middle one names both sides.
    CButton left, middle, right;
    pane.AddButton (&left, &pane, { 20, 100, 50, 22 }, false, "L");
    pane.AddButton (&middle, &pane, { 70, 100, 50, 22 }, false, "M");
    pane.AddButton (&right, &pane, { 120, 100, 50, 22 }, false, "R");
    left.setConnectedEdges (juce::Button::ConnectedOnRight);
    middle.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    right.setConnectedEdges (juce::Button::ConnectedOnLeft);
    middle.setToggleState (true, juce::dontSendNotification);

    CMenuButton menu;
    pane.AddButton (&menu, &pane, { 190, 100, 100, 22 }, false, "Menu");

    CCheckBox checkOn, checkOff, checkDisabled;
    pane.AddButton (&checkOn, &pane, { 20, 130, 90, 18 }, false, "Checked");
    checkOn.setToggleState (true, juce::dontSendNotification);
    pane.AddButton (&checkOff, &pane, { 110, 130, 90, 18 }, false, "Unchecked");
    pane.AddButton (&checkDisabled, &pane, { 200, 130, 100, 18 }, false, "Disabled");
    checkDisabled.setEnabled (false);
    CRadioBtn radioOn, radioOff;
    pane.AddButton (&radioOn, &pane, { 20, 155, 90, 18 }, false, "Radio on");
    radioOn.setToggleState (true, juce::dontSendNotification);
    pane.AddButton (&radioOff, &pane, { 110, 155, 90, 18 }, false, "Radio off");
    CCloseBox close;
    pane.AddButton (&close, &pane, { 270, 155, 18, 18 }, false, {});

    CLabel panelLabel, dialogLabel;
    pane.AddLabel (&panelLabel, { 340, 30, 120, 18 }, false, "Panel label", 1);
    pane.AddLabel (&dialogLabel, { 490, 30, 130, 18 }, true, "Dialog label", 1);
    CNumeric number, hundredths;
    pane.AddNumeric (&number, &pane, { 340, 60, 60, 20 }, false, false);
    number.SetValue (120);
    pane.AddNumeric (&hundredths, &pane, { 490, 60, 70, 20 }, true, true);
    hundredths.SetRangeAndValue (1250, 0, 10000);
    CEditBox edit;
    pane.AddEditBox (&edit, &pane, { 340, 110, 140, 22 }, true);
    edit.setText ("Edit box", juce::dontSendNotification);

    CComboBox panelCombo, dialogCombo;
    pane.AddComboBox (&panelCombo, &pane, { 340, 145, 130, 22 }, false);
    FillChannelCombo (&panelCombo);
    SetChannelCombo (&panelCombo, 3);
    pane.AddComboBox (&dialogCombo, &pane, { 490, 145, 130, 22 }, true);
    FillTransposeCombo (&dialogCombo, true);
    // Zero selects the None row, so the closed box has text to paint.
    SetTransposeCombo (&dialogCombo, 0);

    CSlider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0, 100, 1);
    slider.setValue (60);
    // In JUCE's slider colour ids the one after trackColourId is rotarySliderFillColourId, so
    // white goes to that id and not to the track.
    slider.setColour (juce::Slider::trackColourId + 1, juce::Colours::white);
    pane.AddChildAt (&slider, 20, 215, 200, 24);
    CKnob knob, bipolar;
    knob.setRange (0, 1, 0.01);
    knob.setValue (0.7);
    pane.AddChildAt (&knob, 240, 210, 44, 44);
    bipolar.m_bBipolar = true;
    bipolar.setRange (-1, 1, 0.01);
    // Below zero, which is the middle of this range, so the picture covers the negative side: -0.4
    // lies at 0.3 of the travel.
    bipolar.setValue (-0.4);
    pane.AddChildAt (&bipolar, 290, 210, 44, 44);
    CAEKnob aeKnob;
    aeKnob.setRange (0, 1, 0.01);
    aeKnob.setValue (0.25);
    pane.AddChildAt (&aeKnob, 340, 210, 40, 40);
    CAEPillSlider pill, pillActive;
    pill.setRange (0, 127, 1);
    pill.setValue (40);
    pill.setName ("Pill");
    pane.AddChildAt (&pill, 390, 215, 100, 18);
    pillActive.setRange (0, 127, 1);
    pillActive.setValue (100);
    pillActive.m_bActive = true;
    pane.AddChildAt (&pillActive, 500, 215, 100, 18);

    CListBox list;
    pane.AddChildAt (&list, 20, 290, 200, 110);
    for (auto* t : { "First row", "Second row", "Third row" })
        list.AddItem (t, 1);
    // Rows count from 0, so this is "Second row".
    list.selectRow (1);

    CRedPlayLine playLine;
    pane.AddChildAt (&playLine, 240, 270, 11, 130);

    // Calls the drawing functions directly, so their flag combinations are covered without a
    // control that happens to use them.
    struct TBoxes : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            DrawMenuButton (g, "Dialog menu", { 0, 0, 150, 22 }, true, true, true, false, true,
                            juce::Justification::centredLeft);
            DrawMenuButton (g, "Panel menu", { 0, 30, 150, 22 }, false, true, false, false, true,
                            juce::Justification::centredLeft);
            DrawGradientBox (g, { 0, 60, 150, 22 }, true, true, true);
        }
    } boxes;
    pane.AddChildAt (&boxes, 270, 290, 160, 100);

    // A real popup menu opens in its own window and would not be painted with the pane, so its
    // look-and-feel methods are called here instead. The rows stack at 2, 20 and 32 and end at 50,
    // inside the height of 54.
    struct TPopup : juce::Component
    {
        explicit TPopup (CLookAndFeel& l) : lf (l) {}
        void paint (juce::Graphics& g) override
        {
            lf.drawPopupMenuBackground (g, getWidth(), getHeight());
            lf.drawPopupMenuItem (g, { 0, 2, getWidth(), 18 }, false, true, true, true, false, "Highlighted", "Ctrl+H",
                                  nullptr, nullptr);
            lf.drawPopupMenuItem (g, { 0, 20, getWidth(), 12 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
            lf.drawPopupMenuItem (g, { 0, 32, getWidth(), 18 }, false, true, false, false, true, "Submenu", {}, nullptr,
                                  nullptr);
        }
        CLookAndFeel& lf;
    } popup (lf);
    pane.AddChildAt (&popup, 450, 290, 170, 54);
    // Set on the look-and-feel itself, and before the paint below, because the popup rows are
    // drawn straight through it.
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, CTheme::Colour (3));
    lf.setColour (juce::PopupMenu::textColourId, juce::Colours::white);

    juce::Image image (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
    {
        juce::Graphics g (image);
        // An opaque ground under the pane, so translucent parts blend with the theme's colour and
        // not with empty pixels.
        g.fillAll (CTheme::Colour (1));
        pane.paintEntireComponent (g, true);
    }
    const juce::File dir (KESTRUNE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    const juce::File out = dir.getChildFile ("controls-gallery.png");
    // A JUCE FileOutputStream appends to an existing file, so without this an old picture would
    // stay at the front.
    out.deleteFile();
    {
        // The scope closes the stream, so the file is complete before the comparison below is
        // given it.
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Spot checks of the drawing rules, independent of text rendering.
    EXPECT_EQ (CTheme::Colour (92), image.getPixelAt (245, 2 + 270)); // play-line triangle
    // A missing control changes far more pixels than text rendering may.
    ExpectMatchesReference (image, out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("controls/controls-gallery.png"), 48, 40);

    pane.setLookAndFeel (nullptr);
    // The look-and-feel is a local, and the global must not keep pointing at it after the test.
    gLookAndFeel = nullptr;
}

// A check box's and a radio button's text, with the descenders of g, j, p, q and y, fits the
// 16-pixel box the dialogs give them: no ink on its first or last row, where it would be cut.
TEST (ControlsGallery, CheckBoxAndRadioTextFitTheirBoxes)
{
    TThemeScope theme;
    CLookAndFeel lf;
    gLookAndFeel = &lf;
    CCheckBox check;
    CRadioBtn radio;
    // The radio button is cast to its base so that both pointers in the list have one type.
    for (CCheckBox* box : { &check, static_cast<CCheckBox*> (&radio) })
    {
        SCOPED_TRACE (box == &check ? "check box" : "radio button");
        box->setLookAndFeel (&lf);
        box->setButtonText ("Drag gjpqy Through end");
        box->setBounds (0, 0, 270, 16);
        // Starts fully transparent, so a pixel's alpha alone tells whether something was drawn
        // there.
        juce::Image image (juce::Image::ARGB, 270, 16, true);
        {
            juce::Graphics g (image);
            box->paintEntireComponent (g, true);
        }
        // The first and last rows with ink; -1 means none found yet.
        int top = -1, bottom = -1;
        // The scan starts at x 16 to leave out the mark at the left, whose ink would otherwise
        // count as text. Alpha up to 40 is ignored as faint smoothing.
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 270; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        ASSERT_GE (top, 0) << "no text drawn";
        EXPECT_GT (top, 0) << "the text's top is cut";
        EXPECT_LT (bottom, 15) << "the descenders are cut";
        // Text scaled down would pass the two checks above, so the ink must span at least 12 rows:
        // rows 2 to 13 give 11 and pass.
        EXPECT_GT (bottom - top, 10) << "the text shrank to fit";
        box->setLookAndFeel (nullptr);
    }
    gLookAndFeel = nullptr;
}
