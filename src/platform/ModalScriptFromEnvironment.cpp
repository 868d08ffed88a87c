#include "platform/ModalScriptFromEnvironment.h"
#include "platform/CModalSeam.h"
#include "controls/CDialog.h"

namespace
{
// The scripted answer of `request` from the answers file, when it has a line for its title.
// "real" shows a dialog, a message box or a menu and runs it as the seam's own road does: the events the test
// sends its window answer it.
bool FindAnswer (const juce::File& answers, const TModalRequest& request, TModalAnswer& answer)
{
    juce::StringArray lines;
    lines.addLines (answers.loadFileAsString());
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        if (fields.size() < 2 || fields[0] != request.title)
            continue;
        answer.result = fields[1].getIntValue();
        if (fields[1] == "real")
        {
            answer.result = 0;
           #if JUCE_MODAL_LOOPS_PERMITTED
            if (auto* dialog = dynamic_cast<CDialog*> (request.component); dialog != nullptr && request.kind == TModalRequest::kDialog)
                answer.result = dialog->m_frame.runModalLoop();
            // a menu opens where the program puts it: shown under the pointer instead, the
            // release of the click that opened it, handled late on a busy machine, would choose
            // the item there
            else if (request.kind == TModalRequest::kPopupMenu && request.menu != nullptr)
                answer.result = juce::PopupMenu (*request.menu)
                                    .showMenu (request.menuOptions != nullptr ? *request.menuOptions
                                                                              : juce::PopupMenu::Options().withMousePosition());
           #endif
            // the framework's own chooser window where the desktop offers none
            if (request.kind == TModalRequest::kFileChooser)
                answer = CModalSeam::ShowFileChooser (request);
            // a message box shown, its buttons clicked or its keys pressed
            else if (request.kind == TModalRequest::kMessageBox)
                answer = CModalSeam::RunReal();
        }
        if (fields.size() > 2 && juce::File::isAbsolutePath (fields[2]))
            answer.file = juce::File (fields[2]);
        return true;
    }
    return false;
}
} // namespace

void InstallModalScriptFromEnvironment()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_MODAL_LOG", {});
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    const juce::File log (path);
    const auto answersPath = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_MODAL_ANSWERS", {});
    const juce::File answers = juce::File::isAbsolutePath (answersPath) ? juce::File (answersPath) : juce::File();
    CModalSeam::SetScript ([log, answers] (const TModalRequest& request)
    {
        log.appendText (juce::String ((int) request.kind) + "\t" + request.title + "\n", false, false, "\n");
        TModalAnswer answer;
        if (answers == juce::File() || ! FindAnswer (answers, request, answer))
            answer.result = request.kind == TModalRequest::kMessageBox ? request.Button (1) : 0;
        return answer;
    });
}
