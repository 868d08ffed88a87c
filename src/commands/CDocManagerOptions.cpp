// The shown score's chord-symbol options, some of its fonts and its music font family. Each
// option keeps a process-wide copy, so that chord naming and drawing work without a score.
#include <algorithm>
#include "panels/CChordPanel.h"
#include "panels/CLayoutPanel.h"
#include "panels/CToolPanel.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "views/CMainView.h"

namespace
{

// Gives dialogs, chord naming and chord drawing one place to read and change the active score's
// chord options. Each getter for a cached option first refreshes the cache from the score, so the
// last value read or set goes on answering once no score is active. The matching setters write the
// cache first, then the score, and mark the score as changed. Options kept per kind or per index,
// and the guitar fonts, have no cache: without a score their getters give fixed defaults and their
// setters do nothing.
struct TOptionCaches
{
    uint8_t replaceOmit = 0, showFrames = 0, bassBelow = 0, largeChords = 0, solidBarre = 0, showLegend = 0,
            nashville = 0, halfDim = 0, omitMaj7 = 0, omitSus4 = 0, grooveSymbols = 0;
    int32_t belowStyle = 0;
};
TOptionCaches gCaches;

// Reads a bool option of the shown score into its cache; the cache without a score.
bool Get (bool CScore::*field, uint8_t& cache)
{
    if (gActiveScore != nullptr)
        cache = (gActiveScore->*field) ? 1 : 0;
    // With a score the value was refreshed just above; without one this is the last value read,
    // set or kept, or false if there has been none.
    return cache != 0;
}

// The cache is written before the score is checked, so a choice made without a score still counts
// for later reads. It is not carried into a score opened afterwards: the next Get takes that
// score's own value over it.
void Set (bool CScore::*field, uint8_t& cache, bool b)
{
    cache = b ? 1 : 0;
    if (gActiveScore == nullptr)
        return;
    gActiveScore->*field = b;
    gActiveScore->m_bModified = true;
    gActiveScore->m_bAutoSaveDirty = true;
}

// Guards the spelling, baseline and scale arrays, which share the same kinds: 0 to 5 pass, -1 and
// 6 are refused.
bool ValidKind (int kind) { return kind >= 0 && kind < 6; }

// The pointer leads into the score itself, so writing through it changes the score. It must not be
// kept beyond the call, since it is only good while that score lives.
TFontInfo* CurrentSetFont (int entry)
{
    if (gActiveScore == nullptr)
        return nullptr;
    // A font type out of range still picks a set: -1 uses set 0 and 3 uses set 2.
    return &gActiveScore->m_fontSets[std::clamp<int> (gActiveScore->m_fontType, 0, 2)].fonts[entry];
}
} // namespace

void CDocManager::SetMusicFontSet (int family)
{
    if (gActiveScore == nullptr || family < 0 || family > 2)
        return;
    // The family changes first, because the name offsets, the chord panel and the repaint that
    // follow all work from the score as it then stands.
    gActiveScore->SetFontType (family, gArtist);
    gActiveScore->RecalcNameOffsets (ProgramLayoutContext (gActiveScore), true);
    // the chord fonts shown are those of the new family's font set
    if (gChordPanel != nullptr)
        gChordPanel->UpdateFromSettings();
    if (gMainView != nullptr)
        gMainView->repaint();
    RefreshLayoutPanels();
}

void CDocManager::RefreshLayoutPanels()
{
    // a preview leaves the panels alone
    if (gFlags[kFlagPreview] != 0)
        return;
    if (gLayoutPanel != nullptr)
        gLayoutPanel->Refresh();
    if (gToolPanel != nullptr)
        gToolPanel->Refresh();
}

bool CDocManager::GetReplaceOmit() { return Get (&CScore::m_bReplaceOmit, gCaches.replaceOmit); }
void CDocManager::SetReplaceOmit (bool b) { Set (&CScore::m_bReplaceOmit, gCaches.replaceOmit, b); }
bool CDocManager::GetShowGuitarFrames() { return Get (&CScore::m_bShowFrames, gCaches.showFrames); }
void CDocManager::SetShowGuitarFrames (bool b) { Set (&CScore::m_bShowFrames, gCaches.showFrames, b); }
bool CDocManager::GetChordBassBelow() { return Get (&CScore::m_bBassBelow, gCaches.bassBelow); }
void CDocManager::SetChordBassBelow (bool b) { Set (&CScore::m_bBassBelow, gCaches.bassBelow, b); }
bool CDocManager::GetLargeChords() { return Get (&CScore::m_bLargeChords, gCaches.largeChords); }
void CDocManager::SetLargeChords (bool b) { Set (&CScore::m_bLargeChords, gCaches.largeChords, b); }
bool CDocManager::GetSolidBarre() { return Get (&CScore::m_bSolidBarre, gCaches.solidBarre); }
void CDocManager::SetSolidBarre (bool b) { Set (&CScore::m_bSolidBarre, gCaches.solidBarre, b); }
bool CDocManager::GetShowLegend() { return Get (&CScore::m_bShowLegend, gCaches.showLegend); }
void CDocManager::SetShowLegend (bool b) { Set (&CScore::m_bShowLegend, gCaches.showLegend, b); }
bool CDocManager::GetNashville() { return Get (&CScore::m_bNashville, gCaches.nashville); }
bool CDocManager::GetChordHalfDim() { return Get (&CScore::m_bHalfDim, gCaches.halfDim); }
void CDocManager::SetChordHalfDim (bool b) { Set (&CScore::m_bHalfDim, gCaches.halfDim, b); }
bool CDocManager::GetOmitMaj7() { return Get (&CScore::m_bOmitMaj7, gCaches.omitMaj7); }
void CDocManager::SetOmitMaj7 (bool b) { Set (&CScore::m_bOmitMaj7, gCaches.omitMaj7, b); }
bool CDocManager::GetOmitSus4() { return Get (&CScore::m_bOmitSus4, gCaches.omitSus4); }
void CDocManager::SetOmitSus4 (bool b) { Set (&CScore::m_bOmitSus4, gCaches.omitSus4, b); }
bool CDocManager::GetGrooveSymbols() { return Get (&CScore::m_bGrooveSymbols, gCaches.grooveSymbols); }
void CDocManager::SetGrooveSymbols (bool b) { Set (&CScore::m_bGrooveSymbols, gCaches.grooveSymbols, b); }

// Works like Get, but for a number: a score's value replaces the cached one before it is returned.
int CDocManager::GetChordBelowStyle()
{
    if (gActiveScore != nullptr)
        gCaches.belowStyle = gActiveScore->m_belowStyle;
    return gCaches.belowStyle;
}

void CDocManager::SetChordBelowStyle (int v)
{
    gCaches.belowStyle = v;
    if (gActiveScore == nullptr)
        return;
    // The score holds the style in 16 bits while the cache is wider; with a score active, the next
    // read sets the cache to what the score holds.
    gActiveScore->m_belowStyle = (int16_t) v;
    MarkModified (gActiveScore);
}

// The result 0 stands both for a stored 0 and for no score or a kind outside 0 to 5, so callers
// cannot tell these apart.
int CDocManager::GetChordSpelling (int kind)
{
    return gActiveScore != nullptr && ValidKind (kind) ? gActiveScore->m_chordSpelling[kind] : 0;
}

void CDocManager::SetChordSpelling (int kind, int v)
{
    if (gActiveScore == nullptr || ! ValidKind (kind))
        return;
    gActiveScore->m_chordSpelling[kind] = (int16_t) v;
    MarkModified (gActiveScore);
}

int CDocManager::GetChordBaseline (int kind)
{
    return gActiveScore != nullptr && ValidKind (kind) ? gActiveScore->m_chordBaseline[kind] : 0;
}

void CDocManager::SetChordBaseline (int kind, int v)
{
    if (gActiveScore == nullptr || ! ValidKind (kind))
        return;
    gActiveScore->m_chordBaseline[kind] = (int16_t) v;
    MarkModified (gActiveScore);
}

// The fallback here is 90 rather than 0, so that text scaled by the result keeps a usable size
// without a score.
int CDocManager::GetChordScale (int kind)
{
    return gActiveScore != nullptr && ValidKind (kind) ? gActiveScore->m_chordScale[kind] : 90;
}

void CDocManager::SetChordScale (int kind, int v)
{
    if (gActiveScore == nullptr || ! ValidKind (kind))
        return;
    gActiveScore->m_chordScale[kind] = (int16_t) v;
    MarkModified (gActiveScore);
}

// This array has its own range, 0 to 2, and is therefore not checked with ValidKind.
int CDocManager::GetChordParentheses (int index)
{
    return gActiveScore != nullptr && index >= 0 && index < 3 ? gActiveScore->m_chordParentheses[index] : 0;
}

void CDocManager::SetChordParentheses (int index, int v)
{
    if (gActiveScore == nullptr || index < 0 || index >= 3)
        return;
    gActiveScore->m_chordParentheses[index] = (int16_t) v;
    MarkModified (gActiveScore);
}

// Returns a copy, so changing the result leaves the score as it was; SetGuitarFont writes a font
// back.
TFontInfo CDocManager::GetGuitarFont()
{
    const TFontInfo* f = CurrentSetFont (TScoreFontSet::kGuitar);
    return f != nullptr ? *f : gDefaultTextFont;
}

// Only the font set of the score's current family is written; the other two keep their guitar
// font. Without a score nothing is stored, and the default text font stays as it is.
void CDocManager::SetGuitarFont (const TFontInfo& font)
{
    if (TFontInfo* f = CurrentSetFont (TScoreFontSet::kGuitar))
    {
        *f = font;
        MarkModified (gActiveScore);
    }
}

TFontInfo CDocManager::GetGuitarFretFont()
{
    const TFontInfo* f = CurrentSetFont (TScoreFontSet::kGuitarFret);
    return f != nullptr ? *f : gDefaultTextFont;
}

void CDocManager::SetGuitarFretFont (const TFontInfo& font)
{
    if (TFontInfo* f = CurrentSetFont (TScoreFontSet::kGuitarFret))
    {
        *f = font;
        MarkModified (gActiveScore);
    }
}

// Takes the options from the score passed in, which need not be the active one, and leaves the
// other caches alone. If a score is active, the next getter replaces the kept value with that
// score's.
void CDocManager::KeepChordOptions (const CScore& score)
{
    gCaches.replaceOmit = score.m_bReplaceOmit ? 1 : 0;
    gCaches.showFrames = score.m_bShowFrames ? 1 : 0;
    gCaches.bassBelow = score.m_bBassBelow ? 1 : 0;
    gCaches.largeChords = score.m_bLargeChords ? 1 : 0;
    gCaches.belowStyle = score.m_belowStyle;
}

// The getters are called for their side effect of filling the caches, and their results are
// dropped. Without a score this changes nothing. A new cached option needs its getter called here
// as well.
void CDocManager::LoadChordOptions()
{
    GetReplaceOmit();
    GetShowGuitarFrames();
    GetChordBassBelow();
    GetLargeChords();
    GetSolidBarre();
    GetShowLegend();
    GetNashville();
    GetChordBelowStyle();
    GetChordHalfDim();
    GetOmitMaj7();
    GetOmitSus4();
    GetGrooveSymbols();
}
