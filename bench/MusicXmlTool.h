// Shared by the import and export measuring tools: the start-up state a score needs to be laid out and
// drawn without the application, and the page drawing.
#pragma once
#include <cstdio>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include "BenchFonts.h"
#include "../tests/support/XErrorTolerance.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "drawing/CImageArtist.h"
#include "platform/CTableKernTypeface.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

namespace MusicXmlTool
{
// Fonts and engraver settings as start-up sets them.
inline void SetUp()
{
    ToleranceForXErrors();
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gGrooveMusicFont = BenchFont ("Ferunel GrooveU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    gLabelFont = BenchFont ("Liberation Sans", 10);
    // the fonts of words, lyrics and tempo marks, as start-up gives them without a preferences file
    TPreferences::SetDefaults (gPrefs);
}

// Draws every page at zoom 100 into an image; calls done for each.
template <typename F>
void DrawPages (CScore& s, F&& done)
{
    s.m_zoomPct = 100;
    const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
    CImageArtist artist (w, h);
    for (int p = 0; p < s.GetPageCount(); ++p)
    {
        artist.GetImage().clear (artist.GetImage().getBounds(), juce::Colours::white);
        TDrawContext dc = MakeDrawContext (artist, s, { 0, 0, w, h }, TDrawMode::kScreen);
        dc.prefs = DrawPrefsOf (gPrefs); // the screen as the program shows it
        s.GetPage (p)->Draw (dc);
        done (p, artist.GetImage());
    }
}

// The frame of a converting tool: checks the argument count (usage and 64 when wrong), sets up,
// opens the score named by argv[1] and hands it to body with the files named after it. Returns
// the open's error code or body's, reported on stderr under the tool's name. A tool through the
// program passes `shown`, which makes the score the document layer's shown one (null: none).
template <typename F>
int OpenAndRun (int argc, char** argv, int minArgs, int maxArgs, const char* usage, F&& body, void (*shown) (CScore*) = nullptr)
{
    const juce::String name = juce::String (argv[0]).fromLastOccurrenceOf ("/", false, false);
    const char* tool = name.toRawUTF8();
    if (argc < minArgs || argc > maxArgs)
    {
        std::fprintf (stderr, "usage: %s %s\n", tool, usage);
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    // the framework takes its typefaces from the default look-and-feel, as in the program
    struct TLookAndFeel : CTypefaceLookAndFeel
    {
        TLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (this); }
        ~TLookAndFeel() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } lookAndFeel;
    SetUp();
    std::vector<juce::File> files;
    for (int a = 2; a < argc; ++a)
        files.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (argv[a]));
    int code;
    {
        auto score = std::make_unique<CScore> (ScoreDefaultsOf (gPrefs));
        if (shown != nullptr)
            shown (score.get());
        code = score->Open (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), &gScreenArtist, {});
        if (code == 0)
            code = body (*score, files);
        if (shown != nullptr)
            shown (nullptr);
    }
    if (code != 0)
        std::fprintf (stderr, "%s: %s: error %d%s\n", tool, argv[1], code,
                      code == kErrTooLarge ? " (too large: more than a score can be)" : "");
    return code;
}
} // namespace MusicXmlTool
