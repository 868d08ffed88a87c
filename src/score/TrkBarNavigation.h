#pragma once
#include "score/TItemSV.h"

class CBarItem;
class CTrkBar;

// Neighbours of a stream (staff and voice) of a track bar, searched into the following
// measures of its track. Message thread.

// The first note of the stream with a slot after `slot`; with pEndBar, when there is none,
// the first note of the following measures (up to the track's last), *pEndBar its measure.
CBarItem* FindNextNote (CTrkBar& tb, TItemSV sv, int slot, int* pEndBar);
// The first lyric of the verse after `slot` in this measure, then in the following ones up to
// and including measure maxBar; *pBar its measure. Null when none.
CBarItem* FindNextLyric (CTrkBar& tb, TItemSV sv, int slot, int verse, int maxBar, int* pBar);
