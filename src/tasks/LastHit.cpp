/*
 * Defines the single shared hit record, value-initialised before any hit test.
 */
#include "tasks/LastHit.h"

THitInfo gHitInfo {};
