/*
 * Drives two interactive commands through their own dialogs and times them, with no user present.
 * The tablature runs build one score, let a script answer the command's modal windows, and undo
 * the result while the clock is stopped. The text run keeps one dialog open and edits its field
 * inside the loop. Both point the active-score globals at a score owned by the benchmark function
 * and clear them before that score is destroyed.
 */
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "commands/CurrentRecords.h"
#include "BenchScores.h"
#include "items/CNote.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/CSelect.h"
#include "tasks/CTabDlg.h"
#include "tasks/CTablatureTask.h"
#include "dialogs/CTextEditDlg.h"
#include "items/CText.h"
#include "panels/tools/TToolState.h"
#include "tasks/CEditTextTask.h"
#include "tasks/CTaskRunner.h"

// The text dialog's rebuild of its working copy per keystroke, in a 2,000-character page text
// of 50 lines over a 500-measure score: each iteration types one character and takes it back,
// two keystrokes.
//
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
        // Note index within the bar. Pitches stay within 55 to 72: bar 0 gets 55, 60, 65, 70, 57,
        // 62, 67, 72, and bar 1 starts at 56.
        int e = 0;
        CTrkBar* tb = s->GetTrkBar (0, b);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it); ++e)
            static_cast<CNote*> (it)->GetHead (0)->pitch = (uint8_t) (55 + (e * 5 + b) % 18);
    }
    return s;
}

// Adds to the selection without clearing it, and only from track 0, the one track present before
// the command runs.
void SelectAll (CScore& s)
{
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        CTrkBar* tb = s.GetTrkBar (0, b);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            s.GetSelection()->AddItem (it, CSelect::kAllParts, tb, nullptr);
    }
}

void RunTablature (benchmark::State& state, bool floating)
{
    auto s = MakeGuitarPart (1000);
    gActiveScore = s.get();
    // Must outlive the loop, since it answers each window the task opens: a message box gets its
    // Button (1), the tablature dialog gets a position click and then Done.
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
        CTaskRunner::DoTask (*s, task);
        state.PauseTiming();
        // Reset on each pass, so the counter reports the last run and not a sum. It stays 0 if no
        // second track appeared.
        heads = 0;
        if (s->GetNumTracks() > 1)
            for (int b = 0; b < s->GetNumBars(); ++b)
            {
                CTrkBar* tb = s->GetTrkBar (1, b);
                for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
                    heads += static_cast<CNote*> (it)->GetHead (0)->GetHeadType() >= 32 ? 1 : 0;
            }
        // Undo takes the new track away, so the next pass finds its result at index 1 again;
        // clearing the list keeps steps from piling up.
        CTaskRunner::Undo (*s);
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

static void BM_TextDialogKeystroke (benchmark::State& state)
{
    auto s = MakeEighthNotesScore (1, 500);
    gActiveScore = gMainScore = s.get();
    const int tool = gTool;
    gTool = CText::kPageText;
    CEditTextTask task;
    task.Begin (s.get(), "Page Text");
    {
        // The inner block destroys the dialog before the tool and the globals are put back, and
        // before the task it points to.
        CTextEditDlg dlg;
        dlg.Init (&task, nullptr, { 300, 300 });
        dlg.CreateControls();
        juce::String text;
        // Each line is 40 characters cut to 39 plus a newline, so 50 lines make 2,000.
        for (int line = 0; line < 50; ++line)
            text += juce::String::repeatedString ("abcdefghij", 4).substring (0, 39) + "\n";
        dlg.m_field.insertTextAtCaret (text);
        dlg.m_field.textEditorTextChanged (dlg.m_field);
        dlg.m_field.setCaretPosition (1000);
        for (auto _ : state)
        {
            dlg.m_field.insertTextAtCaret ("x");
            // JUCE posts a field's change notice to the message queue, which this loop does not
            // run, so the handler is called directly and its work falls inside the timing.
            dlg.m_field.textEditorTextChanged (dlg.m_field);
            dlg.m_field.deleteBackwards (false);
            dlg.m_field.textEditorTextChanged (dlg.m_field);
        }
        state.counters["chars"] = (double) dlg.m_field.getTotalNumChars();
        // seconds per keystroke
        state.counters["keystroke_s"] = benchmark::Counter (
            (double) state.iterations() * 2, benchmark::Counter::Flags (benchmark::Counter::kIsRate | benchmark::Counter::kInvert));
    }
    gTool = tool;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_TextDialogKeystroke)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
