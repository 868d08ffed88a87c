// The score's side of the running playback: where the sequencer stands and the video's time.
#include <algorithm>
#include "playback/Sequencer.h"
#include "playback/TSeqState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/CVideo.h"

void CScore::GetPlayPosition (TPlayPosition* out)
{
    if (out == nullptr)
        return;
    TSeqPosition pos {};
    SeqGetPosition (gSeqState, pos);
    out->bar = pos.bar;
    out->clock = pos.tick;
    int m = std::min<int> (pos.bar, GetNumBars() - 1);
    if (m < 0)
        m = m_cursor.m_bar;
    const CBar* bar = GetBar (m);
    const int beat = bar != nullptr ? std::max (1, bar->GetBeatClocks()) : 480;
    out->beat = pos.tick / beat;
    out->tick = pos.tick % beat;
}

void CScore::SetVideoTime (double seconds) { gVideoTime.store (seconds); }
