#include "playback/Sequencer.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/Helpers.h"
#include "items/CBeam.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "playback/SeqInternal.h"
#include "playback/SeqOrnaments.h"

namespace
{
constexpr int kMaxTieChain = 256;

int ApplyVelocityRule (int velocity, int velType, int velValue)
{
    switch (velType)
    {
        case 1: return velValue;
        case 0: return velValue + velocity;
        case 2: return MulDiv (velocity, velValue, 100);
        default: return velocity;
    }
}

int HairpinVelocity (const TSeqSpan& h, int bar, int slot)
{
    const int p = bar * 1024 + slot;
    const int s = h.startBar * 1024 + h.startPos;
    const int e = h.endBar * 1024 + h.endPos;
    const int d = e - s;
    const int steps[7] = { h.value, h.steps[0], h.steps[1], h.steps[2], h.steps[3], h.steps[4], h.lastValue };
    // Too short to divide into seven segments, or ending before it starts (an end dragged or
    // read back past the start): its last step holds.
    if (d < 6)
        return steps[6];
    const int seg = (d + 1) / 7;
    const int x = std::clamp (p, std::min (s, e), std::max (s, e)) - s;
    const int k = x / seg;
    if (k >= 6 || k < 0)
        return steps[6];
    const int num = (x - k * seg) * (steps[k + 1] - steps[k]);
    // rounded division, also for falling steps
    return steps[k] + (num >= 0 ? (num + seg / 2) / seg : -((-num + seg / 2) / seg));
}

struct TNoteMarks
{
    int channel = -1; // a mark's channel (0-based), -1 none
    int durPercent = 0;
    int velType = 0;
    int velValue = 0;
    int arpFrom = 0, arpTo = 0; // N, M
    int tremolo = 0;
    int pauseCount = 0;
};

// Notated length of the tie chain that leaves head `part`, from the note's start (a grace
// note's: where it sounds), as far as playback goes on into the chain's next bar. 0 when no
// live tie leaves it.
int TieChainLength (TSeqState& seq, CRawNote& note, int part, bool written)
{
    CTrkBar* tb = seq.curTrkBar;
    const CRawNote* n = &note;
    int p = part;
    int total = 0;
    bool any = false;
    for (int i = 0; i < kMaxTieChain && tb != nullptr; ++i)
    {
        const CHead* h = n->GetHead (p);
        if (h == nullptr || ! h->Has (CHead::kTieOut))
            break;
        CBarItem* tie = tb->FindTieFrom (n, p, false);
        if (tie == nullptr || tie->IsMute())
            break;
        int nextPart = p;
        CRawNote* next = tb->GetTiedNoteAfter (n, &nextPart);
        if (next == nullptr)
            break;
        const int own = written && ! n->IsGrace() ? (int) n->GetDuration() : n->GetHead (p)->clocks;
        any = true;
        // the next note's track bar: this one or a later one of the track
        CTrkBar* holder = nullptr;
        for (int b = tb->m_number; b < tb->m_number + 8 && holder == nullptr; ++b)
            if (CTrkBar* c = seq.score->GetTrkBar (seq.genTrack, b); c != nullptr && c->GetItems() != nullptr && c->GetItems()->Holds (next))
                holder = c;
        // the chain ends where playback goes on elsewhere: a tie into a first ending, on the
        // pass that skips it, sounds to the end of its own note
        if (holder != nullptr && holder != tb && tb->m_number == seq.genBar)
            if (const CBar* bar = seq.score->GetBar (tb->m_number); bar != nullptr && SeqPeekNextBar (seq, *bar) != holder->m_number)
                return total;
        int between = (int) next->GetClock() - (int) n->GetClock();
        if (holder != nullptr)
            for (int b = tb->m_number; b < holder->m_number; ++b)
                if (const CBar* bar = seq.score->GetBar (b))
                    between += bar->GetTotalClocks();
        if (n->IsGrace())
        {
            // a grace note sounds from its own start (before the note it leads into) up to
            // the next one's
            const CHead* nh = next->GetHead (nextPart);
            const int link = between + (nh != nullptr ? nh->offsetTime : 0) - n->GetHead (p)->offsetTime;
            total += link > 0 ? link : own;
        }
        else
            // a tie may pass over other notes of its stream (the ties of an arpeggiated
            // chord): the time up to the next note sounds too
            total += own + std::max (0, between - (int) n->GetDuration());
        tb = holder;
        n = next;
        p = nextPart;
    }
    if (! any)
        return 0;
    const CHead* last = n->GetHead (p);
    return total + (written && ! n->IsGrace() ? (int) n->GetDuration() : (last != nullptr ? last->clocks : 0));
}

// Whether an earlier head of the track sounds on through this note-on's whole length: the end
// of a tie into another stream, which a chord there cannot mute for one head.
bool HeldThrough (const TSeqState& seq, const TSeqEvent& e)
{
    for (const THeldSound& h : seq.heldSounds)
        if (h.track == e.track && h.channel == e.channel && h.key == e.data1 && h.start < e.tick && h.end == e.value)
            return true;
    return false;
}

void HoldSound (TSeqState& seq, const TSeqEvent& e)
{
    // the list keeps only sounds that can still reach the bar being generated
    if (seq.heldSounds.size() >= 64)
        seq.heldSounds.erase (std::remove_if (seq.heldSounds.begin(), seq.heldSounds.end(),
                                              [&seq] (const THeldSound& h) { return h.end < seq.genBarTick; }),
                              seq.heldSounds.end());
    seq.heldSounds.push_back ({ e.track, e.channel, e.data1, e.tick, e.value });
}

// The first note of the (staff, voice) stream at the clock, or null.
const CRawNote* NoteOfStaffAt (CTrkBar& tb, int staff, int voice, int clock)
{
    for (CScoreItem* it = nullptr; tb.GetNextNote (it, TItemSV { staff, voice });)
        if (static_cast<const CBarItem*> (it)->GetClock() == clock)
            return static_cast<const CRawNote*> (it);
    return nullptr;
}

// Where the head of place `rank` (from the lowest) in a roll over `count` heads starts, from
// the note: the heads step evenly from `from` towards `to`, the last one struck on the later of
// the two. Bounds exchanged by an arrow down roll from the top and end on the same tick.
int RollOffset (int from, int to, int rank, int count)
{
    return from + MulDiv (to - from, from > to ? rank : rank + 1, std::max (1, count));
}

bool HasJoinedArpeggio (const CRawNote& note)
{
    for (int i = 0; i < note.GetNumMarks(); ++i)
        if (const TMark* m = note.GetMark (i); m != nullptr && ! m->IsDeleted() && m->IsArpeggio() && m->GetPlayType() == TMark::kJoinedArpeggio)
            return true;
    return false;
}

// A head's place in the roll of a joined arpeggio: among the heads of every chord at the note's
// clock whose arpeggio is joined, by pitch (then in their order); *total is how many they are.
int JoinedArpeggioRank (CTrkBar& tb, const CRawNote& note, int part, int* total)
{
    const int pitch = note.GetHead (part)->pitch;
    int rank = 0, count = 0;
    bool passed = false; // the walk has reached this head
    for (CScoreItem* it = nullptr; tb.GetNextItem (it, NOTE_OBJ);)
    {
        const auto* n = static_cast<const CRawNote*> (it);
        if (n->GetClock() != note.GetClock() || n->IsMute() || ! HasJoinedArpeggio (*n))
            continue;
        for (int k = 0; k < n->m_numParts; ++k)
        {
            const int p = n->GetHead (k)->pitch;
            const bool self = n == &note && k == part;
            rank += ! self && (p < pitch || (p == pitch && ! passed)) ? 1 : 0;
            passed = passed || self;
            ++count;
        }
    }
    *total = std::max (1, count);
    return rank;
}

// A two-note tremolo beam. At the note it starts at: its repeat unit, the partner note (the
// next note of the stream, in this bar or the next) and the length the partner adds. At the
// partner: true, the first note's figure plays it. A beam without strokes plays plain notes.
bool TremoloBeam (TSeqState& seq, CRawNote& note, int h, int playStyle, TOrnament& orn)
{
    CTrkBar& tb = *seq.curTrkBar;
    auto* beam = static_cast<CBeam*> (tb.FindBeamStartingAt (&note));
    if (beam == nullptr || ! beam->Has (CBeam::kIsTremolo))
    {
        const auto* over = static_cast<const CBeam*> (tb.FindBeam (&note));
        return over != nullptr && over->Has (CBeam::kIsTremolo) && over->m_tremoloNotes > 0;
    }
    if (beam->m_tremoloNotes <= 0)
        return false;
    const TItemSV sv { note.GetStaff(), note.GetVoice() };
    CScoreItem* it = &note;
    CRawNote* partner = tb.GetNextNote (it, sv) ? static_cast<CRawNote*> (it) : nullptr;
    if (partner == nullptr)
        if (CTrkBar* next = seq.score->GetTrkBar (seq.genTrack, seq.genBar + 1))
        {
            it = nullptr;
            if (next->GetNextNote (it, sv))
                partner = static_cast<CRawNote*> (it);
        }
    orn.beamSpacing = 480 >> std::min<int> (beam->m_tremoloNotes, 5);
    orn.partner = partner;
    if (partner != nullptr && partner->m_numParts > 0)
        orn.partnerLength = playStyle == 2 ? (int) ((note.GetDuration() + partner->GetDuration()) * 9 / 10) - h
                                           : partner->GetHead (0)->clocks;
    return false;
}

// A trill with a line starts it for its staff and voice; a later note under the line trills as
// it does, unless a tie brings it in (the figure of the note it is tied from holds it).
void FollowTrillLine (TSeqTrack& t, int bar, const CRawNote& note, TOrnament& orn)
{
    const int stream = (note.GetStaff() & 7) * 8 + (note.GetVoice() & 7);
    TSeqTrillLine& line = t.trillLine[stream];
    if (const TMark* own = TrillMarkOf (note))
    {
        line = {};
        if (! own->HasSection() || own->trill.style < 16)
            return;
        line.active = 1;
        line.auxFirst = own->trill.auxFirst != 0 ? 1 : 0;
        line.clocks = own->trill.clocks;
        line.style = own->trill.style;
        line.startBar = bar;
        line.startSlot = note.m_slot;
        line.endBar = bar + own->trill.endBar;
        line.endSlot = own->trill.endSlot;
        line.sPos = note.GetHead (0)->sPos;
        line.accidental = orn.accidentalAbove;
        line.interval = own->trill.interval;
        return;
    }
    if (line.active == 0 || note.IsGrace())
        return;
    const int slot = note.m_slot;
    if (bar < line.startBar || (bar == line.startBar && slot <= line.startSlot))
        return; // a jump back before the line
    if (bar > line.endBar || (bar == line.endBar && slot >= line.endSlot))
    {
        line.active = 0;
        return;
    }
    for (int i = 0; i < note.m_numParts; ++i)
        if (note.GetHead (i)->Has (CHead::kTieIn))
            return;
    orn.isTrill = true;
    orn.trillClocks = line.clocks;
    orn.style = line.style;
    orn.auxFirst = line.auxFirst != 0;
    const CHead* head = note.GetHead (0);
    if (orn.accidentalAbove != kNoOrnamentAccidental)
    {
        line.sPos = head->sPos;
        line.accidental = orn.accidentalAbove;
        line.interval = 0;
    }
    else if (head->sPos == line.sPos)
    {
        orn.accidentalAbove = line.accidental;
        orn.trillInterval = line.interval;
    }
}

// The glissando leaving the note's first head plays the note in its run.
bool PlayedByGlissando (const TSeqState& seq, CRawNote& note)
{
    if (! note.GetHead (0)->Has (CHead::kGlissOut) || seq.curTrkBar == nullptr)
        return false;
    const CBarItem* g = seq.curTrkBar->FindGlissandoFrom (&note, 0);
    return g != nullptr && ! g->IsMute();
}

bool InSpanStaff (const TSeqSpan& s, int staff) { return staff == s.staff || staff == s.endStaff; }

bool IsSwung (const CRawNote& note, const CBar& bar, int& beat)
{
    const bool cut = (bar.m_meter.flags & TMeter::kCutTime) != 0;
    if (! cut && bar.m_meter.botNum != 4)
        return false;
    beat = cut ? 480 : std::max<int> (1, bar.m_meter.beatClocks);
    return note.GetNoteIndex() == EIGHTH_NOTE_INDEX && note.GetNumDots() == 0 && note.m_tupletTop == 0 && ! note.IsGrace()
           && note.GetClock() % beat != 0;
}
} // namespace

int SeqNoteVelocity (TSeqState&, TSeqTrack& t, int bar, int slot, int voice, int clock, int velocity, int velType, int velValue)
{
    const int v = voice & 7;
    const TSeqSpan& ov = t.velocityOverride[v];
    if (ov.HasStart() && ov.value != -1 && ov.Contains (bar, clock))
    {
        velValue = ov.value;
        velType = ov.kind;
    }
    const TSeqSpan& dyn = t.dynamics[v];
    if (dyn.HasStart() && dyn.value != -1 && (dyn.voice == v || dyn.voice == -1) && dyn.StartsBy (bar, slot))
        velocity = dyn.value;
    const TSeqSpan& hp = t.hairpin[v];
    if (hp.HasStart() && hp.value != -1 && (hp.voice == v || hp.voice == -1) && hp.StartsBy (bar, slot))
        velocity = HairpinVelocity (hp, bar, slot);
    if (velValue != 0)
        velocity = ApplyVelocityRule (velocity, velType, velValue);
    return std::clamp (velocity, 1, 127);
}

bool GenNote (TSeqState& seq, CRawNote& note, CBar& bar)
{
    if (note.IsMute())
        return true;
    TSeqTrack& t = *seq.curTrack;
    const int v = note.GetVoice() & 7;
    const int s = note.GetStaff() & 7;
    const int clock = note.GetClock();
    const int64_t m = seq.genBarTick + clock;
    const int playStyle = seq.score->m_playStyle;
    const bool notated = note.GetStatus() == NOTE_OBJ;
    const int heads = note.m_numParts;
    if (heads == 0)
        return true;
    if (PlayedByGlissando (seq, note))
        return true;
    // A note is queued whole or not at all: its heads, switches, returns and pauses.
    if (! SeqHasRoomFor (seq, heads + 3 * note.GetNumMarks() + 4))
        return false;
    if (SeqRecordingSkipVoiceItem (seq, note))
        return true; // the take replaces it
    const bool drumReplace = SeqDrumReplace (seq, t);

    const int h = (int) (note.GetDuration() * 9 / 10);
    // channel: the voice's, else the staff's; a divisi channel on the first head wins
    int channel = t.currentChannel[v] != 0 ? t.currentChannel[v] : std::max (0, t.staffChannel[s] - 1);
    const CHead* first = note.GetHead (0);
    if (first->channel != 0)
        channel = first->channel - 1;

    TNoteMarks mk;
    TOrnament orn;
    // an arpeggio of the staff above reaching down to this chord hands over its offsets
    for (auto it = seq.pendingArpeggios.begin(); it != seq.pendingArpeggios.end(); ++it)
        if (it->track == seq.genTrack && it->bar == seq.genBar && it->clock == clock && it->voice == v)
        {
            mk.arpFrom = it->startOffset;
            mk.arpTo = it->endOffset;
            seq.pendingArpeggios.erase (it);
            break;
        }
    int nextStaffHeads = 0; // H: heads of the chord on the next staff that the arpeggio reaches
    const TMark* arpeggio = nullptr;
    // marks with articulation switches: sent once the note's channel is known
    const TPlayback* switchMarks[16];
    int numSwitchMarks = 0;
    const int64_t u = std::max<int64_t> (0, m + first->offsetTime);
    const auto switches = [] (int v) { return v >= 1 && v <= 127; };
    // the marks, then the record a bend left for this voice's next note
    const int numMarks = note.GetNumMarks();
    const int numRecords = numMarks + (seq.pendingPlayback != 0 ? 1 : 0);
    for (int i = 0; i < numRecords; ++i)
    {
        const TMark* mark = i < numMarks ? note.GetMark (i) : nullptr;
        if (i < numMarks && (mark == nullptr || mark->IsDeleted()))
            continue;
        const TPlayback& p = mark != nullptr ? mark->playback : t.pendingPlayback[v];
        const int markFlags = mark != nullptr ? mark->flags : 0;
        if ((switches (p.keySwitch0) || switches (p.ctrlNum0) || switches (p.prgSwitch0)) && numSwitchMarks < 16)
            switchMarks[numSwitchMarks++] = &p;
        if (p.channelNumber >= 1 && first->channel == 0)
            mk.channel = p.channelNumber - 1;
        if ((p.flags & 1) != 0)
        {
            int from = p.attackFromValue, to = p.attackToValue;
            if (((markFlags >> 4) & 3) == 1)
                std::swap (from, to);
            if (m + from >= 0)
            {
                mk.arpFrom = (m + to < 0) ? from - to : from;
                mk.arpTo = (m + to < 0) ? 0 : to;
            }
            else
            {
                mk.arpFrom = 0;
                mk.arpTo = to - from;
            }
        }
        if (mark != nullptr && mark->IsArpeggio())
            arpeggio = mark;
        if (mark != nullptr && mark->IsArpeggio() && mark->arpeggio.endStaff == 1 && seq.curTrkBar != nullptr)
            if (const CRawNote* below = NoteOfStaffAt (*seq.curTrkBar, s + 1, v, clock))
            {
                nextStaffHeads = below->m_numParts;
                seq.pendingArpeggios.push_back ({ seq.genTrack, seq.genBar, clock, v, mk.arpFrom, mk.arpTo });
            }
        if ((p.flags & 2) != 0)
            mk.durPercent = p.durValue;
        if ((p.flags & 4) != 0)
        {
            mk.velType = p.velocityType;
            mk.velValue = p.velValue;
        }
        if ((p.flags & 32) != 0 && p.pauseValue != 0 && seq.chasing == 0)
        {
            TSeqEvent e {};
            e.tick = u + p.offsetClock0;
            e.code = SEQ_PAUSE;
            e.track = t.track;
            e.voice = (uint8_t) v;
            e.value = p.pauseValue * 100;
            seq.queue.Insert (e);
        }
        if (p.tremolo != 0)
            mk.tremolo = p.tremolo;
        else if (mark == nullptr)
            continue;
        else if (mark->type <= 1)
        {
            // a trill whose style has no speed plays plain
            if (mark->trill.style >= 16)
            {
                orn.isTrill = true;
                orn.trillClocks = mark->trill.clocks;
                orn.style = mark->trill.style;
                orn.auxFirst = mark->trill.auxFirst != 0;
                orn.trillInterval = mark->trill.interval;
            }
        }
        else if (mark->type >= 3 && mark->type <= 6 && heads == 1 && (mark->flags & 0x20) == 0)
        {
            orn.kind = mark->type == 6 ? TOrnament::kTurn : TOrnament::kMordent;
            orn.playType = (mark->flags >> 6) & 3;
            orn.playLower = (mark->flags & TMark::kPlayLower) != 0;
        }
        else if (mark->type >= 13 && mark->type <= 15)
            (mark->DrawsAbove() ? orn.accidentalAbove : orn.accidentalBelow) = mark->type == 13 ? -1 : (mark->type == 14 ? 1 : 0);
    }
    if (notated && seq.curTrkBar != nullptr)
        FollowTrillLine (t, seq.genBar, note, orn);
    orn.tremolo = mk.tremolo;
    const bool playedByFirstNote = notated && note.HasTremoloBeam() && seq.curTrkBar != nullptr && mk.tremolo == 0 && ! orn.isTrill
                                 && TremoloBeam (seq, note, h, playStyle, orn);
    if (mk.channel >= 0)
        channel = mk.channel;
    TNoteSwitches has;
    for (int i = 0; i < numSwitchMarks; ++i)
        SeqMarkSwitches (seq, *switchMarks[i], v, channel, u, has);
    if (mk.durPercent == 0 && notated && t.durationOverride[v].HasStart() && t.durationOverride[v].Contains (seq.genBar, clock)
        && InSpanStaff (t.durationOverride[v], s))
        mk.durPercent = t.durationOverride[v].value;
    int legato = 0;
    if (notated && t.legato[v].HasStart() && t.legato[v].Contains (seq.genBar, note.m_slot) && InSpanStaff (t.legato[v], s))
        legato = t.legato[v].value;
    const int chain = notated && first->Has (CHead::kTieOut) ? TieChainLength (seq, note, 0, playStyle == 2) : 0;
    SeqSwitchReturns (seq, note, channel, mk.tremolo != 0, chain, has);
    seq.pendingPlayback = 0;
    if (playedByFirstNote)
        return true;

    if (notated && (orn.kind != TOrnament::kNone || orn.isTrill || orn.tremolo != 0 || orn.beamSpacing > 0))
    {
        TFigureInput in {};
        in.m = m;
        in.voice = v;
        in.channel = channel;
        const TSeqSpan& ot = t.ottava[s];
        in.pitchShift = t.transposition[v] + t.pitchOffset[v] + (ot.HasStart() && ot.Contains (seq.genBar, note.m_slot) ? ot.value : 0);
        in.h = h;
        in.playStyle = playStyle;
        in.velType = mk.velType;
        in.velValue = mk.velValue;
        for (int i = 0; i < std::min (heads, 8); ++i)
            in.headTie[i] = note.GetHead (i)->Has (CHead::kTieOut) ? TieChainLength (seq, note, i, playStyle == 2) : 0;
        in.tieLength = in.headTie[0];
        if (orn.isTrill || orn.tremolo != 0 || orn.beamSpacing > 0)
        {
            const int r = SeqGenTrill (seq, note, in, orn);
            if (r != 0)
                return r > 0;
        }
        else
            return SeqGenMordent (seq, note, in, orn);
    }

    const bool joinedArpeggio = notated && seq.curTrkBar != nullptr && HasJoinedArpeggio (note);
    // a partial arpeggio rolls the heads its line reaches, the others strike on the beat; a
    // head's place in the roll counts the rolled heads below it (whichever way the stem points)
    const bool partial = arpeggio != nullptr && arpeggio->GetPlayType() == TMark::kPartialArpeggio;
    const auto rolls = [&] (int i) { return ! partial || note.ArpeggioRolls (*arpeggio, i); };
    const auto rollRank = [&] (int i) {
        if (! rolls (i))
            return -1;
        const int pitch = note.GetHead (i)->pitch;
        int rank = 0;
        for (int j = 0; j < heads; ++j)
            if (j != i && rolls (j))
            {
                const int p = note.GetHead (j)->pitch;
                rank += p < pitch || (p == pitch && j < i) ? 1 : 0;
            }
        return rank;
    };
    int rolled = heads;
    if (partial)
        for (int i = rolled = 0; i < heads; ++i)
            rolled += note.ArpeggioRolls (*arpeggio, i) ? 1 : 0;
    int swingBeat = 480;
    const bool swung = playStyle == 1 && IsSwung (note, bar, swingBeat);
    const bool firstBar = clock == 0 && seq.genBarTick == 0;
    for (int i = 0; i < heads; ++i)
    {
        const CHead* hd = note.GetHead (i);
        if (hd == nullptr)
            continue;
        int ch = channel;
        if (mk.channel < 0 && t.staffChannel[hd->GetStaff()] != 0)
            ch = t.staffChannel[hd->GetStaff()] - 1;
        if (hd->channel != 0)
            ch = hd->channel - 1;
        if (drumReplace && SeqIsReplacedPitch (seq, hd->pitch))
            continue;
        if (notated && hd->Has (CHead::kTieIn) && ! firstBar)
        {
            int p = i;
            CBarItem* tie = seq.curTrkBar->FindTieTo (&note, p);
            if (tie == nullptr || ! tie->IsMute())
                continue;
        }
        const bool recorded = playStyle == 0 || hd->Has (CHead::kHidden);
        int64_t start = m;
        if (recorded)
            start = m + hd->offsetTime;
        else if (swung)
            start = (m - clock % swingBeat) + 302;
        int vel = SeqNoteVelocity (seq, t, seq.genBar, note.m_slot, v, (int) (start - seq.genBarTick), hd->onVelocity, mk.velType, mk.velValue);
        if (mk.velValue != 0)
            vel = ApplyVelocityRule (vel, mk.velType, mk.velValue);
        vel = vel < 2 ? 1 : std::min (vel, 127);
        int ottava = 0;
        const TSeqSpan& ot = t.ottava[hd->GetStaff()];
        if (ot.HasStart() && ot.Contains (seq.genBar, note.m_slot))
            ottava = ot.value;
        const int base = playStyle == 2 ? h : hd->clocks;
        int length;
        const int tied = hd->Has (CHead::kTieOut) ? TieChainLength (seq, note, i, playStyle == 2) : 0;
        if (tied > 0)
            length = tied;
        else if (mk.durPercent == 0)
        {
            // a slur's legato reaches on to the next note or rest, across a gap in the voice
            if (legato >= 1 && notated && seq.curTrkBar != nullptr)
                length = std::max (seq.curTrkBar->GetClocksToNext (&note, i) * legato / 100, (int) hd->clocks);
            else
                length = base;
        }
        else
            length = MulDiv (base, mk.durPercent, 100);
        // arpeggio offsets
        if (joinedArpeggio && (mk.arpFrom != 0 || mk.arpTo != 0))
        {
            int total = 1;
            const int rank = JoinedArpeggioRank (*seq.curTrkBar, note, i, &total);
            start += RollOffset (mk.arpFrom, mk.arpTo, rank, total);
        }
        else if (heads == 1)
            start += mk.arpFrom;
        else if ((mk.arpFrom != 0 || mk.arpTo != 0) && rollRank (i) >= 0)
            start += RollOffset (mk.arpFrom, mk.arpTo, rollRank (i) + nextStaffHeads, rolled);
        // a grace note at the front of a pickup sounds before its note (the pickup's content
        // starts at its empty beats' end, not at the bar's start)
        if (bar.GetPickupOffset() != 0 && note.IsGrace() && clock == bar.GetPickupOffset() && hd->offsetTime < 0)
            start = m + hd->offsetTime;
        // a grace note before the first beat of a pass that gives it no lead-in is not lost: it
        // sounds as the pass starts (a pass from the piece's start gives the lead-in they need)
        if (note.IsGrace() && start < seq.passStartTick)
            start = seq.passStartTick;
        TSeqEvent e {};
        e.tick = start;
        e.code = SEQ_NOTE_ON;
        e.sounding = 0;
        e.track = t.track;
        e.voice = (uint8_t) v;
        e.device = t.outputDevice[v];
        e.port = t.port[v];
        e.channel = (uint8_t) (ch & 15);
        e.data1 = (uint8_t) (t.transposition[v] + t.pitchOffset[v] + ottava + hd->pitch);
        e.data2 = (uint8_t) vel;
        e.data3 = hd->offVelocity;
        e.value = (recorded ? start : m) + std::max (length, 1);
        if (notated && HeldThrough (seq, e))
            continue;
        seq.queue.Insert (e);
        if (notated && tied == 0 && length > (int) note.GetDuration())
            HoldSound (seq, e);
    }
    return true;
}

bool GenRest (TSeqState& seq, CRest& rest, CBar&)
{
    if (rest.IsMute() || seq.chasing != 0 || SeqRecordingSkipVoiceItem (seq, rest))
        return true;
    const int numMarks = rest.GetNumMarks();
    const int numRecords = numMarks + (seq.pendingPlayback != 0 ? 1 : 0);
    for (int i = 0; i < numRecords; ++i)
    {
        const TMark* mark = i < numMarks ? rest.GetMark (i) : nullptr;
        if (i < numMarks && (mark == nullptr || mark->IsDeleted()))
            continue;
        const TPlayback& p = mark != nullptr ? mark->playback : seq.curTrack->pendingPlayback[rest.GetVoice() & 7];
        if ((p.flags & 32) == 0 || p.pauseValue == 0)
            continue;
        TSeqEvent e {};
        e.tick = seq.genBarTick + rest.GetClock() + p.offsetClock0;
        e.code = SEQ_PAUSE;
        e.track = seq.curTrack->track;
        e.voice = (uint8_t) rest.GetVoice();
        e.value = p.pauseValue * 100;
        seq.queue.Insert (e);
    }
    return true;
}

bool GenData (TSeqState& seq, CData& data)
{
    TSeqTrack& t = *seq.curTrack;
    const int v = data.GetVoice() & 7;
    if (data.IsMute() || SeqRecordingSkipVoiceItem (seq, data))
        return true;
    if (! SeqHasRoomFor (seq, 1))
        return false;
    TSeqEvent e {};
    e.tick = seq.genBarTick + data.GetClock();
    e.code = SEQ_CHANNEL_MSG;
    e.data1 = (uint8_t) ((data.GetStatus() * 16) & 0xff);
    e.data2 = (uint8_t) data.GetData1();
    e.data3 = (uint8_t) data.GetData2();
    e.track = t.track;
    e.voice = (uint8_t) v;
    e.device = t.outputDevice[v];
    e.port = t.port[v];
    e.channel = (uint8_t) ((t.currentChannel[v] != 0 ? t.currentChannel[v] : t.defaultChannel[v]) & 15);
    return seq.queue.Insert (e) != nullptr;
}

bool GenKeySig (TSeqState& seq, CKeySig& keySig)
{
    TSeqTrack& t = *seq.curTrack;
    const int v = keySig.GetVoice() & 7;
    if (t.recording != 0 && seq.playRange.Contains (seq.genBar, keySig.GetClock()))
        return true;
    TSeqEvent e {};
    e.tick = seq.genBarTick + keySig.GetClock();
    e.code = SEQ_KEY_SIG;
    e.data1 = (uint8_t) keySig.GetValue();
    e.track = t.track;
    e.voice = (uint8_t) v;
    e.device = t.outputDevice[v];
    e.port = t.port[v];
    e.channel = (uint8_t) (t.currentChannel[v] & 15);
    seq.queue.Insert (e);
    return true;
}

void SeqChaseTrillLine (TSeqState& seq, CRawNote& note)
{
    if (note.IsMute() || note.GetStatus() != NOTE_OBJ || note.m_numParts == 0 || seq.curTrack == nullptr || PlayedByGlissando (seq, note))
        return;
    TOrnament orn;
    orn.accidentalAbove = AccidentalMarkOver (note);
    FollowTrillLine (*seq.curTrack, seq.genBar, note, orn);
}
