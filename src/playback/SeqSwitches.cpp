// Articulation switches (key switches, program and controller switches) of marks and items,
// the velocity, duration and pause spans that items' playback records set, and the items
// that play only through such records: slurs, shapes, symbols, harp pedals, guitar frames.
#include <algorithm>
#include <cmath>
#include "playback/CMidi.h"
#include "playback/SeqInternal.h"
#include "playback/Sequencer.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "items/CBend.h"
#include "items/CGraphic.h"
#include "items/CGuitarFrame.h"
#include "items/CHarpPed.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CSymbol.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TPlayEvent.h"
#include "commands/CurrentRecords.h"

namespace
{
// Bars walked for the measure repeats of one symbol at the most (two-bar repeats of two-bar
// repeats branch).
constexpr size_t kMaxRepeatWalks = 4096;

// Switch fields of a playback record are 1-based; only 1-127 switch anything.
bool Switches (int v) { return v >= 1 && v <= 127; }

// Addresses an event and zeroes the rest, so callers set just the data bytes, bank or value they
// need. Voice is masked to 0-7 and channel to 0-15.
TSeqEvent SwitchEvent (const TSeqTrack& t, const TPlayEvent& pe, int64_t tick, uint8_t code)
{
    TSeqEvent e {};
    e.tick = tick;
    e.code = code;
    e.track = t.track;
    e.voice = (uint8_t) (pe.voice & 7);
    e.device = pe.device;
    e.port = pe.port;
    e.channel = (uint8_t) (pe.channel & 15);
    return e;
}

// Keeps the route next to the value, so a later return can go where the switch went. The value is
// stored as passed: key switch records hold the 1-based field, controller records the 0-based
// number. Velocities and bank stay 0 unless the caller sets them afterwards.
TSwitchRecord Record (const TPlayEvent& pe, int value, int ret)
{
    TSwitchRecord r {};
    r.device = pe.device;
    r.port = pe.port;
    r.channel = (uint8_t) (pe.channel & 15);
    r.voice = (uint8_t) (pe.voice & 7);
    r.value = (uint8_t) value;
    r.ret = (uint8_t) ret;
    return r;
}

// The take replaces a spanning item when its start or its end lies where the track records.
bool RecordingSkipSpan (const TSeqState& seq, const CBarItem& item, const TPlayEvent& pe)
{
    // A start inside the recorded range settles it; the end needs looking at only when this test
    // fails.
    if (SeqRecordingSkip (seq, item))
        return true;
    // An end bar of 32767 stands for an open end, as GenGraphic sets it, so there is no end
    // position to test.
    const TSeqTrack& t = *seq.curTrack;
    if (t.recording == 0 || pe.endBar >= 32767 || seq.score == nullptr)
        return false;
    // the end clock counts from the start bar: find it in its own bar
    int bar = pe.startBar, clock = pe.endClock;
    // With bars of 1920 clocks, a start in bar 4, an end in bar 6 and an end clock of 4500, two
    // bars are taken off and clock 660 of bar 6 is tested.
    for (; bar < pe.endBar; ++bar)
        if (const CBar* b = seq.score->GetBar (bar))
            clock -= b->GetTotalClocks();
    return seq.playRange.Contains (bar, std::max (0, clock))
           && (gFlags[kFlagRecordBothHands] != 0 || item.GetStaff() == seq.recordStaff);
}

// A record left in force is free again.
void Free (TSwitchRecord& r) { r.value = 0; }

// Device, port and voice of the play block's voice v on channel c.
void Route (const TSeqTrack& t, TPlayEvent& pe, int v, int c)
{
    pe.voice = v & 7;
    pe.device = t.outputDevice[v & 7];
    pe.port = t.port[v & 7];
    pe.channel = c & 15;
}

// The item's voice, or every voice of the track with the all-voices flag: spans and switches.
void ApplyToVoices (TSeqState& seq, TPlayEvent pe, int v, bool allVoices, int count, bool keep)
{
    // The event is a by-value copy, so the loop can renumber its voice without touching the
    // caller's. Device, port and channel stay as the caller routed them.
    const TSeqTrack& t = *seq.curTrack;
    const unsigned voices = SeqItemVoices (t, v, allVoices);
    for (int i = 0; i < 8; ++i)
    {
        if ((voices & (1u << i)) == 0)
            continue;
        pe.voice = i;
        SeqApplyPlaybackSpans (seq, pe);
        SeqQueueSwitches (seq, pe, count, keep);
    }
}
} // namespace

// Pass 0 sends the start fields at startTick, pass 1 the end fields at endTick; a count of 1
// leaves the end unsent. A failed insert returns false at once, and what was queued before it
// stays queued. With keep, the switches are remembered on the track, where SeqMarkSwitches looks
// for the value to return to.
bool SeqQueueSwitches (TSeqState& seq, const TPlayEvent& pe, int count, bool keep)
{
    TSeqTrack& t = *seq.curTrack;
    const int v = pe.voice & 7;
    const TPlayback& p = pe.playback;
    for (int i = 0; i < std::min (count, 2); ++i)
    {
        const int64_t tick = i == 0 ? pe.startTick : pe.endTick;
        const int keySwitch = i == 0 ? p.keySwitch0 : p.keySwitch1;
        const int ctrlNum = i == 0 ? p.ctrlNum0 : p.ctrlNum1;
        const int prgSwitch = i == 0 ? p.prgSwitch0 : p.prgSwitch1;
        if (Switches (keySwitch))
        {
            // The field is 1-based, so 25 sends pitch 24.
            const int pitch = keySwitch - 1;
            int ret;
            // When only the start is sent, the unused end field can name the key to return to.
            // Otherwise the voice's default key is taken, with -1 meaning none, and failing that
            // the C at the bottom of the switch's octave: pitch 30 gives 30 / 12 * 12 = 24.
            if (count == 1 && Switches (p.keySwitch1) && p.keySwitch1 >= 2)
                ret = p.keySwitch1 - 1;
            else
                ret = t.defaultKeySwitch[v] != -1 ? t.defaultKeySwitch[v] : pitch / 12 * 12;
            TSeqEvent e = SwitchEvent (t, pe, tick, SEQ_HELD_NOTE);
            e.data1 = (uint8_t) pitch;
            // At least 1, because a MIDI note-on with velocity 0 counts as a note-off and would
            // switch nothing.
            e.data2 = (uint8_t) std::max<int> (i == 0 ? p.keySwitchVel0 : p.keySwitchVel1, 1);
            e.data3 = (uint8_t) ret;
            e.value = tick + 10;
            if (seq.queue.Insert (e) == nullptr)
                return false;
            if (keep)
                t.itemKeySwitch[v] = Record (pe, keySwitch, ret);
        }
        if (Switches (ctrlNum))
        {
            // 0xB0 is the control change status; the 1-based number is lowered by one and the
            // value cut to 7 bits.
            const int value = i == 0 ? p.ctrlValue0 : p.ctrlValue1;
            TSeqEvent e = SwitchEvent (t, pe, tick, SEQ_CHANNEL_MSG);
            e.data1 = 0xB0;
            e.data2 = (uint8_t) (ctrlNum - 1);
            e.data3 = (uint8_t) (value & 127);
            if (seq.queue.Insert (e) == nullptr)
                return false;
            if (keep)
                t.itemController[v] = Record (pe, ctrlNum - 1, value & 127);
        }
        if (Switches (prgSwitch))
        {
            const int bankIndex = i == 0 ? p.bankIndex0 : p.bankIndex1;
            // A bank needs more than one message can carry, so it goes out as a patch event
            // holding the combined bank and program word. Without a bank a plain program change,
            // 0xC0, is enough.
            if (bankIndex != 0)
            {
                TSeqEvent e = SwitchEvent (t, pe, tick, SEQ_PATCH);
                e.bank = bankIndex;
                e.value = SeqBankPatchWord (t, v, bankIndex, prgSwitch - 1);
                if (seq.queue.Insert (e) == nullptr)
                    return false;
            }
            else
            {
                TSeqEvent e = SwitchEvent (t, pe, tick, SEQ_CHANNEL_MSG);
                e.data1 = 0xC0;
                e.data2 = (uint8_t) (prgSwitch - 1);
                e.data3 = 0;
                if (seq.queue.Insert (e) == nullptr)
                    return false;
                if (keep)
                    t.itemProgram[v] = Record (pe, prgSwitch - 1, 0);
            }
        }
    }
    return true;
}

// Writes the voice's velocity and duration spans, replacing whatever span the voice had, and
// queues a pause. A field that is not set leaves the running span alone.
void SeqApplyPlaybackSpans (TSeqState& seq, const TPlayEvent& pe)
{
    TSeqTrack& t = *seq.curTrack;
    const int v = pe.voice & 7;
    const TPlayback& p = pe.playback;
    // Flag 4 turns the velocity span on. A value of 0 counts only with type 0; with other types it
    // is taken as nothing to apply.
    if ((p.flags & 4) != 0 && (p.velValue != 0 || p.velocityType == 0))
    {
        TSeqSpan& s = t.velocityOverride[v];
        s = {};
        s.value = s.lastValue = p.velValue;
        s.kind = p.velocityType;
        s.startBar = pe.startBar;
        s.startPos = pe.startClock;
        s.endBar = pe.endBar;
        s.endPos = pe.endClock;
        s.voice = v;
    }
    if (p.durValue != 0)
    {
        TSeqSpan& s = t.durationOverride[v];
        s = {};
        s.value = s.lastValue = p.durValue;
        s.startBar = pe.startBar;
        s.startPos = pe.startClock;
        s.endBar = pe.endBar;
        // Ends one clock before the item's end, at 959 for an end clock of 960, while the velocity
        // span above keeps 960.
        s.endPos = pe.endClock - 1;
        s.voice = v;
    }
    // Pauses are left out while chasing, although the spans above are still set then. A pause
    // value of 5 is queued as 500.
    if ((p.flags & 32) != 0 && p.pauseValue != 0 && seq.chasing == 0)
    {
        TSeqEvent e = SwitchEvent (t, pe, pe.startTick, SEQ_PAUSE);
        e.value = p.pauseValue * 100;
        seq.queue.Insert (e);
    }
}

// Sends a mark's start switches for a note at tick u and records what to go back to, for
// SeqSwitchReturns to undo later. The flags in has are set even when the switch was already in
// force and nothing is sent, since they tell that function to leave the switch standing.
void SeqMarkSwitches (TSeqState& seq, const TPlayback& mark, int voice, int channel, int64_t u, TNoteSwitches& has)
{
    TSeqTrack& t = *seq.curTrack;
    const int v = voice & 7;
    TPlayEvent f;
    f.playback = mark;
    Route (t, f, v, channel);
    f.startTick = (int32_t) (u + mark.offsetClock0);
    f.endTick = (int32_t) (u + mark.offsetClock1);
    // Must be asked before the state record is overwritten below, as it compares the new switch
    // with the one still in force.
    const auto same = [&] (const TSwitchRecord& r, int value)
    { return r.voice == v && r.device == f.device && r.channel == f.channel && r.value == value; };

    if (Switches (mark.keySwitch0))
    {
        // Clearing the field in the copy suppresses the event only; the record is still renewed,
        // so the latest mark decides the return.
        TSwitchRecord& st = t.keySwitchState[v];
        if (same (st, mark.keySwitch0))
            f.playback.keySwitch0 = 0; // already in force
        // The return key is looked for from the nearest source outwards: the mark's own end field,
        // the key kept from an item, the voice's default, then the C of the switch's octave. A
        // field of 31 means pitch 30 and falls back to 24.
        int ret;
        if (Switches (mark.keySwitch1))
            ret = mark.keySwitch1 - 1;
        else if (t.itemKeySwitch[v].ret != 0)
            ret = t.itemKeySwitch[v].ret;
        else if (t.defaultKeySwitch[v] != -1)
            ret = t.defaultKeySwitch[v];
        else
            ret = (mark.keySwitch0 - 1) / 12 * 12;
        st = Record (f, mark.keySwitch0, ret);
        // Velocities are raised to 1, as a zero would turn the switch or its return into a
        // note-off.
        st.velocity = (uint8_t) std::max<int> (mark.keySwitchVel0, 1);
        st.retVelocity = (uint8_t) std::max<int> (mark.keySwitchVel1, 1);
        // The channel's held note is set only when the mark names its own return key.
        if (Switches (mark.keySwitch1))
        {
            const CHubLock lock; // the dispatcher keeps heldNote too
            t.heldNote[f.channel & 15] = st;
        }
        has.keySwitch = true;
    }
    if (Switches (mark.prgSwitch0))
    {
        TSwitchRecord& st = t.programSwitchState[v];
        if (same (st, mark.prgSwitch0))
            f.playback.prgSwitch0 = 0;
        // Unlike key switches, a program kept from an item goes before the mark's own end field.
        // The result is 0-based, ready to be sent, and a track program of -1 becomes 0.
        int ret;
        if (t.itemProgram[v].value != 0)
            ret = t.itemProgram[v].value;
        else if (Switches (mark.prgSwitch1))
            ret = mark.prgSwitch1 - 1;
        else
            ret = t.program[v] == -1 ? 0 : t.program[v];
        st = Record (f, mark.prgSwitch0, ret);
        // The bank is kept so that the return also goes out as a patch event.
        st.bank = mark.bankIndex0;
        t.heldProgram[f.channel & 15] = st;
        has.program = true;
    }
    if (Switches (mark.ctrlNum0))
    {
        TSwitchRecord& st = t.controllerSwitchState[v];
        if (same (st, mark.ctrlNum0 - 1))
            f.playback.ctrlNum0 = 0;
        // A value kept from an item's controller switch outranks the mark's second value.
        const int ret = t.itemController[v].value != 0 ? t.itemController[v].ret : mark.ctrlValue1;
        st = Record (f, mark.ctrlNum0 - 1, ret);
        t.heldController[f.channel & 15] = st;
        has.controller = true;
    }
    // A count of 1 because the end fields served as returns above, and keep is false so that a
    // mark does not overwrite the item records that returns are read from.
    SeqQueueSwitches (seq, f, 1, false);
}

// Undoes the switches of earlier marks before a note that does not carry them. Key, program and
// controller are judged separately, so a note that keeps the key switch can still end the program
// switch. A tremolo returns them even if the note carries them.
void SeqSwitchReturns (TSeqState& seq, const CRawNote& note, int channel, bool tremolo, int tieLength, const TNoteSwitches& has)
{
    TSeqTrack& t = *seq.curTrack;
    const int v = note.GetVoice() & 7;
    const int64_t start = seq.genBarTick + const_cast<CRawNote&> (note).GetPartClock (ALL_PARTS);
    // Returns go out 15 ticks ahead of the note so they take effect before it sounds, but not
    // before tick 0.
    int64_t T = std::max<int64_t> (0, start - 15);
    if (tremolo)
    {
        // For a tremolo the return waits for about the note's end, taken as the average length of
        // its heads. With a start of 1000 and heads of 480 and 240 the average is 360, and the
        // return falls at 1345.
        int64_t sum = 0;
        for (int i = 0; i < note.m_numParts; ++i)
            sum += note.GetHead (i)->clocks;
        T = start + (note.m_numParts > 0 ? sum / note.m_numParts : 0) - 15;
    }
    // Uses the route stored in the record, since the voice may have moved to another channel after
    // the switch was sent.
    const auto event = [&] (const TSwitchRecord& r, int64_t tick, uint8_t code)
    {
        TSeqEvent e {};
        e.tick = tick;
        e.code = code;
        e.track = t.track;
        e.voice = r.voice;
        e.device = r.device;
        e.port = r.port;
        e.channel = (uint8_t) (r.channel & 15);
        return e;
    };

    // A value of 0 means no switch is in force. The record is freed once handled, so the return is
    // sent once and not again before following notes.
    TSwitchRecord& ks = t.keySwitchState[v];
    if (ks.value != 0 && (tremolo || ! has.keySwitch))
    {
        TSeqEvent on = event (ks, T, SEQ_HELD_NOTE);
        on.data1 = ks.ret;
        on.data2 = ks.retVelocity;
        on.data3 = 0;
        on.value = T + 10;
        if (seq.queue.Insert (on) != nullptr)
        {
            // a note-on of velocity 0 a tick later ends the key switch
            TSeqEvent off = on;
            off.tick = T + 1;
            off.data2 = 0;
            off.value = T + 11;
            seq.queue.Insert (off);
            const CHubLock lock;
            Free (t.heldNote[ks.channel & 15]);
        }
        Free (ks);
    }
    TSwitchRecord& ps = t.programSwitchState[v];
    if (ps.value != 0 && (tremolo || ! has.program))
    {
        // Goes back the way the switch came: through the bank patch word if a bank was recorded,
        // otherwise as a plain program change.
        if (ps.bank != 0)
        {
            TSeqEvent e = event (ps, T, SEQ_PATCH);
            e.bank = ps.bank;
            e.value = SeqBankPatchWord (t, ps.voice, ps.bank, ps.ret);
            seq.queue.Insert (e);
        }
        else
        {
            TSeqEvent e = event (ps, T, SEQ_CHANNEL_MSG);
            e.data1 = 0xC0;
            e.data2 = ps.ret;
            e.data3 = 0;
            seq.queue.Insert (e);
        }
        Free (ps);
    }
    TSwitchRecord& cs = t.controllerSwitchState[v];
    if (cs.value != 0 && (tremolo || ! has.controller))
    {
        // The controller return follows the voice's present device, port and the given channel,
        // not the recorded route, so a copy is readdressed.
        TSwitchRecord own = cs;
        own.device = t.outputDevice[v];
        own.port = t.port[v];
        own.channel = (uint8_t) (channel & 15);
        own.voice = (uint8_t) v;
        // On a tied note the value holds until the tie runs out: a start of 1000 and a tie of 960
        // return it at 1945. A tremolo keeps its own time.
        const int64_t tick = ! tremolo && tieLength > 0 ? std::max<int64_t> (0, start + tieLength - 15) : T;
        TSeqEvent e = event (own, tick, SEQ_CHANNEL_MSG);
        e.data1 = 0xB0;
        e.data2 = cs.value;
        e.data3 = cs.ret;
        seq.queue.Insert (e);
        Free (cs);
    }
}

// Sets the voice's legato span from the slur's note percentage; 0 means the slur leaves note
// lengths alone.
void SeqSlurLegato (TSeqState& seq, const CSlur& slur)
{
    if (slur.m_notePct == 0)
        return;
    const int v = slur.GetVoice() & 7;
    TSeqSpan& l = seq.curTrack->legato[v];
    // A slur starting inside a running span does not replace it, so a nested slur cannot cut the
    // outer one short.
    if (l.HasStart() && l.Contains (seq.genBar, slur.m_slot))
        return;
    l = {};
    l.value = l.lastValue = slur.m_notePct;
    l.voice = v;
    l.staff = slur.GetStaff();
    l.endStaff = slur.GetEndStaff();
    l.startBar = seq.genBar;
    l.startPos = slur.m_slot;
    // The slur stores its end bar relative to its own bar, so it is added here. The span stops one
    // slot before the end slot: 7 for an end slot of 8.
    l.endBar = seq.genBar + slur.m_endBar;
    l.endPos = slur.m_endSlot - 1;
}

bool GenSlur (TSeqState& seq, CSlur& slur)
{
    if (slur.IsMute())
        return true;
    TSeqTrack& t = *seq.curTrack;
    TPlayEvent pe;
    slur.GetPlayEvent (seq.curTrkBar, gArtist, pe);
    if (RecordingSkipSpan (seq, slur, pe))
        return true;
    const int v = slur.GetVoice() & 7;
    const TPlayback& p = slur.m_playback;
    // Comes before routing, which reads the voice's current channel.
    if (p.channelNumber >= 1)
        SeqSetVoiceChannel (seq, p.channelNumber, v, false);
    // Stays -1 when the record is inactive, and then no channel expiry is set below.
    int64_t endTick = -1;
    if (p.IsActive())
    {
        pe.startTick = (int32_t) (seq.genBarTick + pe.startClock);
        pe.endTick = (int32_t) (seq.genBarTick + pe.endClock);
        Route (t, pe, v, t.currentChannel[v]);
        // the slur's end returns to the default articulation
        if (Switches (pe.playback.keySwitch0) && ! Switches (pe.playback.keySwitch1))
            pe.playback.keySwitch1 = (int8_t) (t.defaultKeySwitch[v] + 1);
        SeqApplyPlaybackSpans (seq, pe);
        // A controller switch has to last through the slur's final note, not just to its start. An
        // end note at tick 960 lasting 480 moves the end to 1440. The spans are already set by
        // then and are not lengthened.
        if (Switches (pe.playback.ctrlNum0) && seq.curTrkBar != nullptr)
            if (CBarItem* end = seq.curTrkBar->FindEndNote (&slur))
                if (end->IsNote())
                    pe.endTick += (int32_t) static_cast<CRawNote*> (end)->GetDuration();
        // A default key of -1 made the end field 0 above, which Switches rejects, so no end key is
        // sent in that case.
        SeqQueueSwitches (seq, pe, 2, false);
        endTick = pe.endTick;
    }
    SeqSlurLegato (seq, slur);
    // The slur's channel runs out one tick after its end, behind the end switches. Taking the
    // maximum keeps a later expiry set by a longer slur.
    if (p.channelNumber >= 1 && endTick >= 0)
        t.channelExpiry[v] = std::max<int32_t> (t.channelExpiry[v], (int32_t) (endTick + 1));
    return true;
}

bool GenGraphic (TSeqState& seq, CGraphic& graphic)
{
    if (graphic.IsMute() || ! graphic.m_playback.IsActive())
        return true;
    TSeqTrack& t = *seq.curTrack;
    TPlayEvent pe;
    graphic.GetPlayEvent (seq.curTrkBar, gArtist, pe);
    if (RecordingSkipSpan (seq, graphic, pe))
        return true;
    const int v = graphic.GetVoice() & 7;
    const bool all = graphic.IsAllVoices();
    SeqSetVoiceChannel (seq, graphic.m_playback.channelNumber, v, all);
    Route (t, pe, v, SeqItemChannel (t, v, graphic.GetStaff()));
    pe.startTick = (int32_t) (seq.genBarTick + pe.startClock);
    // The graphic has no end of its own here: the end is left open, just the start switches are
    // sent, and its spans run on until something replaces them.
    pe.endBar = pe.endTick = pe.endSlot = 32767;
    ApplyToVoices (seq, pe, v, all, 1, true);
    return true;
}

bool GenSymbol (TSeqState& seq, CSymbol& symbol)
{
    if (symbol.IsMute())
        return true;
    TSeqTrack& t = *seq.curTrack;
    TPlayEvent pe;
    symbol.GetPlayEvent (seq.curTrkBar, gArtist, pe);
    if (RecordingSkipSpan (seq, symbol, pe))
        return true;
    const int v = symbol.GetVoice() & 7;
    const bool all = symbol.IsAllVoices();
    // Done before routing, so the symbol's switches already go out on its new channel.
    SeqSetVoiceChannel (seq, symbol.m_playback.channelNumber, v, all);
    Route (t, pe, v, t.currentChannel[v]);
    pe.startTick = (int32_t) (seq.genBarTick + pe.startClock);
    ApplyToVoices (seq, pe, v, all, 1, true);

    // measure repeats play this track's items of the bars they repeat
    const bool two = symbol.IsRepeatTwoBars();
    if (! two && ! symbol.IsRepeatBar())
        return true;
    // With 1920-clock bars, a two-bar repeat in bar 10 at tick 19200 lists bar 8 at 19200 and bar
    // 9 at 21120. The bar checks skip sources that would lie before the start of the score.
    if (two && seq.genBar >= 2)
        seq.repeatSources.push_back ({ seq.genBar - 2, seq.genBarTick });
    if (seq.genBar >= 1)
    {
        const CBar* previous = seq.score->GetBar (seq.genBar - 1);
        const int64_t at = seq.genBarTick + (two && previous != nullptr ? previous->GetTotalClocks() : 0);
        seq.repeatSources.push_back ({ seq.genBar - 1, at });
    }
    // A repeat inside a repeated bar only adds its sources: the outermost one walks them all
    // in turn, so a run of repeat signs is not a chain of nested walks.
    if (seq.repeatNesting != 0)
        return true;
    // Raised before the walk, so that a repeat sign met inside it takes the early return above and
    // only lengthens the list.
    seq.repeatNesting = 1;
    // The size is read again on each pass because walking a bar can append sources. The cap ends
    // lists that would grow too long.
    for (size_t i = 0; i < seq.repeatSources.size() && i < kMaxRepeatWalks; ++i)
    {
        // Copied, not referenced: an append during the walk can reallocate the vector.
        const TRepeatSource src = seq.repeatSources[i];
        SeqWalkRepeatedBar (seq, src.bar, src.tick);
    }
    // Emptied so the next outermost repeat does not replay these sources.
    seq.repeatSources.clear();
    seq.repeatNesting = 0;
    return true;
}

bool GenBend (TSeqState& seq, CBend& bend)
{
    if (bend.IsMute() || SeqRecordingSkip (seq, bend))
        return true;
    // the voice's next note applies the record as one more mark
    TPlayback& p = seq.curTrack->pendingPlayback[bend.GetVoice() & 7];
    bend.GetPlayback (p);
    // Both offsets become the bend's own, replacing any that came with the record. SeqMarkSwitches
    // adds such offsets to the note's tick.
    p.offsetClock0 = p.offsetClock1 = (int8_t) bend.GetOffsetClock();
    seq.pendingPlayback = 1;
    return true;
}

// Sends the pedal's controller changes point by point, then applies the playback record, if
// active, to the whole track's voices.
bool GenPedal (TSeqState& seq, CPedal& pedal)
{
    if (pedal.IsMute())
        return true;
    CTrkBar* const trkBar = seq.curTrkBar;
    // while chasing, the pedal of the bar that holds the start is played by the walk itself
    if (seq.chasing != 0 && seq.genBar == seq.playRange.startBar)
        return true;
    TPlayEvent pe;
    pedal.GetPlayEvent (trkBar, gArtist, pe);
    if (RecordingSkipSpan (seq, pedal, pe))
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = pedal.GetVoice() & 7;
    const int controller = pedal.GetController() & 127, down = pedal.GetDownValue();
    const int points = pedal.GetNumPoints();
    // Ticks are held at 0 or later, because a point at clock 0 of the first bar would otherwise
    // land at -10.
    auto queue = [&] (int64_t tick, int value) {
        TSeqEvent e = SeqVoiceEvent (t, v, t.currentChannel[v], std::max<int64_t> (0, tick), SEQ_CHANNEL_MSG);
        e.data1 = 0xB0;
        e.data2 = (uint8_t) controller;
        e.data3 = (uint8_t) (value & 127);
        seq.queue.Insert (e);
    };
    // A middle point at clock 960 sends its own value at 950 and the down value at 970. The first
    // and last points send one event, as there is nothing to press again. A point without a clock
    // is passed over.
    for (int k = 0; k < points; ++k)
    {
        int clock = 0, value = 0;
        if (! pedal.GetPointClock (trkBar, gArtist, k, &clock, &value))
            continue;
        // a change point lifts just before and presses again just after
        queue (seq.genBarTick + clock - 10, value);
        if (k > 0 && k < points - 1)
            queue (seq.genBarTick + clock + 10, down);
    }
    if (pe.playback.IsActive())
    {
        // the pedal's controller is the controller: no switches of it
        pe.playback.ctrlNum0 = pe.playback.ctrlNum1 = 0;
        pe.startTick = (int32_t) (seq.genBarTick + pe.startClock);
        pe.endTick = (int32_t) (seq.genBarTick + pe.endClock);
        Route (t, pe, v, t.currentChannel[v]);
        // A count of 2 also sends the end switches at the pedal's end.
        ApplyToVoices (seq, pe, v, true, 2, true);
    }
    return true;
}

bool GenHarpPedal (TSeqState& seq, CHarpPed& pedal)
{
    if (pedal.IsMute() || SeqRecordingSkip (seq, pedal))
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = pedal.GetVoice() & 7;
    const int64_t tick = seq.genBarTick + pedal.GetPlayClock();
    for (int k = 0; k < CHarpPed::kNumPedals; ++k)
    {
        // Stored before the controller check, so the scale is complete even for pedals that send
        // no controller.
        t.harpScale[k] = (uint8_t) pedal.GetPedalPitchClass (k);
        const int ctrl = pedal.GetCtrlNum (k);
        if (ctrl <= 0)
            continue;
        // Controller numbers are 1-based here too: 65 is sent as 64, and 0 or less means none.
        TSeqEvent e = SeqVoiceEvent (t, v, SeqItemChannel (t, v, pedal.GetStaff()), tick, SEQ_CHANNEL_MSG);
        e.data1 = 0xB0;
        e.data2 = (uint8_t) ((ctrl - 1) & 127);
        e.data3 = (uint8_t) (pedal.GetCtrlValue (k) & 127);
        seq.queue.Insert (e);
    }
    return true;
}

bool GenGuitarFrame (TSeqState& seq, CGuitarFrame& frame)
{
    if (frame.IsMute() || SeqRecordingSkip (seq, frame))
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = frame.GetVoice() & 7;
    int pitches[16];
    // The count is capped at the size of the buffer it indexes; an empty frame plays nothing.
    const int n = std::min (frame.GetPitches (pitches), 16);
    if (n <= 0)
        return true;
    const int c = SeqItemChannel (t, v, frame.GetStaff());
    // Unset or negative settings fall back to 480 clocks and velocity 80.
    const int duration = frame.duration > 0 ? frame.duration : 480;
    const int velocity = frame.velocity > 0 ? frame.velocity : 80;
    const int from = frame.rollStartClock, to = frame.rollEndClock;
    const int64_t base = seq.genBarTick + frame.GetPlayClock();
    for (int i = 0; i < n; ++i)
    {
        // Spreads the strings over the roll. From 0 to 120 with four pitches they start at 0, 30,
        // 60 and 90; dividing by n means the roll's end itself is not reached. Equal start and end
        // clocks give a plain chord.
        const int64_t start = base + from + (int64_t) std::lround ((double) (to - from) * i / n);
        int pitch = pitches[i] + t.pitchOffset[v];
        // Without a transposition on the voice the frame sounds an octave lower, so 64 becomes 52.
        if (t.transposition[v] == 0)
            pitch -= 12;
        TSeqEvent e = SeqVoiceEvent (t, v, c, start, SEQ_NOTE_ON);
        e.sounding = 0;
        // Clamped before the cast, which would otherwise wrap a negative pitch round to a high
        // number.
        e.data1 = (uint8_t) std::clamp (pitch, 0, 127);
        e.data2 = (uint8_t) std::clamp (velocity, 1, 127);
        e.data3 = 80;
        // Counted from the string's own start, so rolled strings keep equal lengths and end one
        // after another.
        e.value = start + duration;
        seq.queue.Insert (e);
    }
    return true;
}
