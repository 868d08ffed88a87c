#pragma once
// A score printed through the print dialog's road into a PDF file: the dialog is answered with
// the PDF destination, the file chooser with the file.
#include "commands/CurrentRecords.h"
#include "commands/PrintJob.h"
#include "dialogs/CPrintDlg.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"

inline bool PrintScoreToPdf (CScore& s, const juce::File& pdf)
{
    pdf.deleteFile();
    CScopedModalScript script ([&pdf] (const TModalRequest& r) {
        if (auto* d = dynamic_cast<CPrintDlg*> (r.component))
        {
            d->m_destination = -1;
            return TModalAnswer { 1, {} };
        }
        return TModalAnswer { 1, r.kind == TModalRequest::kFileChooser ? pdf : juce::File() };
    });
    TPrintSettings settings;
    s.GetPrintSettings (&settings);
    // the print job prints the shown score
    CScore* const shown[2] = { gActiveScore, gMainScore };
    gActiveScore = &s;
    gMainScore = s.MainOrSelf();
    const bool printed = PrintScore (settings, s.GetName(), s.GetPageCount()) && pdf.existsAsFile();
    gActiveScore = shown[0];
    gMainScore = shown[1];
    return printed;
}

// Runs a command-line tool (pdftotext, pdftoppm) to its end; its output, empty when it did not start.
inline juce::String RunPdfTool (const juce::StringArray& args)
{
    juce::ChildProcess p;
    if (! p.start (args))
        return {};
    const juce::String out = p.readAllProcessOutput();
    p.waitForProcessToFinish (30000);
    return out;
}
