#pragma once
#include <vector>

class CBarItem;
class CTrkBar;

// CTrkBar::FindBeam for a note of tb with tb's live beams listed beforehand, in their order:
// the same beam (and track bar) without a walk of the measure for each note. A note beamed
// from an earlier measure is looked for as FindBeam does.
CBarItem* FindBeamAmong (CTrkBar& tb, const CBarItem* note, const std::vector<CBarItem*>& beams, CTrkBar** pWhere = nullptr);
