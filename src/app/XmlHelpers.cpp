/*
 * Turns number arrays and font records into single XML attributes and back. The typed array
 * functions differ only in their casts and share one writer and one reader, while the font
 * functions and the TFontInfo members end in one pair that translates between a font's index and
 * its name. Reading is lenient: absent or short text falls back to zeros or leaves the font as it
 * was, and counts or ranges are checked before they are used.
 */
#include "app/XmlHelpers.h"
#include "app/FontSizes.h"
#include <algorithm>
#include <limits>

namespace
{
template <typename T, typename ToText>
void SetArray (juce::XmlElement& e, const juce::String& name, const T* values, int n, ToText toText)
{
    // An attribute already present under this name stays as it is.
    if (n <= 0)
        return;
    juce::String text;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
            text << ',';
        text << toText (values[i]);
    }
    e.setAttribute (name, text);
}

// Calls put(i, value) for each comma-separated value, at most n; the rest stay as zeroed.
template <typename Put>
void ReadArray (const juce::String& text, int n, Put put)
{
    // Eats the text from the front. "3,,5" gives 3, 0, 5 because an empty piece reads as 0;
    // "3,0,-12" with n = 2 stops after 3 and 0.
    auto rest = text;
    for (int i = 0; i < n && rest.isNotEmpty(); ++i)
    {
        const int comma = rest.indexOfChar (',');
        put (i, (comma < 0 ? rest : rest.substring (0, comma)).getIntValue());
        rest = comma < 0 ? juce::String() : rest.substring (comma + 1);
    }
}
} // namespace

void SetXmlIntArray (juce::XmlElement& e, const char* name, const int32_t* values, int n)
{
    SetArray (e, name, values, n, [] (int32_t v) { return juce::String (v); });
}

void GetXmlIntArray (const juce::XmlElement& e, const char* name, int32_t* values, int n)
{
    // Zeroed first because the reader stops at the end of the text; the max keeps a negative n
    // from making a backward range.
    std::fill (values, values + std::max (n, 0), 0);
    auto text = e.getStringAttribute (name);
    // Attribute names are case-sensitive, so the capitalised spelling needs its own lookup. It is
    // tried for this one name only.
    if (text.isEmpty() && juce::String (name) == "values")
        text = e.getStringAttribute ("Values");
    ReadArray (text, n, [values] (int i, int v) { values[i] = v; });
}

int GetXmlIntInRange (const juce::XmlElement& e, const char* name, int fallback, int lo, int hi)
{
    if (! e.hasAttribute (name))
        return fallback;
    // Read as 64 bits so that a number too large for an int is still large when clamped:
    // 4294967297 becomes hi, where an int would have wrapped it to 1. Text without a number reads
    // as 0 and is clamped too.
    const int64_t v = e.getStringAttribute (name).getLargeIntValue();
    return (int) std::clamp<int64_t> (v, lo, hi);
}

void SetXmlShortArray (juce::XmlElement& e, const char* name, const int16_t* values, int n)
{
    SetArray (e, name, values, n, [] (int16_t v) { return juce::String ((int) v); });
}

void GetXmlShortArray (const juce::XmlElement& e, const char* name, int16_t* values, int n)
{
    std::fill (values, values + std::max (n, 0), (int16_t) 0);
    ReadArray (e.getStringAttribute (name), n, [values] (int i, int v) { values[i] = (int16_t) v; });
}

void SetXmlByteArray (juce::XmlElement& e, const char* name, const uint8_t* values, int n)
{
    SetArray (e, name, values, n, [] (uint8_t v) { return juce::String ((int) v); });
}

void GetXmlByteArray (const juce::XmlElement& e, const char* name, uint8_t* values, int n)
{
    std::fill (values, values + std::max (n, 0), (uint8_t) 0);
    ReadArray (e.getStringAttribute (name), n, [values] (int i, int v) { values[i] = (uint8_t) v; });
}

void SetFontAttribute (juce::XmlElement& e, const char* name, const TFontInfo& font)
{
    // The name is stored, not the index, which has a meaning only within gFontNames.
    e.setAttribute (name, GetFontName (gFontNames, font.index) + "," + juce::String ((int) font.size) + ","
                              + juce::String ((int) font.style));
}

void SetXmlFont (juce::XmlElement& e, const char* name, const TFontInfo& font) { SetFontAttribute (e, name, font); }

void GetFontAttribute (const juce::XmlElement& e, const char* name, TFontInfo& font)
{
    const auto text = e.getStringAttribute (name);
    if (text.isEmpty())
        return;
    // "Times New Roman,10,0" splits into the name and "10,0", then size 10 and style 0. Missing
    // pieces read as 0, and the size is clamped after that.
    const auto fontName = text.upToFirstOccurrenceOf (",", false, false);
    auto rest = text.fromFirstOccurrenceOf (",", false, false);
    font.index = (int16_t) FindFontIndex (gFontNames, fontName, true);
    font.size = ClampFontSize (rest.upToFirstOccurrenceOf (",", false, false).getIntValue());
    rest = rest.fromFirstOccurrenceOf (",", false, false);
    font.style = (uint8_t) rest.upToFirstOccurrenceOf (",", false, false).getIntValue();
}

void GetXmlFont (const juce::XmlElement& e, const char* name, TFontInfo& font) { GetFontAttribute (e, name, font); }

void TFontInfo::WriteAttribute (const TFontInfo& font, juce::XmlElement& element, const char* name)
{
    SetFontAttribute (element, name, font);
}

void TFontInfo::ReadAttribute (TFontInfo& font, const juce::XmlElement& element, const char* name)
{
    GetFontAttribute (element, name, font);
}

bool DecodeCountedBase64 (const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    const int dot = text.indexOfChar ('.');
    // Needs one to ten digits before the dot; the largest int has ten.
    if (dot <= 0 || dot > 10 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;
    const int64_t declared = text.substring (0, dot).getLargeIntValue();
    // Each character carries six bits, so "3.ABCD" has 4 * 6 / 8 = 3 bytes available and a
    // declared 4 would be refused.
    const int64_t available = (int64_t) (text.length() - dot - 1) * 6 / 8;
    if (declared > available || declared > (int64_t) std::numeric_limits<int>::max())
        return false;
    return out.fromBase64Encoding (text);
}
