#include <cstring>
#include <memory>
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CRawHead.h"
#include "items/CText.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "tasks/CEditMarkTask.h"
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
#include "views/CPagePane.h"
#include "views/CScoreView.h"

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

// ---- items
TChordDisplay CDocManager::ChordDisplay()
{
    TChordDisplay d;
    d.replaceOmit = GetReplaceOmit();
    d.showFrames = GetShowGuitarFrames();
    d.bassBelow = GetChordBassBelow();
    d.largeChords = GetLargeChords();
    d.solidBarre = GetSolidBarre();
    d.showLegend = GetShowLegend();
    d.nashville = GetNashville();
    d.halfDim = GetChordHalfDim();
    d.omitMaj7 = GetOmitMaj7();
    d.omitSus4 = GetOmitSus4();
    d.grooveSymbols = GetGrooveSymbols();
    d.belowStyle = GetChordBelowStyle();
    for (int kind = 0; kind < 6; ++kind)
    {
        d.spelling[kind] = GetChordSpelling (kind);
        d.baseline[kind] = GetChordBaseline (kind);
        d.scale[kind] = GetChordScale (kind);
    }
    for (int i = 0; i < 3; ++i)
        d.parentheses[i] = GetChordParentheses (i);
    d.guitarFont = GetGuitarFont();
    d.guitarFretFont = GetGuitarFretFont();
    return d;
}

TToolChoice CDocManager::CurrentTool()
{
    TToolChoice t;
    t.cursorMode = gToolState.gCursorMode;
    t.toolExtra = gToolState.gToolExtra;
    t.symbolFont = gToolState.m_symbolFont;
    t.symbolChar = gToolState.m_symbolChar;
    return t;
}

void CDocManager::EditTextItem (CText* text)
{
    if (text == nullptr || gActiveScore == nullptr || gScoreView == nullptr)
        return;
    CPagePane* pane = gScoreView->GetPagePane (gActiveScore->GetCursor().m_page);
    if (pane == nullptr)
        return;
    gArtist->SetGraphics (GetMeasureGraphics());
    const TRect r = text->GetRect();
    pane->EditText ({ r.x, r.y }, text);
}

void CDocManager::EditMark (CScore& score, CRawHead& head)
{
    auto task = std::make_unique<CEditMarkTask>();
    task->m_pItem = &head;
    const int voice = score.GetCursor().m_voice;
    score.SetCurrentVoice (head.GetVoice());
    task->BeginCruise (&score, "Edit Mark", 0, gTool);
    score.DoTask (task.release());
    score.SetCurrentVoice (voice);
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
