#pragma once
#include "libraries/TExpressionDef.h"
#include "tasks/CCruise.h"

class CExpression;

// "Edit Expression" (command 13061, from an expression's edit): CEditExprDlg on the
// expression's library definition; the old record is marked deleted and one rebuilt from the
// definition goes to the measure (tempo or all-tracks) or the track bar. Message thread.
class CEditExprTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    TExpressionDef m_def {};
    CExpression* m_pExpr = nullptr;
    bool m_bInBar = false; // the edited record is one of the measure's own
    int m_bar = -1;
};
