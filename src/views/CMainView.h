#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class CScore;

// The main view: the main window's content.
// Stand-in for now: an empty component that paints the theme's background and takes the
// keyboard focus after a file is opened. Toolbar, score view, panels and colour listeners
// come with the main view's own work; the hooks the document layer calls are here with the
// least behaviour: the shown score and zoom are remembered, the panels and views they name
// do not exist yet, and the 100 ms timer runs the automatic saves and the step-entry poll.
class CMainView : public juce::Component, private juce::Timer
{
public:
    CMainView();
    ~CMainView() override;

    // ---- hooks of the document layer
    void SetScore (CScore* score) { m_pScore = score; repaint(); }
    CScore* GetScore() const { return m_pScore; }
    void ScoreChanged (int zoom) { m_zoom = zoom; repaint(); }
    void SetZoom (int zoom) { m_zoom = zoom; }
    int GetZoom() const { return m_zoom; }
    void FitZoom (int mode) { m_fitMode = mode; }
    void ShowPreview (bool show) { m_bPreviewShown = show; }
    bool IsPreviewShown() const { return m_bPreviewShown; }
    void StashPanels (bool reopen) { m_bPanelsStashed = ! reopen; }
    void UpdateViewButtons() {}
    void RebuildMixer() {}
    void SelectTrack (int track, bool scroll) { m_selectedTrack = track; (void) scroll; }
    void UpdateBarSlider() {}
    void OpenLibraryPanel (bool open) { (void) open; }
    void OpenToolPanel (bool open) { (void) open; }
    void RepaintTrackData() {}
    void RepaintGraphicData() {}
    void ResizeTrackView() {}
    void RepaintTrackListAndMixer() {}
    // ---- hooks of the main window and the command routing
    // Keys the window does not take; true when used. Nothing is used until the views exist.
    bool HandleKey (const juce::KeyPress& key) { (void) key; return false; }
    // False while a linear view replaces the score (page) view.
    bool IsScoreViewShown() const { return true; }
    // The on state of the toolbar button of a Windows command (10528-10539).
    bool IsWindowButtonOn (int id) const { return id >= 10528 && id <= 10539 && m_windowButtons[id - 10528]; }
    // Acts like a click on the toolbar button of a Windows command: the panels do not exist
    // yet, so only the button's state toggles.
    void DoWindowCommand (int id)
    {
        if (id >= 10528 && id <= 10539)
            m_windowButtons[id - 10528] = ! m_windowButtons[id - 10528];
    }
    // Starts the 100 ms timer (true) or stops it.
    void EnableTimer (bool on);

    // Takes the theme colours into the views; called by ApplyTheme. Repaints only, for now.
    void ApplyThemeColours();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    CScore* m_pScore = nullptr;
    int m_zoom = 100;
    int m_fitMode = 0;
    int m_selectedTrack = 0;
    bool m_bPreviewShown = false;
    bool m_bPanelsStashed = false;
    bool m_windowButtons[12] {};
};

extern CMainView* gMainView; // the main view while the main window exists, else null
