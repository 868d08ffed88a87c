#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "tasks/CCruise.h"

class CBar;
class CBarItem;
class CTrkBar;

// "Rebar" (command 9264): after a meter change, the music from the cursor's measure on is
// lifted out of the run of measures whose content no longer matches its meter and laid back
// by absolute time into measures of the current meters; measures are appended when the music
// overflows, notes crossing a new barline are split into tied notes, beams are cut and
// rebuilt by the meter and gaps are filled with rests. One undo step; nothing to move leaves
// none. Message thread.
class CRebarTask : public CCruise
{
public:
    ~CRebarTask() override;
    void Execute() override;
    // Lays the items of the current source track bar (m_pSource) back into the live measures
    // from the current target on.
    void EndVoice() override;

    // Clocks (from the track bar's measure start) of the notes a beam or tie-type item
    // joins: the note at its slot and the note at its end slot in its end measure (its own
    // voice first), the measures between counted by their content lengths. Without a note
    // there, the item's clock or the end slot's proportional clock.
    static void GetItemClockSpan (CTrkBar& tb, const CBarItem* item, int* pStart, int* pEnd);

    // the run, 0-based measures; m_runEnd includes appended measures
    int m_runStart = -1, m_runEnd = -1;

private:
    // Finds the run from the start measure; false when the start's content matches its meter.
    bool FindRun (int start, int64_t& surplus);
    // Saves the run and moves each live track bar's items into a source copy.
    void LiftRun (int lastSource);
    void LayBack (int lastSource);
    void Repair();
    // Moves the target on to the measure that holds clock a of the run (appending when needed).
    void FindTarget (int64_t a);

    int64_t m_placedClock = 0;
    int64_t m_targetStart = 0;
    CBar* m_pTarget = nullptr;
    CTrkBar* m_pTargetTrkBar = nullptr;
    int m_target = 0;
    // the source of the lay-back: lifted items of one track bar, and the clock spans of its
    // beams and tie-type items in buffer order
    CTrkBar* m_pSource = nullptr;
    const std::vector<int>* m_pSpans = nullptr;
    struct TSource
    {
        CTrkBar* items; // owned; the lifted live buffer
        std::vector<int> spans;
    };
    std::vector<TSource> m_sources; // track-major over the source measures
    int m_numSourceBars = 0;
    std::vector<int> m_contentLengths; // of the source measures, before they were emptied
    void FreeSources();
};
