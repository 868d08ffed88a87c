// Lyric lines of older files: the record read from its chunk bytes, and lyric items taking
// their syllables from it.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "score/CItemArray.h"
#include "score/ScoreGlobals.h"
#include "../score/ScoreFixture.h"
#include "OldChunkBuilder.h"

namespace
{
struct TSyl
{
    int start, length, run;
};

// The stored form of a lyric line: header, fields, text, runs and syllables.
juce::MemoryBlock LineBytes (const std::string& text, const std::vector<TSyl>& syllables, int runs)
{
    TBig body;
    body.B (1);
    body.B (2);
    body.B (3);
    body.B (1);
    body.S (7);
    body.S ((int) syllables.size());
    body.S ((int) text.size());
    body.S (0);
    body.S (0);
    body.S (0);
    for (int i = 0; i < 32; ++i)
        body.B (i < 4 ? "Solo"[i] : 0);
    if (! syllables.empty() && ! text.empty())
    {
        body.m.append (text.data(), text.size());
        body.S (runs);
        for (int r = 0; r < runs; ++r)
        {
            body.S (r * 4); // position
            body.S (r);     // font index
            body.S (10 + 2 * r);
            body.B (r);
            body.B (0);
        }
        for (const auto& s : syllables)
        {
            body.S (s.start);
            body.S (0);
            body.B (s.length);
            body.B (0);
            body.B (s.run);
            body.B (0);
        }
    }
    TBig rec;
    rec.S ((int) body.m.getSize() + 8);
    rec.B (LYRICLINE_OBJ);
    rec.B (0);
    rec.m.append (body.m.getData(), body.m.getSize());
    TBig chunk;
    chunk.m.append ("LYRC", 4);
    chunk.S (0);
    chunk.S ((int) rec.m.getSize());
    chunk.m.append (rec.m.getData(), rec.m.getSize());
    return chunk.m;
}

// Reads one record from chunk bytes into `room`; the short reads of the chunk file.
int ReadLine (const juce::MemoryBlock& data, std::vector<uint8_t>& room)
{
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    file.BeginChunk (CChunkFile::MakeTag ("LYRC"));
    std::fill (room.begin(), room.end(), (uint8_t) 0);
    auto* line = new (room.data()) CLyricLine();
    line->ReadOld (nullptr, file);
    return file.GetShortReads();
}

// Syllables separated by blanks, each its own font run index.
struct TLine
{
    std::string text;
    std::vector<TSyl> syllables;
    TLine (std::initializer_list<std::pair<const char*, int>> parts)
    {
        for (const auto& [s, run] : parts)
        {
            if (! text.empty())
                text += ' ';
            syllables.push_back ({ (int) text.size(), (int) std::strlen (s), run });
            text += s;
        }
    }
};
} // namespace

TEST (LyricLine, ReadsTextRunsAndSyllables)
{
    const TLine l { { "Glo", 0 }, { "-", 0 }, { "ria", 1 } };
    std::vector<uint8_t> room ((size_t) kMaxOldRecordSize + 64);
    ASSERT_EQ (ReadLine (LineBytes (l.text, l.syllables, 2), room), 0);
    const auto* line = reinterpret_cast<const CLyricLine*> (room.data());
    EXPECT_EQ (line->GetNumSyllables(), 3);
    EXPECT_EQ (line->GetNumFontRuns(), 2);
    EXPECT_EQ (line->GetSyllableText (2), "ria");
    EXPECT_EQ (line->GetSyllable (2).GetFontRun(), 1);
    EXPECT_EQ (line->GetFontRun (1).font.size, 12);
    EXPECT_EQ (std::string (line->m_name, 4), "Solo");
    EXPECT_EQ (line->GetLength(), 54 + (int) l.text.size() + 2 + 16 + 18);
    EXPECT_EQ (line->CalcLength(), line->GetLength());
}

TEST (LyricLine, UntrustedOffsetsLengthsAndRunsAreRejected)
{
    std::vector<uint8_t> room ((size_t) kMaxOldRecordSize + 64);
    struct Case
    {
        const char* name;
        std::vector<TSyl> syllables;
        int runs;
    };
    for (const Case& c : { Case { "syllable past its text", { { 2, 9, 0 } }, 1 }, Case { "negative start", { { -4, 2, 0 } }, 1 },
                           Case { "run index past the runs", { { 0, 2, 3 } }, 2 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_THROW (ReadLine (LineBytes ("abcd", c.syllables, c.runs), room), TError);
    }
    // a line cut at every length never reads or writes outside its record
    const TLine l { { "Glo", 0 }, { "ri", 0 }, { "a", 0 } };
    const juce::MemoryBlock whole = LineBytes (l.text, l.syllables, 1);
    for (size_t cut = 8; cut < whole.getSize(); ++cut)
    {
        juce::MemoryBlock part (whole.getData(), cut);
        // the chunk length still claims the whole record
        try
        {
            ReadLine (part, room);
        }
        catch (const TError&)
        {
        }
    }
}

TEST (LyricLine, LyricsTakeTheirSyllables)
{
    const TLine l { { "Glo", 0 }, { "-", 0 }, { "ri", 0 }, { "a", 0 }, { "__", 0 }, { "_x", 0 }, { "la", 1 } };
    std::vector<uint8_t> room ((size_t) kMaxOldRecordSize + 64);
    ASSERT_EQ (ReadLine (LineBytes (l.text, l.syllables, 2), room), 0);
    CItemArray lines;
    lines.InsertItem (0, reinterpret_cast<CScoreItem*> (room.data()));

    auto score = MakeScore (1, 1);
    CTrkBar* tb = score->GetTrkBar (0, 0);
    struct Item
    {
        int line, syllable;
        uint8_t flags;
    };
    // older records keep the line in endBar and the syllable index in dataLength
    const Item items[] = { { 0, 0, 0 }, { 0, 1, CLyric::kIsDash }, { 0, 3, CLyric::kHasUnderline }, { 0, 5, 0 }, { 0, 9, 0 }, { 3, 0, 0 }, { 0, 6, 0 } };
    int clock = 0;
    for (const Item& it : items)
    {
        CLyric lyr;
        lyr.IBarItem (0, clock, clock / 4);
        clock += 120;
        lyr.m_endBar = (int16_t) it.line;
        lyr.m_dataLength = (int16_t) it.syllable;
        lyr.m_flags2 = it.flags;
        tb->InsertItem (&lyr, true);
    }
    score->AttachOldLyrics (lines);

    std::vector<juce::String> got;
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, LYRIC_OBJ);)
    {
        const auto* lyr = static_cast<const CLyric*> (p);
        EXPECT_EQ (lyr->m_endBar, 0);
        EXPECT_TRUE (lyr->Has (CLyric::kFromOldLine));
        EXPECT_EQ (lyr->GetLength(), lyr->CalcLength());
        got.push_back (lyr->GetText() + (lyr->Has (CLyric::kIsDash) ? "+dash" : "") + "/" + juce::String (lyr->m_numNotes)
                       + "/" + juce::String (lyr->m_font.size));
    }
    // "-" after a hyphenated syllable, a syllable from "_", a missing syllable and a missing
    // line are dropped; "Glo" is followed by a lone "-"; the underscores after "a" count
    EXPECT_EQ (got, (std::vector<juce::String> { "Glo+dash/0/10", "a/2/10", "la/0/12" }));
}
