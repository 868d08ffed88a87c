// libFuzzer's entry points for the program's readers (clang, -fsanitize=fuzzer). One binary
// serves every target; the environment chooses:
//   KESTRUNE_FUZZ_TARGET    the target's name ("--list" prints them all)
//   KESTRUNE_FUZZ_FIXTURES  the repository's tests/fixtures folder (where seeds come from)
//   KESTRUNE_FUZZ_SEEDS     a corpus folder that gets the target's seed inputs before the run
// The rest is libFuzzer's own command line: a corpus folder to fuzz from, or files to replay.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <juce_events/juce_events.h>
#include "support/XErrorTolerance.h"
#include "FuzzTarget.h"

namespace
{
const TFuzzTarget* gTarget = nullptr;
juce::File gWorkFolder, gFixtures;

void WriteSeeds (const juce::File& folder, const juce::File& fixtures)
{
    folder.createDirectory();
    const auto seeds = gTarget->seeds (fixtures);
    if (seeds.empty())
    {
        std::fprintf (stderr, "fuzz_readers: %s has no seed inputs (is KESTRUNE_FUZZ_FIXTURES right?)\n", gTarget->name);
        std::exit (66);
    }
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const auto f = folder.getChildFile ("seed-" + juce::String ((int) i));
        if (! f.existsAsFile())
            f.replaceWithData (seeds[i].data(), seeds[i].size());
    }
}
} // namespace

// The sanitizers' settings when the caller gives none (scripts/fuzz and scripts/test give the
// same): the framework's caches live until exit, and its harmless faults are named in the
// project's suppressions.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:suppressions=" KESTRUNE_ASAN_SUPPRESSIONS;
}

juce::File FuzzWorkFolder() { return gWorkFolder; }
juce::File FuzzFixtures() { return gFixtures; }

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    ToleranceForXErrors(); // imports may open a progress window
    // for the whole process: libFuzzer ends it with exit()
    juce::initialiseJuce_GUI();
    const char* name = std::getenv ("KESTRUNE_FUZZ_TARGET");
    if (name == nullptr || std::strcmp (name, "--list") == 0)
    {
        for (const auto& t : GetFuzzTargets())
            std::printf ("%s\n", t.name);
        std::exit (name == nullptr ? 64 : 0);
    }
    for (const auto& t : GetFuzzTargets())
        if (std::strcmp (t.name, name) == 0)
            gTarget = &t;
    if (gTarget == nullptr)
    {
        std::fprintf (stderr, "fuzz_readers: no target \"%s\" (KESTRUNE_FUZZ_TARGET=--list names them)\n", name);
        std::exit (64);
    }
    // Files the readers make go to a private home, never the real one.
    gWorkFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("kestrune-fuzz-" + juce::String (name) + "-" + juce::Uuid().toString());
    gWorkFolder.createDirectory();
    ::setenv ("KESTRUNE_HOME", gWorkFolder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    std::atexit ([] { gWorkFolder.deleteRecursively(); });
    const char* fixtures = std::getenv ("KESTRUNE_FUZZ_FIXTURES");
    gFixtures = juce::File::getCurrentWorkingDirectory().getChildFile (fixtures != nullptr ? fixtures : "tests/fixtures");
    if (const char* seeds = std::getenv ("KESTRUNE_FUZZ_SEEDS"))
        WriteSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (seeds), gFixtures);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    gTarget->run (TBytes (data, data + size));
    return 0;
}
