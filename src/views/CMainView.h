#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CCloseBox.h"
#include "commands/CDocManager.h"
#include "controls/CPane.h"
#include "views/CInsDelBox.h"
#include "views/CLinearEdge.h"
#include "views/CRuler.h"

class CScore;
class CColorListener;
class CTransport;
class CTapeDeck;
class CBrowserView;
class CScoreViewPort;
class CScoreView;
class CGraphicViewContainer;
class CSplitter;
class CTrackViewContainer;
class CMiddleContainer;
class CLayoutPanel;
class CToolPanel;
class CInfoPanel;
class CBarSlider;
class CLibraryPanel;
class CPreviewPane;

// The main window's content below the menu bar: the transport bar across the top, the
// middle area with the page view or the data view above the graphic view or mixer, and
// the five side panels (tool and library panels on the left; layout panel, browser and
// inspector on the right). It chooses what shows in which view mode, lays every child out
// from its size, binds the shown score, fits the zoom, enters full-screen playback, takes
// dropped score files and routes unclaimed keys. One main view, gMainView; message thread
// only.
class CMainView : public juce::Component,
                  public juce::Button::Listener,
                  private juce::Timer,
                  public juce::DragAndDropTarget,
                  public juce::FileDragAndDropTarget,
                  private CCursorListener
{
public:
    // Side panel kinds of ShowPanel.
    enum EPanel { kToolPanel = 2, kLibraryPanel = 3, kLayoutPanel = 4, kBrowser = 5, kInspector = 6 };
    static constexpr int kSlideTicks = 5;  // ticks of one slide
    static constexpr int kSlideMs = 10;    // timer period while a panel slides
    static constexpr int kTimerMs = 100;   // timer period otherwise
    static constexpr int kRightPanelStep = 60; // pixels per tick of a right panel

    CMainView();
    ~CMainView() override;

    // ---- view modes: 0 page view, 1 data view, -1 no score
    void SetViewMode (int mode);
    bool IsPageViewShown() const { return m_bPageViewShown; }
    bool IsDataViewShown() const { return m_bDataViewShown; }
    // False while a linear view replaces the score (page) view.
    bool IsScoreViewShown() const { return ! m_bDataViewShown; }
    void ShowMixer (bool show);
    // After the last score was removed: no-score mode, menu panes disabled.
    void UpdateViewButtons();
    void SetScrollModeControls (bool scrollMode);

    // ---- score binding and zoom
    void SetScore (CScore* score);
    CScore* GetScore() const { return m_pScore; }
    // Stores and applies a zoom (-1 keeps it) and relays out the pages; nothing without a score.
    void SetZoom (int percent);
    int GetZoom() const { return m_zoom; }
    void ScoreChanged (int zoom);
    void FitZoom (int fitType);
    // The fit zoom of a score for a viewport of vw x vh pixels (fit type 1, 2 or 3); -1 for
    // any other type.
    static int ComputeFitZoom (int fitType, int vw, int vh, int pageWidth, int pageHeight);
    // The zoom that fits a band (pixels of page `page`'s pane) into the viewport; the staff
    // under the band's centre becomes the cursor and is scrolled to. An empty band zooms in.
    void ZoomToRect (const juce::Rectangle<int>& area, int page);
    void UpdateBarSlider();
    void SetBarSliderValue (int bar);

    // ---- page view helpers
    void RepaintRulers();
    void MoveRulerMarks (juce::Point<int> pagePoint);
    void UpdateLinearEdge();
    // The splitter's double click: collapses the lower pane, or restores it to the share of the
    // height it had.
    void ToggleLowerPane();
    // Scrolls the page view and the track view to a track and measure.
    void ScrollToPosition (int track, int bar, int staffRow, int slot);

    // ---- preview and full-screen playback
    void ShowPreview (bool show);
    void SetPlaybackFullScreen (bool on);

    // ---- side panels, switches and timer (CMainViewPanels.cpp)
    void ShowPanel (int kind, bool show);
    void AnimatePanel (CPane* panel);
    void StashPanels (bool restore);
    // Lights the side panels' toolbar switches (and so their Windows-menu ticks) as the panels
    // show beside a score.
    void LightPanelSwitches();
    void OpenToolPanel (bool open);
    void OpenLibraryPanel (bool open);
    void buttonClicked (juce::Button* button) override;
    // Windows-menu commands 10528-10533 and 10536-10539 click their switch asynchronously.
    void DoWindowCommand (int commandId);
    // The lit state of the switch of a Windows-menu command; false without one.
    bool IsWindowButtonOn (int commandId) const;
    void UpdateToolbarTooltips();
    void EnableToolbarButtons();
    // Starts the timer at 100 ms (true) or stops it.
    void EnableTimer (bool on);
    // One timer tick (also called by tests).
    void OnTimer();
    bool IsSliding() const { return sAnimCounter != 0; }

    // ---- hooks of the document layer
    void RebuildMixer();
    // Follows a change of the current track: the track list and the mixer's strip highlight.
    void SelectTrack (int track, bool scroll);
    void RepaintTrackData();
    void RepaintTrackRuler();
    void RepaintTrackList();
    void RepaintGraphicRuler();
    void RepaintGraphicData();
    void ResizeTrackView();
    void RepaintTrackListAndMixer();
    // The track view's row height (20..240) for every track, the score and the track list.
    void SetTrackHeight (int height);
    // Hands a zoom (-1 keeps it) and a horizontal scroll position to the graphic view (true) or
    // the track view (false), so that the two linear views stay aligned.
    void SyncLinearView (bool graphicView, int zoom, int x);
    // The linear views' horizontal zoom, kept by the graphic viewport (2..200).
    int GetLinearZoom() const;
    void SetLinearZoom (int zoom);
    // Moves the play lines of the linear views (bar -1 takes them away).
    void SetPlayPosition (int bar, int clock);
    void RepaintGraphicInfo();
    void RefreshGraphicInfo();
    // The graphic view shows the data lane that edits an item of this type.
    void ShowDataTypeOfItem (int itemType);
    void PassMouseMoveToLane (const juce::MouseEvent& e);

    // ---- colour listeners
    void AddColorListener (CColorListener* listener);
    void RemoveColorListener (CColorListener* listener);
    // Takes the theme colours into every registered control; called by ApplyTheme.
    void ApplyThemeColours();

    // ---- input
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    // Keys the window does not take; true when used.
    bool HandleKey (const juce::KeyPress& key);
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void resized() override;

    // ---- children (read by the panels, the transport and tests)
    CTransport* GetTransport() const { return m_transport.get(); }
    CMiddleContainer* GetMiddle() const { return m_middle.get(); }
    CPane* GetPageArea() const { return m_pageArea.get(); }
    CLinearEdge* GetLinearEdge() const { return m_linearEdge.get(); }
    CLinearHeader* GetLinearHeader() const { return m_linearHeader.get(); }
    CPane* GetPanel (int kind) const;
    CTrackViewContainer* GetTrackView() const { return m_trackView.get(); }
    CGraphicViewContainer* GetGraphicView() const { return m_graphicView.get(); }
    CScoreViewPort* GetScoreViewPort() const { return m_scoreViewPort.get(); }
    CSplitter* GetSplitter() const { return m_splitter.get(); }
    CRuler& GetHRuler() { return m_hRuler; }
    int GetMiddleWidth() const { return m_middleWidth; }
    int GetToolbarHeight() const { return m_toolbarHeight; }

private:
    void timerCallback() override { OnTimer(); }
    // The cursor of the shown score: its track selected, and after a move the mixer (but under
    // the preview) and the bar slider shown again, the view repainted while playing.
    void CursorPlaced (CScore& score) override;
    void CursorMoved (CScore& score) override;
    void BarShown (int bar) override { SetBarSliderValue (bar); }
    // The mixer and the selected track of main score `main`.
    void RebuildMixer (CScore* main);
    void SelectTrack (const CScore* main, int track, bool scroll);
    void ShowPageView();
    void ShowDataView();
    void ClearView();
    void UpdateLowerView();
    void LayoutMiddle();
    bool LowerViewWanted() const;
    void SlideStep();
    // The fit-type zoom applied without scrolling; nothing when the type gives no zoom.
    void ApplyFitZoom (int fitType);

    bool m_bToolPanelOpen = false;   // reappears when the page view comes back
    bool m_bLayoutPanelOpen = false; // likewise
    bool m_bFirstTick = true;
    int m_zoom = 100;         // percent
    int m_middleWidth = 0;    // pixels
    int m_toolbarHeight = 50; // 50 or 70
    bool m_bPageViewShown = false;
    bool m_bDataViewShown = false;
    float m_splitPct = 50.0f; // upper view's share of the middle area
    CScore* m_pScore = nullptr;
    int m_selectedTrack = 0;

    std::unique_ptr<CPane> m_pageArea;
    std::unique_ptr<CTransport> m_transport;
    std::unique_ptr<CBrowserView> m_browser;
    std::unique_ptr<CScoreViewPort> m_scoreViewPort;
    std::unique_ptr<CScoreView> m_scoreView;
    std::unique_ptr<CGraphicViewContainer> m_graphicView;
    std::unique_ptr<CSplitter> m_splitter;
    juce::StretchableLayoutManager m_layout;
    std::unique_ptr<CLinearEdge> m_linearEdge;
    std::unique_ptr<CTrackViewContainer> m_trackView;
    CRuler m_hRuler { true };
    CRuler m_vRuler { false };
    std::unique_ptr<CMiddleContainer> m_middle;
    std::unique_ptr<CLayoutPanel> m_layoutPanel;
    std::unique_ptr<CToolPanel> m_toolPanel;
    std::unique_ptr<CInfoPanel> m_inspector;
    std::unique_ptr<CBarSlider> m_barSlider;
    std::unique_ptr<CLibraryPanel> m_libraryPanel;
    CInsDelBox m_insertBox { true };
    CInsDelBox m_deleteBox { false };
    CCloseBox m_closeBox;
    std::unique_ptr<CLinearHeader> m_linearHeader;
    std::unique_ptr<CPreviewPane> m_preview;
    std::unique_ptr<CTapeDeck> m_tapeDeck;
    bool m_fullScreenVisible[6] {}; // panels and bar slider before full-screen playback

    // slide animation, one for the whole program
    static CPane* sAnimPanel;
    static int sAnimCounter; // -5..5: negative opening, positive closing, 0 idle
    static int sAnimStep;    // pixels per tick
};

extern CMainView* gMainView;           // the main view while the main window exists, else null
extern int gPanelWidth;                // width of a left side panel: 280, 300 with "LargeTools"
extern juce::Image gThumbImage;        // thumb of the effect editors' sliders
extern juce::Image gScoreBackground;   // picture behind the score

// The picture behind the score: "ScoreBackground.png" of the support folder's "Resources" when
// it can be read, else the built-in one. A file that cannot be read is reported once by
// ReportUnreadableBackground. Message thread.
juce::Image LoadBackground();
void ReportUnreadableBackground();
