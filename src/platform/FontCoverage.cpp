/*
 * Answers which characters a font face can draw, and which other family can supply one it lacks.
 * Fontconfig turns a family and style into a font file, and FreeType reads the character map of
 * that file. The resulting code lists are cached and serve both the yes-or-no question and the
 * check of each substitute family. A second cache keeps the substitutes found. One mutex guards
 * both caches and is released while fontconfig or FreeType works.
 */
#include "platform/FontCoverage.h"
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The file and face index fontconfig gives for the family and style; false when none, and with
// `sameFamily` when the face it gives is of another family.
bool FindFontFile (const juce::String& family, int style, juce::String& file, int& index, bool sameFamily = false)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
    // The style bits are independent: 3 asks for bold italic, 0 for regular roman.
    FcPatternAddInteger (pattern, FC_WEIGHT, (style & 1) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (pattern, FC_SLANT, (style & 2) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before the match: they apply the configured aliases and fill in
    // the properties left unset, which matching relies on.
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch (nullptr, pattern, &result);
    FcPatternDestroy (pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    bool found = FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found && sameFamily)
    {
        // Fontconfig answers with its nearest face even when the family is not installed, so the
        // match alone proves nothing. A face can carry several family names, for instance in
        // several languages, so they are tried in turn, ignoring case.
        found = false;
        FcChar8* name = nullptr;
        for (int i = 0; ! found && FcPatternGetString (match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            found = name != nullptr && family.equalsIgnoreCase (juce::String::fromUTF8 (reinterpret_cast<const char*> (name)));
    }
    if (found)
    {
        // The path belongs to the match, so it is copied before the match is destroyed.
        file = juce::String::fromUTF8 (reinterpret_cast<const char*> (path));
        if (FcPatternGetInteger (match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        index = faceIndex;
    }
    FcPatternDestroy (match);
    return found;
}

// The mutex is not recursive: a caller that holds it must not call CodesOf, which locks it too.
std::mutex& CoverageLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

namespace
{
// The code points below `limit` that face `index` of the file maps, in increasing order.
std::vector<int> ReadFaceCodes (const juce::String& file, int index, int limit)
{
    std::vector<int> codes;
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return codes;
    FT_Face face = nullptr;
    if (FT_New_Face (library, file.toRawUTF8(), index, &face) == 0)
    {
        // Without a Unicode map, the one FreeType chose when opening the face is used, and the
        // codes are then in that map's own encoding.
        if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0 || face->charmap != nullptr)
        {
            FT_UInt glyph = 0;
            // Glyph 0 marks the end of the map. Codes come in increasing order, so the first one
            // at or above the limit ends the loop: with limit 0x80, 0x7F is the last that can be
            // added.
            for (FT_ULong code = FT_Get_First_Char (face, &glyph); glyph != 0 && code < (FT_ULong) limit;
                 code = FT_Get_Next_Char (face, code, &glyph))
                codes.push_back ((int) code);
        }
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return codes;
}
} // namespace

std::vector<int> CollectFontCodes (const juce::String& family, int style, int limit)
{
    juce::String file;
    int index = 0;
    // The same-family check is left off here, so a family that is not installed gives the codes of
    // the face fontconfig puts in its place.
    if (family.isEmpty() || ! FindFontFile (family, style, file, index))
        return {};
    return ReadFaceCodes (file, index, limit);
}

namespace
{
// The code points the face maps, sorted; empty for a face that could not be read. The map's
// nodes stay where they are, so the reference holds.
const std::vector<int>& CodesOf (const juce::String& family, int style)
{
    static std::map<std::pair<juce::String, int>, std::vector<int>> maps;
    // Only the bold and italic bits count, so styles 3 and 7 share an entry.
    const auto key = std::make_pair (family, style & 3);
    std::unique_lock<std::mutex> lock (CoverageLock());
    auto it = maps.find (key);
    if (it == maps.end())
    {
        // Reading a font file is slow, so other threads may use the caches meanwhile. Two threads
        // may then read the same face; emplace keeps the entry made first and drops the later
        // list.
        lock.unlock();
        // only the family's own face: another family's map says nothing of this one
        juce::String file;
        int index = 0;
        std::vector<int> codes;
        // The limit is one past the last Unicode code point. A failed read leaves an empty list,
        // which is stored as well, so the face is not tried again.
        if (family.isNotEmpty() && FindFontFile (family, style & 3, file, index, true))
            codes = ReadFaceCodes (file, index, 0x110000);
        lock.lock();
        it = maps.emplace (key, std::move (codes)).first;
    }
    // Entries are neither changed nor erased once made, so the list can be read after the lock is
    // released.
    return it->second;
}
} // namespace

bool FontHasCode (const juce::String& family, int style, int code)
{
    const std::vector<int>& codes = CodesOf (family, style);
    return codes.empty() || std::binary_search (codes.begin(), codes.end(), code);
}

juce::String FindFamilyWithCode (const juce::String& family, int style, int code)
{
    static std::map<std::tuple<juce::String, int, int>, juce::String> found;
    const auto key = std::make_tuple (family, style & 3, code);
    {
        // The lock ends with this block, because the search below calls CodesOf.
        const std::lock_guard<std::mutex> lock (CoverageLock());
        if (const auto it = found.find (key); it != found.end())
            return it->second;
    }
    juce::String result;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (pattern != nullptr && wanted != nullptr && FcCharSetAddChar (wanted, (FcChar32) code))
    {
        // With no family given, fontconfig ranks by style, character and its defaults alone.
        if (family.isNotEmpty())
            FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
        FcPatternAddInteger (pattern, FC_WEIGHT, (style & 1) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger (pattern, FC_SLANT, (style & 2) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
        FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);
        FcResult sorted = FcResultNoMatch;
        // Untrimmed, so a face stays in the list even when those before it already cover its
        // characters.
        if (FcFontSet* fonts = FcFontSort (nullptr, pattern, FcFalse, nullptr, &sorted))
        {
            for (int i = 0; i < fonts->nfont && result.isEmpty(); ++i)
            {
                FcCharSet* has = nullptr;
                FcChar8* name = nullptr;
                FcBool scalable = FcFalse;
                // A face that does not say whether it is scalable is accepted; only an explicit no
                // rules it out.
                if (FcPatternGetCharSet (fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch
                    || ! FcCharSetHasChar (has, (FcChar32) code)
                    || FcPatternGetString (fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || name == nullptr
                    || (FcPatternGetBool (fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && ! scalable))
                    continue;
                const auto candidate = juce::String::fromUTF8 (reinterpret_cast<const char*> (name));
                // fontconfig's charset can claim what the face's own map lacks
                const std::vector<int>& codes = CodesOf (candidate, style);
                // An unreadable face has an empty list and is passed over here, whereas
                // FontHasCode answers true for it. The family asked about is never its own
                // substitute.
                if (candidate != family && std::binary_search (codes.begin(), codes.end(), code))
                    result = candidate;
            }
            FcFontSetDestroy (fonts);
        }
    }
    if (wanted != nullptr)
        FcCharSetDestroy (wanted);
    if (pattern != nullptr)
        FcPatternDestroy (pattern);
    const std::lock_guard<std::mutex> lock (CoverageLock());
    // An empty result is stored too, so a code without a substitute is searched for once and not
    // at every call.
    found.emplace (key, result);
    return result;
}
