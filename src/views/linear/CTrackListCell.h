#pragma once
#include "controls/CButton.h"
#include "controls/CPane.h"
#include "controls/CSlider.h"
#include "views/CMuteBtn.h"

class CTrackList;

// One row of the track list: number, picture and name of a track, its mute and solo buttons,
// pan knob and volume slider, and the output, channel and part buttons, arranged by the row's
// height (above 40, 33..40, up to 32). Its controls change the track at once.
class CTrackListCell : public CPane, public juce::Slider::Listener
{
public:
    CTrackListCell() = default;
    ~CTrackListCell() override;
    void Init (int index, CTrackList* list);
    // The track's values into the controls (no notification).
    void Refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;
    void sliderValueChanged (juce::Slider* s) override;

    int m_index = 0;
    CSlider m_volumeSlider;
    CMuteBtn m_muteBtn { true };
    CMuteBtn m_soloBtn { false };
    CKnob m_panKnob;
    CButton m_outputBtn;
    CButton m_channelBtn;
    CButton m_partBtn;
    juce::Rectangle<int> m_imageRect;
    bool m_bDropTarget = false;

private:
    CTrackList* m_list = nullptr;
};
