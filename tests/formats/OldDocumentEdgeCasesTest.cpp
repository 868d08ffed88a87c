// Old Mac and PC version-2 documents at the edges of their formats: each case is a small file
// built in code and the value the reader must make of it.
#include <functional>
#include <gtest/gtest.h>
#include "../score/DocumentFixture.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "formats/ReadMacScoreFile.h"
#include "formats/ReadPCScoreFile.h"
#include "items/CBarNumber.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGuitarFrame.h"
#include "items/COttava.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "items/TMark.h"
#include "libraries/CGuitarLib.h"
#include "score/CBar.h"
#include "score/CPageItemArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/THeaderItem.h"
#include "score/TTitleItem.h"
#include "support/OldScoreBuilders.h"
#include "support/OldScoreWriter.h"

using namespace oldfiles;

namespace
{

class OldDocumentEdgeCasesTest : public DocumentTest
{
protected:
    juce::File Write (const TBytes& b)
    {
        const auto file = File ("edge.kst");
        file.replaceWithData (b.b.data(), b.b.size());
        return file;
    }
    // As the opener sees it, each file read as a preview: a code thrown by a score operation is
    // the result.
    int ReadMac (CScore& s, const TBytes& b)
    {
        s.m_bPreviewOnly = true;
        try
        {
            return ReadMacScoreFile (s, Write (b), &gScreenArtist, {});
        }
        catch (TError e)
        {
            return (int) e;
        }
    }
    int ReadPc (CScore& s, const TBytes& b)
    {
        s.m_bPreviewOnly = true;
        try
        {
            return ReadPCScoreFile (s, Write (b), &gScreenArtist, {});
        }
        catch (TError e)
        {
            return (int) e;
        }
    }
};

// ---------------------------------------------------------------- old Mac documents

// The chunks of a built Mac document, to drop, replace or add one and write it again.
struct TEdgeChunk
{
    std::string tag;
    TBytes body;
};

std::vector<TEdgeChunk> EdgeSplitChunks (const TBytes& file)
{
    std::vector<TEdgeChunk> chunks;
    size_t at = 0;
    while (at + 8 <= file.b.size())
    {
        const uint8_t* p = file.b.data() + at;
        const size_t n = ((size_t) p[4] << 24) | ((size_t) p[5] << 16) | ((size_t) p[6] << 8) | p[7];
        TEdgeChunk c { std::string ((const char*) p, 4), BE() };
        c.body.b.assign (p + 8, p + 8 + n);
        chunks.push_back (c);
        at += 8 + n;
    }
    return chunks;
}

TBytes EdgeJoinChunks (const std::vector<TEdgeChunk>& chunks)
{
    TMacFile f;
    for (const auto& c : chunks)
        f.Chunk (c.tag.c_str(), c.body);
    return f.file;
}

// The document with the body of the n-th chunk of the tag replaced.
TBytes EdgeWithChunk (const TBytes& file, const std::string& tag, const TBytes& body, int n = 0)
{
    auto chunks = EdgeSplitChunks (file);
    for (auto& c : chunks)
        if (c.tag == tag && n-- == 0)
            c.body = body;
    return EdgeJoinChunks (chunks);
}

// Keeps the chord library as it was before the test added its frames.
struct TEdgeGuitarLibScope
{
    int count = gGuitarLib.GetCount();
    ~TEdgeGuitarLibScope()
    {
        for (int i = gGuitarLib.GetCount() - 1; i >= count; --i)
            gGuitarLib.DeleteItem (i);
    }
};

std::vector<CBarItem*> EdgeItems (CTrkBar& tb, int status)
{
    std::vector<CBarItem*> items;
    for (CScoreItem* it = nullptr; tb.GetNextItem (it, status);)
        items.push_back (static_cast<CBarItem*> (it));
    return items;
}

juce::StringArray EdgeTexts (const std::vector<CBarItem*>& items)
{
    juce::StringArray texts;
    for (auto* it : items)
        texts.add (static_cast<CText*> (it)->GetText());
    return texts;
}

juce::StringArray EdgePageTexts (CScore& s)
{
    std::vector<CBarItem*> items;
    for (int i = 0; i < s.PageItems().GetCount(); ++i)
        items.push_back (static_cast<CBarItem*> (s.PageItems().GetItem (i)));
    return EdgeTexts (items);
}

TEST_F (OldDocumentEdgeCasesTest, MacChunksThatMustOrMayBeThere)
{
    struct TCase
    {
        const char* name;
        std::vector<std::string> dropped;
        std::vector<std::string> added; // empty chunks at the end
        int code;
    };
    const TCase cases[] = {
        { "without lyric lines", { "LYRC" }, {}, 10 },
        { "without page texts", { "PGTX" }, {}, 10 },
        { "without font and device tables", { "FNTS", "KDEV" }, {}, 0 },
        { "with the two skipped chunks", {}, { "PACH", "PRNT" }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto chunks = EdgeSplitChunks (BuildMac().file);
        for (const auto& tag : c.dropped)
        {
            const auto before = chunks.size();
            chunks.erase (std::remove_if (chunks.begin(), chunks.end(), [&tag] (const TEdgeChunk& k) { return k.tag == tag; }), chunks.end());
            ASSERT_EQ (chunks.size(), before - 1) << tag;
        }
        for (const auto& tag : c.added)
        {
            TBytes body = BE();
            body.Zero (12);
            chunks.push_back ({ tag, body });
        }
        CScore s;
        EXPECT_EQ (ReadMac (s, EdgeJoinChunks (chunks)), c.code);
        if (c.code == 0)
        {
            EXPECT_EQ (s.GetTrack (0)->GetName (true), "Flute");
        }
    }
}

// The guitar, multi-measure rest, meter, lyric and time-code fonts grow by 40 %; documents
// before version 1280 then have their fonts shrunk to 70 % and the guitar font 2 points added.
TEST_F (OldDocumentEdgeCasesTest, MacGuitarFontGrowsByTwoFifths)
{
    struct TCase
    {
        int version;
        int size;
        int expected;
    };
    const TCase cases[] = { { 1280, 10, 14 }, { 1280, 11, 15 }, { 700, 11, 13 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "version " << c.version << ", size " << c.size);
        TScoreDefaults defaults = TScoreDefaults::Standard();
        defaults.fonts[kFontGuitar].size = (int16_t) c.size; // the new-score guitar font
        TBytes file = BuildMac().file;
        file.PutS16 (8, c.version);
        CScore s (defaults);
        const int code = ReadMac (s, file);
        ASSERT_EQ (code, 0);
        EXPECT_EQ (s.m_fontSets[0].fonts[TScoreFontSet::kGuitar].size, c.expected);
    }
}

// A Mac page text, its text at y (page units) with the page alignment given.
TBytes EdgeMacPageText (const std::string& text, int y, int pageAlign = 0)
{
    return MacItem (12, 0, 0, 0, 0, MacTextBody (text, 0, y, pageAlign, 0, 1, 10));
}

// The page texts are taken in the order of the page-item array, where each text read went in
// front of those before it: the file's last text is met first.
TEST_F (OldDocumentEdgeCasesTest, MacHashTextsBecomeTwoHeadersAndTwoFooters)
{
    struct TText
    {
        std::string text;
        int y;
    };
    struct TCase
    {
        const char* name;
        std::vector<TText> texts;
        std::vector<juce::String> headers, footers, pageTexts;
    };
    const TCase cases[] = {
        { "#D in the third place stays", { { "a #D", 600 }, { "b #d", 600 }, { "c #D", 600 } }, { "c #D", "b #d" }, {}, { "a #D" } },
        { "#P above 1200 is a header", { { "p #P", 1150 } }, { "p #P" }, {}, {} },
        { "#P in the third footer place stays", { { "f #P", 1200 }, { "g #p", 5000 }, { "h #P", 6000 } }, {}, { "h #P", "g #p" }, { "f #P" } },
        { "#D and #P share the headers", { { "d #D", 600 }, { "p #P", 900 }, { "e #D", 600 } }, { "e #D", "p #P" }, {}, { "d #D" } },
        { "another letter is a plain text", { { "x #Q", 5000 } }, {}, {}, { "x #Q" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TBytes body = BE();
        ListHeader (body, (int) c.texts.size(), 0);
        for (const auto& t : c.texts)
            body.Append (EdgeMacPageText (t.text, t.y));
        CScore s;
        ASSERT_EQ (ReadMac (s, EdgeWithChunk (BuildMac().file, "PGTX", body)), 0);
        for (int k = 0; k < 2; ++k)
        {
            THeaderItem h;
            s.GetHeaderFooter (k, &h);
            EXPECT_EQ (THeaderItem::GetText (h), k < (int) c.headers.size() ? c.headers[(size_t) k] : juce::String()) << "header " << k;
            s.GetFooter (k, &h);
            EXPECT_EQ (THeaderItem::GetText (h), k < (int) c.footers.size() ? c.footers[(size_t) k] : juce::String()) << "footer " << k;
        }
        EXPECT_EQ (EdgePageTexts (s), juce::StringArray (c.pageTexts.data(), (int) c.pageTexts.size()));
    }
}

// Chord symbols take the root and bass from their letters and accidental bits, wrapped into
// the octave; only a flat root marks the frame enharmonic.
TEST_F (OldDocumentEdgeCasesTest, MacChordSymbolRootAndBass)
{
    const int kind = 38; // a kind no other test's library entries use
    TEdgeGuitarLibScope library;
    CGuitarFrame model;
    model.root = model.bass = 0;
    model.type = (uint8_t) kind;
    model.tuning = 0;
    gGuitarLib.SetChordUniqueId (model);
    ASSERT_NE (gGuitarLib.AddFrame (model), nullptr);

    struct TCase
    {
        int rootLetter, rootAcc, bassLetter, bassAcc;
        int root, bass, enharmonic;
    };
    const TCase cases[] = {
        { 0, 0, 0, 1, 0, 1, 0 },    // C over C sharp
        { 0, 2, 255, 0, 11, 11, 1 }, // C flat is B, its bass the same
        { 6, 1, 255, 0, 0, 0, 0 },   // B sharp is C
        { 10, 0, 9, 2, 5, 3, 0 },    // letters taken modulo 7: F over E flat
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "root " << c.rootLetter << "/" << c.rootAcc << ", bass " << c.bassLetter << "/" << c.bassAcc);
        TBytes chord = BE();
        chord.U8 (StoredByte (FlipBits1133, (c.rootAcc << 2) | (c.bassAcc << 5)));
        chord.U8 (0);
        chord.S16 (0);
        chord.S16 (kind);
        chord.U8 (c.rootLetter);
        chord.U8 (c.bassLetter);
        TBytes items = MacItem (17, 0, 0, 0, 0, chord);
        CScore s;
        ASSERT_EQ (ReadMac (s, EdgeWithChunk (BuildMac().file, "ITEM", items)), 0);
        const auto frames = EdgeItems (*s.GetTrkBar (0, 0), GUITARFRAME_OBJ);
        ASSERT_EQ (frames.size(), 1u);
        const auto* frame = static_cast<CGuitarFrame*> (frames[0]);
        EXPECT_EQ (frame->root, c.root);
        EXPECT_EQ (frame->bass, c.bass);
        EXPECT_EQ (frame->enharmonic, c.enharmonic);
    }
}

// A measure number's vertical offset moves down by 100, then 200 further away from the line.
TEST_F (OldDocumentEdgeCasesTest, MacMeasureNumberOffset)
{
    const std::pair<int, int> cases[] = { { 0, 300 }, { -100, -200 }, { -99, 201 }, { 50, 350 } };
    TMacOptions o;
    o.barExtras = true;
    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE (stored);
        CScore s;
        ASSERT_EQ (ReadMac (s, EdgeWithChunk (BuildMac (o).file, "BNUM", MacBarNumber (stored))), 0);
        CBarNumber* number = CBarNumber::GetRulingItem (s.GetBar (0), true);
        ASSERT_NE (number, nullptr);
        EXPECT_EQ (number->m_vOffset, expected);
    }
}

// An item record whose length is bad ends the measure's items: those before it stay.
TEST_F (OldDocumentEdgeCasesTest, MacItemLengthEndsTheItems)
{
    struct TCase
    {
        int length;
        juce::StringArray texts;
    };
    const TCase cases[] = {
        { 4096, { "Before", "Big", "After" } },
        { 4098, { "Before" } },
        { 4094 + 1, { "Before" } },
        { 0, { "Before" } },
        { -2, { "Before" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        TBytes items = MacItem (29, 0, 0, 0, 0, MacTextBody ("Before", 0, 0, 0, 0, 1, 12));
        // the record holds as many bytes as it claims, whatever the claim
        TBytes big = MacItem (29, 0, 0, 0, 0, MacTextBody ("Big", 0, 0, 0, 0, 1, 12));
        if (c.length > 0)
            big.Zero (c.length + (c.length & 1) - big.Size());
        big.PutS16 (2, c.length);
        items.Append (big);
        items.Append (MacItem (29, 0, 0, 0, 0, MacTextBody ("After", 0, 0, 0, 0, 1, 12)));
        CScore s;
        ASSERT_EQ (ReadMac (s, EdgeWithChunk (BuildMac().file, "ITEM", items)), 0);
        EXPECT_EQ (EdgeTexts (EdgeItems (*s.GetTrkBar (0, 0), TEXT_OBJ)), c.texts);
    }
}

// "BJMP" body: int16, count, int32 size, then the records.
TBytes EdgeJumpers (int count, const std::vector<TBytes>& records)
{
    TBytes b = BE();
    b.S16 (0);
    b.S16 (count);
    int size = 0;
    for (const auto& r : records)
        size += r.Size();
    b.S32 (size);
    for (const auto& r : records)
        b.Append (r);
    return b;
}

// A jumper record of length 0 ends the list: the records after it are not read.
TEST_F (OldDocumentEdgeCasesTest, MacZeroLengthJumperEndsTheList)
{
    TBytes ending = BE();
    const TBytes stored = MacEnding();
    ending.b.assign (stored.b.begin() + 8, stored.b.end());
    TBytes empty = BE();
    empty.Zero (8);
    struct TCase
    {
        const char* name;
        int count;
        std::vector<TBytes> records;
        size_t endings;
    };
    const TCase cases[] = {
        { "two endings", 2, { ending, ending }, 2 },
        { "empty record first", 2, { empty, ending }, 0 },
        { "empty record between", 3, { ending, empty, ending }, 1 },
        { "count of many with one empty record", 30000, { empty }, 0 },
    };
    TMacOptions o;
    o.barExtras = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CScore s;
        ASSERT_EQ (ReadMac (s, EdgeWithChunk (BuildMac (o).file, "BJMP", EdgeJumpers (c.count, c.records))), 0);
        size_t endings = 0;
        for (CScoreItem* it = nullptr; s.GetBar (0)->GetNextItem (it, ENDING_OBJ);)
            ++endings;
        EXPECT_EQ (endings, c.endings);
    }
}

// A damaged record is dropped or ends its list; a damaged lyric line fails the document.
TEST_F (OldDocumentEdgeCasesTest, MacDamagedRecords)
{
    const TBytes good = BuildMac().file;
    const auto chunks = EdgeSplitChunks (good);
    auto chunkBody = [&chunks] (const std::string& tag) {
        for (const auto& c : chunks)
            if (c.tag == tag)
                return c.body;
        ADD_FAILURE() << tag;
        return BE();
    };
    auto text = [] (const std::string& s, int track = 0) { return MacItem (29, track, 0, 0, 0, MacTextBody (s, 0, 0, 0, 0, 1, 12)); };
    auto itemsOf = [] (CScore& s) { return EdgeTexts (EdgeItems (*s.GetTrkBar (0, 0), TEXT_OBJ)); };
    // the lyric line's text length and the list's count, at their places in the chunk body
    constexpr int kLyricTextLength = 8 + 2 + 2 + 1 + 1 + 6 + 32 + 2;
    struct TCase
    {
        const char* name;
        std::function<TBytes()> file;
        int code;
        std::function<juce::StringArray (CScore&)> got;
        juce::StringArray expected;
    };
    const std::vector<TCase> cases {
        { "page text of length 4098 ends the page texts",
          [&] {
              TBytes body = BE();
              ListHeader (body, 3, 0);
              body.Append (EdgeMacPageText ("A", 5000));
              TBytes bad = EdgeMacPageText ("Bad", 5000);
              bad.Zero (4098 - bad.Size());
              bad.PutS16 (2, 4098);
              body.Append (bad);
              body.Append (EdgeMacPageText ("B", 5000));
              return EdgeWithChunk (good, "PGTX", body);
          },
          0, EdgePageTexts, { "A" } },
        { "item of a track the score lacks is dropped",
          [&] {
              TBytes items = text ("Lost", 40);
              items.Append (text ("Kept"));
              return EdgeWithChunk (good, "ITEM", items);
          },
          0, itemsOf, { "Kept" } },
        { "deleted item is skipped",
          [&] {
              TBytes items = text ("Gone");
              items.b[7] = StoredByte (FlipBits111113, 2);
              items.Append (text ("Kept"));
              return EdgeWithChunk (good, "ITEM", items);
          },
          0, itemsOf, { "Kept" } },
        { "lyric text longer than its record",
          [&] {
              TBytes body = chunkBody ("LYRC");
              body.PutS16 (kLyricTextLength, 500);
              return EdgeWithChunk (good, "LYRC", body);
          },
          10, nullptr, {} },
        { "two lyric lines promised, one there",
          [&] {
              TBytes body = chunkBody ("LYRC");
              body.PutS16 (2, 2);
              return EdgeWithChunk (good, "LYRC", body);
          },
          10, nullptr, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CScore s;
        ASSERT_EQ (ReadMac (s, c.file()), c.code);
        if (c.got)
        {
            EXPECT_EQ (c.got (s), c.expected);
        }
    }
}

// ---------------------------------------------------------------- PC version-2 documents

// The header's version says whether the records are of the old kind while the file is read;
// the flag is cleared when the read ends.
TEST_F (OldDocumentEdgeCasesTest, PcVersionSetsTheOldFileFlagWhileReading)
{
    for (const auto& [version, old] : { std::pair { 1023, 1 }, std::pair { 1024, 0 } })
    {
        SCOPED_TRACE (version);
        TPcOptions o;
        o.version = version;
        TPcFile f = BuildPc (o);
        // refused right after the header: the flags are as the header left them
        TBytes refused = f.file;
        std::memcpy (refused.b.data() + f.arrayStarts[0], "SCOX", 4);
        gOldFile = (uint8_t) (1 - old);
        CScore s0;
        EXPECT_EQ (ReadPc (s0, refused), 3);
        EXPECT_EQ (gOldFile, old);
        EXPECT_EQ (gFileVersion, version);
        EXPECT_EQ (gMacFile, 0);
        CScore s;
        ASSERT_EQ (ReadPc (s, f.file), 0);
        EXPECT_EQ (gOldFile, 0);
        EXPECT_EQ (s.m_version, version);
    }
}

// After the five blocks the file may end, or hold chunks that are cut short: no titles then.
TEST_F (OldDocumentEdgeCasesTest, PcFileEndingAfterTheBlocksHasNoTitles)
{
    TBytes cutTitles = LE();
    cutTitles.Raw ("TITL");
    cutTitles.S32 (500);
    cutTitles.Zero (20);
    TBytes shortTitles = LE();
    shortTitles.Raw ("TITL");
    shortTitles.S32 (6);
    shortTitles.Zero (6);
    TBytes stray = LE();
    stray.Zero (7);
    const std::pair<const char*, TBytes> cases[] = {
        { "nothing after the blocks", LE() },
        { "seven stray bytes", stray },
        { "a title chunk longer than the file", cutTitles },
        { "a title chunk of six bytes", shortTitles },
    };
    TPcOptions o;
    o.titles = false;
    for (const auto& [name, tail] : cases)
    {
        SCOPED_TRACE (name);
        TBytes file = BuildPc (o).file;
        file.Append (tail);
        CScore s;
        ASSERT_EQ (ReadPc (s, file), 0);
        for (int kind = 0; kind < 4; ++kind)
        {
            TTitleItem t;
            s.GetTitleItem (kind, &t);
            for (int line = 0; line < 4; ++line)
                EXPECT_EQ (TTitleItem::GetLine (t, line), "") << "kind " << kind << " line " << line;
        }
        THeaderItem h;
        s.GetHeaderFooter (0, &h);
        EXPECT_EQ (THeaderItem::GetText (h), "");
        EXPECT_EQ (s.GetTrack (0)->GetName (true), "Oboe");
    }
}

// Track kind word: bits 13-15 the kind (1 percussion, 2 tablature), bits 9-12 the voices.
TEST_F (OldDocumentEdgeCasesTest, PcTrackKindAndVoices)
{
    struct TCase
    {
        int word;
        int type, voices;
    };
    const TCase cases[] = { { 0x2000, 3, 0 }, { 0x6000, 0, 0 }, { 0x0a00, 0, 5 }, { 0x1e00, 0, 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.word);
        TPcFile f = BuildPc();
        // array header, record head, name, abbreviation, four offsets, two legacy bytes
        f.file.PutS16 (f.arrayStarts[1] + 16 + 8 + 64 + 8 + 2, c.word);
        CScore s;
        ASSERT_EQ (ReadPc (s, f.file), 0);
        EXPECT_EQ (s.GetTrack (0)->m_trackType, c.type);
        EXPECT_EQ (s.GetTrack (0)->m_numVoices, c.voices);
    }
}

// A PC note of one head and one mark: the mark's type is renumbered, then moved by its type.
TBytes EdgePcMarkedNote (int type, bool above, bool stemUp, int h, int v, int markByte = 1, int heads = 1)
{
    TBytes f = LE();
    f.U8 (0);
    f.U8 (0);
    f.U8 (0);
    f.U8 (markByte); // bit 0: one mark
    f.U8 (stemUp ? 1 : 0);
    f.U8 (0);
    f.U8 (0);
    f.U8 (heads); // the record holds one head whatever this says
    f.S32 (0);
    for (int b : { 0, 0, 0, 67, 100, 64 })
        f.U8 (b);
    f.S16 (480);
    f.S16 (0);
    f.Zero (2);
    f.S16 (8); // the mark: length, type, flags, offsets
    f.U8 (type);
    f.U8 (above ? TMark::kDrawAbove : 0);
    f.S16 (h);
    f.S16 (v);
    return PcItem (NOTE_OBJ, 0, 0, 0, f);
}

TEST_F (OldDocumentEdgeCasesTest, PcNoteMarkTypesAndOffsets)
{
    struct TCase
    {
        int type;
        bool above, stemUp;
        int newType, h, v; // from 40 and 200
    };
    const TCase cases[] = {
        { 48, true, true, 7, 28, 175 },    // becomes a type-7 mark and moves as one
        { 48, false, true, 7, 28, 100 },
        { 7, false, true, 8, 28, 100 },    // 7-47 move up by one; 8 below, unbeamed: set to 100
        { 6, true, true, 6, 40, 250 },     // turns stay
        { 100, false, true, 100, 140, 770 }, // glyph marks
        { 100, false, false, 100, 140, 510 },
        { 101, false, true, 101, 140, 500 },
        { 101, false, false, 101, 140, 250 },
        { 110, false, true, 110, 40, 150 },
        { 250, false, true, 250, 40, 200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << (c.above ? " above" : " below") << (c.stemUp ? ", stem up" : ", stem down"));
        TPcOptions o;
        o.trackItems = EdgePcMarkedNote (c.type, c.above, c.stemUp, 40, 200);
        CScore s;
        ASSERT_EQ (ReadPc (s, BuildPc (o).file), 0);
        std::vector<CRawNote*> marked;
        for (auto* it : EdgeItems (*s.GetTrkBar (0, 0), NOTE_OBJ))
            if (static_cast<CRawNote*> (it)->GetNumMarks() > 0)
                marked.push_back (static_cast<CRawNote*> (it));
        ASSERT_EQ (marked.size(), 1u);
        ASSERT_EQ (marked[0]->GetNumMarks(), 1);
        const TMark& m = *marked[0]->GetMark (0);
        EXPECT_EQ (m.type, c.newType);
        EXPECT_EQ (m.hOffset, c.h);
        EXPECT_EQ (m.vOffset, c.v);
        EXPECT_EQ (m.length, TMark::LengthForType (c.newType));
        EXPECT_EQ (marked[0]->GetLength(), marked[0]->CalcLength());
    }
}

// Records the item takes over whole; positions past the head are the item's after the two
// bytes the head gained.
TEST_F (OldDocumentEdgeCasesTest, PcDynamicOttavaAndExpressionRecords)
{
    {
        TBytes f = LE();
        f.S16 (420);
        f.S16 ((64 << 8) | (3 << 4)); // value 64, kind 3
        TPcOptions o;
        o.trackItems = PcItem (DYNAMIC_OBJ, 0, 0, 0, f);
        CScore s;
        ASSERT_EQ (ReadPc (s, BuildPc (o).file), 0);
        const auto found = EdgeItems (*s.GetTrkBar (0, 0), DYNAMIC_OBJ);
        ASSERT_EQ (found.size(), 1u);
        const auto& d = *static_cast<CDynamic*> (found[0]);
        EXPECT_EQ (d.m_vOffset, 20);
        EXPECT_EQ (d.m_index, 3);
        EXPECT_EQ (d.m_value, 64);
        EXPECT_EQ (d.GetLength(), CDynamic::kLength);
    }
    struct TOttava
    {
        int kindBits, end;
        int endBar, endSlot, pitch;
    };
    for (const auto& c : { TOttava { 0, 2100, 2, 52, 12 }, TOttava { 1, 1023, 0, 1023, -12 }, TOttava { 2, 1024, 1, 0, 24 } })
    {
        SCOPED_TRACE (testing::Message() << "ottava " << c.end);
        TBytes f = LE();
        f.U8 (c.kindBits << 6);
        f.U8 (0);
        f.S16 (300); // vertical offset
        f.S16 (0);
        f.S16 (c.end);
        f.Zero (8);
        TPcOptions o;
        o.trackItems = PcItem (OTTAVA_OBJ, 0, 0, 0, f);
        CScore s;
        ASSERT_EQ (ReadPc (s, BuildPc (o).file), 0);
        const auto found = EdgeItems (*s.GetTrkBar (0, 0), OTTAVA_OBJ);
        ASSERT_EQ (found.size(), 1u);
        const auto& ottava = *static_cast<COttava*> (found[0]);
        EXPECT_EQ (ottava.m_endBar, c.endBar);
        EXPECT_EQ (ottava.m_endSlot, c.endSlot);
        EXPECT_EQ (ottava.m_pitchOffset, c.pitch);
        EXPECT_EQ (ottava.m_vOffset, 200);
        EXPECT_EQ (ottava.GetLength(), COttava::kLength);
    }
    for (const auto& [stored, expected] : { std::pair { -30, 70 }, std::pair { 30, -70 }, std::pair { 0, -100 } })
    {
        SCOPED_TRACE (testing::Message() << "expression " << stored);
        TBytes f = LE();
        f.S16 (0);
        f.S16 (stored);
        f.Zero (34);
        TPcOptions o;
        o.trackItems = PcItem (EXPRESSION_OBJ, 0, 0, 0, f);
        CScore s;
        ASSERT_EQ (ReadPc (s, BuildPc (o).file), 0);
        const auto found = EdgeItems (*s.GetTrkBar (0, 0), EXPRESSION_OBJ);
        ASSERT_EQ (found.size(), 1u);
        EXPECT_EQ (static_cast<CExpression*> (found[0])->m_vOffset, expected);
    }
}

void EdgePutS32 (TBytes& b, int at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.b[(size_t) (at + i)] = (uint8_t) ((uint32_t) v >> (8 * i));
}

void EdgeInsert (TBytes& b, int at, const TBytes& what)
{
    b.b.insert (b.b.begin() + at, what.b.begin(), what.b.end());
}

// A "TITL" chunk: the title's first two lines as given, the other texts empty.
TBytes EdgePcTitles (const std::string& line0, const std::string& line1)
{
    TBytes t = LE();
    for (int kind = 0; kind < 4; ++kind)
    {
        t.Zero (8);
        for (int line = 0; line < 4; ++line)
        {
            const std::string text = kind != 0 ? "" : line == 0 ? line0 : line == 1 ? line1 : "";
            t.S16 ((int) text.size());
            t.Raw (text);
            t.S16 (1);
            t.S16 (24);
            t.U8 (0);
            t.U8 (0);
        }
    }
    for (int i = 0; i < 4; ++i)
        t.Zero (16 + 2 + 6);
    TBytes chunk = LE();
    chunk.Raw ("TITL");
    chunk.S32 (t.Size());
    chunk.Append (t);
    return chunk;
}

// A PC page text of `length` bytes holding the text "Page".
TBytes EdgePcPageText (int length)
{
    TBytes f = LE();
    f.Zero (48);
    f.S16 (4);
    f.Raw ("Page");
    f.Zero (length - 10 - f.Size());
    return PcItem (12, 0, 0, 0, f);
}

// Sizes past what the reader keeps are read past; a damaged record ends its list or is dropped.
TEST_F (OldDocumentEdgeCasesTest, PcDamagedRecordsAndLargeSizes)
{
    // the five blocks follow the six record arrays
    constexpr int kPageTextBlock = 6;
    auto titleLines = [] (CScore& s) {
        TTitleItem t;
        s.GetTitleItem (0, &t);
        return juce::StringArray { TTitleItem::GetLine (t, 0), TTitleItem::GetLine (t, 1) };
    };
    auto trackItems = [] (CScore& s) {
        const int notes = (int) EdgeItems (*s.GetTrkBar (0, 0), NOTE_OBJ).size();
        const int dynamics = (int) EdgeItems (*s.GetTrkBar (0, 0), DYNAMIC_OBJ).size();
        int marks = 0;
        for (auto* it : EdgeItems (*s.GetTrkBar (0, 0), NOTE_OBJ))
            marks += static_cast<CRawNote*> (it)->GetNumMarks();
        return juce::StringArray { "notes " + juce::String (notes), "dynamics " + juce::String (dynamics), "marks " + juce::String (marks) };
    };
    auto withPageText = [] (int length) {
        TPcFile f = BuildPc();
        const TBytes text = EdgePcPageText (length);
        EdgePutS32 (f.file, f.arrayStarts[kPageTextBlock] + 8, text.Size());
        EdgeInsert (f.file, f.arrayStarts[kPageTextBlock] + 12, text);
        return f.file;
    };
    auto withTrackItems = [] (const TBytes& items) {
        TPcOptions o;
        o.trackItems = items;
        return BuildPc (o).file;
    };
    TBytes dynamic = LE();
    dynamic.S16 (420);
    dynamic.S16 (0);
    TBytes noLength = LE();
    noLength.S16 (0);
    noLength.U8 (DYNAMIC_OBJ);
    noLength.Zero (11);
    struct TCase
    {
        const char* name;
        std::function<TBytes()> file;
        std::function<juce::StringArray (CScore&)> got;
        juce::StringArray expected;
    };
    const std::vector<TCase> cases {
        { "header of 200 bytes",
          [] {
              TPcFile f = BuildPc();
              f.file.PutS16 (4, 200);
              TBytes more = LE();
              more.Zero (174);
              EdgeInsert (f.file, 8 + 26, more);
              return f.file;
          },
          titleLines, { "Etude", "" } },
        { "score record of 200 bytes",
          [] {
              TPcFile f = BuildPc();
              f.file.PutS16 (f.arrayStarts[0] + 4, 200);
              TBytes more = LE();
              more.Zero (176);
              EdgeInsert (f.file, f.arrayStarts[0] + 8 + 24, more);
              return f.file;
          },
          titleLines, { "Etude", "" } },
        { "page-text block above 64000 bytes is read past",
          [] {
              TPcFile f = BuildPc();
              TBytes block = LE();
              while (block.Size() <= 64000)
                  block.Append (EdgePcPageText (64));
              EdgePutS32 (f.file, f.arrayStarts[kPageTextBlock] + 8, block.Size());
              EdgeInsert (f.file, f.arrayStarts[kPageTextBlock] + 12, block);
              return f.file;
          },
          [&] (CScore& s) { return juce::StringArray { EdgePageTexts (s).joinIntoString (","), titleLines (s)[0] }; }, { "", "Etude" } },
        { "title line of 200 bytes is cut to 127",
          [] {
              TPcOptions o;
              o.titles = false;
              TBytes file = BuildPc (o).file;
              file.Append (EdgePcTitles (std::string (200, 'a'), "Second"));
              return file;
          },
          titleLines, { juce::String::repeatedString ("a", 127), "Second" } },
        { "page text of 4056 bytes", [&] { return withPageText (4056); }, EdgePageTexts, { "Page" } },
        { "page text of 4058 bytes ends the block", [&] { return withPageText (4058); }, EdgePageTexts, {} },
        { "track-bar record of length 0 ends the list",
          [&] {
              TBytes items = noLength;
              items.Append (PcItem (DYNAMIC_OBJ, 0, 0, 0, dynamic));
              return withTrackItems (items);
          },
          trackItems, { "notes 1", "dynamics 0", "marks 0" } },
        { "note of more heads than its record holds is dropped",
          [&] {
              TBytes items = EdgePcMarkedNote (48, false, true, 0, 0, 1, 5);
              items.Append (PcItem (DYNAMIC_OBJ, 0, 0, 0, dynamic));
              return withTrackItems (items);
          },
          trackItems, { "notes 1", "dynamics 1", "marks 0" } },
        { "mark count bits past the first give one mark",
          [&] { return withTrackItems (EdgePcMarkedNote (48, false, true, 0, 0, 0x0f)); },
          trackItems, { "notes 2", "dynamics 0", "marks 1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CScore s;
        ASSERT_EQ (ReadPc (s, c.file()), 0);
        EXPECT_EQ (c.got (s), c.expected);
    }
}

// ---------------------------------------------------------------- both editions

// Scores of several tracks and systems (the sizes the reading speed is measured with): every
// track, measure and note arrives where it was written, a quarter at each beat.
TEST_F (OldDocumentEdgeCasesTest, SizedScoresKeepEveryTrackMeasureAndNote)
{
    constexpr int kTracks = 5, kMeasures = 9;
    for (const bool mac : { true, false })
    {
        SCOPED_TRACE (mac ? "Mac" : "PC");
        CScore s;
        ASSERT_EQ (mac ? ReadMac (s, BuildSizedMac (kTracks, kMeasures).file) : ReadPc (s, BuildSizedPc (kTracks, kMeasures).file), 0);
        ASSERT_EQ (s.GetNumTracks(), kTracks);
        ASSERT_EQ (s.GetNumBars(), kMeasures);
        EXPECT_EQ (s.GetTrack (kTracks - 1)->GetName (true), "Track 5");
        for (int t = 0; t < kTracks; ++t)
            for (int m = 0; m < kMeasures; ++m)
            {
                const auto notes = EdgeItems (*s.GetTrkBar (t, m), NOTE_OBJ);
                ASSERT_EQ (notes.size(), 4u) << "track " << t << " measure " << m;
                for (int q = 0; q < 4; ++q)
                {
                    auto* note = static_cast<CRawNote*> (notes[(size_t) q]);
                    EXPECT_EQ (note->GetClock(), 480 * q);
                    EXPECT_EQ (note->GetNoteIndex(), 3) << "a quarter";
                    ASSERT_EQ (note->m_numParts, 1);
                    EXPECT_EQ (note->GetHead (0)->pitch, SizedPitch (t, m, q));
                    EXPECT_EQ (note->GetHead (0)->clocks, 480);
                }
            }
    }
}

} // namespace
