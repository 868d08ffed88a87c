/*
 * Moves a group's name or abbreviation by adding the drag's travel to its record in the main
 * score's list. Begin checks the index and saves the names; Drag reads the record, changes it,
 * writes it back and recalculates the offsets.
 */
#include "tasks/CDragGroupNameTask.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

bool CDragGroupNameTask::Begin (CScore* score, const juce::String& name, CScoreItem*)
{
    if (score == nullptr)
        return false;
    m_groupIndex = m_pressHit.part;
    // A score without a main score serves as its own.
    CScore* main = score->GetMainScore() != nullptr ? score->GetMainScore() : score;
    if (m_groupIndex < 0 || m_groupIndex >= main->GetNumGroupNames() || ! CDragTask::Begin (main, name, nullptr))
        return false;
    SaveGroupNames();
    m_bUpdateAll = true;
    return true;
}

void CDragGroupNameTask::Drag (TDragInfo* info)
{
    CDragTask::Drag (info);
    TGroupName g;
    if (! m_pScore->GetGroupName (m_groupIndex, &g))
        return;
    // An unknown system is treated as the first.
    if (m_pLine == nullptr || m_pLine->m_number == 0)
    {
        g.nameHOffset += info->dx;
        g.nameVOffset += info->dy;
    }
    else
    {
        g.abbrHOffset += info->dx;
        g.abbrVOffset += info->dy;
    }
    m_pScore->SetGroupName (m_groupIndex, g);
    m_pScore->RecalcNameOffsets (ProgramLayoutContext (m_pScore), false);
    Update();
}
