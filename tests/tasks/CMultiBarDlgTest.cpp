// The multi-measure rest preview painted into an image: where the count and the range go, the
// jazz slant and the end caps.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "TestPaths.h"
#include "tasks/CMultiBarDlg.h"
#include "tasks/CMultiBarPane.h"
#include "tasks/TMultiBarParams.h"

namespace
{
// Each test changes m_params or m_count, paints the pane again and samples pixels. The pane holds
// a pointer to m_params, which in turn points to m_count, so a change shows in the next Paint
// without another setup.
class MultiBarPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_params.pNumBars = &m_count;
        m_params.displayNumber = 5; // the sixth measure
        m_params.rest.m_pctWidth = 90;
        m_params.restFont = { 0, 14, 0, 0 };
        m_params.numberFont = { 0, 12, 0, 0 };
        m_pane.m_pParams = &m_params;
        m_pane.setSize (CMultiBarPane::kWidth, CMultiBarPane::kHeight);
    }
    juce::Image Paint (const char* name = nullptr)
    {
        // The image starts out black, so the tests that expect light pixels also rely on the pane
        // painting its background.
        juce::Image image (juce::Image::RGB, m_pane.getWidth(), m_pane.getHeight(), true);
        juce::Graphics g (image);
        m_pane.paintEntireComponent (g, false);
        if (name != nullptr)
        {
            const juce::File f = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (name);
            // FileOutputStream appends to an existing file, so the picture of an earlier run has
            // to go first.
            f.deleteFile();
            juce::FileOutputStream out (f);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        return image;
    }
    // Brightness is that of the strongest colour channel, so pure red is not dark. A pixel outside
    // the image reads as transparent black and would count as dark.
    static bool Dark (const juce::Image& im, int x, int y) { return im.getPixelAt (x, y).getBrightness() < 0.5f; }
    // Dark pixels in the rows [y0, y1) between the barlines.
    static int DarkIn (const juce::Image& im, int y0, int y1)
    {
        int n = 0;
        // Clamping the rows keeps places outside the image from being counted as dark. The columns
        // are not clamped, so the image must be at least 158 pixels wide.
        for (int y = std::max (0, y0); y < std::min (im.getHeight(), y1); ++y)
            for (int x = 62; x < 158; ++x)
                n += Dark (im, x, y) ? 1 : 0;
        return n;
    }

    // Declared in this order so that the pane is destroyed before the parameters it points to, and
    // these before the count.
    int m_count = 8;
    TMultiBarParams m_params;
    CMultiBarPane m_pane;
    // The bar spans 90 pixels around x = 110, from 65 to 155, which goes with the m_pctWidth of 90
    // in SetUp.
    static constexpr int kMid = 50, kLeft = 110 - 45, kRight = 110 + 45;
};
} // namespace

TEST_F (MultiBarPaneTest, TheRangeOfEightMeasuresFromTheSixthReadsSixToThirteen)
{
    // displayNumber counts from zero: the first measure is 5 + 1 = 6 and the last 6 + 8 - 1 = 13.
    EXPECT_EQ (m_pane.GetRangeText(), "6 - 13");
    m_count = 1;
    EXPECT_EQ (m_pane.GetRangeText(), "6 - 6");
}

TEST_F (MultiBarPaneTest, TheNumberGoesAboveOrBelowTheStaffAndTheRangeTakesTheOtherPlace)
{
    const juce::Image above = Paint ("multibar-above.png");
    // The 16 rows on either side of the middle are left out, so that the staff and the rest itself
    // do not count.
    EXPECT_GT (DarkIn (above, 0, kMid - 16), 0);
    EXPECT_EQ (DarkIn (above, kMid + 16, 100), 0);

    m_params.rest.Set (CMultiRest::kShowBelow, true);
    const juce::Image below = Paint ("multibar-below.png");
    EXPECT_EQ (DarkIn (below, 0, kMid - 16), 0);
    EXPECT_GT (DarkIn (below, kMid + 16, 100), 0);

    // kShowBelow is still set, so the number stays below and the dark pixels above must come from
    // the range.
    m_params.rest.Set (CMultiRest::kShowRange, true);
    const juce::Image both = Paint ("multibar-range.png");
    EXPECT_GT (DarkIn (both, 0, kMid - 16), 0);
    EXPECT_GT (DarkIn (both, kMid + 16, 100), 0);

    m_params.rest.Set (CMultiRest::kHideMain, true);
    m_params.rest.Set (CMultiRest::kShowRange, false);
    const juce::Image none = Paint();
    EXPECT_EQ (DarkIn (none, 0, kMid - 16), 0);
    EXPECT_EQ (DarkIn (none, kMid + 16, 100), 0);
}

TEST_F (MultiBarPaneTest, JazzSlantsTheBarAndNoneDrawsNoCaps)
{
    m_params.rest.Set (CMultiRest::kHideMain, true);
    const juce::Image normal = Paint();
    // Sampled 4 pixels inside the end, to meet the bar and not its cap.
    EXPECT_TRUE (Dark (normal, kLeft + 4, kMid));
    EXPECT_FALSE (Dark (normal, kLeft + 4, kMid + 6));

    m_params.rest.Set (CMultiRest::kJazz, true);
    const juce::Image jazz = Paint ("multibar-jazz.png");
    EXPECT_TRUE (Dark (jazz, kLeft + 3, kMid + 6)) << "low on the left";
    EXPECT_TRUE (Dark (jazz, kRight - 3, kMid - 6)) << "high on the right";
    // Dark above the middle but light below it here shows a slant, not merely a thicker bar.
    EXPECT_FALSE (Dark (jazz, kRight - 3, kMid + 4));

    m_params.rest.Set (CMultiRest::kJazz, false);
    // thick caps reach 7 pixels above and below the bar; none leaves the space clear
    m_params.rest.m_flags2 = (uint8_t) ((m_params.rest.m_flags2 & ~CMultiRest::kEndCapMask) | (1 << 3));
    const juce::Image thick = Paint ("multibar-thick.png");
    EXPECT_TRUE (Dark (thick, kLeft, kMid - 5));
    EXPECT_TRUE (Dark (thick, kRight, kMid + 5));
    // The old choice is masked out first: or-ing 2 onto the 1 set before would give 3.
    m_params.rest.m_flags2 = (uint8_t) ((m_params.rest.m_flags2 & ~CMultiRest::kEndCapMask) | (2 << 3));
    const juce::Image none = Paint();
    EXPECT_FALSE (Dark (none, kLeft, kMid - 5));
    EXPECT_FALSE (Dark (none, kRight, kMid + 5));
}

// The whole dialog as it opens: its groups, the preview and the two fields under it.
TEST_F (MultiBarPaneTest, TheDialogShowsItsGroupsThePreviewAndTheFields)
{
    // Set before Setup, from which the count field takes its upper limit.
    m_params.maxBars = 20;
    m_params.rest.Set (CMultiRest::kShowRange, true);
    CMultiBarDlg dlg;
    dlg.Setup (&m_params);
    dlg.setSize (520, 266);
    EXPECT_EQ (dlg.m_frame.getWidth() - 20, 520);
    EXPECT_EQ (dlg.m_frame.getHeight() - 50, 260);
    EXPECT_EQ (dlg.m_count.GetValue(), 8);
    EXPECT_EQ (dlg.m_count.m_max, 20);
    EXPECT_EQ (dlg.m_fill.GetValue(), 90);
    EXPECT_TRUE (dlg.m_showNumber.getToggleState());
    EXPECT_TRUE (dlg.m_showRange.getToggleState());
    EXPECT_TRUE (dlg.m_thin.getToggleState());
    EXPECT_EQ (dlg.m_editOnOpen, &dlg.m_count) << "the count is edited as the dialog opens";
    // a click on "Thick" leaves one end cap chosen and the preview follows
    dlg.m_thick.setToggleState (true, juce::dontSendNotification);
    dlg.buttonClicked (&dlg.m_thick);
    EXPECT_EQ (m_params.rest.GetEndCap(), 1);
    EXPECT_FALSE (dlg.m_thin.getToggleState());
    dlg.m_count.SetValue (12);
    dlg.labelTextChanged (&dlg.m_count);
    // The edit arrives in the test's own variable through pNumBars, so the dialog works on the
    // caller's count.
    EXPECT_EQ (m_count, 12);
    juce::Image image (juce::Image::RGB, dlg.getWidth(), dlg.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff3c3c40)); // the dialog frame's dark ground
    dlg.paintEntireComponent (g, false);
    const juce::File f = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("multibar-dialog.png");
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
