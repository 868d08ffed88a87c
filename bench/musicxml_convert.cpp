// Measuring tool: musicxml_convert IN.(xml|musicxml|mxl) OUT.kstx [OUT.pdf]
// Imports through the score opener (which lays the score out), saves the document and, with
// OUT.pdf, prints every page into it (needs a display: run under xvfb-run); without it every
// page is drawn into an image.
// Exit codes: 0 success, the import's code (1 cancelled, 2 not built, 3 unreadable), 11 when
// the document could not be saved, 12 when the PDF could not be written; 64 for wrong arguments.
#include "ProgramTool.h"

int main (int argc, char** argv)
{
    MusicXmlTool::SilenceProgress();
    return MusicXmlTool::OpenAndRun (argc, argv, 3, 4, "IN.(xml|musicxml|mxl) OUT.kstx [OUT.pdf]",
                                     [] (CScore& score, const std::vector<juce::File>& files) {
                                         if (score.SaveDocument (files[0].getFullPathName()) != 0)
                                             return 11;
                                         if (files.size() == 1)
                                         {
                                             MusicXmlTool::DrawPages (score, [] (int, const juce::Image&) {});
                                             return 0;
                                         }
                                         const bool printed = MusicXmlTool::PrintToPdf (score, files[1]);
                                         return printed && files[1].existsAsFile() ? 0 : 12;
                                     },
                                     MusicXmlTool::ShowInProgram);
}
