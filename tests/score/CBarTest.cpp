#include <gtest/gtest.h>
#include "ScoreFixture.h"
#include "TestPaths.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "score/CBeatChart.h"
#include "score/CItemAltered.h"
#include "score/CItemBuffer.h"
#include "score/ConstructItem.h"
#include "score/TLayoutContext.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "support/OldChunkInput.h"

namespace
{
struct ChunkWriter
{
    juce::MemoryBlock body;
    void Byte (int v)
    {
        const uint8_t b = (uint8_t) v;
        body.append (&b, 1);
    }
    void Short (int v)
    {
        Byte (v >> 8);
        Byte (v);
    }
    juce::MemoryBlock Chunk (const char* tag) const
    {
        juce::MemoryBlock m;
        m.append (tag, 4);
        const auto n = (uint32_t) body.getSize();
        const uint8_t len[4] = { (uint8_t) (n >> 24), (uint8_t) (n >> 16), (uint8_t) (n >> 8), (uint8_t) n };
        m.append (len, 4);
        m.append (body.getData(), body.getSize());
        return m;
    }
};

// A "MEAS" body: flags, barline kinds, tempo, then the rest as zeros (version-dependent count).
juce::MemoryBlock MeasChunk (int tempo, int extraShorts)
{
    ChunkWriter w;
    for (int i = 0; i < 8; ++i)
        w.Byte (i == 1 ? 1 : 0);
    w.Byte (2);
    w.Byte (3);
    w.Short (tempo);
    for (int i = 0; i < 8 + extraShorts; ++i)
        w.Short (0);
    w.Short (-5); // firstSlotSpace
    return w.Chunk ("MEAS");
}

int CountBeatCharts (CBar& bar)
{
    int n = 0;
    CScoreItem* item = nullptr;
    while (bar.GetNextItem (item, BEATCHART_OBJ))
        ++n;
    return n;
}
} // namespace

TEST (CBar, NewMeasureWritesItsDefaults)
{
    auto score = MakeScore (1, 1);
    CBar& bar = score->Bars()[0];
    juce::XmlElement parent ("Measures");
    bar.WriteXML (parent);
    const auto* m = parent.getChildByName ("Measure");
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getIntAttribute ("width"), 1200);
    EXPECT_EQ (m->getIntAttribute ("bcWidth"), 1200);
    EXPECT_EQ (m->getIntAttribute ("userWidth"), 1200);
    const auto* s = m->getChildByName ("Settings");
    EXPECT_EQ (s->getIntAttribute ("tempo"), 10000);
    EXPECT_EQ (s->getIntAttribute ("showMeter"), 1);
    EXPECT_EQ (s->getIntAttribute ("underEndingBar"), -1);
    EXPECT_FALSE (s->hasAttribute ("leftType"));
    EXPECT_FALSE (s->hasAttribute ("hidden"));
    const auto* items = m->getChildByName ("Items");
    EXPECT_EQ (items->getIntAttribute ("numItems"), 1);
    const auto* chart = items->getChildByName ("BeatChart");
    ASSERT_NE (chart, nullptr);
    EXPECT_EQ (chart->getIntAttribute ("numPulses"), 4);
    int slot = 0;
    for (const auto* p : chart->getChildIterator())
    {
        EXPECT_EQ (p->getIntAttribute ("slot"), slot);
        EXPECT_EQ (p->getIntAttribute ("numSlots"), 256);
        slot += 256;
    }
}

TEST (CBar, XmlRoundTripAndRepairs)
{
    auto score = MakeScore (1, 2);
    CBar& bar = score->Bars()[0];
    bar.m_flags |= CBar::kHidden;
    bar.SetRightType (4);
    juce::XmlElement parent ("Measures");
    bar.WriteXML (parent);
    CBar& back = score->Bars()[1];
    back.ReadXML (*parent.getChildElement (0));
    EXPECT_EQ (CountBeatCharts (back), 1);
    EXPECT_EQ (back.GetRightType(), 4);
    EXPECT_TRUE (back.IsHidden());
    juce::XmlElement again ("Measures");
    back.WriteXML (again);
    EXPECT_TRUE (parent.isEquivalentTo (&again, false)) << again.toString();

    // a measure without items, a Hollywood width of 0 and a numItems past the children
    juce::XmlElement bare ("Measure");
    bare.createNewChildElement ("Hollywood")->setAttribute ("width", 0);
    bare.createNewChildElement ("Items")->setAttribute ("numItems", 40);
    CBar fresh;
    fresh.Reset (score.get());
    fresh.ReadXML (bare);
    EXPECT_EQ (+fresh.m_hollywood.width, 12);
    EXPECT_EQ (CountBeatCharts (fresh), 1);
}

TEST (CBar, ItemsOfArrayRecordClassesAreRefused)
{
    auto score = MakeScore (1, 1);
    for (int status : { 0, 1, 2, 3, 4, 8 })
    {
        juce::XmlElement m ("Measure");
        auto* items = m.createNewChildElement ("Items");
        items->setAttribute ("numItems", 1);
        items->createNewChildElement ("X")->setAttribute ("status", status);
        CBar bar;
        bar.Reset (score.get());
        int error = 0;
        try
        {
            bar.ReadXML (m);
        }
        catch (TError e)
        {
            error = e;
        }
        EXPECT_EQ (error, kErrCorrupted) << status;
    }
}

TEST (CBar, SecondBeatChartReplacesTheFirst)
{
    auto score = MakeScore (1, 1);
    CBar& bar = score->Bars()[0];
    bar.InitBeatChart (3, true);
    EXPECT_EQ (CountBeatCharts (bar), 1);
    EXPECT_EQ (bar.GetBeatChart()->GetNumPulses(), 3);
}

TEST (CBar, SortKeepsEqualClocksInOrder)
{
    auto score = MakeScore (1, 1);
    CBar& bar = score->Bars()[0];
    bar.m_pItems->Clear();
    bar.m_pItems->InsertAt (0, kBarItemHeaderSize, false);
    uint8_t mem[32] = {};
    auto* rec = static_cast<CBarItem*> (ConstructItem (CONTROLLER_OBJ, mem));
    rec->SetLength (20);
    const int clocks[3] = { 480, 0, 480 };
    for (int i = 0; i < 3; ++i)
    {
        rec->m_clock = (int16_t) clocks[i];
        rec->m_color = (uint8_t) (i + 1);
        bar.m_pItems->Append (rec);
    }
    bar.SortItems();
    std::vector<std::pair<int, int>> got;
    CScoreItem* item = nullptr;
    while (bar.GetNextItem (item, 0))
        got.push_back ({ item->GetClock(), static_cast<CBarItem*> (item)->m_color });
    EXPECT_EQ (got, (std::vector<std::pair<int, int>> { { 0, 2 }, { 480, 1 }, { 480, 3 } }));
}

TEST (CBar, OldMeasureChunk)
{
    struct TCase
    {
        int version;
        int extraShorts;
        int tempo;
    };
    for (const TCase c : { TCase { 1023, 0, 12000 }, TCase { 1040, 7, 120 } })
    {
        auto score = MakeScore (1, 1);
        gFileVersion = c.version;
        auto block = MeasChunk (120, c.extraShorts);
        juce::MemoryInputStream in (block, false);
        CChunkFile file (in);
        CBar bar;
        bar.ReadOld (score.get(), file);
        EXPECT_EQ (+bar.m_tempo, c.tempo);
        EXPECT_EQ (bar.GetLeftType(), 2);
        EXPECT_EQ (bar.GetRightType(), 3);
        EXPECT_EQ (+bar.m_firstSlotSpace, -5);
        EXPECT_TRUE (bar.m_flags & CBar::kShowMeter);
    }
    gFileVersion = 0;
}

TEST (CBar, OldItemChunkWithNegativeCountIsCorrupted)
{
    auto score = MakeScore (1, 1);
    ChunkWriter w;
    w.Short (-3);
    auto block = w.Chunk ("COND");
    juce::MemoryInputStream in (block, false);
    CChunkFile file (in);
    int error = 0;
    try
    {
        score->Bars()[0].ReadOldItems (file);
    }
    catch (TError e)
    {
        error = e;
    }
    EXPECT_EQ (error, kErrCorrupted);
}

TEST (CBar, CopyToGivesTheDestinationItsOwnItems)
{
    auto score = MakeScore (1, 2);
    CBar& a = score->Bars()[0];
    CBar& b = score->Bars()[1];
    a.m_tempo = 9000;
    ASSERT_TRUE (a.CopyTo (&b));
    EXPECT_EQ (+b.m_number, 1);
    EXPECT_TRUE (b.IsLast());
    EXPECT_EQ (+b.m_tempo, 9000);
    EXPECT_NE (+b.m_pItems, +a.m_pItems);
    EXPECT_EQ (CountBeatCharts (b), 1);
}

// Old item chunks whose record count promises far more records than the chunk holds once took
// seconds to read, inserting empty records one by one (kept in tests/fixtures/fuzz-findings).
// The records really there are read and the rest of the count is ignored.
TEST (CBar, OldChunksWithCountsBeyondTheirBytes)
{
    struct TCase
    {
        const char* file;
        bool measure; // a "MEAS" chunk at version 1023 comes first
    };
    for (const TCase c : { TCase { "old-measure-chunk-hang.bin", true }, TCase { "old-cond-chunk-hang.bin", false } })
    {
        SCOPED_TRACE (c.file);
        auto score = MakeScore (1, 1);
        gFileVersion = 1023;
        juce::MemoryBlock block;
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (c.file).loadFileAsData (block));
        juce::MemoryInputStream in (block, false);
        CChunkFile file (in);
        CBar& bar = score->Bars()[0];
        int error = 0;
        try
        {
            if (c.measure)
                bar.ReadOld (score.get(), file);
            bar.ReadOldItems (file);
        }
        catch (TError e)
        {
            error = e;
        }
        EXPECT_TRUE (error == 0 || error == kErrCorrupted) << error;
        // only what the chunk holds (a record takes at least 4 bytes there): no run of empty
        // records made up from the count
        EXPECT_LE (bar.CountItems(), (int) block.getSize() / 4);
    }
    gFileVersion = 0;
}

// A measure's old item chunk with an odd record length (found by fuzzing, kept in
// tests/fixtures/fuzz-findings with the fuzz target's reader and version bytes first) put the
// next record at an odd address. Every record of the measure lies at an even place.
TEST (CBar, OldMeasureItemsLieAtEvenPlaces)
{
    auto score = MakeScore (1, 1);
    juce::MemoryBlock block;
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings/oldchunks-misaligned-cond.bin").loadFileAsData (block));
    ASSERT_GT (block.getSize(), 2u);
    CBar& bar = score->Bars()[0];
    int error = 0;
    {
        OldChunkInput old (static_cast<const uint8_t*> (block.getData()), block.getSize());
        try
        {
            bar.ReadOldItems (old.file);
        }
        catch (TError e)
        {
            error = e;
        }
    }
    EXPECT_TRUE (error == 0 || error == kErrCorrupted) << error;
    int items = 0;
    for (CScoreItem* item = nullptr; bar.GetNextItem (item, 0); ++items)
        EXPECT_EQ (reinterpret_cast<uintptr_t> (item) % 2, 0u) << "item " << items;
    EXPECT_GE (items, 1) << "the first record is kept";
    // the list's end mark follows the last record: at an even place too
    ASSERT_NE (bar.m_pItems, nullptr);
    EXPECT_EQ (bar.m_pItems->getSize() % 2, 0u);
}

TEST (CBar, AlternateFontMeterWidensByTheMusicFontRecordsSize)
{
    auto score = MakeScore (1, 1);
    CBar& bar = score->Bars()[0];
    bar.m_meter.flags = TMeter::kShowMain | TMeter::kAlternateFont;
    bar.m_meter.unitSpace = 10;
    // the score's own music font (that of its font type), which its activation copies
    const TFontInfo font = gDefaultMusicFont;
    const uint8_t groove = gGrooveFontSet;
    gGrooveFontSet = 0;
    gDefaultMusicFont.size = 40;
    // the record's face counts as a music font whatever it is named: a text face here, in a
    // place none of the built-in music fonts holds
    const juce::StringArray names = gFontNames;
    gFontNames.clear();
    for (int i = 0; i < 8; ++i)
        gFontNames.add ("Times New Roman");
    int16_t index = 0;
    while (IsMusicFontIndex (index))
        ++index;
    gDefaultMusicFont.index = index;
    EXPECT_EQ (bar.GetMeterWidth (LayoutContextOf (bar.m_pScore, &gScreenArtist, {})), 80 + 16 * ((40 - 18) / 2));
    gFontNames = names;
    gDefaultMusicFont = font;
    gGrooveFontSet = groove;
}
