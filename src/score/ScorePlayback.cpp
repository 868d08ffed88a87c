// What playback and MIDI export ask of the score: play flags and jump counters.
#include "items/CJumper.h"
#include "playback/Sequencer.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/ScorePlayback.h"

void ApplySoloMute (CScore& s)
{
    // One solo anywhere changes what every track does, so all tracks are scanned before the first
    // play flag is written.
    bool anySolo = false;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        anySolo = anySolo || (s.GetTrack (t)->m_flags & CTrack::kSolo) != 0;
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        CTrack* track = s.GetTrack (t);
        // Solo outweighs mute: with any track soloed, one that is both muted and soloed plays, and
        // an unmuted one without solo does not.
        const bool plays = anySolo ? (track->m_flags & CTrack::kSolo) != 0 : (track->m_flags & CTrack::kMute) == 0;
        track->m_flags = (uint16_t) (plays ? (track->m_flags | CTrack::kPlay) : (track->m_flags & ~CTrack::kPlay));
    }
    // The sequencer is told only while it holds this score.
    if (gSeqState.score == &s)
        SeqResetTracks (gSeqState);
}

void ResetJumpCounters (CScore& s)
{
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        CBar* bar = s.GetBar (b);
        for (int i = 0; i < bar->CountJumpers(); ++i)
            static_cast<CJumper*> (bar->GetJumper (i))->m_passCounter = 0;
    }
}
