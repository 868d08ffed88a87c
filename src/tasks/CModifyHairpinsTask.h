#pragma once
#include "tasks/CCruise.h"

// "Match Hairpin Values" (8565): each selected hairpin takes its start and end levels from the
// dynamics and hairpins around it.
class CModifyHairpinsTask : public CCruise
{
public:
    CModifyHairpinsTask() { m_bDropUnaltered = true; }
    void Execute() override;
    void DoItem() override;
};
