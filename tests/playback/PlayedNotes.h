// The notes the MIDI export of a score plays, for the tests that check where imported notes sound.
#pragma once
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "SmfEvents.h"
#include "playback/ExportMidiFile.h"

// (start tick, key) of every note played, by start and key; `out` is the file written.
inline std::vector<std::pair<int, int>> PlayedNotes (CScore& s, const juce::File& out)
{
    EXPECT_TRUE (ExportMidiFile (&s, out));
    const auto f = smf_test::Read (out);
    EXPECT_TRUE (f.ok);
    std::vector<std::pair<int, int>> notes;
    for (const auto& n : f.Sorted())
        notes.emplace_back ((int) n.on, n.key);
    return notes;
}
