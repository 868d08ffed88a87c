#include "platform/CTableKernTypeface.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "platform/CFontList.h"

namespace
{
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType (&l) == 0 ? l : nullptr;
    }();
    return library;
}

unsigned Read16 (const juce::uint8* p) { return (unsigned) p[0] << 8 | p[1]; }
juce::uint32 Read32 (const juce::uint8* p) { return (juce::uint32) Read16 (p) << 16 | Read16 (p + 2); }

// The directory entry of table `tag` among the `available` bytes a font file of `size` bytes
// begins with; null when there is none, or when the table does not lie within the file.
const juce::uint8* FindTable (const juce::uint8* bytes, size_t available, size_t size, const char* tag, juce::uint32& offset, juce::uint32& length)
{
    if (available < 12)
        return nullptr;
    const unsigned tables = Read16 (bytes + 4);
    for (unsigned i = 0; i < tables && 12 + 16 * (size_t) (i + 1) <= available; ++i)
    {
        const juce::uint8* entry = bytes + 12 + 16 * (size_t) i;
        if (std::memcmp (entry, tag, 4) != 0)
            continue;
        offset = Read32 (entry + 8);
        length = Read32 (entry + 12);
        if ((size_t) offset > size || (size_t) length > size - offset)
            return nullptr;
        return entry;
    }
    return nullptr;
}

// The left and right glyphs of the pairs of a Microsoft 'kern' table (the only kind FreeType
// reads), walked as FreeType walks it, every pair its counts allow: at least the pairs FreeType
// finds. False when the table is not one.
bool ReadKernGlyphs (const juce::uint8* table, juce::uint32 length, std::vector<bool>& lefts, std::vector<bool>& rights)
{
    if (length < 4 || Read16 (table) != 0)
        return false;
    const unsigned subtables = Read16 (table + 2);
    size_t at = 4;
    for (unsigned s = 0; s < subtables && at + 14 <= length; ++s)
    {
        const size_t subLength = Read16 (table + at + 2);
        if (subLength <= 6 + 8)
            break;
        const unsigned pairs = Read16 (table + at + 6);
        for (size_t p = 0; p < pairs && at + 14 + 6 * (p + 1) <= length; ++p)
        {
            const juce::uint8* pair = table + at + 14 + 6 * p;
            lefts[Read16 (pair)] = true;
            rights[Read16 (pair + 2)] = true;
        }
        at = std::min ((size_t) length, at + subLength);
    }
    return true;
}

// The face the framework picks for a typeface of `family` and `style`: the style, else
// "Regular", else the family's only face; null when the list cannot say which one it would take.
const CFontList::TFace* FaceOf (const CFontList& list, const juce::String& family, const juce::String& style)
{
    std::vector<const CFontList::TFace*> faces;
    for (const auto& f : list.GetFaces())
        if (f.family == family)
            faces.push_back (&f);
    for (const juce::String& wanted : { style, juce::String ("Regular") })
    {
        const CFontList::TFace* found = nullptr;
        int count = 0;
        for (const auto* f : faces)
            if (f->style.equalsIgnoreCase (wanted))
                found = f, ++count;
        if (count == 1)
            return found;
        if (count > 1)
            return nullptr;
    }
    return faces.size() == 1 ? faces[0] : nullptr;
}
// The copies made, released with the framework's other typefaces when it shuts down.
class CKernCopies : public juce::DeletedAtShutdown
{
public:
    ~CKernCopies() override { clearSingletonInstance(); }
    std::map<std::pair<juce::String, juce::String>, juce::Typeface::Ptr> copies;
    JUCE_DECLARE_SINGLETON (CKernCopies, false)
};
JUCE_IMPLEMENT_SINGLETON (CKernCopies)
} // namespace

CTableKernTypeface::~CTableKernTypeface()
{
    if (m_face != nullptr)
        FT_Done_Face (static_cast<FT_Face> (m_face));
}

juce::Typeface::Ptr CTableKernTypeface::Create (const juce::Typeface& made, const juce::File& file)
{
    if (Library() == nullptr)
        return nullptr;
    // Only the table directory and the 'kern' table are read; FreeType maps the rest of the file
    // as it needs it (a copy of a whole text font cost more than the glyphs drawn from it).
    juce::FileInputStream in (file);
    const juce::int64 size = in.getTotalLength();
    if (! in.openedOk() || size <= 12 || size > (1 << 30))
        return nullptr;
    std::vector<juce::uint8> directory (12);
    if (in.read (directory.data(), 12) != 12)
        return nullptr;
    const int head = (int) std::min<juce::int64> (size, 12 + 16 * (juce::int64) Read16 (directory.data() + 4));
    directory.resize ((size_t) head);
    juce::uint32 offset = 0, length = 0;
    if (in.read (directory.data() + 12, head - 12) != head - 12
        || FindTable (directory.data(), directory.size(), (size_t) size, "kern", offset, length) == nullptr)
        return nullptr;
    std::vector<juce::uint8> kern (length);
    if (! in.setPosition (offset) || in.read (kern.data(), (int) length) != (int) length)
        return nullptr;
    std::vector<bool> lefts (0x10000, false);
    std::vector<bool> rights (0x10000, false);
    if (! ReadKernGlyphs (kern.data(), length, lefts, rights))
        return nullptr;

    FT_Face face = nullptr;
    if (FT_New_Face (Library(), file.getFullPathName().toRawUTF8(), 0, &face) != 0)
        return nullptr;
    juce::ReferenceCountedObjectPtr<CTableKernTypeface> t (new CTableKernTypeface());
    t->m_face = face;
    if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap (face, face->charmaps[0]);
    if ((face->face_flags & FT_FACE_FLAG_KERNING) == 0 || face->ascender == face->descender)
        return nullptr;
    t->m_height = (float) (face->ascender - face->descender);
    // the framework's ascent of this face: another file by the same name is not taken for it
    if (face->ascender / t->m_height != made.getAscent())
        return nullptr;
    t->m_leftGlyphs = std::move (lefts);
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
        if (glyph < rights.size() && rights[glyph])
            t->m_rights.push_back ({ (juce::juce_wchar) c, glyph });
    t->setCharacteristics (made.getName(), made.getStyle(), made.getAscent(), L' ');
    return t.get();
}

namespace
{
// The outline of a loaded glyph as the framework draws it: the same points, in the same order,
// with the same arithmetic, so that text looks as it did. False for a cubic segment that does
// not end on an on-curve point, which the framework refuses too.
bool OutlineToPath (const FT_Outline& outline, float scale, juce::Path& path)
{
    const auto point = [&] (int i) { return juce::Point<float> (scale * (float) outline.points[i].x, -scale * (float) outline.points[i].y); };
    const auto tag = [&] (int i) { return FT_CURVE_TAG (outline.tags[i]); };
    for (int c = 0; c < outline.n_contours; ++c)
    {
        const int first = c == 0 ? 0 : outline.contours[c - 1] + 1;
        const int last = outline.contours[c];
        for (int p = first; p <= last; ++p)
        {
            const auto at = point (p);
            if (p == first)
            {
                // a contour that begins off the curve starts at its last point, or halfway to it
                auto start = at;
                if (tag (p) == FT_CURVE_TAG_CONIC)
                {
                    start = point (last);
                    if (tag (last) != FT_CURVE_TAG_ON)
                        start = { (at.x + start.x) * 0.5f, (at.y + start.y) * 0.5f };
                }
                path.startNewSubPath (start);
            }
            if (tag (p) == FT_CURVE_TAG_ON)
            {
                if (p != first)
                    path.lineTo (at);
            }
            else if (tag (p) == FT_CURVE_TAG_CONIC)
            {
                const int next = p == last ? first : p + 1;
                auto end = point (next);
                if (tag (next) == FT_CURVE_TAG_CONIC)
                    end = { (at.x + end.x) * 0.5f, (at.y + end.y) * 0.5f };
                else
                    ++p;
                path.quadraticTo (at, end);
            }
            else if (tag (p) == FT_CURVE_TAG_CUBIC)
            {
                const int next1 = p + 1;
                const int next2 = p == last - 1 ? first : p + 2;
                if (p >= last || tag (next1) != FT_CURVE_TAG_CUBIC || tag (next2) != FT_CURVE_TAG_ON)
                    return false;
                path.cubicTo (at, point (next1), point (next2));
                p += 2;
            }
        }
        path.closeSubPath();
    }
    return true;
}
} // namespace

bool CTableKernTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    // as the framework loads a glyph: the one the character maps to (the missing glyph when
    // none), as an outline
    auto face = static_cast<FT_Face> (m_face);
    const FT_UInt glyph = FT_Get_Char_Index (face, (FT_ULong) character);
    if (FT_Load_Glyph (face, glyph, kLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const float scale = 1.0f / m_height;
    juce::Path path;
    if (! OutlineToPath (face->glyph->outline, scale, path))
        return false;
    addGlyph (character, path, (float) face->glyph->metrics.horiAdvance * scale);
    if (glyph < m_leftGlyphs.size() && m_leftGlyphs[glyph])
        for (const auto& [right, rightGlyph] : m_rights)
        {
            FT_Vector kerning;
            if (FT_Get_Kerning (face, glyph, rightGlyph, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, right, (float) kerning.x / m_height);
        }
    return true;
}

juce::Typeface::Ptr TypefaceWithTableKerning (juce::Typeface::Ptr made)
{
    // The framework asks from inside its typeface cache: the font list is not made from here
    // (making it clears that cache); before it is made the framework's typeface serves.
    const CFontList* list = GetInstalledFontListIfMade();
    if (made == nullptr || made->getName().isEmpty() || list == nullptr)
        return made;
    // one for each face, kept: the framework's cache of typefaces is small and drops them
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    auto& copies = CKernCopies::getInstance()->copies;
    const auto key = std::make_pair (made->getName(), made->getStyle());
    auto it = copies.find (key);
    if (it == copies.end())
    {
        juce::Typeface::Ptr fast;
        if (const auto* face = FaceOf (*list, made->getName(), made->getStyle());
            face != nullptr && face->index == 0)
            fast = CTableKernTypeface::Create (*made, face->file);
        it = copies.emplace (key, fast).first;
    }
    return it->second != nullptr ? it->second : made;
}
