#include "platform/FontCoverage.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The file and face index fontconfig gives for the family and style; false when none.
bool FindFontFile (const juce::String& family, int style, juce::String& file, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
    FcPatternAddInteger (pattern, FC_WEIGHT, (style & 1) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (pattern, FC_SLANT, (style & 2) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch (nullptr, pattern, &result);
    FcPatternDestroy (pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    const bool found = FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found)
    {
        file = juce::String::fromUTF8 (reinterpret_cast<const char*> (path));
        if (FcPatternGetInteger (match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        index = faceIndex;
    }
    FcPatternDestroy (match);
    return found;
}
} // namespace

std::vector<int> CollectFontCodes (const juce::String& family, int style, int limit)
{
    std::vector<int> codes;
    juce::String file;
    int index = 0;
    if (family.isEmpty() || ! FindFontFile (family, style, file, index))
        return codes;
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return codes;
    FT_Face face = nullptr;
    if (FT_New_Face (library, file.toRawUTF8(), index, &face) == 0)
    {
        if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0 || face->charmap != nullptr)
        {
            FT_UInt glyph = 0;
            for (FT_ULong code = FT_Get_First_Char (face, &glyph); glyph != 0 && code < (FT_ULong) limit;
                 code = FT_Get_Next_Char (face, code, &glyph))
                codes.push_back ((int) code);
        }
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return codes;
}
