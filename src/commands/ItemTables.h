#pragma once

class CBar;
class CDragTask;
class CScoreItem;
struct THitInfo;

// What a hit item does when it is opened or pressed: the edit command and the drag task of
// each kind of item. The items themselves name neither. Message thread.

// The command that opens the item's editor (run with parameter -1), or -1 when the item
// edits itself (a text, a note's mark) or has no editor.
int ItemEditCommand (const CScoreItem& item);

// Opens the item's editor: its edit command, else the item's own Edit of the part hit.
void EditItem (CScoreItem& item, const THitInfo& hit);

// A double click on the part `hit` of a measure, as the page's hit test found it: a hit item
// other than the measure is opened; a repeat barline (kinds 2 and 8) runs "Edit Repeat". A video
// hit point (9) is the page view's to open.
void EditBar (CBar& bar, const THitInfo& hit);

// The drag task of a press on the part `hit` of the item, handed that hit; null when the item
// is not dragged. Owned by the caller.
CDragTask* NewItemDragTask (CScoreItem& item, const THitInfo& hit);
