// The level of a saved score as its offline export sounds, for tests that compare two mixes.
#pragma once
#include <initializer_list>
#include <utility>
#include <vector>
#include "AudioTestSupport.h"
#include "../../bench/ExportTool.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

namespace audiotest
{
// Opens `score` and exports it through `engine` (which must be gAudioEngine) to a WAV in `dir`
// named after it; gives the RMS in dBFS of the left channel over each [from, to) span in
// seconds. Empty when the file does not open, the export fails or ends before a span does.
inline std::vector<double> ExportLevels (CAudioEngine& engine, const juce::File& score, const juce::File& dir,
                                         std::initializer_list<std::pair<double, double>> spans)
{
    CScore s;
    if (s.Open (score, gArtist, {}) != 0)
        return {};
    const auto wav = dir.getChildFile (score.getFileNameWithoutExtension() + ".wav");
    wav.deleteFile();
    if (! ExportScore (engine, s, wav, {}).ok)
        return {};
    juce::AudioBuffer<float> b;
    double rate = 0.0;
    int channels = 0;
    if (! ReadAudioFile (wav, b, rate, channels))
        return {};
    std::vector<double> db;
    for (const auto& [from, to] : spans)
    {
        if (b.getNumSamples() < (int) (to * rate))
            return {};
        db.push_back (juce::Decibels::gainToDecibels (Rms (b, 0, (int) (from * rate), (int) ((to - from) * rate)), -200.0));
    }
    return db;
}
} // namespace audiotest
