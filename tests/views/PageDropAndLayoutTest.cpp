// Drops on a page (chord symbols, files) and the layout drags of brackets and row indicators and
// the page menu's playback channel, each through the page pane's own handlers.
#include "PageMouseFixture.h"
#include <algorithm>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "TestPaths.h"
#include "drawing/CArtist.h"
#include "items/CGuitarFrame.h"
#include "items/CDynamic.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/TItemPlace.h"
#include "tasks/CTaskRunner.h"
#include "views/CTransport.h"
#include "views/CInstrumentDropSource.h"
#include "controls/CYesNoCancel.h"
#include "platform/CModalSeam.h"
#include "score/CTrack.h"
#include "app/Flags.h"
#include "score/ScoreTypes.h"
#include "score/TMeter.h"
#include "score/CPage.h"
#include "tasks/CDragHollywood.h"
#include "panels/CDragExprFrame.h"

namespace
{
// The tests act through the pane's own mouse and drop handlers, then read the score model, the
// undo text and the undo count to see what the gesture did. The helpers share the open document:
// OpenBracketed makes it the active score and paints it, Drop packs what a drag source would hand
// over, DragFrom plays a whole mouse gesture, and SavedBytes gives a snapshot to compare before
// and after. A test works out its screen point from the score first and only then sends the
// gesture, since a drag can move the very items the point was taken from.
class PageDropTest : public PageMouseTest
{
protected:
    // A two-track score, the tracks bracketed together in every system.
    CScore* OpenBracketed (int bars = 8)
    {
        {
            // The inner block ends the life of this score before the pane is painted. What the
            // test works on is the copy loaded back from the file, so the brackets must survive a
            // save and an open.
            CScore two;
            EXPECT_TRUE (two.SetupNewScore (ProgramLayoutContext (&two), 2, bars, true));
            // Every system gets its own bracket, because the Ctrl and Alt drags are judged by
            // whether the offsets in later systems change.
            for (int l = 0; l < two.GetLineCount(); ++l)
                two.GetLine (l)->SetBracket (ProgramLayoutContext (&two), 2, 0, 1);
            const juce::File f = File ("Two.kstx");
            EXPECT_EQ (two.Save (f.getFullPathName()), 0);
            EXPECT_TRUE (gDocManager.OpenScore (f, false));
        }
        // The image is never looked at. The paint runs the pane's drawing once on the new
        // document, before a test asks for positions or presses anything.
        juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
        juce::Graphics g (image);
        Pane()->paintEntireComponent (g, false);
        return gActiveScore;
    }
    static juce::DragAndDropTarget::SourceDetails Drop (const char* what, juce::Point<int> p, juce::Component* source = nullptr)
    {
        // The component is held by a weak reference, so it must live until the drop call returns.
        // Drops that are told apart by their description alone can leave it null.
        return { juce::var (what), juce::WeakReference<juce::Component> (source), p };
    }
    // The document as its file holds it.
    juce::MemoryBlock SavedBytes (CScore& s) const
    {
        // The score's own file is read before the save and set again after it, so taking a
        // snapshot does not leave the score tied to the side file.
        const juce::File f = File ("bytes.kstx"), kept = s.GetFile();
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        s.SetFile (kept);
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }
    // Plays hover, press, drag and release in that order. A delta of { 0, 0 } gives no steps and
    // so no drag events: the press is followed at once by the release, which is how a plain click
    // is made.
    static void DragFrom (juce::Point<int> from, juce::Point<int> delta, juce::ModifierKeys keys = {})
    {
        // The left button is added to the caller's keys for the press and the drags. The hover and
        // the release carry the keys alone, as no button is down then.
        const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        Pane()->mouseMove (At (from, keys));
        Pane()->mouseDown (At (from, held));
        auto q = from;
        const int steps = std::max (std::abs (delta.x), std::abs (delta.y));
        // One event is sent per pixel of the longer axis, so { 40, 0 } makes 40 moves of one
        // pixel. At the last step i equals steps, the division is exact, and the release lands on
        // from + delta.
        for (int i = 1; i <= steps; ++i)
        {
            q = from + juce::Point<int> (delta.x * i / steps, delta.y * i / steps);
            Pane()->mouseDrag (At (q, held, from));
        }
        Pane()->mouseUp (At (q, keys, from));
    }
};
} // namespace

TEST_F (PageDropTest, AChordSymbolDroppedOnAStaffGoesToTheNoteThere)
{
    CScore* s = OpenNotes();
    CGuitarFrame frame;
    frame.SetDefaults();
    TScoreCursor c = s->GetCursor();
    c.m_pItem = &frame; // the Chords page carries its symbol as the cursor's item
    // GetCursor was copied into a local, so the carried item reaches the score only when the
    // cursor is set again.
    s->SetCursor (c);
    const auto head = HeadOf (Notes()[1]);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    // Two pixels left of the second notehead and three staff spaces above the top line: clear of
    // the staff itself, yet still nearest in x to the note the symbol should join.
    const juce::Point<int> drop { head.x - 2, st->GetTopLineY (s->GetPage (0), 0) - 3 * (int) st->GetSpaceSize (s, 0) };
    const int undo = s->GetUndoCount();
    Pane()->itemDropped (Drop ("FrameDrop", drop));
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Chord Symbol");
    int found = 0;
    // GetNextItem takes the item reached so far and moves it on, so a null start gives the first
    // one and the loop needs no step of its own. Deleted items can still be in the list and are
    // left out of the count.
    CTrkBar* tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
        if (! it->IsDeleted())
        {
            ++found;
            EXPECT_EQ (static_cast<CBarItem*> (it)->GetClock(), 960) << "at the second note";
        }
    EXPECT_EQ (found, 1);

    // any other description, or no chord symbol carried, drops nothing
    c = s->GetCursor();
    c.m_pItem = nullptr;
    s->SetCursor (c);
    Pane()->itemDropped (Drop ("FrameDrop", drop));
    Pane()->itemDropped (Drop ("SomethingElse", drop));
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
}

TEST_F (PageDropTest, AChordSymbolOnTheTitleBlockJoinsTheLegendUnderThePoint)
{
    CScore* s = OpenNotes (2, [] (CScore& score) { score.m_bShowLegend = true; });
    CGuitarFrame frame;
    frame.SetDefaults();
    frame.root = 3; // E flat, spelled as a sharp
    TScoreCursor c = s->GetCursor();
    c.m_pItem = &frame;
    s->SetCursor (c);
    CPage* page = s->GetPage (0);
    ASSERT_NE (page, nullptr);
    // the legend hangs under the Title, centred on the printable width
    const TRect legend = page->GetLegendArea();
    const int left = legend.x, top = legend.y;
    EXPECT_NE (left, page->PageXToScreen (0));
    EXPECT_GT (top, page->PageYToScreen (0));
    // The size of one legend cell in pixels, 600 page units across and 720 down, at the score's
    // present scale.
    const int column = CScoreItem::PageToPixels16 (s, 600), row = CScoreItem::PageToPixels16 (s, 720);
    const int undo = s->GetUndoCount();
    struct Case
    {
        juce::Point<int> at;
        int hOffset, vOffset;
    };
    // Each point lies three pixels inside a cell, and the offsets wanted are the cell's middle
    // across and its lower edge down. For the second case, column 1 and row 1: 600 + 300 = 900 and
    // 2 * 720 = 1440. The third is column 2 and row 0: 1200 + 300 = 1500 and 720.
    const Case cases[] = {
        { { left + 3, top + 3 }, 300, 720 },
        { { left + column + 3, top + row + 3 }, 900, 1440 },
        { { left + 2 * column + 3, top + 3 }, 1500, 720 },
    };
    for (const Case& k : cases)
    {
        // The count of page items must grow by one with each drop, which shows that the symbol
        // went to the page and not into a measure.
        const int before = s->GetNumPageItems();
        Pane()->itemDropped (Drop ("FrameDrop", k.at));
        ASSERT_EQ (s->GetNumPageItems(), before + 1);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Chord Symbol");
    }
    // the legend's entries, wherever the page keeps them in its list
    std::vector<std::pair<int, int>> placed;
    for (int i = 0; i < s->GetNumPageItems(); ++i)
        if (const CScoreItem* item = s->GetPageItem (i); item->IsGuitarFrame())
        {
            const auto* f = static_cast<const CGuitarFrame*> (item);
            EXPECT_EQ (f->pageNumber, 0);
            EXPECT_EQ (f->alwaysShow, 1);
            placed.push_back ({ f->GetHOffset(), f->GetVOffset() });
        }
    // Pairs sort by horizontal offset and then by vertical, so the comparison does not depend on
    // the order in which the page stores its items.
    std::sort (placed.begin(), placed.end());
    EXPECT_EQ (placed, (std::vector<std::pair<int, int>> { { 300, 720 }, { 900, 1440 }, { 1500, 720 } }));
    EXPECT_EQ (s->GetUndoCount(), undo + 3);

    // above the title block nothing; with the legend hidden the symbol goes to the staff, spelled
    // for the key (a flat key: E flat)
    Pane()->itemDropped (Drop ("FrameDrop", { left + 3, top - 4 }));
    EXPECT_EQ (s->GetUndoCount(), undo + 3);
    // The flag is changed on the open score, and the next drop must see it at once. That drop goes
    // to the spot above a note, and the total becomes four steps: three legend entries and this
    // one.
    s->m_bShowLegend = false;
    s->GetLine (0)->GetStaff (0)->SetKey (3); // three flats
    const auto head = HeadOf (Notes()[0]);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    Pane()->itemDropped (Drop ("FrameDrop", { head.x - 2, st->GetTopLineY (s->GetPage (0), 0) - 3 * (int) st->GetSpaceSize (s, 0) }));
    ASSERT_EQ (s->GetUndoCount(), undo + 4);
    int found = 0;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
        if (! it->IsDeleted())
        {
            ++found;
            EXPECT_EQ (static_cast<CGuitarFrame*> (it)->enharmonic, 1) << "spelled with a flat";
        }
    EXPECT_EQ (found, 1);
}

TEST_F (PageDropTest, OnlyTheFirstOfSeveralDroppedFilesCountsAndAFifthScoreIsRefused)
{
    OpenNotes();
    const juce::File fixture = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx");
    juce::StringArray files;
    for (int i = 0; i < 3; ++i)
    {
        const juce::File f = File ("drop" + juce::String (i) + ".kstx");
        // Each copy has a path of its own, so no drop names a file that is already open.
        ASSERT_TRUE (fixture.copyFileTo (f));
        files.add (f.getFullPathName());
    }
    EXPECT_TRUE (Pane()->isInterestedInFileDrag (files));
    EXPECT_FALSE (Pane()->isInterestedInFileDrag ({ File ("notes.txt").getFullPathName() }));
    // One score is open before this. The drop of three files makes it two, the two single drops
    // that follow make it four, and the fifth file must leave it at four.
    Pane()->filesDropped (files, 10, 10);
    EXPECT_EQ (gDocManager.GetNumScores(), 2) << "the first file opened, the others not";
    for (int i = 1; i < 3; ++i)
        Pane()->filesDropped ({ files[i] }, 10, 10);
    ASSERT_EQ (gDocManager.GetNumScores(), 4);
    const juce::File fifth = File ("fifth.kstx");
    ASSERT_TRUE (fixture.copyFileTo (fifth));
    Pane()->filesDropped ({ fifth.getFullPathName() }, 10, 10);
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
}

TEST_F (PageDropTest, ABracketDraggedRightStopsAtMinusItsWidthAndCtrlReachesLaterSystems)
{
    CScore* s = OpenBracketed();
    ASSERT_GE (s->GetLineCount(), 2);
    CLine* line = s->GetLine (0);
    CStaff* st = line->GetStaff (0);
    // A copy, not a reference: the drag changes the bracket in the score, while the width and
    // offset it started with are still needed for the checks.
    const TBracket b = st->m_brackets[0];
    ASSERT_EQ (b.type, 2);
    const CPage* page = line->GetPage();
    // The press is aimed at the middle of the bracket's width, converted from page units to pixels
    // and counted from the staff's left edge. In height it lies halfway between the two staves,
    // where the bracket runs but no staff line does.
    const int x = st->GetLeft (page) + (int) s->PageToScreen (b.hOffset + b.width / 2);
    const int y = (st->GetBottomLineY (page, -1) + line->GetStaff (1)->GetTopLineY (page, -1)) / 2;
    const int later = s->GetLine (1)->GetStaff (0)->m_brackets[0].hOffset;
    // Forty pixels is more than the bracket may travel. It stops where hOffset + width is 0, that
    // is with its right edge on the staff's left edge, whatever the rest of the drag asks for.
    DragFrom ({ x, y }, { 40, 0 });
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->m_brackets[0].hOffset, -b.width);
    EXPECT_EQ (s->GetLine (1)->GetStaff (0)->m_brackets[0].hOffset, later) << "without a key: this system only";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Bracket");
    // Besides checking nothing itself, this puts the bracket back under { x, y }, so that the Ctrl
    // drag can press the same point.
    CTaskRunner::Undo (*s);
    DragFrom ({ x, y }, { 40, 0 }, juce::ModifierKeys::ctrlModifier);
    for (int l = 0; l < s->GetLineCount(); ++l)
        EXPECT_EQ (s->GetLine (l)->GetStaff (0)->m_brackets[0].hOffset, -b.width) << "system " << l;
}

TEST_F (PageDropTest, AnAltBracketDragReachesTheRestOfItsPageOnly)
{
    // The score must be long enough to spill onto a second page, because the test compares systems
    // on both sides of the page break.
    CScore* s = OpenBracketed (240);
    int firstOnPage1 = -1;
    for (int l = 0; l < s->GetLineCount() && firstOnPage1 < 0; ++l)
        if (s->GetLine (l)->m_pageNumber == 1)
            firstOnPage1 = l;
    // This also stops the test when no system was found on page 1, since the index is then still
    // -1. At least two systems on the first page are needed to see the drag reach beyond its own
    // system.
    ASSERT_GE (firstOnPage1, 2) << "two systems on the first page, more on the next";
    CLine* line = s->GetLine (0);
    CStaff* st = line->GetStaff (0);
    const TBracket b = st->m_brackets[0];
    const CPage* page = line->GetPage();
    const int x = st->GetLeft (page) + (int) s->PageToScreen (b.hOffset + b.width / 2);
    const int y = (st->GetBottomLineY (page, -1) + line->GetStaff (1)->GetTopLineY (page, -1)) / 2;
    const int later = s->GetLine (firstOnPage1)->GetStaff (0)->m_brackets[0].hOffset;
    DragFrom ({ x, y }, { 40, 0 }, juce::ModifierKeys::altModifier);
    for (int l = 0; l < firstOnPage1; ++l)
        EXPECT_EQ (s->GetLine (l)->GetStaff (0)->m_brackets[0].hOffset, -b.width) << "system " << l;
    EXPECT_EQ (s->GetLine (firstOnPage1)->GetStaff (0)->m_brackets[0].hOffset, later) << "the next page keeps its own";
}

TEST_F (PageDropTest, ALyricLineStopsAHundredAndFiftyUnitsBelowTheOneAbove)
{
    CScore* s = OpenNotes();
    CStaff* st = s->GetLine (0)->GetStaff (0);
    // The indicator of a lyric line has a rectangle to press only while the cursor shows those
    // lines, so the flag is set before the rectangle is asked for and its width is checked.
    TScoreCursor c = s->GetCursor();
    c.m_bShowLyricLines = 1;
    s->SetCursor (c);
    // The offsets are copied before the drag, as the limit and the movement are both measured
    // against them.
    const int16_t first = st->m_lyricOffsets[0], third = st->m_lyricOffsets[2];
    const int16_t second = st->m_lyricOffsets[1];
    // line 2's indicator, dragged far up
    const TRect r = st->GetIndicatorRect (s->GetPage (0), 11);
    ASSERT_GT (r.w, 0);
    DragFrom ({ r.x + r.w / 2, r.y + r.h / 2 }, { 0, -60 });
    CStaff* now = s->GetLine (0)->GetStaff (0);
    EXPECT_EQ (now->m_lyricOffsets[0], first);
    EXPECT_GE (now->m_lyricOffsets[1], first + 150);
    EXPECT_LT (now->m_lyricOffsets[1], second);
    EXPECT_EQ (now->m_lyricOffsets[2] - third, now->m_lyricOffsets[1] - second) << "line 3 follows";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
}

namespace
{
// The middle of a beat-chart pulse's handle, in page-pane pixels.
juce::Point<int> PulseHandle (CScore& s, CBar& bar, int pulse)
{
    CBeatChart* chart = bar.GetBeatChart();
    const TPulse& p = chart->Pulses()[pulse];
    const int t = s.ScaleToScreen (6);
    // A handle is t pixels high. A pulse on a beat has its handle one t below the chart's top, one
    // between beats has it two t below. With t = 6 and the chart at 100, the middles are at 109
    // and 115. The max keeps the remainder from dividing by zero when a meter has no beat length.
    const int top = GetChartY (bar) + (p.clock % std::max<int> (1, bar.m_meter.beatClocks) == 0 ? t : 2 * t);
    return { bar.SlotToX (p.slot, bar.GetStaff (bar.m_bcStaff)), top + t / 2 };
}
} // namespace

TEST_F (PageDropTest, ABeatChartPulseStopsEightPixelsFromItsNeighboursAndPulseZeroKeepsItsSpace)
{
    CScore* s = OpenNotes();
    CBar* bar = s->GetBar (0);
    bar->m_flags |= CBar::kShowChart;
    bar->m_bcStaff = 0;
    CBeatChart* chart = bar->GetBeatChart();
    ASSERT_NE (chart, nullptr);
    ASSERT_GE (chart->GetNumPulses(), 3);
    // The pulses are copied out because the drags rewrite the chart's own array.
    const std::vector<TPulse> before (chart->Pulses(), chart->Pulses() + chart->GetNumPulses());
    // Everything is looked up from the score on each call, so the result is the position after the
    // latest drag or undo and does not rest on a pointer taken earlier.
    const auto x = [&] (int i) { return s->GetBar (0)->SlotToX (s->GetBar (0)->GetBeatChart()->Pulses()[i].slot, s->GetBar (0)->GetStaff (s->GetBar (0)->m_bcStaff)); };
    const int x0 = x (0), x1 = x (1), x2 = x (2);

    // the handle is what the press hits
    const auto handle = PulseHandle (*s, *bar, 1);
    THitInfo hit {};
    // The hit test is asked directly first. If the handle's point were wrong, the test would stop
    // here instead of failing later with a drag that moved nothing.
    CMeasuringArtist artist (*s);
    ASSERT_TRUE (bar->PtInItem (PlaceOf (*bar, &artist), { handle.x, handle.y }, hit));
    EXPECT_EQ (hit.kind, 1);
    EXPECT_EQ (hit.part, 1);

    struct Case
    {
        int dx;
        int wantX; // where pulse 1 stops
    };
    // Three hundred pixels either way is meant to overshoot the neighbour, so the pulse ends at
    // the limit: eight pixels before pulse 2 or eight after pulse 0.
    for (const Case& c : { Case { 300, x2 - 8 }, Case { -300, x0 + 8 } })
    {
        SCOPED_TRACE (c.dx);
        DragFrom (PulseHandle (*s, *s->GetBar (0), 1), { c.dx, 0 });
        // Two pixels of slack, because the pointer's position is turned into a slot and the slot
        // back into pixels.
        EXPECT_NEAR (x (1), c.wantX, 2);
        const TPulse* p = s->GetBar (0)->GetBeatChart()->Pulses();
        // The pulses must go on covering the slots without a gap or an overlap. If pulse 1 moves
        // from slot 10 to slot 14, pulse 0 grows by four slots and pulse 1 loses four, so that
        // pulse 2 can stay where it is.
        EXPECT_EQ (p[0].slot + p[0].numSlots, p[1].slot) << "the pulse before ends where it starts";
        EXPECT_EQ (p[1].slot + p[1].numSlots, p[2].slot);
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
        CTaskRunner::Undo (*s);
        EXPECT_EQ (x (1), x1);
        EXPECT_EQ (s->GetBar (0)->GetBeatChart()->Pulses()[1].slot, before[1].slot);
    }

    // pulse 0 moves the space before the first slot, never below nothing
    if (s->GetBar (0)->m_firstSlotSpace <= 0)
        s->GetBar (0)->m_firstSlotSpace = 60;
    DragFrom (PulseHandle (*s, *s->GetBar (0), 0), { -300, 0 });
    EXPECT_EQ (s->GetBar (0)->m_firstSlotSpace, 0);
}

TEST_F (PageDropTest, ALoopEndFollowsThePointerAndUndoRestoresTheTransportsRange)
{
    CScore* s = OpenNotes (4);
    ASSERT_EQ (s->GetLine (0)->m_numBars, 4);
    struct LoopShown
    {
        // Turns the loop display on for the length of the test. The destructor puts the old value
        // back even when an ASSERT leaves the test early, so the global flag does not leak into
        // the next one.
        LoopShown() : was (gFlags[kFlagLoop]) { gFlags[kFlagLoop] = 1; }
        ~LoopShown() { gFlags[kFlagLoop] = was; }
        uint8_t was;
    } shown;
    // The end measure is exclusive: a loop over measures 0 and 1 reads as { 0, 2 }.
    const auto range = [] {
        TTimeRange r;
        CTransport::GetLoopRange (&r);
        return std::pair { r.startBar, r.endBar };
    };
    // the end marker sits at the right end of the range's last measure, over the system
    const auto endMarker = [&] (int lastBar) {
        CBar* b = s->GetBar (lastBar);
        // m is six page units in pixels. The point lies half of it inside the measure's right edge
        // and two and a half of it above the system: with m = 6, three pixels in and fifteen up.
        const int m = (int) b->PageToPixels (s, 6.0f);
        return juce::Point<int> (b->GetRight() - m / 2, s->GetLine (0)->GetTopY() - 3 * m + m / 2);
    };
    struct Case
    {
        int first, last;  // the range before, by measures
        int toBar;        // the end dropped in the middle of this measure
        std::pair<int, int> want;
    };
    // dragged before the start, the range becomes the one measure before it
    for (const Case& c : { Case { 0, 1, 2, { 0, 3 } }, Case { 1, 2, 0, { 0, 1 } } })
    {
        SCOPED_TRACE (c.toBar);
        TTimeRange r;
        r.startBar = c.first;
        r.endBar = c.last + 1;
        CTransport::SetLoopRange (&r);
        const auto from = endMarker (c.last);
        THitInfo hit {};
        // The hit record also carries input: it tells the measure that the loop markers are on
        // show, and has to be set before the test of the point.
        hit.loopShown = true;
        CMeasuringArtist artist (*s);
        ASSERT_TRUE (s->GetBar (c.last)->PtInItem (PlaceOf (*s->GetBar (c.last), &artist), { from.x, from.y }, hit));
        EXPECT_EQ (hit.kind, 7);
        EXPECT_EQ (hit.part, 1);
        DragFrom (from, { s->GetBar (c.toBar)->GetCenterX() - from.x, 0 });
        EXPECT_EQ (range(), c.want);
        // The range is read from the transport, not from the score, so undo and redo must each
        // hand it back to the transport.
        CTaskRunner::Undo (*s);
        EXPECT_EQ (range(), (std::pair { c.first, c.last + 1 }));
        CTaskRunner::Redo (*s);
        EXPECT_EQ (range(), c.want);
    }
}

TEST_F (PageDropTest, AShiftClickOnTheDynamicsRowResetsItsMarksAsOneStep)
{
    CScore* s = OpenNotes();
    gDocManager.DoCommand (22016 + 4, -1); // an mp from the palette, at the cursor
    std::vector<CDynamic*> marks;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, DYNAMIC_OBJ);)
        marks.push_back (static_cast<CDynamic*> (it));
    ASSERT_EQ (marks.size(), 1u);
    // Set straight on the item, so it makes no undo step. The count is taken after it, and the
    // undo at the end must bring back 123 and not 0.
    marks[0]->SetVOffset (123); // moved off the row below the staff
    const int undo = s->GetUndoCount();
    TScoreCursor c = s->GetCursor();
    c.m_bShowDynamicRows = 1;
    s->SetCursor (c);
    const TRect r = s->GetLine (0)->GetStaff (0)->GetIndicatorRect (s->GetPage (0), 4);
    ASSERT_GT (r.w, 0);
    DragFrom ({ r.x + r.w / 2, r.y + r.h / 2 }, { 0, 0 }, juce::ModifierKeys::shiftModifier);
    CDynamic* mark = nullptr;
    // The mark is looked up again after the gesture, and again after the undo, instead of trusting
    // the earlier pointer. One mark exists, so the last one found is the one meant.
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, DYNAMIC_OBJ);)
        mark = static_cast<CDynamic*> (it);
    ASSERT_NE (mark, nullptr);
    EXPECT_EQ (mark->GetVOffset(), 0) << "back on the row";
    ASSERT_EQ (s->GetUndoCount(), undo + 1) << "a Shift release without a move is a step";
    CTaskRunner::Undo (*s);
    mark = nullptr;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, DYNAMIC_OBJ);)
        mark = static_cast<CDynamic*> (it);
    ASSERT_NE (mark, nullptr);
    EXPECT_EQ (mark->GetVOffset(), 123);
}

TEST_F (PageDropTest, ALockedStaffStaysAndAGrandStaffsLowerStaffStopsEightHundredBelow)
{
    CScore* s = OpenNotes (2, [] (CScore& score) { score.GetTrack (0)->SetStaffType (1, 0, 0, true); });
    CStaff* st = s->GetLine (0)->GetStaff (0);
    ASSERT_EQ (st->GetNumStaves(), 2);
    const int distance = st->m_distance[0];
    // The staves must start well over 800 units apart, or the drag would have no room to show that
    // it stops there.
    ASSERT_GT (distance, 900);
    // the lower staff dragged far up stops 800 units below the upper one
    DragFrom ({ st->GetRight (s->GetPage (0)) - 1, st->GetStaffY (s->GetPage (0), 1) }, { 0, -200 });
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->m_distance[0], 800);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->m_distance[0], distance);

    // a locked staff does not move, and leaves no step
    st = s->GetLine (0)->GetStaff (0);
    st->m_flags |= CStaff::kLocked;
    const int undo = s->GetUndoCount();
    const int vOffset = s->GetLine (0)->m_vOffset;
    // Two drags, one for each thing a staff can change: the upper stave would move the whole
    // system through m_vOffset, the lower one would alter m_distance. Both values and the undo
    // count have to stay.
    DragFrom ({ st->GetRight (s->GetPage (0)) - 1, st->GetStaffY (s->GetPage (0), 0) }, { 0, 40 });
    DragFrom ({ st->GetRight (s->GetPage (0)) - 1, st->GetStaffY (s->GetPage (0), 1) }, { 0, -40 });
    EXPECT_EQ (s->GetLine (0)->m_vOffset, vOffset);
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->m_distance[0], distance);
    EXPECT_EQ (s->GetUndoCount(), undo);
}

namespace
{
// The library page as a drop asks it: always this device's first instrument.
class TFakeLibrary : public CInstrumentDropSource
{
public:
    // Registers itself as the global source that is asked for the instrument during a drop, and
    // the destructor clears it again. An object must therefore be in scope when the drop is sent,
    // and two should not live at once, as the first to go would clear the pointer for both.
    explicit TFakeLibrary (int device) : m_device (device) { gInstrumentDropSource = this; }
    ~TFakeLibrary() override { gInstrumentDropSource = nullptr; }
    bool GetDropSettings (TTrackRequest& request) override
    {
        request.device = m_device;
        request.libraryIndex = 0;
        request.number = 0;
        return true;
    }
    int m_device;
};

// Every channel of a device taken by the score's two tracks, eight voices each.
void FillDevice (CScore& s, int device)
{
    for (int t = 0; t < 2; ++t)
    {
        CTrack* track = s.GetTrack (t);
        track->m_voices[0].deviceId = device;
        for (int v = 0; v < 8; ++v)
            track->m_voices[v].channel = t * 8 + v;
    }
}
} // namespace

TEST_F (PageDropTest, AnInstrumentOnAFullDeviceAsksFirstAndTheOtherPlayerTakesIt)
{
    CScore* s = OpenBracketed();
    CLine* line = s->GetLine (0);
    const CPage* page = line->GetPage();
    // between the two staves: a new track goes in there
    const juce::Point<int> between { (s->GetBar (1)->GetLeft() + s->GetBar (1)->GetRight()) / 2,
                                     (line->GetStaff (0)->GetBottomLineY (page, -1) + line->GetStaff (1)->GetTopLineY (page, -1)) / 2 };
    std::vector<juce::String> asked;
    int answer = CYesNoCancel::kNo; // the "Cancel" button
    // Answers each modal request in place of the user and notes the text of the yes/no questions.
    // The answer is captured by reference, so the test changes the reply between drops without a
    // new script.
    CScopedModalScript script ([&] (const TModalRequest& r) {
        if (auto* q = dynamic_cast<CYesNoCancel*> (r.component))
            asked.push_back (r.title + "|" + q->m_heading + "|" + q->m_message);
        return TModalAnswer { answer, {} };
    });

    struct Case
    {
        int full, dropped;
        const char* question; // the second player offered only while it has a free channel
    };
    for (const Case& c : { Case { 2, 2, "Do you want to continue and use channel '1' or cancel?" },
                           Case { 1, 1, "Do you want to use GM Player 1 or cancel?" } })
    {
        SCOPED_TRACE (c.question);
        // The second round writes over the same two tracks, so the device filled in the first
        // round is no longer the one they name.
        FillDevice (*s, c.full);
        TFakeLibrary library (c.dropped);
        const int undo = s->GetUndoCount();
        // Taken after the device was filled, so a difference can come only from the drop that was
        // cancelled.
        const juce::MemoryBlock before = SavedBytes (*s);
        asked.clear();
        answer = CYesNoCancel::kNo;
        Pane()->itemDropped (Drop ("InstrumentDrop", between));
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked[0], juce::String ("Problem|There are no free channels for this device.|") + c.question);
        EXPECT_EQ (s->GetNumTracks(), 2) << "Cancel changes nothing";
        EXPECT_EQ (s->GetUndoCount(), undo);
        EXPECT_TRUE (SavedBytes (*s) == before) << "Cancel leaves the document's bytes";

        // The same drop is sent again with the other answer, and the undo that follows returns the
        // score to two tracks for the next round.
        answer = CYesNoCancel::kYes;
        Pane()->itemDropped (Drop ("InstrumentDrop", between));
        ASSERT_EQ (s->GetNumTracks(), 3) << "Yes inserts the track between the two";
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Track");
        CTaskRunner::Undo (*s);
        ASSERT_EQ (s->GetNumTracks(), 2);
    }
}

namespace
{
// A folder's file tree as the browser shows it, `name` selected once the folder was read.
struct TFileTreeSource
{
    TFileTreeSource (const juce::File& folder, const juce::String& name)
    {
        // The folder is read on this thread, while its results reach the list and the tree through
        // the message loop. Hence the two waits that run that loop: first for the reading to end,
        // then for the rows to appear. Each gives up after 200 turns of 10 ms, about two seconds,
        // and the caller checks the selected file in case nothing was selected.
        thread.startThread();
        list.setDirectory (folder, false, true);
        for (int i = 0; i < 200 && list.isStillLoading(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        for (int i = 0; i < 200 && tree.getNumRowsInTree() < list.getNumFiles(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        for (int i = 0; i < tree.getNumRowsInTree(); ++i)
            if (auto* row = tree.getItemOnRow (i); row != nullptr && row->getUniqueName().endsWith (name))
                row->setSelected (true, true);
    }
    // The thread is stopped before any member goes, with up to a second to finish.
    ~TFileTreeSource() { thread.stopThread (1000); }
    // The order of these members matters: the list refers to the thread and the tree to the list,
    // so they are built in this order and destroyed in reverse.
    juce::TimeSliceThread thread { "file tree" };
    juce::DirectoryContentsList list { nullptr, thread };
    juce::FileTreeComponent tree { list };
};

// A type-0 file of four quarter notes.
void WriteMidiFile (const juce::File& f)
{
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 4; ++i)
    {
        // At 480 ticks to the quarter, note i starts at 480 * i and ends 80 ticks before the next:
        // the second sounds from 480 to 880.
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 90), 480.0 * i);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60 + i), 480.0 * i + 400.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    juce::FileOutputStream out (f);
    // A failure here leaves this helper but not the test that called it.
    ASSERT_TRUE (out.openedOk());
    // A file stream opens at the end of a file that already exists, so it is moved to the start
    // and cut off there to replace the old content.
    out.setPosition (0);
    out.truncate();
    midi.writeTo (out);
}
} // namespace

TEST_F (PageDropTest, OnAScoreWithoutTracksOnlyAnInstrumentIsTaken)
{
    CScore* s = OpenNotes();
    // The score is opened with a track and then emptied, so the pane shows a document that is open
    // but has no tracks. That is the state the drops below are tried in.
    ASSERT_TRUE (gDocManager.DeleteTrackAt (0));
    ASSERT_TRUE (s->IsEmpty());
    ASSERT_NE (Pane(), nullptr);
    const juce::File folder = File ("dropped");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (folder.getChildFile ("other.kstx")));
    WriteMidiFile (folder.getChildFile ("notes.mid"));
    TFileTreeSource browser (folder, "other.kstx");
    ASSERT_EQ (browser.tree.getSelectedFile (0), folder.getChildFile ("other.kstx"));

    CGuitarFrame frame;
    frame.SetDefaults();
    TScoreCursor c = s->GetCursor();
    c.m_pItem = &frame; // a chord symbol carried from the Chords page
    s->SetCursor (c);
    CDragExprFrame expression;
    expression.m_expression.SetName ("dolce");
    // One snapshot serves for all four drops: a chord symbol, an expression, a file from the
    // browser and a file from outside. Bytes, undo count and number of scores together would show
    // a change made by any of them.
    const juce::MemoryBlock before = SavedBytes (*s);
    const int undo = s->GetUndoCount();
    const juce::Point<int> p { 200, 200 };
    Pane()->itemDropped (Drop ("FrameDrop", p));
    Pane()->itemDropped (Drop (CDragExprFrame::kDescription, p, &expression));
    Pane()->itemDropped (Drop ("FileTree", p, &browser.tree));
    Pane()->filesDropped ({ folder.getChildFile ("notes.mid").getFullPathName() }, p.x, p.y);
    c = s->GetCursor();
    // The cursor holds a plain pointer to a local of this test, so it is cleared once the drops
    // are done.
    c.m_pItem = nullptr;
    s->SetCursor (c);
    EXPECT_EQ (gDocManager.GetNumScores(), 1) << "the browser's score was not opened";
    EXPECT_EQ (gActiveScore, s);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_TRUE (SavedBytes (*s) == before);

    // an instrument becomes the first track; after it the same browser drop opens its score
    TFakeLibrary library (0);
    Pane()->itemDropped (Drop ("InstrumentDrop", p));
    ASSERT_EQ (s->GetNumTracks(), 1);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Track");
    // The source and the point are unchanged from the drop that was ignored, so the track is what
    // makes the difference.
    Pane()->itemDropped (Drop ("FileTree", p, &browser.tree));
    EXPECT_EQ (gDocManager.GetNumScores(), 2);
}

namespace
{
// Three tracks whose first measure has a Hollywood time signature, shown on the first and the
// last track only: the line joins them through the middle one.
CScore* OpenHollywood (CPagePane* (*pane)())
{
    {
        CScore three;
        EXPECT_TRUE (three.SetupNewScore (ProgramLayoutContext (&three), 3, 4, true));
        for (int b = 0; b < three.GetNumBars(); ++b)
            three.GetBar (b)->m_meter.flags |= TMeter::kHollywood;
        // The middle track's meter is switched off on the track and also on its staff in every
        // system, which leaves the signature to the outer two.
        three.GetTrack (1)->m_staffFlags &= (uint16_t) ~CTrack::kDrawMeters;
        for (int l = 0; l < three.GetLineCount(); ++l)
            three.GetLine (l)->GetStaff (1)->m_flags |= CStaff::kHideMeter;
        const juce::File f = juce::File::createTempFile ("Hollywood.kstx");
        EXPECT_EQ (three.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
    }
    // Drawing is what fills in the line's position on the measure, so it has to happen before a
    // test asks where the line is.
    juce::Image image (juce::Image::ARGB, pane()->getWidth(), pane()->getHeight(), true);
    juce::Graphics g (image);
    pane()->paintEntireComponent (g, false);
    return gActiveScore;
}

// A point of the first measure's line, in the gap below the first staff.
juce::Point<int> OnHollywoodLine (CScore* s)
{
    CLine* line = s->GetLine (0);
    const CPage* page = line->GetPage();
    // Halfway between the first two staves, where the line can be pressed without touching a
    // staff. The x comes from the last paint, so after a change of zoom the pane must be painted
    // before this is called.
    const int y = (line->GetStaff (0)->GetBottomLineY (page, -1) + line->GetStaff (1)->GetTopLineY (page, -1)) / 2;
    return { s->GetBar (0)->m_hollywood.centerHPos, y };
}
} // namespace

TEST_F (PageDropTest, AHollywoodLineMovesByThePagesUnitsPerPixelOfTheZoom)
{
    CScore* s = OpenHollywood (&Pane);
    ASSERT_GT (s->GetBar (0)->m_hollywood.centerHPos, 0) << "the signature was drawn";
    gCursorMode = kSelectTool;
    // The units wanted follow 300 divided by the zoom: 300 / 75 = 4 and 300 / 100 = 3. At 375 and
    // 400 the quotient is less than one, and a pixel must still move the line by 1.
    for (auto [zoom, units] : { std::pair { 75, 4 }, { 100, 3 }, { 375, 1 }, { 400, 1 } })
    {
        SCOPED_TRACE (zoom);
        gDocManager.SetZoom (zoom, false);
        {
            juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
            juce::Graphics g (image);
            Pane()->paintEntireComponent (g, false);
        }
        const auto p = OnHollywoodLine (s);
        Pane()->mouseMove (At (p, {}));
        Pane()->mouseDown (At (p));
        EXPECT_EQ (Pane()->m_hoverKind, 12);
        // The task exists between the press and the release, so it is examined before the mouse
        // goes up.
        auto* task = dynamic_cast<CDragHollywood*> (gScoreView->m_pDragTask);
        ASSERT_NE (task, nullptr);
        EXPECT_EQ (task->m_bar, 0);
        EXPECT_EQ (task->m_part, 1);
        Pane()->mouseDrag (At (p + juce::Point<int> (3, 0), juce::ModifierKeys::leftButtonModifier, p));
        // The step is measured from the third pixel to the fourth, so whatever the first move of a
        // drag does stays out of the result. At zoom 75 this one pixel must add 4 units.
        const int before = s->GetBar (0)->m_hollywood.xOffset;
        Pane()->mouseDrag (At (p + juce::Point<int> (4, 0), juce::ModifierKeys::leftButtonModifier, p));
        EXPECT_EQ (s->GetBar (0)->m_hollywood.xOffset - before, units);
        Pane()->mouseUp (At (p + juce::Point<int> (4, 0), {}, p));
        EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");
        CTaskRunner::Undo (*s);
        EXPECT_EQ (s->GetBar (0)->m_hollywood.xOffset, 0);
    }
    // The zoom is set through the shared document manager, so it is put back for whatever runs
    // next.
    gDocManager.SetZoom (100, false);
}

TEST_F (PageDropTest, HollywoodGapsStayWithinTheirLimitsAndACommandReleaseReachesEveryMeasure)
{
    CScore* s = OpenHollywood (&Pane);
    const int undo = s->GetUndoCount();
    // Runs the drag task without the pane, so that the part pressed can be chosen freely. It keeps
    // the order the task expects: hit, Begin, press, ten moves, release. The task then goes to the
    // score, which takes ownership, if it has something to undo; otherwise the unique_ptr deletes
    // it.
    auto drag = [s] (int part, juce::Point<int> by, bool command) {
        gFlags[kFlagShift] = 0;
        THitInfo hit {};
        hit.bar = s->GetBar (1);
        hit.part = part;
        auto task = std::make_unique<CDragHollywood>();
        task->SetPressHit (hit);
        EXPECT_TRUE (task->Begin (s, "Drag"));
        const TPoint from { 100, 100 };
        task->MouseDown (from);
        for (int i = 1; i <= 10; ++i)
            task->MouseDrag ({ from.x + by.x * i / 10, from.y + by.y * i / 10 });
        // Command is raised for the release alone, because the release decides how far the change
        // reaches. It is cleared straight after, so that the next drag starts without it.
        gFlags[kFlagCommand] = command ? 1 : 0;
        task->MouseUp ({ from.x + by.x, from.y + by.y });
        gFlags[kFlagCommand] = 0;
        if (task->IsUndoable())
            s->AddTask (task.release());
    };
    // without the alternate meter font a gap drag moves the line sideways only
    drag (2, { 10, -300 }, false);
    EXPECT_EQ (s->GetBar (1)->m_hollywood.topGapOffset, 0);
    EXPECT_NE (s->GetBar (1)->m_hollywood.xOffset, 0);
    CTaskRunner::Undo (*s);

    for (int b = 0; b < s->GetNumBars(); ++b)
        s->GetBar (b)->m_meter.flags |= TMeter::kAlternateFont;
    drag (2, { 0, -300 }, false);
    EXPECT_EQ (s->GetBar (1)->m_hollywood.topGapOffset, 400) << "up widens the gap above, to its limit";
    CTaskRunner::Undo (*s);
    // Part 3 is the lower gap. The same upward drag takes its offset the other way, to the
    // negative limit.
    drag (3, { 0, -300 }, false);
    EXPECT_EQ (s->GetBar (1)->m_hollywood.bottomGapOffset, -400);
    CTaskRunner::Undo (*s);

    // a release with Command gives every measure and the score's default the dragged gap
    drag (2, { 0, -10 }, true);
    const int gap = s->GetBar (1)->m_hollywood.topGapOffset;
    EXPECT_GT (gap, 0);
    for (int b = 0; b < s->GetNumBars(); ++b)
        EXPECT_EQ (s->GetBar (b)->m_hollywood.topGapOffset, gap) << "measure " << b;
    EXPECT_EQ (s->m_hollywoodTopGap, gap);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetBar (0)->m_hollywood.topGapOffset, 0);
    EXPECT_EQ (s->m_hollywoodTopGap, 0);

    // a press without a move leaves no step
    const auto pos = s->GetUndoPos();
    drag (1, { 0, 0 }, false);
    EXPECT_EQ (s->GetUndoPos(), pos);
}
