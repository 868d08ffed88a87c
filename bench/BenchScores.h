// Scores the benchmarks build in memory.
#pragma once
#include <memory>
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "items/CNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "../tests/support/QuarterNotes.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// `tracks` x `bars` measures of eight beamed eighth notes each, climbing through five staff
// positions.
inline std::unique_ptr<CScore> MakeEighthNotesScore (int tracks, int bars)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), tracks, bars, true);
    for (int t = 0; t < tracks; ++t)
        for (int b = 0; b < bars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            for (int e = 0; e < 8; ++e)
            {
                auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, e * 240));
                TInsertRecord rec;
                rec.clock = e * 240;
                rec.slot = e * 128;
                rec.value = 4;
                rec.headClocks = 240;
                rec.sPos = e % 5;
                n->IBarItemAt (ChainOf (*tb), rec);
            }
            CAutoBeam beamer;
            beamer.Init (LayoutContextOf (s.get(), gArtist, {}), tb, true, 0, false);
            beamer.BeamVoice (t, { 0, 0 }, 0, 0x7fff);
        }
    return s;
}

// Closes every open score without the save prompt (which needs a display): the benchmarks
// change scores on purpose.
inline void CloseEveryScore()
{
    for (int i = 0; i < gDocManager.GetNumScores(); ++i)
        gDocManager.GetScore (i)->m_bModified = false;
    gDocManager.CloseAll();
    gFlags[kFlagClosingAll] = 0;
}
