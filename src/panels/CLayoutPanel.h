#pragma once
#include <memory>
#include "panels/CChildPanel.h"
#include "panels/CPanelContainer.h"

class CEngraverPanel;
class CPartsPanel;
class CScorePanel;

// The score layout panel on the main view's right edge: the tabs "Score" (score-wide style,
// font map, time code, paper), "Active Parts" (the parts and the page and layout settings of
// the score and its parts) and "Engraver". One instance, gLayoutPanel, made by the main view.
// Message thread only.
class CLayoutPanel : public CPanelContainer
{
public:
    CLayoutPanel();
    ~CLayoutPanel() override;

    void resized() override;
    void Show (bool show) override;
    void PanelActivated (bool active) override;
    juce::String GetTabName (int index) override;
    void SelectTab (int index, bool animate) override;
    juce::Component* GetPage (int index) override;

    // Reloads every page from the active score.
    void Refresh();

    std::unique_ptr<CPartsPanel> m_partsPanel;
    std::unique_ptr<CScorePanel> m_scorePanel;
    std::unique_ptr<CEngraverPanel> m_engraverPanel;
    int32_t m_curTab = 0;

private:
    bool m_bRefreshing = false;
};

extern CLayoutPanel* gLayoutPanel;
