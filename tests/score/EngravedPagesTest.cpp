// A stored document opened from disk and drawn as engraved pages, compared with reviewed pictures.
#include <algorithm>
#include <cstring>
#include "support/PrintToPdf.h"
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
#include "commands/PrintJob.h"
#include "dialogs/CPrintDlg.h"
#include "platform/CModalSeam.h"
#include "../items/NoteFixture.h"
#include <cstring>

// Page records are packed: their rectangles are read bytewise.
inline int RectWidth (const int32_t* r)
{
    int32_t v[4];
    std::memcpy (v, r, sizeof v);
    return v[2];
}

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

// Run by hand (--gtest_also_run_disabled_tests) to regenerate the stored document.
TEST_F (EngravedPages, DISABLED_WriteFixture)
{
    auto s = MakeEngravedScore();
    gScore = gActiveScore = s.get();
    ASSERT_EQ (s->Save (FixtureFile (kFixture).getFullPathName()), 0);
}

// Each head's pitch is the one its staff position means under the clef and key: the notes
// export as their written pitches, and redoing the accidentals (as any edit does) adds none.
TEST_F (EngravedPages, PitchesFollowTheWrittenPositions)
{
    CScore s;
    gScore = gActiveScore = &s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture)), 0);
    int heads = 0;
    std::set<int> pitches;
    ASSERT_EQ (s.GetNumTracks(), 2);
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        // neither track is transposing: the clef shown transposed is the concert clef
        EXPECT_EQ (s.GetTrack (t)->GetClef(), t == 1 ? 1 : 0) << t;
        EXPECT_EQ (s.GetTrack (t)->GetTransposedClef(), s.GetTrack (t)->GetClef()) << t;
    }
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            ASSERT_NE (tb, nullptr);
            tb->LinkChain();
            tb->RedoAccidentals();
            for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
            {
                auto* n = static_cast<CNote*> (p);
                for (int i = 0; i < n->GetNumParts(); ++i)
                {
                    const CHead* h = n->GetHead (i);
                    ++heads;
                    pitches.insert (h->pitch);
                    EXPECT_EQ (h->pitch, gPitchUtil.SPosToPitch (h->sPos, EngravedClef (tb), kEngravedKey)) << t << " " << b;
                    EXPECT_FALSE (h->ShowsAccidental()) << t << " " << b;
                }
            }
        }
    EXPECT_EQ (heads, 51);
    EXPECT_EQ (pitches.size(), 10u);
    EXPECT_TRUE (std::any_of (pitches.begin(), pitches.end(), [] (int p) { return p % 12 == 10; })) << "a B flat";
    EXPECT_FALSE (std::any_of (pitches.begin(), pitches.end(), [] (int p) { return p % 12 == 11; })) << "no B natural";
}

TEST_F (EngravedPages, OpenedDocumentMatchesReviewedPages)
{
    CScore s;
    gScore = gActiveScore = &s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture)), 0);
    ASSERT_EQ (s.GetNumTracks(), 2);
    ASSERT_EQ (s.GetNumBars(), 8);
    ASSERT_GE (s.GetLineCount(), 2);
    const auto images = DrawPages (s, "engraved-page-");
    ASSERT_EQ ((int) images.size(), s.GetPageCount());
    for (size_t p = 0; p < images.size(); ++p)
    {
        const juce::String name = "engraved-page-" + juce::String ((int) p + 1) + ".png";
        ExpectMatchesReference (images[p], OutputFile (name), FixtureFile ("score/" + name), 48, 200);
    }
    // The page texts are the document's.
    const CPage* first = s.GetPage (0);
    EXPECT_GT (RectWidth (first->m_titleRects[0]), 0);
    EXPECT_GT (RectWidth (first->m_titleRects[3]), 0);
    EXPECT_GT (RectWidth (first->m_headerFooterRects[0]), 0);
    EXPECT_GT (RectWidth (first->m_headerFooterRects[2]), 0);
}

namespace
{
juce::String RunTool (const juce::StringArray& args)
{
    juce::ChildProcess p;
    if (! p.start (args))
        return {};
    const juce::String out = p.readAllProcessOutput();
    p.waitForProcessToFinish (30000);
    return out;
}
} // namespace

// The printed page, rasterised at 75 dpi, is the screen's page at zoom 100 brought to the same
// size; its text is real text.
TEST_F (EngravedPages, PrintedPdfMatchesTheScreen)
{
    CScore s;
    gScore = gActiveScore = &s;
    ASSERT_EQ (s.Open (FixtureFile (kFixture)), 0);
    const auto screen = DrawPages (s, "print-screen-");
    ASSERT_EQ ((int) screen.size(), 1);

    const juce::File pdf = OutputFile ("engraved-pages.pdf");
    ASSERT_TRUE (PrintScoreToPdf (s, pdf));

    EXPECT_TRUE (RunTool ({ "pdftotext", pdf.getFullPathName(), "-" }).contains ("Engraved Pages"));

    const juce::File prefix = OutputFile ("print-pdf");
    RunTool ({ "pdftoppm", "-r", "75", "-png", "-singlefile", pdf.getFullPathName(), prefix.getFullPathName() });
    const auto printed = juce::ImageFileFormat::loadFrom (OutputFile ("print-pdf.png"));
    ASSERT_TRUE (printed.isValid());
    const auto scaled = screen[0].rescaled (printed.getWidth(), printed.getHeight(), juce::Graphics::highResamplingQuality);
    {
        juce::FileOutputStream out (OutputFile ("print-screen-scaled.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (scaled, out);
    }
    // Differing pixels in red over the printed page, for review.
    juce::Image diff = printed.convertedToFormat (juce::Image::ARGB);
    for (int y = 0; y < diff.getHeight(); ++y)
        for (int x = 0; x < diff.getWidth(); ++x)
        {
            const auto p = printed.getPixelAt (x, y), q = scaled.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 96 || std::abs (p.getGreen() - q.getGreen()) > 96
                || std::abs (p.getBlue() - q.getBlue()) > 96)
                diff.setPixelAt (x, y, juce::Colours::red);
        }
    {
        const juce::File f = OutputFile ("print-diff.png");
        f.deleteFile();
        juce::FileOutputStream out (f);
        juce::PNGImageFormat().writeImageToStream (diff, out);
    }
    // Lines are thinner on screen than on paper, so the two are compared by the ink in blocks
    // of 4 x 4 pixels (a twentieth of an inch): a block differs when its mean darkness differs
    // by more than a quarter.
    int inked = 0, differing = 0;
    for (int by = 0; by + 4 <= printed.getHeight(); by += 4)
        for (int bx = 0; bx + 4 <= printed.getWidth(); bx += 4)
        {
            float p = 0.0f, q = 0.0f;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x)
                {
                    p += 1.0f - printed.getPixelAt (x, y).getBrightness();
                    q += 1.0f - scaled.getPixelAt (x, y).getBrightness();
                }
            inked += q / 16.0f > 0.25f ? 1 : 0;
            differing += std::abs (p - q) / 16.0f > 0.25f ? 1 : 0;
        }
    ASSERT_GT (inked, 500);
    EXPECT_LE (differing, inked / 10) << "compare " << prefix.getFullPathName() << ".png with print-screen-scaled.png";
}
