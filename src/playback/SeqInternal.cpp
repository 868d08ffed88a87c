/*
 * Small decisions and builders the event generators share: whether a recording take displaces an
 * item, which channel and voices it uses, whether the queue has room, and how events and patch
 * words are filled in. The recording tests build on each other, from range and staff to drum
 * replace, then item kind and voice. The ring writer keeps one provisional entry ahead of the
 * current bar.
 */
#include "playback/SeqInternal.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/Flags.h"
#include "audio/CDevices.h"
#include "playback/TRecorder.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TPlayEvent.h"

bool SeqRecordingSkip (const TSeqState& seq, const CBarItem& item)
{
    const TSeqTrack& t = *seq.curTrack;
    if (t.recording == 0 || ! seq.playRange.Contains (seq.genBar, item.GetClock()))
        return false;
    return gFlags[kFlagRecordBothHands] != 0 || item.GetStaff() == seq.recordStaff;
}

bool SeqDrumReplace (const TSeqState& seq, const TSeqTrack& t)
{
    const CScore* active = gActiveScore != nullptr ? gActiveScore : seq.score;
    return t.recording != 0 && t.trackRecord != nullptr && t.trackRecord->m_trackType == CTrack::kPercussion /* percussion */
           && gFlags[kFlagReplay] != 0 && active != nullptr && active->m_cursor.m_bAllVoices;
}

bool SeqRecordingSkipVoiceItem (const TSeqState& seq, const CBarItem& item)
{
    // A drum replace keeps the note here, because GenNote then drops single heads by pitch.
    if (! SeqRecordingSkip (seq, item) || SeqDrumReplace (seq, *seq.curTrack))
        return false;
    return IsRecordedKind (&item) && (seq.score == nullptr || seq.score->IsActiveVoice (item.GetVoice()));
}

bool SeqIsReplacedPitch (const TSeqState& seq, int pitch)
{
    return std::find (seq.replacedPitches.begin(), seq.replacedPitches.end(), pitch) != seq.replacedPitches.end();
}

int SeqItemChannel (const TSeqTrack& t, int voice, int staff)
{
    // Zero means unset. The voice's channel is masked as it stands (16 becomes 0), while the
    // staff's counts from 1 (10 becomes 9).
    const int c = t.currentChannel[voice & 7];
    if (c != 0)
        return c & 15;
    const int s = t.staffChannel[staff & 7];
    return s > 0 ? (s - 1) & 15 : 0;
}

TSeqEvent SeqVoiceEvent (const TSeqTrack& t, int voice, int channel, int64_t tick, uint8_t code)
{
    // The data bytes and value are left for the caller to set.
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
    // Clamped to 1 to 8 voices: a count of 3 gives mask 7, 0 gives 1, and 12 gives 255.
    const int n = t.voiceCount < 1 ? 1 : (t.voiceCount > 8 ? 8 : t.voiceCount);
    return (1u << n) - 1u;
}

bool SeqHasRoomFor (const TSeqState& seq, int n)
{
    if (n + 1 >= TSeqQueue::SEQ_QUEUE_NODES / 2)
        return seq.queue.HasRoom (1);
    return seq.queue.HasRoom (n + 1);
}

int32_t SeqBankPatchWord (const TSeqTrack& t, int voice, int bankIndex, int program)
{
    const int device = t.trackDevice[voice & 7];
    // the built-in players take programs only; a bank the map does not know sends none
    const int bank = device < 2 ? -256 : gDevices.GetBankPatch (device, t.libraryIndex[voice & 7], bankIndex - 1);
    // The bank's low byte gives way to the program: with no bank (-256), program 5 becomes
    // 0xFFFFFF05.
    return (int32_t) (((uint32_t) bank & 0xFFFFFF00u) | (uint32_t) (program & 0xFF));
}

void SeqWriteRing (TSeqState& seq, int bar, int64_t tick)
{
    // Overwrites the provisional entry the previous call left at this index with the bar's actual
    // number and tick.
    SeqStore (seq.ring[seq.ringIndex].bar, (int32_t) bar);
    SeqStore (seq.ring[seq.ringIndex].tick, tick);
    seq.ringIndex = (seq.ringIndex + 1) % TSeqState::kRingSize;
    // The index now rests on this estimate, so the next call replaces it rather than adding after
    // it.
    SeqStore (seq.ring[seq.ringIndex].bar, (int32_t) (bar + 1));
    SeqStore (seq.ring[seq.ringIndex].tick, tick + SeqLoad (seq.barLength));
}
