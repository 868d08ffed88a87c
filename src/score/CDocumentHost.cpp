#include "score/CDocumentHost.h"
#include "app/AppGlobals.h"

namespace
{
CDocumentHost gNoDocumentHost;
CDocumentHost* gInstalledDocumentHost = nullptr;
} // namespace

CDocumentHost& DocumentHost()
{
    return gInstalledDocumentHost != nullptr ? *gInstalledDocumentHost : gNoDocumentHost;
}

CDocumentHost* InstallDocumentHost (CDocumentHost* host)
{
    CDocumentHost* previous = gInstalledDocumentHost;
    gInstalledDocumentHost = host;
    return previous;
}

// ---- items
TChordDisplay CDocumentHost::ChordDisplay()
{
    // a score without a document shows its chords in the program's text font
    TChordDisplay d;
    d.guitarFont = d.guitarFretFont = gDefaultTextFont;
    return d;
}
