#pragma once
#include "tasks/CCruise.h"

// "Quantize Notes" (9477): the played starts and lengths of the selected heads pulled toward
// a grid by gQuantizeSettings; the notated rhythm stays.
class CQuantizeTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    // The grid rule for a start (bLength false) or a played length.
    int QuantizeClock (int value, bool bLength) const;
    // The grid of the settings in clocks.
    static int GridOf (int resolution, bool triplet);

    int m_gridClocks = 120;
};
