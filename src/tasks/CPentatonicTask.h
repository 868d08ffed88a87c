#pragma once
#include "tasks/CCruise.h"

// "Convert to Scale": the selected heads moved into the scale m_param of gComposerScales.
class CPentatonicTask : public CCruise
{
public:
    void DoItem() override;
    void EndVoice() override;
};
