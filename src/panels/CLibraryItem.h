#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class CLibraryPanel;

// One row of the instrument library tree: a folder, a library instrument (its entry number),
// a default multi-part track (30000 + parts - 1) or a user preset (number -1, with its path).
// Items are owned by their parent item; the panel owns the invisible root.
class CLibraryItem : public juce::TreeViewItem
{
public:
    CLibraryItem (const juce::String& name, int number, int id, const juce::String& path = {})
        : m_name (name), m_path (path), m_number (number), m_id (id)
    {
    }

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 20; }
    bool canBeSelected() const override { return true; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line) override;
    void paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription() override;

    // The click's work, also for callers without a mouse event (right: the button).
    void Click (bool right);
    void DoubleClick();
    CLibraryItem* GetSubItem (int i) const { return static_cast<CLibraryItem*> (getSubItem (i)); }

    juce::String m_name;
    juce::String m_path;
    int32_t m_number = -1;
    int32_t m_id = -1;
};
