#pragma once
#include "tasks/CCruise.h"

// The task of a command whose task class is not built yet: it keeps the class name, the
// undo name, the command value and the parameter, changes nothing, and goes on the undo
// list under its name like the real task would.
class CRecordingTask : public CCruise
{
public:
    explicit CRecordingTask (const char* className) : m_className (className) {}
    const juce::String& GetClassName() const { return m_className; }
    void Execute() override {}

private:
    juce::String m_className;
};
