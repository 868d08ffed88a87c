/*
 * Holds delayed messages in a queue kept in order of due time and sends them from a timer aimed at
 * the front entry. Post and the timer callback both re-aim the timer through Schedule, which stops
 * it once the queue is empty.
 */
#include "playback/CNoteOffTimer.h"
#include <algorithm>
#include <cmath>
#include "playback/CMidi.h"

CNoteOffTimer& CNoteOffTimer::Get()
{
    // Never destroyed: a timer must not outlive the message loop's timer thread at exit.
    static CNoteOffTimer* instance = new CNoteOffTimer();
    return *instance;
}

void CNoteOffTimer::Post (int device, int port, const juce::MidiMessage& message, int delayMs)
{
    // A negative delay counts as 0. If the last entry is due at 500, one asking for 300 is moved
    // to 500; this order lets SendDue stop at the first entry not yet due.
    double due = juce::Time::getMillisecondCounterHiRes() + std::max (0, delayMs);
    if (! m_queue.empty())
        due = std::max (due, m_queue.back().dueMs);
    m_queue.push_back ({ due, device, port, message });
    Schedule();
}

int CNoteOffTimer::SendDue()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    while (! m_queue.empty() && m_queue.front().dueMs <= now)
    {
        // Copied and removed before sending, so the queue is already consistent while the hub
        // runs.
        const TEntry e = m_queue.front();
        m_queue.pop_front();
        Send (e.device, e.port, e.message);
    }
    return (int) m_queue.size();
}

void CNoteOffTimer::Flush()
{
    stopTimer();
    while (! m_queue.empty())
    {
        const TEntry e = m_queue.front();
        m_queue.pop_front();
        Send (e.device, e.port, e.message);
    }
}

void CNoteOffTimer::timerCallback()
{
    SendDue();
    Schedule();
}

void CNoteOffTimer::Send (int device, int port, const juce::MidiMessage& message)
{
    if (gCurMidi != nullptr)
        gCurMidi->SendMessage (device, port, message);
}

void CNoteOffTimer::Schedule()
{
    if (m_queue.empty())
    {
        stopTimer();
        return;
    }
    const double wait = m_queue.front().dueMs - juce::Time::getMillisecondCounterHiRes();
    // Rounded up so the timer does not aim short of the due time.
    startTimer (std::max (1, (int) std::ceil (wait)));
}
