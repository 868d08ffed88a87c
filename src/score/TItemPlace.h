#pragma once

class CArtist;
class CBar;
class CStaff;
class CTrkBar;
struct TDrawContext;
struct TEngraverSettings;
struct TRecordChain;

// The records an item's shape is measured in: the measure it starts in (moved beside the system
// being measured while an item that crosses systems is walked), the staff it stands on there,
// its track bar, the artist that measures its text and the engraver settings. The shape and
// end-point functions read these instead of the current records. Only the artist and the
// engraver settings may be null; a function given a null measure or staff finds no shape.
struct TItemPlace
{
    CArtist* artist = nullptr;
    CBar* bar = nullptr;
    CStaff* staff = nullptr;
    CTrkBar* trkBar = nullptr;
    const TEngraverSettings* engraver = nullptr;
};

// The records of a drawing context.
TItemPlace PlaceOf (const TDrawContext& dc);
// The records of a track bar's chain, measured with artist and the current engraver settings.
TItemPlace PlaceOf (const TRecordChain& chain, CArtist* artist);
// The place the current records name, for the callers (rectangles, drags, the items' own hit
// tests) that are not handed their records yet.
TItemPlace CurrentPlace();
