// Text-like records of the older binary documents, read from "BDAT" chunks built in code.
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include "formats/CChunkFile.h"
#include "items/CBarNumber.h"
#include "items/CExpression.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "drawing/SymbolTables.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "../score/ScoreFixture.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "support/TestDocumentHost.h"
#include "score/CTrkBar.h"
#include "support/OldScoreWriter.h"

namespace
{
// Writes old records byte by byte, high byte first for numbers of more than one byte.
struct TBytes : TOldBytes
{
    // Item header of a record whose body has `body` bytes.
    void Header (int status, int body)
    {
        // The stored length is body + 16 although the header takes 12 bytes: a body of 102 stores
        // 118 and fills 114 bytes.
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

// Wraps records in a chunk: the tag, the size, then the record count and the records. The count is
// written as given and not compared with what the callback adds, which lets the cut tests announce
// one record and supply part of it.
juce::MemoryBlock Bdat (const std::function<void (TBytes&)>& records, int count)
{
    TBytes body;
    body.S (count);
    records (body);
    TBytes chunk;
    chunk.m.append ("BDAT", 4);
    // The size is measured after the callback has run, so it fits the bytes present even when a
    // record is cut short.
    chunk.L ((int) body.m.getSize());
    chunk.m.append (body.m.getData(), body.m.getSize());
    return chunk.m;
}

// An older text body: flags, offsets, enclosure, page number, the text and a single font.
void TextBody (TBytes& b, const char* text, int storedLength)
{
    const int n = storedLength;
    // 34 bytes of fields come before the text and 6 bytes of font after it. With 8 text bytes the
    // body is 48 and the whole record 60.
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
    // Bytes past the end of the text are zero, so "Hi" stored in 4 bytes becomes H, i, 0, 0.
    for (int i = 0; i < n; ++i)
        b.B (i < (int) std::strlen (text) ? text[i] : 0);
    b.Zeros (6);
}

// Sets the global file version, release and layout for one scope and clears them at its end. It
// must exist before the records are built, not just before they are read, because Record and
// EndRecord choose their header size from gOldFile. Two of them must not overlap, as the first to
// end resets the globals for both.
struct TOldTextFile
{
    // oldLayout: the records lack the colour and offset bytes, as below version 1024
    explicit TOldTextFile (int version, bool oldLayout = false, int release = 0)
    {
        gFileVersion = version;
        gFileRelease = release;
        gOldFile = oldLayout ? 1 : 0;
        gMacFile = 0;
    }
    ~TOldTextFile()
    {
        gFileVersion = 0;
        gFileRelease = 0;
        gOldFile = 0;
    }
};

// The stored byte that a bit-order conversion turns into `want`.
uint8_t StoredFlags (uint8_t (*flip) (uint8_t), int want)
{
    // Inverts the conversion by trying the 256 byte values and taking the first that fits, so the
    // tests can name flags in today's order and need no second bit table.
    for (int b = 0; b < 256; ++b)
        if (flip ((uint8_t) b) == want)
            return (uint8_t) b;
    // Marks the test as failed but lets it run on with 0.
    ADD_FAILURE() << "no stored byte gives " << want;
    return 0;
}

// One stored item record of the current file version: the header (no colour and offset
// bytes below version 1024), then the first `bodyBytes` of the body (all of it when -1).
void Record (TBytes& b, int status, const TBytes& body, int bodyBytes = -1)
{
    // bodyBytes must not exceed the size of the body, since that many bytes are copied from it
    // below.
    const int n = bodyBytes >= 0 ? bodyBytes : (int) body.m.getSize();
    const bool old = gOldFile != 0;
    // The stored length follows the shortened body, so a record made with bodyBytes is complete in
    // itself but too small for its fields. That is a different case from a chunk that ends inside
    // a record.
    b.S ((old ? 18 : 20) + n - 4);
    b.B (status);
    b.B (0);
    b.B (0);
    b.B (0);
    b.S (0);
    b.S (0);
    if (! old)
        b.Zeros (2);
    b.m.append (body.m.getData(), (size_t) n);
}

// What the tests vary in a stored expression. The byte positions named here count a header of 20
// bytes, so position 35 is byte 15 of the body and the text at 46 starts at byte 26. The
// expression type sits in the flags from bit 4 up.
struct TOldExpression
{
    int flags = 0;                   // in today's bit order
    int ksByte = 0;                  // byte 35: the key-switch pitch - 1
    std::array<int, 4> longBytes {}; // bytes 36-39 as stored
    juce::MemoryBlock text;          // stored from 46 on, as given
    int bodyBytes = -1;              // a shorter body than the fields and text need
};

// One stored expression record of the current file version (no colour and offset bytes
// below version 1024): the fixed fields up to 46, then the text.
void ExpressionRecord (TBytes& b, const TOldExpression& e)
{
    // Offsets are stored in smaller numbers than today's page units, by a factor of 25/6: 24
    // becomes 100 and -72 becomes -300.
    TBytes body;
    body.S (24);  // hOffset: 100 page units
    body.S (-72); // vOffset: -300
    body.S (1);   // endBar
    body.S (512); // endSlot
    body.S (0);
    body.S (0);
    body.B (StoredFlags (FlipBits2114, e.flags & 0xff));
    body.B (StoredFlags (FlipBits1133, (e.flags >> 8) & 0xff));
    // A recognisable pattern: readers of version 1024 and later keep it in m_flags3, while
    // versions up to 1023 are expected to give 0.
    body.B (0x5a); // bits 16-23
    body.B (e.ksByte);
    for (int v : e.longBytes)
        body.B (v);
    body.S (3);  // font index
    body.S (12); // size
    body.B (2);  // italic
    body.B (0);
    body.m.append (e.text.getData(), e.text.getSize());
    Record (b, EXPRESSION_OBJ, body, e.bodyBytes);
}

// A header without a body: 12 bytes, or 10 in the old layout, which lacks the colour and offset
// bytes.
void EndRecord (TBytes& b)
{
    b.S (16);
    b.B (EOB_OBJ);
    b.Zeros (gOldFile != 0 ? 7 : 9);
}

// The terminator is counted when asked for: "rit." gives 5 bytes with it and 4 without.
juce::MemoryBlock Text (const char* s, bool terminated = true)
{
    return juce::MemoryBlock (s, std::strlen (s) + (terminated ? 1 : 0));
}

// A track bar's "BDAT" chunk of the expression and the end record.
juce::MemoryBlock OldExpressionChunk (const TOldExpression& e)
{
    return Bdat ([&] (TBytes& b) {
        ExpressionRecord (b, e);
        EndRecord (b);
    }, 2);
}

// A one-measure score whose measure read one record from a "COND" chunk (meter 4/4).
std::unique_ptr<CScore> ReadMeasureItems (const TBytes& record)
{
    // The measure's own fields come first: a number, then a meter record of 36 bytes, of which the
    // two 4s are the first. The record under test follows directly.
    TBytes body;
    body.S (1);
    body.B (4);
    body.B (4);
    body.Zeros (34); // the rest of the meter record
    body.m.append (record.m.getData(), record.m.getSize());
    TBytes chunk;
    chunk.m.append ("COND", 4);
    chunk.L ((int) body.m.getSize());
    chunk.m.append (body.m.getData(), body.m.getSize());
    auto score = MakeScore (1, 1);
    // The stream reads from chunk.m without copying it, so the chunk has to live until
    // ReadOldItems is done.
    juce::MemoryInputStream in (chunk.m, false);
    CChunkFile f (in);
    score->Bars()[0].ReadOldItems (f);
    return score;
}

// A null start asks for the first item. The pointer leads into the track bar's own records, so it
// holds only while the bar exists and its items are not moved.
CExpression* FirstExpression (CTrkBar& tb)
{
    CScoreItem* it = nullptr;
    return tb.GetNextItem (it, EXPRESSION_OBJ) ? static_cast<CExpression*> (it) : nullptr;
}

// Reads a chunk into a freshly initialised track bar and returns the number of messages raised.
// Tests expect 0 for a readable chunk and 1 for reported damage.
int ReadInto (CTrkBar& tb, const juce::MemoryBlock& data)
{
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    // Has to exist before ReadItems runs, since it collects the messages raised during the read.
    CTestDocumentHost host;
    tb.Init (nullptr, 0, 0);
    tb.ReadItems (nullptr, file);
    return (int) host.messages.size();
}

// One record of `kind` read from an old chunk (no message asked for); the item, or null.
CScoreItem* ReadOneRecord (CTrkBar& tb, int kind, const TBytes& body)
{
    auto data = Bdat ([&] (TBytes& b) {
        Record (b, kind, body);
        EndRecord (b);
    }, 2);
    // A message counts as failure even if an item was read, so a caller that gets a pointer also
    // knows the read was quiet.
    if (ReadInto (tb, data) != 0)
        return nullptr;
    CScoreItem* it = nullptr;
    return tb.GetNextItem (it, kind) ? it : nullptr;
}
} // namespace

TEST (TextItemsOld, TempoOfAnOldVersionIsScaled)
{
    // The version is below 1024 but the records keep the longer header, because oldLayout stays
    // false. This separates the scaling of the value from the change in record layout.
    TOldTextFile file (1023);
    auto data = Bdat ([] (TBytes& b) {
        b.Header (TEMPO_OBJ, 102);
        b.B (0x12); // flag byte: top fields first
        b.B (14);
        b.S (0);
        b.S (120); // displayedValue, beats per minute before version 1024
        // The fields above take 6 of the 102 body bytes; the rest is zero.
        b.Zeros (102 - 6);
        b.Header (EOB_OBJ, 0);
    }, 2);
    CTrkBar tb;
    EXPECT_EQ (ReadInto (tb, data), 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb.GetNextItem (it, TEMPO_OBJ));
    auto* t = static_cast<CTempo*> (it);
    // The displayed 120 beats per minute are kept in hundredths today.
    EXPECT_EQ (t->GetValue(), 12000);
    EXPECT_EQ (t->GetLength(), CTempo::kLength);
}

TEST (TextItemsOld, TextBodiesAreCheckedBeforeUse)
{
    TOldTextFile file (1280);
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
        // The data length is the 4 bytes stored, padding included, while the text ends at its
        // first zero.
        EXPECT_EQ (t->m_dataLength, 4);
        // Either value is accepted, but the field must hold a proper yes or no.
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
            // Builds a sound record first and then changes its length field alone, so nothing else
            // in the record can cause the rejection.
            TextBody (rec, "abc", 4);
            // claim n text bytes while holding 4
            auto* p = static_cast<uint8_t*> (rec.m.getData());
            // The text length is at byte 32 of the body, behind the 12 header bytes, high byte
            // first: 4097 is stored as 16 and 1. The body holds 44 bytes, so a claim of 200 runs
            // past it, and 7 is refused for being odd.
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
    TOldTextFile file (1280);
    TBytes full;
    TextBody (full, "Allegro", 8);
    // The record takes 60 bytes, so cuts of 0 to 59 bytes are tried. The chunk size shrinks with
    // the cut while the record still claims its full length.
    for (size_t cut = 0; cut < full.m.getSize(); ++cut)
    {
        auto data = Bdat ([&] (TBytes& b) { b.m.append (full.m.getData(), cut); }, 1);
        CTrkBar tb;
        // The number of messages is not checked here, only that the item list stays well formed.
        ReadInto (tb, data);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed()) << cut;
    }
}

TEST (TextItemsOld, TextsOfAMeasureItemChunkBelongToTheMeasure)
{
    TOldTextFile file (1280);
    TBytes rec;
    TextBody (rec, "Coda", 6);
    auto score = ReadMeasureItems (rec);
    CScoreItem* it = nullptr;
    // The text is looked for in the measure's own list, not in a track bar, and carries the mark
    // m_inConductor.
    ASSERT_TRUE (score->Bars()[0].GetNextItem (it, TEXT_OBJ));
    EXPECT_EQ (static_cast<CText*> (it)->GetText(), "Coda");
    EXPECT_EQ (static_cast<CText*> (it)->m_inConductor, 1);
}

TEST (TextItemsOld, FontsShrinkBelowVersion1280)
{
    // An empty font table, so the sizes checked below change by the version rule alone.
    const CStdArray<TFontStorage> table;
    for (const int version : { 1279, 1280 })
    {
        SCOPED_TRACE (version);
        TOldTextFile file (version);
        const int expected = version < 1280 ? 14 : 20;
        // The text is built at the start of a larger zeroed buffer, which leaves room behind the
        // object for the characters and the font added to it.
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

TEST (TextItemsOld, ExpressionsTakeTheirPlaybackFromTheStoredBytes)
{
    // One row per stored form: version, release, old type, key-switch byte and bytes 36 to 39,
    // then the values expected today. Old types 2, 3 and 5 become type 2, and type 4 becomes 0. A
    // row without tempo data expects 12000 for both tempos.
    struct Case
    {
        const char* name;
        int version, release, type, ksByte;
        std::array<int, 4> stored;
        int wantType, bank, prgChg, ctrlNum, ctrlValue, ksPitch, channel, startTempo, endTempo;
    } cases[] = {
        // whole beats per minute, big-endian 60 at 36 and 120 at 38
        { "tempo, version 1023", 1023, 0, 1, 0, { 0, 60, 0, 120 }, 1, 0, 0, 0, 0, 0, 0, 12000, 6000 },
        { "tempo, version 1280", 1280, 0, 1, 0, { 0x17, 0x70, 0x2e, 0xe0 }, 1, 0, 0, 0, 0, 0, 0, 12000, 6000 },
        { "program change", 1280, 0, 2, 59, { 7, 100, 2, 5 }, 2, 2, 5, 7, 100, 60, 0, 12000, 12000 },
        // files before 849 (and 849's first release) kept these bytes in their own order
        { "controller, version 848", 848, 3, 3, 0, { 0, 0, 64, 6 }, 2, 0, 0, 7, 64, 0, 0, 12000, 12000 },
        { "controller, version 849 release 0", 849, 0, 3, 0, { 0, 0, 64, 6 }, 2, 0, 0, 7, 64, 0, 0, 12000, 12000 },
        { "controller, version 849 release 1", 849, 1, 3, 0, { 6, 64, 0, 0 }, 2, 0, 0, 7, 64, 0, 0, 12000, 12000 },
        { "controller, version 1023", 1023, 0, 3, 0, { 6, 64, 0, 0 }, 2, 0, 0, 7, 64, 0, 0, 12000, 12000 },
        { "controller, version 1280", 1280, 0, 3, 0, { 6, 64, 0, 0 }, 2, 0, 0, 7, 64, 0, 0, 12000, 12000 },
        { "channel, version 848", 848, 0, 5, 59, { 0, 0, 3, 0 }, 2, 0, 0, 0, 0, 60, 3, 12000, 12000 },
        { "channel, version 1023", 1023, 0, 5, 59, { 0, 3, 0, 0 }, 2, 0, 0, 0, 0, 60, 3, 12000, 12000 },
        { "channel, version 1024 counts from 0", 1024, 0, 5, 59, { 0, 3, 0, 0 }, 2, 0, 0, 0, 0, 60, 4, 12000, 12000 },
        { "text only", 1280, 0, 0, 9, { 1, 2, 3, 4 }, 0, 0, 0, 0, 0, 0, 0, 12000, 12000 },
        { "type 4 plays nothing", 1280, 0, 4, 9, { 1, 2, 3, 4 }, 0, 0, 0, 0, 0, 0, 0, 12000, 12000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Below version 1024 the shorter header is used as well, for writing and for reading.
        TOldTextFile file (c.version, c.version < 1024, c.release);
        TOldExpression e;
        // The enclosure flag is set here so that the check further down can prove it is dropped.
        e.flags = CExpression::kHasText | CExpression::kPrintText | CExpression::kShowEnclosure | (c.type << 4);
        e.ksByte = c.ksByte;
        // The place of a value depends on the version. For a tempo the end comes first and the
        // start second: 0, 60, 0, 120 gives end 6000 and start 12000, while version 1280 already
        // stores hundredths, 0x1770 being 6000. A controller in version 848 has its value 64 at
        // byte 38 and its number at byte 39; from 849 release 1 they are at 37 and 36. The stored
        // number 6 stands for controller 7.
        e.longBytes = c.stored;
        e.text = Text ("rit.");
        CTrkBar tb;
        EXPECT_EQ (ReadInto (tb, OldExpressionChunk (e)), 0);
        CExpression* x = FirstExpression (tb);
        ASSERT_NE (x, nullptr);
        EXPECT_EQ (x->GetType(), c.wantType);
        const TExprPlayback& p = x->m_playback;
        EXPECT_EQ (p.bank, c.bank);
        EXPECT_EQ (p.prgChg, c.prgChg);
        EXPECT_EQ (p.ctrlNum, c.ctrlNum);
        EXPECT_EQ (p.ctrlValue, c.ctrlValue);
        // The stored byte is one less than the pitch, so 59 gives 60. Types that do not use it
        // expect 0, whatever the byte holds.
        EXPECT_EQ (p.ksPitch, c.ksPitch);
        // Stored channel 3 stays 3 up to version 1023 and becomes 4 in version 1024, which counts
        // from 0.
        EXPECT_EQ (p.channelNum, c.channel);
        // The old record has no velocity; 1 is expected in each row.
        EXPECT_EQ (p.ksVelocity, 1);
        EXPECT_EQ (x->m_startTempo, c.startTempo);
        EXPECT_EQ (x->m_endTempo, c.endTempo);
        // the text moves behind today's fixed fields; the rest is reset
        EXPECT_EQ (x->GetText(), "rit.");
        // 84 bytes of fixed fields and the 5 bytes of "rit." with its terminator make 89, rounded
        // up to an even 90.
        EXPECT_EQ (x->GetLength(), 90);
        EXPECT_EQ (x->GetLength(), x->CalcLength());
        EXPECT_EQ (x->m_hOffset, 100);
        EXPECT_EQ (x->m_vOffset, -300);
        EXPECT_EQ (x->m_endBar, 1);
        EXPECT_EQ (x->m_endSlot, 512);
        EXPECT_EQ (x->m_font.index, 3);
        EXPECT_EQ (x->m_font.size, 12);
        EXPECT_FALSE (x->Has (CExpression::kShowEnclosure));
        EXPECT_TRUE (x->Has (CExpression::kPrintText));
        EXPECT_EQ (x->m_enclosure.enclThickness, 16);
        EXPECT_EQ (x->m_unisonType, 0);
        EXPECT_EQ (x->m_repelHOffset, 0);
        EXPECT_EQ (x->m_flags3, c.version <= 1023 ? 0 : 0x5a);
    }
}

TEST (TextItemsOld, OldExpressionLineSwitchBecomesASolidLine)
{
    for (const bool line : { false, true })
    {
        SCOPED_TRACE (line);
        TOldTextFile file (1000, true);
        TOldExpression e;
        // In old files this bit switched the line on. Today it means that the expression belongs
        // to a measure, so it must be turned into a line type and then cleared.
        e.flags = (1 << 4) | (line ? CExpression::kBarLevel : 0);
        CTrkBar tb;
        EXPECT_EQ (ReadInto (tb, OldExpressionChunk (e)), 0);
        CExpression* x = FirstExpression (tb);
        ASSERT_NE (x, nullptr);
        EXPECT_EQ (x->GetLineType(), line ? 1 : 0);
        // a track bar's expression is not one of a measure's own list
        EXPECT_FALSE (x->Has (CExpression::kBarLevel));
        EXPECT_TRUE (x->IsOnTrackStaff());
        EXPECT_FALSE (x->Has (CExpression::kHasText));
        EXPECT_EQ (x->GetLength(), CExpression::kFixedLength);
    }
}

TEST (TextItemsOld, BrokenExpressionRecordsAreCutOrReported)
{
    TOldTextFile file (1280);
    auto read = [] (const TOldExpression& e, CTrkBar& tb) { return ReadInto (tb, OldExpressionChunk (e)); };
    // Shared by the three blocks below: the flags stay, the text is replaced each time, and the
    // short body is set in the last block so that it does not reach the others.
    TOldExpression e;
    e.flags = CExpression::kHasText;
    {
        // a text without its terminator ends with the record
        e.text = Text ("dolce", false);
        CTrkBar tb;
        EXPECT_EQ (read (e, tb), 0);
        CExpression* x = FirstExpression (tb);
        ASSERT_NE (x, nullptr);
        EXPECT_EQ (x->GetText(), "dolce");
        // The five letters gain the missing terminator, which makes six bytes behind the 84 fixed
        // ones.
        EXPECT_EQ (x->GetLength(), 84 + 6);
    }
    {
        // longer than a text may be: cut at 255 bytes
        const std::string longText (300, 'x');
        e.text = Text (longText.c_str(), false);
        CTrkBar tb;
        EXPECT_EQ (read (e, tb), 0);
        CExpression* x = FirstExpression (tb);
        ASSERT_NE (x, nullptr);
        EXPECT_EQ (x->GetText(), juce::String (std::string (255, 'x')));
        // 255 characters and a terminator fill 256 bytes, already an even number.
        EXPECT_EQ (x->GetLength(), 84 + 256);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
    {
        // shorter than its stored fields: the record is dropped and the damage reported
        e.text = Text ("p");
        // The fields before the text need 26 bytes, so a body of 20 ends right after the playback
        // bytes and before the font.
        e.bodyBytes = 20;
        CTrkBar tb;
        EXPECT_EQ (read (e, tb), 1);
        EXPECT_EQ (FirstExpression (tb), nullptr);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
}

TEST (TextItemsOld, ExpressionRecordsCutAtEveryLength)
{
    for (const int version : { 1000, 1280 })
    {
        // Comes before ExpressionRecord because the header size depends on it: the full record is
        // 42 bytes for version 1000 and 44 for 1280.
        TOldTextFile file (version, version < 1024);
        TOldExpression e;
        e.flags = CExpression::kHasText | (2 << 4);
        e.text = Text ("pizz.");
        TBytes full;
        ExpressionRecord (full, e);
        for (size_t cut = 0; cut < full.m.getSize(); ++cut)
        {
            auto data = Bdat ([&] (TBytes& b) { b.m.append (full.m.getData(), cut); }, 1);
            CTrkBar tb;
            ReadInto (tb, data);
            EXPECT_TRUE (tb.GetItems()->IsWellFormed()) << version << " " << cut;
            // Stricter than the matching test for texts: an expression missing even its last byte
            // must not appear in the bar.
            EXPECT_EQ (FirstExpression (tb), nullptr) << version << " " << cut;
        }
    }
}

TEST (TextItemsOld, LyricsTakeTheirSyllableVerseAndFont)
{
    // Stored syllables are given with their byte count, because they contain zeros. The expected
    // record length is 44 plus the text data: 4 bytes give 48. In the 8-bit row the accented
    // letter grows from one byte to two, so four characters and a terminator fill the 6 data
    // bytes. Verse 9 is brought down to the last verse.
    struct Case
    {
        const char* name;
        int flags, verse;
        std::string stored; // the syllable bytes as stored, padded to even
        juce::String text;
        int dataLength, length, wantVerse;
    } cases[] = {
        { "plain", 0, 1, std::string ("la\0\0", 4), "la", 4, 48, 1 },
        { "8-bit text", CLyric::kFromOldLine, 0, std::string ("caf\xe9\0\0", 6), juce::String::fromUTF8 ("caf\xc3\xa9"), 6, 50, 0 },
        { "verse out of range", 0, 9, std::string ("o\0", 2), "o", 2, 46, CLyric::kNumVerses - 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        TOldTextFile file (1280);
        TBytes body;
        // The dash flag is added to each row, which shows that the bit conversion keeps it
        // whatever the other flags are.
        body.B (StoredFlags (FlipBits1111112, c.flags | CLyric::kIsDash));
        body.B (0);   // numNotes
        body.S (24);  // hOffset: 100 page units
        body.S (-24); // vOffset: -100
        body.S (0);   // dashOffset
        body.S (0);   // endBar
        body.S ((int) c.stored.size());
        body.S (c.verse);
        body.S (3);   // font index
        body.S (12);  // size
        body.B (2);   // italic
        body.B (0);
        body.m.append (c.stored.data(), c.stored.size());
        CTrkBar tb;
        // Null covers both a reported problem and a missing record, so the next line stops the
        // test before the fields are read.
        auto* l = static_cast<CLyric*> (ReadOneRecord (tb, LYRIC_OBJ, body));
        ASSERT_NE (l, nullptr);
        EXPECT_EQ (l->GetText(), c.text);
        EXPECT_EQ (l->m_dataLength, c.dataLength);
        EXPECT_EQ (l->GetLength(), c.length);
        EXPECT_EQ (l->m_verse, c.wantVerse);
        EXPECT_TRUE (l->Has (CLyric::kIsDash));
        EXPECT_EQ (l->m_hOffset, 100);
        EXPECT_EQ (l->m_vOffset, -100);
        EXPECT_EQ (l->m_font.index, 3);
        EXPECT_EQ (l->m_font.size, 12);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
}

TEST (TextItemsOld, SymbolsTakeTheirGlyphAndPlayback)
{
    // the stored character that stands for a glyph
    auto storedChar = [] (int glyph) {
        // Searches the legacy table backwards from glyph to character, starting at 32, and takes
        // the first match. The rows can then name the glyph they mean.
        for (int ch = 32; ch < 256; ++ch)
            if (LegacyCharToGlyph (ch) == glyph)
                return ch;
        ADD_FAILURE() << "no character gives " << glyph;
        return 0;
    };
    // Columns after the name: music font or not, stored character and its data byte, then the
    // expected results. The pedal glyphs set controller 65 to 127 for down and 0 for up. A pause
    // with data 0 expects 10 in m_byte25 and no pause value, while 5 goes into both. For a text
    // character the 7 is ignored and the character is kept as it is.
    struct Case
    {
        const char* name;
        bool music;
        int ch, d;
        int data, ctrlNum, ctrlValue, playFlags, byte25, pause;
    } cases[] = {
        { "pedal down", true, storedChar (0xE650), 0, 0xE650, 65, 127, 0, 0, 0 },
        { "pedal up", true, storedChar (0xE655), 0, 0xE655, 65, 0, 0, 0, 0 },
        { "pause without a length", true, storedChar (0xE4C0), 0, 0xE4C0, 0, 0, 0x20, 10, 0 },
        { "pause of 5", true, storedChar (0xE4C1), 5, 0xE4C1, 0, 0, 0x20, 5, 5 },
        { "text character", false, 'A', 7, 'A', 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        TOldTextFile file (1000, true);
        TBytes body;
        body.S (24); // hOffset: 100
        body.S (0);
        // The flipped flag is stored in each row and must be gone after reading.
        body.B (StoredFlags (FlipBits11114, (c.music ? CSymbol::kIsMusicChar : 0) | CSymbol::kIsFlipped));
        body.B (0);
        body.B (c.ch);
        body.B (c.d);
        body.S (3);
        body.S (24);
        body.B (0);
        body.B (0);
        CTrkBar tb;
        auto* sym = static_cast<CSymbol*> (ReadOneRecord (tb, SYMBOL_OBJ, body));
        ASSERT_NE (sym, nullptr);
        EXPECT_EQ (sym->GetLength(), CSymbol::kLength);
        EXPECT_EQ (sym->m_data, c.data);
        EXPECT_FALSE (sym->Has (CSymbol::kIsFlipped));
        EXPECT_EQ (sym->m_playback.ctrlNum0, c.ctrlNum);
        EXPECT_EQ (sym->m_playback.ctrlValue0, c.ctrlValue);
        EXPECT_EQ (sym->m_playback.flags, c.playFlags);
        EXPECT_EQ (sym->m_byte25, c.byte25);
        EXPECT_EQ (sym->m_playback.pauseValue, c.pause);
        EXPECT_EQ (sym->m_hOffset, 100);
        EXPECT_EQ (sym->m_font.size, 24);
    }
}

TEST (TextItemsOld, MeasureNumberOfAMeasureItemChunk)
{
    TOldTextFile file (1280);
    TBytes rec;
    // The bytes written below add up to this 40: 20 up to the interval, 2 for the prefix, 6 for
    // the font and 12 for the enclosure.
    rec.Header (BARNUMBER_OBJ, 40);
    rec.B (1); // showEnclosure
    rec.B (0); // useChar
    rec.B (0); // doubleUp
    rec.B (2); // justification
    rec.B (1); // position
    rec.B (0); // track
    rec.Zeros (2);
    rec.B (2);   // type
    rec.B ('a'); // startChar
    rec.S (24);  // hOffset: 100
    rec.S (48);  // vOffset: 200
    rec.S (3);   // numberOffset
    rec.S (0);
    rec.S (0); // interval 0: every measure
    rec.B ('m');
    rec.B ('.');
    rec.S (3);
    rec.S (12);
    rec.B (1);
    rec.B (0);
    rec.B (1); // enclosure type
    rec.B (0);
    // The same number is stored four times, so the checks below tell the fields apart by result:
    // the margin is scaled to 100, while both enclosure offsets must come out as 0.
    for (int i = 0; i < 4; ++i)
        rec.S (24);
    rec.S (144); // thickness 144 -> 16
    auto score = ReadMeasureItems (rec);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (score->Bars()[0].GetNextItem (it, BARNUMBER_OBJ));
    auto* n = static_cast<CBarNumber*> (it);
    EXPECT_EQ (n->GetLength(), CBarNumber::kLength);
    EXPECT_TRUE (n->Has (CBarNumber::kShowEnclosure));
    EXPECT_FALSE (n->Has (CBarNumber::kUseChar));
    EXPECT_EQ (n->GetJustification(), 2);
    EXPECT_EQ (n->GetPosition(), 1);
    EXPECT_EQ (n->m_type, 2);
    EXPECT_EQ (n->m_startChar, 'a');
    EXPECT_EQ (n->m_hOffset, 100);
    EXPECT_EQ (n->m_vOffset, 200);
    EXPECT_EQ (n->m_numberOffset, 3);
    // A stored interval of 0 meant every measure and is read as 1, which says the same.
    EXPECT_EQ (n->m_interval, 1);
    EXPECT_EQ (n->m_prefix0, 'm');
    EXPECT_EQ (n->m_font.size, 12);
    EXPECT_EQ (n->m_enclosure.enclType, 1);
    EXPECT_EQ (n->m_enclosure.hMargin, 100);
    EXPECT_EQ (n->m_enclosure.hOffset, 0);
    EXPECT_EQ (n->m_enclosure.vOffset, 0);
    EXPECT_EQ (n->m_enclosure.enclThickness, 16);
}
