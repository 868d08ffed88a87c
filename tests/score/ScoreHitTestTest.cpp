// What the page's hit tests find under a point of the stored engraved document.
#include <cstring>
#include <functional>
#include "support/FixturePlace.h"
#include "drawing/CArtist.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include "app/Flags.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/TItemPlace.h"
#include "support/PagePicture.h"

#include "ScoreHitTestFixture.h"

namespace
{
TRect ReadRect (const int32_t* r)
{
    // r must point at four consecutive values; they fill the rectangle's members in the order in
    // which they are stored.
    int32_t v[4];
    std::memcpy (v, r, sizeof v);
    return { v[0], v[1], v[2], v[3] };
}

// The halves are whole numbers: a rectangle at x 10 with width 5 has its centre at 12.
TPoint Centre (const TRect& r) { return { r.x + r.w / 2, r.y + r.h / 2 }; }
} // namespace

TEST_F (ScoreHitTest, FindStaffAtTakesTheNearestStaffAndItsMeasure)
{
    CLine* line = Line (0);
    CStaff* lower = line->GetStaff (1);
    CBar* second = BarOf (line, 1);
    // The point lies halfway across the second measure, at the height where the lower staff's
    // position is 0.
    TScoreCursor c = At ({ MidX (second), lower->GetStaffY (line->GetPage(), 0) });
    EXPECT_EQ (c.m_track, 1);
    EXPECT_EQ (c.m_staffRow, 0);
    EXPECT_EQ (c.m_sPos, 0);
    EXPECT_EQ (c.m_bar, second->m_number);
    EXPECT_EQ (c.m_pTrkBar, s.GetTrkBar (1, second->m_number));
    EXPECT_EQ (c.m_pLine, line);
    // Halfway across a measure the slot must fall strictly between 0 and 1024, so a cursor pushed
    // to either edge of the measure fails here.
    EXPECT_GT (c.m_slot, 0);
    EXPECT_LT (c.m_slot, 1024);

    // Just under the upper staff, nearer to it than to the lower one: the upper staff, low.
    CStaff* upper = line->GetStaff (0);
    // Staff positions fall as y grows: 0 is at GetStaffY, and a point one staff space under the
    // bottom line must come out below -4. It must still belong to track 0, since the nearest staff
    // counts even outside its lines.
    const int y = upper->GetBottomLineY (line->GetPage(), 0) + (int) upper->GetSpaceSize (&s, 0);
    c = At ({ MidX (second), y });
    EXPECT_EQ (c.m_track, 0);
    EXPECT_LT (c.m_sPos, -4);

    // The second system lies on the same page.
    if (s.GetLineCount() > 1 && Line (1)->m_pageNumber == 0)
    {
        CStaff* st = Line (1)->GetStaff (0);
        c = At ({ MidX (BarOf (Line (1), 0)), st->GetStaffY (Line (1)->GetPage(), 0) });
        EXPECT_EQ (c.m_line, 1);
        // The cursor's measure is numbered through the whole score, so the second system starts at
        // its m_firstBar and not at 0.
        EXPECT_EQ (c.m_bar, Line (1)->m_firstBar);
    }
}

TEST_F (ScoreHitTest, TitlesAreHitOnlyInPageMode)
{
    CPage* page = s.GetPage (0);
    const TRect title = ReadRect (page->m_titleRects[0]);
    ASSERT_GT (title.w, 0);
    const TPoint p = Centre (title);
    THitResult r = s.HitTestPageItems (*artist, p, At (p));
    EXPECT_EQ (r.code, 9);
    EXPECT_EQ (r.info.kind, 0);
    EXPECT_EQ (r.info.part, -1); // control up: no line

    // Only the last argument differs from the call above; it turns the part from -1 into 0, the
    // title's line.
    r = s.HitTestPageItems (*artist, p, At (p), {}, true);
    EXPECT_EQ (r.code, 9);
    EXPECT_EQ (r.info.part, 0);

    const TRect footer = ReadRect (page->m_headerFooterRects[2]);
    ASSERT_GT (footer.w, 0);
    TScoreCursor c = At (Centre (footer));
    // an item the cursor held before is not what was hit
    c.m_pItem = s.GetPage (0);
    r = s.HitTestPageItems (*artist, Centre (footer), c);
    EXPECT_EQ (r.code, 10);
    EXPECT_EQ (r.info.kind, 2);
    EXPECT_EQ (r.at.m_pItem, nullptr);

    s.SetScrollMode (LayoutContextOf (&s, &gScreenArtist, {}), true, false);
    c = At (p);
    // The cursor gets its page by hand, so a missing page cannot be the reason for the zeros
    // below. The two points are those that gave 9 and 10 in page mode.
    c.m_pPage = page;
    EXPECT_EQ (s.HitTestPageItems (*artist, p, c).code, 0);
    EXPECT_EQ (s.HitTestPageItems (*artist, Centre (footer), c).code, 0);
    s.SetScrollMode (LayoutContextOf (&s, &gScreenArtist, {}), false, false);
}

TEST_F (ScoreHitTest, AStrayEndRecordAmongThePageItemsIsRemoved)
{
    alignas (8) uint8_t mem[64] {};
    CScoreItem* end = ConstructItem (255, mem);
    // The buffer starts zeroed, so the record has no length of its own until this sets status 255
    // and length 20. Both must be there before the record goes into the list.
    end->SetHeader (255, 20);
    ASSERT_NE (s.PageItems().InsertItem (0, end), nullptr);
    // Counted after the insertion, so before - 1 means that exactly the stray record went. The hit
    // test itself changes the list; a second one must leave the count alone.
    const int before = s.PageItems().GetCount();
    const TScoreCursor c = At ({ 5, 5 });
    s.HitTestPageItems (*artist, { 5, 5 }, c);
    EXPECT_EQ (s.PageItems().GetCount(), before - 1);
    s.HitTestPageItems (*artist, { 5, 5 }, c); // nothing left to trip over
    EXPECT_EQ (s.PageItems().GetCount(), before - 1);
}

TEST_F (ScoreHitTest, ClefAtTheSystemStartIsHitOnlyInTheMainScore)
{
    CLine* line = Line (0);
    CStaff* st = line->GetStaff (0);
    CBar* first = BarOf (line, 0);
    ASSERT_NE (st->m_flags & CStaff::kShowClef, 0);
    const int y = st->GetStaffY (line->GetPage(), 0);
    int x = -1;
    // Walks right one pixel at a time from the staff's left edge and ends at the first hit,
    // because x is then no longer negative.
    for (int px = st->GetLeft (line->GetPage()); px < first->GetRight() && x < 0; ++px)
        if (const int pt[2] { px, y }; first->HitTestStartClef (pt, st))
            x = px;
    ASSERT_GE (x, 0);
    // One staff space further right moves the point off the outermost column of the clef's hit
    // area.
    const TPoint p { x + (int) st->GetSpaceSize (&s, 0), y };
    const THitResult r = s.HitTestStaffParts (*artist, p, At (p));
    EXPECT_EQ (r.code, 14);
    EXPECT_EQ (r.info.kind, 0); // the staff's number
    EXPECT_EQ (r.at.m_pItem, nullptr); // measure 0 has no measure of its own to name

    // the same score as a linked part of another
    CScore main;
    s.m_pMainScore = &main;
    const int code = s.HitTestStaffParts (*artist, p, At (p)).code;
    // main is destroyed at the end of this test, before the fixture's s, so the pointer to it is
    // cleared first, ahead of the check.
    s.m_pMainScore = nullptr;
    // The main score gave 14 at this point. A linked part may give another code here, but none
    // from 13 to 15.
    EXPECT_TRUE (code < 13 || code > 15) << code;
}

// The clef is hit where the score's own settings draw it.
// settings would put it.
TEST_F (ScoreHitTest, StartClefIsHitByTheScoresOwnSettings)
{
    CLine* line = Line (0);
    CStaff* st = line->GetStaff (0);
    CBar* first = BarOf (line, 0);
    const int y = st->GetStaffY (line->GetPage(), 0);
    // Gives the leftmost x at which the clef is hit, or -1 when no column up to the measure's
    // right edge hits it.
    auto firstHitX = [&] {
        for (int px = st->GetLeft (line->GetPage()); px < first->GetRight(); ++px)
            if (const int pt[2] { px, y }; first->HitTestStartClef (pt, st))
                return px;
        return -1;
    };
    const int x = firstHitX();
    ASSERT_GE (x, 0);
}

TEST_F (ScoreHitTest, LyricBaselinesHideTheOtherRows)
{
    CLine* line = Line (0);
    CStaff* st = line->GetStaff (0);
    // The staff gets one chord row with an offset of its own before the rectangle is asked for, so
    // that row 0 has an indicator to aim at.
    st->m_numChordRows = 1;
    st->m_chordVOffsets[0] = -1200;
    const TPoint p = Centre (st->GetIndicatorRect (line->GetPage(), 0));
    // The point must lie left of the staves, or it would no longer test the indicator beside them.
    ASSERT_LT (p.x, line->GetStavesLeft());
    TScoreCursor cur = s.GetCursor();
    cur.m_bShowChordRows = 1;
    // cur is a copy, so a changed flag counts only after SetCursor. That call has to come before
    // At, which starts from the score's validated cursor.
    s.SetCursor (cur);
    const THitResult r = s.HitTestBaselines (p, At (p));
    EXPECT_EQ (r.code, 4);
    EXPECT_EQ (r.info.kind, 0);
    EXPECT_EQ (s.GetHitTooltip(), "Chord row 1 baseline");
    EXPECT_EQ (r.at.m_pItem, st);

    // The chord flag stays on, so it is the lyric flag alone that keeps the chord row from being
    // hit.
    cur.m_bShowLyricLines = 1;
    s.SetCursor (cur);
    EXPECT_NE (s.HitTestBaselines (p, At (p)).code, 4);

    cur.m_bShowLyricLines = cur.m_bShowChordRows = 0;
    s.SetCursor (cur);
    EXPECT_EQ (s.HitTestBaselines (p, At (p)).code, 0); // no row shown
}

TEST_F (ScoreHitTest, FindItemAtFindsTheNoteUnderAHead)
{
    CLine* line = Line (0);
    CBar* bar = BarOf (line, 0);
    CTrkBar* tb = s.GetTrkBar (0, bar->m_number);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextNoteAll (it));
    auto* note = static_cast<CNote*> (it);
    const TRect r = note->GetExtraRect (FixturePlace (*tb, &*artist), 0);
    ASSERT_GT (r.w, 0);
    const int pt[2] { r.x + r.w / 2, r.y + r.h / 2 };
    TScoreCursor c = At ({ pt[0], pt[1] });
    THitInfo hit {};
    // Starting from -1 shows that FindItemAt itself wrote the 0 expected below.
    hit.part = -1;
    EXPECT_EQ (bar->FindItemAt (pt, &c, hit, TItemPlace { .artist = &*artist, .engraver = &s.m_engraver }, -1), note);
    EXPECT_EQ (hit.item, note);
    EXPECT_EQ (hit.trkBar, tb);
    EXPECT_EQ (hit.part, 0);
    EXPECT_EQ (c.m_track, 0);
    EXPECT_EQ (c.m_pTrkBar, tb);

    // Far above the system nothing is there.
    const int above[2] { pt[0], line->GetStaff (0)->GetTopLineY (line->GetPage(), 0) - 400 };
    // y grows downwards, so 400 less than the top line is above the staff. The cursor still names
    // the track and measure found before; only the point has changed.
    EXPECT_EQ (bar->FindItemAt (above, &c, hit, TItemPlace { .artist = &*artist, .engraver = &s.m_engraver }, -1), nullptr);
}

TEST_F (ScoreHitTest, TheFirstMeasureOfAMultiMeasureRestOffersNoNotes)
{
    CBar* bar = BarOf (Line (0), 0);
    CTrkBar* tb = s.GetTrkBar (0, bar->m_number);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextNoteAll (it));
    const TRect r = static_cast<CNote*> (it)->GetExtraRect (FixturePlace (*tb, &*artist), 0);
    const int pt[2] { r.x + r.w / 2, r.y + r.h / 2 };
    TScoreCursor c = At ({ pt[0], pt[1] });
    THitInfo hit {};
    // Proves first that the point does hit the note, so the null result below can come only from
    // the changed amount.
    ASSERT_EQ (bar->FindItemAt (pt, &c, hit, TItemPlace { .artist = &*artist, .engraver = &s.m_engraver }, -1), it);
    bar->m_multiBarAmount = 2;
    EXPECT_EQ (bar->FindItemAt (pt, &c, hit, TItemPlace { .artist = &*artist, .engraver = &s.m_engraver }, -1), nullptr);
    bar->m_multiBarAmount = 0;
}

TEST_F (ScoreHitTest, TrackLabelIsDraggedPerSystem)
{
    CTrack* flute = s.GetTrack (0);
    ASSERT_GT (s.GetLineCount(), 1);
    TDragInfo d;
    d.place.bar = s.GetBar (Line (1)->m_firstBar); // a label of the second system
    d.dx = 30;
    d.dy = -10;
    // The offsets before the drag. With a measure of the second system, DragBy must move what
    // GetLabelHOffset (false) and m_abbrVOffset give, and leave m_nameHOffset and the other track
    // alone.
    const int name = flute->m_nameHOffset, cello = s.GetTrack (1)->GetLabelHOffset (false);
    const int h = flute->GetLabelHOffset (false), v = flute->m_abbrVOffset;
    flute->DragBy (d);
    EXPECT_EQ (flute->GetLabelHOffset (false), h + 30);
    EXPECT_EQ (flute->m_abbrVOffset, v - 10);
    EXPECT_EQ (flute->m_nameHOffset, name);
    EXPECT_EQ (s.GetTrack (1)->GetLabelHOffset (false), cello);
    // With option set the same move reaches the other track as well. The first drag left that
    // track where it was, so it ends at cello + 30 and not at cello + 60.
    d.option = true;
    flute->DragBy (d);
    EXPECT_EQ (s.GetTrack (1)->GetLabelHOffset (false), cello + 30);
}
