/*
 * Puts one mark, named by a palette command or by the current tool, on the selected notes and
 * rests. Execute clears the result flags and starts the walk; DoItem builds the mark, drops it
 * where the item cannot carry it and attaches it, going on with the item that AddMark hands back.
 * EndVoice then rebuilds the layout and times that depend on the changed items. m_bAny gathers
 * over the whole run whether an undo step remains, while m_bArpeggio picks the wider rebuild in
 * EndVoice.
 */
#include "tasks/CAddMarkTask.h"
#include <cstring>
#include "app/Flags.h"
#include "app/TError.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CNote.h"
#include "items/CRawHead.h"
#include "items/TMark.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TVoiceRange.h"
#include "tasks/EditRequest.h"

namespace
{
// Staff, voice and clock must all match and deleted notes are passed over, so a rest or a note of
// another voice at the same clock does not count.
bool HasNoteAtClock (CTrkBar* tb, int staff, int voice, int clock)
{
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
    {
        auto* n = static_cast<CBarItem*> (it);
        if (! n->IsDeleted() && n->GetStaff() == staff && n->GetVoice() == voice && n->GetClock() == clock)
            return true;
    }
    return false;
}

// One tied-in head is enough: a chord with a single held head counts as tied even when its other
// heads are struck anew.
bool TiedFromBefore (CNote* note)
{
    for (int i = 0; i < note->GetNumParts(); ++i)
        if (note->GetHead (i)->Has (CHead::kTieIn))
            return true;
    return false;
}

// The vertical step of a jazz mark from head 0 to the first selected head.
int JazzOffsetToFirstSelected (CNote* note)
{
    int offset = 0;
    // Each staff step between neighbouring heads moves the mark by -50, and the stem direction
    // decides which way round the difference is taken. Stem up with heads at 0, 2 and 4 and only
    // the third selected gives -50 * 2 twice, so -200. A selected head 0 gives 0.
    for (int i = 0; i + 1 < note->GetNumParts(); ++i)
    {
        if (note->GetHead (i)->IsSelected())
            break;
        const int d = note->StemIsUp() ? note->GetHead (i + 1)->sPos - note->GetHead (i)->sPos
                                       : note->GetHead (i)->sPos - note->GetHead (i + 1)->sPos;
        offset -= 50 * d;
    }
    return offset;
}
} // namespace

void CAddMarkTask::GetMarkOfCommand (int cmd, int& type, int& index, bool& articulation)
{
    type = 0;
    index = 0;
    // Masking off the low byte leaves the start of a block of 256 ids, so every id in the
    // articulation block counts as an articulation. The index is dropped to 0 because the command
    // names the type alone.
    if (cmd >= kOrnamentsCommands && cmd <= kJazzCommands)
    {
        GetPaletteSymbolCode (cmd, type, index);
        index = 0;
        articulation = (cmd & ~0xff) == kArticulationsCommands;
        return;
    }
    CToolPanel::GetCurrentSymbol (type, index);
    // A tool says nothing of its palette, so the cursor mode and the tool set are asked: a pencil
    // with the articulation palette active is needed.
    articulation = gCursorMode == kPencil && gToolSet == kArticulationsPalette;
}

void CAddMarkTask::Execute()
{
    m_bArpeggio = false;
    SetAutoDeselect (false);
    // Only a selection from staff row 0 to row 1 lets an arpeggio run across both staves; DoItem
    // reads this for each note.
    m_bGrandStaff = m_start.staffRow == 0 && m_end.staffRow == 1;
    m_bAny = false;
    Cruise();
    // nothing took the mark: no undo step
    if (! m_bAny)
        SetUndoable (false);
}

void CAddMarkTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pTrkBar == nullptr)
        return;
    const int status = m_pCurItem->GetStatus();
    if (status != NOTE_OBJ && status != REST_OBJ)
        return;
    auto* item = static_cast<CRawHead*> (m_pCurItem);
    int type = 0, index = 0;
    bool articulation = false;
    GetMarkOfCommand (m_cmd, type, index, articulation);
    // 53 and 54 ask for an arpeggio with its arrow: only the articulation palette has them
    if (! articulation && (type == 53 || type == 54))
        return;

    // Zeroed and aligned raw storage for the mark; it ends with this call, so no pointer to it may
    // be kept.
    alignas (8) uint8_t room[1024] {};
    auto* mark = reinterpret_cast<TMark*> (room);
    TVoiceRange ranges {};
    const bool voices = m_pTrkBar->GetVoiceRanges (item->GetStaff(), &ranges, false) > 1;
    item->InitMark (m_pScore->GetTrack (m_pTrkBar->m_track), mark, type, index, voices, InputEditRequest());
    if (mark->IsTremolo() && m_pTrack != nullptr && m_pTrack->m_trackType == CTrack::kPercussion && m_pTrack->GetInstrumentId() != -1)
        mark->playback.tremolo = 0;

    // a full list takes no more (nor lets one go)
    if (item->GetNumMarks() >= CRawHead::kMaxMarks)
        return;
    if (status == REST_OBJ)
    {
        // rests carry fermatas and pauses alone
        if (! mark->IsFermata() && ! mark->IsPause())
            return;
        CRawHead* grown = item->AddMark (*m_pTrkBar, mark);
        if (grown == nullptr)
            throw kErrOutOfMemory;
        // AddMark may return another address for the grown item, so the walk must go on from the
        // returned one and not from the old pointer.
        m_pCurItem = grown;
        SetChanged (true);
        m_bAny = true;
        return;
    }

    auto* note = static_cast<CNote*> (item);
    if (note->GetNumParts() == 0)
        return;
    // an articulation belongs to the struck note: one tied over from before takes none
    if (articulation && mark->type <= 38 && TiedFromBefore (note))
        return;
    if (mark->IsArpeggio())
    {
        m_bArpeggio = true;
        if (m_bGrandStaff)
        {
            // Across both staves the note on staff 0 carries the arpeggio alone, and notes on
            // staff 1 take none. The mark is stretched to staff 1 only if the same voice has a
            // note there at the same clock.
            if (m_curStaff != 0)
                return;
            CTrkBar* tb = m_pTrkBar;
            if (HasNoteAtClock (tb, 1, note->GetVoice(), note->GetClock()))
                mark->arpeggio.endStaff = 1;
        }
    }
    // with Alt down the first selected head of a chord becomes the key switch
    int keySwitchHead = -1;
    if (note->GetNumParts() >= 2 && gFlags[kFlagOption] != 0)
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (note->GetHead (i)->IsSelected())
            {
                keySwitchHead = i;
                mark->playback.keySwitch0 = (int8_t) note->GetHead (i)->pitch;
                break;
            }

    // Marks other than jazz need head 0 selected; a jazz mark accepts a selection on any head.
    bool firstSelected = note->GetHead (0)->IsSelected();
    if (mark->IsJazz())
    {
        // one jazz mark per note, placed at its first selected head
        firstSelected = note->HasSelection();
        mark->vOffset = (int16_t) (mark->vOffset + JazzOffsetToFirstSelected (note));
    }
    if (! firstSelected)
        return;
    CRawHead* grown = note->AddMark (*m_pTrkBar, mark);
    if (grown == nullptr)
        throw kErrOutOfMemory;
    note = static_cast<CNote*> (grown);
    m_pCurItem = note;
    if (note->HasTuplet())
        if (CBarItem* tuplet = m_pTrkBar->FindTuplet (note, true))
            tuplet->SetRepairMark (true);
    if (keySwitchHead >= 0)
        note->DeletePart (m_pTrkBar, keySwitchHead);
    AddItemRect (note, m_pTrkBar);
    SetChanged (true);
    m_bAny = true;
}

void CAddMarkTask::EndVoice()
{
    if (m_pTrkBar == nullptr || ! m_bChanged)
        return;
    // An arpeggio rebuilds the beat chart of the whole measure, so the bars of every track are
    // saved before the build. Other marks need only the tuplets of this voice rebuilt.
    if (m_bArpeggio)
    {
        // the new chart moves the items of every track in the measure
        if (m_pBar != nullptr && (! SaveAllTrkBars (m_curBar, m_curBar) || ! m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true)))
            throw kErrOutOfMemory;
    }
    else
        m_pTrkBar->RebuildTuplets (ProgramLayoutContext (m_pTrkBar->m_pScore), m_sv, -1);
    m_pTrkBar->PackItems();
    m_pScore->BuildTempoMap();
    AddTrkBarRect (m_pTrkBar);
}

void CAddMarkTask::UndoRedo()
{
    // The base call runs first so that the tempo map is built from the restored bars.
    CCruise::UndoRedo();
    if (m_pScore != nullptr)
        m_pScore->BuildTempoMap();
}
