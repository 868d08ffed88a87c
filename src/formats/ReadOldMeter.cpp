/*
 * Decodes a fixed-length meter record field by field into a copy of the caller's meter, checks the
 * numbers after the last byte is consumed, then either commits the copy and recalculates it or
 * resets the meter to a default.
 */
#include "formats/ReadOldMeter.h"
#include <cstring>
#include "formats/CChunkFile.h"
#include "score/TMeter.h"

void ReadOldMeter (TMeter* meter, CScore*, CChunkFile& file)
{
    const int top = file.GetByte();
    const int bot = file.GetByte();
    TMeter m = *meter;
    m.topNum = (uint8_t) top;
    m.botNum = (uint8_t) bot;
    m.unitSpace = (uint8_t) (file.GetByte() * 4);
    m.numPulses = file.GetByte();
    m.beatClocks = file.GetShort();
    m.barClocks = file.GetShort();
    m.accentedClocks = file.GetShort();
    m.unAccentedClocks = file.GetShort();
    uint16_t flags = 0;
    if ((file.GetByte() & 1) != 0)
        flags |= TMeter::kCommonTime;
    if ((file.GetByte() & 1) != 0)
        flags |= TMeter::kCutTime;
    if (file.GetBool())
        flags |= TMeter::kAlternateFont;
    m.color = file.GetByte();
    for (int bit = 8; bit < 16; ++bit)
        if (file.GetBool())
            flags = (uint16_t) (flags | (1u << bit));
    m.flags = flags;
    uint8_t rest[12] = {};
    file.ReadBytes (rest, 12);
    std::memcpy (m.compTop, rest, 3);
    std::memcpy (m.compBot, rest + 3, 3);
    std::memcpy (m.beamPat, rest + 6, 4);
    m.secondaryPat = rest[10];
    m.secondaryPat32 = rest[11];

    // The bot > 0 test must come before the divisions by bot. The product has to fit 16 bits: with
    // bot 4 a beat is 480, so top 68 gives 32640 and passes, while 69 gives 33120 and is refused.
    const bool sound = top > 0 && bot > 0 && bot <= 64 && (bot & (bot - 1)) == 0 && top * (1920 / bot) <= 32767;
    if (! sound)
    {
        meter->Init (0, false);
        return;
    }
    *meter = m;
    meter->Recalc();
    meter->unitSpace = (uint8_t) (meter->unitSpace + 8);
}
