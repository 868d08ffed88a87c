// The main view with its panels, as the program's window holds it, for the measuring programs
// that drive the panels; scores are opened through files as a user would.
#pragma once
#include <functional>
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "../tests/support/TempHomeFolder.h"
#include "commands/CurrentRecords.h"
#include "../tests/support/XErrorTolerance.h"
#include "BenchScores.h"
#include "app/AppGlobals.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/ContentComp.h"

struct TOpenScoreRig
{
    juce::ApplicationCommandManager manager;
    ContentComp content { nullptr };
    int opened = 0;

    TOpenScoreRig()
    {
        SetupKeyMappings (manager, content);
        View().setSize (1280, 720);
        View().OnTimer(); // the first tick only sets the period
    }
    ~TOpenScoreRig()
    {
        CloseEveryScore();
        content.setApplicationCommandManagerToWatch (nullptr);
        gCommandManager = nullptr;
    }
    CMainView& View() { return *content.GetMainView(); }

    // Saves a built score to a temporary file and opens it (every other score closed); the
    // opened score, null when it did not open.
    CScore* OpenBuilt (CScore& s)
    {
        CloseEveryScore();
        const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("BenchRig" + juce::String (opened++) + ".kstx");
        const bool ok = s.Save (f.getFullPathName()) == 0 && gDocManager.OpenScore (f, false);
        f.deleteFile();
        return ok ? gActiveScore : nullptr;
    }

    // Opens a score that `make` builds with a number of measures, as many measures as give at
    // least `pages` pages as `pagesOf` counts them (negative: the count cannot be had); null
    // when none did.
    CScore* OpenPages (int pages, const std::function<std::unique_ptr<CScore> (int bars)>& make,
                       const std::function<int (CScore&)>& pagesOf = [] (CScore& s) { return s.GetPageCount(); })
    {
        int bars = 64;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            auto built = make (bars);
            CScore* s = OpenBuilt (*built);
            if (s == nullptr)
                return nullptr;
            const int shown = pagesOf (*s);
            if (shown < 0)
                return nullptr;
            if (shown >= pages)
                return s;
            bars = bars * pages / std::max (shown, 1) + 16;
        }
        return nullptr;
    }
};

// The main of a measuring program over the rig: the framework up, a private home, the rig made
// (`rig` points at it meanwhile), then `run`: the benchmarks unless the program says more.
inline int RunWithOpenScoreRig (int argc, char** argv, TOpenScoreRig*& rig,
                                const std::function<void()>& run = [] { benchmark::RunSpecifiedBenchmarks(); })
{
    juce::ScopedJuceInitialiser_GUI juce;
    ToleranceForXErrors();
    benchmark::Initialize (&argc, argv);
    {
        TempHome home; // what the program writes of the user's stays out of the real home
        TOpenScoreRig made;
        rig = &made;
        run();
        rig = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
