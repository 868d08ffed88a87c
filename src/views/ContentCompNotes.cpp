// Command information of the Notes and Options menus, and the Options commands themselves.
#include "views/ContentComp.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "panels/CToolPanel.h"
#include "app/Flags.h"
#include "app/PrefsFile.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "commands/CDocManager.h"
#include "commands/ProgramLayoutContext.h"
#include "dialogs/CKeyBindingslDlg.h"
#include "dialogs/CPrefDlg.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CommandState.h"

using namespace CommandState;

// Works out the state of the Notes and Options commands and carries out the Options ones. For
// notes the current selection decides; for options the tick comes from a preference, a program
// flag or the active score. GetOptionsInfo and DoOptionsCommand both find their field through
// PrefToggle and ScoreViewFlag, so the value shown is the value that gets flipped. A toggle added
// to either lookup therefore gains its tick and its action together.
void ContentComp::GetNotesInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Notes");
    CScore* score = gActiveScore;
    // The selection is read only from a stopped score. Otherwise a default one is used, and off is
    // true anyway.
    const TSelection s = score != nullptr && ! Playing() ? Selection (score) : TSelection {};
    const bool off = score == nullptr || Playing() || IsPart (score) || s.selected < 1;
    bool disabled = off;
    bool ticked = false;
    // Only ids with a rule of their own are caught here; the rest keep off. Composer tools need at
    // least two notes, as one gives them nothing to distribute or compare.
    if (id == kCmdRedoPitches)
        ticked = gFlags[kFlagRedoPitches] != 0;
    else if (id == kCmdComposerTools)
        disabled = off || s.notes < 2;
    else if (id == kCmdFlipDirection)
        disabled = s.selected < 1; // flipping stays allowed in a linked part
    else if (id >= kCmdVoiceFirst && id <= kCmdVoiceLast)
    {
        // Voices are counted from one on the label, so kCmdVoiceFirst + 2 reads "Voice 3".
        const juce::String name = TRANS ("Voice") + " " + juce::String (id - kCmdVoiceFirst + 1);
        SetName (info, name, TRANS ("Set to voice"));
    }
    else if (id >= kCmdDefaultChannel && id <= kCmdChannelLast)
    {
        // The default entry keeps the name from FillText. For the others the offset is the channel
        // number itself: kCmdDefaultChannel + 10 reads "Channel 10".
        if (id > kCmdDefaultChannel)
            SetName (info, TRANS ("Channel") + " " + juce::String (id - kCmdDefaultChannel), TRANS ("Set to playback channel "));
        disabled = off || s.notes < 1;
        // Uses the same offset as the label, so a selection channel of 0 ticks the default entry.
        ticked = score != nullptr && s.channel == id - kCmdDefaultChannel;
    }
    SetFlags (info, disabled, ticked);
}

namespace
{
// The preference toggles of the Options menu.
struct TPrefToggle
{
    int id;
    // A pointer to member, which names the field without tying the table to one object; PrefToggle
    // applies it to gPrefs.
    uint8_t TPreferences::*field;
};
// Looked up by id, so the order is free. Each id should appear only once, since the first match
// wins.
const TPrefToggle kPrefToggles[] = {
    { kCmdAutoBeam, &TPreferences::m_bAutoBeam },         { kCmdAutoCorrect, &TPreferences::m_bAutoCorrect },
    { kCmdAutoSpaceNotes, &TPreferences::m_bAutoSpace },        { kCmdAutoFillRests, &TPreferences::m_bAutoRests },
    { kCmdAutoTranscribe, &TPreferences::m_bAutoTranscribe },   { kCmdAutoWrap, &TPreferences::m_bAutoWrap },
    { kCmdActiveSymbolSpacing, &TPreferences::m_bAutoCollisions },   { kCmdShowTitlePlaceHolders, &TPreferences::m_bShowTitleHolders },
    { kCmdShowBreaks, &TPreferences::m_bShowBreaks },       { kCmdShowTrackVoiceNames, &TPreferences::m_bShowTrackVoiceNames },
    { kCmdShowSecondaryTrackNames, &TPreferences::m_bShowSecondaryNames }, { kCmdClickInRecord, &TPreferences::m_bClickInRecord },
    { kCmdClickInPlay, &TPreferences::m_bClickInPlay },      { kCmdClickInCountOffOnly, &TPreferences::m_bClickInCountoff },
    { kCmdKeyboardThru, &TPreferences::m_bThruOn },
};

// Returns the address of the field inside gPrefs, so writing through it changes the preference
// directly. Null tells the caller that the id is not a preference toggle.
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
    // The score must not be null. Both callers test it first, and a null result means that the id
    // is no view flag.
    switch (id)
    {
        case kCmdShowMargin: return &score->m_bShowMargins;
        case kCmdShowRulers: return &score->m_bShowRulers;
        case kCmdShowGrid: return &score->m_bShowGrid;
        case kCmdShowSymbolsInColor: return &score->m_bShowVoiceColors;
        case kCmdShowInvisibleSymbols: return &score->m_bShowInvisibles;
        default: return nullptr;
    }
}

// Read here only for the tick; the change itself goes through ToggleBeatChart.
constexpr uint16_t kBeatChartBit = 0x10;
} // namespace

void ContentComp::GetOptionsInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Options");
    CScore* score = gActiveScore;
    // Key commands and preferences stay open without a score and during playback.
    const bool disabled = (score == nullptr || Playing()) && id != kCmdEditKeyCommands && id != kCmdPreferences;
    bool ticked = false;
    // Preferences exist without a score, so their ticks can show then too, except for the two
    // track name toggles.
    if (const uint8_t* pref = PrefToggle (id))
        ticked = *pref != 0 && (score != nullptr || (id != kCmdShowTrackVoiceNames && id != kCmdShowSecondaryTrackNames));
    else if (score != nullptr)
    {
        if (const bool* flag = ScoreViewFlag (score, id))
            ticked = *flag;
        else if (id >= kCmdPlayAsRecorded && id <= kCmdPlayAsWritten)
            ticked = score->m_playStyle == id - kCmdPlayAsRecorded;
        else if (id == kCmdPlayRepeats)
            ticked = score->m_bPlayRepeats;
        else if (id == kCmdShowHandles)
            ticked = score->GetCursor().m_bShowHandles != 0;
        else if (id == kCmdShowBeatChart && ! score->IsEmpty())
            if (const CBar* bar = score->GetBar (score->GetCursor().m_bar))
                ticked = (bar->m_flags & kBeatChartBit) != 0;
    }
    // Stands outside the chain above because this flag belongs to the program and is shown with or
    // without a score.
    if (id == kCmdHoldNoteValues)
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
        // A new toggle that changes what the page draws has to be added here, or the old picture
        // stays until something else repaints it.
        if (id == kCmdShowTitlePlaceHolders || id == kCmdShowBreaks || id == kCmdShowTrackVoiceNames || id == kCmdShowSecondaryTrackNames)
            repaintView();
        return;
    }
    // These commands need no score and are handled before the null test below. Each case returns,
    // so only ids without a case go on.
    switch (id)
    {
        case kCmdHoldNoteValues: gFlags[kFlagHoldNoteValues] = gFlags[kFlagHoldNoteValues] != 0 ? 0 : 1; return;
        case kCmdSendLocalOn: if (gAudioEngine != nullptr) gAudioEngine->SendLocalControl (true); return;
        case kCmdSendLocalOff: if (gAudioEngine != nullptr) gAudioEngine->SendLocalControl (false); return;
        case kCmdSendAllNotesOff: if (gAudioEngine != nullptr) gAudioEngine->SendAllNotesOff(); return;
        case kCmdEditKeyCommands: RunKeyBindingsDlg(); return;
        case kCmdSaveToolPalettesState:
            if (gToolPanel != nullptr)
                gToolPanel->SavePaletteLayout (SetToolPanelXml());
            return;
        case kCmdPreferences: RunPrefDlg(); return;
        default: break;
    }
    // Everything below uses the score, and ScoreViewFlag reads it without a test of its own.
    if (score == nullptr)
        return;
    if (bool* flag = ScoreViewFlag (score, id))
    {
        *flag = ! *flag;
        score->m_bModified = true;
        score->m_bAutoSaveDirty = true;
        // Switching the rulers goes through resized so that the view is laid out again; for the
        // other flags drawing again is enough.
        if (gMainView != nullptr)
            id == kCmdShowRulers ? gMainView->resized() : gMainView->repaint();
        return;
    }
    switch (id)
    {
        // Both ids share one call, and the argument tells the plural command from the single one.
        case kCmdShowBeatChart:
        case kCmdShowBeatCharts:
            score->ToggleBeatChart (id == kCmdShowBeatCharts);
            repaintView();
            return;
        case kCmdShowHandles:
        {
            // The cursor is changed as a copy and handed back through SetCursor; changing the copy
            // alone would have no effect on the score.
            TScoreCursor c = score->GetCursor();
            c.m_bShowHandles = c.m_bShowHandles != 0 ? 0 : 1;
            score->SetCursor (c);
            repaintView();
            return;
        }
        case kCmdShowIncorrectRhythms:
        case kCmdShowRangeErrors: score->FindNextError (ProgramLayoutContext (score), id == kCmdShowRangeErrors); return;
        case kCmdPlayAsRecorded:
        case kCmdPlayInSwing:
        // The style is the offset from the first id: kCmdPlayAsRecorded stores 0 and the id after
        // it 1. GetOptionsInfo ticks by the same subtraction, so the ids must stay consecutive and
        // in order.
        case kCmdPlayAsWritten: score->m_playStyle = (uint8_t) (id - kCmdPlayAsRecorded); return;
        case kCmdPlayRepeats: score->m_bPlayRepeats = ! score->m_bPlayRepeats; return;
        default: return;
    }
}
