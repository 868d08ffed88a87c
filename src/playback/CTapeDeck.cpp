#include "playback/CTapeDeck.h"
#include "app/Flags.h"

CTapeDeck* gTapeDeck = nullptr;
int32_t gTransportState = 0;

void CTapeDeck::DoTransport (int id)
{
    if (id < 12288 || id > 12292)
        return;
    m_commands.push_back (id);
    if (gTransportState != 0)
    {
        gTransportState = 0;
        gFlags[kFlagSeqRunning] = 0;
        return;
    }
    if (id == 12289 || id == 12290)
        gTransportState = 1;
    else if (id == 12292)
        gTransportState = 2;
    gFlags[kFlagSeqRunning] = gTransportState != 0 ? 1 : 0;
}
