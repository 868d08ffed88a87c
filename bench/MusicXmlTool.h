// Shared by the import and export measuring tools: the start-up state a score needs to be laid out and
// drawn without the application, and the page drawing.
#pragma once
#include <dlfcn.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "commands/PrintJob.h"
#include "dialogs/CPrintDlg.h"
#include "dialogs/CProgressDlg.h"
#include "drawing/CImageArtist.h"
#include "platform/CModalSeam.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

namespace MusicXmlTool
{
inline TFontInfo Record (const char* family, int size)
{
    TFontInfo info {};
    info.index = (int16_t) FindFontIndex (gFontNames, family, false);
    info.size = (int16_t) size;
    return info;
}

// The program, as a standalone app, has JUCE swallow X protocol errors (a window property set
// before its atom exists); a tool is not one, so Xlib's default handler would end it.
inline int IgnoreXError (void*, void*) { return 0; }

// Fonts and engraver settings as start-up sets them; progress windows answered silently.
inline void SetUp()
{
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<void* (*) (int (*) (void*, void*))> (dlsym (x11, "XSetErrorHandler")))
            setHandler (IgnoreXError);
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    gDefaultMusicFont = gMusicFont = Record ("FerunelU", 30);
    gGrooveMusicFont = Record ("Ferunel GrooveU", 30);
    gTextFont = Record ("Liberation Serif", 10);
    gLabelFont = Record ("Liberation Sans", 10);
    gEngraver.SetDefaults();
    CProgressDlg::SetSeam ([] (CProgressDlg&) {});
}

// Draws every page at zoom 100 into an image; calls done for each.
template <typename F>
void DrawPages (CScore& s, F&& done)
{
    gScore = gActiveScore = gMainScore = &s;
    s.m_zoomPct = 100;
    const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
    CImageArtist artist (w, h);
    gArtist = &artist;
    for (int p = 0; p < s.GetPageCount(); ++p)
    {
        artist.GetImage().clear (artist.GetImage().getBounds(), juce::Colours::white);
        gClipRect = { 0, 0, w, h };
        s.GetPage (p)->Draw();
        done (p, artist.GetImage());
    }
    gArtist = &gScreenArtist;
}

// Prints every page of s into pdf through the program's print job, the dialog answered with
// "Save as PDF" and the chooser with pdf. Needs a display (the "Printing" window).
inline bool PrintToPdf (CScore& s, const juce::File& pdf)
{
    gScore = gActiveScore = gMainScore = &s;
    CScopedModalScript script ([&pdf] (const TModalRequest& r) {
        if (auto* d = dynamic_cast<CPrintDlg*> (r.component))
            d->m_destination = -1;
        return TModalAnswer { 1, r.kind == TModalRequest::kFileChooser ? pdf : juce::File() };
    });
    TPrinterSettings settings;
    s.GetPrinterSettings (&settings);
    return PrintScore (settings, s.GetName(), s.GetPageCount());
}
} // namespace MusicXmlTool
