/*
 * Edits the criteria for finding items or filtering data, working on a copy. RunFindDataDlg fills
 * m_work and CreateControls builds the controls from it, noting in m_checkMap and m_fieldMap which
 * member of TFindCriteria each control stands for. The event handlers pass those maps on with
 * m_work, and a positive result copies m_work back to the caller. PaintFilterCaptions and
 * ApplyFilterButton take their controls as arguments, so they do not depend on this dialog class.
 */
#include "dialogs/CFindDataDlg.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "controls/CTheme.h"

TFindCriteria gFindCriteria;
// Entry k is the sign drawn over articulation box k, whose state is m_articulations[k], so the
// order of all three must stay the same.
const int gFilterArticulations[8] = { 0xE4A2, 0xE4A0, 0xE4A4, 0xE4AC, 0xE612, 0xE610, 0xE582, 0xE4C0 };

CFindDataDlg::CFindDataDlg() : CDialog ({}) {}

void CFindDataDlg::CreateControls()
{
    using F = TFindCriteria;
    // The data filter has no Notes group, which is why its window is 160 lower in height.
    const bool find = ! m_work.m_bDataFilter;
    SetDialogSize (730, find ? 350 : 190);
    CDialog::CreateControls();
    // The maps point into m_checks and m_fields, which are handed out again from index 0, so old
    // entries have to go first.
    m_checkMap.clear();
    m_fieldMap.clear();
    const juce::Font font = CTheme::UIFont (15.0f);
    int nextCheck = 0, nextField = 0;
    // Takes the next free box, shows the current value and records the member it edits. A width of
    // 0 means as wide as the translated caption plus 16 for the box.
    auto check = [&] (const char* caption, int x, int y, int width, bool F::*field) -> CCheckBox& {
        CCheckBox& b = m_checks[nextCheck++];
        const juce::String text = TRANS (caption);
        AddButton (&b, this, { x, y, width > 0 ? width : font.getStringWidth (text) + 16, 16 }, false, text);
        b.setToggleState (m_work.*field, juce::dontSendNotification);
        m_checkMap.push_back ({ &b, field });
        return b;
    };
    // The value is limited to the range for display only; m_work keeps what it had. The caption
    // number is read when painting: 0 none, 1 "Min", 2 "Max".
    auto number = [&] (int x, int y, int16_t F::*value, int min, int max, int caption, bool hundredths = false) -> CNumeric& {
        CNumeric& n = m_fields[nextField++];
        AddNumeric (&n, this, { x, y, 36, 19 }, true, hundredths);
        n.SetRangeAndValue (juce::jlimit (min, max, (int) (m_work.*value)), min, max);
        m_fieldMap.push_back ({ &n, value, min, max, hundredths, caption });
        return n;
    };
    // Returns the right edge of the second field so that the next control can follow it. From x =
    // 230 the fields cover 230 to 266 and 270 to 306.
    auto minMax = [&] (int x, int y, int16_t F::*lo, int16_t F::*hi, int min, int max, int gap = 40, bool hundredths = false) {
        number (x, y, lo, min, max, 1, hundredths);
        return number (x + gap, y, hi, min, max, 2, hundredths).getRight();
    };

    // Shifts the two lower groups: 154 below the Notes group, 0 without it, so "Controller" sits
    // at y = 194 or 40.
    int m = 0;
    if (find)
    {
        AddGroupBox (&m_notesGroup, { 10, 10, 624, 144 }, true, TRANS ("Notes"));
        check ("Note", 20, 40, 80, &F::m_bNote);
        // The row is laid out from right edge to right edge because the caption widths change with
        // the language.
        int right = check ("Pitch", 154, 40, 0, &F::m_bPitch).getRight();
        right = minMax (right + 4, 40, &F::m_pitchMin, &F::m_pitchMax, 0, 127);
        right = check ("Duration", right + 20, 40, 0, &F::m_bDuration).getRight();
        right = minMax (right + 4, 40, &F::m_durationMin, &F::m_durationMax, 1, 1920);
        right = check ("Velocity", right + 20, 40, 0, &F::m_bVelocity).getRight();
        minMax (right + 4, 40, &F::m_velocityMin, &F::m_velocityMax, 1, 127);
        right = check ("Note Head", 154, 80, 0, &F::m_bNoteHead).getRight();
        m_noteValue.m_numCells = 8;
        m_noteValue.m_firstNote = 1;
        m_noteValue.m_bHasDot = true;
        m_noteValue.m_bAllowNone = false;
        // One number holds the note value and its dot: 0 to 6 are plain, 7 and up dotted. A stored
        // 9 selects cell 2 with a dot; ApplyFilterButton packs it again as 2 + 7.
        m_noteValue.m_selection = m_work.m_noteValue % 7;
        m_noteValue.m_bDotted = m_work.m_noteValue > 6;
        AddButton (&m_noteValue, this, { right + 10, 76, 224, 28 }, false, {});
        check ("Articulations", 154, 130, 100, &F::m_bArticulations);
        for (int k = 0; k < 8; ++k)
        {
            AddButton (&m_articulationBoxes[k], this, { 258 + 30 * k, 130, 20, 16 }, false, {});
            m_articulationBoxes[k].setToggleState (m_work.m_articulations[k], juce::dontSendNotification);
        }
        m = 154;
    }
    AddGroupBox (&m_midiGroup, { 10, m + 10, 320, 178 }, true, TRANS ("MIDI Data"));
    AddGroupBox (&m_playGroup, { 340, m + 10, 294, 178 }, true, TRANS ("Playback Control"));
    check ("Controller", 20, m + 40, 135, &F::m_bController);
    check ("Number", 154, m + 40, 0, &F::m_bControllerNumber);
    number (230, m + 40, &F::m_controllerNumber, 0, 127, 0);
    check ("Value", 154, m + 80, 0, &F::m_bControllerValue);
    minMax (230, m + 80, &F::m_controllerValueMin, &F::m_controllerValueMax, 0, 127);
    check ("Pitch Bend", 20, m + 120, 135, &F::m_bPitchBend);
    check ("Value", 154, m + 120, 0, &F::m_bPitchBendValue);
    // a bend is a 14-bit value around its centre
    minMax (230, m + 120, &F::m_pitchBendMin, &F::m_pitchBendMax, -8192, 8191);
    check ("Prg Change", 20, m + 160, 135, &F::m_bProgramChange);
    check ("Value", 154, m + 160, 0, &F::m_bProgramValue);
    number (230, m + 160, &F::m_program, 0, 127, 0);
    check ("Tempo", 350, m + 40, 100, &F::m_bTempo);
    check ("Amount", 464, m + 40, 100, &F::m_bTempoAmount);
    // both tempo fields take the whole range: a minimum capped at 10.00 could not exceed a low maximum
    minMax (544, m + 40, &F::m_tempoMin, &F::m_tempoMax, 0, 30000, 40, true);
    check ("Hair Pin", 350, m + 80, 100, &F::m_bHairpin);
    check ("Amount", 464, m + 80, 100, &F::m_bHairpinAmount);
    minMax (544, m + 80, &F::m_hairpinMin, &F::m_hairpinMax, 0, 127);
    check ("Dynamic", 350, m + 120, 100, &F::m_bDynamic);
    check ("Amount", 464, m + 120, 100, &F::m_bDynamicAmount);
    minMax (544, m + 120, &F::m_dynamicMin, &F::m_dynamicMax, 0, 127);
    check ("Expression", 350, m + 160, 100, &F::m_bExpression);
    check ("Type", 464, m + 160, 100, &F::m_bExpressionType);
    AddComboBox (&m_exprType, this, { 524, m + 160, 100, 20 }, true);
    const char* types[6] = { "Tempo", "Bank Change", "Prg Change", "Controller", "Voice Change", "Key Switch" };
    // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
    for (int i = 0; i < 6; ++i)
        m_exprType.addItem (TRANS (types[i]), i + 1);
    m_exprType.setSelectedId (m_work.m_expressionType, juce::dontSendNotification);
}

void PaintFilterCaptions (juce::Graphics& g, const CCheckBox* boxes, bool glyphs,
                          const std::vector<std::pair<juce::Rectangle<int>, int>>& captions)
{
    g.setColour (juce::Colours::white);
    const juce::Font font = CTheme::UIFont (13.0f);
    g.setFont (font);
    for (const auto& [r, kind] : captions)
        if (kind != 0)
            g.drawSingleLineText (kind == 1 ? TRANS ("Min") : TRANS ("Max"), r.getCentreX(), r.getY() - 2,
                                  juce::Justification::horizontallyCentred);
    // Without glyphs, or with no boxes given, only the captions are drawn.
    if (! glyphs || boxes == nullptr)
        return;
    TFontInfo info = ShownMusicFont();
    info.size = 24;
    const juce::Font music = MakeFont (gFontNames, info);
    g.setFont (music);
    for (int k = 0; k < 8; ++k)
    {
        const juce::String glyph = juce::String::charToString ((juce::juce_wchar) gFilterArticulations[k]);
        // Centres the sign on a point 6 pixels into the box: one 10 wide starts 1 pixel right of
        // the box's left edge.
        const int x = boxes[k].getX() + 6 - music.getStringWidth (glyph) / 2;
        // The lift is chosen by index, so it has to follow any change in the order of
        // gFilterArticulations.
        const int above = k == 0 || k == 2 || k == 6 ? 8 : 6;
        g.drawSingleLineText (glyph, x, boxes[k].getY() - above);
    }
}

void CFindDataDlg::paint (juce::Graphics& g)
{
    std::vector<std::pair<juce::Rectangle<int>, int>> captions;
    // The positions are read from the fields at every paint, so the captions follow the layout.
    for (const TField& f : m_fieldMap)
        captions.push_back ({ f.field->getBounds(), f.caption });
    PaintFilterCaptions (g, m_articulationBoxes, ! m_work.m_bDataFilter, captions);
}

// Returns true when the button was dealt with here; false leaves it to the caller.
bool ApplyFilterButton (CDialog& dlg, juce::Button* button, const std::vector<CNumeric*>& fields, CTempoBtns& values,
                        CCheckBox* boxes, int16_t& noteValue, bool* articulations)
{
    if (button == &dlg.m_doneBtn || button == &dlg.m_cancelBtn)
    {
        // Closing the editors commits a number still being typed before the dialog ends. This
        // happens on Cancel too, where RunFindDataDlg then drops the copy.
        for (CNumeric* f : fields)
            f->hideEditor (false);
        dlg.EndDialog (button == &dlg.m_doneBtn ? 1 : 0);
        return true;
    }
    for (int k = 0; k < 8; ++k)
        if (button == &boxes[k])
        {
            // A click on one box copies all eight states, so the array matches the whole row.
            for (int i = 0; i < 8; ++i)
                articulations[i] = boxes[i].getToggleState();
            return true;
        }
    if (button != &values)
        return false;
    // ApplyClick has to come first, since the selection and dot are read right after it. A
    // negative selection counts as 0.
    values.ApplyClick();
    noteValue = (int16_t) (juce::jmax (0, (int) values.m_selection) + (values.m_bDotted ? 7 : 0));
    return true;
}

void CFindDataDlg::buttonClicked (juce::Button* button)
{
    FilterButtonClicked (*this, button, m_checkMap, m_fieldMap, m_noteValue, m_articulationBoxes, m_work);
}

void CFindDataDlg::labelTextChanged (juce::Label* label) { FilterFieldChanged (label, m_fieldMap, m_work); }

void CFindDataDlg::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &m_exprType)
        m_work.m_expressionType = (int16_t) m_exprType.getSelectedId();
}

bool RunFindDataDlg (CFindDataDlg& dlg, TFindCriteria& criteria, bool dataFilter)
{
    // The copy and its mode must be set before CreateControls, which reads both to choose the
    // layout and the starting values.
    dlg.m_work = criteria;
    dlg.m_work.m_bDataFilter = dataFilter;
    dlg.CreateControls();
    // On a result of 0 or less the caller's criteria stay untouched.
    if (dlg.RunModal (dataFilter ? TRANS ("Data Filter") : TRANS ("Find Item")) <= 0)
        return false;
    criteria = dlg.m_work;
    return true;
}
