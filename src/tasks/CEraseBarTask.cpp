/*
 * Erases one measure-level thing, chosen by the kind of the hit. Execute picks the measure and the
 * kind, and each branch saves what it is about to change before changing it, throwing when the
 * save fails. The measure branches end in a renumbering of the score, while a hit point is saved
 * and removed on its own and returns early.
 */
#include "tasks/CEraseBarTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/TError.h"
#include "items/CJumper.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "commands/CurrentRecords.h"

void CEraseBarTask::Execute()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return;
    CBar* bar = m_hit.bar != nullptr ? m_hit.bar : m_pBar;
    int kind = m_hit.kind;
    if (kind == 9)
    {
        SaveHitPoints();
        m_name = "Remove Hit Point";
        m_pScore->RemoveHitPoint (m_hit.part);
        return;
    }
    if (bar == nullptr)
        return;
    CScoreItem* item = m_hit.item;
    // Kind 0 is a barline hit; when the measure holds a jumper of kind 8 it is redirected to case
    // 2, so EraseJumper runs instead of EraseBarline.
    if (kind == 0)
    {
        // the end-repeat barline goes with its repeat jump
        for (int i = 0; i < bar->CountJumpers(); ++i)
            if (CScoreItem* j = bar->GetJumper (i); j != nullptr && static_cast<CJumper*> (j)->m_kind == 8)
            {
                item = j;
                kind = 2;
                break;
            }
    }
    const int b = bar->m_number;
    switch (kind)
    {
        case 2:
        case 4:
            // Leaves before anything is saved, so a hit without a jumper changes nothing.
            if (item == nullptr || ! item->IsJumper())
                return;
            EraseJumper (bar, item);
            break;
        case 3:
            if (! SaveBars (b, b))
                throw kErrOutOfMemory;
            bar->DeleteBarNumberItem();
            SetUpdateAll (true);
            break;
        case 6:
            if (! SaveAll())
                throw kErrOutOfMemory;
            m_pScore->SetBarBreak (ProgramLayoutContext (m_pScore), 0, m_curTrack, b, 0);
            SetUpdateAll (true);
            break;
        default: EraseBarline(); break;
    }
    m_pScore->Renumber (false);
}

void CEraseBarTask::EraseJumper (CBar* bar, CScoreItem* jumper)
{
    const int b = bar->m_number;
    // The target is a distance in measures: a jumper in measure 5 with target 3 saves 5 to 8, cut
    // off at the last measure. A negative target counts as 0.
    const int span = std::max (0, (int) static_cast<CJumper*> (jumper)->m_targetBar);
    if (! SaveBars (b, std::min (m_pScore->GetNumBars() - 1, b + span)))
        throw kErrOutOfMemory;
    // the saved copy is of the same record: look the jumper up again by its place
    bar->DeleteJumper (jumper);
    SetUpdateAll (true);
}

void CEraseBarTask::EraseBarline()
{
    CBar* bar = m_pBar;
    if (bar == nullptr)
        return;
    const int m = bar->m_number;
    if (! SaveBars (std::max (0, m - 1), std::min (m_pScore->GetNumBars() - 1, m + 1)))
        throw kErrOutOfMemory;
    CBar* next = m + 1 < m_pScore->GetNumBars() ? m_pScore->GetBar (m + 1) : nullptr;
    // One run changes one barline, and the order decides which: with both a left and a right type
    // set, only the left is cleared and the right waits for the next erase.
    if (bar->GetLeftType() != 0)
        bar->SetLeftType (0);
    else if (bar->GetRightType() != 0)
        bar->SetRightType (0);
    else if (bar->IsLast() || next == nullptr)
        bar->SetRightType (6);
    else if (next->GetLine() == m_pLine && next->GetLeftType() != 0)
        next->SetLeftType (0);
    else
        bar->SetRightType (6);
    if (m > 0)
    {
        if (! SaveTrkBars (0, m - 1, m_pScore->GetNumTracks() - 1, m))
            throw kErrOutOfMemory;
        // The slots of the measure before are laid out again on every track; measure 0 has none
        // before it.
        for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, m - 1))
            {
                tb->RedoSlots (-1, 32767);
            }
    }
    if (m_pLine != nullptr)
        AddLineRect (m_pLine);
}
