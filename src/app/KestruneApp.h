#pragma once
#include <juce_gui_extra/juce_gui_extra.h>
#include "platform/CInstanceLock.h"
#include "views/CListWnd.h"

// The application object: the framework creates it, then drives start-up (initialise), the
// one-shot start timer, open requests from the system and quit, all on the message thread.
class KestruneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    KestruneApp();
    ~KestruneApp() override;

    const juce::String getApplicationName() override { return "Kestrune 5"; }
    const juce::String getApplicationVersion() override { return "5.5.2"; }
    // One copy per user: initialise takes the lock in the user's own folder (the framework's
    // lock would be one for the whole machine).
    bool moreThanOneInstanceAllowed() override { return true; }
    // Builds the program: preferences, splash, fonts, preferences again, libraries, audio
    // engine, main window, the files named on the command line (at most four scores), then
    // the 100 ms start timer. Quits at once when the music font is not installed.
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    // An open request: the file opens when it exists and fewer than four scores are open.
    void anotherInstanceStarted (const juce::String& commandLine) override;
    // Closes the scores (the user may cancel), stores the window state, writes the preferences.
    void systemRequestedQuit() override;
    // The start timer: opens the New Score dialog when nothing was opened and the option is set.
    void timerCallback() override;

protected:
    // What the program can see of the machine and the framework; tests stand in for them.
    virtual void LoadInstalledFontNames (juce::StringArray& names);
    virtual void QuitFramework();

    CListWnd m_listWnd;
    CInstanceLock m_instanceLock;
};
