#pragma once
#include <juce_core/juce_core.h>

class CCruise;

// Makes the edit task of a command by its class name ("CAddTieTask").
namespace CTaskFactory
{
// A new task the caller owns; null for a name no command table uses.
CCruise* Create (const char* className);
// True when Create knows the class (the tests check every name the tables hold).
bool IsBuilt (const char* className);
} // namespace CTaskFactory
