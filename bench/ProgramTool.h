// The parts of the converting tools that go through the program: its progress window and its
// print job. A tool that includes this links the program library; the others link the model.
#pragma once
#include "MusicXmlTool.h"
#include "commands/PrintJob.h"
#include "commands/CurrentRecords.h"
#include "dialogs/CPrintDlg.h"
#include "dialogs/CProgressDlg.h"
#include "platform/CModalSeam.h"

namespace MusicXmlTool
{
// The program's progress windows (of an import, say) answered silently.
inline void SilenceProgress()
{
    CProgressDlg::SetSeam ([] (CProgressDlg&) {});
}

// The score a tool converts is the shown one, as a score the program opens and saves is.
inline void ShowInProgram (CScore* s) { gActiveScore = gMainScore = s; }

// Prints every page of s into pdf through the program's print job, the dialog answered with
// "Save as PDF" and the chooser with pdf. Needs a display (the "Printing" window).
inline bool PrintToPdf (CScore& s, const juce::File& pdf)
{
    gActiveScore = gMainScore = &s;
    CScopedModalScript script ([&pdf] (const TModalRequest& r) {
        if (auto* d = dynamic_cast<CPrintDlg*> (r.component))
            d->m_destination = -1;
        return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, r.kind == TModalRequest::kFileChooser ? pdf : juce::File() };
    });
    TPrintSettings settings;
    s.GetPrintSettings (&settings);
    return PrintScore (settings, s.GetName(), s.GetPageCount());
}
} // namespace MusicXmlTool
