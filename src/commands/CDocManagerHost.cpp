#include <cstring>
#include "commands/CDocManager.h"
#include <memory>
#include "app/TPreferences.h"
#include "controls/CLookAndFeel.h"
#include "dialogs/CProgressDlg.h"
#include "platform/CModalSeam.h"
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
#include "views/CMainView.h"
#include "views/CMainWindow.h"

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

// ---- choosers and progress

namespace
{
// The progress window opened for the model, between BeginProgress and EndProgress.
std::unique_ptr<CProgressDlg> gHostProgress;
} // namespace

juce::File CDocManager::ChooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                    bool saving)
{
    return CModalSeam::ChooseFile (title, start, patterns, saving);
}

int CDocManager::ChooseFromMenu (const juce::StringArray& names)
{
    juce::PopupMenu menu;
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);
    return CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withMousePosition());
}

void CDocManager::BeginProgress (const juce::String& title)
{
    gHostProgress = std::make_unique<CProgressDlg> (title);
    gProgress = 0;
    gProgressDlg = gHostProgress.get();
}

bool CDocManager::ShowProgress (const juce::String& title, double value, int ms)
{
    gProgress = value;
    if (gProgressDlg == nullptr)
        return true;
    gProgressDlg->SetTitle (title);
    gProgressDlg->SetProgress (value);
    return gProgressDlg->Pump (ms);
}

void CDocManager::EndProgress()
{
    gProgressDlg = nullptr;
    gHostProgress.reset();
}

// ---- interface colours

void CDocManager::ThemeChanged (const TTheme& theme)
{
    if (gMainWindow != nullptr)
        gMainWindow->ApplyThemeColours();
    if (gMainView != nullptr)
        gMainView->ApplyThemeColours();
    if (gLookAndFeel != nullptr)
        gLookAndFeel->setColour (juce::ComboBox::textColourId, theme[48]);
}
