// Measuring tool: midi_export SCORE.kstx OUT.mid
// Opens the score and writes it as a Standard MIDI File through the File menu's export.
// Exit codes: 0 success, the open's error code, 11 when the file could not be written; 64 for
// wrong arguments.
#include "ProgramTool.h"
#include "playback/ExportMidiFile.h"

int main (int argc, char** argv)
{
    MusicXmlTool::SilenceProgress();
    CScopedModalScript silent ([] (const TModalRequest&) { return TModalAnswer {}; });
    return MusicXmlTool::OpenAndRun (argc, argv, 3, 3, "SCORE.kstx OUT.mid",
                                     [] (CScore& score, const std::vector<juce::File>& files) {
                                         return ExportMidiFile (&score, files[0]) ? 0 : 11;
                                     },
                                     MusicXmlTool::ShowInProgram);
}
