#pragma once
#include <juce_core/juce_core.h>

class CCruise;
class CDragTask;
class CScoreTask;

// Makes the edit task of a command by its class name ("CAddTieTask"), and the drags and plain
// edits the model asks the document layer for by name.
namespace CTaskFactory
{
// A new task the caller owns; null for a name no command table uses.
CCruise* Create (const char* className);
// A new drag task ("CDragNoteTask") or plain edit ("CDeletePartTask"); null for an unknown name.
CDragTask* CreateDrag (const char* className);
CScoreTask* CreateEdit (const char* className);
// True when Create knows the class (the tests check every name the tables hold).
bool IsBuilt (const char* className);
} // namespace CTaskFactory
