#include "panels/CTrackInfoTask.h"
#include "commands/CurrentRecords.h"
#include <memory>
#include "commands/CDocManager.h"
#include <cstddef>
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "panels/CTrackInfoPanel.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

CTrackInfoTask::CTrackInfoTask() = default;
CTrackInfoTask::~CTrackInfoTask() = default;

CTrackInfoTask* CTrackInfoTask::Push()
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return nullptr;
    auto task = std::make_unique<CTrackInfoTask>();
    task->Begin (main, "Edit Track");
    // What any inspector edit can change: the track records, the measures and the layout. The
    // track bars an edit rewrites are saved by BeginTrackEdit, only those.
    task->SaveTrackRecords();
    task->SavePages();
    task->SaveLines();
    task->SaveBars (0, main->GetNumBars() - 1);
    // undo works the whole score out again
    task->m_bSaveAll = true;
    task->SetUpdateAll (true);
    task->m_bUpdateLinear = true;
    // an edit that could not be undone is still made: the step is then simply not kept
    if (! task->SavedOK())
        return nullptr;
    // the edit follows the push
    CTrackInfoTask* pushed = task.get();
    main->AddTask (task.release());
    return pushed;
}

void CTrackInfoTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (gTrackInfoPanel != nullptr)
        gTrackInfoPanel->Refresh();
}

CTrackInfoTask* BeginTrackEdit (bool saveBars, int drumPart)
{
    CTrackInfoTask* task = CTrackInfoTask::Push();
    if (task == nullptr || ! saveBars || gActiveScore == nullptr)
        return task;
    CScore* main = gMainScore;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t != nullptr && gActiveScore != main)
        t = main->FindTrackById (t->m_uniqueId);
    if (t == nullptr)
        return task;
    const int n = t->m_number;
    const int bars = main->GetNumBars();
    if (drumPart < 0)
    {
        task->SaveTrkBars (n, 0, n, bars - 1);
        if (t->m_trackType != CTrack::kTablature && n + 1 < main->GetNumTracks() && main->GetTrack (n + 1)->m_trackType == CTrack::kTablature)
            task->SaveTrkBars (n + 1, 0, n + 1, bars - 1);
        return task;
    }
    const int pitch = t->GetDrumPitch (drumPart);
    for (int b = 0; b < bars; ++b)
    {
        CTrkBar* tb = main->GetTrkBar (n, b);
        if (tb == nullptr)
            continue;
        bool hit = false;
        for (CScoreItem* it = nullptr; ! hit && tb->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            for (int h = 0; h < note->GetNumParts() && ! hit; ++h)
                hit = note->GetHead (h) != nullptr && note->GetHead (h)->pitch == pitch;
        }
        if (hit)
            task->SaveTrkBar (n, b);
    }
    return task;
}
