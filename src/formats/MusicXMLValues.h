#pragma once
#include <cmath>
#include <cstdint>
#include <juce_core/juce_core.h>

// Reading numbers and texts of MusicXML elements for the importer. Numbers are read as their
// leading digits (an optional sign first; no digits give the default), saturated so that no
// value from a file can overflow the arithmetic that follows.
namespace MusicXMLValues
{
constexpr int64_t kIntLimit = 1000000000; // far beyond any meaningful value, far from overflow

inline int64_t ParseInt (const juce::String& text, int64_t def)
{
    const juce::String trimmed = text.trimStart(); // the pointer must not outlive its string
    auto p = trimmed.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    if (! juce::CharacterFunctions::isDigit (*p))
        return def;
    int64_t v = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        v = std::min<int64_t> (kIntLimit, v * 10 + (*p - '0'));
        ++p;
    }
    return negative ? -v : v;
}

// Child element's text as an integer.
inline int64_t ChildInt (const juce::XmlElement& e, const char* child, int64_t def = 0)
{
    const juce::XmlElement* c = e.getChildByName (child);
    return c != nullptr ? ParseInt (c->getAllSubText(), def) : def;
}

inline int64_t AttrInt (const juce::XmlElement& e, const char* name, int64_t def = 0)
{
    return e.hasAttribute (name) ? ParseInt (e.getStringAttribute (name), def) : def;
}

// A real number; text that is no finite number gives def.
inline double ParseReal (const juce::String& text, double def)
{
    const juce::String t = text.trim();
    if (t.isEmpty() || ! (juce::CharacterFunctions::isDigit (t[0]) || t[0] == '-' || t[0] == '+' || t[0] == '.'))
        return def;
    const double v = t.getDoubleValue();
    return std::isfinite (v) && std::abs (v) < 1e9 ? v : def;
}

inline double AttrReal (const juce::XmlElement& e, const char* name, double def = 0)
{
    return e.hasAttribute (name) ? ParseReal (e.getStringAttribute (name), def) : def;
}

inline juce::String ChildText (const juce::XmlElement& e, const char* child)
{
    const juce::XmlElement* c = e.getChildByName (child);
    return c != nullptr ? c->getAllSubText() : juce::String();
}

inline int ClampInt (int64_t v, int lo, int hi) { return (int) std::clamp<int64_t> (v, lo, hi); }

// "over"/"above" 1, "under"/"below" -1, else 0.
inline int Placement (const juce::String& s)
{
    if (s == "over" || s == "above")
        return 1;
    if (s == "under" || s == "below")
        return -1;
    return 0;
}
} // namespace MusicXMLValues

// Names both directions share: step letters by diatonic step, note types by the program's
// value index (0 breve .. 8 128th), and the clef of each clef code.
inline constexpr const char* gXmlStepNames[7] = { "C", "D", "E", "F", "G", "A", "B" };
inline constexpr const char* gXmlTypeNames[9] = { "breve", "whole", "half", "quarter", "eighth", "16th", "32nd", "64th", "128th" };

struct TXmlClef
{
    const char* sign;
    int line;
    int octaveChange;
};
// A dynamic whose name has three letters or more stands this much further right than its
// relative-x (hundredths of a space): the reader adds it, the writer takes it off.
inline constexpr int XmlDynamicNameShift (int nameLength) { return nameLength >= 3 ? 50 * nameLength - 100 : 0; }

// The tablature sign is the schema's "TAB".
inline constexpr TXmlClef gXmlClefs[14] = {
    { "G", 2, 0 }, { "F", 4, 0 }, { "C", 3, 0 }, { "C", 4, 0 }, { "C", 1, 0 }, { "C", 2, 0 }, { "C", 5, 0 },
    { "G", 2, 1 }, { "F", 4, 1 }, { "G", 2, -1 }, { "F", 4, -1 }, { "percussion", 1, 0 }, { "percussion", 1, 0 }, { "TAB", 1, 0 },
};
