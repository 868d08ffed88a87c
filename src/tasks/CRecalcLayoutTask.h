#pragma once
#include "tasks/CCruise.h"

// "Recalc Layout" (8737): the whole score broken into systems again from the first one.
// Message thread only.
class CRecalcLayoutTask : public CCruise
{
public:
    CRecalcLayoutTask() { m_bCompareDocument = true; }
    void Execute() override;
};
