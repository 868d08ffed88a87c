/*
 * Hosts the list view in a window and publishes itself as gListWnd; closing only hides it, so the
 * pointer stays set until destruction.
 */
#include "views/CListWnd.h"

CListWnd* gListWnd = nullptr;

CListWnd::CListWnd()
    : juce::DocumentWindow ("List Window", juce::Colours::grey, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (false);
    setBounds (800, 100, 800, 400);
    setResizable (true, true);
    setWantsKeyboardFocus (false);
    m_mainView.setSize (800, 400 - getTitleBarHeight());
    setContentNonOwned (&m_mainView, false);
    gListWnd = this;
}

CListWnd::~CListWnd()
{
    // The content is a member, so it is detached before it is destroyed.
    clearContentComponent();
    if (gListWnd == this)
        gListWnd = nullptr;
}

void CListWnd::closeButtonPressed() { setVisible (false); }
