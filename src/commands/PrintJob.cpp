#include "commands/PrintJob.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "dialogs/CPrintDlg.h"
#include "drawing/CPrArtist.h"
#include "drawing/MeasureGraphics.h"
#include "platform/CModalSeam.h"
#include "platform/CairoLibrary.h"
#include "platform/CPrintContext.h"
#include "platform/CPrintSystem.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

TPrintProgress gPrintProgress;

namespace
{
CArtist* gArtistBeforePage = nullptr;

// Messages are handled between pages so the window paints and Cancel is heard; a short pass,
// so a long job waits for nothing per page.
constexpr int kPumpMs = 1;

// The screen may repaint meanwhile (after a switch back from a part view every page does): it
// paints with the screen's artist and not as printing, or its pages would be drawn into the
// page being printed and be missing on the screen.
void Pump()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;
    CArtist* const printing = gArtist;
    const uint8_t flag = gFlags[kFlagPrinting];
    if (gArtistBeforePage != nullptr)
        gArtist = gArtistBeforePage;
    gFlags[kFlagPrinting] = 0;
    mm->runDispatchLoopUntil (kPumpMs);
    gArtist = printing;
    gFlags[kFlagPrinting] = flag;
}

void CloseProgress()
{
    if (gPrintProgress.m_pWindow != nullptr)
    {
        gPrintProgress.m_pWindow->exitModalState (0);
        gPrintProgress.m_pWindow.reset();
    }
}

const char* SidesOption (int duplex)
{
    return duplex == 2 ? "two-sided-long-edge" : duplex == 3 ? "two-sided-short-edge" : "one-sided";
}
} // namespace

void OpenPrintProgress (TPrintProgress& progress)
{
    progress.m_bCancelled = false;
    // A print from a tool run without a display has no screen to show progress on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    const juce::String name = gActiveScore != nullptr ? gActiveScore->GetName() : juce::String();
    progress.m_pWindow = std::make_unique<juce::AlertWindow> (TRANS ("Printing"), name, juce::MessageBoxIconType::NoIcon);
    auto& window = *progress.m_pWindow;
    window.setColour (juce::AlertWindow::backgroundColourId, gPrefs.m_theme[0]);
    progress.m_holder.setSize (300, 1);
    window.addCustomComponent (&progress.m_holder);
    window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The job polls the flag between pages; the window stays until the job closes it.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->onClick = [&progress] { progress.m_bCancelled = true; };
    window.getLookAndFeel().setColour (juce::ProgressBar::foregroundColourId, gPrefs.m_theme[0]);
    window.enterModalState (true, nullptr, false);
    Pump();
}

juce::StringArray gPrintTempFiles;

void BeginPrintPage (cairo_t* cr, int, int, int paperWidth, int paperHeight, int, int)
{
    gPrintTempFiles.clear();
    gFlags[kFlagPrinting] = 1;
    const int w = gActiveScore != nullptr ? gActiveScore->GetScreenPageWidth() : 0;
    const int h = gActiveScore != nullptr ? gActiveScore->GetScreenPageHeight() : 0;
    gArtistBeforePage = gArtist;
    gArtist = &gPrintArtist;
    gPrintContext.SetContext (cr);
    const int clip[4] = { 0, 0, w, h };
    gPrintArtist.SetPageGeometry (clip, w > 0 ? (float) paperWidth / (float) w : 1.0f,
                                  h > 0 ? (float) paperHeight / (float) h : 1.0f, 0, 0);
    gPrintArtist.SetColour (juce::Colours::black);
}

bool PrintPage (int index, bool first, bool last)
{
    gPrintProgress.m_page = index;
    if (first)
        OpenPrintProgress (gPrintProgress);
    gArtist->SetGraphics (GetMeasureGraphics());
    CPage* page = gActiveScore != nullptr ? gActiveScore->GetPage (index) : nullptr;
    if (page != nullptr)
    {
        const TRect r = page->GetRect();
        const int clip[4] = { r.x, r.y, r.w, r.h };
        gArtist->ClipToRect (clip);
        gArtist->m_bGroove = gActiveScore->m_fontType == 1 ? 1 : 0;
        page->Draw (WithProgramState (MakeDrawContext (*gArtist, *gActiveScore, r, TDrawMode::kPrint)));
    }
    Pump();
    if (gPrintProgress.m_bCancelled)
    {
        gArtist->m_bGroove = 0;
        CloseProgress();
        return false;
    }
    gArtist->m_bGroove = 0;
    if (last)
        CloseProgress();
    return true;
}

void EndPrintPage()
{
    for (const auto& path : gPrintTempFiles)
        juce::File (path).deleteFile();
    gPrintTempFiles.clear();
    gFlags[kFlagPrinting] = 0;
    gPrintContext.SetContext (nullptr);
    gArtist = gArtistBeforePage != nullptr ? gArtistBeforePage : &gScreenArtist;
    gArtistBeforePage = nullptr;
}

bool PrintScore (TPrintSettings& settings, const juce::String& name, int pageCount)
{
    if (gActiveScore == nullptr)
        return false;
    // the print libraries load while the dialog is made and answered
    CPrintContext::BeginLoading();
    CPrintSystem& system = CPrintSystem::Get();
    CPrintDlg dlg (system, pageCount, gActiveScore->m_bLandscape, settings.duplex);
    // a machine without the print libraries still edits and saves: say what is missing
    if (OpenCairoLibrary() == nullptr)
    {
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Printing"),
                                TRANS ("Printing needs the cairo library (libcairo.so.2), which is not installed."));
        return false;
    }
    if (dlg.Run() <= 0)
        return false;
    CPrintContext::PrepareText();

    // Paper in points: the printer's default media turned to the orientation chosen, or for a
    // PDF the score's own page (1/1200 inch).
    double paperW = gActiveScore->GetPageWidth (true) * 72.0 / 1200.0;
    double paperH = gActiveScore->GetPageHeight (true) * 72.0 / 1200.0;
    juce::File output;
    const juce::String title = gActiveScore->GetName();
    if (dlg.IsPdf())
    {
        // a new score's PDF is proposed under its title, as its save is
        const juce::String proposal = CDocManager::ProposedFileName (*gActiveScore);
        // beside the score when it has a file (a part's is its main score's), else where its
        // save would go
        const juce::File scoreFile = gActiveScore->MainOrSelf()->GetFile();
        const juce::File scores = GetScoresFolder();
        const juce::File folder = scoreFile.getParentDirectory().isDirectory() && scoreFile != juce::File() ? scoreFile.getParentDirectory()
                                  : scores != juce::File() ? scores
                                                           : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        const juce::File start = folder.getChildFile (juce::File::createLegalFileName (proposal.isEmpty() ? "Score" : proposal) + ".pdf");
        output = CModalSeam::ChooseFile (TRANS ("Save as PDF"), start, "*.pdf", true);
        if (output == juce::File())
            return false;
        if (! output.hasFileExtension ("pdf"))
            output = output.withFileExtension ("pdf");
    }
    else
    {
        double w = 0.0, h = 0.0;
        if (system.GetDefaultPaper (dlg.GetPrinter(), w, h))
        {
            paperW = dlg.m_landscape ? std::max (w, h) : std::min (w, h);
            paperH = dlg.m_landscape ? std::min (w, h) : std::max (w, h);
        }
        output = juce::File::createTempFile (".pdf");
    }
    settings.duplex = dlg.m_duplex;

    // A last page beyond the score (as "all pages" may give) is its last page.
    const int first = std::max (1, dlg.m_firstPage);
    const int last = std::min (pageCount, std::min (dlg.m_lastPage, gActiveScore->GetPageCount()));
    if (first > last)
        return true; // an empty range: the document begins and ends with no page

    cairo_surface_t* surface = Cairo().cairo_pdf_surface_create (output.getFullPathName().toRawUTF8(), paperW, paperH);
    Cairo().cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_TITLE, title.toRawUTF8());
    Cairo().cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATOR, gAppName.toRawUTF8());
    cairo_t* cr = Cairo().cairo_create (surface);
    const int paperWidth = (int) (paperW * 4.0), paperHeight = (int) (paperH * 4.0);
    int printed = 0;
    for (int p = first; p <= last; ++p)
    {
        Cairo().cairo_save (cr);
        Cairo().cairo_scale (cr, 0.25, 0.25); // a device unit is a quarter point
        BeginPrintPage (cr, 288, 288, paperWidth, paperHeight, 0, 0);
        const bool go = PrintPage (p - 1, p == first, p == last);
        Cairo().cairo_restore (cr);
        Cairo().cairo_show_page (cr);
        EndPrintPage();
        ++printed;
        if (! go)
            break;
    }
    Cairo().cairo_destroy (cr);
    Cairo().cairo_surface_finish (surface);
    const bool ok = Cairo().cairo_surface_status (surface) == CAIRO_STATUS_SUCCESS;
    Cairo().cairo_surface_destroy (surface);
    if (! ok || dlg.IsPdf())
        return ok;

    const CPrintSystem::TOptions options {
        { "copies", juce::String (std::max (1, dlg.m_copies)) },
        { "page-ranges", "1-" + juce::String (printed) }, // the PDF holds only the chosen pages
        { "orientation-requested", dlg.m_landscape ? "4" : "3" },
        { "sides", SidesOption (dlg.m_duplex) },
    };
    const int job = system.PrintFile (dlg.GetPrinter(), output, title, options);
    output.deleteFile(); // CUPS has its own copy once the job is queued
    return job > 0;
}
