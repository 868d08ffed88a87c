// The score's side of the running playback: where the sequencer stands and the video's time.
#include "playback/CScorePlayback.h"
#include <algorithm>
#include "playback/Sequencer.h"
#include "playback/TSeqState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CVideo.h"

void GetPlayPosition (CScore& score, TPlayPosition* out)
{
    if (out == nullptr)
        return;
    TSeqPosition pos {};
    SeqGetPosition (gSeqState, pos);
    out->bar = pos.bar;
    out->clock = pos.tick;
    // A position past the last bar is measured by that bar; when the result is negative, as in a
    // score without bars, the cursor's bar is used instead.
    int m = std::min<int> (pos.bar, score.GetNumBars() - 1);
    if (m < 0)
        m = score.GetCursor().m_bar;
    const CBar* bar = score.GetBar (m);
    const int beat = bar != nullptr ? std::max (1, bar->GetBeatClocks()) : 480;
    // With beats of 480 clocks, tick 1100 is beat 2, tick 140.
    out->beat = pos.tick / beat;
    out->tick = pos.tick % beat;
}

void SetVideoTime (double seconds) { gVideoTime.store (seconds); }
