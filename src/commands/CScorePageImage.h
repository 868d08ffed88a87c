#pragma once
#include "score/ScoreTypes.h"

class CScore;

// Saves the cursor's page of score as a picture the save chooser names: PNG (also for a name
// without extension) or JPEG by the name's extension; any other kind is refused with a message
// and nothing is written. area (view pixels) keeps only that part when its width and height
// are above 0. Message thread.
void SavePageImage (CScore& score, const TRect& area);
