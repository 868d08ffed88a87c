// The main of a measuring program that draws or measures text: the framework's GUI part (fonts,
// the measuring context) must be up while it runs.
#pragma once
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "../tests/support/XErrorTolerance.h"

#define KESTRUNE_BENCH_GUI_MAIN()                                                                                      \
    int main (int argc, char** argv)                                                                                   \
    {                                                                                                                  \
        juce::ScopedJuceInitialiser_GUI juce;                                                                          \
        ToleranceForXErrors();                                                                                         \
        benchmark::Initialize (&argc, argv);                                                                           \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
