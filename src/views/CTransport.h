#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CColorListener.h"
#include "controls/CFontCharBtn.h"
#include "controls/CPane.h"
#include "controls/CSlider.h"
#include "views/CPartsMenuPane.h"
#include "views/CPencilBtn.h"
#include "views/CQuantizeBtn.h"
#include "views/CSelectBtn.h"
#include "views/CTransposeBtn.h"
#include "views/CViewMenuPane.h"
#include "views/CVoiceMenuPane.h"

struct TTimeRange;
class CTimePane;
class CProgressBar;

// The strip of tool buttons across the top of the main view: panel and view switches, the
// cursor tools, undo and redo, the transport buttons, the time display, metronome, loop,
// quantize and transpose, the speed and zoom sliders, the view, voice and part menus and a
// progress strip along its bottom edge. Its 20 ms timer carries out transport requests of
// the MIDI thread and keeps the buttons' states. One bar, gTransport; message thread only
// (except PostTransportRequest).
class CTransport : public CPane,
                   public juce::Slider::Listener,
                   public CColorListener,
                   private juce::Timer
{
public:
    CTransport();
    ~CTransport() override;

    // Called once by the main view after it added the bar: buttons, sliders, time display,
    // layout, colour registration, the 20 ms timer. Sets gTransport.
    void Setup();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void ThemeChanged() override;

    // Zoom slider follows the shown score's zoom (not while the new-score dialog previews).
    void UpdateZoomSlider();
    // Enables the view, voice and part menu buttons, then UpdatePartsButton.
    void EnableMenuPanes (bool enable);
    void UpdatePartsButton();

    // ---- transport commands, loop and replay
    // Transport ids 12288-12298 and the cursor tools 12416-12421; nothing without a shown score.
    static void DoCommand (int id);
    // Lit, enabled and shown states of the transport buttons from gTransportState.
    void UpdatePlayButtons();
    void SetLoop();
    // The quantize button's note-value menu below it; a chosen value becomes the quantize
    // value (command 12293, the button's own).
    void PickQuantizeValue();
    void SetReplay();
    // The shown score's loop range into / from the bar and clock fields of a range.
    static void GetLoopRange (TTimeRange* out);
    static void SetLoopRange (const TTimeRange* range);
    void ShowRecordMenu();
    void ShowPlayMenu();
    // One 20 ms tick (also called by tests).
    void Tick();

    // ---- cursor tools and the menus
    void SetCursorMode (int mode, int insertKind);
    void SelectToolSet (int toolSet, bool openPanel);
    void ShowToolMenu();
    void ShowInsertMenu();
    void ShowPartsMenu();
    // Shows row `row` of the parts table's order: 0 the master score, n + 1 part n.
    void ShowPartRow (int row);
    // The parts-view switch: a shown part goes back to the master score; the master score
    // shows the part holding the cursor's track.
    void TogglePartsView();
    void ShowViewMenu();
    void ShowVoiceMenu();
    // View commands 9984-9992, 10000-10008, 10016-10030; nothing without a shown score.
    static void DoViewCommand (int id);
    // Zoom In / Out without resetting the fit mode.
    static void StepZoom (bool in);

    // ---- progress strip: a non-zero step advances it (and lets the strip draw), 0 empties it
    void AdvanceProgress (float step);

    // Milliseconds the message loop runs per progress step so that the strip is drawn.
    static constexpr int kProgressPumpMs = 20;

    CTimePane* GetTimePane() const { return m_timePane.get(); }

    CViewMenuPane m_viewMenu;
    CVoiceMenuPane m_voiceMenu;
    CPartsMenuPane m_partsMenu;
    CSelectBtn m_selectBtn;
    CPencilBtn m_pencilBtn;
    CFontCharBtn m_eraserBtn, m_inspectorBtn, m_browserBtn, m_layoutBtn, m_undoBtn, m_redoBtn, m_toolPanelBtn,
        m_libraryBtn, m_loopBtn, m_linearViewBtn, m_dataViewBtn, m_scoreViewBtn, m_mixerBtn, m_partsViewBtn,
        m_rewindBtn, m_playFromStartBtn, m_stopBtn, m_playBtn, m_recordBtn, m_metronomeBtn;
    CTransposeBtn m_transposeBtn;
    CQuantizeBtn m_quantizeBtn;
    CSlider m_speedSlider;
    CSlider m_zoomSlider;

private:
    void timerCallback() override { Tick(); }
    void SetTooltips();
    void RecolourPencil();
    // Glyph buttons in declaration order, for colour and enabling loops.
    juce::Array<CFontCharBtn*> GlyphButtons();

    std::unique_ptr<CTimePane> m_timePane;
    std::unique_ptr<CProgressBar> m_progressBar;
    bool m_bNotNarrow = true;
};

extern CTransport* gTransport;
// Published switches of the bar (null before its set-up).
extern CFontCharBtn *gSelectBtn, *gPencilBtn, *gEraserBtn, *gToolPanelBtn, *gLibraryBtn, *gScoreViewBtn, *gBrowserBtn,
    *gInspectorBtn, *gMixerBtn, *gLayoutBtn, *gLinearViewBtn, *gDataViewBtn, *gPartsViewBtn, *gTransposeBtn;
extern bool gShowTempoMeter; // the time display shows tempo, meter and processor load
extern bool gNarrowView;     // the main view is narrower than 1200 pixels
extern bool gWideView;       // the main view is at least 3400 pixels wide

// A MIDI Machine Control request for the transport timer (1 stop, 2 play, 3 deferred play,
// 4 fast forward, 5 rewind, 6 record strobe, 7 record exit). Posted by the MIDI input
// thread, taken whole by the timer: a later post replaces one not yet taken.
void PostTransportRequest (int request);
// The next start of playback without an audio output asks again (tests; a new run).
void ResetNoAudioOutputNotice();
int PeekTransportRequest();

// The result of every transport popup menu; kind 0 view and voice, 2 tool, 3 insert,
// 4 record mode, 5 play mode, 6 time display. 0 or a kind above 6 does nothing.
void TransportMenuCallback (int result, juce::Component* component, int kind);
// Forwards to the transport bar, when one is open.
void AdvanceProgress (float step);
