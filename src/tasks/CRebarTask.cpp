/*
 * Re-divides music into measures after their meter has changed. Execute has FindRun choose the
 * measures, saves the score, and lets LiftRun swap their item buffers for empty ones. LayBack then
 * sends each lifted buffer through EndVoice, which turns measure clocks into clocks of the whole
 * run and inserts the items where FindTarget says. Repair comes last, because it splits, beams and
 * fills measures that must already hold their music. The steps share m_sources and
 * m_contentLengths, which describe the old measures, while m_runEnd may grow with appended ones.
 */
#include "tasks/CRebarTask.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CRawHead.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

namespace
{
// Beams and the items that join notes take new ends when laid back.
bool JoinsNotes (const CBarItem* item) { return item->IsBeam() || item->IsTieType() || item->IsBendType(); }

// Clock of the note or rest at slot, of the voice when one is there.
int NoteClockAtSlot (CTrkBar& tb, int slot, int voice, int fallback)
{
    int any = -1;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRestAll (it);)
    {
        auto* n = static_cast<CBarItem*> (it);
        if (n->m_slot != slot || n->IsGrace())
            continue;
        if (n->GetVoice() == voice)
            return n->GetClock();
        // The first note of another voice is remembered, but the search goes on, as one of the
        // wanted voice may still follow at the same slot.
        if (any < 0)
            any = n->GetClock();
    }
    return any >= 0 ? any : fallback;
}

// A measure's content length: the end of its last note or rest in any track. The measure's own
// count never falls below its meter's length, so a measure left short by a meter change would
// read as full. An empty measure counts as full.
void TakeContentLength (CBar& bar)
{
    bar.CalcActualClocks();
    double end = 0;
    for (int t = 0; t < bar.GetNumTracks(); ++t)
        if (CTrkBar* tb = bar.GetTrkBar (t))
        {
            for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
                if (auto* r = static_cast<CRawHead*> (it); ! r->IsGrace() && ! r->IsDeleted())
                    end = std::max (end, r->GetEndClock());
        }
    const int content = (int) std::lround (end);
    // The count is lowered and not raised here: a measure counted as 1920 whose last note ends at
    // 1440 becomes 1440, and one without notes keeps its count.
    if (content > 0 && content < bar.m_actualClocks)
        bar.m_actualClocks = (int16_t) content;
}

CItemBuffer* NewEmptyItems()
{
    // An empty item list is not a buffer of zero bytes; it starts with one header of
    // kBarItemHeaderSize.
    auto* b = new CItemBuffer();
    b->InsertAt (0, kBarItemHeaderSize, false);
    return b;
}
} // namespace

// An error thrown during the lay-back skips the FreeSources call in Execute, so the lifted buffers
// are released here. After a normal run the list is already cleared and nothing is deleted twice.
CRebarTask::~CRebarTask() { FreeSources(); }

void CRebarTask::FreeSources()
{
    for (auto& s : m_sources)
        delete s.items;
    m_sources.clear();
}

bool CRebarTask::FindRun (int start, int64_t& surplus)
{
    CScore* s = m_pScore;
    CBar* first = s->GetBar (start);
    TakeContentLength (*first);
    // The start measure alone decides whether there is work; later measures that don't fit their
    // meter are not looked at when it matches.
    if (first->m_actualClocks == first->GetBarClocks())
        return false;
    surplus = 0;
    const int n = s->GetNumBars();
    for (int b = start; b < n; ++b)
    {
        CBar* bar = s->GetBar (b);
        TakeContentLength (*bar);
        // Surplus is the music still to be carried past this barline. Measures of 1920 under a
        // meter of 1440 add 480 each; a negative sum means the music falls short. At zero the old
        // and new barlines meet again, so what follows can stay where it is. If that never
        // happens, the run goes to the end of the score.
        surplus += bar->m_actualClocks - bar->GetBarClocks();
        m_runEnd = b;
        if (surplus == 0)
            break;
    }
    return true;
}

void CRebarTask::Execute()
{
    if (! CanEditStructure())
    {
        SetUndoable (false);
        return;
    }
    CScore* s = m_pScore;
    SetUpdateAll (true);
    const int n = s->GetNumBars();
    int start = std::clamp (s->ValidateCurrent()->m_bar, 0, n - 1);
    s->GetBar (start)->CalcActualClocks();
    // A run does not start in a pickup measure, whose content may differ from its meter, unless it
    // is the last measure of the score.
    while ((s->GetBar (start)->m_flags & CBar::kPickup) != 0 && start < n - 1)
        s->GetBar (++start)->CalcActualClocks();
    m_runStart = start;

    int64_t surplus = 0;
    if (! FindRun (start, surplus))
    {
        // nothing moves: no undo step
        SetUndoable (false);
        return;
    }
    // measures may be appended and every system re-laid: the arrays are kept whole
    if (! SaveTracks() || ! SaveLines() || ! SavePages())
        ThrowMemError();
    // Kept apart from m_runEnd, which grows below: appended measures have no lifted source, and
    // indexing m_sources or m_contentLengths by them would run past the end.
    const int lastSource = m_runEnd;
    LiftRun (lastSource);
    // A surplus of 1920 with new measures of 1440 appends two, leaving 480 and then -960. A
    // negative surplus appends none.
    while (surplus > 0)
    {
        CBar* added = s->AppendBar (ProgramLayoutContext (s));
        if (added == nullptr)
            ThrowMemError();
        surplus -= added->GetBarClocks();
        m_runEnd = added->m_number;
    }
    LayBack (lastSource);
    FreeSources();
    Repair();
    s->Recalc (ProgramLayoutContext (s));
    gDocManager.SetCurrentPosition (false, -1, -1, -1);
}

void CRebarTask::LiftRun (int lastSource)
{
    CScore* s = m_pScore;
    const int tracks = s->GetNumTracks();
    m_numSourceBars = lastSource - m_runStart + 1;
    // The clocks are refreshed in the whole run first, because the spans below compare notes in
    // different measures.
    for (int b = m_runStart; b <= lastSource; ++b)
        for (int t = 0; t < tracks; ++t)
            s->GetTrkBar (t, b)->RedoClocks (ProgramLayoutContext (s), nullptr, nullptr);
    // the spans are read while the following measures still hold their notes
    m_sources.reserve ((size_t) (tracks * m_numSourceBars));
    for (int t = 0; t < tracks; ++t)
        for (int b = m_runStart; b <= lastSource; ++b)
        {
            CTrkBar* live = s->GetTrkBar (t, b);
            TSource src { nullptr, {} };
            for (CScoreItem* it = nullptr; live->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (! JoinsNotes (item))
                    continue;
                int from = 0, to = 0;
                GetItemClockSpan (*live, item, &from, &to);
                // One span is stored for each joining item, even when it is 0, so that EndVoice
                // can match spans to items by counting.
                src.spans.push_back (std::max (0, to - from));
            }
            m_sources.push_back (std::move (src));
        }
    for (int t = 0; t < tracks; ++t)
        for (int b = m_runStart; b <= lastSource; ++b)
        {
            CTrkBar* live = s->GetTrkBar (t, b);
            auto* copy = new CTrkBar();
            std::memcpy ((void*) copy, (const void*) live, sizeof (CTrkBar));
            copy->m_pItems = live->m_pItems;
            // After the memcpy both track bars point at the same items. The live one needs its own
            // list at once, or the lay-back would insert into the buffer it is reading.
            live->m_pItems = NewEmptyItems();
            // The index is track-major, as in the pass above: with three source measures, the
            // second measure of track 1 is entry 1 * 3 + 1 = 4.
            m_sources[(size_t) (t * m_numSourceBars + b - m_runStart)].items = copy;
        }
    m_contentLengths.clear();
    for (int b = m_runStart; b <= lastSource; ++b)
    {
        CBar* bar = s->GetBar (b);
        // Has to be read before the next call, which replaces the content length with that of the
        // emptied measure.
        m_contentLengths.push_back (bar->m_actualClocks);
        bar->CalcActualClocks(); // empty now: the meter's length
    }
}

void CRebarTask::FindTarget (int64_t a)
{
    CScore* s = m_pScore;
    // The target moves forward and not back, so LayBack resets it for each track. With measures of
    // 1440, clock 1920 moves it one measure on, to a start of 1440. A clock exactly on a barline
    // belongs to the measure that begins there.
    while (a >= m_targetStart + m_pTarget->GetBarClocks())
    {
        m_targetStart += m_pTarget->GetBarClocks();
        if (m_target >= s->GetNumBars() - 1)
        {
            if (s->AppendBar (ProgramLayoutContext (s)) == nullptr)
                ThrowMemError();
            m_runEnd = s->GetNumBars() - 1;
        }
        else if (m_curTrack == s->GetNumTracks() - 1 && ! m_pTarget->BuildBeatChart (ProgramLayoutContext (m_pTarget->m_pScore), true))
            ThrowMemError(); // once per measure: with the last track laid in
        ++m_target;
        m_pTarget = s->GetBar (m_target);
        m_pTargetTrkBar = s->GetTrkBar (m_curTrack, m_target);
    }
}

void CRebarTask::LayBack (int lastSource)
{
    CScore* s = m_pScore;
    for (int t = 0; t < s->GetNumTracks(); ++t)
    {
        m_curTrack = t;
        // Each track is laid back from the start of the run again; measures appended for an
        // earlier track are there for the later ones to use.
        m_placedClock = 0;
        m_targetStart = 0;
        m_target = m_runStart;
        m_pTarget = s->GetBar (m_target);
        m_pTargetTrkBar = s->GetTrkBar (t, m_target);
        for (int b = m_runStart; b <= lastSource; ++b)
        {
            TSource& src = m_sources[(size_t) (t * m_numSourceBars + b - m_runStart)];
            m_pSource = src.items;
            m_pSpans = &src.spans;
            EndVoice();
            // Advances by the old content length and not by the meter, so a measure of 1440 is
            // followed directly by the next one's music, with no gap between them.
            m_placedClock += std::max (0, m_contentLengths[(size_t) (b - m_runStart)]);
        }
    }
    m_pSource = nullptr;
    m_pSpans = nullptr;
}

void CRebarTask::EndVoice()
{
    if (m_pSource == nullptr)
        return;
    size_t spanIndex = 0;
    for (CScoreItem* it = nullptr; m_pSource->GetNextItem (it, 0);)
    {
        auto* item = static_cast<CBarItem*> (it);
        // An item at clock 240 of a source that starts at 1920 has the run clock 2160; with
        // targets of 1440 it lands in the second one at clock 720.
        const int64_t a = m_placedClock + item->GetClock();
        FindTarget (a);
        const int clock = (int) (a - m_targetStart);
        const int barClocks = m_pTarget->GetBarClocks();
        const bool joins = JoinsNotes (item);
        // Spans are taken in buffer order with the same JoinsNotes test that LiftRun used.
        // Changing the test or the order in one place would give items the spans of others.
        const int span = joins && spanIndex < m_pSpans->size() ? (*m_pSpans)[spanIndex++] : 0;
        item->SetClock (clock, false);
        auto* placed = static_cast<CBarItem*> (m_pTargetTrkBar->InsertItem (item, true));
        if (placed == nullptr)
            ThrowMemError();
        if (placed->IsData())
            continue; // its slot field holds data
        if (joins)
        {
            int end = span + clock;
            int endBar = 0;
            if (placed->IsBeam())
            {
                auto* beam = static_cast<CBeam*> (placed);
                beam->SetRepairMark (true);
                if (end >= barClocks)
                {
                    // cut at the barline; the repair re-beams by the meter
                    end = barClocks;
                    beam->m_beamFlags = (uint16_t) (beam->m_beamFlags | CBeam::kNeedsPlacement);
                }
            }
            else if (end >= barClocks && barClocks > 0)
            {
                // The end is counted in lengths of the target measure: 1680 with a measure of 1440
                // becomes one measure on, clock 240. The check for barClocks > 0 keeps the
                // division from failing.
                endBar = end / barClocks;
                end %= barClocks;
            }
            placed->SetEnd (endBar, m_pTarget->ClockToSlotProportional (end), m_target);
        }
        // A grace note takes its slot from its own part clock, not from the clock it was inserted
        // with.
        const int slotClock = placed->IsGrace() ? placed->GetPartClock (0) : clock;
        placed->SetSlot (m_pTarget->ClockToSlotProportional (slotClock));
    }
}

void CRebarTask::Repair()
{
    CScore* s = m_pScore;
    const int tracks = s->GetNumTracks();
    const int last = std::min (m_runEnd, s->GetNumBars() - 1);
    s->SetFontType (s->m_fontType, gArtist);
    // Measures go in ascending order because a split passes the rest of a note into the next one,
    // where this loop meets it again and can split it further.
    for (int b = m_runStart; b <= last; ++b)
    {
        CBar* bar = s->GetBar (b);
        for (int t = 0; t < tracks; ++t)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            tb->RepairBeams (ProgramLayoutContext (tb->m_pScore), 0);
            tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
            bool used[8][8] {};
            bool marked = false;
            const int barClocks = bar->GetBarClocks();
            // the measure is as long as its meter now: what passes it goes on
            bar->m_actualClocks = (int16_t) barClocks;
            int index = 0;
            for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it); ++index)
            {
                auto* n = static_cast<CRawHead*> (it);
                marked = true;
                // Notes the staff and voice pairs in use, so that beaming and gap filling below
                // leave the others empty; the masks keep both indexes within the 8 by 8 table.
                used[n->GetStaff() & 7][n->GetVoice() & 7] = true;
                if (n->IsNote() && n->GetEndClock() > barClocks)
                {
                    bar->m_actualClocks = (int16_t) barClocks;
                    if (! tb->AddNoteAcrossBars (ProgramLayoutContext (tb->m_pScore), n))
                        ThrowMemError();
                    // the split moved the records: go on from the note, which now ends at the
                    // barline
                    it = nullptr;
                    // Old item pointers can't be used after the split, so the walk restarts and
                    // counts: for index 2, three calls reach the same note again. This holds as
                    // long as the split puts no note or rest before it.
                    for (int k = 0; k <= index; ++k)
                        tb->GetNextNoteRestAll (it);
                }
            }
            tb->RedoAccidentals();
            if (marked)
            {
                CAutoBeam beamer;
                beamer.Init (ProgramLayoutContext (s), tb, true, 0, false);
                const int staves = s->GetTrack (t)->GetNumStaves();
                for (int st = 0; st < staves && st < 8; ++st)
                    for (int v = 0; v < 8; ++v)
                        if (used[st][v])
                        {
                            beamer.BeamVoice (t, TItemSV { st, v }, 0, 0x7fff);
                            tb->FillGaps (ProgramLayoutContext (tb->m_pScore), TItemSV { st, v }, -1, false, true, 0x7fff);
                        }
            }
            // Runs after FillGaps, whose added rests need clocks as well.
            tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
        }
        // m_actualClocks was forced to the meter's length for each track above, so it is counted
        // afresh once all tracks are finished, and the beat chart is built after that.
        bar->CalcActualClocks();
        bar->BuildBeatChart (ProgramLayoutContext (bar->m_pScore), true);
    }
}

void CRebarTask::GetItemClockSpan (CTrkBar& tb, const CBarItem* item, int* pStart, int* pEnd)
{
    CScore* s = tb.m_pScore;
    *pStart = NoteClockAtSlot (tb, item->m_slot, item->GetVoice(), item->GetClock());
    int offset = 0;
    CTrkBar* at = &tb;
    // The end may lie several measures on. The walk stops early at the last measure, and the end
    // slot is then looked up there.
    const int span = item->GetEndBar (ProgramPlace (tb, gArtist));
    for (int k = 0; k < span; ++k)
    {
        const CBar* bar = s != nullptr ? s->GetBar (at->m_number) : nullptr;
        CTrkBar* next = at->IsLast() ? nullptr : at->GetNextTrkBar();
        if (bar == nullptr || next == nullptr)
            break;
        // Adds the content length, not the meter's, to match how LayBack advances. A tie from
        // clock 1440 in a measure of 1920 to clock 240 in the next ends at 2160, a span of 720.
        offset += bar->m_actualClocks;
        at = next;
    }
    const CBar* end = s != nullptr ? s->GetBar (at->m_number) : nullptr;
    const int fallback = end != nullptr ? end->SlotToClock (item->GetEndSlot()) : item->GetClock();
    *pEnd = offset + NoteClockAtSlot (*at, item->GetEndSlot(), item->GetVoice(), fallback);
}
