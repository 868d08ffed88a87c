#pragma once
#include "tasks/CCruise.h"

#include <functional>

// "Humanize" (9476): small random changes to the selected heads' played starts, lengths and
// key-on velocities and to the walked measures' tempo marks; no note then sounds into the
// next one of its stream.
class CHumanizeTask : public CCruise
{
public:
    bool DoDialog() override;
    void CruiseTrkBar() override;
    void DoItem() override;
    void EndVoice() override;

    // A uniform draw in [-n, n) from a fresh clock-seeded generator; s_source, when set, draws
    // instead (tests give it a seeded generator or a fixed answer within the range).
    static int Draw (int n);
    static std::function<int (int n)> s_source;

    int m_startRange = 0, m_endRange = 0, m_velocityRange = 0, m_tempoRange = 0;
};
