#include "panels/CToolPanel.h"
#include "controls/CTheme.h"
#include "panels/CChordPanel.h"
#include "panels/CLyricPanel.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

CToolPanel* gToolPanel = nullptr;
int gLastPaletteCommand = -1;

class CToolPanel::CTabs : public juce::TabbedComponent
{
public:
    explicit CTabs (CToolPanel& owner) : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), m_owner (owner) {}
    void currentTabChanged (int index, const juce::String&) override { m_owner.PageChanged (index); }

private:
    CToolPanel& m_owner;
};

CToolPanel::CToolPanel()
{
    setName ("Tool Panel");
    m_symbolPage = std::make_unique<CPane>();
    m_textPage = std::make_unique<CPane>();
    m_chordPanel = std::make_unique<CChordPanel>();
    m_lyricPanel = std::make_unique<CLyricPanel>();
    m_tabs = std::make_unique<CTabs> (*this);
    m_tabs->setTabBarDepth (26);
    const juce::Colour tab = juce::Colours::grey;
    m_tabs->addTab (TRANS ("Symbols"), tab, m_symbolPage.get(), false);
    m_tabs->addTab (TRANS ("Text"), tab, m_textPage.get(), false);
    m_tabs->addTab (TRANS ("Chords"), tab, m_chordPanel.get(), false);
    m_tabs->addTab (TRANS ("Lyrics"), tab, m_lyricPanel.get(), false);
    addAndMakeVisible (m_tabs.get());
    m_shownPage = m_tabs->getCurrentTabIndex();
    startTimer (kPollMs);
}

CToolPanel::~CToolPanel()
{
    stopTimer();
    m_tabs.reset();
}

void CToolPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}

void CToolPanel::resized() { m_tabs->setBounds (getLocalBounds().reduced (1)); }

int CToolPanel::GetShownPage() const { return m_tabs->getCurrentTabIndex(); }

void CToolPanel::ShowPage (int page)
{
    if (page < 0 || page > 3)
        return;
    if (page == m_tabs->getCurrentTabIndex())
        gToolPanelPage = page;
    else
        m_tabs->setCurrentTabIndex (page); // PageChanged follows
}

void CToolPanel::PageChanged (int page)
{
    gToolPanelPage = page;
    auto* old = dynamic_cast<CPane*> (m_shownPage >= 0 ? m_tabs->getTabContentComponent (m_shownPage) : nullptr);
    m_shownPage = page;
    if (old != nullptr)
        old->PageActivated (false);
    if (auto* shown = dynamic_cast<CPane*> (m_tabs->getTabContentComponent (page)))
        shown->PageActivated (true);
    // the Symbols page republishes its tool: after the Lyrics or Chords page the pencil
    // would otherwise keep their set and insert nothing there
    if (page == 0)
        RefreshToolSet();
}

void CToolPanel::RefreshToolSet()
{
    const int page = gToolPanelPage;
    gToolSet = gCursorMode == 1 && page >= 1 && page <= 3 ? 14 + page : 0;
}

void CToolPanel::timerCallback()
{
    if (gToolPanelPage == kChordsPage)
        m_chordPanel->PollMidiChord();
}

bool CToolPanel::HandleKey (const juce::KeyPress& key)
{
    if (gCursorMode != kPencil || gToolPanelPage != kChordsPage)
        return false;
    const bool used = m_chordPanel->KeyPressed (key);
    return used || key.getKeyCode() == juce::KeyPress::backspaceKey;
}

void SelectTool (int set)
{
    // the text, chord and lyric sets live on their own pages of the panel
    const int page = set == 15 ? 1 : set == 16 ? 2 : set == 17 ? 3 : 0;
    gToolPanelPage = page;
    if (gToolPanel != nullptr)
        gToolPanel->ShowPage (page);
    if (gTransport != nullptr)
        gTransport->SelectToolSet (set, true);
    else
        gToolSet = set;
}

void DoPaletteCommand (int id) { gLastPaletteCommand = id; }
