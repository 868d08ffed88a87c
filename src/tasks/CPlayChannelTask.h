#pragma once
#include "tasks/CCruise.h"

// "Set playback channel": the selected heads of notes and raw notes play on channel m_param
// (1-16; 0 the track's channel, command 9696). Other items stay. Message thread only.
class CPlayChannelTask : public CCruise
{
public:
    CPlayChannelTask() { m_bDropUnaltered = true; }
    void DoItem() override;
};
