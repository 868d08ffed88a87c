#pragma once

class CArtist;
class CBar;
class CLine;
class CPage;
class CScore;
class CStaff;
class CTrkBar;
struct TDrawContext;
struct TEngraverSettings;
struct TLayoutContext;
struct TRecordChain;

// The records an item's shape is measured in: the measure it starts in (moved beside the system
// being measured while an item that crosses systems is walked), the staff it stands on there,
// its track bar, the artist that measures its text and the engraver settings. The shape and
// end-point functions, the rectangles and the items' hit tests read these. Only the artist and
// the engraver settings may be null; a function given a
// null measure or staff finds no shape. The system and page are those the measure stands in
// (the system walked while an item crosses systems); a page's own items have only the page.
struct TItemPlace
{
    CArtist* artist = nullptr;
    CBar* bar = nullptr;
    CStaff* staff = nullptr;
    CTrkBar* trkBar = nullptr;
    const TEngraverSettings* engraver = nullptr;
    CLine* line = nullptr;
    CPage* page = nullptr;
    bool editMidi = false; // "Edit MIDI data on score": a note is measured by its played bars
    CScore* score = nullptr; // the score the records belong to
    int span = 0; // the system of an item that crosses systems: 0 where it starts, 1 the next ...
    bool rawHeads = false; // raw notes are measured as heads, not as bars of their length
};

// The records of a drawing context, on its system of a walked item.
TItemPlace PlaceOf (const TDrawContext& dc);
// The records of a track bar's chain, measured with artist and the current engraver settings.
TItemPlace PlaceOf (const TRecordChain& chain, CArtist* artist);
// The records of a track bar's chain, measured as the layout pass lc measures: with its artist
// and the laid-out score's own engraver settings.
TItemPlace PlaceOf (const TRecordChain& chain, const TLayoutContext& lc);
// The records of a track bar's chain, measured as like is: its artist, settings and mode.
TItemPlace PlaceOf (const TRecordChain& chain, const TItemPlace& like);
// The records of a measure on its system's first staff (no track bar), measured likewise.
TItemPlace PlaceOf (CBar& bar, CArtist* artist);
// CTrack::m_trackType of the track that at's track bar belongs to; 0 without one.
int TrackTypeOf (const TItemPlace& at);
// CTrack::m_trackType of the chain's track; 0 without one.
int TrackTypeOf (const TRecordChain& chain);
