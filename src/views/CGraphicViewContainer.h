#pragma once
#include "controls/CPane.h"
#include "views/CMixerInfo.h"
#include "views/CMixerView.h"

// The main view's lower area: the graphic view (info column, data header and the lanes of
// controller data) or the mixer in its place. A shell for now: the lanes, header and info
// column are empty panes; the layout places them and the mixer as the main view asks.
class CGraphicViewContainer : public CPane
{
public:
    CGraphicViewContainer();
    void resized() override;
    // The whole area in the lower view's colour, so no part of it is left unpainted.
    void paint (juce::Graphics& g) override;
    // Shows the mixer (true) or the graphic view's own parts.
    void ShowMixer (bool show);
    bool IsMixerShown() const { return m_bMixer; }
    // Lays the parts out for lanes `lanesWidth` pixels wide.
    void Layout (int lanesWidth);
    CMixerView& GetMixer() { return m_mixer; }
    CMixerInfo& GetMixerInfo() { return m_mixerInfo; }
    void SetCurrentBar (int bar) { m_currentBar = bar; }
    int GetCurrentBar() const { return m_currentBar; }

private:
    CMixerView m_mixer;
    CPane m_lanes, m_info, m_header;
    CMixerInfo m_mixerInfo; // the mixer's info bar, beside it in place of the info column
    juce::Viewport m_viewport;
    bool m_bMixer = false;
    int m_lanesWidth = 0;
    int m_currentBar = 0;
};
