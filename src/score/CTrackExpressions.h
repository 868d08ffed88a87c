#pragma once
#include <juce_core/juce_core.h>

class CTrack;
struct TPlayback;

// A track's playback voices and its table of sixteen expressions, as items read them.
// Message thread.

// Channel 0-15 of a voice (below 0 reads voice 0, above 7 voice 7).
int GetTrackChannel (const CTrack& track, int voice);
// Expression 0-15 into out; false (out unchanged) for other indexes.
bool GetTrackExpression (const CTrack& track, int index, TPlayback* out);
// First expression 0-15 named like `name`, ASCII case and one trailing "." ignored; -1.
int FindTrackExpression (const CTrack& track, const juce::String& name);
// Controller that carries the volume of a voice (-1: volume is sent as note velocities). The
// track's own setting; sound maps that name a controller per instrument answer once they exist.
int GetTrackVolumeController (const CTrack& track, int voice);
