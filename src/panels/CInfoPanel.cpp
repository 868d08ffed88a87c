/*
 * Holds three pages under one tab strip and keeps them on the track at the score's cursor. The
 * constructor registers the panel with gDocManager, whose cursor notices arrive in CursorPlaced;
 * that compares score, track index and track id with those last shown and refreshes the pages only
 * on a difference. Refresh and Show bypass this comparison and leave the remembered values alone.
 */
#include "panels/CInfoPanel.h"
#include "controls/CLookAndFeel.h"
#include "panels/CArticulationPanel.h"
#include "panels/CExpressionPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMainView.h"
#include "views/CTransport.h"

CInfoPanel* gInfoPanel = nullptr;

CInfoPanel::CInfoPanel()
{
    setName ("Inspector");
    m_trackPage = std::make_unique<CTrackInfoPanel>();
    m_articulationPage = std::make_unique<CArticulationPanel>();
    m_expressionPage = std::make_unique<CExpressionPanel>();
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    gInfoPanel = this;
    addAndMakeVisible (m_trackPage.get());
    m_numTabs = 3;
    addChildComponent (m_articulationPage.get());
    addChildComponent (m_expressionPage.get());
    m_selectedTab = 0;
    SetCurrentPage (m_trackPage.get(), kTabHeight, false);
    gDocManager.AddCursorListener (this);
}

CInfoPanel::~CInfoPanel()
{
    // Unregistering comes first, so no cursor notice can reach pages that the resets below have
    // already destroyed.
    gDocManager.RemoveCursorListener (this);
    stopTimer();
    setLookAndFeel (nullptr);
    m_expressionPage.reset();
    m_articulationPage.reset();
    m_trackPage.reset();
    if (gInfoPanel == this)
        gInfoPanel = nullptr;
}

juce::String CInfoPanel::GetTabName (int index)
{
    static const char* const kNames[3] = { "Track", "Articulations", "Expressions" };
    return juce::isPositiveAndBelow (index, 3) ? TRANS (kNames[index]) : juce::String();
}

juce::Component* CInfoPanel::GetPage (int index)
{
    switch (index)
    {
        case 0: return m_trackPage.get();
        case 1: return m_articulationPage.get();
        case 2: return m_expressionPage.get();
        default: return nullptr;
    }
}

void CInfoPanel::SelectTab (int index, bool animate)
{
    const int previous = m_selectedTab;
    juce::Component* page = GetPage (index);
    if (page == nullptr)
        return;
    m_selectedTab = index;
    if (index == previous)
        return;
    m_currentTab = index;
    repaint();
    if (animate)
        AnimatePageChange (index > previous, page);
    repaint();
}

void CInfoPanel::Refresh()
{
    m_trackPage->Refresh();
    m_articulationPage->Refresh();
    m_expressionPage->Refresh();
    repaint();
}

void CInfoPanel::CursorPlaced (CScore& score)
{
    // another track may stand at the index shown (tracks reordered, inserted or deleted)
    const int track = score.GetCursor().m_track;
    const CTrack* t = score.GetTrack (track);
    const int id = t != nullptr ? t->m_uniqueId : -1;
    // For example, track 2 is deleted and its follower moves up to index 2: score and index still
    // match, but the id differs, so the pages are read again. An index without a track counts as
    // id -1.
    if (&score == m_shownScore && track == m_shownTrack && id == m_shownTrackId)
        return;
    m_shownScore = &score;
    m_shownTrack = track;
    m_shownTrackId = id;
    Refresh();
}

void CInfoPanel::Show (bool show)
{
    setVisible (show);
    if (show)
        Refresh();
}

void CInfoPanel::resized()
{
    CPanelContainer::resized();
    for (int i = 0; i < 3; ++i)
        GetPage (i)->setBounds (0, kTabHeight, getWidth(), getHeight());
}

void CInfoPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The base class is not called, so the event ends here instead of passing on to the parent
    // component.
    OnWheel (wheel.deltaX, wheel.deltaY);
}

void CInfoPanel::OnWheel (float deltaX, float deltaY)
{
    // Closing goes through the button's click rather than Show, so the button's own click handling
    // runs as well. triggerClick posts the click, so it takes effect after this handler has
    // returned.
    if (deltaX > 0 && deltaX > 2 * deltaY && gInspectorBtn != nullptr)
        gInspectorBtn->triggerClick();
}
