/*
 * Lays out a note's heads and works out where beams, slurs and marks meet it. RedoHeads sorts the
 * heads from the stem's base to its tip and derives head shifts, dot offsets and accidental
 * columns from that order. The attachment methods lean on the same order when they take head 0 or
 * the last visible head as an outer end, so RedoHeads has to run after a change of head position
 * or stem side before they are asked. InitMark prepares a mark against those already on the note,
 * and AddMark stores a copy of one.
 */
#include "items/CNote.h"
#include "items/CBeam.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "drawing/SymbolTables.h"
#include "app/AppGlobals.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "score/CScore.h"
#include "libraries/TFontStorage.h"
#include "formats/CChunkFile.h"
#include <algorithm>
#include <cstring>

namespace
{
// Staff positions count half spaces, so even ones, negative ones included, are lines and odd ones
// are spaces.
bool OnLine (int sPos) { return (sPos & 1) == 0; }

// Accidental column occupancy: room for every head of a chord in each of eight columns.
struct TColumnEntry
{
    // Positions are already moved by 32 per staff, which keeps entries of different staves apart
    // but can leave the range of a head's 8-bit sPos. Both top and bottom belong to the occupied
    // range.
    int16_t top, bottom, sPos;
};
} // namespace

void CNote::IBarItemAt (const TRecordChain& chain, const TInsertRecord& rec)
{
    // The base fills the record first; the status is set last so that it is the one that stands.
    CRawNote::IBarItemAt (chain, rec);
    SetStatus (NOTE_OBJ);
}

int CNote::GetEndBar() const
{
    // The first trill running into a later bar decides; a trill that stays in the note's own bar
    // has 0 here and is passed over.
    for (int i = 0; i < GetNumMarks(); ++i)
        if (const TMark* m = GetMark (i); m != nullptr && m->IsTrillType() && m->trill.endBar != 0)
            return m->trill.endBar;
    return 0;
}

void CNote::SetScalePct (int pct)
{
    int selected = 0;
    for (int i = 0; i < m_numParts; ++i)
        selected += GetHead (i)->IsSelected() ? 1 : 0;
    // A partial selection scales just the chosen heads. With none or all of them selected the base
    // class handles the note as a whole. In a three-head chord with two selected, those two take
    // pct and the third keeps its own scale.
    if (selected > 0 && selected < m_numParts)
    {
        for (int i = 0; i < m_numParts; ++i)
            if (GetHead (i)->IsSelected())
                GetHead (i)->scalePct = (uint8_t) pct;
        return;
    }
    CRawNote::SetScalePct (pct);
}

int CNote::GetPartStaff (int part) const
{
    // When there is no head for the part, the staff of the note itself answers.
    const CHead* h = GetHead (part);
    return h != nullptr ? h->GetStaff() : GetStaff();
}

void CNote::SetPartSPos (int part, int sPos)
{
    // Stores the position and nothing more. Order, shifts and accidental columns stay as they were
    // until RedoHeads runs, so part numbers remain valid for a caller moving several heads.
    if (CHead* h = GetHead (part))
        h->sPos = (int8_t) sPos;
}

void CNote::CycleDots()
{
    CRawHead::CycleDots();
    // Read after the base has changed the dots, so that the heads' clocks follow the new duration,
    // clamped to the 16 bits they have.
    const int clocks = (int) GetDuration();
    for (int i = 0; i < m_numParts; ++i)
        GetHead (i)->clocks = (uint16_t) juce::jlimit (0, 65535, clocks);
    RedoHeads();
}

CRawHead* CNote::AddMark (CTrkBar& trkBar, const TMark* mark)
{
    // a full list takes no more: the note stays as it is
    if (GetNumMarks() >= kMaxMarks)
        return this;
    TMark copy;
    // Mark records differ in length by type, so only the bytes belonging to this type are read;
    // copying a full TMark could run past the end of the source. Working on a copy also leaves the
    // caller's mark unchanged.
    std::memcpy ((void*) &copy, (const void*) mark, (size_t) TMark::LengthForType (mark->type));
    // For a trill without a speed, note index 6 gives 480 >> 4 = 30, index 7 gives 15, and
    // anything below 6 takes 60.
    if (copy.IsTrillType() && copy.trill.clocks == 0)
        copy.trill.clocks = (uint8_t) (GetNoteIndex() >= 6 ? 480 >> (GetNoteIndex() - 2) : 60);
    return CRawHead::AddMark (trkBar, &copy);
}

// ---- head arrangement
void CNote::RedoHeads()
{
    // Flags of the last arrangement are dropped before the early returns, so a chord reduced to
    // one head does not keep them. kShiftDotsRight comes back only when a second moves a head on
    // an upward stem.
    m_staffByte &= (uint8_t) ~1;
    SetValueFlag (kShiftDotsRight, false);
    const int n = m_numParts;
    if (n == 0)
        return;
    // A lone head has no neighbours to avoid, so the sort and the column search are skipped. On a
    // line its dot moves by 1, into the space above.
    if (n == 1)
    {
        CHead* h = GetHead (0);
        h->SetHOffset (0);
        h->SetDotVOffset (OnLine (h->sPos) ? 1 : 0);
        h->accOffset = 0;
        const int t = h->GetHeadType();
        m_shapeByte = (uint8_t) ((m_shapeByte & ~kIsTablature) | (t >= 32 && t <= 58 ? kIsTablature : 0));
        return;
    }

    const bool up = StemIsUp();
    {
        // Sorted in a local copy and written back. Hidden heads go last. With the stem up the
        // order climbs from the lowest head, with the stem down it falls from the highest, so
        // positions 4, 0, 2 become 0, 2, 4 or 4, 2, 0. Heads can change their index here: a part
        // number taken earlier may name another head afterwards.
        CHead heads[kMaxHeads];
        std::memcpy ((void*) heads, GetHead (0), (size_t) n * sizeof (CHead));
        std::stable_sort (heads, heads + n, [up] (const CHead& a, const CHead& b) {
            if (a.IsHidden() != b.IsHidden())
                return ! a.IsHidden();
            if (a.GetStaff() != b.GetStaff())
                return up ? a.GetStaff() > b.GetStaff() : a.GetStaff() < b.GetStaff();
            return up ? a.sPos < b.sPos : a.sPos > b.sPos;
        });
        std::memcpy (GetHead (0), (const void*) heads, (size_t) n * sizeof (CHead));
    }

    // Walk from the top of the chord down.
    CHead* V[kMaxHeads];
    CHead* A[kMaxHeads];
    int nv = 0, na = 0;
    m_shapeByte &= (uint8_t) ~kIsTablature;
    // V gathers the visible heads and A those of them that show an accidental, both from top to
    // bottom, which for an upward stem is the sorted order reversed. Hidden heads are reset and
    // count for the tablature bit, but take no part in the spacing below.
    for (int k = 0; k < n; ++k)
    {
        CHead* h = GetHead (up ? n - 1 - k : k);
        const int t = h->GetHeadType();
        if (t >= 32 && t <= 58)
            m_shapeByte |= kIsTablature;
        h->SetHOffset (0);
        h->accOffset = 0;
        h->SetDotVOffset (OnLine (h->sPos) ? 1 : 0);
        if (h->IsHidden())
            continue;
        V[nv++] = h;
        if (h->ShowsAccidental() && ! IsRhythmic())
            A[na++] = h;
    }

    // Seconds.
    if (! up)
    {
        // The lower head of a unison or second goes to the left, unless the upper one has already
        // gone there: of 6, 5, 4 only 5 shifts. From the first shift on, lower heads standing on a
        // line put their dot in the space below (-1).
        bool below = false;
        for (int i = 0; i + 1 < nv; ++i)
        {
            CHead* upper = V[i];
            CHead* lower = V[i + 1];
            if (upper->GetStaff() == lower->GetStaff() && (lower->sPos == upper->sPos || lower->sPos == upper->sPos - 1)
                && upper->GetHOffset() == 0)
            {
                lower->SetHOffset (-1);
                below = true;
            }
            if (below && OnLine (lower->sPos))
                lower->SetDotVOffset (-1);
        }
    }
    else
    {
        // An upward stem is worked from the bottom, so the upper head of a clash goes to the
        // right; of 4, 5, 6 again only 5 shifts.
        for (int i = nv - 1; i > 0; --i)
        {
            CHead* lower = V[i];
            CHead* upper = V[i - 1];
            if (upper->GetStaff() == lower->GetStaff() && (upper->sPos == lower->sPos || upper->sPos == lower->sPos + 1)
                && lower->GetHOffset() == 0)
            {
                if (OnLine (lower->sPos))
                    lower->SetDotVOffset (-1);
                SetValueFlag (kShiftDotsRight, true);
                upper->SetHOffset (1);
            }
        }
        // From the second-highest visible head down: dots of shifted heads and those below
        // them move into the space above.
        bool met = false;
        // The top head's own shift is not looked at. With 5 over 4 the dot of 4 stays at -1, while
        // 8, 5, 4 meets the shifted 5 and turns the dot of 4 back to 1.
        for (int i = 1; i < nv; ++i)
        {
            CHead* h = V[i];
            met = met || h->GetHOffset() == 1;
            if (met && OnLine (h->sPos))
                h->SetDotVOffset (1);
        }
    }

    if (na == 1)
    {
        CHead* acc = A[0];
        // A single accidental stands at offset 0 and needs one more column, 24, when its own head
        // or a close neighbour is shifted to the left.
        if (acc->GetHOffset() < 0)
        {
            acc->accOffset = 24;
        }
        else
        {
            acc->accOffset = 0;
            if (! up)
            {
                // For an accidental at position 4, a left-shifted head anywhere from 2 to 7 pushes
                // it out, or from 1 to 7 when it is accidental 1.
                const int lo = acc->sPos - (acc->GetAccidental() == 1 ? 3 : 2);
                for (int i = 0; i < nv; ++i)
                    if (V[i] != acc && V[i]->GetHOffset() < 0 && V[i]->sPos >= lo && V[i]->sPos <= acc->sPos + 3)
                        acc->accOffset = 24;
            }
        }
    }
    else if (na > 1)
    {
        TColumnEntry columns[8][kMaxHeads]; // per call: layouts may run on several threads
        int counts[8] = {};
        // Heads shifted to the left occupy column 0 first, so the accidentals make way for them.
        // An accidental clashes with its own shifted head, so a head puts at most one entry into a
        // column and kMaxHeads entries are enough.
        for (int i = 0; i < nv; ++i)
            if (V[i]->GetHOffset() < 0)
            {
                const int s = V[i]->sPos - 32 * V[i]->GetStaff();
                columns[0][counts[0]++] = { (int16_t) (s + 1), (int16_t) (s - 1), (int16_t) s };
            }
        CHead* order[kMaxHeads];
        std::copy (A, A + na, order);
        // Three accidentals are placed as top, bottom, middle, so that the outer two can share the
        // inner column when they are far enough apart.
        if (na == 3)
            std::swap (order[1], order[2]);
        for (int k = 0; k < na; ++k)
        {
            CHead* h = order[k];
            const int s = h->sPos - 32 * h->GetStaff();
            const int top = s + 3;
            // Accidental 2 reaches one position below its head, the others three.
            const int bottom = h->GetAccidental() == 2 ? s - 1 : s - 3;
            int col = 0;
            for (; col < 8; ++col)
            {
                bool taken = false;
                for (int j = 0; j < counts[col] && ! taken; ++j)
                {
                    const TColumnEntry& en = columns[col][j];
                    // Ranges that meet clash only within five positions. At 6 and 0 the ranges
                    // 3..9 and -3..3 touch, but six positions apart they may share a column. At 5
                    // and 0 they clash, unless the upper one is accidental 2, whose range 4..8
                    // stays clear of 3.
                    taken = en.bottom <= top && bottom <= en.top && std::abs (en.sPos - s) <= 5;
                }
                if (! taken)
                    break;
            }
            // The first free column wins. The eight columns give offsets 0 to 168; when none is
            // free, 192 lies one step beyond the last.
            if (col < 8)
            {
                columns[col][counts[col]++] = { (int16_t) top, (int16_t) bottom, (int16_t) s };
                h->accOffset = (uint8_t) (24 * col);
            }
            else
            {
                h->accOffset = 192;
            }
        }

        // Packs closer when the top accidental is 3 and stands four or five positions above the
        // lowest. Without shifted heads, positions 5, 3, 0 with accidentals 3, 1, 1 get 0, 48, 24
        // from the search; the span of 5 takes 24 off the lower two and leaves 0, 24, 0. The
        // offsets are unsigned, so drop stops at 0.
        CHead* topAcc = A[0];
        CHead* bottomAcc = A[na - 1];
        const bool oneStaff = topAcc->GetStaff() == bottomAcc->GetStaff();
        const int span = topAcc->sPos - bottomAcc->sPos;
        const bool lowFlatOrNatural = bottomAcc->GetAccidental() == 2 || bottomAcc->GetAccidental() == 3;
        auto drop = [] (CHead* h, int by) { h->accOffset = (uint8_t) std::max (0, h->accOffset - by); };
        if (na == 3 && topAcc->GetAccidental() == 3 && oneStaff)
        {
            if (span == 5)
                drop (A[1], 24), drop (A[2], 24);
            else if (span == 4 && lowFlatOrNatural)
                drop (A[1], 12), drop (A[2], 12);
        }
        else if (na == 2 && topAcc->GetAccidental() == 3 && oneStaff)
        {
            if (span == 5)
                drop (bottomAcc, 24);
            else if (span == 4 && lowFlatOrNatural)
                drop (bottomAcc, 12);
        }
        if (na > 4)
        {
            // Acts when the second lowest accidental lies further out than the third lowest. Read
            // from third lowest to lowest, offsets 0, 48, 24 become 48, 0, 24, and 0, 24, 48
            // become 0, 48, 24. Offsets just change owners, so no new column comes into use.
            CHead* x = A[na - 2];
            CHead* y = A[na - 3];
            CHead* z = A[na - 1];
            if (y->accOffset < x->accOffset)
            {
                if (z->accOffset < x->accOffset)
                    std::swap (x->accOffset, y->accOffset);
                else
                    std::swap (x->accOffset, z->accOffset);
            }
        }
    }
    for (int i = 0; i < na; ++i)
    {
        CHead* c = A[i];
        if (! c->Has (CHead::kCourtesy))
            continue;
        // A courtesy accidental moves out by 3, and ordinary ones near it that lie further out
        // make room. The comparison uses the offset with the 3 added: beside a courtesy accidental
        // now at 3, a neighbour at 24 goes to 48 and one at 0 stays.
        c->accOffset = (uint8_t) std::min (255, c->accOffset + 3);
        const int grow = c->GetAccidental() == 5 ? 54 : 24;
        for (int j = 0; j < na; ++j)
            if (j != i && ! A[j]->Has (CHead::kCourtesy) && std::abs (A[j]->sPos - c->sPos) <= 5
                && A[j]->accOffset > c->accOffset)
                A[j]->accOffset = (uint8_t) std::min (255, A[j]->accOffset + grow);
    }
    // For these note values the columns beyond the first move 8 further: 24 becomes 32, while 0
    // and the 3 of a courtesy accidental stay.
    if (GetNoteIndex() <= 1)
        for (int i = 0; i < na; ++i)
            if (A[i]->accOffset > 23)
                A[i]->accOffset = (uint8_t) (A[i]->accOffset + 8);

    // Done last, so the accidental columns above saw only the shifts made by seconds. Under a beam
    // the step is added to any shift the head already has; without a beam the mark is cleared.
    for (int i = 0; i < n; ++i)
    {
        CHead* h = GetHead (i);
        if (! HasBeam())
            h->Set (CHead::kOppositeSide, false);
        else if (h->Has (CHead::kOppositeSide))
            h->SetHOffset (h->GetHOffset() + (up ? 1 : -1));
    }
}

// ---- attachment
const CBeam* CNote::FindOwnBeam (CTrkBar* trkBar, bool bAbove, int* pSlot)
{
    if (trkBar == nullptr || ! HasBeam() || m_numParts == 0)
        return nullptr;
    CTrkBar* where = nullptr;
    const auto* beam = static_cast<const CBeam*> (trkBar->FindBeam (this, &where));
    // a beam not found leaves the flag: drawing asks this, and searches hide beams for a moment
    if (beam == nullptr)
        return nullptr;
    // the beam must stand on the staff of the note's top (above) or bottom (below) head
    const int last = std::max (0, GetLastVisibleHead());
    // In sorted order the stem's tip is the last visible head and its base is head 0, so the asked
    // side picks one of the two. With no visible head the index falls back to 0.
    const int staff = GetHead (bAbove == StemIsUp() ? last : 0)->GetStaff();
    if (beam->GetStartStaff() != staff || beam->GetEndStaff() != staff)
        return nullptr;
    *pSlot = 1024 * (trkBar->m_number - (where != nullptr ? where->m_number : trkBar->m_number)) + m_slot;
    // The slot just stored counts from the beam's own bar at 1024 a bar: for a beam starting in
    // bar 4, a note at slot 96 of bar 5 gives 1120. It is written only when a beam is returned.
    return beam;
}

bool CNote::GetBeamSPos (CTrkBar* trkBar, bool bAbove, int* pPos, int* pVOffset)
{
    int slot = 0;
    const CBeam* beam = FindOwnBeam (trkBar, bAbove, &slot);
    if (beam == nullptr)
        return false;
    const TBeamSegment* line = beam->GetSegment (0);
    const int startSlot = beam->GetSlot(), endSlot = 1024 * beam->GetEndBar() + beam->GetEndSlot();
    // an end's offset (page units, positive down) moves it by whole steps
    const int startPos = beam->m_startSPos - (line->startVOffset + 12) / 50;
    // A step is 50 units: an offset of 37 leaves the end where it is, 38 moves it by one.
    const int endPos = beam->m_endSPos - (line->endVOffset + 12) / 50;
    int vOffset = 0;
    // A note at or beyond an end takes that end and its offset; one in between gets a point on the
    // line and offset 0. From 4 to 8 over slots 0 to 256, slot 64 gives 5. The two tests also keep
    // the divisor above 0.
    if (slot <= startSlot)
        *pPos = startPos, vOffset = line->startVOffset;
    else if (slot >= endSlot)
        *pPos = endPos, vOffset = line->endVOffset;
    else
        *pPos = startPos + MulDiv (endPos - startPos, slot - startSlot, endSlot - startSlot);
    if (pVOffset != nullptr)
        *pVOffset = vOffset;
    return true;
}

int CNote::GetAttachSPos (const CStaff* staff, int trackType, bool bAbove, bool bAtHead, CTrkBar* trkBar, int* pVOffset)
{
    const int last = GetLastVisibleHead();
    const bool up = StemIsUp();
    // The cases are tried in a fixed order: no stem, the side away from the stem, the head itself,
    // the beam, then the stem's own length. pVOffset is written only in the beam case, so the
    // caller has to give it a starting value.
    if (GetNoteIndex() <= 1 || (IsTablature() && (m_shapeByte & kHideStem) != 0))
        return bAbove ? GetTopSPos() + 1 : GetBottomSPos() - 1;
    if (bAbove != up)
        return bAbove ? GetSPos (staff, trackType) + 1 : GetSPos (staff, trackType) - 1;
    if (bAtHead && last >= 0)
        return up ? GetHead (last)->sPos + 1 : GetHead (last)->sPos - 1;
    if (int pos = 0; GetBeamSPos (trkBar, bAbove, &pos, pVOffset))
        return up ? pos + 1 : pos - 1;
    int h = GetStemHeight (staff, trackType, false) / 2;
    if (! IsGrace())
    {
        // The note's own scale goes before that of head 0, and 0 means unscaled. A height of 8 at
        // 75 percent gives 6.
        const int scale = GetScalePct() != 0 ? GetScalePct() : (m_numParts > 0 ? GetHead (0)->scalePct : 0);
        if (scale != 0)
            h = MulDiv (h, scale, 100);
    }
    return up ? GetSPos (staff, trackType) + h : GetSPos (staff, trackType) - h - 1;
}

int CNote::GetOuterPos (const CStaff* staff, int trackType, CTrkBar* trkBar, bool bAbove, bool bAtHead)
{
    // a beam on the asked side: its line at the note's slot, in page units
    if (int slot = 0; const CBeam* beam = FindOwnBeam (trkBar, bAbove, &slot))
        if (beam->IsLeftUp() == bAbove)
        {
            // Unlike GetBeamSPos, this keeps the ends' offsets unrounded. A start at 6 with offset
            // 20 gives 300 - 20 = 280 on the upper side and 60 less, 220, on the lower.
            const TBeamSegment* line = beam->GetSegment (0);
            const int startSlot = beam->GetSlot(), endSlot = 1024 * beam->GetEndBar() + beam->GetEndSlot();
            const int below = bAbove ? 0 : 60;
            const int a = 50 * beam->m_startSPos - line->startVOffset - below;
            const int b = 50 * beam->m_endSPos - line->endVOffset - below;
            // A beam whose end does not come after its start answers with its start, and the
            // divisor below stays above 0.
            if (slot <= startSlot || endSlot <= startSlot)
                return a;
            if (slot >= endSlot)
                return b;
            return a + MulDiv (b - a, slot - startSlot, endSlot - startSlot);
        }
    const bool up = StemIsUp();
    const int last = GetLastVisibleHead();
    if (GetNoteIndex() <= 1 || (IsTablature() && (m_shapeByte & kHideStem) != 0))
    {
        const int top = GetTopSPos();
        const int bottom = GetBottomSPos();
        // The gap is one step when the last visible head is the outermost on that side and two
        // otherwise: a top of 8 gives 450 or 500.
        const bool endIsTop = last >= 0 && GetHead (last)->sPos == top;
        const bool endIsBottom = last >= 0 && GetHead (last)->sPos == bottom;
        return bAbove ? 50 * (top + (endIsTop ? 1 : 2)) : 50 * (bottom - (endIsBottom ? 1 : 2));
    }
    if (bAbove != up)
        return 50 * (bAbove ? GetSPos (staff, trackType) + 1 : GetSPos (staff, trackType) - 1);
    if (bAtHead && last >= 0)
        return 50 * (up ? GetHead (last)->sPos + 1 : GetHead (last)->sPos - 1);
    int h = GetStemHeight (staff, trackType, false) / 2;
    if (! IsGrace() && GetScalePct() != 0)
        h = MulDiv (h, GetScalePct(), 100);
    return 50 * (up ? GetSPos (staff, trackType) + h : GetSPos (staff, trackType) - h);
}

// ---- marks
int CNote::InitMark (const CTrack* track, TMark* mark, int type, int index, bool bByStem, const TEditRequest& req)
{
    // The base runs first because the mark's type and offsets are read from here on. The mark must
    // not be in the note's list yet, or the stacking loops below would measure it against itself.
    CRawHead::InitMark (track, mark, type, index, bByStem);
    const int playIndex = MarkTypeToPlaybackIndex (mark->type);
    if (track != nullptr && playIndex >= 0)
        track->GetPlayback (this, playIndex, &mark->playback);
    const TSymbolInfo* s = GetSymbolInfo (mark->type);
    const int rule = s != nullptr ? s->codes[0] : 0;
    const bool stemUp = StemIsUp();
    // R is the side given by the symbol's own rule: set for rule 3, for rule 1 with the stem down
    // and for rule 2 with the stem up.
    const bool R = rule == 3 || (rule == 1 && ! stemUp) || (rule == 2 && stemUp);

    const bool option = req.option;
    // The keys come before the fermata rule, and that before the stem or the voice's setting. Both
    // false means that no side was asked for.
    bool up, down;
    if (option)
        up = true, down = false;
    else if (req.shift)
        up = false, down = true;
    else if (mark->IsFermata())
        up = down = false; // a fermata keeps its own side whatever the stems do: only a flip turns it
    else if (bByStem)
        up = stemUp, down = ! stemUp;
    else
    {
        const int dir = track != nullptr ? track->GetStemDir (GetVoice()) : 0;
        up = dir == 1;
        down = dir == 2;
    }
    // kFlip records a departure from R: up without R, or down with R, sets it; otherwise it is
    // cleared.
    if (option)
        mark->SetFlag (TMark::kFlip, ! R);
    else if (down && R)
        mark->SetFlag (TMark::kFlip, true);
    else if (! up)
        mark->SetFlag (TMark::kFlip, false), up = false;
    else
        mark->SetFlag (TMark::kFlip, ! R);

    switch (mark->type)
    {
        case 8: case 9: case 10: case 11: case 12: mark->hOffset = 16; break;
        case 0: case 1: case 2:
        {
            if (mark->type <= 1)
                mark->trill.interval = (uint8_t) (s != nullptr && s->glyph == 0xE566 ? 0 : 1);
            mark->SetFlag (TMark::kHasSection, mark->type == 2);
            mark->trill.sectionHOffset = (int16_t) (mark->type == 2 ? 0 : 200);
            mark->trill.sectionVOffset = 0;
            mark->trill.endBar = 0;
            mark->trill.endSlot = (int16_t) (GetSlot() + (mark->type == 2 ? 128 : 0));
            // a new trill plays at the rate its note value suggests (the style's high nibble)
            const int nibble = GetNoteIndex() <= 3 ? 2 : GetNoteIndex() - 1;
            // The low nibble is kept. Note index 5 gives nibble 4 and 480 >> 5 = 15 clocks; index
            // 3 or less gives nibble 2 and 60 clocks.
            mark->trill.style = (uint8_t) ((mark->trill.style & 15) | (nibble << 4));
            mark->trill.clocks = (uint8_t) (480 >> (nibble + 1));
            break;
        }
        // This type and the tremolos after it return from the switch, before the side and stacking
        // steps.
        case 31:
            mark->hOffset = -100;
            mark->arpeggio.endVOffset = 75;
            return mark->length;
        case 32: case 33: case 34: case 35:
        {
            if (playIndex < 0)
                mark->playback.tremolo = (int8_t) (mark->type - 31);
            // The heads get one clock less than the duration; the clamp turns the -1 of a zero
            // duration into 0.
            const int clocks = (int) GetDuration() - 1;
            for (int i = 0; i < m_numParts; ++i)
                GetHead (i)->clocks = (uint16_t) juce::jlimit (0, 65535, clocks);
            return mark->length;
        }
        default: break;
    }

    mark->SetFlag (TMark::kDrawAbove, up || R);
    if (mark->IsJazz())
    {
        mark->SetFlag (TMark::kFlip, false);
        return mark->length;
    }

    if (mark->IsFingering())
    {
        // Fingerings stack in steps of 150: one at 0 makes lowest -150, so a new mark at 0 goes to
        // -150 and the next one to -300.
        int lowest = 32767;
        for (int i = 0; i < GetNumMarks(); ++i)
            if (const TMark* m = GetMark (i); m != nullptr && m->IsFingering())
                lowest = std::min (lowest, m->vOffset - 150);
        if (lowest != 32767 && mark->vOffset >= lowest)
            mark->vOffset = (int16_t) (mark->vOffset + lowest);
        return mark->length;
    }
    int B = 32767, T = -32767;
    for (int i = 0; i < GetNumMarks(); ++i)
    {
        const TMark* m = GetMark (i);
        if (m == nullptr || m->IsArpeggio() || m->IsTremolo())
            continue;
        // One group is measured by its smallest offset B, the other by its upper edge T, where a
        // trill counts 350 instead of 150. A plain mark at 0 gives T = 150, so a new one above at
        // 0 moves to 150. The starting values stand for an empty group.
        if (m->IsFlipped() == m->DrawsAbove())
            B = std::min (B, (int) m->vOffset);
        else
            T = std::max (T, m->vOffset + 150 + (m->IsTrill() ? 200 : 0));
    }
    if (! mark->DrawsAbove() && B != 32767 && mark->vOffset >= B)
        mark->vOffset = (int16_t) (mark->vOffset + 150);
    else if (mark->DrawsAbove() && T != -32767 && mark->vOffset <= T)
        mark->vOffset = (int16_t) (mark->vOffset + T);
    return mark->length;
}

void CNote::ApplyFontMap (const CStdArray<TFontStorage>& table, const CScore* score)
{
    const bool older = gFileVersion < 1280;
    for (int i = 0; i < GetNumMarks(); ++i)
    {
        TMark* mark = GetMark (i);
        if (mark == nullptr || mark->IsDeleted() || ! (mark->IsGlyphMark() || mark->IsSymbol()))
            continue;
        TFontInfo& font = mark->glyph.font;
        // Fingerings bypass the font table. Without a score they keep their stored font and change
        // only size and style.
        if (mark->IsFingering())
        {
            if (score != nullptr)
                score->GetTrackNameFont (&font);
            font.size = 12;
            font.style = 0;
        }
        else
        {
            ConvertStoredFont (table, font);
        }
        if (older)
            ShrinkFont (font);
    }
}
