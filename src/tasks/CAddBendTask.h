#pragma once
#include "tasks/CAddSlurTask.h"
#include "app/CommandIds.h"

// "Add Bend" (13613): a guitar bend or slide from the first to the last selected note of each
// voice; the parameter picks the kind (23 a slide, 24 and more kind parameter - 2, else 0).
class CAddBendTask : public CAddSlurTask
{
public:
    static constexpr int kAddBend = kCmdAddMarkOrBend;

    void InitItem() override;
    // Mid points spread over the span; single-note kinds end on their note.
    void Finish() override;
    // The kind a parameter chooses.
    static int KindOf (int param);
};
