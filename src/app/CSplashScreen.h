#pragma once
#include <juce_gui_extra/juce_gui_extra.h>

// The start-up splash screen, also used as the About box: the splash image with one status
// line. It deletes itself after its delay (and clears gSplashScreen then).
class CSplashScreen : public juce::SplashScreen
{
public:
    explicit CSplashScreen (const juce::Image& image);
    ~CSplashScreen() override;

    void SetStatus (const juce::String& text) { m_status = text; }
    const juce::String& GetStatus() const { return m_status; }

protected:
    void paint (juce::Graphics& g) override;

private:
    juce::String m_status;
};

extern CSplashScreen* gSplashScreen; // the splash in use (start-up or About box), or null

// Runs the message loop for ms milliseconds so a new or changed splash gets painted
// (does nothing in a build without modal loops).
void RunMessageLoop (int ms);
// The embedded image "KS5Splash_png"; a plain drawn image when the program has none.
juce::Image GetSplashImage();
// Shows `text` on the splash (when there is one) and runs the message loop for 20 ms so it shows.
void SetSplashStatus (const juce::String& text);
// The Help menu's About box: the splash with the version text, gone after 60 s or a click.
void ShowAboutBox();
