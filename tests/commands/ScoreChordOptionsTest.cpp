// A score's chord-symbol options kept by the document manager when the score is activated.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <memory>
#include "app/AppGlobals.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

// The document manager keeps its own copy of the chord options, written by Activate. The getters
// are therefore read while gActiveScore is null.
TEST (CScore, ActivatingAScoreKeepsItsChordOptionsForTheTimeWithoutAScore)
{
    auto a = std::make_unique<CScore>();
    auto b = std::make_unique<CScore>();
    ASSERT_TRUE (a->SetupNewScore (ProgramLayoutContext (a.get()), 1, 2, true));
    ASSERT_TRUE (b->SetupNewScore (ProgramLayoutContext (b.get()), 1, 2, true));
    // Both values differ from those of a new score, so the second half can show them being
    // replaced.
    a->m_bReplaceOmit = true;
    a->m_belowStyle = 2;
    gActiveScore = a.get();
    a->Activate (gArtist);
    gActiveScore = nullptr;
    EXPECT_TRUE (gDocManager.GetReplaceOmit());
    EXPECT_EQ (gDocManager.GetChordBelowStyle(), 2);
    // Activating b overwrites what a left behind: true and 2 become false and 0.
    gActiveScore = b.get();
    b->Activate (gArtist);
    gActiveScore = nullptr;
    EXPECT_FALSE (gDocManager.GetReplaceOmit());
    EXPECT_EQ (gDocManager.GetChordBelowStyle(), 0);
}
