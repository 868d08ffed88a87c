/*
 * Checks rectangle text, device lists from old chunk files, beat charts, the heights of endings
 * and jump marks, and shrinking the print scale. For the device lists, Bytes assembles a body,
 * Chunk puts tag and length in front, and ReadList runs the matching reader and turns a thrown
 * TError into a return code. The entry layout depends on the globals gFileVersion and
 * gFileRelease, which must be set before reading. The remaining tests change a small score, run
 * one operation and look at the state it leaves.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "items/CEnding.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/TEnclosure.h"
#include "ScoreFixture.h"
#include "score/TLayoutContext.h"

namespace
{
// Zeroes the version globals after each test, even when an ASSERT ended it early, so a version
// chosen for one device list cannot decide the layout read in a later test.
struct ScoreTidyTest : ::testing::Test
{
    void SetUp() override {}
    void TearDown() override
    {
        gFileVersion = 0;
        gFileRelease = 0;
    }
};

// Collects the bytes of a chunk. Each method appends and returns the object, so a call chain reads
// in file order.
struct Bytes
{
    std::vector<uint8_t> b;
    // Copies exactly four characters without a terminator, so the string must have at least four.
    Bytes& Tag (const char* t)
    {
        b.insert (b.end(), t, t + 4);
        return *this;
    }
    // Writes the high byte first: 7 becomes 00 07, and -2 becomes FF FE.
    Bytes& S16 (int v)
    {
        b.push_back ((uint8_t) (v >> 8));
        b.push_back ((uint8_t) v);
        return *this;
    }
    // Splits the value into two halves, high one first, so 40 is written as 00 00 00 28.
    Bytes& S32 (int v) { return S16 (v >> 16).S16 (v & 0xffff); }
    // Fills the field with zeros or cuts the text to fit. With a field as long as the text, no
    // terminator is written, which the counted names and the full 32-byte name need.
    Bytes& Raw (const std::string& s, size_t field)
    {
        std::string f = s;
        f.resize (field, '\0');
        b.insert (b.end(), f.begin(), f.end());
        return *this;
    }
    Bytes& U8 (int v)
    {
        b.push_back ((uint8_t) v);
        return *this;
    }
};

// "KDEV", the length (the body's own unless given), the body, then a trailer the reader
// must never reach.
std::vector<uint8_t> Chunk (const Bytes& body, int length = -1)
{
    Bytes c;
    // The length covers the body alone, not the eight bytes of tag and length. A given length
    // larger than the body makes a chunk that ends too early.
    c.Tag ("KDEV").S32 (length < 0 ? (int) body.b.size() : length);
    c.b.insert (c.b.end(), body.b.begin(), body.b.end());
    return c.b;
}

int ReadList (CScore& s, const std::vector<uint8_t>& bytes, bool mac)
{
    // The stream reads straight from the caller's vector without copying, so the vector has to
    // outlive the call.
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    CChunkFile file (in);
    try
    {
        mac ? s.ReadOldMacDevices (file) : s.ReadDeviceList (file);
    }
    catch (TError e)
    {
        return (int) e;
    }
    return 0;
}
} // namespace

TEST_F (ScoreTidyTest, RectanglesAsText)
{
    EXPECT_EQ (RectToString (600, 600, 600, 600), "600 600 600 600");
    struct Case
    {
        const char* text;
        std::array<int, 4> r;
    };
    // Commas, semicolons and white space all separate, and a run of them counts as one. Missing
    // numbers become 0, a word such as "a" holds its place as 0, and a fifth number is dropped.
    const Case cases[] = {
        { " 1,2;3 4", { 1, 2, 3, 4 } },
        { "7", { 7, 0, 0, 0 } },
        { "", { 0, 0, 0, 0 } },
        { "\t\r\n 5, 6", { 5, 6, 0, 0 } },
        { "1,,  2;;3\t\t4 9", { 1, 2, 3, 4 } },
        { "a,-3,x,12", { 0, -3, 0, 12 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ParseRect (c.text), c.r);
    }
    const auto back = ParseRect (RectToString (-1, 20, 300, 4000));
    EXPECT_EQ (back, (std::array<int, 4> { -1, 20, 300, 4000 }));
}

TEST_F (ScoreTidyTest, DeviceListNamesFollowTheDocumentVersion)
{
    // Version and release pick the name layout: 32-byte fields at 1000, 128-byte fields at 1030
    // and at 1040 release 1, counted names at 1040 release 2 and at 1050.
    struct Case
    {
        int version, release;
        Bytes body;
        std::vector<std::pair<int, const char*>> expected;
    };
    std::vector<Case> cases;
    // The body starts with the entry count; each entry is a 16-bit id followed by its name.
    cases.push_back ({ 1000, 0, Bytes().S16 (2).S16 (3).Raw ("Synth", 32).S16 (7).Raw ("Port B", 32), { { 3, "Synth" }, { 7, "Port B" } } });
    cases.push_back ({ 1030, 0, Bytes().S16 (1).S16 (4).Raw ("Long Name", 128), { { 4, "Long Name" } } });
    cases.push_back ({ 1040, 1, Bytes().S16 (1).S16 (4).Raw ("Sub one", 128), { { 4, "Sub one" } } });
    // five characters: length byte, the characters, one pad byte
    cases.push_back ({ 1050, 0, Bytes().S16 (2).S16 (9).U8 (5).Raw ("Piano", 5).U8 (0).S16 (10).U8 (2).Raw ("GM", 2),
                      { { 9, "Piano" }, { 10, "GM" } } });
    // The pad byte follows an odd number of characters: "Out" and "Piano" have one, "GM" does not.
    // Reading it wrongly would shift the id of the next entry.
    cases.push_back ({ 1040, 2, Bytes().S16 (1).S16 (1).U8 (3).Raw ("Out", 3).U8 (0), { { 1, "Out" } } });
    // a 32-byte name with no terminator stays inside its field
    cases.push_back ({ 1000, 0, Bytes().S16 (1).S16 (5).Raw (std::string (32, 'N'), 32), { { 5, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN" } } });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        gFileVersion = c.version;
        gFileRelease = c.release;
        CScore s;
        // An entry from before must be gone afterwards, because reading replaces the list instead
        // of adding to it.
        s.m_oldDevices.push_back ({ 99, "old" });
        ASSERT_EQ (ReadList (s, Chunk (c.body), false), 0);
        ASSERT_EQ (s.m_oldDevices.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (s.m_oldDevices[i].id, c.expected[i].first);
            EXPECT_EQ (s.m_oldDevices[i].name, c.expected[i].second);
        }
    }
}

TEST_F (ScoreTidyTest, OldMacDeviceEntriesTakeTheLowByteAsId)
{
    Bytes body;
    // The header is a word, the count and a 32-bit value. Each entry is three words and a 32-byte
    // name, with the id in the low byte of the first word: 0x0102 gives 2 and 0x0305 gives 5.
    body.S16 (0).S16 (2).S32 (0).S16 (0x0102).S16 (0).S16 (0).Raw ("Mac One", 32).S16 (0x0305).S16 (1).S16 (1).Raw ("Two", 32);
    CScore s;
    ASSERT_EQ (ReadList (s, Chunk (body), true), 0);
    ASSERT_EQ (s.m_oldDevices.size(), 2u);
    EXPECT_EQ (s.m_oldDevices[0].id, 2);
    EXPECT_EQ (s.m_oldDevices[0].name, "Mac One");
    EXPECT_EQ (s.m_oldDevices[1].id, 5);
}

TEST_F (ScoreTidyTest, AnotherTagReadsAsAnEmptyList)
{
    std::vector<uint8_t> bytes = Chunk (Bytes().S16 (1).S16 (3).Raw ("X", 32));
    // The tag no longer matches, which is not an error: the reader returns normally, but the
    // previous list is still cleared.
    bytes[0] = 'Q';
    CScore s;
    s.m_oldDevices.push_back ({ 1, "kept?" });
    EXPECT_EQ (ReadList (s, bytes, false), 0);
    EXPECT_TRUE (s.m_oldDevices.empty());
}

TEST_F (ScoreTidyTest, BrokenDeviceChunksAreCorrupt)
{
    struct Case
    {
        const char* what;
        int version;
        bool mac;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // over-counted: three entries announced, one present, then bytes of the next chunk
    {
        // The body ends after 36 bytes. The 48 bytes that follow would be enough for a second
        // 34-byte entry if the reader went by the end of the stream instead of the chunk's length.
        auto b = Chunk (Bytes().S16 (3).S16 (1).Raw ("One", 32));
        Bytes next;
        next.Tag ("NEXT").S32 (40).Raw ("must not be read", 40);
        b.insert (b.end(), next.b.begin(), next.b.end());
        cases.push_back ({ "over-counted", 1000, false, b });
    }
    // The length claims 200 bytes, but only 36 follow.
    cases.push_back ({ "cut", 1000, false, Chunk (Bytes().S16 (1).S16 (1).Raw ("One", 32), 200) });
    cases.push_back ({ "negative count", 1000, false, Chunk (Bytes().S16 (-2)) });
    // The length byte announces 40 characters and three are present.
    cases.push_back ({ "long name past the end", 1050, false, Chunk (Bytes().S16 (1).S16 (1).U8 (40).Raw ("abc", 3)) });
    cases.push_back ({ "128-byte field cut", 1030, false, Chunk (Bytes().S16 (1).S16 (1).Raw ("abc", 60)) });
    cases.push_back ({ "mac over-counted", 0, true, Chunk (Bytes().S16 (0).S16 (2).S32 (0).S16 (1).S16 (0).S16 (0).Raw ("A", 32)) });
    // The body stops right after the count, before the rest of the header and the announced entry.
    cases.push_back ({ "mac header cut", 0, true, Chunk (Bytes().S16 (0).S16 (1)) });
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        gFileVersion = c.version;
        CScore s;
        EXPECT_EQ (ReadList (s, c.bytes, c.mac), kErrCorrupted);
        // Entries read before the fault must not remain: "One" is complete in the over-counted
        // chunk, yet the list ends up empty.
        EXPECT_TRUE (s.m_oldDevices.empty());
    }
}

TEST_F (ScoreTidyTest, BeatChartsOfOneOrAllMeasures)
{
    auto s = MakeScore (3, 4);
    // Puts the cursor on staff 2 in measure 1, which is where the single chart has to appear.
    s->SetCurrent (2, 0, 1, -1);
    s->ToggleBeatChart (false);
    EXPECT_TRUE ((s->GetBar (1)->m_flags & CBar::kShowChart) != 0);
    EXPECT_EQ (s->GetBar (1)->m_bcStaff, 2);
    EXPECT_FALSE ((s->GetBar (0)->m_flags & CBar::kShowChart) != 0);
    // the cursor's measure showed its chart: every measure stops
    s->GetBar (3)->m_flags |= CBar::kShowChart;
    // With true, the cursor's measure decides for all of them. Measure 1 shows its chart, so every
    // chart goes off, including the one just set on measure 3.
    s->ToggleBeatChart (true);
    for (int b = 0; b < 4; ++b)
        EXPECT_FALSE ((s->GetBar (b)->m_flags & CBar::kShowChart) != 0);
    s->SetCurrent (1, 0, 0, -1);
    // Measure 0 is now the cursor's and shows no chart, so all four turn on and take over staff 1.
    s->ToggleBeatChart (true);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_TRUE ((s->GetBar (b)->m_flags & CBar::kShowChart) != 0);
        EXPECT_EQ (s->GetBar (b)->m_bcStaff, 1);
    }
}

TEST_F (ScoreTidyTest, NeighbouringEndingsAndMarksShareTheirHeight)
{
    auto s = MakeScore (1, 6);
    s->Renumber (false);
    CEnding first, second;
    first.InitJumper (CJumper::kFirstEnding, LayoutContextOf (s.get(), &gScreenArtist, {}));
    // Ending at 2 makes this one adjoin the second ending on measure 3, which is why the two count
    // as neighbours.
    first.m_targetBar = 2; // measures 1-2
    first.m_vOffset = 300;
    second.InitJumper (CJumper::kFinalEnding, LayoutContextOf (s.get(), &gScreenArtist, {}));
    second.m_vOffset = 500;
    ASSERT_NE (s->GetBar (1)->AddItem (&first), nullptr);
    ASSERT_NE (s->GetBar (3)->AddItem (&second), nullptr);
    CTextJumper toCoda;
    toCoda.InitJumper (CJumper::kToCoda, LayoutContextOf (s.get(), &gScreenArtist, {}));
    toCoda.SetVOffset (100);
    ASSERT_NE (s->GetBar (0)->AddItem (&toCoda), nullptr);
    // The endings stand at 300 and 500 and both take 500. The mark in measure 0 follows from that
    // result: 500 - 200 = 300. Worked out from the old 300 it would be 100, the value it started
    // with.
    s->AlignJumperHeights();
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetBar (1)->GetNextItem (it, ENDING_OBJ));
    EXPECT_EQ (it->GetVOffset(), 500);
    // The cursor goes back to null so that the search starts at the beginning of the next measure.
    it = nullptr;
    ASSERT_TRUE (s->GetBar (3)->GetNextItem (it, ENDING_OBJ));
    EXPECT_EQ (it->GetVOffset(), 500);
    it = nullptr;
    ASSERT_TRUE (s->GetBar (0)->GetNextItem (it, TEXTJUMPER_OBJ));
    EXPECT_EQ (it->GetVOffset(), 300); // the first ending's height after the pass, less 200
}

TEST_F (ScoreTidyTest, ShrinkToFitKeepsAFittingScaleAndStopsAt25)
{
    CScore fits;
    ASSERT_TRUE (fits.SetupNewScore (LayoutContextOf (&fits, &gScreenArtist, {}), 1, 4, true));
    fits.ShrinkToFit (LayoutContextOf (&fits, &gScreenArtist, {}));
    // A score that already fits keeps its 85 percent; the operation does not enlarge it to fill
    // the page.
    EXPECT_EQ (fits.m_printPct, 85);

    CScore never;
    ASSERT_TRUE (never.SetupNewScore (LayoutContextOf (&never, &gScreenArtist, {}), 1, 4, true));
    // The offset is far too large for the line to fit at any scale tried, so only the lower limit
    // of 25 can end the shrinking. The page's lines are laid out again before the call so that the
    // offset counts.
    never.GetLine (0)->SetVOffset (2000000);
    never.GetPage (0)->LayoutLines (LayoutContextOf (&never, &gScreenArtist, {}));
    never.ShrinkToFit (LayoutContextOf (&never, &gScreenArtist, {}));
    EXPECT_EQ (never.m_printPct, 25);
}
