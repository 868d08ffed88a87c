// GS chorus parameter set (macro 2 by default). Held for system exclusive; the chorus block
// runs with its own fixed settings.
#pragma once
#include "synth/MMidEftGs.h"

class MMidEftGsCho : public MMidEftGs
{
public:
    MMidEftGsCho();
    virtual void SetPreLpf (uint8_t v) { SetValue (0, v); }
    virtual void SetFeedback (uint8_t v) { SetValue (1, v); }
    virtual void SetDelay (uint8_t v) { SetValue (2, v); }
    virtual void SetRate (uint8_t v) { SetValue (3, v); }
    virtual void SetDepth (uint8_t v) { SetValue (4, v); }
    virtual void SetSendToReverb (uint8_t v) { SetValue (5, v); }
    virtual void SetSendToDelay (uint8_t v) { SetValue (6, v); }
};
