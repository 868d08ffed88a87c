// GS reverb parameter set (macro 4 by default). Held for system exclusive; the reverb block
// runs with its own fixed settings.
#pragma once
#include "synth/MMidEftGs.h"

class MMidEftGsRev : public MMidEftGs
{
public:
    MMidEftGsRev();
    virtual void SetCharacter (uint8_t v) { SetValue (0, v); }
    virtual void SetPreLpf (uint8_t v) { SetValue (1, v); }
    virtual void SetTime (uint8_t v) { SetValue (2, v); }
    virtual void SetDelayFeedback (uint8_t v) { SetValue (3, v); }
};
