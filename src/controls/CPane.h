#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

class CButton;
class CGroupBox;
class CLabel;
class CEditBox;
class CNumeric;
class CComboBox;

// Base of every pane, panel, view part and dialog: a component that listens to the
// buttons, labels and combo boxes it adds, with add operations that attach the program's
// controls at fixed rectangles in the standard look. Controls are owned by the caller.
// Message thread only.
class CPane : public juce::Component,
              public juce::Button::Listener,
              public juce::Label::Listener,
              public juce::ComboBox::Listener,
              public juce::SettableTooltipClient
{
public:
    CPane();
    ~CPane() override = default;

    virtual void Show (bool visible) { setVisible (visible); }
    virtual void PanelActivated (bool) {}
    virtual void PageActivated (bool) {}
    void buttonClicked (juce::Button*) override {}
    void labelTextChanged (juce::Label*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}

    // Drawing offset of panes that scroll their contents (pixels).
    void SetOffset (int x, int y, bool repaint);
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }

    void AddChild (juce::Component* child);
    void AddChildInRect (juce::Component* child, const juce::Rectangle<int>& bounds);
    void AddChildAt (juce::Component* child, int x, int y, int width, int height);

    // wantsFocus: the dialog-style button that takes the keyboard focus; otherwise its text
    // is drawn in theme colour 15. With a font the width becomes the text width + 20.
    void AddButton (CButton* button, juce::Button::Listener* listener, const juce::Rectangle<int>& bounds,
                    bool wantsFocus, const juce::String& text, const juce::Font* measure = nullptr);
    void AddGroupBox (CGroupBox* box, const juce::Rectangle<int>& bounds, bool dialogStyle, const juce::String& title);
    // justification: 1 left, 2 right, else centred. With a font the width is refitted to the text.
    void AddLabel (CLabel* label, const juce::Rectangle<int>& bounds, bool inDialog, const juce::String& text,
                   int justification, const juce::Font* measure = nullptr);
    void AddEditBox (CEditBox* box, juce::Label::Listener* listener, const juce::Rectangle<int>& bounds, bool inDialog);
    void AddNumeric (CNumeric* field, juce::Label::Listener* listener, const juce::Rectangle<int>& bounds,
                     bool inDialog, bool hundredths);
    void AddComboBox (CComboBox* box, juce::ComboBox::Listener* listener, const juce::Rectangle<int>& bounds, bool inDialog);

    // The bounds a label gets when fitted to a text of width textWidth (pixels).
    static juce::Rectangle<int> FitLabelBounds (const juce::Rectangle<int>& bounds, int textWidth, int justification);

private:
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
};
