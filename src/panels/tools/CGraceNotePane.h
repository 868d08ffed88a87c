#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// One item of the drum tool's grace-note menu: 1-8 grace notes drawn in the music font, the
// current count ticked.
class CGraceNotePane : public juce::PopupMenu::CustomComponent
{
public:
    explicit CGraceNotePane (int numNotes) : m_numNotes (numNotes) {}

    void getIdealSize (int& width, int& height) override
    {
        width = 200;
        height = 40;
    }
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    bool m_bHover = false;
    int32_t m_numNotes;
};
