// Measuring tool: midi_export SCORE.kstx OUT.mid
// Opens the score and writes it as a Standard MIDI File through the File menu's export.
// Exit codes: 0 success, the open's error code, 11 when the file could not be written; 64 for
// wrong arguments.
#include <cstdio>
#include "MusicXmlTool.h"
#include "playback/ExportMidiFile.h"

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: midi_export SCORE.kstx OUT.mid\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    MusicXmlTool::SetUp();
    CScopedModalScript silent ([] (const TModalRequest&) { return TModalAnswer {}; });
    const juce::File in = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    int code;
    {
        auto score = std::make_unique<CScore>();
        gScore = gActiveScore = gMainScore = score.get();
        code = score->Open (in);
        if (code == 0 && ! ExportMidiFile (score.get(), out))
            code = 11;
        gScore = gActiveScore = gMainScore = nullptr;
    }
    if (code != 0)
        std::fprintf (stderr, "midi_export: %s: error %d\n", argv[1], code);
    return code;
}
