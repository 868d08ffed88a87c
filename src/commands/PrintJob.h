#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CPane.h"
#include "commands/CurrentRecords.h"
#include "score/TPrintSettings.h"

typedef struct _cairo cairo_t;

// The "Printing" window shown while pages are drawn.
struct TPrintProgress
{
    bool m_bCancelled = false;                  // set by the window's Cancel button
    int m_page = -1;                            // index of the page being drawn
    CPane m_holder;                             // 300 x 1: keeps the window at least that wide
    std::unique_ptr<juce::AlertWindow> m_pWindow;
};

extern TPrintProgress gPrintProgress;

// Prints gActiveScore: runs the print dialog (preset with pages 1 to pageCount, the score's
// orientation and settings.duplex), then draws the chosen pages into a PDF, which is saved
// where the save chooser says ("Save as PDF") or queued on the chosen CUPS printer with its
// copies, orientation and sides. Pages outside 1..pageCount are never drawn. settings.duplex
// takes the dialog's choice (1 one-sided, 2 long edge, 3 short edge). True when the job ran
// and the document ended without error (also when the range held no page); false when the
// dialog or the chooser was cancelled or the document or printer failed. Message thread.
bool PrintScore (TPrintSettings& settings, const juce::String& name, int pageCount);

// Prepares one page drawn into cr (device units: quarter points, y down, origin at the paper's
// top-left): sets the printing flag, points gArtist at the print artist and scales the score's
// page to fill paperWidth x paperHeight (quarter points). The resolution and origin are unused.
void BeginPrintPage (cairo_t* cr, int hRes, int vRes, int paperWidth, int paperHeight, int left, int top);
// Draws page `index` of gActiveScore; opens the progress window when `first` and closes it when
// `last`. False when the job is to stop (cancelled).
bool PrintPage (int index, bool first, bool last);
// Clears the printing flag and restores the artist that was current before the page; deletes
// the page's temporary files.
void EndPrintPage();
// Temporary files written while a page is drawn, deleted when it ends. The print artist draws
// images from memory, so none are written today.
extern juce::StringArray gPrintTempFiles;
// Builds and shows the progress window for gActiveScore.
void OpenPrintProgress (TPrintProgress& progress);
