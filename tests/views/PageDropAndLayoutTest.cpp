// Drops on a page (chord symbols, files) and the layout drags of brackets and row indicators and
// the page menu's playback channel, each through the page pane's own handlers.
#include "PageMouseFixture.h"
#include "TestPaths.h"
#include "items/CGuitarFrame.h"
#include "score/CBar.h"
#include "score/ScoreTypes.h"

namespace
{
class PageDropTest : public PageMouseTest
{
protected:
    // A two-track score, the tracks bracketed together in every system.
    CScore* OpenBracketed()
    {
        {
            CScore two;
            EXPECT_TRUE (two.SetupNewScore (2, 8, true));
            for (int l = 0; l < two.GetLineCount(); ++l)
                two.GetLine (l)->SetBracket (2, 0, 1, true);
            const juce::File f = File ("Two.kstx");
            EXPECT_EQ (two.Save (f.getFullPathName()), 0);
            EXPECT_TRUE (gDocManager.OpenScore (f, false));
        }
        juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
        juce::Graphics g (image);
        Pane()->paintEntireComponent (g, false);
        return gActiveScore;
    }
    static juce::DragAndDropTarget::SourceDetails Drop (const char* what, juce::Point<int> p)
    {
        return { juce::var (what), juce::WeakReference<juce::Component>(), p };
    }
    static void DragFrom (juce::Point<int> from, juce::Point<int> delta, juce::ModifierKeys keys = {})
    {
        const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        Pane()->mouseMove (At (from, keys));
        Pane()->mouseDown (At (from, held));
        auto q = from;
        const int steps = std::max (std::abs (delta.x), std::abs (delta.y));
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
    s->SetCursor (c);
    const auto head = HeadOf (Notes()[1]);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const juce::Point<int> drop { head.x - 2, st->GetTopLineY (0) - 3 * (int) st->GetSpaceSize (0) };
    const int undo = s->GetUndoCount();
    Pane()->itemDropped (Drop ("FrameDrop", drop));
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (s->GetUndoText(), "Undo Insert Chord Symbol");
    int found = 0;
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

TEST_F (PageDropTest, OnlyTheFirstOfSeveralDroppedFilesCountsAndAFifthScoreIsRefused)
{
    OpenNotes();
    const juce::File fixture = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx");
    juce::StringArray files;
    for (int i = 0; i < 3; ++i)
    {
        const juce::File f = File ("drop" + juce::String (i) + ".kstx");
        ASSERT_TRUE (fixture.copyFileTo (f));
        files.add (f.getFullPathName());
    }
    EXPECT_TRUE (Pane()->isInterestedInFileDrag (files));
    EXPECT_FALSE (Pane()->isInterestedInFileDrag ({ File ("notes.txt").getFullPathName() }));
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
    gArtist->SetGraphics (GetMeasureGraphics());
    CLine* line = s->GetLine (0);
    CStaff* st = line->GetStaff (0);
    const TBracket b = st->m_brackets[0];
    ASSERT_EQ (b.type, 2);
    const int x = st->GetLeft() + (int) s->PageToScreen (b.hOffset + b.width / 2);
    const int y = (st->GetBottomLineY (-1) + line->GetStaff (1)->GetTopLineY (-1)) / 2;
    const int later = s->GetLine (1)->GetStaff (0)->m_brackets[0].hOffset;
    DragFrom ({ x, y }, { 40, 0 });
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->m_brackets[0].hOffset, -b.width);
    EXPECT_EQ (s->GetLine (1)->GetStaff (0)->m_brackets[0].hOffset, later) << "without a key: this system only";
    EXPECT_EQ (s->GetUndoText(), "Undo Drag Bracket");
    s->Undo();
    DragFrom ({ x, y }, { 40, 0 }, juce::ModifierKeys::ctrlModifier);
    for (int l = 0; l < s->GetLineCount(); ++l)
        EXPECT_EQ (s->GetLine (l)->GetStaff (0)->m_brackets[0].hOffset, -b.width) << "system " << l;
}

TEST_F (PageDropTest, ALyricLineStopsAHundredAndFiftyUnitsBelowTheOneAbove)
{
    CScore* s = OpenNotes();
    gArtist->SetGraphics (GetMeasureGraphics());
    CStaff* st = s->GetLine (0)->GetStaff (0);
    TScoreCursor c = s->GetCursor();
    c.m_bShowLyricLines = 1;
    s->SetCursor (c);
    const int16_t first = st->m_lyricOffsets[0], third = st->m_lyricOffsets[2];
    const int16_t second = st->m_lyricOffsets[1];
    // line 2's indicator, dragged far up
    const TRect r = st->GetIndicatorRect (11);
    ASSERT_GT (r.w, 0);
    DragFrom ({ r.x + r.w / 2, r.y + r.h / 2 }, { 0, -60 });
    CStaff* now = s->GetLine (0)->GetStaff (0);
    EXPECT_EQ (now->m_lyricOffsets[0], first);
    EXPECT_GE (now->m_lyricOffsets[1], first + 150);
    EXPECT_LT (now->m_lyricOffsets[1], second);
    EXPECT_EQ (now->m_lyricOffsets[2] - third, now->m_lyricOffsets[1] - second) << "line 3 follows";
    EXPECT_EQ (s->GetUndoText(), "Undo Drag");
}
