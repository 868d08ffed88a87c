/*
 * Defines the video requests as no-ops and the idle play time.
 */
#include "views/VideoControl.h"

double gVideoPlayTime = -1.0;

void StartVideo() {}
void StopVideo() {}
void SeekVideo (int) {}
