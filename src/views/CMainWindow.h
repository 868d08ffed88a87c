#pragma once
#include <cstdint>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "views/CMainLookAndFeel.h"

class ContentComp;

// The program's one document window: it owns the command manager with its key mappings and
// its own look-and-feel, holds ContentComp (menu bar and main view), restores its size or
// full-screen state, sends the Space bar to the transport and follows whether the program
// is in the foreground. Message thread only.
class CMainWindow : public juce::DocumentWindow,
                    public juce::DragAndDropContainer,
                    private juce::Timer
{
public:
    static constexpr int kMinWidth = 1280;
    static constexpr int kMinHeight = 720;

    CMainWindow();
    ~CMainWindow() override;

    void paint (juce::Graphics& g) override;
    // Window keys: swallowed while a mouse button is held; a plain Space toggles playback at
    // most once per 100 ms; everything else goes to the main view, then to the key mappings.
    bool keyPressed (const juce::KeyPress& key) override;
    void broughtToFront() override;
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    // Quits through the application unless gCanCloseWindow is false.
    void closeButtonPressed() override;

    // Puts theme colours into the window's own look-and-feel; called by ApplyTheme.
    void ApplyThemeColours();
    ContentComp* GetContent() const { return m_content; }

private:
    void timerCallback() override;
    void SetMenuColours();

    std::unique_ptr<juce::ApplicationCommandManager> m_commandManager;
    std::unique_ptr<CMainLookAndFeel> m_lookAndFeel;
    ContentComp* m_content = nullptr; // owned by the window as its content
    bool m_ownsLookAndFeel = false;   // gLookAndFeel was made here (not by a test or earlier window)
};

extern CMainWindow* gMainWindow; // created by the application's start-up, null before and after
extern bool gCanCloseWindow;      // false while the page view's context popover runs
extern bool gAppWasForeground;    // the foreground state seen by the last timer tick
extern int64_t gLastSpacePlayTime; // ms of the last Space that toggled playback

// The floating video and keyboard windows (gVideoWindow, gKeyboardWindow). Both are made
// hidden at start-up after the main window and destroyed, video first, before it goes.
void CreateFloatingWindows();
void DestroyFloatingWindows();
// On deactivation hides the visible floating windows and remembers them; on reactivation
// shows the remembered ones again.
void HideFloatingWindows (bool inactive);
bool IsVideoWindowVisible();
// Shows the video window with the picture at the movie's position drawn again.
void ShowVideoWindow();
void HideVideoWindow();
