#pragma once
#include <vector>
#include "app/TFontInfo.h"
#include "score/CBar.h"
#include "tasks/CCruise.h"

// "Set Time Signature" (command 9249): a new time signature over a range of measures, the
// pickup flag and how the signature shows. The music stays in its measures: each measure's
// clocks, slots and layout follow its new length. Options come from CMeterDlg. Undo and redo
// also exchange the score's alternate meter font and Hollywood line settings. Message thread.
class CMeterTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    void UndoRedo() override;

    int m_first = 0, m_last = 0; // the range, 0-based
    bool m_bPickup = false;
    // the track block: per-track show-meter flags and the Hollywood values
    std::vector<uint8_t> m_drawMeters;
    TFontInfo m_altFont {};
    THollywoodLine m_hollywood {};

    // The per-track dialog in its Hollywood-lines form on the track block; false on Cancel
    // (the block unchanged).
    bool EditTrackBlock();

protected:
    // The score's alternate meter font and Hollywood line settings as they were before the
    // task (exchanged with the score at undo and redo).
    TFontInfo m_savedAltFont {};
    int16_t m_savedLines[5] {};
    void SwapScoreSettings();
    // The score's Hollywood line settings take the block's values.
    void SetScoreLines (const THollywoodLine& line);
    // Fills the track block and the undo copies from the score and the cursor's measure.
    void TakeTrackBlock();
};
