#include "score/TItemPlace.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"

TItemPlace PlaceOf (const TDrawContext& dc)
{
    return TItemPlace { dc.artist, dc.bar, dc.staff, dc.trkBar, dc.engraver };
}

TItemPlace PlaceOf (const TRecordChain& chain, CArtist* artist)
{
    return TItemPlace { artist, chain.bar, chain.staff, chain.trkBar, &gEngraver };
}

TItemPlace CurrentPlace()
{
    return TItemPlace { gArtist, gBar, gStaff, gTrkBar, &gEngraver };
}
