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

CTabbedComponent::CTabbedComponent (int orientation, int setting)
    : juce::TabbedComponent (TabOrientation (orientation)), m_setting (setting)
{
    setTabBarDepth (kTabDepth);
}

void CTabbedComponent::AddPage (const juce::String& name, juce::Colour tabColour, juce::Component* page)
{
    addTab (name, tabColour, page, false);
    if ((int) m_pages.size() < getNumTabs())
        m_pages.push_back ({ page, page != nullptr ? page->getHeight() : 0 });
}

int CTabbedComponent::GetPageHeight (int index) const
{
    return index >= 0 && index < (int) m_pages.size() ? m_pages[(size_t) index].height : 0;
}
