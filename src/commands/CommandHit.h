#pragma once

struct THitInfo;

// The hit a command acts on: the part of the item a press met, or one a command chose.
// Message thread.

// Runs command `id` as gDocManager.DoCommand does, the task it builds taking `hit` as the part
// of the item it acts on (the eraser's press, an item's editor, Backspace's note).
void DoCommandOnHit (int id, int param, const THitInfo& hit);

// What the shown page view's last hit test met: the hit of the active score's page pane that
// shows the cursor's page; empty without one. A command no hit was handed to acts on it.
THitInfo PageViewHit();
