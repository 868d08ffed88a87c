// Measuring tool: midi_import IN.mid OUT.kstx
// Imports the MIDI file as File > Open does, with the import options' defaults, and saves the
// score. Exit codes: 0 success, the import's code (1 cancelled, 2 not built, 3 unreadable), 11
// when the document could not be saved; 64 for wrong arguments.
#include <cstdio>
#include "MusicXmlTool.h"

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: midi_import IN.mid OUT.kstx\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    MusicXmlTool::SetUp();
    // the options dialog is answered with its defaults
    CScopedModalScript accept ([] (const TModalRequest&) { return TModalAnswer { 1, {} }; });
    const juce::File in = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    int code;
    {
        auto score = std::make_unique<CScore>();
        gScore = gActiveScore = gMainScore = score.get();
        code = score->Open (in);
        if (code == 0 && score->SaveDocument (out.getFullPathName()) != 0)
            code = 11;
        gScore = gActiveScore = gMainScore = nullptr;
    }
    if (code != 0)
        std::fprintf (stderr, "midi_import: %s: error %d\n", argv[1], code);
    return code;
}
