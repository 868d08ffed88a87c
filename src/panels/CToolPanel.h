#pragma once
#include <memory>
#include "controls/CPane.h"

class CChordPanel;
class CLyricPanel;

// The tool panel on the main view's left edge, in four pages: Symbols, Text, Chords and Lyrics
// (gToolPanelPage 0-3). The symbol palettes and the Text page are not built: those pages are
// empty. Its timer polls the Chords page's MIDI chord input while that page is shown.
// Message thread only.
class CToolPanel : public CPane, private juce::Timer
{
public:
    CToolPanel();
    ~CToolPanel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void ToggleStepInput() {}
    void ToggleAddArticulation() {}
    // A key the main view passes on; true when the panel used it: typed chord names while the
    // pencil is the tool and the Chords page is shown (backspace counts as used there).
    bool HandleKey (const juce::KeyPress& key);
    // Shows page 0-3 (the pages hear PageActivated); gToolPanelPage follows.
    void ShowPage (int page);
    // Publishes the tool set of the shown page: 15, 16, 17 for the Text, Chords and Lyrics pages
    // with the pencil, else the Notes palette's (0: the palettes are not built).
    void RefreshToolSet();
    int GetShownPage() const;

    CChordPanel& GetChordPanel() { return *m_chordPanel; }
    CLyricPanel& GetLyricPanel() { return *m_lyricPanel; }

    static constexpr int kPollMs = 50;

private:
    class CTabs;
    void timerCallback() override;
    void PageChanged (int page);

    std::unique_ptr<CPane> m_symbolPage, m_textPage;
    std::unique_ptr<CChordPanel> m_chordPanel;
    std::unique_ptr<CLyricPanel> m_lyricPanel;
    std::unique_ptr<CTabs> m_tabs;
    int m_shownPage = -1;
};

extern CToolPanel* gToolPanel; // the main view's tool panel, null without a main view

// Shows tool set `set` of the panel (0-12 palettes, 15 text, 16 chords, 17 lyrics): the
// transport switches to the pencil with that set and opens the panel on the set's page.
void SelectTool (int set);
// Selects the palette tool of a palette id (a key stroke or menu of the palettes).
// The palettes are not built: the id is only noted.
void DoPaletteCommand (int id);
extern int gLastPaletteCommand; // the last palette id asked for (-1 none)
