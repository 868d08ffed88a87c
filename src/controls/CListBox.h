#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

// A list of text rows with an int id each, drawn in the theme's selection colours; an
// optional edit label above it selects the row whose text is typed. The parent hears of a
// click through a command message carrying the row number.
class CListBox : public juce::ListBox, public juce::ListBoxModel, public juce::Label::Listener
{
public:
    CListBox();
    ~CListBox() override;

    void AddItem (const juce::String& text, int id);
    // Shows the edit label above the list in the list box's parent.
    void AttachLabel();

    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;

    int32_t m_textIndent = 4;
    juce::Label m_editLabel;
    juce::StringArray m_texts;
    juce::Array<int32_t> m_ids;
};
