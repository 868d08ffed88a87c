/*
 * Feeds old Mac score files, built byte by byte, to the Mac reader and checks the score that comes
 * out. Most tests take bytes from BuildMac, write them to disk and read them into a CScore; one
 * calls the text record converters directly, and two go through OpenScore, which asks for consent
 * first. Some of the data lies outside the score: lyric lines are looked up in CLyricArray and
 * chord frames in the global gGuitarLib, so a test that adds frames must take them out again. The
 * damage test expects code 3 when the first chunk cannot be recognised and 10 when later data is
 * broken.
 */
#include <gtest/gtest.h>
#include "formats/CLyricArray.h"
#include "../score/DocumentFixture.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "formats/MacScoreRecords.h"
#include "formats/ReadMacScoreFile.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CGuitarFrame.h"
#include "items/CText.h"
#include "libraries/CGuitarLib.h"
#include "items/CLyricLine.h"
#include "support/TestDocumentHost.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPageItemArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/THeaderItem.h"
#include "score/TTitleItem.h"
#include "support/OldScoreBuilders.h"

using namespace oldfiles;

namespace
{

class OldMacScoreTest : public DocumentTest
{
protected:
    // An earlier file of the same name is replaced whole, so loops can reuse it. Given zero bytes,
    // JUCE's replaceWithData deletes the target instead, so the cut at 0 in
    // DamagedFilesGiveTheirCode hands the reader a path with no file behind it.
    juce::File Write (const TBytes& b, const char* name = "old.kst")
    {
        const auto file = File (name);
        file.replaceWithData (b.b.data(), b.b.size());
        return file;
    }
    // As the opener sees it: a code thrown by a score operation is the result.
    int Read (CScore& s, const TBytes& b)
    {
        try
        {
            return ReadMacScoreFile (s, Write (b), &gScreenArtist, {});
        }
        catch (TError e)
        {
            return (int) e;
        }
    }
};

} // namespace

TEST_F (OldMacScoreTest, ReadsHeaderTracksMeasuresTextsAndLyrics)
{
    CScore s;
    s.m_bPreviewOnly = true;
    // Starts as the opposite of the expected result, so the check after the read proves that the
    // reader clears it.
    s.m_separationsRight = true; // only PC documents keep separations on the right
    ASSERT_EQ (ReadMacScoreFile (s, Write (BuildMac().file), &gScreenArtist, {}), 0);
    EXPECT_FALSE (s.m_separationsRight);
    EXPECT_EQ (s.m_marginLeft, 300);
    EXPECT_EQ (s.m_marginRight, 300);
    EXPECT_EQ (s.m_marginTop, 300);
    EXPECT_EQ (s.m_marginBottom, 666);
    EXPECT_EQ (s.m_paperWidth, 10200);
    EXPECT_EQ (s.m_paperHeight, 13200);
    ASSERT_EQ (s.GetNumTracks(), 1);
    ASSERT_EQ (s.GetNumBars(), 2);
    const CTrack& t = *s.GetTrack (0);
    EXPECT_EQ (t.GetName (true), "Flute");
    EXPECT_GE (t.m_uniqueId, 0) << "each track gets the score's next track id";
    EXPECT_EQ (t.m_staffSize, 18);
    EXPECT_EQ (t.m_voices[0].volume, 96);
    EXPECT_EQ (t.m_voices[1].pan, 64);
    EXPECT_EQ (t.m_drumParts[0].head, 10);
    EXPECT_EQ (t.m_numVoices, 2);
    EXPECT_EQ (s.GetBar (0)->m_meter.topNum, 3);
    EXPECT_EQ (s.GetBar (0)->m_tempo, 12000);

    // the text at slot 1030 of measure 0 moved to slot 0 of measure 1, offset -100
    CScoreItem* it = nullptr;
    EXPECT_FALSE (s.GetTrkBar (0, 0)->GetNextItem (it, TEXT_OBJ));
    // GetNextItem searches on from the item it is given, and null means from the start, so the
    // pointer is reset before another measure's list is searched.
    it = nullptr;
    ASSERT_TRUE (s.GetTrkBar (0, 1)->GetNextItem (it, TEXT_OBJ));
    auto* moved = static_cast<CText*> (it);
    EXPECT_EQ (moved->GetText(), "Moved");
    EXPECT_EQ (moved->GetSlot(), 0);
    EXPECT_EQ (moved->GetHOffset(), -100);
    EXPECT_EQ (moved->GetVoice(), 1);

    // the centred text at y 200 is the title; "#p" at y 1200 the first footer
    TTitleItem title;
    s.GetTitleItem (0, &title);
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "Sonata");
    // 20 points at 80 %, then the 70 % of fonts from older versions
    EXPECT_EQ (title.fonts[0].size, 11);
    THeaderItem footer;
    s.GetFooter (0, &footer);
    EXPECT_EQ (THeaderItem::GetText (footer), "page #p");
    // the text low on the page stays a page text
    ASSERT_EQ (s.PageItems().GetCount(), 1);
    EXPECT_EQ (static_cast<CText*> (s.PageItems().GetItem (0))->GetText(), "Left note");

    ASSERT_EQ (CLyricArray::Get().GetCount(), 1);
    auto* line = static_cast<CLyricLine*> (CLyricArray::Get().GetItem (0));
    // Takes five bytes by count, so the check does not depend on a terminator after the text.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) line->GetTextPtr(), 5), "la la");
    EXPECT_EQ (line->GetFontRun (0).font.size, 20);
}

// Converts a single hand-built text record with no document around it, so the order and width of
// the fields written here are the format under test. Adding or dropping a byte shifts each field
// after it.
TEST_F (OldMacScoreTest, TextWithSeveralStylesKeepsItsRunsAndBreaks)
{
    // a text of two style runs and two lines, then a break past the text that is dropped
    TBytes body = BE();
    body.U8 (0);
    body.U8 (0);
    body.Zero (4);
    body.U8 (1); // enclosure type
    body.U8 (0);
    body.Zero (8);
    body.S16 (144); // thickness in 1/144: 16 page units
    body.S16 (0);
    body.S16 (0);
    body.S16 (0);
    body.Zero (4);
    const std::string text = "ab\rcd";
    body.S16 ((int) text.size());
    body.Raw (text);
    body.S16 (2);
    for (int i = 0; i < 2; ++i)
    {
        // The runs start at 0 and 3. Position 3 is the 'c' of "ab\rcd", because the line break
        // takes a position of its own. One entry is 20 bytes long, and the second has font 2,
        // style 1 and size 11.
        body.S32 (i * 3);
        body.S16 (12);
        body.S16 (10);
        body.S16 (i + 1); // font
        body.U8 (i);     // style
        body.U8 (0);
        body.S16 (10 + i);
        body.Zero (6);
    }
    body.S16 (3);
    // Positions 0 and 3 begin the two lines. Position 9 lies beyond the 5 characters, so that
    // entry is dropped and two breaks remain.
    for (int position : { 0, 3, 9 })
    {
        body.S16 (position);
        body.S16 (2);
        body.S16 (1);
        body.S16 (1);
    }
    std::vector<uint8_t> record = MacItem (29, 0, 0, 0, 0, body).b;
    // The head converter is handed this buffer and the test never deletes the item it returns, so
    // keep the buffer alive for as long as t is used.
    std::vector<uint8_t> scratch (8196);
    CBarItem* item = ConvertMacItemHead (record.data(), scratch.data(), false);
    ASSERT_NE (item, nullptr);
    auto& t = *static_cast<CText*> (item);
    // The first 12 bytes of the record are the item head, already dealt with by
    // ConvertMacItemHead; the text converter gets only the body and its length.
    ConvertMacText (t, record.data() + 12, (int) record.size() - 12);
    EXPECT_EQ (t.m_noStyles, 0);
    ASSERT_EQ (t.GetNumStyles(), 2);
    EXPECT_EQ (t.GetStyle (1).startPosition, 3);
    EXPECT_EQ (t.GetStyle (1).font.index, 2);
    // Still the stored 11: the 70 % shrink seen when a whole document is read is not part of this
    // conversion.
    EXPECT_EQ (t.GetStyle (1).font.size, 11);
    ASSERT_EQ (t.GetNumBreaks(), 2);
    EXPECT_EQ (t.GetBreak (1).position, 3);
    // The stored 2 comes out at 16 page units each, the same scale that turns a thickness of
    // 144/144 into 16.
    EXPECT_EQ (t.GetBreak (1).width, 32);
    EXPECT_EQ (t.m_enclosure.enclType, 1);
    EXPECT_EQ (t.m_enclosure.enclThickness, 16);
    // The length kept in the item has to agree with the one calculated from its final contents,
    // after the third break was dropped.
    EXPECT_EQ (t.GetLength(), t.CalcLength());
}

TEST_F (OldMacScoreTest, ItemPastTheEndStaysInTheLastMeasure)
{
    CScore s;
    s.m_bPreviewOnly = true;
    TMacOptions o;
    // With a single measure there is no next one to take the text at slot 1030, so it keeps that
    // slot instead of moving to slot 0 as in the two-measure document.
    o.measures = 1;
    ASSERT_EQ (ReadMacScoreFile (s, Write (BuildMac (o).file), &gScreenArtist, {}), 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetTrkBar (0, 0)->GetNextItem (it, TEXT_OBJ));
    EXPECT_EQ (static_cast<CText*> (it)->GetSlot(), 1030);
}

TEST_F (OldMacScoreTest, MeasureNumberAndEndingChunks)
{
    CScore s;
    s.m_bPreviewOnly = true;
    TMacOptions o;
    o.barExtras = true;
    ASSERT_EQ (ReadMacScoreFile (s, Write (BuildMac (o).file), &gScreenArtist, {}), 0);
    CBar& bar = *s.GetBar (0);
    CBarNumber* number = CBarNumber::GetRulingItem (&bar, true);
    ASSERT_NE (number, nullptr);
    EXPECT_EQ (number->m_vOffset, -250); // -150 + 100, then 200 further from 0
    EXPECT_TRUE (number->Has (CBarNumber::kShowEnclosure));
    EXPECT_EQ (number->m_interval, 1);
    EXPECT_EQ (number->m_font.size, 8); // 12 points, shrunk to 70 % as older fonts are
    CScoreItem* it = nullptr;
    ASSERT_TRUE (bar.GetNextItem (it, ENDING_OBJ));
    auto* ending = static_cast<CEnding*> (it);
    EXPECT_EQ (ending->GetLength(), CEnding::kLength);
    // Wrapped in a juce::String because EXPECT_EQ on a character array and a literal would compare
    // addresses, not text.
    EXPECT_EQ (juce::String (ending->m_text), "1.");
    EXPECT_EQ (ending->m_numPasses, 1);
    EXPECT_EQ (ending->m_startHeight, 200);
    EXPECT_EQ (ending->m_textVOffset, 1000 - 500);
}

// Reads the same document twice, first without and then with a matching chord in the library. The
// first half relies on no entry of this kind being present, hence the unusual kind number and the
// cleanup further down.
TEST_F (OldMacScoreTest, ChordSymbolBecomesTheLibrarysFrame)
{
    const int kind = 37; // a kind no other test's library entries use
    TMacOptions o;
    o.chordKind = kind;
    {
        // without a chord of that kind in the library the symbol is dropped
        CScore s;
        s.m_bPreviewOnly = true;
        ASSERT_EQ (ReadMacScoreFile (s, Write (BuildMac (o).file), &gScreenArtist, {}), 0);
        CScoreItem* it = nullptr;
        EXPECT_FALSE (s.GetTrkBar (0, 0)->GetNextItem (it, GUITARFRAME_OBJ));
    }
    // Remembers the library's size so that the cleanup removes just what was added from here on.
    const int count = gGuitarLib.GetCount();
    CGuitarFrame model;
    model.root = model.bass = 4;
    model.type = (uint8_t) kind;
    model.tuning = 0;
    gGuitarLib.SetChordUniqueId (model);
    ASSERT_NE (gGuitarLib.AddFrame (model), nullptr);
    CScore s;
    s.m_bPreviewOnly = true;
    // The code and the search result are stored rather than asserted at once: a failed ASSERT
    // returns from the test and would leave the added chord in the global library for later tests.
    const int code = ReadMacScoreFile (s, Write (BuildMac (o).file), &gScreenArtist, {});
    CScoreItem* it = nullptr;
    const bool found = s.GetTrkBar (0, 0)->GetNextItem (it, GUITARFRAME_OBJ);
    // Deletes from the back, so that removing an entry does not shift the ones still to be
    // removed.
    for (int i = gGuitarLib.GetCount() - 1; i >= count; --i)
        gGuitarLib.DeleteItem (i);
    ASSERT_EQ (code, 0);
    ASSERT_TRUE (found);
    // The library entry is gone by now, so the frame in the score must hold these values itself.
    auto* frame = static_cast<CGuitarFrame*> (it);
    EXPECT_EQ (frame->root, 4); // F flat
    EXPECT_EQ (frame->bass, 4);
    EXPECT_EQ (frame->enharmonic, 1);
    EXPECT_EQ (frame->vOffset, 400);
    EXPECT_NE (frame->flags & CGuitarFrame::kShowParen, 0);
    EXPECT_EQ (frame->GetLength(), CGuitarFrame::kLength);
}

TEST_F (OldMacScoreTest, OpensWithConsentAndSavesAsDocument)
{
    const auto file = Write (BuildMac().file);
    CTestDocumentHost host; // answers "Yes"
    int code = -1;
    auto s = OpenScore (file, &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (host.messages.size(), 1u);
    EXPECT_TRUE (s->m_bConverted);
    // The converted score has a path with the new extension, so the Save below does not write over
    // the old .kst file.
    EXPECT_EQ (s->GetFile().getFileExtension(), ".kstx");
    ASSERT_EQ (s->Save (s->GetFile().getFullPathName()), 0);
    int again = -1;
    auto reread = OpenScore (s->GetFile(), &again);
    ASSERT_EQ (again, 0);
    EXPECT_EQ (reread->GetTrack (0)->GetName (true), "Flute");
    EXPECT_EQ (reread->GetNumBars(), 2);
}

TEST_F (OldMacScoreTest, CancelledConsentReadsNothing)
{
    const auto file = Write (BuildMac().file);
    CTestDocumentHost host;
    // Button 2 is the refusal. OpenScore then still returns a score object, but one without
    // measures, and reports the cancellation through the code.
    host.press = [] (const CTestDocumentHost::TMessage&) { return 2; };
    int code = -1;
    auto s = OpenScore (file, &code);
    EXPECT_EQ (code, kErrCancelled);
    EXPECT_EQ (s->GetNumBars(), 0);
}

// Damages a good file in three ways: by cutting it, by overwriting single 16-bit fields, and by
// breaking a chunk's length or the first chunk's name. Each variant starts from a fresh copy, so
// the damage never adds up.
TEST_F (OldMacScoreTest, DamagedFilesGiveTheirCode)
{
    const TMacFile good = BuildMac();
    // cut at every chunk boundary and inside each chunk: before the lyric lines end the file
    // is damaged (10), after them the tables are optional
    const int lyrcEnd = good.chunkStarts[good.chunkStarts.size() - 2];
    const int kdev = good.chunkStarts.back();
    // Distance 0 ends the file exactly between two chunks, 3 ends it inside the 8 bytes before a
    // chunk's body, and 9 leaves one byte of the body. For the first chunk this gives cuts at 0
    // and 3, which answer 3, and at 9, which answers 10.
    std::vector<int> cuts;
    for (int at : good.chunkStarts)
        for (int d : { 0, 3, 9 })
            if (at + d < good.file.Size())
                cuts.push_back (at + d);
    for (int cut : cuts)
    {
        TBytes b = good.file;
        b.b.resize ((size_t) cut);
        CScore s;
        s.m_bPreviewOnly = true;
        // the device list's reader reports a list cut inside its body
        const int expected = cut < 8 ? 3 : (cut < lyrcEnd || cut == kdev + 9 ? 10 : 0);
        EXPECT_EQ (Read (s, b), expected) << "cut at " << cut;
    }

    struct TCase
    {
        const char* name;
        int offset; // of an int16 in the file
        int value;
        int expected;
    };
    const int header = 8;
    // The second chunk's body, past its 8 leading bytes; the list count sits 2 bytes into it.
    const int trak = good.chunkStarts[1] + 8;
    const std::vector<TCase> cases {
        { "tracks 0", header + 4, 0, 10 },
        { "tracks huge", header + 4, 30000, 10 },
        { "measures huge", header + 10, 32000, 10 },
        { "measures negative", header + 10, -5, 10 },
        { "track list count beyond the tracks", trak + 2, 40, 10 },
        { "track list count negative", trak + 2, -1, 10 },
    };
    for (const auto& c : cases)
    {
        TBytes b = good.file;
        b.PutS16 (c.offset, c.value);
        CScore s;
        s.m_bPreviewOnly = true;
        EXPECT_EQ (Read (s, b), c.expected) << c.name;
    }

    // a chunk length past the end of the file, and a first chunk of another kind
    TBytes longChunk = good.file;
    // The first chunk is intact here, so the file is recognised and the answer is 10 for damage,
    // unlike the next case, where the name itself is wrong.
    longChunk.PutS16 (good.chunkStarts[2] + 4, 0x7fff);
    CScore s1;
    s1.m_bPreviewOnly = true;
    EXPECT_EQ (Read (s1, longChunk), 10);
    TBytes other = good.file;
    std::memcpy (other.b.data(), "KSSC", 4);
    CScore s2;
    s2.m_bPreviewOnly = true;
    EXPECT_EQ (Read (s2, other), 3);
}
