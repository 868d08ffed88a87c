// Score-wide track edits: written/concert pitch, removing a staff or a bracket level, ottavas.
#include <algorithm>
#include "items/CChord.h"
#include "items/CGuitarFrame.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/COttava.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"

namespace
{
// Six sharps are shown as six flats, or seven sharps as five flats, by the track's preference.
int Enharmonic (const CTrack& track, int key)
{
    // Going by the pairs here, flats are numbered by their count and sharps by their count plus 7,
    // so 13 turns into 6 and 14 into 5. Other keys come back unchanged.
    if (key == 13 && track.GetKsEnharmonic (0))
        return 6;
    if (key == 14 && track.GetKsEnharmonic (1))
        return 5;
    return key;
}

void TransposeItem (CBarItem* item, int fromKey, int toKey, int clef, int semitones)
{
    // Raw notes get the signed step count, while chords and frames just learn whether there is a
    // shift at all. Beams are marked, and RepairBeams runs once the measure's notes have moved.
    if (item->IsAnyNote())
        static_cast<CRawNote*> (item)->TransposeSteps (fromKey, toKey, clef, semitones);
    else if (item->IsChord())
        static_cast<CChord*> (item)->TransposeSteps (fromKey, toKey, clef, semitones != 0);
    else if (item->IsGuitarFrame())
        static_cast<CGuitarFrame*> (item)->TransposeSteps (fromKey, toKey, clef, semitones != 0);
    else if (item->IsBeam())
        item->SetRepairMark (true);
}
} // namespace

// Works out the old and new clef and key, then walks the track measure by measure, carrying both
// keys and the clef along so that a note is moved from the key it was written in to the key it
// will stand in.
void CScore::SetTrackTransposed (const TLayoutContext& lc, int track, bool transposed)
{
    CTrack* tr = GetTrack (track);
    if (tr == nullptr || ! tr->IsTransposing())
        return;
    if (track < 0)
        track = m_cursor.m_track;
    // The flag has to change before the walk, as the key signature step reads it back to choose
    // between the concert key and the transposed one.
    tr->m_flags = (uint16_t) (transposed ? (tr->m_flags | CTrack::kTransposed) : (tr->m_flags & ~CTrack::kTransposed));
    const int steps = tr->GetTransposeSteps();
    CBar* first = GetBar (0);
    CStaff* s0 = first != nullptr ? first->GetStaff (track) : nullptr;

    const int fromClef = transposed ? tr->GetClef() : tr->GetTransposedClef();
    const int toClef = transposed ? tr->GetTransposedClef() : tr->GetClef();
    const int fromKey = transposed ? tr->GetKey() : Enharmonic (*tr, tr->GetTransposedKey());
    const int toKey = transposed ? Enharmonic (*tr, tr->GetTransposedKey()) : tr->GetKey();

    if (fromClef != toClef && s0 != nullptr)
    {
        s0->SetClef (toClef, 0);
        if (CTrkBar* tb = GetTrkBar (track, 0))
            tb->ApplyClef (lc, 0, 0, fromClef);
    }
    if (steps != 0 || fromClef != toClef)
    {
        const int signedSteps = transposed ? steps : -steps;
        if (steps != 0 && s0 != nullptr)
            s0->SetKey (toKey);
        // key and clef are what holds at this point in the new form, prevKey the key in the old
        // form. Line starts take the first two.
        int key = toKey, clef = toClef, prevKey = fromKey;
        for (int b = 0; b < GetNumBars(); ++b)
        {
            CBar* bar = GetBar (b);
            if (bar->IsFirstInLine())
                if (CStaff* st = bar->GetStaff (track))
                {
                    st->SetKey (key);
                    st->m_startClef = (int16_t) clef;
                }
            CTrkBar* tb = GetTrkBar (track, b);
            if (tb == nullptr)
                break;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* bi = static_cast<CBarItem*> (it);
                if (bi->IsClef())
                    clef = bi->GetValue();
                else if (bi->IsKeySig())
                {
                    if (steps == 0)
                        continue;
                    auto* ks = static_cast<CKeySig*> (bi);
                    // The old key is saved before SetValue overwrites it. Courtesy signatures get
                    // a new value but leave both running keys alone.
                    if (! ks->IsCourtesy())
                        prevKey = ks->GetValue();
                    // Starting from the stored concert key, not from the current value, keeps
                    // repeated switching from adding up.
                    ks->SetValue (tr->m_flags & CTrack::kTransposed ? gPitchUtil.TransposeKey (ks->m_concertKey, steps)
                                                                    : ks->m_concertKey);
                    if (ks->IsCourtesy())
                        continue;
                    // The enharmonic choice belongs to the transposed side: the new key when
                    // switching on, the old one when switching off. An already respelled key
                    // passes through unchanged.
                    if (transposed)
                        ks->SetValue (Enharmonic (*tr, ks->GetValue()));
                    else
                        prevKey = Enharmonic (*tr, prevKey);
                    key = ks->GetValue();
                }
                else if (steps != 0)
                {
                    TransposeItem (bi, prevKey, key, clef, signedSteps);
                    if (bi->IsNote() && tr->IsStemAuto (bi->GetVoice()))
                        static_cast<CRawNote*> (bi)->SetStemDir (ChainOf (*tb), 3, true);
                }
            }
            tb->RepairBeams (lc, 0);
            tb->RedoAccidentals();
            if (bar->IsLast())
                break;
        }
    }
    if (m_bScrollMode)
        m_scrollLine.Justify (lc);
    else
        for (auto& line : Lines())
            line.Justify (lc);
}

void CScore::ToggleTransposedScore (const TLayoutContext& lc)
{
    m_bTransposed = ! m_bTransposed;
    for (int i = 0; i < GetNumTracks(); ++i)
        SetTrackTransposed (lc, i, m_bTransposed);
    Recalc (lc);
}

void CScore::RemoveBracket (const TLayoutContext& lc, int level, int firstTrack)
{
    if (level < 0 || level > 3)
        return;
    const int numTracks = GetNumTracks();
    auto removeIn = [&] (CLine& line)
    {
        CStaff* sf = line.GetStaff (firstTrack);
        if (sf == nullptr)
            return;
        // staffSpan counts the tracks below the first and is cut at the last track: first 2 and
        // span 5 in a score of 6 tracks give end 5 and span 3.
        const int end = std::min (firstTrack + sf->m_brackets[level].staffSpan, numTracks - 1);
        sf->m_brackets[level].staffSpan = (uint8_t) std::max (0, end - firstTrack);
        for (int t = firstTrack; t <= end; ++t)
        {
            CStaff* st = line.GetStaff (t);
            if (st == nullptr)
                continue;
            // The removed level's offset is read before the loop overwrites it, then taken off the
            // levels that move down, with -100 as the upper limit. Removing -200 turns a following
            // -250 into -50, which becomes -100.
            const int d = st->m_brackets[level].hOffset;
            for (int k = level; k <= 2; ++k)
            {
                st->m_brackets[k] = st->m_brackets[k + 1];
                st->m_brackets[k].hOffset = (int16_t) std::min (st->m_brackets[k].hOffset - d, -100);
            }
            // The top level has been copied down, or is itself the one removed, so its slot is
            // emptied.
            st->m_brackets[3].type = 0;
        }
        line.CalcNameWidth (lc);
    };
    if (m_bScrollMode)
        removeIn (m_scrollLine);
    else
        for (auto& line : Lines())
            removeIn (line);
}

COttava* CScore::AddOttava (int bar, int slot, int endBar, int endSlot, int track, int vOffset, int type, bool showVA,
                            bool showBrackets, bool dashed, bool courtesy, int reserved, int staff)
{
    (void) reserved;
    if (bar < 0)
        bar = m_cursor.m_bar;
    if (endBar < 0)
        endBar = m_cursor.m_bar;
    CTrkBar* start = GetTrkBar (track, bar);
    if (start == nullptr)
        return nullptr;
    // the clocks follow the rhythm of the stream keyed by staff 0 and voice `staff`
    const TItemSV sv { 0, staff };
    COttava o;
    o.Clear();
    const int clock = start->SlotToClock (sv, slot, true);
    o.IBarItem (0, clock, slot);
    o.SetStaff (staff);
    o.SetSubType (type);
    o.m_vOffset = (int16_t) vOffset;
    o.SetSlot (slot);
    o.m_endSlot = (int16_t) endSlot;
    o.ResetLineOffsets (vOffset);
    o.Set (COttava::kDashed, dashed);
    o.Set (COttava::kShowVA, showVA);
    o.Set (COttava::kShowBrackets, showBrackets);
    o.Set (COttava::kCourtesy, courtesy);
    static constexpr int kShift[4] = { 12, -12, 24, -24 };
    // Masking with 3 keeps the index inside the table: types 0 to 3 give one octave up, one down,
    // two up and two down, in semitones.
    o.m_pitchOffset = (int16_t) kShift[type & 3];
    // The end measure is kept as a distance from the start, so a line from measure 4 to 6 stores
    // 2.
    o.m_endBar = (int16_t) (endBar - bar);
    if (CTrkBar* end = GetTrkBar (track, endBar))
        o.m_endClock = (int16_t) end->SlotToClock (sv, endSlot, true);
    // The local o is just a template; the caller gets the item that InsertItem returns.
    return static_cast<COttava*> (start->InsertItem (&o, false));
}
