#include "audio/CSoundMaps.h"

void CSoundMaps::Shutdown() {}
