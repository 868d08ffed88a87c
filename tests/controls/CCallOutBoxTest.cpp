// The call-out box's title bar and its keys.
#include <gtest/gtest.h>
#include "controls/CCallOutBox.h"
#include "controls/CTheme.h"

namespace
{
// Theme colours 5 and 6 set for a test and put back after.
struct CScopedTitleColours
{
    // The initialiser list reads both colours before the body overwrites them, which is what lets
    // the destructor restore them.
    CScopedTitleColours (juce::Colour c) : m_old { CTheme::Colour (5), CTheme::Colour (6) }
    {
        CTheme::SetColour (5, c);
        CTheme::SetColour (6, c);
    }
    ~CScopedTitleColours()
    {
        CTheme::SetColour (5, m_old[0]);
        CTheme::SetColour (6, m_old[1]);
    }
    juce::Colour m_old[2];
};

// The image starts out cleared, so a pixel that nothing paints stays transparent, and child
// components are painted along with the box.
juce::Image Snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Brightness is the largest colour channel, so the red used here scores 0xD0 / 0xFF, about 0.82,
// and stays under the 0.9 limit; only the near-white text is counted. The right and bottom edges
// are exclusive.
int CountWhite (const juce::Image& image, juce::Rectangle<int> r)
{
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
    return n;
}
} // namespace

TEST (CallOutBox, DrawsItsTitleBarBehindTheContentsTopStripEvenWithoutAName)
{
    const juce::Colour red (0xFFD00000u);
    CScopedTitleColours colours (red);
    for (const juce::String& name : { juce::String(), juce::String ("Choose Dynamic") })
    {
        juce::Component content; // paints nothing, like a popover's top strip
        content.setSize (240, 100);
        CCallOutBox box (content, { 400, 300, 10, 10 }, nullptr, name);
        // Read after the box is built, so that the bounds are those the content has inside the box
        // and match the snapshot's coordinates.
        const auto c = content.getBounds();
        ASSERT_GT (c.getWidth(), 200) << name;
        const juce::Image image = Snapshot (box);
        // Inset by 8 at the sides and 2 above and below, which keeps the samples away from the
        // edges of the title bar; a content 240 wide gives a bar 224 wide.
        const juce::Rectangle<int> bar (c.getX() + 8, c.getY() + 2, c.getWidth() - 16, CCallOutBox::kTitleHeight - 4);
        // Two opposite corners are sampled, then a point 50 down the content, which must lie below
        // the red strip.
        EXPECT_EQ (image.getPixelAt (bar.getX(), bar.getBottom() - 1), red) << name;
        EXPECT_EQ (image.getPixelAt (bar.getRight() - 1, bar.getY()), red) << name;
        EXPECT_NE (image.getPixelAt (c.getCentreX(), c.getY() + 50), red) << name;
        // the name is written in white across the middle of the bar
        const int white = CountWhite (image, bar);
        if (name.isEmpty())
            EXPECT_EQ (white, 0);
        else
        {
            EXPECT_GT (white, 20) << name;
            // The first 30 pixels of the bar must hold no white, which text aligned to the left
            // would break.
            EXPECT_EQ (CountWhite (image, bar.withWidth (30)), 0) << "centred, not at the left";
        }
    }
}

TEST (CallOutBox, KeysTheContentLeavesStopAtTheBox)
{
    juce::Component content;
    content.setSize (100, 40);
    CCallOutBox box (content, { 400, 300, 10, 10 }, nullptr, "Name");
    // A plain letter and a function key are both reported as handled, so neither travels on to
    // whatever lies behind the box.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}
