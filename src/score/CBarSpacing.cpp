/*
 * Works out how much width a measure needs and converts between screen x, slots (1024 to a
 * measure) and clocks. CalcMargins sets the gaps at both ends, BuildBeatChart gathers the clocks
 * at which something sounds and the room they ask, and GetMinWidth adds these up with the courtesy
 * signs of the next measure. The chart stored by BuildBeatChart then drives the conversions
 * between slots, clocks and x, so margins and chart have to be current before a position is asked.
 * Courtesy widths can be served from a per-thread cache that lives as long as the outermost
 * CCourtesyWidthCache object.
 */
#include "score/CBar.h"
#include "score/KeptBeatChart.h"
#include <cstring>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "items/CPitchUtil.h"
#include "score/CBeatChart.h"
#include "score/CItemBuffer.h"
#include "score/ConstructItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ReusedScratch.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TSpacingEntry.h"
#include "items/CKeySig.h"
#include "items/CRawHead.h"

namespace
{
// Each insertion checks this limit before it shifts or appends, so once the table is full a
// further clock gets no entry of its own.
constexpr int kMaxSpacingEntries = 1024;

// These left barline types take keyToOther after the key signature and one more barToOther in the
// left gap.
bool IsStartKind (int leftType) { return leftType == 2 || leftType == 7 || leftType == 9; }

// The cast is unchecked: callers test for KEYSIG_OBJ first.
int KeySigKey (const CScoreItem* k) { return static_cast<const CKeySig*> (k)->m_key; }
bool KeySigWarning (const CScoreItem* k) { return static_cast<const CKeySig*> (k)->IsWarning(); }

// Inserts clock into the clock-sorted table unless it is there; false when the table is full.
bool InsertClock (TSpacingEntry* table, int& n, int clock)
{
    // With clocks 0 and 480 in the table, inserting 240 stops at i = 1, moves 480 to index 2 and
    // writes 240 between them.
    int i = 0;
    while (i < n && table[i].clock < clock)
        ++i;
    if (i < n && table[i].clock == clock)
        return true;
    if (n >= kMaxSpacingEntries)
        return false;
    std::memmove (table + i + 1, table + i, sizeof (TSpacingEntry) * (size_t) (n - i));
    // The slot still holds the bytes of the entry just moved up. Zeroing it matters because
    // BuildBeatChart takes a width of 0 to mean that no room was asked yet.
    std::memset (table + i, 0, sizeof (TSpacingEntry));
    table[i].clock = (int16_t) clock;
    ++n;
    return true;
}
} // namespace

// ---- margins and widths

int16_t CBar::CalcMargins (const TLayoutContext& lc)
{
    // Needs m_keyWidth, the meter and m_warningWidth to be set already. For example, left type 2
    // in measure 5 with barToOther 50, a key area of 250, no meter and a plain barline before it
    // gives 200 + 250 + 50 + 50 = 550.
    const TEngraverSettings& e = *lc.engraver;
    const int leftType = GetLeftType();
    const bool showMeter = (m_flags & kShowMeter) != 0;
    int keyArea = m_keyWidth;
    // Without a key signature the area stays 0, gap included, which is how the test further down
    // recognises a measure that starts with neither key nor meter.
    if (m_keyWidth != 0)
        keyArea += (showMeter || IsStartKind (leftType)) ? e.keyToOther : e.barToOther;
    m_keyArea = (int16_t) keyArea;
    m_meterArea = showMeter ? GetMeterWidth (lc) + e.meterToOther : 0;

    int c = 0;
    switch (leftType)
    {
        case 1: c = 100; break;
        case 2: c = 200; break;
        case 7: c = 100; break;
        case 9: c = 200; break;
        default: break;
    }
    // The barline of the previous measure reaches into this one only when both stand on the same
    // system, so the first measure of a system skips this.
    if (! IsFirstInLine() && m_pScore != nullptr)
        if (const CBar* prev = m_pScore->GetBar (m_number - 1))
            if (prev->GetRightType() != 0)
                c += prev->GetRightType() == 1 ? 42 : 18;

    m_startGap = 0;
    int left;
    if (m_meterArea == 0 && m_keyArea == 0)
        left = e.barToOther + c;
    else
    {
        left = m_meterArea + c + m_keyArea;
        // Only measure 0 with a plain left edge goes without the gap before its key or meter, and
        // its m_startGap stays 0.
        if (leftType != 0 || m_number != 0)
        {
            m_startGap = e.barToOther;
            left += e.barToOther;
        }
        if (IsStartKind (leftType))
            left += e.barToOther;
    }
    m_leftGap = (int16_t) left;

    int right = e.endOfBarSpace;
    const int rightType = GetRightType();
    const bool doubleBarAtEnd = m_pScore != nullptr && m_pScore->m_bDoubleBarAtEnd;
    // A plain last measure gets 50 more, unless the score draws a double bar at its end; then none
    // of the branches applies and endOfBarSpace stands alone.
    if (IsLast() && rightType == 0 && ! doubleBarAtEnd)
        right += 50;
    else if (rightType == 1 || rightType == 4)
        right += 100;
    else if (rightType == 3 || rightType == 10)
        right += 250;
    if ((m_flags & kHasWarning) != 0)
        right += m_warningWidth;
    m_rightGap = right;
    return m_leftGap;
}

int CBar::GetMeterWidth (const TLayoutContext& lc) const
{
    // A meter that shows neither of its parts takes no room, whatever its other flags. With
    // unitSpace 20 the width is 160, 185 for common or cut time, and 187 with parentheses as well.
    const uint16_t f = m_meter.flags;
    if ((f & (TMeter::kShowMain | TMeter::kShowComp)) == 0)
        return 0;
    int w = m_meter.unitSpace * 8;
    if ((f & (TMeter::kCommonTime | TMeter::kCutTime)) != 0)
        w += 25;
    if ((f & TMeter::kAlternateFont) != 0)
    {
        const int s = lc.musicFont.size;
        // The font size less a fixed part is halved in whole numbers: size 48 gives 30 and adds
        // 240 with a music font, or gives 40 and adds 320 otherwise.
        const int d = (gGrooveFontSet != 0 || IsMusicFont (gFontNames, lc.musicFont.index)) ? s - 18 : s - 8;
        w += 16 * (d / 2);
    }
    if ((f & (TMeter::kMainParen | TMeter::kCompParen)) != 0)
        w += 2;
    return w;
}

namespace
{
// A track whose track bar holds warning key changes, and the most accidentals among them.
struct TKeyWarning
{
    // Also serves as the staff index when ShownAccidentals looks up the system.
    int track;
    int accidentals;
};

// The most accidentals of the track bar's live warning key changes; 0 when none.
int WarningAccidentals (CTrkBar* tb)
{
    // A null track bar and one without a buffer both count as having no warnings. The walk ends at
    // the end-of-bar marker or at a null item, whichever comes first.
    CItemBuffer* items = tb != nullptr ? tb->GetItems() : nullptr;
    int k = 0;
    for (CBarItem* r = items != nullptr ? items->First() : nullptr; r != nullptr && r->m_status != EOB_OBJ; r = r->NextItem())
        if (r->m_status == KEYSIG_OBJ && ! r->IsDeleted() && r->IsKeySigChange() && KeySigWarning (r))
            k = std::max (k, gPitchUtil.GetNumAccidentals (KeySigKey (r)));
    return k;
}

// The tracks of the measure whose track bars hold warning key changes, in track order.
std::vector<TKeyWarning> FindKeyWarnings (const CBar& bar)
{
    std::vector<TKeyWarning> found;
    CScore* score = bar.m_pScore;
    const int tracks = score != nullptr ? score->GetNumTracks() : 0;
    std::vector<CTrkBar*> trkBars;
    if (score != nullptr)
        score->GetTrkBarRow (bar.m_number, trkBars);
    // The row is indexed by track, so it has to hold one element per track, null where there is no
    // track bar.
    for (int t = 0; t < tracks; ++t)
        if (const int k = WarningAccidentals (trkBars[(size_t) t]); k > 0)
            found.push_back ({ t, k });
    return found;
}

// The most accidentals of the warnings whose track shows keys on a staff of the measure's system.
int ShownAccidentals (const CBar& bar, const TKeyWarning* begin, const TKeyWarning* end)
{
    // Staff visibility is tested on each call and not kept with the warnings, so cached warnings
    // stay usable when a measure moves to another system or a staff starts or stops showing keys.
    const CLine* line = bar.m_pLine;
    if (bar.m_pScore == nullptr || line == nullptr)
        return 0; // no staff shows a key
    const int tracks = bar.m_pScore->GetNumTracks();
    int k = 0;
    for (const TKeyWarning* w = begin; w != end; ++w)
    {
        // Entries that cannot raise the maximum are skipped before the staff lookup, as are tracks
        // beyond the score's present count.
        if (w->accidentals <= k || w->track >= tracks)
            continue;
        const CStaff* staff = line->GetStaff (w->track);
        if (staff != nullptr && (staff->m_flags & CStaff::kShowKeySig) != 0)
            k = w->accidentals;
    }
    return k;
}

// The most accidentals of a warning key change the measure shows on any staff.
int CourtesyAccidentals (const CBar& bar)
{
    const std::vector<TKeyWarning> found = FindKeyWarnings (bar);
    return ShownAccidentals (bar, found.data(), found.data() + found.size());
}

// The warning key changes of every measure of one score, found track by track: a wide score has
// a track bar per track and measure, and visiting them in the order they lie in memory is what
// makes filling the table cheap.
struct TCourtesyTable
{
    std::vector<const CBar*> bars; // the measure each entry was found for; null once forgotten
    std::vector<int> first;        // entry n: warnings[first[n]] up to warnings[first[n + 1]]
    std::vector<TKeyWarning> warnings;

    void Fill (CScore& score)
    {
        // The warnings of all measures go into one array with an index of starts. Warnings found
        // for measures 2, 0 and 2 of three are counted as {0, 1, 0, 2} and summed to {0, 1, 1, 3},
        // so measure 2 owns warnings[1] and warnings[2].
        const int numBars = score.GetNumBars();
        std::vector<std::pair<int, TKeyWarning>> found; // measure, warning
        for (int t = 0; t < score.GetNumTracks(); ++t)
        {
            CTrack* track = score.GetTrack (t);
            if (track == nullptr)
                continue;
            CTrkBar* trkBars = track->m_trkBars.GetData();
            // A track may hold more or fewer track bars than the score has measures; only those
            // both have are read.
            const int n = std::min (numBars, track->m_trkBars.size());
            for (int b = 0; b < n; ++b)
                if (const int k = WarningAccidentals (trkBars + b); k > 0)
                    found.push_back ({ b, { t, k } });
        }
        bars.resize ((size_t) numBars);
        for (int b = 0; b < numBars; ++b)
            bars[(size_t) b] = score.GetBar (b);
        // Counts go one place to the right of their measure, so the running sum turns them into
        // starts and the extra last element closes the final range.
        first.assign ((size_t) numBars + 1, 0);
        for (const auto& f : found)
            ++first[(size_t) f.first + 1];
        for (size_t b = 1; b < first.size(); ++b)
            first[b] += first[b - 1];
        warnings.resize (found.size());
        // A copy of the starts serves as the write positions, since first itself has to stay
        // intact for Find.
        std::vector<int> next (first.begin(), first.end() - 1);
        for (const auto& f : found) // in track order within each measure
            warnings[(size_t) next[(size_t) f.first]++] = f.second;
    }
    // The entry's warnings, or false when the table holds none for the measure.
    bool Find (const CBar& bar, const TKeyWarning** begin, const TKeyWarning** end) const
    {
        // The address is compared as well as the number, so a measure that was renumbered or
        // forgotten is not given another one's warnings. An empty range with true means the
        // measure is known to have none, unlike false.
        const int n = bar.m_number;
        if (n < 0 || n >= (int) bars.size() || bars[(size_t) n] != &bar)
            return false;
        *begin = warnings.data() + first[(size_t) n];
        *end = warnings.data() + first[(size_t) n + 1];
        return true;
    }
    void Forget (const CBar* bar)
    {
        // The measure may have been renumbered since the table was filled. If its number no longer
        // leads to it, the whole list is searched by address.
        const int n = bar->m_number;
        if (n >= 0 && n < (int) bars.size() && bars[(size_t) n] == bar)
            bars[(size_t) n] = nullptr;
        else
            std::replace (bars.begin(), bars.end(), bar, static_cast<const CBar*> (nullptr));
    }
};

// Scores and measures are keyed by address, so a measure that is destroyed or whose key changes
// are edited while the cache lives has to be passed to Forget.
struct TCourtesyCache
{
    // a pass lays out one score, seldom more: a short list to search
    std::vector<std::pair<const CScore*, TCourtesyTable>> scores;
    // measures found one by one: forgotten since their score's table was filled, or not in it
    std::unordered_map<const CBar*, std::vector<TKeyWarning>> single;
};
// Null while no cache is active on this thread; GetCourtesyWidth then reads the track bars
// directly.
thread_local TCourtesyCache* tCourtesyCache = nullptr;
} // namespace

// Only the outermost object on a thread creates the cache. Nested ones find it in place, share it
// and leave it alone on destruction, so the outermost one has to live longest and end on the
// thread that made it.
CCourtesyWidthCache::CCourtesyWidthCache() : m_owner (tCourtesyCache == nullptr)
{
    if (m_owner)
        tCourtesyCache = new TCourtesyCache();
}

CCourtesyWidthCache::~CCourtesyWidthCache()
{
    if (! m_owner)
        return;
    delete tCourtesyCache;
    // Set back to null so that a later object can become the owner again.
    tCourtesyCache = nullptr;
}

void CCourtesyWidthCache::Forget()
{
    if (tCourtesyCache == nullptr)
        return;
    // Only the contents go. The cache object stays with its owner, and the next width asked fills
    // a table again.
    tCourtesyCache->scores.clear();
    tCourtesyCache->single.clear();
}

void CCourtesyWidthCache::Forget (const CBar* bar)
{
    if (tCourtesyCache == nullptr || bar == nullptr)
        return;
    // The measure may be held both in a table and in the single list, and leaving either behind
    // would bring back its old warnings. The tables are not refilled; the measure is found alone
    // when it is next asked.
    tCourtesyCache->single.erase (bar);
    for (auto& [score, table] : tCourtesyCache->scores)
        table.Forget (bar);
}

// Room this measure's key change and meter need as a courtesy; GetMinWidth adds it to the measure
// before. Without the groove font, three accidentals give 270 + 150 = 420; a meter 160 wide with
// keyToOther 30 makes it 270 + 30 + 160 + 150 = 610.
int CBar::GetCourtesyWidth (const TLayoutContext& lc) const
{
    int k = 0;
    if (m_pScore == nullptr || m_pLine == nullptr)
        k = 0; // no staff shows a key
    else if (tCourtesyCache == nullptr)
        k = CourtesyAccidentals (*this);
    else
    {
        // The first measure asked fills its score's table; one forgotten since is found alone.
        // Measures added or removed meanwhile moved the others: all are found again.
        auto& scores = tCourtesyCache->scores;
        TCourtesyTable* table = nullptr;
        for (size_t i = 0, n = scores.size(); i < n && table == nullptr; ++i)
            if (scores[i].first == m_pScore)
                table = &scores[i].second;
        bool fill = table == nullptr;
        if (fill)
            // the packed member is copied out: a reference to it would be misaligned
            table = &scores.emplace_back (static_cast<CScore*> (m_pScore), TCourtesyTable()).second;
        else if ((int) table->bars.size() != m_pScore->GetNumBars())
        {
            // An equal count does not prove that the order is unchanged; measures that swapped
            // places are caught by the address test in Find.
            tCourtesyCache->single.clear();
            fill = true;
        }
        if (fill)
            table->Fill (*m_pScore);
        const TKeyWarning* begin = nullptr;
        const TKeyWarning* end = nullptr;
        if (! table->Find (*this, &begin, &end))
        {
            auto one = tCourtesyCache->single.find (this);
            // An empty result is kept as well, so a measure without warnings is not searched
            // again.
            if (one == tCourtesyCache->single.end())
                one = tCourtesyCache->single.emplace (this, FindKeyWarnings (*this)).first;
            begin = one->second.data();
            end = begin + one->second.size();
        }
        k = ShownAccidentals (*this, begin, end);
    }
    int a = 90 * k;
    if (gGrooveFontSet != 0)
        a += 50;
    if ((m_meter.flags & TMeter::kShowAtBreaks) != 0 && m_pLine != nullptr)
    {
        for (int i = 0; i < m_pLine->m_numStaves; ++i)
        {
            // One staff that shows the meter is enough: its width is added once and the loop ends.
            // keyToOther comes in only when something stands before the meter.
            const CStaff* s = m_pLine->GetStaff (i);
            if (s != nullptr && (s->m_flags & CStaff::kShowMeter) != 0)
            {
                a = (a != 0 ? a + lc.engraver->keyToOther : 0) + GetMeterWidth (lc);
                break;
            }
        }
    }
    return a > 0 ? a + 150 : a;
}

int CBar::GetMinWidth (const TLayoutContext& lc) const
{
    // Adds up what CalcMargins and BuildBeatChart stored, so both have to run first.
    if (IsHidden())
        return 0;
    int base = m_bcWidth;
    if (m_multiBarAmount > 0)
    {
        const bool evenly = m_pScore != nullptr && ! m_pScore->IsScrollMode() && m_pScore->IsBarsEvenly();
        // A rest over 4 measures takes 1200 and one over 10 takes 3000, which is also the limit
        // for longer ones. When measures are spread evenly on pages, the chart's own width is
        // kept.
        if (! evenly)
            base = m_multiBarAmount > 10 ? 3000 : 300 * m_multiBarAmount;
    }
    int w = base + m_rightGap + m_leftGap;
    if (! IsLast() && m_pScore != nullptr)
        if (const CBar* next = m_pScore->GetBar (m_number + 1))
            w += next->GetCourtesyWidth (lc);
    return w;
}

// A measure covered by a multi-measure rest carries the hidden bit and claims nothing.
int CBar::GetLayoutWidth (const TLayoutContext& lc) const { return GetMinWidth (lc); }

// ---- beat chart

namespace
{
// What one beat chart is built in, kept between measures (see TReusedScratch).
struct TBeatChartRoom
{
    // Nothing is cleared between measures, so whoever uses these buffers has to reset what it
    // reads.
    std::unique_ptr<TSpacingEntry[]> table { new TSpacingEntry[kMaxSpacingEntries] };
    std::vector<CTrkBar*> row;
    std::vector<uint8_t> chart;
    std::vector<TSyllableGap> gaps;
    std::vector<double> natural, fitted;
    std::vector<uint8_t> held;
};

// A measure given less room than its notes and syllables ask (alone on a system too short for
// it): the room between neighbouring syllables is what keeps them apart, the rest can close up
// further. Fits the table's n entries (total wide) into `fit`: each stretch between two
// syllables keeps what they need while the others share what is left alike. The positions
// are kept as each entry's lead (the widths are 0 but for the last); false where the
// syllables' needs alone do not fit, and the whole is squeezed alike.
bool FitBetweenSyllables (TSpacingEntry* table, int n, int fit, const std::vector<TSyllableGap>& gaps, TBeatChartRoom& room)
{
    // segment j is the room up to entry j's note (j < n), segment n the rest to the barline
    std::vector<double>& seg = room.natural;
    // seg keeps the natural room as the base of every pass, v the current result, and held marks
    // segments fixed at what a syllable gap needs.
    std::vector<double>& v = room.fitted;
    std::vector<uint8_t>& held = room.held;
    // Natural segments 10, 100, 100, 100 with fit 195 and a gap from entry 0 to 1 that needs 90:
    // scaling alone leaves it about 63, so it is held at 90. The next pass shares the remaining
    // 105 among 210, giving 5, 90, 50, 50.
    seg.assign ((size_t) n + 1, 0.0);
    for (int j = 0; j < n; ++j)
        seg[(size_t) j] = table[j].lead + (j > 0 ? table[j - 1].width : 0);
    seg[(size_t) n] = table[n - 1].width + table[0].endClefSpace;
    v = seg;
    held.assign ((size_t) n + 1, 0);
    // A gap that fell short has all its segments held afterwards and cannot fall short again, so
    // one pass per gap and a last one to rescale are enough.
    for (size_t pass = 0; pass <= gaps.size(); ++pass)
    {
        double heldSum = 0.0, freeSum = 0.0;
        for (size_t j = 0; j < seg.size(); ++j)
            (held[j] != 0 ? heldSum : freeSum) += held[j] != 0 ? v[j] : seg[j];
        // The table is still untouched here, so the caller can go on with the natural spacing.
        if (freeSum <= 0.0 || heldSum >= fit)
            return false;
        const double scale = ((double) fit - heldSum) / freeSum;
        for (size_t j = 0; j < seg.size(); ++j)
            if (held[j] == 0)
                v[j] = seg[j] * scale;
        bool more = false;
        for (const TSyllableGap& g : gaps)
        {
            // Gaps that point outside the table or do not run forward are passed over.
            if (g.from < 0 || g.to > n - 1 || g.from >= g.to)
                continue;
            double have = 0.0, heldIn = 0.0, freeIn = 0.0;
            for (int j = g.from + 1; j <= g.to; ++j)
            {
                have += v[(size_t) j];
                (held[(size_t) j] != 0 ? heldIn : freeIn) += held[(size_t) j] != 0 ? v[(size_t) j] : seg[(size_t) j];
            }
            // Half a unit is allowed for rounding. If every segment is already held for other
            // gaps, nothing is left to widen.
            if (have + 0.5 >= g.need || freeIn <= 0.0)
                continue;
            // The limit of 1 keeps a stretch from growing beyond its natural room, even where the
            // need is larger.
            const double k = std::min (1.0, ((double) g.need - heldIn) / freeIn);
            for (int j = g.from + 1; j <= g.to; ++j)
                if (held[(size_t) j] == 0)
                {
                    v[(size_t) j] = seg[(size_t) j] * k;
                    held[(size_t) j] = 1;
                }
            more = true;
        }
        if (! more)
            break;
    }
    double sum = 0.0;
    for (const double x : v)
        sum += x;
    if (sum > (double) fit + 1.0)
        return false;
    const int endClef = table[0].endClefSpace;
    for (int j = 0; j < n; ++j)
    {
        // The lead now covers the whole segment, including what was the width of the entry before,
        // so that width has to become 0 or it would count twice.
        table[j].lead = (int16_t) std::lround (v[(size_t) j]);
        table[j].width = 0;
    }
    // The last segment included the end clef space, which stays in table[0], so it is taken out
    // again here.
    table[n - 1].width = (int16_t) std::max (0L, std::lround (v[(size_t) n]) - endClef);
    return true;
}
} // namespace

// Collects clocks from the track bars, fills in missing pulses, lets the visible tracks ask for
// room and sums it. With bStore false only the width and first lead are renewed, and fit has no
// effect. A locked measure is left as it is and reports success; false means that the new chart
// could not be added.
bool CBar::BuildBeatChart (const TLayoutContext& lc, bool bStore, int fit)
{
    if ((m_flags & kLocked) != 0)
        return true;
    if (m_width == 0)
        m_width = 1200;
    LinkItems();

    const int barClocks = m_meter.barClocks;
    const int numPulses = std::max<int> (1, m_meter.numPulses);
    // 1920 clocks in 4 pulses give 480. A measure with fewer clocks than pulses gives 0, and the
    // loops below would never advance, hence the test for step > 0.
    const int step = barClocks / numPulses;
    if (m_actualClocks != barClocks)
        CalcActualClocks();

    // Only entries [0, n) are ever read, and each is zeroed as it is added: every measure of a
    // wide import builds its chart three times, most with a handful of entries.
    TReusedScratch<TBeatChartRoom> room;
    TSpacingEntry* const table = room->table.get();
    int n = 0;
    // Marks that nothing was found yet; 0 cannot serve, being a real clock. The value kept later
    // comes from the first item met in track order, which need not be the earliest one.
    int firstClock = -32768;
    bool chordOnly = false;
    const int tracks = GetNumTracks();
    // A track bar without items gives the chart nothing and has no clocks, spacing or slots
    // to redo (a wide import asks this of thousands of empty ones). The passes below add no
    // items to a track bar, so which are visited is found once.
    std::vector<CTrkBar*>& visited = room->row; // one per track (none without a score)
    visited.clear();
    if (m_pScore != nullptr)
        m_pScore->GetTrkBarRow (m_number, visited);
    // Points into the vector, which therefore must not be resized before the end of this method.
    CTrkBar** const row = visited.data();
    for (int t = 0; t < tracks; ++t)
        if (row[t] != nullptr && row[t]->HoldsNoItems())
            row[t] = nullptr;
    for (int t = 0; t < tracks; ++t)
    {
        CTrkBar* tb = row[t];
        if (tb == nullptr)
            continue;
        // Has to come before the loops below, which read the items' clocks.
        tb->RedoClocks (lc, nullptr, nullptr);
        bool hasNoteRest = false;
        CScoreItem* it = nullptr;
        while (tb->GetNextItem (it, 0))
            if (it->IsNoteOrRest())
            {
                hasNoteRest = true;
                break;
            }
        it = nullptr;
        while (tb->GetNextItem (it, 0))
        {
            const auto* bi = static_cast<const CBarItem*> (it);
            // Grace notes get no entry of their own in the table.
            if (it->IsNoteOrRest() && ! bi->IsGrace())
            {
                InsertClock (table, n, bi->m_clock);
                if (firstClock == -32768)
                    firstClock = bi->m_clock;
            }
            else if (it->IsGuitarFrame())
            {
                // A guitar frame gives a clock only where its track bar has no notes or rests to
                // do so.
                if (hasNoteRest)
                    chordOnly = false;
                else
                {
                    InsertClock (table, n, bi->m_clock);
                    if (firstClock == -32768)
                        firstClock = bi->m_clock;
                    chordOnly = true;
                }
            }
        }
    }

    const int pickupOffset = GetPickupOffset();
    if (barClocks > 0 && step > 0)
    {
        if (chordOnly || m_actualClocks < barClocks)
        {
            // Beats of 480 clocks give 3, the same value the quarter width below is asked with;
            // 240 gives 4 and 960 gives 2.
            const int d = 480 / std::max<int> (1, m_meter.beatClocks) + 2;
            const int width = m_pScore != nullptr ? m_pScore->GetNoteWidth (d, false, false) : 200;
            int c = pickupOffset;
            int i = 0;
            // Merges the pulse grid into the sorted table without duplicates. With 1920 clocks,
            // step 480 and entries at 0 and 720, the result is 0, 480, 720, 960, 1440. Entries
            // between pulses are stepped over and keep their place.
            while (c < barClocks)
            {
                if (i >= n)
                {
                    if (n >= kMaxSpacingEntries)
                        break;
                    std::memset (&table[(size_t) n], 0, sizeof (TSpacingEntry));
                    table[(size_t) n].clock = (int16_t) c;
                    table[(size_t) n].width = (int16_t) width;
                    ++n;
                    ++i;
                    c += step;
                }
                else if (table[(size_t) i].clock == c)
                {
                    c += step;
                    ++i;
                }
                else if (table[(size_t) i].clock > c)
                {
                    if (n >= kMaxSpacingEntries)
                        break;
                    std::memmove (&table[(size_t) i + 1], &table[(size_t) i], sizeof (TSpacingEntry) * (size_t) (n - i));
                    std::memset (&table[(size_t) i], 0, sizeof (TSpacingEntry));
                    table[(size_t) i].clock = (int16_t) c;
                    table[(size_t) i].width = (int16_t) width;
                    ++n;
                    ++i;
                    c += step;
                }
                else
                    ++i;
            }
        }
        else if (n == 0)
        {
            const int width = m_pScore != nullptr ? m_pScore->GetNoteWidth (3, false, false) : 200;
            for (int c = pickupOffset; c < barClocks && n < kMaxSpacingEntries; c += step)
            {
                std::memset (&table[(size_t) n], 0, sizeof (TSpacingEntry));
                table[(size_t) n].clock = (int16_t) c;
                table[(size_t) n].width = (int16_t) width;
                ++n;
            }
        }
    }
    // Numbered only now, because each insertion above shifts the entries after it.
    for (int i = 0; i < n; ++i)
        table[(size_t) i].index = (int16_t) i;

    if (bStore)
    {
        // The old chart goes first so that the measure does not hold two.
        CScoreItem* old = nullptr;
        if (GetNextItem (old, BEATCHART_OBJ))
            m_pItems->RemoveItem (old);
        // Memory is laid out for at least one pulse, while the chart is told the true count, which
        // may be 0. Four pulses take 22 + 32 = 54 bytes.
        const int pulses = std::max (n, 1);
        std::vector<uint8_t>& mem = room->chart;
        mem.assign ((size_t) (22 + 8 * pulses), 0);
        auto* chart = static_cast<CBeatChart*> (ConstructItem (BEATCHART_OBJ, mem.data()));
        chart->SetNumPulses (n);
        if (AddItem (chart) == nullptr)
        {
            // The old chart may already be gone, so the links are rebuilt on this way out too.
            LinkItems();
            return false;
        }
        LinkItems();
    }

    // The buffer still holds the gaps of an earlier measure, which would otherwise be fitted into
    // this one.
    room->gaps.clear();
    if (n > 0)
    {
        for (int t = 0; t < tracks; ++t)
        {
            CTrkBar* tb = row[t];
            if (tb == nullptr)
                continue;
            CTrack* track = GetTrack (t);
            CStaff* staff = GetStaff (t);
            // The clocks of tablature and hidden tracks are already in the table, but these tracks
            // ask for no room.
            if (track == nullptr || track->m_trackType == CTrack::kTablature || track->IsHiddenInScore())
                continue;
            if (m_pLine != nullptr && ! m_pLine->IsStaffVisible (t))
                continue;
            (void) staff;
            tb->CalcSpacing (lc, table, n, fit > 0 && bStore ? &room->gaps : nullptr);
        }
    }

    int total = 0;
    if (n > 0)
    {
        const int quarter = m_pScore != nullptr ? m_pScore->GetNoteWidth (3, false, false) : 200;
        const bool pickup = (m_flags & kPickup) != 0;
        for (int i = 0; i < n; ++i)
        {
            TSpacingEntry& e = table[(size_t) i];
            // In a pickup measure that starts at clock 960, entries before 960 shrink to a width
            // of 1 and the entry at 960 gives up 25 of its lead, though never below 0.
            if (pickup && firstClock != -32768 && firstClock != 0)
            {
                if (e.clock == firstClock)
                    e.lead = (int16_t) std::max (0, e.lead - 25);
                else if (e.clock < firstClock)
                    e.width = 1;
            }
            else if (pickup && firstClock == 0 && e.clock < 0)
                e.width = 1;
            // Entries no track asked room for, such as bare pulses, get a quarter's width. This
            // comes before the sum so that the total includes it.
            if (e.width == 0)
                e.width = (int16_t) quarter;
            total += e.width + e.lead;
        }
        total += table[0].endClefSpace;
        TSpacingEntry& last = table[(size_t) n - 1];
        // A last entry without a note gives up room that the right gap already provides. With
        // endOfBarSpace 50, a width of 200 becomes 150 and the total drops by 50; the entry keeps
        // at least 100.
        if (last.hasNote == 0)
        {
            const int E = lc.engraver->endOfBarSpace;
            last.width = (int16_t) std::max (std::max<int> (last.width, E + 100) - E, E);
            total -= E;
        }
    }
    m_bcWidth = (int16_t) total;
    // Read before the fitting below rewrites the leads, so SlotToX and XToSlot work with the
    // natural lead.
    m_firstSlotSpace = n > 0 ? table[0].lead : 0;

    // the least width stays the natural one: the system breaking and the next justification
    // measure the measure as its notes and syllables ask
    const bool fitted = bStore && fit > 0 && fit < total && n > 1 && ! room->gaps.empty() && FitBetweenSyllables (table, n, fit, room->gaps, *room);
    if (bStore)
    {
        m_fitted = fitted ? 1 : 0;
        // The chart is fetched from the measure and not through the pointer used to add it, whose
        // memory is scratch that later measures overwrite.
        if (CBeatChart* chart = GetBeatChart())
            if (n > 0)
                chart->BuildFromSpacing (table, fitted ? fit : total, m_pScore != nullptr && m_pScore->m_bCenterSingleNotes);
        const CKeptBeatChart kept (*this);
        // Comes after the chart is filled, so that a clock turned into a slot meanwhile is read
        // from the new pulses.
        for (int t = 0; t < tracks; ++t)
            if (row[t] != nullptr)
                row[t]->RedoSlots (0, 32767);
    }
    return true;
}

// ---- screen positions

namespace
{
int PageX (const CBar& b, int x)
{
    if (CPage* p = b.GetPage())
        return p->PageXToScreen (x);
    return b.m_pScore != nullptr ? (int) b.m_pScore->PageToScreen ((float) x) : x;
}

// Meant for lengths; positions go through PageX, which lets the page place them.
int ScreenW (const CBar& b, int v) { return b.m_pScore != nullptr ? (int) b.m_pScore->PageToScreen ((float) v) : v; }

// A percentage: at 80 a gap of 250 shrinks to 200. Without a system, or with no positive value
// set, 100 leaves lengths unchanged.
int MaxSpacing (const CBar& b) { return b.m_pLine != nullptr && b.m_pLine->m_maxSpacing > 0 ? b.m_pLine->m_maxSpacing : 100; }

int Scaled (const CBar& b, int v) { return MulDiv (v, MaxSpacing (b), 100); }

// Joins spacing and screen scale in one factor. With spacing 80 and a screen scale of one half it
// is 40, so 250 page units become 250 * 40 / 100 = 100 pixels.
int ScreenMaxSpacing (const CBar& b) { return ScreenW (b, MaxSpacing (b)); }

// The common origin of SlotToX and XToSlot; if only one of them changed it, they would no longer
// be inverses.
int Left0 (const CBar& b) { return PageX (b, b.m_xPos) + ScreenW (b, Scaled (b, b.m_leftGap)); }
} // namespace

int CBar::GetLeft() const { return PageX (*this, m_xPos); }
// Converts the summed page position instead of adding two rounded lengths, so it agrees with the
// left edge of a measure that starts there.
int CBar::GetRight() const { return PageX (*this, m_xPos + m_width); }
int CBar::GetScreenWidth() const { return ScreenW (*this, m_width); }
int CBar::GetStartGapWidth() const { return ScreenW (*this, Scaled (*this, m_startGap)); }
int CBar::GetKeyAreaWidth() const { return ScreenW (*this, Scaled (*this, m_keyArea)); }
int CBar::GetMeterAreaWidth() const { return ScreenW (*this, Scaled (*this, m_meterArea)); }

int CBar::GetContentRight (const CStaff* staff) const
{
    float x = (float) (PageX (*this, m_xPos + m_width) - ScreenW (*this, Scaled (*this, (int) m_rightGap)));
    const int rightType = GetRightType();
    const bool doubleBarAtEnd = m_pScore != nullptr && m_pScore->m_bDoubleBarAtEnd;
    if (rightType != 0 || (IsLast() && doubleBarAtEnd))
    {
        // A drawn right barline lets the content reach a little way back into the right gap, by
        // 1.25 or 1.125 staff spaces. Without a staff the size is unknown and nothing is added.
        const float s = staff != nullptr ? staff->GetSpaceSize (m_pScore, 0) : 0.0f;
        x += (rightType == 3 || rightType == 4) ? s * 1.25f : s * 1.125f;
    }
    return (int) x;
}

int CBar::GetContentLeft() const
{
    // Unlike the origin used for slots, the gap here is not reduced by the system's spacing
    // percentage.
    const float gap = m_pScore != nullptr ? m_pScore->PageToScreen ((float) m_leftGap) : (float) m_leftGap;
    int x = (int) ((float) PageX (*this, m_xPos) + gap);
    if (GetLeftType() != 0)
        x += ScreenMaxSpacing (*this);
    else if (IsFirstInLine())
        x -= ScreenMaxSpacing (*this) / 2;
    return x;
}

int CBar::SlotToX (int slot, const CStaff* staff)
{
    // The first pulse's slot lies at the content start plus the first lead. With content from 100
    // to 600, f = 20 and s0 = 0, w is 500 + 6 = 506, so slot 512 falls at 120 + 253 = 373.
    const int left0 = Left0 (*this);
    const int right0 = GetContentRight (staff);
    // Content narrower than a pixel puts every slot at its left end.
    if (right0 - left0 < 1)
        return left0;
    const int f = MulDiv (m_firstSlotSpace, ScreenMaxSpacing (*this), 100);
    const CBeatChart* chart = GetBeatChart();
    const int s0 = chart != nullptr && chart->GetNumPulses() > 0 ? chart->Pulses()[0].slot : 0;
    const int w = (int) ((float) (right0 - left0) + 0.3f * (float) f);
    return left0 + f + MulDiv (slot - s0, w, 1024);
}

int CBar::XToSlot (int x, bool bNoClamp, const CStaff* staff)
{
    const int left0 = Left0 (*this);
    const int right0 = GetContentRight (staff);
    if (right0 - left0 < 1)
        return 0;
    // Has to mirror SlotToX term by term: with the same numbers, x = 373 gives 253 * 1024 / 506 =
    // 512.
    const int f = MulDiv (m_firstSlotSpace, ScreenMaxSpacing (*this), 100);
    const CBeatChart* chart = GetBeatChart();
    const int s0 = chart != nullptr && chart->GetNumPulses() > 0 ? chart->Pulses()[0].slot : 0;
    const int w = (int) ((float) (right0 - left0) + 0.3f * (float) f);
    int slot = s0 + MulDiv (x - left0 - f, 1024, std::max (w, 1));
    // The upper limit holds in either case; bNoClamp lifts only the lower one, so an x left of the
    // content can give a negative slot.
    slot = std::min (slot, 1023);
    if (! bNoClamp)
        slot = std::max (slot, 0);
    return slot;
}

int CBar::SlotToXOffset (const CStaff* staff, int slot, int hOffset)
{
    int x = SlotToX (slot, staff);
    if (hOffset != 0 && staff != nullptr)
        x += staff->UnitsToScreen (m_pScore, hOffset, 0);
    return x;
}

// Neighbouring slots often share a pixel, so single steps might not move anything on screen. This
// goes on in steps, whose sign is the direction, until x differs.
int CBar::NextDistinctSlot (int slot, int step, const CStaff* staff)
{
    if (step == 0)
        return slot;
    const int x = SlotToX (slot, staff);
    // The bounds end the search in both directions, even where every slot falls on the same pixel.
    while (slot >= -1024 && slot <= 1022)
    {
        slot += step;
        if (SlotToX (slot, staff) != x)
            return std::min (slot, 1023);
    }
    return slot > 1022 ? 1023 : slot;
}

int CBar::DistanceToSlots (int dx, const CStaff* staff) const
{
    // a content narrower than one pixel would divide by zero; MulDiv answers 0 there
    return MulDiv (dx, 1024, GetContentWidth (staff));
}

// ---- clocks and slots

int CBar::ClockToSlot (int clock, bool bSnap)
{
    // Clocks before 0, and measures without a chart, are spread evenly. Otherwise the slot is
    // interpolated between pulses, which have to be in clock order.
    const int L = GetTotalClocks();
    const CBeatChart* chart = GetBeatChart();
    const int n = chart != nullptr ? chart->GetNumPulses() : 0;
    if (clock < 0 || n <= 0)
        return MulDiv (clock, 1024, L) + (n > 0 ? chart->Pulses()[0].slot : 0);
    const TPulse* p = chart->Pulses();
    if (! bSnap)
    {
        // k ends as the last pulse at or before the clock. With the last pulse at clock 480, slot
        // 300 and 1920 clocks in all, clock 960 gives 300 + 480 * 724 / 1440 = 541.
        int k = 0;
        for (int i = 1; i < n; ++i)
            if (p[i].clock <= clock)
                k = i;
        if (k == n - 1)
        {
            // A last pulse at the very end leaves no clocks to divide by.
            if (L == p[k].clock)
                return 1023;
            return p[k].slot + MulDiv (clock - p[k].clock, 1024 - p[k].slot, L - p[k].clock);
        }
        return p[k].slot + MulDiv (clock - p[k].clock, p[k + 1].slot - p[k].slot, p[k + 1].clock - p[k].clock);
    }
    const int barClocks = m_meter.barClocks;
    if (n == 1)
    {
        const int b = m_meter.topNum > 0 ? barClocks / m_meter.topNum : 0;
        if (b <= 0)
            return p[0].slot;
        // Rounds to the nearest beat, halfway going down. With beats of 480 in 1920 clocks, 700
        // becomes 939, is cut to 480 and gives slot 256; 720 also gives 256.
        const int c = clock + b / 2 - 1;
        return std::max<int> (p[0].slot, MulDiv (c - c % b, 1024, barClocks));
    }
    // A clock within 15 of a pulse takes that pulse's slot exactly; the others are interpolated
    // below.
    for (int i = 0; i < n; ++i)
        if (std::abs (p[i].clock - clock) <= 15)
            return p[i].slot;
    for (int i = 0; i < n; ++i)
    {
        // The last stretch runs to the meter's length and slot 1024, not to the total clocks as
        // without snapping.
        const int nextClock = i + 1 < n ? p[i + 1].clock : barClocks;
        const int nextSlot = i + 1 < n ? p[i + 1].slot : 1024;
        if (p[i].clock <= clock && clock <= nextClock)
            return p[i].slot + MulDiv (clock - p[i].clock, nextSlot - p[i].slot, nextClock - p[i].clock);
    }
    return p[0].slot;
}

int CBar::ClockToSlotProportional (int clock) const { return MulDiv (clock, 1024, GetTotalClocks()); }

// Uses the meter's length, whereas ClockToSlotProportional uses the total clocks, so the two are
// inverses only when these agree.
int CBar::SlotToClock (int slot) const { return MulDiv (slot, m_meter.barClocks, 1024); }

int CBar::GetChartSlot (int slot)
{
    // The result is a clock, read from the chart where there is one and in proportion otherwise.
    const CBeatChart* chart = GetBeatChart();
    return chart != nullptr ? chart->SlotToClock (slot, GetTotalClocks(), true) : SlotToClock (slot);
}

int CBar::ClockToX (int clock) const
{
    // Spreads the clocks over the full width, margins included, without the chart, so it differs
    // from the x that SlotToX gives for the same moment.
    return PageX (*this, m_xPos) + MulDiv (MulDiv (clock, 1024, GetTotalClocks()), GetScreenWidth(), 1024);
}

// Finds where the music before the slot ends: first from the voice's notes and rests, then from
// guitar frames, and last in proportion to the slot.
int CBar::GetClockAtSlot (int track, TItemSV sv, int slot)
{
    CTrkBar* tb = m_pScore != nullptr ? m_pScore->GetTrkBar (track, m_number) : nullptr;
    if (tb == nullptr)
        return MulDiv (slot, GetTotalClocks(), 1024);
    int clock = 0;
    bool passed = false;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
    {
        auto* r = static_cast<CRawHead*> (it);
        if (r->IsGrace())
            continue;
        // Stopping here relies on the items coming in slot order.
        if (r->m_slot >= slot)
            break;
        clock = (int16_t) (int) r->GetEndClock();
        passed = true;
    }
    if (clock != 0)
        return clock;
    int frames = 0;
    bool anyFrame = false, reached = false;
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, GUITARFRAME_OBJ, TItemSV { 0, -1 });)
    {
        anyFrame = true;
        reached = reached || static_cast<CBarItem*> (it)->m_slot >= slot;
        // Counts the frames before the first one at or past the slot, one beat each: two such
        // frames with beats of 480 give clock 960.
        frames += reached ? 0 : 1;
    }
    if (anyFrame)
        return frames * m_meter.beatClocks;
    // Notes were passed but ended at clock 0, so that is the answer and not a proportional
    // estimate.
    return passed ? 0 : MulDiv (slot, GetTotalClocks(), 1024);
}

int CBar::XToClock (int x) const
{
    const int leftW = ScreenW (*this, Scaled (*this, m_leftGap));
    int w = GetScreenWidth() - leftW - ScreenW (*this, Scaled (*this, m_rightGap));
    // Keeps the divisor positive when the margins take up the whole width.
    if (w < 2)
        w = 1;
    // left of the content start the answer is the measure's first clock, not a slot
    return std::max (0, MulDiv (x - PageX (*this, m_xPos) - leftW, m_actualClocks, w));
}

int CBar::GetSpanX (const CStaff* staff, int barDelta, int slot, int hOffset, bool bAcrossLines)
{
    if (m_pScore == nullptr)
        return 0;
    const int lastIndex = m_pScore->GetNumBars() - 1;
    // A delta that leads outside the score ends at its first or last measure.
    CBar* target = m_pScore->GetBar (std::clamp (m_number + barDelta, 0, std::max (0, lastIndex)));
    if (target == nullptr)
        return 0;
    int x;
    // Exactly 1024 means the right edge of the measure, not the start of the next one.
    if (slot == 1024)
        x = PageX (*target, target->m_xPos + target->m_width);
    else if (slot < 1024)
        x = target->SlotToX (slot, staff);
    else
    {
        CBar* m = target;
        int g = 0;
        // Larger slots carry over into the following measures: 1500 becomes slot 476 of the next.
        // If the score ends first, the rest is placed from its last measure.
        while (slot > 1023 && ! m->IsLast())
        {
            CBar* next = m_pScore->GetBar (m->m_number + 1);
            if (next == nullptr)
                break;
            m = next;
            slot -= 1024;
            g = (m->SlotToX (0, staff) - PageX (*m, m->m_xPos)) + ScreenW (*m, Scaled (*m, m->m_leftGap));
        }
        x = m->SlotToX (slot, staff) - g;
        target = m;
    }
    if (hOffset != 0 && staff != nullptr)
        x += staff->UnitsToScreen (m_pScore, hOffset, 0);
    // Places a target on a later system as if the systems stood side by side. If this system ends
    // at 800, one between is 700 wide and the target lies 150 into its own, the result is 1650.
    if (bAcrossLines && target->m_pLine != nullptr && m_pLine != nullptr && target->m_pLine->m_number > m_pLine->m_number)
    {
        CBar* first = target->m_pLine->GetFirstBar();
        if (first != nullptr)
            x -= PageX (*first, first->m_xPos);
        x += m_pLine->GetRight();
        for (int k = m_pLine->m_number + 1; k < target->m_pLine->m_number; ++k)
            if (CLine* l = m_pScore->GetLine (k))
                if (CBar* f = l->GetFirstBar())
                    x += l->GetRight() - PageX (*f, f->m_xPos);
    }
    return x;
}

int CBar::XToHOffset (int x, int slot, CScoreItem* pRef, const CStaff* staff)
{
    // The item only supplies the conversion between pixels and page units. The page stands in when
    // none is given, and without either the offset is 0.
    CScoreItem* r = pRef;
    if (r == nullptr && GetLine() != nullptr)
        r = GetLine()->GetPage();
    if (r == nullptr)
        return 0;
    const int b = SlotToX (slot, staff);
    int d = r->PixelsToPage16 (m_pScore, x - b);
    // bounded steps: a conversion that never reaches x stops instead of looping
    for (int n = 0; n < 4096 && b + r->PageToPixels16 (m_pScore, d) > x; ++n)
        --d;
    for (int n = 0; n < 4096 && b + r->PageToPixels16 (m_pScore, d) < x; ++n)
        ++d;
    return d;
}

