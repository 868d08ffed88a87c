/*
 * Places a key signature at slot 0 of a measure and carries key or clef changes through the notes
 * that follow on the same track. AddKeySig creates and fills the item, then passes the work to
 * ApplyKeyChange, which transposes notes measure by measure up to a last measure. ApplyClef moves
 * the heads of one staff until its next clef. Both look up the clef in force first and apply the
 * starting slot to the first measure only. Where a measure opens a line, the line's staff record
 * is brought into step, since it holds its own key and clef.
 */
#include <algorithm>
#include <vector>
#include "score/CTrkBar.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/TVoiceRange.h"
#include "score/ScoreGlobals.h"
#include "app/CBuffer.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/CPitchUtil.h"

namespace
{
// Lies below the slots in use, so a test against it lets a whole measure through. ApplyKeyChange
// also reads it as the sign that the walk has left its first measure.
constexpr int kFromAnySlot = -32767;

// A missing track counts as type 0, so it passes the tests that turn away types 3 and 4.
int TrackTypeOf (const CTrack* track) { return track != nullptr ? track->m_trackType : 0; }

// Gives a staff only for a measure that opens a line and null for the rest, so callers can try
// each measure and update a line's staff once.
CStaff* SystemStaffOf (CScore* score, int bar, int track)
{
    CBar* b = score != nullptr ? score->GetBar (bar) : nullptr;
    if (b == nullptr || ! b->IsFirstInLine() || b->GetLine() == nullptr)
        return nullptr;
    return b->GetLine()->GetStaff (track);
}
} // namespace

// The slot serves only to look up the clef and the previous key; the item itself goes to the clock
// of slot 0. Track types 3 and 4 take no signature, yet that counts as success. False means the
// item could not be created.
bool CTrkBar::AddKeySig (int slot, int lastBar, int key, bool atonal, int semitones, bool beforeBar, int cancelType,
                         bool warning, bool courtesy, int colour)
{
    CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    const int type = TrackTypeOf (track);
    if (type == 3 || type == 4)
        return true;

    int clef = 0, prevKey = 0;
    FindClefAndKey (slot, 0, &clef, &prevKey, nullptr);
    const int c0 = SlotToClock (TItemSV { 0, 0 }, 0, true);
    const bool atScoreStart = c0 == 0 && m_number == 0;

    // The new signature is made before the old ones go, so a failed creation keeps the key.
    auto* ks = static_cast<CKeySig*> (CreateItem (KEYSIG_OBJ, c0));
    if (ks == nullptr)
    {
        if (! courtesy && atScoreStart && track != nullptr)
            track->SetKey (key);
        return false;
    }
    for (CScoreItem* it = nullptr; GetNextItem (it, KEYSIG_OBJ);)
        if (it != ks && static_cast<CBarItem*> (it)->GetClock() == c0)
        {
            static_cast<CBarItem*> (it)->Delete (nullptr); // only marked: the key change below redoes the bar
            // The replaced signature governed these notes, so its value overrides the key looked
            // up above. A courtesy signature changes no notes and keeps the looked-up key.
            if (! courtesy)
                prevKey = static_cast<CBarItem*> (it)->GetValue();
        }

    // Set before ApplyKeyChange runs, because that method copies this state into the flags of the
    // line's staff.
    m_bAtonal = atonal ? 1 : 0;
    ks->IBarItem (0, c0, 0);
    ks->SetStaff (0);
    ks->m_concertKey = (int8_t) key;
    ks->m_prevKey = (int8_t) prevKey;
    ks->SetKeyFlag (CKeySig::kWarning, warning);
    ks->SetKeyFlag (CKeySig::kBeforeBar, beforeBar);
    ks->SetCancelType (cancelType);
    ks->SetKeyFlag (CKeySig::kCourtesy, courtesy);
    ks->SetColor (colour);
    ks->m_atonal = atonal ? 1 : 0;
    ks->m_clef = (uint8_t) clef;
    const bool transposed = m_pScore != nullptr && m_pScore->m_bTransposed && track != nullptr;
    // The concert key is stored as given; only this second key is shifted by the track's
    // transposition, and only while the score is in transposed view.
    ks->m_key = (int8_t) (transposed ? gPitchUtil.TransposeKey (key, track->GetTransposeSteps()) : key);

    // A courtesy signature ends here: notes, staves and the track's own key stay as they are.
    if (courtesy)
        return true;
    ApplyKeyChange (0, lastBar, key, prevKey, semitones);
    if (atScoreStart && track != nullptr)
        track->SetKey (key);
    return true;
}

// Transposes from oldKey to newKey, starting at fromSlot in this measure and taking later measures
// whole. The measure it is called on is processed even if its number is already past lastBar. The
// new signature must be in place beforehand, as the key given to the staves is read back through
// FindClefAndKey.
void CTrkBar::ApplyKeyChange (int fromSlot, int lastBar, int newKey, int oldKey, int semitones)
{
    CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    if (TrackTypeOf (track) == 3)
        return;
    // The clamp keeps staff indexes inside the eight-entry arrays below and gives a missing track
    // one staff.
    const int numStaves = std::clamp (track != nullptr ? track->GetNumStaves() : 1, 1, 8);
    int clefs[8] = {};
    int key = 0;
    for (int s = 0; s < numStaves; ++s)
        FindClefAndKey (fromSlot, s, &clefs[s], s == 0 ? &key : nullptr, nullptr);

    for (CTrkBar* tb = this; tb != nullptr;)
    {
        if (CStaff* staff = SystemStaffOf (m_pScore, tb->m_number, m_track))
        {
            staff->SetKey (key);
            staff->m_flags = (uint16_t) (m_bAtonal != 0 ? (staff->m_flags | CStaff::kAtonal)
                                                         : (staff->m_flags & ~CStaff::kAtonal));
        }
        bool single[8] = {};
        for (int s = 0; s < numStaves; ++s)
        {
            TVoiceRange ranges;
            // Counted before the notes are touched. Stems are reset only on a staff with at most
            // one voice; with more, the existing directions stay.
            single[s] = tb->GetVoiceRanges (s, &ranges, false) <= 1;
        }
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            if (it->IsData())
                continue;
            auto* bi = static_cast<CBarItem*> (it);
            const int status = bi->GetStatus();
            if (status == CLEF_OBJ)
            {
                // Clefs are followed as they come, so each note is transposed with the clef in
                // force at its place. The value is held to the range 0 to 13.
                if (bi->GetStaff() < numStaves)
                    clefs[bi->GetStaff()] = std::clamp (bi->GetValue(), 0, 13);
                continue;
            }
            if (status == KEYSIG_OBJ)
            {
                // In the first measure fromSlot is normally 0, which spares the signature just
                // added. In later measures, up to lastBar, a signature that is not a courtesy is
                // removed, and its value becomes the old key for the notes after it.
                if (fromSlot == kFromAnySlot && ! static_cast<CKeySig*> (bi)->IsCourtesy())
                {
                    bi->Delete (tb);
                    oldKey = bi->GetValue();
                    if (CBar* prev = m_pScore->GetBar (tb->m_number - 1); prev != nullptr && prev->GetRightType() == 1)
                        prev->SetRightType (0);
                }
                continue;
            }
            if (status != NOTE_OBJ && status != RAWNOTE_OBJ)
                continue;
            auto* note = static_cast<CRawNote*> (bi);
            const int s = std::min (note->GetStaff(), numStaves - 1);
            if (note->m_slot >= fromSlot)
                note->TransposeSteps (oldKey, newKey, clefs[s], semitones);
            if (single[s] && track != nullptr)
                note->SetStemDirection (track->GetStemDir (note->GetVoice()), TrackTypeOf (track));
            // The lock is cleared on every head, even in notes before fromSlot, ahead of
            // RedoAccidentals going over the measure.
            for (int p = 0; p < note->m_numParts; ++p)
                note->GetHead (p)->Set (CHead::kLockAcc, false);
        }
        tb->RedoAccidentals();
        tb->RepairBeams (3);
        fromSlot = kFromAnySlot;
        if (tb->m_number >= lastBar)
            break;
        tb = tb->GetNextTrkBar();
    }
}

// Expects the new clef to be in place already: it is looked up at slot, and the shift is the
// distance from oldClef to it. Only heads on the given staff move, even in a chord that spans two
// staves.
void CTrkBar::ApplyClef (int slot, int staff, int oldClef)
{
    CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    if (TrackTypeOf (track) == 3)
        return;
    int clef = 0;
    FindClefAndKey (slot, staff, &clef, nullptr, nullptr);
    const int shift = gPitchUtil.GetClefShift (clef, oldClef);
    // Marks staff positions, offset by 128, where a head without an incoming tie was met; position
    // -3 uses entry 125. The marks last across measures, so a tie over the barline is still
    // recognised.
    bool met[256] = {};

    for (CTrkBar* tb = this; tb != nullptr;)
    {
        CBuffer list;
        const int n = tb->CollectBySlot (list);
        if (n < 0)
            return;
        bool stop = false;
        auto** items = static_cast<CBarItem**> (list.GetData());
        for (int i = 0; i < n; ++i)
        {
            CBarItem* bi = items[i];
            const int status = bi->GetStatus();
            // notes after the next clef of the sub-staff read in that clef and stay
            if ((status == NOTE_OBJ || status == RAWNOTE_OBJ) && bi->m_slot >= slot && ! stop)
            {
                auto* note = static_cast<CRawNote*> (bi);
                bool leave = false;
                for (int p = 0; p < note->m_numParts && ! leave; ++p)
                {
                    const CHead* h = note->GetHead (p);
                    const int pos = h->sPos + 128;
                    if (h->GetStaff() != staff || pos < 0 || pos > 255 || met[pos])
                        continue;
                    // A tie into a position not yet met comes from a note before the change, so
                    // the whole chord keeps its place. If the position was met, the tie's first
                    // note has moved and this one moves with it.
                    if (h->Has (CHead::kTieIn))
                        leave = true;
                    else
                        met[pos] = true;
                }
                if (leave)
                    continue;
                for (int p = 0; p < note->m_numParts; ++p)
                    if (note->GetHead (p)->GetStaff() == staff)
                        note->MovePart (tb, p, shift);
                if (track != nullptr && track->IsStemAuto (note->GetVoice()))
                    note->SetStemDirection (track->GetStemDir (note->GetVoice()), TrackTypeOf (track));
            }
            else if (status == CLEF_OBJ && bi->GetStaff() == staff)
            {
                clef = std::clamp (bi->GetValue(), 0, 13);
                // A clef at the starting slot is the change itself and does not stop the walk;
                // only a later one does.
                if (bi->m_slot > slot)
                    stop = true;
            }
            else if (status == KEYSIG_OBJ)
            {
                static_cast<CKeySig*> (bi)->m_clef = (uint8_t) clef;
            }
        }
        tb->RepairBeams (0);
        tb->RedoAccidentals();
        CTrkBar* next = tb->GetNextTrkBar();
        if (next == nullptr)
            return;
        // Done before the stop test, so a line that opens with the next measure gets the clef that
        // ended the walk.
        if (CStaff* s = SystemStaffOf (m_pScore, next->m_number, m_track))
            s->SetClef (clef, staff);
        if (stop)
            return;
        tb = next;
        slot = kFromAnySlot;
    }
}

void CTrkBar::RedoAfterKeyChange (const TLayoutContext& lc)
{
    if (m_pScore != nullptr)
        m_pScore->Recalc (lc);
    RedoClocks (nullptr, nullptr);
    RedoAccidentals();
}
