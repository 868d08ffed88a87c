// Drawing a score's pages into a picture for the measuring programs.
#pragma once
#include "drawing/CImageArtist.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

// Draws page `page` of `s` whole into `artist`.
inline void DrawPageInto (CArtist& artist, CScore& s, int page)
{
    s.GetPage (page)->Draw (MakeDrawContext (artist, s, { 0, 0, s.GetScreenPageWidth(), s.GetScreenPageHeight() },
                                             TDrawMode::kScreen));
}

// A page-sized picture the drawing goes to while it lives.
class BenchPageArtist
{
public:
    explicit BenchPageArtist (CScore& s)
        : m_score (s), m_w (s.GetScreenPageWidth()), m_h (s.GetScreenPageHeight()), m_artist (m_w, m_h)
    {
    }

    // Draws pages [0, count) whole.
    void DrawPages (int count)
    {
        for (int p = 0; p < count; ++p)
        {
            m_score.GetPage (p)->Draw (MakeDrawContext (m_artist, m_score, { 0, 0, m_w, m_h }, TDrawMode::kScreen));
        }
    }

private:
    CScore& m_score;
    const int m_w, m_h;
    CImageArtist m_artist;
};
