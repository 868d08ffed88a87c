#pragma once
#include "controls/CButton.h"

// The track inspector's output device button: the device's name on the first line and the
// voice-0 sound library of that device on the second.
class CDeviceBtn : public CButton
{
public:
    void paint (juce::Graphics& g) override;
    // Stores both texts; 28 pixels high with a library name, 20 without.
    void SetTexts (const juce::String& device, const juce::String& library);

    juce::String m_deviceText;
    juce::String m_libraryText;
};
