#pragma once
#include "tasks/CScoreTask.h"

// A task that walks the selection and changes it. The walk itself comes with the task
// framework; subclasses do their work in Execute.
class CCruise : public CScoreTask
{
public:
    // Begins the task on a score under its undo name with the command value and parameter
    // the dispatcher gives it.
    virtual void BeginCruise (CScore* score, const juce::String& name, int cmd, int param)
    {
        m_cmd = cmd;
        m_param = param;
        Begin (score, name);
    }
    virtual void Execute() {}
    // Walks the selected tracks again (a repeated nudge).
    virtual void CruiseTracks() {}
    // Off: the selection stays after the task.
    void SetAutoDeselect (bool b) { m_bAutoDeselect = b; }
    bool GetAutoDeselect() const { return m_bAutoDeselect; }
    int GetCommand() const { return m_cmd; }
    void SetCommand (int cmd) { m_cmd = cmd; }
    int GetParam() const { return m_param; }

protected:
    int m_cmd = 0;
    int m_param = 0;
    bool m_bAutoDeselect = true;
};
