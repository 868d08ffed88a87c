#include "platform/FontAliases.h"

namespace
{
struct FontAlias
{
    const char* name;
    const char* target;
};

// Only families whose glyph widths match, so text keeps its layout.
constexpr FontAlias kFontAliases[] = {
    { "Arial",                 "Liberation Sans" },
    { "Arial MT",              "Liberation Sans" },
    { "Helvetica",             "Liberation Sans" },
    { "Helvetica Neue",        "Liberation Sans" },
    { "Times New Roman",       "Liberation Serif" },
    { "Times New Roman PSMT",  "Liberation Serif" },
    { "Times",                 "Liberation Serif" },
    { "Times Roman",           "Liberation Serif" },
    { "Courier New",           "Liberation Mono" },
    { "Courier",               "Liberation Mono" },
};

const juce::StringArray& InstalledFamilies()
{
    static const juce::StringArray families = juce::Font::findAllTypefaceNames();
    return families;
}

bool IsInstalledFamily (const juce::String& name)
{
    return name.isNotEmpty() && InstalledFamilies().contains (name, false);
}
} // namespace

juce::String GetFontAliasTarget (const juce::String& name)
{
    for (const auto& alias : kFontAliases)
        if (name == alias.name)
            return alias.target;

    return {};
}

juce::String ResolveFontAlias (const juce::String& name)
{
    if (IsInstalledFamily (name))
        return name;

    const auto target = GetFontAliasTarget (name);
    return IsInstalledFamily (target) ? target : name;
}

bool IsFontInstalled (const juce::String& name)
{
    return IsInstalledFamily (ResolveFontAlias (name));
}

juce::StringArray GetFontAliasNames()
{
    juce::StringArray names;
    for (const auto& alias : kFontAliases)
        names.add (alias.name);
    return names;
}
