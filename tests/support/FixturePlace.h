// The records a test hands the function it tests, found from the fixture score's own records
// rather than made current.
#pragma once
#include "app/Flags.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

class CArtist;

// The place an item of trkBar is measured in with artist, "Edit MIDI data on score" as the
// test set it, as the program's views and tasks hand it over.
inline TItemPlace FixturePlace (CTrkBar& trkBar, CArtist* artist)
{
    TItemPlace at = PlaceOf (ChainOf (trkBar), artist);
    at.editMidi = gFlags[kFlagEditMidiData] != 0;
    return at;
}
