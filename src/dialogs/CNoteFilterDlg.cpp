/*
 * Edits a copy of a note filter in a modal dialog and hands it back when the user accepts.
 * RunNoteFilterDlg must fill m_work before CreateControls, which reads the starting values from
 * it. While it builds the controls, CreateControls records which m_work field belongs to each
 * check box and number field. The click and text handlers pass these maps on to shared filter
 * functions, and paint places the captions from them. The sliders write to m_work directly.
 */
#include "dialogs/CNoteFilterDlg.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "controls/CTheme.h"
#include "dialogs/CFindDataDlg.h"

TNoteFilter gNoteFilter;

// Turns a slider step into clocks, with 480 to the quarter note. Even steps from 2 double each
// time: 2 gives 30, 10 gives 480, 14 gives 1920. An odd step is the dotted form of the one before:
// 3 gives 30 * 3 / 2 = 45. Steps 0 and 1 give 0 and 15, negative ones 0, and the shift stops at 7.
int SliderValueToClocks (int v)
{
    if (v <= 1)
        return 15 * juce::jmax (0, v);
    const int clocks = 15 << juce::jmin (v / 2, 7);
    return (v & 1) != 0 ? clocks * 3 / 2 : clocks;
}

CNoteFilterDlg::CNoteFilterDlg() : CDialog ({}) {}

void CNoteFilterDlg::CreateControls()
{
    using N = TNoteFilter;
    SetDialogSize (520, 380);
    CDialog::CreateControls();
    // Each run of the dialog calls CreateControls again, so without clearing, a reused dialog
    // would gather double entries.
    m_checkMap.clear();
    m_fieldMap.clear();
    // Adds a check box, shows its flag from m_work and ties the two together through a pointer to
    // member.
    auto check = [&] (CCheckBox& b, const juce::String& text, juce::Rectangle<int> r, bool N::*field) {
        AddButton (&b, this, r, false, text);
        b.setToggleState (m_work.*field, juce::dontSendNotification);
        m_checkMap.push_back ({ &b, field });
    };
    // Hands out m_fields in order, two for each minMax call, so the three calls use up all six.
    int nextField = 0;
    auto minMax = [&] (int y, int16_t N::*lo, int16_t N::*hi, int min, int max) {
        for (int i = 0; i < 2; ++i)
        {
            CNumeric& n = m_fields[nextField++];
            AddNumeric (&n, this, { i == 0 ? 130 : 170, y, 30, 19 }, true, false);
            int16_t N::*value = i == 0 ? lo : hi;
            // Limits the value shown, not the one in m_work: a stored duration of 0 appears as 15.
            n.SetRangeAndValue (juce::jlimit (min, max, (int) (m_work.*value)), min, max);
            m_fieldMap.push_back ({ &n, value, i + 1 });
        }
    };
    AddGroupBox (&m_typeGroup, { 10, 10, 420, 236 }, true, TRANS ("Note Type"));
    check (m_pitchBox, TRANS ("Pitch"), { 20, 40, 120, 16 }, &N::m_bPitch);
    minMax (40, &N::m_pitchMin, &N::m_pitchMax, 0, 127);
    check (m_durationBox, TRANS ("Duration"), { 20, 84, 120, 16 }, &N::m_bDuration);
    minMax (84, &N::m_durationMin, &N::m_durationMax, 15, 1920);
    check (m_velocityBox, TRANS ("Velocity"), { 20, 128, 120, 16 }, &N::m_bVelocity);
    minMax (128, &N::m_velocityMin, &N::m_velocityMax, 1, 127);
    check (m_noteHeadBox, TRANS ("Note Head"), { 20, 172, 120, 16 }, &N::m_bNoteHead);
    m_noteValue.m_numCells = 8;
    m_noteValue.m_firstNote = 1;
    m_noteValue.m_bHasDot = true;
    m_noteValue.m_bAllowNone = false;
    // Values 0 to 6 are plain notes and 7 to 13 the same notes dotted: 9 selects cell 9 % 7 = 2
    // with the dot on.
    m_noteValue.m_selection = m_work.m_noteValue % 7;
    m_noteValue.m_bDotted = m_work.m_noteValue > 6;
    AddButton (&m_noteValue, this, { 126, 168, 224, 28 }, false, {});
    check (m_articulationsBox, TRANS ("Articulations"), { 20, 222, 100, 16 }, &N::m_bArticulations);
    // These boxes are not in m_checkMap; the click handler gets them as an array, in which box k
    // stands for m_articulations[k].
    for (int k = 0; k < 8; ++k)
    {
        AddButton (&m_articulationBoxes[k], this, { 130 + 30 * k, 222, 20, 16 }, false, {});
        m_articulationBoxes[k].setToggleState (m_work.m_articulations[k], juce::dontSendNotification);
    }
    AddGroupBox (&m_positionGroup, { 10, 256, 420, 120 }, true, TRANS ("Note Position"));
    const juce::String positionText = TRANS ("Measure Position");
    // The translated caption is measured because the sliders start at w + 50; a longer text moves
    // them to the right instead of running under them.
    const int w = CTheme::UIFont (15.0f).getStringWidth (positionText);
    check (m_positionBox, positionText, { 20, 296, w + 16, 16 }, &N::m_bPosition);
    check (m_multiplesBox, TRANS ("Multiples of"), { 40, 342, 100, 16 }, &N::m_bMultiples);
    CTickSlider* sliders[2] = { &m_positionSlider, &m_multipleSlider };
    const int values[2] = { m_work.m_position, m_work.m_multiple };
    for (int i = 0; i < 2; ++i)
    {
        CTickSlider& s = *sliders[i];
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 100, 12);
        s.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        s.setColour (juce::Slider::trackColourId, juce::Colours::white);
        s.setColour (juce::Slider::thumbColourId, juce::Colours::grey);
        s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xffe0e0e0));
        s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffe0e0e0));
        // The whole steps 0 to 15 are those SliderValueToClocks takes. m_work stores the step, not
        // the clocks.
        s.setRange (0.0, 15.0, 1.0);
        // set quietly: a notification would tick the box at opening
        s.setValue (juce::jlimit (0, 15, values[i]), juce::dontSendNotification);
        AddChildAt (&s, w + 50, i == 0 ? 296 : 336, 240, 30);
        s.addListener (this);
    }
}

void CNoteFilterDlg::paint (juce::Graphics& g)
{
    std::vector<std::pair<juce::Rectangle<int>, int>> captions;
    for (const TField& f : m_fieldMap)
        captions.push_back ({ f.field->getBounds(), f.caption });
    PaintFilterCaptions (g, m_articulationBoxes, true, captions);
    // the note values above the position slider's even values: the 64th (2) to the whole (14)
    TFontInfo info = ShownMusicFont();
    info.size = 14;
    g.setFont (MakeFont (gFontNames, info));
    g.setColour (juce::Colours::white);
    const int noteGlyphs[7] = { 0xE1DD, 0xE1DB, 0xE1D9, 0xE1D7, 0xE1D5, 0xE1D3, 0xE1D2 };
    for (int v = 2, k = 0; v <= 14; v += 2, ++k)
    {
        // The position of a value is relative to the slider, so the slider's own x is added. Step
        // 10 takes glyph 4, the quarter note, matching its 480 clocks.
        const int x = m_positionSlider.getX() + (int) m_positionSlider.getPositionOfValue (v) - 4;
        g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) noteGlyphs[k]), x, m_positionSlider.getY() - 2);
    }
}

void CNoteFilterDlg::buttonClicked (juce::Button* button)
{
    FilterButtonClicked (*this, button, m_checkMap, m_fieldMap, m_noteValue, m_articulationBoxes, m_work);
}

void CNoteFilterDlg::labelTextChanged (juce::Label* label) { FilterFieldChanged (label, m_fieldMap, m_work); }

// Moving a slider also switches its criterion on. The box is set without a notification, so
// buttonClicked does not run and the flag in m_work has to be set here as well.
void CNoteFilterDlg::sliderValueChanged (juce::Slider* slider)
{
    const bool position = slider == &m_positionSlider;
    (position ? m_positionBox : m_multiplesBox).setToggleState (true, juce::dontSendNotification);
    (position ? m_work.m_bPosition : m_work.m_bMultiples) = true;
    (position ? m_work.m_position : m_work.m_multiple) = (int16_t) slider->getValue();
}

bool RunNoteFilterDlg (CNoteFilterDlg& dlg, TNoteFilter& filter)
{
    dlg.m_work = filter;
    dlg.CreateControls();
    // A result below 1 counts as cancelled; the edits then stay in dlg.m_work until the next run
    // overwrites them.
    if (dlg.RunModal (TRANS ("Note Filter")) < 1)
        return false;
    filter = dlg.m_work;
    return true;
}
