#include "dialogs/CKeyMapEditor.h"

bool CKeyMapEditor::shouldCommandBeIncluded (juce::CommandID id)
{
    const bool appendScore = id >= 8199 && id <= 8201;
    const bool recentScore = id >= 8256 && id <= 8265;
    const bool playbackChannel = id >= 9696 && id <= 9712;
    return ! (appendScore || recentScore || playbackChannel);
}
