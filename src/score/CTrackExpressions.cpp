// Playback voices and the track's expression table.
#include <algorithm>
#include <cstring>
#include "score/CTrackExpressions.h"
#include "score/CTrack.h"

int GetTrackChannel (const CTrack& track, int voice)
{
    return track.m_voices[std::clamp (voice, 0, 7)].channel & 15;
}

bool GetTrackExpression (const CTrack& track, int index, TPlayback* out)
{
    if (index < 0 || index > 15 || out == nullptr)
        return false;
    std::memcpy ((void*) out, &track.m_expressions.entries[index], sizeof (TPlayback));
    return true;
}

juce::String GetTrackExpressionName (const CTrack& track, int index)
{
    if (index < 0 || index > 15)
        return {};
    const char* stored = track.m_expressionNames[index];
    const juce::String name = juce::String::fromUTF8 (stored, (int) strnlen (stored, 64));
    if (index >= 6 && name.isEmpty())
        return "custom " + juce::String (index - 7);
    return name;
}

namespace
{
juce::String WithoutPoint (juce::String s)
{
    return s.endsWithChar ('.') ? s.dropLastCharacters (1) : s;
}
} // namespace

int FindTrackExpression (const CTrack& track, const juce::String& name)
{
    const juce::String key = WithoutPoint (name);
    for (int i = 0; i < 16; ++i)
        if (WithoutPoint (GetTrackExpressionName (track, i)).equalsIgnoreCase (key))
            return i;
    return -1;
}

int GetTrackVolumeController (const CTrack& track, int)
{
    return track.m_volumeController >= 0 && track.m_volumeController <= 127 ? track.m_volumeController : -1;
}
