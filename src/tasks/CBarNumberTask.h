#pragma once
#include <vector>
#include "items/CBarNumber.h"
#include "tasks/CCruise.h"

class CBar;

// "Set Measure Number" (command 9252, and 13056 from a measure number's edit): how measures
// are numbered from a measure on. A working copy of the numbering in force is edited in
// CBarNumDlg and stored on the measure unless it equals the numbering already in force
// there; the per-track show flags (main score) or the part style (part score) go with it.
// Message thread.
class CBarNumberTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;
    // Also exchanges the score's measure-number font with the one before the task.
    void UndoRedo() override;

    CBarNumber m_item;        // the working copy
    CBar* m_pTarget = nullptr;
    std::vector<uint8_t> m_showNumbers; // per track of the main score
    TFontInfo m_savedFont {};          // the score's measure-number font before the task

    // The numbering a new one starts from: letters off, doubled letters, centred text, each
    // system, "A", 300 above, interval 1, the score's measure-number font.
    static void SetDefaults (CBarNumber& item, CScore* score);
    // Every field that shows in the score is the same.
    static bool SameNumbering (const CBarNumber& a, const CBarNumber& b);
};
