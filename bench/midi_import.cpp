// Measuring tool: midi_import IN.mid OUT.kstx
// Imports the MIDI file as File > Open does, with the import options' defaults, and saves the
// score; the instrument definition documents of the support folder name the tracks' sounds as
// after the program's start. Exit codes: 0 success, the import's code (1 cancelled, 2 not
// built, 3 unreadable), 11 when the document could not be saved; 64 for wrong arguments.
#include "ProgramTool.h"
#include "libraries/CSoundMaps.h"

int main (int argc, char** argv)
{
    MusicXmlTool::SilenceProgress();
    gSoundMaps.LoadInstrumentDefinitions();
    // the options dialog is answered with its defaults
    CScopedModalScript accept ([] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} }; });
    return MusicXmlTool::OpenAndRun (argc, argv, 3, 3, "IN.mid OUT.kstx",
                                     [] (CScore& score, const std::vector<juce::File>& files) {
                                         return score.SaveDocument (files[0].getFullPathName()) != 0 ? 11 : 0;
                                     });
}
