#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CPane.h"

// Base of the side panels: a strip of equal tabs along the top (19 pixels) and one page per tab
// below it, of which one is shown. The derived panel owns its pages, names the tabs and decides
// what selecting one does; the container paints the strip, hit-tests clicks on it, slides
// between pages and runs a 250 ms timer for the panel's polling. Message thread only.
class CPanelContainer : public CPane, public juce::Timer
{
public:
    static constexpr int kTabHeight = 19;
    static constexpr int kTimerMs = 250;

    CPanelContainer();
    ~CPanelContainer() override;

    virtual juce::String GetTabName (int index) = 0;
    virtual void SelectTab (int index, bool animate) = 0;
    virtual void OnTimer() {}
    virtual juce::Component* GetPage (int index) = 0;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;
    void timerCallback() override { OnTimer(); }

    void SetCurrentPage (juce::Component* page, int tabHeight, bool edgeRight);
    // Slides the shown page out and newPage in (forward: newPage comes from the right) and
    // makes it current; the pages hear PageActivated.
    void AnimatePageChange (bool forward, juce::Component* newPage);
    // The tab under x, or -1 (right of the last tab, or a panel narrower than its tabs).
    int TabAt (int x) const;

    int GetCurrentTab() const { return m_currentTab; }
    int GetNumTabs() const { return m_numTabs; }
    juce::Component* GetCurrentPage() const { return m_pCurrentPage; }

protected:
    int32_t m_currentTab = 0;
    int32_t m_numTabs = 1;
    int32_t m_tabHeight = kTabHeight;
    bool m_bEdgeRight = false;
    juce::Component* m_pCurrentPage = nullptr;
};

// One tab of a tab strip: the side panels' and the graphic view's info bar.
void DrawPanelTab (juce::Graphics& g, int x, int y, int w, int h, bool selected, const juce::String& text);
