#pragma once
#include <cstdint>

// Event codes of the sequencer queue.
enum : uint8_t
{
    SEQ_NOTE_ON = 144,     // data1 pitch, data2 velocity, data3 release velocity (0: no note-off); value end tick
    SEQ_HELD_NOTE = 248,   // key switch: data3 the key switch to return to; value tick + 10
    SEQ_PATCH = 249,       // value: patch word (bank MSB, bank LSB, third bank byte, program; 255 not sent)
    SEQ_DOUBLE_VOICE = 250, // the new doubling flag travels in sounding
    SEQ_PAUSE = 251,       // value: milliseconds
    SEQ_KEY_SIG = 252,     // data1: key
    SEQ_TEMPO = 253,       // value: hundredths of quarter notes per minute; data2/data3 meter
    SEQ_CHANNEL_MSG = 254, // data1 status without channel, data2/data3 the data bytes
    SEQ_END_OF_BAR = 255   // value: index of the next bar in playback order, -1 end of score
};

// One node of the sequencer queue. A node taken from the pool keeps what its last use left,
// so whoever fills it sets every field the dispatcher reads for its code.
struct TSeqEvent
{
    TSeqEvent* next;
    int64_t tick;  // when it is due
    int32_t device; // MIDI device number
    int32_t port;
    int32_t bank;   // bank index of a program switch
    uint8_t sounding; // the note-on was sent; SEQ_DOUBLE_VOICE: the new flag
    uint8_t track;
    uint8_t voice;
    uint8_t channel; // 0-15
    uint8_t code;
    uint8_t data1, data2, data3;
    int64_t value;
};
