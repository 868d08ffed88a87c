/*
 * Joins the flagged notes of a stream under beams and rebuilds existing ones. BeamVoice runs a
 * pass over the main notes and, if needed, one over the graces; a pass clears old beaming, lists
 * candidates and has MakeBeams group them by the meter or as runs. Groups become beams in scratch
 * buffers and are inserted only when all are built. The methods share the item lists, cursor and
 * mode flags, so Init must run first.
 */
#include "items/CAutoBeam.h"
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CRawNote.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "drawing/CArtist.h"
#include "score/ScoreGlobals.h"
#include "score/TItemSV.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
constexpr int kToBarEnd = 0x7fff;

CRawHead* Head (CBarItem* i) { return static_cast<CRawHead*> (i); }
bool HideStem (const CBarItem* i)
{
    return i->IsNote() && (static_cast<const CRawNote*> (i)->m_shapeByte & CRawNote::kHideStem) != 0;
}
CBeam* FirstBeamIn (CTrkBar* tb, CBarItem* item, CTrkBar** pWhere)
{
    return item != nullptr && Head (item)->HasBeam() ? static_cast<CBeam*> (tb->FindBeam (item, pWhere)) : nullptr;
}
} // namespace

// Sets the modes and empties both item lists. The score of the layout context wins over the track
// bar's; the context is kept for later deletes and clock updates.
void CAutoBeam::Init (const TLayoutContext& lc, CTrkBar* trkBar, bool beatBound, int tremolo, bool gracePass)
{
    m_score = lc.score != nullptr ? lc.score : (trkBar != nullptr ? trkBar->m_pScore : nullptr);
    m_bKeepStems = lc.keepStems;
    m_lc = lc;
    SetBar (trkBar);
    m_bBeatBound = beatBound;
    m_tremolo = tremolo;
    m_bGracePass = gracePass;
    m_bFixedGrace = false;
    m_bAutoStems = false;
    m_count = 0;
    m_cursor = 0;
    m_numCandidates = 0;
    m_span = 0;
    m_subLength = 0;
    m_track = trkBar != nullptr ? trkBar->m_track : 0;
}

void CAutoBeam::SetBar (CTrkBar* trkBar)
{
    m_trkBar = trkBar;
    m_bar = nullptr;
    m_line = nullptr;
    if (trkBar == nullptr)
        return;
    if (trkBar->m_pScore != nullptr)
        m_bar = trkBar->m_pScore->GetBar (trkBar->m_number);
    m_line = m_bar != nullptr ? m_bar->GetLine() : nullptr;
}

// Holds only the bar pointers and mode flags. The collected items and their count are not
// included, so after RestoreState m_items still shows what RebuildBeam gathered.
CAutoBeam::TState CAutoBeam::SaveState() const
{
    return TState { m_bar, m_trkBar, m_line, m_bBeatBound, m_bFixedGrace, m_bGracePass, m_tremolo };
}

void CAutoBeam::RestoreState (const TState& s)
{
    m_bar = s.bar;
    m_trkBar = s.trkBar;
    m_line = s.line;
    m_bBeatBound = s.beatBound;
    m_bFixedGrace = s.fixedGrace;
    m_bGracePass = s.gracePass;
    m_tremolo = s.tremolo;
}

// A tremolo's stroke count overrides the flags. Outside beat-bound mode an item counts as at least
// one beam: a quarter note with 0 flags gives 1, but 0 when beat-bound.
int CAutoBeam::Beams (const CRawHead* item) const
{
    if (m_tremolo > 0)
        return m_tremolo;
    if (item->IsRest() && m_bBeatBound)
        return 0;
    const int n = item->GetNumFlags();
    return (n < 1 && ! m_bBeatBound) ? 1 : n;
}

void CAutoBeam::AddCandidate (CBarItem* item, CTrkBar* trkBar)
{
    if (m_numCandidates < kMaxItems)
        m_candidates[m_numCandidates++] = { item, trkBar };
}

// m_items and m_trkBars run in parallel: the same index in both describes one item. Items beyond
// kMaxItems are dropped without notice.
void CAutoBeam::PushItem (CTrkBar* trkBar, CBarItem* item)
{
    if (m_count < kMaxItems)
    {
        m_trkBars[m_count] = trkBar;
        m_items[m_count++] = item;
    }
}

CBarItem* CAutoBeam::GetItem (int i, int* pBar) const
{
    if (i < 0 || i >= m_count)
        return nullptr;
    if (pBar != nullptr)
        *pBar = m_trkBars[i] != nullptr ? m_trkBars[i]->m_number : 0;
    return m_items[i];
}

// ---- re-beaming a stream by the meter
bool CAutoBeam::BeamVoice (int track, TItemSV sv, int fromClock, int toClock)
{
    CTrkBar* const tb = m_trkBar;
    if (tb == nullptr)
        return true;
    m_track = track;
    if (m_bar != nullptr && (m_bar->m_flags & CBar::kPickup) != 0)
        fromClock = 0;

    // The grace pass follows only if the stream holds a grace note and the main pass succeeded. If
    // Init already asked for the grace pass, main notes are not rebeamed.
    if (! m_bGracePass)
    {
        bool graces = false;
        for (CScoreItem* it = nullptr; ! graces && tb->GetNextNoteRest (it, sv);)
            graces = it->IsNote() && static_cast<CBarItem*> (it)->IsGrace();
        const bool ok = BeamPass (track, sv, fromClock, toClock, false);
        if (! ok || ! graces)
            return ok;
        m_bGracePass = true;
        const bool ok2 = BeamPass (track, sv, fromClock, toClock, true);
        m_bGracePass = false;
        return ok2;
    }
    return BeamPass (track, sv, fromClock, toClock, true);
}

bool CAutoBeam::BeamPass (int track, TItemSV sv, int fromClock, int toClock, bool gracePass)
{
    CTrkBar* const tb = m_trkBar;
    m_track = track;
    auto ofPass = [&] (const CScoreItem* it) { return static_cast<const CBarItem*> (it)->IsGrace() == gracePass; };

    // Starts from the group around fromClock. A first group length moves that back to a multiple:
    // with length 960 and fromClock 1200, the second call gets 1200 - 240 = 960.
    SetGroup (fromClock);
    if (m_firstGroupLength > 0)
        SetGroup (fromClock - fromClock % m_firstGroupLength);
    int start = m_groupStart;
    const CRawHead* first = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
    {
        if (! ofPass (it) || it->GetClock() < m_groupStart || it->GetClock() > toClock)
            continue;
        const auto* item = Head (static_cast<CBarItem*> (it));
        if (first == nullptr)
            first = item;
        // A note at or past the group's end resets start to the whole group, undoing a later start
        // chosen below.
        if (item->m_clock >= m_groupEnd)
        {
            start = m_groupStart;
            break;
        }
        const bool sameTuplet = item->m_tupletTop != 0 && item->m_tupletTop == first->m_tupletTop;
        // A note whose flags differ from the unit level lets the range begin one pulse into the
        // group, if fromClock has reached it: group start 0, pulse 480 and fromClock 600 give
        // start 480.
        if (item->GetNumFlags() != m_unitLevel && m_groupStart + m_pulse <= fromClock && ! sameTuplet)
            start = m_groupStart + m_pulse;
        if (item->m_clock == fromClock && item->HasTuplet())
        {
            // A tuplet beginning at fromClock needs nothing before it: three notes of 160 make
            // 480, and a fromClock of 960 is a multiple of that, so start becomes 960.
            const int groupLen = (int) (item->m_tupletTop * item->GetDuration());
            if (groupLen > 0 && fromClock % groupLen == 0)
                start = fromClock;
        }
    }

    // Clear the old beaming of the range.
    int unbeamed = 0;
    CScoreItem* it = nullptr;
    while (tb->GetNextInSV (it, sv))
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->m_clock < start || bi->m_clock > toClock || bi->IsGrace() != gracePass)
            continue;
        if (bi->IsBeam())
        {
            auto* beam = static_cast<CBeam*> (bi);
            // Deleting this beam affects notes up to its end, so the range grows to include them;
            // a beam reaching into a later bar widens it to the bar's end.
            if (toClock < kToBarEnd)
            {
                const int endSlot = beam->GetEndBar() > 0 ? 1024 : beam->GetEndSlot();
                toClock = std::max (toClock, tb->SlotToClock (sv, std::min (endSlot, 1023), true));
                if (beam->GetEndBar() > 0)
                    toClock = kToBarEnd;
            }
            beam->Delete (m_lc, tb);
            continue;
        }
        if (! bi->IsNoteOrRest())
            continue;
        CRawHead* item = Head (bi);
        if (! item->HasBeam())
        {
            ++unbeamed;
            continue;
        }
        // RebuildBeam sets this flag on the last item of a beam that crosses a barline. With
        // unbeamed items before it in the range, the beam is cut back to end in its own bar and
        // rebuilt there.
        if (item->HasValueFlag (CRawHead::kCrossBeam) && unbeamed > 0)
        {
            CTrkBar* home = nullptr;
            auto* beam = static_cast<CBeam*> (tb->FindBeam (item, &home));
            item->SetValueFlag (CRawHead::kCrossBeam, false);
            if (beam != nullptr)
            {
                // RebuildBeam works on m_trkBar and takes its modes from the beam, so this pass's
                // state is saved and put back afterwards, also on failure.
                const TState saved = SaveState();
                beam->SetEnd (0, 1024, 0);
                SetBar (home);
                if (RebuildBeam (beam, 0) == nullptr)
                {
                    RestoreState (saved);
                    return false;
                }
                RestoreState (saved);
            }
            continue;
        }
        CTrkBar* home = nullptr;
        auto* beam = static_cast<CBeam*> (tb->FindBeam (item, &home));
        if (beam == nullptr)
            continue;
        item->SetBeamed (false);
        const TState saved = SaveState();
        SetBar (home);
        CBeam* rebuilt = RebuildBeam (beam, 3);
        RestoreState (saved);
        if (rebuilt == nullptr)
            return false;
        // the rebuild may have moved the records of this bar: go on after the beam
        if (home == tb)
            it = rebuilt;
    }

    // Candidates of the pass.
    m_numCandidates = 0;
    // Listed only now, since the deletes and rebuilds above could move records and leave stale
    // pointers.
    for (CScoreItem* c = nullptr; tb->GetNextNoteRest (c, sv);)
        if (ofPass (c) && c->GetClock() >= start && c->GetClock() <= toClock)
            AddCandidate (static_cast<CBarItem*> (c), tb);
    bool tupletMarked = false;
    for (int i = 0; i < m_numCandidates; ++i)
    {
        CRawHead* item = Head (m_candidates[i].item);
        item->SetBeamed (false);
        if (item->GetNoteIndex() >= EIGHTH_NOTE_INDEX && item->HasTuplet())
            if (CBarItem* tuplet = tb->FindTuplet (item, false))
            {
                tuplet->m_staffByte |= 1;
                tupletMarked = true;
            }
    }
    bool ok = true;
    if (m_numCandidates > 1)
    {
        const bool saved = m_bGracePass;
        m_bGracePass = gracePass;
        ok = MakeBeams (nullptr);
        m_bGracePass = saved;
    }
    // the tuplets over the new beams settle against them
    if (tupletMarked)
        tb->RepairBeams (m_lc, 0);
    return ok;
}

// ---- grouping the candidates
int CAutoBeam::CollectBeatGroup()
{
    // Gathers the next group from m_cursor; m_count ends as 0 or at least 2. The returned number
    // of graces passed over tells MakeBeams whether a grace round is needed.
    m_count = 0;
    int graces = 0;
    int fallback = 0, fallbackCursor = m_cursor;
    bool mixed = false;
    int beatUnit = 480, firstUnit = 0, firstIndex = 0;
    double firstDur = 0;
    const int beatClocks = m_bar != nullptr ? m_bar->m_meter.beatClocks : 480;
    while (m_cursor < m_numCandidates)
    {
        const TCandidate& c = m_candidates[m_cursor];
        CRawHead* item = Head (c.item);
        if (item->IsGrace())
        {
            ++graces;
            ++m_cursor;
            continue;
        }
        if ((item->IsRest() && item->m_tupletTop == 0) || (item->IsNote() && (item->GetNumFlags() == 0 || HideStem (item))))
        {
            ++m_cursor;
            break;
        }
        if (m_count == 0)
        {
            if (m_trkBar != c.trkBar)
                SetBar (c.trkBar);
            SetGroup (item->m_clock);
            beatUnit = (m_bar != nullptr && m_bar->m_meter.botNum == 2) ? 480 : std::max (1, m_pulse);
            // A tuplet starting on a beat holds the group open for its full length, or one beat
            // unit if longer: six notes of 80 from clock 480 end at 960.
            if (beatClocks > 0 && item->m_clock % beatClocks == 0 && item->m_tupletTop != 0)
                m_groupEnd = std::max (item->m_clock + (int) (item->GetDuration() * item->m_tupletTop), item->m_clock + beatUnit);
            firstUnit = item->m_clock / beatUnit;
            firstDur = item->GetDuration();
            firstIndex = item->GetNoteIndex();
            // A lone off-beat note after a quarter or longer stays unbeamed.
            if (beatClocks == 480 && item->m_tupletTop == 0 && item->m_clock % beatClocks != 0 && m_cursor > 0)
            {
                const CRawHead* prev = Head (m_candidates[m_cursor - 1].item);
                bool partner = false;
                if (m_cursor + 1 < m_numCandidates)
                {
                    const CRawHead* next = Head (m_candidates[m_cursor + 1].item);
                    partner = next->m_clock < m_groupEnd && next->m_clock / beatUnit == firstUnit && next->GetNumFlags() > 0
                              && next->IsNote();
                }
                if (prev->GetNoteIndex() <= 3 && prev->m_tupletTop == 0 && ! prev->IsGrace() && ! partner)
                {
                    ++m_cursor;
                    return graces;
                }
            }
            mixed = item->GetNumFlags() != m_unitLevel;
            PushItem (c.trkBar, c.item);
            ++m_cursor;
            fallback = m_count;
            fallbackCursor = m_cursor;
            continue;
        }
        // The item is not taken: the cursor stays on it, so it opens the next group. A tremolo
        // takes two items at most.
        if (item->m_clock >= m_groupEnd || (m_tremolo > 0 && m_count >= 2))
            break;
        const int unit = item->m_clock / beatUnit;
        if (unit == firstUnit)
        {
            if (item->GetNumFlags() != m_unitLevel)
                mixed = true;
            PushItem (c.trkBar, c.item);
            ++m_cursor;
            fallback = m_count;
            fallbackCursor = m_cursor;
            continue;
        }
        bool cut;
        if (item->m_tupletTop != 0)
        {
            // A tuplet item cuts the group where its clock is a multiple of the whole tuplet's
            // length.
            const int groupLen = (int) (item->GetDuration() * item->m_tupletTop);
            cut = groupLen > 0 && item->m_clock % groupLen == 0;
        }
        else
        {
            const bool sameAsFirst = item->GetDuration() == firstDur && item->GetNoteIndex() == firstIndex && ! mixed
                                     && item->GetNumFlags() == 1;
            cut = item->GetNumFlags() < m_unitLevel || (m_bar != nullptr && m_bar->m_meter.botNum < 8 && ! sameAsFirst);
        }
        if (cut)
        {
            // Example with beat unit 480, unit level 1 and botNum 4: eighths at 0, 240 and 480,
            // then a sixteenth at 720. The third eighth joined as equal, but the sixteenth cuts,
            // so the count falls back to 2 and the next group starts at 480.
            m_count = fallback;
            m_cursor = fallbackCursor;
            break;
        }
        PushItem (c.trkBar, c.item);
        ++m_cursor;
    }
    if (m_count == 1)
        m_count = 0;
    return graces;
}

// Gathers items in order without looking at the meter. Items of the other kind are stepped over,
// but in the grace pass a main note closes a run already begun, so graces before different notes
// get separate beams.
int CAutoBeam::CollectRun()
{
    m_count = 0;
    int graces = 0;
    int graceClock = -1;
    while (m_cursor < m_numCandidates)
    {
        const TCandidate& c = m_candidates[m_cursor];
        CRawHead* item = Head (c.item);
        if (item->IsGrace())
        {
            if (graceClock >= 0 && item->m_clock != graceClock)
                break;
            graceClock = item->m_clock;
            ++graces;
        }
        if (item->IsGrace() != m_bGracePass)
        {
            ++m_cursor;
            if (m_bGracePass && m_count > 0)
                break;
            continue;
        }
        if (m_tremolo > 0 && m_count >= 2)
            break;
        const bool flagged = item->GetNumFlags() > 0 && ! HideStem (item);
        // When not bound to the beat, the run also takes rests and unflagged notes. Otherwise such
        // an item is consumed and ends the run.
        if (flagged || ! m_bBeatBound || m_tremolo > 0)
        {
            PushItem (c.trkBar, c.item);
            ++m_cursor;
            continue;
        }
        ++m_cursor;
        break;
    }
    return graces;
}

// Puts the tremolo on a single item as a mark instead of a beam. The mark type is 31 plus the
// stroke count, so three strokes give 34.
void CAutoBeam::MakeTremoloMark (CBarItem* item)
{
    CRawHead* h = Head (item);
    if (m_trkBar == nullptr)
        return;
    // Old tremolo marks go first, from the last index down, so a deletion does not shift those
    // still to be checked.
    for (int i = h->GetNumMarks() - 1; i >= 0; --i)
        if (const TMark* m = h->GetMark (i); m != nullptr && m->type >= 32 && m->type <= 36)
            h = h->DeleteMark (*m_trkBar, i);
    alignas (8) uint8_t room[TMark::kMaxLength] {};
    auto* mark = reinterpret_cast<TMark*> (room);
    h->InitMark (ChainOf (*m_trkBar).track, mark, 31 + m_tremolo, 0);
    h->AddMark (*m_trkBar, mark);
}

// False if memory runs out, which happens before any new record is inserted, or if an insertion
// fails, in which case the beams inserted earlier stay in place.
bool CAutoBeam::MakeBeams (CArtist* repaint)
{
    if (m_numCandidates == 1 && m_tremolo > 0)
    {
        SetBar (m_candidates[0].trkBar);
        MakeTremoloMark (m_candidates[0].item);
        return true;
    }
    struct TNewBeam
    {
        std::vector<uint8_t> bytes;
        CTrkBar* trkBar;
    };
    std::vector<TNewBeam> made;
    const bool savedGrace = m_bGracePass;
    bool gracesMet = false;
    // BeamPass hands over one kind of item, so one round is enough there. A list that mixes both
    // kinds gets a second round for its graces.
    for (int pass = 0; pass < 2; ++pass)
    {
        // a run that is already the grace pass has no second one
        if (pass == 1 && (! gracesMet || savedGrace))
            break;
        m_bGracePass = pass == 1 ? true : savedGrace;
        m_cursor = 0;
        while (m_cursor < m_numCandidates)
        {
            const int before = m_cursor;
            SetBar (m_candidates[m_cursor].trkBar);
            const int graces = (m_bBeatBound && ! m_bGracePass) ? CollectBeatGroup() : CollectRun();
            gracesMet = gracesMet || graces > 0;
            if (m_count >= (m_bBeatBound ? 2 : 1))
            {
                alignas (8) uint8_t scratch[kNewBeamBytes];
                // The record goes into the track bar of the first item, even if the beam ends in a
                // later bar.
                CTrkBar* home = m_trkBars[0];
                if (MakeBeam (scratch, kNewBeamBytes) > 0)
                {
                    const auto* beam = reinterpret_cast<const CBeam*> (scratch);
                    try
                    {
                        made.push_back ({ std::vector<uint8_t> (scratch, scratch + beam->GetLength()), home });
                    }
                    catch (const std::bad_alloc&)
                    {
                        m_bGracePass = savedGrace;
                        return false;
                    }
                }
            }
            if (m_cursor == before)
                ++m_cursor; // never stall on an item no group takes
        }
    }
    m_bGracePass = savedGrace;
    for (auto& nb : made)
    {
        const auto* beam = reinterpret_cast<const CBeam*> (nb.bytes.data());
        CScoreItem* room = nb.trkBar->InsertRecord (beam->GetClock(), beam->GetLength(), false);
        if (room == nullptr)
            return false;
        // The raw bytes are copied first, then ConstructItem sets them up as a beam at the new
        // address. Clocks are redone before the next beam goes in.
        std::memcpy ((void*) room, nb.bytes.data(), nb.bytes.size());
        ConstructItem (BEAM_OBJ, room);
        if (repaint != nullptr)
            room->AddUpdateRect (PlaceOf (ChainOf (*nb.trkBar), repaint));
        nb.trkBar->RedoClocks (m_lc, nullptr, nullptr);
    }
    return true;
}

// ---- one beam
int CAutoBeam::MakeBeam (uint8_t* buffer, int bytes)
{
    // Returns the segment count, or 0 for no beam. The buffer must hold the fixed part and at
    // least one 16-byte segment.
    if (bytes < CBeam::kFixedLength + 16 || m_count == 0)
        return 0;
    auto* beam = new (buffer) CBeam();
    beam->SetHidden (true);
    CRawNote* first = nullptr;
    CRawNote* last = nullptr;
    bool firstHad = false, lastHad = false;
    bool allHidden = true;
    for (int i = 0; i < m_count; ++i)
    {
        CBarItem* item = m_items[i];
        CRawHead* h = Head (item);
        const bool had = h->HasBeam();
        if (had)
        {
            CTrkBar* const tb = m_trkBars[i];
            CTrkBar* where = tb;
            if (CBeam* old = FirstBeamIn (tb, item, &where))
            {
                // The new beam replaces the old ones, except a tremolo beam that starts at another
                // slot than this item; that one stays.
                if (! (old->Has (CBeam::kIsTremolo) && old->GetSlot() != item->m_slot))
                    old->Delete (m_lc, where);
            }
        }
        if (item->IsGrace())
            beam->SetBeamFlag (CBeam::kIsGrace, true);
        allHidden = allHidden && static_cast<CBarItem*> (item)->IsHidden();
        if (item->IsNote())
        {
            auto* n = static_cast<CRawNote*> (item);
            if (first == nullptr)
            {
                first = n;
                firstHad = had;
            }
            last = n;
            lastHad = had;
        }
    }
    const bool hadBeam = firstHad || lastHad;
    beam->SetHidden (allHidden);
    if (m_tremolo == 0)
        CalcSubdivision (beam);
    else
        beam->m_firstSecondary = 0;
    if (first == nullptr)
        return 0;
    beam->SetMute (first->IsMute());
    if (first->GetScalePct() != 0 && last->GetScalePct() != 0)
        beam->SetScalePct (first->GetScalePct());
    if (m_bBeatBound && first == last)
        return 0;

    beam->SetVoice (first->GetVoice());
    beam->SetStaff (first->GetStaff());
    PlaceBeam (beam, first, last, ! hadBeam);
    beam->SetBeamFlag (CBeam::kNoStems, first->GetNoteIndex() <= 1);
    beam->SetFixedGrace (m_bFixedGrace);
    // A beat beam runs from note to note, leaving rests at its ends outside; other beams run from
    // the first to the last item, rests included.
    CBarItem* a = m_bBeatBound ? first : m_items[0];
    CBarItem* b = m_bBeatBound ? last : m_items[m_count - 1];
    int aBar = 0, bBar = 0;
    for (int i = 0; i < m_count; ++i)
    {
        if (m_items[i] == a)
            aBar = BarOf (i);
        if (m_items[i] == b)
            bBar = BarOf (i);
    }
    beam->SetClock (a->m_clock, false);
    beam->SetSlot (a->m_slot);
    TBeamSegment* s0 = beam->GetSegment (0);
    s0->startBar = 0;
    // The end bar counts from the beam's own bar: items in bars 4 and 5 give 1.
    s0->endBar = (uint8_t) (m_bBeatBound ? 0 : std::max (0, bBar - aBar));
    s0->endSlot = b->m_slot;
    if (beam->IsGrace())
        beam->SetScalePct (first->GetScalePct());

    if (BuildSegments (beam, (bytes - CBeam::kFixedLength) / 16) <= 0)
        return 0;

    if (m_tremolo > 0)
    {
        // The last note is muted only if both notes have equally many parts; otherwise it keeps
        // its mute state and m_tremoloNotes is not set here.
        if (first->GetNumParts() == last->GetNumParts())
        {
            beam->m_tremoloNotes = (int8_t) m_tremolo;
            last->SetMute (true);
        }
        const int index = first->GetNoteIndex();
        const bool connected = index > 1 && index != 3;
        beam->SetBeamFlag (CBeam::kConnectedToTremolos, connected);
        // The first segments stand for the note's own flags and get no offsets: a sixteenth has 2,
        // so with three segments only segment 2 is free and becomes the first secondary. A half
        // note counts as 1.
        const int own = std::max (1, first->GetNumFlags());
        bool firstFree = true;
        for (int j = 0; j < beam->m_numSegments; ++j)
        {
            if (connected && j < own)
                continue;
            TBeamSegment* s = beam->GetSegment (j);
            if (firstFree)
            {
                beam->m_firstSecondary = (uint8_t) j;
                firstFree = false;
            }
            if (index <= 1)
            {
                s->startHOffset = 200;
                s->endHOffset = -200;
                if (! s->Has (TBeamSegment::kLeftUp))
                    s->startHOffset = 300;
                if (s->Has (TBeamSegment::kRightUp))
                    s->endHOffset = -300;
            }
            else
            {
                s->startHOffset = 100;
                s->endHOffset = -100;
            }
        }
    }
    return beam->m_numSegments;
}

// Refills m_items from an existing beam. m_trkBar must be the beam's home bar; the walk goes on
// through the later bars it spans. Rests outside tuplets in a beat beam, and notes with hidden
// stems unless keepHiddenStems is set, lose their beam flag instead.
int CAutoBeam::CollectBeamNotes (CBeam* beam, bool keepHiddenStems)
{
    m_count = 0;
    CTrkBar* const own = m_trkBar;
    CTrkBar* tb = own;
    const TItemSV sv = beam->GetItemSV();
    const bool beatBound = beam->Has (CBeam::kBeatBound);
    for (int k = 0; k <= beam->GetEndBar() && tb != nullptr; ++k)
    {
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (! beam->Contains (item, own, tb))
                continue;
            CRawHead* h = Head (item);
            if (item->IsRest() && beatBound && h->m_tupletTop == 0)
            {
                h->SetBeamed (false);
                continue;
            }
            if (HideStem (item) && ! keepHiddenStems)
            {
                h->SetBeamed (false);
                continue;
            }
            PushItem (tb, item);
        }
        if (tb->IsLast())
            break;
        tb = tb->GetNextTrkBar();
    }
    return m_count;
}

// Recomputes an existing beam from the items it now covers, overwriting the mode flags and the
// item list. Flag 1 places it again; flag 2 is passed on to PlaceBeam. For a given beam, null
// means the resize failed; a deleted beam still returns its pointer.
CBeam* CAutoBeam::RebuildBeam (CBeam* beam, int flags)
{
    CTrkBar* const own = m_trkBar;
    if (own == nullptr || beam == nullptr)
        return beam;
    m_bBeatBound = beam->Has (CBeam::kBeatBound);
    m_bFixedGrace = beam->IsFixedGrace();
    m_tremolo = beam->Has (CBeam::kIsTremolo) ? beam->m_numSegments : 0;
    CollectBeamNotes (beam, false);
    if (m_count == 1 && m_items[0]->IsRest())
        return beam;
    if (! beam->IsGrace())
        for (int i = 0; i < m_count; ++i)
            if (m_items[i]->IsNote() && m_trkBars[i]->FindTuplet (m_items[i], false) != nullptr)
                Head (m_items[i])->SetValueFlag (CRawHead::kTuplet, true);
    CRawNote* first = nullptr;
    CRawNote* last = nullptr;
    for (int i = 0; i < m_count; ++i)
        if (m_items[i]->IsNote())
        {
            if (first == nullptr)
                first = static_cast<CRawNote*> (m_items[i]);
            last = static_cast<CRawNote*> (m_items[i]);
        }
    if ((flags & 1) != 0 && first != nullptr)
        PlaceBeam (beam, first, last, (flags & 2) != 0);
    // A beam with no extent left is deleted: no note, a single item in a beat beam, or both ends
    // at one slot of the same bar.
    const bool sameSlot = m_count > 0 && m_items[0]->m_slot == m_items[m_count - 1]->m_slot && BarOf (m_count - 1) == BarOf (0);
    if (m_count == 0 || (m_bBeatBound && m_count == 1) || (sameSlot && beam->GetEndBar() == 0) || first == nullptr)
    {
        beam->Delete (m_lc, own);
        return beam;
    }

    beam->SetRepairMark (false);
    // The new form is built in a local copy, because its length is known only after BuildSegments;
    // until then the record keeps its size.
    alignas (8) uint8_t work[kRebuildBytes];
    std::memcpy (work, (const void*) beam, (size_t) beam->GetLength());
    auto* copy = reinterpret_cast<CBeam*> (work);
    ConstructItem (BEAM_OBJ, work);
    CBarItem* a = m_items[0];
    CBarItem* b = m_items[m_count - 1];
    copy->SetClock (a->m_clock, false);
    copy->SetSlot (a->m_slot);
    TBeamSegment* s0 = copy->GetSegment (0);
    s0->startBar = 0;
    const int endBar = BarOf (m_count - 1) - BarOf (0);
    s0->endBar = (uint8_t) endBar;
    s0->endSlot = b->m_slot;
    // BeamPass checks this flag in the later bar to recognise an item held by a beam from before.
    if (endBar != 0)
        Head (b)->SetValueFlag (CRawHead::kCrossBeam, true);
    // With the up flag set, the highest-numbered head decides the staff, otherwise head 0: in a
    // three-part chord, head 2 or head 0. A rest uses its own staff.
    auto endStaff = [] (CBarItem* item, bool up) {
        if (! item->IsNote())
            return item->GetStaff();
        auto* n = static_cast<CRawNote*> (item);
        const CHead* h = n->GetHead (up ? n->GetNumParts() - 1 : 0);
        return h != nullptr ? h->GetStaff() : n->GetStaff();
    };
    copy->SetStartStaff (endStaff (a, s0->Has (TBeamSegment::kLeftUp)));
    copy->SetEndStaff (endStaff (b, s0->Has (TBeamSegment::kRightUp)));
    BuildSegments (copy, CBeam::kMaxSegments);
    const int delta = copy->GetLength() - beam->GetLength();
    if (delta != 0)
    {
        // Resizing may move the beam and other records of the bar, so the returned address is used
        // and m_items must not be read afterwards.
        auto* moved = static_cast<CBeam*> (own->ResizeItem (beam, delta));
        if (moved == nullptr)
            return nullptr;
        beam = moved;
    }
    std::memcpy ((void*) beam, work, (size_t) copy->GetLength());
    ConstructItem (BEAM_OBJ, beam);
    return beam;
}

// ---- the track bar's pass
void CTrkBar::AutoBeam (const TLayoutContext& lc)
{
    // One entry for each stream key, which the mask keeps within 0 to 63. A key is beamed once, so
    // the restarts below come to an end.
    bool seen[64] = {};
    for (CScoreItem* it = nullptr; GetNextNoteRestAll (it);)
    {
        const int key = static_cast<CBarItem*> (it)->GetSVIndex() & 63;
        if (seen[key])
            continue;
        seen[key] = true;
        // A fresh beamer for each stream, so no modes or items carry over. A failure ends the loop
        // and leaves the remaining streams as they are.
        CAutoBeam beamer;
        beamer.Init (lc, this, true, 0, false);
        if (! beamer.BeamVoice (m_track, static_cast<CBarItem*> (it)->GetItemSV(), 0, kToBarEnd))
            break;
        it = nullptr; // records may have moved: start over, skipping the streams done
    }
}
