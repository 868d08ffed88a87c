#include "score/CScore.h"
#include <cstring>
#include <algorithm>
#include <limits>
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "items/CRawHead.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CExpression.h"
#include "items/CJumper.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "score/RecalcMeasures.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
CJumper* AsJumper (CScoreItem* j) { return static_cast<CJumper*> (j); }
int JKind (CScoreItem* j) { return AsJumper (j)->m_kind; }
int JTarget (CScoreItem* j) { return AsJumper (j)->m_targetBar; }
void SetJTarget (CScoreItem* j, int v) { AsJumper (j)->m_targetBar = (int16_t) v; }
void SetJCount (CScoreItem* j, int v) { AsJumper (j)->m_numEndings = (uint8_t) v; }
int JCount (CScoreItem* j) { return AsJumper (j)->m_numEndings; }

// A key signature that repeats the key in force goes. CKeySig::Delete takes the key signatures
// at its slot from the current track bar: that must be its own, not whichever measure was
// current (it took a key change of the next measure at the same slot with it).
// A key signature repeating the key in force goes, with its partners of the same slot. Only
// marked here: the walk over the track bar's items goes on, and deleting outright redoes the
// bar (a recalculation of its own inside this one) and can move every item to a new buffer.
void MarkKeySigDeleted (CTrkBar* tb, CKeySig* ks)
{
    const int slot = ks->GetSlot();
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, KEYSIG_OBJ);)
        if (it->GetSlot() == slot)
            static_cast<CBarItem*> (it)->CBarItem::Delete (nullptr);
    ks->CBarItem::Delete (nullptr);
}

// After the walk over a track bar whose key signatures were marked deleted: its clocks and
// accidentals as a deletion redoes them.
void FinishKeySigDeletions (const TLayoutContext& lc, CTrkBar* tb)
{
    tb->RedoClocks (lc, nullptr, nullptr);
    tb->RedoAccidentals();
    // its measure's courtesy width may have counted it (the other key flags set here it does
    // not read)
    if (tb->m_pScore != nullptr)
        CCourtesyWidthCache::Forget (tb->m_pScore->GetBar (tb->m_number));
}

struct TPausePoint
{
    int32_t clock;
    int32_t tenths; // tenths of a second
};

// The pause a note, rest or symbol plays, if any (clock: barClock + its own).
void AddItemPauses (const CScoreItem* it, int barClock, std::vector<TPausePoint>& out)
{
    if (it->IsNoteOrRest())
    {
        const auto* head = static_cast<const CRawHead*> (it);
        for (int m = 0; m < head->GetNumMarks(); ++m)
        {
            const TMark* mark = head->GetMark (m);
            if (mark != nullptr && ! mark->IsDeleted() && mark->IsFermata() && (mark->playback.flags & 0x20) != 0)
                out.push_back ({ barClock + head->GetHeadClock (0), mark->playback.pauseValue });
        }
    }
    else if (it->GetStatus() == SYMBOL_OBJ)
    {
        const auto* sym = static_cast<const CSymbol*> (it);
        if (sym->IsPauseSymbol() && ! sym->IsMute() && (sym->m_playback.flags & 0x20) != 0)
            out.push_back ({ barClock + sym->GetPlayClock(), sym->m_playback.pauseValue });
    }
}

// Fermatas of the track bar's notes and rests, and pause symbols, that play a pause. The order
// of the points does not matter: the times only add them up per measure.
void AddTrkBarPauses (CTrkBar* tb, int barClock, std::vector<TPausePoint>& out)
{
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        AddItemPauses (it, barClock, out);
}

// The track bars holding records (deleted ones too), as the measure pass found them in the
// measures it walked. The later passes of a recalculation over every track bar (pauses, lyric
// extenders) visit only these there: a wide import has thousands of empty track bars per track,
// each its own item buffer elsewhere in memory. Nothing in the recalculation adds a record to a
// track bar; one emptied meanwhile is visited and gives nothing.
class CFilledTrkBars
{
public:
    // bPauses: the measure pass also gathers the pauses of the measures it walks, so that the
    // times need not walk their track bars again
    CFilledTrkBars (int numBars, bool bPauses)
        : m_walked ((size_t) std::max (0, numBars), 0), m_tracks (m_walked.size()), m_pauses (bPauses ? m_walked.size() : 0)
    {
    }

    // A measure walked again is found afresh.
    void Walk (int bar)
    {
        if (bar < 0 || bar >= (int) m_walked.size())
            return;
        m_walked[(size_t) bar] = 1;
        m_tracks[(size_t) bar].clear();
        if (! m_pauses.empty())
            m_pauses[(size_t) bar].clear();
    }
    // The pauses of a walked measure (clocks in the measure) as the pass gathers them; null when
    // it does not.
    std::vector<TPausePoint>* Pauses (int bar)
    {
        return Known (bar) && ! m_pauses.empty() ? &m_pauses[(size_t) bar] : nullptr;
    }
    const std::vector<TPausePoint>* Pauses (int bar) const
    {
        return Known (bar) && ! m_pauses.empty() ? &m_pauses[(size_t) bar] : nullptr;
    }
    void Add (int bar, int track)
    {
        if (Known (bar))
            m_tracks[(size_t) bar].push_back (track);
    }
    // Whether the measure pass walked the measure (else every track bar must be asked).
    bool Known (int bar) const { return bar >= 0 && bar < (int) m_walked.size() && m_walked[(size_t) bar] != 0; }
    // The tracks whose track bar of a walked measure holds records, in track order.
    const std::vector<int>& Tracks (int bar) const { return m_tracks[(size_t) bar]; }

private:
    std::vector<uint8_t> m_walked;
    std::vector<std::vector<int>> m_tracks;
    std::vector<std::vector<TPausePoint>> m_pauses; // empty when not gathered
};

// Fermatas of the measure's notes and rests that play a pause, track by track.
void AddPauses (CScore* s, int barIndex, int barClock, std::vector<TPausePoint>& out, const CFilledTrkBars* filled = nullptr)
{
    if (const std::vector<TPausePoint>* found = filled != nullptr ? filled->Pauses (barIndex) : nullptr)
    {
        for (const TPausePoint& p : *found)
            out.push_back ({ barClock + p.clock, p.tenths });
        return;
    }
    if (filled != nullptr && filled->Known (barIndex))
    {
        for (int t : filled->Tracks (barIndex))
            if (CTrkBar* tb = s->GetTrkBar (t, barIndex))
                AddTrkBarPauses (tb, barClock, out);
        return;
    }
    for (int t = 0; t < s->GetNumTracks(); ++t)
        if (CTrkBar* tb = s->GetTrkBar (t, barIndex))
            AddTrkBarPauses (tb, barClock, out);
}

bool HasTempoPointAt (const CBuffer& map, int clock)
{
    const auto* points = static_cast<const TTempoPoint*> (map.GetData());
    for (int k = (int) (map.GetSize() / sizeof (TTempoPoint)) - 1; k >= 0 && points[k].clock >= clock; --k)
        if (points[k].clock == clock)
            return true;
    return false;
}

void TimeScore (CScore* s, bool exact, const CFilledTrkBars* filled = nullptr)
{
    const int numBars = s->GetNumBars();
    if (numBars == 0)
        return;
    std::vector<TPausePoint> pauses;
    CBuffer& out = s->m_tempoMap;
    out.Clear();
    CBar* first = s->GetBar (0);
    int tempo = first->m_tempo, head = first->m_tempoNoteHead, dot = first->m_tempoNoteDot;
    AddTempoPoint (&out, 0, first->m_scoreTime, CalcQuarterTempo (tempo, head, dot != 0), tempo);
    for (int i = 0; i < numBars; ++i)
    {
        CBar* bar = s->GetBar (i);
        // The carry point only marks the measure start: a gradual tempo change of an earlier
        // measure that already has a point there keeps it.
        if (i > 0 && ! HasTempoPointAt (out, bar->m_scoreTime))
            AddTempoPoint (&out, i, bar->m_scoreTime, 0, 0);
        AddPauses (s, i, bar->m_scoreTime, pauses, filled);
        // a measure without a mark of its own plays on at the tempo in force: playback started
        // there and the times inside it read these
        bar->m_tempo = (uint16_t) tempo;
        bar->m_tempoNoteHead = head;
        bar->m_tempoNoteDot = dot;
        CScoreItem* it = nullptr;
        while (bar->GetNextItem (it, 0))
        {
            if (it->IsTempo())
            {
                const auto* t = static_cast<const CTempo*> (it);
                tempo = t->GetValue();
                head = t->GetNoteHead();
                dot = t->HasDot() ? 1 : 0;
                AddTempoPoint (&out, i, bar->m_scoreTime + t->m_clock, t->GetQuarterTempo(), tempo);
                if (t->m_clock == 0)
                {
                    bar->m_tempo = (uint16_t) tempo;
                    bar->m_tempoNoteHead = head;
                    bar->m_tempoNoteDot = dot;
                }
            }
            else if (it->IsExpression() && it->GetSubType() == 1)
                static_cast<const CExpression*> (it)->AddTempoPoints (&out, bar, head, dot != 0);
        }
    }
    auto* points = static_cast<TTempoPoint*> (out.GetData());
    const int numPoints = (int) (out.GetSize() / sizeof (TTempoPoint));
    // times
    double time = 0.0;
    int b = 0;
    int prevClock = numPoints == 0 ? 0 : points[0].clock;
    int prevTempo = numPoints == 0 ? 12000 : points[0].quarterTempo;
    for (int k = 0; k < numPoints; ++k)
    {
        TTempoPoint& p = points[k];
        while (b < numBars - 1 && s->GetBar (b)->m_scoreTime + s->GetBar (b)->GetTotalClocks() <= p.clock)
            ++b;
        p.bar = b;
        if (p.quarterTempo == 0)
            p.quarterTempo = prevTempo;
        // a tempo of 0 would divide by zero
        const double delta = (double) (p.clock - prevClock) * 12500.0 / std::max (1, prevTempo);
        time += exact ? delta : (double) (int64_t) delta;
        CBar* bar = s->GetBar (b);
        if (p.clock == bar->m_scoreTime)
            bar->m_smpteTime = (int32_t) time;
        prevClock = p.clock;
        prevTempo = p.quarterTempo;
    }
    // a pause delays every later measure; in the last measure it only lengthens the score
    std::stable_sort (pauses.begin(), pauses.end(), [] (const TPausePoint& a, const TPausePoint& b) { return a.clock < b.clock; });
    int64_t pauseTotal = 0;
    if (! pauses.empty())
    {
        std::vector<int64_t> startsAt ((size_t) numBars + 1, 0);
        int pb = 0;
        for (const auto& p : pauses)
        {
            while (pb < numBars - 1 && s->GetBar (pb)->m_scoreTime + s->GetBar (pb)->GetTotalClocks() <= p.clock)
                ++pb;
            pauseTotal += p.tenths * 100;
            startsAt[(size_t) pb + 1] += p.tenths * 100;
        }
        int64_t delay = 0;
        for (int k = 1; k < numBars; ++k)
        {
            delay += startsAt[(size_t) k];
            s->GetBar (k)->m_smpteTime = (int32_t) (s->GetBar (k)->m_smpteTime + delay);
        }
    }
    CBar* last = s->GetBar (numBars - 1);
    const int endClock = last->m_scoreTime + last->GetTotalClocks();
    s->m_totalTime = (int32_t) (pauseTotal + time + (double) (endClock - prevClock) * 12500.0 / std::max (1, prevTempo));
}
} // namespace

void CScore::BuildTempoMap()
{
    TimeScore (this, false);
}

void BuildExactTempoMap (CScore& s)
{
    TimeScore (&s, true);
}

void CScore::RecalcStartClocks()
{
    int clock = 0;
    for (auto& bar : *m_pBars)
    {
        bar.m_scoreTime = clock;
        clock += bar.GetTotalClocks();
    }
}

namespace
{
thread_local bool tTimingKept = false;
} // namespace

CTimingKept::CTimingKept() : m_saved (tTimingKept) { tTimingKept = true; }

CTimingKept::~CTimingKept() { tTimingKept = m_saved; }

void CScore::Recalc (const TLayoutContext& lc)
{
    RecalcMeasures (*this, lc, 0, -1, true);
}

void RecalcMeasures (CScore& s, const TLayoutContext& lc, int firstBar, int lastBar, bool timing)
{
    if (s.IsEmpty())
        return;
    const int numTracks = s.GetNumTracks();
    const bool bounded = lastBar >= 0 && ! s.IsScrollMode();
    // A bounded pass starts one system before the changed one: that system's last measure takes
    // its courtesy warnings from the changed system's first.
    int firstLine = 0;
    if (bounded)
    {
        // the changed measure's own system: the last whose first measure is not after it
        const CBar* bar = s.GetBar (firstBar);
        const CLine* own = bar != nullptr ? bar->GetLine() : nullptr;
        const int n = own != nullptr ? (int) own->m_number : -1;
        const CLine* next = s.GetLine (n + 1);
        if (n >= 0 && s.GetLine (n) == own && own->m_firstBar <= firstBar && (next == nullptr || next->m_firstBar > firstBar))
            firstLine = std::max (0, n - 1);
        else
            for (int k = 0; k < s.GetLineCount(); ++k)
                if (s.GetLine (k)->m_firstBar <= firstBar)
                    firstLine = std::max (0, k - 1);
    }
    int barIndex = firstLine == 0 ? 0 : s.GetLine (firstLine)->m_firstBar;
    // running clefs (per sub-staff row), key and atonal state of each track
    struct TTrackState
    {
        int clefs[8];
        int key;
        int colour; // of the key signature the system start shows
        bool atonal;
    };
    std::vector<TTrackState> state ((size_t) numTracks);
    std::vector<const CClef*> clefsSeen;
    // the state in force where the first system starts, as the last whole pass left it there
    if (CLine* seed = s.GetLine (firstLine))
        for (int i = 0; i < numTracks; ++i)
        {
            TTrackState& ts = state[(size_t) i];
            const CStaff* st = i < seed->m_numStaves ? seed->GetStaff (i) : nullptr;
            for (int r = 0; r < 8; ++r)
                ts.clefs[r] = st != nullptr ? st->GetClef (r) : 0;
            ts.key = st != nullptr ? st->GetKey() : 0;
            ts.colour = st != nullptr ? st->m_keySigColor : 0;
            ts.atonal = (firstLine == 0 && s.GetTrack (i)->m_aTonal != 0) || (st != nullptr && (st->m_flags & CStaff::kAtonal) != 0);
        }
    // Past the changed measures, a system whose staves already hold the running state was
    // computed from that very state: only its first measure is done again (it may give the
    // measure before a courtesy warning), and the pass ends there.
    const auto sameAsStored = [&] (const CLine* line) {
        if (line->m_numStaves < numTracks)
            return false;
        for (int i = 0; i < numTracks; ++i)
        {
            const CStaff* st = line->GetStaff (i);
            const TTrackState& ts = state[(size_t) i];
            if (st == nullptr || st->GetKey() != ts.key || st->m_keySigColor != ts.colour || ((st->m_flags & CStaff::kAtonal) != 0) != ts.atonal)
                return false;
            for (int r = 0; r < 8; ++r)
                if (st->GetClef (r) != ts.clefs[r])
                    return false;
        }
        return true;
    };
    bool stopped = false;
    int doneBar = s.GetNumBars() - 1;
    const bool timed = (! bounded || timing) && ! tTimingKept;
    CFilledTrkBars filled (s.GetNumBars(), timed);
    std::vector<CTrkBar*> row;
    // plain pointers: the walk runs once per track and measure, also in unoptimised builds
    TTrackState* const stateAt = state.data();
    for (int k = firstLine; k < s.GetLineCount() && ! stopped; ++k)
    {
        CLine* line = s.GetLine (k);
        stopped = bounded && k > firstLine && line->m_firstBar > lastBar && sameAsStored (line);
        if (stopped)
            doneBar = line->m_firstBar;
        line->m_firstBar = s.IsScrollMode() ? 0 : barIndex;
        int maxSpace = 0;
        for (int i = 0; i < numTracks && i < line->m_numStaves; ++i)
        {
            CStaff* st = line->GetStaff (i);
            CTrack* tr = s.GetTrack (i);
            auto set = [&] (uint16_t bit, bool on) { st->m_flags = on ? (uint16_t) (st->m_flags | bit) : (uint16_t) (st->m_flags & ~bit); };
            const uint16_t f = tr->m_staffFlags;
            set (CStaff::kHideMeter, (f & (1 << 2)) == 0);
            set (CStaff::kShowClef, (f & (1 << 1)) != 0 && ! (k > 0 && (f & (1 << 7)) != 0));
            set (CStaff::kShowMeter, k == 0 && (f & (1 << 2)) != 0);
            set (CStaff::kDrawBarline, (f & (1 << 4)) != 0);
            st->m_staffType = tr->m_trackType;
            const TTrackState& ts = state[(size_t) i];
            for (int r = 0; r < 8; ++r)
                st->SetClef (ts.clefs[r], r);
            set (CStaff::kAtonal, ts.atonal);
            st->SetKey (ts.key);
            st->m_keySigColor = (int16_t) ts.colour;
            set (1 << 9, (f & (1 << 3)) == 0 || ts.atonal || (k > 0 && (tr->m_flags & CTrack::kHideKeySigs) != 0));
            if (st->GetClef (0) != 13 && (int) st->GetSpacing() > maxSpace)
            {
                maxSpace = (int) st->GetSpacing();
                line->m_maxFontSize = st->GetFontSize();
            }
        }
        if (maxSpace == 0 && line->GetStaff (0) != nullptr)
            maxSpace = (int) line->GetStaff (0)->GetSpacing();
        line->m_maxSpacing = maxSpace;
        const int n = stopped ? std::min<int> (1, line->m_numBars) : s.IsScrollMode() ? s.GetNumBars() : line->m_numBars;
        const TMeter* prevMeter = nullptr;
        for (int p = 0; p < n; ++p)
        {
            CBar* bar = s.GetBar (line->m_firstBar + p);
            if (bar == nullptr)
                break;
            bar->m_flags &= (uint16_t) ~(CBar::kShowMeter | CBar::kHasWarning);
            bar->m_warningWidth = 0;
            bar->m_keyWidth = 0;
            // how far the measure's items reach, from the score: a later page drawn first
            // carries them on without the drawing of their own page
            if (s.m_itemReach.size() != (size_t) s.GetNumBars())
                s.m_itemReach.resize ((size_t) s.GetNumBars(), 0);
            int reach = 0;
            for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
                reach = std::max (reach, it->GetEndBar());
            CBar* before = s.GetBar (bar->m_number - 1);
            filled.Walk (bar->m_number);
            s.GetTrkBarRow (bar->m_number, row);
            CTrkBar* const* const rowAt = row.data();
            for (int i = 0; i < numTracks; ++i)
            {
                CTrkBar* tb = rowAt[i];
                if (tb == nullptr)
                    continue;
                TTrackState& ts = stateAt[i];
                // written only when changed: a pass over a wide score then leaves the records'
                // memory clean, nothing to write back
                if (tb->m_stickyKey != ts.key)
                    tb->m_stickyKey = ts.key;
                if (tb->m_bAtonal != (ts.atonal ? 1 : 0))
                    tb->m_bAtonal = ts.atonal ? 1 : 0;
                if (tb->HoldsNoItems())
                    continue;
                filled.Add (bar->m_number, i);
                std::vector<TPausePoint>* const pauses = filled.Pauses (bar->m_number);
                const size_t pausesBefore = pauses != nullptr ? pauses->size() : 0;
                bool keyDeleted = false;
                // clefs count in the order of their slots, not of their records: the next
                // measure's first clef stands at this one's end but may be stored first
                int startClefs[8];
                std::copy (std::begin (ts.clefs), std::end (ts.clefs), std::begin (startClefs));
                int clefSlots[8];
                std::fill (std::begin (clefSlots), std::end (clefSlots), std::numeric_limits<int>::min());
                clefsSeen.clear();
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    reach = std::max (reach, it->GetEndBar());
                    if (pauses != nullptr)
                        AddItemPauses (it, 0, *pauses);
                    if (it->GetStatus() == CLEF_OBJ)
                    {
                        const auto* c = static_cast<const CClef*> (it);
                        const int staff = c->GetStaff() & 7;
                        clefsSeen.push_back (c);
                        if (c->m_slot >= clefSlots[staff])
                        {
                            clefSlots[staff] = c->m_slot;
                            ts.clefs[staff] = c->GetValue();
                        }
                        continue;
                    }
                    if (it->GetStatus() != KEYSIG_OBJ)
                        continue;
                    auto* ks = static_cast<CKeySig*> (it);
                    {
                        // the clef in force at the key's slot
                        const int staff = ks->GetStaff() & 7;
                        int clef = startClefs[staff], slot = std::numeric_limits<int>::min();
                        for (const CClef* c : clefsSeen)
                            if ((c->GetStaff() & 7) == staff && c->m_slot <= ks->m_slot && c->m_slot >= slot)
                            {
                                slot = c->m_slot;
                                clef = c->GetValue();
                            }
                        ks->m_clef = (uint8_t) clef;
                    }
                    ks->m_prevKey = (int8_t) ts.key;
                    ks->m_numSpaces = (uint8_t) std::max (0, ks->GetNumAccidentals() - (ks->IsBeforeBar() ? ks->GetNumCancels() : 0));
                    if (ks->IsCourtesy())
                    {
                        bar->m_flags |= CBar::kHasWarning;
                        bar->m_warningWidth = (int16_t) (ks->GetNumAccidentals() * 100);
                        continue;
                    }
                    ks->SetKeyFlag (CKeySig::kDontShow, false);
                    // a signature without a colour of its own is drawn in the normal one
                    const int colour = std::max (0, ks->GetColor());
                    if (ks->m_key == ts.key && ks->IsAtonal() == ts.atonal)
                    {
                        if (CStaff* st = line->GetStaff (i))
                            st->m_keySigColor = (int16_t) colour;
                        MarkKeySigDeleted (tb, ks);
                        keyDeleted = true;
                    }
                    else if (p == 0 && ! s.IsScrollMode())
                    {
                        // the system start shows the change
                        ks->SetKeyFlag (CKeySig::kDontShow, true);
                        if (CStaff* st = line->GetStaff (i))
                        {
                            st->SetKey (ks->m_key);
                            st->m_keySigColor = (int16_t) colour;
                            st->m_flags = ks->IsAtonal() ? (uint16_t) (st->m_flags | CStaff::kAtonal) : (uint16_t) (st->m_flags & ~CStaff::kAtonal);
                        }
                        if (k == 0 && ks->m_key == 0)
                        {
                            MarkKeySigDeleted (tb, ks);
                            keyDeleted = true;
                        }
                        else if (ks->IsWarning() && before != nullptr)
                            before->m_flags |= CBar::kHasWarning;
                    }
                    else
                    {
                        bar->m_keyWidth = ks->IsAtonal() ? 0 : std::max<int> (bar->m_keyWidth, ks->m_numSpaces * 97);
                        if (ks->IsBeforeBar() && before != nullptr)
                        {
                            before->m_warningWidth = (int16_t) std::max<int> (before->m_warningWidth, ks->GetNumCancels() * 97);
                            before->m_flags |= CBar::kHasWarning;
                        }
                    }
                    ts.key = ks->m_key;
                    ts.colour = colour;
                    ts.atonal = ks->IsAtonal();
                    tb->m_stickyKey = ts.key;
                    tb->m_bAtonal = ts.atonal ? 1 : 0;
                }
                if (keyDeleted)
                {
                    FinishKeySigDeletions (lc, tb);
                    // its clocks were redone: its pauses are found again
                    if (pauses != nullptr)
                    {
                        pauses->resize (pausesBefore);
                        AddTrkBarPauses (tb, 0, *pauses);
                    }
                }
            }
            if (bar->m_number >= 0 && bar->m_number < (int) s.m_itemReach.size())
                s.m_itemReach[(size_t) bar->m_number] = (int16_t) std::clamp (reach, 0, 1024);
            if (before != nullptr)
                prevMeter = &before->m_meter;
            const bool shown = (bar->m_meter.flags & (TMeter::kShowMain | TMeter::kShowComp)) != 0;
            if ((bar->m_flags & CBar::kAlwaysShowMeter) != 0 || (shown && (prevMeter == nullptr || ! bar->m_meter.Equals (*prevMeter))))
            {
                if (p == 0 && ! s.IsScrollMode())
                {
                    for (int i = 0; i < line->m_numStaves && i < numTracks; ++i)
                    {
                        CStaff* st = line->GetStaff (i);
                        if ((s.GetTrack (i)->m_staffFlags & (1 << 2)) != 0)
                            st->m_flags |= CStaff::kShowMeter;
                    }
                    if ((bar->m_meter.flags & TMeter::kShowAtBreaks) != 0 && before != nullptr)
                        before->m_flags |= CBar::kHasWarning;
                }
                else if (shown)
                    bar->m_flags |= CBar::kShowMeter;
            }
            bar->CalcMargins (lc);
        }
        barIndex += line->m_numBars;
        if (k > 0 && (! bounded || k > firstLine))
        {
            CLine* prev = s.GetLine (k - 1);
            prev->CalcStartSymbols (lc);
            prev->Justify (lc);
        }
    }
    if (CLine* last = stopped ? nullptr : s.GetLine (s.GetLineCount() - 1))
    {
        last->CalcStartSymbols (lc);
        if (! s.IsScrollMode())
            last->Justify (lc);
    }
    if (timed)
        TimeScore (&s, true, &filled);
    if (! bounded)
        s.RenumberRehearsalMarks (nullptr);
    // lyric extenders: how far each reaches is a matter of notes, stored here, never by drawing.
    // One before the changed measures may reach into them; those after reach only later notes.
    // Each lyric sets only its own reach, so the order of the visits does not matter.
    s.m_itemReach.resize ((size_t) s.GetNumBars(), 0);
    const auto updateExtenders = [&s] (CTrkBar* tb) {
        if (tb == nullptr)
            return;
        const size_t b = (size_t) tb->m_number;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        {
            auto* l = static_cast<CLyric*> (it);
            l->UpdateExtender (tb);
            if (b < s.m_itemReach.size() && l->GetEndBar() > s.m_itemReach[b])
                s.m_itemReach[b] = (int16_t) std::min (l->GetEndBar(), 1024);
        }
    };
    for (int b = 0; b <= doneBar; ++b)
        if (filled.Known (b))
            for (int t : filled.Tracks (b))
                updateExtenders (s.GetTrkBar (t, b));
        else
            for (int t = 0; t < numTracks; ++t)
                updateExtenders (s.GetTrkBar (t, b));
}

std::vector<int> TimingInputs (CScore& s, int firstBar, int lastBar)
{
    std::vector<int> out;
    std::vector<TPausePoint> pauses;
    for (int b = std::max (0, firstBar); b <= lastBar && b < s.GetNumBars(); ++b)
    {
        CBar* bar = s.GetBar (b);
        out.push_back (bar->GetTotalClocks());
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (it->IsTempo() || it->IsExpression())
            {
                // the whole record: whatever of it the map reads
                const auto* p = reinterpret_cast<const uint8_t*> (it);
                out.push_back (it->GetStatus());
                for (int i = 8; i < it->GetLength(); ++i)
                    out.push_back (p[i]);
            }
        pauses.clear();
        AddPauses (&s, b, 0, pauses);
        for (const TPausePoint& p : pauses)
        {
            out.push_back (p.clock);
            out.push_back (p.tenths);
        }
        out.push_back (-1);
    }
    return out;
}


void CScore::LinkJumpers()
{
    const int n = GetNumBars();
    if (n == 0)
        return;
    constexpr int kRepeats = 64, kMarks = 16;
    int repeats[kRepeats] = { 0 };
    int numRepeats = 0;
    int segnos[kMarks];
    int numSegnos = 0;
    CScoreItem* toCodas[kMarks];
    int numToCodas = 0;
    int endingFirst = -1, endingLast = -1; // the ending the walk is in
    // every layout pass renumbers, more than once: each measure's items are walked once here
    std::vector<CScoreItem*> endings ((size_t) n, nullptr);
    std::vector<CScoreItem*> jumpers;
    for (int i = 0; i < n; ++i)
    {
        CBar* bar = GetBar (i);
        jumpers.clear();
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        {
            if (endings[(size_t) i] == nullptr && it->IsEnding())
                endings[(size_t) i] = it;
            if (it->IsJumper())
                jumpers.push_back (it);
        }
        if (CScoreItem* e = endings[(size_t) i])
        {
            endingFirst = i;
            endingLast = i + std::max (1, JTarget (e)) - 1;
        }
        if (bar->HasStartRepeat())
        {
            if (numRepeats == 0)
                repeats[0] = i;
            // a full stack drops the start instead of writing past its end
            if (numRepeats < kRepeats)
                repeats[numRepeats++] = i;
        }
        for (CScoreItem* jp : jumpers)
        {
            switch (JKind (jp))
            {
                case 0:
                    SetJTarget (jp, -1);
                    if (numSegnos < kMarks)
                        segnos[numSegnos++] = i;
                    break;
                case 1:
                    SetJTarget (jp, -1);
                    if (numToCodas > 0)
                        SetJTarget (toCodas[--numToCodas], i);
                    break;
                case 2:
                    SetJTarget (jp, -1);
                    if (numToCodas < kMarks)
                        toCodas[numToCodas++] = jp;
                    break;
                case 3:
                case 4:
                    SetJTarget (jp, numSegnos > 0 ? segnos[--numSegnos] : -1);
                    break;
                case 5:
                case 6: SetJTarget (jp, 0); break;
                case 8:
                {
                    AsJumper (jp)->m_passCounter = 0;
                    SetJCount (jp, 0);
                    while (numRepeats > 0 && ! GetBar (repeats[numRepeats - 1])->HasStartRepeat())
                        --numRepeats;
                    if (numRepeats > 0)
                        SetJTarget (jp, repeats[--numRepeats]);
                    // the repeat that closes an ending goes back before it, never to a
                    // repeated section inside it
                    else if (i >= endingFirst && i <= endingLast && repeats[0] >= endingFirst)
                        SetJTarget (jp, 0);
                    else
                        SetJTarget (jp, repeats[0]);
                    break;
                }
                case 9:
                case 10:
                    // an ending never reaches past the last bar and spans at least its own
                    SetJTarget (jp, std::clamp (JTarget (jp), 1, n - i));
                    break;
                default: break;
            }
        }
    }
    // endings: how many endings follow each one
    for (int i = 0; i < n - 1;)
    {
        CScoreItem* e = endings[(size_t) i];
        if (e == nullptr)
        {
            ++i;
            continue;
        }
        const int span = std::max (1, JTarget (e));
        SetJCount (e, 0);
        int m = i + span;
        if (m >= n)
            break;
        while (m < n)
        {
            CScoreItem* next = endings[(size_t) m];
            if (next == nullptr)
            {
                if (GetBar (m - 1)->HasEndRepeat())
                    SetJCount (e, JCount (e) + 1);
                break;
            }
            SetJCount (e, JCount (e) + 1);
            m += std::max (1, JTarget (next));
        }
        i += span;
    }
}
