#pragma once
#include "controls/CButton.h"
#include "controls/CLabel.h"
#include "controls/CLookAndFeel.h"
#include "controls/CSectionPane.h"
#include "libraries/TFontMap.h"

class CFontMapView;

// The preview of the selected code: its standard symbol in silver and, when mapped, the
// replacement in black, which a drag moves (one offset unit a pixel, two pixels a unit shown).
class CFontCharPane : public CPane
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int32_t m_selected = 33;
    TFontMapEntry* m_pEntry = nullptr;
    int32_t m_lastMouse[2] = { 0, 0 };
    CFontMapView* m_pView = nullptr;
};

// The strip of the codes 32..255, 50 pixels a cell: the standard symbol below, the
// replacement above. A click selects, a double click picks the replacement, Delete clears it.
class CFontMapPane : public CPane
{
public:
    static constexpr int kCell = 50, kFirst = 32, kLast = 255;
    CFontMapPane() { setWantsKeyboardFocus (true); }
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    int32_t m_selected = 33;
    TFontMapEntry* m_pEntries = nullptr; // the view's 256 working entries
    CFontCharPane* m_pPreview = nullptr;
    CFontMapView* m_pView = nullptr;
};

class CFontViewPort : public juce::Viewport
{
public:
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
};

// The Font Map page of the Score tab: the main score's font map, edited in a working copy of
// 256 entries indexed by character code and stored whole after each change.
class CFontMapView : public CSectionPane
{
public:
    CFontMapView();
    ~CFontMapView() override;
    void buttonClicked (juce::Button* button) override;

    void LoadFromScore();
    void StoreToScore();
    void SetOffsetLabels (int x, int y);
    void SelectCode (int code);
    // Clears one working entry.
    void ClearEntry (int code);
    TFontMapEntry& Entry (int code) { return m_entries[code & 255]; }

    CButton m_clearBtn, m_loadBtn, m_saveBtn, m_resetBtn;
    CLabel m_xLabel, m_yLabel, m_xValue, m_yValue;
    TFontMapEntry m_entries[256] {};
    CFontViewPort m_viewport;
    CFontMapPane m_strip;
    CFontCharPane m_preview;
    CScroLLBarLF m_scrollLookAndFeel;
};

extern int32_t gLastMapFont; // the font last chosen for a replacement, 0 = none yet
