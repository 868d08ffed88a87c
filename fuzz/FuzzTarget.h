// One fuzz target per reader of the program: where its seed inputs come from and how one input
// is fed to the reader. Inputs that a reader refuses are fine; a crash, a sanitizer report or an
// input that runs past the time limit is a finding.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include <juce_core/juce_core.h>

using TBytes = std::vector<uint8_t>;

struct TFuzzTarget
{
    const char* name;
    // The input is text (XML, mostly).
    bool text;
    // Valid inputs to start from; fixtures is the repository's tests/fixtures folder.
    std::function<std::vector<TBytes> (const juce::File& fixtures)> seeds;
    // Feeds one input to the reader (and what uses its result). Must not leak state between runs.
    std::function<void (const TBytes& input)> run;
};

// Every target, in a fixed order. Call after the framework is initialised.
const std::vector<TFuzzTarget>& GetFuzzTargets();

// A private folder for the files a target writes (set up by the driver).
juce::File FuzzWorkFolder();
// The repository's tests/fixtures folder (set up by the driver).
juce::File FuzzFixtures();
