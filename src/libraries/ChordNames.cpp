/*
 * Turns a chord into the name shown for it, and cuts a typed name into its texts. Building starts
 * from the kind's generic name and swaps each English word for the spelling selected by the
 * indices held in the library. Those indices are overwritten from the display settings when a
 * score is shown, and they stay in the library after the call. Splitting works on the characters
 * alone and looks up no kind.
 */
#include "libraries/ChordNames.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"

void BuildChordName (juce::String& out, CGuitarLib& library, const CGuitarFrame& chord, const CScore* score,
                     juce::String* rootOut,
                     juce::String* kindOut, juce::String* bassOut)
{
    const TChordDisplay display = DocumentHost().ChordDisplay (score);
    const juce::String root = GetNoteName (chord.root, chord.enharmonic == 1, display.germanNames);

    if (display.scoreShown)
    {
        // the score's spelling of the major, minor, major7, sus and aug words
        library.majorIndex = (uint8_t) display.spelling[0];
        library.minorIndex = (uint8_t) display.spelling[1];
        library.major7Index = (uint8_t) display.spelling[2];
        library.susIndex = (uint8_t) display.spelling[3];
        library.augIndex = (uint8_t) display.spelling[4];
    }

    int kind = chord.type;
    // Kinds 43 "minor7 b5" and 78 "half-dim" share the mask 0x449, so the id cannot tell them
    // apart and the display option decides, whatever chord.type says.
    if (chord.uniqueID == 0x449)
        kind = display.halfDim ? 78 : 43;
    juce::String text = GetChordTypeName (kind);

    if (text.contains ("major"))
    {
        // The character after "major" chooses the list: "major7" has a digit there and takes a
        // major-seventh word, which is never empty, while the word of plain "major" may be.
        const juce::juce_wchar sixth = text.length() > 5 ? text[5] : 0;
        if (sixth >= '1' && sixth <= '9')
            text = text.replace ("major", GetChordWord (kWordMajor7, library.major7Index));
        else
            text = text.replace ("major", GetChordWord (kWordMajor, library.majorIndex));
    }
    if (text.contains ("minor"))
    {
        text = text.replace ("minor", GetChordWord (kWordMinor, library.minorIndex));
        // Reached by names such as "minor maj7", which becomes "m ma7" when both indices are 0.
        if (text.contains ("maj"))
            text = text.replace ("maj", GetChordWord (kWordMajor7, library.major7Index));
    }
    if (text.contains ("aug"))
        text = text.replace ("aug", GetChordWord (kWordAug, library.augIndex));
    // Tested before "dim", which it contains; otherwise the sign form would come out as "half-o".
    if (text.contains ("half-dim"))
        text = text.replace ("half-dim", GetChordWord (kWordHalfDim, library.augIndex));
    else if (text.contains ("dim"))
        text = text.replace ("dim", GetChordWord (kWordDim, library.augIndex));
    if (text.contains ("sus"))
    {
        // Each occurrence is replaced, so "sus2, sus4" gets the chosen word twice.
        text = text.replace ("sus", GetChordWord (kWordSus, library.susIndex));
        if (display.omitSus4)
            text = text.replace ("sus4", "sus");
    }
    if (text.contains ("add"))
        text = text.replace ("add", GetChordWord (kWordAdd, library.susIndex));
    if (text.contains ("omit"))
        text = text.replace ("omit", display.replaceOmit ? juce::String ("no") : GetChordWord (kWordOmit, library.susIndex));

    juce::String bass;
    if (chord.bass != chord.root)
        bass = GetNoteName (chord.bass, chord.bassEnharmonic == 1, display.germanNames);

    out = root + text;
    if (bass.isNotEmpty())
        out << "/" << bass;
    if (rootOut != nullptr)
        *rootOut = root;
    if (kindOut != nullptr)
        *kindOut = text;
    if (bassOut != nullptr)
        *bassOut = bass;
}

bool SplitChordName (CGuitarLib&, const juce::String& name, juce::String& root, juce::String& kind, juce::String& bass)
{
    root = kind = bass = {};
    const int n = name.length();
    int i = 0;
    // Answers 0 past the end, so the tests below need no length checks.
    auto lower = [&] (int at) { return at < n ? juce::CharacterFunctions::toLowerCase (name[at]) : 0; };

    // The range runs to h because German names use "H".
    if (lower (0) >= 'a' && lower (0) <= 'h')
    {
        root << juce::String::charToString (name[0]);
        i = 1;
        const auto c = lower (1);
        if (c == '#' || c == 'b' || c == 'x')
        {
            root << juce::String::charToString (name[1]);
            i = 2;
            // A second b makes a double flat: "Bbb7" splits into "Bbb" and "7".
            if (c == 'b' && lower (2) == 'b')
            {
                root << juce::String::charToString (name[2]);
                i = 3;
            }
        }
    }
    for (; i < n; ++i)
    {
        // In "C6/9/E" the first slash has a 9 after it and stays in the kind; the second ends it,
        // giving "6/9" and "E".
        if (name[i] == '/' && ! (i + 1 < n && name[i + 1] == '9'))
        {
            bass = name.substring (i + 1);
            break;
        }
        kind << juce::String::charToString (name[i]);
    }
    // A slash with nothing after it still ends the kind, but the answer is false.
    return bass.isNotEmpty();
}
