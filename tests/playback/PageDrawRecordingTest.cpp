// The page drawn while the tape deck records: the recorded bars are shaded.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <vector>
#include "../score/PageDrawFixture.h"
#include "playback/CTapeDeck.h"
#include "score/CLine.h"
#include "score/CTrkBar.h"
#include "support/DrawingFixture.h"

namespace
{
using PageDraw = PageDrawFixture;
} // namespace

// While recording, the cursor's staff is shaded in the bars recorded so far: from the bar where
// the recording started to the cursor's, inside the tape deck's range.
TEST_F (PageDraw, RecordedBarsAreShadedWhileRecording)
{
    CScore s;
    s.SetupNewScore (ProgramLayoutContext (&s), 2, 8, true);
    gActiveScore = &s;
    TScoreCursor c = s.GetCursor();
    c.m_track = 0;
    c.m_staffRow = 0;
    c.m_bar = 3;
    s.SetCursor (c);
    CTapeDeck deck;
    TTimeRange range;
    range.endTrack = 1;
    range.endBar = 4;
    deck.SetRange (range);
    CTapeDeck* const keptDeck = gTapeDeck;
    const int32_t keptState = gTransportState, keptStart = gRecordStartBar;
    gTapeDeck = &deck;
    gRecordStartBar = 1;
    // the bars of track 0 (of the first system) whose staff rectangle is filled
    const auto shaded = [&] (int state) {
        gTransportState = state;
        m_artist.Clear();
        s.GetPage (0)->Draw (PageDrawContext (m_artist, s));
        std::vector<int> bars;
        const CLine* line = s.GetLine (0);
        for (int b = line->m_firstBar; b < line->m_firstBar + line->m_numBars; ++b)
        {
            const TRect r = s.GetTrkBar (0, b)->GetPartRect (0);
            for (const auto& call : m_artist.Calls ("FillRect"))
                if (call.args == std::vector<double> { (double) r.x, (double) r.y, (double) r.w, (double) r.h })
                {
                    bars.push_back (b);
                    break;
                }
        }
        return bars;
    };
    ASSERT_GE (s.GetLine (0)->m_numBars, 5);
    EXPECT_EQ (shaded (2), (std::vector<int> { 1, 2, 3 }));
    gRecordStartBar = 3;
    EXPECT_EQ (shaded (2), (std::vector<int> { 3 }));
    range.endBar = 2;
    deck.SetRange (range);
    EXPECT_EQ (shaded (2), (std::vector<int> {})) << "past the tape deck's range";
    EXPECT_EQ (shaded (0), (std::vector<int> { 3 })) << "not recording: the cursor's bar only";
    gTransportState = keptState;
    gRecordStartBar = keptStart;
    gTapeDeck = keptDeck;
}
