#pragma once
#include "tasks/CCruise.h"

// Removes the selection, or parts of the selected notes, in one undo step. The command picks
// what happens to each selected item: 8464 "Cut Items" and 8467 "Clear Items" erase it (a
// cleared rhythmic tie takes every tie at its clock, slot and voice along); 9536 strips marks,
// 9537 deletes beams, 9538 removes duplicate heads. Notes erased leave rests behind.
class CDeleteTask : public CCruise
{
public:
    // One more track and measure on each side, and the page items when one is selected.
    bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    bool m_bNotesErased = false;
    bool m_bRestsErased = false;
    bool m_bRecalc = false;

protected:
    // The selected and deleted page items go.
    void RemovePageItems();

private:
    void EraseItem();
    void RemoveDuplicateHeads();
    void DeleteBeamsOf (class CRawNote* note);
};
