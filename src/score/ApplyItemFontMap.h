#pragma once
#include "app/CStdArray.h"
#include "libraries/TFontStorage.h"

class CScore;
class CScoreItem;

// Converts the fonts an item of an older file stores through that file's font table: each
// text-like item class does its own conversion; items without fonts keep theirs. score holds
// the item (a note's fingerings take its track-name font).
void ApplyItemFontMap (CScoreItem* item, const CStdArray<TFontStorage>& table, const CScore* score);
