/*
 * Paints the tab strip and frame, turns clicks into tab indices and slides one page out while
 * another comes in. A click goes through TabAt to the derived panel's SelectTab, which decides
 * whether and how the page changes. The tab index and the current page are separate state:
 * mouseDown sets the first, SetCurrentPage and AnimatePageChange the second, and nothing here ties
 * them together. The polling timer runs from construction to destruction.
 */
#include "panels/CPanelContainer.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"

namespace
{
constexpr int kPanelBackColour = 57, kTabTop = 58, kTabBottom = 59, kSelTabTop = 60, kSelTabBottom = 61;
constexpr int kSlideMs = 500;
const juce::Colour kPanelLineGrey { 0xFFB0B0B0u };
} // namespace

void DrawPanelTab (juce::Graphics& g, int x, int y, int w, int h, bool selected, const juce::String& text)
{
    const auto fx = (float) x, fy = (float) y;
    if (selected)
    {
        // The selected tab's fill is inset by one pixel on each side, so what lies behind shows as
        // a thin border.
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (kSelTabTop), fx, fy, CTheme::Colour (kSelTabBottom), fx,
                                                 fy + (float) h, false));
        g.fillRect (x + 1, y + 1, w - 2, h - 2);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (kTabTop), fx, fy, CTheme::Colour (kTabBottom), fx,
                                                 fy + (float) h, false));
        g.fillRect (x, y, w, h);
    }
    if (text.isEmpty())
        return;
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (12.0f, juce::Font::bold));
    g.drawSingleLineText (text, x + w / 2, y + 13, juce::Justification::horizontallyCentred);
}

CPanelContainer::CPanelContainer() { startTimer (kTimerMs); }

CPanelContainer::~CPanelContainer() { stopTimer(); }

// Only stores the values: it neither shows or hides a page nor calls PageActivated. Visibility
// follows at the next resized.
void CPanelContainer::SetCurrentPage (juce::Component* page, int tabHeight, bool edgeRight)
{
    m_pCurrentPage = page;
    m_tabHeight = tabHeight;
    m_bEdgeRight = edgeRight;
}

int CPanelContainer::TabAt (int x) const
{
    // a panel narrower than its tabs has none to hit
    const int w = m_numTabs > 0 ? getWidth() / m_numTabs : 0;
    // The test for a negative x is needed because integer division rounds towards zero: -5 / 66
    // would be tab 0. With three tabs in 200 pixels each is 66 wide, so x = 197 is tab 2 and x =
    // 198 gives 3, which is returned as -1.
    if (w <= 0 || x < 0)
        return -1;
    const int index = x / w;
    return index < m_numTabs ? index : -1;
}

void CPanelContainer::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const auto bounds = getLocalBounds().toFloat();
    juce::Path clip;
    clip.addRoundedRectangle (bounds, 3.0f);
    if (CTheme::Index() == 1)
    {
        const juce::Image tile = GetResourceImage ("PanelBackground_png");
        if (tile.isValid())
            g.setTiledImageFill (tile, 0, 0, 1.0f);
        else
            g.setColour (CTheme::Colour (kPanelBackColour));
    }
    else
        g.setColour (CTheme::Colour (kPanelBackColour));
    g.fillPath (clip);
    // Everything after this is clipped to the rounded shape, so the outer tabs do not paint over
    // the corners.
    g.reduceClipRegion (clip);

    const int w = m_numTabs > 0 ? width / m_numTabs : 0;
    if (w > 0)
    {
        for (int i = 0; i < m_numTabs; ++i)
            DrawPanelTab (g, i * w, 0, w, kTabHeight, i == m_currentTab, GetTabName (i));
        g.setColour (kPanelLineGrey);
        g.drawHorizontalLine (kTabHeight, 0.0f, (float) width);
        for (int i = 1; i < m_numTabs; ++i)
            g.drawVerticalLine (i * w, 0.0f, (float) kTabHeight + 1);
        g.drawVerticalLine (m_bEdgeRight ? width - 1 : 0, 0.0f, (float) kTabHeight + 1);
    }
    g.setColour (juce::Colours::lightgrey.withAlpha (0.75f));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2, (float) height - 2, 3.0f, 2.0f);
}

void CPanelContainer::mouseDown (const juce::MouseEvent& e)
{
    const int index = TabAt (e.x);
    if (index < 0)
        return;
    // Set before the call, so SelectTab already sees the new index in m_currentTab, while
    // m_pCurrentPage is still the old page. A click on the current tab also calls SelectTab.
    m_currentTab = index;
    SelectTab (index, true);
}

void CPanelContainer::resized()
{
    // Only visibility is handled here; the pages' bounds are left as they are.
    for (int i = 0; i < m_numTabs; ++i)
        if (juce::Component* page = GetPage (i))
            page->setVisible (page == m_pCurrentPage);
}

void CPanelContainer::AnimatePageChange (bool forward, juce::Component* newPage)
{
    const int width = getWidth();
    const juce::Rectangle<int> r (0, kTabHeight + 1, width, getHeight());
    auto& animator = juce::Desktop::getInstance().getAnimator();
    juce::Component* old = m_pCurrentPage;
    // When newPage is already the current page it is not slid out, but it still slides in and
    // hears PageActivated (false), then (true).
    if (old != nullptr && old != newPage)
    {
        old->setBounds (r);
        animator.animateComponent (old, r.withX (forward ? -width : width), 1.0f, kSlideMs, true, 0.0, 0.0);
        // The animator moves a proxy image of the page, so hiding the page itself at once does not
        // cut the slide short.
        old->setVisible (false);
    }
    if (newPage != nullptr)
    {
        // The slide starts from the bounds set here: in a panel 200 wide, forward brings the page
        // from x = 200 to 0 while the old one goes from 0 to -200.
        newPage->setBounds (r.withX (forward ? width : -width));
        newPage->setVisible (true);
        animator.animateComponent (newPage, r, 1.0f, kSlideMs, true, 0.0, 0.0);
    }
    // The old page is told before m_pCurrentPage changes and the new one after, so each finds
    // itself as the current page during its call.
    if (auto* pane = dynamic_cast<CPane*> (old))
        pane->PageActivated (false);
    m_pCurrentPage = newPage;
    if (auto* pane = dynamic_cast<CPane*> (newPage))
        pane->PageActivated (true);
}
