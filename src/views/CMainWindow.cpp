#include "views/CMainWindow.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "views/CMainView.h"

CMainWindow* gMainWindow = nullptr;
juce::DocumentWindow* gVideoWindow = nullptr;
juce::DocumentWindow* gKeyboardWindow = nullptr;

CMainWindow::CMainWindow()
    : juce::DocumentWindow (gAppName.isEmpty() ? juce::String ("Kestrune 5") : gAppName,
                            juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
{
    // The framework draws its own title bar, so the title shows without a window manager too.
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setContentOwned (new CMainView(), false);
    const auto& r = gPrefs.m_mainWindowBounds;
    if (r.getWidth() > 0 && r.getHeight() > 0)
        setBounds (r);
    else
        centreWithSize (1024, 768);
    setVisible (true);
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::ApplyThemeColours()
{
    if (! gPrefs.m_theme[5].isTransparent())
        setBackgroundColour (gPrefs.m_theme[5]);
}

void CMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void CreateVideoAndKeyboardWindows() {}

void DeleteVideoAndKeyboardWindows()
{
    for (auto** w : { &gVideoWindow, &gKeyboardWindow })
    {
        if (*w != nullptr)
        {
            (*w)->setVisible (false);
            delete *w;
            *w = nullptr;
        }
    }
}
