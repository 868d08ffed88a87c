#include "views/CListWnd.h"

CListWnd* gListWnd = nullptr;

CListWnd::CListWnd()
    : juce::DocumentWindow (TRANS ("Item List"), juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (false);
    setSize (300, 400);
    gListWnd = this;
}

CListWnd::~CListWnd()
{
    if (gListWnd == this)
        gListWnd = nullptr;
}

void CListWnd::closeButtonPressed() { setVisible (false); }
