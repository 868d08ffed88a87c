#pragma once
#include "controls/CPane.h"
#include "views/CMixerInfo.h"
#include "views/CMixerView.h"
#include "views/linear/CGestureTarget.h"
#include "views/linear/CGraphicData.h"
#include "views/linear/CGraphicDataHeader.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/CGraphicViewPort.h"

// The main view's lower area: the graphic view (info bar, ruler and the lane stack in its
// viewport) or the mixer in its place. The main view lays it out.
class CGraphicViewContainer : public CPane, public CGestureTarget
{
public:
    CGraphicViewContainer();
    ~CGraphicViewContainer() override;
    void resized() override;
    // The whole area in the lower view's colour, so no part of it is left unpainted.
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // Shows the mixer (true) or the graphic view's own parts.
    void ShowMixer (bool show);
    bool IsMixerShown() const { return m_bMixer; }
    // Lays the parts out for lanes `lanesWidth` pixels wide.
    void Layout (int lanesWidth);
    CMixerView& GetMixer() { return m_mixer; }
    CMixerInfo& GetMixerInfo() { return m_mixerInfo; }
    void SetCurrentBar (int bar) { m_currentBar = bar; }
    int GetZoom() const { return m_viewPort.GetZoom(); }

    CGraphicViewPort m_viewPort { this };
    CGraphicData m_graphicData { this };
    CGraphicInfo m_info { this };
    CGraphicDataHeader m_ruler { this };
    CMixerView m_mixer;
    CMixerInfo m_mixerInfo; // the mixer's info bar, beside it in place of the info bar

private:
    bool m_bMixer = false;
    int m_lanesWidth = 0;
    int m_currentBar = 0;
};
