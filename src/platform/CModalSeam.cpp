/*
 * Sends message boxes, popup menus and file choosers through Run, which either shows the real
 * dialog or lets an installed script answer instead. The three entry points describe themselves in
 * a TModalRequest and pass the real dialog along as a callable. While a script is set, requests
 * are logged and the script's answer is returned; the script can still show the real dialog
 * through RunReal. Script, log and current road are statics shared by all callers, without
 * locking.
 */
#include "platform/CModalSeam.h"
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
CModalSeam::Script& CurrentScript()
{
    static CModalSeam::Script script;
    return script;
}

std::vector<TModalRequest>& Log()
{
    static std::vector<TModalRequest> log;
    return log;
}

// The real road of the request a script is answering.
const std::function<TModalAnswer()>*& RealRoad()
{
    // Points at the callable owned by the caller of Run, so it is good only while that call is on
    // the stack.
    static const std::function<TModalAnswer()>* road = nullptr;
    return road;
}
} // namespace

TModalAnswer CModalSeam::RunReal()
{
    const auto* road = RealRoad();
    // Outside a scripted request there is no road, and a default answer comes back.
    return road != nullptr && *road ? (*road)() : TModalAnswer {};
}

TModalAnswer CModalSeam::Run (const TModalRequest& request, const std::function<TModalAnswer()>& real)
{
    if (auto& script = CurrentScript())
    {
        // Logged before the script runs, so the script finds its own request last in the log, and
        // a nested request lands after it.
        Log().push_back (request);
        // A script may itself cause another request. The outer road is kept here and put back
        // below, so RunReal then serves the outer request again.
        const auto* outer = std::exchange (RealRoad(), &real);
        TModalAnswer answer = script (request);
        RealRoad() = outer;
        // a script answering what no person could makes a test pass on a road that never runs
        if (! request.results.empty()
            && std::find (request.results.begin(), request.results.end(), answer.result) == request.results.end())
            throw std::logic_error (("scripted answer " + juce::String (answer.result) + " to \"" + request.title
                                     + "\" is none the real run gives").toStdString());
        return answer;
    }
    return real ? real() : TModalAnswer {};
}

void CModalSeam::SetScript (Script script)
{
    // Setting a script, even an empty one, empties the log, so read GetLog before changing
    // scripts.
    Log().clear();
    CurrentScript() = std::move (script);
}

CModalSeam::Script CModalSeam::ExchangeScript (Script script)
{
    // The old script is moved out before SetScript overwrites it; its log entries are not kept.
    Script previous = std::move (CurrentScript());
    SetScript (std::move (script));
    return previous;
}

bool CModalSeam::IsScripted() { return static_cast<bool> (CurrentScript()); }

const std::vector<TModalRequest>& CModalSeam::GetLog() { return Log(); }

std::vector<int> CModalSeam::MessageBoxResults (int buttons)
{
    if (buttons <= 1)
        return { 0 };
    if (buttons == 2)
        return { 1, 0 };
    // The last button gives 0 and those before it count from 1. With two buttons a scripted 2 is
    // therefore refused by Run, with three it is accepted.
    return { 1, 2, 0 };
}

int CModalSeam::MessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& message, const juce::String& button1,
                            const juce::String& button2, const juce::String& button3)
{
    TModalRequest request;
    request.kind = TModalRequest::kMessageBox;
    request.title = title;
    request.message = message;
    // An empty first button still counts as one, because the real box then shows OK. "Yes" and
    // "No" with an empty third give 2, hence the results 1 and 0.
    request.results = MessageBoxResults (button1.isEmpty() ? 1 : button2.isEmpty() ? 1 : button3.isEmpty() ? 2 : 3);
    return Run (request, [&]
    {
        TModalAnswer answer;
        auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (title).withMessage (message);
        if (button1.isNotEmpty()) options = options.withButton (button1);
        if (button2.isNotEmpty()) options = options.withButton (button2);
        if (button3.isNotEmpty()) options = options.withButton (button3);
        if (button1.isEmpty())
            options = options.withButton (TRANS ("OK"));
       #if JUCE_MODAL_LOOPS_PERMITTED
        // as MessageBoxResults says: the look and feel binds Escape to the last button
        answer.result = juce::AlertWindow::show (options);
       #endif
        return answer;
    }).result;
}

int CModalSeam::PopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    TModalRequest request;
    request.kind = TModalRequest::kPopupMenu;
    // Addresses, not copies: a script may follow them only until this call returns, and not later
    // from the log.
    request.menu = &menu;
    request.menuOptions = &options;
    return Run (request, [&]
    {
        TModalAnswer answer;
       #if JUCE_MODAL_LOOPS_PERMITTED
        // showMenu is not a const member, so a copy of the menu is shown.
        answer.result = juce::PopupMenu (menu).showMenu (options);
       #endif
        return answer;
    }).result;
}

juce::File CModalSeam::ChooseFile (const juce::String& title, const juce::File& start,
                                   const juce::String& patterns, bool saving, bool warnAboutOverwriting)
{
    TModalRequest request;
    request.kind = TModalRequest::kFileChooser;
    request.title = title;
    request.saving = saving;
    request.start = start;
    request.patterns = patterns;
    request.warnAboutOverwriting = warnAboutOverwriting;
    return Run (request, [&] { return ShowFileChooser (request); }).file;
}

TModalAnswer CModalSeam::ShowFileChooser (const TModalRequest& request)
{
    TModalAnswer answer;
   #if JUCE_MODAL_LOOPS_PERMITTED
    // the framework's own chooser (Linux has no native one), built here so that a full path
    // typed into the name box opens or saves that file on Return; the framework only goes to
    // its folder
    const int flags = request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                           | (request.warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0)
                                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // Declared before the browser, which keeps a pointer to it, and so destroyed after it.
    juce::WildcardFileFilter filter (request.patterns, {}, {});
    juce::FileBrowserComponent browser (flags, request.start, &filter, nullptr);
    juce::FileChooserDialogBox box (request.title, {}, browser, request.warnAboutOverwriting,
                                    browser.findColour (juce::AlertWindow::backgroundColourId), nullptr);
    juce::TextEditor* name = nullptr;
    // The first text editor among the browser's direct children is taken as the name box; without
    // one, Return keeps the framework's behaviour.
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && name == nullptr)
            name = editor;
    if (name != nullptr)
    {
        auto goToFolder = name->onReturnKey;
        name->onReturnKey = [name, goToFolder, &browser, saving = request.saving]
        {
            // Read before the framework's handler runs, since that may change folder and rewrite
            // the box.
            const juce::String typed = name->getText().trim();
            if (goToFolder)
                goToFolder();
            if (! juce::File::isAbsolutePath (typed) || browser.getNumSelectedFiles() != 1)
                return;
            // Saving needs only an existing parent folder, opening needs the file itself, and a
            // folder is accepted by neither.
            const juce::File f = browser.getSelectedFile (0);
            if (f.isDirectory() || (saving ? ! f.getParentDirectory().isDirectory() : ! f.existsAsFile()))
                return;
            // as a double click on the file: the box's own OK, with its overwrite question
            browser.fileDoubleClicked (f);
        };
    }
    if (box.show())
    {
        answer.file = browser.getSelectedFile (0);
        // A cancelled box leaves result and file at their defaults, so ChooseFile returns an empty
        // File.
        answer.result = answer.file != juce::File() ? 1 : 0;
    }
   #endif
    return answer;
}
