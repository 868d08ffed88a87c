// What the page's hit tests find under a point of the stored engraved document: the document
// opened and drawn, and the cursor found at a point.
#pragma once
#include <cstring>
#include <optional>
#include "TestPaths.h"
#include <gtest/gtest.h>
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "support/MeasuringArtist.h"
#include "support/PagePicture.h"

namespace
{
class ScoreHitTest : public PageFixture
{
protected:
    CScore s;
    juce::TemporaryFile m_copy { ".kstx" };
    std::optional<CMeasuringArtist> artist; // the hit tests measure as the page view's artist

    void SetUp() override
    {
        PageFixture::SetUp();
        // opened from a copy: opening stamps the file's access time, and other tests read the fixture
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_copy.getFile()));
        ASSERT_EQ (s.Open (m_copy.getFile(), &gScreenArtist, {}), 0);
        s.m_zoomPct = 100;
        DrawScorePage (s, 0); // the page keeps the rectangles of its texts and labels
        artist.emplace (s);
    }
    void TearDown() override
    {
        gFlags[kFlagControl] = gFlags[kFlagOption] = 0;
        artist.reset();
        PageFixture::TearDown();
    }
    TScoreCursor At (TPoint p)
    {
        TScoreCursor c = *s.ValidateCurrent();
        c.m_page = 0;
        s.FindStaffAt (p, &c);
        return c;
    }
    CLine* Line (int i) { return s.GetLine (i); }
    CBar* BarOf (CLine* line, int i) { return s.GetBar (line->m_firstBar + i); }
    int MidX (CBar* b) { return (b->GetLeft() + b->GetRight()) / 2; }
};
} // namespace
