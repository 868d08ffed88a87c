#pragma once
#include "score/THitResult.h"

// The part of the item the page view's last hit test met (or the one a command chose): the page
// view sets it after each hit test, and the tasks that a press or a command begins read it.
// Message thread. Cleared when a score goes, as its records may be in it.
extern THitInfo gHitInfo;
