/*
 * Asks for a colour, then stores it in the selected items as the base class walks them. DoDialog
 * sets m_color and turns automatic deselection off, so it has to run before the walk. DoItem
 * colours the track items handed over one at a time; EndVoice colours what lies on the bar itself,
 * or just the text jumper that was hit.
 */
#include "tasks/CColorTask.h"
#include "commands/ProgramDrawState.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "dialogs/CColorPicker.h"
#include "views/CMainWindow.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"

namespace
{
constexpr int kJumpTextHitKind = 2;

// The colour of the one selected item, -1 when none or several are selected.
int SelectionColor (CScore* score)
{
    CSelect* sel = score->GetSelection();
    // The search below stops at the first selected item, so its colour stands for the selection
    // only when the count is exactly 1.
    if (sel == nullptr || sel->m_numSelected != 1)
        return -1;
    for (int t = 0; t < score->GetNumTracks(); ++t)
        for (int b = 0; b < score->GetNumBars(); ++b)
        {
            CTrkBar* tb = score->GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, 0);)
                if (it->IsSelected())
                    return it->ColourWith (gPrefs.m_voiceColors);
        }
    for (int b = 0; b < score->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; score->GetBar (b)->GetNextItem (it, 0);)
            if (it->IsSelected())
                return it->ColourWith (gPrefs.m_voiceColors);
    return -1;
}
// Where the picker points: the middle of the main window (the selection may lie anywhere).
juce::Point<int> PickerPoint()
{
    if (gMainWindow != nullptr)
        return gMainWindow->getScreenBounds().getCentre();
    return {};
}
} // namespace

bool CColorTask::DoDialog()
{
    SetAutoDeselect (false);
    const int stored = SelectionColor (m_pScore);
    // The byte is one above the swatch index: index 4 gives 5, and -1 gives 0.
    m_color = stored + 1;
    // the picker opens on the swatch the one selected item shows (swatch 0 for several)
    CColorPicker picker (ClampColourIndex (stored), true);
    picker.setBounds (0, 20, 350, 220);
    const int result = picker.RunAt (TRANS ("Set Color"), PickerPoint());
    // Zero or less cancels; a positive result is already in the stored form and gets no + 1.
    if (result <= 0)
        return false;
    m_color = result;
    return true;
}

void CColorTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    m_pCurItem->SetColor (m_color);
    SetChanged (true);
}

void CColorTask::EndVoice()
{
    auto paint = [this] (CScoreItem* item)
    {
        item->SetColor (m_color);
        item->SetSelected (false);
        item->AddUpdateRect (ProgramPlace (*m_pTrkBar, gArtist));
        SetChanged (true);
    };
    if (m_hit.item != nullptr && m_hit.kind == kJumpTextHitKind && m_hit.item->GetStatus() == TEXTJUMPER_OBJ)
    {
        if (m_hit.bar != nullptr)
            SaveBar (m_hit.bar->m_number);
        paint (m_hit.item);
        return;
    }
    if (m_pBar == nullptr)
        return;
    // EndVoice runs after each staff pass, so the same bar comes round again; paint clears the
    // selected flag, and a later pass finds nothing left to colour.
    for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, 0);)
        if (it->IsLive() && it->IsSelected())
            paint (it);
}
