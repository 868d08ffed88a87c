#include "formats/ReadOldMeter.h"
#include "formats/CChunkFile.h"
#include "score/TMeter.h"

void ReadOldMeter (TMeter* meter, CScore*, CChunkFile& file)
{
    const int top = file.GetByte();
    const int bot = file.GetByte();
    const bool sound = top > 0 && bot > 0 && bot <= 64 && (bot & (bot - 1)) == 0 && top * (1920 / bot) <= 32767;
    meter->Init (0, false);
    if (! sound)
        return;
    meter->topNum = (uint8_t) top;
    meter->botNum = (uint8_t) bot;
    meter->numPulses = 0;
    meter->flags &= (uint16_t) ~3u; // neither common nor cut time
    meter->Init (-1, false);
}
