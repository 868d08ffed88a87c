/*
 * Records a settings change as an undo step over the whole score. Open saves the score and adds
 * the task to it; UndoRedo restores the saved state, then brings page lines, note spacing, slider
 * and panel into line with it.
 */
#include "tasks/CEngraverTask.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "panels/CEngraverPanel.h"
#include "score/CPage.h"
#include "score/CScore.h"

bool CEngraverTask::Open (int kind, juce::Slider* slider, int sliderValue)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return false;
    Begin (s, TRANS (kind == kNoteSpacing ? "Edit Note Spacing Settings" : "Edit Engraver Settings"));
    if (! SaveAll())
        return false;
    m_slider = slider;
    m_kind = (uint8_t) kind;
    m_sliderValue = sliderValue;
    SetUpdateAll (true);
    s->AddTask (this);
    return true;
}

void CEngraverTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (m_pScore == nullptr)
        return;
    for (int p = 0; p < m_pScore->GetPageCount(); ++p)
        if (CPage* page = m_pScore->GetPage (p))
            page->LayoutLines (ProgramLayoutContext (page->m_pScore));
    if (m_kind == kNoteSpacing)
    {
        TNoteSpacing table;
        // Read after the base call, so this is the restored table; setting it again applies it to
        // the score.
        m_pScore->GetNoteSpacingTable (&table);
        m_pScore->SetNoteSpacingTable (ProgramLayoutContext (m_pScore), table, true);
    }
    if (m_slider != nullptr)
    {
        // The slider's value and the kept one change places, ready for the next undo or redo. No
        // notification is sent, so listeners do not take this for a new edit.
        const int v = (int) m_slider->getValue();
        m_slider->setValue (m_sliderValue, juce::dontSendNotification);
        m_sliderValue = v;
    }
    if (gEngraverPanel != nullptr)
        gEngraverPanel->Refresh();
}
