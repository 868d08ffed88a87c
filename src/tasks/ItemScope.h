#pragma once
#include <functional>

class CBarItem;
class CScore;
class CScoreTask;
struct THitInfo;

// What the item dialogs' tasks share: the item an edit command acts on, and the walk that
// carries an edited item's settings to the other items of its kind. Message thread.
namespace ItemScope
{
// The cursor's current item when it is a live record of this status in the cursor's track bar;
// else null (the command then opens nothing).
CBarItem* EditedItem (CScore* score, int status);

// The measure-level record an edit command acts on: the command's hit item, else the cursor's
// item, when it is a live record of this status among the items of the hit measure or the
// cursor's measure (a stale pointer is only compared, never read). Its measure in *bar; else null.
CBarItem* HitBarItem (CScore* score, const THitInfo& hit, int status, int* bar);

// Hands every live record of the score's tracks (all, or only `track`) that `match` accepts,
// `skip` aside, to `change` in buffer order, its track bar saved in `task` first (a failed
// save throws the out-of-memory error). Returns how many records changed.
int Walk (CScoreTask& task, CScore* score, int track, bool allTracks, const CBarItem* skip,
          const std::function<bool (const CBarItem&)>& match, const std::function<void (CBarItem&)>& change);
} // namespace ItemScope
