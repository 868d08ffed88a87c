// The tool panel as a user reaches it: the main window on the X display, its toolbar button, the
// Notes palette's cells, the page and the keyboard driven through the window's peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"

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
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        ASSERT_NE (gToolPanel, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // the first paint
        ASSERT_NE (gScoreView->GetPagePane (0), nullptr);
        ASSERT_TRUE (gScoreView->GetPagePane (0)->IsPainted());
        m_undoCount = gActiveScore->GetUndoCount();
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gToolState = m_saved;
        gFlags[kFlagStepInput] = 0;
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }

    void Send (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods)
    {
        const auto at = gMainWindow->getLocalPoint (c, p).toFloat();
        m_time += 10;
        juce::ModifierKeys::currentModifiers = mods;
        gMainWindow->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                  juce::MouseInputSource::defaultPressure,
                                                  juce::MouseInputSource::defaultOrientation, m_time);
    }
    void PeerClick (juce::Component* c, juce::Point<int> p)
    {
        m_time += 2000;
        Send (c, p + juce::Point<int> (-3, 2), {});
        Send (c, p, {});
        Send (c, p, juce::ModifierKeys::leftButtonModifier);
        Send (c, p, {});
    }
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
        gArtist->SetGraphics (GetMeasureGraphics());
        CBar* b = gActiveScore->GetBar (bar);
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        return { b->SlotToX (b->ClockToSlot (clock, false)), st->SPosToY (sPos, 0, 0) };
    }
    // Notes and rests of track 0's staff 0 in a measure of a score: (clock, value index, first pitch).
    static std::vector<CRawHead*> Items (CScore& s, int bar)
    {
        std::vector<CRawHead*> out;
        CTrkBar* tb = s.GetTrkBar (0, bar);
        tb->LinkChain();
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
        EXPECT_EQ (gActiveScore->GetUndoText(), "Undo Insert Note");
        EXPECT_EQ (gToolState.m_accidental, 0);
        EXPECT_FALSE (Notes().IsOn (23)) << "the sharp cell is off again";
        const juce::File saved = File ("saved.kstx");
        ASSERT_EQ (gActiveScore->Save (saved.getFullPathName()), 0);
        CScore* shown = gActiveScore;
        {
            CScore s;
            ASSERT_EQ (s.Open (saved), 0);
            CheckSharpEighthAtBeat3 (s);
        }
        gScore = gActiveScore = shown;
    }

    TToolState m_saved {};
    juce::File m_file;
    int m_undoCount = 0;
    juce::int64 m_time = juce::Time::currentTimeMillis();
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
    EXPECT_EQ (gActiveScore->GetUndoText(), "Undo Insert Note");
}
