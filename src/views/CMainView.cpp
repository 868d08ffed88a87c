#include "views/CMainView.h"
#include "app/Flags.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "controls/CColorListenerList.h"
#include "controls/CComboBox.h"
#include "controls/CSlider.h"

CMainView* gMainView = nullptr;

CMainView::CMainView()
{
    setWantsKeyboardFocus (true);
    gMainView = this;
    CComboBox::sFocusHome = this;
    CSlider::sBubbleParent = this;
}

CMainView::~CMainView()
{
    stopTimer();
    if (gMainView == this)
        gMainView = nullptr;
}

void CMainView::ApplyThemeColours()
{
    CColorListenerList::Get().ApplyThemeColours();
    repaint();
}

void CMainView::paint (juce::Graphics& g)
{
    g.fillAll (gPrefs.m_theme[1].isTransparent() ? juce::Colours::darkgrey : gPrefs.m_theme[1]);
}

void CMainView::resized()
{
    gWideLayout = getWidth() >= 3400 ? 1 : 0;
}

void CMainView::EnableTimer (bool on)
{
    if (on)
        startTimer (100);
    else
        stopTimer();
}

void CMainView::timerCallback()
{
    // an automatic save is due after "SaveMinutes" since the main score's last one, unless
    // the program quits, prints, previews, plays or saves automatically already
    if (gPrefs.m_bAutoSaveScores != 0 && gMainScore != nullptr && gFlags[kFlagClosingAll] == 0 && gFlags[kFlagPrinting] == 0
        && gFlags[kFlagPreview] == 0 && gFlags[kFlagSeqRunning] == 0 && gFlags[kFlagAutoSaving] == 0)
    {
        const int64_t now = juce::Time::currentTimeMillis() / 1000;
        if (now - gMainScore->m_lastAutoSaveTime > (int64_t) gPrefs.m_autoSaveMinutes * 60)
        {
            gFlags[kFlagAutoSaving] = 1;
            gDocManager.AutoSave (gMainScore);
            gFlags[kFlagAutoSaving] = 0;
        }
    }
}
