#pragma once
#include <cstdint>
#include "controls/CButton.h"

// A button showing one frame of a strip of equal frames side by side.
class CImageBtn : public CButton
{
public:
    // Adds the button to parent with the listener and loads the embedded image by name.
    void Create (const char* resourceName, juce::Component* parent, juce::Button::Listener* listener,
                 int numFrames, int frameIndex);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    virtual void DrawImageFrame (juce::Graphics& g, bool isMouseOver, bool isDown);
    virtual void DrawBackground (juce::Graphics& g, bool isMouseOver, bool isDown);

    juce::Image m_image;
    bool m_bSilhouetteWhenDown = false;
    bool m_bShowMenuArrow = false;
    int32_t m_numFrames = 1;   // at least 1
    int32_t m_frameIndex = 0;  // frame shown
};
