/*
 * Times two whole-score commands sent through gDocManager.DoCommand to a generated score. Each
 * benchmark builds its own with MakeMarksScore, makes it current through gActiveScore and
 * gMainScore, and clears both pointers before its unique_ptr frees the score. The first answers
 * the dialogs from a script and undoes the edit after each pass; the second runs its two commands
 * back to back.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "BenchMain.h"
#include "BenchScores.h"
#include "controls/CChooseDynamic.h"
#include "dialogs/CDynamicDlg.h"
#include "items/CDynamic.h"
#include "platform/CModalSeam.h"
#include "score/CTrack.h"
#include "tasks/CTaskRunner.h"

// "Edit Dynamic" with "In entire score" on 40 tracks x 1,000 measures holding an mf each (the
// walk over 40,000 track bars), and showing a track set and then all tracks on that score.
namespace
{
constexpr int kMf = 5, kF = 6;

std::unique_ptr<CScore> MakeMarksScore()
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 40, 1000, true);
    for (int t = 0; t < 40; ++t)
        for (int b = 0; b < 1000; ++b)
        {
            auto* d = static_cast<CDynamic*> (s->GetTrkBar (t, b)->CreateItem (DYNAMIC_OBJ, 0));
            d->IBarItem (0, 0, 0);
            d->SetKind (kMf);
        }
    return s;
}

// Starts each track bar from a null item; GetNextItem moves the pointer on and ends the loop when
// no dynamic is left.
int CountKind (CScore& s, int kind)
{
    int n = 0;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetTrkBar (t, b)->GetNextItem (it, DYNAMIC_OBJ);)
                n += static_cast<CDynamic*> (it)->GetKind() == kind ? 1 : 0;
    return n;
}

void BM_DynamicInEntireScore (benchmark::State& state)
{
    auto s = MakeMarksScore();
    gActiveScore = gMainScore = s.get();
    CScopedModalScript script ([] (const TModalRequest& r) {
        // The answer is the kind plus one, so kF (6) goes back as 7.
        if (dynamic_cast<CChooseDynamic*> (r.component) != nullptr)
            return TModalAnswer { kF + 1, {} };
        auto* d = dynamic_cast<CDynamicDlg*> (r.component);
        if (d == nullptr)
            return TModalAnswer {};
        d->buttonClicked (&d->m_markBtn);
        d->m_inScore.setToggleState (true, juce::dontSendNotification);
        // Done is pressed last: the mark and the toggle must be set by then, and m_endResult is
        // read right after it.
        d->buttonClicked (&d->m_doneBtn);
        return TModalAnswer { d->m_endResult, {} };
    });
    int changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        gDocManager.SetCurrentPosition (true, 0, 0, 0);
        TScoreCursor c = *s->ValidateCurrent();
        CScoreItem* first = nullptr;
        s->GetTrkBar (0, 0)->GetNextItem (first, DYNAMIC_OBJ);
        // The first dynamic becomes the cursor's item, looked up again on each pass instead of
        // being kept across the edit and its undo.
        c.m_pItem = first;
        s->SetCursor (c);
        state.ResumeTiming();
        gDocManager.DoCommand (13059, -1);
        state.PauseTiming();
        // Counted before the undo brings the old marks back. One is taken off for the edited
        // dynamic itself: 40,000 marks at kF give 39,999.
        changed = CountKind (*s, kF) - 1;
        CTaskRunner::Undo (*s);
        s->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["changed"] = changed;
    gActiveScore = gMainScore = nullptr;
}

void BM_ShowTrackSetThenAllTracks (benchmark::State& state)
{
    auto s = MakeMarksScore();
    gActiveScore = gMainScore = s.get();
    TTrackSet set;
    set.name = "Strings";
    // The set names its tracks by unique id, not by index.
    for (int t = 20; t < 40; ++t)
        set.trackIds.add (s->GetTrack (t)->m_uniqueId);
    s->m_trackSets.push_back (set);
    for (auto _ : state)
    {
        gDocManager.DoCommand (8993, 0);
        gDocManager.DoCommand (8992, 0);
        state.PauseTiming();
        s->ClearUndo();
        state.ResumeTiming();
    }
    gActiveScore = gMainScore = nullptr;
}
} // namespace

BENCHMARK (BM_DynamicInEntireScore)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ShowTrackSetThenAllTracks)->Unit (benchmark::kMillisecond);
KESTRUNE_BENCH_GUI_MAIN()
