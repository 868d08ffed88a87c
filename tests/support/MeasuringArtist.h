// An artist of the test's own for the boxes and hit points it measures, in place of the
// program's artist that the page view points at the measuring context before a press.
#pragma once
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "score/CScore.h"

// Measures on the off-screen context in the fonts `score` lends it, as the view's artist does.
class CMeasuringArtist : public CArtist
{
public:
    explicit CMeasuringArtist (CScore& score)
    {
        SetGraphics (GetMeasureGraphics());
        score.LendFonts (*this);
    }
    ~CMeasuringArtist() override { SetGraphics (nullptr); }
    CMeasuringArtist (const CMeasuringArtist&) = delete;
    CMeasuringArtist& operator= (const CMeasuringArtist&) = delete;
};
