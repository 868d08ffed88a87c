#pragma once
#include <cstdint>
#include "playback/Sequencer.h"
#include "score/TrillLines.h"

class CRawNote;

constexpr int kNoOrnamentAccidental = kNoAccidentalMark;

// What a note's marks made of it: a mordent or turn, a trill or a tremolo.
struct TOrnament
{
    enum EKind { kNone, kMordent, kTurn };
    EKind kind = kNone;
    int playType = 0;
    bool playLower = false;
    // -1, +1, 0 from an accidental mark, for the neighbour on its side
    int accidentalAbove = kNoOrnamentAccidental, accidentalBelow = kNoOrnamentAccidental;
    bool isTrill = false;
    int trillClocks = 0;
    int style = 0;
    bool auxFirst = false;
    int trillInterval = 0;
    int tremolo = 0; // strokes (> 0) or divisions (< 0)
    // Two-note tremolo beam starting at the note: the figure alternates with the partner note
    // over both notes' time; the partner plays nothing of its own.
    int beamSpacing = 0;            // clocks, 0 no tremolo beam
    const CRawNote* partner = nullptr;
    int partnerLength = 0;          // clocks the partner adds to each head's figure
};

// The note's common values the figures need.
struct TFigureInput
{
    int64_t m;        // the note's tick
    int voice;
    int channel;
    int pitchShift;   // ottava + transposition + pitch offset
    int h;            // 90 % of the notated length
    int playStyle;
    int velType, velValue;
    int tieLength;    // first head's tie chain, 0 none
    int headTie[8];   // per head
};

// Mordents and turns (first head only). Always true.
bool SeqGenMordent (TSeqState& seq, CRawNote& note, const TFigureInput& in, const TOrnament& o);
// Trills and tremolos, every head its own figure: 1 queued, 0 no usable repeat unit (the note
// is played plain), -1 no room (the note is tried again later).
int SeqGenTrill (TSeqState& seq, CRawNote& note, const TFigureInput& in, const TOrnament& o);
