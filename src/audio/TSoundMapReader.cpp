/*
 * Reads a sound-map text tag by tag without building a tree. ReadNextTag moves the reader past one
 * tag and copies it into a buffer; TagIs and the GetTagAttr functions then work on that copy
 * alone, so a tag is read before its attributes are asked for.
 */
#include "audio/TSoundMapReader.h"
#include <cstring>
#include <cctype>

namespace
{
// Stops at the first character that is no digit: "-12x" gives -12, and text without a number gives
// 0.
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
        // The reader stays on the end mark, so further calls also return false.
        if (c == 0)
        {
            tag[n] = 0;
            return false;
        }
        reader.pos += reader.step;
        if (c == '<' && ! inTag)
            inTag = true;
        if (c == '"')
            quoted = ! quoted;
        // Characters past 255 are dropped, but the reader still runs on to the tag's end.
        if (inTag && n < 255)
            tag[n++] = c;
        if (c == '>' && ! quoted)
        {
            tag[n] = 0;
            // This byte, apart from the text, marks a tag that ends in "/>" or "->".
            tag[256] = (previous == '/' || previous == '-') ? 1 : 0;
            break;
        }
        previous = c;
    }
    return find == nullptr || std::strstr (tag, find) != nullptr;
}

// Compares only the length of start, ignoring case: "<inst" fits "<Instrument".
bool TagIs (const char* tag, const char* start)
{
    for (; *start != 0; ++tag, ++start)
        if (std::tolower ((unsigned char) *tag) != std::tolower ((unsigned char) *start))
            return false;
    return true;
}

bool GetTagAttr (const char* tag, const char* attr, char (&value)[kTagBufferSize])
{
    char key[kTagBufferSize];
    const size_t len = std::strlen (attr);
    if (len + 2 > sizeof key)
        return false;
    std::memcpy (key, attr, len);
    key[len] = '=';
    key[len + 1] = 0;
    const char* p = std::strstr (tag, key);
    if (p == nullptr)
        return false;
    p += len + 1;
    if (*p != '"')
        return false;
    ++p;
    int n = 0;
    while (*p != '"')
    {
        if (*p == 0)
        {
            value[0] = 0;
            return false;
        }
        char c = *p++;
        // "A&amp;B" is stored as "A&B"; an ampersand with none of these entities after it stays as
        // it is.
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

// On failure out keeps its value; 40000 wraps to -25536.
bool GetTagAttrInt (const char* tag, const char* attr, int16_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    *out = (int16_t) ParseDecimal (value);
    return true;
}

bool GetTagAttrLong (const char* tag, const char* attr, int64_t* out)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, attr, value))
        return false;
    *out = ParseDecimal (value);
    return true;
}
