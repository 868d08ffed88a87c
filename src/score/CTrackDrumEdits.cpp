// Drum-map edits of a percussion track: the notes playing an instrument follow its entry's
// head, staff position and voice.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CTieType.h"
#include "items/CTranscriber.h"
#include "score/CDocumentHost.h"
#include "score/CLine.h"
#include "score/ConstructItem.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"

namespace
{
// Changes an entry of a track's drum map and carries the change into the notes, which are matched
// to entries by pitch. SetDrumHead and SetDrumStaffPos patch the matching heads where they stand;
// SetDrumPitch hands over to ApplyDrumMap, which may also move heads into another voice and then
// notates the voices concerned again. AssignDrumVoices sets the voices of raw notes from the map
// and goes on to SetDrumStaffPos when they share a single pitch. Beams are marked while a bar is
// walked and repaired once after it.
constexpr uint32_t kAccidentalBits = 7u << 29; // the top three bits of a head's flag word

// Marks a beam for the repair pass (selected, rebuild bit).
void MarkBeam (CBarItem* beam)
{
    if (beam == nullptr)
        return;
    beam->SetSelectBit (true);
    beam->m_staffByte = (uint8_t) (beam->m_staffByte | 1);
}

// Where two entries share a pitch, the lower index wins.
int FirstEntryWithPitch (const CTrack& t, int pitch)
{
    for (int i = 0; i < CTrack::kNumDrumParts; ++i)
        if (t.m_drumParts[i].pitch == pitch)
            return i;
    return -1;
}

// The live notes (raw and notated) of a track bar, collected first: the walks below change
// the buffer.
std::vector<size_t> NoteOffsets (CTrkBar& tb)
{
    // Offsets are kept instead of pointers because they still hold when the buffer moves to
    // another address.
    std::vector<size_t> list;
    for (CScoreItem* it = nullptr; tb.GetNextAnyNote (it);)
        list.push_back ((size_t) (reinterpret_cast<const uint8_t*> (it) - static_cast<const uint8_t*> (tb.m_pItems->getData())));
    return list;
}

// The pointer is good only until the bar's buffer changes, so it has to be fetched again after
// such a call. m_pItems must not be null.
CRawNote* NoteAt (CTrkBar& tb, size_t offset) { return reinterpret_cast<CRawNote*> (static_cast<uint8_t*> (tb.m_pItems->getData()) + offset); }
} // namespace

// Heads are matched by pitch alone, without a look at the voice; other heads of a chord stay as
// they are.
void CTrack::SetDrumHead (int part, int head)
{
    if (part < 0 || part >= kNumDrumParts)
        return;
    m_drumParts[part].head = (int16_t) head;
    const int pitch = m_drumParts[part].pitch;
    for (int b = 0; b < GetNumTrkBars(); ++b)
        for (CScoreItem* it = nullptr; GetTrkBar (b)->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            for (int p = 0; p < note->m_numParts; ++p)
                if (note->GetHead (p)->pitch == pitch)
                    note->GetHead (p)->SetHeadTypeBits (head);
        }
}

// A pitch that already belongs to an entry, this one included, is refused, which keeps pitch
// usable as the key. Notes on the old pitch are not transposed; ApplyDrumMap fits notes already on
// the new pitch to this entry.
void CTrack::SetDrumPitch (const TLayoutContext& lc, int part, int pitch)
{
    if (part < 0 || part >= kNumDrumParts || FirstEntryWithPitch (*this, pitch) >= 0)
        return;
    m_drumParts[part].pitch = (int16_t) pitch;
    ApplyDrumMap (lc, false);
}

void CTrack::SetDrumStaffPos (const TLayoutContext& lc, int part, int staffPos)
{
    if (part < 0 || part >= kNumDrumParts)
        return;
    m_drumParts[part].staffPos = (int16_t) staffPos;
    const int pitch = m_drumParts[part].pitch;
    for (int b = 0; b < GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = GetTrkBar (b);
        if (tb->m_pItems == nullptr)
            continue;
        bool marked = false;
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            CBarItem* beam = note->HasBeam() ? tb->FindBeam (note) : nullptr;
            for (int p = 0; p < note->m_numParts; ++p)
            {
                CHead* h = note->GetHead (p);
                if (h->pitch != pitch)
                    continue;
                if (beam != nullptr)
                {
                    MarkBeam (beam);
                    marked = true;
                }
                if (h->Has (CHead::kTieOut))
                {
                    // The tie holds staff positions of its own for both ends, so they have to
                    // follow the head. A head flagged as tied loses the flag when no tie is found.
                    if (auto* tie = static_cast<CTieType*> (tb->FindTieFrom (note, p, false)))
                    {
                        tie->SetSPos (staffPos);
                        tie->SetEndSPos (staffPos);
                    }
                    else
                        h->Set (CHead::kTieOut, false);
                }
                h->sPos = (int8_t) staffPos;
                note->RedoHeads();
            }
        }
        if (marked)
            tb->RepairBeams (lc, 2);
    }
}

// Works in two stages: bar by bar, heads are fitted to their entries and those of another voice
// lifted out as single notes; then the voices touched are notated over all bars and the rests
// placed anew.
void CTrack::ApplyDrumMap (const TLayoutContext& lc, bool bPitchFromStaffPos)
{
    bool voiceMarked[8] = {};
    for (int b = 0; b < GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = GetTrkBar (b);
        if (tb->m_pItems == nullptr)
            continue;
        std::vector<std::vector<uint8_t>> added;
        bool marked = false;
        for (size_t offset : NoteOffsets (*tb))
        {
            CRawNote* note = NoteAt (*tb, offset);
            if (note->HasBeam())
                if (CBarItem* beam = tb->FindBeam (note))
                {
                    MarkBeam (beam);
                    marked = true;
                    note = NoteAt (*tb, offset);
                }
            for (int j = 0; j < note->m_numParts;)
            {
                CHead* h = note->GetHead (j);
                // Here the position decides the pitch: the first entry at that position with a
                // pitch other than 0 supplies it. The entry applied below is then found by pitch,
                // so it can be a different one if the pitch occurs twice.
                if (bPitchFromStaffPos)
                    for (const TDrumPart& e : m_drumParts)
                        if (e.staffPos == h->sPos && e.pitch != 0)
                        {
                            h->pitch = (uint8_t) e.pitch;
                            break;
                        }
                const int entry = FirstEntryWithPitch (*this, h->pitch);
                if (entry < 0)
                {
                    ++j;
                    continue;
                }
                const TDrumPart& e = m_drumParts[entry];
                if (note->GetVoice() == e.voice)
                {
                    // MovePart takes a difference: a head at 5 whose entry says 3 is moved by -2.
                    note->MovePart (tb, j, e.staffPos - h->sPos);
                    h->SetHeadTypeBits (e.head);
                    h->flags &= ~kAccidentalBits;
                    ++j;
                    continue;
                }
                // the head moves to its instrument's voice as a note of its own; both voices
                // are notated again afterwards
                if (note->GetStatus() != RAWNOTE_OBJ)
                {
                    note = static_cast<CRawNote*> (ConstructItem (RAWNOTE_OBJ, note));
                    note->SetStatus (RAWNOTE_OBJ);
                }
                voiceMarked[note->GetVoice()] = true;
                voiceMarked[e.voice & 7] = true;
                // The copy has room for the fixed part and one 16-byte head, so its counts of
                // heads and marks must be cut to 1 and 0 to match.
                std::vector<uint8_t> copy (CRawNote::kFixedLength + 16);
                std::memcpy (copy.data(), (const void*) note, CRawNote::kFixedLength);
                std::memcpy (copy.data() + CRawNote::kFixedLength, (const void*) h, 16);
                auto* single = reinterpret_cast<CRawNote*> (copy.data());
                single->m_numParts = 1;
                single->SetNumMarks (0);
                single->SetLength ((int) copy.size());
                single->SetVoice (e.voice);
                CHead* sh = single->GetHead (0);
                sh->sPos = (int8_t) e.staffPos;
                sh->SetHeadTypeBits (e.head);
                sh->flags &= ~kAccidentalBits;
                single->m_stemByte = (uint8_t) (e.voice == 1 ? (single->m_stemByte & ~1) : (single->m_stemByte | 1));
                added.push_back (std::move (copy));
                // j stays put, since the next head takes the index of the deleted one.
                note->DeletePart (tb, j);
                note = NoteAt (*tb, offset);
            }
            note->RedoHeads();
        }
        if (marked)
            tb->RepairBeams (lc, 2);
        // Insertion waits until the walk is over, because a new record could shift those that the
        // remaining offsets point to.
        for (const auto& record : added)
            tb->InsertItem (reinterpret_cast<const CScoreItem*> (record.data()), true);
        tb->PackItems();
    }
    bool any = false;
    for (bool v : voiceMarked)
        any = any || v;
    // If no head changed voice, the edits in place are enough and nothing is notated again.
    if (! any || m_pScore == nullptr)
        return;
    gTranscriber.Init (LayoutContextOf (m_pScore, lc), 120, true, true, false);
    const int last = std::max (0, GetNumTrkBars() - 1);
    for (int v = 0; v < 8; ++v)
        if (voiceMarked[v])
            gTranscriber.Notate (m_number, 0, last, 0, 0, v);
    for (int b = 0; b < GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = GetTrkBar (b);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
            tb->PlaceRest (static_cast<CRest*> (it));
    }
    // ReduceRests is given the score but no track, so the track is selected before the call.
    if (CSelect* sel = m_pScore->GetSelection())
    {
        sel->SelectTracks (m_number, 0, m_number, 0, false);
        DocumentHost().ReduceRests (m_pScore, juce::String(), nullptr);
    }
}

// The voice belongs to the whole note, so in a chord the last head with an entry decides: entries
// of voices 0 and 1, in that order, leave the note in voice 1.
void CTrack::AssignDrumVoices (const TLayoutContext& lc)
{
    std::set<int> pitches;
    int lastVoice = 0;
    for (int b = 0; b < GetNumTrkBars(); ++b)
        for (CScoreItem* it = nullptr; GetTrkBar (b)->GetNextRawNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            for (int p = 0; p < note->m_numParts; ++p)
            {
                const int pitch = note->GetHead (p)->pitch;
                pitches.insert (pitch);
                if (const int entry = FirstEntryWithPitch (*this, pitch); entry >= 0)
                    note->SetVoice (m_drumParts[entry].voice);
            }
            lastVoice = note->GetVoice();
        }
    // Only a track whose raw notes all share one pitch goes on; a track without any also ends
    // here.
    if (pitches.size() != 1)
        return;
    const int pitch = *pitches.begin();
    // A pitch that has no entry matches nothing, and the staff position and line map stay
    // unchanged.
    for (int i = 0; i < kNumDrumParts; ++i)
        if (m_drumParts[i].pitch == pitch && m_drumParts[i].voice == lastVoice)
        {
            SetDrumStaffPos (lc, i, 0);
            SetLineMap (256, true);
            return;
        }
}
