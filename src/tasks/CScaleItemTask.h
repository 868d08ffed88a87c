#pragma once
#include "tasks/CCruise.h"

// "Scale Items" (8547) and "Scale Item" (13319, the scale tool's staves): the size percentage
// of the selected items or staves, asked in CPctDlg. 100 % is stored as 0 (unscaled).
class CScaleItemTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    // The percentage last chosen (25-250).
    static int s_percent;

private:
    int m_pct = 0; // the value written
};
