/*
 * Runs the program's own print job without a user and reports its speed and output size. A modal
 * script answers the windows that PrintScore opens and directs the output to one temporary PDF,
 * which is measured after the last run and then deleted.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "BenchMain.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "BenchFonts.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "commands/PrintJob.h"
#include "commands/CurrentRecords.h"
#include "dialogs/CPrintDlg.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

// Printing to PDF: scores of 35 x 25, 50 and 100 measures (about as many pages), every page,
// time and bytes per page.
// Needs a display (the "Printing" window): run under xvfb-run.
static void BM_PrintToPdf (benchmark::State& state)
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    auto s = std::make_unique<CScore>();
    // Two tracks: five systems of seven measures per page.
    s->SetupNewScore (ProgramLayoutContext (s.get()), 2, 35 * (int) state.range (0), true);
    gActiveScore = gMainScore = s.get();
    const juce::File pdf = juce::File::createTempFile (".pdf");
    // A print dialog gets its destination set before it is answered with 1, a message box is
    // answered with its Button (1), and a file chooser receives the PDF. The lambda holds pdf by
    // reference, so pdf has to be declared before the script and outlive it.
    CScopedModalScript script ([&pdf] (const TModalRequest& r) {
        if (auto* d = dynamic_cast<CPrintDlg*> (r.component))
            d->m_destination = -1;
        return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, r.kind == TModalRequest::kFileChooser ? pdf : juce::File() };
    });
    const int pages = s->GetPageCount();
    for (auto _ : state)
    {
        TPrintSettings settings;
        s->GetPrintSettings (&settings);
        if (! PrintScore (settings, s->GetName(), pages))
            state.SkipWithError ("print failed");
    }
    state.counters["pages"] = pages;
    // The rate is total pages divided by time, and kInvert turns it into time per page: 25 pages
    // in 2 iterations taking 10 s are 5 pages/s, shown as 0.2.
    state.counters["s/page"] = benchmark::Counter ((double) pages * (double) state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes/page"] = (double) pdf.getSize() / pages;
    pdf.deleteFile();
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_PrintToPdf)->Arg (25)->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond)->Iterations (2);

KESTRUNE_BENCH_GUI_MAIN()
