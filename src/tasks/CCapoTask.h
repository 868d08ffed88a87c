#pragma once
#include <cstdint>
#include "tasks/CCruise.h"

// "Set Guitar Frame Capo" (9667): the score's capo fret and suffix choice, given to the
// selected guitar frames. The score's two values belong to the undo step: undo and redo
// exchange them with the task's copy. Message thread.
class CCapoTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void DoItem() override;
    void UndoRedo() override;

    int m_capoPos = 0;
    int m_capoTextPos = 0;
    // the score's values on the other side of the undo step
    uint8_t m_otherCapoPos = 0, m_otherCapoTextPos = 0;
};
