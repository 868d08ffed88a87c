/*
 * Shows six check boxes laid out from a table, loads them from gPasteInclude when the controls are
 * built and writes them back on Done.
 */
#include "dialogs/CPasteDlg.h"
#include "tasks/CPasteTask.h"

namespace
{
struct TSwitch
{
    const char* text;
    int x, y, w;
};
// Row i belongs to m_switches[i] and gPasteInclude[i], so changing the order of the rows would tie
// a label to another flag.
constexpr TSwitch kSwitches[6] = {
    { "Notes", 10, 29, 100 },
    { "Chords", 10, 45, 100 },
    { "Lyrics", 10, 61, 100 },
    { "Meters/Beat Charts", 110, 29, 130 },
    { "Tempo Changes", 110, 45, 130 },
    { "Measure Text", 110, 61, 130 },
};
} // namespace

CPasteDlg::CPasteDlg() : CDialog ({}) {}

void CPasteDlg::CreateControls()
{
    SetDialogSize (340, 90);
    CDialog::CreateControls();
    AddLabel (&m_caption, { 10, 10, 100, 19 }, true, TRANS ("Include in Paste"), 1);
    for (int i = 0; i < 6; ++i)
    {
        const TSwitch& s = kSwitches[i];
        AddButton (&m_switches[i], this, { s.x, s.y, s.w, 16 }, false, TRANS (s.text));
        m_switches[i].setToggleState (gPasteInclude[i], juce::dontSendNotification);
    }
}

void CPasteDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        for (int i = 0; i < 6; ++i)
            gPasteInclude[i] = m_switches[i].getToggleState();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}
