#pragma once
#include <cstdint>
#include <vector>
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "libraries/TFontMap.h"

class CArtist;
class CScore;
class CTrack;
class CPage;
class CLine;
class CBar;
class CStaff;
class CTrkBar;
struct TDeferredItem;
struct TDragInfo;
struct TEngraverSettings;
struct TPreferences;

// Where a page is being drawn to.
enum class TDrawMode : uint8_t
{
    kScreen,    // the page view's paint
    kPrint,     // a print job's page
    kPageImage, // a page saved as a picture
    kPreview,   // a dialog's preview of a page
};

// What the user's preferences decide of a drawing: what the screen shows besides the music and
// its colours (gPalette indices). All off outside the program, which hands its own in.
struct TDrawPrefs
{
    bool showSecondaryNames = false;  // other tracks' names under a system's staves
    bool showTrackVoiceNames = false; // the current voice's name under each staff
    bool showTitleHolders = false;    // "[Title]" and the other empty title and header places
    bool showBreaks = false;          // the marks of system and page breaks
    bool rawHeads = false;            // raw notes drawn as heads, not as bars of their length
    bool noRehearsalBox = false;      // rehearsal marks without their box
    int hiliteColour = 0;             // the preferences' highlight colour
    int selectColour = 0;             // the preferences' select colour
    uint8_t voiceColours[8] = {};     // each voice's colour
};

// The preferences' choices for drawing.
TDrawPrefs DrawPrefsOf (const TPreferences& prefs);

// What a drawing pass draws into and the records it is inside. The page draw builds one and
// hands each level a copy narrowed to its own system, measure, staff and track bar; a Draw…
// function reads its inputs from here. Records are null above the level that sets them.
struct TDrawContext
{
    CArtist* artist = nullptr;
    CScore* score = nullptr; // the drawn score
    CPage* page = nullptr;
    CLine* line = nullptr; // the system
    CBar* bar = nullptr;   // the measure
    CStaff* staff = nullptr;
    CTrkBar* trkBar = nullptr;
    CTrack* track = nullptr; // the track bar's track
    int span = 0; // the system of an item that crosses systems: 0 where it starts, 1 the next ...
    // the items the page drawing puts aside to draw over all its systems; null outside a
    // page's drawing, where they are left undrawn
    std::vector<TDeferredItem>* deferred = nullptr;

    // the drawn score's settings: its engraver set, font map (null: none) and fonts
    const TEngraverSettings* engraver = nullptr;
    const TFontMap* fontMap = nullptr;
    TFontInfo musicFont { -1, 0, 0, 0 };
    TFontInfo chordFont { -1, 0, 0, 0 };

    TRect clip { 0, 0, 0, 0 }; // the view rectangle being drawn, view pixels
    TDrawMode mode = TDrawMode::kScreen;
    bool drawHidden = false;   // the item is drawn as hidden (inactive voice or a shown hidden item)
    float stemWidth = 1.0f;    // view pixels on the page being drawn
    const TDragInfo* drag = nullptr; // the page view's running drag, for its drop marker; null none

    // the program's state while it draws, as the view that draws reads it (all off elsewhere)
    bool playing = false;     // the sequencer runs: the cursor, handles and selection marks are left out
    bool dragging = false;    // a drag runs on the page view
    bool editMidi = false;    // "Edit MIDI data on score": notes show their played times
    bool previewOpen = false; // a score is open as the new-score dialog's preview
    bool loopShown = false;   // playback loops: the loop range is marked
    bool exporting = false;   // an audio export runs
    int lyricLine = 0;        // the lyric line (0-7) lyric entry works in, whose row is marked
    TDrawPrefs prefs;

    bool IsPrinting() const { return mode == TDrawMode::kPrint; }
    bool OnPaper() const { return mode == TDrawMode::kPrint || mode == TDrawMode::kPageImage; }
};
