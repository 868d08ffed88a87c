// Main-view tests: the content component's main view (no window) at a chosen size, over the
// document layer's open scores.
#pragma once
#include "CommandFixture.h"
#include "controls/CBarSlider.h"
#include "panels/CLibraryPanel.h"
#include "panels/CToolPanel.h"
#include "playback/CTapeDeck.h"
#include "score/TTimeRange.h"
#include "score/CBar.h"
#include "views/CMainView.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMiddleContainer.h"
#include "views/CTransport.h"

// The main view of a content component (no window) at a chosen size.
class MainViewTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        gPrefs.m_bShowBorder = 0;
        gPrefs.m_bLargeTools = 0;
        gPrefs.m_bShowUndoBtns = 0;
        Register();
        View().setSize (1280, 720);
        View().OnTimer(); // the first tick only sets the period
    }

    void TearDown() override
    {
        // a pass left running would keep the sequencer's flag for the next test
        if (gTapeDeck != nullptr && gTransportState != 0)
            gTapeDeck->DoCommand (12291);
        gTransportState = 0;
        for (int f : { kFlagLoop, kFlagReplay, kFlagMixerShown, kFlagFullScreenPlay })
            gFlags[f] = 0;
        CommandTest::TearDown();
    }

    CMainView& View() { return *m_content->GetMainView(); }
    CTransport& Bar() { return *View().GetTransport(); }
    CPane& Panel (int kind) { return *View().GetPanel (kind); }

    // Runs timer ticks until the slide ends; the widths (left) or x (right) after each tick.
    std::vector<int> Slide (CPane& panel, bool left)
    {
        std::vector<int> steps;
        for (int i = 0; i < 10 && View().IsSliding(); ++i)
        {
            View().OnTimer();
            if (View().IsSliding())
                steps.push_back (left ? panel.getWidth() : panel.getX());
        }
        return steps;
    }
};
