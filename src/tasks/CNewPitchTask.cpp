/*
 * Replaces the heads of a note with the captured chord. ChordHeads computes the wanted heads
 * without touching the note; DoItem uses them to skip a note that would not change, and BuildNote
 * uses them again to resize the note and write them in. SetChord has to run first, since without a
 * chord ChordHeads returns nothing and BuildNote hands the note back unaltered.
 */
#include "tasks/CNewPitchTask.h"
#include <algorithm>
#include <cstring>
#include "app/TError.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
constexpr uint32_t kShapeBits = 0xfcu; // head flags bits 2-7: the notehead shape
}

void CNewPitchTask::SetChord (const TChordNote* chord, int count)
{
    // A null chord counts as no notes, which makes the copy range below empty; a count above
    // kMaxChordNotes is cut so that the array is not overrun.
    m_numChord = chord != nullptr ? std::clamp (count, 0, kMaxChordNotes) : 0;
    std::copy (chord, chord + m_numChord, m_chord);
    m_param = m_numChord;
}

std::vector<CHead> CNewPitchTask::ChordHeads (CRawNote* note) const
{
    // without a captured chord (or a parameter beyond it) nothing can be spelled
    const int count = std::min (m_param, m_numChord);
    if (note == nullptr || note->GetNumParts() == 0 || count <= 0)
        return {};
    // The first head is the pattern for all new ones, so whatever is not set below, such as its
    // other flags, carries over from it.
    const CHead model = *note->GetHead (0);
    int clef = 0, key = 0;
    m_pTrkBar->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
    const bool percussion = m_pTrack != nullptr && m_pTrack->m_trackType == CTrack::kPercussion;
    const int voice = note->GetVoice();
    std::vector<CHead> heads ((size_t) count, model);
    for (int i = 0; i < count; ++i)
    {
        CHead* h = &heads[(size_t) i];
        // The pitch has to be stored first, because the staff position and shape are looked up
        // from it.
        h->pitch = (uint8_t) std::clamp ((int) m_chord[i].note, 0, 127);
        if (percussion)
        {
            h->sPos = (int8_t) m_pTrack->PitchToSPos (h->pitch, voice, 0, 0);
            const uint32_t shape = (uint32_t) m_pTrack->GetHeadForPitch (h->pitch, voice, 0);
            // Only bits 2 to 7 are replaced: shape 3 becomes 3 << 2 = 12, and bits 0 and 1 stay.
            h->flags = (h->flags & ~kShapeBits) | ((shape << 2) & kShapeBits);
        }
        else
            CRawNote::SpellHead (h, clef, key);
    }
    return heads;
}

void CNewPitchTask::DoItem()
{
    if (m_pCurItem != nullptr && m_pCurItem->GetStatus() == NOTE_OBJ)
    {
        auto* note = static_cast<CRawNote*> (m_pCurItem);
        std::vector<CHead> wanted = ChordHeads (note);
        std::vector<CHead> now;
        for (int i = 0; i < note->GetNumParts(); ++i)
            now.push_back (*note->GetHead (i));
        // the same heads in any order: the note would come out as it is
        const auto before = [] (const CHead& a, const CHead& b) { return std::memcmp (&a, &b, sizeof (CHead)) < 0; };
        // Both lists are sorted by their raw bytes, so a head that differs in any flag also counts
        // as different, even at the same pitch.
        std::sort (wanted.begin(), wanted.end(), before);
        std::sort (now.begin(), now.end(), before);
        if (! wanted.empty() && wanted.size() == now.size()
            && std::equal (wanted.begin(), wanted.end(), now.begin(), [] (const CHead& a, const CHead& b) { return std::memcmp (&a, &b, sizeof (CHead)) == 0; }))
            return;
    }
    CAddIntervalTask::DoItem();
}

CRawNote* CNewPitchTask::BuildNote (CRawNote* note)
{
    // The heads are held by value, so they stay valid while the note's record is resized below.
    const std::vector<CHead> heads = ChordHeads (note);
    if (heads.empty())
        return note;
    const int count = (int) heads.size();
    const bool wasDeleted = note->IsDeleted();
    if (count > note->GetNumParts())
    {
        // Adding parts can move the record, so the returned address replaces the old one from here
        // on.
        note = m_pTrkBar->AddNoteParts (note, nullptr, count - note->GetNumParts());
        if (note == nullptr)
            ThrowMemError();
    }
    // Dropping from the last head down leaves the indices of the others as they are.
    while (note->GetNumParts() > count)
        note->DeletePart (m_pTrkBar, note->GetNumParts() - 1);
    for (int i = 0; i < count; ++i)
        *note->GetHead (i) = heads[(size_t) i];
    // dropping heads may have marked a note of hidden heads deleted: it has heads again
    if (! wasDeleted)
        note->m_flags = (uint8_t) (note->m_flags & ~CBarItem::kDeleted);
    return note;
}
