/*
 * Edits a tempo mark in a working record supplied by the caller. The handlers of the mark's
 * controls change that record and then call Preview, which reloads the buttons through ShowMark
 * and, given a preview target, copies the record over it and updates the task. The record, not the
 * controls, is thus the state that counts. The bar range is the exception: it stays in m_region
 * and reaches the task only when Done finds it in order.
 */
#include "dialogs/CTempoDlg.h"
#include "dialogs/CFontDlg.h"
#include "app/Helpers.h"
#include "items/CTempo.h"
#include "tasks/CTempoTask.h"

namespace
{
// Radio buttons stand in screen order, the record holds type numbers: the third button, index 2,
// stores type 1.
constexpr int kTypeOfRadio[4] = { 0, 3, 1, 2 };
constexpr int kTempoTextLimit = 31;

void InitNoteChooser (CTempoBtns& b)
{
    b.m_numCells = 7;
    b.m_firstNote = 0;
    b.m_bHasDot = true;
    b.m_bAllowNone = false;
}
} // namespace

CTempoDlg::CTempoDlg (CTempoTask* task, CTempo* work, int numBars, CTempo* preview)
    : CDialog ({}), m_pTask (task), m_pWork (work), m_numBars (numBars), m_pPreview (preview)
{
}

juce::String CTempoDlg::TempoText (int hundredths, bool whole)
{
    juce::String s = "= " + juce::String (hundredths / 100);
    if (whole)
        return s;
    // The cents are padded to two digits, so 12005 gives "= 120.05" and not "= 120.5".
    const int cents = hundredths % 100;
    return cents == 0 ? s + "(.00)" : s + "." + juce::String (cents).paddedLeft ('0', 2);
}

void CTempoDlg::CreateControls()
{
    SetDialogSize (390, 370);
    CDialog::CreateControls();
    AddGroupBox (&m_regionBox, { 10, 10, 280, 60 }, true, TRANS ("Region"));
    m_region.Create (this, 20, 34, m_pTask->m_first, m_pTask->m_last, m_numBars, m_pTask->GetScore());

    AddGroupBox (&m_playBox, { 10, 78, 370, 56 }, true, TRANS ("Playback"));
    InitNoteChooser (m_beat);
    m_beat.setBounds (20, 100, 182, 26);
    addAndMakeVisible (m_beat);
    m_beat.addListener (this);
    AddLabel (&m_equals, { 206, 102, 16, 20 }, true, "=", 3);
    AddNumeric (&m_tempo, this, { 226, 102, 70, 20 }, true, true);
    // The tempo is in hundredths, so the limits are 10.00 and 300.00.
    m_tempo.SetRangeAndValue (m_pWork->m_displayedValue, 1000, 30000);
    m_editOnOpen = &m_tempo;

    AddGroupBox (&m_showBox, { 10, 142, 370, 170 }, true, TRANS ("Show"));
    AddButton (&m_showText, this, { 20, 164, 80, 18 }, false, TRANS ("Text"));
    AddEditBox (&m_text, this, { 104, 162, 200, 20 }, true);
    m_text.setText (m_pWork->GetText(), juce::dontSendNotification);
    AddButton (&m_showMetro, this, { 20, 188, 110, 18 }, false, TRANS ("Metronome"));
    AddButton (&m_paren, this, { 140, 188, 160, 18 }, false, TRANS ("in parentheses"));
    // The first two radios get their texts from ShowMark, as these follow the tempo; the last two
    // are an "=" in front of m_endNote and m_valueText.
    for (int i = 0; i < 4; ++i)
        AddButton (&m_type[i], this, { 40, 212 + 24 * i, i < 2 ? 200 : 30, 18 }, false, i < 2 ? juce::String() : "=");
    InitNoteChooser (m_endNote);
    m_endNote.setBounds (74, 258, 182, 26);
    addAndMakeVisible (m_endNote);
    m_endNote.addListener (this);
    AddEditBox (&m_valueText, this, { 74, 284, 180, 20 }, true);
    m_valueText.setText (m_pWork->GetValueText(), juce::dontSendNotification);
    AddButton (&m_swing, this, { 260, 212, 110, 18 }, false, TRANS ("Swing Eighths"));

    AddGroupBox (&m_fontBox, { 10, 318, 370, 46 }, true, TRANS ("Fonts"));
    AddButton (&m_textFont, this, { 20, 336, 150, 22 }, true, TRANS ("Text Font") + "...");
    AddButton (&m_metroFont, this, { 180, 336, 170, 22 }, true, TRANS ("Metronome Font") + "...");
    ShowMark();
    startTimer (100);
}

// Loads buttons and note choosers from the record with notifications off, so that a reload does
// not run buttonClicked again.
void CTempoDlg::ShowMark()
{
    const CTempo& w = *m_pWork;
    const auto set = [] (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); };
    set (m_showText, w.Has (CTempo::kShowText));
    set (m_showMetro, w.Has (CTempo::kShowMetro));
    set (m_paren, w.Has (CTempo::kHasParen));
    set (m_swing, w.Has2 (CTempo::kShowSwing));
    for (int i = 0; i < 4; ++i)
        set (m_type[i], w.m_showMetroType == kTypeOfRadio[i]);
    m_type[0].setButtonText (TempoText (w.m_displayedValue, false));
    m_type[1].setButtonText (TempoText (w.m_displayedValue, true));
    m_beat.m_selection = w.GetNoteHead();
    m_beat.m_bDotted = w.HasDot();
    m_endNote.m_selection = w.GetEndNoteHead();
    m_endNote.m_bDotted = w.Has2 (CTempo::kEndHasDot);
    m_beat.repaint();
    m_endNote.repaint();
}

void CTempoDlg::Preview()
{
    ShowMark();
    if (m_pPreview == nullptr)
        return;
    // The whole record is overwritten in place, so whatever points at the previewed mark stays
    // valid.
    std::memcpy ((void*) m_pPreview, (const void*) m_pWork, CTempo::kLength);
    m_pTask->Update();
}

void CTempoDlg::buttonClicked (juce::Button* button)
{
    CTempo& w = *m_pWork;
    if (button == &m_doneBtn)
    {
        CommitOpenFields();
        // With a range out of order the dialog stays open and the task keeps its old range.
        if (! m_region.CheckOrder())
            return;
        m_pTask->m_first = m_region.First();
        m_pTask->m_last = m_region.Last();
        // The music font follows the metronome font at 1.4 times its size, cut to a whole number
        // and held within a byte: 12 gives 16, 200 gives 255.
        w.m_musicFontSize = (uint8_t) juce::jlimit (0, 255, (int) (w.m_metroFont.size * 1.4));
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
    if (button == &m_beat)
    {
        m_beat.ApplyClick();
        // A negative selection leaves the note value as it is; the dot is taken over either way.
        if (m_beat.m_selection >= 0)
            w.SetNoteHead (m_beat.m_selection);
        w.Set (CTempo::kHasDot, m_beat.m_bDotted);
    }
    else if (button == &m_endNote)
    {
        m_endNote.ApplyClick();
        if (m_endNote.m_selection >= 0)
            w.SetEndNoteHead (m_endNote.m_selection);
        w.Set2 (CTempo::kEndHasDot, m_endNote.m_bDotted);
    }
    else if (button == &m_showText)
        w.Set (CTempo::kShowText, ! w.Has (CTempo::kShowText));
    else if (button == &m_showMetro)
        w.Set (CTempo::kShowMetro, ! w.Has (CTempo::kShowMetro));
    else if (button == &m_paren)
        w.Set (CTempo::kHasParen, ! w.Has (CTempo::kHasParen));
    else if (button == &m_swing)
        w.Set2 (CTempo::kShowSwing, ! w.Has2 (CTempo::kShowSwing));
    else if (button == &m_textFont || button == &m_metroFont)
    {
        // the record is packed: the chooser works on a copy
        TFontInfo f = button == &m_textFont ? w.m_font : w.m_metroFont;
        if (ChooseFont (f))
        {
            if (button == &m_textFont)
                w.m_font = f;
            else
            {
                w.m_metroFont = f;
                w.m_musicFontSize = (uint8_t) juce::jlimit (0, 255, (int) (f.size * 1.4));
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        if (button == &m_type[i])
            w.m_showMetroType = (uint8_t) kTypeOfRadio[i];
    // Reached by every button except Done, Cancel and those m_region handles, also when the font
    // chooser was cancelled.
    Preview();
}

// Texts are cut to 31 characters before they reach the record; a label that is none of these three
// changes nothing.
void CTempoDlg::labelTextChanged (juce::Label* label)
{
    CTempo& w = *m_pWork;
    if (label == &m_tempo)
        w.SetValue (m_tempo.GetValue());
    else if (label == &m_text)
        w.SetText (m_text.getText().substring (0, kTempoTextLimit));
    else if (label == &m_valueText)
        w.SetValueText (m_valueText.getText().substring (0, kTempoTextLimit));
    else
        return;
    Preview();
}
