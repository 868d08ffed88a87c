#pragma once
#include "score/TInstrumentNameItem.h"
#include "tasks/CScoreTask.h"

// "Erase" of the title page's instrument names: the page view runs it when the eraser hits
// them and pushes it itself. Undo and redo exchange the record with the kept copy.
class CEraseInstrumentNameTask : public CScoreTask
{
public:
    void Erase();
    void UndoRedo() override;

    TInstrumentNameItem m_item {};
};
