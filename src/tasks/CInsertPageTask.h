#pragma once
#include "tasks/CCruise.h"

// "Insert Page" (8704: a page of empty measures laid out like the cursor's page) and "Insert
// Blank Page" (8706: a page without systems, with the title texts or the instrumentation when
// asked), before or after the cursor's page. Options come from CAddPageDlg. Message thread.
class CInsertPageTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    bool m_bAfter = false;
    int m_page = 0;
    int m_addToPage = 0;
};
