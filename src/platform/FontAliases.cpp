#include "platform/FontAliases.h"
#include "platform/CFontList.h"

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

bool IsInstalledFamily (const juce::String& name)
{
    return name.isNotEmpty() && GetInstalledFontList().HasFamily (name);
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
    // the family is drawn under the name given here: the framework must know it by then
    if (RegisterFontFamily (name))
        return name;

    const auto target = GetFontAliasTarget (name);
    return RegisterFontFamily (target) ? target : name;
}

bool IsFontInstalled (const juce::String& name)
{
    // only asks: the framework learns a family when it is resolved for drawing
    return IsInstalledFamily (name) || IsInstalledFamily (GetFontAliasTarget (name));
}

juce::StringArray GetFontAliasNames()
{
    juce::StringArray names;
    for (const auto& alias : kFontAliases)
        names.add (alias.name);
    return names;
}
