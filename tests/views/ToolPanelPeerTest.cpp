// The tool panel as a user reaches it: the main window on the X display, its toolbar button, the
// Notes palette's cells, the page and the keyboard driven through the window's peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include "support/FixturePlace.h"
#include "support/MeasuringArtist.h"
#include "support/PeerMouse.h"
#include "support/ReferenceImage.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CHairpin.h"
#include "panels/PaletteCommands.h"
#include "score/ScoreGlobals.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/CQuickSymbols.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/CTextPanel.h"
#include "panels/tools/CTextSection.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CLyric.h"
#include "panels/CLyricPanel.h"
#include "panels/CChordPanel.h"
#include "items/CGuitarFrame.h"
#include "libraries/CExpressionLib.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"
#include "PeerWaits.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{
class ToolPanelPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        m_saved = gToolState;
        ResetToolState();
        gFlags[kFlagStepInput] = 0;
        gPrefs.m_bShowBorder = 0;
        gPrefs.m_bLargeTools = 0;
        gPrefs.m_bAutoCorrect = 0;
        gPrefs.m_bStepEnterTypedPitch = 0;
        gMainWindow = new CMainWindow();
        gMainWindow->setBounds (0, 0, 1280, 800);
        m_mouse.window = gMainWindow;
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        ASSERT_NE (gToolPanel, nullptr);
        // the first paint: drops count only after it (a busy machine may take a while)
        const auto painted = [] { return gScoreView->GetPagePane (0) != nullptr && gScoreView->GetPagePane (0)->IsPainted(); };
        for (int wait = 0; wait < 100 && ! painted(); ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_NE (gScoreView->GetPagePane (0), nullptr);
        ASSERT_TRUE (gScoreView->GetPagePane (0)->IsPainted());
        m_undoCount = gActiveScore->GetUndoCount();
    }
    void TearDown() override
    {
        m_mouse.ReleaseKeys();
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gToolState = m_saved;
        gFlags[kFlagStepInput] = 0;
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }

    void Send (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods) { m_mouse.Send (*c, p, mods); }
    void PeerClick (juce::Component* c, juce::Point<int> p) { m_mouse.Click (*c, p, {}, 1, PeerMouse::Approach::beside); }
    void Key (const juce::KeyPress& k) { gMainWindow->getPeer()->handleKeyPress (k); }
    void Type (juce::juce_wchar c) { Key (juce::KeyPress (c, {}, c)); }

    // Opens the tool panel with its toolbar button and waits for the slide to end.
    void OpenToolPanel()
    {
        ASSERT_NE (gToolPanelBtn, nullptr);
        PeerClick (gToolPanelBtn, gToolPanelBtn->getLocalBounds().getCentre());
        for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ASSERT_TRUE (gToolPanel->isShowing());
    }
    static CNoteTools& Notes() { return *gToolPanel->GetSymbolPanel().GetNoteTools(); }
    void ClickCell (int cell) { PeerClick (&Notes(), Notes().GetCellBounds (cell).getCentre()); }

    // A clock of a measure at a staff position of the first staff, in page-pane pixels.
    static juce::Point<int> SlotPoint (int bar, int clock, int sPos)
    {
        CBar* b = gActiveScore->GetBar (bar);
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        return { b->SlotToX (b->ClockToSlot (clock, false), st), st->SPosToY (gActiveScore->GetPage (0), sPos, 0, 0) };
    }
    // Notes and rests of track 0's staff 0 in a measure of a score: (clock, value index, first pitch).
    static std::vector<CRawHead*> Items (CScore& s, int bar)
    {
        std::vector<CRawHead*> out;
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (! it->IsDeleted())
                out.push_back (static_cast<CRawHead*> (it));
        return out;
    }
    // The pencil's eighth with a sharp at the G line where beat 3 of bar 2 holds a rest.
    void CheckSharpEighthAtBeat3 (CScore& s)
    {
        CNote* found = nullptr;
        for (CRawHead* r : Items (s, 1))
            if (r->GetClock() == 960 && r->IsAnyNote())
                found = static_cast<CNote*> (r);
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->GetNoteIndex(), 4);
        ASSERT_GE (found->GetNumParts(), 1);
        EXPECT_EQ (found->GetHead (0)->pitch, 68);
        EXPECT_EQ (found->GetHead (0)->GetAccidental(), 1);
    }
    void ClickTheRestAtBeat3()
    {
        bool rest = false;
        for (CRawHead* r : Items (*gActiveScore, 1))
            rest = rest || (r->GetClock() == 960 && r->IsRest());
        ASSERT_TRUE (rest) << "the fixture has a rest on beat 3 of bar 2";
        PeerClick (gScoreView->GetPagePane (0), SlotPoint (1, 960, -2));
    }
    void CheckSaved()
    {
        EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Note");
        EXPECT_EQ (gToolState.m_accidental, 0);
        EXPECT_FALSE (Notes().IsOn (23)) << "the sharp cell is off again";
        const juce::File saved = File ("saved.kstx");
        ASSERT_EQ (gActiveScore->Save (saved.getFullPathName()), 0);
        CScore* shown = gActiveScore;
        {
            CScore s;
            ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
            CheckSharpEighthAtBeat3 (s);
        }
        gActiveScore = shown;
    }

    // Two presses in quick succession: the second is a double click.
    void PeerDoubleClick (juce::Component* c, juce::Point<int> p) { m_mouse.Click (*c, p, {}, 2, PeerMouse::Approach::onto); }
    // A press at p, moves to p + by in steps, the release there (points where c was at the press:
    // a dragged component moves with the mouse).
    void PeerDrag (juce::Component* c, juce::Point<int> p, juce::Point<int> by)
    {
        const auto start = gMainWindow->getLocalPoint (c, p);
        m_mouse.Drag (*gMainWindow, start, start + by, 4, {}, PeerMouse::Approach::onto);
    }
    // Waits for the panel's and the page's slides to end.
    void Settle()
    {
        WaitForPanelSlides();
    }
    static CSymbolPanel& Symbols() { return gToolPanel->GetSymbolPanel(); }
    // A layout of the palettes in table order with the given ones open.
    static std::unique_ptr<juce::XmlElement> TableLayout (std::initializer_list<int> open)
    {
        auto e = std::make_unique<juce::XmlElement> ("ToolPanel");
        for (const auto& row : gPaletteTable)
        {
            auto* p = e->createNewChildElement ("Palette");
            p->setAttribute ("type", row.id);
            p->setAttribute ("open", std::find (open.begin(), open.end(), row.id) != open.end() ? 1 : 0);
        }
        return e;
    }
    // The title bar of section i, away from its toggle mark.
    static juce::Point<int> Title (int i) { return { 30, 10 }; }
    static juce::Point<int> Toggle (int i) { return { Symbols().GetSection (i).getWidth() - 10, 10 }; }

    // The pencil with the Notes palette: it enters notes, showing a preview of the note.
    static void ChooseTheNoteTool()
    {
        gToolPanelPage = kSymbolsPage;
        gToolSet = kNotesPalette;
        gTransport->SetCursorMode (kPencil, -1);
    }
    // The program's pointers, loaded as at start-up, for a test that reads a pane's pointer; the
    // test's checks are only worth something where the pointers differ.
    struct TProgramPointers
    {
        TProgramPointers() { LoadCursors(); }
        ~TProgramPointers() { FreeCursors(); }
        static bool Distinct() { return ! (gCursorTable[CPagePane::kCursorNone] == gCursorTable[CPagePane::kCursorArrow]); }
    };

    // The display's pointer put at p on a page and left there until `settled` holds (the move and
    // the main view's timer hover act on it) or a few seconds pass; whether it holds.
    static bool RestPointerAt (CPagePane& pane, juce::Point<int> at, const std::function<bool()>& settled)
    {
        juce::Desktop::setMousePosition (pane.localPointToGlobal (at));
        for (int wait = 0; wait < 150 && ! settled(); ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return settled();
    }
    static juce::Point<int> Centre (const TRect& r) { return { r.x + r.w / 2, r.y + r.h / 2 }; }
    // The pane hides the pointer and shows the note preview (or shows the pointer, no preview).
    static std::function<bool()> Previewed (CPagePane* pane, bool shown)
    {
        return [pane, shown] {
            return (pane->getMouseCursor() == gCursorTable[CPagePane::kCursorNone]) == shown && pane->GetCursorComponent().isVisible() == shown;
        };
    }
    // The first note of the first measure's first staff, null when there is none.
    static CRawHead* FirstNote()
    {
        for (CRawHead* r : Items (*gActiveScore, 0))
            if (r->IsNote())
                return r;
        return nullptr;
    }

    TToolState m_saved {};
    juce::File m_file;
    int m_undoCount = 0;
    PeerMouse m_mouse;
};
} // namespace

TEST_F (ToolPanelPeerTest, ClickedEighthAndSharpGoOnTheClickedRest)
{
    OpenToolPanel();
    ClickCell (4);
    ClickCell (23);
    EXPECT_EQ (gToolState.m_noteValue, 4);
    EXPECT_EQ (gToolState.m_accidental, 1);
    EXPECT_TRUE (Notes().IsOn (23));
    ClickTheRestAtBeat3();
    CheckSharpEighthAtBeat3 (*gActiveScore);
    CheckSaved();
}

TEST_F (ToolPanelPeerTest, TheKeysOfTheCellsChooseThemAsTheClicksDo)
{
    OpenToolPanel();
    Type ('8');
    Type ('s');
    EXPECT_EQ (gToolState.m_noteValue, 4);
    EXPECT_EQ (gToolState.m_accidental, 1);
    EXPECT_TRUE (Notes().IsOn (23));
    ClickTheRestAtBeat3();
    CheckSharpEighthAtBeat3 (*gActiveScore);
    CheckSaved();
}

// A tool chosen while the pointer rests on a page shows its own pointer there at once: after
// the pencil's note preview (no pointer of its own) the selection tool's arrow, and the pencil
// again hides it, without the pointer moving.
TEST_F (ToolPanelPeerTest, AToolChosenWhileThePointerRestsOnAPageShowsItsPointerAtOnce)
{
    const TProgramPointers pointers;
    ASSERT_TRUE (TProgramPointers::Distinct());
    CPagePane* pane = gScoreView->GetPagePane (0);
    ChooseTheNoteTool();
    const juce::Point<int> at = SlotPoint (1, 960, 6); // over the staff, away from its items
    // the display's own pointer onto the page: the server tells the window it came
    juce::Desktop::setMousePosition (pane->localPointToGlobal (at));
    const auto shows = [pane] (int cursor) { return pane->getMouseCursor() == gCursorTable[cursor]; };
    for (int wait = 0; wait < 100 && ! shows (CPagePane::kCursorNone); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (shows (CPagePane::kCursorNone)) << "the pencil's note preview stands in for the pointer";

    ASSERT_TRUE (gCommandManager->invokeDirectly (12416, false)); // Selection Tool
    EXPECT_EQ (gCursorMode, kSelectTool);
    EXPECT_TRUE (shows (CPagePane::kCursorArrow)) << "the arrow, before the pointer moves";
    ASSERT_TRUE (gCommandManager->invokeDirectly (12418, false)); // Eraser Tool
    EXPECT_TRUE (shows (CPagePane::kCursorEraser));
    ASSERT_TRUE (gCommandManager->invokeDirectly (12417, false)); // Pencil Tool
    EXPECT_TRUE (shows (CPagePane::kCursorNone));
    EXPECT_TRUE (pane->GetCursorComponent().isVisible()) << "the note preview is back under the pointer";
}

// The pencil's note preview gives way to the pointer while the pointer rests on a note (which
// it then drags), without a move: the main view's timer hit-tests the page under the pointer.
// Off the notes a move brings the preview back.
TEST_F (ToolPanelPeerTest, ThePencilResolvesToDraggingWhileThePointerRestsOnANote)
{
    const TProgramPointers pointers;
    ASSERT_TRUE (TProgramPointers::Distinct());
    CPagePane* pane = gScoreView->GetPagePane (0);
    ChooseTheNoteTool();
    CRawHead* note = FirstNote();
    ASSERT_NE (note, nullptr);
    const TRect r = note->GetRect (FixturePlace (*gActiveScore->GetTrkBar (0, 0), gArtist));
    const auto restAt = [&] (juce::Point<int> at, bool previewed) { return RestPointerAt (*pane, at, Previewed (pane, previewed)); };
    EXPECT_TRUE (restAt (SlotPoint (1, 960, 6), true)) << "over the staff, away from the notes";
    EXPECT_TRUE (restAt (Centre (r), false)) << "on the note";
    // off it the next move shows the preview again (the hover there leaves the pointer to it)
    juce::Desktop::setMousePosition (pane->localPointToGlobal (SlotPoint (1, 960, 6)));
    for (int wait = 0; wait < 150 && pane->m_bOverItem; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_FALSE (pane->m_bOverItem) << "the hover there finds nothing to drag";
    EXPECT_TRUE (restAt (SlotPoint (1, 960, 6) + juce::Point<int> (3, 0), true)) << "and off it again";
}

// From a note (which the pencil would drag) onto a rest (where it enters a note) the preview
// comes back without a further move: the move that came was taken while the note was still
// under the pointer, and the timer's hover on the rest shows the preview.
TEST_F (ToolPanelPeerTest, ThePencilShowsItsPreviewAgainOnARestReachedFromANote)
{
    const TProgramPointers pointers;
    ASSERT_TRUE (TProgramPointers::Distinct());
    CPagePane* pane = gScoreView->GetPagePane (0);
    ChooseTheNoteTool();
    CRawHead* note = FirstNote();
    CRawHead* rest = nullptr;
    for (CRawHead* r : Items (*gActiveScore, 1))
        if (r->GetClock() == 960 && r->IsRest())
            rest = r;
    ASSERT_NE (note, nullptr);
    ASSERT_NE (rest, nullptr) << "the fixture has a rest on beat 3 of bar 2";
    const TRect onNote = note->GetRect (FixturePlace (*gActiveScore->GetTrkBar (0, 0), gArtist));
    const TRect onRest = rest->GetRect (FixturePlace (*gActiveScore->GetTrkBar (0, 1), gArtist));
    ASSERT_TRUE (RestPointerAt (*pane, SlotPoint (1, 960, 6), Previewed (pane, true))) << "over the staff, away from the notes";
    ASSERT_TRUE (RestPointerAt (*pane, Centre (onNote), Previewed (pane, false))) << "on the note the drag pointer";
    ASSERT_TRUE (pane->m_bOverItem);
    EXPECT_TRUE (RestPointerAt (*pane, Centre (onRest), Previewed (pane, true))) << "on the rest the preview";
    EXPECT_FALSE (pane->m_bOverItem);
    EXPECT_EQ (pane->m_hoverKind, 1) << "the rest is under the pointer";
}

// The pencil of the Text page shows the text pointer over a lyric (it edits the syllable), the
// cross-hair off it; the selection tool drags the lyric.
TEST_F (ToolPanelPeerTest, TheTextPencilShowsTheTextPointerOverALyric)
{
    const TProgramPointers pointers;
    ASSERT_FALSE (gCursorTable[CPagePane::kCursorText] == gCursorTable[CPagePane::kCursorCross]);
    ASSERT_FALSE (gCursorTable[CPagePane::kCursorText] == gCursorTable[CPagePane::kCursorDrag]);
    gActiveScore->SetCurrent (0, 0, 0, 0);
    gToolPanel->GetLyricPanel().ApplyLyrics ("la");
    ASSERT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Lyric");
    CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
    CScoreItem* lyric = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        if (! it->IsDeleted())
            lyric = it;
    ASSERT_NE (lyric, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const juce::Point<int> onLyric = Centre (lyric->GetRect (FixturePlace (*tb, gArtist)));
    CPagePane* pane = gScoreView->GetPagePane (0);
    const auto shows = [pane] (int cursor) { return [pane, cursor] { return pane->getMouseCursor() == gCursorTable[cursor]; }; };
    gToolPanelPage = kTextPage;
    gToolSet = PageToolSet (kTextPage);
    gTool = 0;
    gTransport->SetCursorMode (kPencil, -1);
    EXPECT_TRUE (RestPointerAt (*pane, SlotPoint (1, 960, 6), shows (CPagePane::kCursorCross))) << "over the staff";
    EXPECT_TRUE (RestPointerAt (*pane, onLyric, shows (CPagePane::kCursorText))) << "over the lyric";
    EXPECT_EQ (pane->m_hit.at.m_pItem, lyric);
    EXPECT_FALSE (pane->m_bOverItem) << "the pencil does not drag it";
    Send (pane, onLyric + juce::Point<int> (1, 0), {});
    EXPECT_TRUE (shows (CPagePane::kCursorText)()) << "a move along the lyric keeps the text pointer";
    gTransport->SetCursorMode (kSelectTool, -1);
    EXPECT_TRUE (RestPointerAt (*pane, onLyric + juce::Point<int> (1, 0), shows (CPagePane::kCursorDrag))) << "the selection tool drags it";
}

TEST_F (ToolPanelPeerTest, TypedLettersEnterEighthsInTheKey)
{
    OpenToolPanel();
    Type ('8');
    Key (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I'));
    ASSERT_EQ (gFlags[kFlagStepInput], 1);
    for (juce::juce_wchar c : juce::String ("cdefgabc"))
    {
        Type (c);
        Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
    }
    std::vector<int> pitches, clocks;
    const auto items = Items (*gActiveScore, 0);
    ASSERT_EQ (items.size(), 8u);
    for (CRawHead* r : items)
    {
        ASSERT_TRUE (r->IsAnyNote());
        EXPECT_EQ (r->GetNoteIndex(), 4);
        pitches.push_back (static_cast<CNote*> (r)->GetHead (0)->pitch);
        clocks.push_back ((int) r->GetClock());
    }
    EXPECT_EQ (pitches, (std::vector<int> { 60, 62, 63, 65, 67, 69, 70, 72 })); // B flat major
    EXPECT_EQ (clocks, (std::vector<int> { 0, 240, 480, 720, 960, 1200, 1440, 1680 }));
    EXPECT_EQ (gActiveScore->GetUndoCount() - m_undoCount, 8);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Note");
}

TEST_F (ToolPanelPeerTest, SectionTitlesOpenCloseAndReorderThePalettes)
{
    OpenToolPanel();
    gSymbolScroll = 0;
    Symbols().ReadLayout (juce::XmlElement ("ToolPanel")); // every section closed
    CTBContainer& dynamics = Symbols().GetSection (5);
    ASSERT_EQ (dynamics.m_type, 8);
    ASSERT_FALSE (dynamics.m_bOpen);
    PeerClick (&dynamics, Title (5));
    EXPECT_TRUE (dynamics.m_bOpen) << "a click on a closed title opens it";
    EXPECT_EQ (gToolSet, 8) << "and makes the palette current";
    EXPECT_TRUE (dynamics.m_bHighlighted);
    EXPECT_GT (dynamics.getHeight(), CTBContainer::kTitleHeight + 1);
    PeerClick (&dynamics, Title (5));
    EXPECT_TRUE (dynamics.m_bOpen) << "a click on an open title keeps it open";
    PeerClick (&dynamics, Toggle (5));
    EXPECT_FALSE (dynamics.m_bOpen) << "the toggle mark flips it";
    PeerClick (&dynamics, Toggle (5));
    EXPECT_TRUE (dynamics.m_bOpen);
    PeerDoubleClick (&dynamics, Title (5));
    EXPECT_FALSE (dynamics.m_bOpen) << "a double click closes it";
    EXPECT_EQ (dynamics.getHeight(), CTBContainer::kTitleHeight + 1);

    // under 3 pixels a drag moves nothing
    const auto order = Symbols().GetOrder();
    PeerDrag (&Symbols().GetSection (2), Title (2), { 0, 2 });
    EXPECT_EQ (Symbols().GetOrder(), order);
    // section 2 dragged with its top into section 4 goes there, highlighted
    Symbols().StackSections();
    const int moved = Symbols().GetSection (2).m_type;
    const int by = Symbols().GetSection (4).getY() + 5 - Symbols().GetSection (2).getY();
    PeerDrag (&Symbols().GetSection (2), Title (2), { 0, by });
    const auto after = Symbols().GetOrder();
    ASSERT_EQ (after.size(), 13u);
    EXPECT_EQ (after[4], moved);
    EXPECT_EQ (after[2], order[3]);
    EXPECT_EQ (after[3], order[4]);
    for (int i = 0; i < kNumPalettes; ++i)
        EXPECT_EQ (Symbols().GetSection (i).m_bHighlighted, i == 4) << i;
    for (int i = 0; i < kNumPalettes; ++i)
        EXPECT_EQ (Symbols().GetSection (i).getY(), i == 0 ? 8 : Symbols().GetSection (i - 1).getBottom() + 6) << "stacked";

    // twenty wheel steps down from the top
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    const auto at = gMainWindow->getLocalPoint (&Symbols().GetSection (0), Title (0)).toFloat();
    for (int i = 0; i < 20; ++i)
        gMainWindow->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, m_mouse.time += 50, wheel);
    EXPECT_EQ (gSymbolScroll, -400);
    EXPECT_EQ (Symbols().GetSection (0).getY(), 8 - 400);
    gSymbolScroll = 0;
}

TEST_F (ToolPanelPeerTest, QuickSymbolsShowTheOpenPalettesAndChooseOnThePanel)
{
    OpenToolPanel();
    // Notes, Dynamics and Clefs open
    auto layout = TableLayout ({ 0, 8, 10 });
    Symbols().ReadLayout (*layout);
    {
        CQuickSymbols quick;
        std::vector<int> shown;
        int y = 0;
        for (int i = 0; i < kNumPalettes; ++i)
        {
            CTBContainer& s = quick.GetSection (i);
            if (! s.isVisible())
                continue;
            shown.push_back (s.m_type);
            EXPECT_EQ (s.getY(), y);
            y = s.getBottom() + 6;
            CToolBox* box = quick.GetToolBox (s.m_type);
            for (int cell = 0; cell < box->GetCount(); ++cell)
                EXPECT_FALSE (box->IsOn (cell)) << s.m_type << " " << cell;
        }
        EXPECT_EQ (shown, (std::vector<int> { 0, 8, 10 }));
        EXPECT_EQ (quick.getWidth(), 280);
        EXPECT_EQ (quick.getHeight(), y);
    }
    Symbols().ReadLayout (juce::XmlElement ("ToolPanel"));
    {
        CQuickSymbols closed;
        EXPECT_EQ (closed.getHeight(), 0);
    }

    // the key P opens the call-out at the mouse; a cell chosen in it closes it
    Symbols().ReadLayout (*TableLayout ({ 2 }));
    ASSERT_TRUE (Symbols().IsOpen (2));
    Send (gScoreView->GetPagePane (0), { 100, 100 }, {});
    Type ('p');
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    auto findQuick = [] () -> CQuickSymbols* {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* q = dynamic_cast<CQuickSymbols*> (child))
                        return q;
        return nullptr;
    };
    CQuickSymbols* quick = findQuick();
    ASSERT_NE (quick, nullptr);
    CToolBox* articulations = quick->GetToolBox (2);
    ASSERT_TRUE (articulations->isShowing());
    auto* peer = articulations->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto p = peer->getComponent().getLocalPoint (articulations, articulations->GetCellBounds (4).getCentre()).toFloat();
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods, 0.0f, 0.0f, m_mouse.time += 20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (findQuick(), nullptr) << "the call-out closed";
    EXPECT_EQ (Symbols().GetBox (2)->GetSelected(), 4);
    EXPECT_EQ (gToolPanel->GetActiveToolSet(), 2);
    EXPECT_EQ (gToolSet, 2);
    EXPECT_EQ (gTool, 4);
}

TEST_F (ToolPanelPeerTest, TextRowsChooseTheTypeAndItsSection)
{
    OpenToolPanel();
    Key (juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'T'));
    Settle();
    ASSERT_EQ (gToolPanelPage, 1);
    CTextPanel& text = gToolPanel->GetTextPanel();
    ASSERT_TRUE (text.isShowing());
    EXPECT_EQ (gToolSet, 15);
    EXPECT_EQ (gCursorMode, kPencil);
    {
        // six rows 21 px high, 25 px apart; the unselected ones in theme colour 16 (of the
        // theme a first start gives)
        struct TThemeBack
        {
            const TPreferences prefs = gPrefs;
            const juce::Colour comboText = gLookAndFeel != nullptr ? gLookAndFeel->findColour (juce::ComboBox::textColourId) : juce::Colour();
            ~TThemeBack()
            {
                gPrefs = prefs;
                if (gLookAndFeel != nullptr)
                    gLookAndFeel->setColour (juce::ComboBox::textColourId, comboText);
            }
        } back;
        CTheme::ResetDefaults();
        CTextSection& rows = text.m_typeSection;
        juce::Image shot (juce::Image::ARGB, rows.getWidth(), rows.getHeight(), true);
        {
            juce::Graphics g (shot);
            rows.paintEntireComponent (g, false);
        }
        const int x = rows.getWidth() - 16; // right of the captions
        auto near = [] (juce::Colour a, juce::Colour b) {
            return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
                   && std::abs (a.getBlue() - b.getBlue()) <= 2;
        };
        const juce::Colour ground = shot.getPixelAt (x, CTextSection::kFirstRowY + CTextSection::kRowHeight + 2);
        const juce::Colour unselected = ground.overlaidWith (CTheme::Colour (16));
        ASSERT_FALSE (near (ground, unselected)) << "colour 16 shows on the section";
        ASSERT_EQ (CTextSection::kRows, 6);
        for (int i = 0; i < CTextSection::kRows; ++i)
        {
            const int top = CTextSection::kFirstRowY + CTextSection::kRowStep * i;
            const bool selected = i == text.m_typeSection.m_selRow;
            for (int y : { top + 3, top + 10, top + 18 })
                EXPECT_EQ (near (shot.getPixelAt (x, y), unselected), ! selected) << "row " << i << ", y " << y;
            EXPECT_TRUE (near (shot.getPixelAt (x, top + 23), ground)) << "the gap below row " << i;
        }
    }
    for (int i = 5; i >= 0; --i)
    {
        PeerClick (&text.m_typeSection, { 40, CTextSection::kFirstRowY + CTextSection::kRowStep * i + 10 });
        EXPECT_EQ (gTool, i);
        EXPECT_EQ (text.GetTextType(), i);
        EXPECT_EQ (text.m_fontPanel.isVisible(), i < 4) << i;
        EXPECT_EQ (text.m_exprPanel.isVisible(), i == 4) << i;
        EXPECT_EQ (text.m_extractionPanel.isVisible(), i == 5) << i;
    }
    // the 4-pixel gap below a row does nothing
    PeerClick (&text.m_typeSection, { 40, CTextSection::kFirstRowY + CTextSection::kRowStep * 2 + 22 });
    EXPECT_EQ (gTool, 0);
    EXPECT_EQ (text.m_typeSection.m_selRow, 0);

    // part-extraction words: tutti and unison share their kind
    PeerClick (&text.m_typeSection, { 40, CTextSection::kFirstRowY + CTextSection::kRowStep * 5 + 10 });
    for (int cell : { 2, 1 })
    {
        PeerClick (&text.m_extractionPanel, text.m_extractionPanel.CellRect (cell).getCentre());
        EXPECT_EQ (gExtractionKind, 1);
        EXPECT_EQ (gExtractionWord, gExtractionTexts[cell]);
        EXPECT_EQ (gToolExtra, cell);
    }
    PeerClick (&text.m_extractionPanel, text.m_extractionPanel.CellRect (8).getCentre()); // the empty ninth place
    EXPECT_EQ (gExtractionWord, "unison");
    PeerDrag (&text.m_extractionPanel, text.m_extractionPanel.CellRect (5).getCentre(), { 0, 3 });
    EXPECT_EQ (gExtractionWord, "a2");
    EXPECT_EQ (gExtractionKind, 4);

    // expressions: a drag starts 11 pixels from the press, not 10
    PeerClick (&text.m_typeSection, { 40, CTextSection::kFirstRowY + CTextSection::kRowStep * 4 + 10 });
    CExprPanel& expr = text.m_exprPanel;
    ASSERT_TRUE (expr.isShowing());
    ASSERT_EQ (gExpressionLib.GetCount(), kNumBuiltInExpressions); // loaded when the main view was made
    juce::Image shot (juce::Image::ARGB, expr.getWidth(), expr.getHeight(), true);
    {
        juce::Graphics g (shot);
        expr.paintEntireComponent (g, false); // lays the cells out
    }
    ASSERT_FALSE (expr.m_cells.empty());
    const auto cell = expr.CellRect (expr.m_cells[0].cell).getCentre();
    const auto down = juce::ModifierKeys::leftButtonModifier;
    m_mouse.Pause();
    Send (&expr, cell, {});
    Send (&expr, cell, down);
    Send (&expr, cell + juce::Point<int> (10, 0), down);
    EXPECT_FALSE (expr.IsDragging());
    Send (&expr, cell + juce::Point<int> (11, 0), down);
    EXPECT_TRUE (expr.IsDragging());
    EXPECT_EQ (expr.getCurrentDragDescription().toString(), "ExprDrop");
    const juce::String dragged = gExpressionLib[expr.m_cells[0].index].GetName();
    EXPECT_EQ (expr.GetDraggedExpression().GetName(), dragged);
    // carried over the page and let go above the first staff's first note: the expression goes in there
    CPagePane* pane = gScoreView->GetPagePane (0);
    const juce::Point<int> target = SlotPoint (0, 0, 14);
    const juce::Point<int> over = pane->getLocalPoint (nullptr, pane->localPointToGlobal (target));
    for (int step = 1; step <= 4; ++step)
    {
        const auto at = expr.getLocalPoint (pane, over) * step / 4 + (cell + juce::Point<int> (11, 0)) * (4 - step) / 4;
        Send (&expr, at, down);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }
    Send (&expr, expr.getLocalPoint (pane, over), {});
    RunUntil ([&expr] { return ! expr.isDragAndDropActive(); });
    EXPECT_FALSE (expr.isDragAndDropActive());
    EXPECT_FALSE (expr.IsDragging());
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Expression");
    int found = 0; // in the track's measure, or the measure's own items for a score-wide one
    const auto count = [&] (CScoreItem* it) {
        found += it->IsExpression() && ! it->IsDeleted() && static_cast<CExpression*> (it)->GetText() == dragged ? 1 : 0;
    };
    for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, 0)->GetNextItem (it, 0);)
        count (it);
    for (CScoreItem* it = nullptr; gActiveScore->GetBar (0)->GetNextItem (it, 0);)
        count (it);
    EXPECT_EQ (found, 1);
    EXPECT_TRUE (CTextPanel::IsExtractionText ("a3"));
    EXPECT_FALSE (CTextPanel::IsExtractionText ("A3"));
    EXPECT_FALSE (CTextPanel::IsExtractionText ("a3 "));
}

TEST_F (ToolPanelPeerTest, ThePencilOnAPlacedWordShowsItsKindOnTheTextPage)
{
    OpenToolPanel();
    Key (juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'T'));
    Settle();
    ASSERT_EQ (gToolPanelPage, 1);
    CTextPanel& text = gToolPanel->GetTextPanel();
    const auto row = [&] (int i) { PeerClick (&text.m_typeSection, { 40, CTextSection::kFirstRowY + CTextSection::kRowStep * i + 10 }); };
    // "a2" (kind 4) placed with the pencil above the first note
    row (5);
    PeerClick (&text.m_extractionPanel, text.m_extractionPanel.CellRect (5).getCentre());
    ASSERT_EQ (gExtractionWord, "a2");
    CPagePane* pane = gScoreView->GetPagePane (0);
    PeerClick (pane, SlotPoint (0, 0, 14));
    ASSERT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Expression");
    CExpression* word = nullptr;
    CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, EXPRESSION_OBJ);)
        if (! it->IsDeleted() && static_cast<CExpression*> (it)->GetText() == "a2")
            word = static_cast<CExpression*> (it);
    ASSERT_NE (word, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // drawn where it now stands
    CMeasuringArtist artist (*gActiveScore);
    const TRect r = word->GetRect (FixturePlace (*tb, &artist));
    const juce::Point<int> on { r.x + r.w / 2, r.y + r.h / 2 };

    // another type chosen, then the pencil pressed on the word: the page shows the word's kind
    row (0);
    ASSERT_EQ (text.GetTextType(), 0);
    const int steps = gActiveScore->GetUndoCount();
    PeerClick (pane, on);
    EXPECT_EQ (text.GetTextType(), (int) CTextPanel::kPartExtraction);
    EXPECT_EQ (text.m_extractionPanel.GetSelection(), 5) << "kind 4 is the a2 cell";
    EXPECT_EQ (gActiveScore->GetUndoCount(), steps) << "nothing new placed";
}

TEST_F (ToolPanelPeerTest, ADynamicChosenOnTheSymbolsPageGoesUnderTheClickedNote)
{
    OpenToolPanel();
    Key (juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'T'));
    Settle();
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'S'));
    Settle();
    ASSERT_EQ (gToolPanelPage, 0);
    ASSERT_TRUE (Symbols().isShowing());
    const int index = Symbols().FindSection (8);
    ASSERT_GE (index, 0);
    CTBContainer& dynamics = Symbols().GetSection (index);
    ASSERT_EQ (dynamics.m_title, "Dynamics");
    if (dynamics.m_bOpen)
        PeerClick (&dynamics, Toggle (index));
    PeerClick (&dynamics, Title (index));
    ASSERT_TRUE (dynamics.m_bOpen);
    CToolBox* box = Symbols().GetBox (8);
    PeerClick (box, box->GetCellBounds (5).getCentre());
    EXPECT_EQ (gToolSet, 8);
    EXPECT_EQ (gTool, 5);
    EXPECT_EQ (gCursorMode, kPencil);
    PeerClick (gScoreView->GetPagePane (0), SlotPoint (0, 0, -9));
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Dynamic");
    const juce::File saved = File ("dynamic.kstx");
    ASSERT_EQ (gActiveScore->Save (saved.getFullPathName()), 0);
    CScore* shown = gActiveScore;
    {
        CScore s;
        ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
        CTrkBar* tb = s.GetTrkBar (0, 0);
        int found = 0;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, DYNAMIC_OBJ);)
            if (! it->IsDeleted())
            {
                ++found;
                EXPECT_EQ (static_cast<CDynamic*> (it)->GetClock(), 0);
            }
        EXPECT_EQ (found, 1);
    }
    gActiveScore = shown;
}

TEST_F (ToolPanelPeerTest, LyricsTypedOnTheLyricsPageGoUnderTheFirstNotes)
{
    OpenToolPanel();
    gActiveScore->SetCurrent (0, 0, 0, 0);
    Key (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'L'));
    Settle();
    ASSERT_EQ (gToolPanelPage, 3);
    CLyricPanel& lyrics = gToolPanel->GetLyricPanel();
    ASSERT_TRUE (lyrics.m_editor.isShowing());
    lyrics.m_editor.clear();
    PeerClick (&lyrics.m_editor, { 20, 20 });
    ASSERT_TRUE (lyrics.m_editor.hasKeyboardFocus (true));
    for (juce::juce_wchar c : juce::String ("one two"))
        Type (c);
    EXPECT_EQ (lyrics.m_editor.getText(), "one two");
    PeerClick (&lyrics.m_applyBtn, lyrics.m_applyBtn.getLocalBounds().getCentre());
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Lyric");
    // the upper half of the page as the window shows it, the syllables under the first notes
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        CPagePane* pane = gScoreView->GetPagePane (0);
        ASSERT_NE (pane, nullptr);
        const juce::Image shot = pane->createComponentSnapshot ({ 0, 0, pane->getWidth(), pane->getHeight() / 2 }, false);
        const juce::File out = File ("lyrics-page-pane.png");
        {
            juce::FileOutputStream stream (out);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, stream));
        }
        ExpectMatchesReference (shot, out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("views/lyrics-page-pane.png"), 48, 200);
    }
    const juce::File saved = File ("lyrics.kstx");
    ASSERT_EQ (gActiveScore->Save (saved.getFullPathName()), 0);
    CScore* shown = gActiveScore;
    {
        CScore s;
        ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
        std::vector<int> noteClocks;
        for (CRawHead* r : Items (s, 0))
            if (r->IsAnyNote())
                noteClocks.push_back ((int) r->GetClock());
        ASSERT_GE (noteClocks.size(), 2u);
        CTrkBar* tb = s.GetTrkBar (0, 0);
        juce::StringArray placed;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        {
            auto* l = static_cast<CLyric*> (it);
            placed.add (l->GetText() + "@" + juce::String (l->GetClock()));
        }
        EXPECT_EQ (placed.joinIntoString (" "), "one@" + juce::String (noteClocks[0]) + " two@" + juce::String (noteClocks[1]));
    }
    gActiveScore = shown;
}

TEST_F (ToolPanelPeerTest, WithPalettesInTheScoreAReorderComesBackWithTheScore)
{
    gPrefs.m_bPalettesWithScore = 1;
    OpenToolPanel();
    auto reordered = std::make_unique<juce::XmlElement> ("ToolPanel");
    for (auto [type, open] : { std::pair { 9, 1 }, { 0, 1 }, { 8, 0 } })
    {
        auto* p = reordered->createNewChildElement ("Palette");
        p->setAttribute ("type", type);
        p->setAttribute ("open", open);
    }
    Symbols().ReadLayout (*reordered);
    const auto order = Symbols().GetOrder();
    // a title click stores the layout with the score
    PeerClick (&Symbols().GetSection (0), Title (0));
    ASSERT_EQ (gActiveScore->Save (m_file.getFullPathName()), 0);
    gActiveScore->m_bModified = false;
    ASSERT_TRUE (gDocManager.CloseScore (false));
    Symbols().ReadLayout (*TableLayout ({ 0 }));
    EXPECT_NE (Symbols().GetOrder(), order);
    ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (Symbols().GetOrder(), order);
    EXPECT_TRUE (Symbols().IsOpen (9));
    EXPECT_FALSE (Symbols().IsOpen (8));
}

TEST_F (ToolPanelPeerTest, AChordDraggedFromTheChordsPageLandsAtTheNoteUnderTheDrop)
{
    OpenToolPanel();
    PeerClick (gToolPanel, { gToolPanel->getWidth() * 5 / 8, 9 }); // the "Chords" tab
    Settle();
    ASSERT_EQ (gToolPanelPage, kChordsPage);
    CChordPanel& chords = gToolPanel->GetChordPanel();
    CChordView& grid = chords.m_frameView;
    // the page shows when its slide ends, which a loaded machine can hold past the settling time
    for (int i = 0; i < 500 && ! chords.isShowing(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    gPrefs.m_bChordPanelFrames = 1; // the voicing grid is shown
    chords.resized();
    ASSERT_TRUE (grid.isShowing());
    chords.ParseChordName ("Gm7");
    grid.repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (gCurChordFrame.root, 7);

    // the second note of the first staff's first measure, and a point three spaces above the staff there
    CScore* s = gActiveScore;
    std::vector<int> noteClocks;
    for (CRawHead* r : Items (*s, 0))
        if (r->IsAnyNote())
            noteClocks.push_back ((int) r->GetClock());
    ASSERT_GE (noteClocks.size(), 2u);
    CPagePane* pane = gScoreView->GetPagePane (0);
    const juce::Point<int> over = SlotPoint (0, noteClocks[1], 14) + juce::Point<int> (-2, 0);
    const int steps = s->GetUndoCount();

    // pressed on the grid's first cell, carried over the page and let go there
    const auto down = juce::ModifierKeys::leftButtonModifier;
    const auto from = gMainWindow->getLocalPoint (&grid, grid.CellRect (0).getCentre());
    const auto to = gMainWindow->getLocalPoint (pane, over);
    m_mouse.Pause();
    Send (gMainWindow, from, {});
    Send (gMainWindow, from, down);
    for (int step = 1; step <= 6; ++step)
    {
        Send (gMainWindow, from + (to - from) * step / 6, down);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }
    Send (gMainWindow, to, {});
    RunUntil ([&] { return s->GetUndoCount() != steps; });

    ASSERT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Chord Symbol");
    std::vector<CGuitarFrame*> placed;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
        if (! it->IsDeleted())
            placed.push_back (static_cast<CGuitarFrame*> (it));
    ASSERT_EQ (placed.size(), 1u);
    EXPECT_EQ (placed[0]->GetClock(), noteClocks[1]) << "at the note under the drop";
    EXPECT_EQ (placed[0]->GetChordName (nullptr), gCurChordFrame.GetChordName (nullptr)) << "the chord the page shows";
    ASSERT_NE (gDragFrame, nullptr);
    EXPECT_EQ (gDragFrame->getParentComponent(), nullptr) << "the dragged picture left the grid";
}

TEST_F (ToolPanelPeerTest, TheCrescendoCellDraggedLeftToRightMakesACrescendo)
{
    OpenToolPanel();
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'S'));
    Settle();
    const int index = Symbols().FindSection (8);
    ASSERT_GE (index, 0);
    CTBContainer& dynamics = Symbols().GetSection (index);
    if (! dynamics.m_bOpen)
        PeerClick (&dynamics, Title (index));
    ASSERT_TRUE (dynamics.m_bOpen);
    CToolBox* box = Symbols().GetBox (8);
    PeerClick (box, box->GetCellBounds (16).getCentre());
    ASSERT_EQ (gToolSet, 8);
    ASSERT_EQ (gTool, 16);
    ASSERT_GT (GetToolTips (8).size(), 16u);
    EXPECT_EQ (GetToolTips (8)[16].name, "Crescendo");
    // from beat 1 to beat 4 of the first measure, below the staff
    CPagePane* pane = gScoreView->GetPagePane (0);
    const juce::Point<int> from = SlotPoint (0, 0, -9), to = SlotPoint (0, 1440, -9);
    ASSERT_GT (to.x - from.x, 40);
    PeerDrag (pane, from, to - from);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Insert Hairpin");
    CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
    std::vector<CHairpin*> hairpins;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, HAIRPIN_OBJ);)
        if (! it->IsDeleted())
            hairpins.push_back (static_cast<CHairpin*> (it));
    ASSERT_EQ (hairpins.size(), 1u);
    CHairpin* h = hairpins[0];
    EXPECT_TRUE (h->IsCrescendo());
    EXPECT_LT (h->m_values[0], h->m_values[6]) << "the levels rise";
    // drawn opening to the right: the closed end is the left one
    CMeasuringArtist artist (*gActiveScore);
    TPoint start, end;
    h->GetEndPoints (FixturePlace (*tb, &artist), start, end);
    EXPECT_LT (start.x, end.x);
}
