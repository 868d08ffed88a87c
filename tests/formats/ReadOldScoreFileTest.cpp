// Binary score documents ("KSSC") built in code: read into a score, opened and saved, and
// damaged in many ways.
#include <cstdint>
#include <gtest/gtest.h>
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "formats/ReadOldScoreFile.h"
#include "items/CDynamic.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "app/HairpinWords.h"
#include "items/CNote.h"
#include "items/TMark.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "libraries/InstrumentTable.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TTitleItem.h"
#include "support/TestDocumentHost.h"
#include "support/OldScoreWriter.h"
#include "score/ScoreFixture.h"
#include "score/TMeter.h"

namespace
{
TOldBytes OldTextBody (const char* text)
{
    const int n = (int) std::strlen (text) + 1;
    TOldBytes b;
    b.B (0x20); // one font for the whole text: the third field from the top
    b.B (0);
    b.Zeros (16);
    b.B (0);
    b.B (0);
    b.Zeros (8);
    b.S (0);
    b.S (0);
    b.S (n);
    b.m.append (text, (size_t) n);
    b.Font (1, 12, 0);
    return b;
}

// A stored dynamic body: 6 bytes before version 1024, 8 (controller, channel) from it. The
// flag byte holds all voices (bit 0), the play type (bits 1-2), opaque (bit 3) and the kind.
TOldBytes OldDynamicBody (int kind, int version = 1040, int playType = 2, int ctrl = 7, int channel = 0)
{
    TOldBytes b;
    b.S (0);
    b.B (StoredByte (FlipBits11114, (kind << 4) | (playType << 1) | 1));
    b.B (80);
    b.S (0);
    if (version >= 1024)
    {
        b.B (ctrl);
        b.B (channel);
    }
    return b;
}

TOldBytes OldTempoBody (int value)
{
    TOldBytes b;
    b.B (0x12);
    b.B (14);
    b.S (0);
    b.S (value);
    b.Zeros (96);
    return b;
}

// Two tracks of two measures: notes in both, a text, a dynamic and a tempo mark in the first.
TOldScoreContent SmallScore()
{
    TOldScoreContent content;
    content.items = [v = content.version] (int t, int b, std::vector<TOldBytes>& out) {
        out.push_back (OldNoteRecord (v, 0, t == 0 ? 72 : 48, 0));
        out.push_back (OldNoteRecord (v, 480, t == 0 ? 74 + b : 50 + b, 1));
        if (t == 0 && b == 0)
        {
            out.push_back (OldItemRecord (v, TEXT_OBJ, OldTextBody ("Allegro")));
            out.push_back (OldItemRecord (v, DYNAMIC_OBJ, OldDynamicBody (6, v)));
            out.push_back (OldItemRecord (v, TEMPO_OBJ, OldTempoBody (12000)));
        }
    };
    return content;
}

struct TOldScoreFile
{
    explicit TOldScoreFile (const juce::MemoryBlock& data, const char* name = "old.kst")
    {
        file = dir.getChildFile (name);
        dir.createDirectory();
        file.replaceWithData (data.getData(), data.getSize());
    }
    ~TOldScoreFile() { dir.deleteRecursively(); }
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kst-old-" + juce::String::toHexString (juce::Random().nextInt64()));
    juce::File file;
};

// The code ReadOldScoreFile throws, 0 when it reads.
int ReadCode (CScore& score, const juce::File& f)
{
    try
    {
        return ReadOldScoreFile (score, f, &gScreenArtist, {});
    }
    catch (TError e)
    {
        return (int) e;
    }
    catch (int e)
    {
        return e;
    }
}

std::vector<std::pair<int, int>> NotesOf (CTrkBar& tb)
{
    std::vector<std::pair<int, int>> out;
    for (CScoreItem* p = nullptr; tb.GetNextItem (p, NOTE_OBJ);)
        if (! p->IsDeleted())
            out.push_back ({ static_cast<CBarItem*> (p)->GetClock(), static_cast<CNote*> (p)->GetHead (0)->pitch });
    return out;
}

// The score being read is the current one; messages are counted, never shown.
struct TCurrentScore
{
    explicit TCurrentScore (CScore& s)
    {
        host.press = [this] (const CTestDocumentHost::TMessage& m) {
            messages.add (m.message);
            return answer;
        };
    }
    ~TCurrentScore()
    {
        // the reader leaves the file's version published; later tests start clean
        gFileVersion = gFileRelease = 0;
        gOldFile = gMacFile = 0;
    }
    juce::StringArray messages;
    int answer = 1; // the first button
    CTestDocumentHost host;
};
} // namespace

TEST (ReadOldScoreFile, ReadsHeaderListsAndItems)
{
    TOldScoreFile f (WriteOldScore (SmallScore()));
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (ReadCode (score, f.file), 0);
    EXPECT_TRUE (current.messages.isEmpty()) << current.messages.joinIntoString ("|");

    ASSERT_EQ (score.GetNumTracks(), 2);
    ASSERT_EQ (score.GetNumBars(), 2);
    EXPECT_EQ (score.Tracks()[0].GetName (true), "Violin\\I");
    EXPECT_EQ (score.Tracks()[1].GetName (true), "Bass");
    // versions become the program's; a print size of 0 becomes 100
    EXPECT_EQ (score.m_version, gProgramVersion);
    EXPECT_EQ (score.m_printPct, 100);
    EXPECT_EQ (gFileVersion, 1040);
    EXPECT_EQ (gOldFile, 0);
    EXPECT_EQ (gMacFile, 0);
    // header settings: inverted flags, the view type, paper from 1/1440 inch
    EXPECT_FALSE (score.m_bLeftEdge);
    EXPECT_TRUE (score.m_bDoubleBarAtEnd);
    EXPECT_EQ (score.m_viewType, 1);
    EXPECT_EQ (score.m_paperWidth, 10200);
    EXPECT_EQ (score.m_paperHeight, 13200);
    EXPECT_FALSE (score.m_bLandscape);
    EXPECT_EQ (score.m_timeCodeType, 3);
    EXPECT_EQ (score.m_timeCodeFrames, 25);

    // track records: voice 0's volume 255 is 96, pans centre at 64, heads mapped, staff size
    const CTrack& violin = score.Tracks()[0];
    EXPECT_EQ (violin.m_voices[0].volume, 96);
    EXPECT_EQ ((uint8_t) violin.m_voices[1].volume, 255);
    EXPECT_EQ (violin.m_voices[0].pan, 64);
    EXPECT_EQ (violin.m_staffSize, 18);
    EXPECT_EQ (score.Tracks()[1].m_staffSize, 24);
    EXPECT_EQ (violin.GetVoiceName (0), "Lead");
    // no device list: every track on the built-in player
    EXPECT_EQ (violin.m_voices[0].deviceId, 0);
    EXPECT_NE (violin.m_uniqueId, score.Tracks()[1].m_uniqueId);
    // each track's picture is found from its name
    for (int t = 0; t < 2; ++t)
    {
        const int row = score.Tracks()[t].m_imageIndex;
        ASSERT_TRUE (row >= 0 && row < kNumInstruments) << row;
        EXPECT_TRUE (juce::String (gInstrumentTable[row].name).contains (t == 0 ? "Violin" : "Bass")) << gInstrumentTable[row].name;
    }

    // systems and pages
    ASSERT_EQ (score.Lines().size(), 1);
    EXPECT_EQ (score.Lines()[0].m_numStaves, 2);
    EXPECT_EQ (score.Lines()[0].m_endHOffset, 100);
    EXPECT_EQ (score.Pages().size(), 1);
    EXPECT_EQ (score.Pages()[0].m_numLines, 1);

    // items: two notes per track bar, the first measure of the first track has the rest
    EXPECT_EQ (score.Bars()[0].m_meter.barClocks, 1920);
    EXPECT_EQ (NotesOf (*score.GetTrkBar (0, 0)), (std::vector<std::pair<int, int>> { { 0, 72 }, { 480, 74 } }));
    EXPECT_EQ (NotesOf (*score.GetTrkBar (1, 1)), (std::vector<std::pair<int, int>> { { 0, 48 }, { 480, 51 } }));
    CTrkBar& first = *score.GetTrkBar (0, 0);
    CScoreItem* p = nullptr;
    ASSERT_TRUE (first.GetNextItem (p, TEXT_OBJ));
    EXPECT_EQ (static_cast<CText*> (p)->GetText(), "Allegro");
    p = nullptr;
    ASSERT_TRUE (first.GetNextItem (p, DYNAMIC_OBJ));
    EXPECT_EQ (static_cast<CDynamic*> (p)->m_index, 6);
    p = nullptr;
    ASSERT_TRUE (first.GetNextItem (p, TEMPO_OBJ));
    EXPECT_EQ (static_cast<CTempo*> (p)->GetValue(), 12000);
    p = nullptr;
    EXPECT_FALSE (score.GetTrkBar (1, 0)->GetNextItem (p, TEXT_OBJ));
}

// Staff values the file stored as zeros (dynamic and time-code offsets) take their defaults.
TEST (ReadOldScoreFile, StavesStoredWithZerosGetTheirDefaults)
{
    TOldScoreFile f (WriteOldScore (SmallScore()));
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (ReadCode (score, f.file), 0);
    ASSERT_EQ (score.Lines().size(), 1);
    const CLine& line = score.Lines()[0];
    ASSERT_EQ (line.m_numStaves, 2);
    for (int i = 0; i < line.m_numStaves; ++i)
    {
        const CStaff* staff = const_cast<CLine&> (line).GetStaff (i);
        EXPECT_EQ (staff->m_timeCodeVOffset, -500) << i;
        for (int d : staff->m_dynamicOffsets)
            EXPECT_EQ (d, 400) << i;
    }
}

TEST (ReadOldScoreFile, HeaderFields)
{
    struct TCase
    {
        int version, multiRestPct, printPct;
        int paper[6];
        int width, height;
        bool landscape;
    } cases[] = {
        // landscape paper is stored turned
        { 1100, 90, 85, { 0, 0, 0, 0, 14400, 11520 }, 9600, 12000, true },
        // below 1024 the page values were scaled by the print size
        { 1000, 90, 20, { 0, 0, 0, 0, 12240, 15840 }, 10200, 13200, false },
        { 1000, 90, 40, { 0, 0, 0, 0, 12240, 15840 }, 20400, 26400, false },
        // no multi-measure-rest font stored: the bytes after it are the next fields
        { 1040, 0, 100, { 0, 0, 0, 0, 12240, 15840 }, 10200, 13200, false },
        // damaged sizes and margins are bounded as a document's are (found by fuzzing)
        { 1100, 90, 85, { INT32_MIN, INT32_MIN, 0, 0, INT32_MAX, INT32_MIN }, 1200, kMaxPageUnits, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version * 1000 + c.printPct);
        TOldScoreContent content = SmallScore();
        content.version = c.version;
        content.multiRestPct = c.multiRestPct;
        content.printPct = c.printPct;
        std::copy (std::begin (c.paper), std::end (c.paper), content.paper);
        content.items = [v = c.version] (int, int, std::vector<TOldBytes>& out) { out.push_back (OldNoteRecord (v, 0, 60, 0)); };
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        EXPECT_EQ (score.m_paperWidth, c.width);
        EXPECT_EQ (score.m_paperHeight, c.height);
        EXPECT_EQ (score.m_bLandscape, c.landscape);
        EXPECT_EQ (score.m_multiRestPct, 90);
        EXPECT_EQ (score.m_hollywoodLineWidth, 12);
        EXPECT_EQ (NotesOf (*score.GetTrkBar (1, 1)).size(), 1u);
    }
}

// A stored zoom is kept inside the page view's range: at -25 every length on the screen was 0
// and turning a track name's width back into page units searched without end.
TEST (ReadOldScoreFile, ZoomIsBoundedAsRead)
{
    const int cases[][2] = { { 150, 150 }, { -25, 25 }, { 0, 25 }, { -32768, 25 }, { 32767, 800 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c[0]);
        TOldScoreContent content = SmallScore();
        content.zoomPct = c[0];
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        EXPECT_EQ (score.m_zoomPct, c[1]);
        EXPECT_EQ (score.m_scrollZoomPct, c[1]);
    }
}

TEST (ReadOldScoreFile, OpensAndSavesAsDocument)
{
    TOldScoreFile f (WriteOldScore (SmallScore()));
    juce::File saved;
    {
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (score.Open (f.file, &gScreenArtist, {}), 0);
        EXPECT_TRUE (score.IsConverted());
        EXPECT_EQ (score.GetNumTracks(), 2);
        saved = f.dir.getChildFile ("old.kstx");
        ASSERT_EQ (score.Save (saved.getFullPathName()), 0);
        EXPECT_FALSE (score.IsConverted());
    }
    CScore again;
    TCurrentScore current (again);
    ASSERT_EQ (again.Open (saved, &gScreenArtist, {}), 0);
    ASSERT_EQ (again.GetNumTracks(), 2);
    EXPECT_EQ (again.Tracks()[0].GetName (true), "Violin\\I");
    EXPECT_EQ (NotesOf (*again.GetTrkBar (0, 1)), (std::vector<std::pair<int, int>> { { 0, 72 }, { 480, 75 } }));
}

TEST (ReadOldScoreFile, BracedPianoTracksBecomeOneTwoStaffTrack)
{
    TOldScoreContent content = SmallScore();
    content.braced = true;
    TOldScoreFile f (WriteOldScore (content));
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (ReadCode (score, f.file), 0);
    ASSERT_EQ (score.GetNumTracks(), 1);
    EXPECT_EQ (score.Tracks()[0].m_trackType, 1);
    EXPECT_TRUE (score.m_bLeftEdge);
    EXPECT_EQ (score.Lines()[0].m_numStaves, 1);
    // the bass notes sit on the second staff of the merged track
    int onSecond = 0;
    for (CScoreItem* p = nullptr; score.GetTrkBar (0, 1)->GetNextItem (p, NOTE_OBJ);)
        if (static_cast<CBarItem*> (p)->GetStaff() == 1)
            ++onSecond;
    EXPECT_EQ (onSecond, 2);
}

TEST (ReadOldScoreFile, ExtremePaperSizesDoNotOverflow)
{
    for (const int version : { 1000, 1040 })
    {
        TOldScoreContent content = SmallScore();
        content.version = version;
        content.printPct = 100;
        for (int& v : content.paper)
            v = 0x7fffffff;
        content.paper[5] = -0x7fffffff;
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        // bounded as a document's are: no paper smaller than an inch
        EXPECT_GE (score.m_paperHeight, 1200);
        EXPECT_GE (score.m_paperWidth, 1200);
    }
}

TEST (ReadOldScoreFile, RefusedFiles)
{
    {
        TOldScoreContent content = SmallScore();
        content.minVersion = 1363;
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        EXPECT_EQ (ReadCode (score, f.file), kErrNewerVersion);
    }
    {
        TOldScoreContent content = SmallScore();
        content.minVersion = 1362;
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        EXPECT_EQ (ReadCode (score, f.file), 0);
    }
    {
        juce::MemoryBlock data = WriteOldScore (SmallScore());
        static_cast<char*> (data.getData())[0] = 'Q';
        TOldScoreFile f (data);
        CScore score;
        TCurrentScore current (score);
        EXPECT_EQ (ReadCode (score, f.file), kErrUnknownFileType);
    }
}

// Every cut of the document before its tagged chunks, and damaged lengths and counts, end
// in an error code; none reads outside the file or the records (checked under ASan).
TEST (ReadOldScoreFile, DamagedFilesGiveTheirErrorCode)
{
    const TOldScoreContent content = SmallScore();
    const juce::MemoryBlock whole = WriteOldScore (content);
    const int tagged = content.boundaries.back();
    std::vector<int> cuts;
    for (int b : content.boundaries)
        for (int d : { 0, 1, 2, 5, 9 })
            if (b + d < tagged)
                cuts.push_back (b + d);
    for (int cut : cuts)
    {
        SCOPED_TRACE (cut);
        juce::MemoryBlock data (whole.getData(), (size_t) cut);
        TOldScoreFile f (data);
        CScore score;
        TCurrentScore current (score);
        const int code = ReadCode (score, f.file);
        EXPECT_TRUE (code == kErrUnknownFileType || code == kErrCorrupted) << code;
    }

    // a huge count or a length past the end at each list and chunk
    const auto bytes = [&] { return juce::MemoryBlock (whole.getData(), whole.getSize()); };
    struct TPatch
    {
        const char* what;
        int offset;
        int value; // stored as int16 at the offset
        int code;
    };
    const int trkl = content.boundaries[1];
    std::vector<TPatch> patches {
        { "track count", trkl + 4, 0x7fff, kErrCorrupted },
        { "negative track count", trkl + 4, -1, kErrCorrupted },
        { "header track count", 8 + 2 + 2 + 1 + 1 + 16 + 2 + 2 + 2 + 10, 300, kErrCorrupted },
        { "header measure count", 8 + 2 + 2 + 1 + 1 + 16 + 2 + 2 + 2 + 10 + 6, 0x7fff, kErrCorrupted },
    };
    for (const auto& p : patches)
    {
        SCOPED_TRACE (p.what);
        juce::MemoryBlock data = bytes();
        auto* d = static_cast<uint8_t*> (data.getData());
        d[p.offset] = (uint8_t) (p.value >> 8);
        d[p.offset + 1] = (uint8_t) p.value;
        TOldScoreFile f (data);
        CScore score;
        TCurrentScore current (score);
        EXPECT_EQ (ReadCode (score, f.file), p.code);
    }

    // every chunk length set past the end of the file
    for (size_t i = 0; i + 1 < content.boundaries.size(); ++i)
    {
        const int at = content.boundaries[i];
        auto* d = static_cast<const uint8_t*> (whole.getData());
        const bool isChunk = std::memcmp (d + at, "TRKL", 4) != 0 && std::memcmp (d + at, "PAGL", 4) != 0
                             && std::memcmp (d + at, "LINL", 4) != 0 && std::memcmp (d + at, "BARL", 4) != 0
                             && at + 8 <= tagged;
        if (! isChunk)
            continue;
        SCOPED_TRACE (at);
        juce::MemoryBlock data = bytes();
        auto* w = static_cast<uint8_t*> (data.getData());
        w[at + 4] = 0x00;
        w[at + 5] = 0x7f;
        w[at + 6] = 0xff;
        w[at + 7] = 0xff;
        TOldScoreFile f (data);
        CScore score;
        TCurrentScore current (score);
        const int code = ReadCode (score, f.file);
        EXPECT_TRUE (code == kErrUnknownFileType || code == kErrCorrupted) << code;
    }
}

TEST (ReadOldScoreFile, TaggedChunks)
{
    TOldScoreContent content = SmallScore();
    content.tagged = [] (TOldBytes& doc) {
        // an unknown chunk is skipped
        TOldBytes unknown;
        unknown.Zeros (10);
        doc.Chunk ("ZZZZ", unknown);
        // engraver settings: staff lines of 2 old units become 11
        TOldBytes e;
        e.S (4);
        e.S (8);
        for (int i = 0; i < 30; ++i)
            e.S (i == 10 ? 2 : 24);
        e.Zeros (4);
        e.S (60);
        e.S (100);
        e.S (3);
        e.S (8);
        e.Zeros (6);
        e.S (0);
        e.S (0);
        e.Zeros (10);
        doc.Chunk ("ENGR", e);
        // titles (placement 3 keeps its offset) and four header/footer chunks
        for (int i = 0; i < 8; ++i)
        {
            TOldBytes t;
            if (i < 4)
            {
                t.B (1);
                t.B (i == 0 ? 3 : 0);
                t.S (0);
                t.S (0);
                t.S (120);
                for (int line = 0; line < 4; ++line)
                {
                    const char* text = line == 0 && i == 0 ? "Sonata" : "";
                    t.S ((int) std::strlen (text));
                    t.m.append (text, std::strlen (text));
                    t.Font (1, 20, 0);
                }
            }
            else
                t.Zeros (20);
            doc.Chunk ("TITL", t);
        }
    };
    TOldScoreFile f (WriteOldScore (content));
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (ReadCode (score, f.file), 0);
    EXPECT_EQ (score.m_engraver.staffLineUnits, 11);
    EXPECT_EQ (score.m_engraver.hyphenSpaces, 8);
    EXPECT_EQ (score.m_engraver.tieThickness, 16);
    EXPECT_EQ (TTitleItem::GetLine (score.m_titleItems[0], 0), "Sonata");
    EXPECT_EQ (score.m_titleItems[0].yOffset, 500);
    EXPECT_EQ (score.m_titleItems[1].yOffset, 416);
    // the title fonts are enlarged by a tenth and then shrunk with every old document's
    EXPECT_LT (score.m_titleItems[0].fonts[0].size, 22);
}

// A page text belongs to one page: one of a page the document does not have is dropped.
TEST (ReadOldScoreFile, PageTextsOfMissingPagesAreDropped)
{
    TOldScoreContent content = SmallScore();
    content.tagged = [v = content.version] (TOldBytes& doc) {
        TOldBytes texts;
        texts.L (0);
        texts.S (3);
        const std::pair<const char*, int> stored[3] = { { "First", 0 }, { "Later", 1 }, { "Early", -1 } };
        for (const auto& [text, page] : stored)
        {
            TOldBytes body = OldTextBody (text);
            auto* b = static_cast<uint8_t*> (body.m.getData());
            b[0] = StoredByte (FlipBits11123, 0x64); // a page text of one font
            b[30] = (uint8_t) ((page >> 8) & 0xff);
            b[31] = (uint8_t) (page & 0xff);
            texts.Append (OldItemRecord (v, PAGETEXT_OBJ, body));
        }
        doc.Chunk ("PGTX", texts);
    };
    TOldScoreFile f (WriteOldScore (content));
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (ReadCode (score, f.file), 0);
    ASSERT_EQ (score.Pages().size(), 1);
    ASSERT_EQ (score.PageItems().GetCount(), 1);
    auto* text = static_cast<CText*> (score.PageItems().GetItem (0));
    EXPECT_EQ (text->GetText(), "First");
    EXPECT_EQ (text->m_type, CText::kPageText);
    EXPECT_EQ (text->m_pageNumber, 0);
}

// The small score's layout of `version` with `records` alone in the first measure of track 0.
TOldScoreContent FirstMeasureScore (int version, const std::vector<TOldBytes>& records)
{
    TOldScoreContent content = SmallScore();
    content.version = version;
    content.items = [records] (int t, int b, std::vector<TOldBytes>& out) {
        if (t == 0 && b == 0)
            out.insert (out.end(), records.begin(), records.end());
    };
    return content;
}

// The small score's layout with one item record, in its first measure of track 0.
TOldScoreContent OneItemScore (int kind, const TOldBytes& body)
{
    const int version = TOldScoreContent().version;
    return FirstMeasureScore (version, { OldItemRecord (version, kind, body) });
}

TEST (ReadOldScoreFile, EachItemKindReadsWithoutDamage)
{
    const std::pair<int, TOldBytes> kinds[] = {
        { TEXT_OBJ, OldTextBody ("Allegro") },
        { DYNAMIC_OBJ, OldDynamicBody (6) },
        { TEMPO_OBJ, OldTempoBody (12000) },
    };
    for (const auto& [kind, body] : kinds)
    {
        SCOPED_TRACE (kind);
        TOldScoreFile f (WriteOldScore (OneItemScore (kind, body)));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        EXPECT_TRUE (current.messages.isEmpty());
        CScoreItem* p = nullptr;
        EXPECT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, kind));
    }
}

// A stored chord frame from its first byte after the item header: root and bass as spelled
// pitches, frets stored 4 up, and of a version below 1024 the shorter record of 84 bytes.
TOldBytes OldFrameBody (int version, int root, const char* text, int flags)
{
    TOldBytes b;
    b.B (root);
    b.B (version < 1024 ? 4 : 14); // kind
    b.B (3);                       // bass: D
    b.B (0);
    b.B (6);                       // strings
    b.B (4);
    b.B (0);
    b.B (0);
    b.Zeros (16);                  // barre
    for (int i = 0; i < 16; ++i)
        b.B (i < 6 ? 3 + i % 3 : 9); // frets 3 4 5 3 4 5: muted, open, 1, ...
    b.B (0);                       // alwaysShow, stored inverted
    b.B (0);
    char name[16] = {};
    std::strncpy (name, text, 15);
    b.m.append (name, 16);
    b.S (0x91);                    // uniqueID
    b.S (288);                     // hOffset
    b.S (12);                      // vOffset
    if (version >= 1024)
    {
        b.Zeros (16);
        b.B (0);
        b.B (flags);
        b.S (960);                 // duration
        b.Zeros (16);
    }
    return b;
}

TEST (ReadOldScoreFile, ChordFramesTakeTodaysPitchesFretsAndSpelling)
{
    struct TCase
    {
        int version, root;
        const char* text;
        int flags;
        int wantRoot, wantEnharmonic;
        bool internalText;
    };
    const TCase cases[] = {
        { 1040, 15, "Bb", 0x20, 10, 1, false }, // a flat root
        { 1040, 14, "Bb", 0x00, 10, 1, false }, // a sharp root named with a flat
        { 1040, 14, "A#", 0x80, 10, 2, false }, // the stored spelling column
        { 1040, 13, "/A", 0x00, 9, 0, true },   // a text of its own
        { 1040, 13, "/A", 0x10, 9, 0, false },  // bass only keeps the name
        { 1040, 19, "C", 0xc0, 0, 2, false },   // out of range: C, the last column
        { 1023, 6, "E", 0, 4, 0, false },       // the shorter record
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.version) + " " + juce::String (c.root) + " " + c.text);
        TOldScoreFile f (WriteOldScore (FirstMeasureScore (c.version, { OldItemRecord (c.version, GUITARFRAME_OBJ, OldFrameBody (c.version, c.root, c.text, c.flags)) })));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        CScoreItem* p = nullptr;
        ASSERT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, GUITARFRAME_OBJ));
        const auto* frame = static_cast<const CGuitarFrame*> (p);
        EXPECT_EQ (frame->root, c.wantRoot);
        EXPECT_EQ (frame->bass, 2);
        EXPECT_EQ (frame->enharmonic, c.wantEnharmonic);
        EXPECT_EQ (frame->UsesInternalText(), c.internalText);
        EXPECT_EQ (frame->flags & CGuitarFrame::kDigitsInDots, 0);
        EXPECT_EQ (frame->pageNumber, -1);
        EXPECT_EQ (frame->alwaysShow, 1);
        EXPECT_EQ (frame->minNumFrets, 4);
        EXPECT_EQ (frame->hOffset, 1200);
        EXPECT_EQ (frame->vOffset, 50);
        const int8_t frets[16] = { -1, 0, 1, -1, 0, 1 };
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (frame->fretPos[i], frets[i]) << i;
        // the kinds and the length of the shorter record are today's
        EXPECT_EQ (frame->type, 14);
        EXPECT_EQ (frame->duration, c.version < 1024 ? 480 : 960);
        EXPECT_EQ (frame->GetLength(), CGuitarFrame::kLength);
    }
}

// The old formats kept a linked part's displacement in the record: read, it is there; opened,
// the score holds none.
TEST (ReadOldScoreFile, OpeningClearsTheLinkedPartDisplacementsOfItems)
{
    TOldBytes body = OldFrameBody (1040, 14, "Bb", 0);
    auto* bytes = static_cast<uint8_t*> (body.m.getData());
    ASSERT_EQ (body.Size(), 100);
    for (int i : { 97, 99 })
        bytes[i] = 30; // the two big-endian shorts at the record's end
    TOldScoreFile f (WriteOldScore (OneItemScore (GUITARFRAME_OBJ, body)));
    const auto frameOf = [] (CScore& score) -> const CGuitarFrame* {
        CScoreItem* p = nullptr;
        return score.GetTrkBar (0, 0)->GetNextItem (p, GUITARFRAME_OBJ) ? static_cast<const CGuitarFrame*> (p) : nullptr;
    };
    {
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        const auto* frame = frameOf (score);
        ASSERT_NE (frame, nullptr);
        EXPECT_EQ (frame->childOffset[0], 30);
        EXPECT_EQ (frame->childOffset[1], 30);
    }
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (score.Open (f.file, &gScreenArtist, {}), 0);
    const auto* frame = frameOf (score);
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->childOffset[0], 0);
    EXPECT_EQ (frame->childOffset[1], 0);
    EXPECT_EQ (frame->hOffset, 1200);
}

// A tempo mark's note values index a nine-glyph table when the page is drawn: all-ones flag
// bytes read as the largest value there is.
TEST (ReadOldScoreFile, TempoNoteValuesAreBoundedAsRead)
{
    TOldBytes body = OldTempoBody (12000);
    static_cast<uint8_t*> (body.m.getData())[0] = 0xff;
    static_cast<uint8_t*> (body.m.getData())[1] = 0xff;
    TOldScoreFile f (WriteOldScore (OneItemScore (TEMPO_OBJ, body)));
    CScore score;
    TCurrentScore current (score);
    ASSERT_EQ (ReadCode (score, f.file), 0);
    CScoreItem* p = nullptr;
    ASSERT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, TEMPO_OBJ));
    const auto* tempo = static_cast<CTempo*> (p);
    EXPECT_EQ (tempo->GetNoteHead(), 8);
    EXPECT_LE (tempo->GetEndNoteHead(), 8);
}

TEST (ReadOldScoreFile, MeasureChunkReadsTheWholeMeterRecord)
{
    gFileVersion = 1040;
    gOldFile = gMacFile = 0; // a file of this program's own byte order, whatever was read before
    TOldBytes body;
    body.S (1);
    body.B (3);
    body.B (4);
    body.B (2); // unit space, in quarters of what is kept
    body.B (0);
    body.S (480);
    body.S (1440);
    body.S (0);
    body.S (0);
    body.B (1); // common time
    body.B (0);
    body.B (1); // alternate font
    body.B (3); // colour
    for (int flag : { 1, 0, 0, 0, 1, 0, 0, 0 })
        body.B (flag);
    body.Zeros (6);
    body.B (2);
    body.B (1);
    body.Zeros (4);
    body.Append (OldItemRecord (1040, TEXT_OBJ, OldTextBody ("Tutti")));
    TOldBytes chunk;
    chunk.Chunk ("COND", body);
    auto score = MakeScore (1, 1);
    juce::MemoryInputStream in (chunk.m, false);
    CChunkFile file (in);
    CBar& bar = score->Bars()[0];
    bar.ReadOldItems (file);
    gFileVersion = 0;
    EXPECT_EQ (bar.m_meter.topNum, 3);
    EXPECT_EQ (bar.m_meter.barClocks, 1440);
    EXPECT_EQ (bar.m_meter.color, 3);
    EXPECT_EQ (bar.m_meter.beamPat[0], 2);
    EXPECT_EQ (bar.m_meter.beamPat[1], 1);
    EXPECT_TRUE (bar.m_meter.flags & TMeter::kCommonTime);
    EXPECT_TRUE (bar.m_meter.flags & TMeter::kAlternateFont);
    EXPECT_TRUE (bar.m_meter.flags & TMeter::kShowMain);
    EXPECT_TRUE (bar.m_meter.flags & TMeter::kShowAtBreaks);
    // the item after the meter record is read whole
    CScoreItem* p = nullptr;
    ASSERT_TRUE (bar.GetNextItem (p, TEXT_OBJ));
    EXPECT_EQ (static_cast<CText*> (p)->GetText(), "Tutti");
}

// A note of one head and one mark, as the writer of that version stored it.
TOldBytes OldNoteWithMark (int version, int type, int flags, int hOffset, int vOffset, int typeBytes)
{
    TOldBytes mark;
    const int base = version >= 1024 ? 40 : 8;
    mark.S (base + typeBytes);
    mark.B (type);
    mark.B (StoredByte (FlipBits111122, flags));
    mark.S (hOffset);
    mark.S (vOffset);
    if (version >= 1024)
        mark.Zeros (32);
    mark.Zeros (typeBytes);

    TOldBytes b;
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (StoredByte (FlipBits134, (3 << 4) | (1 << 1))); // a quarter with one mark
    b.Zeros (3);
    b.B (1);
    b.Zeros (4);
    b.B (0);
    b.B (0);
    b.B (0);
    b.B (64);
    b.B (80);
    b.B (64);
    b.Zeros (6);
    b.Append (mark);
    return OldItemRecord (version, NOTE_OBJ, b);
}

TEST (ReadOldScoreFile, NoteMarksOfOlderVersions)
{
    struct TCase
    {
        const char* what;
        int version, type, flags, hOffset, vOffset, typeBytes;
        int typeOut, hOut, vOut, lengthOut;
    } cases[] = {
        // no playback record before 1024: the mark grows by it; old type 48 is type 7 now
        { "old fermata", 1023, 48, 0, 0, 0, 0, 7, -12, -100, 40 },
        { "jazz fall", 1040, 79, 0, 48, 0, 6, 74, 50, 0, 46 },
        { "trill above", 1040, 0, TMark::kDrawAbove, 0, 24, 14, 0, 0, 175, 54 },
        { "mordent below", 1040, 3, 0, 0, 0, 0, 3, 0, -25, 40 },
        { "staccato", 1040, 20, 0, 0, 24, 0, 21, 0, 0, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TOldScoreContent content = SmallScore();
        content.version = c.version;
        content.items = [&c] (int t, int b, std::vector<TOldBytes>& out) {
            if (t == 0 && b == 0)
                out.push_back (OldNoteWithMark (c.version, c.type, c.flags, c.hOffset, c.vOffset, c.typeBytes));
        };
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        EXPECT_TRUE (current.messages.isEmpty());
        CScoreItem* p = nullptr;
        ASSERT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, NOTE_OBJ));
        auto* note = static_cast<CNote*> (p);
        ASSERT_EQ (note->GetNumMarks(), 1);
        const TMark* m = note->GetMark (0);
        EXPECT_EQ (m->type, c.typeOut);
        EXPECT_EQ (m->hOffset, c.hOut);
        EXPECT_EQ (m->vOffset, c.vOut);
        EXPECT_EQ (m->length, c.lengthOut);
        EXPECT_EQ (note->GetLength(), note->CalcLength());
    }
}

// The compact stored dynamic: older play types pick a controller, the kinds of documents before
// 1026 release 7 from 13 on move up by one (kind 13 came then).
TEST (ReadOldScoreFile, DynamicsOfOlderDocumentsTakeTodaysKindsAndPlayTypes)
{
    struct TCase
    {
        int version, release, index, playType, ctrl, channel;
        int wantIndex, wantPlayType, wantCtrl, wantChannel;
    };
    const TCase cases[] = {
        { 1025, 2, 13, 2, 11, 3, 14, 1, 11, 3 },
        { 1026, 6, 13, 2, 11, 3, 14, 1, 11, 3 },
        { 1026, 7, 13, 2, 11, 3, 13, 1, 11, 3 },
        { 1040, 2, 13, 1, 7, 0, 13, 0, 7, 0 },
        { 1025, 2, 12, 0, 7, 0, 12, 0, 7, 0 },
        { 1025, 2, 15, 2, 7, 0, 15, 1, 7, 0 },
        { 1000, 0, 14, 2, 0, 0, 15, 0, 1, 0 }, // modulation, channel 0
        { 1000, 0, 3, 3, 0, 0, 3, 0, 11, 0 },
        { 1000, 0, 3, 1, 0, 0, 3, 0, 7, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.version << " release " << c.release << " kind " << c.index << " play " << c.playType);
        TOldScoreContent content = FirstMeasureScore (c.version, { OldItemRecord (c.version, DYNAMIC_OBJ, OldDynamicBody (c.index, c.version, c.playType, c.ctrl, c.channel)) });
        content.release = c.release;
        TOldScoreFile f (WriteOldScore (content));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        CScoreItem* p = nullptr;
        ASSERT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, DYNAMIC_OBJ));
        const auto* d = static_cast<const CDynamic*> (p);
        EXPECT_EQ (d->m_index, c.wantIndex);
        EXPECT_EQ (d->m_playType, c.wantPlayType);
        EXPECT_EQ (d->m_ctrl, c.wantCtrl);
        EXPECT_EQ (d->m_channelNum, c.wantChannel);
        EXPECT_EQ (d->m_value, 80);
        EXPECT_TRUE (d->IsAllVoices());
        EXPECT_FALSE (d->IsOpaque());
        EXPECT_EQ (d->m_hOffset, 75);
        EXPECT_EQ (d->m_vOffset, -400);
        EXPECT_EQ (p->GetLength(), CDynamic::kLength);
    }
}

namespace
{
// A stored hairpin body: 20 bytes before version 1024, 78 (three more velocities, font, text,
// glyphs) from it. The
// flag byte holds the type, text, dash and both bits, the play type and all voices.
TOldBytes OldHairpinBody (int version, int type, bool useText, const char* text, const int (&values)[7], int playType = 1)
{
    TOldBytes b;
    b.B (StoredByte (FlipBits211121, type | (useText ? 4 : 0) | 8 | (playType << 5) | 0x80));
    b.B (7);             // controller
    b.Zeros (6);         // vertical offsets
    b.S (1);             // end measure
    b.S (512);           // end slot
    b.Zeros (4);         // horizontal offsets
    for (int i = 0; i < 4; ++i) // four velocities before 1024, seven from it
        b.B (values[i]);
    if (version >= 1024)
    {
        for (int i = 4; i < 7; ++i)
            b.B (values[i]);
        b.B (0);
        b.Font (1, 12, 2);
        char t[CHairpin::kTextSize] = {};
        std::strncpy (t, text, CHairpin::kTextSize - 1);
        b.m.append (t, sizeof t);
        b.B (4);         // a start glyph: mf
        b.Zeros (3);
        b.Zeros (12);    // glyph offsets
    }
    return b;
}
} // namespace

// Documents before 1024 kept four values and neither text nor glyphs; a text hairpin without
// text gets the program's words; the dashes of older hairpins are gone.
TEST (ReadOldScoreFile, HairpinsOfOlderDocumentsTakeSevenValuesAndTheirWords)
{
    struct TCase
    {
        int version, type;
        bool useText;
        const char* text;
        int values[7];
        const char* wantText;
        int want[7];
        int wantGlyph;
    };
    const TCase cases[] = {
        { 1000, 0, true, "cresc. molto", { 40, 60, 80, 100 }, "cresc.", { 40, 50, 60, 70, 80, 90, 100 }, 0 },
        { 1000, 1, false, "", { 100, 80, 60, 40 }, "", { 100, 90, 80, 70, 60, 50, 40 }, 0 },
        { 1000, 0, false, "", { 200, 100, 0, 0 }, "", { 127, 114, 100, 50, 0, 0, 0 }, 0 },
        { 1040, 1, true, "dim.", { 1, 2, 3, 4, 5, 6, 7 }, "dim.", { 1, 2, 3, 4, 5, 6, 7 }, 4 },
        { 1040, 1, true, "", { 1, 2, 3, 4, 5, 6, 7 }, "decresc.", { 1, 2, 3, 4, 5, 6, 7 }, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.version << " type " << c.type << " \"" << c.text << "\"");
        const TOldBytes body = OldHairpinBody (c.version, c.type, c.useText, c.text, c.values);
        ASSERT_EQ (body.Size(), c.version < 1024 ? 20 : 78);
        TOldScoreFile f (WriteOldScore (FirstMeasureScore (c.version, { OldItemRecord (c.version, HAIRPIN_OBJ, body) })));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        CScoreItem* p = nullptr;
        ASSERT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, HAIRPIN_OBJ));
        const auto* h = static_cast<const CHairpin*> (p);
        EXPECT_EQ (h->m_type, c.type);
        EXPECT_EQ (juce::String::fromUTF8 (h->m_text), c.wantText);
        EXPECT_EQ (h->m_hasDash, 0);
        EXPECT_EQ (h->m_dynamicType[0], c.wantGlyph);
        EXPECT_TRUE (h->IsAllVoices());
        EXPECT_EQ (h->m_endBar, 1);
        EXPECT_EQ (h->m_endSlot, 512);
        // stored play type 1: before 1024 velocity on controller 7, from it by controller
        EXPECT_EQ (h->m_playType, c.version < 1024 ? 0 : 1);
        EXPECT_EQ (h->m_controller, 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (h->m_values[i], c.want[i]) << i;
        // the program's font in place of the stored one (style 2); the file's font map then
        // runs over it as over every font of the document
        EXPECT_EQ (h->m_font.style, c.useText && (c.text[0] == 0 || c.version < 1024) ? gHairpinFont.style : c.version < 1024 ? 0 : 2);
        EXPECT_EQ (h->GetLength(), CHairpin::kLength);
    }
}

// Compact bodies cut short are damage: the measure keeps what came before them and the user is
// told. Longer ones are read past, and the record after them reads as written.
TEST (ReadOldScoreFile, CompactDynamicAndHairpinBodiesAreCheckedForSize)
{
    const auto cut = [] (TOldBytes b, int size) {
        TOldBytes out;
        out.m.append (b.m.getData(), (size_t) std::min (size, b.Size()));
        out.Zeros (size - out.Size());
        return out;
    };
    const int values[7] = { 50, 60, 70, 80, 90, 100, 110 };
    struct TCase
    {
        int version, kind, size;
        bool damaged;
    };
    const TCase cases[] = {
        { 1040, DYNAMIC_OBJ, 6, true }, { 1000, DYNAMIC_OBJ, 4, true }, { 1040, DYNAMIC_OBJ, 0, true },
        { 1040, DYNAMIC_OBJ, 12, false }, { 1000, DYNAMIC_OBJ, 9, false }, { 1040, HAIRPIN_OBJ, 20, true },
        { 1000, HAIRPIN_OBJ, 19, true }, { 1040, HAIRPIN_OBJ, 90, false }, { 1000, HAIRPIN_OBJ, 24, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.version << " status " << c.kind << " body " << c.size);
        const TOldBytes whole = c.kind == DYNAMIC_OBJ ? OldDynamicBody (6, c.version) : OldHairpinBody (c.version, 0, false, "", values);
        TOldScoreFile f (WriteOldScore (FirstMeasureScore (c.version, { OldNoteRecord (c.version, 0, 72, 0), OldItemRecord (c.version, c.kind, cut (whole, c.size)),
                                                                        OldItemRecord (c.version, TEMPO_OBJ, OldTempoBody (9000)) })));
        CScore score;
        TCurrentScore current (score);
        ASSERT_EQ (ReadCode (score, f.file), 0);
        EXPECT_EQ (current.messages.isEmpty(), ! c.damaged) << current.messages.joinIntoString ("|");
        EXPECT_EQ (NotesOf (*score.GetTrkBar (0, 0)), (std::vector<std::pair<int, int>> { { 0, 72 } }));
        CScoreItem* p = nullptr;
        ASSERT_EQ (score.GetTrkBar (0, 0)->GetNextItem (p, c.kind), ! c.damaged);
        if (c.damaged)
            continue;
        EXPECT_EQ (p->GetLength(), c.kind == DYNAMIC_OBJ ? CDynamic::kLength : CHairpin::kLength);
        p = nullptr;
        ASSERT_TRUE (score.GetTrkBar (0, 0)->GetNextItem (p, TEMPO_OBJ));
        if (c.version >= 1024) // older documents store tempos in another unit
        {
            EXPECT_EQ (static_cast<CTempo*> (p)->GetValue(), 9000);
        }
    }
}
