// The free forms of a track's voice and expression lookups, as items call them.
#include "score/CTrackExpressions.h"
#include "score/CTrack.h"

int GetTrackChannel (const CTrack& track, int voice) { return track.GetChannel (voice) & 15; }

bool GetTrackExpression (const CTrack& track, int index, TPlayback* out) { return track.GetExpression (index, out); }

int FindTrackExpression (const CTrack& track, const juce::String& name) { return track.FindExpression (name); }

int GetTrackVolumeController (const CTrack& track, int)
{
    return track.m_volumeController >= 0 && track.m_volumeController <= 127 ? track.m_volumeController : -1;
}
