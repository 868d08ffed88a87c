#pragma once
#include "controls/CPane.h"

// The 3-pixel progress strip along the bottom of the transport bar: gProgress of its width
// in sky blue, nothing at 0.
class CProgressBar : public CPane
{
public:
    CProgressBar() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override;
    // Lets the strip be drawn while a long operation runs: the message loop runs for up to
    // 20 ms, and at most once per 20 ms however often it is asked.
    void PumpMessages();

private:
    juce::int64 m_lastPumpMs = 0;
};
