#pragma once
#include "items/CAutoBeam.h"
#include "tasks/CCruise.h"

// "Beam": beams the selected notes and rests by the meter (9552), into manual groups (9553)
// or as tremolo beams (9568-9571), or toggles "Break in Middle" (9554) and "Hide Tuplet"
// (9555) of the selected beams. Each voice is beamed from its own collection: by the meter
// one pass of one bar at a time, otherwise everything a voice walk collected at once, across
// bar lines. Message thread only.
class CBeamTask : public CCruise
{
public:
    void BeginCruise (CScore* score, const juce::String& name, int cmd, int param) override;
    void CruiseTracks() override;
    void DoItem() override;
    void EndVoice() override;

    int m_tremolo = 0; // beams of a tremolo (1 eighths .. 4 sixty-fourths); 0 otherwise

private:
    void MakeCollected();

    // Collects a voice walk's notes and makes their beams; it keeps pointers into the walked
    // track bars until then.
    CAutoBeam m_beamer;
};
