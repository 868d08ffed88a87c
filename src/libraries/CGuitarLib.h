#pragma once
#include <cstdint>
#include <vector>
#include <juce_core/juce_core.h>
#include <memory>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "items/CGuitarFrame.h"
#include "libraries/CLibrary.h"
#include "libraries/TFontStorage.h"

// An instrument tuning that fret diagrams are drawn for.
struct TTuning
{
    uint8_t numStrings;
    uint8_t pitches[16]; // MIDI notes of the open strings, the first (highest) string first
    char name[32];       // zero-terminated
};

constexpr int kMaxTunings = 15;
constexpr int kMaxStrings = 16;

// The chord-symbol library: tunings, the chord-word settings and, per tuning, chord kind,
// root and bass, any number of fret diagrams. Loaded at start-up from the factory file and
// the user's file; user chords are saved to the user's file. Message thread only.
class CGuitarLib : public CLibrary
{
public:
    CGuitarLib();
    ~CGuitarLib() override = default;

    int GetCount() const override { return (int) m_chords.size(); }
    // Reads the factory file, then the user file. Missing or damaged files leave what is loaded.
    void Load() override;
    // Record i as an untyped pointer; see GetFrame.
    void* GetItem (int i) override { return GetFrame (i); }
    // Removes record i when it is a user record; factory records stay. Ignores bad indices.
    void DeleteItem (int i) override;

    // Record i; null when i is out of range.
    CGuitarFrame* GetFrame (int i);
    const CGuitarFrame* GetFrame (int i) const;

    // Reads the factory (bFactory) or the user file; false when it is missing or not a chord library.
    bool LoadChordLibrary (bool bFactory);
    // Reads a parsed "ChordLibrary" root as the given kind of file.
    void ReadChordLibrary (const juce::XmlElement& root, bool bFactory);
    // Fills a "ChordLibrary" root with the settings (factory only), the tunings and the chords
    // whose default flag equals bFactory.
    void WriteChordLibrary (juce::XmlElement& root, bool bFactory) const;
    // Writes the file of the given kind; false when it could not be written.
    bool Save (bool bFactory) const;
    // The user's chord file: what the user added, edited, removed or reordered survives a restart.
    bool SaveUserFile() const { return Save (false); }

    // Appends a copy unless a record with the same identity exists; the new record or null.
    CGuitarFrame* AddFrame (const CGuitarFrame& frame);
    // Takes record `from` out and puts it at `to` (clamped to the last record); the records
    // between move by one. Nothing for a bad `from`.
    void MoveChord (int from, int to);
    // Records matching all four (-1 matches anything).
    int CountChords (int root, int bass, int kind, int tuning) const;
    // Iterate the records of one chord (tuning, root, kind, bass) in order; null at the end.
    // One shared cursor: one iteration at a time.
    CGuitarFrame* FindFirstChord (int root, int bass, int kind, int tuning);
    CGuitarFrame* FindNextChord (const CGuitarFrame& current);
    bool FindSameFrame (const CGuitarFrame& frame, int& index, int& count) const;
    // Sets uniqueID to the kind's interval mask when the tuning is valid; returns it, else 0.
    int SetChordUniqueId (CGuitarFrame& frame) const;
    // Sounding pitches in string order (muted strings skipped); returns their number (at most 16).
    int GetFramePitches (const CGuitarFrame& frame, int out[]) const;
    // Makes a frame for a chord given by root, bass and interval mask; always true.
    bool FindFrameForChord (CGuitarFrame& out, int tuning, int root, int bass, int mask);
    void SetDefaultTunings();

    // Chord recognition from played pitches; both give a record index or -1.
    int FindChordIndex (int root, const int pitches[], int count) const;
    int RecognizeChord (const int pitches[], int count, int& root, int& bass, int& mask) const;

    static juce::File GetChordLibraryFile (bool bFactory);
    // The factory file shipped in the resources goes to its place when none is there yet.
    static void InstallShippedLibrary();

    TFontInfo chordFont;
    uint8_t majorIndex = 0;
    uint8_t minorIndex = 0;
    uint8_t major7Index = 0;
    uint8_t susIndex = 0;
    uint8_t augIndex = 0;
    uint8_t baseLine[6] {};
    uint8_t fontSize[6] {};
    uint8_t parenIndex[3] {};
    uint8_t slashStyle = 0;
    bool replaceOmit = false;
    uint8_t numKinds = 84;
    int16_t numTunings = kMaxTunings;
    TTuning tunings[kMaxTunings] {};

private:
    bool IsValidTuning (int t) const { return t >= 0 && t < numTunings && t < kMaxTunings; }
    static bool SameChord (const CGuitarFrame& a, const CGuitarFrame& b)
    {
        return a.tuning == b.tuning && a.root == b.root && a.type == b.type && a.bass == b.bass;
    }

    std::vector<CGuitarFrame> m_chords;
    int m_findCursor = -1;
};

extern CGuitarLib gGuitarLib;
