#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

CArtist* gArtist = &gScreenArtist;
