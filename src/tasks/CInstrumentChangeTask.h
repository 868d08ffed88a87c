#pragma once
#include "tasks/CCruise.h"

// "Instrument Change" (command 8965): asks in CInstrumentChangeDlg and, on Done, puts the step
// on the undo list without changing the score; the whole view repaints on undo and redo.
// Message thread only.
class CInstrumentChangeTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override {}
};
