/*
 * Switches between three layout pages and ties the score's time code row to them. The row's flag
 * lives in the active score's cursor, not in the panel, so SelectTab and PanelActivated each work
 * it out anew. Both ask for the row only with tab 0 chosen and the score page showing its time
 * code page; PanelActivated also needs the panel to be active.
 */
#include "panels/CLayoutPanel.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "panels/layout/TimeCodeHandles.h"
#include "controls/CLookAndFeel.h"
#include "panels/CEngraverPanel.h"
#include "panels/layout/CPartsPanel.h"
#include "panels/layout/CScorePanel.h"
#include "score/CScore.h"

CLayoutPanel* gLayoutPanel = nullptr;

void ShowTimeCodeHandles (bool show)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const uint8_t flag = show ? 1 : 0;
    // An unchanged flag costs no repaint, so callers can repeat the same request on every tab or
    // panel change.
    if (s->m_cursor.m_bShowTimeCodeRow == flag)
        return;
    s->m_cursor.m_bShowTimeCodeRow = flag;
    gDocManager.Repaint (false);
}

CLayoutPanel::CLayoutPanel()
{
    setName ("Layout Panel");
    m_partsPanel = std::make_unique<CPartsPanel>();
    m_scorePanel = std::make_unique<CScorePanel>();
    m_engraverPanel = std::make_unique<CEngraverPanel>();
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    gLayoutPanel = this;
    m_numTabs = 3;
    addAndMakeVisible (m_scorePanel.get());
    addChildComponent (m_partsPanel.get());
    addChildComponent (m_engraverPanel.get());
    m_curTab = 0;
    SetCurrentPage (m_scorePanel.get(), kTabHeight, false);
}

CLayoutPanel::~CLayoutPanel()
{
    // The timer stops before the pages are released, so no tick runs on a half dismantled panel.
    stopTimer();
    setLookAndFeel (nullptr);
    m_engraverPanel.reset();
    m_scorePanel.reset();
    m_partsPanel.reset();
    if (gLayoutPanel == this)
        gLayoutPanel = nullptr;
}

juce::String CLayoutPanel::GetTabName (int index)
{
    static const char* const kNames[3] = { "Score", "Active Parts", "Engraver" };
    return juce::isPositiveAndBelow (index, 3) ? TRANS (kNames[index]) : juce::String();
}

juce::Component* CLayoutPanel::GetPage (int index)
{
    switch (index)
    {
        case 0: return m_scorePanel.get();
        case 1: return m_partsPanel.get();
        case 2: return m_engraverPanel.get();
        default: return nullptr;
    }
}

void CLayoutPanel::resized()
{
    CPanelContainer::resized();
    for (int i = 0; i < 3; ++i)
        GetPage (i)->setBounds (0, kTabHeight, getWidth(), getHeight() - 4);
}

void CLayoutPanel::SelectTab (int index, bool animate)
{
    juce::Component* page = GetPage (index);
    if (page == nullptr)
        return;
    const int previous = m_curTab;
    m_curTab = index;
    if (index != previous)
    {
        m_currentTab = index;
        repaint();
        if (animate)
            AnimatePageChange (index > previous, page);
        else
        {
            // The page being left is remembered before SetCurrentPage, because it gets its
            // PageActivated (false) only after the new page is in place and sized; the new page is
            // told last.
            auto* old = dynamic_cast<CPane*> (m_pCurrentPage);
            SetCurrentPage (page, kTabHeight, false);
            resized();
            if (old != nullptr)
                old->PageActivated (false);
            if (auto* pane = dynamic_cast<CPane*> (page))
                pane->PageActivated (true);
        }
        repaint();
    }
    // This runs even when the chosen tab is already the current one, so choosing tab 0 again
    // brings the flag up to date; tabs 1 and 2 turn it off.
    ShowTimeCodeHandles (index == 0 && m_scorePanel->IsTimeCodePageShown());
}

void CLayoutPanel::Show (bool show)
{
    setVisible (show);
    if (! show)
        return;
    m_partsPanel->RefreshScorePages();
    m_scorePanel->Refresh();
    m_engraverPanel->Refresh();
}

void CLayoutPanel::PanelActivated (bool active)
{
    ShowTimeCodeHandles (active && m_curTab == 0 && m_scorePanel->IsTimeCodePageShown());
    if (auto* pane = dynamic_cast<CPane*> (m_pCurrentPage))
        pane->PageActivated (active);
}

void CLayoutPanel::Refresh()
{
    // A call that leads back here while a refresh is running ends at once. The setter below
    // restores the flag however the method is left, so even an exception cannot block later
    // refreshes.
    if (m_bRefreshing)
        return;
    const juce::ScopedValueSetter<bool> refreshing (m_bRefreshing, true);
    m_scorePanel->Refresh();
    m_partsPanel->RefreshScorePages();
    m_engraverPanel->Refresh();
}
