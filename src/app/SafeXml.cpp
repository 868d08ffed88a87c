#include "app/SafeXml.h"
#include <cctype>
#include <cstring>

namespace
{
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL.
bool IsStrictUtf8 (const uint8_t* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const uint8_t c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t cp = 0, min = 0;
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else
            return false;
        if (n - i - 1 < extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const uint8_t cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool StartsWith (const uint8_t* p, size_t left, const char* s)
{
    const size_t len = std::strlen (s);
    return left >= len && std::memcmp (p, s, len) == 0;
}

bool StartsWithIgnoreCase (const uint8_t* p, size_t left, const char* s)
{
    const size_t len = std::strlen (s);
    if (left < len)
        return false;
    for (size_t i = 0; i < len; ++i)
        if (std::tolower (p[i]) != s[i])
            return false;
    return true;
}

// Length of the reference starting at p[0] == '&', or 0 when it is not one the parser
// handles safely (the parser skips past the end of malformed numeric references).
size_t EntityLength (const uint8_t* p, size_t left)
{
    for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (StartsWithIgnoreCase (p, left, named))
            return std::strlen (named);
    if (left < 4 || p[1] != '#')
        return 0;
    const bool hex = p[2] == 'x' || p[2] == 'X';
    size_t i = hex ? 3 : 2;
    const size_t maxDigits = hex ? 8 : 12;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < left && p[i] != ';'; ++i, ++digits)
    {
        int d = -1;
        if (p[i] >= '0' && p[i] <= '9')
            d = p[i] - '0';
        else if (hex && p[i] >= 'a' && p[i] <= 'f')
            d = p[i] - 'a' + 10;
        else if (hex && p[i] >= 'A' && p[i] <= 'F')
            d = p[i] - 'A' + 10;
        if (d < 0 || digits >= maxDigits)
            return 0;
        value = value * (hex ? 16 : 10) + (uint64_t) d;
    }
    if (i >= left || digits == 0 || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return i + 1;
}

// Position just after the first occurrence of `end` at or after i, or n when there is none.
size_t SkipPast (const uint8_t* p, size_t n, size_t i, const char* end)
{
    const size_t len = std::strlen (end);
    for (; i + len <= n; ++i)
        if (std::memcmp (p + i, end, len) == 0)
            return i + len;
    return n;
}

// The parser's white space and name characters (names are ASCII here: other characters in
// a tag are refused).
bool IsXmlSpace (uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsXmlNameChar (uint8_t c) { return std::isalnum (c) || c == '_' || c == '-' || c == ':' || c == '.'; }

size_t SkipSpace (const uint8_t* p, size_t n, size_t i)
{
    while (i < n && IsXmlSpace (p[i]))
        ++i;
    return i;
}

size_t SkipName (const uint8_t* p, size_t n, size_t i)
{
    while (i < n && p[i] < 0x80 && IsXmlNameChar (p[i]))
        ++i;
    return i;
}

// True when, after white space, comments and further instructions from i, text comes (what
// the parser skips before it looks for the next element).
bool TextFollowsInstruction (const uint8_t* p, size_t n, size_t i)
{
    for (;;)
    {
        i = SkipSpace (p, n, i);
        if (i >= n)
            return false;
        if (StartsWith (p + i, n - i, "<!--"))
            i = SkipPast (p, n, i + 4, "-->");
        else if (StartsWith (p + i, n - i, "<?"))
            i = SkipPast (p, n, i + 2, "?>");
        else
            return p[i] != '<';
    }
}

// Walks the markup as the parser will, counting open elements; it may count more than the
// parser nests, never fewer.
bool IsSafeMarkup (const uint8_t* p, size_t n)
{
    size_t depth = 0;
    size_t i = 0;
    while (i < n)
    {
        const uint8_t c = p[i];
        if (c == '&')
        {
            const size_t len = EntityLength (p + i, n - i);
            if (len == 0)
                return false;
            i += len;
            continue;
        }
        if (c != '<')
        {
            ++i;
            continue;
        }
        const uint8_t* q = p + i;
        const size_t left = n - i;
        if (StartsWith (q, left, "<!--"))
            i = SkipPast (p, n, i + 4, "-->");
        else if (StartsWith (q, left, "<![CDATA["))
            i = SkipPast (p, n, i + 9, "]]>");
        else if (StartsWith (q, left, "<?"))
        {
            i = SkipPast (p, n, i + 2, "?>");
            // inside an element, text after an instruction sends the parser back to the
            // instruction for ever (it skips it, finds text, rolls back before it)
            if (depth > 0 && TextFollowsInstruction (p, n, i))
                return false;
        }
        else if (StartsWith (q, left, "<!"))
        {
            // a document type: the parser balances angle brackets up to its end
            int open = 1;
            for (++i; i < n && open > 0; ++i)
                open += p[i] == '<' ? 1 : (p[i] == '>' ? -1 : 0);
        }
        else if (StartsWith (q, left, "</"))
        {
            if (depth > 0)
                --depth;
            i = SkipPast (p, n, i + 2, ">");
        }
        else
        {
            // a start tag, read as the parser reads it: a name, then name="value" pairs, then
            // '>' or "/>". The parser gives up on a tag at anything else and reads the rest as
            // text, where this walk would no longer follow it: such text is refused.
            size_t k = SkipSpace (p, n, i + 1);
            const size_t nameEnd = SkipName (p, n, k);
            if (nameEnd == k && nameEnd < n)
                return false;
            k = nameEnd;
            bool empty = false;
            while (k < n)
            {
                k = SkipSpace (p, n, k);
                if (k >= n)
                    break;
                if (p[k] == '>' || (p[k] == '/' && k + 1 < n && p[k + 1] == '>'))
                {
                    empty = p[k] == '/';
                    k += empty ? 2 : 1;
                    break;
                }
                const size_t attEnd = SkipName (p, n, k);
                if (attEnd == k)
                    return false;
                k = SkipSpace (p, n, attEnd);
                if (k >= n)
                    break;
                if (p[k] != '=')
                    return false;
                k = SkipSpace (p, n, k + 1);
                if (k >= n)
                    break;
                const uint8_t quote = p[k];
                if (quote != '"' && quote != '\'')
                    return false;
                for (++k; k < n && p[k] != quote; ++k)
                    if (p[k] == '&')
                    {
                        const size_t len = EntityLength (p + k, n - k);
                        if (len == 0)
                            return false;
                        k += len - 1;
                    }
                if (k < n)
                    ++k; // the closing quote
            }
            if (! empty)
                if (++depth > kMaxXmlDepth)
                    return false;
            i = k;
        }
    }
    return true;
}
} // namespace

bool IsSafeXmlText (const void* data, size_t size, size_t maxBytes)
{
    if (data == nullptr || size == 0 || size > maxBytes)
        return false;
    auto* p = static_cast<const uint8_t*> (data);
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    {
        p += 3;
        size -= 3;
    }
    return IsStrictUtf8 (p, size) && IsSafeMarkup (p, size);
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const void* data, size_t size, size_t maxBytes)
{
    if (! IsSafeXmlText (data, size, maxBytes))
        return nullptr;
    auto* p = static_cast<const char*> (data);
    if (size >= 3 && std::memcmp (p, "\xEF\xBB\xBF", 3) == 0)
    {
        p += 3;
        size -= 3;
    }
    // Parsed from a string, the document has no input source: external entities stay unread.
    juce::XmlDocument doc (juce::String::fromUTF8 (p, (int) size));
    return doc.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text, size_t maxBytes)
{
    const size_t bytes = text.getNumBytesAsUTF8();
    return ParseXmlSafely (text.toRawUTF8(), bytes, maxBytes);
}

namespace
{
bool LoadBounded (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    const int64_t size = file.getSize();
    if (size <= 0 || (uint64_t) size > maxBytes)
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    // one byte more than allowed tells a file that grew since its size was taken
    out.setSize ((size_t) size + 1);
    const int got = in.read (out.getData(), (int) size + 1);
    if (got <= 0 || (size_t) got > maxBytes)
        return false;
    out.setSize ((size_t) got);
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> ParseXmlFileSafely (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;
    if (! LoadBounded (file, maxBytes, bytes))
        return nullptr;
    return ParseXmlSafely (bytes.getData(), bytes.getSize(), maxBytes);
}
