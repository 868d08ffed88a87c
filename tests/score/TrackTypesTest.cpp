#include <gtest/gtest.h>
#include <fstream>
#include <regex>
#include <sstream>
#include "TestPaths.h"
#include <juce_core/juce_core.h>

// A track's type is compared and set by its name (CTrack::kPercussion, ...): a bare 3 or 4
// reads like a staff count, and a second private name for one can drift from the record's.
TEST (TrackTypes, AreNamedOnlyInTheTrackHeader)
{
    const std::regex rawType (R"(m_trackType\s*([!=<>]=?|=)\s*[0-9])");
    const std::regex localName (R"(constexpr\s+int\s+k\w*(Percussion|Tablature|Tab)\w*\s*=\s*[34]\s*[;,])");
    auto files = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("src").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h");
    ASSERT_GT (files.size(), 100);
    for (const auto& f : files)
    {
        std::ifstream in (f.getFullPathName().toStdString());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // the expressions are slow on whole files: only those that name the field or a kind
        if (s.find ("m_trackType") != std::string::npos)
        {
            EXPECT_FALSE (std::regex_search (s, rawType)) << f.getFullPathName();
        }
        if (s.find ("Percussion") != std::string::npos || s.find ("Tab") != std::string::npos)
        {
            EXPECT_FALSE (std::regex_search (s, localName)) << f.getFullPathName();
        }
    }
}
