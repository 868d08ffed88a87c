#include "playback/SeqOrnaments.h"
#include <algorithm>
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "playback/SeqInternal.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"

namespace
{
struct TFigureNote
{
    int pitch;
    int num, den; // fraction of the length
};

int Neighbour (const TSeqState& seq, const CRawNote& note, int sPos, int accidental)
{
    int clef = 0, key = 0;
    if (seq.curTrkBar != nullptr)
        seq.curTrkBar->FindClefAndKey (note.m_slot, note.GetStaff(), &clef, &key, nullptr);
    if (accidental != kNoOrnamentAccidental)
        return gPitchUtil.SPosToPitch (sPos, clef, 0) + accidental;
    return gPitchUtil.SPosToPitch (sPos, clef, key);
}

bool QueueNote (TSeqState& seq, const TFigureInput& in, int64_t start, int length, int pitch, int velocity, int offVelocity)
{
    TSeqEvent e = SeqVoiceEvent (*seq.curTrack, in.voice, in.channel, start, SEQ_NOTE_ON);
    e.data1 = (uint8_t) (pitch + in.pitchShift);
    e.data2 = (uint8_t) std::clamp (velocity, 1, 127);
    e.data3 = (uint8_t) offVelocity;
    e.value = start + std::max (1, length);
    return seq.queue.Insert (e) != nullptr;
}
} // namespace

bool SeqGenMordent (TSeqState& seq, CRawNote& note, const TFigureInput& in, const TOrnament& o)
{
    const CHead* head = note.GetHead (0);
    const int main = head->pitch;
    int above = o.accidentalAbove, below = o.accidentalBelow;
    // a mordent has one neighbour: its accidental, on whichever side it stands
    if (o.kind == TOrnament::kMordent)
    {
        int& own = o.playLower ? below : above;
        own = own != kNoOrnamentAccidental ? own : (o.playLower ? above : below);
    }
    int upper = Neighbour (seq, note, head->sPos + 1, above);
    int lower = Neighbour (seq, note, head->sPos - 1, below);
    if (o.playLower)
        std::swap (upper, lower);
    const int b = upper, a = lower; // b the auxiliary note
    int H = in.h;
    if (in.tieLength > 0)
        H = in.tieLength;
    else if (o.kind == TOrnament::kTurn && in.playStyle != 2)
        H = head->clocks;
    std::vector<TFigureNote> fig;
    if (o.kind == TOrnament::kMordent)
    {
        if (o.playType == 0)
            fig = { { main, 1, 8 }, { b, 1, 8 }, { main, 6, 8 } };
        else
            fig = { { main, 1, 8 }, { b, 1, 8 }, { main, 1, 8 }, { b, 1, 8 }, { main, 4, 8 } };
    }
    else
        switch (o.playType)
        {
            case 0: fig = { { b, 1, 4 }, { main, 1, 4 }, { a, 1, 4 }, { main, 1, 4 } }; break;
            case 1: fig = { { main, 4, 8 }, { b, 1, 8 }, { main, 1, 8 }, { a, 1, 8 }, { main, 1, 8 } }; break;
            case 2: fig = { { main, 3, 6 }, { b, 1, 6 }, { main, 1, 6 }, { a, 1, 6 } }; break;
            default: fig = { { b, 1, 8 }, { main, 1, 8 }, { a, 1, 8 }, { main, 5, 8 } }; break;
        }
    const int velocity = SeqNoteVelocity (seq, *seq.curTrack, seq.genBar, note.m_slot, in.voice, note.GetClock(), head->onVelocity, in.velType, in.velValue);
    int64_t start = in.m + head->offsetTime;
    for (const TFigureNote& f : fig)
    {
        const int dk = H * f.num / f.den;
        QueueNote (seq, in, start, dk - 1, f.pitch, velocity, head->offVelocity);
        start += dk;
    }
    return true;
}

int SeqGenTrill (TSeqState& seq, CRawNote& note, const TFigureInput& in, const TOrnament& o)
{
    const int heads = note.m_numParts;
    // D: the longest head (whole tie chains), L: the last head without its tie chain
    int D = 0, L = 0;
    for (int i = 0; i < heads; ++i)
    {
        const CHead* hd = note.GetHead (i);
        const int own = in.playStyle == 2 ? in.h : hd->clocks;
        D = std::max (D, (in.headTie[std::min (i, 7)] > 0 ? in.headTie[std::min (i, 7)] : own) + o.partnerLength);
        L = own;
    }
    int spacing, count = INT32_MAX;
    if (o.tremolo > 0)
    {
        // strokes: eighths, sixteenths ... each a clock short of its value (a value of 4 to 7,
        // as the track's table gives the tremolo marks, is that note value: eighth to 64th); the
        // strokes on the stem of an eighth or shorter add to its own beams, as a player reads
        // them; in a tuplet the value shrinks with the note's
        const int strokes = (o.tremolo >= 4 ? o.tremolo - 3 : o.tremolo) + note.GetNumFlags();
        int unit = 480 >> std::min (strokes, 5);
        if (note.m_tupletTop > 0 && note.m_tupletBot > 0)
            unit = unit * note.m_tupletBot / note.m_tupletTop;
        if (unit < 2)
            return 0; // no repeat unit: the plain note
        count = D / unit + (L % unit != 0 ? 1 : 0);
        D = count * unit;
        spacing = unit - 1;
    }
    else if (o.tremolo < 0)
    {
        const int unit = L / -o.tremolo;
        if (unit < 2)
            return 0; // no repeat unit: the plain note
        count = D / unit;
        spacing = unit - 1;
    }
    else if (o.beamSpacing > 0)
    {
        // the pair's strokes fill both notes, the last one the partner's; in a tuplet the value
        // shrinks with the note's
        spacing = o.beamSpacing;
        if (note.m_tupletTop > 0 && note.m_tupletBot > 0)
            spacing = spacing * note.m_tupletBot / note.m_tupletTop;
        if (spacing < 1)
            return 0;
        count = D / spacing;
    }
    else
        spacing = o.trillClocks;
    if (spacing < 1)
        return 0;
    // a trill and a tremolo pair fill their note to its end: a quarter's trill at 32nds is eight
    // notes, ending on the main note, not seven and a rest
    const bool fills = o.tremolo == 0 && (o.isTrill || o.beamSpacing > 0);
    if (! SeqHasRoomFor (seq, (D / spacing + 1) * heads))
        return -1;
    const int s = o.style & 15;
    const int accelStep = s != 0 ? s + 2 : 0;
    for (int i = 0; i < heads; ++i)
    {
        const CHead* hd = note.GetHead (i);
        if (heads > 1 && hd->Has (CHead::kHidden))
            continue;
        if (SeqDrumReplace (seq, *seq.curTrack) && SeqIsReplacedPitch (seq, hd->pitch))
            continue;
        const int main = hd->pitch;
        int other = main;
        if (o.isTrill)
            // an accidental over the trill is its upper note's
            other = o.trillInterval != 0 ? main + o.trillInterval : Neighbour (seq, note, hd->sPos + 1, o.accidentalAbove);
        else if (o.partner != nullptr && o.tremolo == 0 && o.partner->m_numParts > 0)
            other = o.partner->GetHead (std::min (i, o.partner->m_numParts - 1))->pitch;
        bool onMain = ! o.isTrill || o.auxFirst;
        int accel = accelStep != 0 ? spacing / accelStep : 0;
        int64_t t = in.m + hd->offsetTime;
        int remaining = o.tremolo != 0 ? D : (in.headTie[std::min (i, 7)] > 0 ? in.headTie[std::min (i, 7)] : (in.playStyle == 2 ? in.h : hd->clocks)) + o.partnerLength;
        int velocity = hd->onVelocity;
        int queued = 0;
        while (remaining - spacing >= (fills ? 0 : 1) && queued < count)
        {
            const int clock = (int) (t - seq.genBarTick);
            velocity = SeqNoteVelocity (seq, *seq.curTrack, seq.genBar, seq.curBar->ClockToSlotProportional (clock), in.voice, clock, velocity, in.velType, in.velValue);
            QueueNote (seq, in, t, spacing - 8 + accel, onMain ? main : other, velocity, hd->offVelocity);
            ++queued;
            onMain = ! onMain;
            const int before = remaining;
            t += spacing + accel;
            remaining -= spacing + accel;
            accel = std::max (0, accel - accelStep);
            if (! fills && before - 2 * spacing < 1)
                break;
        }
    }
    return 1;
}
