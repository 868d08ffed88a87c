// Measuring tool: musicxml_convert IN.(xml|musicxml|mxl) OUT.kstx [OUT.pdf]
// Imports through the score opener (which lays the score out), saves the document and, with
// OUT.pdf, prints every page into it (needs a display: run under xvfb-run); without it every
// page is drawn into an image.
// Exit codes: 0 success, the import's code (1 cancelled, 2 not built, 3 unreadable), 11 when
// the document could not be saved, 12 when the PDF could not be written; 64 for wrong arguments.
#include <cstdio>
#include "MusicXmlTool.h"

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        std::fprintf (stderr, "usage: musicxml_convert IN.(xml|musicxml|mxl) OUT.kstx [OUT.pdf]\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    MusicXmlTool::SetUp();
    const juce::File in = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    int code;
    {
        auto score = std::make_unique<CScore>();
        gScore = gActiveScore = gMainScore = score.get();
        code = score->Open (in);
        if (code == 0 && score->SaveDocument (out.getFullPathName()) != 0)
            code = 11;
        if (code == 0 && argc == 3)
            MusicXmlTool::DrawPages (*score, [] (int, const juce::Image&) {});
        if (code == 0 && argc == 4)
        {
            const juce::File pdf = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);
            if (! MusicXmlTool::PrintToPdf (*score, pdf) || ! pdf.existsAsFile())
                code = 12;
        }
        gScore = gActiveScore = gMainScore = nullptr;
    }
    if (code != 0)
        std::fprintf (stderr, "musicxml_convert: %s: error %d\n", argv[1], code);
    return code;
}
