/*
 * Edits a time signature in the static s_meter and hands the measure range to the task on Done.
 * Presets, flag boxes and the main numerator, denominator and pulses reach s_meter as the user
 * changes them; the composite, beaming and secondary fields are read on Done. ChoosePreset goes
 * the other way, reinitialising the meter and refilling the controls through ShowMeter and
 * ShowFlags. Done first checks the range and the fields, and the dialog stays open while a check
 * fails. The pickup flag and the font are changed in the task directly, without waiting for Done.
 */
#include "dialogs/CMeterDlg.h"
#include "dialogs/CColorPicker.h"
#include "dialogs/CFontDlg.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "controls/CTheme.h"
#include "tasks/CMeterTask.h"

// Being static, it outlives the dialog, and clicks change it at once: Cancel does not put the
// earlier contents back.
TMeter CMeterDlg::s_meter {};

namespace
{
// v & (v - 1) clears the lowest set bit, so it is 0 just for powers of two: 8 & 7 is 0, but 12 &
// 11 is 8. The lower limit shuts out 0, which would pass the bit test.
bool IsPowerOfTwoUpTo64 (int v, int lowest) { return v >= lowest && v <= 64 && (v & (v - 1)) == 0; }

// Sets the tick without notifying listeners, so showing the state cannot come back as a click.
void SetToggle (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); }

// Ties a check box to its bit in TMeter::flags through a member pointer. ShowFlags and
// buttonClicked both walk the table, so a new flag box needs an entry here besides its creation in
// CreateControls.
struct TMeterFlagBox
{
    CCheckBox CMeterDlg::*box;
    uint16_t bit;
};
const TMeterFlagBox kMeterFlagBoxes[] = {
    { &CMeterDlg::m_showMain, TMeter::kShowMain },         { &CMeterDlg::m_mainParen, TMeter::kMainParen },
    { &CMeterDlg::m_showComp, TMeter::kShowComp },         { &CMeterDlg::m_compParen, TMeter::kCompParen },
    { &CMeterDlg::m_breakSecondary, TMeter::kBreakSecondary }, { &CMeterDlg::m_break32, TMeter::kBreakSecondary32 },
    { &CMeterDlg::m_opaque, TMeter::kInitKeep3 },          { &CMeterDlg::m_atBreaks, TMeter::kShowAtBreaks },
    { &CMeterDlg::m_altFont, TMeter::kAlternateFont },     { &CMeterDlg::m_hollywood, TMeter::kHollywood },
};
} // namespace

// The task is kept as a plain pointer and not owned. CreateControls reads it without a null test,
// so it has to exist and outlive the dialog.
CMeterDlg::CMeterDlg (CMeterTask* task, const TMeter& previous, int numBars)
    : CDialog ({}), m_pTask (task), m_previous (previous), m_numBars (numBars)
{
}

int CMeterDlg::PresetOf (const TMeter& m)
{
    // The flags are tested before the numbers, so a 4/4 meter with kCommonTime is preset 0, while
    // a plain 4/4 is preset 4.
    if ((m.flags & TMeter::kCommonTime) != 0)
        return 0;
    if ((m.flags & TMeter::kCutTime) != 0)
        return 1;
    if (m.botNum == 8)
    {
        // Over 8, cells 7 to 10 take their numerators from CMeterBtns::kTops, so this match
        // follows the table the buttons use.
        for (int p = 7; p <= 10; ++p)
            if (m.topNum == CMeterBtns::kTops[p])
                return p;
        return -1;
    }
    // For quarter meters the preset number is the numerator itself: 3/4 gives 3. 7/4 or 3/2
    // matches no cell and gives -1.
    if (m.botNum == 4 && m.topNum >= 2 && m.topNum <= 6)
        return m.topNum;
    return -1;
}

void CMeterDlg::CreateControls()
{
    const bool wide = gPrefs.m_language == 1 || gPrefs.m_language == 8;
    SetDialogSize (wide ? 440 : 400, 480);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    // Creates a number field and loads it. blankAtZero is passed as true for fields whose lowest
    // value is 0, where 0 means an unused part.
    const auto numeric = [this] (CNumeric& f, juce::Rectangle<int> r, int value, int lo, int hi, bool blankAtZero) {
        AddNumeric (&f, this, r, true, false);
        f.m_bBlankAtMin = blankAtZero;
        f.SetRangeAndValue (value, lo, hi);
    };
    const auto check = [this] (CCheckBox& b, juce::Rectangle<int> r, const char* text) {
        AddButton (&b, this, r, false, TRANS (text));
    };
    TMeter& m = s_meter;

    AddGroupBox (&m_regionBox, { 10, 10, 280, 84 }, true, TRANS ("Region"));
    m_region.Create (this, 20, 34, m_pTask->m_first, m_pTask->m_last, m_numBars, m_pTask->GetScore());
    check (m_pickup, { 20, 64, 250, 18 }, "This is a pickup measure");
    SetToggle (m_pickup, m_pTask->m_bPickup);

    AddGroupBox (&m_meterBox, { 10, 100, 380, 170 }, true, TRANS ("Set Meter"));
    m_presets.setBounds (20, 118, 276, CMeterBtns::kRowHeight);
    addAndMakeVisible (m_presets);
    // The preset row is a button too: its clicks arrive in buttonClicked, which tells it apart by
    // address.
    m_presets.addListener (this);
    m_presets.setWantsKeyboardFocus (true);
    AddGroupBox (&m_mainBox, { 20, 156, 170, 106 }, true, TRANS ("Main"));
    check (m_showMain, { 30, 176, 70, 18 }, "Show");
    check (m_mainParen, { 100, 176, 88, 18 }, "Parentheses");
    numeric (m_top, { 30, 200, 34, 20 }, m.topNum, 1, 99, false);
    AddLabel (&m_slash, { 66, 200, 12, 20 }, true, "/", 3);
    numeric (m_bottom, { 80, 200, 34, 20 }, m.botNum, 1, 64, false);
    // The pulse count may not exceed the numerator; jmax keeps the range from turning upside down
    // if the numerator is 0.
    numeric (m_pulses, { 30, 230, 34, 20 }, m.numPulses, 1, juce::jmax (1, (int) m.topNum), false);
    AddLabel (&m_pulsesLabel, { 68, 230, 80, 20 }, true, TRANS ("Pulses"), 1, &font);
    AddGroupBox (&m_compBox, { 200, 156, 180, 106 }, true, TRANS ("Composite"));
    check (m_showComp, { 210, 176, 70, 18 }, "Show");
    check (m_compParen, { 280, 176, 96, 18 }, "Parentheses");
    for (int i = 0; i < 3; ++i)
    {
        numeric (m_compTop[i], { 210 + 56 * i, 200, 34, 20 }, m.compTop[i], 0, 99, true);
        numeric (m_compBot[i], { 210 + 56 * i, 230, 34, 20 }, m.compBot[i], 0, 64, true);
    }
    // Even entries of m_plus stand between the numerators and odd ones between the denominators,
    // in the gaps of the 56-pixel columns.
    for (int i = 0; i < 2; ++i)
    {
        AddLabel (&m_plus[2 * i], { 246 + 56 * i, 200, 18, 20 }, true, "+", 3);
        AddLabel (&m_plus[2 * i + 1], { 246 + 56 * i, 230, 18, 20 }, true, "+", 3);
    }

    AddGroupBox (&m_beamBox, { 10, 276, 380, 80 }, true, TRANS ("Beaming"));
    AddLabel (&m_primaryLabel, { 20, 298, 60, 20 }, true, TRANS ("Primary"), 1, &font);
    for (int i = 0; i < 4; ++i)
    {
        // The first beam group needs at least 1; the other three may be 0 and then stay blank.
        numeric (m_beams[i], { 86 + 50 * i, 298, 34, 20 }, m.beamPat[i], i == 0 ? 1 : 0, 32, i > 0);
        if (i > 0)
            AddLabel (&m_beamPlus[i - 1], { 70 + 50 * i, 298, 16, 20 }, true, "+", 3);
    }
    check (m_breakSecondary, { 20, 326, 110, 18 }, "Secondaries");
    // A stored 0 is shown as 1, because the field's range begins there.
    numeric (m_secondary, { 130, 326, 34, 20 }, juce::jmax (1, (int) m.secondaryPat), 1, 64, false);
    check (m_break32, { 190, 326, 80, 18 }, "32nds");
    numeric (m_secondary32, { 270, 326, 34, 20 }, juce::jmax (1, (int) m.secondaryPat32), 1, 64, false);

    AddGroupBox (&m_displayBox, { 10, 362, 380, 110 }, true, TRANS ("Display"));
    AddLabel (&m_colourLabel, { 20, 386, 50, 18 }, true, TRANS ("Color"), 1, &font);
    m_colourSwatch.m_colour = ClampColourIndex (m.GetColor());
    m_colourSwatch.m_pTarget = this;
    AddChildAt (&m_colourSwatch, 74, 380, 30, 30);
    check (m_opaque, { 120, 386, 100, 18 }, "Opaque");
    check (m_atBreaks, { 20, 414, 240, 18 }, "Show before system breaks");
    check (m_altFont, { 20, 440, 130, 18 }, "Alternate font");
    AddButton (&m_fontBtn, this, { 150, 438, 80, 22 }, true, TRANS ("Font") + "...");
    check (m_hollywood, { 240, 414, 140, 18 }, "Hollywood lines");
    AddButton (&m_settingsBtn, this, { 260, 438, 100, 22 }, true, TRANS ("Settings") + "...");

    m_preset = PresetOf (m);
    m_presets.m_selection = m_preset;
    ShowFlags();
    m_focusOnOpen = &m_presets;
    startTimer (100);
}

// Derives the boxes from the flags, so it can be called after any change to them without knowing
// which bit changed.
void CMeterDlg::ShowFlags()
{
    for (const auto& f : kMeterFlagBoxes)
        SetToggle (this->*(f.box), (s_meter.flags & f.bit) != 0);
}

void CMeterDlg::ShowMeter()
{
    // the setters do not notify: the meter is not written back
    const TMeter& m = s_meter;
    m_top.SetValue (m.topNum);
    m_bottom.SetValue (m.botNum);
    // The upper limit follows the new numerator before the count is set; going from 3/4 to 12/8
    // raises it from 3 to 12.
    m_pulses.SetRange (1, juce::jmax (1, (int) m.topNum));
    m_pulses.SetValue (m.numPulses);
    for (int i = 0; i < 3; ++i)
    {
        m_compTop[i].SetValue (m.compTop[i]);
        m_compBot[i].SetValue (m.compBot[i]);
    }
    for (int i = 0; i < 4; ++i)
        m_beams[i].SetValue (m.beamPat[i]);
    m_secondary.SetValue (juce::jmax (1, (int) m.secondaryPat));
    m_secondary32.SetValue (juce::jmax (1, (int) m.secondaryPat32));
    m_presets.m_selection = m_preset;
    m_presets.repaint();
    ShowFlags();
}

void CMeterDlg::ChoosePreset (int preset)
{
    m_preset = preset;
    // Init replaces the meter, so the Hollywood flag is read beforehand and passed in to survive
    // the change of preset.
    s_meter.Init (preset, (s_meter.flags & TMeter::kHollywood) != 0);
    // A meter equal to the preceding one is set not to show. The user can still tick Show again
    // afterwards.
    if (s_meter.Equals (m_previous))
        s_meter.flags &= (uint16_t) ~TMeter::kShowMain;
    ShowMeter();
}

bool CMeterDlg::keyPressed (const juce::KeyPress& key)
{
    const int k = key.getKeyCode();
    if (k == juce::KeyPress::rightKey || k == juce::KeyPress::leftKey)
    {
        // With no preset chosen, right starts from -1 and lands on cell 0, while left starts from
        // 0 and wraps to the last cell. Adding kNumCells - 1 steps back without a negative
        // remainder.
        const int from = m_preset < 0 ? (k == juce::KeyPress::rightKey ? -1 : 0) : m_preset;
        ChoosePreset (k == juce::KeyPress::rightKey ? (from + 1) % CMeterBtns::kNumCells
                                                    : (from + CMeterBtns::kNumCells - 1) % CMeterBtns::kNumCells);
        return true;
    }
    return CDialog::keyPressed (key);
}

CNumeric* CMeterDlg::FindBadField()
{
    if (! IsPowerOfTwoUpTo64 (m_bottom.GetValue(), 1))
        return &m_bottom;
    // A composite denominator of 0 means unused and passes; 1 is refused here, although the main
    // denominator may be 1.
    for (auto& f : m_compBot)
        if (f.GetValue() != 0 && ! IsPowerOfTwoUpTo64 (f.GetValue(), 2))
            return &f;
    const int top = m_top.GetValue(), pulses = m_pulses.GetValue();
    // Pulses must divide the numerator evenly: 6 with 2 passes, 6 with 4 leaves 2 and fails. The
    // test for <= 0 comes before the division, so it never divides by zero.
    if (pulses > top || pulses <= 0 || top % pulses != 0)
        return &m_pulses;
    return nullptr;
}

void CMeterDlg::buttonClicked (juce::Button* button)
{
    TMeter& m = s_meter;
    if (button == &m_doneBtn)
    {
        // An invalid range ends the click here, before anything is written to the meter or the
        // task.
        if (! m_region.CheckOrder())
            return;
        if (CNumeric* bad = FindBadField())
        {
            Beep();
            bad->showEditor();
            return;
        }
        m.topNum = (uint8_t) m_top.GetValue();
        m.botNum = (uint8_t) m_bottom.GetValue();
        // Composite, beam and secondary values have lived in their fields alone until now;
        // labelTextChanged does not store them, and choosing a preset overwrites them. The field
        // ranges end at 99 or below, so they fit in a byte.
        for (int i = 0; i < 3; ++i)
        {
            m.compTop[i] = (uint8_t) m_compTop[i].GetValue();
            m.compBot[i] = (uint8_t) m_compBot[i].GetValue();
        }
        m.numPulses = (uint8_t) m_pulses.GetValue();
        for (int i = 0; i < 4; ++i)
            m.beamPat[i] = (uint8_t) m_beams[i].GetValue();
        m.secondaryPat = (uint8_t) m_secondary.GetValue();
        m.secondaryPat32 = (uint8_t) m_secondary32.GetValue();
        // a meter without a colour keeps none unless another one was picked
        if (ClampColourIndex (m_colourSwatch.m_colour) != m.GetColor())
            m.SetColor (ClampColourIndex (m_colourSwatch.m_colour));
        m_pTask->m_first = m_region.First();
        m_pTask->m_last = m_region.Last();
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (m_region.HandleClick (button))
        return;
    if (button == &m_fontBtn)
    {
        // Picking a font also switches the alternate font on, so the choice takes effect; leaving
        // the font dialog without one keeps the flag as it was.
        if (ChooseFont (m_pTask->m_altFont))
            m.flags |= TMeter::kAlternateFont;
        ShowFlags();
        return;
    }
    if (button == &m_settingsBtn)
    {
        m_pTask->EditTrackBlock();
        return;
    }
    if (button == &m_pickup)
    {
        // The task's flag is flipped and the box is then set from it, so the two agree whatever
        // the button did to its own state.
        m_pTask->m_bPickup = ! m_pTask->m_bPickup;
        SetToggle (m_pickup, m_pTask->m_bPickup);
        return;
    }
    if (button == &m_presets)
    {
        // ApplyClick has to run first, as the new cell is read from m_selection. Clicking the
        // current cell loads its preset again and so discards edits made since.
        m_presets.ApplyClick();
        if (m_presets.m_selection >= 0 && m_presets.m_selection != m_preset)
            ChoosePreset (m_presets.m_selection);
        else if (m_presets.m_selection >= 0)
            ChoosePreset (m_preset);
        return;
    }
    // The meter's bit is the truth: it is flipped here and ShowFlags then redraws the boxes from
    // it.
    for (const auto& f : kMeterFlagBoxes)
        if (button == &(this->*(f.box)))
            m.flags ^= f.bit;
    ShowFlags();
}

void CMeterDlg::labelTextChanged (juce::Label* label)
{
    TMeter& m = s_meter;
    if (label == &m_top || label == &m_bottom)
    {
        m.topNum = (uint8_t) m_top.GetValue();
        m.botNum = (uint8_t) m_bottom.GetValue();
        // a typed meter is neither common nor cut time
        m.flags &= (uint16_t) ~(TMeter::kCommonTime | TMeter::kCutTime);
        // The pulse limit follows the typed numerator. The preset cell is matched anew as well, so
        // typing 3 over the top of 4/4 selects cell 3 and typing 7 leaves none selected.
        m_pulses.SetRange (1, juce::jmax (1, (int) m.topNum));
        m_preset = PresetOf (m);
        m_presets.m_selection = m_preset;
        m_presets.repaint();
    }
    else if (label == &m_pulses)
        m.numPulses = (uint8_t) m_pulses.GetValue();
}
