#pragma once
#include <juce_gui_extra/juce_gui_extra.h>

class KestruneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    KestruneApp();
    ~KestruneApp() override;
    const juce::String getApplicationName() override { return "Kestrune 5"; }
    const juce::String getApplicationVersion() override { return "5.5.2"; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void timerCallback() override;

private:
    std::unique_ptr<juce::DocumentWindow> m_window;
};
