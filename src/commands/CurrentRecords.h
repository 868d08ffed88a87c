#pragma once

class CArtist;
class CBar;
class CLine;
class CPage;
class CScore;
class CStaff;
class CTrack;
class CTrkBar;
struct TRecordChain;

// The records the user works in: which score, track bar, track, measure, system, page and staff
// the commands, tasks and views act on. The model takes its records as arguments and keeps none
// of these. Message thread only.
extern CScore* gScore;
extern CTrkBar* gTrkBar;
extern CTrack* gTrack;
extern CBar* gBar;
extern CLine* gLine;
extern CPage* gPage;
extern CStaff* gStaff;
// The artist the views and commands draw and measure with: the screen's unless printing.
extern CArtist* gArtist;

// Makes chain's score and track bar current and, when it has a score, its track, measure and
// system; its staff and page only when the system is known (the ones before stay otherwise).
void MakeCurrent (const TRecordChain& chain);
// MakeCurrent (ChainOf (trkBar)).
void MakeCurrent (CTrkBar& trkBar);
// The measure with its score, system, page and the system's first staff; the track bar and
// track stay as they were.
void MakeCurrent (CBar& bar);
// The measure with its score, system and page; the track bar, track and staff stay as they
// were, as a pass over the measure's track bars leaves them.
void MakeMeasureCurrent (CBar& bar);
// The system with its score, page, first staff, first track and first measure.
void MakeCurrent (CLine& line);
// The page and its score.
void MakeCurrent (CPage& page);
// Track `track` and measure `bar` of score with their track bar, and the page, system and
// staff where that measure is laid out; also gives artist the score's font type.
void MakeCurrentAt (CScore& score, int track, int bar, CArtist* artist);
// Makes no record current: none may outlive the score it points into.
void ClearCurrentRecords();
