/*
 * Gathers the state of the current input event and uses it to enter notes. InputEditRequest and
 * TakeModifierKeys copy the global flags, so later key changes don't alter a request or drag
 * already filled. EnterNoteOrRest passes such a request to the track bar and then turns the
 * record's redraw flags into marks on the score's task.
 */
#include "tasks/EditRequest.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CTuplet.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TDragInfo.h"
#include "score/TInsertRecord.h"
#include "score/TUpdateRec.h"
#include "tasks/CScoreTask.h"

TEditRequest InputEditRequest()
{
    TEditRequest r;
    r.shift = gFlags[kFlagShift] != 0;
    r.option = gFlags[kFlagOption] != 0;
    r.command = gFlags[kFlagCommand] != 0;
    r.control = gFlags[kFlagControl] != 0;
    r.advanceCursor = gPrefs.m_bAdvanceCursor != 0;
    r.autoRests = gPrefs.m_bAutoRests != 0;
    r.autoBeam = gPrefs.m_bAutoBeam != 0;
    r.autoSpace = gPrefs.m_bAutoSpace != 0;
    r.replaceOtherValue = gPrefs.m_runtimeFlags[0] != 0;
    r.newVoiceWhenCovered = gPrefs.m_runtimeFlags[1] != 0;
    // A pointer to the shared tuplet settings, not a copy: unlike the flags above, later changes
    // to them show through the request.
    r.tuplet = &gTupletInfo;
    return r;
}

void TakeModifierKeys (TDragInfo& drag)
{
    drag.shift = gFlags[kFlagShift] != 0;
    drag.option = gFlags[kFlagOption] != 0;
    drag.command = gFlags[kFlagCommand] != 0;
    drag.control = gFlags[kFlagControl] != 0;
    drag.running = gFlags[kFlagDragging] != 0;
}

bool EnterNoteOrRest (CScore& score, CTrkBar& tb, TScoreCursor* cursor, TInsertRecord& rec, bool rest, bool bSelect,
                      const TEditRequest& req)
{
    (tb.m_pScore != nullptr ? *tb.m_pScore : score).m_insertClock = (int) rec.clock;
    const TLayoutContext lc = ProgramLayoutContext (tb.m_pScore);
    const bool ok = rest ? tb.InsertRest (lc, cursor, rec, bSelect, req) : tb.InsertNote (lc, cursor, rec, bSelect, req);
    // Comes after the insertion and before the result is looked at, so a failed entry clears it
    // too.
    ClearEntryAccidental();
    // The record's flags decide what is redrawn, not ok; with no current task nothing is marked.
    if (CScoreTask* task = score.GetCurrentTask())
    {
        if (rec.bRedrawAll)
            task->SetUpdateAll (true);
        if (rec.bRedrawTrkBar)
            task->AddUpdateRec ({ TUpdateRec::kTrkBar, tb.m_track, tb.m_number });
    }
    return ok;
}
