// The colour picker popover and the swatch: the codes a run ends with, the cells before and
// after the first paint, and the real call-out box's Escape and outside press.
#include <gtest/gtest.h>
#include "controls/CCallOutBox.h"
#include "dialogs/CColorPicker.h"
#include "dialogs/CPickColor.h"
#include "platform/CModalSeam.h"

namespace
{
// Exercises the colour picker in three ways: scripted runs that press cells and buttons, direct
// presses with no run at all, and a real call-out box ended by input events. RunPicker paints the
// picker, lets the test act on it and returns the code of the run. That code is the colour plus
// one, which leaves 0 for Cancel and -1 for a box that was dismissed. The last test follows the
// code into the swatch, which stores the colour and sends a message to its target.
juce::MouseEvent PressOn (juce::Component& c, juce::Point<int> p, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             p.toFloat(), now, clicks, false);
}
void PaintOnce (juce::Component& c)
{
    // An image needs at least one pixel each way, so a component without a size is drawn on a 1 by
    // 1 image.
    juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}
// Runs a picker whose run the script acts on; the code the run ended with.
int RunPicker (CColorPicker& picker, std::function<void (CColorPicker&)> act)
{
    CScopedModalScript answer ([&picker, act] (const TModalRequest& r) {
        EXPECT_EQ (r.component, &picker);
        EXPECT_EQ (r.title, "Set Color");
        PaintOnce (picker);
        act (picker);
        // The code is read after act has run, so it is the one the presses produced.
        return TModalAnswer { picker.m_endResult, {} };
    });
    return picker.RunAt ("Set Color", { 100, 100 });
}
} // namespace

TEST (ColorPicker, CodesOfDoneDoubleClickAndCancel)
{
    {
        CColorPicker picker (7, false);
        picker.setBounds (0, 20, 350, 220);
        // Colour 0 ends with code 1, which keeps the first colour distinct from a cancelled run.
        EXPECT_EQ (RunPicker (picker,
                              [] (CColorPicker& p) {
                                  p.mouseDown (PressOn (p, p.m_cellRects[0].getCentre(), 1));
                                  EXPECT_EQ (p.m_colour, 0);
                                  p.buttonClicked (&p.m_doneBtn);
                              }),
                   1);
    }
    {
        CColorPicker picker (0, false);
        picker.setBounds (0, 20, 350, 220);
        // A double click accepts without Done: cell 121 gives 121 + 1 = 122.
        EXPECT_EQ (RunPicker (picker, [] (CColorPicker& p) { p.mouseDown (PressOn (p, p.m_cellRects[121].getCentre(), 2)); }),
                   122);
    }
    {
        CColorPicker picker (3, true);
        picker.setBounds (0, 20, 350, 220);
        EXPECT_EQ (RunPicker (picker, [] (CColorPicker& p) { p.buttonClicked (&p.m_cancelBtn); }), 0);
    }
}

TEST (ColorPicker, PressesOutsideTheCellsAndBeforeThePaintChooseNothing)
{
    CColorPicker picker (5, false);
    picker.setBounds (0, 20, 350, 220);
    picker.mouseDown (PressOn (picker, { 20, 80 }, 1)); // over cell 0, not painted yet
    EXPECT_EQ (picker.m_colour, 5);
    PaintOnce (picker);
    const auto last = picker.m_cellRects[121];
    // Cells lie 16 pixels apart, 16 to a row, and are 17 wide so that neighbours share an edge.
    // Cell 121 = 7 * 16 + 9 is in row 7, column 9, at x 154 and y 188.
    EXPECT_EQ (last, juce::Rectangle<int> (10 + 16 * 9, 76 + 16 * 7, 17, 17)); // ten cells in the last row
    // One cell to the right of the last: still within the grid's outline, but with no colour
    // behind it.
    picker.mouseDown (PressOn (picker, last.getCentre() + juce::Point<int> (16, 0), 1));
    EXPECT_EQ (picker.m_colour, 5);
    picker.mouseDown (PressOn (picker, { 5, 5 }, 1));
    EXPECT_EQ (picker.m_colour, 5);
    // A starting colour out of range is brought to the nearest end of 0 to 121.
    EXPECT_EQ (CColorPicker (200, false).m_colour, 121);
    EXPECT_EQ (CColorPicker (-4, false).m_colour, 0);
}

TEST (ColorPicker, EscapeAndAPressOutsideTheRealBoxEndWithMinusOne)
{
    // This test needs the real modal loop, which an active script would answer in its place.
    ASSERT_FALSE (CModalSeam::IsScripted());
    // a window of the program beside the box, pressed through its peer
    juce::Component outside;
    outside.setBounds (700, 700, 100, 100);
    // Only a component on the desktop has a peer to take the raw mouse events below.
    outside.addToDesktop (0);
    outside.setVisible (true);
    ASSERT_NE (outside.getPeer(), nullptr);
    for (bool escape : { true, false })
    {
        CColorPicker picker (2, false);
        picker.setBounds (0, 20, 350, 220);
        // RunAt blocks until the box closes, so the input is queued first and delivered by the
        // box's own message loop.
        juce::MessageManager::callAsync ([escape, &outside] {
            auto* box = dynamic_cast<CCallOutBox*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (box, nullptr);
            // a run that the events did not end fails the test instead of hanging it
            juce::Timer::callAfterDelay (10000, [guard = juce::Component::SafePointer<CCallOutBox> (box)] {
                // The safe pointer turns null once the box is deleted, so a late timer does
                // nothing. The code -2 differs from the expected -1, so a run ended this way fails
                // the check.
                if (guard != nullptr && guard->isCurrentlyModal())
                    guard->exitModalState (-2);
            });
            if (escape)
            {
                box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                return;
            }
            // the next tick ends the run
            const auto time = juce::Time::currentTimeMillis();
            // Two events make up the click: the left button down, then no button held.
            for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
                outside.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f }, mods,
                                                     juce::MouseInputSource::defaultPressure,
                                                     juce::MouseInputSource::defaultOrientation, time);
        });
        EXPECT_EQ (picker.RunAt ("Set Color", { 200, 200 }), -1) << (escape ? "escape" : "outside");
    }
}

TEST (ColorPicker, TheSwatchTakesTheChosenColourAndTellsItsTarget)
{
    struct CTarget : public juce::Component
    {
        void handleCommandMessage (int id) override { messages.push_back (id); }
        std::vector<int> messages;
    } target;
    CPickColor swatch;
    swatch.setSize (40, 20);
    swatch.m_colour = 9;
    swatch.m_pTarget = &target;
    {
        CScopedModalScript answer ([] (const TModalRequest& r) {
            auto* picker = dynamic_cast<CColorPicker*> (r.component);
            EXPECT_NE (picker, nullptr);
            EXPECT_EQ (picker != nullptr ? picker->m_colour : -1, 9);
            // A button without a parent was never added, so the picker opened by the swatch shows
            // no Cancel.
            EXPECT_EQ (picker != nullptr ? picker->m_cancelBtn.getParentComponent() : nullptr, nullptr);
            return TModalAnswer { 43, {} };
        });
        swatch.mouseDown (PressOn (swatch, { 5, 5 }, 1));
    }
    // The swatch takes the one off again: code 43 stores colour 42.
    EXPECT_EQ (swatch.m_colour, 42);
    // The message to the target arrives through the message loop, which has to run for a moment
    // before the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (target.messages, (std::vector<int> { CPickColor::kColorChangedMsg }));
    swatch.setEnabled (false);
    {
        CScopedModalScript answer ([] (const TModalRequest&) {
            ADD_FAILURE() << "a disabled swatch opens nothing";
            // If the swatch did open a picker, this answer would also change its colour from 42 to
            // 0.
            return TModalAnswer { 1, {} };
        });
        swatch.mouseDown (PressOn (swatch, { 5, 5 }, 1));
    }
    EXPECT_EQ (swatch.m_colour, 42);
}
