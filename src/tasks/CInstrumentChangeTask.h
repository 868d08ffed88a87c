#pragma once
#include "tasks/CCruise.h"

// "Instrument Change" (command 8965): asks in CInstrumentChangeDlg. The choice changes
// nothing in the score, so no undo step is left. Message thread only.
class CInstrumentChangeTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override { SetUndoable (false); }
};
