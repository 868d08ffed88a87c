#pragma once
#include <memory>
#include "commands/CDocManager.h"
#include "panels/CPanelContainer.h"

class CChordPanel;
class CLyricPanel;
class CSymbolPanel;
class CTextPanel;
class CToolBox;

// The tool panel on the main view's left edge, in four pages: Symbols (the palettes), Text,
// Chords and Lyrics (gToolPanelPage 0-3). What is chosen in it is published in gToolState. Its
// timer polls the step input of the Notes palette and the Chords page's MIDI chord input.
// Message thread only.
class CToolPanel : public CPanelContainer, private CCursorListener
{
public:
    static constexpr int kStepPollMs = 100;

    CToolPanel();
    ~CToolPanel() override;

    juce::String GetTabName (int index) override;
    void SelectTab (int index, bool animate) override;
    juce::Component* GetPage (int index) override;
    void OnTimer() override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void PageActivated (bool shown) override;
    void PanelActivated (bool active) override;

    // Makes a palette's box the active one (the Mixer never is) and, with a cell, selects it
    // and activates its tool set. The active box (the previous one when the id has none).
    CToolBox* SetActiveBox (int toolSet, int cell);
    // SetActiveBox after the palette's section is highlighted and its tool published.
    CToolBox* ShowPalette (int toolSet, int cell);
    int GetActiveToolSet() const { return m_activeToolSet; }
    // The symbol code (and extra value) the pencil's insertion tools create; returns the page
    // in pencil mode, else the cursor mode.
    static int GetCurrentSymbol (int& code, int& extra);
    // Publishes the tool set of the shown page: 15, 16, 17 for the Text, Chords and Lyrics
    // pages with the pencil, else the active palette's tool.
    void RefreshToolSet();
    // What the pages show of the active score comes from it again (another score shown, its
    // font set changed): the Text page's font of its text type.
    void Refresh();
    void SavePaletteLayout (juce::XmlElement& element) const;
    void LoadPaletteLayout (const juce::XmlElement& element);
    void ClearAccidentalTools();
    // The Mixer palette: shows the cursor's track and voice (while a score is open), repaints,
    // and follows a controller value changed elsewhere (7 volume, 10 pan).
    void UpdateMixerTools();
    void RepaintMixerTools();
    void SetMixerValue (int controller, int value);
    void ToggleStepInput();
    void ToggleArticulationMode();
    // A key the main view passes on; true when the panel used it.
    bool KeyPressed (const juce::KeyPress& key);

    CSymbolPanel& GetSymbolPanel() { return *m_symbolPanel; }
    CTextPanel& GetTextPanel() { return *m_textPanel; }
    CChordPanel& GetChordPanel() { return *m_chordPanel; }
    CLyricPanel& GetLyricPanel() { return *m_lyricPanel; }

private:
    // The Mixer palette follows the cursor; the Notes palette shows no accidental after a note.
    void CursorMoved (CScore&) override { UpdateMixerTools(); }
    void EntryAccidentalCleared() override { ClearAccidentalTools(); }

    std::unique_ptr<CSymbolPanel> m_symbolPanel;
    std::unique_ptr<CTextPanel> m_textPanel;
    std::unique_ptr<CChordPanel> m_chordPanel;
    std::unique_ptr<CLyricPanel> m_lyricPanel;
    int32_t m_activeToolSet = 0;
    CToolBox* m_pActiveBox = nullptr;
};

extern CToolPanel* gToolPanel; // the main view's tool panel, null without a main view

// Activates tool set `set` from anywhere (0-12 palettes, 15 text, 16 chords, 17 lyrics): the
// transport switches to the pencil with that set and the panel shows the set's page.
void SelectTool (int set);
