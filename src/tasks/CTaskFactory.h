#pragma once
#include <juce_core/juce_core.h>

class CCruise;

// Makes the edit task of a command by its class name ("CAddTieTask"). A class that is not
// built yet gives a CRecordingTask of that name.
namespace CTaskFactory
{
// A new task the caller owns; never null.
CCruise* Create (const char* className);
// True when the class is built (the task is not a recording one).
bool IsBuilt (const char* className);
} // namespace CTaskFactory
