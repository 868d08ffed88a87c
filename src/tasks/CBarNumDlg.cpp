/*
 * Builds the measure-number dialog and keeps it in step with one working CBarNumber.
 * CreateControls lays out the controls and fills the number and text fields once; Refresh then
 * sets the toggles and enabled states from the item. Clicks and edits write straight to the item,
 * and a click that leaves the dialog open ends in Refresh, so radio groups follow the item and not
 * the buttons. The colour waits in the picker until Done. Cancel only returns 0 and leaves earlier
 * edits in the item, so the caller has to pass a copy it can discard.
 */
#include "tasks/CBarNumDlg.h"
#include "app/TPreferences.h"
#include "dialogs/CColorPicker.h"
#include "dialogs/CFontDlg.h"
#include "dialogs/CTrackStateDlg.h"
#include "items/CBarNumber.h"
#include "score/CScore.h"

namespace
{
// Without a notification the change does not come back as a click, so Refresh can set every toggle
// without re-entering buttonClicked.
void SetBarNumToggle (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); }
} // namespace

CBarNumDlg::CBarNumDlg (CBarNumber* item, int actualNumber, CScore* score, std::vector<uint8_t>* showFlags, bool part)
    : CDialog ({}), m_pItem (item), m_actualNumber (actualNumber), m_pScore (score), m_pShowFlags (showFlags), m_bPart (part)
{
}

void CBarNumDlg::CreateControls()
{
    CBarNumber& it = *m_pItem;
    const bool main = ! m_bPart;
    SetDialogSize (430, main ? 408 : 226);
    CDialog::CreateControls();
    // A thickness of 0 counts as an enclosure that was never set up. The defaults go into the
    // working item at once, before the user touches anything.
    if (it.m_enclosure.enclThickness == 0)
    {
        it.m_enclosure.enclType = 0;
        it.m_enclosure.hOffset = it.m_enclosure.vOffset = 0;
        it.m_enclosure.enclThickness = 16;
    }
    // The lower bound keeps a negative track out of the unsigned byte, where -1 would become 255.
    it.m_track = (uint8_t) std::max (0, m_pScore->ValidateCurrent()->m_track);
    const auto check = [this] (CButton& b, juce::Rectangle<int> r, const juce::String& text) {
        AddButton (&b, this, r, false, text);
    };

    AddGroupBox (&m_displayBox, { 10, 10, 330, main ? 170 : 104 }, true, TRANS ("Display"));
    // The start number row exists only in the main score and takes the space at y 30; a part's
    // controls move up into it.
    const int y0 = main ? 58 : 30;
    if (main)
    {
        AddLabel (&m_startLabel, { 20, 30, 180, 20 }, true, TRANS ("Start number sequence at") + ":", 1);
        AddNumeric (&m_start, this, { 204, 30, 50, 20 }, true, false);
        // The field shows the number as printed: with m_actualNumber 4 and offset 0 it reads 5.
        // labelTextChanged does the reverse sum, and the two must stay in step.
        m_start.SetRangeAndValue (m_actualNumber + it.m_numberOffset + 1, 1, 999);
    }
    check (m_enclosure, { 20, y0, 150, 18 }, TRANS ("Enclosure"));
    check (m_showAtStart, { 20, y0 + 22, 170, 18 }, TRANS ("Show at start of section"));
    if (main)
    {
        check (m_onTop, { 190, y0, 145, 18 }, TRANS ("Always on top staff"));
        check (m_onBottom, { 190, y0 + 22, 145, 18 }, TRANS ("Always on bottom staff"));
    }
    AddButton (&m_fontBtn, this, { 20, y0 + 48, 80, 22 }, true, TRANS ("Font") + "...");
    if (main)
    {
        AddButton (&m_tracksBtn, this, { 110, y0 + 48, 80, 22 }, true, TRANS ("Tracks") + "...");
        m_tracksBtn.setEnabled (m_pScore->GetNumTracks() > 1);
    }
    AddLabel (&m_colorLabel, { 200, y0 + 50, 90, 20 }, true, TRANS ("Color"), 2);
    // The picker gets a clamped index while the item keeps its own value; the Done branch compares
    // clamped values for the same reason.
    m_colour.m_colour = ClampColourIndex (it.GetColor());
    m_colour.m_pTarget = this;
    AddChildAt (&m_colour, 296, y0 + 44, 30, 30);

    const int y1 = main ? 186 : 118;
    AddGroupBox (&m_intervalBox, { 10, y1, 200, 100 }, true, TRANS ("Interval"));
    // The position in this array is the value stored as m_type. The third entry has no text
    // because the interval field and its "measure(s)" label stand in that row.
    const char* const types[4] = { "Page", "System", "", "None" };
    for (int i = 0; i < 4; ++i)
        check (m_types[i], { 20, y1 + 18 + 19 * i, i == 2 ? 20 : 160, 18 }, TRANS (types[i]));
    AddNumeric (&m_interval, this, { 44, y1 + 55, 40, 20 }, true, false);
    m_interval.SetRangeAndValue (std::clamp<int> (it.m_interval, 1, 99), 1, 99);
    AddLabel (&m_measuresLabel, { 88, y1 + 55, 100, 20 }, true, TRANS ("measure(s)"), 1);

    AddGroupBox (&m_positionBox, { 220, y1, 200, 100 }, true, TRANS ("Position"));
    m_position.m_pItem = m_pItem;
    AddChildAt (&m_position, 240, y1 + 6, CPositionPane::kWidth, CPositionPane::kHeight);

    if (main)
    {
        AddGroupBox (&m_textBox, { 10, 292, 200, 108 }, true, TRANS ("Text"));
        AddLabel (&m_prefixLabel, { 20, 312, 60, 20 }, true, TRANS ("Prefix") + ":", 1);
        AddEditBox (&m_prefix, this, { 84, 312, 60, 20 }, true);
        juce::String prefix;
        // The prefix is held as two signed chars, 0 meaning none, and the second counts only after
        // a first. The step through uint8_t keeps codes above 127 positive: -28 becomes 228, not a
        // huge wide character.
        if (it.m_prefix0 != 0)
        {
            prefix << juce::String::charToString ((juce::juce_wchar) (uint8_t) it.m_prefix0);
            if (it.m_prefix1 != 0)
                prefix << juce::String::charToString ((juce::juce_wchar) (uint8_t) it.m_prefix1);
        }
        m_prefix.setText (prefix, juce::dontSendNotification);
        AddLabel (&m_justifyLabel, { 20, 340, 60, 20 }, true, TRANS ("Justify") + ":", 1);
        const char* const just[3] = { "Left", "Center", "Right" };
        for (int i = 0; i < 3; ++i)
            check (m_justify[i], { 20 + 62 * i, 366, 60, 18 }, TRANS (just[i]));

        AddGroupBox (&m_charsBox, { 220, 292, 200, 108 }, true, TRANS ("Characters"));
        check (m_startWith, { 230, 312, 100, 18 }, TRANS ("Start with") + ":");
        AddEditBox (&m_startChar, this, { 334, 310, 30, 20 }, true);
        // A start character of 0 is shown as "A" without being written to the item.
        m_startChar.setText (juce::String::charToString ((juce::juce_wchar) (it.m_startChar != 0 ? it.m_startChar : 'A')),
                             juce::dontSendNotification);
        check (m_doubleUp, { 230, 340, 180, 18 }, "AA,BB,CC");
        check (m_single, { 230, 362, 180, 18 }, "AA,AB,AC");
    }
    Refresh();
}

void CBarNumDlg::Refresh()
{
    const CBarNumber& it = *m_pItem;
    SetBarNumToggle (m_enclosure, it.Has (CBarNumber::kShowEnclosure));
    SetBarNumToggle (m_showAtStart, ! it.IsHidden());
    SetBarNumToggle (m_onTop, it.m_onTop != 0);
    SetBarNumToggle (m_onBottom, it.m_onBottom != 0);
    for (int i = 0; i < 4; ++i)
        SetBarNumToggle (m_types[i], it.m_type == i);
    // The interval counts only for type 2, the numbering by every so many measures.
    m_interval.setEnabled (it.m_type == 2);
    for (int i = 0; i < 3; ++i)
        SetBarNumToggle (m_justify[i], it.GetJustification() == i);
    const bool letters = it.Has (CBarNumber::kUseChar);
    SetBarNumToggle (m_startWith, letters);
    // Two radio buttons mirror one flag, so exactly one of them is on.
    SetBarNumToggle (m_doubleUp, it.Has (CBarNumber::kDoubleUp));
    SetBarNumToggle (m_single, ! it.Has (CBarNumber::kDoubleUp));
    m_startChar.setEnabled (letters);
    m_doubleUp.setEnabled (letters);
    m_single.setEnabled (letters);
    m_position.repaint();
}

void CBarNumDlg::buttonClicked (juce::Button* button)
{
    CBarNumber& it = *m_pItem;
    const bool on = button->getToggleState();
    if (button == &m_doneBtn)
    {
        // Writes the colour only when the pick differs after clamping. A stored index outside the
        // range thus survives Done if the picker was left alone.
        if (ClampColourIndex (m_colour.m_colour) != ClampColourIndex (it.GetColor()))
            it.SetColor (ClampColourIndex (m_colour.m_colour));
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_onTop)
        it.m_onTop = on ? 1 : 0;
    else if (button == &m_onBottom)
        it.m_onBottom = on ? 1 : 0;
    else if (button == &m_enclosure)
        it.Set (CBarNumber::kShowEnclosure, on);
    else if (button == &m_showAtStart)
        it.SetHidden (! on);
    else if (button == &m_startWith)
        it.Set (CBarNumber::kUseChar, on);
    else if (button == &m_fontBtn)
    {
        // The chooser works on a copy, so a cancelled choice leaves the item's font as it was.
        TFontInfo font = it.m_font;
        if (ChooseFont (font))
            it.m_font = font;
    }
    else if (button == &m_tracksBtn)
    {
        // Like the font, the flags are edited in a copy and reach the caller's vector only when
        // the track dialog is confirmed.
        TTrackState state;
        state.show = *m_pShowFlags;
        CTrackStateDlg dlg;
        if (RunTrackStateDlg (dlg, state, false))
            *m_pShowFlags = state.show;
    }
    else if (button == &m_doubleUp || button == &m_single)
        it.Set (CBarNumber::kDoubleUp, button == &m_doubleUp);
    // The radio groups go by which button was clicked and ignore its toggle state, so clicking the
    // one already on sets the same value again.
    for (int i = 0; i < 4; ++i)
        if (button == &m_types[i])
            it.SetSubType (i);
    for (int i = 0; i < 3; ++i)
        if (button == &m_justify[i])
            it.SetJustification (i);
    Refresh();
}

void CBarNumDlg::labelTextChanged (juce::Label* label)
{
    CBarNumber& it = *m_pItem;
    // Reverse of the sum in CreateControls: with m_actualNumber 4, typing 10 stores 10 - 4 - 1 =
    // 5.
    if (label == &m_start)
        it.m_numberOffset = (int16_t) (m_start.GetValue() - m_actualNumber - 1);
    else if (label == &m_interval)
        it.m_interval = (int16_t) m_interval.GetValue();
    else if (label == &m_prefix)
    {
        // Only the first two characters count: "abc" stores a and b, and an empty field stores 0
        // twice, which means no prefix.
        const juce::String t = m_prefix.getText();
        it.m_prefix0 = (int8_t) (t.length() > 0 ? t[0] : 0);
        it.m_prefix1 = (int8_t) (t.length() > 1 ? t[1] : 0);
    }
    else if (label == &m_startChar)
    {
        // An emptied field keeps the previous start character.
        const juce::String t = m_startChar.getText();
        if (t.isNotEmpty())
            it.m_startChar = (uint8_t) t[0];
    }
}

// ---------------------------------------------------------------- position picture

juce::Point<int> CBarNumDlg::CPositionPane::GetBoxCentre() const
{
    // Offsets are sixteenths of a pane pixel, and kWidth stands in until the pane has a size. At
    // width 160 the anchors are x 26, 80 and 134; the right one subtracts its offset, so a
    // positive value moves the box inward. A vertical offset of 0 is the middle staff line, y 46,
    // and -300 gives -18 pixels, y 28.
    const int w = getWidth() > 0 ? getWidth() : kWidth;
    const int h = m_pItem->m_hOffset / 16;
    const int pos = m_pItem->GetPosition();
    const int x = pos == 0 ? 26 + h : pos == 1 ? (w - 20) / 2 + 10 + h : (w - 26) - h;
    return { x, kTopLine + 2 * kLineGap + m_pItem->m_vOffset / 16 };
}

void CBarNumDlg::CPositionPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::grey);
    g.drawRect (0, 0, w, h);
    // The shaded bands end at x 42 and begin again at w - 42, the same limits by which DragTo
    // chooses the position.
    g.setColour (juce::Colour (0xffe8e8f0));
    g.fillRect (26, 0, 16, h);
    g.fillRect (w - 42, 0, 16, h);
    g.setColour (juce::Colours::black);
    for (int i = 0; i < 5; ++i)
        g.fillRect (10, kTopLine + kLineGap * i, w - 20, 1);
    for (const int x : { 26, w - 26 })
        g.fillRect (x, kTopLine, 1, 4 * kLineGap + 1);
    const auto c = GetBoxCentre();
    const juce::Rectangle<int> box (c.x - 7, c.y - 8, 14, 16);
    g.setColour (juce::Colours::white);
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.drawRect (box);
    g.setFont (13.0f);
    g.drawText ("1", box, juce::Justification::centred);
}

void CBarNumDlg::CPositionPane::mouseDown (const juce::MouseEvent& e)
{
    m_last = e.getPosition();
    m_bDragging = true;
}

void CBarNumDlg::CPositionPane::mouseDrag (const juce::MouseEvent& e) { DragTo (e.getPosition()); }

void CBarNumDlg::CPositionPane::DragTo (juce::Point<int> p)
{
    // Without a press beforehand the drag starts at p, so this step shifts the box by nothing,
    // though the position may still change to p's zone.
    if (! m_bDragging)
    {
        m_last = p;
        m_bDragging = true;
    }
    const int w = getWidth() > 0 ? getWidth() : kWidth;
    const int top = kTopLine, bottom = kTopLine + 4 * kLineGap;
    // far off the staff: ignored
    if (p.y < top - 30 || p.y > bottom + 30 || p.x < 26 - 30 || p.x > w - 26 + 30)
        return;
    // The new centre has to be taken before SetPosition, while the old anchor still applies. The
    // offset is then measured from the new anchor, so the box does not jump between zones. At
    // width 160 a centre of 36 dragged 4 pixels right to pointer x 45 becomes 40; position 1 has
    // its anchor at 80, so the offset is -40 pixels, stored as -640.
    const auto centre = GetBoxCentre() + (p - m_last);
    const int pos = p.x < 42 ? 0 : p.x > w - 42 ? 2 : 1;
    m_pItem->SetPosition (pos);
    const int offset = pos == 0 ? centre.x - 26 : pos == 1 ? centre.x - ((w - 20) / 2 + 10) : (w - 26) - centre.x;
    m_pItem->m_hOffset = (int16_t) (16 * offset);
    // Adds to the stored value and so keeps fractions of a pixel, while the horizontal offset is
    // rebuilt from whole pixels: 20 moved down by one pixel becomes 36.
    m_pItem->m_vOffset = (int16_t) (m_pItem->m_vOffset + 16 * (p.y - m_last.y));
    // Ignored points return before this, so the first accepted point after them carries the whole
    // distance.
    m_last = p;
    repaint();
}
