// Four quarter notes in every track bar of a score, for tests that need a score of some size.
#pragma once
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"

inline void FillWithQuarterNotes (CScore& s)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            tb->LinkChain(); // the note records read the current track
            for (int q = 0; q < 4; ++q)
            {
                TInsertRecord rec;
                rec.clock = q * 480;
                rec.slot = q * 256;
                rec.value = 3;
                static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, q * 480))->IBarItemAt (rec);
            }
        }
}
