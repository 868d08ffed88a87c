#pragma once
#include <cstdint>
#include <vector>
#include <juce_events/juce_events.h>
#include "playback/TRecorder.h"
#include "score/TScoreCursor.h"
#include "score/TTimeRange.h"

class CScoreTask;

// Runs one pass of playback or real-time recording over the active score: where it starts,
// the count-in, the sequencer and the hub, the "Record" task, and while recording the input
// moved into the score bar by bar every 100 ms; at the stop the hands are split, the take is
// transcribed and its marks cleared. Message thread only.
class CTapeDeck : public juce::Timer
{
public:
    ~CTapeDeck() override;

    // The range the next pass plays or records (tracks 0-127 = all; end exclusive).
    void SetRange (const TTimeRange& range) { m_range = range; }
    const TTimeRange& GetRange() const { return m_range; }
    bool IsInRange (int bar) const { return bar >= m_range.startBar && bar <= m_range.endBar; }
    // Transport commands: 12288 to the start, 12289 play from the start, 12290 play, 12291
    // stop, 12292 record. While a pass runs every command stops it. Others do nothing.
    void DoCommand (int command);
    // Drains the recorded input of the bars before the one playing.
    void timerCallback() override;
    // Moves the recorded input of bars m_drainBar..lastBar into the score, replacing what the
    // take replaces there. False when there is no "Record" task or a bar or item cannot be made.
    bool DrainBars (int lastBar);

    int32_t m_countBars = 1;   // count-in bars of the next recording, set by the transport
    int32_t m_drainBar = 0;
    int32_t m_mode = 0;        // play state of the pass: 1 playing, 2 recording, 0 none
    int32_t m_track = 0, m_staffRow = 0, m_voice = 0;
    int32_t m_startBar = 0, m_startClock = 0;
    int32_t m_splitPitch = -1;
    TScoreCursor m_cursor {};
    TTimeRange m_range;
    TRecorder m_recorder;
    CScoreTask* m_task = nullptr;
    bool m_replaceDrums = false;
    std::vector<int32_t> m_drumPitches;

private:
    void Begin();
    void Finish();
    // Notation from the take's raw notes of bars m_startBar..stopBar.
    void Transcribe (int stopBar);
};

extern CTapeDeck* gTapeDeck;        // created by the main view, null before and after
extern int32_t gRecordStartBar;     // bar where the last recording started
// The transport's name for the play state (gPlayState): 0 stopped, 1 playing, 2 recording.
extern int32_t& gTransportState;
