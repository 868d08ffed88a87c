/*
 * Builds and lays out the transport bar and turns its clicks into commands, view changes and
 * menus. Setup does the real construction: it publishes the global pointers, creates the buttons,
 * sliders, time pane and progress bar, lays them out and starts the timer. resized computes all
 * positions from the window width, the preferences and the narrow and wide flags, and settles
 * gShowTempoMeter, which the time pane reads. buttonClicked is the central dispatcher; it tells
 * buttons apart by address first and by command number for the playback group.
 */
#include "views/CTransport.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "dialogs/CChooseClef.h"
#include "dialogs/CProgressDlg.h"
#include "platform/CModalSeam.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CColorListenerList.h"
#include "controls/CTheme.h"
#include "dialogs/CNewScoreDlg.h"
#include "score/CScore.h"
#include "score/TPartInfo.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"
#include "views/CProgressBar.h"
#include "views/CTimePane.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"

// This and the button pointers below refer to members of one transport. They are set in Setup and
// cleared in the destructor, so code using them has to allow for null.
CTransport* gTransport = nullptr;
CFontCharBtn *gSelectBtn = nullptr, *gPencilBtn = nullptr, *gEraserBtn = nullptr, *gToolPanelBtn = nullptr,
             *gLibraryBtn = nullptr, *gScoreViewBtn = nullptr, *gBrowserBtn = nullptr, *gInspectorBtn = nullptr,
             *gMixerBtn = nullptr, *gLayoutBtn = nullptr, *gLinearViewBtn = nullptr, *gDataViewBtn = nullptr,
             *gPartsViewBtn = nullptr, *gTransposeBtn = nullptr;
// Derived in resized from the preference and gNarrowView; a value written elsewhere lasts only
// until the next layout.
bool gShowTempoMeter = false;
bool gNarrowView = false;
bool gWideView = false;

namespace
{
// 20 % darker: each component divided by 1.2.
juce::Colour Darker20 (juce::Colour c)
{
    // The cast cuts off the fraction: 255 / 1.2 = 212.5 becomes 212. Alpha is kept.
    return juce::Colour ((juce::uint8) (c.getRed() / 1.2f), (juce::uint8) (c.getGreen() / 1.2f),
                         (juce::uint8) (c.getBlue() / 1.2f), c.getAlpha());
}

// 50 % brighter: each component moves towards 255 by a third of the remaining distance.
juce::Colour Brighter50 (juce::Colour c)
{
    // For example 135 is 120 short of 255; 120 / 1.5 = 80 remains, giving 175. The value 255 stays
    // as it is.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) / 1.5f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

void Place (juce::Component& c, int x, int y, int w, int h) { c.setBounds (x, y, w, h); }
} // namespace

// The children are made in Setup, not here. Until then m_timePane is null, and resized returns at
// once.
CTransport::CTransport() { setName ("Transport"); }

CTransport::~CTransport()
{
    // The timer stops first, so that no tick comes in while the panes are being released.
    stopTimer();
    CColorListenerList::Get().RemoveColorListener (this);
    m_progressBar.reset();
    m_timePane.reset();
    // Clears the globals only if they still belong to this object; another transport that has run
    // Setup since then keeps its own.
    if (gTransport == this)
    {
        gTransport = nullptr;
        gSelectBtn = gPencilBtn = gEraserBtn = gToolPanelBtn = gLibraryBtn = gScoreViewBtn = gBrowserBtn = nullptr;
        gInspectorBtn = gMixerBtn = gLayoutBtn = gLinearViewBtn = gDataViewBtn = gPartsViewBtn = gTransposeBtn = nullptr;
    }
}

// ThemeChanged uses this list to give the glyph buttons their base colours, so a new glyph button
// has to be entered here as well as in Setup.
juce::Array<CFontCharBtn*> CTransport::GlyphButtons()
{
    return { &m_selectBtn,    &m_pencilBtn,     &m_eraserBtn,     &m_inspectorBtn,     &m_browserBtn,
             &m_layoutBtn,    &m_undoBtn,       &m_redoBtn,       &m_toolPanelBtn,     &m_libraryBtn,
             &m_loopBtn,      &m_linearViewBtn, &m_dataViewBtn,   &m_scoreViewBtn,     &m_mixerBtn,
             &m_partsViewBtn, &m_rewindBtn,     &m_playFromStartBtn, &m_stopBtn,       &m_playBtn,
             &m_recordBtn,    &m_metronomeBtn,  &m_transposeBtn,  &m_quantizeBtn };
}

// The order matters: the buttons and the time pane must exist before resized places them, and the
// timer starts last, when everything a tick may touch is ready.
void CTransport::Setup()
{
    gTransport = this;
    gShowTempoMeter = false;

    struct TGlyphRow
    {
        CFontCharBtn* button;
        int glyph;
        bool menu;
        int edges; // 1 left, 2 right, 3 both
        int command;
    };
    // Inspector, browser and layout buttons report to the main view, or to this object if there is
    // none. The choice is made once, so the main view has to exist before Setup for it to be used.
    juce::Button::Listener* view = gMainView != nullptr ? static_cast<juce::Button::Listener*> (gMainView) : this;
    // The menu flag marks buttons with a menu of their own. For selection, pencil, play and
    // record, buttonClicked opens it from the lower right corner.
    const TGlyphRow rows[] = {
        { &m_selectBtn, 0x2600, true, 2, kCmdSelectionTool },      { &m_pencilBtn, 0x2601, true, 3, kCmdPencilTool },
        { &m_eraserBtn, 0x2602, false, 1, kCmdEraserTool },     { &m_inspectorBtn, 0x2609, false, 1, 0 },
        { &m_browserBtn, 0x260A, false, 3, 0 },        { &m_layoutBtn, 0x2608, false, 2, 0 },
        { &m_undoBtn, 0x2616, false, 2, 0 },           { &m_redoBtn, 0x2617, false, 1, 0 },
        { &m_toolPanelBtn, 0x2605, false, 0, 0 },      { &m_libraryBtn, 0x260F, false, 0, 0 },
        { &m_loopBtn, 0x260B, false, 3, 0 },           { &m_linearViewBtn, 0x260D, false, 0, 0 },
        { &m_dataViewBtn, 0x2607, false, 3, 0 },       { &m_scoreViewBtn, 0x2604, false, 2, 0 },
        { &m_mixerBtn, 0x2606, false, 1, 0 },          { &m_partsViewBtn, 0x260E, false, 0, 0 },
        { &m_rewindBtn, 0x2610, false, 2, kCmdRewind },     { &m_playFromStartBtn, 0x2611, false, 3, kCmdPlayFromStart },
        { &m_stopBtn, 0x2613, false, 3, kCmdStop },       { &m_playBtn, 0x2612, true, 3, kCmdPlay },
        { &m_recordBtn, 0x2614, true, 1, kCmdRecord },      { &m_metronomeBtn, 0x260C, false, 2, 0 },
    };
    for (const auto& r : rows)
    {
        const bool toView = r.button == &m_inspectorBtn || r.button == &m_browserBtn || r.button == &m_layoutBtn;
        r.button->Create (this, toView ? view : this, r.glyph, r.menu);
        // Joined edges draw neighbours as one block: selection has 2 (right), pencil 3 (both) and
        // eraser 1 (left), matching their order in resized.
        r.button->setConnectedEdges ((r.edges & 1 ? juce::Button::ConnectedOnLeft : 0)
                                     | (r.edges & 2 ? juce::Button::ConnectedOnRight : 0));
        // With no command manager the button merely carries the number and triggers nothing by
        // itself; buttonClicked reads it back for the playback buttons.
        r.button->setCommandToTrigger (nullptr, r.command, false);
    }
    // These two initial states go with the score view and with the selection tool that gCursorMode
    // is set to below.
    m_scoreViewBtn.setToggleState (true, juce::dontSendNotification);
    m_selectBtn.setToggleState (true, juce::dontSendNotification);
    for (auto* menu : { static_cast<CMenuButton*> (&m_partsMenu), static_cast<CMenuButton*> (&m_viewMenu),
                        static_cast<CMenuButton*> (&m_voiceMenu) })
    {
        addAndMakeVisible (menu);
        menu->addListener (this);
    }

    gSelectBtn = &m_selectBtn;
    gPencilBtn = &m_pencilBtn;
    gEraserBtn = &m_eraserBtn;
    gToolPanelBtn = &m_toolPanelBtn;
    gLibraryBtn = &m_libraryBtn;
    gScoreViewBtn = &m_scoreViewBtn;
    gBrowserBtn = &m_browserBtn;
    gInspectorBtn = &m_inspectorBtn;
    gMixerBtn = &m_mixerBtn;
    gLayoutBtn = &m_layoutBtn;
    gLinearViewBtn = &m_linearViewBtn;
    gDataViewBtn = &m_dataViewBtn;
    gPartsViewBtn = &m_partsViewBtn;
    gTransposeBtn = &m_transposeBtn;

    // Stop and Play From Beginning share one place in resized, so only one of them should be
    // visible at a time.
    m_stopBtn.setVisible (false);
    m_metronomeBtn.setToggleState (gPrefs.m_bClickInPlay != 0, juce::dontSendNotification);

    for (auto* s : { &m_speedSlider, &m_zoomSlider })
    {
        addAndMakeVisible (s);
        s->addListener (this);
        s->setSliderStyle (juce::Slider::LinearHorizontal);
        s->setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 8);
        s->setTextValueSuffix ("%");
        s->SetDoubleClickValue (100.0);
    }
    m_speedSlider.setRange (25.0, 200.0, 1.0);
    // The listener is already attached, so the starting values are set silently; otherwise
    // sliderValueChanged would write the play speed and the zoom during construction.
    m_speedSlider.setValue (100.0, juce::dontSendNotification);
    m_speedSlider.SetBubbleText (TRANS ("Tempo"));
    m_zoomSlider.setRange (5.0, 800.0, 5.0);
    m_zoomSlider.setValue (100.0, juce::dontSendNotification);
    m_zoomSlider.SetBubbleText (TRANS ("View Percentage"));

    m_transposeBtn.Create (this, this, 0, false);
    m_transposeBtn.setConnectedEdges (juce::Button::ConnectedOnLeft);
    m_quantizeBtn.Create (this, this, 0, true);
    m_quantizeBtn.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    m_quantizeBtn.setCommandToTrigger (nullptr, kCmdTransportQuantize, false);
    // The value picker opens on the press, without waiting for the release.
    m_quantizeBtn.setTriggeredOnMouseDown (true);

    m_progressBar = std::make_unique<CProgressBar>();
    // Has to come before the resized call below, which does nothing without a time pane.
    m_timePane = std::make_unique<CTimePane>();
    gCursorMode = kSelectTool;
    addAndMakeVisible (m_timePane.get());
    m_timePane->ShowMeasureDisplay (gPrefs.m_bShowTimeCode == 0);
    m_timePane->ShowTempoMeter (gShowTempoMeter);

    resized();
    // Paired with the removal in the destructor.
    CColorListenerList::Get().AddColorListener (this);
    startTimer (20);
}

void CTransport::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (80), 0.0f, 0.0f, CTheme::Colour (81), 0.0f,
                                             (float) getHeight(), false));
    g.fillAll();
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void CTransport::resized()
{
    if (m_timePane == nullptr)
        return;
    const int W = getWidth(), H = getHeight();
    m_bNotNarrow = ! gNarrowView;
    // Settled before the time pane's width is computed, which depends on it. Narrow view hides
    // tempo and meter whatever the preference says.
    gShowTempoMeter = gPrefs.m_bShowTempo != 0 && ! gNarrowView;
    const bool undo = gPrefs.m_bShowUndoBtns != 0;

    int bw = 40, bh = 30, g = 4;
    if (gNarrowView)
    {
        // Showing undo and redo adds two buttons to a narrow bar, so all buttons and gaps shrink
        // to make room.
        bw = undo ? 28 : 32;
        bh = undo ? 28 : 30;
        g = undo ? 2 : 4;
    }
    else if (gWideView)
        bw = 50, bh = 48;
    // Outside narrow view the gap between groups is doubled: 40 + 4 + 4 = 48 from one group to the
    // next. Joined buttons advance by 39, so their borders overlap by one pixel.
    const int e = m_bNotNarrow ? g : 0;
    const int y = (H - bh) / 2;
    const int joined = bw - 1, group = bw + g + e;
    const auto put = [&] (juce::Component& c, int x) { Place (c, x, y, bw, bh); };

    // x runs from left to right, and each step is taken inside the call. At the normal size
    // library is at 8, tool panel at 56, score view at 104, data view at 143, mixer at 182 and
    // selection at 230.
    int x = 8;
    put (m_libraryBtn, x);
    put (m_toolPanelBtn, x += group);
    put (m_scoreViewBtn, x += group);
    put (m_dataViewBtn, x += joined);
    put (m_mixerBtn, x += joined);
    put (m_selectBtn, x += group);
    put (m_pencilBtn, x += joined);
    put (m_eraserBtn, x += joined);
    int xEnd = x;
    m_undoBtn.setVisible (undo);
    m_redoBtn.setVisible (undo);
    if (undo)
    {
        put (m_undoBtn, x += group);
        put (m_redoBtn, x += joined);
        xEnd = x + bw - 1;
    }

    int tw, th;
    if (gWideView)
    {
        tw = (gPrefs.m_bShowTimeCode != 0 ? 210 : 250) + (gShowTempoMeter ? 60 : 0);
        th = 60;
    }
    else
    {
        tw = (gPrefs.m_bShowTimeCode != 0 ? 170 : 190) + (gShowTempoMeter ? 40 : 0);
        th = 42;
    }
    // The pane is centred unless that would push the playback buttons into the left groups. With
    // undo shown at the normal size, xEnd is 434 and the least tx is 434 + 160 + 10 = 604; rewind
    // then begins at 440.
    const int tx = juce::jmax ((W - tw) / 2, xEnd + 4 * bw + 10);
    m_timePane->setBounds (tx, (H - th) / 2, tw, th);

    // The playback buttons are placed from the time pane leftwards, so they move with it.
    const int recordX = tx - bw - 7;
    put (m_recordBtn, recordX);
    put (m_playBtn, recordX - joined);
    // The same place as Play From Beginning on the next line; visibility decides which one is
    // seen.
    put (m_stopBtn, recordX - 2 * joined);
    put (m_playFromStartBtn, recordX - 2 * joined);
    put (m_rewindBtn, recordX - 3 * joined);

    const int metX = tx + tw + 8;
    put (m_metronomeBtn, metX);
    put (m_loopBtn, metX + joined);
    put (m_quantizeBtn, metX + 2 * joined);
    put (m_transposeBtn, metX + 3 * joined);

    // Both sliders take their ends from buttons placed above, so they have to follow them. Each
    // begins 2 pixels before its first button and ends 4 past its last.
    m_speedSlider.setBounds (metX - 2, y + bh, m_transposeBtn.getRight() + 4 - (metX - 2), 10);
    m_zoomSlider.setBounds (m_rewindBtn.getX() - 2, y + bh, m_recordBtn.getRight() + 4 - (m_rewindBtn.getX() - 2), 10);

    // This group is anchored to the right edge and goes leftwards: for a width of 1200 the
    // inspector is at 1153, the browser at 1114 and the layout button at 1075.
    const int inspX = W - bw - 7;
    put (m_inspectorBtn, inspX);
    put (m_browserBtn, inspX - joined);
    const int layoutX = inspX - 2 * joined;
    put (m_layoutBtn, layoutX);

    // The menus form two rows above and below the middle, d pixels away from it. In the lower row
    // the view and voice menus, 78 + 66, fill the 144 pixels of the parts menu.
    const int ph = gWideView ? 22 : 19, d = gWideView ? 2 : 1;
    m_partsMenu.setBounds (layoutX - g - 144, H / 2 - ph - d, 144, ph);
    // Only an empty button gets the default text, so a new layout does not overwrite the part name
    // set by UpdatePartsButton.
    if (m_partsMenu.getButtonText().isEmpty())
        m_partsMenu.setButtonText (TRANS ("Master Score"));
    m_viewMenu.setBounds (layoutX - g - 144, H / 2 + d, 78, ph);
    m_voiceMenu.setBounds (layoutX - g - 66, H / 2 + d, 66, ph);
    m_partsViewBtn.setBounds (layoutX - g - 172, H / 2 - ph - d, 24, ph);
    m_linearViewBtn.setBounds (layoutX - g - 172, H / 2 + d, 24, ph);

    SetTooltips();

    // Adding it again on later layouts changes nothing, as it is already a child. It is added
    // hidden, and AdvanceProgress decides when it shows.
    addChildComponent (m_progressBar.get());
    m_progressBar->setBounds (0, H - 3, W, 3);
    m_timePane->ShowTempoMeter (gShowTempoMeter);
    // setBounds calls resized only when the size changes, yet the pane also depends on gWideView
    // and gShowTempoMeter, so its layout is run explicitly.
    m_timePane->resized();
}

void CTransport::SetTooltips()
{
    // An id of 0 means that no key text is added to the tooltip.
    const auto tip = [] (juce::SettableTooltipClient& c, const char* text, int id)
    { c.setTooltip (TRANS (text) + (id != 0 ? GetCommandKeyText (id) : juce::String())); };
    tip (m_selectBtn, "Selection Tool", kCmdSelectionTool);
    tip (m_pencilBtn, "Insert Tool", kCmdPencilTool);
    tip (m_eraserBtn, "Eraser Tool", kCmdEraserTool);
    tip (m_stopBtn, "Stop", kCmdStop);
    tip (m_rewindBtn, "Rewind", kCmdRewind);
    tip (m_playFromStartBtn, "Play From Beginning", kCmdPlayFromStart);
    tip (m_playBtn, "Play", kCmdPlay);
    tip (m_recordBtn, "Record", kCmdRecord);
    // Two lines, because the button has two functions: a plain click sets the loop, a click with
    // the command key the replay.
    m_loopBtn.setTooltip (TRANS ("Enable Loop") + GetCommandKeyText (kCmdSetLoop) + "\n" + TRANS ("Enable Replay")
                          + GetCommandKeyText (kCmdSetReplay));
    tip (m_metronomeBtn, "Metronome", 0);
    tip (m_viewMenu, "Choose Current View", 0);
    tip (m_voiceMenu, "Choose Current Voice", 0);
    tip (m_partsMenu, "Choose Part to Edit", 0);
    tip (m_quantizeBtn, "Set Quantize Value", 0);
    tip (m_transposeBtn, "Show Transposed Score", 0);
    tip (m_undoBtn, "Undo", 0);
    tip (m_redoBtn, "Redo", 0);
}

void CTransport::ThemeChanged()
{
    // Every glyph button first gets the theme's general colours; theme 0 then replaces the "on"
    // colours by group. The reverse order would wipe out the special colours.
    for (auto* b : GlyphButtons())
    {
        b->m_colourOff = CTheme::Colour (44);
        b->m_colourOn = CTheme::Colour (45);
    }
    if (CTheme::Index() == 0)
    {
        const juce::Colour yellow (0xFFFFFF00u), orchid (0xFFDA70D6u), lime = Darker20 (juce::Colour (0xFF00FF00u)),
            sky (0xFF87CEEBu), red (0xFFFF0000u), deepSky (0xFF00BFFFu), orange (0xFFFFA500u);
        // The casts bring the different button classes to one common pointer type, which the
        // braced list needs.
        for (auto* b : { &m_libraryBtn, &m_toolPanelBtn, &m_inspectorBtn, &m_loopBtn, static_cast<CFontCharBtn*> (&m_quantizeBtn) })
            b->m_colourOn = yellow;
        for (auto* b : { &m_mixerBtn, &m_browserBtn, &m_scoreViewBtn, &m_dataViewBtn })
            b->m_colourOn = orchid;
        for (auto* b : { static_cast<CFontCharBtn*> (&m_selectBtn), static_cast<CFontCharBtn*> (&m_pencilBtn),
                         &m_eraserBtn, &m_playBtn, &m_metronomeBtn, &m_layoutBtn })
            b->m_colourOn = lime;
        for (auto* b : { &m_rewindBtn, &m_playFromStartBtn, &m_stopBtn, &m_linearViewBtn })
            b->m_colourOn = sky;
        m_recordBtn.m_colourOn = red;
        m_transposeBtn.m_colourOn = Brighter50 (sky);
        m_undoBtn.m_colourOn = m_redoBtn.m_colourOn = deepSky;
        m_partsViewBtn.m_colourOn = orange;
    }
    // Comes last because the pencil's colour depends on gInsertController as well as on the theme.
    RecolourPencil();
    repaint();
}

void CTransport::RecolourPencil()
{
    m_pencilBtn.m_colourOff = CTheme::Colour (44);
    // A gInsertController of -1 gives lime, another value orange, both darkened. In themes other
    // than 0 only the orange is applied here.
    if (CTheme::Index() == 0 || gInsertController != -1)
        m_pencilBtn.m_colourOn = Darker20 (juce::Colour (gInsertController == -1 ? 0xFF00FF00u : 0xFFFFA500u));
    m_pencilBtn.repaint();
}

void CTransport::PickQuantizeValue()
{
    // The button stays lit while the picker is open and is switched off on both outcomes. The
    // picker works on a copy, so the preference changes only when it returns true.
    m_quantizeBtn.setToggleState (true, juce::dontSendNotification);
    const juce::Point<int> at = m_quantizeBtn.getScreenBounds().getBottomLeft();
    int value = gPrefs.m_quantizeIndex;
    if (PickNoteValue (&at, &value))
    {
        gPrefs.m_quantizeIndex = value;
        repaint();
    }
    m_quantizeBtn.setToggleState (false, juce::dontSendNotification);
}

void CTransport::buttonClicked (juce::Button* button)
{
    auto* glyph = dynamic_cast<CFontCharBtn*> (button);
    // Tests where the press began, not where it was released: on a 40 by 30 button it must lie
    // beyond 28 across and 18 down. The menu buttons are not glyph buttons, so for them this is
    // false.
    const bool corner = glyph != nullptr && glyph->m_mouseDownPos[0] > button->getWidth() - 12
                        && glyph->m_mouseDownPos[1] > button->getHeight() - 12;
    if (button == &m_linearViewBtn)
    {
        if (gActiveScore == nullptr)
            return;
        // With the data view shown, the button does not simply toggle: in scroll mode it calls
        // SetViewMode (0) and leaves the score's mode alone, otherwise it turns scroll mode on.
        // Without the data view it toggles.
        const bool scroll = gActiveScore->IsScrollMode();
        if (gMainView != nullptr && gMainView->IsDataViewShown())
        {
            if (scroll)
                gMainView->SetViewMode (0);
            else
                gActiveScore->SetScrollMode (ProgramLayoutContext (gActiveScore), true, true);
        }
        else
            gActiveScore->SetScrollMode (ProgramLayoutContext (gActiveScore), ! scroll, true);
        m_timePane->repaint();
    }
    else if (button == &m_undoBtn || button == &m_redoBtn)
    {
        // Undo and redo act on the main score, even when the active score is a different one.
        if (gMainScore != nullptr)
            button == &m_undoBtn ? CTaskRunner::Undo (*gMainScore) : CTaskRunner::Redo (*gMainScore);
    }
    else if (button == &m_partsViewBtn)
        TogglePartsView();
    else if (button == &m_loopBtn)
        (m_loopBtn.m_mouseDownMods.isCommandDown()) ? SetReplay() : SetLoop();
    else if (button == &m_selectBtn)
        corner ? ShowToolMenu() : SetCursorMode (0, -1);
    else if (button == &m_pencilBtn)
        corner ? ShowInsertMenu() : SetCursorMode (1, -1);
    else if (button == &m_eraserBtn)
        SetCursorMode (2, -1);
    else if (button == &m_toolPanelBtn || button == &m_libraryBtn || button == &m_inspectorBtn || button == &m_browserBtn
             || button == &m_dataViewBtn || button == &m_scoreViewBtn || button == &m_mixerBtn)
    {
        if (gMainView == nullptr)
            return;
        // In scroll mode a Ctrl-click on the data view button flips m_bLinearHasData instead of
        // passing the click to the main view.
        if (button == &m_dataViewBtn && m_dataViewBtn.m_mouseDownMods.isCtrlDown() && gActiveScore != nullptr
            && gActiveScore->IsScrollMode())
        {
            gPrefs.m_bLinearHasData = gPrefs.m_bLinearHasData != 0 ? 0 : 1;
            gMainView->SetViewMode (0);
        }
        else
            gMainView->buttonClicked (button);
        gMainView->UpdateToolbarTooltips();
    }
    else if (button == &m_partsMenu)
    {
        ShowPartsMenu();
        m_partsMenu.setToggleState (false, juce::dontSendNotification);
    }
    else if (button == &m_viewMenu)
        ShowViewMenu();
    else if (button == &m_voiceMenu)
        ShowVoiceMenu();
    else if (button == &m_transposeBtn)
    {
        m_transposeBtn.setToggleState (! m_transposeBtn.getToggleState(), juce::dontSendNotification);
        if (gFlags[kFlagSeqRunning] == 0)
            gDocManager.DoCommand (kCmdShowTracksTransposed, -1);
    }
    else if (button == &m_metronomeBtn)
    {
        gPrefs.m_bClickInPlay = gPrefs.m_bClickInPlay != 0 ? 0 : 1;
        m_metronomeBtn.setToggleState (gPrefs.m_bClickInPlay != 0, juce::dontSendNotification);
    }
    else if (button == &m_quantizeBtn)
        PickQuantizeValue();
    else if (glyph != nullptr && glyph->getCommandID() >= kCmdRewind && glyph->getCommandID() <= kCmdRecord)
    {
        // Reached by the playback buttons with the numbers given in Setup. The range test needs
        // kCmdRewind and kCmdRecord to stay the lowest and highest of the group.
        const int id = glyph->getCommandID();
        if (corner && id == kCmdPlay)
            ShowPlayMenu();
        else if (corner && id == kCmdRecord)
            ShowRecordMenu();
        else
            DoCommand (id);
    }
}

void CTransport::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &m_speedSlider)
        gPlaySpeed = juce::jmax (25, (int) m_speedSlider.getValue());
    else if (slider == &m_zoomSlider)
        gDocManager.SetZoom ((int) m_zoomSlider.getValue(), false);
}

void CTransport::UpdateZoomSlider()
{
    // The asynchronous notice reaches sliderValueChanged after this call has returned, and only if
    // the slider's value really changed. During a preview the slider is left alone.
    if (gFlags[kFlagPreview] == 0)
        m_zoomSlider.setValue (gDocManager.GetZoom(), juce::sendNotificationAsync);
}

void CTransport::EnableMenuPanes (bool enable)
{
    m_viewMenu.setEnabled (enable);
    m_voiceMenu.setEnabled (enable);
    m_partsMenu.setEnabled (enable);
    // Runs last, so with an active score the parts menu's state comes from the number of parts and
    // not from `enable`.
    UpdatePartsButton();
}

void CTransport::UpdatePartsButton()
{
    if (gActiveScore == nullptr)
        return;
    // A part is named only if the active score has a main score; the name then comes from the main
    // score's current part. In other cases, or if that part is not found, the button reads "Master
    // Score".
    const TPartInfo* shown = gMainScore != nullptr && gActiveScore->GetMainScore() != nullptr
                                 ? gMainScore->GetPart (gMainScore->m_curPart) : nullptr;
    m_partsMenu.setButtonText (shown != nullptr ? juce::String (shown->m_name) : TRANS ("Master Score"));
    m_partsMenu.setEnabled (gMainScore != nullptr && gMainScore->GetNumParts() > 1);
}

void CTransport::AdvanceProgress (float step)
{
    if (gFlags[kFlagPreview] != 0 || m_progressBar == nullptr)
        return;
    // A step of exactly 0 resets and hides the bar. Reaching 1.0 does not hide it, so a task has
    // to end with a call passing 0.
    if (step == 0.0f)
    {
        gProgress = 0;
        m_progressBar->setVisible (false);
        m_progressBar->repaint();
        return;
    }
    if (! m_progressBar->isVisible())
        m_progressBar->setVisible (true);
    // Steps add up and stop at 1.0: three steps of 0.4 give 0.4, 0.8 and 1.0.
    gProgress = juce::jmin (1.0, gProgress + (double) step);
    m_progressBar->repaint();
    m_progressBar->PumpMessages();
}

// Lets code without a transport at hand report progress; the call does nothing before Setup or
// after the transport is gone.
void AdvanceProgress (float step)
{
    if (gTransport != nullptr)
        gTransport->AdvanceProgress (step);
}
