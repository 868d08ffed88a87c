/*
 * Moves selected heads and free items one staff up or down and repairs each track bar once after
 * its walk. CruiseTrkBar brackets the base walk, DoItem moves the single items, and the changed
 * flag passes from DoItem to the repair. m_bAny gathers these flags over the whole run, so Execute
 * can drop the undo step if nothing moved.
 */
#include "tasks/CNewStaffTask.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TRecordChain.h"

namespace
{
// Items that follow the notes of their voice and never change staff on their own.
bool IsVoiceBound (const CBarItem* item)
{
    switch (item->GetStatus())
    {
        case BEAM_OBJ:
        case HAIRPIN_OBJ:
        case GLISSANDO_OBJ:
        case LYRIC_OBJ:
        case SLUR_OBJ:
        case TIE_OBJ:
        case TUPLET_OBJ: return true;
        default: return item->IsData();
    }
}
} // namespace

void CNewStaffTask::Execute()
{
    m_bAny = false;
    Cruise();
    if (! m_bAny)
        SetUndoable (false); // nothing could change staff
}

void CNewStaffTask::CruiseTrkBar()
{
    // the walk moves no record and the repair waits for its end, so the addresses hold
    m_moved.clear();
    // The flag is cleared per track bar, so that after the walk it speaks for this one alone.
    SetChanged (false);
    CCruise::CruiseTrkBar();
    m_moved.clear();
    if (m_bChanged)
    {
        m_bAny = true;
        m_pTrkBar->RedoSlots (-1, 32767);
        m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
        m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 0);
        SetChanged (false);
    }
}

void CNewStaffTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pTrkBar == nullptr)
        return;
    auto* item = static_cast<CBarItem*> (m_pCurItem);
    // Without this check an item moved from staff 0 to 1 would be met again in the pass over staff
    // 1 and go on to staff 2.
    if (std::find (m_moved.begin(), m_moved.end(), item) != m_moved.end())
        return;
    // With neither staff nor track the count is 1, and then no move is in range.
    const int staves = m_pStaff != nullptr ? m_pStaff->GetNumStaves() : (m_pTrack != nullptr ? m_pTrack->GetNumStaves() : 1);
    const int d = Delta();
    const auto inRange = [staves] (int s) { return s >= 0 && s < staves; };
    if (item->IsAnyNote())
    {
        auto* note = static_cast<CRawNote*> (item);
        // The area is added before and after the move, so both the old and the new place are
        // redrawn.
        AddItemRect (note, m_pTrkBar);
        bool moved = false;
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            CHead* h = note->GetHead (i);
            // The call stands left of the "or" on purpose: it has to run for each selected head,
            // even after one has moved.
            if (h->IsSelected() && inRange (h->GetStaff() + d))
                moved = note->ChangeHeadStaff (ChainOf (*m_pTrkBar), i, d, false) || moved;
        }
        if (! moved)
            return;
        AddItemRect (note, m_pTrkBar);
        note->RedoHeads();
        // The stems now start elsewhere, so the beam is flagged to be placed again.
        if (note->HasBeam())
            if (CBarItem* beam = m_pTrkBar->FindBeam (note))
                static_cast<CBeam*> (beam)->m_beamFlags |= CBeam::kNeedsPlacement;
        SetChanged (true);
        return;
    }
    if (IsVoiceBound (item))
        return;
    bool changed = false;
    // Start and end are tested separately: on two staves, an item from 0 to 1 moved down ends up
    // with both on 1.
    if (inRange (item->GetStaff() + d))
    {
        item->SetStaff (item->GetStaff() + d);
        changed = true;
    }
    if (inRange (item->GetEndStaff() + d))
    {
        item->SetEndStaff (item->GetEndStaff() + d);
        changed = true;
    }
    if (changed)
    {
        m_moved.push_back (item);
        AddItemRect (item, m_pTrkBar);
        SetChanged (true);
    }
}

// the track bar is repaired once after its walk
void CNewStaffTask::EndVoice() {}
