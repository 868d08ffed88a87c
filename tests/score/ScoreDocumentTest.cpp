/*
 * Saves scores to real files in the test's own folder, opens them again and checks the result.
 * Many tests write the score to an XML tree, change attributes or children there, and store the
 * tree as a compressed document, which reaches states that saving would not produce. OpenScore
 * then returns the score and a code, where 0 means opened and other values tell why not. A test
 * host takes the place of the user for questions and stored palettes. Further tests work on a
 * score in memory for scaling, titles, fonts and names.
 */
#include <gtest/gtest.h>
#include <string>
#include "TestPaths.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include "DocumentFixture.h"
#include "EveryRecordScore.h"
#include "drawing/CArtist.h"
#include "libraries/CSoundMaps.h"
#include "score/CPageItemArray.h"
#include "support/TestDocumentHost.h"
#include "items/CGraphicImage.h"
#include "items/CLyric.h"
#include "items/CText.h"
#include "items/CTempo.h"

namespace
{
const juce::File kFixture = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/EveryRecord.xml");

juce::String Text (const std::string& s) { return juce::String::fromUTF8 (s.data(), (int) s.size()); }

// The code from Read is dropped, so a failed read is seen by the caller as a null root.
std::unique_ptr<juce::XmlElement> Root (const juce::File& f)
{
    std::unique_ptr<juce::XmlElement> root;
    KstxFile::Read (f, root);
    return root;
}

// Counts the element itself and then everything below it, at any depth.
int CountTag (const juce::XmlElement& e, const juce::String& tag)
{
    int n = e.hasTagName (tag) ? 1 : 0;
    for (const auto* c : e.getChildIterator())
        n += CountTag (*c, tag);
    return n;
}
} // namespace

// bench/make_every_record writes the fixture again after records are added to the score.
TEST_F (DocumentTest, SavedFileIsZlibStreamOfCrLfXml)
{
    auto s = MakeEveryRecordScore();
    const juce::File f = File ("Saved.kstx");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (f.loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 2u);
    // These two bytes are the zlib header for a 32 KB window at the highest compression level, so
    // a gzip or raw deflate stream would fail here.
    EXPECT_EQ ((uint8_t) bytes[0], 0x78);
    EXPECT_EQ ((uint8_t) bytes[1], 0xDA);

    const std::string text = Inflate (f);
    ASSERT_FALSE (text.empty());
    // rfind with position 0 can match only at the start of the text, which makes this a test for
    // the prefix.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    EXPECT_EQ (text.find ("\n"), text.find ("\r\n") + 1) << "every line ends in CR LF";
    // Goes through each line feed in turn. Looking one character back stays inside the text,
    // because the declaration checked above comes before the first line feed.
    for (size_t i = text.find ('\n'); i != std::string::npos; i = text.find ('\n', i + 1))
        ASSERT_EQ (text[i - 1], '\r');
    auto root = juce::parseXML (Text (text));
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("Score"));
    EXPECT_EQ (root->getStringAttribute ("version"), "5.82");
    EXPECT_EQ (root->getStringAttribute ("minVersion"), "5.0");
    EXPECT_EQ (root->getStringAttribute ("release"), "5");
    EXPECT_EQ (root->getStringAttribute ("fileType"), "16");
    // A successful save clears the modified flag and makes the target the score's own file.
    EXPECT_FALSE (s->IsModified());
    EXPECT_EQ (s->GetFile(), f);
    // nothing of the save is left beside the document
    EXPECT_EQ (m_folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (DocumentTest, FixtureSaveOpenSaveIsByteIdentical)
{
    ASSERT_TRUE (kFixture.existsAsFile());
    // The fixture is kept as plain XML text and has to be compressed first, since an uncompressed
    // document is refused (see OpenCodes).
    const juce::File start = WriteDocumentText ("Start.kstx", kFixture.loadFileAsString());
    int code = -1;
    auto first = OpenScore (start, &code);
    ASSERT_EQ (code, 0);
    const juce::File a = File ("A.kstx"), b = File ("B.kstx");
    ASSERT_EQ (first->Save (a.getFullPathName()), 0);
    auto second = OpenScore (a, &code);
    ASSERT_EQ (code, 0);
    ASSERT_EQ (second->Save (b.getFullPathName()), 0);
    const std::string ta = Inflate (a), tb = Inflate (b);
    ASSERT_FALSE (ta.empty());
    // The two saves are compared with each other and not with the fixture, because opening may
    // already change records, as the moved lyrics below show. What is tested is that a second
    // round changes nothing more.
    EXPECT_EQ (ta, tb);
    if (ta != tb)
        ADD_FAILURE() << "first save:\n" << ta << "\nsecond save:\n" << tb;

    // the records of the fixture came back
    EXPECT_EQ (second->GetNumTracks(), 3);
    EXPECT_EQ (second->GetNumBars(), 2);
    EXPECT_EQ (second->Tracks()[2].m_trackType, 3);
    EXPECT_EQ (second->Tracks()[0].GetName (true), "Flute");
    EXPECT_EQ (second->GetNumHitPoints(), 1);
    ASSERT_EQ (second->m_images.size(), 1u);
    EXPECT_EQ (second->m_images[0].image.getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (TTitleItem::GetLine (second->m_titleItems[0], 1), "for three players");
    std::vector<int> statuses;
    // GetNextItem takes the current item and moves it on. Starting from null gives the first item,
    // status 0 accepts any kind, and a false result ends the walk.
    for (CScoreItem* p = nullptr; second->Tracks()[0].m_trkBars[0].GetNextItem (p, 0);)
        statuses.push_back (p->GetStatus());
    // reading snapped the lyrics onto their notes, which clocked the measure again: the texts
    // take the clocks of their slots (100 and 300) and sort around the rest at 480
    EXPECT_EQ (statuses, (std::vector<int> { LYRIC_OBJ, LINEBREAK_OBJ, PARTALTER_OBJ, LYRIC_OBJ, LYRIC_OBJ, NOTE_OBJ, CONTROLLER_OBJ,
                                             TEXT_OBJ, REST_OBJ, TEXT_OBJ, EXPRESSION_OBJ, RAWNOTE_OBJ, SYMBOL_OBJ }));
    statuses.clear();
    for (CScoreItem* p = nullptr; second->Bars()[0].GetNextItem (p, 0);)
        statuses.push_back (p->GetStatus());
    EXPECT_EQ (statuses, (std::vector<int> { BARNUMBER_OBJ, TEXT_OBJ, TEMPO_OBJ, JUMPER_OBJ, ENDING_OBJ, TEXTJUMPER_OBJ, TEXTJUMPER_OBJ,
                                             BEATCHART_OBJ, EXPRESSION_OBJ }));

    // opening ran the rehearsal numbering and the tempo map over the text-like records
    CScoreItem* mark = nullptr;
    ASSERT_TRUE (second->Bars()[1].GetNextItem (mark, TEXT_OBJ));
    EXPECT_EQ (static_cast<CText*> (mark)->GetDisplayText (second.get(), 1), "B");
    const auto* points = static_cast<const TTempoPoint*> (second->m_tempoMap.GetData());
    // The map is a plain block of bytes holding points in a row, so the count is its size divided
    // by the size of one point.
    const int numPoints = (int) (second->m_tempoMap.GetSize() / sizeof (TTempoPoint));
    ASSERT_GT (numPoints, 2);
    EXPECT_EQ (points[0].clock, 0);
    EXPECT_EQ (points[0].tempo, 9600);
    EXPECT_EQ (points[numPoints - 1].tempo, 7200) << "the rit. ends at its end tempo";
    // the ramp runs on across the barline: the second measure's start keeps the ramp's tempo
    for (int i = 2; i < numPoints; ++i)
        EXPECT_EQ (points[i].tempo, points[i - 1].tempo - 120) << "point " << i << " at clock " << points[i].clock;
    CHitPoint hp;
    ASSERT_TRUE (second->GetHitPoint (0, &hp));
    EXPECT_EQ (hp.GetText(), "Door slams");
    EXPECT_DOUBLE_EQ (hp.m_videoPosition, 83250.5);
    EXPECT_EQ (second->Lines()[0].GetStaff (0)->m_brackets[2].type, 1);
    EXPECT_EQ (second->m_minBarsPerSystem, 3);
    EXPECT_EQ (second->m_maxBarsPerSystem, 6);
}

TEST_F (DocumentTest, OpenCodes)
{
    // The percent sign is a placeholder for the minimum version. Only that decides here: 5.82
    // equals the program's version and opens, while 5.83 and 6.0 give code 5.
    const juce::String minimal = "<Score version=\"5.82\" minVersion=\"%\"/>";
    WriteDocumentText ("New.kstx", minimal.replace ("%", "5.83"));
    WriteDocumentText ("Six.kstx", minimal.replace ("%", "6.0"));
    WriteDocumentText ("Same.kstx", minimal.replace ("%", "5.82"));
    // Cut to eight bits, a major version of 256 would become 0 and pass as old, so it has to be
    // compared at full width.
    WriteDocumentText ("Wrap.kstx", minimal.replace ("%", "256.0"));
    WriteDocumentText ("NoMin.kstx", "<Score version=\"5.82\"/>");
    WriteDocumentText ("Score.KSTX", "<Score version=\"5.82\" minVersion=\"5.0\"/>");
    WriteDocumentText ("Root.kstx", "<Document minVersion=\"5.0\"/>");
    // A well-formed score that is not compressed still gives code 3.
    File ("Plain.kstx").replaceWithText ("<?xml version=\"1.0\"?>\n<Score minVersion=\"5.0\"/>\n");
    const char qx[12] = { 'Q', 'X', 'S', 'C', 0, 0, 0, 4, 'a', 'b', 'c', 'd' };
    File ("Old.kst").replaceWithData (qx, sizeof qx);
    File ("Short.kst").replaceWithText ("KS");
    File ("Song.txt").replaceWithText ("hello");
    File ("Folder.kstx").createDirectory();

    struct Case
    {
        const char* name;
        int code;
    };
    // Code 5 is a document that needs a newer version, 3 is content that is not a score, and 8 is
    // a path that cannot be read as a file, either missing or a folder. A missing minimum version
    // does not stop the opening.
    const Case cases[] = { { "New.kstx", 5 },  { "Six.kstx", 5 },  { "Wrap.kstx", 5 },  { "Same.kstx", 0 },
                           { "NoMin.kstx", 0 }, { "Score.KSTX", 0 }, { "Root.kstx", 3 },  { "Plain.kstx", 3 },
                           { "Old.kst", 3 },    { "Short.kst", 3 },  { "Song.txt", 3 },   { "Folder.kstx", 8 },
                           { "Missing.kstx", 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int code = -1;
        auto s = OpenScore (File (c.name), &code);
        EXPECT_EQ (code, c.code);
        if (code == 0)
        {
            // The opened score's file name ends in lower-case .kstx whatever the case on disk, so
            // Score.KSTX becomes Score.kstx.
            EXPECT_EQ (s->GetFile().getFileName(), juce::String (c.name).upToLastOccurrenceOf (".", false, false) + ".kstx");
        }
    }
}

TEST_F (DocumentTest, OldFormatsAskBeforeReading)
{
    const char pc[12] = { 'K', 'S', 'P', '1', 0, 0, 0, 0, 0, 0, 0, 0 };
    File ("Pc.kst").replaceWithData (pc, sizeof pc);
    CTestDocumentHost host;
    // Stands for the user's answer to the question. Pressing 2 ends the opening with code 1,
    // before the twelve bytes are read as a score.
    host.press = [] (const CTestDocumentHost::TMessage&) { return 2; }; // "Cancel"
    int code = -1;
    OpenScore (File ("Pc.kst"), &code);
    EXPECT_EQ (code, 1);
    ASSERT_EQ (host.messages.size(), 1u);
    EXPECT_TRUE (host.messages[0].message.startsWith ("Opening old version 2 files"));
}

TEST_F (DocumentTest, TrackAndMeasureCounts)
{
    auto s = MakeScore (3, 10);
    ASSERT_EQ (s->Save (File ("T.kstx").getFullPathName()), 0);
    auto root = Root (File ("T.kstx"));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("Tracks")->getNumChildElements(), 3);
    // Every track has one track bar per measure, so 3 tracks of 10 measures give 30.
    EXPECT_EQ (CountTag (*root, "TrkBar"), 30);
    const auto* data = root->getChildByName ("TrackData");
    ASSERT_EQ (data->getNumChildElements(), 3);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ (data->getChildElement (t)->getIntAttribute ("number"), t);

    // 200 tracks read as 128; more tracks than children give default tracks
    root->setAttribute ("numTracks", 200);
    int code = -1;
    auto many = OpenScore (WriteDocument ("Many.kstx", *root), &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (many->GetNumTracks(), 128);
    EXPECT_EQ (many->Tracks()[127].GetNumTrkBars(), 10);
    EXPECT_EQ (many->Tracks()[127].GetName (true), "");

    // measure, page and system counts never run past the records present
    root->setAttribute ("numTracks", 3);
    // The tree still holds ten measures, one page and one system, and those are what the counts
    // come down to.
    root->setAttribute ("numBars", 100000);
    root->setAttribute ("numPages", 5000);
    root->setAttribute ("numLines", 5000);
    auto bounded = OpenScore (WriteDocument ("Bounded.kstx", *root), &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (bounded->GetNumBars(), 10);
    EXPECT_EQ (bounded->Pages().size(), 1);
    EXPECT_EQ (bounded->Lines().size(), 1);
}

TEST_F (DocumentTest, SettingsConversions)
{
    auto s = MakeEveryRecordScore();
    juce::XmlElement root ("Score");
    s->WriteXml (root);
    EXPECT_EQ (root.getChildByName ("Settings")->getChildByName ("Paper")->getStringAttribute ("margin"), "700 600 900 800");

    // The same tree is opened under two versions. Marked 5.4, a tieXOffset of 0 is replaced by 20
    // and the old font name is mapped to the new one with size 21 and style 1 kept.
    root.setAttribute ("version", "5.4");
    root.getChildByName ("Engraver")->setAttribute ("tieXOffset", 0);
    root.getChildByName ("Settings")->getChildByName ("Fonts")->setAttribute ("altMeterFont", "Ferunel New,21,1");
    // Commas and semicolons separate as well as blanks. The first number is the left margin and
    // the third the right one; the fourth is missing, so the bottom margin reads as 0.
    root.getChildByName ("Settings")->getChildByName ("Paper")->setAttribute ("margin", "1,2;3");
    int code = -1;
    auto old = OpenScore (WriteDocument ("Old.kstx", root), &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (old->m_engraver.tieXOffset, 20);
    const TFontInfo alt = old->m_fontSets[0].fonts[TScoreFontSet::kAltMeter];
    EXPECT_EQ (GetFontName (gFontNames, alt.index), "FerunelU");
    EXPECT_EQ (alt.size, 21);
    EXPECT_EQ (alt.style, 1);
    EXPECT_EQ (old->m_marginLeft, 1);
    EXPECT_EQ (old->m_marginRight, 3);
    EXPECT_EQ (old->m_marginBottom, 0);

    // From 5.5 on a tieXOffset of 0 is taken as meant and stays 0.
    root.setAttribute ("version", "5.5");
    auto newer = OpenScore (WriteDocument ("New.kstx", root), &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (newer->m_engraver.tieXOffset, 0);
}

TEST_F (DocumentTest, BadSettingsAreClamped)
{
    auto s = MakeScore (1, 1);
    juce::XmlElement root ("Score");
    s->WriteXml (root);
    auto* settings = root.getChildByName ("Settings");
    // Each value lies outside its range. An unknown font type falls back to 0, a print scale of 0
    // to 100, a negative zoom to something above 0, and 99 voices to the 8 a track can hold.
    settings->setAttribute ("fontType", 7);
    settings->setAttribute ("printPct", 0);
    settings->setAttribute ("zoomPct", -20);
    root.getChildByName ("Tracks")->getChildElement (0)->getChildByName ("Voices")->setAttribute ("number", 99);
    int code = -1;
    auto r = OpenScore (WriteDocument ("Bad.kstx", root), &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (r->m_fontType, 0);
    EXPECT_EQ (r->m_printPct, 100);
    EXPECT_GT (r->m_zoomPct, 0);
    EXPECT_EQ (r->Tracks()[0].m_numVoices, 8);
    // Layout units are divided by the print percentage, so a 0 let through from the file would end
    // in a division by zero here. At 100 percent the value is unchanged.
    EXPECT_EQ (r->ToLayoutUnits (1000), 1000);
}

TEST_F (DocumentTest, ImagesDecodeToTheirPngBytes)
{
    auto s = MakeScore (1, 1);
    juce::Image img (juce::Image::RGB, 5, 2, true);
    img.setPixelAt (3, 1, juce::Colours::blue);
    s->m_images.push_back (TScoreImage { img, 12 });
    // The track bar gets an item that names picture 12, so the saved picture is one the score
    // shows.
    CGraphicImage shown;
    shown.m_uniqueID = 12;
    s->Tracks()[0].m_trkBars[0].InsertItem (&shown, false);
    juce::XmlElement root ("Score");
    s->WriteXml (root);
    ASSERT_NE (root.getChildByName ("Images"), nullptr);
    const auto* image = root.getChildByName ("Images")->getChildElement (0);
    juce::MemoryOutputStream png;
    // The expected bytes come from encoding the same picture again, so the test does not depend on
    // a stored PNG.
    juce::PNGImageFormat().writeImageToStream (img, png);
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (image->getStringAttribute ("data")));
    EXPECT_EQ (decoded, png.getMemoryBlock());
    EXPECT_EQ (image->getIntAttribute ("uniqueId"), 12);

    // a declared size larger than the data is dropped before anything is allocated
    root.getChildByName ("Images")->getChildElement (0)->setAttribute ("data", "2000000000.ABC");
    int code = -1;
    auto r = OpenScore (WriteDocument ("Img.kstx", root), &code);
    ASSERT_EQ (code, 0);
    EXPECT_TRUE (r->m_images.empty());
}

TEST_F (DocumentTest, ViewScale)
{
    CScore s;
    s.m_zoomPct = 100;
    // At 100 percent a scale unit is 1.25 pixels, so 4 gives 5 and 5 goes back to 4. A page unit
    // is a sixteenth of that, so 1200 gives 1200 * 1.25 / 16 = 93.75.
    EXPECT_EQ (s.ScaleToScreen (4), 5);
    EXPECT_FLOAT_EQ (s.PageToScreen (1200), 93.75f);
    EXPECT_FLOAT_EQ (s.ScreenToScaleF (5), 4.0f);
    s.m_zoomPct = 50;
    // Half zoom makes this 3 * 0.625 = 1.875, which is rounded to 2 and not cut to 1.
    EXPECT_EQ (s.ScaleToScreen (3), 2);
    // While this global flag is set the zoom plays no part: a scale unit is 4 pixels and a page
    // unit a quarter of one at 50, 100 and 400 percent alike.
    gFlags[kFlagPrinting] = 1;
    for (int zoom : { 50, 100, 400 })
    {
        s.m_zoomPct = (int16_t) zoom;
        EXPECT_FLOAT_EQ (s.PageToScreen (1200), 300.0f);
        EXPECT_EQ (s.ScaleToScreen (7), 28);
    }
    gFlags[kFlagPrinting] = 0;
    s.m_printPct = 90;
    // A smaller print scale leaves room for more layout units: 1000 * 100 / 90 is 1111 after
    // rounding, and at 80 percent it is 1250.
    EXPECT_EQ (s.ToLayoutUnits (1000), 1111);
    s.m_printPct = 80;
    EXPECT_EQ (s.ToLayoutUnits (1000), 1250);
    s.m_printPct = 100;
    EXPECT_EQ (s.ToLayoutUnits (-1), 0);

    s.m_bLandscape = true;
    EXPECT_EQ (s.GetPageWidth (true), 13200);
    EXPECT_EQ (s.GetPageHeight (true), 10200);
    // With this margin type the side margins trade places from page to page: page 0 has the left
    // margin on its left, page 1 the right one.
    s.m_marginType = 1;
    s.m_marginLeft = 1000;
    s.m_marginRight = 500;
    EXPECT_EQ (s.GetScreenPageLeftMargin (0), s.GetScreenLeftMargin());
    EXPECT_EQ (s.GetScreenPageLeftMargin (1), s.GetScreenRightMargin());
    s.m_bScrollMode = true;
    s.m_scrollWidth = 50000;
    // Scroll mode keeps a zoom of its own. SetZoom changes what GetZoom returns while the page
    // zoom stays as it was, and the scroll width replaces the width of the paper.
    const int pageZoom = s.m_zoomPct;
    s.SetZoom (60);
    EXPECT_EQ (s.m_zoomPct, pageZoom);
    EXPECT_EQ (s.GetZoom(), 60);
    EXPECT_EQ (s.GetPrintableWidth (true), 50000);
    EXPECT_EQ (s.GetScreenPageWidth(), 50000);
}

TEST_F (DocumentTest, TitleTexts)
{
    THeaderItem h {};
    // The character takes two bytes, so 100 of them are 200 bytes. The text holds at most 127, and
    // 63 whole characters make 126; the plain letters below use all 127.
    THeaderItem::SetText (h, juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100));
    EXPECT_EQ (std::strlen (h.text), 126u) << "127 bytes would split a two-byte character";
    THeaderItem::SetText (h, juce::String::repeatedString ("a", 200));
    EXPECT_EQ (std::strlen (h.text), 127u);

    TTitleItem t;
    t.Clear();
    TTitleItem::SetLines (t, 0, "w\nx\ny\nz");
    TTitleItem::SetLines (t, 2, "a\r\nb\nc");
    EXPECT_EQ (TTitleItem::GetLine (t, 1), "x");
    EXPECT_EQ (TTitleItem::GetLine (t, 2), "a");
    EXPECT_EQ (TTitleItem::GetLine (t, 3), "b");
    // An empty text clears the one line it is given for and leaves the lines around it.
    TTitleItem::SetLines (t, 1, "");
    EXPECT_EQ (TTitleItem::GetLine (t, 0), "w");
    EXPECT_EQ (TTitleItem::GetLine (t, 1), "");

    TTitleItem u;
    u.Clear();
    const char* lines[4] = { "x", "y", "", "z" };
    const int sizes[4] = { 12, 18, 10, 24 };
    for (int i = 0; i < 4; ++i)
    {
        TTitleItem::SetLines (u, i, lines[i]);
        u.fonts[i].size = (int16_t) sizes[i];
    }
    // Larger fonts move up and take their size along: y at 18 goes before x at 12. The z after the
    // empty line stays last although its 24 is the largest.
    TTitleItem::SortLines (u);
    EXPECT_EQ (TTitleItem::GetLine (u, 0), "y");
    EXPECT_EQ (TTitleItem::GetLine (u, 1), "x");
    EXPECT_EQ (TTitleItem::GetLine (u, 3), "z");
    EXPECT_EQ (u.fonts[0].size, 18);

    juce::XmlElement e ("Header");
    h.justification = 3;
    THeaderItem::WriteXml (h, e);
    e.removeAttribute ("justification");
    e.removeAttribute ("text");
    THeaderItem back = h;
    // The two missing attributes are treated differently: justification keeps the 9 already in the
    // record, while the text is cleared and does not keep the 127 letters copied from h.
    back.justification = 9;
    THeaderItem::ReadXml (back, e);
    EXPECT_EQ (back.justification, 9);
    EXPECT_EQ (THeaderItem::GetText (back), "");
}

TEST_F (DocumentTest, FontTypeAndTitleFonts)
{
    CScore s;
    s.SetFontType (1, &gScreenArtist);
    // Taken while type 1 is set, so the check below looks at the engraver settings that came with
    // that type.
    const TEngraverSettings before = s.m_engraver;
    s.SetFontType (0, &gScreenArtist);
    EXPECT_EQ (s.m_fontType, 0);
    EXPECT_NE (before.staffLineUnits, 0);
    s.SetFontType (1, &gScreenArtist);
    EXPECT_EQ (s.MusicFont(), gGrooveMusicFont);
    s.SetFontType (0, &gScreenArtist);
    EXPECT_EQ (s.MusicFont(), gDefaultMusicFont);

    // An index of -1 marks the font as not available. Type 2 is then not taken on, and the score
    // is left with type 0.
    gBravuraFont.index = -1;
    s.SetFontType (2, &gScreenArtist);
    EXPECT_EQ (s.m_fontType, 0);

    THeaderItem f = s.m_footers[1];
    f.font.size = 33;
    // Number 3 addresses the second footer. The new font goes into the footer and also into the
    // current font set, so the two agree afterwards.
    s.SetHeaderFooter (3, f);
    EXPECT_EQ (s.m_footers[1].font.size, 33);
    EXPECT_EQ (s.m_fontSets[0].fonts[38].size, 33);
    TTitleItem t = s.m_titleItems[0];
    t.fonts[0].size = 5;
    // Number 4 must not reach the first title item, whose font keeps its size.
    s.SetTitleItem (4, t);
    EXPECT_NE (s.m_titleItems[0].fonts[0].size, 5);
    s.SetTitleItem (2, t);
    // Title fonts lie in the set from slot 19, four to a title item, so the first font of item 2
    // is at 19 + 2 * 4.
    EXPECT_EQ (s.m_fontSets[0].fonts[19 + 8].size, 5);
}

TEST_F (DocumentTest, BrokenCompressedFiles)
{
    auto s = MakeEveryRecordScore();
    const juce::File good = File ("Good.kstx");
    ASSERT_EQ (s->Save (good.getFullPathName()), 0);
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);

    juce::Random random (42);
    // The cuts leave less than the header, the header alone, a few bytes of data, half the stream,
    // and everything but the last four bytes, which are the zlib checksum. Even that last one,
    // with all its data present, must not open.
    for (int cut : { 1, 2, 10, (int) bytes.getSize() / 2, (int) bytes.getSize() - 4 })
    {
        SCOPED_TRACE (cut);
        const juce::File f = File ("Cut" + juce::String (cut) + ".kstx");
        f.replaceWithData (bytes.getData(), (size_t) cut);
        int code = -1;
        OpenScore (f, &code);
        EXPECT_NE (code, 0);
    }
    // The generator has a fixed seed, so a round that fails damages the same bytes again on the
    // next run. The code is not compared, because a changed byte can land anywhere in the stream
    // or even get its old value.
    for (int round = 0; round < 20; ++round)
    {
        juce::MemoryBlock damaged (bytes);
        for (int k = 0; k < 4; ++k)
            damaged[(size_t) random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);
        const juce::File f = File ("Damaged.kstx");
        f.replaceWithData (damaged.getData(), damaged.getSize());
        int code = -1;
        OpenScore (f, &code); // any code; never a crash or a read out of bounds
    }
    juce::MemoryBlock garbage;
    // Appends the lowest byte of the counter on a little-endian machine, which gives 0 to 255 over
    // and over and does not begin like a zlib stream.
    for (int i = 0; i < 5000; ++i)
        garbage.append (&i, 1);
    File ("Garbage.kstx").replaceWithData (garbage.getData(), garbage.getSize());
    int code = -1;
    OpenScore (File ("Garbage.kstx"), &code);
    EXPECT_EQ (code, 3);

    // more text than the cap is a file too large to be a score
    std::unique_ptr<juce::XmlElement> root;
    // The third argument limits the unpacked text, here to 100 bytes. Going over it gives code 12
    // and no root, so a small file cannot grow without bound in memory.
    EXPECT_EQ (KstxFile::Read (good, root, 100), 12);
    EXPECT_EQ (root, nullptr);
}

TEST_F (DocumentTest, MalformedXml)
{
    // The four counts are compared only when the code is 0; in refused documents they are just
    // filled with zeros.
    struct Case
    {
        const char* doc;
        int code;
        int tracks, bars, pages, systems; // what an accepted document holds
    };
    const Case cases[] = {
        // not XML at all
        { "<Score minVersion=\"5.0\"><Settings", 3, 0, 0, 0, 0 },
        // fewer track elements than counted: the missing track is a fresh one; no measures
        { "<Score minVersion=\"5.0\" numTracks=\"2\" numBars=\"3\"><Tracks><Track/></Tracks></Score>", 0, 2, 0, 0, 0 },
        // an item of a structural record's code inside a track bar
        { "<Score minVersion=\"5.0\" numTracks=\"1\" numBars=\"1\"><Measures><M/></Measures><TrackData><Track><TrkBar><Items numItems=\"5\"><X status=\"3\"/></Items></TrkBar></Track></TrackData></Score>", 10, 0, 0, 0, 0 },
        // negative counts read as none
        { "<Score minVersion=\"5.0\" numTracks=\"-4\" numBars=\"-1\" numPages=\"-9\"/>", 0, 0, 0, 0, 0 },
        // an end record, a structural code and an overlong record among the page items are dropped
        { "<Score minVersion=\"5.0\"><PageItems numItems=\"9\"><T status=\"255\"/><T status=\"2\"/><T status=\"171\" length=\"30000\"/></PageItems></Score>", 0, 0, 0, 0, 0 },
        // staff and bracket counts beyond what the system holds
        { "<Score minVersion=\"5.0\" numTracks=\"1\" numLines=\"1\"><Systems><System numStaves=\"900\"><Staves><Staff><Brackets number=\"50\"><B index=\"9\"/><B index=\"-1\"/><B index=\"3\" type=\"2\"/></Brackets></Staff></Staves></System></Systems></Score>", 0, 1, 0, 0, 0 },
        // empty margins, pictures with bad data, a track set naming far more tracks than exist
        { "<Score minVersion=\"5.0\"><Settings><Paper margin=\"\"/></Settings><Images numItems=\"3\"><I data=\"-5.AAAA\"/><I data=\"x\"/><I/></Images><TrackSets><Set count=\"100000\" trackIDs=\"1,2\"/></TrackSets></Score>", 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.doc);
        const juce::File f = File ("M.kstx");
        auto root = juce::parseXML (juce::String (c.doc));
        if (root == nullptr)
        {
            // text that is no XML at all is stored compressed as it is
            juce::MemoryOutputStream out;
            {
                // The inner block matters: the compressor writes out its last data when it is
                // destroyed, and only then is the memory stream complete enough to be stored.
                juce::GZIPCompressorOutputStream z (out, 9);
                z.writeString (c.doc);
            }
            f.replaceWithData (out.getData(), out.getDataSize());
        }
        else
            WriteDocument ("M.kstx", *root);
        int code = -1;
        auto s = OpenScore (f, &code);
        EXPECT_EQ (code, c.code);
        if (code != 0)
            continue;
        EXPECT_EQ (s->GetNumTracks(), c.tracks);
        EXPECT_EQ (s->GetNumBars(), c.bars);
        EXPECT_EQ (s->GetPageCount(), c.pages);
        EXPECT_EQ (s->GetLineCount(), c.systems);
        // Whatever the file said, each track ends up with one track bar for each measure, also the
        // tracks that were made fresh.
        for (const auto& t : s->Tracks())
            EXPECT_EQ (t.GetNumTrkBars(), s->GetNumBars());
    }
}

TEST_F (DocumentTest, PageItemsComeBackInOrderWithoutDeleted)
{
    auto s = MakeScore (1, 1);
    for (int v : { 1, 2, 3 })
    {
        CData d;
        // The header is filled in by hand before inserting, with the length that belongs to this
        // status. The clock serves as a mark to tell the three items apart afterwards.
        d.SetHeader (CONTROLLER_OBJ, CScoreItem::SizeForStatus (CONTROLLER_OBJ, 0));
        d.m_clock = (int16_t) v;
        s->PageItems().InsertItem (s->GetNumPageItems(), &d);
    }
    // Deletes the middle item, so a mistake in the order or in the choice of item shows: clocks 1
    // and 3 have to remain, in that order.
    static_cast<CBarItem*> (s->GetPageItem (1))->Delete (nullptr);
    juce::XmlElement root ("Score");
    s->WriteXml (root);
    EXPECT_EQ (root.getChildByName ("PageItems")->getIntAttribute ("numItems"), 2);
    int code = -1;
    auto r = OpenScore (WriteDocument ("P.kstx", root), &code);
    ASSERT_EQ (code, 0);
    ASSERT_EQ (r->GetNumPageItems(), 2);
    EXPECT_EQ (static_cast<CBarItem*> (r->GetPageItem (0))->m_clock, 1);
    EXPECT_EQ (static_cast<CBarItem*> (r->GetPageItem (1))->m_clock, 3);
}

TEST_F (DocumentTest, FailedSaveKeepsThePreviousFile)
{
    auto s = MakeEveryRecordScore();
    const juce::File f = File ("Keep.kstx");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);
    juce::MemoryBlock before;
    f.loadFileAsData (before);

    // a disk that fills up half way through the write
    const juce::MemoryBlock data = KstxFile::Compress (juce::XmlElement ("Score"));
    // The writer passed in puts half of the bytes into the file and then reports failure, since
    // "and false" makes the result false whatever write returned. The half-written data must not
    // end up in the target, which has to hold its old bytes.
    const int err = KstxFile::WriteAtomically (f, data.getData(), data.getSize(), [] (int fd, const void* p, size_t n) {
        return ::write (fd, p, n / 2) > 0 && false;
    });
    EXPECT_NE (err, 0);
    juce::MemoryBlock after;
    f.loadFileAsData (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (m_folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "the temporary file is removed";

    // a target that cannot be written: the score stays modified
    s->m_bModified = true;
    // The folder does not exist, so nothing can be written. The score must not count as saved: it
    // stays modified and goes on naming the earlier file as its own.
    EXPECT_NE (s->Save (File ("NoSuchFolder/X.kstx").getFullPathName()), 0);
    EXPECT_TRUE (s->IsModified());
    EXPECT_EQ (s->GetFile(), f);
    // another program's temporary file beside the target is left alone
    const juce::File foreign = File ("temp_12345678.tempx");
    foreign.replaceWithText ("someone else's");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);
    EXPECT_TRUE (foreign.existsAsFile());
}

// The document manager asks before another file is replaced; the score's own save just writes.
TEST_F (DocumentTest, ConvertedDocumentSavesWithoutAQuestion)
{
    auto s = MakeScore (1, 1);
    s->m_bConverted = true;
    // The host is set up before saving so that a question from either the save or the opening
    // would be recorded in its messages.
    CTestDocumentHost host;
    const juce::File f = File ("Converted.kstx");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);
    // Saving in the current format ends the converted state and gives the score its new file.
    EXPECT_FALSE (s->IsConverted());
    EXPECT_EQ (s->GetFile(), f);
    int openCode = -1;
    OpenScore (f, &openCode);
    EXPECT_EQ (openCode, 0);
    EXPECT_TRUE (host.messages.empty()) << "asked";
}

TEST_F (DocumentTest, VoicesWithAProgramButNoSoundGetTheGeneralMidiSound)
{
    auto s = MakeScore (2, 1);
    CTrack& strings = s->Tracks()[0];
    strings.SetName ("Violoncelli");
    // The first track has a program but no sound, the second has the same program along with a
    // sound and a voice name of its own. Only the first is to be filled in.
    strings.m_voices[0].patchId = 42; // General MIDI cello
    CTrack& kept = s->Tracks()[1];
    kept.m_voices[0].patchId = 42;
    kept.SetVoiceName (0, "Solo");
    const int16_t own[8] = { 7, 7, 0, 0, 0, 0, 0, 0 };
    kept.SetSoundId (0, own);
    const juce::File f = File ("Gm.kstx");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);

    int code = -1;
    auto r = OpenScore (f, &code);
    ASSERT_EQ (code, 0);
    const CTrack& t = r->Tracks()[0];
    EXPECT_TRUE (t.HasSoundId (0));
    EXPECT_TRUE (t.GetVoiceName (0).containsIgnoreCase ("cello")) << t.GetVoiceName (0);
    int16_t expected[8] = {};
    // The lookup gets the track name as well as the program, so the expected ids are asked for
    // with the same pair.
    gSoundMaps.FindGMInstrument (42, "Violoncelli", expected);
    EXPECT_EQ (std::memcmp (t.m_soundIds[0], expected, sizeof expected), 0);
    // A voice without a program, and a voice with a sound of its own, are left alone.
    EXPECT_FALSE (t.HasSoundId (1));
    EXPECT_EQ (r->Tracks()[1].GetVoiceName (0), "Solo");
    EXPECT_EQ (std::memcmp (r->Tracks()[1].m_soundIds[0], own, sizeof own), 0);
}

// Opening a score marks it used (the new-score dialog lists recent ones first) and leaves its
// modification time to the nanosecond.
TEST_F (DocumentTest, OpeningMarksTheFileUsedAndKeepsItsModificationTime)
{
    // The score that makes the file lives in the block below and is gone before the file is
    // opened.
    const juce::File f = m_folder.getChildFile ("used.kstx");
    {
        CScore made;
        ASSERT_TRUE (made.SetupNewScore (LayoutContextOf (&made, &gScreenArtist, {}), 1, 2, true));
        ASSERT_EQ (made.Save (f.getFullPathName()), 0);
    }
    // The first entry is the access time and the second the modification time, as utimensat
    // expects them. Their nanoseconds differ, so a mix-up of the two or a time cut to whole
    // seconds would be noticed.
    const timespec old[2] = { { 1000000000, 123456789 }, { 1000000000, 987654321 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, f.getFullPathName().toRawUTF8(), old, 0), 0);
    int code = -1;
    const auto s = OpenScore (f, &code);
    ASSERT_EQ (code, 0);
    struct stat st {};
    ASSERT_EQ (::stat (f.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mtim.tv_sec, old[1].tv_sec);
    EXPECT_EQ (st.st_mtim.tv_nsec, old[1].tv_nsec);
    // The access time has to be more than three years past the old one, which only a time set
    // during this test can reach.
    EXPECT_GT (st.st_atim.tv_sec, old[0].tv_sec + 100000000);
}

// A score saved without palette positions takes the preferences' layout as it opens; one saved
// with its own keeps that.
TEST_F (DocumentTest, OpeningGivesAScoreWithoutPalettePositionsThePreferencesLayout)
{
    // ownLayout saves the score with its palette positions, storedLayout gives the preferences a
    // layout. The attribute "from" tells afterwards which of the two was taken; when both exist,
    // the score's own wins.
    struct TCase
    {
        const char* name;
        bool ownLayout, storedLayout;
        const char* expected; // the "from" attribute the opened score's layout has; null: none
    };
    const TCase cases[] = {
        { "without", false, true, "prefs" },
        { "own", true, true, "score" },
        { "neither", false, false, nullptr },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        CTestDocumentHost host;
        const juce::File f = File (juce::String (c.name) + ".kstx");
        {
            CScore made;
            ASSERT_TRUE (made.SetupNewScore (LayoutContextOf (&made, &gScreenArtist, {}), 1, 2, true));
            // This switch is on only around the save of a score with its own layout and is turned
            // off again before opening, so what the opened score has comes from the file or the
            // preferences.
            host.palettesWithScore = c.ownLayout;
            if (c.ownLayout)
            {
                made.m_pToolPanelXml = std::make_unique<juce::XmlElement> ("ToolPanel");
                made.m_pToolPanelXml->setAttribute ("from", "score");
            }
            ASSERT_EQ (made.Save (f.getFullPathName()), 0);
            host.palettesWithScore = false;
        }
        if (c.storedLayout)
        {
            host.storedPalettes = std::make_unique<juce::XmlElement> ("ToolPanel");
            host.storedPalettes->setAttribute ("from", "prefs");
        }
        int code = -1;
        const auto s = OpenScore (f, &code);
        ASSERT_EQ (code, 0);
        if (c.expected == nullptr)
            EXPECT_EQ (s->m_pToolPanelXml, nullptr);
        else
        {
            ASSERT_NE (s->m_pToolPanelXml, nullptr);
            EXPECT_EQ (s->m_pToolPanelXml->getStringAttribute ("from"), c.expected);
        }
    }
}

TEST_F (DocumentTest, DisplayName)
{
    CScore s;
    EXPECT_EQ (s.GetDisplayName (-1), "Untitled");
    // The number counts from 0 and is shown from 1, so 2 gives "Untitled-3"; -1 leaves it out.
    // Once the score has a name the number is not used.
    EXPECT_EQ (s.GetDisplayName (2), "Untitled-3");
    s.SetName ("Song");
    EXPECT_EQ (s.GetDisplayName (2), "Song");
}

TEST_F (DocumentTest, PartList)
{
    auto s = MakeEveryRecordScore();
    TPartInfo gone = TPartInfo::MakeNew (s->m_engraver);
    std::strcpy (gone.m_name, "Gone");
    gone.m_numTracks = 1;
    // No track has this id, so the part refers to nothing that exists and has to vanish when the
    // document is opened.
    gone.m_tracks[0].trackId = 77;
    s->m_pParts->push_back (gone);
    juce::XmlElement root ("Score");
    s->WriteXml (root);
    auto* parts = root.getChildByName ("ActiveParts");
    ASSERT_NE (parts, nullptr);
    // nine tracks in a part read as eight
    auto* tracks = parts->getChildByName ("part")->getChildByName ("tracks");
    // Together with the one track already there this makes nine, one more than a part can hold.
    for (int i = 0; i < 8; ++i)
        tracks->createNewChildElement ("track")->setAttribute ("trackId", 1);

    int code = -1;
    auto r = OpenScore (WriteDocument ("Parts.kstx", root), &code);
    ASSERT_EQ (code, 0);
    ASSERT_NE (r->m_pParts, nullptr);
    ASSERT_EQ (r->m_pParts->size(), 1u) << "a part without any of its tracks is dropped";
    const TPartInfo& p = (*r->m_pParts)[0];
    EXPECT_STREQ (p.m_name, "Flute");
    EXPECT_EQ (p.m_numTracks, 8);
    EXPECT_EQ (p.m_tracks[0].splitVoices, 1);
    EXPECT_EQ (p.m_tracks[0].unisonType[0], 1);
    EXPECT_EQ (p.m_printer.duplex, 2) << "printer settings are read where they are written";
    EXPECT_EQ (p.m_titleItems[0].x, 40);
    EXPECT_EQ (p.m_titleItems[0].fonts[0].size, 20);
    EXPECT_EQ (p.m_titleItems[1].fonts[0], r->m_titleItems[1].fonts[0]) << "fonts of size 0 come from the score";
    EXPECT_EQ (p.m_minBarsPerSystem, 2);
    EXPECT_EQ (p.m_maxBarsPerSystem, 5);

    // The element is deleted along with its children, so parts and tracks must not be used after
    // this line.
    root.removeChildElement (parts, true);
    root.createNewChildElement ("ActiveParts");
    auto empty = OpenScore (WriteDocument ("Empty.kstx", root), &code);
    ASSERT_EQ (code, 0);
    // An element without parts gives an empty list and not a null pointer, so an empty list stays
    // distinct from none.
    ASSERT_NE (empty->m_pParts, nullptr);
    EXPECT_TRUE (empty->m_pParts->empty());
}

TEST_F (DocumentTest, HitPointsInTrackBarsMoveToTheListAndPreviewKeepsPictures)
{
    auto s = MakeScore (1, 2);
    CTrkBar& tb = s->Tracks()[0].m_trkBars[1];
    CHitPoint hp;
    // The hit point is placed in the track bar, without a text or a video position. Opening has to
    // move it to the score's list and work out both.
    hp.m_clock = 960;
    tb.InsertItem (&hp, false);
    s->m_images.push_back (TScoreImage { juce::Image (juce::Image::RGB, 2, 2, true), 3 });
    CGraphicImage shown;
    shown.m_uniqueID = 3;
    tb.InsertItem (&shown, false);
    s->Bars()[1].m_smpteTime = 2400;
    s->Bars()[1].m_tempo = 12000;
    ASSERT_EQ (s->Save (File ("H.kstx").getFullPathName()), 0);

    int code = -1;
    auto r = OpenScore (File ("H.kstx"), &code);
    ASSERT_EQ (code, 0);
    ASSERT_EQ (r->GetNumHitPoints(), 1);
    CHitPoint out;
    ASSERT_TRUE (r->GetHitPoint (0, &out));
    EXPECT_EQ (out.GetText(), "Hit 1");
    // The measure starts at 2400, and 960 clocks at tempo 12000 last 960 * 12500 / 12000 = 1000,
    // so the position is 3400.
    EXPECT_DOUBLE_EQ (out.m_videoPosition, 2400.0 + 960.0 * 12500.0 / 12000.0);
    CScoreItem* p = nullptr;
    EXPECT_FALSE (r->Tracks()[0].m_trkBars[1].GetNextItem (p, HITPOINT_OBJ));
    EXPECT_EQ (r->m_images.size(), 1u);

    auto preview = std::make_unique<CScore>();
    preview->m_bPreviewOnly = true;
    // The picture put in beforehand has id 9 and the file's has id 3, so the id shows which one is
    // left. A preview keeps what it had and does not load the file's pictures, though it still
    // reads the hit points.
    preview->m_images.push_back (TScoreImage { {}, 9 });
    code = preview->Open (File ("H.kstx"), &gScreenArtist, {});
    ASSERT_EQ (code, 0);
    ASSERT_EQ (preview->m_images.size(), 1u);
    EXPECT_EQ (preview->m_images[0].uniqueId, 9);
    EXPECT_EQ (preview->GetNumHitPoints(), 1);
}

TEST_F (DocumentTest, FontSetsReachTempoMarksAlwaysAndTextsAndLyricsOnlyWhenApplied)
{
    auto s = MakeScore (1, 2);
    CTempo tempo (12000, 3, false);
    tempo.IBarItem (0, 0, 0);
    s->GetBar (1)->AddItem (&tempo);
    // A lyric carries its text behind the fixed part, so the buffer has to hold both, at the
    // longest text allowed, before SetText writes into it.
    alignas (8) uint8_t room[CLyric::kFixedLength + CLyric::kMaxText] = {};
    auto* lyric = new (room) CLyric();
    lyric->IBarItem (0, 0, 0);
    lyric->SetText ("la");
    lyric->m_font = TFontInfo { 0, 9, 0, 0 };
    s->GetTrkBar (0, 0)->InsertItem (lyric, false);
    // Finds the record in the score anew on each call, so no pointer is kept across SetFontSets
    // and the local objects above are not what gets checked.
    const auto tempoOf = [&] {
        CScoreItem* it = nullptr;
        s->GetBar (1)->GetNextItem (it, TEMPO_OBJ);
        return static_cast<CTempo*> (it);
    };
    const auto lyricSize = [&] {
        CScoreItem* it = nullptr;
        s->GetTrkBar (0, 0)->GetNextItem (it, LYRIC_OBJ);
        return static_cast<CLyric*> (it)->m_font.size;
    };

    TScoreFontSet sets[3];
    s->GetFontSets (sets);
    const int current = s->m_fontType;
    // Only the set of the current font type is changed, and to sizes that differ from each other
    // and from the lyric's 9, so each result can be traced to one slot.
    sets[current].fonts[TScoreFontSet::kTempo].size = 21;
    sets[current].fonts[TScoreFontSet::kMetronome].size = 19;
    sets[current].fonts[TScoreFontSet::kLyric].size = 15;
    // Without applying, the tempo mark already takes both its text and metronome font from the
    // set, while the lyric keeps the font stored in its own record.
    s->SetFontSets (sets, false);
    ASSERT_NE (tempoOf(), nullptr);
    EXPECT_EQ (tempoOf()->m_font.size, 21);
    EXPECT_EQ (tempoOf()->m_metroFont.size, 19);
    EXPECT_EQ (lyricSize(), 9); // only applied sets reach lyrics
    s->SetFontSets (sets, true);
    EXPECT_EQ (lyricSize(), 15);
}
