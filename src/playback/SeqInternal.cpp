#include "playback/SeqInternal.h"
#include "score/TPlayEvent.h"
#include "app/Flags.h"
#include "score/CBarItem.h"

bool SeqRecordingSkip (const TSeqState& seq, const CBarItem& item)
{
    const TSeqTrack& t = *seq.curTrack;
    if (t.recording == 0 || ! seq.playRange.Contains (seq.genBar, item.GetClock()))
        return false;
    return gFlags[kFlagRecordBothHands] != 0 || item.GetStaff() == seq.recordStaff;
}

int SeqItemChannel (const TSeqTrack& t, int voice, int staff)
{
    const int c = t.currentChannel[voice & 7];
    if (c != 0)
        return c & 15;
    const int s = t.staffChannel[staff & 7];
    return s > 0 ? (s - 1) & 15 : 0;
}

TSeqEvent SeqVoiceEvent (const TSeqTrack& t, int voice, int channel, int64_t tick, uint8_t code)
{
    TSeqEvent e {};
    e.tick = tick;
    e.code = code;
    e.track = t.track;
    e.voice = (uint8_t) (voice & 7);
    e.device = t.outputDevice[voice & 7];
    e.port = t.port[voice & 7];
    e.channel = (uint8_t) (channel & 15);
    return e;
}

unsigned SeqItemVoices (const TSeqTrack& t, int voice, bool allVoices)
{
    if (! allVoices)
        return 1u << (voice & 7);
    const int n = t.voiceCount < 1 ? 1 : (t.voiceCount > 8 ? 8 : t.voiceCount);
    return (1u << n) - 1u;
}

bool SeqHasRoomFor (const TSeqState& seq, int n)
{
    if (n + 1 >= TSeqQueue::SEQ_QUEUE_NODES / 2)
        return seq.queue.HasRoom (1);
    return seq.queue.HasRoom (n + 1);
}

int32_t SeqBankPatchWord (const TSeqTrack&, int, int, int program)
{
    return (int32_t) (0xFFFFFF00u | (uint32_t) (program & 0xFF));
}
