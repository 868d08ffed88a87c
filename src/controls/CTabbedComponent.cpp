/*
 * Keeps a record of pages and their original heights beside the framework's own tab list, and can
 * resize the whole control when another tab is shown. AddPage fills the record, and the height
 * queries and FitToPage read it. Records are not removed with their tabs.
 */
#include "controls/CTabbedComponent.h"

namespace
{
juce::TabbedButtonBar::Orientation TabOrientation (int orientation)
{
    switch (orientation)
    {
        case 1: return juce::TabbedButtonBar::TabsAtBottom;
        case 2: return juce::TabbedButtonBar::TabsAtLeft;
        case 3: return juce::TabbedButtonBar::TabsAtRight;
        default: return juce::TabbedButtonBar::TabsAtTop;
    }
}
} // namespace

CTabbedComponent::CTabbedComponent (int orientation, int fitToPage)
    : juce::TabbedComponent (TabOrientation (orientation)), m_bFitToPage (fitToPage)
{
    setTabBarDepth (kTabDepth);
    setIndent (-1);
}

void CTabbedComponent::AddPage (const juce::String& name, juce::Colour tabColour, juce::Component* page)
{
    // Recorded before addTab, which raises the tab count and makes a first tab current at once, so
    // FitToPage may already need the entry. With three records and two tabs, adding a third tab
    // keeps the old record.
    if (getNumTabs() >= (int) m_pages.size())
        m_pages.push_back ({ page, page != nullptr ? page->getHeight() : 0 });
    addTab (name, tabColour, page, false);
}

int CTabbedComponent::GetPageHeight (int index) const
{
    return index >= 0 && index < (int) m_pages.size() ? m_pages[(size_t) index].height : 0;
}

int CTabbedComponent::GetTallestPageHeight() const
{
    int h = 0;
    for (const auto& p : m_pages)
        h = std::max (h, p.height);
    return h;
}

void CTabbedComponent::FitToPage()
{
    if (getOrientation() != juce::TabbedButtonBar::TabsAtTop)
        return;
    juce::Component* shown = getCurrentContentComponent();
    // Pages are matched by pointer, not by tab index, and the recorded height is used because the
    // control resizes its pages: a page recorded at 300 gives 320.
    for (const auto& p : m_pages)
        if (p.page == shown && shown != nullptr)
        {
            setSize (getWidth(), p.height + 20);
            return;
        }
}

void CTabbedComponent::currentTabChanged (int, const juce::String&)
{
    if (m_bFitToPage != 0)
        FitToPage();
}
