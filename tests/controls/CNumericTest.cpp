/*
 * Checks a numeric field that reads its value from its text and can also be changed by dragging or
 * by the mouse wheel. Typed text is parsed and clamped when the value is read, except in pitch
 * mode. Drag and wheel steps change the value at once but hold back the listener call: a drag
 * reports on mouse up, the wheel when a timer fires. A click without movement opens the text
 * editor instead.
 */
#include <gtest/gtest.h>
#include "controls/CNumeric.h"
#include "controls/ControlTestUtil.h"
#include "items/CPitchUtil.h"

TEST (CNumeric, TypedTextIsClampedToTheRange)
{
    TThemeScope theme;
    CNumeric field;
    struct Case { const char* text; int expected; };
    // No range is set, so the default of 0 to 32767 applies. Leading spaces and trailing letters
    // are ignored, text without a number reads as 0, and a number too large for an int still ends
    // at the maximum.
    const Case cases[] = { { "40000", 32767 }, { "-5", 0 }, { "  12abc", 12 }, { "abc", 0 },
                           { "99999999999999", 32767 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        field.setText (c.text, juce::dontSendNotification);
        EXPECT_EQ (c.expected, field.GetValue());
    }
}

TEST (CNumeric, HundredthsReadAndShow)
{
    TThemeScope theme;
    CNumeric field;
    field.SetHundredths (true);
    field.SetRange (-1000, 100000);
    struct Case { const char* text; int expected; };
    // Values are held as whole hundredths, so 12.5 is 1250. A third decimal is dropped, not
    // rounded up: 1.005 gives 100. The sign must survive a zero whole part, as in -0.5.
    const Case cases[] = { { "1.005", 100 }, { "12.5", 1250 }, { "-0.5", -50 }, { "0", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        field.setText (c.text, juce::dontSendNotification);
        EXPECT_EQ (c.expected, field.GetValue());
    }
    field.SetValue (1250);
    EXPECT_EQ (juce::String ("12.50"), field.getText());
    field.SetValue (-5);
    EXPECT_EQ (juce::String ("-0.05"), field.getText());
}

TEST (CNumeric, BlankAtMinimum)
{
    TThemeScope theme;
    CNumeric field;
    field.m_bBlankAtMin = true;
    // The value comes first here, then the minimum and maximum.
    field.SetRangeAndValue (1, 1, 99);
    EXPECT_EQ (juce::String(), field.getText());
    EXPECT_EQ (1, field.GetValue()); // empty reads 0, clamped to the minimum
    field.SetValue (2);
    EXPECT_EQ (juce::String ("2"), field.getText());
}

TEST (CNumeric, PitchModeIsNotClamped)
{
    TThemeScope theme;
    CNumeric field;
    field.SetPitchMode (true);
    field.SetRange (0, 127);
    field.SetValue (61);
    EXPECT_EQ (juce::String ("C#4"), field.getText());
    // 61 lies outside 40 to 50 and must still come back unchanged; the note name is read in lower
    // case too.
    field.SetRange (40, 50);
    field.setText ("c#4", juce::dontSendNotification);
    EXPECT_EQ (61, field.GetValue());
}

TEST (CNumeric, DragStepsOnlyFromThreePixels)
{
    TThemeScope theme;
    CNumeric field;
    field.setBounds (0, 0, 60, 20);
    field.SetRangeAndValue (10, 0, 20);
    TLabelCounter counter;
    field.addListener (&counter);

    const juce::Point<float> down (40.0f, 10.0f);
    field.mouseDown (MakeMouseEvent (field, down, down));
    // Two pixels up from the press at y = 10 is too little; the third pixel makes the first step.
    field.mouseDrag (MakeMouseEvent (field, { 40.0f, 8.0f }, down, {}, 1, true));
    EXPECT_EQ (10, field.GetValue());
    EXPECT_FALSE (field.m_bChanged);
    field.mouseDrag (MakeMouseEvent (field, { 40.0f, 7.0f }, down, {}, 1, true));
    EXPECT_EQ (11, field.GetValue());
    EXPECT_EQ (0, counter.count); // dragging alone does not notify
    // Seven pixels down from the last step still lower the value by only one, from 11 to 10, so an
    // event gives one step however far it moved.
    field.mouseDrag (MakeMouseEvent (field, { 40.0f, 14.0f }, down, {}, 1, true));
    EXPECT_EQ (10, field.GetValue());
    field.mouseUp (MakeMouseEvent (field, { 40.0f, 14.0f }, down, {}, 1, true));
    // The value is back at 10, where it began, yet the listener is told once, because steps were
    // taken.
    EXPECT_EQ (1, counter.count);
    EXPECT_FALSE (field.isBeingEdited()); // a drag that changed the value does not open the editor
    field.removeListener (&counter);
}

TEST (CNumeric, DragStopsAtTheLimits)
{
    TThemeScope theme;
    CNumeric field;
    field.setBounds (0, 0, 60, 20);
    field.SetRangeAndValue (20, 0, 20);
    const juce::Point<float> down (40.0f, 10.0f);
    field.mouseDown (MakeMouseEvent (field, down, down));
    field.mouseDrag (MakeMouseEvent (field, { 40.0f, 0.0f }, down, {}, 1, true));
    EXPECT_EQ (20, field.GetValue());
    // A step blocked by the maximum does not count as a change.
    EXPECT_FALSE (field.m_bChanged);
}

TEST (CNumeric, HundredthsStepBigInLeftHalf)
{
    TThemeScope theme;
    CNumeric field;
    field.setBounds (0, 0, 60, 20);
    field.SetHundredths (true);
    field.SetRangeAndValue (100, 0, 1000);
    // The field is 60 wide, so x = 10 is in the left half and steps by 10 hundredths, while x = 50
    // steps by 1.
    field.mouseWheelMove (MakeMouseEvent (field, { 10.0f, 10.0f }, { 10.0f, 10.0f }), Wheel (1.0f));
    EXPECT_EQ (110, field.GetValue());
    field.mouseWheelMove (MakeMouseEvent (field, { 50.0f, 10.0f }, { 50.0f, 10.0f }), Wheel (1.0f));
    EXPECT_EQ (111, field.GetValue());
    // The wheel steps started the commit timer; it is stopped so that it cannot fire later.
    field.stopTimer();
}

TEST (CNumeric, ThreeWheelStepsNotifyOnceWhenTheTimerFires)
{
    TThemeScope theme;
    CNumeric field;
    field.setBounds (0, 0, 60, 20);
    field.SetRangeAndValue (5, 0, 100);
    TLabelCounter counter;
    field.addListener (&counter);
    const juce::Point<float> p (40.0f, 10.0f);
    for (int i = 0; i < 3; ++i)
    {
        // Half a unit of wheel movement still counts as a full step, so three of them take 5 down
        // to 2.
        field.mouseWheelMove (MakeMouseEvent (field, p, p), Wheel (-0.5f));
        EXPECT_TRUE (field.isTimerRunning());
        EXPECT_EQ (CNumeric::kWheelCommitMs, field.getTimerInterval());
    }
    // Zero vertical movement must neither step the value nor notify.
    field.mouseWheelMove (MakeMouseEvent (field, p, p), Wheel (0.0f)); // no vertical movement
    EXPECT_EQ (0, counter.count);
    EXPECT_EQ (2, field.GetValue());

    field.timerCallback(); // the 250 ms timer, run by hand
    EXPECT_EQ (1, counter.count);
    EXPECT_EQ (juce::String ("2"), counter.texts[0]);
    EXPECT_FALSE (field.isTimerRunning());
    field.removeListener (&counter);
}

TEST (CNumeric, ClickWithoutMovementOpensTheEditor)
{
    TThemeScope theme;
    juce::Component parent;
    parent.setBounds (0, 0, 100, 40);
    parent.addToDesktop (0); // a click counts only inside a window
    CNumeric field;
    parent.addAndMakeVisible (field);
    field.setBounds (0, 0, 60, 20);
    field.SetValue (7);
    const juce::Point<float> p (30.0f, 10.0f);
    field.mouseDown (MakeMouseEvent (field, p, p));
    field.mouseUp (MakeMouseEvent (field, p, p));
    // The editor was made (it may close at once when another window holds the focus).
    EXPECT_NE (nullptr, field.m_editor);
}
