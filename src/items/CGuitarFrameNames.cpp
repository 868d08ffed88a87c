// Chord names of a guitar frame: spelling columns, capo names, German naming, transposition
// of root and bass, and the library look-up of a transposed shape.
#include <algorithm>
#include <cstring>
#include "app/TPreferences.h"
#include "items/CGuitarFrame.h"
#include "items/CPitchUtil.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNames.h"
#include "score/CDocumentHost.h"

// Column 0 is the plain or sharp name and column 1 the first alternative. Black keys have two
// spellings and repeat column 0 in column 2, so a search by text finds them in column 0. The names
// are English; German naming is applied to the finished text afterwards, because the look-ups
// compare with these strings.
const char* const gNoteNames[12][3] = {
    { "C", "B#", "Dbb" }, { "C#", "Db", "C#" }, { "D", "Cx", "Ebb" }, { "D#", "Eb", "D#" },
    { "E", "Fb", "Dx" },  { "F", "E#", "Gbb" }, { "F#", "Gb", "F#" }, { "G", "Fx", "Abb" },
    { "G#", "Ab", "G#" }, { "A", "Gx", "Bbb" }, { "A#", "Bb", "A#" }, { "B", "Cb", "Ax" },
};

namespace
{
// Indexed by letter, C = 0 to B = 6.
constexpr int kNaturalPitchClass[7] = { 0, 2, 4, 5, 7, 9, 11 };

// Remainder that stays non-negative for negative input: Mod (-1, 12) is 11.
int Mod (int v, int m) { return ((v % m) + m) % m; }
bool IsBlackKey (int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }
bool GermanNames() { return DocumentHost().ChordDisplay (nullptr).germanNames; }
// Accidental codes as the pitch helpers use them: 1 sharp, 2 flat, 4 double sharp, 5 double flat;
// other codes count as no alteration. AlterToCode is the inverse and writes 3 for a plain note,
// which reads back as 0.
int CodeToAlter (int code) { return code == 1 ? 1 : code == 2 ? -1 : code == 4 ? 2 : code == 5 ? -2 : 0; }
int AlterToCode (int alter) { return alter == 1 ? 1 : alter == 2 ? 4 : alter == -1 ? 2 : alter == -2 ? 5 : 3; }

// "Bb..." becomes "B...", any other leading B becomes H.
juce::String GermanRoot (const juce::String& root)
{
    // The test for the flat has to come first, since "Bb7" also starts with B and would turn into
    // "Hb7".
    if (root.startsWith ("Bb"))
        return "B" + root.substring (2);
    if (root.startsWith ("B"))
        return "H" + root.substring (1);
    return root;
}

// Row and column of a spelled name among `rows`; false when absent.
bool LookUpName (const juce::String& name, const int* rows, int numRows, int& row)
{
    // Compares the whole name, so the caller must have cut off the chord kind. row is written on
    // success alone, and callers test the result before using it.
    for (int i = 0; i < numRows; ++i)
        for (int c = 0; c < 3; ++c)
            if (name == gNoteNames[rows[i]][c])
            {
                row = rows[i];
                return true;
            }
    return false;
}

// Name of a pitch class as C major spells it, with its column.
juce::String SoundingName (int pc, int* pColumn)
{
    int step, alter, found, column;
    // The octave from 60 merely makes a full pitch of the pitch class; key 0 selects C major.
    gPitchUtil.GetPitchStepAndAlter (60 + pc, &step, &alter, 0);
    FindSpelledNote (step, alter, &found, &column);
    if (pColumn != nullptr)
        *pColumn = column;
    return gNoteNames[found][column];
}
} // namespace

void RespellChordName (juce::String& name, int enharmonic, int bassEnharmonic)
{
    enharmonic = std::clamp (enharmonic, 0, 2);
    bassEnharmonic = std::clamp (bassEnharmonic, 0, 2);
    if (name.isEmpty())
        return;
    // The first character is taken as the letter, and the accidentals after it belong to the root.
    // "C#m7/G#" with both columns 1 splits into C#, m7 and G# and comes back as "Dbm7/Ab".
    int end = 1;
    while (end < name.length() && (name[end] == 'b' || name[end] == '#' || name[end] == 'x'))
        ++end;
    juce::String root = name.substring (0, end);
    const int slash = name.indexOfChar ('/');
    const juce::String kind = slash < 0 ? name.substring (end) : name.substring (end, std::max (end, slash));
    juce::String bass = slash < 0 ? juce::String() : name.substring (slash + 1);

    // columns outside the table (a damaged record) take its last column
    enharmonic = std::clamp (enharmonic, 0, 2);
    bassEnharmonic = std::clamp (bassEnharmonic, 0, 2);
    static const int allRows[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    static const int blackRows[5] = { 1, 3, 6, 8, 10 };
    int row;
    // A root that is not in the table stays as typed.
    if (LookUpName (root, allRows, 12, row))
        root = gNoteNames[row][enharmonic];
    // After the look-up, because "H" is not a name in the table.
    if (GermanNames())
        root = GermanRoot (root);
    if (slash < 0)
    {
        name = root + kind;
        return;
    }
    // White-key basses are not found among these rows and keep their text, so bassEnharmonic
    // affects black keys alone.
    if (LookUpName (bass, blackRows, 5, row))
    {
        bass = gNoteNames[row][bassEnharmonic];
        if (GermanNames())
            bass = GermanRoot (bass);
    }
    name = root + kind + "/" + bass;
}

void ParseSpelledNote (int pitchClass, int column, int* pStep, int* pAlter)
{
    *pStep = 0;
    *pAlter = 0;
    // The outputs are already C natural at this point, so callers can use them without checking
    // for a bad index.
    if (pitchClass < 0 || pitchClass > 11 || column < 0 || column > 2)
        return;
    // The first character is the letter and the remainder the accidental: "Dbb" gives step 1 and
    // alteration -2.
    const juce::String s (gNoteNames[pitchClass][column]);
    *pStep = std::max (0, juce::String ("CDEFGAB").indexOfChar (s[0]));
    const juce::String rest = s.substring (1);
    *pAlter = rest == "bb" ? -2 : rest == "b" ? -1 : rest == "#" ? 1 : rest == "x" ? 2 : 0;
}

void FindSpelledNote (int step, int alter, int* pPitchClass, int* pColumn)
{
    static const char* const letters = "CDEFGAB";
    const int letter = Mod (step, 7);
    juce::String s;
    // A double alteration is looked up through the neighbouring letter. D double sharp becomes E,
    // but E and B are a semitone below the next letter, so theirs become F# and C#. Double flats
    // work the same way downwards: C double flat is Bb.
    if (alter == 2)
    {
        const int up = (letter + 1) % 7;
        s = juce::String::charToString (letters[up]) + (up == 3 || up == 0 ? "#" : "");
    }
    else if (alter == -2)
    {
        const int down = (letter + 6) % 7;
        s = juce::String::charToString (letters[down]) + (down == 2 || down == 6 ? "b" : "");
    }
    else
    {
        s = juce::String::charToString (letters[letter]) + (alter == 1 ? "#" : alter == -1 ? "b" : "");
    }
    *pPitchClass = 0;
    *pColumn = 0;
    // The first match wins, so a name that stands twice in a row gets the lower column.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 3; ++c)
            if (s == gNoteNames[r][c])
            {
                *pPitchClass = r;
                *pColumn = c;
                return;
            }
}

int SpellTransposedRoot (int* pStep, int* pCode, int semitones, int key)
{
    // Can leave the octave, -1 for C flat or 12 for B sharp; the next line wraps it.
    const int p = kNaturalPitchClass[Mod (*pStep, 7)] + CodeToAlter (*pCode);
    const int c = Mod (semitones + p + 12, 12);
    const int letter = gPitchUtil.GetPitchStep (c, std::clamp (key, 0, 15));
    const int n = kNaturalPitchClass[letter];
    int code = 0;
    // The key has chosen the letter, and the accidental follows from the distance between its
    // natural pitch and the target. B flat up 3 semitones is pitch class 1: written with D it
    // needs code 2, with C code 1. Distances are taken modulo 12 so that C flat and B sharp work
    // too.
    if (Mod (n - c, 12) == 1)
        code = 2;
    else if (Mod (n - c, 12) == 2)
        code = 5;
    else if (Mod (c - n, 12) == 1)
        code = 1;
    else if (Mod (c - n, 12) == 2)
        code = 4;
    *pStep = letter;
    *pCode = code;
    return c;
}

void TransposeFrameNotes (int* pRoot, int* pBass, int* pEnh, int* pBassEnh, int amount, int key, int type)
{
    key = std::clamp (key, 0, 15);
    int* notes[2] = { pRoot, pBass };
    int* columns[2] = { pEnh, pBassEnh };
    // Root and bass go through the same steps separately, each from its own spelling, and both
    // pitch class and column are replaced in place.
    for (int i = 0; i < 2; ++i)
    {
        int step, alter;
        ParseSpelledNote (Mod (*notes[i], 12), *columns[i], &step, &alter);
        int code = AlterToCode (alter);
        // The returned pitch class is not needed: letter and accidental are turned back into a
        // table entry below, as for the other two types.
        if (type == 2)
            SpellTransposedRoot (&step, &code, amount, key);
        else if (type == 1)
            gPitchUtil.TransposeStepInKey (&step, &code, amount, key, true);
        else
            gPitchUtil.TransposeByInterval (&step, &code, amount);
        FindSpelledNote (step, CodeToAlter (code), notes[i], columns[i]);
    }
}

juce::String CGuitarFrame::GetChordName (const CScore* score) const
{
    juce::String name;
    // The internal text takes precedence over the bass-only form, and the library's name is the
    // last choice.
    if (UsesInternalText())
        name = GetText();
    else if (IsBassOnly())
        name = "/" + GetNoteName (bass % 12, false, false);
    else
        BuildChordName (name, gGuitarLib, *this, score);

    if ((enharmonic != 0 || bassEnharmonic != 0) && ! UsesInternalText() && ! IsBassOnly())
    {
        // Spelled from the pitch classes: under German naming the library's text of B flat
        // reads "B", which a look-up by text would take for B natural.
        juce::String r, kind, b;
        SplitChordName (gGuitarLib, name, r, kind, b);
        name = gNoteNames[root % 12][std::min<int> (enharmonic, 2)] + kind;
        // White-key basses keep the library's text; a black key has two spellings, hence the limit
        // of 1.
        if (b.isNotEmpty())
            name << "/" << (IsBlackKey (bass % 12) ? juce::String (gNoteNames[bass % 12][std::min<int> (bassEnharmonic, 1)]) : b);
    }
    else if (enharmonic != 0 || bassEnharmonic != 0)
    {
        // Typed and bass-only names have no library spelling to rebuild from, so they are
        // respelled by their text.
        RespellChordName (name, enharmonic, bassEnharmonic);
    }

    int shownRoot = root % 12;
    if (capo != 0)
    {
        // The sounding chord is spelled as C major spells it; the record keeps its own
        // spelling (drawing and spacing must not change what is saved).
        juce::String r, kind, b;
        SplitChordName (gGuitarLib, name, r, kind, b);
        // Root and bass are raised together and the kind is kept: G7/D with capo 2 becomes A7/E.
        // The spelling columns chosen above no longer show, because both notes are named afresh.
        shownRoot = (capo + root) % 12;
        const juce::String rootName = SoundingName (shownRoot, nullptr);
        const juce::String bassName = SoundingName ((capo + bass) % 12, nullptr);
        name = rootName + kind;
        if (bassName != rootName)
            name << "/" << bassName;
    }

    if (GermanNames())
    {
        // A leading B becomes H only when the shown root is pitch class 11; the library's text may
        // already be the German "B" for B flat, and that must stay.
        if (name.startsWith ("Bb"))
            name = "B" + name.substring (2);
        else if (name.startsWith ("B") && shownRoot == 11)
            name = "H" + name.substring (1);
    }
    return name;
}

void CGuitarFrame::CycleSpelling (bool bRoot)
{
    const int pc = (bRoot ? root : bass) % 12;
    uint8_t& column = bRoot ? enharmonic : bassEnharmonic;
    // Black keys skip column 2, which repeats column 0 and would make one step appear to do
    // nothing. The remainder also brings a column outside the table back into range.
    column = (uint8_t) ((column + 1) % (IsBlackKey (pc) ? 2 : 3));
}

void CGuitarFrame::RefetchShape (int newRoot, int newBass)
{
    newRoot = Mod (newRoot, 12);
    newBass = Mod (newBass, 12);
    const CGuitarFrame* best = nullptr;
    const CGuitarFrame* sameShape = nullptr;
    const CGuitarFrame* first = nullptr;
    int bestDistance = 1000;
    // Goes through the library's shapes of this chord kind in the frame's tuning, gathering three
    // candidates: the nearest position, the first equal shape and the first entry of all.
    for (const CGuitarFrame* f = gGuitarLib.FindFirstChord (newRoot, newBass, type, tuning); f != nullptr;
         f = gGuitarLib.FindNextChord (*f))
    {
        if (first == nullptr)
            first = f;
        if (sameShape == nullptr && f->IsSameShape (*this))
            sameShape = f;
        const int d = std::abs ((int) f->startFret - (int) startFret);
        // Shapes more than three frets away do not count as near, but may still be used through
        // the two fallbacks.
        if (d > 3)
            continue;
        // At equal distance a later shape replaces the earlier one if it starts on another fret
        // and not at 0. From startFret 5, a shape at 3 followed by one at 7 ends with 7.
        if (d < bestDistance
            || (d == bestDistance && d < 4 && f->startFret != 0 && best != nullptr && f->startFret != best->startFret))
        {
            best = f;
            bestDistance = d;
        }
    }
    // Nothing near: the same fingering elsewhere on the neck is preferred, as for a shape moved up
    // by a transposition, then the first entry found.
    if (best == nullptr)
        best = sameShape != nullptr ? sameShape : first;

    if (best != nullptr)
    {
        const CGuitarFrame chosen = *best; // the library may move while we copy
        // type and tuning were search keys and need no copy. fingerPos and the spelling columns
        // are left to the frame.
        root = chosen.root;
        bass = chosen.bass;
        numStrings = chosen.numStrings;
        numFrets = chosen.numFrets;
        startFret = chosen.startFret;
        uniqueID = chosen.uniqueID;
        std::memcpy (barre, chosen.barre, sizeof barre);
        std::memcpy (fretPos, chosen.fretPos, sizeof fretPos);
        std::memcpy (text, chosen.text, sizeof text);
        return;
    }

    // Not in the library: keep the typed suffix on the new root and bass, without a diagram.
    juce::String old = GetText();
    // Drops the old root, its letter and one accidental, and keeps the suffix up to and including
    // the slash. "C7/G" moved to root 2 and bass 9 leaves "7/" and becomes "D7/A".
    int cut = old.isEmpty() ? 0 : 1;
    if (cut < old.length() && (old[cut] == '#' || old[cut] == 'b'))
        ++cut;
    juce::String rest = old.substring (cut);
    const int slash = rest.indexOfChar ('/');
    if (slash >= 0)
        rest = rest.substring (0, slash + 1);
    juce::String made = GetNoteName (newRoot, false, false) + rest;
    if (slash >= 0)
        made << GetNoteName (newBass, false, false);
    root = (uint8_t) newRoot;
    bass = (uint8_t) newBass;
    // SetText cuts the result to the 15 bytes the record can hold.
    SetText (made);
    std::memset (barre, 0, sizeof barre);
    // Zero in fretPos means open, so the cleared diagram shows open strings rather than muted
    // ones.
    std::memset (fretPos, 0, sizeof fretPos);
}

int CGuitarFrame::GetNameWidthEstimate (const CScore* score) const
{
    const juce::String name = GetChordName (score);
    const int slash = name.indexOfChar ('/');
    const int n = slash < 0 ? name.length() : slash;
    const TChordDisplay chords = DocumentHost().ChordDisplay (score);
    const int size = chords.guitarFont.size;
    // Sizes up to 12 count as 12 and larger ones widen the estimate by a twentieth per point: size
    // 22 gives a factor of 1.5.
    const double f = size > 12 ? 1.0 + (size - 12) / 20.0 : 1.0;
    // Counts characters before the slash instead of measuring, so no artist is needed: "Am7" takes
    // 150 units at size 12 and 225 at size 22. A black-key root adds 75.
    int width = (int) (((IsBlackKey (root % 12) ? 75 : 0) + 50 * n) * f);
    // A separate bass adds a fixed 100 in the styles that set it to the side; style 0 centres it
    // under the chord.
    if (bass != root && chords.belowStyle != 0)
        width += 100;
    return width;
}

int CGuitarFrame::GetSpacingWidth (const CScore* score) const
{
    // strings are 5 pixels apart at 100 percent, 16 page units to the pixel
    const bool grid = alwaysShow != 0 || DocumentHost().ChordDisplay (score).showFrames;
    // Six strings take 400 units, so a short name such as "Am7" at size 12 does not widen a shown
    // diagram.
    const int diagram = grid ? std::max (0, std::min<int> (numStrings, kMaxStrings) - 1) * 5 * 16 : 0;
    return std::max (diagram, GetNameWidthEstimate (score));
}
