#pragma once
#include "tasks/CCruise.h"

// "Hide Stem" (9618), "Show Stem" (9619) and "Set Stem Height" (9620, asks in CStemDlg) on
// the selected notes.
class CStemTask : public CCruise
{
public:
    bool DoDialog() override;
    void DoItem() override;
    void EndVoice() override;

    // The height last chosen, in quarter staff spaces (14 the default).
    static int s_stemHeight;
};
