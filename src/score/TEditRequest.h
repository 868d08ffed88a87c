#pragma once

struct TTupletInfo;

// What the input that started an edit asks of the model beyond its target: the modifier keys
// held at that event and the entry options in force. The task that runs the edit fills it; the
// model reads no input state of its own.
struct TEditRequest
{
    bool shift = false;
    bool option = false;
    bool command = false;  // with a note or rest entered: the other of voices 1 and 2
    bool control = false;
    bool advanceCursor = false; // the insertion point moves past a new note or rest
    bool autoRests = false;     // an insertion fills the gaps of its voice with rests
    bool autoBeam = false;      // a new note is beamed by the meter
    bool autoSpace = false;     // a new note or rest takes the slot of its clock
    bool replaceOtherValue = false; // a click on a note of another value replaces it (else adds a head)
    bool newVoiceWhenCovered = false; // a note over one sounding in its voice goes to the next free voice
    const TTupletInfo* tuplet = nullptr; // the look a new tuplet bracket takes; null: the default
};
