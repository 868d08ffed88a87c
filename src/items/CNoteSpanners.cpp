/*
 * Chooses the side on which a note's ties curve, places their ends, and keeps ties, head flags and
 * marks in step with the note. GetTieDir answers for one head position; AlignTies and
 * FixTiesAfterStem apply that answer to the tie items found through the track's bar. A head's
 * kTieOut flag and its tie item describe the same link, so DeleteTieOut changes both and
 * RelinkTiesOut rebuilds the flags from the items. Offsets grow downward but staff positions grow
 * upward: a tie above has a negative vertical offset and a positive m_height.
 */
#include "items/CNote.h"
#include <algorithm>
#include "items/CTie.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "score/TVoiceRange.h"

namespace
{
// The two voices that share a staff: the one reaching highest, and the next one with notes.
bool TopAndSecondVoice (CTrkBar* tb, int staff, int* top, int* second)
{
    TVoiceRange r {};
    if (tb == nullptr || tb->GetVoiceRanges (staff, &r, true) < 2)
        return false;
    int used = 0;
    *top = -1;
    // The strict comparison lets the lower voice number win a draw: if voices 0 and 2 both reach
    // 5, voice 0 is the top one.
    for (int v = 0; v < 8; ++v)
        if (r.voices[v].count > 0)
        {
            ++used;
            if (*top < 0 || r.voices[v].highest > r.voices[*top].highest)
                *top = v;
        }
    if (used < 2 || *top < 0)
        return false;
    *second = (*top + 1) & 7;
    for (int v = *top + 1; v < 8; ++v)
        if (r.voices[v].count > 0)
        {
            *second = v;
            break;
        }
    return true;
}

// The stem setting of the note's voice in the track of tb.
int StemSetting (const CTrkBar& tb, const CNote* n)
{
    // Without a score or track the answer is 0, which makes GetTieDir fall back on the stem's own
    // direction.
    const CTrack* track = tb.m_pScore != nullptr ? tb.m_pScore->GetTrack (tb.m_track) : nullptr;
    return track != nullptr ? (int) track->m_stemDirs[n->GetVoice() & 7] : 0;
}
} // namespace

// Returns true for a tie above. The rules run from strongest to weakest and the first that applies
// decides: voices sharing the staff, then the single head, then the head's place in the chord.
// stemDir matters for single heads only.
bool CNote::GetTieDir (CTrkBar* trkBar, int sPos, int stemDir)
{
    int top = 0, second = 0;
    if (TopAndSecondVoice (trkBar, GetStaff(), &top, &second))
        return GetVoice() == top;

    const bool up = StemIsUp();
    const int k = m_numParts;
    if (k <= 1)
    {
        // With the stem up, a following tied head that is shifted right forces the tie above,
        // before the track's stem setting is looked at.
        if (up && trkBar != nullptr)
        {
            int part = 0;
            CRawNote* next = trkBar->GetTiedNoteAfter (this, &part);
            if (next != nullptr && next->GetStatus() == NOTE_OBJ && next->GetHead (part) != nullptr
                && next->GetHead (part)->GetHOffset() > 0)
                return true;
        }
        if (stemDir == 1)
            return false;
        if (stemDir == 2)
            return true;
        return ! up;
    }

    // Heads are indexed upward from the bottom when the stem is up and downward from the top when
    // it is down, so the outer heads swap ends.
    const int highestHead = up ? k - 1 : 0;
    const int lowestHead = up ? 0 : k - 1;
    // The search stops at the last head; a position no head holds answers by its side.
    int i = -1;
    for (int h = 0; h < k; ++h)
        if (GetHead (h)->sPos == sPos)
        {
            i = h;
            break;
        }
    // Position 0 has no side of its own, so the tie there goes away from the stem.
    const bool basic = sPos > 0 ? true : sPos < 0 ? false : ! up;
    if (i < 0)
        return basic;
    // The outer heads curve outward. A chord of two is settled here; past these returns i lies
    // between 1 and k - 2, so k is at least 3 and both neighbours exist.
    if (i == highestHead)
        return true;
    if (i == lowestHead)
        return false;

    int tied = 0, shifted = 0;
    for (int h = 0; h < k; ++h)
    {
        tied += GetHead (h)->Has (CHead::kTieOut) ? 1 : 0;
        shifted += GetHead (h)->GetHOffset() != 0 ? 1 : 0;
    }
    const bool inner = ((shifted == 2 && k != 4) || shifted >= 3) && i != 0 && i != k - 1;
    const CHead* head = GetHead (i);
    const CHead* next = GetHead (i + 1);
    const CHead* prev = GetHead (i - 1);

    // With five ties and the stem up, heads 1 and 2 curve below and head 3 above; with the stem
    // down it is the reverse.
    if (tied == 5)
        return up != (i < 3);
    if (tied == 4)
    {
        if (shifted == 2 && k == 4)
            return true;
        if (i == 2)
            return up;
        if (i == 1)
            return ! up;
    }
    bool above = basic;
    if (above)
    {
        // A head shifted left drops its tie below when the next head lies under position 0 or more
        // than three positions higher.
        if (! inner && head->GetHOffset() < 0 && next != nullptr && (next->sPos < 0 || next->sPos > head->sPos + 3))
            above = false;
    }
    else
    {
        if (! up && ! inner && next != nullptr && next->GetHOffset() < 0)
            above = true;
        else if (up && ! inner && prev != nullptr && prev->GetHOffset() > 0)
            above = true;
        // This assigns rather than adds, so for a head shifted right it replaces what the
        // neighbour tests just chose.
        if (head->GetHOffset() > 0 && ! inner)
            above = tied > 2 && i != k - 1 && next != nullptr && next->sPos > head->sPos + 1;
    }
    if (k >= 3)
    {
        if (up && i == k - 2 && GetHead (k - 1)->GetHOffset() > 0)
            above = false;
        if (! up && i == 1 && GetHead (0)->GetHOffset() > 0)
            above = false;
    }
    return above;
}

// With bRecalc each outgoing tie gets a fresh side and height. Without it, only selected ties are
// placed again, and their side is read from the sign of m_height, zero counting as above.
void CNote::AlignTies (CTrkBar& trkBar, bool bRecalc)
{
    CTrkBar* const tb = &trkBar;
    const int k = m_numParts;
    const bool up = StemIsUp();
    const int index = GetNoteIndex();
    const bool halfOrShorter = index >= 2;
    const bool flagged = index >= 4 && ! HasBeam() && (m_shapeByte & kHideStem) == 0;
    int shifted = 0;
    for (int h = 0; h < k; ++h)
        shifted += GetHead (h)->GetHOffset() != 0 ? 1 : 0;
    TVoiceRange ranges {};
    const bool otherVoices = tb->GetVoiceRanges (GetStaff(), &ranges, true) > 1;

    for (int i = 0; i < k; ++i)
    {
        CHead* head = GetHead (i);
        if (! head->Has (CHead::kTieOut))
            continue;
        auto* tie = static_cast<CTie*> (tb->FindTieFrom (this, i, false));
        if (tie == nullptr || ! tie->IsTie())
            continue;
        bool above;
        if (bRecalc)
        {
            above = GetTieDir (tb, head->sPos, StemSetting (*tb, this));
            tie->SetAbove (above);
            const int h = index <= 2 ? 96 : 75;
            tie->m_height = (int16_t) (above ? h : -h);
        }
        else
        {
            if (! tie->IsSelected())
                continue;
            above = tie->m_height >= 0;
        }
        const bool last = i == k - 1;
        const bool atFlagEnd = last && flagged;
        const bool inner = i != 0 && ! last;
        const CHead* next = GetHead (i + 1);

        int sx, sy, ex;
        // A single head places its tie by side and stem. For index 3 with the stem up and the tie
        // above, sy is -48, sx 12 and ex 36, so the start moves right of its usual -36.
        if (k <= 1)
        {
            if (! above && ! up)
                sy = halfOrShorter ? 48 : 60;
            else if (above && up)
                sy = halfOrShorter ? -48 : -50;
            else
                sy = above ? -50 : 60;
            if ((! above && ! up) || (above && up))
            {
                if (! up)
                {
                    sx = -36;
                    ex = -12;
                }
                else
                {
                    sx = index <= 1 ? -36 : 12;
                    ex = 36;
                }
            }
            else
            {
                sx = -36;
                ex = 36;
            }
        }
        else
        {
            // Chord ties start from zero offsets; the steps below then add the room that shifted
            // heads, dots and flags need.
            sx = 0;
            sy = above ? -50 : 60;
            ex = 0;
        }

        const int right = halfOrShorter ? 112 : 162;
        if (GetNumDots() == 0)
        {
            if (inner && shifted >= 2)
            {
                if (up)
                    sx = right;
            }
            else
            {
                // A lower tie of a left-shifted head follows that head, unless it is at a flag or
                // the next head is higher.
                if (head->GetHOffset() < 0 && ! above && ! atFlagEnd && (next == nullptr || next->sPos <= head->sPos))
                {
                    sx -= halfOrShorter ? 106 : 156;
                    sy += last ? 12 : -12;
                }
                const bool toRight = head->GetHOffset() > 0
                                     || (! above && head->GetHOffset() == 0 && shifted > 1 && (inner || atFlagEnd))
                                     || (above && head->GetHOffset() <= 0 && up
                                         && ((next != nullptr && next->sPos == head->sPos + 1) || (last && atFlagEnd)));
                if (toRight)
                    sx = right;
            }
        }
        else if (k > 1)
        {
            const int dots = GetNumDots();
            // One dot gives 25 + 50 = 75 and two give 37 + 100 = 137. A shifted dot column, or an
            // upward flag with negative stem height, adds 100 more.
            sx += (dots >= 2 ? 37 : 25) + 50 * dots;
            if (HasValueFlag (kShiftDotsRight) || (atFlagEnd && up && GetStemHeight (nullptr, TrackTypeOf (ChainOf (trkBar)), true) < 0))
                sx += 100;
        }
        // These nudges add up and may cancel: if this head and the next are both shifted left, +12
        // and -12 leave sy unchanged.
        if ((inner && shifted > 1) || otherVoices)
        {
            if (next != nullptr && next->GetHOffset() < 0)
                sy -= 12;
            if (head->GetHOffset() < 0)
                sy += 12;
            if (next != nullptr && next->GetHOffset() > 0)
                sy += 12;
            if (head->GetHOffset() > 0)
                sy -= 12;
        }
        if (index <= 1)
            sx += 25;

        // part goes in as this head's index and is afterwards used as the head's index in the end
        // note, whose heads may be ordered differently.
        int part = i;
        CRawNote* endNote = tb->GetTiedNoteAfter (this, &part);
        if (endNote != nullptr && endNote->m_numParts > 1 && endNote->GetHead (part) != nullptr)
        {
            const int amount = endNote->GetNoteIndex() >= 2 ? 100 : 150;
            const CHead* hj = endNote->GetHead (part);
            const CHead* hn = endNote->GetHead (part + 1);
            int eShifted = 0;
            bool earlierLeft = false;
            for (int h = 0; h < endNote->m_numParts; ++h)
            {
                eShifted += endNote->GetHead (h)->GetHOffset() != 0 ? 1 : 0;
                if (h < part && endNote->GetHead (h)->GetHOffset() < 0)
                    earlierLeft = true;
            }
            const bool endUp = endNote->StemIsUp();
            const bool jInner = part != 0 && part != endNote->m_numParts - 1;
            const int highestJ = endUp ? endNote->m_numParts - 1 : 0;
            // The end follows the shifted head it meets. With other voices on the staff, it moves
            // only left, and only for an end note with its stem down.
            if (! otherVoices)
            {
                if (hj->GetHOffset() < 0)
                    ex -= amount;
                else if (hj->GetHOffset() == 0 && jInner && ! endUp && eShifted > 1 && earlierLeft)
                    ex -= amount;
                else if (hj->GetHOffset() > 0 && (part == highestJ || (above && hn != nullptr && hn->sPos > hj->sPos + 2)))
                    ex += amount;
            }
            else if (eShifted > 0 && ! endUp)
            {
                if (hj->GetHOffset() < 0 || (! above && hn != nullptr && hn->GetHOffset() < 0))
                    ex -= amount;
            }
        }
        // Both ends take the same vertical offset, which keeps the tie level.
        tie->m_startHOffset = (int16_t) sx;
        tie->m_startVOffset = (int16_t) sy;
        tie->m_endHOffset = (int16_t) ex;
        tie->m_endVOffset = (int16_t) sy;
    }
}

// Brings ties to the side that suits the current stem. Voices with automatic stems, and notes
// without a track, ask GetTieDir; the others take the side from the voice's fixed direction.
void CNote::FixTiesAfterStem (CTrkBar& trkBar, const CTrack* track, bool turned)
{
    const int voice = GetVoice();
    const bool byRule = track == nullptr || track->IsStemAuto (voice);
    const bool voiceUp = track != nullptr && track->GetStemDir (voice) == 1;
    for (int i = 0; i < m_numParts; ++i)
    {
        CHead* h = GetHead (i);
        if (! h->Has (CHead::kTieOut))
            continue;
        CBarItem* found = trkBar.FindTieFrom (this, i, false);
        if (found == nullptr)
        {
            // A flag whose tie item is gone is cleared here, so that the head no longer claims a
            // tie.
            h->Set (CHead::kTieOut, false);
            continue;
        }
        if (! found->IsTie())
            continue;
        auto* tie = static_cast<CTie*> (found);
        const bool above = byRule ? GetTieDir (&trkBar, tie->GetStartSPos(), 0) : voiceUp;
        // Flip runs only where the side differs, so ties already placed correctly are left alone.
        if (above != tie->IsAbove())
            tie->Flip (&trkBar);
    }
    // A turned stem matters to the beam's repair when the note sits at either end of the beam;
    // inner notes do not mark it.
    if (turned && HasBeam())
        if (CBarItem* beam = trkBar.FindBeam (this); beam != nullptr && (beam->GetSlot() == m_slot || beam->GetEndSlot() == m_slot))
            beam->SetRepairMark (true);
}

int CNote::GetMarkAttachSPos (const TItemPlace& at, bool bAbove, bool bGraceOnly)
{
    int pos = GetAttachSPos (at.staff, TrackTypeOf (at), bAbove, false, at.trkBar);
    if (bAbove && StemIsUp() && GetNoteIndex() >= 2 && ! HasBeam())
        --pos;
    // Marks are considered only when bar, staff and artist are all present, since their rectangles
    // cannot be measured otherwise. bGraceOnly limits this to grace notes.
    if (GetNumMarks() > 0 && (! bGraceOnly || IsGrace()) && at.bar != nullptr && at.staff != nullptr && at.artist != nullptr)
    {
        const float x = (float) at.bar->SlotToX (m_slot, at.staff);
        for (int i = 0; i < GetNumMarks(); ++i)
        {
            TMark* mark = GetMark (i);
            if (mark == nullptr)
                continue;
            const TRect r = GetMarkRect (*at.artist, at.score, at.page, *at.staff, TrackTypeOf (at), at.trkBar, x, mark);
            // Both edges become staff positions, because pos is held in those units and cannot be
            // compared with view coordinates.
            const int topPos = at.staff->YToSPos (at.page, r.y, GetStaff());
            const int bottomPos = at.staff->YToSPos (at.page, r.y + r.h, GetStaff());
            const bool fermataLike = mark->type == 25;
            if (bAbove)
            {
                if (fermataLike)
                    pos = topPos + 1;
                else if (pos > 3 && topPos >= pos)
                    pos = topPos + 1;
            }
            if (fermataLike)
                pos = topPos;
            else if (pos < -3 && bottomPos <= pos)
                pos = bottomPos - 1;
        }
    }
    return pos;
}

void CNote::DeleteTieOut (CTrkBar& trkBar, int part)
{
    if (CBarItem* t = trkBar.FindTieFrom (this, part, false))
        t->Delete (&trkBar);
    // The flag is cleared even if no tie item was found, so a stale flag does not survive the
    // call.
    if (CHead* h = GetHead (part))
        h->Set (CHead::kTieOut, false);
}

// Flags are cleared first and set again from the tie items at this slot, staff and voice. Returns
// whether any tie matched a head.
bool CNote::RelinkTiesOut (CTrkBar& trkBar)
{
    CTrkBar* const tb = &trkBar;
    for (int i = 0; i < m_numParts; ++i)
        GetHead (i)->Set (CHead::kTieOut, false);
    bool found = false;
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, TIE_OBJ, GetItemSV());)
    {
        auto* tie = static_cast<CTie*> (it);
        if (tie->m_slot != m_slot)
            continue;
        for (int i = 0; i < m_numParts; ++i)
        {
            CHead* h = GetHead (i);
            // A head already flagged is passed over, so two ties with the same position and pitch
            // claim two unison heads instead of one twice.
            if (h->sPos == tie->m_startSPos && h->pitch == tie->GetPitch() && ! h->Has (CHead::kTieOut))
            {
                h->Set (CHead::kTieOut, true);
                found = true;
                break;
            }
        }
    }
    // Recalculating replaces the sides, heights and offsets the matched ties had before.
    if (found)
        AlignTies (trkBar, true);
    return found;
}
