// Linked parts: a main score made with named tracks, and notes added to it.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "score/CItemAltered.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "items/CDynamic.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/CNote.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CExtractor.h"
#include "score/CLine.h"
#include "score/CLineBreak.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "LayoutItems.h"

namespace
{
// Holds one main score per test, which Make builds and TearDown destroys, part scores first while
// the score that lists them still exists. SetUp builds nothing, so Make must run before AddNote or
// any use of main.
struct ScorePartsFixture : ::testing::Test
{
    std::unique_ptr<CScore> main;

    void SetUp() override {}
    void TearDown() override
    {
        if (main != nullptr)
            main->DestroyPartScores();
        main.reset();
    }
    CScore* Make (int tracks, int bars, std::vector<const char*> names = {})
    {
        main = std::make_unique<CScore>();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE (main->SetupNewScore (LayoutContextOf (main.get(), &gScreenArtist, {}), tracks, bars, true));
        for (int t = 0; t < (int) names.size() && t < tracks; ++t)
            main->GetTrack (t)->SetName (names[(size_t) t]);
        main->SetName ("Sonata");
        return main.get();
    }
    static juce::String Name (const TPartInfo& p) { return juce::String::fromUTF8 (p.m_name); }
    CRawNote* AddNote (CScore* s, int track, int bar, int clock, int pitch, int voice = 0)
    {
        // Clock 960 gives 960 * 1024 / 1920 = 512 across. Staff positions rise one step for two
        // semitones from -6 at pitch 60, so 64 gives -4 and 72 gives 0.
        return AddLayoutNote (s->GetTrkBar (track, bar), voice, clock, clock * 1024 / 1920, -6 + (pitch - 60) / 2, pitch);
    }
};

} // namespace
