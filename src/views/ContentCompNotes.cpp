// Command information of the Notes and Options menus, and the Options commands themselves.
#include "views/ContentComp.h"
#include "panels/CToolPanel.h"
#include "app/Flags.h"
#include "app/PrefsFile.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "commands/CDocManager.h"
#include "dialogs/CKeyBindingslDlg.h"
#include "dialogs/CPrefDlg.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CommandState.h"

using namespace CommandState;

void ContentComp::GetNotesInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Notes");
    CScore* score = gActiveScore;
    const TSelection s = score != nullptr && ! Playing() ? Selection (score) : TSelection {};
    const bool off = score == nullptr || Playing() || IsPart (score) || s.selected < 1;
    bool disabled = off;
    bool ticked = false;
    if (id == 9488)
        ticked = gFlags[kFlagRedoPitches] != 0;
    else if (id == 9489)
        disabled = off || s.notes < 2;
    else if (id == 9600)
        disabled = s.selected < 1; // flipping stays allowed in a linked part
    else if (id >= 9680 && id <= 9687)
    {
        const juce::String name = TRANS ("Voice") + " " + juce::String (id - 9679);
        SetName (info, name, TRANS ("Set to voice"));
    }
    else if (id >= 9696 && id <= 9712)
    {
        if (id > 9696)
            SetName (info, TRANS ("Channel") + " " + juce::String (id - 9696), TRANS ("Set to playback channel "));
        disabled = off || s.notes < 1;
        ticked = score != nullptr && s.channel == id - 9696;
    }
    SetFlags (info, disabled, ticked);
}

namespace
{
// The preference toggles of the Options menu.
struct TPrefToggle
{
    int id;
    uint8_t TPreferences::*field;
};
const TPrefToggle kPrefToggles[] = {
    { 9729, &TPreferences::m_bAutoBeam },         { 9730, &TPreferences::m_bAutoCorrect },
    { 9731, &TPreferences::m_bAutoSpace },        { 9732, &TPreferences::m_bAutoRests },
    { 9733, &TPreferences::m_bAutoTranscribe },   { 9734, &TPreferences::m_bAutoWrap },
    { 9735, &TPreferences::m_bAutoCollisions },   { 9752, &TPreferences::m_bShowTitleHolders },
    { 9753, &TPreferences::m_bShowBreaks },       { 9763, &TPreferences::m_bShowTrackVoiceNames },
    { 9764, &TPreferences::m_bShowSecondaryNames }, { 9776, &TPreferences::m_bClickInRecord },
    { 9777, &TPreferences::m_bClickInPlay },      { 9778, &TPreferences::m_bClickInCountoff },
    { 9808, &TPreferences::m_bThruOn },
};

uint8_t* PrefToggle (int id)
{
    for (const auto& t : kPrefToggles)
        if (t.id == id)
            return &(gPrefs.*t.field);
    return nullptr;
}

// The score's view flags; changing one marks the score modified.
bool* ScoreViewFlag (CScore* score, int id)
{
    switch (id)
    {
        case 9748: return &score->m_bShowMargins;
        case 9749: return &score->m_bShowRulers;
        case 9750: return &score->m_bShowGrid;
        case 9751: return &score->m_bShowVoiceColors;
        case 9760: return &score->m_bShowInvisibles;
        default: return nullptr;
    }
}

constexpr uint16_t kBeatChartBit = 0x10;
} // namespace

void ContentComp::GetOptionsInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Options");
    CScore* score = gActiveScore;
    const bool disabled = (score == nullptr || Playing()) && id != 9840 && id != 9856;
    bool ticked = false;
    if (const uint8_t* pref = PrefToggle (id))
        ticked = *pref != 0 && (score != nullptr || (id != 9763 && id != 9764));
    else if (score != nullptr)
    {
        if (const bool* flag = ScoreViewFlag (score, id))
            ticked = *flag;
        else if (id >= 9792 && id <= 9794)
            ticked = score->m_playStyle == id - 9792;
        else if (id == 9795)
            ticked = score->m_bPlayRepeats;
        else if (id == 9747)
            ticked = score->GetCursor().m_bShowHandles != 0;
        else if (id == 9745 && ! score->IsEmpty())
            if (const CBar* bar = score->GetBar (score->GetCursor().m_bar))
                ticked = (bar->m_flags & kBeatChartBit) != 0;
    }
    if (id == 9812)
        ticked = gFlags[kFlagHoldNoteValues] != 0;
    SetFlags (info, disabled, ticked);
}

void ContentComp::DoOptionsCommand (int id)
{
    CScore* score = gActiveScore;
    const auto repaintView = [] { if (gMainView != nullptr) gMainView->repaint(); };
    if (uint8_t* pref = PrefToggle (id))
    {
        *pref = *pref != 0 ? 0 : 1;
        if (id == 9752 || id == 9753 || id == 9763 || id == 9764)
            repaintView();
        return;
    }
    switch (id)
    {
        case 9812: gFlags[kFlagHoldNoteValues] = gFlags[kFlagHoldNoteValues] != 0 ? 0 : 1; return;
        case 9809: if (gAudioEngine != nullptr) gAudioEngine->SendLocalControl (true); return;
        case 9810: if (gAudioEngine != nullptr) gAudioEngine->SendLocalControl (false); return;
        case 9811: if (gAudioEngine != nullptr) gAudioEngine->SendAllNotesOff(); return;
        case 9840: RunKeyBindingsDlg(); return;
        case 9841:
            if (gToolPanel != nullptr)
                gToolPanel->SavePaletteLayout (SetToolPanelXml());
            return;
        case 9856: RunPrefDlg(); return;
        default: break;
    }
    if (score == nullptr)
        return;
    if (bool* flag = ScoreViewFlag (score, id))
    {
        *flag = ! *flag;
        score->m_bModified = true;
        score->m_bAutoSaveDirty = true;
        if (gMainView != nullptr)
            id == 9749 ? gMainView->resized() : gMainView->repaint();
        return;
    }
    switch (id)
    {
        case 9745:
        case 9746:
            score->ToggleBeatChart (id == 9746);
            repaintView();
            return;
        case 9747:
        {
            TScoreCursor c = score->GetCursor();
            c.m_bShowHandles = c.m_bShowHandles != 0 ? 0 : 1;
            score->SetCursor (c);
            repaintView();
            return;
        }
        case 9761:
        case 9762: score->FindNextError (id == 9762); return;
        case 9792:
        case 9793:
        case 9794: score->m_playStyle = (uint8_t) (id - 9792); return;
        case 9795: score->m_bPlayRepeats = ! score->m_bPlayRepeats; return;
        default: return;
    }
}
