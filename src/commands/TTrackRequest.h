#pragma once
#include <cstdint>

// One instrument choice for the track commands, filled by the instrument chooser or the
// library panel: where a track goes (or which track changes) and what it plays.
struct TTrackRequest
{
    int32_t track = 0;        // the track the command refers to (insert position, or the track to change)
    int32_t voice = -1;       // -1 = voice 0
    int32_t channel = -1;     // -1 = pick a free one
    int32_t device = -1;      // <2000 MIDI devices and players, 2000-2999 new plug-ins, 3000+ existing instances
    int32_t libraryIndex = 0; // sound-map library of the device
    int32_t number = -1;      // instrument entry; from 30000 a multi-part instrument of number - 29999 tracks
    uint8_t insertAfter = 0;  // insert after the given track instead of before it
    uint8_t optionA = 0;      // last argument of CTrackDevice::SetVoiceInstrument (apply the definition)
    uint8_t optionB = 0;      // second-to-last argument (load the instrument)
    uint8_t changeDevice = 0; // the instrument change sets device, library and channel (else the library only)

    static constexpr int kMultiPart = 30000;
    // Tracks the request asks for: 1, or number - 29999 for a multi-part instrument.
    int TrackCount() const { return number < kMultiPart ? 1 : number - (kMultiPart - 1); }
};
