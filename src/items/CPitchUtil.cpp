/*
 * Converts between MIDI pitch, spelling, staff position, clef and key signature with the help of
 * constant tables. A step is a letter 0-6 from C to B, a degree counts from the key's tonic, and a
 * staff position counts lines and spaces from the middle line. Accidental codes are 1 sharp, 2
 * flat, 3 natural, 4 double sharp and 5 double flat; 0 shows no sign. The usual path reduces a
 * pitch to semitones above the tonic, reads degree and code from the key's row, and adds the
 * octaves back. Methods use only their arguments and the tables, so no call depends on an earlier
 * one.
 */
#include "items/CPitchUtil.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include <cstdlib>
#include <cstring>
#include <algorithm>

CPitchUtil gPitchUtil;

namespace
{
// Row 0 has no accidentals, rows 1-7 have that many flats, and rows 8-14 have their number less 7
// as sharps. Row 15 is a mixed signature of two flats and one sharp.
struct TKeyInfo
{
    int8_t tonic;     // MIDI pitch of the major tonic near middle C
    int8_t count;     // accidentals in the signature
    int8_t step;      // letter of the tonic
    int8_t deg[7];    // signature code of each degree, tonic first
    int8_t target[12];// key after transposing up 0-11 semitones
    int8_t spell[12]; // code shown on a pitch 0-11 semitones above the tonic
};

// In row 1, F major, target[2] is 8: two semitones up is G major. Its spell[6] is 3, because B
// needs a natural sign against the B flat of the signature.
constexpr TKeyInfo gKeyTable[16] = {
    { 60, 0, 0, { 0, 0, 0, 0, 0, 0, 0 }, { 0, 5, 9, 3, 11, 1, 6, 8, 4, 10, 2, 7 }, { 0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 2, 0 } },
    { 65, 1, 3, { 0, 0, 0, 2, 0, 0, 0 }, { 1, 6, 8, 4, 10, 2, 7, 0, 5, 9, 3, 11 }, { 0, 1, 0, 2, 0, 0, 3, 0, 1, 0, 2, 0 } },
    { 70, 2, 6, { 2, 0, 0, 2, 0, 0, 0 }, { 2, 7, 0, 5, 9, 3, 11, 1, 6, 8, 4, 10 }, { 0, 3, 0, 2, 0, 0, 3, 0, 1, 0, 2, 0 } },
    { 63, 3, 2, { 2, 0, 0, 2, 2, 0, 0 }, { 3, 11, 1, 6, 8, 4, 10, 2, 7, 0, 5, 9 }, { 0, 3, 0, 2, 0, 0, 3, 0, 3, 0, 2, 0 } },
    { 68, 4, 5, { 2, 2, 0, 2, 2, 0, 0 }, { 4, 10, 2, 7, 0, 5, 9, 3, 11, 1, 6, 8 }, { 0, 3, 0, 2, 0, 0, 3, 0, 3, 0, 2, 0 } },
    { 61, 5, 1, { 2, 2, 0, 2, 2, 2, 0 }, { 5, 9, 3, 11, 1, 6, 8, 4, 10, 2, 7, 0 }, { 0, 3, 0, 2, 0, 0, 3, 0, 3, 0, 2, 0 } },
    { 66, 6, 4, { 2, 2, 2, 2, 2, 2, 0 }, { 6, 8, 4, 10, 2, 7, 0, 5, 9, 3, 11, 1 }, { 0, 3, 0, 5, 0, 0, 3, 0, 3, 0, 2, 0 } },
    { 59, 7, 0, { 2, 2, 2, 2, 2, 2, 2 }, { 7, 0, 5, 9, 3, 11, 1, 6, 8, 4, 10, 2 }, { 0, 3, 0, 5, 0, 0, 3, 0, 3, 0, 5, 0 } },
    { 67, 1, 4, { 0, 0, 0, 0, 0, 0, 1 }, { 8, 4, 10, 2, 12, 0, 14, 9, 3, 11, 1, 13 }, { 0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 3, 0 } },
    { 62, 2, 1, { 0, 0, 1, 0, 0, 0, 1 }, { 9, 3, 11, 1, 13, 8, 4, 10, 2, 12, 0, 14 }, { 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 3, 0 } },
    { 69, 3, 5, { 0, 0, 1, 0, 0, 1, 1 }, { 10, 2, 12, 0, 14, 9, 3, 11, 1, 13, 8, 4 }, { 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 3, 0 } },
    { 64, 4, 2, { 0, 1, 1, 0, 0, 1, 1 }, { 11, 1, 13, 8, 4, 10, 2, 12, 0, 14, 9, 3 }, { 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 3, 0 } },
    { 71, 5, 6, { 0, 1, 1, 0, 1, 1, 1 }, { 12, 0, 14, 9, 3, 11, 1, 13, 8, 4, 10, 2 }, { 0, 1, 0, 3, 0, 0, 1, 0, 4, 0, 3, 0 } },
    { 66, 6, 3, { 1, 1, 1, 0, 1, 1, 1 }, { 13, 8, 4, 10, 2, 12, 0, 14, 9, 3, 11, 1 }, { 0, 4, 0, 3, 0, 0, 1, 0, 4, 0, 3, 0 } },
    { 61, 7, 0, { 1, 1, 1, 1, 1, 1, 1 }, { 14, 9, 3, 11, 1, 13, 8, 4, 10, 2, 12, 0 }, { 0, 4, 0, 3, 0, 0, 4, 0, 4, 0, 3, 0 } },
    { 60, 3, 0, { 0, 0, 2, 1, 0, 0, 2 }, { 0, 5, 9, 3, 11, 1, 6, 8, 4, 10, 2, 7 }, { 0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 2, 0 } },
};

// Positions count from the middle line, upwards positive. middleC is the position of pitch 60, and
// the two lists hold the places of the signature's flats and sharps in the order they are added.
struct TClefInfo
{
    int glyph;
    int8_t signPos;
    int8_t middleC;
    int8_t flats[7];
    int8_t sharps[7];
};

// Rows with the same accidental places can differ by octave: middleC is -6 in row 0 and 1 in row
// 9, seven steps higher, so the same position reads an octave lower there.
constexpr TClefInfo gClefTable[14] = {
    { 0xE050, -2, -6, { 0, 3, -1, 2, -2, 1, -3 }, { 4, 1, 5, 2, -1, 3, 0 } },
    { 0xE062, 2, 6, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 3, 0, -3, 1, -2 } },
    { 0xE05C, 0, 0, { -1, 2, -2, 1, -3, 0, -4 }, { 3, 0, 4, 1, -2, 2, -1 } },
    { 0xE05C, 2, 2, { 1, 4, 0, 3, -1, 2, -2 }, { -2, 2, -1, 3, 0, 4, 1 } },
    { 0xE05C, -4, -4, { 2, -2, 1, -3, 0, -4, -1 }, { -1, 3, 0, 4, 1, 5, 2 } },
    { 0xE05C, -2, -2, { 4, 0, 3, -1, 2, -2, 1 }, { 1, -2, 2, -1, 3, 0, 4 } },
    { 0xE05C, 4, 4, { 3, -1, 2, -2, 1, -3, 0 }, { 0, -3, 1, -2, 2, -1, 3 } },
    { 0xE053, -2, -13, { 0, 3, -1, 2, -2, 1, -3 }, { 4, 1, 5, 2, -1, 3, 0 } },
    { 0xE065, 2, -1, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 3, 0, -3, 1, -2 } },
    { 0xE052, -2, 1, { 0, 3, -1, 2, -2, 1, -3 }, { 4, 1, 5, 2, -1, 3, 0 } },
    { 0xE064, 2, 13, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 3, 0, -3, 1, -2 } },
    { 0xE069, 0, -6, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 3, 0, -3, 1, -2 } },
    { 0xE06A, 0, -6, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 3, 0, -3, 1, -2 } },
    { 0xE06D, 0, -6, { 0, 3, -1, 2, -2, 1, -3 }, { 4, 1, 5, 2, -1, 3, 0 } },
};

// Degree for 0-11 semitones above the tonic. Notes between degrees agree with the spell codes: 1
// semitone is a raised first degree, 3 semitones a lowered third.
constexpr int gDegreeOfSemitone[12] = { 0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6 };
// Major scale in semitones, indexed by letter from C or, in SPosToPitchEx, by degree from the
// tonic.
constexpr int gStepPitchClass[7] = { 0, 2, 4, 5, 7, 9, 11 };
// Letter names first; the solfege names of style 2 follow seven entries further on.
const char* const gPitchNames[14] = { "C", "D", "E", "F", "G", "A", "B", "do", "re", "mi", "fa", "sol", "la", "si" };
// Letter steps and semitones of each interval, in the order of gChromaticNames. Entries 4 and 5
// both span 3 semitones, but the augmented second moves one letter and the minor third two.
constexpr int gIntervalTable[19][2] = { { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 3 }, { 2, 4 },
                                        { 3, 4 }, { 3, 5 }, { 3, 6 }, { 4, 6 }, { 4, 7 }, { 4, 8 }, { 5, 8 },
                                        { 5, 9 }, { 6, 10 }, { 6, 11 }, { 7, 11 }, { 7, 12 } };
const char* const gIntervalNames[8] = { "Unison", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Octave" };
const char* const gChromaticNames[19] = { "Augmented Unison", "Diminished Second", "Minor Second", "Major Second",
                                          "Augmented Second", "Minor Third", "Major Third", "Diminished Fourth",
                                          "Perfect Fourth", "Augmented Fourth", "Diminished Fifth", "Perfect Fifth",
                                          "Augmented Fifth", "Minor Sixth", "Major Sixth", "Minor Seventh",
                                          "Major Seventh", "Diminished Octave", "Perfect Octave" };

// Gives 0 to n - 1 even for negative x, where % alone would not: Mod (-1, 12) is 11. FloorDiv
// matches it by rounding down, so FloorDiv (-1, 12) is -1.
int Mod (int x, int n) { return ((x % n) + n) % n; }
int FloorDiv (int x, int n) { return (x - Mod (x, n)) / n; }

// Semitones of an accidental code (6 and 7 alter by 0).
int Alteration (int code)
{
    switch (code)
    {
        case 1: return 1;
        case 2: return -1;
        case 4: return 2;
        case 5: return -2;
        default: return 0;
    }
}

// A sum of 0 gives the explicit natural 3, not 0, so the result always names a sign. Sums outside
// -2 to 2 give 3 too.
int CodeForAlteration (int sum)
{
    switch (sum)
    {
        case -2: return 5;
        case -1: return 2;
        case 0: return 3;
        case 1: return 1;
        case 2: return 4;
        default: return 3;
    }
}

// An index out of range reads row 0, so the lookups stay inside the table.
const TKeyInfo& Key (int key) { return gKeyTable[key >= 0 && key < 16 ? key : 0]; }
const TClefInfo& Clef (int clef) { return gClefTable[clef >= 0 && clef < 14 ? clef : 0]; }

int Interval (int pitch, int key) { return Mod (pitch - Key (key).tonic, 12); }

char Upper (char c) { return (char) (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
} // namespace

// Gives 0 when the signature already covers the pitch, so 0 does not mean the note is a natural.
int CPitchUtil::GetKeyAccidental (int pitch, int key) const { return Key (key).spell[Interval (pitch, key)]; }

int CPitchUtil::GetPitchStep (int pitch, int key) const
{
    // Pitch 60 in key 8 lies 5 semitones above a G, which is degree 3; letter 4 + 3 wraps to 0, a
    // C.
    return Mod (Key (key).step + gDegreeOfSemitone[Interval (pitch, key)], 7);
}

// The alteration is that of the sign shown, so F sharp in key 8 gives step 3 and alteration 0.
// GetPitchSpelling is the one that includes the signature.
void CPitchUtil::GetPitchStepAndAlter (int pitch, int* pStep, int* pAlter, int key) const
{
    *pStep = GetPitchStep (pitch, key);
    *pAlter = Alteration (GetKeyAccidental (pitch, key));
}

void CPitchUtil::GetPitchSpelling (int pitch, int key, int out[2]) const
{
    out[0] = GetPitchStep (pitch, key);
    out[1] = GetKeyAccidental (pitch, key);
    // No sign shown means the signature supplies it: pitch 66 in key 8 has step 3, and degree 6 of
    // that key turns the 0 into 1, F sharp.
    if (out[1] == 0)
        out[1] = Key (key).deg[Mod (out[0] - Key (key).step, 7)];
}

int CPitchUtil::GetKeyStepAccidental (int step, int key) const { return Key (key).deg[Mod (step - Key (key).step, 7)]; }

int CPitchUtil::PitchToSPos (int pitch, int clef, int key) const
{
    // Rounding down matters for pitches below the tonic. Pitch 60 in key 8 with clef 0 has d = -7,
    // so o = -1 and r = 5, and the position is -6 - 7 + 4 + 3 = -6.
    const int d = pitch - Key (key).tonic;
    const int o = FloorDiv (d, 12);
    const int r = d - 12 * o;
    return Clef (clef).middleC + 7 * o + Key (key).step + gDegreeOfSemitone[r];
}

void CPitchUtil::SPosToPitchEx (int sPos, int clef, int key, int* pPitch, int* pCode) const
{
    // The 56 adds eight octaves of seven steps, and the 96 taken off below removes the same eight
    // octaves in semitones. Position 0 in clef 0 and key 0 gives a = 62, degree 6 and o = 8, so
    // the pitch is 11 + 96 + 60 - 96 = 71.
    const int a = sPos + 56 - Clef (clef).middleC - Key (key).step;
    const int degree = Mod (a, 7);
    const int o = FloorDiv (a, 7);
    int pitch;
    if (key >= 0 && key <= 14)
    {
        pitch = gStepPitchClass[degree] + 12 * o + Key (key).tonic - 96;
    }
    else
    {
        // Key 15 is not a major scale, so its degrees are the C major ones altered by its
        // signature; degree 2 becomes 4 - 1 semitones. The 36 is the 96 above less the tonic 60.
        pitch = gStepPitchClass[degree] + 12 * o - 36;
        pitch += Alteration (gKeyTable[15].deg[degree]);
    }
    // Pitches outside 0-127 move by whole octaves to the nearest one inside, keeping the note
    // name: -1 becomes 11 and 128 becomes 116.
    if (pitch < 0)
        pitch = Mod (pitch, 12);
    else if (pitch > 127)
        pitch = Mod (pitch - 128, 12) + 116;
    *pPitch = pitch;
    if (pCode != nullptr)
        *pCode = Key (key).deg[degree];
}

int CPitchUtil::SPosToPitch (int sPos, int clef, int key) const
{
    int pitch = 0;
    SPosToPitchEx (sPos, clef, key, &pitch, nullptr);
    return pitch;
}

// In key 0 the tonic is C, so the degree is also the letter; GetStepName relies on this.
int CPitchUtil::GetSPosDegree (int sPos, int clef, int key) const
{
    return Mod (sPos + 56 - Clef (clef).middleC - Key (key).step, 7);
}

// Here step counts from the tonic and is not wrapped, so 7 is the tonic one octave up.
int CPitchUtil::StepToSPos (int step, int clef, int key) const { return step + Key (key).step + Clef (clef).middleC; }

// The result is not wrapped to 0-11: C double flat gives -2 and B double sharp gives 13.
int CPitchUtil::StepToPitchClass (int step, int code) const
{
    const int pc = gStepPitchClass[Mod (step, 7)];
    return code == 3 ? pc : pc + Alteration (code);
}

void CPitchUtil::GetStepName (int sPos, int pitch, int clef, int, juce::String* pName, int* pAlter, int* pOctave) const
{
    // Key 0 makes n the unaltered pitch of the position, so the alteration is simply the distance
    // from it. Position -3 in clef 0 is 65; pitch 66 there gives "F", 1 and octave 4. For pitch 0
    // the octave comes from the position instead.
    const int letter = GetSPosDegree (sPos, clef, 0);
    const int n = SPosToPitch (sPos, clef, 0);
    *pName = gPitchNames[letter];
    *pAlter = pitch - n;
    *pOctave = (pitch == 0 ? n : pitch) / 12 - 1;
}

// Style 1 uses German names and style 2 solfege. The caller's buffer must hold the longest result,
// "solbb" with its ending zero, so at least six characters.
void CPitchUtil::GetPitchName (int pitch, int key, int style, char* out) const
{
    int code = GetKeyAccidental (pitch, key);
    const int letter = GetPitchStep (pitch, key);
    if (code == 0)
        code = GetKeyStepAccidental (letter, key);
    std::strcpy (out, gPitchNames[style == 2 ? letter + 7 : letter]);
    if (style == 1 && letter == 6)
    {
        // In German names B flat is a plain "B", so no sign may be added. The other forms of this
        // letter start with "H".
        if (code == 2)
            return;
        out[0] = 'H';
    }
    switch (code)
    {
        case 1: std::strcat (out, "#"); break;
        case 2: std::strcat (out, "b"); break;
        case 4: std::strcat (out, "x"); break;
        case 5: std::strcat (out, "bb"); break;
        default: break;
    }
}

juce::String CPitchUtil::GetPitchText (int pitch, int key, int style, int middleC) const
{
    char name[8];
    GetPitchName (pitch, key, style, name);
    // Pitch 60 gives 5 here, so it reads C3 with middleC 0, C4 with 1 and C5 with any other value.
    // Pitch 0 can thus show octave -2.
    int n = pitch / 12;
    if (middleC == 0)
        n -= 2;
    else if (middleC == 1)
        n -= 1;
    return juce::String (name) + (n < 0 ? "-" + juce::String (-n) : juce::String (n));
}

// Reads a name, one optional sign and an optional octave, or else a plain number. The text is
// upper-cased into a bounded copy first, so case does not matter and longer input is cut at 63
// characters.
int CPitchUtil::ParsePitchText (const char* text, int style, int middleC) const
{
    char copy[64];
    int len = 0;
    for (; text[len] != 0 && len < 63; ++len)
        copy[len] = Upper (text[len]);
    copy[len] = 0;

    const int first = style == 2 ? 7 : 0;
    int letter = -1;
    int pos = 0;
    bool flatTaken = false;
    // Only the start of the text has to match, and pos then marks where the sign or octave begins.
    for (int i = 0; i < 7 && letter < 0; ++i)
    {
        char name[8];
        int n = 0;
        for (const char* s = gPitchNames[first + i]; *s != 0; ++s)
            name[n++] = Upper (*s);
        name[n] = 0;
        if (std::strncmp (copy, name, (size_t) n) == 0)
        {
            letter = i;
            pos = n;
        }
    }
    // With style 1 and middleC 0, "B3" gives 70 and "H3" gives 71. "Bb3" also gives 70, since its
    // second letter is taken as the flat sign below.
    if (style == 1)
    {
        if (letter == 6)
        {
            // German "B" is B flat unless a sign follows; a lone "B" stays B natural.
            const char next = copy[pos];
            if (next != '#' && next != 'B' && next != 0)
                flatTaken = true;
        }
        else if (letter < 0 && copy[0] == 'H')
        {
            letter = 6;
            pos = 1;
        }
    }
    if (letter < 0)
    {
        // A plain number; a pitch is 0-127 whatever was typed.
        const long v = std::strtol (text, nullptr, 10);
        return (int) juce::jlimit (0L, 127L, v);
    }

    // Without an octave the pitch stays in the lowest one, so "D" gives 2.
    int p = gStepPitchClass[letter];
    // A flat sign arrives here as 'B' because of the upper-casing. A flat already implied by the
    // German "B" must not be taken a second time.
    if (flatTaken)
        p -= 1;
    else if (copy[pos] == '#')
        ++p, ++pos;
    else if (copy[pos] == 'B')
        --p, ++pos;

    bool negative = false;
    if (copy[pos] == '-')
    {
        negative = true;
        ++pos;
    }
    if (copy[pos] >= '0' && copy[pos] <= '9')
    {
        int v = 0;
        // Bounded so an absurd octave cannot overflow; the result is clamped anyway.
        for (int digits = 0; copy[pos] >= '0' && copy[pos] <= '9'; ++pos)
            if (++digits <= 4)
                v = v * 10 + (copy[pos] - '0');
        if (negative)
            v = -v;
        // Undoes the octave shift of GetPitchText: "C3" with middleC 0 gives (3 + 2) * 12 = 60, as
        // does "C4" with middleC 1.
        p += (v + 2 - middleC) * 12;
    }
    return juce::jlimit (0, 127, p);
}

// Only the semitones within an octave count, so -1 reads entry 11 and moving by 12 keeps the key.
int CPitchUtil::TransposeKey (int key, int semitones) const { return Key (key).target[Mod (semitones, 12)]; }

int CPitchUtil::GetNumAccidentals (int key) const { return Key (key).count; }

// The minor tonic is that of the relative minor, three semitones below: key 0 gives 60 and 57.
void CPitchUtil::GetKeyTonic (int key, int* pMajor, int* pMinor) const
{
    *pMajor = Key (key).tonic;
    *pMinor = Key (key).tonic - 3;
}

// Counts the signs to draw at a key change, including the naturals that cancel old accidentals.
int CPitchUtil::GetKeyChangeCount (int oldKey, int newKey) const
{
    auto n = [] (int k) { return k > 7 ? k - 7 : k; };
    // A change to no accidentals shows one natural for each old one.
    if (newKey == 0)
        return n (oldKey);
    // Leaving sharps for flats cancels all the old signs first: key 10 to key 2 takes 3 naturals
    // and 2 flats, 5 in all. Between flat keys the larger signature is enough, as 4 flats to 2
    // needs 2 flats and 2 naturals.
    if (newKey <= 7)
        return oldKey >= 8 ? oldKey - 7 + newKey : std::max (oldKey, newKey);
    // The same rule the other way round, with 7 taken off to turn a sharp key's number into its
    // count: key 2 to key 9 gives 2 + 9 - 7 = 4.
    if (newKey <= 14)
        return oldKey > 7 ? std::max (oldKey, newKey) - 7 : oldKey + newKey - 7;
    return oldKey == newKey ? 3 : n (oldKey) + 3;
}

// Unlike the lookups through Clef, an unknown clef gives 0 here and not the values of clef 0.
int CPitchUtil::GetClefGlyph (int clef) const { return juce::isPositiveAndBelow (clef, 14) ? gClefTable[clef].glyph : 0; }

int CPitchUtil::GetClefSPos (int clef) const { return juce::isPositiveAndBelow (clef, 14) ? gClefTable[clef].signPos : 0; }

// Adding the result to a position in clefB gives the position of the same pitch in clefA. For
// clefs 0 and 1 it is -12, which takes middle C from 6 to -6.
int CPitchUtil::GetClefShift (int clefA, int clefB) const { return Clef (clefA).middleC - Clef (clefB).middleC; }

// i counts accidentals in signature order and wraps after seven.
int CPitchUtil::GetFlatSPos (int clef, int i) const { return Clef (clef).flats[Mod (i, 7)]; }

int CPitchUtil::GetSharpSPos (int clef, int i) const { return Clef (clef).sharps[Mod (i, 7)]; }

juce::String CPitchUtil::GetIntervalName (int i) const { return juce::isPositiveAndBelow (i, 8) ? gIntervalNames[i] : ""; }

juce::String CPitchUtil::GetChromaticIntervalName (int i) const
{
    return juce::isPositiveAndBelow (i, 19) ? gChromaticNames[i] : "";
}

// The sign of interval is the direction and its size less one the table entry, limited to 19
// intervals. A step of 1 with code 0 and interval 7, a major third up, gives step 3: d is 6
// against a natural F at 5, so the code is 1, F sharp. The step is not wrapped, so it can leave
// 0-6.
int CPitchUtil::TransposeByInterval (int* pStep, int* pCode, int interval) const
{
    const int e = juce::jlimit (0, 18, std::abs (interval) - 1);
    const int steps = gIntervalTable[e][0];
    const int semis = gIntervalTable[e][1];
    const bool up = interval >= 0;
    int step = *pStep;
    const int letter0 = Mod (step + 84, 7);
    const int c = gStepPitchClass[letter0] + Alteration (*pCode);
    int letter = letter0;
    int d;
    if (up)
    {
        // E and B double sharp lie above the next natural letter, so counting starts from that
        // letter. This keeps the result from needing more than a double accidental; C and F double
        // flat are treated alike on the way down.
        if (*pCode == 4 && (letter == 2 || letter == 6))
        {
            ++step;
            letter = Mod (step + 84, 7);
        }
        step += steps;
        d = c + semis;
    }
    else
    {
        if (*pCode == 5 && (letter == 0 || letter == 3))
        {
            --step;
            letter = Mod (step + 84, 7);
        }
        step -= steps;
        d = c - semis;
    }
    const int letter2 = Mod (step + 84, 7);
    int e2 = gStepPitchClass[letter2];
    // When the move passes from B to C the target letter belongs to the next octave, and on the
    // way down to the one below.
    if (up && letter2 < letter)
        e2 += 12;
    else if (! up && letter2 > letter)
        e2 -= 12;
    // Distance from the natural target letter to the wanted pitch. An octave lands on the same
    // letter, which the wrap test above does not notice, so its 12 semitones are taken off here.
    int diff = d - e2;
    if (diff >= 12)
        diff -= 12;
    else if (diff < -11)
        diff += 12;
    switch (diff)
    {
        case -2: *pCode = 5; break;
        case -1: *pCode = 2; break;
        case 1: *pCode = 1; break;
        case 2: *pCode = 4; break;
        default: *pCode = 3; break;
    }
    *pStep = step;
    // The signed number of semitones moved, for the caller to apply to the pitch.
    return d - c;
}

// Moves a note by scale steps and keeps it raised or lowered against the key. In this method code
// 0 on input is a plain natural, even where the signature has a sign.
void CPitchUtil::TransposeStepInKey (int* pStep, int* pCode, int steps, int key, bool bSimplify) const
{
    const TKeyInfo& k = Key (key);
    const int old = *pStep;
    const int e = k.deg[Mod (old - k.step, 7)];
    const int d = *pCode;
    int f;
    // f is the deviation from the signature: 0 when the code agrees with it, else the code. A
    // plain natural counts as raised against a flat and lowered against a sharp.
    if (d != 0)
        f = d == e ? 0 : d;
    else
        f = e == 2 ? 1 : e == 1 ? 2 : 0;

    const int nw = Mod (old + steps + 7, 7);
    *pStep = nw;
    const int g = k.deg[Mod (nw - k.step, 7)];
    *pCode = g;
    // An explicit natural is also a raise or a drop, depending on what the signature had at the
    // old letter, and is rewritten for the new one.
    if (f == 3)
    {
        if (e == 2)
            *pCode = g == 0 ? 1 : g == 2 ? 3 : 0;
        else if (e == 1)
            *pCode = g == 0 ? 2 : g == 1 ? 3 : 0;
    }
    else if (f != 0)
    {
        // On an unaltered degree the deviation is the sign itself; against an opposite signature
        // sign it cancels to a natural. F natural in key 8 moved one step up becomes G flat.
        if (g == 0)
            *pCode = f;
        else if ((g == 1 && f == 2) || (g == 2 && f == 1))
            *pCode = 0;
    }
    // Respells E sharp as F and F flat as E.
    if (bSimplify)
    {
        if (*pStep == 2 && *pCode == 1)
            *pStep = 3, *pCode = 0;
        else if (*pStep == 3 && *pCode == 2)
            *pStep = 2, *pCode = 0;
    }
}

// With direction 0 the note keeps its sounding pitch and is only respelled for the new key, and
// the result is 0. Otherwise it keeps its degree, and the result is the shift in semitones,
// upwards for 1 and downwards for -1.
int CPitchUtil::TransposeHeadToKey (int* pSPos, int* pCode, int clef, int fromKey, int toKey, int direction) const
{
    const TKeyInfo& from = Key (fromKey);
    const TKeyInfo& to = Key (toKey);
    if (direction == 0)
    {
        int p = SPosToPitch (*pSPos, clef, fromKey);
        if (*pCode != 0)
        {
            const int degree = GetSPosDegree (*pSPos, clef, fromKey);
            // The pitch read from the position includes the signature. A written sign replaces
            // that alteration, so it is taken out before the sign's own is added.
            p -= Alteration (from.deg[degree]);
            p += Alteration (*pCode);
        }
        *pSPos = PitchToSPos (p, clef, toKey);
        *pCode = to.spell[Mod (p - to.tonic, 12)];
        return 0;
    }

    const int a = *pSPos - Clef (clef).middleC - from.step;
    const int degree = Mod (a + 56, 7);
    const int e = from.deg[degree];
    const int d = *pCode;
    int h;
    // h is how many semitones the note departs from its degree in the old key. A natural sign
    // counts as +1 against a flat and -1 against a sharp.
    if (d == e)
        h = 0;
    else if (d == 3)
        h = e == 2 ? 1 : e == 1 ? -1 : 0;
    else if (d == 4)
        h = 2;
    else if (d == 5)
        h = -2;
    else
        h = Alteration (d);

    *pSPos += to.step - from.step;
    const int l = to.deg[degree];
    // Writes the same departure against the new signature. F natural in key 8 has h = -1 on degree
    // 6; in key 1 that degree is an unsigned E, so the code becomes 2, E flat.
    switch (h)
    {
        case -2: *pCode = l == 1 ? 2 : 5; break;
        case -1: *pCode = l == 1 ? 3 : l == 2 ? 5 : 2; break;
        case 0: *pCode = 0; break;
        case 1: *pCode = l == 2 ? 3 : l == 1 ? 4 : 1; break;
        default: *pCode = l == 2 ? 1 : 4; break;
    }
    // The tonics alone may point the wrong way, so the note is moved an octave, seven positions or
    // twelve semitones. From key 8 to key 1 the shift is -2, or 10 when direction is 1.
    const int s = to.tonic - from.tonic;
    if (s > 0 && direction == -1)
    {
        *pSPos -= 7;
        return s - 12;
    }
    if (s < 0 && direction == 1)
    {
        *pSPos += 7;
        return s + 12;
    }
    return s;
}

void CPitchUtil::TransposeRootToKey (int* pStep, int* pCode, int fromKey, int toKey) const
{
    const int degree = Mod (*pStep - Key (fromKey).step + 7, 7);
    *pStep = Mod (degree + Key (toKey).step, 7);
    // Takes out the old signature's alteration and puts in the new one, leaving the departure from
    // the key unchanged. F natural from key 8 to key 1 gives 0 - 1 + 0 = -1, E flat.
    const int sum = Alteration (*pCode) - Alteration (Key (fromKey).deg[degree]) + Alteration (Key (toKey).deg[degree]);
    *pCode = CodeForAlteration (sum);
}

void CPitchUtil::RespellEnharmonic (int* pStep, int* pCode) const
{
    const int step = Mod (*pStep, 7);
    // Codes other than sharp and flat, double accidentals included, are treated as a natural.
    const int code = (*pCode == 1 || *pCode == 2) ? *pCode : 0;
    auto set = [&] (int delta, int newCode) {
        *pStep = Mod (step + delta, 7);
        *pCode = newCode;
    };
    switch (step)
    {
        case 0: case 3: // C, F
            if (code == 2) set (-1, 0);
            else if (code == 1) set (1, 2);
            else set (-1, 1);
            break;
        case 2: case 6: // E, B
            if (code == 2) set (-1, 1);
            else if (code == 1) set (1, 0);
            else set (1, 2);
            break;
        // These letters have no neighbour a semitone away, so without a sharp or flat they are
        // left as they are.
        default: // D, G, A
            if (code == 2) set (-1, 1);
            else if (code == 1) set (1, 2);
            break;
    }
}

// Replaces the root at the front of text by its degree number and also returns that number with
// its sign, which follows the digit. In key 0 "Bbm7" becomes "7bm7" and the result is "7b".
juce::String CPitchUtil::GetRootDegreeText (juce::String& text, int key) const
{
    if (text.isEmpty())
        return {};
    const juce::juce_wchar c = text[0];
    int letter = 0;
    // Roots are expected in upper case; a first character outside A to G is read as C.
    if (c >= 'C' && c <= 'G')
        letter = (int) (c - 'C');
    else if (c == 'A' || c == 'B')
        letter = (int) (c - 'A') + 5;
    juce::String rest = text.substring (1);
    int pc = gStepPitchClass[letter];
    if (rest.startsWithChar ('#'))
    {
        rest = rest.substring (1);
        ++pc;
    }
    else if (rest.startsWithChar ('b'))
    {
        rest = rest.substring (1);
        --pc;
    }
    if (pc < 0)
        pc += 12;
    const int i = Mod (pc - Key (key).tonic, 12);
    juce::String degree (gDegreeOfSemitone[i] + 1);
    const int spell = Key (key).spell[i];
    if (spell == 2)
        degree << "b";
    else if (spell == 1)
        degree << "#";
    text = degree + rest;
    return degree;
}

// Takes the pitch from the position and signature alone; the incoming code is not read, only
// replaced.
int CPitchUtil::MapToScale (int* pSPos, int* pCode, int clef, int key, const int alterations[12]) const
{
    const int from = SPosToPitch (*pSPos, clef, key);
    // The table is indexed by pitch class from C, not by degree. With -1 at index 4 in key 0,
    // pitch 64 becomes 63, which keeps its staff position and gets a flat.
    const int pitch = juce::jlimit (0, 127, from + alterations[from % 12]);
    *pSPos = PitchToSPos (pitch, clef, key);
    *pCode = GetKeyAccidental (pitch, key);
    return pitch;
}
