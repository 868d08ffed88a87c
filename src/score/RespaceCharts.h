#pragma once
#include <cstdint>
#include <vector>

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
class CRespaceCharts
{
public:
    explicit CRespaceCharts (CScore& score);

    // The first build of a measure's chart; notes whether the measure may keep it.
    bool BuildFirst (CBar& bar);
    // The second: the kept chart when nothing it depends on changed since, else a new build.
    bool BuildSecond (CBar& bar);

private:
    struct TKept
    {
        size_t inputs = 0, end = 0; // the measure's range of m_bytes; end 0: not kept
    };
    CScore& m_score;
    std::vector<TKept> m_kept;   // by measure number
    std::vector<uint8_t> m_bytes; // what each kept measure held after its first build
    std::vector<class CTrkBar*> m_row;
};
