#pragma once
#include "tasks/CCruise.h"

// "Beam" with a group size: the selected beams (tremolos excepted) get m_param notes per
// secondary sub-group and are rebuilt. Beam-group commands 13075-13082, and the note-value
// and tuplet keys when only beams are selected. Message thread only.
class CGroupBeamTask : public CCruise
{
public:
    void DoItem() override;
};
