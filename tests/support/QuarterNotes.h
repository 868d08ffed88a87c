// Scores of four quarter notes in every track bar, for the tests and the benchmarks that need a
// score of some size.
#pragma once
#include <memory>
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"

// The notes of every measure sit on one staff position (one pitch throughout), or climb a staff
// position a beat with bClimbing; bSelected selects each note.
inline void FillQuarterNotes (CScore& s, bool bClimbing, bool bSelected)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            for (int q = 0; q < 4; ++q)
            {
                TInsertRecord rec;
                rec.clock = q * 480;
                rec.slot = q * 256;
                rec.value = 3;
                if (bClimbing)
                    rec.sPos = q;
                auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, q * 480));
                n->IBarItemAt (ChainOf (*tb), rec);
                if (bSelected)
                    n->SetSelected (true);
            }
        }
}

// Every measure's notes of one pitch.
inline void FillWithQuarterNotes (CScore& s) { FillQuarterNotes (s, false, false); }

// A new score of `tracks` x `bars` 4/4 measures whose notes climb, all selected when `selected`.
inline std::unique_ptr<CScore> MakeQuarterNotesScore (int tracks, int bars, bool selected = false)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (LayoutContextOf (s.get(), &gScreenArtist, {}), tracks, bars, true);
    FillQuarterNotes (*s, true, selected);
    return s;
}
