#pragma once
#include <juce_core/juce_core.h>

// Pitch, key and clef arithmetic: how a MIDI pitch is spelled in a key, where it sits on a
// staff in a clef, how a written note moves when transposed, and how pitches are named.
// Stateless; callers use the one instance gPitchUtil. Message thread (the text operations read
// preferences and state flags).
//
// Codes: pitch 0-127 (60 middle C); step 0 C .. 6 B; staff position in half spaces from the
// middle line, up positive; accidental code 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp,
// 5 double flat; key 0-15 (0 C, 1-7 flats, 8-14 sharps, 15 the special key on C with E flat,
// F sharp and B flat); clef 0-13; name style 0 letters, 1 German (B flat "B", B natural "H"),
// 2 solfege. Callers keep keys, clefs and steps in range; pitches outside 0-127 are folded.
class CPitchUtil
{
public:
    // Accidental a chromatic pitch shows relative to the key signature.
    int GetKeyAccidental (int pitch, int key) const;
    // Letter of the pitch spelled in the key.
    int GetPitchStep (int pitch, int key) const;
    // Letter and alteration in semitones.
    void GetPitchStepAndAlter (int pitch, int* pStep, int* pAlter, int key) const;
    // out[0] letter; out[1] the accidental the written note carries in effect.
    void GetPitchSpelling (int pitch, int key, int out[2]) const;
    // The key signature's code (0, 1, 2) for a letter.
    int GetKeyStepAccidental (int step, int key) const;

    int PitchToSPos (int pitch, int clef, int key) const;
    // Pitch of a staff position under the key signature, folded into 0-127.
    int SPosToPitch (int sPos, int clef, int key) const;
    // The same, and the key signature's code of the position's degree.
    void SPosToPitchEx (int sPos, int clef, int key, int* pPitch, int* pCode) const;
    // Degree 0-6 (0 the tonic) of a staff position; with key 0 the letter.
    int GetSPosDegree (int sPos, int clef, int key) const;
    int StepToSPos (int step, int clef, int key) const;
    // Pitch class of a letter altered by a code; not wrapped.
    int StepToPitchClass (int step, int code) const;
    // Letter name, alteration and octave of a staff position holding a pitch (MusicXML).
    void GetStepName (int sPos, int pitch, int clef, int ignored, juce::String* pName, int* pAlter,
                      int* pOctave) const;

    // Name without octave; out must hold 8 bytes.
    void GetPitchName (int pitch, int key, int style, char* out) const;
    // Name and octave; middleC 0 numbers middle C as octave 3, 1 as 4, any other as 5.
    juce::String GetPitchText (int pitch, int key, int style, int middleC) const;
    // A pitch name with optional accidental and octave (clamped to 0-127), or a plain number
    // (clamped as well). Upper-cases the text unless state flag 29 is set.
    int ParsePitchText (const char* text, int style, int middleC) const;

    // Key reached by transposing a key by semitones (negative counts down).
    int TransposeKey (int key, int semitones) const;
    int GetNumAccidentals (int key) const;
    void GetKeyTonic (int key, int* pMajor, int* pMinor) const;
    // Signs a key-signature change shows: cancelling naturals plus the new key's accidentals.
    int GetKeyChangeCount (int oldKey, int newKey) const;

    // Music-font code point of clef kind 0-13; 0 for any other kind.
    int GetClefGlyph (int clef) const;
    // Staff position at which the clef sign stands; 0 for any other kind.
    int GetClefSPos (int clef) const;
    // middleC(clefA) - middleC(clefB).
    int GetClefShift (int clefA, int clefB) const;
    // Position of the i-th (0-6) flat or sharp of a key signature.
    int GetFlatSPos (int clef, int i) const;
    int GetSharpSPos (int clef, int i) const;

    // i 0-7 and 0-18; empty outside.
    juce::String GetIntervalName (int i) const;
    juce::String GetChromaticIntervalName (int i) const;

    // Moves a spelled note by interval-table entry |interval| - 1, up for a positive interval;
    // *pStep may be any letter count. Returns the change in semitones.
    int TransposeByInterval (int* pStep, int* pCode, int interval) const;
    // Moves a letter (0-6) and code diatonically within a key (steps from -7 up).
    void TransposeStepInKey (int* pStep, int* pCode, int steps, int key, bool bSimplify) const;
    // Moves a written head from one key to another (direction +-1) or respells it (0).
    // Returns the change in semitones.
    int TransposeHeadToKey (int* pSPos, int* pCode, int clef, int fromKey, int toKey, int direction) const;
    // Moves a chord root to the same degree of another key.
    void TransposeRootToKey (int* pStep, int* pCode, int fromKey, int toKey) const;
    void RespellEnharmonic (int* pStep, int* pCode) const;
    // The pitch of a staff position in a key moved by the alteration of its pitch class
    // (alterations[12], 0 = C) and spelled in the same key: the new staff position and
    // accidental code go back through the pointers; returns the new pitch (0-127).
    int MapToScale (int* pSPos, int* pCode, int clef, int key, const int alterations[12]) const;
    // Replaces the root letter at the start of a chord name by its scale degree; returns the
    // degree text.
    juce::String GetRootDegreeText (juce::String& text, int key) const;
};

extern CPitchUtil gPitchUtil;
