#pragma once
#include <vector>

class CLine;
class CScore;
class CTrkBar;

// While one lives, CTrkBar::FindClefAndKey in its score keeps the clef and key in force at the
// end of each measure it walks, so a pass that asks measure after measure walks each measure
// once instead of from its system's start. Whoever makes one changes no clef, key signature,
// system or measure count of the score while it lives.
class CClefKeyMemo
{
public:
    explicit CClefKeyMemo (CScore* score);
    ~CClefKeyMemo();
    CClefKeyMemo (const CClefKeyMemo&) = delete;
    CClefKeyMemo& operator= (const CClefKeyMemo&) = delete;

    // What a walk from the system's start holds after measure `bar` of a track's sub-staff.
    struct TState
    {
        const CLine* line = nullptr; // null: not walked yet
        int clef = 0, key = 0;
    };
    // The state's slot for the measure, or null when the memo keeps none for it.
    TState* Slot (int track, int staff, int bar);

private:
    CScore* m_pScore;
    CClefKeyMemo* m_pOuter;
    int m_numBars;
    std::vector<std::vector<TState>> m_columns; // track * 8 + staff, then measure
};

// While one lives, the finders of a spanner's end in its score look back no further than
// `reach` measures: whoever makes one knows that no spanner of the score ends further from its
// start, and makes none that does while it lives.
class CSpanReachLimit
{
public:
    CSpanReachLimit (const CScore* score, int reach);
    ~CSpanReachLimit();
    CSpanReachLimit (const CSpanReachLimit&) = delete;
    CSpanReachLimit& operator= (const CSpanReachLimit&) = delete;
    // How far back from measure `from` a finder in score must look: the measure it may stop at.
    static int FirstMeasure (const CScore* score, int from);

private:
    const CScore* m_pScore;
    int m_reach;
    const CSpanReachLimit* m_pOuter;
};
// The most measures any item of tb reaches past it (0 when none), as the finders of an end read
// its end measure.
int LongestReachIn (CTrkBar* tb);
