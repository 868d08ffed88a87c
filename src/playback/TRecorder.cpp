/*
 * Turns incoming MIDI events into notes and controller items on one track of the score. RecordInit
 * sets the pass up; RecordDrain then takes events from the queue in order, moving the current bar
 * forward to each event's time. A note-on only fills a pending slot, and the note enters the score
 * when its note-off supplies the length; other messages become items at once. The preferences'
 * record filter decides which messages count, and the time range limits where they may land.
 */
#include "playback/TRecorder.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "items/CDurationUtil.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "score/AddRecordedNote.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

namespace
{
// Indexes of the record filter's checks in the preferences.
enum
{
    // These values index gPrefs.m_recordFilter directly, so their order must match that array.
    kNotes = 0, kProgramChange, kPitchBend, kChannelPressure, kAfterTouch, kDX7AfterTouch, kModWheel,
    kBreath, kFoot, kPortamentoTime, kVolume, kPan, kSustain, kPortamentoPedal
};

// Returns -1 for a message that has no check of its own, such as controller 11.
int CheckOf (int kind, int controller)
{
    switch (kind)
    {
        case 0x80:
        case 0x90: return kNotes;
        case 0xA0: return kAfterTouch;
        case 0xC0: return kProgramChange;
        case 0xD0: return kChannelPressure;
        case 0xE0: return kPitchBend;
        case 0xB0:
            switch (controller)
            {
                case 1: return kModWheel;
                case 2: return kBreath;
                case 4: return kFoot;
                case 5: return kPortamentoTime;
                case 7: return kVolume;
                case 10: return kPan;
                case 64: return kSustain;
                case 65: return kPortamentoPedal;
                default: return -1;
            }
        default: return -1;
    }
}

bool NotesRecorded() { return IsRecordedMessage (0x90, 0); }

// The fallback for a missing bar is above zero, so RecordDrain's walk through the bars still
// advances.
int BarLength (CScore& s, int bar)
{
    const CBar* b = s.GetBar (bar);
    return b != nullptr ? b->GetTotalClocks() : 1920;
}

int Pickup (CScore& s, int bar)
{
    const CBar* b = s.GetBar (bar);
    return b != nullptr ? b->GetPickupOffset() : 0;
}

void RedoAccidentals (TRecorder& r)
{
    if (CTrkBar* tb = r.score->GetTrkBar (r.track, r.curBar))
        tb->RedoAccidentals();
}

bool RecordNoteOff (TRecorder& r, int clock, const TMidiInEvent& e)
{
    TPendingNote* p = nullptr;
    // The first used slot with this pitch is taken. A note-off without one, for instance because
    // its note-on found no free slot, is ignored and counts as success.
    for (auto& slot : r.pending)
        if ((slot.flags & TPendingNote::kUsed) != 0 && slot.note == e.data1)
        {
            p = &slot;
            break;
        }
    if (p == nullptr)
        return true;
    // Frees the slot first, so each return below leaves it reusable; its other fields are still
    // read until the note is added.
    p->flags = 0;
    p->duration = (int32_t) (r.eventTime - p->startTick);
    // A release velocity of 0, which a note-on used as a note-off has by definition, is stored as
    // 64.
    p->releaseVelocity = e.data2 != 0 ? e.data2 : 64;
    const CTrack* track = r.score->GetTrack (r.track);
    if (track != nullptr && track->m_trackType == CTrack::kPercussion && r.score->GetCursor().m_bAllVoices)
        p->voice = (uint8_t) std::clamp (track->GetDrumVoice (p->note), 0, 7);
    if (r.range.IsBeforeStart (p->bar, p->clock))
        return true;
    const int endBar = r.range.endBar, endTick = r.range.endTick;
    if (r.curBar > endBar + 1)
        return true;
    // Cuts off what was held past the range's end. With endTick 960 in a bar of 1920, a release at
    // clock 1000 of that bar removes 40; one at clock 100 of the next bar removes 100 + 960 =
    // 1060.
    if (r.curBar == endBar && clock > endTick)
        p->duration -= clock - endTick;
    else if (r.curBar == endBar + 1)
        p->duration -= clock + std::max (0, BarLength (*r.score, endBar) - endTick);
    // A note that was cut and is now shorter than one grid step is dropped; uncut short notes are
    // kept.
    if ((r.curBar == endBar && clock > endTick) || r.curBar == endBar + 1)
        if (p->duration < r.grid)
            return true;
    CTrkBar* tb = r.score->GetTrkBar (r.track, p->bar);
    return tb != nullptr && AddRecordedNote (*tb, p, r.staff);
}

bool RecordControl (TRecorder& r, int clock, const TMidiInEvent& e)
{
    if (! r.range.Contains (r.curBar, clock))
        return true;
    // Builds the item status from the message kind's high nibble: 0xB0 gives 0xAB, 0xE0 gives
    // 0xAE.
    const int status = 0xA0 | (e.kind >> 4);
    if (! IsRecordedMessage (e.kind, e.data1))
        return true;
    CTrkBar* tb = r.score->GetTrkBar (r.track, r.curBar);
    if (tb == nullptr)
        return false;
    auto* item = static_cast<CData*> (tb->CreateItem (status, std::max (0, clock), true));
    if (item == nullptr)
        return false;
    item->IBarItem (r.voice, std::max (0, clock), 0);
    item->SetData (e.data1, e.data2);
    return true;
}
} // namespace

// Type 0 accepts everything, type 1 the checked kinds and type 2 the unchecked ones; other types
// accept nothing. A message without a check counts as checked, so type 1 takes it and type 2
// refuses it.
bool IsRecordedMessage (int kind, int controller)
{
    const int type = gPrefs.m_filterType;
    if (type == 0)
        return true;
    const int check = CheckOf (kind, controller);
    const bool on = check < 0 || gPrefs.m_recordFilter[check] != 0;
    return type == 1 ? on : type == 2 ? ! on : false;
}

bool IsRecordedKind (const CScoreItem* item)
{
    if (item == nullptr)
        return false;
    const int type = gPrefs.m_filterType;
    const bool voiceItem = item->IsVoiceItem() || item->IsOttava();
    if (type == 0)
        return voiceItem || item->IsData();
    if (voiceItem)
        return type == 1 && gPrefs.m_recordFilter[kNotes] != 0;
    if (! item->IsData())
        return false;
    // Maps the item's status, counted from AFTERTOUCH_OBJ, back to a MIDI kind so that the message
    // filter can judge it. The clamp keeps the index inside the table.
    static const int kKinds[6] = { 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0 };
    const int status = item->GetStatus();
    const int kind = kKinds[std::clamp (status - AFTERTOUCH_OBJ, 0, 5)];
    return IsRecordedMessage (kind, static_cast<const CBarItem*> (item)->GetCtrlNum());
}

void RecordInit (TRecorder& r, CScore* score, const TTimeRange& range, int track, int voice, int startBar, int splitPitch)
{
    r.score = score;
    r.range = range;
    r.track = track;
    r.voice = voice;
    r.startBar = startBar;
    r.splitPitch = splitPitch;
    r.staff = -1;
    r.curBar = startBar;
    r.barStartTick = 0;
    r.eventTime = 0;
    // The minimum of 2 keeps gridHalf from going negative and the division by grid valid.
    // Subtracting 1 makes an exact half round down: with grid 120 and gridHalf 59, clock 60 goes
    // to 0 and clock 61 to 120.
    r.grid = std::max (2, gDurationUtil.GetClocks (gPrefs.m_quantizeIndex));
    r.gridHalf = r.grid / 2 - 1;
    for (auto& p : r.pending)
        p = {};
    // Events that arrived before this pass must not be recorded into it.
    if (gCurMidiQueue != nullptr)
        gCurMidiQueue->Reset();
}

bool RecordDrain (TRecorder& r, int lastBar)
{
    if (gPlayState != 2 || r.score == nullptr || gCurMidiQueue == nullptr)
        return true;
    if (gPrefs.m_filterType < 0 || gPrefs.m_filterType > 2)
        return true;
    CScore& s = *r.score;
    const bool notesOn = NotesRecorded();
    TMidiInEvent e {};
    // Peeks first, so that an event beyond the bars this call may fill stays queued.
    while (gCurMidiQueue->Peek (e))
    {
        r.eventTime = e.time;
        // One event may pass several bars. With bars of 1920 from tick 0, an event at 4000 moves
        // two bars on, sets barStartTick to 3840 and lands at clock 160. The old bar's length must
        // be added before curBar changes.
        while (r.eventTime >= r.barStartTick + BarLength (s, r.curBar))
        {
            RedoAccidentals (r);
            r.barStartTick += BarLength (s, r.curBar);
            const int previous = r.curBar++;
            if (r.curBar >= s.GetNumBars())
            {
                // The score grows only while both the range and lastBar reach further; otherwise
                // the event stays in the queue.
                if (previous >= r.range.endBar || previous >= lastBar)
                    return true;
                if (s.AppendBar (ProgramLayoutContext (&s)) == nullptr)
                    return false;
            }
        }
        if (r.curBar > lastBar)
            return true;
        gCurMidiQueue->Get (e);
        // Clocks in a bar with a pickup start at its offset, not at 0.
        const int clock = (int) (r.eventTime - r.barStartTick) + Pickup (s, r.curBar);
        const bool noteOn = e.kind == 0x90 && e.data2 > 0;
        const bool noteOff = e.kind == 0x80 || (e.kind == 0x90 && e.data2 == 0);
        if (noteOn)
        {
            if (! notesOn)
                continue;
            // The rounded clock only decides whether an early note belongs to the range's start;
            // the slot keeps the played clock.
            const int q = (clock + r.gridHalf) / r.grid * r.grid;
            auto* p = std::find_if (std::begin (r.pending), std::end (r.pending),
                                    [] (const TPendingNote& n) { return (n.flags & TPendingNote::kUsed) == 0; });
            if (p == std::end (r.pending))
                continue; // more keys held than slots: this one is not recorded
            *p = {};
            p->flags = TPendingNote::kUsed;
            p->bar = r.curBar;
            p->track = r.track;
            p->voice = (uint8_t) r.voice;
            p->startTick = (int32_t) r.eventTime;
            p->splitPitch = (uint8_t) std::clamp (r.splitPitch, 0, 255);
            p->clock = clock;
            p->note = e.data1;
            p->velocity = e.data2;
            // A note played slightly ahead of the range moves to its start. With grid 120 and a
            // bar of 1920, clock 1870 rounds to 1920 and so becomes clock 0 of the start bar.
            // startTick keeps the real time, so the length still counts from the key press.
            if (r.curBar == r.range.startBar - 1 && q >= BarLength (s, r.curBar))
            {
                p->bar = r.range.startBar;
                p->clock = 0;
            }
            else if (p->bar == r.range.startBar && clock < r.range.startTick && q >= r.range.startTick)
                p->clock = r.range.startTick;
        }
        else if (noteOff)
        {
            if (notesOn && ! RecordNoteOff (r, clock, e))
                return false;
        }
        else if (! RecordControl (r, clock, e))
            return false;
    }
    // The walk above does this for bars it leaves; the bar still being recorded needs it once the
    // queue is empty.
    RedoAccidentals (r);
    return true;
}
