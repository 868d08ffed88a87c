#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The program's main document window, titled with the application name.
// Stand-in for now: a real window with the main view (CMainView) as its content, placed at
// the stored bounds; closing it asks the application to quit. Menus, the command manager
// and key mappings, the look-and-feels and the side panels are still to come.
class CMainWindow : public juce::DocumentWindow
{
public:
    CMainWindow();
    ~CMainWindow() override;

    // Puts theme colours into the window's own look-and-feel; called by ApplyTheme.
    void ApplyThemeColours();

    void closeButtonPressed() override;
};

extern CMainWindow* gMainWindow; // created by the application's start-up, null before and after

// The video window and the on-screen keyboard window. Stand-ins for now: neither window
// exists yet, so both globals stay null; the calls keep their places in start-up and quit.
extern juce::DocumentWindow* gVideoWindow;
extern juce::DocumentWindow* gKeyboardWindow;
void CreateVideoAndKeyboardWindows();
void DeleteVideoAndKeyboardWindows(); // hides and deletes both, clears the globals
