#pragma once
#include "controls/CButton.h"
#include "controls/CSlider.h"
#include "panels/tools/CToolBox.h"

// The Mixer palette: the cursor track's picture and name with the volume, pan, mute, solo and
// program of the cursor's voice. Edits go straight to the track; it has no tool to select.
class CMixerTools : public CToolBox, public juce::Slider::Listener
{
public:
    ~CMixerTools() override;

    int GetBoxHeight() override;
    juce::Rectangle<int> ResizeBox() override;
    void AddControls() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;
    void sliderValueChanged (juce::Slider* s) override;

    // Shows the cursor's track and voice, sending nothing.
    void Update();
    // Controller 7 moves the volume slider, 10 the pan knob, sending nothing.
    void SetControllerValue (int controller, int value);
    void SetMute (bool on) { m_muteBtn.setToggleState (on, juce::dontSendNotification); }
    void SetSolo (bool on) { m_soloBtn.setToggleState (on, juce::dontSendNotification); }
    void SetPatchText (const juce::String& text) { m_programBtn.setButtonText (text); }

    CKnob m_panKnob;
    CSlider m_volumeSlider;
    CButton m_muteBtn, m_soloBtn, m_programBtn;
};
