#pragma once
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// Every modal run of the program (message box, dialog, popup menu, file chooser) passes
// through this one seam, so that tests can answer instead of a person.
struct TModalRequest
{
    enum Kind { kMessageBox, kDialog, kPopupMenu, kFileChooser };
    Kind kind = kMessageBox;
    juce::String title;                    // window or chooser title
    juce::String message;                  // message box text
    juce::Component* component = nullptr;  // the dialog being run, when there is one
    const juce::PopupMenu* menu = nullptr; // the menu being shown
    const juce::PopupMenu::Options* menuOptions = nullptr; // where and how the program shows it
    bool saving = false;                   // file chooser: save rather than open
    juce::File start;                      // file chooser: start folder or file
    juce::String patterns;                 // file chooser: wildcard patterns
    bool warnAboutOverwriting = true;      // file chooser: the chooser asks before replacing a file
    // The results the real run can give; a script's answer must be one of them (empty: any).
    std::vector<int> results;

    // A message box's answer for button n (1 = the first), as the real box gives it.
    int Button (int n) const { return n >= 1 && n <= (int) results.size() ? results[(size_t) n - 1] : 0; }
};

struct TModalAnswer
{
    int result = 0;   // button, menu item id or dialog result; 0 = cancelled
    juce::File file;  // file chooser result (empty when cancelled)
};

class CModalSeam
{
public:
    using Script = std::function<TModalAnswer (const TModalRequest&)>;

    // Runs `real` on the message thread, or asks the installed script instead when there is one.
    static TModalAnswer Run (const TModalRequest& request, const std::function<TModalAnswer()>& real);
    // Inside a script: runs the real road of the request being answered (nothing outside one).
    static TModalAnswer RunReal();

    // Installs a script that answers every modal run; an empty function restores real runs.
    static void SetScript (Script script);
    // Installs a script and answers the one it replaces.
    static Script ExchangeScript (Script script);
    static bool IsScripted();

    // Requests seen since the script was installed, oldest first (tests read them).
    static const std::vector<TModalRequest>& GetLog();

    // What a JUCE message box with this many buttons answers, first button first: one button
    // 0; two 1 and 0; three 1, 2 and 0. The last button also answers a dismissal (Escape).
    static std::vector<int> MessageBoxResults (int buttons);

    // Convenience runs through the seam.
    static int MessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                           const juce::String& message, const juce::String& button1 = {},
                           const juce::String& button2 = {}, const juce::String& button3 = {});
    static int PopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options = {});
    static juce::File ChooseFile (const juce::String& title, const juce::File& start,
                                  const juce::String& patterns, bool saving, bool warnAboutOverwriting = true);
    // The chooser itself, as ChooseFile shows it when nothing answers for a person; result 1
    // and the file when one was chosen. Message thread only.
    static TModalAnswer ShowFileChooser (const TModalRequest& request);
};

// Installs a script for the lifetime of the object (tests), then puts back the one it replaced:
// a test's own script inside a fixture's must not leave later runs unanswered (a real modal
// loop in a test waits for ever). Scopes may end out of order (a fixture's script replaced by
// a new one): the later scope then inherits what the ended one would have put back.
class CScopedModalScript
{
public:
    explicit CScopedModalScript (CModalSeam::Script script)
        : m_previous (CModalSeam::ExchangeScript (std::move (script))), m_outer (Innermost())
    {
        Innermost() = this;
    }
    ~CScopedModalScript()
    {
        if (Innermost() == this)
        {
            Innermost() = m_outer;
            CModalSeam::SetScript (std::move (m_previous));
            return;
        }
        for (CScopedModalScript* s = Innermost(); s != nullptr; s = s->m_outer)
            if (s->m_outer == this)
            {
                s->m_outer = m_outer;
                s->m_previous = std::move (m_previous);
                break;
            }
    }
    CScopedModalScript (const CScopedModalScript&) = delete;
    CScopedModalScript& operator= (const CScopedModalScript&) = delete;

private:
    static CScopedModalScript*& Innermost()
    {
        static CScopedModalScript* innermost = nullptr;
        return innermost;
    }
    CModalSeam::Script m_previous;
    CScopedModalScript* m_outer;
};
