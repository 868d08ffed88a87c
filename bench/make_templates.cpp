// Template maker: make_templates FOLDER [PREVIEW_FOLDER]
// Writes the wizard's factory templates (Basic/Piano.kstx, Basic/String Quartet.kstx,
// Orchestra/Orchestra.kstx) into FOLDER through the program's own document writer; with
// PREVIEW_FOLDER also the first page of each as a PNG, to look at.
// Exit codes: 0 success, 11 when a document could not be written, 64 for wrong arguments.
#include <cstdio>
#include "ProgramTool.h"
#include "TemplateScores.h"
#include "commands/CurrentRecords.h"

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf (stderr, "usage: make_templates FOLDER [PREVIEW_FOLDER]\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    MusicXmlTool::SetUp();
    MusicXmlTool::SilenceProgress();
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    struct TEntry
    {
        const char* path;
        std::unique_ptr<CScore> (*make)();
    };
    const TEntry entries[] = { { "Basic/Piano.kstx", TemplateScores::Piano },
                               { "Basic/String Quartet.kstx", TemplateScores::StringQuartet },
                               { "Orchestra/Orchestra.kstx", TemplateScores::Orchestra } };
    for (const auto& entry : entries)
    {
        auto score = entry.make();
        const juce::File file = folder.getChildFile (entry.path);
        file.getParentDirectory().createDirectory();
        if (score == nullptr || score->SaveDocument (file.getFullPathName()) != 0)
        {
            std::fprintf (stderr, "make_templates: %s could not be written\n", file.getFullPathName().toRawUTF8());
            return 11;
        }
        if (argc == 3)
        {
            const juce::File preview = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                           .getChildFile (file.getFileNameWithoutExtension() + ".png");
            preview.getParentDirectory().createDirectory();
            MusicXmlTool::DrawPages (*score, [&] (int page, const juce::Image& image) {
                if (page != 0)
                    return;
                preview.deleteFile();
                juce::FileOutputStream out (preview);
                juce::PNGImageFormat().writeImageToStream (image, out);
            });
        }
        gActiveScore = gMainScore = nullptr;
    }
    return 0;
}
