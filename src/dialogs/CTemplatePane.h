#pragma once
#include "controls/CListBox.h"
#include "controls/CLookAndFeel.h"

// A file list of the new-score wizard: the templates of page 0, the score and import files of
// pages 2 and 3, the recent scores of page 1. Row texts are the list box's; names and paths
// run parallel to them.
class CTemplatePane : public CListBox
{
public:
    CTemplatePane();
    ~CTemplatePane() override;

    void Clear();
    void AddRow (const juce::String& text, const juce::String& name, const juce::String& path);
    juce::String GetPath (int row) const { return row >= 0 && row < m_paths.size() ? m_paths[row] : juce::String(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

    juce::StringArray m_names;
    juce::StringArray m_paths;
    bool m_bZebra = false; // odd rows shaded: the recent list
    CScroLLBarLF m_lf;
    // The row last clicked in this list and its path: a click on it again changes nothing.
    int m_lastRow = -1;
    juce::String m_lastPath;
};
