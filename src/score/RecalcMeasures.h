#pragma once
#include <vector>

class CScore;
struct TLayoutContext;

// CScore::Recalc after an edit that changed only measures firstBar..lastBar of a laid-out score
// (lastBar -1: the whole score, as CScore::Recalc), in the context lc its caller hands. Clefs, keys and meters are carried from the
// system before the changed one until, past lastBar, a system's staves hold the state the pass
// arrives with; the tempo map and times are rebuilt only with `timing` (the edit changed
// measure lengths, tempo marks or pauses). Rehearsal marks are numbered again only by a whole
// pass: the caller of a bounded one does it when the edit added or removed one. Needs a whole
// CScore::Recalc done before the edit.
void RecalcMeasures (CScore& s, const TLayoutContext& lc, int firstBar, int lastBar, bool timing);

// The tempo map and the measures' times as CScore::Recalc leaves them: the spans between tempo
// points summed exactly (CScore::BuildTempoMap drops each span's fraction of a millisecond).
void BuildExactTempoMap (CScore& s);

// What the tempo map takes from measures firstBar..lastBar: their lengths, tempo marks and
// pauses. Equal before and after an edit, the map and the measures' times stay as they are.
std::vector<int> TimingInputs (CScore& s, int firstBar, int lastBar);

// While one lives on this thread, whole recalculations leave the tempo map and the measures'
// times as they are. For a pass that changes no measure length, tempo mark or pause and is
// followed by a recalculation outside the scope (respacing lays the score out twice: the times
// are found by the second layout alone).
class CTimingKept
{
public:
    CTimingKept();
    ~CTimingKept();
    CTimingKept (const CTimingKept&) = delete;
    CTimingKept& operator= (const CTimingKept&) = delete;

private:
    bool m_saved;
};
