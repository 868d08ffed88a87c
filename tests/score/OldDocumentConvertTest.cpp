/*
 * Checks how a score holding old-style values is brought up to date: playback devices, font
 * references, underlined lyric syllables and voice channels. The tests build a small score in
 * memory, plant the old values and run a conversion on it; the channel test instead writes the
 * score to XML and reads it back under an older version. The font tests also need a file font
 * table and the global gFileVersion, which decides the sizes and which font sets are converted.
 * They set it just before converting and return it to 0 afterwards, so that no old version carries
 * over into later code.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "DocumentFixture.h"
#include "drawing/CArtist.h"
#include "formats/CChunkFile.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "libraries/TFontStorage.h"
#include "app/Flags.h"
#include "items/CLyric.h"
#include "score/CData.h"
#include "score/CPageItemArray.h"
#include "score/ScoreGlobals.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "ScoreFixture.h"
#include "LayoutItems.h"
#include "items/TMark.h"

namespace
{
// The file's font 3 is "Times New Roman".
void AddTimes (CStdArray<TFontStorage>& table)
{
    // The entry is found by its id, not its place: it is the first one in the table, so using 3 as
    // a position would miss it.
    TFontStorage entry {};
    entry.id = 3;
    std::strcpy (entry.name, "Times New Roman");
    table.Add (entry);
}
} // namespace

// A device id listed in the old table is resolved by its name. Id 5 has a name that no output
// answers to and falls back to 0, while the unlisted id 7 is left as it is.
TEST_F (DocumentTest, OldDevicesMapToOutputsOrTheBuiltInPlayer)
{
    auto s = MakeScore (3, 1);
    for (int t = 0; t < 3; ++t)
        for (auto& v : s->Tracks()[t].m_voices)
        {
            v.deviceId = t < 2 ? 5 : 7;
            v.patchId = 0x01020304;
        }
    // Counted from 0, channel 9 is the MIDI percussion channel, so this voice must lose its
    // program number while voices on other channels keep theirs.
    s->Tracks()[1].m_voices[0].channel = 9;
    CTrkBar& tb = s->Tracks()[0].m_trkBars[0];
    // Controller 32 is the low part of a MIDI bank select and 7 is volume, so one must go and the
    // other must stay.
    for (int ctrl : { 32, 7 })
    {
        CData c;
        c.SetData (ctrl, 1);
        tb.InsertItem (&c, false);
    }

    s->m_oldDevices.push_back (TOldDevice { 5, "No Such Synth" });
    s->ResolveOldDevices();
    EXPECT_EQ (s->Tracks()[0].m_voices[3].deviceId, 0);
    EXPECT_EQ (s->Tracks()[1].m_voices[0].deviceId, 0);
    EXPECT_EQ (s->Tracks()[2].m_voices[0].deviceId, 7) << "no entry names device 7";
    // From 0x01020304 the upper three bytes become 0xff and the low byte, program 4, survives.
    EXPECT_EQ ((uint32_t) s->Tracks()[0].m_voices[0].patchId, 0xffffff04u) << "banks are reset";
    EXPECT_EQ ((uint32_t) s->Tracks()[1].m_voices[0].patchId, 0xffffff00u) << "drums play program 0";
    // The table entry is rewritten together with the voices, so the old id 5 remains in neither.
    EXPECT_EQ (s->m_oldDevices[0].id, 0);
    std::vector<int> controllers;
    for (CScoreItem* p = nullptr; tb.GetNextItem (p, 0);)
        controllers.push_back (static_cast<CBarItem*> (p)->GetCtrlNum());
    EXPECT_EQ (controllers, std::vector<int> { 7 }) << "bank selects are dropped";

    // With no device table at all, an unknown id is not kept as device 7 was above: 9 becomes 0.
    auto none = MakeScore (2, 1);
    none->Tracks()[1].m_voices[0].deviceId = 9;
    none->ResolveOldDevices();
    EXPECT_EQ (none->Tracks()[1].m_voices[0].deviceId, 0);
}

// The three versions lie around two limits: below 0x500 a size of 20 shrinks to 14, and from 0x513
// on the second font set is converted as well.
TEST_F (DocumentTest, OldFontsShrinkByVersion)
{
    CStdArray<TFontStorage> table (4);
    AddTimes (table);
    for (int version : { 0x4F0, 0x510, 0x513 })
    {
        SCOPED_TRACE (version);
        CScore s;
        // The score is given the address of a local table, which is declared first and therefore
        // outlives the score.
        s.m_pFontStorage = &table;
        gFileVersion = version;
        for (auto& set : s.m_fontSets)
            for (auto& f : set.fonts)
                f = TFontInfo { 3, 20, 0, 0 };
        s.m_headers[0].font = TFontInfo { 3, 20, 0, 0 };
        s.ApplyOldFontTable();
        EXPECT_EQ (GetFontName (gFontNames, s.m_fontSets[0].fonts[0].index), "Times New Roman");
        EXPECT_EQ (s.m_fontSets[0].fonts[0].size, version < 0x500 ? 14 : 20);
        EXPECT_EQ (s.m_headers[0].font.size, version < 0x500 ? 14 : 20);
        // Before 0x513 the second set still holds the planted 3, a file id that was not
        // translated.
        EXPECT_EQ (s.m_fontSets[1].fonts[0].index, version < 0x513 ? 3 : s.m_fontSets[0].fonts[0].index);
        EXPECT_EQ (s.m_fontSets[2].fonts[TScoreFontSet::kHeader], s.m_headers[0].font);
    }
    gFileVersion = 0;
}

// Empty underlined syllables are folded into the last syllable of the same verse and measure. "la"
// counts itself and two empty ones, giving 3, and "a" in verse 2 counts 1 + 1 = 2. "lo" has no
// underline and gets 0; "mi" gets 1, since the empty syllable stands before it.
TEST_F (DocumentTest, OldUnderlinedEmptySyllablesBecomeNoteCounts)
{
    auto s = MakeScore (1, 2);
    struct Syllable
    {
        int bar, verse;
        const char* text;
        bool underline;
    };
    const Syllable syllables[] = {
        { 0, 0, "la", true }, { 0, 2, "a", true }, { 0, 0, "", true }, { 0, 2, "", true },
        { 0, 0, "", true },   { 0, 0, "lo", false },
        { 1, 0, "", true }, // nothing before it in its measure
        { 1, 0, "mi", true },
    };
    int clock = 0;
    for (const Syllable& y : syllables)
    {
        // The record needs room for its text beyond the fixed part, hence raw aligned storage and
        // placement new instead of a plain local object.
        alignas (8) uint8_t room[CLyric::kFixedLength + CLyric::kMaxText] = {};
        auto* lyric = new (room) CLyric();
        lyric->IBarItem (0, clock, clock / 4);
        clock += 60;
        lyric->SetText (y.text);
        lyric->m_verse = (int16_t) y.verse;
        lyric->Set (CLyric::kHasUnderline, y.underline);
        // A stale count that no expected result contains, so a syllable the conversion skips shows
        // up as 9.
        lyric->m_numNotes = 9;
        s->Tracks()[0].m_trkBars[y.bar].InsertItem (lyric, true);
    }
    s->m_bPreviewOnly = true; // no device remapping
    s->ConvertOldScore();

    std::vector<juce::String> got;
    for (auto& tb : s->Tracks()[0].m_trkBars)
        for (CScoreItem* p = nullptr; tb.GetNextItem (p, LYRIC_OBJ);)
            if (! p->IsDeleted())
            {
                const auto* lyric = static_cast<const CLyric*> (p);
                got.push_back (lyric->GetText() + "/" + juce::String (lyric->GetVerse()) + "/" + juce::String (lyric->m_numNotes));
            }
    EXPECT_EQ (got, (std::vector<juce::String> { "la/0/3", "a/2/2", "lo/0/0", "mi/0/1" }));
}

TEST_F (DocumentTest, OldFontsOfMeasureTrackAndPageItemsGoThroughTheTable)
{
    CStdArray<TFontStorage> table (4);
    AddTimes (table);
    const int times = gFontNames.indexOf ("Times New Roman");
    ASSERT_GE (times, 0);

    auto s = MakeScore (2, 1);
    s->m_pFontStorage = &table;
    // One buffer serves both items in turn. The lyric has to be inserted before the expression is
    // built over it, and its old pointer must not be used after that.
    alignas (8) uint8_t room[256] {};
    auto* lyric = new (room) CLyric();
    lyric->IBarItem (0, 0, 0);
    lyric->m_font = TFontInfo { 3, 20, 0, 0 };
    s->Tracks()[1].m_trkBars[0].InsertItem (lyric, false);
    auto* expr = new (room) CExpression();
    expr->IBarItem (0, 0, 0);
    expr->m_font = TFontInfo { 3, 20, 0, 0 };
    s->Bars()[0].AddItem (expr);
    // Changed after the measure got its expression, so the measure's item is expected to stay at
    // 20 while the page item has 30. This tells the two apart below.
    expr->m_font.size = 30;
    s->PageItems().InsertItem (0, expr);

    gFileVersion = 0x510;
    s->ApplyOldFontTable();
    gFileVersion = 0;
    CScoreItem* p = nullptr;
    ASSERT_TRUE (s->Tracks()[1].m_trkBars[0].GetNextItem (p, LYRIC_OBJ));
    EXPECT_EQ (static_cast<CLyric*> (p)->m_font.index, times);
    EXPECT_EQ (static_cast<CLyric*> (p)->m_font.size, 14) << "lyrics shrink in every version";
    p = nullptr;
    ASSERT_TRUE (s->Bars()[0].GetNextItem (p, EXPRESSION_OBJ));
    EXPECT_EQ (static_cast<CExpression*> (p)->m_font, (TFontInfo { (int16_t) times, 20, 0, 0 }));
    auto* page = static_cast<CExpression*> (s->PageItems().GetItem (0));
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->m_font, (TFontInfo { (int16_t) times, 30, 0, 0 }));
}

TEST_F (DocumentTest, OldNoteMarkFontsGoThroughTheTableAndFingeringsTakeTheNameFont)
{
    CStdArray<TFontStorage> table (4);
    AddTimes (table);
    const int times = gFontNames.indexOf ("Times New Roman");
    ASSERT_GE (times, 0);
    auto s = MakeScore (1, 1);
    s->m_pFontStorage = &table;
    CTrkBar* tb = &s->Tracks()[0].m_trkBars[0];
    CRawNote* note = AddLayoutNote (tb, 0, 0, 0, 0, 60);
    // the current track belongs to another score with another name font: it does not count
    auto other = MakeScore (1, 1);
    TFontInfo& otherName = other->m_fontSets[other->m_fontType].fonts[TScoreFontSet::kTrackName];
    otherName.index = (int16_t) (otherName.index + 1);
    // request, index, deleted
    const int marks[][3] = { { 250, 0, 0 }, { 230, 1, 0 }, { 231, 0, 0 }, { 231, 1, 1 }, { 16, 0, 0 } };
    for (const auto& m : marks)
    {
        alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
        auto* mark = reinterpret_cast<TMark*> (bytes);
        mark->Init (m[0], m[1], s->MusicFont());
        if (mark->HasGlyphFields())
            mark->glyph.font = TFontInfo { 3, 20, 1, 0 };
        mark->SetFlag (TMark::kDeleted, m[2] != 0);
        // Adding a mark may hand back a different note record, so later calls must go through the
        // returned pointer.
        note = static_cast<CRawNote*> (note->AddMark (*tb, mark));
        ASSERT_NE (note, nullptr);
    }

    for (int version : { 0x4F0, 0x510 })
    {
        // The previous pass has already translated these fonts, so the old values are planted
        // again. Only the first four marks are reset; the fifth, of type 16, is checked by its
        // type alone.
        for (int i = 0; i < 4; ++i)
            note->GetMark (i)->glyph.font = TFontInfo { 3, 20, 1, 0 };
        // the items convert before the font sets do: the name font as it stands now
        TFontInfo nameFont {};
        s->GetTrackNameFont (&nameFont);
        gFileVersion = version;
        s->ApplyOldFontTable();
        gFileVersion = 0;
        const int16_t shrunk = version < 0x500 ? 14 : 20;
        EXPECT_EQ (note->GetMark (0)->glyph.font, (TFontInfo { (int16_t) times, shrunk, 1, 0 })) << "symbol";
        // A fingering ignores the file's font 3 and its size 20: it takes the name font's index,
        // size 8 or 12 by version, and a third field of 0 instead of the planted 1.
        EXPECT_EQ (note->GetMark (1)->glyph.font, (TFontInfo { nameFont.index, (int16_t) (version < 0x500 ? 8 : 12), 0, 0 }))
            << "fingering";
        EXPECT_EQ (note->GetMark (2)->glyph.font, (TFontInfo { (int16_t) times, shrunk, 1, 0 })) << "string number";
        EXPECT_EQ (note->GetMark (3)->glyph.font, (TFontInfo { 3, 20, 1, 0 })) << "a deleted mark is left";
        EXPECT_EQ (note->GetMark (4)->type, 16);
    }
    // a track bar's notes take their own score's name font, whichever track is current
    TFontInfo own {};
    s->GetTrackNameFont (&own);
    // Moves the other score's name font away from this score's again after the conversions, so
    // that a lookup in the wrong score gives a different index.
    otherName.index = (int16_t) (own.index + 1);
    note->GetMark (1)->glyph.font = TFontInfo { 3, 20, 1, 0 };
    gFileVersion = 0x510;
    tb->ApplyFontMap (table);
    gFileVersion = 0;
    EXPECT_EQ (note->GetMark (1)->glyph.font.index, own.index);
}

// Documents before version 5.80 stored voice numbers as playback channels: read, a note head's
// and a dynamic's voice 2 become the track's channel of voice 2 (5, stored 1-based as 6).
TEST_F (DocumentTest, ChannelsOfDocumentsBefore580BecomeTheTracksVoiceChannels)
{
    struct Case { const char* version; int channel; };
    const Case cases[] = { { "5.64", 6 }, { "5.79", 6 }, { "5.80", 2 } };
    ASSERT_EQ ((int) std::size (cases), 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.version);
        auto s = MakeScore (1, 1);
        // Channels in the voice table count from 0 but those in items from 1, so 5 here is
        // expected as 6 after reading.
        s->Tracks()[0].m_voices[1].channel = 5;
        CTrkBar* tb = s->GetTrkBar (0, 0);
        auto* dyn = static_cast<CDynamic*> (tb->CreateItem (DYNAMIC_OBJ, 0));
        ASSERT_NE (dyn, nullptr);
        dyn->IBarItem (0, 0, 0);
        dyn->m_channelNum = 2;
        CRawNote* note = AddLayoutNote (tb, 0, 0, 0, 0, 60);
        note->GetHead (0)->channel = 2;
        juce::XmlElement root ("Score");
        s->WriteXml (root);
        // Set after writing, so it replaces any version written by WriteXml and the same content
        // is read as a document of that age. 5.79 and 5.80 are the two sides of the limit.
        root.setAttribute ("version", c.version);
        CScore back;
        ASSERT_EQ (back.ReadXml (root, &gScreenArtist, {}), 0);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (back.GetTrkBar (0, 0)->GetNextItem (it, DYNAMIC_OBJ));
        EXPECT_EQ (static_cast<CDynamic*> (it)->m_channelNum, c.channel);
        it = nullptr;
        ASSERT_TRUE (back.GetTrkBar (0, 0)->GetNextNoteAll (it));
        EXPECT_EQ (static_cast<CRawNote*> (it)->GetHead (0)->channel, c.channel);
    }
}
