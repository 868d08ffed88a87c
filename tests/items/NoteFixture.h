#pragma once
#include "score/CTrkBar.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/TInsertRecord.h"
#include "score/ScoreGlobals.h"
#include "support/DrawingFixture.h"
#include <cstring>
#include <initializer_list>
#include "score/TRecordChain.h"

// Gives a note made with one head at positions[0] a head at every further staff position,
// growing its record in the track bar; returns the note's (possibly moved) address.
inline CNote* AddChordHeads (CTrkBar& tb, CNote* n, std::initializer_list<int> positions)
{
    const int extra = (int) positions.size() - 1;
    if (extra > 0)
        n = static_cast<CNote*> (tb.ResizeItem (n, 16 * extra));
    int i = 0;
    for (int pos : positions)
    {
        CHead* h = n->GetHead (0);
        if (i > 0)
        {
            n->m_numParts = (uint8_t) (i + 1);
            h = n->GetHead (i);
            std::memcpy ((void*) h, n->GetHead (0), sizeof (CHead));
        }
        h->sPos = (int8_t) pos;
        ++i;
    }
    return n;
}

// A quarter note of `pitch` with one head on staff position sPos at clock of a score's track bar
// (slot as for 4/4); the caller fills the gaps and spaces the measure.
inline CNote* AddQuarterNote (CTrkBar& tb, int clock, int sPos, int pitch)
{
    auto* n = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.slot = clock * 1024 / 1920;
    rec.sPos = sPos;
    rec.pitch = pitch;
    n->IBarItemAt (ChainOf (tb), rec);
    n = AddChordHeads (tb, n, { sPos });
    n->GetHead (0)->pitch = (uint8_t) pitch;
    return n;
}

// A track bar outside any score, with helpers that build notes and rests in it.
struct TNoteBar
{
    CTrkBar tb;

    TNoteBar() { tb.Init (nullptr, 0, 0); }

    // A notated note of value `index` at clock with heads at the given staff positions
    // (pitches in C major, treble clef), stem as asked.
    CNote* Note (std::initializer_list<int> positions, bool stemUp, int index = 3, int clock = 0)
    {
        auto* n = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, clock));
        TInsertRecord rec;
        rec.clock = clock;
        rec.value = index;
        rec.sPos = *positions.begin();
        rec.stemDir = stemUp ? 1 : 2;
        n->IBarItemAt (ChainOf (tb), rec);
        n = AddChordHeads (tb, n, positions);
        n->SetStemUp (stemUp);
        n->RedoHeads();
        return n;
    }

    CRest* Rest (int index, int sPos, int clock = 0)
    {
        auto* r = static_cast<CRest*> (tb.CreateItem (REST_OBJ, clock));
        TInsertRecord rec;
        rec.clock = clock;
        rec.value = index - 7;
        rec.sPos = sPos;
        rec.bSPosChosen = true;
        r->IBarItemAt (rec);
        return r;
    }

    // The context of drawing this bar's items into `artist`: the bar is in no score, so it is
    // drawn in `score`'s first system, measure, staff and track.
    TDrawContext DrawContext (CArtist& artist, CScore& score)
    {
        CLine& line = score.Lines()[0];
        TDrawContext dc = PageDrawContext (artist, score);
        dc.page = line.GetPage();
        dc.line = &line;
        dc.bar = line.GetFirstBar();
        dc.staff = line.GetStaff (0);
        dc.track = line.GetTrack (0);
        dc.trkBar = &tb;
        return dc;
    }

    CRawHead* First()
    {
        CScoreItem* p = nullptr;
        return tb.GetNextItem (p, 0) ? static_cast<CRawHead*> (p) : nullptr;
    }
};
