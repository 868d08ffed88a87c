/*
 * Builds a new record for each collected note out of its own timing and its mirror note's selected
 * pitches, and inserts it into the track bar the note came from. The base class has already copied
 * the notes and marked the originals deleted, so the pass reads only copies and earlier insertions
 * cannot disturb later ones. Beams are redone last, when the new notes are in place.
 */
#include "tasks/CReversePitchTask.h"
#include <cstring>
#include "items/CRawNote.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

void CReversePitchTask::ReverseNotes()
{
    const size_t n = m_noteCopies.size();
    std::vector<uint8_t> work;
    for (size_t k = 0; k < n; ++k)
    {
        // With four notes, note 0 pairs with 3 and note 1 with 2; the middle one of an odd count
        // pairs with itself.
        const CRawNote* own = Copy (k);
        const CRawNote* mirror = Copy (n - 1 - k);
        std::vector<CHead> heads;
        const CHead* model = own->GetHead (0);
        for (int i = 0; i < own->GetNumParts(); ++i)
            if (! own->GetHead (i)->IsSelected())
            {
                if (heads.empty())
                    model = own->GetHead (i);
                heads.push_back (*own->GetHead (i));
            }
        for (int i = 0; i < mirror->GetNumParts(); ++i)
        {
            const CHead* from = mirror->GetHead (i);
            if (! from->IsSelected())
                continue;
            // Whatever is not overwritten below, such as the clocks, comes from the note's own
            // head, so the rhythm stays.
            CHead h = *model;
            h.sPos = from->sPos;
            h.pitch = from->pitch;
            h.SetAccidental (from->GetAccidental());
            h.SetSelected (true);
            heads.push_back (h);
        }
        // The bytes after the heads are carried over unchanged. Going from one head to three moves
        // them 32 bytes further on.
        const int marksAt = CRawNote::kFixedLength + 16 * own->GetNumParts();
        const int marks = own->GetLength() - marksAt;
        // a note left without heads stays as it was
        if (heads.empty() || heads.size() > (size_t) CRawNote::kMaxHeads)
        {
            // The original is already marked deleted, so the copy must be inserted even when
            // nothing changes.
            Insert (m_noteTrkBars[k], own);
            continue;
        }
        work.assign ((size_t) (CRawNote::kFixedLength + 16 * (int) heads.size() + marks), 0);
        std::memcpy (work.data(), own->Bytes(), CRawNote::kFixedLength);
        std::memcpy (work.data() + CRawNote::kFixedLength, heads.data(), 16 * heads.size());
        if (marks > 0)
            std::memcpy (work.data() + CRawNote::kFixedLength + 16 * heads.size(), own->Bytes() + marksAt, (size_t) marks);
        auto* rec = reinterpret_cast<CRawNote*> (work.data());
        rec->m_numParts = (uint8_t) heads.size();
        rec->m_length = (int16_t) work.size();
        CTrkBar* tb = m_noteTrkBars[k];
        CRawNote* placed = Insert (tb, rec);
        placed->SetStemDir (ChainOf (*tb), 3, false);
        tb->RedoAccidentals();
    }
    for (size_t k = 0; k < n; ++k)
        if (k == 0 || m_noteTrkBars[k] != m_noteTrkBars[k - 1])
        {
            CTrkBar* tb = m_noteTrkBars[k];
            tb->AutoBeam (ProgramLayoutContext (tb->m_pScore), m_sv, 0);
            tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 1);
            AddTrkBarRect (tb);
        }
}
