/*
 * Scans a text for tags in angle brackets and pulls typed attribute values out of each one.
 * ReadNextTag copies a tag into a fixed buffer and moves the reader on; the attribute functions
 * then work on that buffer alone. They all fetch the quoted text through ReadAttrValue and convert
 * it afterwards, so quoting and entities are handled in one place. A tag can be searched directly
 * or through TTagAttrs, which remembers where its "=" signs are, and both ways have to give the
 * same answers. After a comment tag the caller uses SkipComment before reading on.
 */
#include "libraries/TSoundMapReader.h"
#include <cstring>
#include <cctype>
#include <juce_core/juce_core.h>
#include "items/CPitchUtil.h"

namespace
{
// Tag names and keywords are ASCII: no locale lookup per character (tags are compared often).
unsigned char LowerAscii (unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char) (c + ('a' - 'A')) : c; }

// Reading stops at the first character that is not a digit, so "12 st" gives 12.
int64_t ParseDecimal (const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    int64_t v = 0;
    // values past the int64 range wrap rather than overflow
    for (; *s >= '0' && *s <= '9'; ++s)
        v = (int64_t) ((uint64_t) v * 10u + (uint64_t) (*s - '0'));
    // The sign is applied in unsigned arithmetic as well, because negating the lowest int64 value
    // would overflow.
    return negative ? (int64_t) (0u - (uint64_t) v) : v;
}
} // namespace

bool ReadNextTag (TSoundMapReader& reader, char (&tag)[kTagBufferSize], const char* find)
{
    int n = 0;
    bool inTag = false, quoted = false;
    char previous = 0;
    tag[0] = 0;
    tag[256] = 0;
    for (;;)
    {
        const char c = *reader.pos;
        // The position stays on the NUL, so further calls return false again. A tag cut off by the
        // end of the text is left in the buffer, but the result is still false.
        if (c == 0)
        {
            tag[n] = 0;
            return false;
        }
        // Moving on before the character is examined leaves the position just behind the ">" when
        // the tag ends; SkipComment relies on this.
        reader.pos += reader.step;
        if (c == '<' && ! inTag)
            inTag = true;
        if (c == '"')
            quoted = ! quoted;
        // Index 255 is kept for the NUL and 256 for the closed flag. The rest of a longer tag is
        // still scanned up to its ">", but not stored.
        if (inTag && n < 255)
            tag[n++] = c;
        if (c == '>' && ! quoted)
        {
            tag[n] = 0;
            // "<Group/>" and "<!-- x -->" set the flag, "<Group>" does not. The character before
            // ">" is tracked apart from the buffer, so the flag is right even for a tag that was
            // cut.
            tag[256] = (previous == '/' || previous == '-') ? 1 : 0;
            break;
        }
        previous = c;
    }
    // With find, false can also mean that a tag was read but does not contain the text, so it does
    // not by itself mark the end of the document.
    return find == nullptr || std::strstr (tag, find) != nullptr;
}

// This is a prefix test: "<Menu" also accepts a tag that starts with "<MenuBreak". A tag shorter
// than start fails at its own NUL, before anything behind it is read.
bool TagIs (const char* tag, const char* start)
{
    for (; *start != 0; ++tag, ++start)
        if (LowerAscii ((unsigned char) *tag) != LowerAscii ((unsigned char) *start))
            return false;
    return true;
}

namespace
{
// The quoted value after "attr=" at p (see GetTagAttr).
bool ReadAttrValue (const char* p, size_t len, char (&value)[kTagBufferSize])
{
    // p stands on the first letter of the name, so this steps over the name and the "=".
    p += len + 1;
    if (*p != '"')
        return false;
    ++p;
    int n = 0;
    while (*p != '"')
    {
        // This happens when the closing quote is absent, for instance because ReadNextTag cut a
        // long tag at 255 characters.
        if (*p == 0)
        {
            value[0] = 0;
            return false;
        }
        char c = *p++;
        // For "&lt;b" the value gets "<b". The checks for a NUL after the name keep p from
        // stepping past the end of the tag. Other entities, such as "&quot;", are copied
        // unchanged.
        if (c == '&')
        {
            // the entity's name and one more character (its ";") are taken
            if (std::strncmp (p, "lt", 2) == 0 && p[2] != 0)
                c = '<', p += 3;
            else if (std::strncmp (p, "gt", 2) == 0 && p[2] != 0)
                c = '>', p += 3;
            else if (std::strncmp (p, "amp", 3) == 0 && p[3] != 0)
                c = '&', p += 4;
        }
        if (n < kTagBufferSize - 1)
            value[n++] = c;
    }
    value[n] = 0;
    return true;
}
} // namespace

bool GetTagAttr (const char* tag, const char* attr, char (&value)[kTagBufferSize])
{
    char key[kTagBufferSize];
    const size_t len = std::strlen (attr);
    // The key needs room for the name, the "=" and the NUL. TTagAttrs::Find applies the same limit
    // so that both ways refuse the same names.
    if (len + 2 > sizeof key)
        return false;
    std::memcpy (key, attr, len);
    key[len] = '=';
    key[len + 1] = 0;
    const char* p = std::strstr (tag, key);
    return p != nullptr && ReadAttrValue (p, len, value);
}

// Only the pointer is kept, so the tag buffer must outlive this object and stay unchanged while it
// is used; reading the next tag into it makes the offsets stale. The last index visited is 255, so
// each offset fits a uint8_t.
TTagAttrs::TTagAttrs (const char* t) : tag (t)
{
    for (int i = 0; t[i] != 0 && i < kTagBufferSize - 1; ++i)
        if (t[i] == '=')
            equals[count++] = (uint8_t) i;
}

const char* TTagAttrs::Find (const char* attr) const
{
    const size_t len = std::strlen (attr);
    if (len + 2 > (size_t) kTagBufferSize)
        return nullptr;
    // An empty name makes the search key just "=", so the first "=" is the match, as it is for the
    // search in GetTagAttr.
    if (len == 0)
        return count > 0 ? tag + equals[0] : nullptr;
    // every "attr=" ends at an "=": the first whose text before it is attr
    const char last = attr[len - 1];
    // In a tag <Note key="C3"> the "=" is at 9, so "key" is compared with offsets 6 to 8 and the
    // result points at 6. The check at >= len prevents reading before the tag, and comparing the
    // last letter first spares most calls of memcmp.
    for (int i = 0; i < count; ++i)
        if (const size_t at = equals[i]; at >= len && tag[at - 1] == last && std::memcmp (tag + at - len, attr, len) == 0)
            return tag + at - len;
    return nullptr;
}

bool GetTagAttr (const TTagAttrs& tag, const char* attr, char (&value)[kTagBufferSize])
{
    const char* p = tag.Find (attr);
    return p != nullptr && ReadAttrValue (p, std::strlen (attr), value);
}

namespace
{
// One body serves both kinds of tag; overload resolution picks the matching GetTagAttr, which
// keeps the two public versions alike.
template <typename Tag>
bool ReadTagAttrInt (const Tag& tag, const char* attr, int16_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    *out = (int16_t) ParseDecimal (value);
    return true;
}
} // namespace

bool GetTagAttrInt (const char* tag, const char* attr, int16_t* out) { return ReadTagAttrInt (tag, attr, out); }
bool GetTagAttrInt (const TTagAttrs& tag, const char* attr, int16_t* out) { return ReadTagAttrInt (tag, attr, out); }

bool GetTagAttrLong (const char* tag, const char* attr, int64_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    *out = ParseDecimal (value);
    return true;
}

// Values from 128 to 255 keep their bits and read as negative: "255" is stored as -1.
bool GetTagAttrByte (const char* tag, const char* attr, int8_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    *out = (int8_t) (uint8_t) (uint64_t) ParseDecimal (value);
    return true;
}

namespace
{
bool SameText (const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (LowerAscii ((unsigned char) *a) != LowerAscii ((unsigned char) *b))
            return false;
    // Both texts must end together, so "on" does not match "only".
    return *a == *b;
}

// 1 on, 0 off, -1 neither.
int ReadSwitch (const char* value, bool numbers)
{
    if (SameText (value, "on") || SameText (value, "yes") || (numbers && std::strcmp (value, "1") == 0))
        return 1;
    if (SameText (value, "off") || SameText (value, "no") || (numbers && std::strcmp (value, "0") == 0))
        return 0;
    return -1;
}
} // namespace

namespace
{
template <typename Tag>
bool ReadTagAttrFlag (const Tag& tag, const char* attr, int8_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    // True is returned even when the word is not recognised and out was not written, so the caller
    // has to give out a value beforehand.
    if (const int v = ReadSwitch (value, true); v >= 0)
        *out = (int8_t) v;
    return true;
}

template <typename Tag>
bool ReadTagAttrSwitch (const Tag& tag, const char* attr, int16_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    if (const int v = ReadSwitch (value, false); v >= 0)
        *out = (int16_t) v;
    return true;
}

template <typename Tag>
bool ReadTagAttrPitch (const Tag& tag, const char* attr, int16_t* out, int middleC)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    *out = (int16_t) gPitchUtil.ParsePitchText (value, 0, middleC);
    return true;
}
} // namespace

bool GetTagAttrFlag (const char* tag, const char* attr, int8_t* out) { return ReadTagAttrFlag (tag, attr, out); }
bool GetTagAttrFlag (const TTagAttrs& tag, const char* attr, int8_t* out) { return ReadTagAttrFlag (tag, attr, out); }
bool GetTagAttrSwitch (const char* tag, const char* attr, int16_t* out) { return ReadTagAttrSwitch (tag, attr, out); }
bool GetTagAttrSwitch (const TTagAttrs& tag, const char* attr, int16_t* out) { return ReadTagAttrSwitch (tag, attr, out); }
bool GetTagAttrPitch (const char* tag, const char* attr, int16_t* out, int middleC) { return ReadTagAttrPitch (tag, attr, out, middleC); }
bool GetTagAttrPitch (const TTagAttrs& tag, const char* attr, int16_t* out, int middleC)
{
    return ReadTagAttrPitch (tag, attr, out, middleC);
}

bool GetTagAttrPitchByte (const char* tag, const char* attr, int8_t* out, int middleC)
{
    int16_t v = 0;
    if (! GetTagAttrPitch (tag, attr, &v, middleC))
        return false;
    *out = (int8_t) v;
    return true;
}

void SkipComment (TSoundMapReader& reader, const char (&tag)[kTagBufferSize])
{
    // The flag says that the ">" which ended the tag also ended the comment.
    if (tag[256] != 0)
        return;
    // For "<!-- a > b -->" the tag ended at the first ">", and the search goes on from there to
    // the real end.
    for (const char* p = reader.pos; *p != 0; ++p)
        if (p[0] == '-' && p[1] == '>')
        {
            reader.pos = p + 2;
            return;
        }
    // An unclosed comment takes up the rest of the text, so the next ReadNextTag returns false.
    reader.pos += std::strlen (reader.pos);
}

// If the copied bytes are not valid UTF-8, each byte from 0x80 up is replaced by one "?", which
// keeps the length.
void CopyTextField (char* field, int size, const char* text)
{
    if (size <= 0)
        return;
    // The count stops at size, so n == size means that the text and its NUL do not fit. With size
    // 5 and "abc" followed by the bytes C3 A9, n becomes 4, text[4] is a continuation byte, and n
    // steps back to 3, leaving "abc".
    int n = (int) strnlen (text, (size_t) size);
    if (n >= size)
    {
        n = size - 1;
        // step back over continuation bytes so that no character is cut in two
        while (n > 0 && ((unsigned char) text[n] & 0xc0) == 0x80)
            --n;
    }
    std::memcpy (field, text, (size_t) n);
    field[n] = 0;
    // a field holds UTF-8 only: other bytes become "?"
    if (! juce::CharPointer_UTF8::isValidString (field, n))
        for (int i = 0; i < n; ++i)
            if ((unsigned char) field[i] >= 0x80)
                field[i] = '?';
}
