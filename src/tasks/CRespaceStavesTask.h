#pragma once
#include "tasks/CCruise.h"

// "Respace Staves" (8736): the vertical distances of the cursor's staff, system, page or the
// whole score reset from the preferences, the pages optionally filled again and spread to
// their bottom. Options come from CRespaceDlg. Message thread only.
class CRespaceStavesTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
};
