/*
 * Shows, hides or resizes the stems of the notes that the selection walk hands to DoItem one at a
 * time. DoDialog asks for a height only for the height command and keeps it in s_stemHeight for
 * the next run. A beamed note also has its beam deleted or marked, and EndVoice redoes clocks and
 * beams once a voice has changed.
 */
#include "tasks/CStemTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "dialogs/CStemDlg.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "score/CTrkBar.h"

int CStemTask::s_stemHeight = 14;

bool CStemTask::DoDialog()
{
    // a new height may only move the beam, which the note's record does not show
    m_bDropUnaltered = m_cmd != kCmdStemHeight;
    if (m_cmd != kCmdStemHeight)
        return true;
    SetAutoDeselect (false);
    CStemDlg dlg (&s_stemHeight);
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Set Stem Height")) > 0;
}

void CStemTask::DoItem()
{
    if (m_pCurItem == nullptr || ! m_pCurItem->IsNote() || m_pTrkBar == nullptr)
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    AddItemRect (note, m_pTrkBar);
    CBarItem* beam = note->HasBeam() ? m_pTrkBar->FindBeam (note) : nullptr;
    switch (m_cmd)
    {
        case kCmdShowStem: note->m_shapeByte &= (uint8_t) ~CRawNote::kHideStem; break;
        case kCmdHideStem:
            if (beam != nullptr)
                beam->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
            note->SetBeamed (false);
            note->m_shapeByte |= CRawNote::kHideStem;
            break;
        case kCmdStemHeight:
            if (beam != nullptr)
            {
                // The beam is only marked here; RepairBeams does its work in EndVoice, after the
                // notes have their new heights.
                beam->SetRepairMark (true);
                static_cast<CBeam*> (beam)->m_beamFlags |= CBeam::kNeedsPlacement;
                SetChanged (true);
            }
            // The note holds the difference from 14: a height of 20 is stored as 6, and 14 as 0.
            note->SetStemHeight (s_stemHeight - 14);
            break;
        default: break;
    }
}

void CStemTask::EndVoice()
{
    if (! m_bChanged || m_pTrkBar == nullptr)
        return;
    m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 1);
    SetChanged (false);
}
