#include "views/CListWnd.h"

CListWnd::CListWnd()
    : juce::DocumentWindow (TRANS ("Item List"), juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (false);
    setSize (300, 400);
}

CListWnd::~CListWnd() = default;

void CListWnd::closeButtonPressed() { setVisible (false); }
