// Repeats, navigation marks and endings: links, drawing across a system break, drags, the
// document and older records.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <vector>
#include "MarkItemsFixture.h"
#include "OldChunkBuilder.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "items/CEnding.h"
#include "items/CJumper.h"
#include "items/CTextJumper.h"
#include "libraries/TFontStorage.h"
#include "score/ConstructItem.h"
#include "score/TDragInfo.h"
#include "../score/ScoreFixture.h"
#include "support/DrawingFixture.h"
#include "score/TLayoutContext.h"

namespace
{

// Builds a jumper with the defaults that InitJumper sets for its kind. A test that measures text
// passes its own artist, so the defaults come from the same one it later draws with.
template <typename T>
T Made (int kind, CArtist* artist = &gScreenArtist)
{
    T j;
    j.IBarItem (0, 0, 0);
    j.InitJumper (kind, LayoutContextOf (DefaultEngraver(), artist, {}));
    return j;
}

// The status attribute of the XML picks the class, and the record is built inside the caller's
// vector. The pointer is good only until that vector is refilled or destroyed.
CScoreItem* ReadRecord (std::vector<uint8_t>& bytes, const juce::String& xml)
{
    auto e = juce::parseXML (xml);
    // Zeroing the whole buffer lets a test check afterwards that nothing was written past the
    // record.
    bytes.assign (256, 0);
    new (bytes.data()) CBarItem();
    CScoreItem* rec = ConstructItem (e->getIntAttribute ("status"), bytes.data());
    rec->ReadXML (*e);
    return rec;
}

class JumperTest : public MarkItemsFixture
{
protected:
    template <typename T>
    T* AddTo (int bar, const T& item)
    {
        return static_cast<T*> (score->GetBar (bar)->AddItem (&item));
    }
    // Gives the target of the first jumper of this kind in the bar. If there is none, it records a
    // failure and returns -99, which no expectation here uses, so the caller's comparison fails
    // too.
    int Target (int bar, int kind)
    {
        // Status 0 does not filter by class, so notes and other items turn up as well and have to
        // be skipped before the cast.
        for (CScoreItem* it = nullptr; score->GetBar (bar)->GetNextItem (it, 0);)
            if (it->IsJumper() && it->GetSubType() == kind)
                return static_cast<CJumper*> (it)->m_targetBar;
        ADD_FAILURE() << "no jumper of kind " << kind << " in bar " << bar;
        return -99;
    }
};
} // namespace

TEST_F (JumperTest, LinkJumpersOnTheRecords)
{
    BuildBars (6, 6);
    AddTo (1, Made<CTextJumper> (CJumper::kDSCoda));   // no segno before it
    AddTo (2, Made<CTextJumper> (CJumper::kToCoda));   // no coda after it
    AddTo (2, Made<CJumper> (CJumper::kRepeat));        // no start repeat
    AddTo (3, Made<CTextJumper> (CJumper::kSegno));
    AddTo (4, Made<CTextJumper> (CJumper::kDSFine));
    AddTo (4, Made<CTextJumper> (CJumper::kDCCoda));
    CEnding last = Made<CEnding> (CJumper::kFirstEnding);
    // For an ending the target is a number of bars, not a bar index. Nine bars from bar 5 run far
    // past the end of a score of six.
    last.m_targetBar = 9;
    AddTo (5, last);
    score->LinkJumpers();
    // A jump with nothing to find gets -1. The segno in bar 3 doesn't count here, because it comes
    // after this jump.
    EXPECT_EQ (Target (1, CJumper::kDSCoda), -1);
    EXPECT_EQ (Target (2, CJumper::kToCoda), -1);
    // A repeat without a start repeat goes back to the first bar, as a D.C. does below.
    EXPECT_EQ (Target (2, CJumper::kRepeat), 0);
    EXPECT_EQ (Target (4, CJumper::kDSFine), 3);
    EXPECT_EQ (Target (4, CJumper::kDCCoda), 0);
    // The last bar has index 5, so only 6 - 5 = 1 bar is left for the ending to cover.
    EXPECT_EQ (Target (5, CJumper::kFirstEnding), 1) << "an ending never passes the last bar";

    // a coda after the To Coda links it; a repeat finds its start repeat
    AddTo (3, Made<CTextJumper> (CJumper::kCoda));
    // Left type 2 makes this bar line a start repeat, so the repeat in bar 3 should now stop at
    // bar 1 and not at bar 0.
    score->GetBar (1)->SetLeftType (2);
    AddTo (3, Made<CJumper> (CJumper::kRepeat));
    // Links are not updated when an item is added, so they have to be worked out again.
    score->LinkJumpers();
    EXPECT_EQ (Target (2, CJumper::kToCoda), 3);
    EXPECT_EQ (Target (3, CJumper::kRepeat), 1);
}

TEST_F (JumperTest, EndingAcrossASystemBreak)
{
    BuildBars (4, 2);
    CEnding e = Made<CEnding> (CJumper::kFirstEnding);
    // Three bars from bar 1 reach bar 3. With two bars to a system, the bracket covers the end of
    // the first system and all of the second.
    e.m_targetBar = 3;
    // Index 1 belongs to the second system the ending crosses. Its line stands at the general
    // offset plus this one, 400 + 200 = 600.
    e.m_lineVOffsets[1] = 200;
    CEnding* placed = AddTo (1, e);
    CRecordingArtist artist (1600, 1600);
    MeasureWith (1, artist);
    artist.Clear();
    placed->Draw (ViewIn (1, artist));
    const auto lines = artist.Calls ("DrawHLine");
    ASSERT_EQ (lines.size(), 2u) << "one bracket line on each system";
    const int firstTop = score->GetBar (1)->GetLine()->GetTopY();
    const int secondTop = score->GetBar (2)->GetLine()->GetTopY();
    // Makes sure the bars really lie on two systems; on one system the checks on the second line
    // would mean little.
    ASSERT_GT (secondTop, firstTop);
    CStaff* second = score->GetBar (2)->GetLine()->GetStaff (0);
    // DrawHLine (align, x1, y, x2, t)
    EXPECT_EQ (lines[0].args[2], firstTop - StaffOf (1)->UnitsToScreen (score.get(), 400, 0));
    EXPECT_EQ (lines[1].args[2], secondTop - second->UnitsToScreen (score.get(), 600, 0)) << "lineVOffsets[1] + 400";
    // the first part's start hook and number, the last part's end hook: the bracket runs on
    // from one system to the next without closing or starting again
    const auto hooks = artist.Calls ("DrawVLine");
    // An upright hook has a single x, which must match the start of the first line and the end of
    // the last.
    ASSERT_EQ (hooks.size(), 2u);
    EXPECT_EQ (hooks[0].args[1], lines[0].args[1]);
    EXPECT_EQ (hooks[1].args[1], lines[1].args[3]);
    ASSERT_EQ (artist.Texts().size(), 1u);
    // each part within its system's staves
    EXPECT_LE (lines[0].args[3], score->GetBar (1)->GetLine()->GetRight());
    EXPECT_GE (lines[1].args[1], score->GetBar (2)->GetLine()->GetStavesLeft());

    // the second part answers kind 6 and is dragged on its own
    const TPoint onSecond { (int) (lines[1].args[1] + lines[1].args[3]) / 2, (int) lines[1].args[2] };
    TDragInfo drag;
    // The hit fills the drag's kind, which DragBy then reads, so this call has to come before the
    // drag.
    ASSERT_TRUE (placed->PtInItem (FixturePlace (*Bar (1), &artist), onSecond, drag.hit));
    EXPECT_EQ (drag.hit.kind, 6);
    drag.dy = -50;
    placed->BeginDrag();
    placed->DragBy (drag);
    placed->EndDrag (drag.hit.kind);
    // Moving up by 50 raises the second system's own offset from 200 to 250. The general offset
    // stays at 400, so the part on the first system does not move.
    EXPECT_EQ (placed->m_lineVOffsets[1], 250);
    EXPECT_EQ (placed->m_vOffset, 400);
}

TEST_F (JumperTest, EndingMeasuredDuringAnotherItemsWalkKeepsItsOwnSystem)
{
    // bar 3's ending lies on one system; a walk over bar 1's ending on that system must not
    // measure it as the continuation of a crossing item
    BuildBars (4, 2);
    // A target of 2 covers bars 1 and 2, one on each system, so a walk over this ending makes two
    // stops.
    CEnding crossing = Made<CEnding> (CJumper::kFirstEnding);
    crossing.m_targetBar = 2;
    CEnding* walked = AddTo (1, crossing);
    CEnding own = Made<CEnding> (CJumper::kFirstEnding);
    // An ending on one system ignores this entry. The value is large, so using it by mistake would
    // shift the line far from where it belongs.
    own.m_lineVOffsets[1] = 1000;
    CEnding* within = AddTo (3, own);
    CRecordingArtist artist (1600, 1600);
    MeasureWith (1, artist);
    TPoint start, end;
    within->GetEndPoints (FixturePlace (*Bar (3), &artist), start, end);
    // The reference taken with no walk running: only the general offset of 400 counts, and the
    // 1000 does not.
    ASSERT_EQ (start.y, score->GetBar (3)->GetLine()->GetTopY() - StaffOf (3)->UnitsToScreen (score.get(), 400, 0));

    // runs `probe` while the walk over bar 1's ending stands on its second system
    struct TProbe
    {
        std::function<void()> run;
        int calls = 0;
    };
    // The callback takes its state through a void pointer and so can't capture anything; TProbe
    // carries the function and the counter across. Returning false lets the walk go on to the next
    // system. The number of stops is returned so that the caller can check that the probe ran at
    // all.
    auto onSecondSystem = [&] (std::function<void()> run) {
        TProbe probe { std::move (run) };
        walked->ForEachSystem (FixturePlace (*Bar (1), &artist), [] (CBarItem*, const TItemPlace&, void* context) {
            auto& p = *static_cast<TProbe*> (context);
            if (++p.calls == 2)
                p.run();
            return false;
        }, &probe);
        return probe.calls;
    };
    TPoint walkedStart {}, walkedEnd {};
    ASSERT_EQ (onSecondSystem ([&] { within->GetEndPoints (FixturePlace (*Bar (3), &artist), walkedStart, walkedEnd); }), 2)
        << "the crossing ending is walked on both systems";
    EXPECT_EQ (walkedStart.y, start.y);
    EXPECT_EQ (walkedEnd.x, end.x);

    // and its bracket answers there as a first system's line
    THitInfo hit;
    bool found = false;
    ASSERT_EQ (onSecondSystem ([&] { found = within->HitTest (FixturePlace (*Bar (3), &artist), { (start.x + end.x) / 2, start.y }, hit); }), 2);
    ASSERT_TRUE (found);
    // Kind 5 is the line on the ending's first system and 6 a later one, so a 6 here would mean
    // the walk had leaked into this item.
    EXPECT_EQ (hit.kind, 5);
}

TEST_F (JumperTest, LeftHookStaysAtLeast200)
{
    BuildBars (2);
    CEnding* e = AddTo (0, Made<CEnding> (CJumper::kFirstEnding));
    TDragInfo drag;
    // Kind 0 is the left hook. The upward drag of 400 would shorten it below the limit, so the
    // height stops at 200.
    drag.hit.kind = 0;
    drag.dy = -400;
    e->BeginDrag();
    e->DragBy (drag);
    e->EndDrag (drag.hit.kind);
    EXPECT_EQ (e->m_startHeight, 200);
    EXPECT_EQ (e->m_endHeight, 200) << "a right hook follows";
}

TEST_F (JumperTest, ScrollViewNeighboursShareTheGreaterHeight)
{
    BuildBars (3, 3);
    CEnding first = Made<CEnding> (CJumper::kFirstEnding);
    first.m_vOffset = 300;
    CEnding* a = AddTo (0, first);
    // Set up as a first ending and then switched by hand, so it keeps that kind's defaults while
    // it follows the ending in bar 0 as its neighbour.
    CEnding final = Made<CEnding> (CJumper::kFirstEnding);
    final.m_kind = CJumper::kFinalEnding;
    final.m_vOffset = 700;
    CEnding* b = AddTo (1, final);
    CRecordingArtist artist (1600, 1600);
    MeasureWith (0, artist);
    TPoint s0, e0, s1, e1;
    // On the page each ending keeps its own height, 300 and 700, so the two lines must differ
    // first.
    score->m_bScrollMode = false;
    a->GetEndPoints (FixturePlace (*Bar (0), &artist), s0, e0);
    b->GetEndPoints (FixturePlace (*Bar (1), &artist), s1, e1);
    EXPECT_NE (s0.y, s1.y);
    score->m_bScrollMode = true;
    a->GetEndPoints (FixturePlace (*Bar (0), &artist), s0, e0);
    b->GetEndPoints (FixturePlace (*Bar (1), &artist), s1, e1);
    // All three bars share one system, so one top line serves for both endings. The greater offset
    // of 700 wins.
    const int expected = score->GetBar (1)->GetLine()->GetTopY() - StaffOf (0)->UnitsToScreen (score.get(), 700, 0);
    score->m_bScrollMode = false;
    EXPECT_EQ (s0.y, s1.y);
    EXPECT_EQ (s1.y, expected);
}

TEST_F (JumperTest, ALoneSegnoDrawsOnlyItsGlyphAndDragsItsText)
{
    BuildBars (1);
    CTextJumper* segno = AddTo (0, Made<CTextJumper> (CJumper::kSegno));
    ASSERT_EQ (segno->GetText(), "#1");
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    artist.Clear();
    segno->Draw (ViewIn (0, artist));
    EXPECT_EQ (artist.Texts().size(), 1u);
    ASSERT_EQ (artist.Calls ("TextLeft").size(), 1u);
    // The text "#1" is a marker for the glyph and is not printed itself; the only output is this
    // one character.
    EXPECT_EQ (artist.Calls ("TextLeft")[0].text, CharString (0xE047));
    const auto at = artist.Calls ("TextLeft")[0].args;
    THitInfo hit {};
    // The recorded position is the glyph's left end on its baseline, so two pixels right and two
    // up lands inside it.
    ASSERT_TRUE (segno->PtInItem (FixturePlace (*Bar (0), &artist), { (int) at[0] + 2, (int) at[1] - 2 }, hit));
    EXPECT_EQ (hit.kind, 5);
    segno->DragBy (hit.kind, 30, 20);
    EXPECT_EQ (segno->m_textHOffset, 30);
    // Vertical offsets count upwards and the drag counts downwards, so moving down by 20 turns 150
    // into 130. The horizontal 30 is simply added.
    EXPECT_EQ (segno->m_textVOffset, 150 - 20);
    EXPECT_EQ (segno->m_segnoHOffset, 0);

    // a right-aligned mark ends at the measure's right edge, its glyph drawn in the text
    CTextJumper* toCoda = AddTo (0, Made<CTextJumper> (CJumper::kToCoda, &artist));
    artist.Clear();
    toCoda->Draw (ViewIn (0, artist));
    const auto texts = artist.Calls ("TextLeft");
    // The words and the coda sign are drawn by separate calls, so one mark gives two texts.
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].text, "To Coda ");
    EXPECT_EQ (texts[1].text, CharString (0xE048));
    const TRect r = toCoda->GetRect (FixturePlace (*Bar (0), &artist));
    // The right edge may be off by up to the width of the sign plus two pixels.
    EXPECT_NEAR (r.x + r.w, score->GetBar (0)->GetRight(), 2 + artist.GetGlyphWidth (0xE048));
}

TEST (JumperRecord, DocumentRoundTripsAndRefusals)
{
    CTextJumper t = Made<CTextJumper> (CJumper::kDSCoda);
    t.m_segnoVOffset = 12;
    t.m_targetBar = 4;
    auto e = std::make_unique<juce::XmlElement> (t.GetXMLName());
    t.WriteXML (*e);
    EXPECT_EQ (e->getTagName(), "TextJumper");
    std::vector<uint8_t> bytes;
    auto* back = static_cast<CTextJumper*> (ReadRecord (bytes, e->toString()));
    EXPECT_EQ (back->GetText(), "D.S. al Coda");
    EXPECT_EQ (back->m_kind, CJumper::kDSCoda);
    EXPECT_EQ (back->m_segnoVOffset, 12);
    EXPECT_EQ (back->m_targetBar, 4);

    // Each type is valid for another class but not for the one named: 8 is the plain jumper, 9 and
    // up are endings, and lower types carry text.
    struct Case
    {
        const char* xml;
    } refused[] = {
        { "<Jumper status=\"48\" type=\"11\"/>" },
        { "<Jumper status=\"48\" type=\"9\"/>" },
        { "<TextJumper status=\"49\" type=\"8\"/>" },
        { "<Ending status=\"50\" type=\"3\"/>" },
    };
    for (const Case& c : refused)
    {
        std::vector<uint8_t> b;
        try
        {
            ReadRecord (b, c.xml);
            // Reached only if the reader accepts the record, which is the failure being tested
            // for.
            ADD_FAILURE() << c.xml;
        }
        catch (TError err)
        {
            EXPECT_EQ (err, kErrCorrupted) << c.xml;
        }
    }
    std::vector<uint8_t> b;
    auto* ending = static_cast<CEnding*> (ReadRecord (
        b, "<Ending status=\"50\" type=\"9\" targetBar=\"0\" text=\"1.\" lineVOffsets=\"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\"/>"));
    EXPECT_EQ (ending->m_targetBar, 1) << "a span of 0 reads as 1";
    // Seventeen offsets are given and the record keeps sixteen. The check on the byte just past
    // the record shows that the extra one was dropped and not written there.
    EXPECT_EQ (ending->m_lineVOffsets[15], 16);
    EXPECT_EQ (b[CEnding::kLength], 0) << "nothing past the record";
}

namespace
{
// Makes the readers treat data as coming from an older file version for as long as this object
// lives. It has to exist before anything is read, and its end sets the version back to 0 even if
// the test returns early.
struct TOldVersion
{
    TOldVersion (int v)
    {
        gFileVersion = v;
        gOldFile = 0;
        gMacFile = 0;
    }
    ~TOldVersion() { gFileVersion = 0; }
};

// An older jump record of `kind` with its class's body.
juce::MemoryBlock OldJumper (int kind, int vOffset, int textVOffset, int segnoV)
{
    // The body is built first, because the length at the head of the record depends on its size.
    TBig b;
    TBig body;
    body.B (kind);
    body.B (0);
    body.B (0);
    body.B (1);
    body.S (0);
    // The target bar, which the conversion test expects to read back as 2.
    body.S (2);
    body.S (0);
    if (kind >= 9)
    {
        // Offsets go out in the older, coarser units, 120 for every 500 of today. 400 becomes 96
        // and 150 becomes 36, and whatever the division drops is lost.
        for (int v : { 0, 250, -36, 250, vOffset, 50, textVOffset })
            body.S (v * 120 / 500);
        body.S (0); // font
        body.S (12);
        body.S (0);
        // The ending's text fills a fixed field of 32 bytes; the array's unused part is zero.
        const char text[32] = "1.";
        body.m.append (text, 32);
    }
    else if (kind != 8)
    {
        for (int v : { 0, 150, 0, segnoV, 0, 0 })
            body.S (v * 120 / 500);
        for (int f = 0; f < 2; ++f)
        {
            body.S (0);
            body.S (20);
            body.S (0);
        }
        // This text is counted: the length 2, the two characters and then a zero byte. Kind 8
        // takes neither branch and ends after the common fields.
        body.B (2);
        body.B ('#');
        body.B ('1');
        body.B (0);
    }
    b.S (20 + (int) body.m.getSize() - 4);
    b.B (OLDJUMPER_OBJ);
    b.B (0);
    for (int i = 0; i < 8; ++i)
        b.B (0);
    b.m.append (body.m.getData(), body.m.getSize());
    return b.m;
}

// Wraps the record in a measure chunk behind the item count and the meter bytes. Only the record
// is cut: the chunk's size matches what is really there, while the record's own length still
// claims the full amount.
juce::MemoryBlock Cond (const juce::MemoryBlock& record, int count, size_t cut)
{
    TBig body;
    body.S (count);
    body.B (4);
    body.B (4);
    for (int i = 0; i < 34; ++i)
        body.B (0); // the rest of the meter record
    body.m.append (record.getData(), std::min (cut, record.getSize()));
    TBig chunk;
    chunk.m.append ("COND", 4);
    chunk.L ((int) body.m.getSize());
    chunk.m.append (body.m.getData(), body.m.getSize());
    return chunk.m;
}
} // namespace

TEST (JumperOld, EveryClassConvertsFromAMeasureChunk)
{
    TOldVersion version (1279);
    struct Case
    {
        // One kind for each of the three classes and body layouts.
        int kind, status;
    } cases[] = { { 0, TEXTJUMPER_OBJ }, { 8, JUMPER_OBJ }, { 9, ENDING_OBJ } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto score = MakeScore (1, 1);
        const auto rec = OldJumper (c.kind, 400, 150, 0);
        const auto chunk = Cond (rec, 1, rec.getSize());
        // With false the stream reads the block in place, so the chunk has to outlive it.
        juce::MemoryInputStream in (chunk, false);
        CChunkFile f (in);
        score->Bars()[0].ReadOldItems (f);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (score->Bars()[0].GetNextItem (it, c.status));
        EXPECT_EQ (it->GetLength(), CScoreItem::SizeForStatus (c.status, 0));
        auto* j = static_cast<CJumper*> (it);
        EXPECT_EQ (j->m_kind, c.kind);
        EXPECT_EQ (j->m_targetBar, 2);
        if (c.status == ENDING_OBJ)
        {
            auto* e = static_cast<CEnding*> (it);
            // The new offset is 150 - 400 = -250. One older unit is about 4.2 of today's, so the
            // tolerance of 6 leaves room for what rounding lost on the way.
            EXPECT_NEAR (e->m_textVOffset, 150 - 400, 6) << "measured from the bracket's line";
            EXPECT_EQ (e->GetText(), "1.");
        }
        if (c.status == TEXTJUMPER_OBJ)
        {
            auto* t = static_cast<CTextJumper*> (it);
            EXPECT_EQ (t->GetText(), "#1");
            EXPECT_EQ (t->m_segnoVOffset, 77) << "older glyphs sit lower";
            // The font table is empty, so the result shows what happens to the size when there is
            // no font to map to. The record was written with size 20.
            const CStdArray<TFontStorage> table;
            t->ApplyFontMap (table);
            EXPECT_EQ (t->m_font.size, 14);
        }
    }
}

TEST (JumperOld, RecordsCutAtEveryLengthStayInside)
{
    TOldVersion version (1300);
    // One kind for each body layout: text, plain and ending.
    for (int kind : { 0, 8, 10 })
    {
        const auto rec = OldJumper (kind, 400, 150, 0);
        // Runs from no record bytes at all to one byte short of the full record, with a new score
        // each time so no items are left over.
        for (size_t cut = 0; cut < rec.getSize(); ++cut)
        {
            auto score = MakeScore (1, 1);
            const auto chunk = Cond (rec, 1, cut);
            juce::MemoryInputStream in (chunk, false);
            CChunkFile f (in);
            // Both outcomes are allowed: the reader may stop with the corrupted error, or return
            // with what it could use.
            try
            {
                score->Bars()[0].ReadOldItems (f);
            }
            catch (TError err)
            {
                EXPECT_EQ (err, kErrCorrupted);
            }
            // Whatever was added before the data ran out must not claim more than the length of an
            // ending, or a walk over the items would run past them.
            for (CScoreItem* it = nullptr; score->Bars()[0].GetNextItem (it, 0);)
                EXPECT_LE (it->GetLength(), CEnding::kLength) << kind << " cut " << cut;
        }
    }
    // a kind past the table is refused
    auto score = MakeScore (1, 1);
    // The record is complete and uses the ending layout, so the kind of 12 is the only reason to
    // refuse it.
    const auto rec = OldJumper (12, 0, 0, 0);
    const auto chunk = Cond (rec, 1, rec.getSize());
        juce::MemoryInputStream in (chunk, false);
    CChunkFile f (in);
    EXPECT_THROW (score->Bars()[0].ReadOldItems (f), TError);
}
