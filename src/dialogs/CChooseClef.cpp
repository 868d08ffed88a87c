/*
 * Offers two small choosers at a screen point, a grid of clefs and a menu of note values, each
 * writing through the caller's pointer only after a valid choice. In the grid, paint records the
 * cell rectangles that mouseDown later tests. The dialog ends with the clef + 1, which keeps clef
 * 0 apart from the 0 of Cancel, and RunChooseClef takes the 1 off again.
 */
#include "dialogs/CChooseClef.h"
#include "controls/ComboFillers.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"
#include "platform/CModalSeam.h"

CChooseClef::CChooseClef() : CDialog ({}) {}

juce::Rectangle<int> CChooseClef::CellBounds (int clef)
{
    // Clef 9, for example, is the third cell of the second row: x 110, y 94.
    return { 10 + 50 * (clef % 7), clef < 7 ? 30 : 94, 50, 64 };
}

void CChooseClef::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    // gArtist is shared, so its previous graphics and font are put back at the end; otherwise it
    // would keep pointing at g after this paint is over.
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->UseMusicFont (-1, 18.0f);
    for (int i = 0; i < kNumClefs; ++i)
    {
        const auto r = CellBounds (i);
        m_clefCells[i] = r;
        g.setColour (i == m_clef ? juce::Colours::skyblue : juce::Colour (0xffe0e0e0));
        g.fillRect (r.getX() + 1, r.getY() + 1, 48, 62);
        const juce::Colour ink = IsAvailable (i) ? juce::Colours::black : juce::Colour (0xffb0b0b0);
        g.setColour (ink);
        for (int line = 0; line < 5; ++line)
            g.fillRect (r.getX() + 8, r.getY() + 20 + 6 * line, 34, 1);
        gArtist->SetColour (ink);
        // The staff lines are 6 pixels apart with the middle one at y + 32, so one staff step is 3
        // pixels: a position of 2 raises the clef by 6, one line.
        gArtist->DrawClef (i, 18, (float) (r.getX() + 15), (float) (r.getY() + 32 - 3 * gPitchUtil.GetClefSPos (i)));
    }
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void CChooseClef::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < kNumClefs; ++i)
        if (m_clefCells[i].contains (e.getPosition()) && IsAvailable (i))
        {
            m_clef = i;
            if (e.getNumberOfClicks() == 2)
                EndDialog (m_clef + 1);
            else
                repaint();
            return;
        }
}

void CChooseClef::buttonClicked (juce::Button* b)
{
    if (b == &m_doneBtn)
        EndDialog (m_clef + 1);
    else if (b == &m_cancelBtn)
        EndDialog (0);
}

bool RunChooseClef (const juce::Point<int>* pAt, int* pClef, bool bAllClefs)
{
    if (pClef == nullptr)
        return false;
    CChooseClef dlg;
    // An out-of-range clef is clamped, so the grid opens with a cell highlighted.
    dlg.m_clef = juce::jlimit (0, CChooseClef::kNumClefs - 1, *pClef);
    dlg.m_bAllClefs = bAllClefs;
    dlg.SetDialogSize (450, 180);
    dlg.CreateControls();
    // Runs up to and including kNumClefs, because the results are 0 for Cancel and 1 to 14 for the
    // clefs.
    for (int i = 0; i <= CChooseClef::kNumClefs; ++i)
        dlg.m_results.push_back (i);
    const juce::Point<int> at = pAt != nullptr ? *pAt : juce::Point<int>();
    const int r = dlg.RunAtPoint (TRANS ("Choose Clef"), at);
    if (r <= 0 || r > CChooseClef::kNumClefs)
        return false;
    *pClef = r - 1;
    return true;
}

bool PickNoteValue (const juce::Point<int>* pAt, int* pValue)
{
    if (pValue == nullptr)
        return false;
    static const char* const kNames[7] = { "Half Note",          "Quarter Note",        "Eighth Note",
                                           "Sixteenth Note",     "Thirty Second Note", "Sixty Fourth Note",
                                           "One Twenty Eighth Note" };
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // The item ids are the note values themselves, so the result needs no translation; the names
    // start at index 0, hence id - 2.
    for (int id = 2; id <= 8; ++id)
        menu.addItem (id, TRANS (kNames[id - 2]), true, id == *pValue);
    auto options = juce::PopupMenu::Options();
    if (pAt != nullptr)
        options = options.withTargetScreenArea ({ pAt->x, pAt->y, 10, 1 });
    const int r = CModalSeam::PopupMenu (menu, options);
    // JUCE menus reserve id 0 for no choice, which is refused here and leaves *pValue as it was.
    if (r < 2 || r > 8)
        return false;
    *pValue = r;
    return true;
}
