// Score documents that once crashed, over-read or overflowed the reader or the page drawing
// (found by fuzzing, kept in tests/fixtures/fuzz-findings). Each opens with a clear code or a
// repaired, sound score that lays out and draws its first pages.
#include <functional>
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "app/FontSizes.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "drawing/CArtist.h"
#include "drawing/CImageArtist.h"
#include "drawing/PictureDecoder.h"
#include "formats/KstxFile.h"
#include "items/CText.h"
#include "score/CPageItemArray.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "support/DrawingFixture.h"
#include "support/PictureFiles.h"
#include "support/TestDocumentHost.h"

namespace
{
juce::File Finding (const char* name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name); }

class DamagedScore : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        gFlags[kFlagPreview] = 0;
    }
    void TearDown() override
    {
        DrawingFixture::TearDown();
    }

    // The first two pages through a fixed-size artist: a damaged size must not size the surface.
    // The size is the fuzz target's, so that a finding is clipped as it was when found.
    static void DrawFirstPages (CScore& s)
    {
        s.m_zoomPct = 100;
        for (int p = 0; p < std::min (2, s.GetPageCount()); ++p)
        {
            CImageArtist artist (600, 800);
            TDrawContext dc = ItemDrawContext (artist, s);
            dc.clip = { 0, 0, 600, 800 };
            s.GetPage (p)->Draw (dc);
        }
    }

    CTestDocumentHost m_host;
};

// The largest font size of the score's texts (measure, track and page texts), and how many
// texts were seen.
std::pair<int, int> LargestTextSize (CScore& s)
{
    int largest = 0, texts = 0;
    auto look = [&] (const CScoreItem* item) {
        if (item == nullptr || ! item->IsText())
            return;
        ++texts;
        const auto* text = static_cast<const CText*> (item);
        if (text->m_noStyles != 0)
            largest = std::max (largest, (int) text->GetTextFontC()->size);
        else
            for (int i = 0; i < text->GetNumStyles(); ++i)
                largest = std::max (largest, (int) text->GetStyle (i).font.size);
    };
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        for (CScoreItem* item = nullptr; s.Bars()[b].GetNextItem (item, 0);)
            look (item);
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (CScoreItem* item = nullptr; s.GetTrack (t)->GetTrkBar (b)->GetNextItem (item, 0);)
                look (item);
    }
    for (int i = 0; i < s.PageItems().GetCount(); ++i)
        look (s.PageItems().GetItem (i));
    return { largest, texts };
}

struct TCase
{
    const char* file;
    int code; // what CScore::Open answers
    std::function<void (CScore&)> check; // the repaired score, when it opened
};

TEST_F (DamagedScore, OpensWithAClearResultAndDraws)
{
    const TCase cases[] = {
        // the text ends inside a multi-byte character
        // (damaged text holds no element)
        { "score-utf8-tail.kstx", kErrUnknownFileType, nullptr },
        // a picture that libpng rejects stays an empty picture
        { "png-bad-crc.kstx", kErrNone, [] (CScore& s) {
             ASSERT_EQ (s.m_images.size(), 1u);
             EXPECT_FALSE (s.m_images[0].image.isValid());
         } },
        { "png-truncated.kstx", kErrNone, [] (CScore& s) {
             ASSERT_EQ (s.m_images.size(), 1u);
             EXPECT_FALSE (s.m_images[0].image.isValid());
         } },
        { "paper-width.kstx", kErrNone, [] (CScore& s) { EXPECT_EQ (s.m_paperWidth, kMaxPageUnits); } },
        { "header-xoffset.kstx", kErrNone, [] (CScore& s) {
             bool found = false;
             for (int i = 0; i < 4; ++i)
             {
                 THeaderItem h {};
                 s.GetHeaderFooter (i, &h);
                 found = found || h.xOffset == 16 * kMaxPageUnits;
             }
             EXPECT_TRUE (found);
         } },
        { "tracktype.kstx", kErrNone, [] (CScore& s) { EXPECT_EQ (s.GetTrack (0)->m_trackType, 0); } },
        // the length of a record comes from its contents, never from the file
        { "itemlength.kstx", kErrNone, [] (CScore& s) {
             int notes = 0;
             for (CScoreItem* item = nullptr; s.GetTrack (0)->GetTrkBar (0)->GetNextItem (item, NOTE_OBJ);)
             {
                 ++notes;
                 EXPECT_EQ (item->GetLength(), item->CalcLength());
             }
             EXPECT_GT (notes, 0);
         } },
        { "hitlength.kstx", kErrNone, nullptr },
        // track name offsets at the ends of the integer range
        { "label-offset.kstx", kErrNone, [] (CScore& s) {
             EXPECT_EQ (s.GetTrack (0)->GetLabelHOffset (true), -kMaxPageUnits);
             EXPECT_EQ (s.GetTrack (0)->GetLabelHOffset (false), kMaxPageUnits);
         } },
        // an old document, cut short, whose page list holds a rectangle with sides at the ends of
        // the range
        { "oldscore-page-rect.kst", kErrUnknownFileType, nullptr },
        // an old text whose offsets and width are at the ends of the range
        { "oldscore-text-offsets.kst", kErrNone, nullptr },
        // an old document whose track name is drawn so large that its glyphs cross the page's
        // clip (the framework's edge table copies one unused int onto itself: scripts/asan.supp);
        // its first measure is damaged too, and the repair is reported
        { "oldscore-large-track-name.kst", kErrNone, [this] (CScore& s) {
             EXPECT_EQ (s.GetTrack (0)->GetName (false), "Violin\\I");
             TFontInfo f {};
             s.GetTrackNameFont (&f);
             EXPECT_EQ (f.size, 153); // 219 points, stored before the sizes became 70 %
             ASSERT_FALSE (m_host.messages.empty());
             EXPECT_EQ (m_host.messages[0].message, "Track 1 measure 1 was damaged and needed repair.");
         } },
        // old coordinates scaled beyond the range of their fields: kept to the field's width (the
        // first file is cut short after its tracks, the second damaged after its text)
        { "oldscore-track-name-offset-float-cast.kst", kErrUnknownFileType, nullptr },
        { "oldscore-text-offset-scale-int-overflow.kst", kErrCorrupted, nullptr },
        // an old document whose stored zoom made every screen length 0: laying out its track
        // names never ended
        { "oldscore-zoom-hang.kst", kErrNone, [] (CScore& s) { EXPECT_EQ (s.m_zoomPct, 25); } },
        // version numbers far out of range: an older minimum stays older, it does not wrap
        { "version-overflow.kstx", kErrNone, [] (CScore& s) { EXPECT_LT (s.m_minVersion, 0); } },
        // text font sizes far beyond the font dialogs' (20,507 in an old text, "Arial,30000" in a
        // document's font attribute): read as the largest the dialogs offer
        { "oldkst-floatcast-1.kst", kErrNone, [] (CScore& s) {
             const auto [largest, texts] = LargestTextSize (s);
             EXPECT_GT (texts, 0);
             EXPECT_EQ (largest, ShrinkSize (kMaxFontSize)); // stored before the sizes became 70 %
         } },
        { "kstx-floatcast-1.kstx", kErrNone, [] (CScore& s) {
             const auto [largest, texts] = LargestTextSize (s);
             EXPECT_GT (texts, 0);
             EXPECT_EQ (largest, kMaxFontSize);
         } },
        // an old lyric line's style run of 39,060 points once overflowed the font record
        { "macscore-lyric-font-size.kst", kErrNone, [] (CScore& s) {
             for (const auto& set : s.m_fontSets)
             {
                 EXPECT_GE (set.fonts[15].size, 0);
                 EXPECT_LE (set.fonts[15].size, kMaxFontSize);
             }
         } },
        { "staff-spacesize.kstx", kErrNone, [] (CScore& s) {
             EXPECT_LE (s.GetLine (0)->GetStaff (0)->GetSpaceUnitsF(), 1600.0f);
         } },
        // 98 KB that inflate to 64 MiB of "<a/>x": once a tree of gigabytes, now refused as too
        // large when the tree passes what a score can need
        { "kstx-oom-1.kstx", kErrTooLarge, {} },
        { "mxl-oom-1.mxl", kErrTooLarge, {} },
        // 100,000 and 200,000 attributes on one element (the first with a control reference,
        // which reads the text twice): once 40 s of searching the element's list for each
        { "kstx-attributes-hang-1.kstx", kErrTooLarge, {} },
        { "kstx-attributes-hang-2.kstx", kErrTooLarge, {} },
        { "mxl-attributes-hang-1.mxl", kErrTooLarge, {} },
        // four 16384 x 16384 pictures, PNG and cut JPEG: a gigabyte each from their headers
        // once, then a crash; past what a page shows, each stays an empty picture
        { "kstx-picture-oom-1.kstx", kErrNone, [] (CScore& s) {
             ASSERT_EQ (s.m_images.size(), 4u);
             for (const auto& picture : s.m_images)
                 EXPECT_FALSE (picture.image.isValid());
         } },
        { "kstx-picture-oom-2.kstx", kErrNone, [] (CScore& s) {
             ASSERT_EQ (s.m_images.size(), 4u);
             for (const auto& picture : s.m_images)
                 EXPECT_FALSE (picture.image.isValid());
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // a damaged old measure is reported in a message box: answered "OK" by the host
        m_host.messages.clear();
        auto s = std::make_unique<CScore>();
        const int code = s->Open (Finding (c.file), &gScreenArtist, {});
        ASSERT_EQ (code, c.code);
        if (code != kErrNone)
            continue;
        if (c.check)
            c.check (*s);
        DrawFirstPages (*s);
    }
}
} // namespace

// The pictures of a score take at most kMaxScorePicturePixels together: two pictures of 8192 x
// 8192 are read, a third stays empty.
TEST_F (DamagedScore, PicturesOfAScoreAreBoundedTogether)
{
    std::unique_ptr<juce::XmlElement> root;
    ASSERT_EQ (KstxFile::Read (Finding ("kstx-picture-oom-1.kstx"), root), kErrNone);
    auto* images = root->getChildByName ("Images");
    ASSERT_NE (images, nullptr);
    images->deleteAllChildElements();
    const auto picture = BlankPng (8192, 8192);
    ASSERT_LE (2 * 8192 * 8192, kMaxScorePicturePixels);
    for (int i = 0; i < 3; ++i)
    {
        auto* image = images->createNewChildElement ("Image");
        image->setAttribute ("uniqueId", i);
        image->setAttribute ("data", picture.toBase64Encoding());
    }
    images->setAttribute ("numItems", 3);
    const auto file = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("three-large-pictures.kstx");
    const auto packed = KstxFile::Compress (*root);
    ASSERT_TRUE (file.replaceWithData (packed.getData(), packed.getSize()));

    auto s = std::make_unique<CScore>();
    ASSERT_EQ (s->Open (file, &gScreenArtist, {}), kErrNone);
    ASSERT_EQ (s->m_images.size(), 3u);
    EXPECT_EQ (s->m_images[0].image.getBounds(), juce::Rectangle<int> (0, 0, 8192, 8192));
    EXPECT_EQ (s->m_images[1].image.getBounds(), juce::Rectangle<int> (0, 0, 8192, 8192));
    EXPECT_FALSE (s->m_images[2].image.isValid());
}
