#include "score/CDocumentHost.h"
#include "app/TError.h"
#include "score/TTimeRange.h"
#include "app/AppGlobals.h"

namespace
{
CDocumentHost* gInstalledDocumentHost = nullptr;
} // namespace

CDocumentHost& DocumentHost()
{
    // never destroyed: a score that goes while the statics are destroyed still tells it
    static CDocumentHost* const none = new CDocumentHost();
    return gInstalledDocumentHost != nullptr ? *gInstalledDocumentHost : *none;
}

CDocumentHost* InstallDocumentHost (CDocumentHost* host)
{
    CDocumentHost* previous = gInstalledDocumentHost;
    gInstalledDocumentHost = host;
    return previous;
}

// ---- playback: the two GM Players are there before any engine

juce::String CDocumentHost::DeviceName (int id, bool display)
{
    if (id != 0 && id != 1)
        return {};
    return display ? juce::String ("General MIDI") : "GM Player " + juce::String (id + 1);
}

bool CDocumentHost::IsDeviceAvailable (const juce::String& name)
{
    return name == DeviceName (0, true) || name == DeviceName (1, true);
}

int CDocumentHost::FindMidiOutput (const juce::String& name)
{
    for (int id = 0; id < 2; ++id)
        if (name == DeviceName (id, false))
            return id;
    return -1;
}

TTimeRange CDocumentHost::LoopRange() { return {}; }

int CDocumentHost::ImportMidiScore (CScore& score, const juce::File& file) { return kErrUnknownFileType; }

// ---- items
TChordDisplay CDocumentHost::ChordDisplay()
{
    // a score without a document shows its chords in the program's text font
    TChordDisplay d;
    d.guitarFont = d.guitarFretFont = gDefaultTextFont;
    d.scoreShown = true; // the score worked on is the one there is
    return d;
}
