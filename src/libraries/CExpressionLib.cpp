/*
 * Keeps a list of expression definitions sorted by name, ignoring case, and moves it between
 * memory and two XML files, one for factory entries and one for the user's. Loading clears the
 * list, fills it from the factory file or the built-in table, then lays the user file over it;
 * saving writes one of the two groups back. An entry's bDefault flag decides which file it belongs
 * to, on writing as on reading. Indices are positions in the sorted list, so adding, replacing or
 * removing an entry can shift those a caller still holds.
 */
#include "libraries/CExpressionLib.h"
#include "libraries/LibraryXml.h"
#include <algorithm>
#include <strings.h>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"

CExpressionLib gExpressionLib;
const char* const gArticulationNames[6] = { "marcato", "staccato", "arco", "pizz", "legato", "slur" };

namespace
{
// The one ordering of the library: Add's search and Replace's sort and search must all use it, or
// their halving steps would miss entries.
int CompareNames (const TExpressionDef& a, const TExpressionDef& b) { return strcasecmp (a.name, b.name); }

struct TBuiltIn
{
    const char* name;
    uint8_t style;
};
// The order here is free, since Add sorts the entries on the way in; an index into this table is
// therefore not an index into the library. A list shorter than kNumBuiltInExpressions still
// compiles, but leaves null names at its end.
const TBuiltIn kBuiltIns[kNumBuiltInExpressions] = {
    { "a tempo", 3 },        { "Accelerando", 3 },   { "Adagio", 0 },         { "Adagietto", 0 },
    { "ad. lib", 3 },        { "agitato", 3 },       { "Allegretto", 0 },     { "Allegro", 0 },
    { "Allegro Assai", 0 },  { "Adante", 0 },        { "Andantino", 0 },      { "arco", 3 },
    { "cresc.", 3 },         { "decresc.", 3 },      { "diminuendo", 3 },     { "dolce", 0 },
    { "Grave", 0 },          { "Larghetto", 0 },     { "Largo", 0 },          { "Legato", 0 },
    { "Lento", 0 },          { "marcato", 3 },       { "Moderato", 0 },       { "pizz.", 3 },
    { "poco a poco", 3 },    { "Prestissimo", 0 },   { "Presto", 0 },         { "rit.", 3 },
    { "ritardanto", 3 },     { "staccato", 3 },      { "Vivace", 0 },         { "Vivo", 0 },
    { "Tranquillo", 0 },     { "perdendosi", 0 },    { "sotto voce", 0 },     { "espress", 0 },
    { "attacca subito", 0 }, { "Presto agitato", 0 }, { "leggieramente", 0 }, { "Gradioso", 0 },
    { "detache", 0 },        { "con brio", 0 },      { "Amoroso", 0 },        { "rubato", 0 },
    { "tenuto", 0 },         { "soto voce", 0 },
};

// A boolean attribute is true when its first non-blank character is 1, t, T, y or Y.
uint8_t ReadBool (const juce::XmlElement& e, const char* name, uint8_t current)
{
    // A missing attribute keeps the caller's value, while one that is present but blank reads as
    // false.
    if (! e.hasAttribute (name))
        return current;
    const auto text = e.getStringAttribute (name).trimStart();
    const auto c = text.isEmpty() ? 0 : text[0];
    return (c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y') ? 1 : 0;
}

bool WriteRoot (const CExpressionLib& library, const juce::File& file, bool bFactory)
{
    juce::XmlElement root ("Expressions");
    WriteExpressions (library, root, bFactory);
    return root.writeTo (file);
}
} // namespace

// Halves the range [lo, hi) until it holds one entry and returns the index where the new one went.
// Adding D to A, C, E: mid 1 (C) moves lo to 1, mid 2 (E) moves hi to 2, then mid equals lo and D
// goes in at 2. A name equal but for case goes in after the entry it matched, so duplicates are
// kept.
int CExpressionLib::Add (const TExpressionDef& entry)
{
    const TExpressionDef def = entry; // `entry` may be one of ours, and the storage may move
    const int count = m_defs.GetCount();
    int lo = 0, hi = count, at = 0;
    for (;;)
    {
        if (lo >= count) // nothing left to compare with (an empty library)
        {
            at = lo;
            break;
        }
        const int c = CompareNames (def, m_defs[lo]);
        if (c == 0)
        {
            at = lo + 1;
            break;
        }
        const int mid = (lo + hi) / 2;
        if (mid == lo)
        {
            // Only while lo is still 0 can the new name sort before m_defs[lo]; any later lo was a
            // mid that the name did not sort before.
            at = c < 0 ? lo : lo + 1;
            break;
        }
        if (CompareNames (def, m_defs[mid]) < 0)
            hi = mid;
        else
            lo = mid;
    }
    m_defs.Add (def); // grows the storage; the new slot is then opened at `at`
    auto* data = m_defs.GetData();
    // Entries are shifted as raw bytes here and in Remove, so TExpressionDef must not own memory
    // or point into itself. The shift overwrites the copy just appended, which is why the new
    // entry is written again at its place.
    std::memmove (static_cast<void*> (data + at + 1), data + at, sizeof (TExpressionDef) * (size_t) (count - at));
    std::memcpy (static_cast<void*> (data + at), &def, sizeof (TExpressionDef));
    return at;
}

// Overwrites entry i, sorts the list again and looks the entry up by name, because a new name can
// move it: in Adagio, Largo, Vivo, turning entry 0 into Presto returns 1. An index out of range or
// an unchanged definition comes back as i, with nothing touched.
int CExpressionLib::Replace (int i, const TExpressionDef& entry)
{
    // Copied first, as `entry` may refer to an element that the sort moves.
    const TExpressionDef def = entry;
    if (! juce::isPositiveAndBelow (i, m_defs.GetCount()) || m_defs[i].SameBytes (def))
        return i;
    std::memcpy (static_cast<void*> (&m_defs[i]), &def, sizeof (def));
    auto* data = m_defs.GetData();
    std::sort (data, data + m_defs.GetCount(), [] (const TExpressionDef& a, const TExpressionDef& b) { return CompareNames (a, b) < 0; });
    int lo = 0, hi = m_defs.GetCount() - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const int c = CompareNames (def, m_defs[mid]);
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return i;
}

void CExpressionLib::Remove (int i)
{
    const int count = m_defs.GetCount();
    if (! juce::isPositiveAndBelow (i, count))
        return;
    auto* data = m_defs.GetData();
    std::memmove (static_cast<void*> (data + i), data + i + 1, sizeof (TExpressionDef) * (size_t) (count - i - 1));
    m_defs.SetCount (count - 1);
    // Storage shrinks only once less than half is used: with a capacity of 16, 8 remaining entries
    // leave it alone and 7 cut it to 7.
    if (count - 1 == 0)
        m_defs.Clear();
    else if (count - 1 < m_defs.GetCapacity() / 2)
        m_defs.SetCapacity (count - 1);
}

// Sets just the name and font style; the rest, including the bDefault flag that WriteExpressions
// filters by, comes from TExpressionDef's own defaults. An index out of range gives a plain
// default definition.
TExpressionDef GetBuiltInExpression (int i)
{
    TExpressionDef def;
    if (juce::isPositiveAndBelow (i, kNumBuiltInExpressions))
    {
        def.SetName (kBuiltIns[i].name);
        def.font.style = kBuiltIns[i].style;
    }
    return def;
}

juce::File GetExpressionsFile (bool bFactory)
{
    return bFactory ? GetLibraryFolder ("Expressions").getChildFile ("Expressions.xml")
                    : GetLibraryFolder().getChildFile ("UserExpressions.xml");
}

namespace
{
void AddBuiltInExpressions (CExpressionLib& library)
{
    for (int i = 0; i < kNumBuiltInExpressions; ++i)
        library.Add (GetBuiltInExpression (i));
}
} // namespace

void LoadExpressionLibrary (CExpressionLib& library)
{
    const auto factory = GetExpressionsFile (true);
    const auto userFile = GetExpressionsFile (false);
    library.Clear();
    if (! factory.existsAsFile())
    {
        AddBuiltInExpressions (library);
        factory.getParentDirectory().createDirectory();
        // The result is not checked: the library is already filled, and a file still absent at the
        // next load is made then.
        WriteRoot (library, factory, true);
    }
    else if (auto root = ParseLibraryXml (factory, "Expressions"))
        ReadExpression (library, *root, true);
    else
    {
        // A damaged factory file is kept for the user to look at; the built-in set stands in.
        juce::Logger::writeToLog ("Expression library damaged, built-in expressions used: " + factory.getFullPathName());
        AddBuiltInExpressions (library);
    }

    // Read even when the factory file was only just made: the next change rewrites the user
    // file from the library, so entries left unread here would be lost.
    if (! userFile.existsAsFile())
        return;
    if (auto user = ParseLibraryXml (userFile, "Expressions"))
        ReadExpression (library, *user, false);
    else
        juce::Logger::writeToLog ("User expressions not read (damaged): " + userFile.getFullPathName());
}

void GetExpressionDef (TExpressionDef& out, const CExpressionLib& library, int i)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends. A rejected index yields all zero bytes, not the constructor's defaults.
    if ((unsigned) i < (unsigned) library.GetCount())
        out = library[i];
    else
        std::memset (static_cast<void*> (&out), 0, sizeof (out));
}

// Matches case exactly, unlike the sort order, so names differing only in case count as different
// entries and the list is walked from the start. A name that does not fit the field with its
// terminator is never found.
int FindExpressionDef (const CExpressionLib& library, const juce::String& name)
{
    const char* utf8 = name.toRawUTF8();
    for (int i = 0; i < library.GetCount(); ++i)
        if (std::strncmp (library[i].name, utf8, sizeof (library[i].name)) == 0 && std::strlen (utf8) < sizeof (library[i].name))
            return i;
    return -1;
}

int AddExpressionDef (CExpressionLib& library, const TExpressionDef& def) { return library.Add (def); }
int ReplaceExpressionDef (CExpressionLib& library, int i, const TExpressionDef& def) { return library.Replace (i, def); }
void RemoveExpressionDef (CExpressionLib& library, int i) { library.Remove (i); }

void WriteExpressions (const CExpressionLib& library, juce::XmlElement& root, bool bFactory)
{
    for (int i = 0; i < library.GetCount(); ++i)
    {
        const auto& d = library[i];
        if ((d.bDefault != 0) != bFactory)
            continue;
        auto* e = root.createNewChildElement ("Expression");
        e->setAttribute ("name", d.GetName());
        e->setAttribute ("type", (int) d.type);
        e->setAttribute ("default", d.bDefault != 0 ? 1 : 0);
        e->setAttribute ("hasLine", d.hasLine != 0 ? 1 : 0);
        e->setAttribute ("hasText", d.hasText != 0 ? 1 : 0);
        e->setAttribute ("extract", d.extract != 0 ? 1 : 0);
        e->setAttribute ("printText", d.printText != 0 ? 1 : 0);
        e->setAttribute ("lineType", (int) d.lineType);
        e->setAttribute ("endCap", (int) d.endCap);
        e->setAttribute ("opaque", d.opaque != 0 ? 1 : 0);
        e->setAttribute ("numBars", (int) d.numBars);
        e->setAttribute ("tempos", juce::String (d.tempos[0]) + "," + juce::String (d.tempos[1]));
        SetFontAttribute (*e, "font", d.font);
        d.playback.WriteXML (*e->createNewChildElement ("Playback"));
    }
}

void ReadExpression (CExpressionLib& library, const juce::XmlElement& root, bool bFactory)
{
    for (auto* e : root.getChildIterator())
    {
        TExpressionDef d;
        d.SetName (e->getStringAttribute ("name"));
        // Only the low four bits are kept, so 17 reads as 1.
        d.type = (uint8_t) (e->getIntAttribute ("type", d.type) & 15);
        d.bDefault = ReadBool (*e, "default", d.bDefault);
        d.hasLine = ReadBool (*e, "hasLine", d.hasLine);
        d.hasText = ReadBool (*e, "hasText", d.hasText);
        d.extract = ReadBool (*e, "extract", d.extract);
        d.printText = ReadBool (*e, "printText", d.printText);
        d.lineType = (uint8_t) e->getIntAttribute ("lineType", d.lineType);
        d.endCap = (uint8_t) e->getIntAttribute ("endCap", d.endCap);
        d.opaque = ReadBool (*e, "opaque", d.opaque);
        d.numBars = (int16_t) e->getIntAttribute ("numBars", d.numBars);
        GetXmlShortArray (*e, "tempos", d.tempos, 2);
        // Only the first Playback child counts; without one the playback defaults stay.
        for (auto* child : e->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("Playback"))
            {
                d.playback.ReadXML (*child);
                break;
            }
        GetFontAttribute (*e, "font", d.font);
        if (bFactory)
            d.printText = 1;
        // An entry flagged for the other file is dropped, the same split WriteExpressions makes.
        if ((d.bDefault != 0) != bFactory)
            continue;
        // A later entry wins over one of exactly the same name, which is how the user file, read
        // second, overrides a factory definition.
        const int existing = FindExpressionDef (library, d.GetName());
        if (existing >= 0)
            library.Replace (existing, d);
        else
            library.Add (d);
    }
}

// Writes the group bFactory selects, so with true it is the factory file that is rewritten.
// Returns whether the write succeeded.
bool SaveUserExpressions (const CExpressionLib& library, bool bFactory)
{
    const auto file = GetExpressionsFile (bFactory);
    ClearLibraryFile (file);
    return WriteRoot (library, file, bFactory);
}
