#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "score/TLayoutContext.h"

class CBar;
class CScore;

// The beat charts of one respacing, which builds every chart, lays the score out, and does
// both once more. A measure keeps the chart of the first build in the second when building it
// again would write back the bytes it holds: the first build left everything it reads as it
// found it (the measure's track bars byte for byte, its own items but the chart, its meter,
// flags, length, left gap and shown staves), and the layout between left those and what the
// build writes (the chart, the chart width, the first slot's space) alone. Measures whose build
// reads more than that are always built again: grace notes and notes of other staves stand by
// where the measure lies on the page, items placed by slot take their clocks from the chart
// being replaced, and slurs reach into other measures.
// A measure that may keep its chart and holds what an earlier such measure holds (but its
// number), with its staves in the same clefs, keys and sizes, takes that measure's chart in the
// first build too: the build reads nothing else, so it would give the same.
class CRespaceCharts
{
public:
    // lc: the respacing's context, which every build of a chart is given.
    CRespaceCharts (CScore& score, const TLayoutContext& lc);

    // The first build of a measure's chart; notes whether the measure may keep it.
    bool BuildFirst (CBar& bar);
    // The second: the kept chart when nothing it depends on changed since, else a new build.
    bool BuildSecond (CBar& bar);
    // Whether every second build so far kept its chart (a locked measure's is never built):
    // the layout after them is then given what the layout before them made.
    bool KeptEveryChart() const { return m_rebuilt == 0; }

private:
    struct TKept
    {
        size_t inputs = 0, end = 0; // the measure's range of m_bytes; end 0: not kept
    };
    // A measure whose first build could be kept, as the pattern of those alike: what it holds
    // but its number and where its items lie, and the chart that build gave it.
    struct TPattern
    {
        size_t content = 0, chart = 0, end = 0; // its ranges of m_patternBytes, the chart's aligned
        size_t contentSize = 0;
        int16_t bcWidth = 0;
        int32_t firstSlotSpace = 0;
    };
    // The chart of an earlier measure alike, taken when there is one; inputs: where the
    // measure's bytes begin in m_bytes.
    bool TakeFromPattern (CBar& bar, size_t inputs);
    // After a first build that may be kept: the measure as the pattern of those alike.
    void AddPattern (CBar& bar);
    // Debug builds: a chart given without a build is the one a build gives (the measure's
    // bytes in m_bytes [inputs, end)).
    void CheckAsBuilt (CBar& bar, size_t inputs, size_t end);

    CScore& m_score;
    const TLayoutContext m_layout;
    std::vector<TKept> m_kept;   // by measure number
    std::vector<uint8_t> m_content; // the measure being built, as patterns are compared
    uint64_t m_contentHash = 0;
    std::vector<uint8_t> m_patternBytes;
    std::vector<TPattern> m_patterns;
    std::unordered_map<uint64_t, size_t> m_patternsByHash; // the first pattern of each content hash
    std::vector<uint8_t> m_bytes; // what each kept measure held after its first build
    std::vector<class CTrkBar*> m_row;
    int m_rebuilt = 0; // second builds that built the chart again
};

// The bytes a layout of the score writes, for a check that a layout left them as they were: the
// pages, systems and their staves, the measures and track bars with their items, and the times.
std::vector<uint8_t> LaidOutBytes (CScore& score);

// What the page pass takes from the layout before it: each system's distance from the one above
// and whether it started a page, and which pages are blank. A page pass given the same systems
// and these lays the pages out as before.
std::vector<int32_t> PagePassHistory (CScore& score);

// While one is alive, each page pass notes the history it started from (PagePassHistory).
class CPagePassWatch
{
public:
    CPagePassWatch();
    ~CPagePassWatch();
    CPagePassWatch (const CPagePassWatch&) = delete;
    CPagePassWatch& operator= (const CPagePassWatch&) = delete;

    // Called by the page pass as it starts.
    static void Starting (CScore& score);
    // What the last page pass since the watch began started from; empty when none ran.
    const std::vector<int32_t>& LastStart() const { return m_start; }

private:
    std::vector<int32_t> m_start;
    CPagePassWatch* m_saved;
};
