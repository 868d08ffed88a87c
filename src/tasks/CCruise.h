#pragma once
#include "tasks/CScoreTask.h"

// A task that walks the selection and changes it. The walk itself comes with the task
// framework; subclasses do their work in Execute.
class CCruise : public CScoreTask
{
public:
    virtual void Execute() {}
};
