#pragma once
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

// A tab control with its tabs on one edge (26 pixels deep) whose pages are owned by the caller.
// It remembers the first page added for each tab index with its height, so that a panel that
// swaps its last tabs in and out still knows every page's size; with fitToPage it takes the
// height of each page it shows. Message thread only.
class CTabbedComponent : public juce::TabbedComponent
{
public:
    static constexpr int kTabDepth = 26;

    // orientation 0: tabs at the top, 1 bottom, 2 left, 3 right.
    CTabbedComponent (int orientation, int fitToPage);

    void AddPage (const juce::String& name, juce::Colour tabColour, juce::Component* page);
    // The height of the page first added at a tab index; 0 when none was.
    int GetPageHeight (int index) const;
    // The tallest page height recorded.
    int GetTallestPageHeight() const;
    // Tabs at the top only: the component's height becomes the shown page's recorded height
    // + 20, position and width kept. A page never added through AddPage is not fitted.
    void FitToPage();
    void currentTabChanged (int newIndex, const juce::String& name) override;

    int m_bFitToPage = 0;

private:
    struct TPage
    {
        juce::Component* page;
        int height;
    };
    std::vector<TPage> m_pages;
};
