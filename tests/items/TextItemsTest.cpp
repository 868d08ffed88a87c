/*
 * Checks item records by themselves, from their byte lengths and limits to their text, tempo,
 * numbering and dragging rules, mostly on small scores and without drawing. A typical test builds
 * a record over zeroed bytes, sets its fields, writes it as XML, reads that back through a scratch
 * buffer and compares the bytes. The records are variable in length, so text, fonts and styles
 * have to agree with the stored length at each step. Font indices travel as names, which is why
 * tests that compare fonts first install a known global font table. A record that was read lives
 * in the scratch buffer and is overwritten by the next read.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "app/TError.h"
#include "app/TFontInfo.h"
#include "items/CBarNumber.h"
#include "items/CExpression.h"
#include "items/CHitPoint.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "libraries/TExpressionDef.h"
#include "score/ConstructItem.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "../score/ScoreFixture.h"
#include "support/ItemRecords.h"

namespace
{
// The reader's scratch record: the class built over zeroed bytes, then its ReadXML.
struct TItemScratch
{
    std::vector<uint8_t> bytes = std::vector<uint8_t> ((size_t) kMaxXmlRecordSize);
    // Picks the class from the status attribute, builds it over cleared bytes and lets it read its
    // own attributes. The XML must be well formed. The result points into bytes, so it lasts until
    // the next Read or the end of the scratch object.
    CScoreItem* Read (const juce::String& xml)
    {
        auto e = juce::parseXML (xml);
        EXPECT_NE (e, nullptr);
        // Without clearing, an attribute missing from this XML could leave the value of the record
        // read before.
        std::fill (bytes.begin(), bytes.end(), (uint8_t) 0);
        new (bytes.data()) CBarItem();
        CScoreItem* rec = ConstructItem (e->getIntAttribute ("status"), bytes.data());
        rec->ReadXML (*e);
        return rec;
    }
};

// Font indices round-trip through names: a known table for the test's length.
struct TKnownFonts
{
    // Filled before the constructor body replaces the table, so it holds the old names. The
    // destructor restores them even when a failed ASSERT leaves the test early.
    juce::StringArray saved = gFontNames;
    TKnownFonts() { gFontNames = { "Arial", "FerunelU", "Times New Roman" }; }
    ~TKnownFonts() { gFontNames = saved; }
};

// A record with room for its variable part.
template <typename T>
struct TRoomy
{
    // Must stay declared before item, whose initializer builds the object over these bytes. A copy
    // of the struct would still point into the first one's storage, so use it in place.
    alignas (8) uint8_t bytes[2048] {};
    T* item = new (bytes) T();
};

} // namespace

// ---------------------------------------------------------------- texts

TEST (TextItem, DataLengthIsUtf8PlusTerminatorRoundedUpToEven)
{
    struct Case
    {
        const char* text;
        int dataLength;
    };
    // The bytes count, not the characters: the last text has three characters but 5 bytes, and
    // with the terminator 6. "123456" needs 7, rounded up to 8, and the empty text still takes 2.
    for (const Case c : { Case { "12345", 6 }, Case { "123456", 8 }, Case { "", 2 }, Case { "\xc3\xa9t\xc3\xa9", 6 } })
    {
        SCOPED_TRACE (c.text);
        TRoomy<CText> t;
        t.item->SetText (juce::String::fromUTF8 (c.text));
        t.item->AddFont (TFontInfo { 1, 12, 0, 0 });
        EXPECT_EQ (t.item->m_dataLength, c.dataLength);
        // 80 fixed bytes, the text, and 6 for the single font, so "12345" makes 92. The recount on
        // the next line must agree with the length stored in the record.
        EXPECT_EQ (t.item->GetLength(), 80 + c.dataLength + 6);
        EXPECT_EQ (t.item->CalcLength(), t.item->GetLength());
    }
}

TEST (TextItem, StyledTextLengthAndXmlAttributes)
{
    TKnownFonts fonts;
    TRoomy<CText> t;
    t.item->SetText ("Two runs\nthree lines");
    // Positions are character indices into the text: 4 is the start of "runs", and 9 the first
    // character after the newline. The second style and the second break begin at the same place.
    t.item->AddStyles ({ TTextStyle { 0, { 1, 12, 0, 0 } }, TTextStyle { 4, { 2, 14, 1, 0 } } },
                       { TTextBreak { 0, 500, 300, 240 }, TTextBreak { 4, 400, 300, 240 }, TTextBreak { 9, 600, 320, 250 } });
    const int dl = t.item->m_dataLength;
    // The text has 20 characters, so 21 bytes with the terminator and 22 after rounding. Together
    // with 4 more bytes and 40 for the two styles and three breaks the record comes to 80 + 22 + 4
    // + 40 = 146.
    EXPECT_EQ (t.item->GetLength(), 80 + dl + 4 + 40);
    auto e = Write (*t.item);
    EXPECT_FALSE (e->hasAttribute ("font"));
    const auto* styles = e->getChildByName ("Styles");
    ASSERT_NE (styles, nullptr);
    for (const char* name : { "numStyles", "style0-startPosition", "style0-font", "style1-font", "numBreaks",
                              "break0-position", "break2-width", "break2-height", "break2-ascent" })
        EXPECT_TRUE (styles->hasAttribute (name)) << name;

    TItemScratch scratch;
    auto* back = static_cast<CText*> (scratch.Read (e->toString()));
    EXPECT_EQ (back->GetLength(), t.item->GetLength());
    // Compared from byte 8 on, which covers the text, the styles and the breaks. The fonts match
    // because both indices used are in the known table.
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, t.item->Bytes() + 8, (size_t) t.item->GetLength() - 8), 0);
}

// The counterpart of the styled case: a text with one font writes it as an attribute and gets no
// Styles element, so a reader can tell the two forms apart.
TEST (TextItem, SingleFontWritesFontAndNoStyles)
{
    TRoomy<CText> t;
    t.item->SetText ("Allegro");
    t.item->AddFont (TFontInfo { 0, 12, 2, 0 });
    auto e = Write (*t.item);
    EXPECT_TRUE (e->hasAttribute ("font"));
    EXPECT_EQ (e->getChildByName ("Styles"), nullptr);
    EXPECT_EQ (e->getStringAttribute ("text"), "Allegro");
}

TEST (TextItem, RehearsalLabels)
{
    struct Case
    {
        int type, index;
        const char* label;
    };
    // Types 0 and 2 repeat the letter once more per round of 26: index 52 is 52 / 26 + 1 = 3 times
    // "A", and 27 in lower case is "bb". Types 1 and 3 put a number behind the letter once the
    // alphabet is used up. Types 4 and 5 print the index plus 1.
    for (const Case c : { Case { 0, 0, "A" }, Case { 0, 25, "Z" }, Case { 0, 26, "AA" }, Case { 0, 52, "AAA" },
                          Case { 2, 27, "bb" }, Case { 1, 25, "Z" }, Case { 1, 26, "A1" }, Case { 1, 27, "B2" },
                          Case { 3, 27, "b2" }, Case { 5, 4, "5" }, Case { 4, 0, "1" } })
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (CText::SequenceLabel (c.type, c.index), c.label);
    }
}

TEST (TextItem, RenumberingRestartsAndAppendsMeasureNumber)
{
    auto s = MakeScore (1, 4);
    auto addMark = [&] (int bar, int start, int type, bool append) {
        TRoomy<CText> t;
        t.item->m_type = CText::kRehearsalText;
        t.item->m_inConductor = 1;
        t.item->m_sequenceStart = (int16_t) start;
        t.item->m_sequenceType = (int8_t) type;
        t.item->m_appendBarNumber = append ? 1 : 0;
        t.item->SetText ("m.");
        t.item->AddFont (TFontInfo { 0, 12, 0, 0 });
        s->Bars()[bar].AddItem (t.item);
    };
    // A start above 0 counts from 1, so 3 restarts the sequence at "C"; the 0 after it goes on to
    // "D". The last mark appends the measure number to its text, while the others show their label
    // and leave "m." out.
    addMark (0, 0, 0, false);
    addMark (1, 3, 0, false);
    addMark (2, 0, 0, false);
    addMark (3, 0, 4, true);
    // Labels are given out in a pass over the marks, so it has to follow the last addMark.
    s->RenumberRehearsalMarks (nullptr);
    for (int b = 0; b < 4; ++b)
        s->Bars()[b].m_measureNumber.actualNumber = (int16_t) b; // as the layout counts them
    auto text = [&] (int bar) {
        CScoreItem* it = nullptr;
        EXPECT_TRUE (s->Bars()[bar].GetNextItem (it, TEXT_OBJ));
        return static_cast<CText*> (it)->GetDisplayText (s.get(), bar);
    };
    EXPECT_EQ (text (0), "A");
    EXPECT_EQ (text (1), "C");
    EXPECT_EQ (text (2), "D");
    EXPECT_EQ (text (3), "m.4");
    // after a pickup, which the layout does not count, the fourth measure is printed 3
    s->Bars()[0].m_flags |= CBar::kPickup;
    // The fourth measure now holds 2 where it held 3, and the printed number is one higher. No
    // renumbering of the marks is needed: the number is read when the text is asked for.
    for (int b = 1; b < 4; ++b)
        s->Bars()[b].m_measureNumber.actualNumber = (int16_t) (b - 1);
    EXPECT_EQ (text (3), "m.3");
}

TEST (TextItem, BadInputIsRepairedOrRejected)
{
    TItemScratch scratch;
    // a dataLength that disagrees with the text never places anything
    auto* t = static_cast<CText*> (scratch.Read (
        "<Text status=\"29\" length=\"72\" noStyles=\"1\" dataLength=\"9000\" font=\"Arial,12,0\" text=\"Hello\"/>"));
    // "Hello" gives 5 bytes and a terminator, so both the 9000 and the length of 72 in the file
    // are ignored in favour of the real text: 80 + 6 + 6 = 92.
    EXPECT_EQ (t->m_dataLength, 6);
    EXPECT_EQ (t->GetLength(), 80 + 6 + 6);
    EXPECT_FALSE (t->IsDeleted());

    // 300 style runs: deleted, nothing written past the fixed part and its empty font
    juce::String xml = "<Text status=\"29\" length=\"72\" text=\"x\"><Styles numStyles=\"300\" numBreaks=\"1\"/></Text>";
    t = static_cast<CText*> (scratch.Read (xml));
    EXPECT_TRUE (t->IsDeleted());
    EXPECT_EQ (t->GetLength(), t->CalcLength());

    // a text longer than the reader's scratch space
    const juce::String huge = juce::String::repeatedString ("a", kMaxXmlRecordSize);
    // Even without the fixed part the text fills the whole scratch space, so the reader has to
    // give up with an error before copying it.
    EXPECT_THROW (scratch.Read ("<Text status=\"29\" noStyles=\"1\" text=\"" + huge + "\"/>"), TError);

    // an empty measure text is deleted, an empty rehearsal mark is kept
    EXPECT_TRUE (scratch.Read ("<Text status=\"29\" noStyles=\"1\" type=\"0\" text=\"\"/>")->IsDeleted());
    EXPECT_FALSE (scratch.Read ("<Text status=\"29\" noStyles=\"1\" type=\"2\" text=\"\"/>")->IsDeleted());
}

// Page indices count from 0, so location 2 picks the second, fourth and sixth page and location 3
// the others. The lambda holds p by reference and therefore sees the fields as last set.
TEST (PageText, LocationsChoosePages)
{
    CPageText p;
    auto pages = [&p] {
        juce::String s;
        for (int i = 0; i < 6; ++i)
            if (p.IsOnPage (i))
                s << i;
        return s;
    };
    p.m_location = 2;
    EXPECT_EQ (pages(), "135");
    p.m_location = 3;
    EXPECT_EQ (pages(), "024");
    // Location 4 shows the text from page m_pageNumber onwards, location 0 on that page alone. The
    // 2 set here still applies to the last check.
    p.m_location = 4;
    p.m_pageNumber = 2;
    EXPECT_EQ (pages(), "2345");
    p.m_location = 5;
    EXPECT_EQ (pages(), "");
    p.m_location = 0;
    EXPECT_EQ (pages(), "2");
}

TEST (HitPointItem, XmlKeepsTitleTimeFontAndEnclosure)
{
    TKnownFonts fonts;
    CHitPoint hp;
    hp.IBarItem (0, 720, 384);
    hp.SetText (juce::String::fromUTF8 ("Door \xc3\xa9"));
    // The half millisecond shows that the time is written with its fraction and not as a whole
    // number.
    hp.m_videoPosition = 83250.5;
    hp.m_font = TFontInfo { 2, 12, 1, 0 };
    hp.m_enclosure.enclType = 1;
    hp.m_enclosure.enclThickness = 16;
    auto e = Write (hp);
    EXPECT_EQ (e->getStringAttribute ("Text"), juce::String::fromUTF8 ("Door \xc3\xa9"));
    TItemScratch scratch;
    auto* back = scratch.Read (e->toString());
    ASSERT_EQ (back->GetLength(), CHitPoint::kLength);
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, hp.Bytes() + 8, CHitPoint::kLength - 8), 0);

    // a long title is cut at a whole character within 63 bytes; no time reads 0
    auto* cut = static_cast<CHitPoint*> (scratch.Read ("<HitPoint status=\"51\" length=\"120\" Text=\"" + juce::String::repeatedString ("a", 62)
                                                        + juce::String::fromUTF8 ("\xc3\xa9") + "\"/>"));
    // 62 letters and the two-byte character make 64 bytes. A plain cut at 63 would split that
    // character, so it is dropped entirely and 62 bytes remain.
    EXPECT_EQ (cut->GetText(), juce::String::repeatedString ("a", 62));
    EXPECT_EQ (cut->m_videoPosition, 0.0);
}

// ---------------------------------------------------------------- lyrics

TEST (LyricItem, TextLengthsAndVerseRepair)
{
    TRoomy<CLyric> l;
    l.item->SetText ("la");
    EXPECT_EQ (l.item->m_dataLength, 4);
    // 44 fixed bytes and 4 for the text: two letters and a terminator, rounded up to even.
    EXPECT_EQ (l.item->GetLength(), 48);
    l.item->SetText (juce::String::repeatedString ("x", 31));
    EXPECT_EQ (l.item->m_dataLength, 32);
    // 40 bytes are cut at a whole character: 15 two-byte characters fit in 31 bytes
    l.item->SetText (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 20));
    EXPECT_EQ (l.item->GetText().length(), 15);

    TItemScratch scratch;
    auto* r = static_cast<CLyric*> (scratch.Read ("<Lyric status=\"24\" length=\"40\" verse=\"9\" data=\"sing\" isDash=\"1\"/>"));
    // Verse 9 is brought down to 7, the highest one kept. The length of 40 in the file is not used
    // either: "sing" needs 5 bytes, rounded to 6, behind the fixed 44.
    EXPECT_EQ (r->m_verse, 7);
    EXPECT_EQ (r->GetText(), "sing");
    EXPECT_EQ (r->GetLength(), 44 + 6);
    EXPECT_TRUE (r->Has (CLyric::kIsDash));
}

TEST (LyricItem, LinkedPartDragMovesChildOffset)
{
    CLyric l;
    // The last argument marks a drag made in a linked part: it goes to that part's child offset
    // and leaves the main score's m_hOffset at 0. The first argument selects what is dragged, 0
    // the syllable and 1 its dash.
    l.DragBy (0, true, 30, 0, true);
    EXPECT_EQ (l.m_childOffset[0], 30);
    EXPECT_EQ (l.m_hOffset, 0);
    l.DragBy (1, true, 20, 0, false);
    EXPECT_EQ (l.m_dashOffset, 20);
}

// ---------------------------------------------------------------- tempo

TEST (TempoItem, QuarterTempoArithmetic)
{
    struct Case
    {
        int value, head;
        bool dot;
        int quarter;
    };
    // Tempos are in hundredths. A dot multiplies by 1.5, so 12000 becomes 18000; head 2 lasts two
    // quarters and doubles 6000, head 4 lasts half a quarter and halves 20000. The last case, 500,
    // is raised to the lower limit of 1000.
    for (const Case c : { Case { 12000, 3, false, 12000 }, Case { 12000, 3, true, 18000 }, Case { 6000, 2, false, 12000 },
                          Case { 20000, 4, false, 10000 }, Case { 500, 3, false, 1000 } })
    {
        SCOPED_TRACE (c.value);
        CTempo t (c.value, c.head, c.dot);
        EXPECT_EQ (t.GetQuarterTempo(), c.quarter);
    }
    CTempo t (12000, 3, false);
    // Setters clamp and do not refuse: 40000 ends at the upper limit of 30000, and head 12 at 8.
    t.SetValue (40000);
    EXPECT_EQ (t.GetValue(), 30000);
    t.SetNoteHead (12);
    EXPECT_EQ (t.GetNoteHead(), 8);
}

TEST (TempoItem, MetronomeNumberText)
{
    CTempo t (12050, 3, false);
    EXPECT_EQ (t.GetMetroNumberText(), "120.50");
    t.m_showMetroType = 3;
    // This form drops the decimals without rounding up, so 120.50 reads 120.
    EXPECT_EQ (t.GetMetroNumberText(), "120");
    // A displayed value takes the place of the real 12050 in the text. Being a whole number of
    // beats, it is printed without decimals even in form 0.
    t.m_displayedValue = 12000;
    t.m_showMetroType = 0;
    EXPECT_EQ (t.GetMetroNumberText(), "120");
}

TEST (TempoItem, AddTempoPointKeepsClockOrderAndReplaces)
{
    CBuffer map;
    EXPECT_TRUE (AddTempoPoint (&map, 0, 0, 12000, 12000));
    EXPECT_TRUE (AddTempoPoint (&map, 1, 1920, 9000, 9000));
    // Arrives after the point at 1920 but has to be placed before it, since the map is kept in
    // clock order.
    EXPECT_TRUE (AddTempoPoint (&map, 0, 960, 6000, 6000));
    // The same clock again: the tempo is replaced and no fourth point appears. The point keeps
    // measure 0 from its first insertion, not the 5 passed here.
    EXPECT_TRUE (AddTempoPoint (&map, 5, 960, 7000, 7000));
    ASSERT_EQ (map.GetSize(), 3 * sizeof (TTempoPoint));
    const auto* p = static_cast<const TTempoPoint*> (map.GetData());
    EXPECT_EQ (p[0].clock, 0);
    EXPECT_EQ (p[1].clock, 960);
    EXPECT_EQ (p[1].quarterTempo, 7000);
    EXPECT_EQ (p[1].bar, 0);
    EXPECT_EQ (p[2].clock, 1920);
}

TEST (TempoItem, NoteHeadFromFileIsClamped)
{
    TItemScratch scratch;
    auto* t = static_cast<CTempo*> (scratch.Read ("<Tempo status=\"28\" noteHead=\"12\" endNoteHead=\"-3\" displayedValue=\"12000\"/>"));
    EXPECT_EQ (t->GetNoteHead(), 8);
    EXPECT_EQ (t->GetEndNoteHead(), 0);
    EXPECT_EQ (t->GetLength(), CTempo::kLength);
}

TEST (TempoItem, MarkAtClockZeroSetsTheMeasureTempoAndTheMap)
{
    auto s = MakeScore (1, 3);
    CTempo t (6000, 2, true);
    // Adding the mark is enough to set the measure's tempo, head and dot, as the checks before the
    // map is built show.
    s->Bars()[1].AddItem (&t);
    EXPECT_EQ (s->Bars()[1].m_tempo, 6000);
    EXPECT_EQ (s->Bars()[1].m_tempoNoteHead, 2);
    EXPECT_EQ (s->Bars()[1].m_tempoNoteDot, 1);
    // Start clocks come first, because the map places its points by them: the second measure
    // begins at 1920.
    s->RecalcStartClocks();
    s->BuildTempoMap();
    const auto* p = static_cast<const TTempoPoint*> (s->m_tempoMap.GetData());
    const int n = (int) (s->m_tempoMap.GetSize() / sizeof (TTempoPoint));
    ASSERT_GE (n, 2);
    EXPECT_EQ (p[1].clock, 1920);
    // 6000 on a dotted head 2 is 6000 * 2 * 1.5 = 18000 in quarters. Point 0 is the tempo at the
    // start of the score.
    EXPECT_EQ (p[1].quarterTempo, 18000);
}

// ---------------------------------------------------------------- expressions

TEST (ExpressionItem, InitDefaultsAndTextLength)
{
    TRoomy<CExpression> x;
    TExprPlayback pb;
    pb.Reset();
    // Set before Init, which copies the start slot to the end slot; the check for 200 below
    // depends on this order.
    x.item->m_slot = 200;
    x.item->Init (1, pb);
    EXPECT_EQ (x.item->m_vOffset, -300);
    EXPECT_EQ (x.item->m_font.size, 9);
    EXPECT_TRUE (x.item->Has (CExpression::kPrintText));
    EXPECT_EQ (x.item->m_endSlot, 200);
    EXPECT_EQ (x.item->m_enclosure.enclThickness, 16);

    TExpressionDef def;
    def.SetName ("rit");
    x.item->CopyFromLibrary (def);
    // 84 fixed bytes and 4 for "rit" with its terminator. CopyFromLibrary has to adjust the length
    // itself, since nothing here reserves room for the text.
    EXPECT_EQ (x.item->GetLength(), 88);
    EXPECT_EQ (x.item->GetText(), "rit");
    EXPECT_EQ (x.item->CalcLength(), 88);
}

TEST (ExpressionItem, GradualTempoPoints)
{
    auto s = MakeScore (1, 2);
    s->RecalcStartClocks();
    CExpression x;
    TExprPlayback pb;
    pb.Reset();
    x.Init (1, pb);
    x.m_startTempo = 6000;
    x.m_endTempo = 12000;
    x.m_endBar = 1;
    x.m_endSlot = 0;
    CBuffer map;
    ASSERT_TRUE (x.AddTempoPoints (&map, &s->Bars()[0], 3, false));
    const auto* p = static_cast<const TTempoPoint*> (map.GetData());
    const int n = (int) (map.GetSize() / sizeof (TTempoPoint));
    // The span of 1920 clocks is cut into steps of 120, which gives 16 steps and 17 points with
    // both ends included. The tempo rises by 6000 / 16 = 375 per step.
    ASSERT_EQ (n, 17);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ (p[i].clock, 120 * i);
        EXPECT_EQ (p[i].tempo, 6000 + 375 * i);
    }
    // a span below 120 clocks adds nothing
    CBuffer none;
    x.m_endBar = 0;
    x.m_slot = 0;
    // 40 slots are 40 * 1920 / 1024 = 75 clocks, under one step. The call still reports success,
    // so an empty map is no error.
    x.m_endSlot = 40;
    EXPECT_TRUE (x.AddTempoPoints (&none, &s->Bars()[0], 3, false));
    EXPECT_EQ (none.GetSize(), 0u);
}

TEST (ExpressionItem, TrackExpressionSetsPlayback)
{
    auto s = MakeScore (1, 1);
    CTrack& track = s->Tracks()[0];
    TPlayback& custom = track.m_expressions.entries[8];
    std::memset ((void*) &custom, 0, sizeof custom);
    custom.flags = 4;
    // The track record and the expression number this kind differently: 1 here becomes 2 in
    // m_playback, and GetPlayback turns it back into 1. Flag 4 goes along with a velocity and
    // returns with it.
    custom.velocityType = 1;
    custom.velValue = -10;
    TRoomy<CExpression> x;
    TExprPlayback pb;
    pb.Reset();
    x.item->Init (0, pb);
    x.item->Set (CExpression::kHasText, true);
    x.item->SetLength (CExpression::kFixedLength + CExpression::TextArea (8));
    x.item->SetText ("Custom 1.");
    x.item->UpdateChannel (track);
    EXPECT_EQ (x.item->m_playback.velType, 2);
    EXPECT_EQ (x.item->m_playback.velValue, -10);
    auto e = Write (*x.item);
    // The XML carries the value as an unsigned byte, so -10 appears as 256 - 10 = 246.
    EXPECT_EQ (e->getChildByName ("Data")->getIntAttribute ("velValue"), 246);

    TPlayback back;
    x.item->GetPlayback (&back);
    EXPECT_EQ (back.velocityType, 1);
    EXPECT_EQ (back.flags & 4, 4);

    // key switch only: type 2, channel 0, program change kept
    std::memset ((void*) &custom, 0, sizeof custom);
    custom.keySwitch0 = 37;
    // The type, channel and program are given values first, to show what applying the record
    // changes: the type becomes 2 and channel 3 becomes 0, while program 5 survives.
    x.item->SetSubType (0);
    x.item->m_playback.channelNum = 3;
    x.item->m_playback.prgChg = 5;
    ApplyTrackExpression (*x.item, track);
    EXPECT_EQ (x.item->GetType(), 2);
    EXPECT_EQ (x.item->m_playback.channelNum, 0);
    EXPECT_EQ (x.item->m_playback.ksPitch, 37);
    EXPECT_EQ (x.item->m_playback.prgChg, 5);
}

TEST (ExpressionItem, LibraryVelocityKindBecomesTrackRecord)
{
    TExprPlayback pb;
    pb.Reset();
    pb.velType = 2;
    pb.velValue = 90;
    TPlayback out;
    pb.ToPlayback (&out);
    // The same shift in kind as for track expressions: 2 on the expression's side is 1 in the
    // record, and flag 4 is set though nothing here asked for it.
    EXPECT_EQ (out.velocityType, 1);
    EXPECT_EQ (out.flags, 4);
    EXPECT_EQ (out.velValue, 90);
    EXPECT_EQ (out.keySwitchVel0, 80);
}

TEST (ExpressionItem, XmlRoundTripKeepsBytes)
{
    TKnownFonts fonts;
    TRoomy<CExpression> x;
    TExprPlayback pb;
    pb.Reset();
    x.item->Init (1, pb);
    x.item->Set (CExpression::kHasText, true);
    // Space for four characters is added before SetText. With the terminator and rounding that is
    // 6 bytes, hence the 90 checked after reading.
    x.item->SetLength (CExpression::kFixedLength + CExpression::TextArea (4));
    x.item->SetText ("rit.");
    x.item->SetLineType (2);
    x.item->SetEndCap (3);
    x.item->m_startTempo = 12000;
    x.item->m_endTempo = 8000;
    x.item->m_endBar = 2;
    auto e = Write (*x.item);
    TItemScratch scratch;
    CScoreItem* back = scratch.Read (e->toString());
    ASSERT_EQ (back->GetLength(), 90);
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, x.item->Bytes() + 8, 90 - 8), 0);
    // a text over 255 bytes is cut
    auto* big = static_cast<CExpression*> (scratch.Read ("<Expression status=\"37\" hasText=\"1\" text=\""
                                                         + juce::String::repeatedString ("y", 400) + "\"/>"));
    // 255 characters and the terminator fill 256 bytes behind the fixed 84. This read reuses the
    // scratch buffer, so back is no longer valid here.
    EXPECT_EQ (big->GetText().length(), 255);
    EXPECT_EQ (big->GetLength(), 84 + 256);
}

// ---------------------------------------------------------------- symbols, bar numbers, hit points

TEST (SymbolItem, PauseSymbolsAndControllers)
{
    CSymbol s;
    s.Set (CSymbol::kIsMusicChar, true);
    for (int code : { 0xE4C0, 0xE4C1, 0xE4CE, 0xE4D1 })
    {
        s.m_data = (uint16_t) code;
        EXPECT_TRUE (s.IsPauseSymbol()) << code;
    }
    s.m_data = 0xE4C2;
    EXPECT_FALSE (s.IsPauseSymbol());
    s.m_data = 0xE4C0;
    // The code stays that of a pause; without the music character flag it is an ordinary character
    // and must not count as one.
    s.Set (CSymbol::kIsMusicChar, false);
    EXPECT_FALSE (s.IsPauseSymbol());
    s.SetCtrlNum (7);
    // Controllers are stored one higher, so that 0 can mean none: 7 is kept as 8, and a stored 0
    // reads as -1.
    EXPECT_EQ (s.m_playback.ctrlNum0, 8);
    EXPECT_EQ (s.GetCtrlNum(), 7);
    s.m_playback.ctrlNum0 = 0;
    EXPECT_EQ (s.GetCtrlNum(), -1);
}

TEST (SymbolItem, BarTypeNeverMovesVerticallyAndAllVoicesIsStored)
{
    CSymbol s;
    s.Set (CSymbol::kIsBarType, true);
    // The 200 is discarded for a bar type symbol, while the 30 goes through in full.
    s.DragBy (30, 200, false);
    EXPECT_EQ (s.m_hOffset, 30);
    EXPECT_EQ (s.m_vOffset, 0);
    s.SetAllVoices();
    auto e = Write (s);
    TItemScratch scratch;
    EXPECT_TRUE (static_cast<CBarItem*> (scratch.Read (e->toString()))->IsAllVoices());
}

TEST (BarNumberItem, Letters)
{
    CBarNumber b;
    b.Set (CBarNumber::kUseChar, true);
    EXPECT_EQ (b.GetLetters (0), "A");
    // By default letters repeat, as in rehearsal labels: 26 is "AA" and 52 "AAA".
    EXPECT_EQ (b.GetLetters (26), "AA");
    EXPECT_EQ (b.GetLetters (52), "AAA");
    b.Set (CBarNumber::kDoubleUp, false);
    EXPECT_EQ (b.GetLetters (26), "AA");
    EXPECT_EQ (b.GetLetters (27), "AB");
    // Without doubling the letters count like digits: 675 - 26 = 649 = 24 * 26 + 25, which gives
    // "Y" and "Z". The two-letter labels end at 701, so 702 is the first of three.
    EXPECT_EQ (b.GetLetters (675), "YZ");
    // past two letters: on to three, never a character after "Z"
    EXPECT_EQ (b.GetLetters (701), "ZZ");
    EXPECT_EQ (b.GetLetters (702), "AAA");
    b.m_startChar = 'c';
    EXPECT_EQ (b.GetLetters (0), "c");
}

TEST (BarNumberItem, IntervalAndPickupRules)
{
    CBarNumber b;
    // Type 2 counts in intervals from 0, so with 5 the differences 0, 5 and 10 qualify below 12.
    b.m_type = 2;
    b.m_interval = 5;
    juce::String shown;
    for (int d = 0; d < 12; ++d)
        if (b.ShowsAt (d, false, false))
            shown << d << " ";
    EXPECT_EQ (shown, "0 5 10 ");
    auto s = MakeScore (1, 2);
    s->Bars()[0].m_flags |= CBar::kPickup;
    EXPECT_FALSE (CBarNumber::IsShownAt (&s->Bars()[0], &b));
    // nor at a system's start: there it would show the next measure's number
    b.m_type = 1;
    EXPECT_FALSE (CBarNumber::IsShownAt (&s->Bars()[0], &b));
    // Without an item the pickup stays unnumbered too, so the rule belongs to the measure and not
    // to the item's settings.
    EXPECT_FALSE (CBarNumber::IsShownAt (&s->Bars()[0], nullptr));
    EXPECT_TRUE (CBarNumber::IsShownAt (&s->Bars()[1], &b));
}

TEST (BarNumberItem, DisplayNumberAddsTheRulingOffset)
{
    auto s = MakeScore (1, 10);
    CBarNumber b;
    b.m_numberOffset = 1;
    s->Bars()[0].AddItem (&b);
    // This reference makes the item in measure 0 the ruling one for measure 9, and the expected 10
    // includes its offset of 1.
    s->Bars()[9].m_measureNumber.bar = 0;
    EXPECT_EQ (CBarNumber::GetDisplayNumber (&s->Bars()[9]), 10);
    s->Bars()[8].m_measureNumber.bar = 5; // names a measure without its own item
    EXPECT_EQ (CBarNumber::GetRulingItem (&s->Bars()[8], false), nullptr);
    // The lookup also writes: it clears the stale reference to -1, so this check needs the call
    // before it.
    EXPECT_EQ (s->Bars()[8].m_measureNumber.bar, -1);
}

TEST (BarNumberItem, DragMovesTheMeasureOffsetsOrJumpsAcrossAnotherStaff)
{
    auto s = MakeScore (2, 3);
    CBarNumber b;
    s->Bars()[0].AddItem (&b);
    CBar& bar = s->Bars()[1];
    CStaff* other = s->Lines()[0].GetStaff (1);
    struct Case
    {
        int from, dy, to;
    };
    // On another staff the number may not rest between -300 and 400. From -250 a move of 100 would
    // end at -150, so it goes on down to 400; from 450 a move of -300 would end at 150 and goes up
    // to -300. The other two cases end at -350 and 400 by plain addition.
    for (const Case c : { Case { -250, 100, 400 }, Case { 450, -300, -300 }, Case { -250, -100, -350 }, Case { 300, 100, 400 } })
    {
        SCOPED_TRACE (c.from);
        other->m_barNumOffset = (int16_t) c.from;
        b.DragBy (&bar, 1, 0, c.dy, false);
        EXPECT_EQ (other->m_barNumOffset, c.to);
    }

    // on the item's own staff the measure's offsets move, limited vertically
    b.SetPosition (2);
    b.DragBy (&bar, 0, 30, 2000, false);
    EXPECT_EQ (bar.m_measureNumber.hOffset, -30) << "a right-edge number is placed from the right";
    // The 2000 is cut to the lower bound of 1200, and the next drag starts from there.
    EXPECT_EQ (bar.m_measureNumber.vOffset, 1200);
    // The final true sends the result to all three measures: 1200 - 100 = 1100.
    b.DragBy (&bar, 0, 0, -100, true);
    for (const auto& m : s->Bars())
        EXPECT_EQ (m.m_measureNumber.vOffset, 1100);
}
