/*
 * Keeps a head's pitch, staff position and accidental in step while it is entered, respelled,
 * transposed or moved to another staff. Most paths take the clef and key at the note from
 * ClefAndKey, change two of the three values and derive the third through gPitchUtil. Percussion
 * heads take position and head shape from the track's own mapping instead. Several methods work on
 * the selected heads, so the selection is part of their input. StepPitch and ChangeHeadStaff do
 * not call RedoHeads themselves, unlike the transposing methods.
 */
#include <vector>
#include "items/CRawNote.h"
#include "items/CPitchUtil.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "app/AppGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"

namespace
{
// Semitones that an accidental code adds to the plain letter. Codes 0 and 3 both give 0, so a
// caller that must tell "no sign" from code 3 has to compare the codes themselves.
int Alter (int code)
{
    switch (code)
    {
        case 1: return 1;
        case 2: return -1;
        case 4: return 2;
        case 5: return -2;
        default: return 0;
    }
}

// Whether the note is held in the chain's track bar.
bool HeldIn (const TRecordChain& c, const CRawNote* note)
{
    return c.trkBar != nullptr && c.trkBar->GetItems() != nullptr && c.trkBar->GetItems()->Holds (note);
}

// Clef and key in force at the note on a head's staff; a note outside the chain's track bar
// takes the chain staff's at the start of the system.
void ClefAndKey (const TRecordChain& c, const CRawNote* note, int staff, int* pClef, int* pKey)
{
    if (HeldIn (c, note))
    {
        c.trkBar->FindClefAndKey (note->m_slot, staff, pClef, pKey, nullptr, c.staff);
        return;
    }
    *pClef = c.staff != nullptr ? c.staff->GetClef (staff) : 0;
    *pKey = c.staff != nullptr ? c.staff->GetKey() : 0;
    // Values outside the accepted ranges, 0 to 15 for keys and 0 to 13 for clefs, fall back to 0
    // before they reach the pitch helpers.
    if (*pKey < 0 || *pKey > 15)
        *pKey = 0;
    if (*pClef < 0 || *pClef > 13)
        *pClef = 0;
}

int TrackType (const CTrack* track) { return track != nullptr ? track->m_trackType : 0; }
} // namespace

// Derives accidental and position from the pitch, so the pitch must be set first. A spelling
// chosen earlier is replaced by the one the key gives.
void CRawNote::SpellHead (CHead* h, int clef, int key)
{
    h->SetAccidental (gPitchUtil.GetKeyAccidental (h->pitch, key));
    h->sPos = (int8_t) gPitchUtil.PitchToSPos (h->pitch, clef, key);
}

// Pitch of a staff position under an accidental code. Code 0 follows the key, and a code equal to
// the key's own changes nothing, since the looked-up pitch already contains it. The result is held
// within 0 to 127.
int CRawNote::PitchFromSPos (int sPos, int code, int clef, int key, CHead* h)
{
    if (code == 0)
        return gPitchUtil.SPosToPitch (sPos, clef, key);
    int pitch = 0, keyCode = 0;
    gPitchUtil.SPosToPitchEx (sPos, clef, key, &pitch, &keyCode);
    if (code != keyCode)
    {
        switch (code)
        {
            case 1: pitch += 1; break;
            case 2: pitch -= 1; break;
            case 4: pitch += 2; break;
            // Besides the pitch this writes the head's accOffset, so a caller that resets the
            // offset must do so before the call, as InitHead does.
            case 5:
                pitch -= 2;
                if (h != nullptr)
                    h->accOffset = 24;
                break;
            // Code 3 cancels the key: where the key raises the position the pitch drops by one,
            // and where it lowers it the pitch rises by one.
            case 3: pitch += keyCode == 2 ? 1 : keyCode == 1 ? -1 : 0; break;
            default: break;
        }
    }
    return juce::jlimit (0, 127, pitch);
}

// Sets or, with a negative code, removes a head's accidental. The staff position stays and the
// pitch follows from it; afterwards the layout is redone, for the measure when the chain's track
// bar holds the note, else for this note alone.
void CRawNote::SetHeadAccidental (const TRecordChain& chain, int part, int accidental, bool bCourtesy, bool bLock)
{
    CHead* h = GetHead (part);
    if (h == nullptr)
        return;
    int clef, key;
    ClefAndKey (chain, this, h->GetStaff(), &clef, &key);
    // Starts again from 0, so the additions below do not pile up over repeated calls.
    h->accOffset = 0;
    if (accidental < 0)
    {
        h->SetAccidental (0);
        h->Set (CHead::kLockAcc, false);
        h->Set (CHead::kCourtesy, false);
        // With the sign gone, the pitch falls back to what the key gives at this position.
        h->pitch = (uint8_t) gPitchUtil.SPosToPitch (h->sPos, clef, key);
    }
    else
    {
        // Key 0 is passed instead of the key in force, so the sign replaces the key's alteration
        // and is not added to it. Where the key already raises the position, code 1 still means
        // one semitone above the plain letter, not two.
        int pitch = gPitchUtil.SPosToPitch (h->sPos, clef, 0) + Alter (accidental);
        if (accidental == 5)
            h->accOffset = (uint8_t) (h->accOffset + 24);
        h->pitch = (uint8_t) juce::jlimit (0, 127, pitch);
        h->SetAccidental (accidental);
        h->Set (CHead::kCourtesy, bCourtesy);
        // Adds to the offset for code 5, so a courtesy sign with that code ends at 36.
        if (bCourtesy)
            h->accOffset = (uint8_t) (h->accOffset + 12);
        // A courtesy accidental is locked even when the caller did not ask for a lock.
        h->Set (CHead::kLockAcc, bCourtesy || bLock);
    }
    // The measure's shown accidentals depend on this head; the notes after it in its stream
    // are laid out again with them.
    if (HeldIn (chain, this))
    {
        chain.trkBar->RedoAccidentals (chain.staff);
        chain.trkBar->RedoHeadsFrom (GetItemSV(), m_slot);
        if (! IsNote())
            RedoHeads(); // the stream walk takes notated notes only
    }
    else
        RedoHeads();
}

// Fills a new head from an entry record, starting either from its pitch or from its staff
// position. Clef and key are the record's here; the chain serves for the track, the neighbouring
// notes and respelling.
void CRawNote::InitHead (const TRecordChain& chain, CHead* h, const TInsertRecord& rec)
{
    if (h == nullptr)
        return;
    // Set before the branches because entry by position reads it below, also when looking for
    // other heads at this position. Entry by pitch overwrites it.
    h->sPos = (int8_t) rec.sPos;
    const int voice = GetVoice();
    const CTrack* track = chain.track;
    // The track decides pitch, position and head shape here, so the accidental and stem steps
    // further down are skipped.
    if (track != nullptr && track->m_trackType == CTrack::kPercussion)
    {
        if (rec.bByPitch)
        {
            h->pitch = (uint8_t) juce::jlimit (0, 127, rec.pitch);
            h->sPos = (int8_t) track->PitchToSPos (h->pitch, voice, rec.clef, rec.key);
        }
        else
            h->pitch = (uint8_t) juce::jlimit (0, 127, track->SPosToPitch (rec.sPos, voice, rec.clef, rec.key));
        h->SetHeadTypeBits (track->GetHeadForPitch (h->pitch, voice, 0));
        return;
    }
    if (rec.bSlash || rec.bChordSlash)
        SetValueFlag (kRhythmic, true);
    if (rec.bByPitch)
    {
        h->pitch = (uint8_t) juce::jlimit (0, 127, rec.pitch);
        h->SetAccidental (gPitchUtil.GetKeyAccidental (h->pitch, rec.key));
        h->sPos = (int8_t) gPitchUtil.PitchToSPos (h->pitch, rec.clef, rec.key);
        const int acc = h->GetAccidental();
        // the entry asked for the other spelling of a black key
        if (acc != 0 && acc != 3 && rec.spelling != 0 && rec.spelling != acc)
        {
            // respelling works on the selected heads: this head alone for the moment
            std::vector<bool> selected;
            // The selection flags are saved first and put back afterwards, so the user's selection
            // survives. Without the narrowing, other selected heads of the chord would be
            // respelled too.
            for (int i = 0; i < m_numParts; ++i)
            {
                selected.push_back (GetHead (i)->IsSelected());
                GetHead (i)->SetSelected (GetHead (i) == h);
            }
            RespellInKey (chain);
            for (int i = 0; i < m_numParts; ++i)
                GetHead (i)->SetSelected (selected[(size_t) i]);
        }
    }
    else
    {
        int code = juce::jlimit (0, 5, rec.accidental);
        // an accidental earlier in the bar on this position carries to the new head
        if (chain.trkBar != nullptr)
            for (CScoreItem* it = nullptr; chain.trkBar->GetNextAnyNoteSV (it, GetItemSV());)
            {
                auto* n = static_cast<CRawNote*> (it);
                for (int i = 0; i < n->m_numParts; ++i)
                    if (const CHead* o = n->GetHead (i); o != h && o->sPos == h->sPos)
                        code = o->GetAccidental();
            }
        h->accOffset = 0;
        h->pitch = (uint8_t) PitchFromSPos (h->sPos, code, rec.clef, rec.key, h);
        h->SetAccidental (code);
    }
    SetStemDir (chain, 3, true);
}

// Swaps selected heads to the neighbouring letter, choosing the new accidental from the old one
// and the letter. The pitch is not written here. Tablature is left alone.
void CRawNote::RespellInKey (const TRecordChain& chain)
{
    if (IsTablature())
        return;
    for (int i = 0; i < m_numParts; ++i)
    {
        CHead* h = GetHead (i);
        if (! h->IsSelected())
            continue;
        int clef, key;
        ClefAndKey (chain, this, h->GetStaff(), &clef, &key);
        const int letter = gPitchUtil.GetSPosDegree (h->sPos, clef, 0);
        int acc = h->GetAccidental();
        // A head that shows no sign still sounds with the key's alteration, so that one decides
        // the swap.
        if (acc == 0)
            acc = gPitchUtil.GetKeyStepAccidental (letter, key);
        int move = 0, code = acc;
        // Degrees count from 0 for C. C and F have only a semitone below them, E and B only a
        // semitone above, and D, G and A a whole tone on both sides; this decides which swaps
        // exist.
        const bool dga = letter == 1 || letter == 4 || letter == 5;
        const bool cf = letter == 0 || letter == 3;
        switch (acc)
        {
            case 0: case 3:
                // C becomes B with code 1 and E becomes F with code 2. D, G and A have no such
                // partner and stay.
                if (cf) move = -1, code = 1;
                else if (! dga) move = 1, code = 2;
                break;
            case 1:
                // C with code 1 becomes D with code 2, while E with code 1 becomes plain F,
                // because E and F are only a semitone apart.
                if (dga || cf) move = 1, code = 2;
                else move = 1, code = 0;
                break;
            case 2:
                // F with code 2 becomes plain E, while D with code 2 becomes C with code 1.
                if (cf) move = -1, code = 0;
                else move = -1, code = 1;
                break;
            case 4:
                if (dga || cf) move = 1, code = 0;
                else move = 1, code = 1;
                break;
            case 5:
                // D with code 5 becomes plain C. C and F stay as they are, since the letter below
                // them is only a semitone away.
                if (! cf) move = -1, code = 0;
                break;
            default: break;
        }
        if (move == 0 && code == acc)
            continue;
        h->SetAccidental (code);
        MovePart (chain.trkBar, i, move);
    }
    m_staffByte |= 1;
}

// Transposes the selected heads: mode 0 by an interval, mode 1 by steps within the key, other
// modes by semitones. Afterwards the stem direction is set again, except for rhythmic and grace
// notes, and the heads are laid out.
void CRawNote::TransposeBy (const TRecordChain& chain, int amount, int mode, bool bKeepSpelling)
{
    if (IsTablature())
        return;
    const CTrack* track = chain.track;
    // True only with a track present, since TrackType gives 0 without one; the percussion branches
    // rely on this when they use track.
    const bool percussion = TrackType (track) == 3;
    for (int i = 0; i < m_numParts; ++i)
    {
        CHead* h = GetHead (i);
        if (! h->IsSelected())
            continue;
        int clef, key;
        ClefAndKey (chain, this, h->GetStaff(), &clef, &key);
        if (percussion && mode != 2)
        {
            const int dir = amount >= 0 ? 1 : -1;
            // Only the sign of amount counts here: the head goes to the nearest position in that
            // direction that has a drum pitch. If none turns up between -14 and 14, the pitch
            // stays.
            for (int pos = h->sPos + dir; pos >= -14 && pos <= 14; pos += dir)
                if (const int p = track->GetDrumPitchAt (pos, GetVoice()); p != 0)
                {
                    h->pitch = (uint8_t) p;
                    break;
                }
        }
        else if (mode == 0)
        {
            // The written letter and the alteration it carries in effect (the key's when the
            // head shows none).
            int step = gPitchUtil.GetSPosDegree (h->sPos, clef, 0);
            const int before = step;
            int code = h->GetAccidental() != 0 ? h->GetAccidental() : gPitchUtil.GetKeyStepAccidental (step, key);
            // Changes step and code in place and returns the semitones moved. The old step is kept
            // in before because the difference gives the staff steps to move.
            const int semis = gPitchUtil.TransposeByInterval (&step, &code, amount);
            const int pitch = h->pitch + semis;
            // Out of the MIDI range the head stays as it was.
            if (pitch < 0 || pitch > 127)
                continue;
            const int newPos = h->sPos + (step - before);
            int keyPitch = 0, keyCode = 0;
            gPitchUtil.SPosToPitchEx (newPos, clef, key, &keyPitch, &keyCode);
            // An alteration that the key already gives at the new position needs no sign of its
            // own.
            if (Alter (keyCode) == Alter (code))
                code = 0;
            else if ((keyCode == 1 && code == 2) || (keyCode == 2 && code == 1))
                code = 3;
            h->pitch = (uint8_t) pitch;
            h->SetAccidental (code);
            h->Set (CHead::kShowAcc, true);
            // Moved last, since newPos was worked out from the old position.
            MovePart (chain.trkBar, i, step - before);
        }
        else if (mode == 1)
        {
            int step = gPitchUtil.GetSPosDegree (h->sPos, clef, 0);
            int code = h->GetAccidental();
            // Must run before MovePart, because step was read from the old position.
            gPitchUtil.TransposeStepInKey (&step, &code, amount, key, false);
            MovePart (chain.trkBar, i, amount);
            h = GetHead (i);
            h->pitch = (uint8_t) gPitchUtil.SPosToPitch (h->sPos, clef, key);
            if (bKeepSpelling)
            {
                // Derives the pitch again from the moved position and the carried code, replacing
                // the one set from the key just above.
                SetHeadAccidental (chain, i, code, false, false);
                h = GetHead (i);
            }
            else
            {
                h->SetAccidental (0);
            }
            h->Set (CHead::kLockAcc, false);
        }
        else
        {
            const int pitch = h->pitch + amount;
            if (pitch < 0 || pitch > 127)
                continue;
            // The pitch comes first, then SpellHead takes position and accidental from it.
            h->pitch = (uint8_t) pitch;
            SpellHead (h, clef, key);
        }
        if (percussion)
        {
            // The new pitch may belong to another drum, so head shape and position are read from
            // the track again.
            const int type = track->GetHeadForPitch (h->pitch, GetVoice(), 0);
            SetHeadType (i, type, 3);
            h = GetHead (i);
            h->sPos = (int8_t) track->PitchToSPos (h->pitch, GetVoice(), clef, key);
            h->Set (CHead::kShowAcc, false);
        }
    }
    if (! IsRhythmic() && ! IsGrace())
        SetStemDirection (track != nullptr ? track->GetStemDir (GetVoice()) : 0, TrackType (track));
    RedoHeads();
}

// Moves the whole chord, selected or not, from one key to another. TransposeHeadToKey handles the
// change of key in the given direction, and whole octaves are added on top.
void CRawNote::TransposeSteps (int fromKey, int toKey, int clef, int semitones)
{
    const int dir = semitones > 0 ? 1 : semitones < 0 ? -1 : 0;
    // Division cuts towards zero, so 14 gives 1, -14 gives -1 and -7 gives 0. Each octave adds 12
    // to the pitch and 7 to the staff position, which keeps the two in step.
    const int octaves = semitones / 12;
    const bool fromEnd = (dir > 0 && StemIsUp()) || (dir < 0 && ! StemIsUp());
    for (int k = 0; k < m_numParts; ++k)
    {
        CHead* h = GetHead (fromEnd ? m_numParts - 1 - k : k);
        int pos = h->sPos;
        int code = h->GetAccidental();
        const int change = gPitchUtil.TransposeHeadToKey (&pos, &code, clef, fromKey, toKey, dir);
        h->pitch = (uint8_t) juce::jlimit (0, 127, h->pitch + change + 12 * octaves);
        h->sPos = (int8_t) (pos + 7 * octaves);
        h->SetAccidental (code);
    }
    RedoHeads();
}

// Moves one head a semitone or a staff step up or down. A false result means the head was left
// unchanged: it is missing, in tablature, or the step would leave the range or not move the pitch
// the right way.
bool CRawNote::StepPitch (const CTrack* track, int part, int clef, int key, bool bUp, bool bChromatic)
{
    CHead* h = GetHead (part);
    if (h == nullptr || IsTablature())
        return false;
    const int shift = track != nullptr ? track->GetTransposeSteps() : 0;
    // Head pitches are compared with the track's range after its transposition is taken off: a low
    // end of 40 with a shift of -2 gives 42.
    const int low = track != nullptr ? track->GetRangeLow() - shift : 0;
    const int high = track != nullptr ? track->GetRangeHigh() - shift : 127;
    const int dir = bUp ? 1 : -1;
    if (bChromatic)
    {
        const int next = h->pitch + dir;
        if (next < low || next > high || next < 0 || next > 127)
            return false;
        if (TrackType (track) == 3)
        {
            h->pitch = (uint8_t) next;
            h->sPos = (int8_t) track->PitchToSPos (next, GetVoice(), clef, key);
            h->Set (CHead::kShowAcc, false);
            return true;
        }
        const int neighbour = gPitchUtil.SPosToPitch (h->sPos + dir, clef, key);
        // A semitone that stays short of the next position's pitch gets a spelling of its own.
        // Without key accidentals, 60 going up gives 61, below the neighbour at 62. From 64 the
        // next semitone, 65, is the neighbour itself, so the code goes on to the plain step below.
        if (bUp ? next < neighbour : next > neighbour)
        {
            h->pitch = (uint8_t) next;
            SpellHead (h, clef, key);
            h->Set (CHead::kShowAcc, h->GetAccidental() != 0);
            return true;
        }
    }
    const int pos = h->sPos + dir;
    const int pitch = gPitchUtil.SPosToPitch (pos, clef, key);
    // The new position must sound beyond the present pitch in the direction asked. An altered head
    // can already sound as high or as low as its neighbour, and then the step is refused.
    if (pitch < low || pitch > high || (bUp ? pitch <= h->pitch : pitch >= h->pitch))
        return false;
    h->sPos = (int8_t) pos;
    h->pitch = (uint8_t) pitch;
    h->SetAccidental (0);
    h->Set (CHead::kShowAcc, false);
    return true;
}

// Moves a head to another of the staves 0 to 2 and keeps its pitch, then brings the attached ties,
// glissandos, slides and other linked items along. With bMoveItems the items that start here
// change their own staff too.
bool CRawNote::ChangeHeadStaff (const TRecordChain& chain, int part, int delta, bool bMoveItems)
{
    CHead* h = GetHead (part);
    const int to = h != nullptr ? h->GetStaff() + delta : -1;
    if (h == nullptr || delta == 0 || to < 0 || to > 2)
        return false;
    const int oldSPos = h->sPos;
    h->SetStaff (to);
    if (TrackType (chain.track) != 3)
    {
        int clef = 0, key = 0;
        ClefAndKey (chain, this, to, &clef, &key);
        // The same pitch sits elsewhere under the new staff's clef, so the position and accidental
        // are derived again. Percussion heads keep their position, which makes shift 0 below.
        SpellHead (h, clef, key);
    }
    const int shift = h->sPos - oldSPos;
    CTrkBar* tb = chain.trkBar;
    // Past this test the track bar is known to exist, so tb can be used without further checks.
    if (! HeldIn (chain, this))
    {
        if (bMoveItems && part == 0)
            CBarItem::SetStaff (to);
        return true;
    }
    // For items that arrive at this head: their end follows it, while their start stays with the
    // other note.
    const auto endHere = [&] (CBarItem* item)
    {
        if (item == nullptr)
            return;
        item->SetEndStaff (to);
        item->SetEndSPos (h->sPos);
    };
    // For items that leave this head: their start follows it, and with bMoveItems their own staff
    // as well.
    const auto startHere = [&] (CBarItem* item)
    {
        if (item == nullptr)
            return;
        if (bMoveItems)
            item->SetStaff (to);
        item->SetStartStaff (to);
        item->SetSPos (h->sPos);
    };
    if (h->Has (CHead::kTieIn))
        endHere (tb->FindTieTo (this, part));
    if (h->Has (CHead::kGlissIn))
        endHere (tb->FindGlissandoTo (this, part));
    if (h->Has (CHead::kSlideIn))
        endHere (tb->FindSlideTo (this, part));
    if (h->Has (CHead::kTieOut))
        startHere (tb->FindTieFrom (this, part, false));
    if (h->Has (CHead::kGlissOut))
        startHere (tb->FindGlissandoFrom (this, part));
    if (h->Has (CHead::kSlideOut))
        startHere (tb->FindSlideFrom (this, part));
    // Items linked to the note as a whole move once, with the first head, and not again for each
    // head of a chord.
    if (part == 0)
    {
        std::vector<CBarItem*> moved;
        for (int mode : { 2, 3, 8, 9 })
            for (CBarItem* item : tb->GetLinkedItems (this, mode))
                moved.push_back (item);
        const TItemPlace place = PlaceOf (chain, nullptr);
        for (CBarItem* item : moved)
        {
            // Start and end move by the same amount, so the item keeps its shape: a head going
            // from -6 to 6 shifts both by 12.
            item->SetSPos (item->GetSPos (place) + shift);
            item->SetEndSPos (item->GetEndSPos() + shift);
            item->SetRepairMark (true);
        }
        if (bMoveItems)
            CBarItem::SetStaff (to);
    }
    return true;
}
