// The main view's side panels with their slide, the toolbar switches it handles and its timer.
#include "views/CMainView.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "panels/CBrowserView.h"
#include "panels/CInfoPanel.h"
#include "panels/CLayoutPanel.h"
#include "panels/CLibraryPanel.h"
#include "panels/CToolPanel.h"
#include "score/CScore.h"
#include "views/CGraphicViewContainer.h"
#include "views/CTrackViewContainer.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"

// Opens and closes the main view's side panels with a short slide and keeps the toolbar switches
// and tooltips in step with what is visible. A click or a Windows-menu command ends in ShowPanel,
// which hides the panels competing for the same side and starts AnimatePanel; timer ticks then run
// SlideStep until the signed counter reaches zero. Since the slide state is static, only one panel
// can slide at a time. The same timer also drives the document manager's tick, the switches that
// depend on the score, and autosave.
CPane* CMainView::sAnimPanel = nullptr;
int CMainView::sAnimCounter = 0;
int CMainView::sAnimStep = 0;

namespace
{
// The order must match the array in StashPanels. There is one record for the program, so a second
// stash before the restore overwrites the first.
bool sStash[5] = {}; // tool, library, layout, browser, inspector before the new-score dialog

// Sets the lit state silently. With a notification the change would count as a click, reach
// buttonClicked and toggle the panel or view again.
void Light (juce::Button* b, bool on)
{
    if (b != nullptr)
        b->setToggleState (on, juce::dontSendNotification);
}

void Enable (juce::Button* b, bool on)
{
    if (b != nullptr)
        b->setEnabled (on);
}

// The switch of a Windows-menu command.
CFontCharBtn* SwitchOf (int commandId)
{
    // The button pointers are read at each call and may be null; an unknown command gives null
    // too, so callers test the result.
    switch (commandId)
    {
        case kCmdToolPanel: return gToolPanelBtn;
        case kCmdInspectorPanel: return gInspectorBtn;
        case kCmdPartsView: return gPartsViewBtn;
        case kCmdDataView: return gDataViewBtn;
        case kCmdMixerView: return gMixerBtn;
        case kCmdLinearViewWindow: return gLinearViewBtn;
        case kCmdLibraryPanel: return gLibraryBtn;
        case kCmdBrowserPanel: return gBrowserBtn;
        case kCmdLayoutPanel: return gLayoutBtn;
        case kCmdScoreView: return gScoreViewBtn;
        default: return nullptr;
    }
}
} // namespace

void CMainView::ShowPanel (int kind, bool show)
{
    // A tool or layout panel also counts as open when it is only remembered for the return of the
    // page view.
    const bool toolOpen = m_toolPanel->isVisible() || m_bToolPanelOpen;
    const bool layoutOpen = m_layoutPanel->isVisible() || m_bLayoutPanelOpen;
    const bool libraryOpen = m_libraryPanel->isVisible();
    const bool browserOpen = m_browser->isVisible();
    const bool inspectorOpen = m_inspector->isVisible();
    bool tool = toolOpen, layout = layoutOpen, library = libraryOpen, browser = browserOpen, inspector = inspectorOpen;

    // A kind without a panel changes nothing and only refreshes the switches and tooltips below.
    if (CPane* panel = GetPanel (kind))
    {
        // Asking for the state a panel already has must stop here, because AnimatePanel takes no
        // direction: it reverses whatever it finds and would close an open panel.
        if (panel->isVisible() == show)
            return;
        // Tool and library panels share the left side; layout panel, browser and inspector share
        // the right. Opening or closing one hides its rivals at once, without a slide, and drops
        // the remembered flag of a rival that has one.
        switch (kind)
        {
            case kToolPanel:
                m_bToolPanelOpen = show;
                m_libraryPanel->Show (false);
                tool = show;
                library = false;
                break;
            case kLibraryPanel:
                m_bToolPanelOpen = false;
                m_toolPanel->Show (false);
                library = show;
                tool = false;
                break;
            case kLayoutPanel:
                m_bLayoutPanelOpen = show;
                m_browser->Show (false);
                m_inspector->Show (false);
                layout = show;
                browser = inspector = false;
                break;
            case kBrowser:
                m_bLayoutPanelOpen = false;
                m_layoutPanel->Show (false);
                m_inspector->Show (false);
                browser = show;
                layout = inspector = false;
                break;
            default:
                m_bLayoutPanelOpen = false;
                m_layoutPanel->Show (false);
                m_browser->Show (false);
                inspector = show;
                layout = browser = false;
                break;
        }
        AnimatePanel (panel);
    }
    const bool score = m_pScore != nullptr;
    // Both tests are needed: a closing panel stays visible while it slides, so the wanted state
    // turns its switch off at the start. The browser alone lights without a score.
    Light (gToolPanelBtn, tool && m_toolPanel->isVisible() && score);
    Light (gLibraryBtn, library && m_libraryPanel->isVisible() && score);
    Light (gLayoutBtn, layout && m_layoutPanel->isVisible() && score);
    Light (gBrowserBtn, browser && m_browser->isVisible());
    Light (gInspectorBtn, inspector && m_inspector->isVisible() && score);
    UpdateToolbarTooltips();
}

// Starts a slide towards the opposite of the panel's present state. The panel is visible on return
// in both directions; a closing one is hidden by the last SlideStep.
void CMainView::AnimatePanel (CPane* panel)
{
    if (panel == nullptr)
        return;
    // a slide still running ends where it was going
    if (sAnimCounter != 0 && sAnimPanel != nullptr && sAnimPanel != panel)
    {
        // An interrupted closing panel is hidden now, as no further tick will do it. An
        // interrupted opening one stays visible and is left to the next resized().
        if (sAnimCounter > 0)
            sAnimPanel->Show (false);
        sAnimCounter = 0;
    }
    const auto bounds = panel->getBounds();
    // While the main view itself is not on screen, isShowing() is false for every child, so plain
    // visibility decides then.
    const bool showing = panel->isShowing() || (panel->isVisible() && ! isShowing());
    panel->PanelActivated (! showing);
    sAnimPanel = panel;
    const bool left = panel == m_toolPanel.get() || panel == m_libraryPanel.get();
    // A left panel covers its full width in five ticks: 280 / 5 = 56 pixels each, or 60 for a
    // width of 300. A right panel travels 5 * 60 = 300 pixels.
    sAnimStep = left ? gPanelWidth / kSlideTicks : kRightPanelStep;
    if (showing)
    {
        sAnimCounter = kSlideTicks;
        // Hiding the panel during the layout pass lets the other children be laid out as if it
        // were already closed. It then returns at its old bounds, taken before the pass, to slide
        // away over them.
        panel->Show (false);
        resized();
        panel->Show (true);
        panel->setBounds (bounds);
    }
    else
    {
        sAnimCounter = -kSlideTicks;
        // A left panel grows from width 0 with its left edge fixed; a right panel starts from the
        // bounds it has.
        if (left)
            panel->setBounds (bounds.withWidth (0));
        panel->setAlwaysOnTop (true);
        panel->Show (true);
    }
    startTimer (kSlideMs);
}

// Moves the panel by one step and finishes the slide when the counter reaches 0. Opening counts
// from -5 up and closing from 5 down, so either takes five ticks, about 50 ms at the fast period.
void CMainView::SlideStep()
{
    CPane* panel = sAnimPanel;
    if (panel == nullptr || sAnimCounter == 0)
        return;
    const bool left = panel == m_toolPanel.get() || panel == m_libraryPanel.get();
    const int E = getWidth() - 16;
    auto b = panel->getBounds();
    const int dir = sAnimCounter < 0 ? 1 : -1; // +1 opening
    if (left)
        b.setWidth (juce::jmax (0, b.getWidth() + dir * sAnimStep));
    else
    {
        // The right edge stays at E while the left edge moves. In a view 800 wide E is 784, so a
        // panel closing from x 484 goes to 544, 604, 664, 724 and 784, where its width is 0.
        b.setX (b.getX() - dir * sAnimStep);
        b.setWidth (juce::jmax (0, E - b.getX()));
    }
    panel->setBounds (b);
    sAnimCounter += dir;
    if (sAnimCounter != 0)
        return;
    // Cleared before the calls below, so that they already find the slide finished.
    sAnimPanel = nullptr;
    if (dir > 0)
    {
        // Only now does the layout make room for the opened panel; during the slide it lay over
        // its neighbours.
        resized();
        panel->PageActivated (true);
        panel->resized();
    }
    else
    {
        panel->Show (false);
        panel->PageActivated (false);
        repaint();
        resized();
    }
    startTimer (kTimerMs);
}

// Hides the five panels and records which were visible, or brings that record back, without
// slides. A restore with no stash before it hides all five, as the record starts out false.
void CMainView::StashPanels (bool restore)
{
    CPane* panels[5] = { m_toolPanel.get(), m_libraryPanel.get(), m_layoutPanel.get(), m_browser.get(), m_inspector.get() };
    for (int i = 0; i < 5; ++i)
    {
        if (restore)
            panels[i]->setVisible (sStash[i]);
        else
        {
            sStash[i] = panels[i]->isVisible();
            panels[i]->Show (false);
        }
    }
    resized();
}

// Goes by visibility alone, so a panel still sliding shut counts as open here, unlike in
// ShowPanel.
void CMainView::LightPanelSwitches()
{
    const bool score = m_pScore != nullptr;
    Light (gToolPanelBtn, m_toolPanel->isVisible() && score);
    Light (gLibraryBtn, m_libraryPanel->isVisible() && score);
    Light (gLayoutBtn, m_layoutPanel->isVisible() && score);
    Light (gBrowserBtn, m_browser->isVisible());
    Light (gInspectorBtn, m_inspector->isVisible() && score);
    UpdateToolbarTooltips();
}

// Opens or closes at once, without a slide. The full width is set first because a slide may have
// left the panel narrower; in a view 800 high with a 50 pixel toolbar the height becomes 744. The
// library panel is not touched.
void CMainView::OpenToolPanel (bool open)
{
    m_bToolPanelOpen = open;
    m_toolPanel->setBounds (m_toolPanel->getX(), m_toolPanel->getY(), gPanelWidth, getHeight() - m_toolbarHeight - 6);
    m_toolPanel->Show (open);
    Light (gToolPanelBtn, open);
    resized();
}

void CMainView::OpenLibraryPanel (bool open)
{
    // The tool panel is no longer remembered for the page view's return, but it is not hidden
    // here.
    m_bToolPanelOpen = false;
    m_libraryPanel->setBounds (m_libraryPanel->getX(), m_libraryPanel->getY(), gPanelWidth,
                               getHeight() - m_toolbarHeight - 6);
    m_libraryPanel->Show (open);
    Light (gLibraryBtn, open);
    resized();
}

// Each panel switch asks for the opposite of the panel's visibility, not of the button's own lit
// state. The score and data switches both swap the two views: pressing the one already shown leads
// to the other.
void CMainView::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == gToolPanelBtn)
        ShowPanel (kToolPanel, ! m_toolPanel->isVisible());
    else if (button == gLibraryBtn)
        ShowPanel (kLibraryPanel, ! m_libraryPanel->isVisible());
    else if (button == gLayoutBtn)
        ShowPanel (kLayoutPanel, ! m_layoutPanel->isVisible());
    else if (button == gBrowserBtn)
        ShowPanel (kBrowser, ! m_browser->isVisible());
    else if (button == gInspectorBtn)
        ShowPanel (kInspector, ! m_inspector->isVisible());
    else if (button == gMixerBtn)
        ShowMixer (gFlags[kFlagMixerShown] == 0);
    else if (button == gScoreViewBtn)
        SetViewMode (m_bPageViewShown ? 1 : 0);
    else if (button == gDataViewBtn)
        SetViewMode (m_bDataViewShown ? 0 : 1);
    // Done after every click, so the mixer switch follows the flag whatever ShowMixer or
    // SetViewMode made of it.
    Light (gMixerBtn, gFlags[kFlagMixerShown] != 0);
}

void CMainView::DoWindowCommand (int commandId)
{
    if (auto* b = SwitchOf (commandId))
        b->triggerClick();
}

bool CMainView::IsWindowButtonOn (int commandId) const
{
    auto* b = SwitchOf (commandId);
    return b != nullptr && b->getToggleState();
}

void CMainView::UpdateToolbarTooltips()
{
    const auto tip = [] (juce::Button* b, bool closeText, const char* close, const char* open, int id)
    {
        if (b != nullptr)
            b->setTooltip (TRANS (closeText ? close : open) + GetCommandKeyText (id));
    };
    // When the main view is off screen isShowing() cannot tell, so visibility together with the
    // data view flag stands in for it.
    const bool trackView = m_trackView->isShowing() || (m_trackView->isVisible() && ! isShowing() && m_bDataViewShown);
    // This tip follows the switch's lit state, so the switch must be set before this method is
    // called, as ShowPanel and LightPanelSwitches do.
    tip (gToolPanelBtn, gToolPanelBtn != nullptr && gToolPanelBtn->getToggleState(), "Close Tools Panel",
         "Open Tools Panel", kCmdToolPanel);
    tip (gLibraryBtn, m_libraryPanel->isVisible(), "Close Library Panel", "Open Library Panel", kCmdLibraryPanel);
    tip (gLayoutBtn, m_layoutPanel->isVisible(), "Close Score Layout", "Open Score Layout", kCmdLayoutPanel);
    tip (gBrowserBtn, m_browser->isVisible(), "Close Browser", "Open Browser", kCmdBrowserPanel);
    tip (gInspectorBtn, m_inspector->isVisible(), "Close Inspector", "Open Inspector", kCmdInspectorPanel);
    tip (gMixerBtn, gFlags[kFlagMixerShown] != 0, "Close Mixer", "Open Mixer", kCmdMixerView);
    tip (gScoreViewBtn, ! trackView, "Close Score View", "Open Score View", kCmdScoreView);
    tip (gDataViewBtn, trackView, "Close Data View", "Open Data View", kCmdDataView);
    tip (gLinearViewBtn, gActiveScore != nullptr && gActiveScore->IsScrollMode(), "Switch to Page View",
         "Switch to Linear View", kCmdLinearViewWindow);
    tip (gPartsViewBtn, true, "Switch between Score and Parts", "", kCmdPartsView);
    m_closeBox.setTooltip (TRANS ("Close Score") + GetCommandKeyText (kCmdClose));
    m_insertBox.setTooltip (TRANS ("Insert Track"));
    m_deleteBox.setTooltip (TRANS ("Delete Track"));
}

void CMainView::EnableToolbarButtons()
{
    for (auto* b : { gSelectBtn, gPencilBtn, gEraserBtn, gInspectorBtn, gLibraryBtn, gLinearViewBtn, gScoreViewBtn,
                     gDataViewBtn, gMixerBtn })
        Enable (b, true);
    // These three work only on the page view, so they are disabled in the data view and without a
    // score.
    for (auto* b : { gToolPanelBtn, gLayoutBtn, gPartsViewBtn })
        Enable (b, m_bPageViewShown);
    Light (gLinearViewBtn, m_bPageViewShown && m_pScore != nullptr && m_pScore->IsScrollMode());
    Light (gDataViewBtn, m_bDataViewShown);
    Light (gScoreViewBtn, m_bPageViewShown);
    Light (gMixerBtn, gFlags[kFlagMixerShown] != 0);
}

void CMainView::EnableTimer (bool on)
{
    // A running slide keeps its fast period. Stopping the timer freezes a slide where it is, since
    // only OnTimer advances it; the counter survives and the slide goes on after a restart.
    if (on)
        startTimer (sAnimCounter != 0 ? kSlideMs : kTimerMs);
    else
        stopTimer();
}

void CMainView::OnTimer()
{
    // While printing or opening a score the whole tick is skipped, a running slide included.
    if (gFlags[kFlagPrinting] != 0 || gFlags[kFlagOpening] != 0)
        return;
    // The first tick that gets this far only sets the normal period; work begins with the next.
    if (m_bFirstTick)
    {
        m_bFirstTick = false;
        startTimer (kTimerMs);
        return;
    }
    if (m_pScore != nullptr && gFlags[kFlagPreview] == 0)
    {
        gDocManager.OnTimer();
        m_transport->UpdateZoomSlider();
        Light (gTransposeBtn, m_pScore->m_bTransposed);
        // A score whose main score is another one is linked to it, and tracks cannot be inserted
        // or deleted from there.
        const bool linked = m_pScore->GetMainScore() != nullptr && m_pScore->GetMainScore() != m_pScore;
        m_insertBox.setEnabled (! linked);
        m_deleteBox.setEnabled (! linked);
    }
    Light (gPartsViewBtn, gActiveScore != nullptr && gActiveScore->GetMainScore() != nullptr
                              && gActiveScore->GetMainScore() != gActiveScore);

    if (gPrefs.m_bAutoSaveScores != 0 && gMainScore != nullptr && gFlags[kFlagClosingAll] == 0
        && gFlags[kFlagPrinting] == 0 && gFlags[kFlagPreview] == 0 && gFlags[kFlagSeqRunning] == 0
        && gFlags[kFlagAutoSaving] == 0)
    {
        const int64_t now = juce::Time::currentTimeMillis() / 1000;
        // Both times are in seconds and the cast makes the product 64 bits wide. With 10 minutes
        // set, saving starts once more than 600 seconds have passed.
        if (now - gMainScore->m_lastAutoSaveTime > (int64_t) gPrefs.m_autoSaveMinutes * 60)
        {
            // The flag is tested above, so a tick arriving while AutoSave is still running does
            // not start a second save.
            gFlags[kFlagAutoSaving] = 1;
            gDocManager.AutoSave (gMainScore);
            gFlags[kFlagAutoSaving] = 0;
        }
    }
    if (sAnimCounter != 0)
        SlideStep();
}
