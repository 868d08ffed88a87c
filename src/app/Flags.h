#pragma once
#include <atomic>
#include <cstdint>

// The program's state flag bytes: indices into gFlags. Each byte is 0 or 1 and is set and
// read on the message thread only, but for kFlagSeqRunning (below).
enum EFlag : int
{
    kFlagLoop = 0,               // playback loops over the loop range
    kFlagRangeFromSelection = 1, // a recording's range comes from the selection
    kFlagSeqRunning = 2,         // the sequencer runs (playback or recording)
    kFlagReplay = 3,             // replay on (implies loop)
    kFlagRedoPitches = 4,        // MIDI keys replace the pitches of the selected notes
    kFlagMixerShown = 5,         // the main view shows the mixer in place of the graphic view
    kFlagStepInput = 6,          // step input enabled
    kFlagExporting = 7,          // audio export running
    kFlagRecordBothHands = 8,    // recording takes every staff of the track
    kFlagBuildingPart = 9,       // a linked part score is being built
    kFlagClosingAll = 10,        // every score is being closed (quit)
    kFlagPrinting = 11,          // a print job draws pages
    kFlagSaving = 12,            // a score document is being written
    kFlagPageImage = 13,         // a page is being drawn into a picture
    kFlagOpening = 14,           // a score file is being read
    kFlagFullScreenPlay = 16,    // playback in full-screen presentation
    kFlagDragging = 17,          // a drag runs on the page view
    kFlagEditMidiData = 19,      // "Edit MIDI data on score" mode
    kFlagShift = 20,             // modifier keys held at the last input event
    kFlagOption = 21,
    kFlagCommand = 22,
    kFlagNudging = 24,           // a nudge repeats while its arrow key is held
    kFlagControl = 25,
    kFlagShowVerse = 26,         // the next new lyric shows its verse number
    kFlagKeepStems = 27,         // beams leave stem directions alone
    kFlagMacFile = 30,           // the old file being converted uses the old Mac bit order
    kFlagOldFontConversion = 31, // unknown stored fonts stay at index -1
    kFlagPreview = 33,           // a score is open only as the new-score dialog's preview
    kFlagTranscriber = 36,       // read by the transcriber
    kFlagAutoSaving = 37,        // an automatic save runs
    kFlagHoldNoteValues = 38     // the clock pass keeps notes' played durations
};

constexpr int kNumFlags = 64;
extern uint8_t gFlags[kNumFlags];

// The sequencer's running flag is also read on the audio, clock and export threads: it is set
// through SetSeqRunning and read there through IsSeqRunning, atomically.
inline bool IsSeqRunning()
{
    return std::atomic_ref<uint8_t> (gFlags[kFlagSeqRunning]).load (std::memory_order_acquire) != 0;
}
inline void SetSeqRunning (bool running)
{
    std::atomic_ref<uint8_t> (gFlags[kFlagSeqRunning]).store (running ? 1 : 0, std::memory_order_release);
}

// A print job is drawing pages: drawing leaves out what only the screen shows.
inline bool IsPrinting() { return gFlags[kFlagPrinting] != 0; }
