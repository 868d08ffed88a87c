#pragma once
#include <juce_core/juce_core.h>
#include "commands/TTrackRequest.h"

// What a page asks of the instrument library when one of its instruments is dropped there
// ("InstrumentDrop"): the chosen device, sound library, instrument entry and options, or the
// user preset file of a "UserPresetDrop". The
// library page answers while it lives (gInstrumentDropSource); the page chooses the track, the
// channel and whether the instrument changes a track or a new one is inserted.
class CInstrumentDropSource
{
public:
    virtual ~CInstrumentDropSource() = default;
    // Fills device, libraryIndex, number and the options of `request`; false: nothing chosen.
    virtual bool GetDropSettings (TTrackRequest& request) = 0;
    // Full path of the user preset last clicked; empty when none.
    virtual juce::String GetPresetPath() const { return {}; }
};

extern CInstrumentDropSource* gInstrumentDropSource;
