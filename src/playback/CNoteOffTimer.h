#pragma once
#include <deque>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

// Sends the note-offs of auditioned notes and key switches a while after their note-ons
// without blocking the message thread: messages leave through gCurMidi in the order they were
// posted, each no earlier than its delay. Message thread.
class CNoteOffTimer : private juce::Timer
{
public:
    static CNoteOffTimer& Get();

    // Queues message for device and port, due delayMs (at least) from now and never before an
    // earlier posted one.
    void Post (int device, int port, const juce::MidiMessage& message, int delayMs);
    // Sends every due message; returns how many are still waiting.
    int SendDue();
    // Sends everything at once (the hub is about to change or close).
    void Flush();
    int CountPending() const { return (int) m_queue.size(); }

private:
    CNoteOffTimer() = default;
    void timerCallback() override;
    void Send (int device, int port, const juce::MidiMessage& message);
    void Schedule();

    struct TEntry
    {
        double dueMs;
        int device;
        int port;
        juce::MidiMessage message;
    };
    std::deque<TEntry> m_queue;
};
