/*
 * Leaves out commands whose id falls in one of three ranges, both ends included; all other
 * commands stay in the list.
 */
#include "dialogs/CKeyMapEditor.h"
#include "app/CommandIds.h"

bool CKeyMapEditor::shouldCommandBeIncluded (juce::CommandID id)
{
    const bool appendScore = id >= kCmdAppendScoreFirst && id <= kCmdAppendScoreLast;
    const bool recentScore = id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast;
    const bool playbackChannel = id >= kCmdDefaultChannel && id <= kCmdChannelLast;
    return ! (appendScore || recentScore || playbackChannel);
}
