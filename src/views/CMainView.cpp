#include "views/CMainView.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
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
