#include <gtest/gtest.h>
#include <fstream>
#include <regex>
#include <sstream>
#include "TestPaths.h"
#include <juce_core/juce_core.h>

// Every state flag byte is named once, in app/Flags.h: a raw index or a second private name
// for one lets two parts of the program disagree about what a byte means.
TEST (Flags, IndicesAreNamedOnlyInTheFlagsHeader)
{
    const std::regex rawIndex (R"(gFlags\s*\[\s*[0-9])");
    const std::regex localName (R"(constexpr\s+int\s+kFlag\w+\s*=\s*[0-9]{1,2}\s*;)");
    auto files = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("src").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h");
    ASSERT_GT (files.size(), 100);
    files.addArray (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("bench").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"));
    for (const auto& f : files)
    {
        if (f.getFileName() == "Flags.h")
            continue;
        std::ifstream in (f.getFullPathName().toStdString());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        EXPECT_FALSE (std::regex_search (s, rawIndex)) << f.getFullPathName();
        EXPECT_FALSE (std::regex_search (s, localName)) << f.getFullPathName();
    }
}
