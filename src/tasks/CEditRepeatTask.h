#pragma once
#include "tasks/CCruise.h"

class CJumper;

// "Edit Repeat" (command 13069, from a hit repeat barline or end-repeat record): whether the
// measure's start or end repeat is winged and the end repeat's count, one undo step over the
// measure. Message thread.
class CEditRepeatTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    bool m_bWinged = false;
    bool m_bStart = false;         // the start repeat was hit
    CJumper* m_pRepeat = nullptr;  // the end repeat's record; null for a start repeat
    int m_bar = -1;
};
