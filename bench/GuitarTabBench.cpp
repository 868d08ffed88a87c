#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchScores.h"
#include "items/CNote.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "tasks/CSelect.h"
#include "tasks/CTabDlg.h"
#include "tasks/CTablatureTask.h"

// "Notes to Tablature" over a 1,000-measure guitar part of eighths, every note selected, with
// the fret position floating (worked out again at every measure) and fixed; the new tablature
// track is undone between runs. Counter `tab_heads`: heads written into the tablature track.
namespace
{
std::unique_ptr<CScore> MakeGuitarPart (int bars)
{
    auto s = MakeEighthNotesScore (1, bars);
    s->GetTrack (0)->SetDefaultTunings();
    // pitches over an octave and a half of the guitar's middle
    for (int b = 0; b < bars; ++b)
    {
        int e = 0;
        CTrkBar* tb = s->GetTrkBar (0, b);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it); ++e)
            static_cast<CNote*> (it)->GetHead (0)->pitch = (uint8_t) (55 + (e * 5 + b) % 18);
    }
    return s;
}

void SelectAll (CScore& s)
{
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        CTrkBar* tb = s.GetTrkBar (0, b);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            s.GetSelection()->AddItem (it, CSelect::kAllParts, tb, false);
    }
}

void RunTablature (benchmark::State& state, bool floating)
{
    auto s = MakeGuitarPart (1000);
    gActiveScore = s.get();
    CScopedModalScript script ([floating] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kMessageBox)
            return TModalAnswer { r.Button (1), {} };
        auto* dlg = dynamic_cast<CTabDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        dlg->buttonClicked (floating ? &dlg->m_floating : &dlg->m_fixed);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { 1, {} };
    });
    int heads = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SelectAll (*s);
        state.ResumeTiming();
        auto* task = new CTablatureTask();
        task->BeginCruise (s.get(), "Tablature Settings", 9666, 0);
        s->DoTask (task);
        state.PauseTiming();
        heads = 0;
        if (s->GetNumTracks() > 1)
            for (int b = 0; b < s->GetNumBars(); ++b)
            {
                CTrkBar* tb = s->GetTrkBar (1, b);
                for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
                    heads += static_cast<CNote*> (it)->GetHead (0)->GetHeadType() >= 32 ? 1 : 0;
            }
        s->Undo();
        s->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["tab_heads"] = (double) heads;
    gActiveScore = nullptr;
}
} // namespace

static void BM_NotesToTablatureFloating (benchmark::State& state) { RunTablature (state, true); }
BENCHMARK (BM_NotesToTablatureFloating)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_NotesToTablatureFixed (benchmark::State& state) { RunTablature (state, false); }
BENCHMARK (BM_NotesToTablatureFixed)->Unit (benchmark::kMillisecond)->Iterations (3);

KESTRUNE_BENCH_GUI_MAIN()
