#include "platform/ModalScriptFromEnvironment.h"
#include "platform/CModalSeam.h"

void InstallModalScriptFromEnvironment()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_MODAL_LOG", {});
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    const juce::File log (path);
    CModalSeam::SetScript ([log] (const TModalRequest& request)
    {
        log.appendText (juce::String ((int) request.kind) + "\t" + request.title + "\n", false, false, "\n");
        TModalAnswer answer;
        answer.result = request.kind == TModalRequest::kMessageBox ? 1 : 0;
        return answer;
    });
}
