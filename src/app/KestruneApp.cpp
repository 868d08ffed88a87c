#include "app/KestruneApp.h"

KestruneApp::KestruneApp() = default;
KestruneApp::~KestruneApp() = default;

void KestruneApp::initialise (const juce::String&)
{
    m_window = std::make_unique<juce::DocumentWindow> (getApplicationName(), juce::Colours::white,
                                                       juce::DocumentWindow::allButtons);
    m_window->setUsingNativeTitleBar (true);
    m_window->centreWithSize (1200, 800);
    m_window->setVisible (true);
}

void KestruneApp::shutdown() { m_window.reset(); }
void KestruneApp::anotherInstanceStarted (const juce::String&) {}
void KestruneApp::systemRequestedQuit() { quit(); }
void KestruneApp::timerCallback() { stopTimer(); }
