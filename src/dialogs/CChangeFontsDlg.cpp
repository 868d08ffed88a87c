/*
 * Edits the fonts of three font sets on a copy and stores them in the score when the dialog ends
 * with Done. Setup fills m_fontSets from the main score; m_fontSet and m_element then select the
 * one record that ShowElement hands to the font panel. RunChangeFontsDlg drives the whole run and
 * writes the copy back, while Cancel simply drops it. The "Replace existing text" setting is the
 * exception, being kept at once.
 */
#include "dialogs/CChangeFontsDlg.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/layout/CChangeFontsTask.h"
#include "score/CScore.h"

// Carries the check box from one run to the next: Setup reads it and each click writes it, so a
// change survives Cancel.
bool gReplaceExistingText = true;

namespace
{
struct TElement
{
    const char* caption;
    int record;
};
// The position in this table is the element number, shared with m_elementBtns and m_element, and
// sets the place on screen. The record is the index into a set's fonts and follows another order:
// element 1, "Ending", edits record 9.
const TElement kElements[CChangeFontsDlg::kNumElements] = {
    { "Bar Number", 0 }, { "Ending", 9 }, { "Alternate Meter", 6 }, { "Multi-Rest", 5 }, { "Guitar Chord", 3 },
    { "Guitar Fret", 4 }, { "Tempo", 7 }, { "Metronome", 8 }, { "Tablature", 16 }, { "Track Name", 1 },
    { "Track Abbreviation", 2 }, { "Instrument Name", 18 }, { "Measure", 11 }, { "System", 12 }, { "Rehearsal", 13 },
    { "Page", 14 }, { "Lyric", 15 }, { "Title", 19 }, { "Composer", 27 }, { "Copyright", 31 }, { "Instructions", 23 },
    { "Header", 35 }, { "Footer", 37 }, { "Time Code Font", 10 },
};
const char* const kSetNames[3] = { "Ferunel", "Ferunel Groove", "Bravura" };
} // namespace

int CChangeFontsDlg::RecordOf (int element)
{
    return juce::isPositiveAndBelow (element, kNumElements) ? kElements[element].record : 0;
}

void CChangeFontsDlg::Setup (int fontType)
{
    SetDialogSize (690, 420);
    CreateControls();
    if (gMainScore != nullptr)
        gMainScore->GetFontSets (m_fontSets);
    m_element = 0;
    m_fontSet = juce::jlimit (0, 2, fontType);
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_musicFontBtns[i], this, { 172 + 120 * i, 16, 110, 24 }, false, kSetNames[i]);
        m_musicFontBtns[i].setToggleState (i == m_fontSet, juce::dontSendNotification);
    }
    AddGroupBox (&m_groups[0], { 10, 56, 160, 356 }, true, TRANS ("Score") + ":");
    AddGroupBox (&m_groups[1], { 180, 56, 160, 356 }, true, TRANS ("Text") + ":");
    AddGroupBox (&m_groups[2], { 350, 56, 250, 336 }, true, {});
    for (int e = 0; e < kNumElements; ++e)
    {
        // Elements 0 to 11 fill the left column and the rest the right one: element 13 goes to x
        // 190, y 104.
        AddButton (&m_elementBtns[e], this, { e < 12 ? 20 : 190, 78 + 26 * (e % 12), 140, 24 }, false,
                   TRANS (kElements[e].caption));
        m_elementBtns[e].setToggleState (e == 0, juce::dontSendNotification);
    }
    AddChildAt (&m_fontPanel, 360, 74, 232, 210);
    ShowElement();
    AddButton (&m_replaceBox, this, { 380, 395, 250, 16 }, false, TRANS ("Replace existing text"));
    m_replaceBox.setToggleState (gReplaceExistingText, juce::dontSendNotification);
}

void CChangeFontsDlg::ShowElement()
{
    // The panel gets a pointer into the copy. Nothing else here writes to m_fontSets after Setup,
    // so the edits arrive through it.
    m_fontPanel.SetFont (&m_fontSets[m_fontSet].fonts[RecordOf (m_element)]);
}

void CChangeFontsDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_replaceBox)
    {
        gReplaceExistingText = m_replaceBox.getToggleState();
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (button == &m_musicFontBtns[i])
        {
            m_fontSet = i;
            for (int k = 0; k < 3; ++k)
                m_musicFontBtns[k].setToggleState (k == i, juce::dontSendNotification);
            ShowElement();
            return;
        }
    for (int e = 0; e < kNumElements; ++e)
        if (button == &m_elementBtns[e])
        {
            // Sets all the buttons, so that pressing the current element again leaves it shown as
            // chosen.
            for (int k = 0; k < kNumElements; ++k)
                m_elementBtns[k].setToggleState (k == e, juce::dontSendNotification);
            if (e != m_element)
            {
                m_element = e;
                ShowElement();
            }
            return;
        }
}

bool RunChangeFontsDlg (int fontType)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return false;
    CChangeFontsDlg dlg;
    dlg.Setup (fontType);
    if (dlg.RunModal (TRANS ("Choose Score Fonts")) <= 0)
        return false;
    auto task = std::make_unique<CChangeFontsTask>();
    // Begins while the score still has its old fonts; if it fails, the function leaves before
    // storing any set.
    if (! task->Begin (main, TRANS ("Change Fonts")))
        return false;
    // The unique_ptr frees the task on the early return above; from here on the score has the raw
    // pointer.
    main->AddTask (task.release());
    main->SetFontSets (dlg.m_fontSets, dlg.m_replaceBox.getToggleState());
    // Passes the type the score already has, not the dialog's m_fontSet: the three music font
    // buttons only select which set is edited.
    main->SetFontType (main->m_fontType, gArtist);
    main->RecalcNameOffsets (ProgramLayoutContext (main), true);
    gDocManager.Repaint (true);
    return true;
}
