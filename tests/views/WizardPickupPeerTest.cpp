// A hymn begun with a pickup through the main window: File > New with the wizard's own "Pickup
// Measure" box and Done, or Measures > Set Time Signature with "This is a pickup measure"; a
// note entered with the pencil; File > Export > As MusicXML file.
#include "NewUserPeerFixture.h"
#include "commands/CurrentRecords.h"
#include "PeerWaits.h"
#include "app/CommandIds.h"
#include "dialogs/CMeterDlg.h"
#include "dialogs/CNewScoreDlg.h"
#include "items/CBarNumber.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "panels/CToolPanel.h"
#include "views/CMainView.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

namespace
{
class WizardPickupPeerTest : public NewUserPeerTest
{
protected:
    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void ClickInDialog (CDialog& dlg, juce::Component& c)
    {
        m_mouse.ClickThrough (dlg.m_frame, c, c.getLocalBounds().getCentre());
        Wait (50);
    }

    // File > New: the Piano template, "Pickup Measure" ticked when `pickup`, Done.
    CScore* NewScore (bool pickup)
    {
        CNewScoreDlg::InstallTemplates();
        int runs = 0;
        answer = [&] (const TModalRequest& r) -> TModalAnswer {
            auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component);
            if (dlg == nullptr)
                return { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 0, {} };
            ++runs;
            dlg->m_frame.setVisible (true);
            Wait (100);
            if (pickup)
                ClickInDialog (*dlg, dlg->m_pickupBox);
            EXPECT_EQ (dlg->m_pickupBox.getToggleState(), pickup);
            ClickInDialog (*dlg, dlg->m_doneBtn);
            dlg->m_frame.setVisible (false);
            return { dlg->m_endResult, {} };
        };
        EXPECT_TRUE (Choose (MenuBarItem ("File", "New")));
        answer = nullptr;
        EXPECT_EQ (runs, 1);
        Wait (200);
        return gActiveScore;
    }

    // A quarter (the tool panel's 4) entered with the pencil at the start of measure `b` on the
    // top staff's middle line.
    void PencilQuarter (CScore& s, int b)
    {
        if (! gToolPanel->isShowing())
        {
            m_mouse.Click (*gToolPanelBtn, gToolPanelBtn->getLocalBounds().getCentre(), {}, 1, PeerMouse::Approach::beside);
            Wait (100);
            WaitForPanelSlides();
        }
        gMainWindow->getPeer()->handleKeyPress (juce::KeyPress ('4', {}, '4'));
        CBar* bar = s.GetBar (b);
        CLine* line = bar->GetLine();
        const CPage* page = line->GetPage();
        const juce::Point<int> at (bar->SlotToX (bar->ClockToSlot (bar->GetPickupOffset(), false), bar->GetStaff (0)),
                                   line->GetStaff (0)->SPosToY (page, 1, 0, 0));
        m_mouse.Click (*gScoreView->GetPagePane (page->m_number), at, {}, 1, PeerMouse::Approach::beside);
        Wait (200);
    }

    // File > Export > As MusicXML file: the numbers of the first part's measures that write a
    // time element, and whether the first is implicit.
    std::vector<int> ExportedMeters (CScore& s, bool& implicitFirst)
    {
        const juce::File xml = File ("pickup.musicxml");
        answer = [xml] (const TModalRequest& r) -> TModalAnswer {
            return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, xml } : TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1, {} };
        };
        EXPECT_TRUE (Choose (MenuBarItem ("File", {}, kCmdExportMusicXmlFile)));
        answer = nullptr;
        std::vector<int> timesAt;
        const auto doc = juce::parseXML (xml);
        auto* part = doc != nullptr ? doc->getChildByName ("part") : nullptr;
        if (part == nullptr)
        {
            ADD_FAILURE() << "no part exported";
            return timesAt;
        }
        int measures = 0;
        for (auto* m : part->getChildWithTagNameIterator ("measure"))
        {
            ++measures;
            if (measures == 1)
                implicitFirst = m->getStringAttribute ("implicit") == "yes";
            if (auto* attributes = m->getChildByName ("attributes"); attributes != nullptr && attributes->getChildByName ("time") != nullptr)
                timesAt.push_back (measures);
        }
        EXPECT_EQ (measures, s.GetNumBars());
        return timesAt;
    }

    // Measures > Set Time Signature at the cursor's measure: "This is a pickup measure" clicked
    // when `tickPickup`, the pulses field given `pulses` when not 0, Done.
    void SetMeter (CScore& s, bool tickPickup, int pulses)
    {
        int dialogs = 0;
        answer = [&] (const TModalRequest& r) -> TModalAnswer {
            auto* dlg = dynamic_cast<CMeterDlg*> (r.component);
            if (dlg == nullptr)
                return {};
            ++dialogs;
            dlg->m_frame.setVisible (true);
            Wait (100);
            if (tickPickup)
                ClickInDialog (*dlg, dlg->m_pickup);
            if (pulses != 0)
            {
                dlg->m_pulses.setText (juce::String (pulses), juce::sendNotificationSync);
                dlg->labelTextChanged (&dlg->m_pulses);
            }
            ClickInDialog (*dlg, dlg->m_doneBtn);
            dlg->m_frame.setVisible (false);
            return { dlg->m_endResult, {} };
        };
        const int steps = s.GetUndoCount();
        EXPECT_TRUE (Choose (MenuBarItem ("Measures", {}, kCmdSetTimeSignature)));
        answer = nullptr;
        EXPECT_EQ (dialogs, 1);
        EXPECT_EQ (s.GetUndoCount(), steps + 1);
    }

    static int LiveNotes (CTrkBar* tb)
    {
        int n = 0;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            n += it->IsDeleted() ? 0 : 1;
        return n;
    }

    // What the first system shows as measure numbers: the number of each measure that draws one.
    static std::vector<int> ShownNumbers (CScore& s)
    {
        std::vector<int> shown;
        CLine* line = s.GetLine (0);
        for (int b = line->m_firstBar; b < line->m_firstBar + line->m_numBars; ++b)
        {
            CBar* bar = s.GetBar (b);
            const CBarNumber* item = CBarNumber::GetRulingItem (bar, false);
            if (item == nullptr || ! CBarNumber::IsShownAt (bar, item))
                continue;
            const int distance = bar->m_pBarNumber != nullptr ? 0 : b - bar->m_measureNumber.bar;
            if (item->ShowsAt (distance, b == line->m_firstBar, true))
                shown.push_back (item->GetNumberText (distance, bar->m_measureNumber.actualNumber).getIntValue());
        }
        return shown;
    }
};
} // namespace

// The wizard's pickup is a short measure at once, numbered 0 (no number shown), and takes the
// length of what is entered in it; every later measure keeps its own number; the MusicXML
// export writes the meter once.
TEST_F (WizardPickupPeerTest, TheWizardsPickupMeasureIsShortUnnumberedAndExportedOnce)
{
    CScore* s = NewScore (true);
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetNumBars(), 4);
    CBar* first = s->GetBar (0);
    ASSERT_NE (first->m_flags & CBar::kPickup, 0);
    const int beat = first->m_meter.beatClocks, full = first->m_meter.barClocks;
    ASSERT_EQ (full, 1920);
    EXPECT_EQ (first->m_actualClocks, beat) << "an empty pickup lasts a beat";
    EXPECT_LT (first->m_width, s->GetBar (1)->m_width) << "the pickup is drawn as wide as a full measure";
    // the system shows no number over the pickup; the next system starts at its own number
    EXPECT_TRUE (ShownNumbers (*s).empty());
    EXPECT_EQ (s->GetBar (1)->m_measureNumber.actualNumber + 1, 1);
    const int second = s->GetLine (1)->m_firstBar;
    EXPECT_EQ (s->GetBar (second)->m_measureNumber.actualNumber + 1, second);

    PencilQuarter (*s, 0);
    ASSERT_EQ (LiveNotes (s->GetTrkBar (0, 0)), 1) << "the pencil entered no note";
    EXPECT_NE (first->m_flags & CBar::kPickup, 0);
    EXPECT_EQ (first->m_actualClocks, 480);
    EXPECT_EQ (first->GetPickupOffset(), 1440);
    PencilQuarter (*s, 1);
    ASSERT_EQ (LiveNotes (s->GetTrkBar (0, 1)), 1);

    bool implicitFirst = false;
    EXPECT_EQ (ExportedMeters (*s, implicitFirst), std::vector<int> { 1 });
    EXPECT_TRUE (implicitFirst);
}

// Set Time Signature on the first measure of a new score: ticking "This is a pickup measure" in
// the real dialog makes it a one-beat measure on the page, with no number of its own. A later
// run that gives measure 2 one pulse (a beat grouping, the same 4/4) shows no signature there,
// and the export writes none.
TEST_F (WizardPickupPeerTest, APickupTickedInSetMeterShortensTheEmptyFirstMeasure)
{
    CScore* s = NewScore (false);
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetNumBars(), 4);
    CBar* first = s->GetBar (0);
    ASSERT_EQ (first->m_flags & CBar::kPickup, 0);
    const int wide = first->m_width;
    Key (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys::commandModifier, 0));
    ASSERT_EQ (s->GetCursor().m_bar, 0);
    SetMeter (*s, true, 0);
    first = s->GetBar (0);
    ASSERT_NE (first->m_flags & CBar::kPickup, 0);
    EXPECT_EQ (first->m_actualClocks, first->m_meter.beatClocks);
    EXPECT_LT (first->m_width, wide);
    EXPECT_TRUE (ShownNumbers (*s).empty());

    for (int i = 0; i < 2; ++i)
        Key (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0));
    ASSERT_EQ (s->GetCursor().m_bar, 2);
    SetMeter (*s, false, 1);
    ASSERT_EQ (s->GetBar (2)->m_meter.numPulses, 1);
    EXPECT_EQ (s->GetBar (2)->m_flags & (CBar::kShowMeter | CBar::kAlwaysShowMeter), 0) << "4/4 shown again";
    bool implicitFirst = false;
    EXPECT_EQ (ExportedMeters (*s, implicitFirst), std::vector<int> { 1 });
    EXPECT_TRUE (implicitFirst);
}

// "abc" typed into the wizard's tempo field and Return: the field shows the tempo it had, the
// new score starts at it, and so does the next wizard.
TEST_F (WizardPickupPeerTest, LettersTypedAsTheTempoKeepTheTempoItHad)
{
    CNewScoreDlg::InstallTemplates();
    juce::String shown, next;
    int runs = 0;
    answer = [&] (const TModalRequest& r) -> TModalAnswer {
        auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component);
        if (dlg == nullptr)
            return { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 0, {} };
        dlg->m_frame.setVisible (true);
        Wait (100);
        if (runs++ == 0)
        {
            ClickInDialog (*dlg, dlg->m_tempoField);
            juce::ComponentPeer* peer = dlg->m_frame.getPeer();
            EXPECT_NE (peer, nullptr);
            EXPECT_NE (dlg->m_tempoField.getCurrentTextEditor(), nullptr) << "the click opened no editor";
            if (peer != nullptr)
            {
                if (auto* editor = dlg->m_tempoField.getCurrentTextEditor())
                    editor->selectAll();
                for (juce::juce_wchar c : { 'a', 'b', 'c' })
                    peer->handleKeyPress (juce::KeyPress (c, {}, c));
                peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            }
            Wait (50);
            shown = dlg->m_tempoField.getText();
        }
        else
            next = dlg->m_tempoField.getText();
        ClickInDialog (*dlg, dlg->m_doneBtn);
        dlg->m_frame.setVisible (false);
        return { dlg->m_endResult, {} };
    };
    ASSERT_TRUE (Choose (MenuBarItem ("File", "New")));
    EXPECT_EQ (shown, "96.00");
    CScore* s = gActiveScore;
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (gNewScoreInfo.m_tempo, 9600);
    ASSERT_TRUE (Choose (MenuBarItem ("File", "New")));
    answer = nullptr;
    EXPECT_EQ (runs, 2);
    EXPECT_EQ (next, "96.00");
}

// A new score titled in the wizard is proposed under its title by File > Save.
TEST_F (WizardPickupPeerTest, SaveProposesTheTitleTypedInTheWizard)
{
    CNewScoreDlg::InstallTemplates();
    answer = [&] (const TModalRequest& r) -> TModalAnswer {
        auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component);
        if (dlg == nullptr)
            return { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 0, {} };
        dlg->m_frame.setVisible (true);
        Wait (100);
        dlg->m_titleField.setText ("Evening Hymn", juce::sendNotificationSync);
        EXPECT_EQ (dlg->m_titleField.getText(), "Evening Hymn");
        ClickInDialog (*dlg, dlg->m_doneBtn);
        dlg->m_frame.setVisible (false);
        return { dlg->m_endResult, {} };
    };
    ASSERT_TRUE (Choose (MenuBarItem ("File", "New")));
    ASSERT_NE (gActiveScore, nullptr);
    EXPECT_TRUE (gActiveScore->GetDisplayName (0).startsWith ("Untitled"));
    juce::File proposed;
    int choosers = 0;
    answer = [&] (const TModalRequest& r) -> TModalAnswer {
        if (r.kind != TModalRequest::kFileChooser)
            return { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 0, {} };
        ++choosers;
        proposed = r.start;
        return { 0, {} };
    };
    Key (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));
    answer = nullptr;
    ASSERT_EQ (choosers, 1);
    EXPECT_EQ (proposed.getFileNameWithoutExtension(), "Evening Hymn");
}
