// Tests of one page of the tool panel (Chords, Lyrics): `Base` opens the score in the main view,
// this keeps the tool panel's page and tool state for the next test and reaches the page.
#pragma once
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include "panels/CToolPanel.h"
#include "views/PageViewGlobals.h"

template <class Base, class Page, Page** kPage, int kPageIndex>
class ToolPanelPageTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        m_toolState = { gToolPanelPage, gToolSet, gTool };
        ASSERT_NE (gToolPanel, nullptr);
        ASSERT_NE (*kPage, nullptr);
    }
    void TearDown() override
    {
        gToolPanelPage = m_toolState[0];
        gToolSet = m_toolState[1];
        gTool = m_toolState[2];
        Base::TearDown();
    }
    static Page& Panel() { return **kPage; }
    // The page brought to the front as a click on its tab does.
    static void ShowPanel()
    {
        gToolPanel->SelectTab (kPageIndex, false);
        ASSERT_EQ (gToolPanelPage, kPageIndex);
    }

private:
    std::array<int32_t, 3> m_toolState {};
};
