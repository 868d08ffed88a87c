#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// A picture the score shows (image items and graphic-image page items refer to its id).
struct TScoreImage
{
    juce::Image image;
    int16_t uniqueId = 0;
};

// A named set of tracks, by the tracks' unique ids (at most kMaxIds).
struct TTrackSet
{
    static constexpr int kMaxIds = 256;
    juce::String name;
    juce::Array<int> trackIds;
};

// One output device named by an older binary document.
struct TOldDevice
{
    int32_t id = 0;
    juce::String name;
};
