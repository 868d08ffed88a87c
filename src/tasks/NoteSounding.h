#pragma once

class CScoreItem;
class CScoreTask;

// Sounding notes while a task drags or nudges them: only for notes and raw notes, with the
// "DragNote" preference on, on a track (the task's) that is not tablature. part: a head index,
// or -32767 for every head in order. Message thread.
// Each head's pitch with its velocity, without an automatic note-off.
void PlayNoteParts (CScoreTask& task, CScoreItem* item, int part);
// The same pitches with velocity 0: at once, or with delayMs > 0 that much later (only while
// the task's score is still open then).
void StopNoteParts (CScoreTask& task, CScoreItem* item, int part, int delayMs = 0);
