#pragma once
#include "items/CMultiRest.h"
#include "tasks/CCruise.h"

class CBar;

// "Create Multi-Measure Rest": command 9265 combines the selected run of empty measures (or
// the count typed in the dialog) into one multi-measure rest; 13071, sent by a rest's edit,
// changes that rest's look in place, re-makes the rests of a new count, or with a count of 1
// splits it back into its measures and re-flows the end of the score. Message thread.
class CMultiBarTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    CMultiRest m_rest;         // the prototype that is created or edited
    CMultiRest* m_pRest = &m_rest;
    int m_numBars = 1;         // measures to combine
    int m_firstBar = 0;

private:
    // The rest a 13071 edit acts on: the clicked or current item when it is a live
    // multi-measure rest of the cursor's track bar, else a selected one there; null otherwise.
    CMultiRest* FindEditedRest() const;
    // The rest's measure count as the score allows it (a stored count may pass the end).
    int RestLength (const CBar* bar) const;
    void SplitRest (CBar* bar);
    // Lays the measures of the last system and after it out again by the measures per system.
    void ReflowEnd();
};
