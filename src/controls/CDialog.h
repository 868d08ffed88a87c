#pragma once
#include <vector>
#include <functional>
#include <cstdint>
#include "controls/CButton.h"
#include "controls/CLookAndFeel.h"
#include "controls/CPane.h"

class CLabel;

// Base of every modal dialog: a pane inside its own rounded, shadowed frame window with a
// title bar and, when run pointing at something, a callout arrow. Supplies Done and Cancel,
// the modal runs (all through the modal seam), Escape (ends with 0) and Return (presses
// Done), dragging of the frame and closing on an outside click. A result > 0 means OK.
// Message thread only.
class CDialog : public CPane, public juce::Timer
{
public:
    class CDlgFrame : public CPane
    {
    public:
        explicit CDlgFrame (CDialog* owner) : m_owner (owner) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void resized() override;
        bool canModalEventBeSentToComponent (const juce::Component* target) override;
        void inputAttemptWhenModal() override;

        int32_t m_target[4] = { 0, 0, 0, 0 }; // callout target, screen coordinates; zero: none
        CDialog* m_owner;
        int32_t m_dragOrigin[2] = { 0, 0 };
        float m_arrowTip[2] = { 0.0f, 0.0f };  // screen coordinates
        bool m_bCloseOnOutsideClick = false;
        juce::Font m_dialogFont;
    };

    explicit CDialog (const juce::String& title);
    ~CDialog() override;

    // Frame of width + 20 by height + 50, centred on the main display; the dialog itself is
    // width by height + 6 at (10, 34) inside it.
    void SetDialogSize (int width, int height);

    virtual void CreateControls();
    virtual int RunDialog();
    virtual int RunModal (const juce::String& title);
    virtual int RunAtPoint (const juce::String& title, juce::Point<int> screenPoint);
    virtual int RunPointingAt (const juce::String& title, const juce::Rectangle<int>& screenTarget);
    virtual int RunNextTo (juce::Component* component, const juce::String& title);
    virtual void HideDoneButton();
    virtual void HideCancelButton();
    virtual void PressDone();
    // Buttons take no keyboard focus, so a field still open for typing when Done is clicked
    // has not handed over its text: this closes every open field, keeping what was typed.
    void CommitOpenFields();
    virtual void EndDialog (int result);
    virtual void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) {}
    virtual void PaintTableCell (juce::Graphics&, int row, int column, int width, int height, bool selected) {}
    virtual void PaintTableRow (juce::Graphics&, int row, int width, int height, bool selected) {}
    void timerCallback() override;

    bool keyPressed (const juce::KeyPress& key) override;
    bool canModalEventBeSentToComponent (const juce::Component*) override { return false; }

    // Callout placement: the frame's top-left and the arrow tip for a frame of size (w, h)
    // pointing at target within the usable area of a display.
    static void PlaceCallout (const juce::Rectangle<int>& target, int w, int h, const juce::Rectangle<int>& usable,
                              juce::Point<int>& topLeft, juce::Point<float>& tip);

    // Switches always-on-top of the video and keyboard windows (installed by their owner).
    static std::function<void (bool)> sSetFloatingWindowsOnTop;

    CLabel* m_editOnOpen = nullptr;
    int m_endResult = -1; // the result EndDialog was last given; -1 while not ended
    juce::Component* m_focusOnOpen = nullptr;
    std::vector<int> m_results; // every result the dialog's controls can end it with; empty: not listed
    CDlgFrame m_frame;
    CButton m_doneBtn;
    CButton m_cancelBtn;
    CScroLLBarLF m_scrollLF;

private:
    void PlaceFrameForTarget (const juce::Rectangle<int>& target);
};

extern juce::Array<CDialog*> gOpenDialogs;  // constructed, not yet destroyed, oldest first
extern CDialog::CDlgFrame* gCurDialogFrame; // frame of the dialog run last; null after any dialog is destroyed
