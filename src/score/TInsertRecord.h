#pragma once
#include <cstdint>

class CTrack;
class CTrkBar;
struct TScoreCursor;

// Where and what to insert: filled by the page view's insertion tools and by step entry,
// consumed by the track bar's note insertion and the rhythmic items' IBarItemAt.
struct TInsertRecord
{
    int voice = 0;
    double clock = 0;
    int slot = 0;
    int staff = 0;
    int pitch = 60;
    int sPos = 0;
    bool bSPosChosen = false; // the staff position was picked, not clicked near
    int accidental = 0;       // code 0-5
    bool bCautionary = false; // the accidental is a cautionary one
    int spelling = 0;         // a keyed pitch: 0 the key's spelling, 1 sharps, 2 flats
    int headType = 0;         // tablature: the fret head (32 + fret); 0 none
    int value = 3;            // note-value index; a rest tool gives index - 7
    int dots = 0;
    bool bGrace = false;
    bool bSlash = false;      // rhythmic slash
    bool bChordSlash = false;
    bool bByPitch = false;    // step entry from a MIDI key
    int clef = 0;
    int key = 0;
    int tupletTop = 0;
    int tupletBot = 0;
    int headClocks = 480;     // play length of the head (half the value for a grace note)
    int onVelocity = 64;
    int offVelocity = 64;
    int stemDir = 3;          // 0 automatic, 1 up, 2 down, 3 the track's setting
    CTrack* track = nullptr;
    CTrkBar* trkBar = nullptr;
    // what the insertion leaves its caller to redraw
    bool bRedrawAll = false;    // a drum part chose the voice: the whole score
    bool bRedrawTrkBar = false; // notes of the track bar became rests
};

// A record at the cursor: its voice, clock, slot, staff row and staff position.
TInsertRecord InsertRecordAt (const TScoreCursor& cursor);
