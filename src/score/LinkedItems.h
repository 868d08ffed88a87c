#pragma once

class CBarItem;

// Items of a linked part score and the main-score items they were copied from.

// In a part score (gScore): hands the item's data to the main-score item it was copied from
// (same status, staff, voice and alteration id, in the current measure of the current
// track's main track; CBarItem::CopyLinkedData). Nothing in a main score or without a match.
void UpdateLinkedItem (CBarItem* item);
// Same voice and same part-alteration id.
bool IsSameVoiceAndAlter (const CBarItem* a, const CBarItem* b);
