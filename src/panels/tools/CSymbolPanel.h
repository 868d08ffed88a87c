#pragma once
#include <memory>
#include <vector>
#include "controls/CPane.h"
#include "panels/tools/CNoteTools.h"

class CMixerTools;

// The Symbols page of the tool panel: one tool box per palette, each under a title bar that
// opens and closes it, in a scrolling column. The order and the open states are the palette
// layout the preferences and the scores keep.
class CSymbolPanel : public CPane
{
public:
    static constexpr int kTitleHeight = 18, kMargin = 8;

    CSymbolPanel();
    ~CSymbolPanel() override;

    // The box of a palette id; null for the Mixer and unknown ids.
    CToolBox* GetBox (int toolSet) const;
    CNoteTools* GetNoteTools() const { return m_noteTools; }
    CMixerTools* GetMixerTools() const { return m_mixerTools; }
    // Layout XML: "Version", then a "Palette" child per palette with "type" (id) and "open".
    void WriteLayout (juce::XmlElement& element) const;
    void ReadLayout (const juce::XmlElement& element);
    void LayoutPalettes();
    bool IsOpen (int toolSet) const;
    void SetOpen (int toolSet, bool open);
    std::vector<int> GetOrder() const;

    void resized() override;
    void PageActivated (bool shown) override;

private:
    class CSection;
    struct TPalette
    {
        int id;
        std::unique_ptr<CToolBox> box;
        std::unique_ptr<CSection> title;
        bool open = true;
    };
    juce::Viewport m_viewport;
    juce::Component m_column;
    std::vector<TPalette> m_palettes;
    CNoteTools* m_noteTools = nullptr;
    CMixerTools* m_mixerTools = nullptr;
};
