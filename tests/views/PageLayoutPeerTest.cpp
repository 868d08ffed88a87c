// Layout edits on the engraved pages as a user makes them: the main window on the X display and
// the mouse through its peer, on a copy of a stored two-track score (Flute, Cello).
#include "support/FixturePlace.h"
#include "support/MeasuringArtist.h"
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include <cstring>
#include <juce_gui_extra/juce_gui_extra.h>
#include "drawing/CArtist.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "items/CLyric.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CTaskRunner.h"
#include "views/CTextInputBox.h"
#include "app/TEngraverSettings.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "support/PeerMouse.h"
#include "commands/CurrentRecords.h"

namespace
{
class PageLayoutPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        gMainWindow = new CMainWindow();
        m_mouse.window = gMainWindow;
        gMainWindow->setBounds (0, 0, 1280, 900);
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        for (int wait = 0; wait < 30 && ! Pane()->IsPainted(); ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_TRUE (Pane()->IsPainted());
        gCursorMode = kSelectTool;
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (gScoreView != nullptr)
            gScoreView->m_pDragTask = nullptr;
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        DocManagerTest::TearDown();
    }
    static CPagePane* Pane() { return gScoreView->GetPagePane (0); }

    // Moves there first (the hover test), then presses, moves one pixel at a time and releases.
    void PeerDrag (juce::Point<int> from, juce::Point<int> delta, juce::ModifierKeys keys = {})
    {
        m_mouse.Drag (*Pane(), from, from + delta, PeerMouse::PixelSteps (delta), keys, PeerMouse::Approach::onto);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    static CStaff* Staff (int system, int track)
    {
        CLine* line = gActiveScore->GetLine (system);
        return line != nullptr ? line->GetStaff (track) : nullptr;
    }
    // A staff's distance from the staff above (a zero stands for the engraver's default).
    static int StaffGap (int system, int track)
    {
        CStaff* st = Staff (system, track);
        return st->m_vOffset > 0 ? st->m_vOffset : (int) st->ScaleUnits ((float) gActiveScore->m_engraver.staffSpace);
    }
    static void PaintPane()
    {
        juce::Image image (juce::Image::ARGB, Pane()->getWidth(), Pane()->getHeight(), true);
        juce::Graphics g (image);
        Pane()->paintEntireComponent (g, false);
    }
    juce::MemoryBlock SavedBytes (const juce::String& name)
    {
        const juce::File f = File (name), kept = gActiveScore->GetFile();
        EXPECT_EQ (gActiveScore->Save (f.getFullPathName()), 0);
        gActiveScore->SetFile (kept); // the document's own file stays its file
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    juce::File m_file;
    PeerMouse m_mouse { 1000 };
};
} // namespace

TEST_F (PageLayoutPeerTest, TitleAndStaffDragsAreOneStepEachAndUndoToTheSameBytes)
{
    CScore* s = gActiveScore;
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 2);
    ASSERT_GE (s->GetLineCount(), 2);
    ASSERT_EQ (s->GetLine (1)->m_pageNumber, s->GetLine (0)->m_pageNumber);
    const juce::MemoryBlock before = SavedBytes ("snapshot.kstx");
    const int16_t zoom = s->m_zoomPct; // the view's zoom is no edit: the window may fit it meanwhile
    const int undo = s->GetUndoCount();

    // the title, 40 pixels right
    CPage* page = s->GetPage (0);
    int32_t r[4];
    std::memcpy (r, page->m_titleRects[0], sizeof r);
    ASSERT_GT (r[2], 0) << "the title was drawn";
    TTitleItem title {};
    s->GetTitleItem (0, &title);
    const int x0 = title.xOffset;
    PeerDrag ({ r[0] + r[2] / 2, r[1] + r[3] / 2 }, { 40, 0 });
    s->GetTitleItem (0, &title);
    EXPECT_NEAR (title.xOffset - x0, 512, 13);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Title Item");

    // the Cello staff's right edge in the first system, 40 pixels down with Alt
    CStaff* cello = Staff (0, 1);
    const int gap0 = StaffGap (0, 1), gap1 = StaffGap (1, 1);
    const int flute0 = StaffGap (1, 0);
    PeerDrag ({ cello->GetRight (page) - 1, cello->GetStaffY (page, 0) }, { 0, 40 }, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (StaffGap (0, 1) - gap0, 512, 13);
    EXPECT_NEAR (StaffGap (1, 1) - gap1, 512, 13) << "Alt: the same staff of the page's later systems";
    EXPECT_EQ (StaffGap (1, 0), flute0);
    ASSERT_EQ (s->GetUndoCount(), undo + 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Staff");

    // the saved file holds both
    {
        SavedBytes ("dragged.kstx");
        CScore saved;
        ASSERT_EQ (saved.Open (File ("dragged.kstx"), gArtist, {}), 0);
        TTitleItem t {};
        saved.GetTitleItem (0, &t);
        EXPECT_NEAR (t.xOffset - x0, 512, 13);
        for (int system : { 0, 1 })
        {
            CStaff* st = saved.GetLine (system)->GetStaff (1);
            EXPECT_NEAR (st->m_vOffset - (system == 0 ? gap0 : gap1), 512, 13) << "system " << system;
        }
    }
    gActiveScore = s;
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    s->m_zoomPct = zoom;
    EXPECT_EQ (SavedBytes ("snapshot.kstx"), before);
}

TEST_F (PageLayoutPeerTest, TheHandNearAStaffsStartReordersTheTracks)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 2);
    const juce::String first = s->GetTrack (0)->GetName (false), second = s->GetTrack (1)->GetName (false);
    gCursorMode = kHandTool;
    CStaff* cello = Staff (0, 1);
    const TRect r = cello->GetRect (s->GetPage (0));
    const juce::Point<int> grip { r.x - 50, r.y + r.h / 2 };
    const int undo = s->GetUndoCount();

    // dropped where it was: no undo entry
    PeerDrag (grip, { 0, 3 });
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (s->GetTrack (1)->GetName (false), second);

    // dropped above the first staff: it becomes the first track
    const int up = Staff (0, 1)->GetTopLineY (s->GetPage (0), -1) - Staff (0, 0)->GetTopLineY (s->GetPage (0), -1) + 10;
    PeerDrag (grip, { 0, -up });
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Reorder Tracks");
    EXPECT_EQ (s->GetTrack (0)->GetName (false), second);
    EXPECT_EQ (s->GetTrack (1)->GetName (false), first);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetTrack (0)->GetName (false), first);

    // with the Flute doubled, the Cello dropped between the first and the second staff
    // becomes the second track
    ASSERT_EQ (gDocManager.DuplicateTrack (0, true), 1);
    ASSERT_EQ (s->GetNumTracks(), 3);
    PaintPane();
    const TRect third = Staff (0, 2)->GetRect (s->GetPage (0));
    const int between = (Staff (0, 0)->GetTopLineY (s->GetPage (0), -1) + Staff (0, 1)->GetTopLineY (s->GetPage (0), -1)) / 2;
    const int steps = s->GetUndoCount();
    PeerDrag ({ third.x - 50, third.y + third.h / 2 }, { 0, between - third.y });
    ASSERT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Reorder Tracks");
    EXPECT_EQ (s->GetTrack (0)->GetName (false), first);
    EXPECT_EQ (s->GetTrack (1)->GetName (false), second);
    EXPECT_EQ (s->GetTrack (2)->GetName (false), first);
}

TEST_F (PageLayoutPeerTest, ASystemComesNoCloserThanTheSystemGapLessFourHundred)
{
    CScore* s = gActiveScore;
    ASSERT_GE (s->GetLineCount(), 2);
    CLine* second = s->GetLine (1);
    ASSERT_EQ (second->m_pageNumber, 0);
    CStaff* flute = Staff (1, 0);
    // far up: the system stops at the limit
    PeerDrag ({ flute->GetRight (second->GetPage()) - 1, flute->GetStaffY (second->GetPage(), 0) }, { 0, -300 });
    EXPECT_EQ (s->GetLine (1)->m_vOffset >= s->m_engraver.systemSpace - 400, true);
    EXPECT_LT (s->GetLine (1)->m_vOffset, s->m_engraver.systemSpace - 400 + 200) << "it went up as far as allowed";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Staff");
}

TEST_F (PageLayoutPeerTest, SidewaysTheLeftHalfIndentsAndTheRightHalfShortens)
{
    CScore* s = gActiveScore;
    CLine* line = s->GetLine (0);
    const int h0 = line->m_hOffset, e0 = line->m_endHOffset;
    CStaff* flute = Staff (0, 0);
    PeerDrag ({ flute->GetLeft (s->GetPage (0)) + 1, flute->GetStaffY (s->GetPage (0), 0) }, { 20, 0 });
    EXPECT_GT (s->GetLine (0)->m_hOffset, h0);
    EXPECT_EQ (s->GetLine (0)->m_endHOffset, e0);
    // the right end dragged outwards stops at 0
    flute = Staff (0, 0);
    PeerDrag ({ flute->GetRight (s->GetPage (0)) - 1, flute->GetStaffY (s->GetPage (0), 0) }, { 30, 0 });
    EXPECT_EQ (s->GetLine (0)->m_endHOffset, 0);
}

namespace
{
// The first live note of a track's measure.
CNote* FirstNoteOf (CScore& s, int track, int bar)
{
    CTrkBar* tb = s.GetTrkBar (track, bar);
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
        if (! it->IsDeleted() && it->IsNote())
            return static_cast<CNote*> (it);
    return nullptr;
}

// The live lyrics of a track's measure: (clock, text, dash).
std::vector<std::tuple<int, juce::String, bool>> LyricsOf (CScore& s, int track, int bar)
{
    std::vector<std::tuple<int, juce::String, bool>> out;
    CTrkBar* tb = s.GetTrkBar (track, bar);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        if (! it->IsDeleted())
        {
            auto* l = static_cast<CLyric*> (it);
            out.emplace_back (l->GetClock(), l->GetText(), l->Has (CLyric::kIsDash));
        }
    return out;
}
} // namespace

// The whole run: menus, lyrics, the title and a staff dragged, saved; every step undone gives
// back the document's bytes.
TEST_F (PageLayoutPeerTest, MenusLyricsAndDragsOnThePageAsAUserUsesThem)
{
    CScore* s = gActiveScore;
    const juce::MemoryBlock original = SavedBytes ("original.kstx");
    const int16_t zoom = s->m_zoomPct; // the view's zoom is no edit: the window may fit it meanwhile
    CMeasuringArtist artist (*s);
    const int undo = s->GetUndoCount();
    const auto undoPos = s->GetUndoPos();
    std::vector<juce::String> menus;
    answer = [&] (const TModalRequest& r) {
        if (r.kind != TModalRequest::kPopupMenu || r.menu == nullptr)
            return TModalAnswer {};
        juce::String texts;
        int duplicate = 0;
        for (juce::PopupMenu::MenuItemIterator it (*r.menu, true); it.next();)
        {
            texts << it.getItem().text << "|";
            if (it.getItem().text == "Duplicate Track Below")
                duplicate = it.getItem().itemID;
        }
        menus.push_back (texts);
        return TModalAnswer { duplicate, {} };
    };

    // a right click on a note: its own menu, the note selected
    CNote* note = FirstNoteOf (*s, 0, 0);
    ASSERT_NE (note, nullptr);
    const TRect head = note->GetExtraRect (FixturePlace (*s->GetTrkBar (0, 0), &artist), 0);
    const juce::Point<int> onNote { head.x + head.w / 2, head.y + head.h / 2 };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    m_mouse.Click (*Pane(), onNote, right, 1, PeerMouse::Approach::onto);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_FALSE (menus[0].contains ("Duplicate Track Below")) << "the note's menu, not the page's";
    EXPECT_TRUE (FirstNoteOf (*s, 0, 0)->IsSelected());

    // a right click on empty Flute staff space: the page menu, "Duplicate Track Below"
    CStaff* flute = Staff (0, 0);
    CBar* bar = s->GetBar (s->GetLine (0)->m_firstBar + s->GetLine (0)->m_numBars - 1);
    const juce::Point<int> empty { bar->GetLeft() + 3, flute->GetTopLineY (s->GetPage (0), 0) - 2 * (int) flute->GetSpaceSize (s, 0) };
    m_mouse.Click (*Pane(), empty, right, 1, PeerMouse::Approach::onto);
    ASSERT_EQ (menus.size(), 2u);
    EXPECT_TRUE (menus[1].contains ("Duplicate Track Below"));
    ASSERT_EQ (s->GetNumTracks(), 3);
    EXPECT_EQ (s->GetTrack (1)->GetName (false), s->GetTrack (0)->GetName (false));

    // the pencil on the Lyrics page under bar 1's first note: "la-lo" and Return
    gCursorMode = kPencil;
    gToolPanelPage = kLyricsPage;
    note = FirstNoteOf (*s, 0, 0);
    const TRect h2 = note->GetExtraRect (FixturePlace (*s->GetTrkBar (0, 0), &artist), 0);
    CStaff* st = Staff (0, 0);
    const juce::Point<int> under { h2.x + h2.w / 2, st->GetBottomLineY (s->GetPage (0), 0) + 3 * (int) st->GetSpaceSize (s, 0) };
    m_mouse.Click (*Pane(), under, {}, 1, PeerMouse::Approach::onto);
    ASSERT_NE (gTextInputBox, nullptr);
    for (auto c : juce::String ("la-lo"))
        gMainWindow->getPeer()->handleKeyPress (juce::KeyPress (c, {}, c));
    gMainWindow->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (gTextInputBox, nullptr) << "Return closes the box";
    using L = std::tuple<int, juce::String, bool>;
    EXPECT_EQ (LyricsOf (*s, 0, 0), (std::vector<L> { { 0, "la", true }, { 480, "lo", false } }));

    // a double click on "la" shows it again in the box, with its hyphen
    gCursorMode = kSelectTool;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    CScoreItem* la = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        if (! it->IsDeleted() && la == nullptr)
            la = it;
    ASSERT_NE (la, nullptr);
    const TRect lr = la->GetRect (FixturePlace (*tb, &artist));
    const juce::Point<int> onLa { lr.x + lr.w / 2, lr.y + lr.h / 2 };
    m_mouse.Click (*Pane(), onLa, {}, 1, PeerMouse::Approach::onto);
    m_mouse.time += 50;
    m_mouse.PressRelease (*Pane(), onLa);
    ASSERT_NE (gTextInputBox, nullptr);
    EXPECT_EQ (gTextInputBox->getText(), "la-");
    CloseTextInputBox();
    gCursorMode = kSelectTool;
    gToolPanelPage = kSymbolsPage;
    EXPECT_EQ (s->GetUndoCount(), undo + 3) << "the duplicate and one step per syllable";

    // the title 40 pixels right
    PaintPane();
    CPage* page = s->GetPage (0);
    int32_t r[4];
    std::memcpy (r, page->m_titleRects[0], sizeof r);
    ASSERT_GT (r[2], 0) << "the title was drawn";
    TTitleItem title {};
    s->GetTitleItem (0, &title);
    const int x0 = title.xOffset;
    PeerDrag ({ r[0] + r[2] / 2, r[1] + r[3] / 2 }, { 40, 0 });
    s->GetTitleItem (0, &title);
    EXPECT_NEAR (title.xOffset - x0, 512, 13);
    ASSERT_EQ (s->GetUndoCount(), undo + 4);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Title Item");

    // the Cello staff's right edge in the first system, 40 pixels down with Alt: the same staff
    // of the page's later systems follows
    ASSERT_GE (s->GetLineCount(), 2);
    ASSERT_EQ (s->GetLine (1)->m_pageNumber, s->GetLine (0)->m_pageNumber);
    CStaff* cello = Staff (0, 2);
    const int gap0 = StaffGap (0, 2), gap1 = StaffGap (1, 2);
    PeerDrag ({ cello->GetRight (page) - 1, cello->GetStaffY (page, 0) }, { 0, 40 }, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (StaffGap (0, 2) - gap0, 512, 13);
    EXPECT_NEAR (StaffGap (1, 2) - gap1, 512, 13);
    ASSERT_EQ (s->GetUndoCount(), undo + 5);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag Staff");

    gDocManager.DoCommand (8195, -1); // Save
    {
        CScore saved;
        ASSERT_EQ (saved.Open (m_file, gArtist, {}), 0);
        ASSERT_EQ (saved.GetNumTracks(), 3);
        EXPECT_EQ (saved.GetTrack (1)->GetName (false), saved.GetTrack (0)->GetName (false)) << "the second a Flute";
        EXPECT_EQ (LyricsOf (saved, 0, 0), (std::vector<L> { { 0, "la", true }, { 480, "lo", false } }));
        TTitleItem t {};
        saved.GetTitleItem (0, &t);
        EXPECT_NEAR (t.xOffset - x0, 512, 13);
        for (int system : { 0, 1 })
        {
            CStaff* st = saved.GetLine (system)->GetStaff (2);
            EXPECT_NEAR (st->m_vOffset - (system == 0 ? gap0 : gap1), 512, 13) << "system " << system;
        }
    }
    gActiveScore = s;

    // every step undone: the file as it was
    for (int i = 0; i < 5; ++i)
        CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetUndoPos(), undoPos);
    s->m_zoomPct = zoom;
    EXPECT_TRUE (SavedBytes ("undone.kstx") == original);
}
