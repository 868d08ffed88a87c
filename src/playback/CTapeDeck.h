#pragma once
#include <cstdint>
#include <vector>
#include "views/TTimeRange.h"

// Real-time recording and playback control: takes the transport's range and commands and
// drives the sequencer. Stand-in for now: the sequencer is not started from here yet; the
// deck keeps the range and the commands it was given and moves gTransportState as a
// running deck would (every command while playing or recording stops; Play from Start and
// Play start playing, Record starts recording, Rewind moves nothing). Message thread only.
class CTapeDeck
{
public:
    // The range the next run plays or records (tracks 0-127 = all).
    void SetRange (const TTimeRange& range) { m_range = range; }
    const TTimeRange& GetRange() const { return m_range; }
    // Transport commands 12288-12292 (rewind, play from start, play, stop, record); others pass.
    void DoTransport (int id);

    int32_t m_countBars = 0;         // count-in bars of the next run, set by the transport
    std::vector<int> m_commands;     // every id given to DoTransport, oldest first

private:
    TTimeRange m_range;
};

extern CTapeDeck* gTapeDeck;     // created by the main view, null before and after
extern int32_t gTransportState;  // 0 stopped, 1 playing, 2 recording, 3 tap tempo
