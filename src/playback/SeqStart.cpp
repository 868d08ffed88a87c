/*
 * Starts, stops and silences playback, and brings the outputs to the state they would have had if
 * the score had been played up to the start position. A start clears the shared TSeqState, stores
 * the position, fills one block per track and resets the event queue; only then are controllers
 * sent and earlier items chased, since both read those blocks and the chase fills the queue. The
 * generation fields are set last because the chase uses them as scratch. Stopping ends the ticking
 * first, then releases what is held and clears the jumpers' pass counters.
 */
#include "playback/Sequencer.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cstring>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "libraries/CSoundMaps.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CJumper.h"
#include "score/CData.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "items/CTempo.h"
#include "playback/CMidi.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "items/CRawNote.h"
#include "playback/SeqInternal.h"
#include "score/CSelect.h"

namespace
{
constexpr int kMaxChased = 256;
constexpr int kMaxResetPairs = 1024;

// One (device, port, channel) of the controller chase; the device keeps all its bits and the
// port its own field (a packed key cut ports from 16 on).
struct TChaseEntry
{
    // The three values form the key that voices are merged on.
    int32_t device, port, channel;
    // In the patch and the fields below, -1 means that no voice has given a value, so nothing is
    // sent for it.
    int32_t patch;
    int16_t volume, pan, volumeController;
};

// Zeroing alone would leave startBar at 0, which is a real bar; -1 is no bar of the score and
// marks the span as unset.
void ClearSpan (TSeqSpan& s)
{
    s = {};
    s.startBar = -1;
}

// Ids below 2000 are used as they are. From 2000 up the id is rebuilt from the instrument, so
// instrument 3 gives 2003, and a negative instrument gives -1.
int OutputDevice (const TTrackVoice& v)
{
    if (v.deviceId < 2000)
        return v.deviceId;
    return v.instrumentId >= 0 ? 2000 + v.instrumentId : -1;
}

// Sets a track's block to its state at the start of playback. The block keeps a plain pointer to
// the track and doesn't own it, so the track must outlive the block's use.
void FillBlock (TSeqState& seq, TSeqTrack& b, CTrack& tr, int index)
{
    // This has to come first: the lines below set only the fields whose starting value isn't zero
    // or comes from the track.
    std::memset (&b, 0, sizeof b);
    b.track = (uint8_t) index;
    b.trackRecord = &tr;
    b.voiceCount = tr.m_numVoices;
    // tablature plays too: the notes it copies from the track above are left out as it is walked
    b.generated = 1;
    b.audible = (tr.m_flags & CTrack::kPlay) != 0 ? 1 : 0;
    b.recording = (tr.m_flags & CTrack::kRecord) != 0 ? 1 : 0;
    for (int v = 0; v < 8; ++v)
    {
        ClearSpan (b.dynamics[v]);
        ClearSpan (b.hairpin[v]);
        ClearSpan (b.legato[v]);
        ClearSpan (b.velocityOverride[v]);
        ClearSpan (b.ottava[v]);
        b.durationOverride[v] = {};
    }
    static constexpr uint8_t harp[7] = { 2, 0, 11, 4, 5, 7, 9 };
    std::memcpy (b.harpScale, harp, sizeof harp);
    for (int s = 0; s < 8; ++s)
        b.staffChannel[s] = tr.m_channels[s];
    // All eight voices are filled, also those past voiceCount, so that a later lookup by voice
    // finds values from the track's own records.
    for (int v = 0; v < 8; ++v)
    {
        const TTrackVoice& tv = tr.m_voices[v];
        // Every voice gets the first voice's device here, while outputDevice holds the voice's
        // own. SeqSilence uses this one to tell which channels it has already reset.
        b.trackDevice[v] = tr.m_voices[0].deviceId;
        b.libraryIndex[v] = tv.libraryIndex;
        // The mask keeps the channel in 0 to 15, the range of the 16-entry held tables and of a
        // MIDI status byte.
        b.defaultChannel[v] = b.currentChannel[v] = tv.channel & 15;
        b.outputDevice[v] = OutputDevice (tv);
        b.port[v] = tv.port;
        b.patch[v] = tv.patchId;
        b.voiceAudible[v] = tr.GetVoicePlay (v) ? 1 : 0;
        b.transposition[v] = tv.pitch + tr.GetPlaybackTranspose();
        b.defaultKeySwitch[v] = gSoundMaps.GetDefaultKeySwitch (tv.deviceId, tv.libraryIndex);
        b.program[v] = tr.GetProgram (v);
    }
    (void) seq;
}
} // namespace

// Both ends belong to the span. From bar 2, position 480, to bar 4, position 0, the point (2, 479)
// is outside and (4, 0) is inside.
bool TSeqSpan::Contains (int bar, int pos) const
{
    if (bar < startBar || (bar == startBar && pos < startPos))
        return false;
    return bar < endBar || (bar == endBar && pos <= endPos);
}

// Looks at the start only: a point past the span's end still gives true.
bool TSeqSpan::StartsBy (int bar, int pos) const
{
    return bar > startBar || (bar == startBar && pos >= startPos);
}

// Gives the clocks by which the earliest grace note of the first bar sounds ahead of startClock,
// or 0 if none does. With startClock 0, a timed grace note at clock 0 with an offset of -60 gives
// 60.
int SeqGraceLeadIn (CScore& score, int startClock)
{
    const CBar* bar = score.GetBar (0);
    if (bar == nullptr)
        return 0;
    int lead = 0;
    for (int t = 0; t < score.GetNumTracks(); ++t)
        if (CTrkBar* tb = score.GetTrkBar (t, 0))
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            {
                const auto* n = static_cast<const CRawNote*> (it);
                const CHead* h = n->m_numParts > 0 ? n->GetHead (0) : nullptr;
                // Only the first head's offset decides, and only a negative one counts; notes
                // without heads and muted notes add nothing.
                if (h == nullptr || ! n->IsGrace() || n->IsMute() || h->offsetTime >= 0)
                    continue;
                // where the note generator starts it: its own time, as recorded or at a pickup's front
                const bool pickupFront = bar->GetPickupOffset() != 0 && (int) n->GetClock() == bar->GetPickupOffset();
                const bool timed = score.m_playStyle == 0 || h->Has (CHead::kHidden) || pickupFront;
                // An untimed note counts from its written clock, so its offset adds nothing to the
                // lead.
                const int start = (int) n->GetClock() + (timed ? h->offsetTime : 0);
                lead = std::max (lead, startClock - start);
            }
    // The lead is held to 1920 clocks, four quarters, however far ahead a recorded grace note
    // lies.
    return std::min (lead, 1920);
}

// Returns false when the start bar doesn't exist, and otherwise the result of sending the start
// message. By the time the bar is looked up, the pending lists and all play counts have already
// been cleared.
bool StartPlay (TSeqState& seq, CScore& given, const TTimeRange& range, int startBar, int startClock, int preRoll, bool chase, bool init)
{
    seq.pendingArpeggios.clear();
    seq.heldSounds.clear();
    seq.repeatSources.clear();
    seq.repeatNesting = 0;
    // From here on everything works on the main score if the given one has one, so bar and track
    // numbers refer to that score.
    CScore& score = given.GetMainScore() != nullptr ? *given.GetMainScore() : given;
    seq.score = &score;
    for (int b = 0; b < score.GetNumBars(); ++b)
        score.GetBar (b)->m_playCount = 0;
    CBar* bar = score.GetBar (startBar);
    if (bar == nullptr)
        return false;
    // Rounds down to a whole sixteenth of 120 clocks, because a MIDI song position can't express
    // anything finer: a start at 500 becomes 480, and a negative one becomes 0.
    const int start = std::max (0, startClock) / 120 * 120;
    // Counts sixteenths from the start of the score: clock 480 in a bar whose score time is 1920
    // gives 2400 / 120 = 20.
    const int sixteenths = (start + bar->m_scoreTime) / 120;
    seq.clockCounter = (int64_t) sixteenths * 120;
    seq.clockSentTick = INT64_MIN;
    seq.retryEvent = nullptr;
    seq.droppedEvents = 0;
    gCurMidi->SendSongPosition (gPrefs.m_syncDeviceIndex, 0, sixteenths);

    seq.codaArmed = seq.fineArmed = 0;
    seq.endReached = 0;
    seq.tempoDotted = 0;
    seq.tempoBeat = 3;
    seq.playRange = range;
    // The bar and tick have to be stored before the chase below, which takes its start position
    // from these two fields and not from parameters.
    SeqStore (seq.currentBar, (int16_t) startBar);
    SeqStore (seq.tickInBar, (int16_t) start);
    // -1 stands for no single staff; it stays when recording with both hands is on, and otherwise
    // the cursor's staff row replaces it.
    seq.recordStaff = -1;
    if (gFlags[kFlagRecordBothHands] == 0)
        seq.recordStaff = (int16_t) score.m_cursor.m_staffRow;
    // Ticks count from the front of the start bar. A pre-roll longer than the start clock makes
    // this negative: start 480 with a pre-roll of 1920 gives -1440.
    SeqStore (seq.currentTick, (int64_t) (start - preRoll));
    seq.passStartTick = start - preRoll;
    seq.pauseMs = 0;
    SeqStore (seq.ticksPlayed, (int64_t) start);
    seq.barStartTick = 0;
    seq.pendingPlayback = 0;
    gCurMidi->SetTempoAndMeter (bar->GetQuarterTempo(), bar->m_meter.topNum, bar->m_meter.botNum);
    SeqStore (seq.barLength, (int16_t) bar->GetTotalClocks());
    seq.beatClocks = (int16_t) bar->GetBeatClocks();

    seq.replacedPitches.clear();
    // One block fewer than the array holds is used; tracks beyond that are neither filled nor
    // chased.
    const int tracks = std::min (score.GetNumTracks(), TSeqState::kMaxTracks - 1);
    // Clears the whole array, not just the tracks in use, so no block survives from an earlier
    // score with more tracks.
    for (int t = 0; t < TSeqState::kMaxTracks; ++t)
        std::memset (&seq.tracks[t], 0, sizeof seq.tracks[t]);
    for (int t = 0; t < tracks; ++t)
    {
        FillBlock (seq, seq.tracks[t], *score.GetTrack (t), t);
        // The selection is read for the first track that replaces drums. While the list is still
        // empty, the next such track asks again.
        if (SeqDrumReplace (seq, seq.tracks[t]) && seq.replacedPitches.empty())
            if (CScore* active = gActiveScore != nullptr ? gActiveScore : &score)
                seq.replacedPitches = SeqSelectedDrumPitches (*active);
    }

    // Must come before the chase, whose events would otherwise be thrown away.
    seq.queue.Reset();
    if (init)
        ChaseControllers (seq, range.startTrack, range.endTrack);
    // At clock 0 of the first bar nothing lies before the start, so there is nothing to chase.
    if (chase && (startBar != 0 || start != 0))
        SeqChase (seq, false);

    seq.generationDone = 0;
    // The chase has left genBar, genTrack and genBarTick at its last item, so they are set again
    // before any filling.
    seq.genBar = (int16_t) startBar;
    for (auto& c : seq.itemCursor)
        c = 0;
    seq.genTrack = 0;
    seq.genBarTick = 0;
    seq.fillTick = 0;
    seq.windowEnd = 0;
    seq.ringIndex = 0;
    SeqWriteRing (seq, startBar, 0);
    seq.filling = 0;
    SeqStore (seq.queuedBars, (int16_t) 0);
    SeqStore (seq.ticking, (uint8_t) 0);
    // Puts the first 1920 clocks of events in the queue before the start message goes out.
    if (init)
        FillAhead (seq, 1920);
    // 0xFA is MIDI Start, for playing from the top; 0xFB is Continue, which makes a receiver go on
    // from the song position sent above.
    return gCurMidi->SendRealtime (gPrefs.m_syncDeviceIndex, 0, seq.clockCounter != 0 ? 0xFB : 0xFA);
}

// Collects the pitches of the selected heads of the first selected note, each pitch once. Without
// a selected note the list is empty.
std::vector<int32_t> SeqSelectedDrumPitches (CScore& score)
{
    std::vector<int32_t> pitches;
    CTrkBar* tb = nullptr;
    CSelect* sel = score.GetSelection();
    auto* note = sel != nullptr ? static_cast<CRawNote*> (sel->GetFirstSelectedNote (true, &tb)) : nullptr;
    if (note == nullptr)
        return pitches;
    for (int h = 0; h < note->GetNumParts(); ++h)
        if (note->GetHead (h)->IsSelected())
            if (std::find (pitches.begin(), pitches.end(), note->GetHead (h)->pitch) == pitches.end())
                pitches.push_back (note->GetHead (h)->pitch);
    return pitches;
}

// Sends patch, pan and volume for the given tracks. Voices that share a device, port and channel
// are merged first, so each output gets one value of a kind; where voices differ, the last one
// that has a value wins.
void ChaseControllers (TSeqState& seq, int firstTrack, int lastTrack)
{
    TChaseEntry list[kMaxChased];
    int count = 0;
    CScore& score = *seq.score;
    const int tracks = std::min (score.GetNumTracks(), TSeqState::kMaxTracks - 1);
    for (int t = std::max (0, firstTrack); t <= lastTrack && t < tracks; ++t)
    {
        CTrack& tr = *score.GetTrack (t);
        TSeqTrack& b = seq.tracks[t];
        int prevPatch = 0;
        bool havePrev = false;
        for (int v = 0; v < std::clamp<int> (tr.m_numVoices, 0, 8); ++v)
        {
            const TTrackVoice& tv = tr.m_voices[v];
            const int channel = tv.channel & 15;
            int volume = tv.volume;
            const int volCtrl = tr.m_volumeController > 0 ? tr.m_volumeController : 7;
            // When controller 1 carries the volume, an unset volume becomes 96 instead of being
            // left out.
            if (volCtrl == 1 && volume == -1)
                volume = 96;
            const int pan = tv.pan;
            int32_t patch = tv.patchId;
            // On devices 0 and 1 only the low byte tells patches apart. Filling the upper bits
            // turns 5 into 0xffffff05, leaves -1 as it is, and makes the upper bits equal for all
            // voices in the test below.
            if (tv.deviceId == 0 || tv.deviceId == 1)
                patch = (int32_t) ((uint32_t) patch | 0xffffff00u);
            // A low byte of 0xff under the same upper bits as the voice before means no patch of
            // its own. After 0x105, a voice with 0x1ff is passed over whole, its volume and pan
            // included, and 0x105 stays the value to compare with.
            if (havePrev && ((uint32_t) patch >> 8) == ((uint32_t) prevPatch >> 8) && (patch & 0xff) == 0xff)
                continue;
            havePrev = true;
            prevPatch = patch;
            b.patch[v] = patch;
            const int device = tv.deviceId;
            int at = 0;
            while (at < count && ! (list[at].device == device && list[at].port == tv.port && list[at].channel == channel))
                ++at;
            if (at == count)
            {
                if (count == kMaxChased)
                    continue; // more distinct outputs than the list holds are not chased
                // The new entry starts with no patch, volume or pan, and with controller 7, the
                // standard MIDI channel volume.
                list[count++] = { device, tv.port, channel, -1, -1, -1, 7 };
            }
            TChaseEntry& e = list[at];
            if (patch != -1)
                e.patch = patch;
            if (volume != -1)
            {
                e.volume = (int16_t) volume;
                e.volumeController = (int16_t) volCtrl;
            }
            if (pan != -1)
                e.pan = (int16_t) pan;
        }
        if (tr.m_numVoices > 0)
            tr.SendTrackControllers();
    }
    // The merged values go out only after all tracks have been read, since a later track may still
    // change an entry. Each output gets its patch first, then pan (controller 10), then volume.
    for (int i = 0; i < count; ++i)
    {
        const TChaseEntry& e = list[i];
        if (e.patch != -1)
            gCurMidi->SendPatch (e.device, e.port, e.channel, e.patch, false);
        if (e.pan != -1)
            gCurMidi->SendShortMessage (e.device, e.port, 0xB0 | e.channel, 10, e.pan);
        if (e.volume != -1 && e.volumeController != -1)
            gCurMidi->SendShortMessage (e.device, e.port, 0xB0 | e.channel, e.volumeController, e.volume);
    }
}

namespace
{
constexpr int kMaxChaseItems = 4000;
// Lies outside the eight voices of a track block, so a tempo, filed under track 0 and controller
// 0, can't replace a voice's item there.
constexpr int kTempoVoice = 127;

struct TChaseItem
{
    int track, voice, controller;
    int bar;
    int64_t barStart; // clocks from the score's start
    CScoreItem* item;
};

// The first test is a range: any status code numbered between the two is chased as well, so the
// order of those constants matters here.
bool IsChasedKind (int status)
{
    return (status >= AFTERTOUCH_OBJ && status <= PITCHBEND_OBJ) || status == PEDAL_OBJ || status == HARPPED_OBJ || status == OTTAVA_OBJ
           || status == DYNAMIC_OBJ || status == HAIRPIN_OBJ || status == EXPRESSION_OBJ || status == SYMBOL_OBJ;
}

// Jump state of the bars before the start: pass counters and armed jumps.
void ChaseJumps (TSeqState& seq, const CBar& bar, int startBar)
{
    CScore& score = *seq.score;
    for (int i = 0; i < bar.CountJumpers(); ++i)
    {
        auto* j = static_cast<CJumper*> (bar.GetJumper (i));
        switch (j->m_kind)
        {
            case CJumper::kRepeat:
                if (j->m_targetBar > startBar)
                    j->m_passCounter = 1;
                break;
            case CJumper::kFirstEnding:
            case CJumper::kFinalEnding:
            {
                // m_numPasses is a bit mask with one bit per pass. With mask 3 and a counter of 0,
                // bit 0 is set and the counter becomes 1; the limit of 8 keeps the shift within
                // eight passes.
                if (j->m_numPasses == 0)
                    j->m_passCounter = 0;
                else if (j->m_passCounter < 8 && (j->m_numPasses & (1 << j->m_passCounter)) != 0)
                    ++j->m_passCounter;
                // Looks at the bar just behind the ending: one of two bars at bar 4 checks bar 6.
                // If that bar exists and has no end repeat, the counting starts over.
                const CBar* after = score.GetBar (bar.m_number + std::max<int> (1, j->m_targetBar));
                if (after != nullptr && ! after->HasEndRepeat())
                    j->m_passCounter = 0;
                break;
            }
            case CJumper::kDSCoda:
            case CJumper::kDCCoda:
                // A jump in the start bar itself doesn't arm anything; only bars that lie wholly
                // before the start do.
                if (bar.m_number < startBar)
                    seq.codaArmed = 1;
                break;
            case CJumper::kDSFine:
            case CJumper::kDCFine:
                if (bar.m_number < startBar)
                    seq.fineArmed = 1;
                break;
            default:
                break;
        }
    }
}

// Keeps the latest item for each track, voice and controller, unless ownEntry asks for a separate
// entry. The kind of item isn't part of the key, so two kinds with the same controller number
// replace each other. A replacement keeps its place in the list.
void Record (std::vector<TChaseItem>& list, const TChaseItem& e, bool ownEntry)
{
    if (! ownEntry)
        for (auto& x : list)
            if (x.track == e.track && x.voice == e.voice && x.controller == e.controller)
            {
                if (x.voice != kTempoVoice || e.voice == kTempoVoice)
                    x = e;
                return;
            }
    // At the limit new entries are dropped, while replacements above still work.
    if ((int) list.size() < kMaxChaseItems)
        list.push_back (e);
}
} // namespace

// Works in two passes: the first walks the bars up to the start and notes which items still
// matter, the second generates events from those items. With forStop set, or without a score, it
// does nothing.
void SeqChase (TSeqState& seq, bool forStop)
{
    if (forStop || seq.score == nullptr)
        return;
    CScore& score = *seq.score;
    const int startBar = seq.currentBar;
    const int startClock = seq.tickInBar;
    seq.chasing = 1;
    std::vector<TChaseItem> list;
    list.reserve (256);
    // Jump state is only built up when repeats are going to be played in this play state.
    const bool jumps = gPlayState == 1 && score.m_bPlayRepeats;
    const int tracks = std::min (score.GetNumTracks(), TSeqState::kMaxTracks - 1);
    int64_t acc = 0;
    // Clocks from the score's start to the start bar. With bars of 1920 and a start in bar 3 this
    // is 5760, so an item's bar 1 gets the tick 1920 - 5760 = -3840.
    int64_t startAcc = 0;
    for (int n = 0; n <= startBar && n < score.GetNumBars(); ++n)
    {
        CBar& bar = *score.GetBar (n);
        if (n == startBar)
            startAcc = acc;
        if (jumps)
            ChaseJumps (seq, bar, startBar);
        for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            // An item exactly at the start clock is left out here, as it belongs to the normal
            // generation. Ending the loop relies on the items standing in order of play clock.
            if (n == startBar && bi->GetPlayClock() >= startClock)
                break;
            if (it->GetStatus() == TEMPO_OBJ)
                Record (list, { 0, kTempoVoice, 0, n, acc, it }, false);
            else if (it->GetStatus() == EXPRESSION_OBJ && static_cast<CExpression*> (it)->GetType() == 1)
                Record (list, { 0, bi->GetVoice(), 0, n, acc, it }, false);
        }
        for (int t = 0; t < tracks; ++t)
        {
            if (seq.tracks[t].generated == 0)
                continue;
            CTrkBar* tb = score.GetTrkBar (t, n);
            if (tb == nullptr)
                continue;
            // The calls below get the note's surroundings through seq, so these fields must match
            // the bar and track being walked.
            seq.genTrack = (int16_t) t;
            seq.genBar = (int16_t) n;
            seq.curTrkBar = tb;
            seq.curTrack = &seq.tracks[t];
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* bi = static_cast<CBarItem*> (it);
                if (n == startBar && bi->GetPlayClock() >= startClock)
                    break;
                const int status = it->GetStatus();
                // a trill line begun before the start goes on over the notes after it; only a
                // note with marks starts one or changes its accidental
                if (status == NOTE_OBJ && static_cast<CRawNote*> (bi)->GetNumMarks() > 0
                    && ! SeqCopiesNoteAbove (seq, *static_cast<CRawNote*> (bi)))
                    SeqChaseTrillLine (seq, *static_cast<CRawNote*> (bi));
                if (! IsChasedKind (status))
                    continue;
                const bool tempoExpr = status == EXPRESSION_OBJ && static_cast<CExpression*> (it)->GetType() == 1;
                // An item without a controller number has nothing to restore. Expressions are the
                // exception, but not those of type 1, which need a number here.
                if (bi->GetCtrlNum() == -1 && ! (status == EXPRESSION_OBJ && ! tempoExpr))
                    continue;
                // Expressions and symbols are all replayed, one after another; for the other kinds
                // only the last one per controller counts.
                const bool own = status == EXPRESSION_OBJ || status == SYMBOL_OBJ;
                Record (list, { t, bi->GetVoice(), std::max (0, bi->GetCtrlNum()), n, acc, it }, own);
            }
        }
        acc += bar.GetTotalClocks();
    }
    for (const TChaseItem& e : list)
    {
        // Puts the generation state back to where the item stood, because the Gen functions take
        // their bar and track from seq.
        seq.genTrack = (int16_t) e.track;
        seq.genBar = (int16_t) e.bar;
        seq.curBar = score.GetBar (e.bar);
        seq.curTrkBar = score.GetTrkBar (e.track, e.bar);
        seq.curTrack = &seq.tracks[e.track];
        // before the start position, so due at the first tick
        seq.genBarTick = e.barStart - startAcc;
        auto* bi = static_cast<CBarItem*> (e.item);
        switch (e.item->GetStatus())
        {
            case TEMPO_OBJ:
            {
                auto* tm = static_cast<CTempo*> (e.item);
                TSeqEvent ev {};
                ev.tick = seq.genBarTick + tm->GetClock();
                ev.code = SEQ_TEMPO;
                // Keeps the tempo at 1 or more, so no event carries a zero or negative tempo.
                ev.value = std::max (1, tm->GetQuarterTempo());
                ev.data2 = seq.curBar->m_meter.topNum;
                ev.data3 = seq.curBar->m_meter.botNum;
                seq.queue.Insert (ev);
                break;
            }
            case DYNAMIC_OBJ: GenDynamic (seq, *static_cast<CDynamic*> (bi)); break;
            case HAIRPIN_OBJ: GenHairpin (seq, *static_cast<CHairpin*> (bi)); break;
            case EXPRESSION_OBJ: GenExpression (seq, *static_cast<CExpression*> (bi)); break;
            case OTTAVA_OBJ: break; // shifts only notes, and none before the start are played
            default:
                if (e.item->GetStatus() >= AFTERTOUCH_OBJ && e.item->GetStatus() <= PITCHBEND_OBJ)
                    GenData (seq, *static_cast<CData*> (bi));
                break;
        }
    }
    seq.queue.Rewind();
    seq.chasing = 0;
}

// Can be called without a score: notes sounding from the queue are still released, and only the
// jumper reset is left out.
void StopPlay (TSeqState& seq)
{
    SeqStore (seq.ticking, (uint8_t) 0);
    SeqSilence (seq, -1, false);
    if (seq.score == nullptr)
        return;
    for (int b = 0; b < seq.score->GetNumBars(); ++b)
    {
        const CBar& bar = *seq.score->GetBar (b);
        for (int i = 0; i < bar.CountJumpers(); ++i)
            static_cast<CJumper*> (bar.GetJumper (i))->m_passCounter = 0;
    }
}

// Releases sounding notes, held switches and, unless keepChannels is set, resets the channels. A
// track of -1 means all; the number narrows only the per-track part, while the notes in the queue
// are released for every track.
void SeqSilence (TSeqState& seq, int track, bool keepChannels)
{
    for (TSeqEvent* e = seq.queue.First(); e != nullptr; e = e->next)
        if (e->code == SEQ_NOTE_ON && e->sounding != 0)
        {
            // Cleared before looking for another holder, so of two notes on one key the first is
            // passed over and the last one sends the note off.
            e->sounding = 0;
            // a key that two notes hold is let go once
            if (SeqOtherHolder (seq.queue, *e, INT64_MAX) != nullptr)
                continue;
            // JUCE counts channels from 1 to 16, the sequencer from 0 to 15, hence the + 1 here
            // and below.
            SeqSendEvent (seq, *e, juce::MidiMessage::noteOff ((e->channel & 15) + 1, e->data1 & 127, (uint8_t) 0));
        }
    if (seq.score == nullptr)
        return;
    struct TPair { int device, channel; };
    TPair reset[kMaxResetPairs];
    int resets = 0;
    const int tracks = std::min (seq.score->GetNumTracks(), TSeqState::kMaxTracks - 1);
    for (int t = 0; t < tracks; ++t)
    {
        if (track != -1 && t != track)
            continue;
        TSeqTrack& b = seq.tracks[t];
        for (int c = 0; c < 16; ++c)
        {
            // A non-zero value marks a record in use. For notes and programs ret is the number to
            // send; for controllers value is the controller number and ret the value it goes back
            // to.
            const TSwitchRecord& n = b.heldNote[c];
            if (n.value != 0)
                gCurMidi->SendMessage (n.device, n.port, juce::MidiMessage::noteOff (c + 1, n.ret & 127, (uint8_t) 0));
            const TSwitchRecord& k = b.heldController[c];
            if (k.value != 0)
                gCurMidi->SendMessage (k.device, k.port, juce::MidiMessage::controllerEvent (c + 1, k.value & 127, k.ret & 127));
            const TSwitchRecord& p = b.heldProgram[c];
            if (p.value != 0)
                gCurMidi->SendMessage (p.device, p.port, juce::MidiMessage::programChange (c + 1, p.ret & 127));
        }
        // One bit per default channel, so voices sharing a channel are handled once: channel 2
        // sets bit value 4.
        uint32_t seen = 0;
        for (int v = 0; v < std::clamp (b.voiceCount, 0, 8); ++v)
        {
            const int dc = b.defaultChannel[v] & 15;
            if ((seen & (1u << dc)) != 0)
                continue;
            seen |= 1u << dc;
            for (int j = 0; j < 16; ++j)
            {
                const TSwitchRecord& n = b.heldNote[j];
                if (n.value == 0)
                    continue;
                // Velocity 1 and not 0, because MIDI treats a note on with velocity 0 as a note
                // off. The key is struck almost silently and let go at once.
                gCurMidi->SendMessage (n.device, n.port, juce::MidiMessage::noteOn (j + 1, n.ret & 127, (uint8_t) 1));
                gCurMidi->SendMessage (n.device, n.port, juce::MidiMessage::noteOff (j + 1, n.ret & 127, (uint8_t) 1));
            }
            const TSwitchRecord& ks = b.itemKeySwitch[v];
            if (ks.value != 0)
            {
                gCurMidi->SendMessage (ks.device, ks.port, juce::MidiMessage::noteOn ((ks.channel & 15) + 1, ks.ret & 127, (uint8_t) 1));
                gCurMidi->SendMessage (ks.device, ks.port, juce::MidiMessage::noteOff ((ks.channel & 15) + 1, ks.ret & 127, (uint8_t) 1));
            }
            if (b.itemProgram[v].value != 0)
                gCurMidi->SendMessage (b.outputDevice[v], b.port[v], juce::MidiMessage::programChange ((b.itemProgram[v].channel & 15) + 1, 0));
            if (keepChannels)
                continue;
            // The list runs across all tracks, so a device and channel pair used by several of
            // them is reset once. When the list is full, further pairs are left as they are.
            const int device = b.trackDevice[v];
            bool done = false;
            for (int i = 0; i < resets && ! done; ++i)
                done = reset[i].device == device && reset[i].channel == dc;
            if (done || resets == kMaxResetPairs)
                continue;
            reset[resets++] = { device, dc };
            gCurMidi->ResetChannel (b.outputDevice[v], b.port[v], b.libraryIndex[v], dc);
        }
    }
}

// Takes over the tracks' current play settings without restarting. Blocks that were never filled
// have no track record and are skipped.
void SeqResetTracks (TSeqState& seq)
{
    if (seq.score == nullptr)
        return;
    const int tracks = std::min (seq.score->GetNumTracks(), TSeqState::kMaxTracks - 1);
    for (int t = 0; t < tracks; ++t)
    {
        TSeqTrack& b = seq.tracks[t];
        if (b.generated == 0 || b.trackRecord == nullptr)
            continue;
        uint8_t any = 0;
        for (int v = 0; v < 8; ++v)
        {
            const uint8_t on = b.trackRecord->GetVoicePlay (v) ? 1 : 0;
            SeqStore (b.voiceAudible[v], on);
            any |= on;
        }
        // A track is audible here if at least one of its voices is, whereas FillBlock takes the
        // flag from the track itself.
        SeqStore (b.audible, any);
    }
}
