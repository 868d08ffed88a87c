// Score pages drawn into images, for tests that compare pictures with reviewed ones.
#pragma once
#include <algorithm>
#include "drawing/CArtist.h"
#include <juce_graphics/juce_graphics.h>
#include <memory>
#include "DrawingFixture.h"
#include "MeasuringArtist.h"
#include "app/Flags.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
#include "drawing/PaintPaper.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

// Page `page` at the score's screen page size (or `height` pixels of it).
// With `onPaper` the page is drawn on the score's paper, as the page pane shows it.
inline juce::Image DrawScorePage (CScore& s, int page = 0, int height = 0, bool onPaper = false)
{
    const int w = s.GetScreenPageWidth(), h = height > 0 ? height : s.GetScreenPageHeight();
    CImageArtist artist (w, h);
    if (onPaper)
    {
        juce::Graphics g (artist.GetImage());
        PaintPaper (g, s.m_background);
        g.fillAll();
        artist.SetPaper (s.m_background);
    }
    TDrawContext dc = ItemDrawContext (artist, s);
    dc.clip = { 0, 0, w, h };
    s.GetPage (page)->Draw (dc);
    return artist.GetImage().createCopy();
}

// The systems from `first` to `last`: `above` pixels over the first's top staff line to `below`
// under the last's bottom one, 10 pixels beside the widest of the two.
inline juce::Image CropSystems (const juce::Image& page, CLine* first, CLine* last, int above, int below)
{
    const int top = std::max (0, first->GetStaff (0)->GetTopLineY (first->GetPage(), 0) - above);
    const int bottom = std::min (page.getHeight(), last->GetStaff (0)->GetBottomLineY (last->GetPage(), 0) + below);
    // a later system without the first one's name column starts further left
    const int left = std::max (0, std::min (first->GetLeft(), last->GetLeft()) - 10);
    const int right = std::min (page.getWidth(), first->GetRight() + 10);
    return page.getClippedImage ({ left, top, right - left, bottom - top }).createCopy();
}

// Tests that lay out and draw whole pages: the engraver's defaults, no deferred items, page
// images on; the score globals cleared afterwards.
class PageFixture : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        gFlags[kFlagPageImage] = 1;
    }
    void TearDown() override
    {
        gFlags[kFlagPageImage] = 0;
        DrawingFixture::TearDown();
    }
};

// One track of two 4/4 measures in a fresh score at zoom 100, for tests that press and drag on
// its first page; the modifier flags, the hit record and the screen drawing are cleared afterwards.
class OneTrackPageFixture : public PageFixture
{
protected:
    std::unique_ptr<CScore> s = std::make_unique<CScore>();
    CMeasuringArtist artist { *s }; // what the test measures with, as the page view's artist

    void SetUp() override
    {
        PageFixture::SetUp();
        s->SetupNewScore (LayoutContextOf (s.get(), &gScreenArtist, {}), 1, 2, false);
        s->m_zoomPct = 100;
    }
    void TearDown() override
    {
        gFlags[kFlagShift] = gFlags[kFlagOption] = 0;
        gScreenArtist.SetGraphics (nullptr);
        s.reset();
        PageFixture::TearDown();
    }
    CTrkBar* Bar (int b = 0) { return s->GetTrkBar (0, b); }
    // Recalculates, lays the systems out and draws the first page, so that positions are known.
    void LayOutFirstPage()
    {
        s->Recalc (LayoutContextOf (s.get(), &gScreenArtist, {}));
        s->FormatSystems (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, 0, nullptr);
        DrawScorePage (*s, 0);
        s->LendFonts (artist);
    }
};
