#pragma once
#include "tasks/CCruise.h"

// "Transpose" (9472, asks for the interval), "Up an Octave" (9473) and "Down an Octave" (9474):
// the selected notes, raw notes, chord symbols and guitar frames move by the interval of
// gTransposeSettings, diatonically or chromatically. Percussion and tablature tracks are left
// alone. The selection stays.
class CTransposeTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    // The signed amount the settings give: scale steps, or the chromatic interval's number.
    static int GetAmount();

    bool m_bAny = false; // an item was visited
};
