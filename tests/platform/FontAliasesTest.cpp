/*
 * Checks how font names are swapped for Liberation families, from the bare table up to the
 * typeface the framework draws with. The table lookup gives an empty string for a name without an
 * alias, while resolving gives such a name back unchanged. The tests past the table need the
 * Liberation fonts installed.
 */
#include <gtest/gtest.h>
#include "platform/CFontList.h"
#include "platform/FontAliases.h"

TEST (FontAliases, TableGivesLiberationStandIns)
{
    struct Case { const char* name; const char* target; };
    const Case cases[] = {
        { "Arial", "Liberation Sans" },
        { "Helvetica", "Liberation Sans" },
        { "Times New Roman", "Liberation Serif" },
        { "Times", "Liberation Serif" },
        { "Courier New", "Liberation Mono" },
        { "Courier", "Liberation Mono" },
        { "arial", "" },             // names compare exactly
        { "Arial Black", "" },       // not metric-compatible with any
        { "FerunelU", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (GetFontAliasTarget (c.name), juce::String (c.target));
    }
}

TEST (FontAliases, CoreTextFontsResolveToInstalledFamilies)
{
    const auto installed = GetInstalledFontList().GetFamilies();

    for (const char* name : { "Arial", "Times New Roman", "Courier New", "Helvetica" })
    {
        SCOPED_TRACE (name);
        // Resolving comes before the font below is made: it also makes the framework learn the
        // family, and a font made earlier would get a typeface with an empty name.
        const auto resolved = ResolveFontAlias (name);
        EXPECT_TRUE (resolved.startsWith ("Liberation ")) << resolved;
        EXPECT_TRUE (installed.contains (resolved)) << resolved;
        EXPECT_TRUE (IsFontInstalled (name));

        // The framework really draws with the stand-in, not its default font.
        juce::Font font (resolved, 12.0f, juce::Font::plain);
        EXPECT_EQ (font.getTypefacePtr()->getName(), resolved);
    }
}

TEST (FontAliases, InstalledAndUnknownNamesStayAsTheyAre)
{
    EXPECT_EQ (ResolveFontAlias ("Liberation Serif"), "Liberation Serif");
    EXPECT_EQ (ResolveFontAlias ("FerunelU"), "FerunelU");
    // An unchanged result doesn't prove the font exists; only IsFontInstalled tells the two apart.
    EXPECT_EQ (ResolveFontAlias ("No Such Font 5"), "No Such Font 5");
    EXPECT_FALSE (IsFontInstalled ("No Such Font 5"));
    EXPECT_FALSE (IsFontInstalled ("arial"));
    EXPECT_FALSE (IsFontInstalled (""));
}

TEST (FontAliases, EveryAliasNameHasAnInstalledStandIn)
{
    const auto names = GetFontAliasNames();
    // These two names also keep the loop below from passing on an empty list.
    EXPECT_TRUE (names.contains ("Arial"));
    EXPECT_TRUE (names.contains ("Times New Roman"));
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        EXPECT_TRUE (GetFontAliasTarget (name).isNotEmpty());
        EXPECT_TRUE (IsFontInstalled (name));
    }
}
