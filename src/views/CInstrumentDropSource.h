#pragma once
#include "commands/TTrackRequest.h"

// What a page asks of the instrument library when one of its instruments is dropped there
// ("InstrumentDrop"): the chosen device, sound library, instrument entry and options. The
// library page answers while it lives (gInstrumentDropSource); the page chooses the track, the
// channel and whether the instrument changes a track or a new one is inserted.
class CInstrumentDropSource
{
public:
    virtual ~CInstrumentDropSource() = default;
    // Fills device, libraryIndex, number and the options of `request`; false: nothing chosen.
    virtual bool GetDropSettings (TTrackRequest& request) = 0;
};

extern CInstrumentDropSource* gInstrumentDropSource;
