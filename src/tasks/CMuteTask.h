#pragma once
#include "tasks/CCruise.h"

// "Disable Playback" (8560) and "Enable Playback" (8561): sets or clears the mute flag of
// every selected item, whatever its kind. Message thread only.
class CMuteTask : public CCruise
{
public:
    CMuteTask() { m_bDropUnaltered = true; }
    void DoItem() override;
};
