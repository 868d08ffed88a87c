#pragma once

class CSelect;

// The selection's find and filter commands. They run their dialogs, so they are the
// program's; the selection keeps the command ids and the criteria they fill. Message thread.
class CSelectFind
{
public:
    // Note Filter or Data Filter: runs its dialog; on Done keeps selected only what passes;
    // the kind filters keep their kind without a dialog
    // (what passes in the whole score when nothing was selected). False when cancelled.
    static bool FilterSelection (CSelect& sel, int command);
    // Find Item runs its dialog, Find Next reuses the criteria: selects the next match from
    // the cursor (after the one selected item) and scrolls to it. At the score's end it asks
    // whether to start at the top. False when cancelled or answered No.
    static bool FindItem (CSelect& sel, int command);
};
