#pragma once
#include "items/CDynamic.h"
#include "tasks/CCruise.h"

// "Edit Dynamic" (command 13059, from a dynamic's edit): CDynamicDlg on a working copy of the
// cursor's mark, written back as one undo step; with a scope the other marks of the old kind
// in the track or score take the new kind and playback. Message thread.
class CDynamicTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    CDynamic m_copy;
    CDynamic* m_pLive = nullptr;
};
