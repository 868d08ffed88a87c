// A stored document opened from disk and drawn as engraved pages: the score it was made from
// and the fixture that draws its pages.
#pragma once
#include <algorithm>
#include <cstring>
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include "items/CPitchUtil.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "support/DrawingFixture.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "../items/NoteFixture.h"
#include <cstring>
#include "PackedRect.h"

namespace
{
const char* const kFixture = "score/engraved-pages.kstx";

juce::File FixtureFile (const juce::String& name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile (name); }

class EngravedPages : public PageFixture
{
protected:
    // Every page at zoom 100, written for review.
    std::vector<juce::Image> DrawPages (CScore& s, const juce::String& prefix)
    {
        s.m_zoomPct = 100;
        std::vector<juce::Image> images;
        for (int p = 0; p < s.GetPageCount(); ++p)
        {
            images.push_back (DrawScorePage (s, p));
            EXPECT_TRUE (CImageArtist::SavePng (images.back(), OutputFile (prefix + juce::String (p + 1) + ".png")));
        }
        return images;
    }
};
} // namespace
