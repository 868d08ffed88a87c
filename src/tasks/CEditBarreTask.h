#pragma once
#include "tasks/CAddBendTask.h"

class CBarre;

// "Edit Barre" (13057). Parameter -1 edits the cursor's barre in place; any other parameter
// p adds barres of kind p over the selected notes, as "Add Slur" adds slurs, with the last
// settings of the barre dialog. Message thread.
class CEditBarreTask : public CAddBendTask
{
public:
    bool DoDialog() override;
    void Execute() override;
    void InitItem() override;
    void Finish() override;

    CBarre* m_pBarre = nullptr;
};
