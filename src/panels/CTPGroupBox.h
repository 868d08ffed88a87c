#pragma once
#include "controls/CSectionPane.h"

// The frame of the track inspector's name box (kind 0) and of its tab pages (1 Playback,
// 2 Settings, 3 Show, 4 Drum Map and Tuning). The name box also draws the track's picture and
// the captions of its three name fields, and a click on the picture opens the picture chooser.
class CTPGroupBox : public CSectionPane
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // The picture square of the name box.
    static juce::Rectangle<int> PictureBounds() { return { 10, 31, 60, 60 }; }
    // The caption of name field i (0 name, 1 abbreviation, 2 group).
    static juce::String Caption (int i);

    int32_t m_boxKind = 0;
    juce::Component* m_fields[3] {}; // the name, abbreviation and group fields, not owned
};
