#pragma once
#include <functional>
#include "controls/CButton.h"

// The main view's circular close box: a press closes the shown score; no listener is told.
class CCloseBox : public CButton
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;

    // Closes the shown score when there is one (the document manager installs it); the
    // press does nothing while it is empty.
    static std::function<void()> sCloseActiveScore;
};
