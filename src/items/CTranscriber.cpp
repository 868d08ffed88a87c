/*
 * Turns the played notes of one track into written notation over a range of bars. Notate drives
 * the run: starts are rounded to the grid and chords formed in every bar, then voices are
 * separated if asked, then each staff gets its values, rests and beams bar by bar, and last come
 * merging across voices, beat slots and ties. The passes share their state through members: trkBar
 * is the bar being worked on, m_staff and m_voice pick the stream, and m_acc holds the clocks
 * since the run's first bar. Init must come before Notate, because it sets the score, the grid and
 * the options.
 */
#include "items/CTranscriber.h"
#include <vector>
#include <algorithm>
#include <climits>
#include <cstring>
#include "app/CBuffer.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "score/CLine.h"
#include "items/CAutoBeam.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// One shared instance whose members hold the state of the current run, so two runs must not
// overlap.
CTranscriber gTranscriber;

namespace
{
// The metre in clocks, with a whole note as 1920: B is the bar, beat the written denominator, unit
// the span that Split groups values by, half the point inside a unit where a dotted value may end.
// A metre can be both odd and compound, as 9/8 is.
struct TMeterShape
{
    int B, beat, unit, half;
    bool odd, compound, eighths;
};

// In 4/4 the unit is 480 and the half 240; in 6/8 the beat is 240 and the unit 720; 8/8 is grouped
// in units of 480 rather than single eighths. Without a bar the 4/4 shape stands, and every
// divisor is kept at 1 or more because Split takes remainders by them.
TMeterShape ShapeOf (const CTrkBar* tb)
{
    TMeterShape m { 1920, 480, 480, 240, false, false, false };
    const CBar* bar = tb != nullptr && tb->m_pScore != nullptr ? tb->m_pScore->GetBar (tb->m_number) : nullptr;
    if (bar == nullptr)
        return m;
    const int top = std::max<int> (1, bar->m_meter.topNum), bot = std::max<int> (1, bar->m_meter.botNum);
    m.B = std::max (1, bar->GetBarClocks());
    m.beat = std::max (1, 1920 / bot);
    m.compound = bot >= 8 && top % 3 == 0;
    m.odd = bot >= 8 && top % 2 == 1;
    m.eighths = bot >= 8;
    m.unit = m.compound ? 3 * m.beat : (top == 8 && bot == 8) ? 2 * m.beat : m.beat;
    m.half = (top == 8 && bot == 8) ? m.beat : std::max (1, m.beat / 2);
    return m;
}

// Null after the last bar, which is where Split ends a chain of tied segments.
CTrkBar* NextBar (CTrkBar* tb)
{
    if (tb == nullptr || tb->IsLast() || tb->m_pScore == nullptr)
        return nullptr;
    return tb->m_pScore->GetTrkBar (tb->m_track, tb->m_number + 1);
}

} // namespace

// Null for a bar outside the score, and for every bar until Notate has looked up the track, since
// Init clears m_trackRec.
CTrkBar* CTranscriber::BarAt (int bar) const
{
    return m_trackRec != nullptr && bar >= 0 && bar < m_score->GetNumBars() ? m_trackRec->GetTrkBar (bar) : nullptr;
}

void CTranscriber::Link (CTrkBar* tb) { trkBar = tb; }

// A run over a selection leaves unselected raw notes alone; this is why QuantiseStarts selects a
// note that it moves to the next bar.
bool CTranscriber::Converts (const CRawNote* note) const
{
    return note->IsRawNote() && (m_bAll || note->HasSelection());
}

// The grid is held at 2 or more so that Q never divides by zero. The tolerance is just under half
// a step: a grid of 120 gives 59. m_bChartsLater and m_bNearValues are cleared here, so a caller
// that wants them must set them after this call.
void CTranscriber::Init (const TLayoutContext& lc, int g, bool bAll, bool bBeam, bool bVoices)
{
    m_lc = lc;
    m_score = lc.score;
    m_trackRec = nullptr; // found again by the next run, in this score
    grid = std::max (2, g);
    tol = grid / 2 - 1;
    m_bAll = bAll;
    m_bBeam = bBeam;
    m_bVoices = bVoices;
    m_bChartsLater = false;
    m_bNearValues = false;
    m_lastBar = -1;
}

// Rounds a clock to a grid step, with the turning point slightly past the middle: on a grid of
// 120, 61 goes to 0 and 62 to 120. The remainder is made positive so that clocks before the bar
// line round by the same rule: -20 gives 0 and -90 gives -120.
int CTranscriber::Q (int t) const
{
    const int v = t + tol - 1;
    int r = v % grid;
    if (r < 0)
        r += grid;
    return v - r;
}

// ---- values
int CTranscriber::Split (int c, int L, int s, int e, std::vector<TTransSegment>& out)
{
    // Cuts one note into written values and appends them to out, tied together where one value is
    // not enough. c is the start on the grid and L the limit for the end, both counted from the
    // start of trkBar's bar; s and e are the played start and end. The answer is the number of
    // segments added, and whatever out held before stays.
    CTrkBar* tb = trkBar;
    TMeterShape m = ShapeOf (tb);
    const int played = e; // the marks follow the played length
    // An end that falls short of a plain or dotted value by no more than an eighth of it is taken
    // as that value. With c at 0 and a grid of 60, an end at 430 becomes 480, because 420 is the
    // least that counts as 480.
    if (m_bNearValues && e > c)
    {
        // values one after another differ by at least 4:3, so at most one lies this near
        for (int plain = 60; plain <= 1920; plain *= 2)
            for (const int v : { plain, plain * 3 / 2 })
                if (v >= 2 * grid && e - c < v && e - c >= v - v / 8 && c + v <= L)
                    e = c + v;
    }
    // The end on the grid. A note so short that its end rounds onto its start still gets one grid
    // step.
    int E = std::min (Q (e), L);
    if (E == c)
        E = c + grid;
    int excess = std::max (0, e - E);
    // An end that was rounded down onto an odd grid step is pushed up one step, which avoids a
    // leftover of one step. On a grid of 120 a note from 0 to 150 rounds to 120, the first step,
    // and is written to 240. In compound metres this needs a played length of at least two thirds
    // of a step.
    if (E + grid <= L && E < e && (! m.compound || e - s >= 2 * grid / 3))
    {
        const int k = (E % (4 * grid)) / grid;
        if (k == 1 || k == 3)
        {
            E += grid;
            excess = 0;
        }
    }
    bool first = true, tieIn = false;
    const size_t begin = out.size();
    for (int guard = 0; guard < 1024; ++guard)
    {
        const int B = m.B;
        int len = std::min (E, B) - c;
        // Only the first segment is lengthened for time played beyond the rounded end. In 4/4 on a
        // grid of 120, a note from 0 to 260 rounds to 240 with 20 left over; it starts on a beat
        // and is shorter than one, so its 240 is doubled and it is written as 480.
        if (first && excess > 0 && std::min (E, B) < L && E <= B)
        {
            if (c % m.unit == 0)
            {
                if (len < m.unit || excess < tol)
                {
                    if (c + 2 * len <= L)
                        len *= 2;
                    else if (c + grid <= L)
                        len += grid;
                }
                else
                {
                    // A note of a unit or more with a large excess runs on to the next unit
                    // boundary, but never past the bar or L.
                    E = std::min ({ (E / m.unit + 1) * m.unit, B, L });
                    len = E - c;
                }
            }
            else if (c % (2 * grid) == 0 && c + grid <= L)
                len += grid;
        }
        // n is the next unit boundary after c. Whether the end lies before it or not decides which
        // rules limit the segment.
        const int n = (c / m.unit + 1) * m.unit;
        bool ruleD = false;
        if (E < n)
        {
            if (m.odd && c % m.beat != 0)
                ruleD = true;
            else if (! m.odd)
                ruleD = true;
            else if (m.eighths)
                len = std::min (len, 2 * n - c);
        }
        else
        {
            const int r = c % m.unit;
            int limit;
            if (m.compound)
            {
                // From a compound beat the segment takes as many whole units as fit and the rest
                // is tied on: in 6/8 a note from 0 to 960 becomes 720 and 240. From inside a beat
                // it stops at the next one.
                if (r == 0)
                    limit = E - E % m.unit;
                else
                {
                    limit = n;
                    ruleD = true;
                }
            }
            else if (r == 0)
            {
                // From a beat, an end on a beat is taken whole. Otherwise a value may be dotted
                // over the next beat only from an even-numbered one: in 4/4 a note from 0 to 720
                // is one value, but 480 to 1200 is cut at 960. Longer notes stop at the last beat
                // before their end.
                if (E % m.unit == 0)
                    limit = E;
                else if (E < n + m.unit)
                    limit = ((c / m.unit) % 2 == 0 && E >= n + m.half) ? n + m.half : n;
                else
                    limit = E - E % m.unit;
            }
            else
            {
                // Off the beat, a segment may cross the next beat only when it starts on the half
                // of an even-numbered unit and reaches at least the half of the next. In 4/4 a
                // note from 240 to 720 stays one syncopated value, while 720 to 1200 is cut at 960
                // and tied.
                limit = ((c / m.unit) % 2 == 0 && c % m.half == 0 && E >= n + m.half) ? n + m.unit : n;
                ruleD = true;
            }
            limit = std::min (limit, B);
            len = std::min (len, limit - c);
            if (! ruleD && m.odd && m.eighths)
                len = std::min (len, 2 * n - c);
        }
        if (ruleD)
        {
            // g grows to the largest doubling of the grid on which both ends of the segment lie,
            // and the segment may then not cross a multiple of 4g (in compound metres it may not
            // be longer than 4g). On a grid of 60, a note from 60 to 360 has g at 60, so it is cut
            // at 240 into 180 and 120.
            int g = grid;
            while (g < (1 << 20) && c % (2 * g) == 0 && (c + len) % (2 * g) == 0)
                g *= 2;
            const int mm = 4 * g;
            const int bound = m.compound ? c + mm : (c / mm + 1) * mm;
            len = std::min (len, bound - c);
        }
        // Lengths between 1920 and 2880 are cut to 1920 and longer ones to 2880, with the
        // remainder left for the next turn: 2400 clocks in 5/4 become 1920 and 480.
        if (len > 2880)
            len = 2880;
        else if (len > 1920)
            len = 1920;
        // Each turn must move c forward by at least one clock, or the loop would only repeat
        // itself until the guard stops it.
        if (len <= 0)
            len = std::max (1, std::min (E, B) - c);

        TTransSegment seg { c, len, tieIn, false, false, false, tb };
        // Marks are considered only for segments of 121 to 480 clocks that start on a multiple of
        // half their length. The whole played length, rounded to the grid, is compared with
        // percentages of the written length.
        if (len >= 121 && len <= 480 && c % std::max (1, len / 2) == 0)
        {
            const int p = Q (played - s);
            seg.staccato = m_lc.markStaccato && p <= MulDiv (len, m_lc.staccatoPct, 100);
            seg.tenuto = m_lc.markTenuto && p >= MulDiv (len, m_lc.tenutoPct, 100);
        }
        int c2 = c + len;
        bool done = c2 >= E;
        // At the bar line the end and the limit are re-counted from the next bar, whose own metre
        // then applies. In 4/4 a note from 1440 to 2400 gives 480 here, then continues from 0 with
        // its end at 480. After the track's last bar the note simply ends, without a tie.
        if (c2 == B && ! done)
        {
            CTrkBar* next = NextBar (tb);
            if (next == nullptr)
                done = true;
            else
            {
                E -= B;
                L -= B;
                tb = next;
                m = ShapeOf (tb);
                c2 = 0;
            }
        }
        if (! done)
        {
            seg.tieOut = true;
            tieIn = true;
        }
        out.push_back (seg);
        excess = 0;
        first = false;
        c = c2;
        if (done)
            break;
    }
    return (int) (out.size() - begin);
}

// ---- chords
CRawNote* CTranscriber::MergeNotes (CRawNote* target, CRawNote* source)
{
    // Moves the heads of source into target, both in trkBar, so Link must have set the bar that
    // holds them. The result is the chord at its possibly new address; pointers to records of this
    // bar that were taken earlier must not be used after success. Null means that no merge took
    // place and both notes remain.
    CTrkBar* const tb = trkBar;
    if (tb == nullptr || target == nullptr || source == nullptr || target == source)
        return nullptr;
    const int added = source->m_numParts;
    // The head count is one byte: a chord never passes 255 heads.
    if (target->m_numParts + added > CRawNote::kMaxHeads)
        return nullptr;
    // The source is copied first because growing the target can shift the records around it.
    std::vector<uint8_t> aside ((const uint8_t*) source, (const uint8_t*) source + source->GetLength());
    const auto* src = reinterpret_cast<const CRawNote*> (aside.data());
    std::vector<CHead> heads ((size_t) added);
    for (int i = 0; i < added; ++i)
    {
        heads[(size_t) i] = *src->GetHead (i);
        // Head times are relative to their note's clock, so they are recounted from the target: a
        // head at 5 after clock 470 becomes -5 after clock 480, still at 475.
        heads[(size_t) i].offsetTime = (int16_t) (heads[(size_t) i].offsetTime + src->m_clock - target->m_clock);
    }
    source->m_flags |= CBarItem::kDeleted;
    CRawNote* grown = tb->AddNoteParts (target, heads.data(), added);
    if (grown == nullptr)
    {
        // a buffer that cannot grow stays where it was
        source->m_flags &= (uint8_t) ~CBarItem::kDeleted;
        return nullptr;
    }
    target = grown;
    RespellMerged (target);
    return target;
}

// Heads struck on one staff position read better spelled apart.
void CTranscriber::RespellMerged (CRawNote* chord)
{
    bool marked = false;
    for (int i = 0; i + 1 < chord->m_numParts; ++i)
    {
        CHead* a = chord->GetHead (i);
        CHead* b = chord->GetHead (i + 1);
        if (a->sPos != b->sPos)
            continue;
        // Of two neighbouring heads on one position, the one with an accidental is respelled, or
        // the first when both or neither have one. The selection is borrowed to point out that
        // head to RespellInKey and is put back afterwards, so the user's selection survives.
        CHead* h = a->GetAccidental() != 0 || b->GetAccidental() == 0 ? a : b;
        std::vector<bool> selected ((size_t) chord->m_numParts);
        for (int k = 0; k < chord->m_numParts; ++k)
        {
            selected[(size_t) k] = chord->GetHead (k)->IsSelected();
            chord->GetHead (k)->SetSelected (chord->GetHead (k) == h);
        }
        chord->RespellInKey (trkBar != nullptr ? ChainOf (*trkBar) : TRecordChain {});
        for (int k = 0; k < chord->m_numParts; ++k)
            chord->GetHead (k)->SetSelected (selected[(size_t) k]);
        marked = true;
    }
    if (marked)
    {
        chord->SetRepairMark (true);
        chord->RedoHeads();
    }
}

// ---- the run
int CTranscriber::Notate (int track, int fromBar, int toBar, int fromStaff, int toStaff, int firstVoice)
{
    // Returns 0 when the run is complete or there is nothing to do, and 2 as soon as a pass fails;
    // changes made up to then stay in the score.
    if (m_score == nullptr || m_score->GetNumBars() == 0)
        return 0;
    m_track = track;
    m_trackRec = m_score->GetTrack (track); // a run adds or removes no tracks
    m_fromStaff = fromStaff;
    m_toStaff = toStaff;
    m_voice = firstVoice = std::clamp (firstVoice, 0, 7);
    const int lastScoreBar = m_score->GetNumBars() - 1;
    toBar = std::min (toBar, lastScoreBar);
    fromBar = std::max (0, fromBar);
    int result = 0;
    auto fail = [&] {
        result = 2;
        return 2;
    };

    // preparation: starts on the grid, notes moved into the next bar, chords
    m_acc = 0;
    for (int bar = fromBar; bar <= toBar && result == 0; ++bar)
    {
        CTrkBar* tb = BarAt (bar);
        if (tb == nullptr)
            break;
        if (tb->HoldsNoItems())
        {
            // nothing to quantise, move or chord: the passes would only count no voices
            tb->CountVoices();
            m_acc += tb->GetBarClocks();
            continue;
        }
        // Preparation finishes for all bars before any voice is separated, since quantising a bar
        // can put notes into the next one and voices are chosen for whole chords.
        for (m_staff = fromStaff; m_staff <= toStaff; ++m_staff)
        {
            Link (tb);
            m_voice = firstVoice;
            if (! QuantiseStarts (firstVoice))
                return fail();
            Tidy();
            if (! FormChords())
                return fail();
        }
        m_acc += tb->GetBarClocks();
    }

    if (m_bVoices)
        for (m_staff = fromStaff; m_staff <= toStaff; ++m_staff)
        {
            // Each staff starts with free voices and a clock count of zero. The slots are then
            // kept from bar to bar, so that a note held over a bar line still occupies its voice.
            for (auto& s : m_slots)
                s = TVoiceSlot();
            m_acc = 0;
            for (int bar = fromBar; bar <= toBar; ++bar)
                if (CTrkBar* tb = BarAt (bar))
                {
                    Link (tb);
                    SeparateVoices (firstVoice);
                    m_acc += tb->GetBarClocks();
                }
        }

    int notatedTo = toBar;
    for (m_staff = fromStaff; m_staff <= toStaff; ++m_staff)
    {
        m_acc = 0;
        m_lastBar = toBar;
        CTrkBar* unlinked = nullptr; // an empty bar passed last, linked only if the run ends on it
        for (int bar = fromBar; bar <= std::min (m_lastBar, lastScoreBar); ++bar)
        {
            CTrkBar* tb = BarAt (bar);
            std::memset (m_voicesPresent, 0, sizeof m_voicesPresent);
            // Only the first voice is marked at the start of a bar. A higher voice is worked on
            // only if it has been marked by the time its turn comes.
            m_voicesPresent[firstVoice] = 1;
            const int lastVoice = m_bVoices ? 7 : firstVoice;
            if (tb->HoldsNoItems())
            {
                // Nothing was played or carried into the bar (most of a wide import): no
                // tuplets, values or beams to find, and an empty stream gets no rests. What
                // the passes below would leave is the packed bar with no voices.
                m_voice = firstVoice;
                m_acc += tb->GetBarClocks();
                tb->PackItems();
                tb->CountVoices(); // none
                notatedTo = std::max (notatedTo, bar);
                unlinked = tb;
                continue;
            }
            unlinked = nullptr;
            Link (tb);
            for (int v = firstVoice; v <= lastVoice; ++v)
            {
                if (! m_voicesPresent[v])
                    continue;
                m_voice = v;
                // The bar is linked again before each pass, because trkBar is shared and a pass
                // may leave it on another bar.
                Link (BarAt (bar));
                if (m_lc.findTuplets && ! DetectTuplets())
                    return fail();
                Link (BarAt (bar));
                if (! NotateVoice())
                    return fail();
                Link (BarAt (bar));
                if (m_lc.findTuplets && ! ExtendHeldTriplets())
                    return fail();
                tb = BarAt (bar);
                Link (tb);
                // Rests are filled in last for the voice, when the lengths of its notes are
                // settled; beams wait until this has been done for every voice of the bar.
                if (! tb->FillGaps (m_lc, SV(), 32767, false, true, 32767))
                    return fail();
            }
            tb = BarAt (bar);
            if (m_bBeam)
                for (int v = firstVoice; v <= lastVoice; ++v)
                    if (m_voicesPresent[v])
                    {
                        CAutoBeam beamer;
                        beamer.Init (m_lc, tb, true, 0, false);
                        beamer.BeamVoice (m_track, TItemSV { m_staff, v }, 0, tb->GetBarClocks());
                    }
            m_acc += tb->GetBarClocks();
            tb->PackItems();
            Link (tb);
            tb->RedoClocks (m_lc, nullptr, nullptr);
            tb->RedoAccidentals();
            if (tb->CountVoices() > 1)
                tb->RedoStems (m_lc, m_staff, true);
            notatedTo = std::max (notatedTo, bar);
        }
        if (unlinked != nullptr)
            Link (unlinked);
    }
    m_voice = firstVoice;

    // The passes below change only bars that hold something (merging, placing, tying what is
    // there), so a bar empty now stays empty: they walk these bars, found once, not every
    // bar of the run three times over.
    const int lastNotated = std::min (notatedTo, lastScoreBar);
    std::vector<int> filled;
    for (int bar = fromBar; bar <= lastNotated; ++bar) // toBar <= lastNotated
        if (CTrkBar* tb = BarAt (bar); tb != nullptr && ! tb->HoldsNoItems())
            filled.push_back (bar);

    // Merging comes before the slots, line spacing and ties are redone, because it removes notes
    // and fills their places.
    if (! MergeAcrossVoices (filled, toBar))
        return fail();

    if (m_bChartsLater)
    {
        // a measure's chart spans every track: rebuilt for each track notated, an import
        // would rebuild it as often as the file has tracks (the slots link the bar themselves)
        for (const int bar : filled)
            if (m_score->GetBar (bar) != nullptr)
                BarAt (bar)->RedoSlots (0, 32767);
    }
    else
    {
        // A line is respaced once after its measures' beat charts are built, not once per
        // measure: a line of many measures (an import before its systems are formatted)
        // would otherwise be respaced as often as it has measures, for every track notated.
        std::vector<CLine*> lines;
        for (int bar = fromBar; bar <= lastNotated; ++bar)
        {
            Link (BarAt (bar));
            if (CBar* b = m_score->GetBar (bar))
            {
                b->BuildBeatChart (m_lc, true);
                // Comparing with the last entry is enough to list a line once, since bars are
                // visited in order and those of one line follow each other.
                if (CLine* line = b->GetLine(); line != nullptr && (lines.empty() || lines.back() != line))
                    lines.push_back (line);
            }
        }
        for (CLine* line : lines)
            line->Respace (m_lc, false, true);
    }
    const auto alignTies = [this] (int bar, bool always) {
        CScoreItem* p = nullptr;
        if (! always && ! BarAt (bar)->GetNextNoteAll (p))
            return; // no notes, no ties
        Link (BarAt (bar));
        for (p = nullptr; BarAt (bar)->GetNextNoteAll (p);)
        {
            auto* n = static_cast<CNote*> (p);
            if (n->HasTieIn() || n->HasTieOut())
                n->AlignTies (*BarAt (bar), true);
        }
    };
    for (const int bar : filled)
        if (bar < lastNotated)
            alignTies (bar, false);
    // The last bar is aligned separately and linked even if it has no notes, so the run ends with
    // trkBar on it.
    if (fromBar <= lastNotated)
        alignTies (lastNotated, true);
    return result;
}

// ---- preparation
bool CTranscriber::QuantiseStarts (int firstVoice)
{
    // Rounds the start of each raw note to convert, and moves notes that belong to the next
    // downbeat across the bar line. False means that the next bar could not take a record.
    CTrkBar* tb = trkBar;
    const int B = tb->GetBarClocks();
    CBar* bar = m_score->GetBar (tb->m_number);
    auto slotOf = [] (CBar* b, int clock) { return b != nullptr ? b->ClockToSlot (clock, true) : 0; };
    const TItemSV sv { m_staff, firstVoice };
    CTrkBar* next = tb->IsLast() ? nullptr : BarAt (tb->m_number + 1);

    // The stream's first raw note of the next bar decides where a note just before the bar
    // line belongs.
    int nextQ = -1, nextLen = 0;
    // Read before any note is moved, so notes carried over by this call do not affect the
    // decision. nextQ stays -1 if the next bar has no raw note in the stream.
    if (next != nullptr)
    {
        CScoreItem* p = nullptr;
        if (next->GetNextRawNoteSV (p, sv))
        {
            auto* n = static_cast<CRawNote*> (p);
            nextQ = std::max (0, Q (n->m_clock + (n->m_numParts > 0 ? n->GetHead (0)->offsetTime : 0)));
            nextLen = n->m_numParts > 0 ? Q (n->GetHead (0)->clocks) : 0;
        }
    }

    for (CScoreItem* p = nullptr; tb->GetNextInSV (p, sv);)
    {
        auto* item = static_cast<CBarItem*> (p);
        // Marked tie records are rounded like notes but are never moved to the next bar.
        if (item->IsTie() && (item->m_flags & CBarItem::kPartMark) != 0)
        {
            const int q = std::max (0, Q (item->m_clock));
            item->m_clock = (int16_t) q;
            item->SetSlot (slotOf (bar, q));
            continue;
        }
        if (! item->IsRawNote() || ! Converts (static_cast<CRawNote*> (item)))
            continue;
        auto* n = static_cast<CRawNote*> (item);
        const int before = n->m_clock;
        const int t = before + (n->m_numParts > 0 ? n->GetHead (0)->offsetTime : 0);
        int q = std::max (0, Q (t));
        // in the track's last bar a note struck at the bar line stays on the bar's last grid step
        if (next == nullptr && q >= B)
            q = std::max (0, B - grid);
        // The clock changes while the heads keep their played time: clock 470 with offset 5,
        // rounded to 480, gets offset -5. Later passes still read real starts and ends from the
        // heads.
        for (int i = 0; i < n->m_numParts; ++i)
            n->GetHead (i)->offsetTime = (int16_t) (n->GetHead (i)->offsetTime + before - q);
        n->m_clock = (int16_t) std::min (q, 32767);
        n->SetSlot (slotOf (bar, std::min (q, B)));

        if (next == nullptr)
            continue;
        // A start that rounds to the bar line always moves. One within three quarters of a step
        // before it moves if its length is close to that of a note on the next downbeat (for 480,
        // from 360 to just under 600), or, with no note there, if it is longer than one step.
        bool move = q >= B;
        if (! move && t >= B - 3 * grid / 4)
        {
            const int len = n->m_numParts > 0 ? Q (n->GetHead (0)->clocks) : 0;
            if (nextQ == 0)
                move = 4 * len >= 3 * nextLen && 4 * len < 5 * nextLen;
            else
                move = len > grid;
        }
        if (! move)
            continue;
        std::vector<uint8_t> copy ((const uint8_t*) n, (const uint8_t*) n + n->GetLength());
        auto* moved = reinterpret_cast<CRawNote*> (copy.data());
        moved->m_clock = 0;
        moved->SetSlot (slotOf (m_score->GetBar (next->m_number), 0));
        // The offset is recounted from the next bar line. In a 1920 bar on a grid of 120, a note
        // struck at 1830 is rounded to 1800 and moved, and its offset goes from 30 to -90. When
        // that bar is quantised, the negative result is held at 0.
        for (int i = 0; i < moved->m_numParts; ++i)
            moved->GetHead (i)->offsetTime = (int16_t) (moved->GetHead (i)->offsetTime + q - B);
        CScoreItem* r = next->InsertRecord (0, (int) copy.size(), false);
        if (r == nullptr)
            return false;
        std::memcpy ((void*) r, copy.data(), copy.size());
        // The moved note is selected so that Converts accepts it in its new bar when only a
        // selection is being notated.
        static_cast<CBarItem*> (r)->Select();
        n->m_flags = (uint8_t) ((n->m_flags | CBarItem::kDeleted) & ~CBarItem::kSelected);
        m_lastBar = std::max (m_lastBar, (int) next->m_number);
    }
    // Rounding can change the order of the starts, and the chord search that follows compares
    // neighbours, so the records are sorted again.
    tb->CountVoices();
    tb->SortItems();
    return true;
}

void CTranscriber::Tidy()
{
    CTrkBar* tb = trkBar;
    const TItemSV sv = SV();
    // Marks go: the played note keeps only its heads.
    for (CScoreItem* p = nullptr; tb->GetNextRawNoteSV (p, sv);)
    {
        auto* n = static_cast<CRawNote*> (p);
        // What exceeds the fixed part and 16 bytes per head is cut off. The walk goes on from the
        // address that ResizeItem returns, as the record may have moved.
        const int extra = n->GetLength() - (CRawNote::kFixedLength + 16 * n->m_numParts);
        n->SetNumMarks (0);
        if (extra > 0)
        {
            p = tb->ResizeItem (n, -extra);
            if (p == nullptr)
                return;
        }
    }
    // Single notes struck together stand highest first.
    for (bool changed = true; changed;)
    {
        changed = false;
        CRawNote* prev = nullptr;
        for (CScoreItem* p = nullptr; tb->GetNextRawNoteSV (p, sv);)
        {
            auto* n = static_cast<CRawNote*> (p);
            if (n->m_numParts != 1)
                continue;
            // Records are exchanged byte for byte, so they must be equally long. The strict
            // comparison leaves equal pitches alone, which lets the loop end: 60, 64, 67 ends as
            // 67, 64, 60.
            if (prev != nullptr && prev->m_clock == n->m_clock && prev->GetLength() == n->GetLength()
                && n->GetHead (0)->pitch > prev->GetHead (0)->pitch)
            {
                std::vector<uint8_t> tmp ((const uint8_t*) prev, (const uint8_t*) prev + prev->GetLength());
                std::memcpy ((void*) prev, (const void*) n, tmp.size());
                std::memcpy ((void*) n, tmp.data(), tmp.size());
                changed = true;
                break;
            }
            prev = n;
        }
    }
}

bool CTranscriber::FormChords()
{
    CTrkBar* tb = trkBar;
    const TItemSV sv = SV();
    if (! m_bVoices)
    {
        for (bool again = true; again;)
        {
            again = false;
            CRawNote* a = nullptr;
            for (CScoreItem* p = nullptr; tb->GetNextRawNoteSV (p, sv);)
            {
                auto* b = static_cast<CRawNote*> (p);
                if (! Converts (b))
                    continue;
                // With a single voice, neighbours within the tolerance become one chord whatever
                // their lengths. The earlier note first takes the later one's clock, with its head
                // offsets corrected to keep the played times.
                if (a != nullptr && std::abs (b->m_clock - a->m_clock) <= tol)
                {
                    const int delta = a->m_clock - b->m_clock;
                    for (int i = 0; i < a->m_numParts; ++i)
                        a->GetHead (i)->offsetTime = (int16_t) (a->GetHead (i)->offsetTime + delta);
                    a->m_clock = b->m_clock;
                    a->SetSlot (b->m_slot);
                    if (MergeNotes (a, b) == nullptr)
                        return false;
                    again = true; // records moved: walk again
                    break;
                }
                a = b;
            }
        }
        return true;
    }

    for (bool again = true; again;)
    {
        again = false;
        std::vector<CRawNote*> notes;
        for (CScoreItem* p = nullptr; tb->GetNextRawNoteSV (p, sv);)
            if (Converts (static_cast<CRawNote*> (p)))
                notes.push_back (static_cast<CRawNote*> (p));
        for (size_t i = 0; i < notes.size() && ! again; ++i)
            for (size_t j = i + 1; j < notes.size() && ! again; ++j)
            {
                CRawNote* a = notes[i];
                CRawNote* b = notes[j];
                // With several voices only notes on the same clock can join, and their lengths
                // matter too; those left apart can go to different voices in SeparateVoices.
                if (a->m_clock != b->m_clock)
                    continue;
                const int la = Q (a->GetHead (0)->clocks), lb = Q (b->GetHead (0)->clocks);
                const int endA = a->GetPartEndClock (ALL_PARTS), endB = b->GetPartEndClock (ALL_PARTS);
                bool join = la == lb || std::abs (endB - endA) <= tol;
                // A shorter note standing before a longer one also joins it, unless some note
                // starts within one grid step after the longer one ends.
                if (! join && la < lb)
                {
                    join = true;
                    for (CRawNote* c : notes)
                        if (c->m_clock > endB && c->m_clock < endB + grid)
                            join = false;
                }
                if (! join)
                    continue;
                if (MergeNotes (a, b) == nullptr)
                    return false;
                again = true;
            }
    }
    return true;
}

void CTranscriber::SeparateVoices (int firstVoice)
{
    CTrkBar* tb = trkBar;
    const CStaff* staff = ChainOf (*tb).staff;
    const TItemSV sv { m_staff, firstVoice };
    std::vector<CRawNote*> notes;
    for (CScoreItem* p = nullptr; tb->GetNextRawNoteSV (p, sv);)
        if (Converts (static_cast<CRawNote*> (p)))
            notes.push_back (static_cast<CRawNote*> (p));
    for (CRawNote* n : notes)
    {
        // Times are counted from the start of the run, so a slot filled in an earlier bar can be
        // compared with a note in this one.
        const int64_t s = m_acc + n->m_clock;
        const int64_t hs = m_acc + n->GetPartClock (0), he = m_acc + n->GetPartEndClock (0);
        const int64_t r = Q ((int) std::min<int64_t> (he, INT_MAX / 2));
        int chosen = firstVoice;
        // Voices 0 and 1 are tried in order: an unused voice or one whose last note has ended by
        // its rounded end is taken, and one with a note on the same start is passed over. If
        // neither fits, the note goes to voice 1. A first voice of 2 or more keeps all its notes.
        if (firstVoice < 2)
        {
            chosen = -1;
            for (int v = firstVoice; v <= 1 && chosen < 0; ++v)
            {
                const TVoiceSlot& slot = m_slots[v];
                if (! slot.used)
                    chosen = v;
                else if (slot.start == s)
                    continue;
                else if (slot.quantisedEnd <= s)
                    chosen = v;
                else if (slot.headEnd < hs + grid)
                {
                    chosen = v;
                    // An overlap of less than one grid step is tolerated. If voice 1 would also do
                    // on those terms, the voice whose last note lies nearer on the staff wins.
                    const int pos = n->GetScalePos (staff, ALL_PARTS);
                    for (int w = v + 1; w <= 1; ++w)
                        if (m_slots[w].used && m_slots[w].headEnd < hs + grid
                            && std::abs (m_slots[w].scalePos - pos) < std::abs (slot.scalePos - pos))
                            chosen = w;
                }
            }
            if (chosen < 0)
                chosen = 1;
        }
        n->SetVoice (chosen);
        m_slots[chosen] = TVoiceSlot { s, r, hs, he, true, n->GetScalePos (staff, ALL_PARTS) };
    }
    const int64_t barStart = m_acc;
    // Sorting waits until the loop is over, because notes holds pointers to records in this bar.
    tb->SortItems();
    // A voice also counts as used when a note from an earlier bar sounds into this one.
    for (int v = 0; v < 8; ++v)
        tb->m_voiceUsed[v] = (uint8_t) (m_slots[v].used && m_slots[v].quantisedEnd > barStart ? 1 : 0);
}

// ---- merging across voices: a plain note beside a tied chord of the same value joins it
bool CTranscriber::MergeAcrossVoices (const std::vector<int>& filled, int toBar)
{
    std::vector<std::pair<int, TItemSV>> refill;
    for (const int bar : filled)
    {
        // The bars come in ascending order, so the first one past toBar ends the search.
        CTrkBar* tb = bar <= toBar ? BarAt (bar) : nullptr;
        if (tb == nullptr)
            break;
        CScoreItem* probe = nullptr;
        if (! tb->GetNextNoteAll (probe))
            continue; // nothing to merge
        Link (tb);
        for (bool merged = true; merged;)
        {
            merged = false;
            for (CScoreItem* p = nullptr; ! merged && tb->GetNextNoteAll (p);)
            {
                auto* n = static_cast<CNote*> (p);
                // Only an untied note joins, and only a chord in another voice with the same
                // clock, staff, value and dots that has a tie. An untied pair stays in its two
                // voices.
                if (n->GetNoteIndex() > 3 || n->HasTieIn() || n->HasTieOut())
                    continue;
                for (CScoreItem* q = nullptr; tb->GetNextNoteAll (q);)
                {
                    auto* o = static_cast<CNote*> (q);
                    if (o == n || o->m_clock != n->m_clock || o->GetStaff() != n->GetStaff()
                        || o->GetVoice() == n->GetVoice() || o->GetNoteIndex() != n->GetNoteIndex()
                        || o->GetNumDots() != n->GetNumDots() || ! (o->HasTieIn() || o->HasTieOut()))
                        continue;
                    // Read before the merge, since n is marked deleted by it and its address may
                    // no longer hold the note. After a merge both walks start again for the same
                    // reason.
                    const TItemSV sv = n->GetItemSV();
                    auto* chord = static_cast<CNote*> (MergeNotes (o, n));
                    // a chord that cannot grow keeps the two notes apart
                    if (chord == nullptr)
                        break;
                    chord->SetStemDir (ChainOf (*tb), 0, true);
                    chord->RedoHeads();
                    refill.push_back ({ bar, sv });
                    merged = true;
                    break;
                }
            }
        }
    }
    // The voice that gave up its note now has a gap, which is filled once all merging is done.
    for (const auto& [bar, sv] : refill)
    {
        CTrkBar* tb = BarAt (bar);
        Link (tb);
        tb->PackItems();
        if (! tb->FillGaps (m_lc, sv, 32767, false, true, 32767))
            return false;
    }
    return true;
}
