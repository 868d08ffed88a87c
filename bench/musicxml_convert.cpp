// Measuring tool: musicxml_convert IN.(xml|musicxml|mxl) OUT.kstx [OUT.pdf]
// Imports through the score opener (which lays the score out) and saves the document. Every
// page is drawn; the print back-end that would write them to OUT.pdf does not exist yet, so
// no PDF is written.
// Exit codes: 0 success, the import's code (1 cancelled, 2 not built, 3 unreadable) or 11 when
// the document could not be saved; 64 for wrong arguments.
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
        if (code == 0)
            MusicXmlTool::DrawPages (*score, [] (int, const juce::Image&) {});
        if (code == 0 && argc == 4)
            std::fprintf (stderr, "musicxml_convert: no PDF written: printing is not built yet\n");
        gScore = gActiveScore = gMainScore = nullptr;
    }
    if (code != 0)
        std::fprintf (stderr, "musicxml_convert: %s: error %d\n", argv[1], code);
    return code;
}
