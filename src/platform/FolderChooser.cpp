/*
 * Asks for a folder by handing the modal seam a description of the question and a lambda that
 * shows the framework's chooser.
 */
#include "platform/FolderChooser.h"
#include "platform/CModalSeam.h"

juce::File ChooseFolder (const juce::String& title, const juce::File& start)
{
    TModalRequest request;
    request.kind = TModalRequest::kFileChooser;
    request.title = title;
    request.start = start;
    return CModalSeam::Run (request, [&]
    {
        // The file stays empty on cancel or without modal loops.
        TModalAnswer answer;
       #if JUCE_MODAL_LOOPS_PERMITTED
        juce::FileChooser chooser (title, start, {}, true);
        if (chooser.browseForDirectory())
            answer.file = chooser.getResult();
       #endif
        return answer;
    }).file;
}
