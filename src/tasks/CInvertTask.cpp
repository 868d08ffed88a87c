/*
 * Turns the selected heads of the notes it visits upside down around a pivot staff position.
 * DoItem rewrites pitch, staff position and accidental together for one note; EndVoice then redoes
 * the measure's accidentals and repairs its beams, which waits until the voice's notes have been
 * mirrored.
 */
#include "tasks/CInvertTask.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/ComposerTools.h"
#include "score/TRecordChain.h"

void CInvertTask::DoItem()
{
    CRawNote* note = CurrentNoteMarkingSpanners();
    if (note == nullptr)
        return;
    int clef = 0, key = 0;
    m_pTrkBar->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
    for (int i = 0; i < note->GetNumParts(); ++i)
    {
        CHead* h = note->GetHead (i);
        if (h->IsSelected())
        {
            // With pivot 4 a head at 1 lands on 7. Accidental 1 then lowers the pitch a semitone
            // and 2 raises it, so the alteration is mirrored too.
            const int mirrored = 2 * gComposerSettings.pivot - h->sPos;
            int p = gPitchUtil.SPosToPitch (mirrored, clef, key);
            if (h->GetAccidental() == 1)
                --p;
            else if (h->GetAccidental() == 2)
                ++p;
            // the semitone may step outside the MIDI range at its ends
            p = juce::jlimit (0, 127, p);
            h->pitch = (uint8_t) p;
            h->sPos = (int8_t) gPitchUtil.PitchToSPos (p, clef, key);
            h->SetAccidental (gPitchUtil.GetKeyAccidental (p, key));
        }
        note->SetStemDir (ChainOf (*m_pTrkBar), 3, false);
    }
    SetChanged (true);
}

void CInvertTask::EndVoice()
{
    if (m_pTrkBar == nullptr)
        return;
    m_pTrkBar->RedoAccidentals();
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 3);
}
