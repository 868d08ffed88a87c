/*
 * Holds the single pointer through which the score model reaches the document layer, and gives the
 * base host its answers for when no document layer is installed. Callers go through DocumentHost()
 * for each request, so installing or removing a host takes effect with the next call. Chord
 * options are read from a score in one place, FillChordDisplay, which ChordDisplay uses when it is
 * given a score.
 */
#include "score/CDocumentHost.h"
#include "app/TError.h"
#include "score/TTimeRange.h"
#include "app/AppGlobals.h"
#include "score/CScore.h"
#include <algorithm>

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
    // The pointer is just stored and the host is not owned here. The returned pointer may be null,
    // and passing it back restores the earlier state.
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
    // Compares with the output names, not the user's: "GM Player 2" gives 1, "General MIDI" gives
    // -1.
    for (int id = 0; id < 2; ++id)
        if (name == DeviceName (id, false))
            return id;
    return -1;
}

TTimeRange CDocumentHost::LoopRange() { return {}; }

int CDocumentHost::ImportMidiScore (CScore& score, const juce::File& file) { return kErrUnknownFileType; }

// ---- items
void FillChordDisplay (TChordDisplay& d, const CScore& score)
{
    d.replaceOmit = score.m_bReplaceOmit;
    d.showFrames = score.m_bShowFrames;
    d.bassBelow = score.m_bBassBelow;
    d.largeChords = score.m_bLargeChords;
    d.solidBarre = score.m_bSolidBarre;
    d.showLegend = score.m_bShowLegend;
    d.nashville = score.m_bNashville;
    d.halfDim = score.m_bHalfDim;
    d.omitMaj7 = score.m_bOmitMaj7;
    d.omitSus4 = score.m_bOmitSus4;
    d.grooveSymbols = score.m_bGrooveSymbols;
    d.belowStyle = score.m_belowStyle;
    for (int kind = 0; kind < 6; ++kind)
    {
        d.spelling[kind] = score.m_chordSpelling[kind];
        d.baseline[kind] = score.m_chordBaseline[kind];
        d.scale[kind] = score.m_chordScale[kind];
    }
    for (int i = 0; i < 3; ++i)
        d.parentheses[i] = score.m_chordParentheses[i];
    // The font type is used as an index, so it is forced into the three sets: a type of 5 reads
    // set 2.
    const TScoreFontSet& set = score.m_fontSets[std::clamp<int> (score.m_fontType, 0, 2)];
    d.guitarFont = set.fonts[TScoreFontSet::kGuitar];
    d.guitarFretFont = set.fonts[TScoreFontSet::kGuitarFret];
    d.scoreShown = true;
}

TChordDisplay CDocumentHost::ChordDisplay (const CScore* score)
{
    TChordDisplay d;
    if (score != nullptr)
    {
        FillChordDisplay (d, *score);
        return d;
    }
    // no score: the chords show in the program's text font
    d.guitarFont = d.guitarFretFont = gDefaultTextFont;
    d.scoreShown = true;
    return d;
}
