// MusicXML import speed: MusicXmlBench RUNS FILE...
// For each file (written by bench/musicxml_score.py), RUNS times: import through the score
// opener (which lays the score out), a full layout again, the MusicXML export of the score and
// every page printed to a PDF; each step timed in milliseconds, and the memory the export takes
// at its peak over what the process held before it (the peak is reset first, Linux). Release
// builds only give figures worth recording.
// Needs a display (the "Printing" window): run under xvfb-run.
#include <cstdio>
#include "commands/ProgramLayoutContext.h"
#include "ProgramTool.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "commands/CurrentRecords.h"

namespace
{
double Ms (juce::int64 from) { return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - from) * 1000.0; }

// A "kB" line of /proc/self/status in megabytes (VmRSS now, VmHWM the peak).
double StatusMb (const char* key)
{
    const juce::StringArray lines = juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith (key))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
    return 0.0;
}

// Starts a new peak at the current resident size.
void ResetPeak()
{
    juce::File ("/proc/self/clear_refs").replaceWithText ("5");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: MusicXmlBench RUNS FILE...\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    MusicXmlTool::SetUp();
    MusicXmlTool::SilenceProgress();
    const int runs = std::max (1, juce::String (argv[1]).getIntValue());
    std::printf ("%-28s %4s %8s %8s %10s %10s %10s %10s %10s\n", "file", "run", "bars", "pages", "import ms", "layout ms", "export ms",
                 "export MB", "print ms");
    for (int a = 2; a < argc; ++a)
    {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[a]);
        for (int r = 0; r < runs; ++r)
        {
            auto score = std::make_unique<CScore>();
            gActiveScore = gMainScore = score.get();
            auto t = juce::Time::getHighResolutionTicks();
            const int err = score->Open (file, gArtist, {});
            const double importMs = Ms (t);
            if (err != 0)
            {
                std::fprintf (stderr, "%s: error %d\n", argv[a], err);
                return err;
            }
            t = juce::Time::getHighResolutionTicks();
            score->FormatSystems (ProgramLayoutContext (score.get()), false, false, 0, nullptr);
            const double layoutMs = Ms (t);
            const juce::File xml = juce::File::createTempFile (".musicxml");
            ResetPeak();
            const double before = StatusMb ("VmRSS");
            t = juce::Time::getHighResolutionTicks();
            const bool exported = WriteMusicXMLFile (score.get(), gArtist, xml);
            const double exportMs = Ms (t);
            const double exportMb = StatusMb ("VmHWM") - before;
            xml.deleteFile();
            if (! exported)
            {
                std::fprintf (stderr, "%s: export failed\n", argv[a]);
                return 11;
            }
            t = juce::Time::getHighResolutionTicks();
            const juce::File pdf = juce::File::createTempFile (".pdf");
            const bool printed = MusicXmlTool::PrintToPdf (*score, pdf);
            const double pagesMs = Ms (t);
            pdf.deleteFile();
            if (! printed)
            {
                std::fprintf (stderr, "%s: printing failed\n", argv[a]);
                return 12;
            }
            std::printf ("%-28s %4d %8d %8d %10.1f %10.1f %10.1f %10.1f %10.1f\n", file.getFileName().toRawUTF8(), r + 1, score->GetNumBars(),
                         score->GetPageCount(), importMs, layoutMs, exportMs, exportMb, pagesMs);
            gActiveScore = gMainScore = nullptr;
        }
    }
    return 0;
}
