/*
 * Builds and lays out the main window's content: a transport strip on top, panels that open at the
 * left and right, and a middle area with either the page view or the track view above a lower
 * graphic or mixer pane. SetViewMode picks the view and sets visibility, then calls resized, which
 * derives the bounds from that visibility, the preferences and gFlags. A score comes in through
 * BindScoreToMainView and SetScore, and zoom changes go on to the score before its pages are laid
 * out again. The children are owned here, while globals such as gScoreView and gToolPanel merely
 * point at them, so they are cleared on destruction. SetViewMode needs the whole set of children
 * to exist first.
 */
#include "views/CMainView.h"
#include "app/HairpinWords.h"
#include "app/CommandIds.h"
#include "controls/ControlDrawing.h"
#include "views/MainViewHooks.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CAESlider.h"
#include "controls/CBarSlider.h"
#include "controls/CColorListenerList.h"
#include "controls/CComboBox.h"
#include "controls/CLookAndFeel.h"
#include "controls/CSlider.h"
#include "controls/CTheme.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "drawing/PictureDecoder.h"
#include "libraries/CExpressionLib.h"
#include "libraries/InstrumentTable.h"
#include "panels/CBrowserView.h"
#include "panels/CInfoPanel.h"
#include "panels/CLayoutPanel.h"
#include "panels/CLibraryPanel.h"
#include "panels/CToolPanel.h"
#include "platform/CModalSeam.h"
#include "playback/CTapeDeck.h"
#include "score/CScore.h"
#include "views/CGraphicViewContainer.h"
#include "views/CListWnd.h"
#include "views/CMiddleContainer.h"
#include "views/CPreviewPane.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"
#include "views/CSplitter.h"
#include "views/CTrackViewContainer.h"
#include "views/linear/LinearBars.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"

// Set by the constructor and cleared by the destructor; the free functions at the end test it for
// null before use.
CMainView* gMainView = nullptr;
int gPanelWidth = 280;
juce::Image gThumbImage;
juce::Image gScoreBackground;

namespace
{
// The built-in picture behind the score: a quiet grey with a faint weave.
juce::Image MakeBuiltInBackground()
{
    juce::Image image (juce::Image::RGB, 64, 64, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF5A5E63u));
    // The fixed seed makes the weave come out the same on each call, so a reloaded background does
    // not change its look.
    juce::Random random (64);
    for (int i = 0; i < 900; ++i)
    {
        // The opacity runs from 0.02 to just under 0.06. Dots may land on the same pixel, where
        // they add up to a slightly lighter spot.
        g.setColour (juce::Colours::white.withAlpha (0.02f + 0.04f * random.nextFloat()));
        g.fillRect (random.nextInt (64), random.nextInt (64), 1, 1);
    }
    return image;
}

// The built-in slider thumb of the effect editors.
juce::Image MakeBuiltInThumb()
{
    // The alpha channel keeps the area outside the rounded corners transparent, so the slider
    // shows through there.
    juce::Image image (juce::Image::ARGB, 24, 22, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFE8E8E8u), 0.0f, 0.0f, juce::Colour (0xFF909090u), 0.0f, 22.0f, false));
    g.fillRoundedRectangle (1.0f, 1.0f, 22.0f, 20.0f, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The half-pixel offset puts the one-pixel outline wholly inside the filled shape: it is
    // centred on 1.5 to 22.5 across, so its stroke covers 1 to 23, as the fill does.
    g.drawRoundedRectangle (1.5f, 1.5f, 21.0f, 19.0f, 3.0f, 1.0f);
    g.drawHorizontalLine (11, 4.0f, 20.0f);
    return image;
}

bool IsPreview() { return gFlags[kFlagPreview] != 0; }
bool IsFullScreen() { return gFlags[kFlagFullScreenPlay] != 0; }

juce::File sUnreadableBackground; // the user's picture that could not be read, until it is reported
} // namespace

// Tries three sources in turn: the user's picture, the embedded resource, then the drawn weave.
// Whichever is found goes through WidenTile.
juce::Image LoadBackground()
{
    // the views copy it a tile at a time: few large tiles draw fast
    constexpr int kTileSize = 256;
    const juce::File user = GetSupportFolder ("Resources").getChildFile ("ScoreBackground.png");
    if (user.existsAsFile())
    {
        // through the decoders that survive damaged files: the framework's own loaders crash
        // or hang inside the system libraries on them
        const juce::Image image = ReadPictureFile (user);
        if (image.isValid())
            return WidenTile (image, kTileSize);
        // A failed read does not stop loading. The file is remembered for
        // ReportUnreadableBackground and the code falls through to the embedded picture.
        sUnreadableBackground = user;
    }
    const juce::Image embedded = GetResourceImage ("KS5Background_png");
    return WidenTile (embedded.isValid() ? embedded : MakeBuiltInBackground(), kTileSize);
}

void ReportUnreadableBackground()
{
    // An empty File means that nothing is waiting to be reported.
    if (sUnreadableBackground == juce::File())
        return;
    const auto file = sUnreadableBackground;
    // Cleared before the message box opens, so a second call made while the box is up finds
    // nothing to report, and one failed load gives one message.
    sUnreadableBackground = juce::File();
    CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Score Background"),
                            TRANS ("The picture \"%s\" could not be read. The built-in background is shown.")
                                .replace ("%s", file.getFullPathName()));
}

CMainView::CMainView()
{
    setName ("Main View");
    gMainView = this;
    // This static and the next point at the view itself. The destructor takes back sFocusHome if
    // it still names this view.
    CComboBox::sFocusHome = this;
    CSlider::sBubbleParent = this;

    gThumbImage = GetResourceImage ("Thumb_png");
    if (! gThumbImage.isValid())
        gThumbImage = MakeBuiltInThumb();
    CAESlider::sThumbImage = gThumbImage;
    gScoreBackground = LoadBackground();

    m_bToolPanelOpen = m_bLayoutPanelOpen = false;
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    gCrescendoWord = "cresc.";
    gDecrescendoWord = "decresc.";
    gHairpinFont = { gDefaultTextFont.index, 14, 3, 0 };

    m_middle = std::make_unique<CMiddleContainer>();
    addAndMakeVisible (m_middle.get());

    m_transport = std::make_unique<CTransport>();
    m_tapeDeck = std::make_unique<CTapeDeck>();
    // A plain pointer to the deck that m_tapeDeck owns; the destructor clears it before the deck
    // is deleted.
    gTapeDeck = m_tapeDeck.get();
    addAndMakeVisible (m_transport.get());
    m_transport->Setup();

    m_scoreViewPort = std::make_unique<CScoreViewPort>();
    gScoreViewPort = m_scoreViewPort.get();
    m_scoreView = std::make_unique<CScoreView>();
    gScoreView = m_scoreView.get();
    m_barSlider = std::make_unique<CBarSlider>();
    m_barSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The value bubble appears while the slider is dragged, not on hovering, and is parented to
    // this view, so the narrow slider does not clip it.
    m_barSlider->setPopupDisplayEnabled (true, false, this);
    m_barSlider->setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    m_barSlider->setColour (juce::Slider::trackColourId, juce::Colours::slategrey.darker (0.4f));
    m_barSlider->setColour (juce::Slider::thumbColourId, CTheme::Colour (5));
    m_barSlider->setColour (juce::Slider::textBoxBackgroundColourId, CTheme::Colour (5));
    m_barSlider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);

    m_pageArea = std::make_unique<CPane>();
    m_pageArea->setName ("Page Area");
    m_pageArea->setAlwaysOnTop (true);
    m_middle->addAndMakeVisible (m_pageArea.get());
    m_closeBox.setAlwaysOnTop (true);
    m_middle->addAndMakeVisible (m_closeBox);
    m_pageArea->addAndMakeVisible (m_barSlider.get());
    m_pageArea->addAndMakeVisible (m_scoreViewPort.get());
    m_pageArea->addAndMakeVisible (m_insertBox);
    m_pageArea->addAndMakeVisible (m_deleteBox);
    // Both scroll-mode overlays start hidden, and SetScrollModeControls shows them. The edge is a
    // child of the viewport and the header a child of the page area, so their bounds are in
    // different coordinates.
    m_linearEdge = std::make_unique<CLinearEdge> (*m_scoreView);
    m_linearHeader = std::make_unique<CLinearHeader> (*m_scoreView);
    m_scoreViewPort->addChildComponent (m_linearEdge.get());
    m_pageArea->addChildComponent (m_linearHeader.get());
    m_pageArea->addAndMakeVisible (m_hRuler);
    m_pageArea->addAndMakeVisible (m_vRuler);
    m_deleteBox.setBounds (2, 3, 14, 14);
    m_insertBox.setBounds (19, 3, 14, 14);
    // The false keeps the viewport from deleting the score view, which m_scoreView owns.
    m_scoreViewPort->setViewedComponent (m_scoreView.get(), false);

    m_trackView = std::make_unique<CTrackViewContainer>();
    m_middle->addAndMakeVisible (m_trackView.get());
    m_graphicView = std::make_unique<CGraphicViewContainer>();
    m_middle->addChildComponent (m_graphicView.get());

    m_toolPanel = std::make_unique<CToolPanel>();
    gToolPanel = m_toolPanel.get();
    addChildComponent (m_toolPanel.get());
    // told of the cursor after the tool panel, which updates its mixer tools before the mixer is
    // rebuilt, and before the inspector, which shows the track once it is selected
    gDocManager.AddCursorListener (this);
    m_libraryPanel = std::make_unique<CLibraryPanel>();
    addChildComponent (m_libraryPanel.get());

    m_layoutPanel = std::make_unique<CLayoutPanel>();
    m_inspector = std::make_unique<CInfoPanel>();
    m_browser = std::make_unique<CBrowserView>();
    addChildComponent (m_layoutPanel.get());
    addChildComponent (m_inspector.get());
    addChildComponent (m_browser.get());
    m_layoutPanel->Show (false);
    m_browser->Show (false);
    m_inspector->setVisible (false);

    LoadExpressionLibrary (gExpressionLib);
    // The table is a global and may outlive a view, so it is filled just when it is still empty.
    if (gInstrumentSounds.GetCount() == 0)
        BuildInstrumentSounds (gInstrumentSounds);

    // In a stretchable layout negative sizes are fractions of the total and positive ones are
    // pixels. The upper pane may shrink to 1 pixel and prefers half the height; the splitter is
    // fixed at 8 pixels; the lower pane may take up to 95% and prefers 444 pixels.
    m_layout.setItemLayout (0, 1, -1.0, -0.5);
    m_layout.setItemLayout (1, 8, 8, 8);
    m_layout.setItemLayout (2, 1, -0.95, 444);
    // The 1 is the splitter's own index in m_layout, so dragging it moves the border between items
    // 0 and 2.
    m_splitter = std::make_unique<CSplitter> (&m_layout, 1);
    m_middle->addChildComponent (m_splitter.get());

    m_pScore = nullptr;
    m_transport->EnableMenuPanes (false);
    if (gArtist != nullptr)
        gArtist->RebuildPalette();

    UpdateToolbarTooltips();
    // Has to follow the creation of the panels, transport, splitter and panes, because ClearView
    // uses them without null checks.
    SetViewMode (-1);
    m_bFirstTick = true;
    startTimer (kSlideMs);
    setWantsKeyboardFocus (true);
    // JUCE expects a component to be on screen before it takes the keyboard focus, hence the test.
    if (isShowing())
        grabKeyboardFocus();
    ApplyThemeColours();
}

CMainView::~CMainView()
{
    // Stopped first, so that no tick arrives while the children are being taken down.
    stopTimer();
    // The sliding panel is held in a static that would outlive the panel. Dropping it also lets
    // the resized call inside SetViewMode place the panels without waiting for a slide.
    if (sAnimPanel != nullptr)
        sAnimPanel = nullptr, sAnimCounter = 0;
    // The image is held in a static and in two globals, so each of them has to be emptied to
    // release the pixels.
    CAESlider::sThumbImage = {};
    gThumbImage = {};
    gScoreBackground = {};
    setLookAndFeel (nullptr);
    // Done while the children still exist, since it hides them and runs a full layout.
    SetViewMode (-1);
    if (m_transport != nullptr)
    {
        m_transport->repaint();
        m_transport->EnableMenuPanes (m_pScore != nullptr);
    }
    gTapeDeck = nullptr;
    m_tapeDeck.reset();
    // children call back through gMainView while they go
    gDocManager.RemoveCursorListener (this);
    if (gMainView == this)
        gMainView = nullptr;
    // children go in the reverse order of the members
    m_preview.reset();
    m_libraryPanel.reset();
    m_barSlider.reset();
    m_inspector.reset();
    // Cleared just when it still names this view's panel, so a pointer set by another view is left
    // alone. The score view and its viewport are handled the same way below.
    if (gToolPanel == m_toolPanel.get())
        gToolPanel = nullptr;
    m_toolPanel.reset();
    m_layoutPanel.reset();
    // A JUCE parent detaches its children on destruction without deleting them, so the panes that
    // the members below own stay valid until their own reset.
    m_middle.reset();
    m_trackView.reset();
    m_linearEdge.reset();
    m_linearHeader.reset();
    m_splitter.reset();
    m_graphicView.reset();
    if (gScoreView == m_scoreView.get())
        gScoreView = nullptr;
    // The viewport lets go of its content before the score view is deleted, so it is not left
    // pointing at a dead component.
    if (m_scoreViewPort != nullptr)
        m_scoreViewPort->setViewedComponent (nullptr, false);
    m_scoreView.reset();
    if (gScoreViewPort == m_scoreViewPort.get())
        gScoreViewPort = nullptr;
    m_scoreViewPort.reset();
    m_browser.reset();
    m_transport.reset();
    m_pageArea.reset();
    if (CComboBox::sFocusHome == this)
        CComboBox::sFocusHome = nullptr;
    if (gMainView == this)
        gMainView = nullptr;
}

// The caller gets a borrowed pointer, or null for a kind not listed here.
CPane* CMainView::GetPanel (int kind) const
{
    switch (kind)
    {
        case kToolPanel: return m_toolPanel.get();
        case kLibraryPanel: return m_libraryPanel.get();
        case kLayoutPanel: return m_layoutPanel.get();
        case kBrowser: return m_browser.get();
        case kInspector: return m_inspector.get();
        default: return nullptr;
    }
}

// ---- colour listeners

void CMainView::AddColorListener (CColorListener* listener) { CColorListenerList::Get().AddColorListener (listener); }
void CMainView::RemoveColorListener (CColorListener* listener) { CColorListenerList::Get().RemoveColorListener (listener); }

void CMainView::ApplyThemeColours()
{
    CColorListenerList::Get().ApplyThemeColours();
    repaint();
}

// ---- view modes

void CMainView::SetViewMode (int mode)
{
    // 0 is the page view, 1 the data view, and any other value, such as -1, shows neither. The two
    // flags are set before anything else because LowerViewWanted, UpdateLowerView and LayoutMiddle
    // decide by them.
    m_bPageViewShown = mode == 0;
    m_bDataViewShown = mode == 1;
    m_hRuler.setVisible (m_bPageViewShown);
    m_vRuler.setVisible (m_bPageViewShown);
    if (mode == 0)
        ShowPageView();
    else if (mode == 1)
        ShowDataView();
    else
    {
        // ClearView updates the lower pane and runs resized itself, so the steps below are
        // skipped.
        ClearView();
        return;
    }
    UpdateLowerView();
    EnableToolbarButtons();
    m_closeBox.setVisible (! IsPreview());
    m_insertBox.setVisible (m_bPageViewShown && ! IsPreview());
    m_deleteBox.setVisible (m_bPageViewShown && ! IsPreview());
    // Comes after the visibility changes, because resized takes the middle's width from which
    // panels are visible.
    resized();
    if (m_pScore != nullptr)
        m_graphicView->SetCurrentBar (m_pScore->GetCursor().m_bar);
}

void CMainView::ShowPageView()
{
    // The two open flags were saved by ShowDataView, so panels that it hid return with the page
    // view. After ClearView both are false and nothing is reopened.
    if (m_bToolPanelOpen)
        m_toolPanel->Show (true);
    if (m_bLayoutPanelOpen)
        m_layoutPanel->Show (true);
    if (IsPreview())
        m_scoreViewPort->setScrollBarsShown (false, false);
    else
        m_scoreViewPort->setScrollBarsShown (true, true, false, false);
    const bool scroll = m_pScore != nullptr && m_pScore->IsScrollMode();
    m_pageArea->setVisible (true);
    m_trackView->setVisible (false);
    m_graphicView->Show (LowerViewWanted());
    // The slider gives way to the linear header in scroll mode, and stays hidden while the
    // transport is hidden, as it is during full-screen playback.
    m_barSlider->setVisible (! IsPreview() && ! scroll && m_transport->isVisible());
}

void CMainView::ShowDataView()
{
    // The open state is read from the toolbar buttons, not from the panels, and before the panels
    // are hidden. ShowPageView uses it to bring them back. A button that does not exist counts as
    // closed.
    m_bToolPanelOpen = gToolPanelBtn != nullptr && gToolPanelBtn->getToggleState();
    m_bLayoutPanelOpen = gLayoutBtn != nullptr && gLayoutBtn->getToggleState();
    m_toolPanel->Show (false);
    m_layoutPanel->Show (false);
    m_pageArea->setVisible (false);
    m_trackView->setVisible (true);
    // Row heights and the track view's layout are settled before the scroll below, which looks for
    // the cursor's track and bar in them.
    ResizeTrackView();
    if (m_pScore != nullptr)
        m_trackView->m_viewPort.ScrollToBar (m_pScore->GetCursor().m_track, m_pScore->GetCursor().m_bar);
    m_graphicView->Show (true);
    m_barSlider->setVisible (false);
}

// The lower pane is wanted in three cases: scroll mode with linear data switched on, the data
// view, or the mixer being shown. It does not check that a view is open; UpdateLowerView adds that
// test.
bool CMainView::LowerViewWanted() const
{
    const bool scroll = m_pScore != nullptr && m_pScore->IsScrollMode();
    return (gPrefs.m_bLinearHasData != 0 && scroll) || m_bDataViewShown || gFlags[kFlagMixerShown] != 0;
}

void CMainView::UpdateLowerView()
{
    const bool mixer = gFlags[kFlagMixerShown] != 0;
    // The graphic view is switched just when it differs from the flag, so repeated calls do not
    // rebuild its content.
    if (m_graphicView->IsMixerShown() != mixer)
        m_graphicView->ShowMixer (mixer);
    // With neither view open the pane and its splitter stay hidden, even if the mixer flag is set.
    const bool lower = (m_bPageViewShown || m_bDataViewShown) && LowerViewWanted();
    m_graphicView->Show (lower);
    m_splitter->setVisible (lower);
}

void CMainView::ClearView()
{
    m_bToolPanelOpen = m_bLayoutPanelOpen = false;
    for (auto* panel : { static_cast<CPane*> (m_toolPanel.get()), static_cast<CPane*> (m_libraryPanel.get()),
                         static_cast<CPane*> (m_layoutPanel.get()), static_cast<CPane*> (m_inspector.get()) })
        panel->Show (false);
    for (auto* b : { gToolPanelBtn, gLibraryBtn, gLayoutBtn, gInspectorBtn, gMixerBtn })
        if (b != nullptr)
        {
            // The buttons are reset without notification, so their listeners do not take this for
            // a click and open or close panels in response.
            b->setToggleState (false, juce::dontSendNotification);
            b->setEnabled (false);
        }
    for (auto* b : { gSelectBtn, gPencilBtn, gEraserBtn, gLinearViewBtn, gPartsViewBtn })
        if (b != nullptr)
            b->setEnabled (false);
    for (auto* b : { gScoreViewBtn, gDataViewBtn })
        if (b != nullptr)
        {
            b->setEnabled (false);
            b->setToggleState (false, juce::dontSendNotification);
        }
    m_pageArea->Show (false);
    // Cleared before UpdateLowerView, which then sees a difference if the mixer was up and calls
    // ShowMixer (false) on the graphic view.
    gFlags[kFlagMixerShown] = 0;
    m_graphicView->Show (false);
    m_splitter->setVisible (false);
    m_trackView->Show (false);
    UpdateLowerView();
    m_closeBox.setVisible (false);
    resized();
}

void CMainView::ShowMixer (bool show)
{
    // The flag is set first, because SetViewMode reads it through LowerViewWanted and
    // UpdateLowerView when it decides on the lower pane.
    gFlags[kFlagMixerShown] = show ? 1 : 0;
    m_graphicView->ShowMixer (show);
    SetViewMode (m_bPageViewShown ? 0 : 1);
    resized();
}

void CMainView::UpdateViewButtons()
{
    // Falls back to the state with no view, then enables the transport's menus according to
    // whether a score is still bound.
    SetViewMode (-1);
    m_transport->repaint();
    m_transport->EnableMenuPanes (m_pScore != nullptr);
}

void CMainView::SetScrollModeControls (bool scrollMode)
{
    // The bar slider and the linear header take the same strip at the top of the page area, so one
    // is hidden when the other is shown.
    m_barSlider->setVisible (! scrollMode && ! IsFullScreen());
    m_linearHeader->setVisible (scrollMode);
    m_linearEdge->setVisible (scrollMode);
}

// ---- score binding and zoom

void CMainView::SetScore (CScore* score)
{
    if (IsPreview())
    {
        // In preview mode the score goes to the preview pane alone; m_pScore keeps the score that
        // was bound before.
        if (m_preview != nullptr)
            m_preview->m_score = score;
        if (score == nullptr)
        {
            if (m_preview != nullptr)
                m_preview->repaint();
            return;
        }
        // the page fits the preview area it is drawn in
        const int W = m_preview != nullptr ? m_preview->getWidth() : getWidth();
        const int H = m_preview != nullptr ? m_preview->getHeight() : getHeight();
        // The shorter side of the preview area decides: the page's width is fitted in an upright
        // or square area, its height in a wide one.
        const int D = W <= H ? score->GetPageWidth (true) : score->GetPageHeight (true);
        // The test avoids a division by zero for a tiny page. In a 600 by 500 area with a page
        // height of 12000, D / 16 is 750, and (50000 - 9000) / 750 - 25 gives a zoom of 29. Taking
        // off 9000 leaves 90 pixels of the shorter side unused.
        if (D / 16 > 0)
            score->SetZoom ((juce::jmin (W, H) * 100 - 9000) / (D / 16) - 25);
        if (m_preview != nullptr)
            m_preview->repaint();
        return;
    }
    // A borrowed pointer. Null means that no score is bound, and the methods below test for it
    // where they can run without one.
    m_pScore = score;
    // the score is going away: its panes go with it
    if (score == nullptr)
        m_scoreView->DeletePanes();
    // panels brought back after the New Score wizard show beside the new score: their switches too
    else if (! IsSliding())
        LightPanelSwitches();
    repaint();
}

void CMainView::SetZoom (int percent)
{
    if (m_pScore == nullptr)
        return;
    // -1 keeps the current zoom and just lays the pages out again.
    if (percent != -1)
    {
        m_zoom = percent;
        m_pScore->SetZoom (percent);
        m_transport->m_viewMenu.repaint();
    }
    m_scoreView->LayoutPages();
}

void CMainView::ScoreChanged (int zoom)
{
    if (m_pScore != nullptr)
    {
        // As in SetZoom, -1 leaves the zoom as it is. Either way the pages and the slider's range
        // are brought up to date before the page view is shown.
        if (zoom != -1)
        {
            m_zoom = zoom;
            m_pScore->SetZoom (zoom);
        }
        m_scoreView->LayoutPages();
        UpdateBarSlider();
    }
    SetViewMode (0);
    m_transport->m_viewMenu.repaint();
    m_transport->EnableMenuPanes (true);
    m_transport->SetCursorMode (0, -1);
}

int CMainView::ComputeFitZoom (int fitType, int vw, int vh, int pw, int ph)
{
    // Type 1 fits the page's width, 2 its height, 3 the side matching the viewport's shorter one.
    // -1 means no fit, for an unknown type or a page too small to divide by. With type 1, a
    // viewport 1000 wide and a page width of 12624, 12624 / 16 + 11 is 800, and 100000 / 800 - 25
    // gives 100.
    switch (fitType)
    {
        case 1: return pw / 16 + 11 > 0 ? vw * 100 / (pw / 16 + 11) - 25 : -1;
        case 2: return ph / 16 > 0 ? vh * 100 / (ph / 16) - 25 : -1;
        case 3:
        {
            // In a viewport of 1000 by 800 the height is the shorter side, so the page's height is
            // measured against 800.
            const int d = vw <= vh ? pw : ph;
            return d / 16 > 0 ? juce::jmin (vw, vh) * 100 / (d / 16) - 25 : -1;
        }
        default: return -1;
    }
}

void CMainView::ApplyFitZoom (int fitType)
{
    // Needs a bound score; both callers check that first.
    const int z = ComputeFitZoom (fitType, m_scoreViewPort->getWidth(), m_scoreViewPort->getHeight(),
                                  m_pScore->GetPageWidth (true), m_pScore->GetPageHeight (true));
    // resized comes through here on page-mode layouts, so a zoom that already fits is not sent to
    // the document manager again.
    if (z != -1 && z != m_pScore->GetZoom())
        gDocManager.SetZoom (z, false);
}

void CMainView::FitZoom (int fitType)
{
    if (m_pScore == nullptr || IsPreview())
        return;
    // An explicit request with type 0 is treated as fit to height. resized passes the score's own
    // type unchanged, so there 0 means no fitting.
    ApplyFitZoom (fitType == 0 ? 2 : fitType);
}

void CMainView::ZoomToRect (const juce::Rectangle<int>& area, int page)
{
    if (m_pScore == nullptr)
        return;
    // A band without width or height, such as a plain click, zooms in one step. It also keeps the
    // divisions below from getting a zero divisor.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
    {
        CTransport::DoViewCommand (kCmdZoomIn);
        return;
    }
    const int zx = MulDiv (m_scoreViewPort->getWidth() - 32, 100, area.getWidth());
    const int zy = MulDiv (m_scoreViewPort->getHeight() - 32, 100, area.getHeight());
    // The tighter direction wins, so the whole band fits. For a viewport of 1032 by 832 and a band
    // of 400 by 200, zx is 250 and zy is 400, so m is 250.
    const int m = juce::jmin (zx, zy);
    // m is taken down to a multiple of ten and then by 5 more, and applied to the current zoom.
    // With m at 250 and a zoom of 80 the result is 245 * 80 / 100 = 196, held within 5 to 800.
    const int z = juce::jlimit (5, 800, MulDiv (m - (m % 10) - 5, m_pScore->GetZoom(), 100));
    // the staff under the band's centre becomes the place the new zoom shows
    if (! m_pScore->IsEmpty())
    {
        // Works on a copy that starts from the present cursor. The page is filled in before the
        // search, as the point alone does not say which page it lies on.
        TScoreCursor c = m_pScore->GetCursor();
        c.m_page = page;
        m_pScore->FindStaffAt ({ area.getCentreX(), area.getCentreY() }, &c);
        m_pScore->SetCursor (c);
    }
    m_zoom = z;
    m_pScore->SetZoom (z);
    m_transport->m_viewMenu.repaint();
    // The pages are laid out at the new zoom before the scroll, which would otherwise aim at
    // positions from the old one.
    m_scoreView->LayoutPages();
    const auto& c = m_pScore->GetCursor();
    m_scoreView->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, c.m_slot);
}

void CMainView::UpdateBarSlider()
{
    if (m_pScore == nullptr || m_barSlider == nullptr)
        return;
    const int bars = juce::jmax (1, m_pScore->GetNumBars());
    // Bars count from 0, so 20 bars give a range of 0 to 19. A score with one bar or none still
    // gets 0 to 1, because a slider needs a range with some length.
    m_barSlider->setRange (0.0, (double) juce::jmax (1, bars - 1), 1.0);
    // Listeners hear of the change later, from the message loop, and not in the middle of the
    // layout or cursor move that called this.
    m_barSlider->setValue (m_pScore->GetCursor().m_bar, juce::sendNotificationAsync);
    m_barSlider->repaint();
}

void CMainView::SetBarSliderValue (int bar)
{
    // Sent without notification, so setting the slider from code is not taken for the user moving
    // it.
    if (m_barSlider != nullptr)
        m_barSlider->setValue (bar, juce::dontSendNotification);
}

// ---- page view helpers

void CMainView::RepaintRulers()
{
    m_hRuler.repaint();
    m_vRuler.repaint();
}

void CMainView::MoveRulerMarks (juce::Point<int> pagePoint)
{
    // The point is in the score view's coordinates. Each ruler converts it to its own, which takes
    // the current scroll position into account.
    m_hRuler.SetMark (m_hRuler.getLocalPoint (m_scoreView.get(), pagePoint).x - 19);
    m_vRuler.SetMark (m_vRuler.getLocalPoint (m_scoreView.get(), pagePoint).y - 19);
}

void CMainView::UpdateLinearEdge()
{
    if (m_linearEdge == nullptr || m_scoreViewPort == nullptr)
        return;
    const auto pos = m_scoreViewPort->getViewPosition();
    m_linearHeader->SetOffset (-pos.x, pos.y, true);
    int width = m_linearEdge->getWidth();
    // In scroll mode the edge is 280 wide once the view has moved right, and has no width at the
    // far left.
    if (m_pScore != nullptr && m_pScore->IsScrollMode())
        width = pos.x > 0 ? 280 : 0;
    const int vvh = m_scoreViewPort->getViewHeight();
    // The height grows by as much as the top moves up, so the lower end stays at the view's
    // bottom. Scrolled down by 50 in a view 600 high, the edge starts at -50, is 650 high and ends
    // at 600. In full screen it sits 3 pixels lower.
    m_linearEdge->setBounds (-8, IsFullScreen() ? 3 - pos.y : -pos.y, width, pos.y + vvh);
}

void CMainView::ToggleLowerPane()
{
    const int s = (int) m_layout.getItemCurrentPosition (1);
    // The upper pane is whichever one the current view puts in the layout's first place. The total
    // leaves out the splitter's own 8 pixels.
    const int upper = m_bPageViewShown ? m_pageArea->getHeight() : m_trackView->getHeight();
    const int total = m_graphicView->getHeight() + upper;
    if (total <= 0)
        return;
    if (s < total - 2)
    {
        // The position is kept as a percentage, so it survives a change of window size. A splitter
        // at 480 of 800 is stored as 60, and reopening at a total of 1000 puts it at 600.
        m_splitPct = (float) s * 100.0f / (float) total;
        m_layout.setItemPosition (1, total);
    }
    else
        m_layout.setItemPosition (1, (int) ((float) total * m_splitPct / 100.0f));
    resized();
}

void CMainView::ScrollToPosition (int track, int bar, int staffRow, int slot)
{
    m_scoreView->ScrollToPosition (track, bar, staffRow, slot);
    // A hidden track view is left where it is; ShowDataView scrolls it to the cursor when it
    // opens.
    if (m_trackView->isShowing())
        m_trackView->m_viewPort.ScrollToBar (track, bar);
}

// ---- preview and full-screen playback

void CMainView::ShowPreview (bool show)
{
    if (show)
    {
        // The pane is made on first use and kept afterwards. Hiding it takes it out of the
        // component tree but does not delete it.
        if (m_preview == nullptr)
            m_preview = std::make_unique<CPreviewPane>();
        const int th = m_toolbarHeight;
        m_preview->setBounds (19, th + 3, getWidth() - 38, getHeight() - th - 7);
        addAndMakeVisible (m_preview.get());
        m_preview->toFront (false);
    }
    else if (m_preview != nullptr)
    {
        m_preview->setVisible (false);
        removeChildComponent (m_preview.get());
    }
    // The middle, with its page and track views, is hidden for as long as the preview is up.
    m_middle->setVisible (! show);
}

void CMainView::SetPlaybackFullScreen (bool on)
{
    // The order fixes which slot of m_fullScreenVisible belongs to which component, so saving and
    // restoring have to use this same list.
    juce::Component* remembered[6] = { m_toolPanel.get(), m_inspector.get(), m_browser.get(), m_layoutPanel.get(),
                                       m_libraryPanel.get(), m_barSlider.get() };
    if (on)
    {
        for (int i = 0; i < 6; ++i)
        {
            // Saved just before hiding. Switching on twice in a row would save the hidden state,
            // and switching off would then bring nothing back.
            m_fullScreenVisible[i] = remembered[i]->isVisible();
            remembered[i]->setVisible (false);
        }
        m_closeBox.setVisible (false);
        m_insertBox.setVisible (false);
        m_deleteBox.setVisible (false);
        m_transport->setVisible (false);
    }
    else
    {
        // The boxes return just when a view is open, as ClearView keeps the close box hidden
        // without one.
        const bool view = m_bPageViewShown || m_bDataViewShown;
        m_closeBox.setVisible (view);
        m_insertBox.setVisible (view);
        m_deleteBox.setVisible (view);
        for (int i = 0; i < 6; ++i)
            remembered[i]->setVisible (m_fullScreenVisible[i]);
        m_transport->setVisible (true);
    }
    auto* window = getTopLevelComponent();
    // Depends on IsFullScreen and not on the parameter, so the caller has to set
    // kFlagFullScreenPlay first; resized reads the same flag. A null component leaves kiosk mode.
    if (window != nullptr && window != this && window->isOnDesktop())
        juce::Desktop::getInstance().setKioskModeComponent (IsFullScreen() ? window : nullptr, false);
    m_scoreView->LayoutPages();
    resized();
}

// ---- layout

void CMainView::resized()
{
    // Until these two exist there is nothing to lay out.
    if (m_transport == nullptr || m_middle == nullptr)
        return;
    const int W = getWidth(), H = getHeight();
    const bool full = IsFullScreen();
    const bool noBorder = gPrefs.m_bShowBorder == 0 || full;
    const int M = noBorder ? 0 : 16;
    gNarrowView = W < 1200;
    gWideView = W >= 3400;
    m_toolbarHeight = gWideView ? 70 : 50;
    const int T = m_toolbarHeight;
    const bool scroll = m_pScore != nullptr && m_pScore->IsScrollMode();
    // The rulers are 16 pixels thick if the score asks for them; in scroll mode, or without a
    // score, they take no room.
    const int R = m_pScore != nullptr && m_pScore->m_bShowRulers && ! scroll ? 16 : 0;
    gPanelWidth = gPrefs.m_bLargeTools != 0 ? 300 : 280;
    const int P = gPanelWidth;

    // MW is the width left for the middle, and X its left edge. At W 1400 with a border they start
    // at 1364 and 18. An open tool panel of 280 makes them 1084 and 298, and an open inspector
    // brings MW to 782, so the middle ends at 1080, 2 pixels before the inspector at 1082.
    int MW = noBorder ? W : W - 4 - 2 * M;
    m_transport->setBounds (M + 2, 1, W - 4 - 2 * M, T);
    const int Y = full ? 0 : T + 2;
    const int PH = full ? H : H - T - 3;
    int X = noBorder ? 0 : 18;

    // A panel in the middle of its slide is left where it is, so a layout during the animation
    // does not make it jump.
    const bool sliding = sAnimCounter != 0;
    for (auto* left : { static_cast<CPane*> (m_toolPanel.get()), static_cast<CPane*> (m_libraryPanel.get()) })
        if (! (sliding && sAnimPanel == left))
            left->setBounds (X, Y, P - 2, PH);
    // The tool and library panels share one place, so the width is taken off once even if both are
    // visible.
    if (m_toolPanel->isVisible() || m_libraryPanel->isVisible())
    {
        MW -= P;
        X += P;
    }
    struct TRight
    {
        CPane* panel;
        int shrink;
    };
    for (const TRight& r : { TRight { m_inspector.get(), 302 }, TRight { m_browser.get(), 302 },
                             TRight { m_layoutPanel.get(), 303 } })
    {
        // A hidden panel is parked with its left edge at the right end of the content area; a
        // visible one starts 300 pixels further left.
        int x = W - M - 2;
        if (r.panel->isVisible())
        {
            x = W - M - 302;
            MW -= r.shrink;
        }
        if (! (sliding && sAnimPanel == r.panel))
            r.panel->setBounds (x, Y, 300, PH);
    }

    m_middleWidth = MW;
    // Has to come before LayoutMiddle, which measures m_middle to divide it among the panes.
    m_middle->setBounds (X, Y, MW, PH);
    LayoutMiddle();

    const int cw = LayoutLinearBars ((float) GetLinearZoom());
    auto& area = *m_pageArea;
    if (scroll)
        m_linearHeader->setBounds (36, 1, std::max (cw, area.getWidth() - 36), 18); // the numbers follow the bars on screen
    else
        m_barSlider->setBounds (36, 2, area.getWidth(), 18);
    // With the slider at 2 and 18 high, the rulers start at 21. In full screen the slider is
    // hidden and they start at the top.
    const int y0 = full ? 0 : m_barSlider->getBottom() + 1;
    m_hRuler.setBounds (0, y0, area.getWidth(), R);
    m_vRuler.setBounds (0, y0, R, scroll ? area.getHeight() - 40 : area.getHeight());
    // R is 0 or 16, so the gap is 10 without rulers and 26 with them; for these two values the
    // bitwise or adds 10.
    const int G = R | 10;
    const int y1 = y0 + G;
    if (scroll)
        m_scoreViewPort->setBounds (full ? G - 6 : G - 4, y1, area.getWidth() + 2 - G, area.getHeight() - 2 - y1);
    else
        m_scoreViewPort->setBounds (G, y1, area.getWidth() - 2 - G, area.getHeight() - 2 - y1);
    m_scoreView->LayoutPages();

    m_trackView->Layout (LayoutLinearBars ((float) m_trackView->m_viewPort.GetZoom()));
    // Run again with the graphic view's zoom, because the track view may have just used another
    // one. The result is not needed here, just the bar layout that the call leaves behind.
    LayoutLinearBars ((float) GetLinearZoom());
    m_graphicView->Layout (scroll && m_bPageViewShown ? m_scoreView->getWidth() - 280 : cw);
    UpdateBarSlider();
    m_closeBox.setBounds (m_middle->getWidth() - 19, 4, 16, 16);

    // The fit comes last, as it is worked out from the viewport size set above.
    if (m_pScore != nullptr && ! scroll && ! IsPreview())
        ApplyFitZoom (m_pScore->GetViewFitType());
}

void CMainView::LayoutMiddle()
{
    const juce::Rectangle<int> inner (2, 2, m_middle->getWidth() - 4, m_middle->getHeight() - 4);
    const bool scroll = m_pScore != nullptr && m_pScore->IsScrollMode();
    if (m_bDataViewShown)
    {
        if (m_graphicView->isVisible())
        {
            // The order has to match the items set up in the constructor: upper pane, splitter,
            // lower pane. The first true below stacks them vertically and the second stretches
            // them to the full width.
            juce::Component* items[] = { m_trackView.get(), m_splitter.get(), m_graphicView.get() };
            m_layout.layOutComponents (items, 3, inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), true, true);
        }
        else
            m_trackView->setBounds (inner);
        return;
    }
    // The same conditions as in LowerViewWanted, without the data view, which has returned by now.
    if ((gPrefs.m_bLinearHasData != 0 && scroll) || gFlags[kFlagMixerShown] != 0)
    {
        m_graphicView->setVisible (true);
        m_splitter->setVisible (true);
        juce::Component* items[] = { m_pageArea.get(), m_splitter.get(), m_graphicView.get() };
        m_layout.layOutComponents (items, 3, inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), true, true);
    }
    else
    {
        m_graphicView->setVisible (false);
        m_splitter->setVisible (false);
        m_pageArea->setBounds (inner);
    }
}

// ---- document-layer hooks

void CMainView::RebuildMixer() { RebuildMixer (gMainScore); }
void CMainView::RebuildMixer (CScore* main)
{
    // Strips are built from the score passed in; the shorter overload passes gMainScore.
    m_graphicView->GetMixer().RebuildStrips (main);
    m_graphicView->GetMixerInfo().Refresh();
}
void CMainView::SelectTrack (int track, bool scroll) { SelectTrack (gMainScore, track, scroll); }
void CMainView::SelectTrack (const CScore* main, int track, bool scroll)
{
    m_selectedTrack = track;
    m_trackView->m_trackList.UpdateCells (-1);
    // Selecting by a placed cursor passes false here, so the track list does not jump under the
    // user.
    if (scroll)
        m_trackView->m_trackList.ScrollToTrack (track);
    m_graphicView->GetMixer().HighlightTrack (main, track);
}
// Placing the cursor just moves the track selection, while CursorMoved rebuilds the mixer and
// updates the slider. Both go through MainOrSelf to get the score that the mixer works with.
void CMainView::CursorPlaced (CScore& score) { SelectTrack (score.MainOrSelf(), score.GetCursor().m_track, false); }
void CMainView::CursorMoved (CScore& score)
{
    if (! IsPreview())
        RebuildMixer (score.MainOrSelf());
    UpdateBarSlider();
    if (gFlags[kFlagSeqRunning] != 0)
        repaint();
}
void CMainView::RepaintTrackData()
{
    m_trackView->m_ruler.repaint();
    m_trackView->m_trackData.repaint();
}
void CMainView::RepaintTrackRuler() { m_trackView->m_ruler.repaint(); }
void CMainView::RepaintTrackList() { m_trackView->m_trackList.repaint(); }
void CMainView::RepaintGraphicRuler() { m_graphicView->m_ruler.repaint(); }
void CMainView::SetTrackHeight (int height) { m_trackView->m_trackList.SetTrackHeight (height); }
void CMainView::SyncLinearView (bool graphicView, int zoom, int x)
{
    // each viewport answers a scroll with one of these: the other one's answer stops here
    static bool syncing = false;
    if (syncing)
        return;
    // The guard puts the flag back on leaving the function, by whichever path. The flag is static
    // and unlocked, so it relies on the calls coming from one thread.
    const juce::ScopedValueSetter<bool> guard (syncing, true);
    // The parameter names the view to be moved, not the one that was scrolled. A hidden track view
    // is not moved.
    if (graphicView)
        m_graphicView->m_viewPort.ApplyZoom (zoom, x);
    else if (m_trackView->isShowing())
        m_trackView->m_viewPort.SyncScroll (zoom, x);
}
void CMainView::RepaintGraphicData()
{
    m_graphicView->m_ruler.repaint();
    m_graphicView->m_graphicData.Repaint();
}
// The graphic view's zoom stands for the linear zoom, and scroll mode's bars are laid out with it
// too.
int CMainView::GetLinearZoom() const { return m_graphicView->m_viewPort.GetZoom(); }
void CMainView::SetLinearZoom (int zoom)
{
    m_graphicView->m_viewPort.SetZoomValue (zoom, true);
    auto& port = m_trackView->m_viewPort;
    // The track view takes the zoom even while hidden, so it matches when it opens; its scroll
    // position is synchronised just while it shows.
    port.SetZoom (zoom, true);
    if (m_trackView->isShowing())
        port.SyncScroll (zoom, port.getViewPositionX());
}
void CMainView::SetPlayPosition (int bar, int clock)
{
    m_trackView->m_trackData.SetPlayPosition (bar, clock);
    m_graphicView->m_graphicData.SetPlayPosition (bar, clock);
}
void CMainView::RepaintGraphicInfo() { m_graphicView->m_info.repaint(); }
void CMainView::RefreshGraphicInfo() { m_graphicView->m_info.SetDataType (-1, -1); }
void CMainView::ShowDataTypeOfItem (int itemType) { m_graphicView->m_info.SetDataTypeForItem (itemType); }
void CMainView::PassMouseMoveToLane (const juce::MouseEvent& e) { m_graphicView->m_graphicData.PassMouseMove (e); }
void CMainView::ResizeTrackView()
{
    auto& list = m_trackView->m_trackList;
    // The score's stored row height is held within 20 to 240, so a stored 300 gives rows of 240.
    if (m_pScore != nullptr)
        list.m_rowHeight = juce::jlimit (20, 240, (int) m_pScore->m_trackHeight);
    list.UpdateCells (-1);
    m_trackView->Layout (LayoutLinearBars ((float) m_trackView->m_viewPort.GetZoom()));
}
void CMainView::RepaintTrackListAndMixer()
{
    m_trackView->m_trackList.UpdateCells (-1);
    m_trackView->m_trackList.repaint();
    m_graphicView->GetMixer().repaint();
}

// ---- input

bool CMainView::keyPressed (const juce::KeyPress& key)
{
    // Keys are swallowed while a mouse button is down, so a shortcut cannot change the score in
    // the middle of a drag. Returning true stops JUCE from offering the key elsewhere.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return true;
    return HandleKey (key);
}

bool CMainView::keyStateChanged (bool isKeyDown)
{
    // A run of nudges ends when a key is released. Other key changes are reported as not handled.
    if (gFlags[kFlagNudging] != 0 && ! isKeyDown)
    {
        gFlags[kFlagNudging] = 0;
        return true;
    }
    return false;
}

bool CMainView::HandleKey (const juce::KeyPress& key)
{
    // Done before any branch, so commands started by this key find its modifiers already stored.
    SaveModifierKeys (key.getModifiers());
    if (m_scoreView == nullptr)
        return false;
    // Tab is taken just when the key mappings give it to kCmdEditMidiData. Otherwise false is
    // returned and it goes no further here, so neither the tool panel nor HandleEditKey sees it.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        if (gCommandManager != nullptr
            && gCommandManager->getKeyMappings()->findCommandForKeyPress (key) == kCmdEditMidiData)
        {
            gDocManager.DoEditCommand (kCmdEditMidiData, -1);
            return true;
        }
        return false;
    }
    // Shift+F1 toggles the list window, and counts as handled even when there is no such window.
    if (key.getKeyCode() == juce::KeyPress::F1Key && key.getModifiers().isShiftDown())
    {
        if (gListWnd != nullptr)
        {
            if (gListWnd->isVisible())
                gListWnd->setVisible (false);
            else
            {
                gListWnd->setVisible (true);
                // The window floats above the others without taking the keyboard: it refuses focus
                // by itself and by clicks, and the focus is brought back here.
                gListWnd->setAlwaysOnTop (true);
                gListWnd->setWantsKeyboardFocus (false);
                gListWnd->setMouseClickGrabsKeyboardFocus (false);
                if (isShowing())
                    grabKeyboardFocus();
                gListWnd->repaint();
            }
        }
        return true;
    }
    // A plain Escape reaches the tool panel and then carries on whatever the panel answers, so one
    // press can act in both places. Another key stops here if the panel takes it.
    const bool plainEscape = key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown();
    if (plainEscape)
        m_toolPanel->KeyPressed (key);
    if (! plainEscape && m_toolPanel->KeyPressed (key))
        return true;
    // the arrows nudge in time while the graphic view has the keys
    if (auto* focus = juce::Component::getCurrentlyFocusedComponent();
        focus != nullptr && m_graphicView->isParentOf (focus) && ! m_graphicView->IsMixerShown() && NudgeSelection (key))
        return true;
    return gDocManager.HandleEditKey (key);
}

bool CMainView::isInterestedInDragSource (const SourceDetails& details)
{
    // The description alone decides, so other drags inside the window are refused.
    return details.description.toString() == "FileTree";
}

void CMainView::itemDropped (const SourceDetails& details)
{
    if (details.description.toString() != "FileTree")
        return;
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (details.sourceComponent.get());
    // The drop is ignored if its source is not a file tree or the limit of open scores is reached.
    if (tree == nullptr || gDocManager.GetNumScores() >= CDocManager::kMaxScores)
        return;
    // Just the first selected file is opened; an empty selection gives an empty File and does
    // nothing.
    const juce::File file = tree->getSelectedFile (0);
    if (file != juce::File())
        gDocManager.OpenScore (file, true);
}

bool CMainView::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    // Just the first file is judged, as it is the one filesDropped opens. The case is folded, so
    // "SONG.MID" is accepted.
    const juce::String ext = juce::File (files[0]).getFileExtension().toLowerCase();
    return ext == ".mid" || ext == ".kstx";
}

void CMainView::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || gDocManager.GetNumScores() >= CDocManager::kMaxScores)
        return;
    gDocManager.OpenScore (juce::File (files[0]), true);
}

// The score view is given the score when there is one; in preview mode, or without a score view,
// it goes to CMainView::SetScore.
void BindScoreToMainView (CScore* score)
{
    // the new-score dialog's preview draws its own page
    if (gScoreView != nullptr && ! IsPreview())
        gScoreView->SetScore (score);
    else if (gMainView != nullptr)
        gMainView->SetScore (score);
}

void RebindPageView (CScore* score)
{
    // Rebinds just when this score is the one on show and its panes no longer match its pages, so
    // calling it after edits that keep the pages costs little.
    if (gScoreView != nullptr && score != nullptr && gScoreView->GetScore() == score && ! gScoreView->PanesMatchPages())
        gScoreView->SetScore (score);
}

void ForgetScoreInMainView (CScore* score)
{
    if (score == nullptr)
        return;
    // The score view and the main view hold separate pointers, so each is tested and cleared
    // separately. A view showing another score is not touched.
    if (gScoreView != nullptr && gScoreView->GetScore() == score)
        gScoreView->SetScore (nullptr);
    if (gMainView != nullptr && gMainView->GetScore() == score)
        gMainView->SetScore (nullptr);
}
