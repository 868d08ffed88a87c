// Exports a score offline to an audio file through the engine's graph, the way the export
// dialog does with the offline render mode:
//   export_audio SCORE.kstx OUT.wav|.aiff|.mp3 [--rate R] [--bits B] [--mono]
// The score's stored mixer is rendered (a score without one gets a bus per track); the score
// plays from its first bar to its end, then two seconds of tail. Prints the audio length, the
// wall-clock time and the real-time factor. Exit codes: 0 success, 2 the score cannot be
// opened, 3 the export failed, 4 no General MIDI bank can be read (the file would be silent);
// 64 for wrong arguments.
#include <chrono>
#include <cstdio>
#include <thread>
#include <juce_events/juce_events.h>
#include "ExportTool.h"
#include "audio/CGMCore.h"
#include "drawing/CArtist.h"

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: export_audio SCORE.kstx OUT.wav|.aiff|.mp3 [--rate R] [--bits B] [--mono]\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    TExportOptions options;
    for (int i = 3; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        if (a == "--rate" && i + 1 < argc)
            options.rate = juce::String (argv[++i]).getIntValue();
        else if (a == "--bits" && i + 1 < argc)
            options.bits = juce::String (argv[++i]).getIntValue();
        else if (a == "--mono")
            options.mono = true;
        else
        {
            std::fprintf (stderr, "export_audio: unknown option %s\n", argv[i]);
            return 64;
        }
    }
    // the engine first: opening the score then gives it the graph stored with it (its mixer),
    // not a fresh bus per track
    CAudioEngine engine;
    auto score = std::make_unique<CScore>();
    const juce::File in { juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])) };
    if (const int code = score->Open (in, &gScreenArtist, {}); code != 0)
    {
        std::fprintf (stderr, "export_audio: cannot open the score (error %d): %s\n", code, argv[1]);
        return 2;
    }
    const juce::File out { juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2])) };
    // the built-in players sound through their bank: without it the file would be silence
    if (CGMCore().GetBankImage() == nullptr)
    {
        std::fprintf (stderr, "export_audio: no General MIDI bank could be read (%s): nothing is exported\n",
                      CGMCore::GetBankFile().getFullPathName().toRawUTF8());
        return 4;
    }
    const auto result = ExportScore (engine, *score, out, options);
    if (! result.ok)
    {
        std::fprintf (stderr, "export_audio: %s\n", result.error.toRawUTF8());
        return 3;
    }
    std::printf ("audio %.2f s, render %.3f s, real-time factor %.1fx\n", result.audioSeconds, result.wallSeconds,
                 result.wallSeconds > 0.0 ? result.audioSeconds / result.wallSeconds : 0.0);
    return 0;
}
