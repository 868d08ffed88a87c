/*
 * Drives gDocManager with scores opened from files. The files are written into BenchFolder when
 * first needed and reused while they exist, and main deletes the folder after the last benchmark.
 * Each case opens its file, works on the score that becomes gActiveScore, and ends with
 * CloseEveryScore. Before anything runs, main must have set the font names, the backup folder and
 * the scripted dialog answers.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <vector>
#include "BenchScores.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/TNoteEvents.h"
#include "items/CNote.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TScoreCursor.h"
#include "views/PageViewGlobals.h"

// The document layer on large scores: step entry, automatic backups, opening through the
// document list, and clearing solo and mute.
namespace
{
juce::File BenchFolder()
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrune-documents-bench");
    f.createDirectory();
    return f;
}

// Only the name decides whether a file is reused; the requested size is not compared. Two cases
// with different sizes therefore need different names.
juce::File SaveScore (const char* name, int tracks, int bars)
{
    const juce::File f = BenchFolder().getChildFile (name);
    if (! f.existsAsFile())
        MakeQuarterNotesScore (tracks, bars)->SaveDocument (f.getFullPathName());
    return f;
}

} // namespace

static void BM_AutoSave (benchmark::State& state)
{
    const juce::File f = SaveScore ("auto.kstx", (int) state.range (0), (int) state.range (1));
    gDocManager.OpenScore (f, false);
    CScore* s = gActiveScore;
    const bool toDisk = state.range (2) != 0;
    for (auto _ : state)
    {
        // Marked dirty again in each pass, so that each call has a change to back up.
        s->m_bAutoSaveDirty = true;
        gDocManager.AutoSave (s);
        // the editor waits only for the snapshot; the file follows on the writer's thread
        if (! toDisk)
            state.PauseTiming();
        // Both variants wait here, so one pass's writing never runs into the next. The toDisk
        // argument only decides whether the wait counts: 0 times the call alone, 1 times it up to
        // the finished file.
        gDocManager.WaitForBackups();
        if (! toDisk)
            state.ResumeTiming();
    }
    CloseEveryScore();
}
BENCHMARK (BM_AutoSave)->ArgNames ({ "tracks", "bars", "toDisk" })->Args ({ 64, 400, 0 })->Args ({ 64, 400, 1 })
    ->Unit (benchmark::kMillisecond)->Iterations (5);

static void BM_OpenThroughDocumentList (benchmark::State& state)
{
    const juce::File f = SaveScore ("open128.kstx", (int) state.range (0), (int) state.range (1));
    for (auto _ : state)
    {
        gDocManager.OpenScore (f, false);
        state.PauseTiming();
        CloseEveryScore();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_OpenThroughDocumentList)->Args ({ 128, 100 })->Unit (benchmark::kMillisecond)->Iterations (3);

// 200 quarter notes entered one after another from the middle of an empty 64-track x
// 400-measure score, each a whole step entry (task, passes, undo saves, cursor move); the
// counters give the median and the 95th percentile of one note.
static void BM_StepEntry (benchmark::State& state)
{
    const juce::File f = BenchFolder().getChildFile ("entry64x400.kstx");
    if (! f.existsAsFile())
    {
        CScore empty;
        empty.SetupNewScore (ProgramLayoutContext (&empty), 64, 400, true);
        empty.SaveDocument (f.getFullPathName());
    }
    gTool = 3;
    gPrefs.m_bAutoRests = 1;
    gPrefs.m_bAutoBeam = 1;
    gPrefs.m_bLeaveHilighted = 0;
    TNoteEvents keys;
    keys.count = 1;
    std::vector<double> ms;
    for (auto _ : state)
    {
        state.PauseTiming();
        gDocManager.OpenScore (f, false);
        CScore* s = gActiveScore;
        s->SetCurrent (30, 0, 200, -1);
        TScoreCursor* c = s->ValidateCurrent();
        // Puts the cursor at the very start of bar 200 in the first voice. The 200 quarters then
        // fill 50 bars, well inside the 400.
        c->m_voice = 0;
        c->m_slot = 0;
        c->m_clock = 0;
        state.ResumeTiming();
        for (int i = 0; i < 200; ++i)
        {
            // Keys climb from 60 to 71 and start over, so note 13 is key 61.
            keys.events[0] = TChordNote { 0x90, (uint8_t) (60 + i % 12), 100, 64, 0 };
            // Each note is timed by itself because the framework reports only the whole loop, from
            // which no percentiles can be had.
            const int64_t t0 = juce::Time::getHighResolutionTicks();
            gDocManager.InsertNoteOrRest (keys, true, false);
            ms.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0) * 1000.0);
        }
        state.PauseTiming();
        CloseEveryScore();
        state.ResumeTiming();
    }
    std::sort (ms.begin(), ms.end());
    // One iteration gives 200 sorted samples, so the median is read at index 100 and the 95th
    // percentile at index 190.
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}
BENCHMARK (BM_StepEntry)->Unit (benchmark::kMillisecond)->Iterations (1);

static void BM_ClearAllSoloAndMutes (benchmark::State& state)
{
    const juce::File f = SaveScore ("solo128.kstx", 128, 4);
    gDocManager.OpenScore (f, false);
    for (auto _ : state)
    {
        // Sets solo on the 64 even-numbered tracks outside the timing, so that each timed command
        // has something to clear.
        state.PauseTiming();
        for (int t = 0; t < 128; t += 2)
            gDocManager.SetTrackSolo (t, -1, true, false, gActiveScore);
        state.ResumeTiming();
        gDocManager.DoTracksCommand (8968, -1);
    }
    gActiveScore->m_bModified = false;
    CloseEveryScore();
}
BENCHMARK (BM_ClearAllSoloAndMutes)->Unit (benchmark::kMillisecond)->Iterations (20);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // A fixed list, assigned directly instead of loaded through LoadFontNames.
    gFontNames = juce::StringArray ({ "Arial", "FerunelU", "Times New Roman" });
    // Backups go below the benchmark's own folder, so the deletion at the end removes them too.
    gPrefs.m_autoSaveFolder = BenchFolder().getChildFile ("Backups").getFullPathName();
    // nothing asks while measuring
    CModalSeam::SetScript ([] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : -1, {} }; });
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchFolder().deleteRecursively();
    return 0;
}
