#include "playback/Sequencer.h"
#include <algorithm>
#include "app/Flags.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CGlissando.h"
#include "items/CBend.h"
#include "items/CGraphic.h"
#include "items/CGuitarFrame.h"
#include "items/CHarpPed.h"
#include "items/CHairpin.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/CPedal.h"
#include "items/COttava.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "playback/CMidi.h"
#include "playback/SeqInternal.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

namespace
{
constexpr int kBarLevel = 128;

bool GenTempo (TSeqState& seq, CTempo& tempo, const CBar& bar)
{
    if (! SeqHasRoomFor (seq, 1))
        return false;
    TSeqEvent e {};
    e.tick = seq.genBarTick + tempo.GetClock();
    e.code = SEQ_TEMPO;
    e.value = std::max (1, tempo.GetQuarterTempo());
    e.data2 = (uint8_t) bar.m_meter.topNum;
    e.data3 = (uint8_t) bar.m_meter.botNum;
    if (seq.queue.Insert (e) == nullptr)
        return false;
    const int flags = tempo.m_flags1;
    seq.tempoBeat = (flags >> 4) & 15;
    seq.tempoDotted = (uint8_t) ((flags >> 2) & 1);
    if (e.tick <= 0)
        gCurMidi->SetTempoAndMeter (e.value, e.data2, e.data3);
    return true;
}

// Tempo marks of the bar's own buffer; itemCursor[128] counts the items already done.
bool WalkBarLevel (TSeqState& seq, CBar& bar)
{
    int n = 0;
    CScoreItem* it = nullptr;
    while (bar.GetNextItem (it, 0))
    {
        const int number = n++;
        if (number < seq.itemCursor[kBarLevel])
            continue;
        bool ok = true;
        if (it->GetStatus() == TEMPO_OBJ)
            ok = GenTempo (seq, *static_cast<CTempo*> (it), bar);
        else if (it->GetStatus() == EXPRESSION_OBJ)
            ok = GenExpression (seq, *static_cast<CExpression*> (it));
        if (! ok)
        {
            seq.itemCursor[kBarLevel] = number;
            return false;
        }
    }
    seq.itemCursor[kBarLevel] = -1;
    return true;
}

void ExpireChannels (TSeqState& seq, int64_t tick)
{
    TSeqTrack& t = *seq.curTrack;
    for (int v = 0; v < 8; ++v)
        if (t.channelExpiry[v] != 0 && tick >= t.channelExpiry[v])
        {
            t.currentChannel[v] = t.defaultChannel[v];
            t.channelExpiry[v] = 0;
        }
}

void OttavaSpan (TSeqState& seq, COttava& item)
{
    const int s = item.GetStaff() & 7;
    TSeqSpan& span = seq.curTrack->ottava[s];
    span = {};
    span.value = item.m_pitchOffset;
    span.lastValue = span.value;
    span.startBar = seq.genBar;
    span.startPos = item.m_slot;
    span.endBar = seq.genBar + item.GetEndBar();
    span.endPos = item.GetEndSlot();
    span.voice = -1;
}
} // namespace

// A tablature track below a notation track mostly shows that track's own notes: the tablature
// command and pasting copy them there (as sounding pitches, the ottava taken in), and a guitar
// part a file writes on both staves is read so (its tablature numbering its voices apart). Such
// a copy is not played twice. Every other note on tablature sounds: a part written only as
// tablature plays.
bool SeqCopiesNoteAbove (const TSeqState& seq, const CRawNote& note)
{
    const TSeqTrack& t = *seq.curTrack;
    if (t.trackRecord == nullptr || t.trackRecord->m_trackType != CTrack::kTablature || seq.genTrack == 0)
        return false;
    const CTrack* above = seq.score->GetTrack (seq.genTrack - 1);
    CTrkBar* tb = seq.score->GetTrkBar (seq.genTrack - 1, seq.genBar);
    if (above == nullptr || above->m_trackType < CTrack::kOneStaff || above->m_trackType > CTrack::kThreeStaves || tb == nullptr)
        return false;
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
    {
        auto* other = static_cast<CRawNote*> (it);
        if (other->GetClock() != note.GetClock() || other->IsGrace() != note.IsGrace()
            || other->GetDuration() != note.GetDuration())
            continue;
        int shift = 0;
        bool shiftKnown = false;
        bool all = true;
        // each with its voice's pitch: the tablature holds its notes in its strings' octave
        const int octaves = t.trackRecord->GetVoicePitch (note.GetItemSV().voice) - above->GetVoicePitch (other->GetItemSV().voice);
        for (int i = 0; i < note.GetNumParts() && all; ++i)
        {
            const int pitch = note.GetHead (i)->pitch + octaves;
            bool found = false;
            for (int j = 0; j < other->GetNumParts() && ! found; ++j)
            {
                const int written = other->GetHead (j)->pitch;
                if (written != pitch && ! shiftKnown)
                {
                    shift = tb->GetOttavaShift (other);
                    shiftKnown = true;
                }
                found = written == pitch || written + shift == pitch;
            }
            all = found;
        }
        if (all && note.GetNumParts() > 0)
            return true;
    }
    return false;
}

namespace
{
// Velocity dynamics, hairpins, ottavas and slurs' legato are spans the notes read when they are generated. One
// at the note's clock and at or before its slot belongs to the note even when it was stored after
// it (a note entered before a dynamic or an 8va at its clock goes in front of it): it takes effect
// first. Setting a span twice gives the same span, so the walk reaching it later is harmless.
void SpansAtNote (TSeqState& seq, const CRawNote& note)
{
    for (CBarItem* it = const_cast<CRawNote&> (note).NextItem();
         seq.curTrkBar->GetItems()->Holds (it) && ! it->IsEOB() && it->GetClock() == note.GetClock(); it = it->NextItem())
    {
        if (it->IsDeleted() || it->GetSlot() > note.GetSlot())
            continue;
        if (it->GetStatus() == DYNAMIC_OBJ && static_cast<CDynamic*> (it)->GetPlayType() == 0)
            GenDynamic (seq, *static_cast<CDynamic*> (it));
        else if (it->GetStatus() == HAIRPIN_OBJ && static_cast<CHairpin*> (it)->m_playType == 0)
            GenHairpin (seq, *static_cast<CHairpin*> (it));
        else if (it->GetStatus() == OTTAVA_OBJ)
            OttavaSpan (seq, *static_cast<COttava*> (it));
        else if (it->GetStatus() == SLUR_OBJ && ! it->IsMute())
            SeqSlurLegato (seq, *static_cast<CSlur*> (it));
    }
}
} // namespace

bool SeqWalkTrack (TSeqState& seq)
{
    CScore* score = seq.score;
    seq.curBar = score->GetBar (seq.genBar);
    seq.curTrkBar = score->GetTrkBar (seq.genTrack, seq.genBar);
    seq.curTrack = &seq.tracks[seq.genTrack];
    if (seq.curBar == nullptr)
        return true;
    if (seq.genTrack == 0 && seq.itemCursor[kBarLevel] != -1 && ! WalkBarLevel (seq, *seq.curBar))
        return false;
    int64_t& cursor = seq.itemCursor[seq.genTrack];
    if (cursor == -1)
        return true;
    CItemBuffer* buf = seq.curTrkBar != nullptr ? seq.curTrkBar->GetItems() : nullptr;
    CBarItem* item = buf != nullptr ? buf->First() : nullptr;
    if (item == nullptr)
    {
        cursor = -1;
        return true;
    }
    uint8_t* const base = (uint8_t*) item;
    item = (CBarItem*) (base + cursor);
    for (; buf->Holds (item) && ! item->IsEOB(); item = item->NextItem())
    {
        cursor = (int64_t) ((uint8_t*) item - base);
        if (item->IsDeleted() || seq.curTrack->generated == 0)
            continue;
        // live items are in clock order: the rest waits for a later window
        if (seq.genBarTick + item->GetClock() >= seq.windowEnd)
            return true;
        ExpireChannels (seq, seq.genBarTick + item->GetClock());
        const int status = item->GetStatus();
        bool ok = true;
        if ((status == NOTE_OBJ || status == RAWNOTE_OBJ) && SeqCopiesNoteAbove (seq, *static_cast<CRawNote*> (item)))
            continue;
        if (status == NOTE_OBJ || status == RAWNOTE_OBJ)
        {
            SpansAtNote (seq, *static_cast<CRawNote*> (item));
            ok = GenNote (seq, *static_cast<CRawNote*> (item), *seq.curBar);
        }
        else if (status == REST_OBJ)
            GenRest (seq, *static_cast<CRest*> (item), *seq.curBar);
        else if (status >= AFTERTOUCH_OBJ && status <= PITCHBEND_OBJ)
            ok = GenData (seq, *static_cast<CData*> (item));
        else if (status == KEYSIG_OBJ)
            GenKeySig (seq, *static_cast<CKeySig*> (item));
        else if (status == OTTAVA_OBJ)
            OttavaSpan (seq, *static_cast<COttava*> (item));
        else if (status == DYNAMIC_OBJ)
            ok = GenDynamic (seq, *static_cast<CDynamic*> (item));
        else if (status == HAIRPIN_OBJ)
            ok = GenHairpin (seq, *static_cast<CHairpin*> (item));
        else if (status == EXPRESSION_OBJ)
            ok = GenExpression (seq, *static_cast<CExpression*> (item));
        else if (status == GLISSANDO_OBJ)
            GenGlissando (seq, *static_cast<CGlissando*> (item));
        else if (status == SLUR_OBJ)
            GenSlur (seq, *static_cast<CSlur*> (item));
        else if (item->IsGraphic())
            GenGraphic (seq, *static_cast<CGraphic*> (item));
        else if (status == SYMBOL_OBJ)
            GenSymbol (seq, *static_cast<CSymbol*> (item));
        else if (status == HARPPED_OBJ)
            GenHarpPedal (seq, *static_cast<CHarpPed*> (item));
        else if (status == GUITARFRAME_OBJ)
            GenGuitarFrame (seq, *static_cast<CGuitarFrame*> (item));
        else if (status == BEND_OBJ)
            GenBend (seq, *static_cast<CBend*> (item));
        else if (status == PEDAL_OBJ)
            GenPedal (seq, *static_cast<CPedal*> (item));
        if (! ok)
            return false;
    }
    cursor = -1;
    return true;
}

void SeqWalkRepeatedBar (TSeqState& seq, int bar, int64_t tick)
{
    const int16_t genBar = seq.genBar;
    const int64_t genBarTick = seq.genBarTick;
    const int64_t cursor = seq.itemCursor[seq.genTrack];
    const int64_t barLevel = seq.itemCursor[kBarLevel];
    const int64_t windowEnd = seq.windowEnd;
    CBar* curBar = seq.curBar;
    CTrkBar* curTrkBar = seq.curTrkBar;
    TSeqTrack* curTrack = seq.curTrack;
    seq.genBar = (int16_t) bar;
    seq.genBarTick = tick;
    seq.itemCursor[seq.genTrack] = 0;
    seq.itemCursor[kBarLevel] = -1; // tempo and bar-level items are the repeating bar's own
    seq.windowEnd = INT64_MAX;      // the repeated bar is played whole, as its sign is
    SeqWalkTrack (seq); // what does not fit is not repeated
    seq.windowEnd = windowEnd;
    seq.genBar = genBar;
    seq.genBarTick = genBarTick;
    seq.itemCursor[seq.genTrack] = cursor;
    seq.itemCursor[kBarLevel] = barLevel;
    seq.curBar = curBar;
    seq.curTrkBar = curTrkBar;
    seq.curTrack = curTrack;
}

void FillAhead (TSeqState& seq, int ticks)
{
    if (seq.generationDone != 0 || seq.filling != 0 || SeqLoad (seq.queuedBars) > 1 || seq.score == nullptr)
        return;
    seq.filling = 1;
    seq.windowEnd = std::max (seq.fillTick, SeqLoad (seq.currentTick)) + std::max (1, ticks);
    const int tracks = std::min (seq.score->GetNumTracks(), TSeqState::kMaxTracks - 1);
    for (seq.genTrack = 0; seq.genTrack < tracks; ++seq.genTrack)
        if (! SeqWalkTrack (seq))
        {
            seq.filling = 0;
            return; // the window is not done: the next call asks for it again
        }
    seq.filling = 0;
    bool barDone = seq.itemCursor[kBarLevel] == -1;
    for (int t = 0; t < tracks && barDone; ++t)
        barDone = seq.itemCursor[t] == -1;
    if (! barDone)
    {
        seq.fillTick = seq.windowEnd;
        return;
    }
    // The end-of-bar marker must not be lost: finish the bar only when its node is free.
    if (! seq.queue.HasRoom (0))
        return;
    CBar* bar = seq.score->GetBar (seq.genBar);
    if (bar == nullptr)
    {
        SeqStore (seq.generationDone, (uint8_t) 1);
        return;
    }
    for (auto& c : seq.itemCursor)
        c = 0;
    ++bar->m_playCount;
    seq.genTrack = 0;
    seq.genBarTick += bar->GetTotalClocks();
    seq.fillTick = std::min (seq.windowEnd, seq.genBarTick);
    CBar* next = SeqNextBar (seq, *bar);
    TSeqEvent e {};
    e.tick = seq.genBarTick;
    e.code = SEQ_END_OF_BAR;
    e.value = next != nullptr ? next->m_number : -1;
    SeqAdd (seq.queuedBars, (int16_t) 1);
    seq.queue.Insert (e);
    if (next != nullptr)
    {
        seq.genBar = (int16_t) next->m_number;
        SeqWriteRing (seq, next->m_number, seq.genBarTick);
    }
    else
        SeqStore (seq.generationDone, (uint8_t) 1);
}

namespace
{
CJumper* JumperOf (const CBar& bar, int i) { return static_cast<CJumper*> (bar.GetJumper (i)); }

// The jump the jumpers after `bar` decide on: the target bar index, -1 for no jump, -2 for
// the end of playback (a "Fine" taken, or a target outside the score).
int JumpAfter (TSeqState& seq, const CBar& bar)
{
    const int count = bar.CountJumpers();
    for (int i = 0; i < count; ++i)
    {
        CJumper* j = JumperOf (bar, i);
        if (j == nullptr)
            continue;
        bool jump = false;
        switch (j->m_kind)
        {
            case CJumper::kToCoda:
                if (seq.codaArmed > 0)
                {
                    seq.codaArmed = 0;
                    jump = true;
                }
                break;
            case CJumper::kDSCoda:
            case CJumper::kDCCoda:
                jump = seq.codaArmed == 0;
                seq.codaArmed = jump ? 1 : 0;
                break;
            case CJumper::kDSFine:
            case CJumper::kDCFine:
                jump = seq.fineArmed == 0;
                seq.fineArmed = jump ? 1 : 0;
                break;
            case CJumper::kFine:
                if (seq.fineArmed > 0)
                {
                    seq.fineArmed = 0;
                    return -2;
                }
                break;
            case CJumper::kRepeat:
                if (j->m_passCounter < j->m_numPasses)
                {
                    ++j->m_passCounter;
                    jump = true;
                }
                else
                    j->m_passCounter = 0;
                break;
            default:
                break;
        }
        if (jump)
            return (j->m_targetBar < 0 || j->m_targetBar >= seq.score->GetNumBars()) ? -2 : j->m_targetBar;
    }
    return -1;
}

// The endings of the bar reached: the bar to go on with, or -1 to play this one.
int EndingJump (TSeqState& seq, const CBar& bar)
{
    CScore& score = *seq.score;
    const int count = bar.CountJumpers();
    for (int i = 0; i < count; ++i)
    {
        CJumper* j = JumperOf (bar, i);
        if (j == nullptr || (j->m_kind != CJumper::kFirstEnding && j->m_kind != CJumper::kFinalEnding))
            continue;
        const int span = std::max<int> (1, j->m_targetBar);
        const int mask = j->m_numPasses;
        if (mask == 0)
        {
            j->m_passCounter = 0;
            continue;
        }
        CBar* lastBar = score.GetBar (bar.m_number + span - 1);
        if (lastBar != nullptr)
            if (CJumper* rep = static_cast<CJumper*> (lastBar->GetRepeatJumper()))
            {
                rep->m_passCounter = 0;
                rep->m_numPasses = 1;
            }
        if (j->m_passCounter < 8 && (mask & (1 << j->m_passCounter)) != 0)
        {
            ++j->m_passCounter;
            if (lastBar != nullptr && ! lastBar->HasEndRepeat())
                j->m_passCounter = 0;
            continue;
        }
        const int after = bar.m_number + span;
        CBar* afterBar = score.GetBar (after);
        if (afterBar == nullptr)
        {
            j->m_passCounter = 0;
            continue;
        }
        CJumper* next = static_cast<CJumper*> (afterBar->GetEnding());
        if (next == nullptr)
            j->m_passCounter = 0;
        CBar* endingLast = score.GetBar (after - 1);
        if (endingLast != nullptr && endingLast->HasEndRepeat())
        {
            // the endings of one section count its passes together: the next one is reached
            // on this pass, this one on the next
            if (next != nullptr)
            {
                next->m_passCounter = j->m_passCounter;
                j->m_passCounter = (uint8_t) std::min (j->m_passCounter + 1, 8);
            }
            return after;
        }
        j->m_passCounter = 0;
    }
    return -1;
}
} // namespace

CBar* SeqNextBar (TSeqState& seq, const CBar& bar)
{
    CScore* score = seq.score;
    const int index = bar.m_number;
    if (gFlags[kFlagRangeFromSelection] == 0 && index >= seq.playRange.endBar)
        return gFlags[kFlagLoop] != 0 ? score->GetBar (seq.playRange.startBar) : nullptr;
    const int last = score->GetNumBars() - 1;
    if (gPlayState != 1 || ! score->m_bPlayRepeats)
        return index < last ? score->GetBar (index + 1) : nullptr;
    int target = JumpAfter (seq, bar);
    if (target == -2)
        return nullptr;
    if (target == -1)
    {
        if (index >= last)
            return nullptr;
        target = index + 1;
    }
    // An ending may send playback past itself; the bar reached is looked at again (bounded:
    // a loop of endings cannot hold the generator).
    for (int guard = 0; guard < score->GetNumBars() + 1; ++guard)
    {
        const int skip = EndingJump (seq, *score->GetBar (target));
        if (skip < 0)
            break;
        target = skip;
    }
    return score->GetBar (target);
}

int SeqPeekNextBar (TSeqState& seq, const CBar& bar)
{
    // choosing the bar moves the repeats' and endings' pass counters and arms or disarms the
    // coda and fine jumps: all of it is put back
    struct TSaved
    {
        CJumper* jumper;
        decltype (CJumper::m_passCounter) passCounter;
        decltype (CJumper::m_numPasses) numPasses;
    };
    std::vector<TSaved> saved;
    for (int b = 0; b < seq.score->GetNumBars(); ++b)
        if (const CBar* at = seq.score->GetBar (b))
            for (int i = 0; i < at->CountJumpers(); ++i)
                if (CJumper* j = JumperOf (*at, i))
                    saved.push_back ({ j, j->m_passCounter, j->m_numPasses });
    const auto coda = seq.codaArmed;
    const auto fine = seq.fineArmed;
    const CBar* next = SeqNextBar (seq, bar);
    for (const TSaved& k : saved)
    {
        k.jumper->m_passCounter = k.passCounter;
        k.jumper->m_numPasses = k.numPasses;
    }
    seq.codaArmed = coda;
    seq.fineArmed = fine;
    return next != nullptr ? next->m_number : -1;
}
