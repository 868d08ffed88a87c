#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// The sequencer's clock while no audio device is open: the device's callback is the clock
// otherwise, and without it playback would never move. Ticks the current hub once for every
// millisecond gone since Start, on a timer thread of its own, so a score still plays its MIDI
// outputs. Start and Stop on the message thread; Stop waits for a running tick.
class CDeviceFreeClock : private juce::HighResolutionTimer
{
public:
    ~CDeviceFreeClock() override;
    void Start();
    void Stop();
    bool IsRunning() const { return isTimerRunning(); }

private:
    void hiResTimerCallback() override;

    double m_startMs = 0.0;
    int64_t m_ticks = 0;
};
