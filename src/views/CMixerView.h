#pragma once
#include "controls/CPane.h"

// The mixer in the main view's lower area: one strip per track and bus. A shell for now:
// it paints its area and counts its rebuilds; the strips come with the mixer's own work.
class CMixerView : public CPane
{
public:
    CMixerView();
    void paint (juce::Graphics& g) override;
    void RebuildStrips() { ++m_rebuilds; }
    int GetRebuildCount() const { return m_rebuilds; }

private:
    int m_rebuilds = 0;
};
