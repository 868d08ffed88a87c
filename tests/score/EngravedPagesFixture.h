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

// The fixture's key and each track's clef: the heads' pitches follow from their positions.
constexpr int kEngravedKey = 2; // B flat major
int EngravedClef (const CTrkBar* tb) { return tb->m_track == 1 ? 1 : 0; }

CNote* AddNote (CTrkBar* tb, std::initializer_list<int> positions, int index, int clock)
{
    CTrkBar* saved = gTrkBar;
    gTrkBar = tb;
    auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.value = index;
    rec.sPos = *positions.begin();
    rec.stemDir = 0;
    n->IBarItemAt (rec);
    n = AddChordHeads (*tb, n, positions);
    for (int i = 0; i < n->GetNumParts(); ++i)
        n->GetHead (i)->pitch = (uint8_t) gPitchUtil.SPosToPitch (n->GetHead (i)->sPos, EngravedClef (tb), kEngravedKey);
    n->SetStemUp (*positions.begin() < 0);
    n->RedoHeads();
    gTrkBar = saved;
    return n;
}

void AddRest (CTrkBar* tb, int index, int clock)
{
    CTrkBar* saved = gTrkBar;
    gTrkBar = tb;
    auto* r = static_cast<CRest*> (tb->CreateItem (REST_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.value = index - 7;
    r->IBarItemAt (rec);
    gTrkBar = saved;
}

// Two tracks (treble and bass clef, two flats, 4/4) of quarter notes, chords, half notes and
// rests over two systems, with a title, composer, copyright, header and footer.
std::unique_ptr<CScore> MakeEngravedScore()
{
    auto score = std::make_unique<CScore>();
    CScore* s = score.get();
    s->SetupNewScore (2, 8, false);
    s->Tracks()[0].SetName ("Flute");
    s->Tracks()[1].SetName ("Cello");
    s->Tracks()[1].SetClef (1, true);
    s->Tracks()[1].SetTransposeClef (1, true); // an untransposed track shows its concert clef
    for (int t = 0; t < 2; ++t)
    {
        s->Tracks()[t].SetKey (kEngravedKey);
        for (auto& line : s->Lines())
            line.GetStaff (t)->SetKey (kEngravedKey);
    }
    for (int b = 0; b < 8; ++b)
    {
        CTrkBar* upper = s->GetTrkBar (0, b);
        CTrkBar* lower = s->GetTrkBar (1, b);
        if (b % 4 == 3)
        {
            AddNote (upper, { -2, 0, 2 }, 2, 0); // half-note chords
            AddNote (upper, { -1, 1 }, 2, 960);
            AddRest (lower, 1, 0);               // whole rest
            continue;
        }
        for (int q = 0; q < 4; ++q)
            if (b == 1 && q == 2)
                AddRest (upper, 3, 480 * q);
            else
                AddNote (upper, { (b + q) % 6 - 3 }, 3, 480 * q);
        AddNote (lower, { 2 - b % 3 }, 2, 0);
        AddNote (lower, { -2, 0 }, 2, 960);
    }
    TTitleItem::SetLines (s->m_titleItems[0], 0, "Engraved Pages");
    TTitleItem::SetLines (s->m_titleItems[2], 0, "A. Composer");
    TTitleItem::SetLines (s->m_titleItems[3], 0, "Score^Parts^Print");
    THeaderItem::SetText (s->m_headers[0], "Page #P of #L");
    s->m_headers[0].justification = 2;
    THeaderItem::SetText (s->m_footers[0], "Footer line");
    s->m_footers[0].justification = 1;
    s->Renumber (false);
    for (int b = 0; b < 8; ++b)
    {
        for (int t = 0; t < 2; ++t)
            s->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
        s->GetBar (b)->BuildBeatChart (true);
    }
    s->Recalc();
    s->FormatSystems (false, false, 0, nullptr);
    return score;
}

class EngravedPages : public PageFixture
{
protected:
    // Every page at zoom 100, written for review.
    std::vector<juce::Image> DrawPages (CScore& s, const juce::String& prefix)
    {
        gScore = gActiveScore = gMainScore = &s;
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
