#pragma once
#include <memory>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CGroupBox.h"
#include "controls/CSectionPane.h"
#include "controls/CTabbedComponent.h"
#include "panels/CChildPanel.h"
#include "panels/CExpressionPanel.h"
#include "panels/layout/CDrawBK.h"
#include "panels/layout/CFontMapView.h"
#include "panels/layout/CTimeCodeView.h"

// The "Score" page of the layout panel: the music font and display options (Style), the font
// map, the time code and the paper (Background) of the active score. A part score shows no
// Font Map page (the map belongs to the main score). Message thread only.
class CScorePanel : public CChildPanel
{
public:
    static constexpr int kNumDisplayBoxes = 12;

    CScorePanel();
    ~CScorePanel() override;

    void Refresh();
    bool IsTimeCodePageShown() const;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // A horizontal swipe to the right closes the layout panel.
    void OnWheel (float dx, float dy);

    CSectionPane m_stylePage;
    CFontMapView m_fontMapView;
    CTimeCodeView m_timeCodeView { this };
    CSectionPane m_backgroundPage;
    CGroupBox m_fontGroup, m_displayGroup, m_backgroundGroup;
    CRadioBtn m_fontBtns[3];
    CButton m_settingsBtn;
    CCheckBox m_displayBoxes[kNumDisplayBoxes];
    CHLine m_line;
    CDrawBK m_paperSwatches[17];
    std::unique_ptr<CTabbedComponent> m_pageTabs;

private:
    void BuildStylePage();
    void BuildBackgroundPage();
    void StyleClicked (juce::Button* button);
};
