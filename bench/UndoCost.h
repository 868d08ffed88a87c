// What the undo benchmarks measure of memory: the resident size and the bytes a score's undo
// steps hold.
#pragma once
#include <cstddef>
#include <juce_core/juce_core.h>
#include "score/CScore.h"
#include "tasks/CScoreTask.h"

// The process's resident size in megabytes (VmRSS of /proc/self/status).
inline double RssMb()
{
    const juce::StringArray lines = juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmRSS"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
    return 0.0;
}

// Bytes the saved copies of the score's undo steps hold, from step `first` on.
inline size_t UndoBytesFrom (const CScore& s, int first)
{
    size_t bytes = 0;
    for (int i = first; i < s.GetUndoCount(); ++i)
        if (const CScoreTask* t = s.GetUndoEntry (i))
            bytes += t->GetSavedBytes();
    return bytes;
}
