/*
 * Fills a dialog from one glissando and writes each edit straight back into that same object.
 * CreateControls reads the glissando through m_pGliss, so that pointer must be set before it runs.
 * The listener methods then find out which control called them and store its value, and Repaint
 * passes a change on to the task's Update. No copy is kept here, so Cancel only ends the dialog
 * with 0 and the old state has to be put back from outside.
 */
#include "dialogs/CGlissDlg.h"
#include <algorithm>
#include "app/TFontInfo.h"
#include "dialogs/CFontListBox.h"
#include "items/CGlissando.h"
#include "tasks/CScoreTask.h"

namespace
{
const char* const kStyles[4] = { "Regular", "Bold", "Italic", "Bold Italic" };
// The position in this array is the value stored in m_scaleType, and the position in kStyles is
// the stored font style. Reordering either one would change what existing glissandos mean.
const char* const kScales[4] = { "Diatonic", "Chromatic", "White Keys", "Last Harp Pedal Setting" };
} // namespace

void CGlissDlg::CreateControls()
{
    SetDialogSize (380, 360);
    CDialog::CreateControls();
    CGlissando& g = *m_pGliss;
    AddGroupBox (&m_fontBox, { 8, 8, 364, 100 }, true, TRANS ("Font"));
    AddLabel (&m_fontLabel, { 16, 28, 60, 19 }, true, TRANS ("Font") + ":", 2);
    AddButton (&m_fontBtn, this, { 80, 27, 200, 20 }, true, gFontNames[g.m_font.index]);
    AddLabel (&m_styleLabel, { 16, 54, 60, 19 }, true, TRANS ("Style") + ":", 2);
    AddComboBox (&m_style, this, { 80, 54, 120, 19 }, true);
    for (int i = 0; i < 4; ++i)
        m_style.addItem (TRANS (kStyles[i]), i + 1);
    // Ids start at 1 because a JUCE combo box uses id 0 for no selection, so style 2 (Italic) has
    // id 3. A style out of range shows as the nearest end: a stored 5 selects id 4, Bold Italic,
    // and the glissando keeps its 5 until a style is picked.
    m_style.setSelectedId (std::clamp<int> (g.m_font.style, 0, 3) + 1, juce::dontSendNotification);
    AddLabel (&m_sizeLabel, { 16, 80, 60, 19 }, true, TRANS ("Size") + ":", 2);
    AddNumeric (&m_size, this, { 80, 80, 30, 19 }, true, false);
    m_size.SetRangeAndValue (g.m_font.size, 6, 72);

    AddGroupBox (&m_lookBox, { 8, 114, 364, 110 }, true, TRANS ("Appearance"));
    AddLabel (&m_typeLabel, { 16, 132, 120, 19 }, true, TRANS ("Line Type") + ":", 1);
    AddLabel (&m_thicknessLabel, { 150, 132, 140, 19 }, true, TRANS ("Line Thickness") + ":", 1);
    AddButton (&m_solid, this, { 16, 152, 100, 16 }, false, TRANS ("Solid"));
    AddButton (&m_wavy, this, { 16, 172, 100, 16 }, false, TRANS ("Wavy"));
    AddNumeric (&m_thickness, this, { 150, 152, 40, 19 }, true, true);
    m_thickness.SetRangeAndValue (g.m_lineThickness, 10, 50);
    AddButton (&m_hasText, this, { 16, 194, 150, 16 }, false, TRANS ("Text (gliss.)"));
    m_hasText.setToggleState ((g.m_hasText & 1) != 0, juce::dontSendNotification);
    AddEditBox (&m_text, this, { 170, 193, 200, 19 }, true);
    m_text.setText (g.GetText(), juce::dontSendNotification);

    AddGroupBox (&m_playBox, { 8, 230, 364, 124 }, true, TRANS ("Playback"));
    for (int i = 0; i < 4; ++i)
    {
        AddButton (&m_scales[i], this, { 16, 248 + 20 * i, 250, 16 }, false, TRANS (kScales[i]));
        m_scales[i].setToggleState (g.m_scaleType == i, juce::dontSendNotification);
    }
    AddButton (&m_play, this, { 16, 330, 150, 16 }, false, TRANS ("Play"));
    m_play.setToggleState (! g.IsMute(), juce::dontSendNotification);
    m_thickness.setEnabled (! g.IsWavy());
    m_solid.setToggleState (! g.IsWavy(), juce::dontSendNotification);
    m_wavy.setToggleState (g.IsWavy(), juce::dontSendNotification);
}

void CGlissDlg::Repaint()
{
    // The task is optional: without one the edits are still stored, just not redrawn from here.
    if (m_pTask != nullptr)
        m_pTask->Update();
}

void CGlissDlg::buttonClicked (juce::Button* button)
{
    CGlissando& g = *m_pGliss;
    if (button == &m_doneBtn || button == &m_cancelBtn)
    {
        EndDialog (button == &m_doneBtn ? 1 : 0);
        return;
    }
    if (button == &m_fontBtn)
    {
        // An index outside gFontNames, such as -1, leaves the font as it was.
        const int index = CFontListBox::Run (m_fontBtn, g.m_font.index, CFontListBox::HeightBelow (m_fontBtn), this);
        if (index >= 0 && index < gFontNames.size())
        {
            g.m_font.index = (int16_t) index;
            m_fontBtn.setButtonText (gFontNames[index]);
        }
        return;
    }
    if (button == &m_solid || button == &m_wavy)
    {
        // The pair is switched by hand and without notification, so setting the buttons does not
        // come back here as further clicks. Thickness can be edited for the solid line only.
        const bool wavy = button == &m_wavy;
        m_thickness.setEnabled (! wavy);
        m_solid.setToggleState (! wavy, juce::dontSendNotification);
        m_wavy.setToggleState (wavy, juce::dontSendNotification);
        g.SetWavy (wavy ? 1 : 0);
    }
    else if (button == &m_play)
        g.SetMute (! m_play.getToggleState());
    else if (button == &m_hasText)
        g.m_hasText = (uint8_t) ((g.m_hasText & ~1) | (m_hasText.getToggleState() ? 1 : 0));
    else
        for (int i = 0; i < 4; ++i)
            if (button == &m_scales[i])
            {
                for (int k = 0; k < 4; ++k)
                    m_scales[k].setToggleState (k == i, juce::dontSendNotification);
                g.m_scaleType = (uint8_t) i;
            }
    Repaint();
}

void CGlissDlg::labelTextChanged (juce::Label* label)
{
    CGlissando& g = *m_pGliss;
    if (label == &m_text)
        g.SetText (m_text.getText (true)); // at most 31 bytes of whole characters
    else if (label == &m_size)
        g.m_font.size = (int16_t) m_size.GetValue();
    else if (label == &m_thickness)
        g.m_lineThickness = (uint8_t) m_thickness.GetValue();
    Repaint();
}

void CGlissDlg::comboBoxChanged (juce::ComboBox* box)
{
    // With nothing selected the id is 0, and the clamp turns the resulting -1 into style 0.
    if (box == &m_style)
        m_pGliss->m_font.style = (int16_t) std::clamp (m_style.getSelectedId() - 1, 0, 3);
    Repaint();
}
