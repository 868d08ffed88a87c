#pragma once
#include <juce_core/juce_core.h>

class CCruise;
class CScore;

// Runs edit tasks on a score and steps through its undo list. The score keeps the list as
// plain entries; running, undoing and naming a step work the tasks themselves, which are the
// program's. Message thread only.
class CTaskRunner
{
public:
    // Runs the task and puts it on the score's undo list, unless it asked nothing, changed
    // nothing or failed; the runner owns the task from here in every case. A task that works
    // the score out again by its rules (m_bCompareDocument) is dropped when the document it
    // leaves equals the one before. A failure puts back what the task saved and says so
    // (but for a cancel); the list stays as it was.
    static void DoTask (CScore& score, CCruise* task);
    // Takes back the step before the undo position, or puts back the one after it; nothing at
    // either end of the list.
    static void Undo (CScore& score);
    static void Redo (CScore& score);
    // "Undo"/"Redo", followed by the step's name when there is one to undo or redo.
    static juce::String GetUndoText (const CScore& score);
    static juce::String GetRedoText (const CScore& score);
};
