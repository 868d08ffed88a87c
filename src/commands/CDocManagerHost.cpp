#include <cstring>
#include "commands/CDocManager.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/MainViewHooks.h"
#include "tasks/CDeletePartTask.h"
#include "tasks/CDragAccTask.h"
#include "tasks/CDragBeamTask.h"
#include "tasks/CDragBeatChartTask.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragLoopTask.h"
#include "tasks/CDragMarkTask.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragPedalTask.h"
#include "tasks/CDragStemTask.h"
#include "tasks/CDragTask.h"
#include "tasks/CNotateAsTask.h"

namespace
{
template <class T> CDragTask* MakeDrag() { return new T(); }
template <class T> CScoreTask* MakeEdit() { return new T(); }

struct TDragMaker { const char* name; CDragTask* (*make)(); };
struct TEditMaker { const char* name; CScoreTask* (*make)(); };

const TDragMaker kDragMakers[] = {
    { "CDragTask", &MakeDrag<CDragTask> },
    { "CDragAccTask", &MakeDrag<CDragAccTask> },
    { "CDragBeamTask", &MakeDrag<CDragBeamTask> },
    { "CDragBeatChartTask", &MakeDrag<CDragBeatChartTask> },
    { "CDragEndingTask", &MakeDrag<CDragEndingTask> },
    { "CDragLoopTask", &MakeDrag<CDragLoopTask> },
    { "CDragMarkTask", &MakeDrag<CDragMarkTask> },
    { "CDragNoteTask", &MakeDrag<CDragNoteTask> },
    { "CDragPedalTask", &MakeDrag<CDragPedalTask> },
    { "CDragStemTask", &MakeDrag<CDragStemTask> },
};

const TEditMaker kEditMakers[] = {
    { "CScoreTask", &MakeEdit<CScoreTask> },
    { "CDeletePartTask", &MakeEdit<CDeletePartTask> },
};
} // namespace

CDragTask* CDocManager::NewDragTask (const char* className)
{
    for (const TDragMaker& m : kDragMakers)
        if (className != nullptr && std::strcmp (m.name, className) == 0)
            return m.make();
    return nullptr;
}

CScoreTask* CDocManager::NewTask (const char* className)
{
    for (const TEditMaker& m : kEditMakers)
        if (className != nullptr && std::strcmp (m.name, className) == 0)
            return m.make();
    return nullptr;
}

// ---- score

void CDocManager::BindScoreToMainView (CScore* score) { ::BindScoreToMainView (score); }

void CDocManager::ForgetScoreInMainView (CScore* score) { ::ForgetScoreInMainView (score); }

bool CDocManager::ShowInPageView (CScore* score)
{
    if (gScoreView == nullptr)
        return false;
    gScoreView->SetScore (score);
    if (gMainView != nullptr)
        gMainView->UpdateBarSlider();
    return true;
}

void CDocManager::ShowBarOnSlider (int bar) { ::ShowBarOnSlider (bar); }

void CDocManager::ScrollPageView (int track, int bar, int staffRow, int slot)
{
    if (gScoreView != nullptr)
        gScoreView->ScrollToPosition (track, bar, staffRow, slot);
}

void CDocManager::RebuildMixer()
{
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}

void CDocManager::LoadPaletteLayout (const juce::XmlElement& layout)
{
    if (gToolPanel != nullptr)
        gToolPanel->LoadPaletteLayout (layout);
}

bool CDocManager::SavePaletteLayout (juce::XmlElement& layout)
{
    if (gToolPanel == nullptr)
        return false;
    gToolPanel->SavePaletteLayout (layout);
    return true;
}

CDocumentHost::TEntryTools CDocManager::GetEntryTools() const
{
    const TToolState& s = gToolState;
    return { s.m_dots, s.m_tupletTop, s.m_tupletBottom, s.m_accidental, s.m_bCautionAcci != 0, s.gInsertController };
}

void CDocManager::ClearEntryAccidental() { ::ClearEntryAccidental(); }

int CDocManager::AskUser (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          const juce::String& button1, const juce::String& button2, const juce::String& button3)
{
    return CModalSeam::MessageBox (icon, title, message, button1, button2, button3);
}

CScoreTask* CDocManager::BeginScoreEdit (CScore& score, const char* className, const juce::String& name, int flags)
{
    CScoreTask* task = NewTask (className);
    if (task == nullptr)
        return nullptr;
    task->Begin (&score, name);
    if ((flags & kSaveAll) != 0)
        task->SaveAll();
    if ((flags & kSaveBarArray) != 0)
        task->SaveBarArray();
    if ((flags & kUpdateAll) != 0)
        task->SetUpdateAll (true);
    score.AddTask (task);
    return task;
}

bool CDocManager::SaveTrkBarInTask (CScoreTask* task, int track, int bar)
{
    return task == nullptr || task->SaveTrkBar (track, bar);
}

bool CDocManager::SaveBarInTask (CScoreTask* task, int bar) { return task == nullptr || task->SaveBar (bar); }

void CDocManager::AddTaskUpdate (CScoreTask* task, const TUpdateRec& rec)
{
    if (task != nullptr)
        task->AddUpdateRec (rec);
}

void CDocManager::SetTaskUpdateAll (CScoreTask* task)
{
    if (task != nullptr)
        task->SetUpdateAll (true);
}

void CDocManager::FreeTask (CScoreTask* task) { delete task; }

void CDocManager::ReduceRests (CScore* score, const juce::String& name, CScoreTask* saveInto)
{
    CNotateAsTask::ReduceRests (score, name, saveInto);
}
