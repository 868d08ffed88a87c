#pragma once
#include "drawing/TDrawContext.h"
#include "score/TItemPlace.h"

class CPage;
class CTrkBar;

// dc with the program's state of the moment (playback, a drag, the modes of the Edit menu, the
// preview, the loop, an export), as the views and print jobs that draw hand it to the model.
// Message thread only.
TDrawContext WithProgramState (TDrawContext dc);

// The engraver settings of the shown score; without one the preferences', which a new score
// starts from.
const TEngraverSettings& ShownEngraver();

// The music font of the shown score's font type; without one the program's.
TFontInfo ShownMusicFont();

// The context of a preview the program draws outside a page (a chord frame in a panel): the
// current artist, the active score and the shown music font.
TDrawContext PreviewDrawContext();

// The place the program's edits and repaints measure an item of trkBar in: the track bar's
// chain, the artist given and "Edit MIDI data on score" as the program has it.
TItemPlace ProgramPlace (CTrkBar& trkBar, CArtist* artist);
// The same for a page's own items: the page and its score.
TItemPlace ProgramPlace (CPage& page, CArtist* artist);
// How the program measures items, without their records: the artist given, the engraver
// settings and "Edit MIDI data on score"; hit tests add the records of each item they try.
TItemPlace ProgramMeasuring (CArtist* artist);
