/*
 * Lets the user choose a transformation, a scale and an inversion pivot. The radio buttons, the
 * scale box and the staff picture all select a tool through ChooseTool, which keeps
 * gComposerSettings and the buttons in step. As the controls write straight to those settings,
 * Cancel does not bring back the earlier values; the end code only tells the caller which button
 * was pressed.
 */
#include "dialogs/CComposerDlg.h"
#include "controls/CTheme.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "tasks/ComposerTools.h"

CComposerDlg::CComposerDlg() : CDialog ({}) {}

void CComposerDlg::CreateControls()
{
    SetDialogSize (360, 200);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    AddButton (&m_tools[0], this, { 16, 10, 200, 16 }, false, TRANS ("Reverse Pitches"));
    AddButton (&m_tools[1], this, { 16, 30, 200, 16 }, false, TRANS ("Reverse Rhythms"));
    AddButton (&m_tools[2], this, { 16, 50, 200, 16 }, false, TRANS ("Invert Pitches"));
    AddLabel (&m_aroundLabel, { 32, 88, 200, 19 }, true, TRANS ("Around Scale Position"), 1, &font);
    // Placed from the label's right edge, so the label has to be laid out first.
    AddChildAt (&m_pitchPane, m_aroundLabel.getRight() + 4, 60, 80, 80);
    AddButton (&m_tools[3], this, { 16, 150, 200, 16 }, false, TRANS ("Convert to Scale"));
    AddComboBox (&m_scales, this, { 34, 170, 200, 20 }, true);
    const char* scales[5] = { "Blues Scale", "Dorian", "Major Pentatonic Scale", "Minor Pentatonic Scale", "Mixolydian" };
    // Ids start at 1 because a JUCE combo box uses id 0 for no selection; the settings store the
    // index from 0.
    for (int i = 0; i < 5; ++i)
        m_scales.addItem (TRANS (scales[i]), i + 1);
    // Sent without notification, as comboBoxChanged would otherwise be able to switch the tool to
    // "Convert to Scale" just by opening the dialog.
    m_scales.setSelectedItemIndex (juce::jlimit (0, 4, gComposerSettings.scale), juce::dontSendNotification);
    ChooseTool (gComposerSettings.tool);
}

void CComposerDlg::ChooseTool (int tool)
{
    gComposerSettings.tool = juce::jlimit (0, 3, tool);
    for (int i = 0; i < 4; ++i)
        m_tools[i].setToggleState (gComposerSettings.tool == i, juce::dontSendNotification);
}

void CComposerDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    for (int i = 0; i < 4; ++i)
        if (button == &m_tools[i])
            ChooseTool (i);
}

void CComposerDlg::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &m_scales || box->getSelectedItemIndex() < 0 || box->getSelectedItemIndex() == gComposerSettings.scale)
        return;
    gComposerSettings.scale = box->getSelectedItemIndex();
    // Picking a scale implies the tool that uses it, number 3.
    ChooseTool (3);
}

// ---- the staff picture
int CComposerDlg::CPitchPane::PivotAt (int y) const
{
    // Distance above the pane's middle, at 4 pixels a step. In a pane 80 high, y 20 gives d 20 and
    // pivot 5. The division rounds towards zero, so 3 pixels either way still give 0, and the
    // result stays within -8 to 8.
    const int d = getHeight() / 2 - y;
    if (d > 35)
        return 8;
    if (d < -35)
        return -8;
    return d / 4;
}

void CComposerDlg::CPitchPane::mouseDown (const juce::MouseEvent&) { m_owner.ChooseTool (2); }

void CComposerDlg::CPitchPane::mouseDrag (const juce::MouseEvent& e)
{
    gComposerSettings.pivot = PivotAt (e.y);
    repaint();
}

void CComposerDlg::CPitchPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), mid = h / 2;
    g.setColour (juce::Colours::white);
    g.fillRect (10, mid - 16, 1, 33);
    for (int k = -2; k <= 2; ++k)
        g.fillRect (10, mid + 8 * k, w - 20, 1);
    const int pivot = juce::jlimit (-8, 8, gComposerSettings.pivot);
    // The five staff lines cover steps -4 to 4, so notes further out need ledger lines at 6 and 8:
    // pivot 7 gets the first only, pivot 8 both.
    for (int step = 6; step <= 8; step += 2)
    {
        if (pivot >= step)
            g.fillRect (w / 2 - 11, mid - 4 * step, 15, 1);
        if (pivot <= -step)
            g.fillRect (w / 2 - 11, mid + 4 * step, 15, 1);
    }
    // The shared artist draws into this pane for a moment and then gets its former graphics and
    // font back.
    juce::Graphics* saved = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->UseMusicFont (0, 24.0f);
    gArtist->SetColour (juce::Colours::black);
    // Uses the same 4 pixels a step as PivotAt, so the note follows the pointer during a drag.
    gArtist->DrawGlyph (0xE0A4, (float) (w / 2 - 8), (float) (mid - 4 * pivot));
    gArtist->PopFont();
    gArtist->SetGraphics (saved);
    // bevel: dark on the top and left, light on the bottom and right
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, w, 2);
    g.fillRect (0, 0, 2, h);
    g.setColour (juce::Colours::white);
    g.fillRect (0, h - 2, w, 2);
    g.fillRect (w - 2, 0, 2, h);
}
