#pragma once
#include <cstdint>
#include <vector>
#include "tasks/CCruise.h"

// The Set Playback Time dialog's last choices, kept for the program's run (never stored).
struct TPlaybackTimeSettings
{
    bool bOffset = true;
    int16_t offset = 0; // clocks, -127 .. 127
    bool bPlay = false;
    bool bHold = false;
    int16_t holdClocks = 720;
    bool bRoll = false;
    int16_t rollStart = 0, rollEnd = 0;
    bool bVelocity = false;
    int16_t velocity = 0; // 80 when the dialog opens with 0
};
extern TPlaybackTimeSettings gPlaybackTimeSettings;

// "Edit Playback Time" (8562): how the selected items sound without moving them: a play-time
// offset, muted or playing, and a guitar frame's hold, roll and velocity.
class COffsetTimeTask : public CCruise
{
public:
    bool DoDialog() override;
    void DoItem() override;
};
