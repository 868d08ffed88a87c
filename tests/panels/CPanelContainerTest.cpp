/*
 * Checks how a press along the width of a tab container becomes a tab selection, and that a
 * container narrower than its tab count selects nothing and can still be painted. A synthetic
 * press goes to mouseDown, the container finds the tab under it, and the overridden SelectTab
 * notes the index and the animate flag instead of showing a page.
 */
#include <gtest/gtest.h>
#include "panels/CPanelContainer.h"

namespace
{
// A container of n empty tabs that records what it was asked to select.
class CTabsUnderTest : public CPanelContainer
{
public:
    explicit CTabsUnderTest (int tabs) { m_numTabs = tabs; }
    juce::String GetTabName (int i) override { return "Tab " + juce::String (i); }
    void SelectTab (int index, bool animate) override { selected.push_back ({ index, animate }); }
    juce::Component* GetPage (int) override { return nullptr; }
    std::vector<std::pair<int, bool>> selected;
};

juce::MouseEvent PressAt (juce::Component& c, int x)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p ((float) x, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}
} // namespace

TEST (CPanelContainerTest, ClicksMapToEqualTabsAndTheRemainderSelectsNothing)
{
    CTabsUnderTest tabs (3);
    tabs.setSize (290, 400); // tabs of 96 pixels, 2 left over
    const struct
    {
        int x, tab;
    } cases[] = { { 0, 0 }, { 95, 0 }, { 96, 1 }, { 191, 1 }, { 192, 2 }, { 287, 2 }, { 288, -1 }, { 289, -1 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tabs.TabAt (c.x), c.tab) << "x " << c.x;
        // One container serves all the cases, so the record is emptied first; otherwise the second
        // hit would find two entries.
        tabs.selected.clear();
        tabs.mouseDown (PressAt (tabs, c.x));
        if (c.tab < 0)
            EXPECT_TRUE (tabs.selected.empty()) << "x " << c.x;
        else
        {
            ASSERT_EQ (tabs.selected.size(), 1u) << "x " << c.x;
            EXPECT_EQ (tabs.selected[0], std::make_pair (c.tab, true));
            // The override only records, so this tab number was set by the container's own click
            // handling.
            EXPECT_EQ (tabs.GetCurrentTab(), c.tab);
        }
    }
}

TEST (CPanelContainerTest, APanelNarrowerThanItsTabsIgnoresClicksAndDrawsNoTabs)
{
    CTabsUnderTest tabs (4);
    // In whole pixels 3 / 4 gives tabs of width 0.
    tabs.setSize (3, 100);
    tabs.mouseDown (PressAt (tabs, 1));
    EXPECT_TRUE (tabs.selected.empty());
    EXPECT_EQ (tabs.TabAt (0), -1);
    juce::Image image (juce::Image::ARGB, 3, 100, true);
    juce::Graphics g (image);
    tabs.paintEntireComponent (g, false); // no division by the zero tab width
}
