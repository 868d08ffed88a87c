/*
 * Plays the queue one tick at a time: PlayTick sends the events that are due, keeps sounding notes
 * queued until their end and then moves the position on. When the output refuses a message, the
 * call returns false without counting the tick, and the next call repeats it with what is still to
 * be done. Notes and channel messages go out through SeqSendEvent, which also records the track's
 * activity. Other threads read that activity and the position from atomics, the position by way of
 * the bar ring.
 */
#include "playback/Sequencer.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "playback/TMetronome.h"
#include "playback/CMidi.h"
#include "playback/SeqInternal.h"
#include "score/CBar.h"
#include "score/CScore.h"

TSeqState gSeqState;

namespace
{
int gTrackActivity[TSeqState::kMaxTracks]; // atomics only: written on the ticking thread

enum class EStep { next, removed, failed };

// A refused event: true to end the tick now (first refusal), false when it was refused again
// and is dropped (the caller removes it and goes on).
bool Refused (TSeqState& seq, TSeqEvent* e)
{
    // The pointer recognises the event on the repeated tick, so each refused event costs one
    // repeat before it is dropped and counted; a different event refused afterwards gets a repeat
    // of its own.
    if (seq.retryEvent != e)
    {
        seq.retryEvent = e;
        return true;
    }
    seq.retryEvent = nullptr;
    ++seq.droppedEvents;
    return false;
}

bool Silenced (const TSeqState& seq, const TSeqEvent& e)
{
    const TSeqTrack& t = seq.tracks[e.track];
    return SeqLoad (t.audible) == 0 || SeqLoad (t.voiceAudible[e.voice & 7]) != 1;
}
} // namespace

// One key of one channel sounds once at a time, whichever voices or tracks strike it: a note
// started while the key sounds merges with it (same tick) or strikes it again (later), and
// the key is let go when the last note holding it ends. A holder is a sounding note that ends
// with a note-off.
const TSeqEvent* SeqOtherHolder (const TSeqQueue& queue, const TSeqEvent& e, int64_t now)
{
    // The queue is in tick order, so the search can stop at the first event past now. A data3 of 0
    // means the note gets no note-off, so it cannot be the one that lets the key go.
    for (const TSeqEvent* o = queue.First(); o != nullptr && o->tick <= now; o = o->next)
        if (o != &e && o->sounding != 0 && o->code == SEQ_NOTE_ON && o->data3 != 0 && (o->data1 & 127) == (e.data1 & 127)
            && o->channel == e.channel && o->device == e.device && o->port == e.port)
            return o;
    return nullptr;
}

// Velocity of the track's latest note-on, or 0 once a note-off has followed, even if other notes
// of the track still sound.
int SeqGetTrackActivity (int track)
{
    if (track < 0 || track >= TSeqState::kMaxTracks)
        return 0;
    return __atomic_load_n (&gTrackActivity[track], __ATOMIC_RELAXED);
}

bool SeqSendEvent (TSeqState& seq, const TSeqEvent& event, const juce::MidiMessage& message)
{
    if (! gCurMidi->SendMessage (event.device, event.port, message))
        return false;
    if (message.isNoteOn())
        __atomic_store_n (&gTrackActivity[event.track], (int) message.getVelocity(), __ATOMIC_RELAXED);
    else if (message.isNoteOff())
        __atomic_store_n (&gTrackActivity[event.track], 0, __ATOMIC_RELAXED);
    const TSeqTrack& t = seq.tracks[event.track];
    const int v = event.voice & 7;
    // Doubling sends the message again to the next voice's device, port and default channel, so
    // voice 7 has no double. Channels are stored from 0 while JUCE counts from 1: a stored 9
    // becomes 10.
    if (t.doubleVoice[v] != 0 && v <= 6)
    {
        juce::MidiMessage copy (message);
        copy.setChannel ((t.defaultChannel[v + 1] & 15) + 1);
        return gCurMidi->SendMessage (t.outputDevice[v + 1], t.port[v + 1], copy);
    }
    return true;
}

// Returns false on a first refusal. Events already finished have been removed or marked as
// sounding by then, so the repeated tick passes over them.
bool PlayTick (TSeqState& seq)
{
    SeqStore (seq.ticking, (uint8_t) 1);
    if (SeqLoad (seq.endReached) != 0)
    {
        if (seq.tickInBar == seq.barLength)
        {
            SeqStore (seq.currentBar, (int16_t) (seq.currentBar + 1));
            SeqStore (seq.tickInBar, (int16_t) 0);
            SeqWriteRing (seq, seq.currentBar, seq.currentTick);
        }
    }
    else
    {
        // A tick repeated after a refusal neither counts nor sends its clock again.
        if (seq.clockSentTick != seq.currentTick)
        {
            // Sends on counts 0, 20, 40 and so on. The counter runs on ticks handled here, so a
            // pickup jump in currentTick does not upset the spacing.
            if (seq.clockCounter % 20 == 0)
                gCurMidi->SendClock (gPrefs.m_syncDeviceIndex, 0);
            ++seq.clockCounter;
            seq.clockSentTick = seq.currentTick;
        }

        TSeqQueue& q = seq.queue;
        // Starts at the head on each tick, because notes begun earlier are still queued there and
        // wait for their end.
        q.Rewind();
        while (TSeqEvent* e = q.PeekNext())
        {
            if (seq.currentTick < e->tick)
                break;
            TSeqTrack& trk = seq.tracks[e->track];
            bool ok = true;
            switch (e->code)
            {
                case SEQ_NOTE_ON:
                case SEQ_HELD_NOTE:
                {
                    const bool silenced = Silenced (seq, *e);
                    // Ends a note whose time is up or whose voice fell silent while it sounded. A
                    // note at tick 100 with value 340 is passed by on ticks 101 to 339 and let go
                    // at 340. A SEQ_HELD_NOTE not yet struck is not dropped when its value has
                    // passed: on a silent voice it waits until the voice is heard.
                    if ((seq.currentTick >= e->value && e->code == SEQ_NOTE_ON) || (e->sounding != 0 && silenced))
                    {
                        if (e->sounding != 0 && e->data3 != 0 && SeqOtherHolder (q, *e, seq.currentTick) == nullptr)
                        {
                            const auto off = juce::MidiMessage::noteOff ((e->channel & 15) + 1, e->data1 & 127, (uint8_t) (e->data3 & 127));
                            if (! SeqSendEvent (seq, *e, off) && Refused (seq, e))
                                return false;
                        }
                        e->sounding = 0;
                        // A note silenced before its end stays queued with sounding cleared, so it
                        // is struck again if the voice becomes audible in time.
                        if (seq.currentTick >= e->value)
                            q.RemoveNext();
                        continue; // look at it (or at the next one) again
                    }
                    if (e->sounding != 0 || silenced)
                    {
                        q.Advance();
                        continue;
                    }
                    if (e->code == SEQ_HELD_NOTE)
                    {
                        // Changed before anything is sent: on a repeated tick the event is then an
                        // ordinary note. Otherwise it would match the record it has just written
                        // and be removed without sounding.
                        e->code = SEQ_NOTE_ON;
                        TSwitchRecord& held = trk.heldNote[e->channel & 15];
                        if (e->data3 == 0)
                            held.value = 0;
                        else if (held.value == e->data1 && held.device == e->device && held.port == e->port && held.channel == e->channel)
                        {
                            q.RemoveNext();
                            continue;
                        }
                        else
                        {
                            held.device = e->device;
                            held.port = e->port;
                            held.channel = e->channel;
                            held.value = e->data1;
                            held.ret = e->data3;
                        }
                    }
                    if (const TSeqEvent* held = e->data3 != 0 ? SeqOtherHolder (q, *e, seq.currentTick) : nullptr)
                    {
                        if (held->tick == e->tick)
                        {
                            // struck together: one sound, held by both
                            e->sounding = 1;
                            q.Advance();
                            continue;
                        }
                        // Struck again later, the key is first let go with the older note's
                        // release velocity. If A holds key 60 from 0 to 480 and B from 240 to 720,
                        // tick 240 sends off and on, 480 sends nothing because B still holds the
                        // key, and 720 sends the last note-off.
                        const auto off = juce::MidiMessage::noteOff ((e->channel & 15) + 1, e->data1 & 127, (uint8_t) (held->data3 & 127));
                        if (! SeqSendEvent (seq, *e, off) && Refused (seq, e))
                            return false;
                    }
                    const auto on = juce::MidiMessage::noteOn ((e->channel & 15) + 1, e->data1 & 127, (uint8_t) (e->data2 & 127));
                    if (! SeqSendEvent (seq, *e, on))
                    {
                        if (Refused (seq, e))
                            return false;
                        // Left in the queue, the dropped note would be tried again on the next
                        // tick.
                        q.RemoveNext();
                        continue;
                    }
                    e->sounding = 1;
                    q.Advance();
                    continue;
                }
                case SEQ_PATCH:
                    if (SeqLoad (trk.audible) != 0)
                        ok = gCurMidi->SendPatch (e->device, e->port, e->channel, (int32_t) e->value, true);
                    break;
                case SEQ_DOUBLE_VOICE:
                    trk.doubleVoice[e->voice & 7] = e->sounding;
                    break;
                case SEQ_PAUSE:
                    seq.pauseMs = (int16_t) e->value;
                    break;
                case SEQ_KEY_SIG:
                    if (SeqLoad (trk.audible) != 0)
                        gCurMidi->SendKeySignature (0, 0, (int8_t) e->data1);
                    break;
                case SEQ_TEMPO:
                    ok = gCurMidi->SetTempoAndMeter (e->value, e->data2, e->data3);
                    break;
                case SEQ_CHANNEL_MSG:
                    if (SeqLoad (trk.audible) != 0)
                    {
                        const uint8_t status = (uint8_t) (e->data1 | (e->channel & 15));
                        const uint8_t bytes[3] = { status, (uint8_t) (e->data2 & 127), (uint8_t) (e->data3 & 127) };
                        const int len = (e->data1 == 0xC0 || e->data1 == 0xD0) ? 2 : 3;
                        ok = SeqSendEvent (seq, *e, juce::MidiMessage (bytes, len, (double) seq.currentTick));
                    }
                    break;
                case SEQ_END_OF_BAR:
                {
                    // FillAhead generates nothing while more than one bar is queued; taking this
                    // one off the count lets it go on.
                    SeqAdd (seq.queuedBars, (int16_t) -1);
                    CScore* score = seq.score;
                    CBar* bar = (e->value >= 0 && score != nullptr) ? score->GetBar ((int) e->value) : nullptr;
                    if (bar == nullptr)
                    {
                        SeqStore (seq.endReached, (uint8_t) 1); // an export waits for it on another thread
                        SeqStore (seq.tickInBar, (int16_t) 0);
                        SeqStore (seq.currentBar, (int16_t) (score != nullptr ? score->GetNumBars() : 0));
                        SeqWriteRing (seq, seq.currentBar, seq.currentTick);
                    }
                    else
                    {
                        // Playback enters a pickup bar part of the way in. With an offset of 480
                        // at tick 1920, tickInBar becomes 480 and currentTick 2400, in step with
                        // the generator, which counts item clocks from the bar's full start.
                        const int pickup = bar->GetPickupOffset();
                        SeqStore (seq.currentBar, (int16_t) e->value);
                        SeqStore (seq.tickInBar, (int16_t) pickup);
                        SeqStore (seq.barLength, (int16_t) bar->GetTotalClocks());
                        SeqStore (seq.currentTick, seq.currentTick + pickup);
                        seq.barStartTick = seq.currentTick;
                        seq.beatClocks = (int16_t) bar->GetBeatClocks();
                        MetronomeSetupBar (gMetronome, *bar, pickup);
                    }
                    break;
                }
                default:
                    break;
            }
            if (! ok && Refused (seq, e))
                return false;
            q.RemoveNext();
        }
    }
    // The whole tick went through. A pointer left here could match a later event at the same
    // address and drop it on its first refusal.
    seq.retryEvent = nullptr;
    // the position fields are read on other threads (display, input time stamps, export)
    SeqStore (seq.currentTick, seq.currentTick + 1);
    SeqStore (seq.tickInBar, (int16_t) (seq.tickInBar + 1));
    SeqStore (seq.ticksPlayed, seq.ticksPlayed + 1);
    return true;
}

// Looks for the ring entry at or before the current tick whose successor lies after it: with bar 4
// at 7680 and bar 5 at 9600, tick 8000 gives bar 4, tick 320. The newest entry is followed by an
// older one and so matches nothing; beyond it, the highest bar and tick found are used.
void SeqGetPosition (const TSeqState& seq, TSeqPosition& position)
{
    const auto t = (int32_t) SeqLoad (seq.currentTick);
    int32_t maxBar = 0;
    int64_t maxTick = 0;
    for (int i = 0; i < TSeqState::kRingSize; ++i)
    {
        const TSeqRingEntry a { SeqLoad (seq.ring[i].bar), SeqLoad (seq.ring[i].tick) };
        const int64_t nextTick = SeqLoad (seq.ring[(i + 1) % TSeqState::kRingSize].tick);
        if (a.tick <= t && t < nextTick)
        {
            position.bar = a.bar;
            position.tick = (int32_t) (t - a.tick);
            return;
        }
        maxBar = std::max (maxBar, a.bar);
        maxTick = std::max (maxTick, a.tick);
    }
    position.bar = maxBar;
    position.tick = (int32_t) (t - maxTick);
}
