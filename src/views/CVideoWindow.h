#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The floating window that shows the video view. Always on top, never keeps the keyboard focus:
// keys typed in it act on the main window. Closing only hides it.
class CVideoWindow : public juce::DocumentWindow
{
public:
    // A title bar with a white-to-silver gradient and the name in black.
    class CVWLookAndFeel : public juce::LookAndFeel_V2
    {
    public:
        void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                         int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    };

    CVideoWindow();
    ~CVideoWindow() override;

    void resized() override;
    void moved() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    // Gives a key typed in a floating window to the main window, as if typed there.
    static bool PassKeyToMainWindow (const juce::KeyPress& key);
    // After a floating window moved or changed size the main window comes to the front.
    static void FrontMainWindow();

private:
    CVWLookAndFeel m_lookAndFeel;
};

extern CVideoWindow* gVideoWindow; // null before start-up made it and after quitting
