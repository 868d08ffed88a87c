/*
 * Keeps the table of font names and converts between its indexes, stored font records and JUCE
 * fonts. LoadFontNames must fill the table first, because the other functions take their indexes
 * from its sorted order. Making a font goes from index to name to installed typeface and enlarges
 * the result by kFontHeightFactor; MakeFontInfo divides that factor out again. gDefaultTextFont
 * stands in wherever an index or name leads nowhere.
 */
#include "app/TFontInfo.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "platform/CFontList.h"
#include "platform/FontAliases.h"

#include <mutex>
#include <unordered_map>

juce::StringArray gFontNames;

const char* const gMusicFontNames[13] = { "Ferunel", "Ferunel New", "FerunelU", "Ferunel GrooveU", "Anastasia",
                                          "Inkpen", "Inkpen2", "Jazz", "Opus", "Maestro", "Petrucci", "Reprise",
                                          "Helsinki" };

void LoadFontNames (juce::StringArray& names)
{
    names.clear();
    // Family names that begin with a dot are left out of the table.
    for (const auto& name : GetInstalledFontList().GetFamilies())
        if (! name.startsWithChar ('.'))
            names.addIfNotAlreadyThere (name);
    // Core font names of other systems stand in the table when their stand-in is installed, so
    // files keep the names they were written with.
    for (const auto& alias : GetFontAliasNames())
        if (IsFontInstalled (alias))
            names.addIfNotAlreadyThere (alias);
    // Sorting comes last because it fixes the indexes: after a reload with other fonts, an index
    // kept from before can name a different font.
    names.sort (true);
}

int GetFontCount (const juce::StringArray& names) { return names.size(); }

juce::String GetFontName (const juce::StringArray& names, int index)
{
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
}

// The search is case-sensitive, so "maestro" does not find "Maestro".
int FindFontIndex (const juce::StringArray& names, const juce::String& name, bool useDefault)
{
    int index = names.indexOf (name, false);
    if (index >= 0)
        return index;

    // Scores written with Windows Chinese fonts show in the corresponding installed fonts.
    juce::String substitute = "STSong";
    // Any name not listed here keeps STSong as its substitute, so the default or -1 is reached
    // only when the substitute is missing from the table too.
    if (name == "KaiTi")
        substitute = "STKaiti";
    else if (name == "FangSong")
        substitute = "STFangsong";
    else if (name == "Microsoft YaHei" || name == "SimHei")
        substitute = "STHeiti";
    index = names.indexOf (substitute, false);
    if (index >= 0)
        return index;
    return useDefault ? gDefaultTextFont.index : -1;
}

namespace
{
// Holds the name, not the index, so a cached font stays correct if the table changes.
struct TMadeFontKey
{
    juce::String name;
    int style;
    float size;
    bool operator== (const TMadeFontKey& o) const { return style == o.style && size == o.size && name == o.name; }
};

struct TMadeFontHash
{
    size_t operator() (const TMadeFontKey& k) const
    {
        // Equal keys must hash alike; a collision costs only time, since operator== decides. The
        // shift by 40 needs a 64-bit size_t.
        return (size_t) k.name.hashCode64() ^ ((size_t) k.style << 40) ^ std::hash<float>() (k.size);
    }
};
} // namespace

juce::Font MakeFontFromIndex (const juce::StringArray& names, int index, int style, float size)
{
    // Catches the -1 of a typeface that is not installed.
    if (! juce::isPositiveAndBelow (index, names.size()))
        index = gDefaultTextFont.index;
    // A layout makes the same few fonts for every note and text it measures: each is made once.
    // A name resolves the same way all run (ResolveFontAlias), so the made font stays right.
    static std::mutex mutex;
    static std::unordered_map<TMadeFontKey, juce::Font, TMadeFontHash> made;
    TMadeFontKey key { GetFontName (names, index), style, size };
    // The map is shared by all callers, so the lock covers lookup, making and insertion. Fonts are
    // returned by value, which keeps them valid after the map is cleared.
    const std::lock_guard<std::mutex> lock (mutex);
    if (const auto it = made.find (key); it != made.end())
        return it->second;
    juce::String typeface = ResolveFontAlias (key.name);
    juce::Font font = typeface.isEmpty() ? juce::Font (1.0f, style) : juce::Font (typeface, 1.0f, style);
    // The point size is converted to a JUCE height first, and that height is then enlarged: a 10
    // point record gives a font of 13 points.
    font = font.withPointHeight (size);
    font.setHeight (font.getHeight() * kFontHeightFactor);
    // bounded: a score names few fonts, but sizes come from files and sliders
    if (made.size() >= 4096)
        made.clear();
    // The key is moved here, after its last use.
    made.emplace (std::move (key), font);
    return font;
}

juce::Font MakeFont (const juce::StringArray& names, const TFontInfo& info)
{
    return MakeFontFromIndex (names, info.index, info.style, (float) info.size);
}

TFontInfo MakeFontInfo (const juce::StringArray& names, const juce::Font& font)
{
    TFontInfo info {};
    info.index = (int16_t) FindFontIndex (names, font.getTypefaceName(), true);
    // Undoes the enlargement and rounds: 13 points gives 10 + 0.49, cut to 10. The 0.49 also
    // absorbs a quotient that falls just short of a whole number.
    info.size = (int16_t) (int) ((float) (font.getHeightInPoints() / kFontHeightFactor) + 0.49f);
    info.style = (uint8_t) font.getStyleFlags();
    return info;
}

void GetFontMetrics (const juce::Font& font, TFontMetrics& m)
{
    m.height = font.getHeight();
    m.ascent = font.getAscent();
    m.descent = font.getDescent();
    m.leading = m.height - (m.ascent + m.descent);
}

// The index >= 0 test keeps -1 from matching a program font that is itself not installed. Other
// fonts are compared by name, ignoring case.
bool IsMusicFont (const juce::StringArray& names, int index)
{
    // the program's music fonts, whatever their names
    if (index >= 0 && (index == gDefaultMusicFont.index || index == gGrooveMusicFont.index || index == gBravuraFont.index))
        return true;
    if (! juce::isPositiveAndBelow (index, names.size()))
        return false;
    for (auto* musicName : gMusicFontNames)
        if (names[index].equalsIgnoreCase (musicName))
            return true;
    return false;
}

// Knows only the program's three fonts: another installed font such as Petrucci counts for
// IsMusicFont but not here.
bool IsMusicFontIndex (int index)
{
    return index == gDefaultMusicFont.index || index == gBravuraFont.index || index == gGrooveMusicFont.index;
}

// 70 percent, rounded: 12 gives 8.4 and then 8, 24 gives 16.8 and then 17.
int ShrinkSize (int v) { return (int) ((float) v * 0.7f + 0.5f); }

void ShrinkFont (TFontInfo& info) { info.size = (int16_t) ShrinkSize (info.size); }

// Item IDs are the table index plus 1, because JUCE reserves ID 0 for "nothing selected"; subtract
// 1 to get the index back.
void FillFontCombo (const juce::StringArray& names, juce::ComboBox& box)
{
    box.clear (juce::sendNotificationAsync);
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
}

// IDs are the style bits plus 1: bold (1) is item 2, italic (2) is item 3, both (3) is item 4.
void FillFontStyleCombo (juce::ComboBox& box)
{
    box.clear (juce::sendNotificationAsync);
    box.addItem (TRANS ("Regular"), 1);
    box.addItem (TRANS ("Bold"), 2);
    box.addItem (TRANS ("Italic"), 3);
    box.addItem (TRANS ("Bold Italic"), 4);
}
