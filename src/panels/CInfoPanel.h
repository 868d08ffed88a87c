#pragma once
#include <memory>
#include "commands/CDocManager.h"
#include "panels/CPanelContainer.h"

class CTrackInfoPanel;
class CArticulationPanel;
class CExpressionPanel;

// The inspector: the side panel that shows and edits the current track of the shown score,
// with the tabs "Track", "Articulations" and "Expressions". It switches between its pages and
// refreshes all three whenever the current track or its playback set-up changes. One
// instance, gInfoPanel, made by the main view. Message thread only.
class CInfoPanel : public CPanelContainer, private CCursorListener
{
public:
    CInfoPanel();
    ~CInfoPanel() override;

    juce::String GetTabName (int index) override;
    void SelectTab (int index, bool animate) override;
    juce::Component* GetPage (int index) override;
    void Show (bool show) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // A horizontal swipe (pixels): to the right it closes the inspector.
    void OnWheel (float deltaX, float deltaY);

    // The three pages read the current track again.
    void Refresh();

    int GetSelectedTab() const { return m_selectedTab; }
    CTrackInfoPanel& GetTrackPage() { return *m_trackPage; }
    CArticulationPanel& GetArticulationPage() { return *m_articulationPage; }
    CExpressionPanel& GetExpressionPage() { return *m_expressionPage; }

private:
    // A new current track or score shows here.
    void CursorPlaced (CScore& score) override;

    std::unique_ptr<CTrackInfoPanel> m_trackPage;
    std::unique_ptr<CArticulationPanel> m_articulationPage;
    std::unique_ptr<CExpressionPanel> m_expressionPage;
    int32_t m_selectedTab = 0;
    const CScore* m_shownScore = nullptr; // the score and track last shown
    int m_shownTrack = -1;
    int m_shownTrackId = -1; // its unique id
};

extern CInfoPanel* gInfoPanel;
