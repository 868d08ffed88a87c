#pragma once
#include "tasks/CCruise.h"

// "Delete Items" (13318): erases the item of the command's hit (the eraser's click, Backspace
// and Delete): a page item, a key signature or clef, a note's head, stem or mark, a rest, a
// tie, a pedal point or any other measure item, as one undo step. Message thread only.
class CEraseTask : public CCruise
{
public:
    void Execute() override;

private:
    void EraseNoteOrRest (CScoreItem* item);
};
