// One MIDI message as the synthesizer's MIDI layer receives it.
#pragma once
#include <cstdint>

struct TMidMessage
{
    uint8_t port = 0;             // MIDI port index
    uint8_t status = 0;           // status byte
    int32_t length = 0;           // system exclusive only: bytes in data
    const uint8_t* data = nullptr; // channel message: the data bytes after the status;
                                   // system exclusive: the bytes after 0xF0 up to and with 0xF7
};
