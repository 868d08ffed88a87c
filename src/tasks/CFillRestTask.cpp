/*
 * Fills gaps with rests through the base class's walk. Execute prepares the selection and calls
 * Cruise, which leads to CruiseTrkBar; that method saves a track bar, fills its voices one by one
 * and re-spaces the measure. The staff to fill is worked out afresh from the cursor for the track
 * at hand.
 */
#include "tasks/CFillRestTask.h"
#include "commands/ProgramLayoutContext.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TVoiceRange.h"
#include "score/CSelect.h"
#include "commands/CurrentRecords.h"

void CFillRestTask::Execute()
{
    if (! CanEditStructure())
    {
        SetUndoable (false);
        return;
    }
    SetAutoDeselect (false);
    SetUpdateAll (true);
    // with nothing selected the walk covers the cursor's measure of the cursor's track
    if (CSelect* sel = m_pScore->GetSelection(); sel != nullptr && sel->IsEmpty())
    {
        const TScoreCursor& c = *m_pScore->ValidateCurrent();
        TSelPos at;
        at.page = c.m_page;
        at.track = c.m_track;
        at.staffRow = c.m_staffRow;
        at.line = c.m_line;
        at.bar = c.m_bar;
        sel->m_start = sel->m_end = at;
    }
    m_respace = ERespace::kWrapping;
    Cruise();
    if (CSelect* sel = m_pScore->GetSelection())
        sel->DeselectAll (gArtist);
}

int CFillRestTask::CursorStaffRow() const
{
    const int staves = m_pTrack != nullptr ? m_pTrack->GetNumStaves() : 1;
    // A cursor on staff row 2 gives row 0 in a one-staff track. The inner max keeps the upper
    // bound at 0 or more, as std::clamp needs a range that is not reversed.
    return std::clamp (m_cursor.m_staffRow, 0, std::max (0, staves - 1));
}

void CFillRestTask::CruiseTrkBar()
{
    CTrkBar* tb = m_pTrkBar;
    const int bar = tb->m_number;
    // a track bar that cannot be saved is left as it is
    if (! SaveTrkBar (m_curTrack, bar))
        return;
    const int staff = CursorStaffRow();
    TVoiceRange ranges {};
    tb->GetVoiceRanges (staff, &ranges, false);
    m_pScore->SetFontType (m_pScore->m_fontType, gArtist);
    // A voice with a count of 0 on this staff is skipped; otherwise it would be filled with rests
    // from end to end.
    for (int v = 0; v < 8; ++v)
        if (m_pScore->IsActiveVoice (v) && ranges.voices[v].count > 0)
            tb->FillGaps (ProgramLayoutContext (tb->m_pScore), TItemSV { staff, v }, -1, false, true, 0x7fff);
    m_pScore->RespaceBar (ProgramLayoutContext (m_pScore), bar);
    AddTrkBarRect (tb);
}
