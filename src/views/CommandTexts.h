#pragma once
#include "platform/KeyTable.h"

// The fixed texts and default keys of the registered commands. Names computed when asked
// (Undo, recent files, open scores, track sets, ossias) are filled by the providers instead.
struct TCommandText
{
    int id;
    const char* name;
    const char* description; // null: the same as the name
    bool dialog;             // the name is shown with "..." appended
    KeyTable::TKey keys[2];
};

// The row of an id, or null.
const TCommandText* FindCommandText (int id);
