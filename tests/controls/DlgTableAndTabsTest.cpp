// The dialogs' table, whose owner draws its rows, and the tabbed component that takes the
// height of the page it shows.
#include <gtest/gtest.h>
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CTabbedComponent.h"

namespace
{
// A dialog that paints every row red and records clicked rows.
class RowPainter : public CDialog
{
public:
    RowPainter() : CDialog ({}) {}
    // Fills the row with the exact colour RedPixels counts, so the count shows whether the table
    // reached its owner.
    void PaintTableRow (juce::Graphics& g, int, int, int, bool) override { g.fillAll (juce::Colours::red); }
    void TableCellClicked (int row, int, juce::Point<int>, juce::ModifierKeys) override { clicked.add (row); }
    juce::Array<int> clicked;
};

// Renders the component into an image, which needs no window, and counts exact matches only;
// blended edge pixels do not count.
int RedPixels (juce::Component& c)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == juce::Colours::red ? 1 : 0;
    return n;
}
} // namespace

TEST (DlgTableTest, OnlyAnOwnerDrawsTheRows)
{
    juce::Component holder;
    CDlgTable table;
    holder.addAndMakeVisible (table);
    table.setBounds (0, 0, 200, 120);
    table.m_list.getHeader().addColumn ("Name", 1, 150);
    table.m_numRows = 4;
    table.m_list.updateContent();
    EXPECT_EQ (RedPixels (table), 0) << "no owner: no rows";

    RowPainter owner;
    table.m_owner = &owner;
    table.m_list.updateContent();
    // The bound is 7200 pixels. Four rows of 18 pixels across the 150-pixel column would give
    // 10800, which leaves room for edges.
    EXPECT_GT (RedPixels (table), 4 * 18 * 100) << "four rows drawn by the owner";

    // a dialog holding the table owns it without being named
    RowPainter parent;
    // With the pointer cleared, the painter can only be found through the parent chain. Adding the
    // table to the new parent also takes it out of the plain holder.
    table.m_owner = nullptr;
    parent.addAndMakeVisible (table);
    EXPECT_GT (RedPixels (table), 4 * 18 * 100);
}

TEST (TabbedComponentTest, ATopTabbedComponentFitsThePageShownAndASideOneNever)
{
    juce::Component tall, short_;
    tall.setSize (100, 300);
    short_.setSize (100, 120);
    CTabbedComponent top (0, 1);
    top.setBounds (5, 7, 240, 50);
    top.AddPage ("Tall", juce::Colours::grey, &tall);
    top.AddPage ("Short", juce::Colours::grey, &short_);
    top.setCurrentTabIndex (1);
    // Only the height follows the page, as its height plus 20: 120 gives 140 and 300 gives 320.
    // Position and width stay as set.
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (5, 7, 240, 140));
    top.setCurrentTabIndex (0);
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (5, 7, 240, 320));
    EXPECT_EQ (top.getTabBarDepth(), 26);

    juce::Component a, b;
    a.setSize (100, 300);
    b.setSize (100, 120);
    CTabbedComponent side (2, 1);
    side.setBounds (0, 0, 240, 50);
    side.AddPage ("A", juce::Colours::grey, &a);
    side.AddPage ("B", juce::Colours::grey, &b);
    side.setCurrentTabIndex (1);
    side.setCurrentTabIndex (0);
    // Even a direct call must leave a side-tabbed component at its 50 pixels, whatever page it
    // shows.
    side.FitToPage();
    EXPECT_EQ (side.getHeight(), 50);
    top.clearTabs();
    side.clearTabs();
}
