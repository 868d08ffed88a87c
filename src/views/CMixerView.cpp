#include "views/CMixerView.h"
#include "controls/CTheme.h"

CMixerView* gMixerView = nullptr;

CMixerView::CMixerView()
{
    setName ("Mixer");
    gMixerView = this;
}

CMixerView::~CMixerView()
{
    if (gMixerView == this)
        gMixerView = nullptr;
}

void CMixerView::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (1).darker (0.3f));
}

CMixerView::TStripButtons* CMixerView::GetTrackStrip (int index)
{
    return index >= 0 && index < kNumTrackStrips ? &m_trackStrips[index] : nullptr;
}

CMixerView::TStripButtons* CMixerView::GetGroupStrip (int index)
{
    return index >= 0 && index < kNumGroupStrips ? &m_groupStrips[index] : nullptr;
}
