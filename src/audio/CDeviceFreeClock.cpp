#include "audio/CDeviceFreeClock.h"
#include "app/Flags.h"
#include "playback/CMidi.h"

namespace
{
// A late wake-up catches up at most this many ticks at once, as a short audio glitch would.
constexpr int64_t kMaxCatchUpTicks = 50;
} // namespace

CDeviceFreeClock::~CDeviceFreeClock() { Stop(); }

void CDeviceFreeClock::Start()
{
    Stop();
    m_ticks = 0;
    m_startMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (1);
}

void CDeviceFreeClock::Stop() { stopTimer(); }

void CDeviceFreeClock::hiResTimerCallback()
{
    const auto due = (int64_t) (juce::Time::getMillisecondCounterHiRes() - m_startMs);
    if (due - m_ticks > kMaxCatchUpTicks)
        m_ticks = due - kMaxCatchUpTicks;
    while (m_ticks < due)
    {
        ++m_ticks;
        if (IsSeqRunning() && gCurMidi != nullptr)
            SequencerTick (*gCurMidi);
    }
}
