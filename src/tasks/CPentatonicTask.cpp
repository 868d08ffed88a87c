/*
 * Moves the selected heads of each visited note into one of five scales, judged by the clef and
 * key at the note's slot and staff. DoItem changes the notes one by one; EndVoice then redoes what
 * depends on all of them, the accidentals and the beams.
 */
#include "tasks/CPentatonicTask.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/ComposerTools.h"
#include "score/TRecordChain.h"

void CPentatonicTask::DoItem()
{
    CRawNote* note = CurrentNoteMarkingSpanners();
    if (note == nullptr)
        return;
    int clef = 0, key = 0;
    m_pTrkBar->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
    const int scale = juce::jlimit (0, 4, m_param);
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        if (h->IsSelected())
        {
            int sPos = h->sPos, code = 0;
            // MapToScale takes sPos and code by address, so pitch, staff position and accidental
            // have to be stored together; keeping one old value would make the head sound and read
            // differently.
            const int pitch = gPitchUtil.MapToScale (&sPos, &code, clef, key, gComposerScales[scale]);
            h->pitch = (uint8_t) pitch;
            h->sPos = (int8_t) sPos;
            h->SetAccidental (code);
            if (scale == 0 && code == 1)
                note->RespellInKey (ChainOf (*m_pTrkBar));
        }
        note->SetStemDir (ChainOf (*m_pTrkBar), 3, false);
    }
    SetChanged (true);
}

void CPentatonicTask::EndVoice()
{
    if (m_pTrkBar == nullptr)
        return;
    m_pTrkBar->RedoAccidentals();
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 3);
}
