#pragma once
#include <juce_core/juce_core.h>

class CScoreTask;

// One undo step for an edit made directly in a track bar (the page view's in-place lyric and
// chord-symbol entry): a plain task named `name`, begun on the active score, that has saved
// the track bar (track, bar) and the whole score and repaints everything after undo and redo.
// It is already on the score's undo list (the score owns it) when it is returned; the caller
// makes its change afterwards. Null, and nothing to undo, without an active score or
// when a save failed: the caller then makes no change.
CScoreTask* MakeSnapshotTask (const juce::String& name, int track, int bar);
