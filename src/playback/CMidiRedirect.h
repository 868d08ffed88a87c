#pragma once
#include "playback/CMidi.h"

class CMidiFile;

// The hub of a MIDI file export: every message the sequencer sends is written into the
// writer's track at its current tick instead of sounding. Constructing it makes it gCurMidi;
// it is never started. Message thread.
class CMidiRedirect : public CMidi
{
public:
    explicit CMidiRedirect (CMidiFile* writer = nullptr) : m_pWriter (writer) {}

    // The message's bytes with their delta (no running status); system exclusive as F0, its
    // length and the bytes after F0. Always true.
    bool SendMessage (int device, int port, const juce::MidiMessage& message) override;
    // Key code 0-14 as a key-signature meta event (FF 59 02 sf 00); the same key written last
    // at the same tick is not repeated.
    bool SendKeySignature (int device, int port, int key) override;
    bool SetTempoAndMeter (int64_t, int, int) override { return true; }

    CMidiFile* m_pWriter;
    int m_lastKey = -1;
    int64_t m_lastKeyTick = -1;
};
