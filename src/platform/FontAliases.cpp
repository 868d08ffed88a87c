#include "platform/FontAliases.h"
#include "platform/CFontList.h"

#include <map>
#include <mutex>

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
    // Every text and note asks by name while it is measured; the installed list is made once a
    // run, so a name resolves the same way each time and searching the list once is enough.
    static std::mutex mutex;
    static std::map<juce::String, juce::String> resolved;
    const std::lock_guard<std::mutex> lock (mutex);
    if (const auto it = resolved.find (name); it != resolved.end())
        return it->second;

    // the family is drawn under the name given here: the framework must know it by then
    juce::String result = name;
    if (! RegisterFontFamily (name))
    {
        const auto target = GetFontAliasTarget (name);
        if (RegisterFontFamily (target))
            result = target;
    }
    resolved.emplace (name, result);
    return result;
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
