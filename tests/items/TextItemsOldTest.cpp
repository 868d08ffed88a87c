// Text-like records of the older binary documents, read from "BDAT" chunks built in code.
#include <gtest/gtest.h>
#include <functional>
#include "formats/CChunkFile.h"
#include "items/CBarNumber.h"
#include "items/CLyric.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "../score/ScoreFixture.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "platform/CModalSeam.h"
#include "score/CTrkBar.h"

namespace
{
struct TBytes
{
    juce::MemoryBlock m;
    void B (int v)
    {
        uint8_t b = (uint8_t) v;
        m.append (&b, 1);
    }
    void S (int v)
    {
        B (v >> 8);
        B (v);
    }
    void L (int v)
    {
        S (v >> 16);
        S (v);
    }
    void Zeros (int n)
    {
        for (int i = 0; i < n; ++i)
            B (0);
    }
    // Item header of a record whose body has `body` bytes.
    void Header (int status, int body)
    {
        S (20 + body - 4);
        B (status);
        B (0);
        B (0); // staff byte
        B (0); // flags
        S (0); // clock
        S (0); // slot
        B (0);
        B (0);
    }
};

juce::MemoryBlock Bdat (const std::function<void (TBytes&)>& records, int count)
{
    TBytes body;
    body.S (count);
    records (body);
    TBytes chunk;
    chunk.m.append ("BDAT", 4);
    chunk.L ((int) body.m.getSize());
    chunk.m.append (body.m.getData(), body.m.getSize());
    return chunk.m;
}

// An older text body: flags, offsets, enclosure, page number, the text and a single font.
void TextBody (TBytes& b, const char* text, int storedLength)
{
    const int n = storedLength;
    const int body = 34 + n + 6;
    b.Header (TEXT_OBJ, body);
    b.B (0x80); // flag byte A: show enclosure (top field first)
    b.B (0x00);
    b.L (0);
    b.L (0);
    b.L (0);
    b.L (0);
    b.B (0);
    b.B (0);
    b.Zeros (8);
    b.S (144); // thickness 144 -> 16
    b.S (0);   // page
    b.S (n);
    for (int i = 0; i < n; ++i)
        b.B (i < (int) std::strlen (text) ? text[i] : 0);
    b.Zeros (6);
}

struct TOldFile
{
    TOldFile (int version)
    {
        gFileVersion = version;
        gOldFile = 0;
        gMacFile = 0;
    }
    ~TOldFile() { gFileVersion = 0; }
};

int ReadInto (CTrkBar& tb, const juce::MemoryBlock& data)
{
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    int messages = 0;
    CScopedModalScript script ([&] (const TModalRequest&) {
        ++messages;
        return TModalAnswer { 1, {} };
    });
    tb.Init (nullptr, 0, 0);
    tb.ReadItems (nullptr, file);
    return messages;
}
} // namespace

TEST (TextItemsOld, TempoOfAnOldVersionIsScaled)
{
    TOldFile file (1023);
    auto data = Bdat ([] (TBytes& b) {
        b.Header (TEMPO_OBJ, 102);
        b.B (0x12); // flag byte: top fields first
        b.B (14);
        b.S (0);
        b.S (120); // displayedValue, beats per minute before version 1024
        b.Zeros (102 - 6);
        b.Header (EOB_OBJ, 0);
    }, 2);
    CTrkBar tb;
    EXPECT_EQ (ReadInto (tb, data), 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb.GetNextItem (it, TEMPO_OBJ));
    auto* t = static_cast<CTempo*> (it);
    EXPECT_EQ (t->GetValue(), 12000);
    EXPECT_EQ (t->GetLength(), CTempo::kLength);
}

TEST (TextItemsOld, TextBodiesAreCheckedBeforeUse)
{
    TOldFile file (1280);
    {
        auto data = Bdat ([] (TBytes& b) {
            TextBody (b, "Hi", 4);
            b.Header (EOB_OBJ, 0);
        }, 2);
        CTrkBar tb;
        EXPECT_EQ (ReadInto (tb, data), 0);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (tb.GetNextItem (it, TEXT_OBJ));
        auto* t = static_cast<CText*> (it);
        EXPECT_EQ (t->GetText(), "Hi");
        EXPECT_EQ (t->m_dataLength, 4);
        EXPECT_TRUE (t->m_noStyles == 0 || t->m_noStyles == 1);
        EXPECT_EQ (t->m_enclosure.enclThickness, 16);
        EXPECT_EQ (t->m_sequenceStart, -1);
        EXPECT_EQ (t->GetLength(), t->CalcLength());
    }
    // odd, too long or past the body: the record ends and the bar reports the damage
    for (int n : { 7, 4097, 200 })
    {
        SCOPED_TRACE (n);
        auto data = Bdat ([n] (TBytes& b) {
            TBytes rec;
            TextBody (rec, "abc", 4);
            // claim n text bytes while holding 4
            auto* p = static_cast<uint8_t*> (rec.m.getData());
            p[12 + 32] = (uint8_t) (n >> 8);
            p[12 + 33] = (uint8_t) n;
            b.m.append (rec.m.getData(), rec.m.getSize());
            b.Header (EOB_OBJ, 0);
        }, 2);
        CTrkBar tb;
        EXPECT_EQ (ReadInto (tb, data), 1);
        CScoreItem* it = nullptr;
        EXPECT_FALSE (tb.GetNextItem (it, TEXT_OBJ));
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
}

TEST (TextItemsOld, RecordsCutAtEveryLength)
{
    TOldFile file (1280);
    TBytes full;
    TextBody (full, "Allegro", 8);
    for (size_t cut = 0; cut < full.m.getSize(); ++cut)
    {
        auto data = Bdat ([&] (TBytes& b) { b.m.append (full.m.getData(), cut); }, 1);
        CTrkBar tb;
        ReadInto (tb, data);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed()) << cut;
    }
}

TEST (TextItemsOld, TextsOfAMeasureItemChunkBelongToTheMeasure)
{
    TOldFile file (1280);
    TBytes body;
    body.S (1);
    body.B (4); // meter 4/4
    body.B (4);
    TextBody (body, "Coda", 6);
    TBytes chunk;
    chunk.m.append ("COND", 4);
    chunk.L ((int) body.m.getSize());
    chunk.m.append (body.m.getData(), body.m.getSize());
    auto score = MakeScore (1, 1);
    juce::MemoryInputStream in (chunk.m, false);
    CChunkFile f (in);
    score->Bars()[0].ReadOldItems (f);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (score->Bars()[0].GetNextItem (it, TEXT_OBJ));
    EXPECT_EQ (static_cast<CText*> (it)->GetText(), "Coda");
    EXPECT_EQ (static_cast<CText*> (it)->m_inConductor, 1);
}

TEST (TextItemsOld, FontsShrinkBelowVersion1280)
{
    const CStdArray<TFontStorage> table;
    for (const int version : { 1279, 1280 })
    {
        SCOPED_TRACE (version);
        TOldFile file (version);
        const int expected = version < 1280 ? 14 : 20;
        alignas (8) uint8_t room[256] {};
        auto* text = new (room) CText();
        text->SetText ("a");
        text->AddFont (TFontInfo { 0, 20, 0, 0 });
        text->ApplyFontMap (table);
        EXPECT_EQ (text->GetTextFont()->size, expected);
        CTempo tempo (12000, 3, false);
        tempo.m_font.size = 20;
        tempo.m_metroFont.size = 20;
        tempo.ApplyFontMap (table);
        EXPECT_EQ (tempo.m_font.size, expected);
        EXPECT_EQ (tempo.m_metroFont.size, expected);
        // lyrics of older files always shrink
        CLyric lyric;
        lyric.m_font.size = 20;
        lyric.ApplyFontMap (table);
        EXPECT_EQ (lyric.m_font.size, 14);
    }
}
