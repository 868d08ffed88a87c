/*
 * Decides which accidental each note head of one measure of a track carries and whether it shows.
 * RedoAccidentals asks FindClefAndKey for the values at the measure's start, then takes clefs, key
 * signatures and notes in clock order, comparing the code a head needs with the one in force on
 * its step. FindClefAndKey begins with the system's opening values and walks the measures up to
 * this one; while a CClefKeyMemo is installed on the score, those walks are stored for later
 * measures to reuse. The step memory lasts for a single call, so it ends with the measure.
 */
#include <algorithm>
#include <limits>
#include <vector>
#include "score/CTrkBar.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ScoreGlobals.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/CPitchUtil.h"
#include "score/FinderMemos.h"

namespace
{
constexpr int kStaves = 8;
constexpr int kSteps = 256;

// What one accidental pass remembers of a diatonic step of one staff.
struct TStepState
{
    // Until this is set, inForce is filled again from the key at each head that meets the step.
    bool seen = false;
    bool shown = false;
    // Accidental code now valid on the step, where 0 is none and 3 a natural.
    int inForce = 0;
};

// A missing track counts as normal. On percussion and tablature the codes are still worked out,
// but kShowAcc ends up cleared.
bool IsNormalStaff (const CTrack* track)
{
    return track == nullptr || (track->m_trackType != CTrack::kPercussion && track->m_trackType != CTrack::kTablature);
}

// o and t name the same alteration for the atonal comparison (none and natural alike).
bool SameAlteration (int o, int t) { return o == t || (o == 0 && t == 3) || (o == 3 && t == 0); }

// The accidental a head needs for its pitch against the step's key pitch and alteration.
int NeededCode (int d, int a, int present)
{
    // Where the pitch cancels the key's own alteration, a code the head already has is left alone;
    // 3 is used only when it has none.
    const int kept = present != 0 ? present : 3;
    // d is the head's pitch less the key's pitch for the step, and a is the key's alteration.
    // Codes 1 and 2 raise and lower by one semitone, 4 and 5 by two. If the key lowers the step (a
    // = 2), d = 2 gives 1 and d = 3 gives 4. Beyond three semitones either way the result is 0.
    switch (d)
    {
        case 0: return a;
        case 1: return a == 1 ? 4 : a == 2 ? kept : 1;
        case 2: return a == 2 ? 1 : 4;
        case 3: return 4;
        case -1: return a == 2 ? 5 : a == 1 ? kept : 2;
        case -2: return a == 1 ? 2 : 5;
        case -3: return 5;
        default: return 0;
    }
}

// A value out of range becomes 0, not the nearest limit: 14 gives 0 rather than 13.
int ClampClef (int c) { return c >= 0 && c <= 13 ? c : 0; }
int ClampKey (int k) { return k >= 0 && k <= 15 ? k : 0; }
} // namespace

namespace
{
// Clefs of the sub-staff and non-courtesy key signatures of tb, in order, up to slot (items at
// slot count) or, with whole, to the measure's end. The order is the slots': the records need
// not keep it (a clef before the barline may keep clock 0 and stand first).
void WalkClefsAndKeys (CTrkBar* tb, int staff, int slot, bool whole, int* clef, int* key, CKeySig** keySig)
{
    int clefSlot = std::numeric_limits<int>::min(), keySlot = clefSlot;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        const int status = bi->GetStatus();
        const bool isKey = status == KEYSIG_OBJ && ! static_cast<CKeySig*> (bi)->IsCourtesy();
        const bool isClef = status == CLEF_OBJ && bi->GetStaff() == staff;
        if ((! isKey && ! isClef) || (! whole && bi->m_slot > slot))
            continue;
        // With >= the later of two items at one slot wins. If none is found the caller's value
        // stays, which is how clef and key carry from measure to measure.
        if (isKey && bi->m_slot >= keySlot)
        {
            keySlot = bi->m_slot;
            *key = bi->GetValue();
            *keySig = static_cast<CKeySig*> (bi);
        }
        else if (isClef && bi->m_slot >= clefSlot)
        {
            clefSlot = bi->m_slot;
            *clef = bi->GetValue();
        }
    }
}

} // namespace

// Installs itself on the score and remembers the memo it replaces, so passes can nest as long as
// memos end in reverse order. The number of measures is fixed here.
CClefKeyMemo::CClefKeyMemo (CScore* score)
    : m_pScore (score), m_pOuter (score != nullptr ? score->m_pClefKeyMemo : nullptr),
      m_numBars (score != nullptr ? score->GetNumBars() : 0)
{
    if (score != nullptr)
        score->m_pClefKeyMemo = this;
}

CClefKeyMemo::~CClefKeyMemo()
{
    if (m_pScore != nullptr)
        m_pScore->m_pClefKeyMemo = m_pOuter;
}

// Each track has eight columns, one per staff, so track 2, staff 1 is column 17. Columns and their
// states are made on first use; an index out of range gives null.
CClefKeyMemo::TState* CClefKeyMemo::Slot (int track, int staff, int bar)
{
    if (track < 0 || staff < 0 || staff >= kStaves || bar < 0 || bar >= m_numBars)
        return nullptr;
    const size_t column = (size_t) track * kStaves + (size_t) staff;
    if (column >= m_columns.size())
        m_columns.resize (column + 1);
    std::vector<TState>& states = m_columns[column];
    if (states.empty())
        states.resize ((size_t) m_numBars);
    return &states[(size_t) bar];
}

// Each output pointer may be null. *ppKeySig is written only when the walk met a key signature, so
// the caller must preset it. Staff 3 is read as the first staff and 5 as the last.
void CTrkBar::FindClefAndKey (int slot, int staff, int* pClef, int* pKey, CKeySig** ppKeySig, const CStaff* outside)
{
    const CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    if (staff == 3)
        staff = 0;
    else if (staff == 5)
        staff = track != nullptr ? track->GetNumStaves() - 1 : 0;

    int clef = 0, key = 0;
    CKeySig* keySig = nullptr;
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    int first = m_number;
    // Without a line only this measure is walked, starting from outside's values or from zeros.
    if (line != nullptr)
    {
        line->GetStaffClefAndKey (m_track, staff, &clef, &key);
        first = std::clamp ((int) line->m_firstBar, 0, (int) m_number);
    }
    else if (outside != nullptr)
    {
        clef = outside->GetClef (staff);
        key = outside->GetKey();
    }

    // With a memo, the measures before this one are each walked once for the whole pass: the
    // walk goes on from the last measure of the system already walked. A key signature's
    // address is not kept (an item buffer may move): a caller that wants it walks.
    CClefKeyMemo* memo = m_pScore != nullptr ? m_pScore->m_pClefKeyMemo : nullptr;
    if (memo != nullptr && line != nullptr && first < m_number && ppKeySig == nullptr
        && memo->Slot (m_track, staff, m_number - 1) != nullptr)
    {
        int from = m_number - 1;
        // An entry counts only if it was stored for this same line. With the system starting at
        // 10, this measure at 14 and an entry at 12, only 13 is walked. The line is all that is
        // compared, so clefs and keys of stored measures must not change while the memo is in use.
        while (from >= first)
        {
            const CClefKeyMemo::TState* s = memo->Slot (m_track, staff, from);
            if (s->line == line)
                break;
            --from;
        }
        if (from >= first)
        {
            const CClefKeyMemo::TState* s = memo->Slot (m_track, staff, from);
            clef = s->clef;
            key = s->key;
        }
        for (int b = from + 1; b < m_number; ++b)
        {
            // A measure without a track bar still stores the values carried so far, which keeps
            // the entries free of gaps.
            if (CTrkBar* tb = m_pScore->GetTrkBar (m_track, b))
                WalkClefsAndKeys (tb, staff, 0, true, &clef, &key, &keySig);
            *memo->Slot (m_track, staff, b) = { line, clef, key };
        }
        first = m_number;
    }

    for (int b = first; b <= m_number; ++b)
    {
        CTrkBar* tb = b == m_number ? this : m_pScore->GetTrkBar (m_track, b);
        if (tb != nullptr)
            WalkClefsAndKeys (tb, staff, slot, tb != this, &clef, &key, &keySig);
    }
    if (pClef != nullptr)
        *pClef = ClampClef (clef);
    if (pKey != nullptr)
        *pKey = ClampKey (key);
    if (ppKeySig != nullptr && keySig != nullptr)
        *ppKeySig = keySig;
}

void CTrkBar::RedoHeadsFrom (TItemSV sv, int slot)
{
    for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        if (static_cast<CBarItem*> (it)->m_slot >= slot)
            static_cast<CBarItem*> (it)->RedoHeads();
}

void CTrkBar::RedoAccidentals (const CStaff* outside)
{
    if (m_pItems == nullptr)
        return;
    if (HoldsNoItems())
        return;
    const CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    const bool normal = IsNormalStaff (track);
    // Ossias use rows 3 and 5, which the track's staff count need not reach, so all eight rows are
    // covered.
    const int numStaves = (m_ossiaAbove != 0 || m_ossiaBelow != 0) ? kStaves
                        : std::clamp (track != nullptr ? track->GetNumStaves() : 1, 1, kStaves);

    // Notes in clock order; clefs and key signatures before everything else at their clock.
    struct TEntry
    {
        CBarItem* item;
        int clock;
        int rank;
    };
    std::vector<TEntry> list;
    for (CScoreItem* it = nullptr; GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        const int status = bi->GetStatus();
        if (status == CLEF_OBJ || (status == KEYSIG_OBJ && ! static_cast<CKeySig*> (bi)->IsCourtesy()))
            list.push_back ({ bi, bi->GetClock(), 0 });
        else if (status == KEYSIG_OBJ)
            list.push_back ({ bi, bi->GetClock(), 1 });
        else if ((status == NOTE_OBJ || status == RAWNOTE_OBJ) && bi->GetStaff() < numStaves)
            list.push_back ({ bi, bi->GetClock(), 1 });
    }
    // The sort is stable because the item order of notes at one clock decides which of them meets
    // a step first.
    std::stable_sort (list.begin(), list.end(), [] (const TEntry& a, const TEntry& b) {
        return a.clock != b.clock ? a.clock < b.clock : a.rank < b.rank;
    });

    // A measure without notes has nothing to spell (an import meets thousands of them).
    const bool anyNote = std::any_of (list.begin(), list.end(), [] (const TEntry& e) {
        const int status = e.item->GetStatus();
        return status == NOTE_OBJ || status == RAWNOTE_OBJ;
    });
    if (! anyNote)
        return;

    int clefs[kStaves] = {}, keys[kStaves] = {};
    for (int i = 0; i < numStaves; ++i)
    {
        if (i == 3)
        {
            clefs[3] = clefs[0];
            keys[3] = keys[0];
            continue;
        }
        FindClefAndKey (0, i, &clefs[i], &keys[i], nullptr, outside);
        if (m_bAtonal != 0)
            keys[i] = 0;
    }

    std::vector<TStepState> steps ((size_t) (kStaves * kSteps));

    for (const TEntry& e : list)
    {
        const int status = e.item->GetStatus();
        if (status == CLEF_OBJ)
        {
            const int s = e.item->GetStaff();
            if (s < kStaves)
                clefs[s] = ClampClef (e.item->GetValue());
            continue;
        }
        if (status == KEYSIG_OBJ)
        {
            // Unlike a clef, a key signature acts on all staves. Steps already seen keep their
            // accidental in force.
            if (! static_cast<CKeySig*> (e.item)->IsCourtesy() && m_bAtonal == 0)
                std::fill (keys, keys + kStaves, ClampKey (e.item->GetValue()));
            continue;
        }
        auto* note = static_cast<CRawNote*> (e.item);
        bool redo = false;
        for (int p = 0; p < note->m_numParts; ++p)
        {
            CHead* h = note->GetHead (p);
            const int s = h->GetStaff();
            const int clef = clefs[s], key = keys[s];
            // Taking off the clef's shift lets a step keep its memory across a clef change.
            // Octaves are not folded together: heads seven steps apart have separate states.
            const int index = h->sPos - gPitchUtil.GetClefShift (clef, 0) + 128;
            TStepState* st = index >= 0 && index < kSteps ? &steps[(size_t) (s * kSteps + index)] : nullptr;
            int l = 0, a = 0;
            gPitchUtil.SPosToPitchEx (h->sPos, clef, key, &l, &a);
            const bool tieIn = h->Has (CHead::kTieIn);
            const bool wasShown = h->Has (CHead::kShowAcc);
            bool show = normal || h->Has (CHead::kLockAcc);
            if (st != nullptr && ! st->seen)
                st->inForce = a;
            // an accidental outside the step memory is compared against the key's
            const int t = st != nullptr ? st->inForce : a;
            int o = NeededCode (h->pitch - l, a, h->GetAccidental());
            if (h->pitch - l == 0)
                show = false;
            if (h->Has (CHead::kLockAcc))
            {
                // a fixed accidental always shows; none fixed reads as a natural
                if (o == 0)
                    o = 3;
                show = normal;
            }
            else if (m_bAtonal != 0 && ! tieIn)
            {
                // The comparison comes before 0 is turned into 3. From a fresh step, heads with d
                // = 0, 1, 1, 0 give codes 3, 1, 1, 3, and only the second and the last show.
                show = normal && ! SameAlteration (o, t);
                if (o == 0)
                    o = 3;
            }
            else
            {
                // A head shows only what differs from the code in force. With a = 0, a head with d
                // = 1 shows 1; a following one with d = 0 needs 0 against 1 and so shows 3.
                show = false;
                if (o != t)
                {
                    show = normal && ! tieIn;
                    if (o == 0 && t != 3)
                        o = 3;
                }
            }
            // This must precede the setters, which overwrite the old values; a note without
            // changes is spared RedoHeads.
            if (o != h->GetAccidental() || show != wasShown)
                redo = true;
            h->SetAccidental (o);
            h->Set (CHead::kShowAcc, show);
            if (st != nullptr)
            {
                // A head tied in at the measure's start leaves the step unseen. If it carries 1 in
                // a key without alterations, nothing shows on it, but the next such head is
                // compared with 0 again and shows its 1.
                if (! (tieIn && note->GetClock() == 0))
                    st->seen = true;
                if (show && o != 0)
                    st->shown = true;
                st->inForce = o;
            }
        }
        if (redo)
            note->RedoHeads();
    }
}
