#pragma once
#include "panels/CChildPanel.h"
#include <vector>
#include "controls/CPane.h"
#include "panels/tools/CDrumTools.h"
#include "panels/tools/CGrafTools.h"
#include "panels/tools/CGroupTools.h"
#include "panels/tools/CGuitarTools.h"
#include "panels/tools/CHeadTools.h"
#include "panels/tools/CJazzTools.h"
#include "panels/tools/CMixerTools.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/CTBContainer.h"
#include "panels/tools/PaletteTable.h"

// The Symbols page of the tool panel: one tool box per palette, each in a titled section that
// opens and closes; the sections are reordered by dragging their titles and scrolled together
// (wheel, trackpad or a drag on the empty page). The order and the open states are the palette
// layout the preferences and the scores keep. Message thread only.
class CSymbolPanel : public CChildPanel
{
public:
    static constexpr int kSectionGap = 6, kLeft = 8, kMinScroll = -500, kWheelStep = 20;

    CSymbolPanel();
    ~CSymbolPanel() override;

    // The box of a palette id (the Mixer's included); null outside 0..12.
    CToolBox* GetToolBox (int id);
    // The box of a palette id the pencil can use; null for the Mixer and unknown ids.
    CToolBox* GetBox (int toolSet);
    CNoteTools* GetNoteTools() { return &m_noteTools; }
    CMixerTools* GetMixerTools() { return &m_mixerTools; }
    CTBContainer& GetSection (int index) { return m_sections[juce::jlimit (0, kNumPalettes - 1, index)]; }
    int FindSection (int id) const;

    void InitPalettes();
    void StackSections();
    // Highlights section `index` alone and publishes its box's tool.
    void HighlightSection (int index);
    // Highlights the section of `id` alone, nothing published.
    void MarkPalette (int id);
    // Highlights and publishes the palette's section; null for the Mixer or a palette not shown.
    CToolBox* SelectPalette (int id);
    // Layout XML: "Version", then a "Palette" child per section, top first, with "type" and "open".
    void WriteLayout (juce::XmlElement& element) const;
    void ReadLayout (const juce::XmlElement& element);
    // Moves a dragged section to the place under its top y.
    void DropSection (CTBContainer& section, int y);
    bool IsOpen (int id) const;
    std::vector<int> GetOrder() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // A trackpad scroll in pixels: a swipe to the left closes the tool panel, else a wheel move.
    void OnWheel (const juce::MouseEvent& e, float dx, float dy);
    void PageActivated (bool shown) override;

protected:
    // The quick-symbols copy: its boxes never take over the program's note palette state.
    explicit CSymbolPanel (bool quick);

    CNoteTools m_noteTools;
    CGroupTools m_groupTools;
    CToolBox m_ornamentTools;
    CToolBox m_articulationTools;
    CHeadTools m_headTools;
    CGuitarTools m_guitarTools;
    CDrumTools m_drumTools;
    CJazzTools m_jazzTools;
    CToolBox m_dynamicTools;
    CGrafTools m_grafTools;
    CToolBox m_clefTools;
    CToolBox m_barlineTools;
    CMixerTools m_mixerTools;
    CTBContainer m_sections[kNumPalettes];
    bool m_bQuick = false;
};

extern CSymbolPanel* gSymbolPanel; // the tool panel's Symbols page, null without one
extern int32_t gSymbolScroll;      // scroll offset of the sections, 0 (top) down to -500
extern int32_t gSymbolScrollStart; // gSymbolScroll at the last press on a Symbols page
