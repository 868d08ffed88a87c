/*
 * Checks the look-and-feel classes by calling their drawing and measuring methods directly and
 * then reading pixels or sizes. The theme supplies the colours, so each test holds a TThemeScope
 * while it runs. No window is needed, since the drawing goes into a cleared image.
 */
#include <gtest/gtest.h>
#include "controls/ControlTestUtil.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"

TEST (CLookAndFeel, PopupBackgroundOpacity)
{
    TThemeScope theme;
    CLookAndFeel lf;
    struct Case { float opacity; juce::uint8 alpha; };
    // The menu is more opaque than the setting: 0.6 gives 176 where 0.6 * 255 would be 153, and
    // 0.9 is already solid. Settings above 1 stay at 255.
    const Case cases[] = { { 0.6f, 176 }, { 0.9f, 255 }, { 1.5f, 255 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opacity);
        CTheme::SetDialogOpacity (c.opacity);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            lf.drawPopupMenuBackground (g, 40, 40);
        }
        const auto px = image.getPixelAt (20, 20);
        const auto theme2 = CTheme::Colour (2);
        EXPECT_EQ (c.alpha, px.getAlpha());
        EXPECT_NEAR (theme2.getRed(), px.getRed(), 3); // premultiplied storage rounds
        EXPECT_NEAR (theme2.getBlue(), px.getBlue(), 3);
    }
}

TEST (CLookAndFeel, PopupItemHeights)
{
    TThemeScope theme;
    CLookAndFeel lf;
    int w = 0, h = 0;
    // The standard height of 40 passed in has no effect: a text item is 18 high and a separator
    // 12.
    lf.getIdealPopupMenuItemSize ("Some item", false, 40, w, h);
    EXPECT_EQ (18, h);
    EXPECT_GT (w, 0);
    lf.getIdealPopupMenuItemSize ({}, true, 40, w, h);
    EXPECT_EQ (12, h);
}

TEST (CLookAndFeel, DialogScrollBarsAreThinWithoutArrows)
{
    TThemeScope theme;
    // The scroll bar variant hides the arrow buttons, which the general look and feel keeps.
    CScroLLBarLF lf;
    EXPECT_EQ (12, lf.getDefaultScrollbarWidth());
    EXPECT_FALSE (lf.areScrollbarButtonsVisible());
    CLookAndFeel panel;
    EXPECT_TRUE (panel.areScrollbarButtonsVisible());
}

TEST (CLookAndFeel, SliderValueBarOnlyWithAFillColour)
{
    TThemeScope theme;
    CLookAndFeel lf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 1.0);
    slider.setValue (1.0);
    slider.setBounds (0, 0, 200, 30);
    auto paintAt = [&] (int x, int y)
    {
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        juce::Graphics g (image);
        // The fill runs from the left end to the position argument of 150, not to the slider's own
        // value, which stands at its maximum. So x = 100 lies inside the fill and x = 170 beyond
        // it.
        lf.drawLinearSliderBackground (g, 10, 0, 180, 30, 150.0f, 10.0f, 190.0f, slider.getSliderStyle(), slider);
        return image.getPixelAt (x, y);
    };
    slider.setColour (juce::Slider::trackColourId + 1, juce::Colour (0x00000000u));
    EXPECT_NE (CTheme::Colour (67), paintAt (100, 15));
    // This colour only switches the bar on; what gets painted is theme colour 67, not red.
    slider.setColour (juce::Slider::trackColourId + 1, juce::Colours::red);
    EXPECT_EQ (CTheme::Colour (67), paintAt (100, 15));
    EXPECT_NE (CTheme::Colour (67), paintAt (170, 15)); // past the position
    slider.setLookAndFeel (nullptr);
}
