#pragma once
#include "items/CHarpPed.h"
#include "tasks/CCruise.h"

// "Edit Harp Pedal" (command 13066, from a marking's edit): CHarpDlg edits the marking live;
// Done keeps it as one undo step, Cancel puts every byte back. Message thread.
class CHarpTask : public CCruise
{
public:
    bool DoDialog() override;
    // The dialog has already changed the marking.
    void Execute() override {}

    CHarpPed m_backup;
};
