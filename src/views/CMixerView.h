#pragma once
#include "controls/CPane.h"

// The mixer in the main view's lower area: one strip per track and bus. A shell for now:
// it paints its area, counts its rebuilds and keeps what each strip's solo and mute buttons
// show; the strips themselves come with the mixer's own work.
class CMixerView : public CPane
{
public:
    static constexpr int kNumTrackStrips = 128;
    static constexpr int kNumGroupStrips = 8;
    // The solo and mute buttons of one strip: a group strip's own state, a track strip's as
    // the document layer last showed it.
    struct TStripButtons
    {
        bool solo = false;
        bool mute = false;
    };

    CMixerView();
    ~CMixerView() override;
    void paint (juce::Graphics& g) override;
    void RebuildStrips() { ++m_rebuilds; }
    int GetRebuildCount() const { return m_rebuilds; }
    // Null for an index outside the strips.
    TStripButtons* GetTrackStrip (int index);
    TStripButtons* GetGroupStrip (int index);

private:
    int m_rebuilds = 0;
    TStripButtons m_trackStrips[kNumTrackStrips];
    TStripButtons m_groupStrips[kNumGroupStrips];
};

extern CMixerView* gMixerView; // the mixer while it exists, else null
