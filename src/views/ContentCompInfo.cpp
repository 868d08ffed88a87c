// Command information of the File, Edit, Score, Tracks and Measures menus.
#include "views/ContentComp.h"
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
#include "views/CommandState.h"

using namespace CommandState;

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
        case 8192:
        case 8193:
        case 8208: disabled = Busy(); break;
        case 8194:
            disabled = none || gFlags[kFlagSaving] != 0 || Playing() || gFlags[kFlagAutoSaving] != 0;
            break;
        case 8195:
        case 8196: disabled = none || Busy(); break;
        case 8197: disabled = none || ! score->IsModified() || score->GetFile() == juce::File(); break;
        case 8198: disabled = none || score->m_pParts == nullptr || score->m_pParts->empty(); break;
        case 8209:
        case 8210:
        case 8224:
        case 8225:
        case 8241: disabled = none || Busy() || noTracks; break;
        case 8288: disabled = Playing() || gFlags[kFlagSaving] != 0 || gFlags[kFlagAutoSaving] != 0; break;
        default: break;
    }
    if (id >= 8199 && id <= 8201)
    {
        const int i = id - 8199;
        if (i < gDocManager.GetNumScores())
            SetName (info, juce::String (i + 1) + " " + gDocManager.GetScore (i)->GetName(), TRANS ("Append score"));
        else
            SetName (info, TRANS ("Recent scores"), {});
        // an entry without an open score at its index has nothing to append
        disabled = none || i >= gDocManager.GetNumScores();
    }
    else if (id >= 8256 && id <= 8265)
    {
        const int k = id - 8255;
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
    const bool live = main != nullptr && ! Playing();
    const bool filled = live && ! main->IsEmpty();
    const TSelection s = live ? Selection (main) : TSelection {};
    const bool sel = live && s.selected > 0;
    const bool noPaste = ! live || ! gClipboard.HasData();
    bool disabled = ! sel;
    bool ticked = false;
    switch (id)
    {
        case 8448:
            SetName (info, live ? main->GetUndoText() : TRANS ("Undo"), info.description);
            disabled = ! live || main->GetUndoPos() < 1;
            break;
        case 8449:
            SetName (info, live ? main->GetRedoText() : TRANS ("Redo"), info.description);
            disabled = ! live || main->GetUndoPos() >= main->GetUndoCount();
            break;
        case 8466:
        case 8480:
        case 8481:
        case 8482: disabled = noPaste; break;
        case 8530: disabled = ! sel || gLastCommand == -1; break;
        case 8548: disabled = ! (live && s.oneEditable); break;
        case 8564:
            disabled = ! filled;
            ticked = gFlags[kFlagEditMidiData] != 0;
            break;
        default:
            if ((id >= 8496 && id <= 8515) || id == 8528 || id == 8529)
                disabled = ! filled;
            else if (id >= 8592 && id <= 8595)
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
    const bool off = blocked || score->IsScrollMode();
    bool disabled = off;
    if (id == 8721 && ! off)
    {
        const CPage* page = score->ValidateCurrent()->m_pPage;
        disabled = page != nullptr && page->m_numLines == 1;
    }
    if (id == 8738 || id == 8739) // styles act on the main score, also from a part or linear view
        disabled = score == nullptr || Playing();
    SetFlags (info, disabled);
}

void ContentComp::GetTracksInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Tracks");
    CScore* score = gActiveScore;
    const bool none = score == nullptr || Playing() || IsPart (score);
    const bool dead = none || score->IsEmpty();
    bool disabled = dead;
    bool ticked = false;
    switch (id)
    {
        case 8960: disabled = none; break;
        case 8963: disabled = dead || Selection (score).tracks != 1; break;
        case 8966:
        case 8967:
            if (score != nullptr && ! score->IsEmpty())
                if (const CTrack* track = score->GetTrack (-1))
                    ticked = (track->m_flags & (id == 8966 ? CTrack::kSolo : CTrack::kMute)) != 0;
            break;
        default: break;
    }
    if (id >= 8993 && id <= 9001)
    {
        const int i = id - 8993;
        const bool exists = gMainScore != nullptr && (int) gMainScore->m_trackSets.size() > i;
        const juce::String name = exists ? gMainScore->m_trackSets[(size_t) i].name
                                         : TRANS ("Track Set") + " " + juce::String (id - 8992);
        SetName (info, name, name);
        info.defaultKeypresses.add (KeyTable::ToKeyPress ({ '0' + (id - 8992), KeyTable::kOption }));
        disabled = dead || ! exists;
    }
    SetFlags (info, disabled, ticked);
}

void ContentComp::GetMeasuresInfo (int id, juce::ApplicationCommandInfo& info)
{
    FillText (info, id, "Measures");
    CScore* score = gActiveScore;
    const bool ok = score != nullptr && ! Playing() && ! score->IsEmpty();
    const bool fixed = ! ok || IsPart (score);
    const TScoreCursor* cur = ok ? score->ValidateCurrent() : nullptr;
    const CLine* line = cur != nullptr ? cur->m_pLine : nullptr;
    const CBar* bar = cur != nullptr ? cur->m_pBar : nullptr;
    const bool lastSystem = line != nullptr && line->IsLast();
    bool disabled = fixed;
    bool ticked = false;
    switch (id)
    {
        case 9221:
        case 9232:
        case 9235:
        case 9238:
        case 9239:
        case 9252: disabled = ! ok; break;
        case 9222: disabled = ! ok || lastSystem; break;
        case 9233:
            disabled = ! ok || IsPart (score)
                    || (line != nullptr && cur->m_bar == line->m_firstBar + line->m_numBars - 1);
            break;
        case 9234: disabled = ! ok || lastSystem || IsPart (score); break;
        case 9236:
        case 9237:
            disabled = ! ok;
            ticked = ok && bar != nullptr && bar->m_lineBreak == (id == 9236 ? 2 : 1);
            break;
        case 9253:
        case 9254:
        {
            const CTrkBar* tb = cur != nullptr ? cur->m_pTrkBar : nullptr;
            const bool above = id == 9253;
            const bool has = tb != nullptr && (above ? tb->m_ossiaAbove : tb->m_ossiaBelow) != 0;
            const juce::String where = above ? "Above" : "Below";
            const juce::String whereLower = above ? "above" : "below";
            if (has)
                SetName (info, TRANS ("Remove Ossia " + where + " Staff"), TRANS ("Removes ossia " + whereLower + " staff"));
            else
                SetName (info, TRANS ("Add Ossia " + where + " Staff"), TRANS ("Adds ossia " + whereLower + " staff"));
            break;
        }
        case 9268:
        {
            const int trk = score != nullptr && ! Playing() ? Selection (score).tracks : 0;
            disabled = fixed && trk == 0;
            break;
        }
        default: break;
    }
    SetFlags (info, disabled, ticked);
}
