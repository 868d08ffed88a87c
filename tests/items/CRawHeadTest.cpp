/*
 * Checks what notes and rests have in common: duration, clock, the list of marks and the XML they
 * write. A mark is first filled in by InitMark for its type and then handed to AddMark, which adds
 * it, takes it off again if the type is already there, or refuses it. Marks lie inside the item's
 * record and so change its length, which is why AddMark and DeleteMark return the item and the
 * tests go on with that pointer. TNoteBar supplies a track bar to hold the records.
 */
#include <gtest/gtest.h>
#include "NoteFixture.h"
#include "drawing/CArtist.h"

TEST (CRawHead, DurationRules)
{
    TNoteBar bar;
    struct Case { int index, dots, top, bot; bool tremolo; double clocks; };
    // Index 3 lasts 480 clocks and each index below doubles that, up to 3840 at 0, where a dot
    // adds nothing. A tremolo beam halves the value. Index 4 with a dot is 360, and three in the
    // time of two makes it 240. Three dots on 480 give 480 + 240 + 120 + 60 = 900.
    const Case cases[] = { { 0, 1, 0, 0, false, 3840 }, { 0, 0, 0, 0, true, 1920 }, { 4, 1, 3, 2, false, 240 },
                           { 3, 3, 0, 0, false, 900 },  { 3, 2, 0, 0, false, 840 } };
    for (const auto& c : cases)
    {
        CNote* n = bar.Note ({ 0 }, true, c.index);
        n->SetNumDots (c.dots);
        n->m_tupletTop = (uint8_t) c.top;
        n->m_tupletBot = (uint8_t) c.bot;
        n->SetTremoloBeam (c.tremolo);
        EXPECT_DOUBLE_EQ (n->GetDuration(), c.clocks) << c.index << "/" << c.dots;
    }
    EXPECT_EQ (bar.Note ({ 0 }, true, 3)->GetNumFlags(), 0);
    // Flags start with index 4 and grow by one for each index, so 8 has five.
    EXPECT_EQ (bar.Note ({ 0 }, true, 4)->GetNumFlags(), 1);
    EXPECT_EQ (bar.Note ({ 0 }, true, 8)->GetNumFlags(), 5);
}

TEST (CRawHead, NegativeClockIsStoredAsZero)
{
    TNoteBar bar;
    CNote* n = bar.Note ({ 0 }, true);
    // The second argument decides whether a negative clock is allowed: with false it becomes 0,
    // with true it is kept.
    n->SetClock (-20, false);
    EXPECT_EQ (n->GetClock(), 0);
    n->SetClock (-20, true);
    EXPECT_EQ (n->GetClock(), -20);
}

namespace
{
// Makes a mark of the given type and adds it. The caller must go on with the returned pointer,
// since the record may change its size and place.
CRawHead* AddMarkOfType (CTrkBar& tb, CRawHead* item, int type)
{
    TMark m {};
    item->InitMark (nullptr, &m, type, 0);
    return item->AddMark (tb, &m);
}
} // namespace

TEST (CRawHead, SameMarkTwiceTogglesItOff)
{
    TNoteBar bar;
    CRawHead* n = bar.Note ({ 0 }, true);
    const int len = n->GetLength();
    n = AddMarkOfType (bar.tb, n, 16);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->GetNumMarks(), 1);
    // A mark of this type takes 40 bytes in the record; taking it off must give back all of them.
    EXPECT_EQ (n->GetLength(), len + 40);
    n = AddMarkOfType (bar.tb, n, 16);
    EXPECT_EQ (n->GetNumMarks(), 0);
    EXPECT_EQ (n->GetLength(), len);
}

TEST (CRawHead, RestTakesOnlyFermatasPausesAndPedals)
{
    TNoteBar bar;
    CRawHead* r = bar.Rest (3, 0);
    // A refused mark still returns the rest itself, with its count and its 26 bytes unchanged.
    r = AddMarkOfType (bar.tb, r, 16);
    EXPECT_EQ (r->GetNumMarks(), 0);
    EXPECT_EQ (r->GetLength(), 26);
    r = AddMarkOfType (bar.tb, r, 39);
    EXPECT_EQ (r->GetNumMarks(), 1);
    ASSERT_NE (r->GetMark (0), nullptr);
    EXPECT_EQ (r->GetMark (0)->playback.pauseValue, 10);
}

// A guitar-hand mark is set in the music font of its note's score, not in that of the score
// shown at the moment.
TEST (CRawHead, AGuitarMarkTakesTheMusicFontOfItsScore)
{
    // The two fonts are globals shared with other tests, so they are kept here and put back at the
    // end.
    const TFontInfo keptDefault = gDefaultMusicFont, keptGroove = gGrooveMusicFont;
    CArtist measuring; // the fonts the scores lend go here, not to the program's artist
    // The two fonts differ in each of the first two values, so the checks can tell which one a
    // mark took.
    gDefaultMusicFont = { 2, 18, 0, 0 };
    gGrooveMusicFont = { 4, 16, 0, 0 };
    {
        // The inner block ends the life of both scores before the artist they lent their fonts to
        // is destroyed and before the globals are put back.
        CScore groove, shown;
        ASSERT_TRUE (groove.SetupNewScore (LayoutContextOf (&groove, &measuring, {}), 1, 1, true));
        ASSERT_TRUE (shown.SetupNewScore (LayoutContextOf (&shown, &measuring, {}), 1, 1, true));
        groove.SetFontType (1, &measuring);
        shown.SetFontType (0, &measuring);
        TNoteBar bar;
        // This note belongs to neither score, so the font can come only from the track handed to
        // InitMark.
        CRawHead* n = bar.Note ({ 0 }, true);
        TMark m {};
        n->InitMark (groove.GetTrack (0), &m, 230, 2);
        EXPECT_EQ (m.glyph.font, gGrooveMusicFont);
        n->InitMark (shown.GetTrack (0), &m, 231, 1);
        EXPECT_EQ (m.glyph.font, gDefaultMusicFont);
    }
    gDefaultMusicFont = keptDefault;
    gGrooveMusicFont = keptGroove;
}

TEST (CRawHead, EighthMarkIsRefused)
{
    TNoteBar bar;
    CRawHead* n = bar.Note ({ 0 }, true);
    // Seven different types are needed, because a type given twice would take its mark off again.
    for (int type : { 16, 17, 18, 19, 22, 23, 24 })
        n = AddMarkOfType (bar.tb, n, type);
    ASSERT_EQ (n->GetNumMarks(), 7);
    const int len = n->GetLength();
    TMark m {};
    // The refused mark has a type not yet in the list, so a full list is the reason it is turned
    // down, not the toggle.
    m.Init (25, 0, {});
    EXPECT_EQ (n->AddMark (bar.tb, &m), n); // a full list takes no more
    EXPECT_EQ (n->GetLength(), len);
    CRawHead* r = bar.Rest (3, 0);
    for (int type : { 39, 40, 41, 42, 43, 44 })
        r = AddMarkOfType (bar.tb, r, type);
    EXPECT_EQ (r->GetNumMarks(), 6);
}

TEST (CRawHead, DeletingTheMiddleMarkShrinksByItsLength)
{
    TNoteBar bar;
    CRawHead* n = bar.Note ({ 0 }, true);
    // Marks differ in length by type, 40 bytes for 16 and 54 for 0, so the place of a later mark
    // has to be found by adding up the lengths before it.
    n = AddMarkOfType (bar.tb, n, 16);
    n = AddMarkOfType (bar.tb, n, 0); // a 54-byte trill in the middle
    n = AddMarkOfType (bar.tb, n, 31);
    const int len = n->GetLength();
    n = n->DeleteMark (bar.tb, 1);
    EXPECT_EQ (n->GetLength(), len - 54);
    ASSERT_EQ (n->GetNumMarks(), 2);
    EXPECT_EQ (n->GetMark (0)->type, 16);
    EXPECT_EQ (n->GetMark (1)->type, 31);
    // The stored length must also agree with the one counted anew from the marks that are left.
    EXPECT_EQ (n->GetLength(), n->CalcLength());
}

// A mark grows and shrinks the record in the track bar that holds it, whichever track bar
// another edit left current.
TEST (CRawHead, MarksResizeTheRecordInTheTrackBarGiven)
{
    TNoteBar holder;
    CRawHead* n = holder.Note ({ 0 }, true);
    const int length = n->GetLength();
    // The size of the whole item block is kept too, since a resize has to change the block by just
    // as much as the record.
    const size_t holderBytes = holder.tb.GetItems()->getSize();
    TNoteBar other; // the current track bar from here on
    CRawHead* bystander = other.Note ({ 2 }, true);
    const int otherLength = bystander->GetLength();
    const size_t otherBytes = other.tb.GetItems()->getSize();

    n = AddMarkOfType (holder.tb, n, 0); // a trill: the record grows
    ASSERT_NE (n, nullptr);
    ASSERT_EQ (n->GetNumMarks(), 1);
    EXPECT_EQ (n->GetMark (0)->type, 0);
    CScoreItem* found = nullptr;
    // The search starts from null and so finds the first note of the holder, which must be the
    // very record AddMark returned.
    ASSERT_TRUE (holder.tb.GetNextItem (found, NOTE_OBJ));
    EXPECT_EQ (found, n);
    EXPECT_GT (n->GetLength(), length);
    EXPECT_EQ (holder.tb.GetItems()->getSize(), holderBytes + (size_t) (n->GetLength() - length));
    EXPECT_EQ (other.tb.GetItems()->getSize(), otherBytes);

    n = n->DeleteMark (holder.tb, 0);
    EXPECT_EQ (n->GetNumMarks(), 0);
    EXPECT_EQ (n->GetLength(), length);
    CScoreItem* untouched = nullptr;
    ASSERT_TRUE (other.tb.GetNextItem (untouched, NOTE_OBJ));
    EXPECT_EQ (static_cast<CRawHead*> (untouched)->GetNumMarks(), 0);
    EXPECT_EQ (untouched->GetLength(), otherLength);
    // Both blocks are back to the sizes they had at the start, so adding and deleting left no
    // stray bytes in either.
    EXPECT_EQ (holder.tb.GetItems()->getSize(), holderBytes);
    EXPECT_EQ (other.tb.GetItems()->getSize(), otherBytes);
}

TEST (CRawHead, UndottedItemWritesNoShiftDotsRight)
{
    TNoteBar bar;
    CRawHead* n = bar.Note ({ 0 }, true);
    // The flag is set on a note without dots, where it has nothing to shift. The writer leaves it
    // out together with the dot count.
    n->SetValueFlag (CRawHead::kShiftDotsRight, true);
    juce::XmlElement e ("Note");
    n->WriteXML (e);
    EXPECT_FALSE (e.hasAttribute ("numDots"));
    EXPECT_FALSE (e.hasAttribute ("shiftDotsRight"));
}
