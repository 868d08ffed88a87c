#pragma once
#include <vector>
#include <juce_core/juce_core.h>
#include "playback/CMidi.h"

// A MIDI hub that records every message the program sends (no sound card): device, port,
// bytes and the millisecond it left. Becomes gCurMidi while it lives; the program's hub is put
// back after.
class CRecordingHub : public CMidi
{
public:
    struct TSent
    {
        double ms;
        int device;
        int port;
        std::vector<uint8_t> bytes;
    };

    CRecordingHub() : m_previous (&gMidi) {}
    ~CRecordingHub() override { gCurMidi = m_previous; }

    bool SendMessage (int device, int port, const juce::MidiMessage& m) override
    {
        sent.push_back ({ juce::Time::getMillisecondCounterHiRes(), device, port,
                          std::vector<uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()) });
        return true;
    }

    // "B0 07 5A" per message, one line each.
    juce::String Text() const
    {
        juce::StringArray lines;
        for (const auto& s : sent)
        {
            juce::String line;
            for (uint8_t b : s.bytes)
                line << (line.isEmpty() ? "" : " ") << juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase();
            lines.add (line);
        }
        return lines.joinIntoString ("\n");
    }
    int Count (uint8_t status, int data1 = -1) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += ! s.bytes.empty() && s.bytes[0] == status && (data1 < 0 || (s.bytes.size() > 1 && s.bytes[1] == data1)) ? 1 : 0;
        return n;
    }

    std::vector<TSent> sent;

private:
    CMidi* m_previous;
};
