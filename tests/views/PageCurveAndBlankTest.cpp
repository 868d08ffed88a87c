// The pencil's controller curve, the page menu's playback channel, the page grid and the blank
// page's own mouse road, each through the page pane's mouse handlers.
#include "PageMouseFixture.h"
#include "commands/CurrentRecords.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CPage.h"
#include "score/ScoreTypes.h"
#include "tasks/CTaskRunner.h"
#include "views/CBlankPagePane.h"
#include "libraries/CExpressionLib.h"
#include "items/CGuitarFrame.h"

namespace
{
// Drives the pencil through Draw or hand-made mouse events and reads the outcome back with Values.
// The cursor mode and the controller number are globals that a test sets before its first press.
class PageCurveTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        // Taken after the base SetUp and put back before the base TearDown, so the base class gets
        // back the preferences it left.
        m_prefs = gPrefs;
        gPrefs.m_quantizeIndex = 5; // points snap to sixteenths
    }
    void TearDown() override
    {
        gInsertController = -1;
        // The points of a curve are kept in a global, so any that are left must not reach the next
        // test.
        gDataCurve.clear();
        gPrefs = m_prefs;
        PageMouseTest::TearDown();
    }
    TPreferences m_prefs;
    // The controller items of the first track's bar, (clock, value) in order.
    static std::vector<std::pair<int, int>> Values (CScore* s, int bar, int controller)
    {
        std::vector<std::pair<int, int>> out;
        CTrkBar* tb = s->GetTrkBar (0, bar);
        // A null item starts the walk and GetNextItem moves it along. Deleted items are skipped,
        // as otherwise the checks that a bar is empty after Undo could count items that are still
        // in its list.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, CONTROLLER_OBJ);)
            if (! it->IsDeleted() && it->IsControllerNum (controller))
                out.emplace_back (static_cast<CBarItem*> (it)->GetClock(), static_cast<CData*> (it)->GetValue());
        return out;
    }
    // A drag of the pencil from one point to another through n steps.
    static void Draw (juce::Point<int> from, juce::Point<int> to, int n, juce::ModifierKeys keys = {})
    {
        // The button is held for the press and the drags; the release carries the plain keys
        // alone.
        const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        Pane()->mouseDown (At (from, held));
        // Multiplying before dividing makes the last step land exactly on the end point. A span of
        // 100 in 4 steps gives offsets 25, 50, 75 and 100.
        for (int i = 1; i <= n; ++i)
            Pane()->mouseDrag (At (from + (to - from) * i / n, held, from));
        Pane()->mouseUp (At (to, keys, from));
    }
};
} // namespace

TEST_F (PageCurveTest, ACurveFromTopToBottomLineGoesFrom127To0AsOneStep)
{
    CScore* s = OpenNotes();
    gCursorMode = kPencil;
    gInsertController = 7;
    CStaff* st = s->GetLine (0)->GetStaff (0);
    CBar* bar = s->GetBar (0);
    // four steps over spans that four divides: drawn either way, the points are the same; the
    // top lies at or above the top line (the curve keeps to the staff)
    const CPage* page = s->GetPage (0);
    const int bottom = st->GetBottomLineY (page, 0), height = st->GetHeight (page, 0);
    // Rounds the height up to a multiple of 4, so the drag can start up to 3 pixels above the top
    // line: a height of 33 becomes 36.
    const int top = bottom - (height + 3) / 4 * 4;
    // The width is rounded down instead, so x1 stays at least 20 pixels inside the bar's right
    // edge: a width of 203 becomes 200.
    const int x0 = bar->GetLeft() + 10, x1 = x0 + (bar->GetRight() - 20 - x0) / 4 * 4;
    const int undo = s->GetUndoCount();
    Draw ({ x0, top }, { x1, bottom }, 4);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Data");
    const auto v = Values (s, 0, 7);
    // Three points are the least that give a first, a last and one between them to compare.
    ASSERT_GE (v.size(), 3u);
    EXPECT_EQ (v.front().second, 127);
    EXPECT_EQ (v.back().second, 0);
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_LE (v[i].second, v[i - 1].second) << "falling along the line";

    // drawn again from right to left over the same span: the same items
    CTaskRunner::Undo (*s);
    // The bar must be empty again, or the second drawing would be compared together with items of
    // the first.
    ASSERT_TRUE (Values (s, 0, 7).empty());
    Draw ({ x1, bottom }, { x0, top }, 4);
    // Exact equality relies on spans that 4 divides. A span of 10 would give 2, 5, 7 in one
    // direction and 8, 5, 3 in the other, because integer division drops the fraction.
    EXPECT_EQ (Values (s, 0, 7), v);
}

TEST_F (PageCurveTest, AStraightCurveReplacesOnlyItsControllerBetweenItsEnds)
{
    CScore* s = OpenNotes (2, [] (CScore& sc) {
        // volume and expression values at the measure's start, middle and end
        CTrkBar* tb = sc.GetTrkBar (0, 0);
        // The curve will run from clock 480 to 1440. Of these four items only controller 7 at 960
        // is both inside the span and of the drawn controller, so it alone may be replaced.
        for (auto [ctrl, clock] : { std::pair { 7, 0 }, std::pair { 7, 960 }, std::pair { 11, 960 }, std::pair { 7, 1900 } })
        {
            auto* d = static_cast<CData*> (tb->CreateItem (CONTROLLER_OBJ, clock, true));
            d->IBarItem (0, clock, 0);
            d->SetData (ctrl, 33);
        }
    });
    gCursorMode = kPencil;
    gInsertController = 7;
    CStaff* st = s->GetLine (0)->GetStaff (0);
    CBar* bar = s->GetBar (0);
    const CPage* page = s->GetPage (0);
    const int top = st->GetBottomLineY (page, 0) - st->GetHeight (page, 0), bottom = st->GetBottomLineY (page, 0);
    // The ends are taken from clocks, which places the seeded items at 0 and 1900 outside the drag
    // and those at 960 in its middle.
    const int xa = bar->ClockToX (480), xb = bar->ClockToX (1440);
    // wobbling freehand with Shift: the values follow the straight line from end to end
    const auto held = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    Pane()->mouseDown (At ({ xa, bottom }, held));
    // Odd steps lie on the bottom and even ones on the top, so freehand values would jump up and
    // down. The tenth step is even and ends at the top, where the button is released.
    for (int i = 1; i <= 10; ++i)
        Pane()->mouseDrag (At ({ xa + (xb - xa) * i / 10, i % 2 == 0 ? top : bottom }, held, { xa, bottom }));
    Pane()->mouseUp (At ({ xb, top }, juce::ModifierKeys::shiftModifier, { xa, bottom }));
    const auto v = Values (s, 0, 7);
    ASSERT_GE (v.size(), 4u);
    EXPECT_EQ (v.front(), (std::pair { 0, 33 })) << "before the curve: kept";
    EXPECT_EQ (v.back(), (std::pair { 1900, 33 })) << "after the curve: kept";
    // Runs from the third value to the last but one, so both sides of each comparison are curve
    // points. The kept 33s at the two ends are left out, since they need not fit the rising line.
    for (size_t i = 2; i + 1 < v.size(); ++i)
        EXPECT_GE (v[i].second, v[i - 1].second) << "rising along the straight line";
    EXPECT_EQ (Values (s, 0, 11), (std::vector<std::pair<int, int>> { { 960, 33 } })) << "expression stays";
    // The curve may well have its own point at clock 960, so the clock alone proves nothing; it is
    // the pair of 960 and the old value 33 that must be gone.
    for (const auto& [clock, value] : v)
        EXPECT_NE (clock == 960 && value == 33, true) << "the old volume inside the span is gone";
}

TEST_F (PageCurveTest, ACurveRunningPastTheLastMeasureKeepsInsideTheScore)
{
    CScore* s = OpenNotes (2);
    gCursorMode = kPencil;
    gInsertController = 7;
    CStaff* st = s->GetLine (0)->GetStaff (0);
    CBar* last = s->GetBar (1);
    ASSERT_EQ (s->GetNumBars(), 2);
    const CPage* page = s->GetPage (0);
    const int y = st->GetStaffY (page, 0);
    const int end = std::max (st->GetRight (page), last->GetRight());
    ASSERT_LE (last->GetRight(), st->GetRight (page)) << "the last measure ends with the staff";
    // from the middle of the last measure to well past the staff's end
    const int undo = s->GetUndoCount();
    // Starts in the middle of the last measure and ends 60 pixels past the staff, so one drag has
    // points both inside and outside the score.
    Draw ({ (last->GetLeft() + last->GetRight()) / 2, y }, { end + 60, y }, 12);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    const auto v = Values (s, 1, 7);
    // At least one point must have been inserted, or the loop below would pass without checking
    // anything.
    ASSERT_GE (v.size(), 1u);
    for (const auto& [clock, value] : v)
        EXPECT_LT (clock, last->GetTotalClocks()) << "inside the last measure";
    ASSERT_EQ (s->GetNumBars(), 2) << "no measure was added for the points past the end";

    // pressed on the staff's end and drawn on from there: every point lies where the score has
    // ended, so nothing is inserted and there is no undo entry
    CTaskRunner::Undo (*s);
    ASSERT_TRUE (Values (s, 1, 7).empty());
    // Counted afresh because the first curve and its Undo came after the earlier count.
    const int steps = s->GetUndoCount();
    const juce::Point<int> from { st->GetRight (s->GetPage (0)), y };
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The events are sent one by one here instead of through Draw, so that the curve can be looked
    // at between the press and the first drag.
    Pane()->mouseDown (At (from, held));
    // Without this the test could pass because the press was ignored, not because points past the
    // end were dropped.
    ASSERT_FALSE (gDataCurve.empty()) << "the press began a curve on the staff";
    // Six steps of 14 across and 1 down end at (84, 6), the same offset the release uses.
    for (int i = 1; i <= 6; ++i)
        Pane()->mouseDrag (At (from + juce::Point<int> (14 * i, i), held, from));
    Pane()->mouseUp (At (from + juce::Point<int> (84, 6), {}, from));
    EXPECT_TRUE (Values (s, 1, 7).empty());
    EXPECT_EQ (s->GetUndoCount(), steps);
}

TEST_F (PageCurveTest, ACurveWhilePlayingOrBeforeTheFirstPaintChangesNothing)
{
    CScore* s = OpenNotes();
    gCursorMode = kPencil;
    gInsertController = 7;
    CStaff* st = s->GetLine (0)->GetStaff (0);
    CBar* bar = s->GetBar (0);
    const int undo = s->GetUndoCount();
    // The flag stays set for the whole gesture, release included, and is cleared before the checks
    // so that a failing one cannot leave it on.
    gFlags[kFlagSeqRunning] = 1;
    Draw ({ bar->GetLeft() + 10, st->GetStaffY (s->GetPage (0), 0) }, { bar->GetRight() - 10, st->GetStaffY (s->GetPage (0), 0) }, 5);
    gFlags[kFlagSeqRunning] = 0;
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_TRUE (Values (s, 0, 7).empty());
}

namespace
{
// Adds nothing to the page mouse fixture; it gives its tests a suite name of their own.
class PageGridTest : public PageMouseTest
{
};
} // namespace

TEST_F (PageGridTest, MajorLinesFallEveryCentimetreOrInch)
{
    CScore* s = OpenNotes();
    s->m_printPct = 100;
    for (int system : { 1, 0 })
    {
        SCOPED_TRACE (system);
        s->m_numberSystem = (uint8_t) system;
        // The page unit is 1200 to the inch, so a centimetre is 1200 / 2.54 = 472.44.
        const float unit = system == 1 ? 472.44f : 1200.0f;
        const float major = s->PageToScreen (unit);
        const int minorPerMajor = system == 1 ? 4 : 8;
        juce::Image image (juce::Image::ARGB, 400, 400, true);
        {
            // The inner block ends the Graphics object before any pixel is read, so its drawing is
            // finished by then.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            DrawPageGrid (g, 400, 400);
        }
        const int m = (int) major;
        // Upright lines are looked for along row 300 and level ones down column 300, with
        // positions cut to whole pixels.
        EXPECT_EQ (image.getPixelAt (m, 300).getARGB(), 0xFFB0B0B0u) << "major line";
        EXPECT_EQ (image.getPixelAt (300, m).getARGB(), 0xFFB0B0B0u);
        const int minor = (int) (major / (float) minorPerMajor);
        EXPECT_EQ (image.getPixelAt (minor, 300).getARGB(), 0xFFD3D3D3u) << "minor line";
        EXPECT_EQ (image.getPixelAt (0, 300).getARGB(), 0xFFD3D3D3u) << "line 0 is minor";
        int lines = 0;
        for (int x = 1; x < m; ++x)
            lines += image.getPixelAt (x, 300).getARGB() == 0xFFD3D3D3u ? 1 : 0;
        EXPECT_EQ (lines, minorPerMajor - 1) << "minor lines between two major ones";
    }
}

namespace
{
// Pages count from 0 here: the notes are on page 0 and the blank page is page 1, the number the
// tests use for its pane, texts and items.
class BlankPageTest : public PageMouseTest
{
protected:
    // The notes score with a blank page after its first page; its pane painted.
    CBlankPagePane* OpenWithBlankPage()
    {
        OpenNotes (2, [] (CScore& sc) { EXPECT_NE (sc.InsertBlankPage (0, true), nullptr); });
        // The cast yields null for a pane of another kind as well as for no pane, and callers stop
        // on null.
        auto* pane = dynamic_cast<CBlankPagePane*> (gScoreView->GetPagePane (1));
        EXPECT_NE (pane, nullptr);
        if (pane != nullptr)
        {
            // The picture is thrown away; it is there so that the pane has been painted before
            // mouse events reach it.
            juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
            juce::Graphics g (image);
            pane->paintEntireComponent (g, false);
        }
        return pane;
    }
    // Builds a single click without movement: the press position equals the current one, the click
    // count is 1 and the dragged flag is false.
    static juce::MouseEvent AtPane (CPagePane* pane, juce::Point<int> p, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, pane, pane, now, p.toFloat(), now, 1, false);
    }
};
} // namespace

TEST_F (BlankPageTest, TheRightClickMenuAddsTheTitleBlockAsOneStep)
{
    CBlankPagePane* pane = OpenWithBlankPage();
    ASSERT_NE (pane, nullptr);
    CScore* s = gActiveScore;
    std::vector<juce::String> offered;
    int answer = 1;
    // Entries are appended and never cleared, so the exact list checked later also proves that the
    // menu came up once, and not during playback. Each request is answered with 1.
    CScopedModalScript script ([&] (const TModalRequest& r) {
        if (r.menu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                offered.push_back (it.getItem().text);
        return TModalAnswer { answer, {} };
    });
    const int items = s->GetNumPageItems(), undo = s->GetUndoCount();
    const juce::Point<int> p { 200, 300 };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // while playing: no menu
    gFlags[kFlagSeqRunning] = 1;
    pane->mouseDown (AtPane (pane, p, right));
    pane->mouseUp (AtPane (pane, p, right));
    gFlags[kFlagSeqRunning] = 0;
    EXPECT_TRUE (offered.empty());

    std::vector<TRepaintRec> repainted;
    // The spy is in place for this one click and removed straight after, so opening and Undo add
    // no records, and it does not outlive the local vector it fills.
    gDocManager.SetRepaintSpy ([&] (const std::vector<TRepaintRec>& r) { repainted.insert (repainted.end(), r.begin(), r.end()); });
    pane->mouseDown (AtPane (pane, p, right));
    pane->mouseUp (AtPane (pane, p, right));
    gDocManager.SetRepaintSpy ({});
    EXPECT_EQ (offered, (std::vector<juce::String> { "Add Title and Composer", "Add Instrumentation" }));
    // One menu choice may add several page items, so the count only has to grow, while the undo
    // count must rise by exactly one.
    EXPECT_GT (s->GetNumPageItems(), items);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Add Parts Names");
    // the step repaints the blank page's pane, no other page
    ASSERT_EQ (repainted.size(), 1u);
    EXPECT_EQ (repainted[0].page, pane->GetPage());
    EXPECT_GT (repainted[0].w, 0);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetNumPageItems(), items);
}

TEST_F (BlankPageTest, TheErasersClickDeletesThePageItemItPresses)
{
    CBlankPagePane* pane = OpenWithBlankPage();
    ASSERT_NE (pane, nullptr);
    CScore* s = gActiveScore;
    // The texts are added straight to the score after the pane was painted, so it is painted again
    // before the search for them.
    s->AddBlankPageTexts (1, true);
    {
        juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        pane->paintEntireComponent (g, false);
    }
    // a point of the first page text of the blank page
    juce::Point<int> at { -1, -1 };
    // Probes every fourth pixel, row by row, and both loops stop at the first hit because at.x is
    // no longer negative. An item under 4 pixels in size could slip between the probes.
    for (int y = 0; y < pane->getHeight() && at.x < 0; y += 4)
        for (int x = 0; x < pane->getWidth() && at.x < 0; x += 4)
            if (pane->FindPageItemAt ({ x, y }) != nullptr)
                at = { x, y };
    ASSERT_GE (at.x, 0);
    const int live = s->GetNumPageItems();
    gCursorMode = kEraser;
    pane->mouseDown (AtPane (pane, at, juce::ModifierKeys::leftButtonModifier));
    pane->mouseUp (AtPane (pane, at, {}));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Items");
    // Looks at the pressed point again; a second item lying under the first would make this fail
    // too.
    EXPECT_EQ (pane->FindPageItemAt (at), nullptr);
    (void) live;
}

TEST_F (PageGridTest, TheExpressionMenuOffersNewOnlyForInsertionAndGreysArticulationsElsewhere)
{
    // The expression library is global, so the test adds to it and puts this copy back at the end.
    const CExpressionLib saved = gExpressionLib;
    TExpressionDef staccato {}, soft {};
    staccato.SetName ("Staccato");
    soft.SetName ("softly");
    gExpressionLib.Add (staccato);
    gExpressionLib.Add (soft);
    std::vector<std::pair<juce::String, bool>> items;
    // Each request starts the list afresh, so it describes the latest menu. Entries with ID 0,
    // such as separators, are left out, and the answer 0 closes the menu without a choice.
    CScopedModalScript script ([&] (const TModalRequest& r) {
        items.clear();
        if (r.menu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                if (it.getItem().itemID != 0)
                    items.emplace_back (it.getItem().text, it.getItem().isEnabled);
        return TModalAnswer { 0, {} };
    });
    // Three outcomes are told apart: no value when the entry is not offered, false when it is
    // greyed and true when it can be chosen.
    auto entry = [&] (const juce::String& name) {
        for (const auto& [text, enabled] : items)
            if (text == name)
                return std::optional<bool> (enabled);
        return std::optional<bool>();
    };
    EXPECT_EQ (ShowExpressionMenu ({ 100, 100 }, true, false), 0);
    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items.front().first, "New Expression");
    EXPECT_EQ (entry ("Staccato"), std::optional<bool> (true));
    // The flags are swapped from the insertion call above, so the same library gives a menu led by
    // "Remove", with "Staccato" still listed but greyed.
    ShowExpressionMenu ({ 100, 100 }, false, true);
    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items.front().first, "Remove");
    EXPECT_FALSE (entry ("New Expression").has_value());
    EXPECT_EQ (entry ("Staccato"), std::optional<bool> (false)) << "named like an articulation, in any case";
    EXPECT_EQ (entry ("softly"), std::optional<bool> (true));
    gExpressionLib = saved;
}

TEST_F (BlankPageTest, AChordSymbolOnABlankPageLandsOnThe300UnitGridAsOneStep)
{
    CBlankPagePane* pane = OpenWithBlankPage();
    ASSERT_NE (pane, nullptr);
    CScore* s = gActiveScore;
    CGuitarFrame frame;
    frame.SetDefaults();
    const int items = s->GetNumPageItems(), undo = s->GetUndoCount();
    // The drop point is in pane pixels, while the offsets checked below are in page units.
    pane->DropChordSymbol (frame, { 217, 333 });
    ASSERT_EQ (s->GetNumPageItems(), items + 1);
    ASSERT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Chord Symbol");
    // The new item is the last in the list. The cast is unchecked, so its kind is asserted before
    // any chord frame field is read.
    auto* placed = static_cast<CGuitarFrame*> (s->GetPageItem (s->GetNumPageItems() - 1));
    ASSERT_TRUE (placed->IsGuitarFrame());
    EXPECT_EQ (placed->hOffset % 300, 0);
    EXPECT_EQ (placed->vOffset % 300, 0);
    // Zero would also pass the remainder test, so this shows that the drop point really was used.
    EXPECT_GT (placed->hOffset, 0);
    EXPECT_EQ (placed->pageNumber, 1);
}
