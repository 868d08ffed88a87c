// A laid-out score drawn through a recording artist that also logs barline kinds.
#pragma once
#include <memory>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"

// Entries of kinds and xs with the same index belong to the same barline. Clear() of the base
// class does not empty these lists, so they grow over the artist's whole life.
class BarlineLog : public CRecordingArtist
{
public:
    using CRecordingArtist::CRecordingArtist;
    void DrawBarline (int kind, int align, float x, float top, float bottom, float t) override
    {
        kinds.push_back (kind);
        xs.push_back (x);
        // Passed on so that the base class still handles the barline as usual.
        CRecordingArtist::DrawBarline (kind, align, x, top, bottom, t);
    }
    std::vector<int> kinds;
    std::vector<float> xs;
};

class PageDrawFixture : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        m_score = std::make_unique<CScore>();
        m_score->SetupNewScore (LayoutContextOf (m_score.get(), &gScreenArtist, {}), 2, 8, true);
    }
    void TearDown() override
    {
        // The base class cleans up while m_score is still alive; the score goes only with the
        // fixture object itself.
        DrawingFixture::TearDown();
    }
    // Marks every staff of the measure's system for painting.
    CBar* Bar (int i)
    {
        CBar* b = m_score->GetBar (i);
        // Covers the whole system, not just the staves of one track, and leaves the other flag
        // bits as they were.
        for (int s = 0; s < b->GetLine()->m_numStaves; ++s)
            b->GetLine()->GetStaff (s)->m_flags |= 1;
        return b;
    }
    std::unique_ptr<CScore> m_score;
    BarlineLog m_artist { 1400, 1800 };
};
