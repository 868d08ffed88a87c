/*
 * Makes changes to the list of parts undoable by exchanging a saved copy with the live list. Init
 * takes the copy, so the task must be pushed before the list changes. UndoRedo swaps the lists,
 * then rebuilds the part on show and refreshes the parts panel.
 */
#include "panels/layout/CPartTask.h"
#include "commands/CurrentRecords.h"
#include "panels/layout/CPartsPanel.h"
#include "score/CScore.h"
#include "commands/ProgramLayoutContext.h"

// The qualified call names this class's version, as virtual dispatch reaches no further down
// during destruction.
CPartTask::~CPartTask() { CPartTask::DiscardSaves(); }

void CPartTask::Init (CScore* score, const juce::String& name)
{
    m_name = name;
    m_pScore = score;
    m_savedParts.reset();
    if (score != nullptr && score->m_pParts != nullptr)
    {
        m_savedParts = std::make_unique<std::vector<TPartInfo>> (*score->m_pParts);
        // The copied pointers refer to part scores of the live list, so the saved copy drops them.
        for (auto& p : *m_savedParts)
            p.m_pScore = nullptr;
    }
    SetUpdateAll (true);
}

void CPartTask::UndoRedo()
{
    if (m_pScore == nullptr)
        return;
    // the exchange destroys the part score shown: it is built again from the restored list
    const bool partShown = gActiveScore != nullptr && gActiveScore != m_pScore && gActiveScore->m_pMainScore == m_pScore;
    m_pScore->SwapPartList (m_savedParts);
    if (partShown)
    {
        // Both globals move to the main score before ShowPart, so neither still points at the
        // destroyed part score.
        gActiveScore = gMainScore = m_pScore;
        m_pScore->ShowPart (ProgramLayoutContext (m_pScore), m_pScore->m_curPart >= 0 ? m_pScore->m_curPart : -1, false);
    }
    if (gPartsPanel != nullptr)
    {
        gPartsPanel->RefreshLayoutPage();
        // With no part on show but a row beyond the first chosen in the panel, the panel's part is
        // shown anew from the exchanged list.
        if (! partShown && gPartsPanel->m_row > 0 && gMainScore != nullptr)
            gMainScore->ShowPart (ProgramLayoutContext (gMainScore), gPartsPanel->m_part, false);
    }
}

void CPartTask::DiscardSaves()
{
    m_savedParts.reset();
    CScoreTask::DiscardSaves();
}

CPartTask* PushPartTask (const juce::String& name)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return nullptr;
    auto* task = new CPartTask();
    task->Init (main, name);
    main->AddTask (task);
    return task;
}
