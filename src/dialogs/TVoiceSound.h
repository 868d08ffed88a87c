#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

class CComboBox;
class CTrack;

// The sound of one track voice that the mark dialogs offer MIDI messages for: its device,
// instrument library, channel, bank word, name and sound id, and the list fillers on them.
struct TVoiceSound
{
    // Reads the voice of track (voice 0 for a negative one); a null track leaves no sound.
    void Load (CTrack* track, int voice);
    // "None" and the 16 channels; "None" and the notes (key-switch names where the sound has
    // them); "None" and the programs of the voice's bank or of bank; "None" and the
    // controllers. A null box is left out.
    void FillChannels (CComboBox* box) const;
    void FillKeySwitches (CComboBox* box) const;
    void FillPrograms (CComboBox* box) const { FillPrograms (box, bankWord); }
    void FillPrograms (CComboBox* box, int bank) const;
    void FillControllers (CComboBox* box) const;
    // Controllers 0-127 (after noneText when it is not empty), as FillControllerCombo lists
    // them; with no names from the sound (no sound map for it) every controller by its
    // standard name, so that one can still be chosen.
    void FillControllerList (CComboBox* box, const juce::String& noneText) const;

    int32_t deviceId = -1;
    int32_t libraryIndex = 0;
    int32_t channel = 0;
    int32_t bankWord = 0;
    char name[64] = {};
    int16_t soundId[8] = {};
};
