// Music written straight into a score's track bars for the measure tasks' tests.
#pragma once
#include <algorithm>
#include "commands/ProgramLayoutContext.h"
#include <ostream>
#include <vector>
#include "../items/NoteFixture.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace measure_music
{
// Clocks of the note values by index: 2 half, 3 quarter, 4 eighth.
inline int ValueClocks (int value) { return 1920 >> (value - 1); }

// The k-th note of a run: staff positions climb through thirteen steps around the middle
// line, the pitch is the C major pitch of the position in the treble clef.
inline int SPosOf (int k) { return k % 13 - 6; }
inline int PitchOf (int k) { return CRawNote::PitchFromSPos (SPosOf (k), 0, 0, 0); }
// The pitches of the notes k .. k + n - 1.
inline std::vector<int> PitchesFrom (int k, int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back (PitchOf (k + i));
    return out;
}

// The k-th note of a run (see PitchOf), of `value` at clock.
inline CNote* PutNote (CScore& s, int track, int bar, int clock, int value, int k)
{
    const int pitch = PitchOf (k);
    CTrkBar* tb = s.GetTrkBar (track, bar);
    auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.slot = clock * 1024 / std::max (1, s.GetBar (bar)->GetBarClocks());
    rec.value = value;
    rec.headClocks = ValueClocks (value);
    rec.pitch = pitch;
    rec.sPos = SPosOf (k);
    n->IBarItemAt (ChainOf (*tb), rec);
    n->GetHead (0)->pitch = (uint8_t) pitch;
    return n;
}

// Beams the measure's eighths by its meter, lays it out and counts its content.
inline void FinishBar (CScore& s, int bar)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        CTrkBar* tb = s.GetTrkBar (t, bar);
        CAutoBeam beamer;
        beamer.Init (LayoutContextOf (&s, gArtist, {}), tb, true, 0, false);
        beamer.BeamVoice (t, { 0, 0 }, 0, 0x7fff);
        tb->RedoSlots (0, 0x7fff);
    }
    s.GetBar (bar)->BuildBeatChart (ProgramLayoutContext (s.GetBar (bar)->m_pScore), true);
    s.GetBar (bar)->CalcActualClocks();
}

// Every measure of every track full of quarters, the notes of each track counted from 0.
inline void FillQuarters (CScore& s)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        int k = 0;
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (int c = 0; c < s.GetBar (b)->GetBarClocks(); c += 480)
                PutNote (s, t, b, c, 3, k++);
    }
    for (int b = 0; b < s.GetNumBars(); ++b)
        FinishBar (s, b);
}

struct TPlayed
{
    int clock;
    int pitch;
    int duration;
    bool operator== (const TPlayed& o) const { return clock == o.clock && pitch == o.pitch && duration == o.duration; }
};
inline std::ostream& operator<< (std::ostream& os, const TPlayed& p)
{
    return os << "{" << p.clock << " " << p.pitch << " " << p.duration << "}";
}

// The live notes of a track's measure: clock, first head's pitch and duration.
inline std::vector<TPlayed> NotesOf (CScore& s, int track, int bar)
{
    std::vector<TPlayed> out;
    for (CScoreItem* it = nullptr; s.GetTrkBar (track, bar)->GetNextNoteAll (it);)
    {
        auto* n = static_cast<CNote*> (it);
        out.push_back ({ n->GetClock(), n->GetHead (0)->pitch, (int) n->GetDuration() });
    }
    return out;
}

// Every live item of a status in a track's measure.
inline int CountItems (CScore& s, int track, int bar, int status)
{
    int n = 0;
    for (CScoreItem* it = nullptr; s.GetTrkBar (track, bar)->GetNextItem (it, status);)
        ++n;
    return n;
}
} // namespace measure_music
