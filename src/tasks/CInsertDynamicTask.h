#pragma once
#include "tasks/CDragTask.h"

// The dynamics palette on a page ("Insert Dynamic", "Insert Hairpin"): gTool 0-15 places that
// dynamic at the click, 16 and above a hairpin (16 crescendo, 17 decrescendo, 18 both ways,
// 19 and 20 the crescendo and diminuendo words); the same press then drags it. With Command
// held copies go to every later visible track, with Option to the later tracks that have notes
// in the measure.
class CInsertDynamicTask : public CDragTask
{
public:
    // Begins and inserts the item; throws the out-of-memory error when it cannot be stored.
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void EndDrag (TDragInfo* info) override;

private:
    // The item placed on the note or rest nearest its slot; a hairpin clicked on a selected note
    // reaches over the run of selected notes after it.
    void Snap (CBarItem* item, CTrkBar* tb);
    void CopyToTracks (CBarItem* item, bool click);

    bool m_bAllTracks = false;
    bool m_bTracksWithNotes = false;
};
