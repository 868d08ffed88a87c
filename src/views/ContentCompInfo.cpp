// Command information of the File, Edit, Score, Tracks and Measures menus.
#include "views/ContentComp.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "platform/KeyTable.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CClipboard.h"
#include "tasks/CCruise.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"
#include "views/CommandState.h"

using namespace CommandState;

// Fills in the name, enabled state and tick of the commands in the File, Edit, Score, Tracks and
// Measures menus. Each method starts with FillText, works out its flags from the scores, the
// selection and the playback state, and hands them to SetFlags at the end. Names that depend on
// the current state replace the table text through SetName, so that call has to come after
// FillText. The Edit commands look at gMainScore, the others mainly at gActiveScore. Null tests
// stand first in the conditions because the later operands read the score.
void ContentComp::GetFileInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "File");
    CScore* score = gActiveScore;
    const bool none = score == nullptr;
    const bool noTracks = none || score->GetNumTracks() == 0;
    bool disabled = false;
    switch (id)
    {
        // with four open they say why another cannot be opened
        case kCmdNew:
        case kCmdOpen:
        case kCmdImport: disabled = Busy(); break;
        case kCmdClose:
            disabled = none || gFlags[kFlagSaving] != 0 || Playing() || gFlags[kFlagAutoSaving] != 0;
            break;
        case kCmdSave:
        case kCmdSaveAs: disabled = none || Busy(); break;
        // Reverting needs both a change to discard and a file to go back to; a default juce::File
        // means the score has none yet.
        case kCmdRevert: disabled = none || ! score->IsModified() || score->GetFile() == juce::File(); break;
        case kCmdExtractParts: disabled = none || score->m_pParts == nullptr || score->m_pParts->empty(); break;
        case kCmdExportMidiFile:
        case kCmdExportMusicXmlFile:
        case kCmdLoadImage:
        case kCmdSaveAsImage:
        case kCmdPrint: disabled = none || Busy() || noTracks; break;
        // The same three conditions as for Close, but without the need for a score, so the program
        // can be left with nothing open.
        case kCmdQuit: disabled = Playing() || gFlags[kFlagSaving] != 0 || gFlags[kFlagAutoSaving] != 0; break;
        default: break;
    }
    // These two runs of ids are tested after the switch and overwrite the flag it left. They
    // depend on the ids staying consecutive in CommandIds.h.
    if (id >= kCmdAppendScoreFirst && id <= kCmdAppendScoreLast)
    {
        // The offset is the index of the score in the document manager, while the label counts
        // from one: the second id gives i = 1 and reads "2" and the score's name.
        const int i = id - kCmdAppendScoreFirst;
        if (i < gDocManager.GetNumScores())
            SetName (info, juce::String (i + 1) + " " + gDocManager.GetScore (i)->GetName(), TRANS ("Append score"));
        else
            SetName (info, TRANS ("Recent scores"), {});
        // an entry without an open score at its index has nothing to append
        disabled = none || i >= gDocManager.GetNumScores();
    }
    else if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast)
    {
        // k is the number on the label and k - 1 the index in the list, so the first id shows "1"
        // with file 0. An id past the end of the list gets the general text, as there is no file
        // name to show.
        const int k = id - kCmdRecentFileFirst + 1;
        if (k - 1 < gRecentFiles.getNumFiles())
            SetName (info, juce::String (k) + " " + gRecentFiles.getFile (k - 1).getFileName(), TRANS ("Recent scores"));
        else
            SetName (info, TRANS ("Recent scores"), {});
        disabled = Busy();
    }
    SetFlags (info, disabled);
}

void ContentComp::GetEditInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Edit");
    CScore* main = gMainScore;
    // live guards every access to main below: without a score or during playback nothing is read
    // from it, and a default TSelection stands in for the real one.
    const bool live = main != nullptr && ! Playing();
    const bool filled = live && ! main->IsEmpty();
    const TSelection s = live ? Selection (main) : TSelection {};
    const bool sel = live && s.selected > 0;
    const bool noPaste = ! live || ! gClipboard.HasData();
    // The rule for ids that no case or range below catches: something has to be selected.
    bool disabled = ! sel;
    bool ticked = false;
    switch (id)
    {
        case kCmdUndo:
            SetName (info, live ? CTaskRunner::GetUndoText (*main) : TRANS ("Undo"), info.description);
            // With three recorded steps, position 3 allows only undo, position 0 only redo, and
            // positions 1 and 2 allow both.
            disabled = ! live || main->GetUndoPos() < 1;
            break;
        case kCmdRedo:
            SetName (info, live ? CTaskRunner::GetRedoText (*main) : TRANS ("Redo"), info.description);
            disabled = ! live || main->GetUndoPos() >= main->GetUndoCount();
            break;
        case kCmdPaste:
        case kCmdMerge:
        case kCmdPasteAsCue:
        case kCmdPasteSpecial: disabled = noPaste; break;
        // A last command of -1 means that none has been carried out, so there is nothing to
        // repeat.
        case kCmdRepeatLastCommand: disabled = ! sel || gLastCommand == -1; break;
        case kCmdOpenInspector: disabled = ! (live && s.oneEditable); break;
        case kCmdEditMidiData:
            disabled = ! filled;
            ticked = gFlags[kFlagEditMidiData] != 0;
            break;
        default:
            // Selecting and finding need a score with content but no selection, and nudging only a
            // stopped score. An id inserted between the ends of these ranges takes on their rule
            // without further notice.
            if ((id >= kCmdSelectAll && id <= kCmdFilterPedalOff) || id == kCmdFindItem || id == kCmdFindNext)
                disabled = ! filled;
            else if (id >= kCmdNudgeLeft && id <= kCmdNudgeDown)
                disabled = ! live;
            break;
    }
    SetFlags (info, disabled, ticked);
}

void ContentComp::GetScoreInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Score");
    CScore* score = gActiveScore;
    const bool blocked = score == nullptr || Playing() || IsPart (score) || score->IsEmpty();
    // Linear view is kept apart from the other reasons, which together turn off the whole menu.
    const bool off = blocked || score->IsScrollMode();
    bool disabled = off;
    // off is false only when there is a score, so ValidateCurrent can be called here without
    // another null test.
    if (id == kCmdDecreaseSystemsOnPage && ! off)
    {
        const CPage* page = score->ValidateCurrent()->m_pPage;
        // The last system of a page cannot be taken away. With no current page the command stays
        // enabled.
        disabled = page != nullptr && page->m_numLines == 1;
    }
    if (id == kCmdLoadScoreStyle || id == kCmdSaveScoreStyleAs) // styles act on the main score, also from a part or linear view
        disabled = score == nullptr || Playing();
    SetFlags (info, disabled);
}

void ContentComp::GetTracksInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Tracks");
    CScore* score = gActiveScore;
    const bool none = score == nullptr || Playing() || IsPart (score);
    // An empty score still accepts a new track, so Insert Track tests none while the other
    // commands test dead.
    const bool dead = none || score->IsEmpty();
    bool disabled = dead;
    bool ticked = false;
    switch (id)
    {
        case kCmdInsertTrack: disabled = none; break;
        // Exactly one track may be touched by the selection: none or two disable the command. dead
        // is tested first because Selection needs a score.
        case kCmdExplodeTrack: disabled = dead || Selection (score).tracks != 1; break;
        case kCmdSoloTrack:
        case kCmdMuteTrack:
            // The tick does not depend on dead, so a soloed or muted track still shows its state
            // while playback disables the command.
            if (score != nullptr && ! score->IsEmpty())
                if (const CTrack* track = score->GetTrack (-1))
                    ticked = (track->m_flags & (id == kCmdSoloTrack ? CTrack::kSolo : CTrack::kMute)) != 0;
            break;
        default: break;
    }
    if (id >= kCmdTrackSetFirst && id <= kCmdTrackSetLast)
    {
        const int i = id - kCmdTrackSetFirst;
        // Track sets belong to the main score, even when another score is active. The size test
        // keeps the index within the list, and a missing set gets a numbered name and is disabled.
        const bool exists = gMainScore != nullptr && (int) gMainScore->m_trackSets.size() > i;
        const juce::String name = exists ? gMainScore->m_trackSets[(size_t) i].name
                                         : TRANS ("Track Set") + " " + juce::String (id - kCmdAllTracks);
        SetName (info, name, name);
        // Adding the offset to '0' gives a digit key, so offset 3 becomes option and 3. This holds
        // only up to offset 9.
        info.defaultKeypresses.add (KeyTable::ToKeyPress ({ '0' + (id - kCmdAllTracks), KeyTable::kOption }));
        disabled = dead || ! exists;
    }
    SetFlags (info, disabled, ticked);
}

void ContentComp::GetMeasuresInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Measures");
    CScore* score = gActiveScore;
    const bool ok = score != nullptr && ! Playing() && ! score->IsEmpty();
    // ok is enough for commands that a linked part may use; fixed also excludes parts and is the
    // default below.
    const bool fixed = ! ok || IsPart (score);
    // Without a usable score cur stays null, and so do line and bar, which is why the cases test
    // them before use.
    const TScoreCursor* cur = ok ? score->ValidateCurrent() : nullptr;
    const CLine* line = cur != nullptr ? cur->m_pLine : nullptr;
    const CBar* bar = cur != nullptr ? cur->m_pBar : nullptr;
    const bool lastSystem = line != nullptr && line->IsLast();
    bool disabled = fixed;
    bool ticked = false;
    switch (id)
    {
        // Layout and numbering commands that remain available in a linked part, unlike the
        // default.
        case kCmdIncreaseMeasuresOnSystem:
        case kCmdBreaks:
        case kCmdMakeIntoASystem:
        case kCmdLockMeasures:
        case kCmdUnlockMeasures:
        case kCmdSetMeasureNumbers: disabled = ! ok; break;
        case kCmdDecreaseMeasuresOnSystem: disabled = ! ok || lastSystem; break;
        case kCmdSplitSystemAfterMeasure:
            // After the last measure of a system there is nothing to split off. With m_firstBar 10
            // and m_numBars 4 that is measure 13. cur needs no test of its own, since line is only
            // set from it.
            disabled = ! ok || IsPart (score)
                    || (line != nullptr && cur->m_bar == line->m_firstBar + line->m_numBars - 1);
            break;
        case kCmdCombineWithNextSystem: disabled = ! ok || lastSystem || IsPart (score); break;
        case kCmdSystemBreakAfterMeasure:
        case kCmdPageBreakAfterMeasure:
            disabled = ! ok;
            // m_lineBreak holds 2 for a system break and 1 for a page break, so at most one of the
            // two commands is ticked.
            ticked = ok && bar != nullptr && bar->m_lineBreak == (id == kCmdSystemBreakAfterMeasure ? 2 : 1);
            break;
        case kCmdOssiaAbove:
        case kCmdOssiaBelow:
        {
            const CTrkBar* tb = cur != nullptr ? cur->m_pTrkBar : nullptr;
            const bool above = id == kCmdOssiaAbove;
            // One command both adds and removes the ossia; the current track bar decides which
            // text it shows.
            const bool has = tb != nullptr && (above ? tb->m_ossiaAbove : tb->m_ossiaBelow) != 0;
            const juce::String where = above ? "Above" : "Below";
            const juce::String whereLower = above ? "above" : "below";
            // The translation key is put together before the lookup, so the translations need each
            // complete sentence, such as "Remove Ossia Above Staff", and not its pieces.
            if (has)
                SetName (info, TRANS ("Remove Ossia " + where + " Staff"), TRANS ("Removes ossia " + whereLower + " staff"));
            else
                SetName (info, TRANS ("Add Ossia " + where + " Staff"), TRANS ("Adds ossia " + whereLower + " staff"));
            break;
        }
        case kCmdHideRedundantRests:
        {
            // Counted without asking whether the score is a part or empty, so a selection that
            // touches a track enables the command even where fixed is set. During playback the
            // count is 0 and the command is off.
            const int trk = score != nullptr && ! Playing() ? Selection (score).tracks : 0;
            disabled = fixed && trk == 0;
            break;
        }
        default: break;
    }
    SetFlags (info, disabled, ticked);
}
