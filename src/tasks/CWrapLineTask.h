#pragma once
#include "tasks/CCruise.h"

// "Increase Systems" (8720) and "Decrease Systems" (8721): one system more or fewer on the
// cursor's page; on the last page an added system brings as many new measures as the last
// system holds. Message thread only.
class CWrapLineTask : public CCruise
{
public:
    void Execute() override;
};
