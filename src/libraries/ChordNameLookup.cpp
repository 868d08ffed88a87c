#include "libraries/ChordNameLookup.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include <algorithm>
#include <cstring>

namespace
{
// Pitch class of a letter a-g at the start of text (with "#" or "b" after it, the latter setting
// flat); the number of characters read, 0 when the text does not start with a letter.
int ReadNote (const juce::String& text, int& pitch, bool& flat)
{
    static const int letters[7] = { 9, 11, 0, 2, 4, 5, 7 }; // a b c d e f g
    if (text.isEmpty())
        return 0;
    const auto c = juce::CharacterFunctions::toLowerCase (text[0]);
    if (c < 'a' || c > 'g')
        return 0;
    pitch = letters[c - 'a'];
    if (text.length() > 1 && text[1] == '#')
    {
        pitch = (pitch + 1) % 12;
        return 2;
    }
    if (text.length() > 1 && (text[1] == 'b' || text[1] == 'B'))
    {
        pitch = (pitch + 11) % 12;
        flat = true;
        return 2;
    }
    return 1;
}

juce::String Squeeze (const juce::String& s) { return s.removeCharacters (" (),"); }

// Replaces the longest beginning (two letters or more) of word that text starts with by
// short, everywhere in text.
juce::String ShortenPrefix (const juce::String& text, const juce::String& word, const juce::String& shortForm)
{
    for (int n = word.length(); n >= 2; --n)
        if (text.startsWith (word.substring (0, n)))
            return text.replace (word.substring (0, n), shortForm);
    return text;
}
} // namespace

TChordNameParts ParseChordNameParts (const juce::String& text)
{
    TChordNameParts parts;
    const int used = ReadNote (text, parts.root, parts.rootFlat);
    parts.hasRoot = used > 0;
    // an upper-case M names a major chord ("CM7", "CMaj7", "CMA7"); the rest is read lowercased
    const juce::String raw = text.substring (used);
    juce::String kind = raw.toLowerCase();
    for (const char* major : { "Maj", "MA", "M" })
        if (raw.startsWith (major) && ! (std::strlen (major) == 1 && (raw[1] == 'i' || raw[1] == 'I')))
        {
            kind = "major" + raw.substring ((int) std::strlen (major)).toLowerCase();
            break;
        }
    const int slash = kind.indexOfChar ('/');
    if (slash >= 0 && (slash == 0 || kind[slash - 1] != '6'))
    {
        parts.hasBass = ReadNote (kind.substring (slash + 1), parts.bass, parts.bassFlat) > 0;
        kind = kind.substring (0, slash);
    }
    if (! kind.contains ("(5)"))
        kind = Squeeze (kind);
    if (! kind.startsWith ("major") && ! kind.startsWith ("minor"))
    {
        static const std::pair<const char*, const char*> abbreviations[] = {
            { "majo", "major" }, { "^", "major" }, { "maj", "major" }, { "ma", "major" }, { "mino", "minor" }, { "min", "minor" },
            { "mi", "minor" },   { "m", "minor" }, { "-", "minor" },   { "o", "diminished" }, { "+", "augmented" },
        };
        const juce::String halfDimSign = GetChordWord (kWordHalfDim, 1).toLowerCase();
        bool replaced = false;
        for (const auto& [from, to] : abbreviations)
            if (kind.startsWith (from) && ! kind.startsWith ("omit")) // "o" is diminished, "omit3" is not
            {
                kind = to + kind.substring ((int) std::strlen (from));
                replaced = true;
                break;
            }
        if (! replaced && kind.startsWith (halfDimSign))
            kind = "half-dim" + kind.substring (halfDimSign.length());
    }
    kind = ShortenPrefix (kind, "augmented", "aug");
    kind = ShortenPrefix (kind, "diminished", "dim");
    parts.kindText = kind;
    if (kind.isNotEmpty())
        for (int k = 0; k < kNumChordKinds; ++k)
            if (Squeeze (GetChordTypeName (k)) == kind)
            {
                parts.kind = k;
                break;
            }
    return parts;
}

int LookupChordName (const juce::String& name, int tuning)
{
    const TChordNameParts parts = ParseChordNameParts (name);
    if (! parts.hasRoot)
        return -1;
    const int type = std::max (0, parts.kind);
    const int bass = parts.hasBass ? parts.bass : parts.root;
    for (int i = 0; i < gGuitarLib.GetCount(); ++i)
    {
        const CGuitarFrame* f = gGuitarLib.GetFrame (i);
        if (f != nullptr && f->tuning == tuning && f->root == parts.root && f->type == type && f->bass == bass)
            return i;
    }
    return -1;
}

juce::String ChordKindTextOf (const juce::String& xmlKind)
{
    for (int k = 0; k < kNumChordKinds; ++k)
        if (xmlKind == gChordKinds[k].xmlKind && gChordKinds[k].degree1[0] == 0)
            return GetChordTypeName (k);
    return {};
}
