// Raw notes made from played notes (recording and MIDI file import).
#include <algorithm>
#include <cstring>
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "score/TPendingNote.h"
#include "score/AddRecordedNote.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

// Fits the played pitch and clock into range, creates a raw note in the track bar, then fills its
// header, flags and single head. The head's staff position comes from the clef and key found at
// the note's slot, so the header is filled before that lookup.
bool AddRecordedNote (CTrkBar& tb, const TPendingNote* note, int staff)
{
    if (note == nullptr || tb.m_pScore == nullptr)
        return false;
    staff = std::max (0, staff);
    const CTrack* track = tb.m_pScore->GetTrack (tb.m_track);
    int pitch = note->note;
    if (track != nullptr && tb.m_pScore->m_bTransposed && track->m_trackType != CTrack::kPercussion && track->m_trackType != CTrack::kTablature)
        pitch += track->m_transposeSteps;
    // Transposing can leave the MIDI range: 126 + 3 = 129 is stored as 127.
    pitch = std::clamp (pitch, 0, 127);
    const int clock = std::max (0, note->clock);
    auto* n = static_cast<CRawNote*> (tb.CreateItem (RAWNOTE_OBJ, clock, true));
    if (n == nullptr)
        return false;
    n->IBarItem (std::clamp<int> (note->voice, 0, 7), clock, tb.ClockToSlotOf (clock));
    // Wipes the record behind the header that IBarItem has just filled, so the note's own fields
    // must be set after this.
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (3);
    n->m_numParts = 1;
    n->m_shapeByte |= CRawNote::kWasRecorded;
    n->SetStaff (std::min (staff, 7));
    CHead* h = n->GetHead (0);
    int clef = 0, key = 0;
    tb.FindClefAndKey (n->GetSlot(), staff, &clef, &key, nullptr);
    h->pitch = (uint8_t) pitch;
    h->sPos = (int8_t) std::clamp (gPitchUtil.PitchToSPos (pitch, clef, key), -127, 127);
    h->SetStaff (std::min (staff, 7));
    h->onVelocity = (uint8_t) std::clamp<int> (note->velocity, 1, 127);
    h->offVelocity = note->releaseVelocity;
    h->clocks = (uint16_t) std::clamp (note->duration, 0, 0xffff);
    return true;
}
