#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// Declared only: records that hold a TFontInfo stay clear of the interface modules.
namespace juce { class ComboBox; class Font; }

// A font as items, preferences and settings store it: an index into gFontNames (valid for
// one run only; files store the name), a size in points and the framework's style bits.
struct TFontInfo
{
    int16_t index; // -1 when the typeface is not installed
    int16_t size;  // points
    uint8_t style; // 1 bold, 2 italic (4 underlined passes through)
    uint8_t pad;

    bool operator== (const TFontInfo& o) const { return index == o.index && size == o.size && style == o.style; }

    static void WriteAttribute (const TFontInfo& font, juce::XmlElement& element, const char* name);
    static void ReadAttribute (TFontInfo& font, const juce::XmlElement& element, const char* name);
};
static_assert (sizeof (TFontInfo) == 6);

struct TFontMetrics
{
    float height;
    float ascent;
    float descent;
    int32_t width; // only filled by CArtist::GetCharBounds
    float leading;
};

// Installed typeface family names, sorted ignoring case; filled once at start-up.
extern juce::StringArray gFontNames;
// Names of known music fonts, consulted by IsMusicFont.
extern const char* const gMusicFontNames[13];

// Each text and music glyph is drawn this much taller than the framework's font of the
// record's point size.
constexpr float kFontHeightFactor = 1.3f;

void LoadFontNames (juce::StringArray& names);
int GetFontCount (const juce::StringArray& names);
juce::String GetFontName (const juce::StringArray& names, int index); // "" when out of range
// Exact match, then the Chinese-font substitute, then gDefaultTextFont's index (useDefault) or -1.
int FindFontIndex (const juce::StringArray& names, const juce::String& name, bool useDefault);
juce::Font MakeFont (const juce::StringArray& names, const TFontInfo& info);
juce::Font MakeFontFromIndex (const juce::StringArray& names, int index, int style, float size);
TFontInfo MakeFontInfo (const juce::StringArray& names, const juce::Font& font);
void GetFontMetrics (const juce::Font& font, TFontMetrics& m);
bool IsMusicFont (const juce::StringArray& names, int index);
bool IsMusicFontIndex (int index);
void ShrinkFont (TFontInfo& info);
int ShrinkSize (int v);
void FillFontCombo (const juce::StringArray& names, juce::ComboBox& box);
void FillFontStyleCombo (juce::ComboBox& box);
