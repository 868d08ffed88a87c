#include <gtest/gtest.h>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "TestPaths.h"
#include <juce_core/juce_core.h>

namespace
{
std::string ReadText (const juce::File& f)
{
    std::ifstream in (f.getFullPathName().toStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ids that app/CommandIds.h names.
std::set<int> NamedIds()
{
    const std::string header = ReadText (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("src/app/CommandIds.h"));
    const std::regex def (R"(constexpr\s+int\s+kCmd\w+\s*=\s*([0-9]+)\s*;)");
    std::set<int> ids;
    for (std::sregex_iterator it (header.begin(), header.end(), def), end; it != end; ++it)
        ids.insert (std::stoi ((*it)[1].str()));
    return ids;
}

// Lines that use a number as a command id: a case label, a dispatcher call, a comparison
// with or arithmetic on an id, an id range, a task or tool built with its command.
bool UsesCommandIds (const std::string& code)
{
    static const std::regex contexts[] = {
        std::regex (R"(\bcase\s+[0-9]{4,5}\s*:)"),
        std::regex (R"([cC]ommand\w*\s*\()"),
        std::regex (R"(\b(BeginCruise|TCommandRow|tip|In|InRanges|Items|AddItems|AddRange)\b\s*[({])"),
        std::regex (R"(\bTCommandRow\b)"),
        std::regex (R"(\b(m_)?(id|cmd|command|result|toolId|nextCmd|next)\s*([=!<>]=?|[-+])\s*\(?\s*[0-9]{4,5})"),
        std::regex (R"(\b[0-9]{4,5}\s*[-+]\s*(m_)?(id|cmd|command|gTool|cell|tool|i|a|c|v)\b)"),
        std::regex (R"(\{\s*[0-9]{4,5}\s*,\s*[0-9]{4,5}\s*\})"),
        std::regex (R"(new\s+C\w+(Tool|Task)\s*\(|StartTool\s*<)"),
    };
    for (const auto& r : contexts)
        if (std::regex_search (code, r))
            return true;
    return false;
}

// The numbers of four or five digits in code that are named ids (the regular expressions run
// only on such lines).
std::vector<int> NamedNumbersIn (const std::string& code, const std::set<int>& ids)
{
    std::vector<int> found;
    for (size_t i = 0; i < code.size();)
    {
        if (! std::isdigit ((unsigned char) code[i]))
        {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < code.size() && std::isdigit ((unsigned char) code[j]))
            ++j;
        const bool word = (i == 0 || ! (std::isalnum ((unsigned char) code[i - 1]) || code[i - 1] == '_'))
                       && (j == code.size() || ! (std::isalnum ((unsigned char) code[j]) || code[j] == '_'));
        if (word && j - i >= 4 && j - i <= 5 && ids.count (std::stoi (code.substr (i, j - i))) != 0)
            found.push_back (std::stoi (code.substr (i, j - i)));
        i = j;
    }
    return found;
}

bool IsCommandTable (const juce::String& name)
{
    return name == "CommandIds.h" || name == "CommandGroups.h" || name == "CommandTables.cpp" || name == "CommandTexts.cpp";
}
} // namespace

// A command id is named once, in app/CommandIds.h; only the command tables list the numbers.
// A raw id elsewhere is a second spelling that a renumbering or a grep misses.
TEST (CommandIds, NamedOnlyInTheCommandTables)
{
    const std::set<int> ids = NamedIds();
    ASSERT_GT (ids.size(), 300u);
    ASSERT_EQ (ids.count (8193), 1u); // Open
    auto files = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("src").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h");
    ASSERT_GT (files.size(), 100);
    for (const auto& f : files)
    {
        if (IsCommandTable (f.getFileName()) || f.getFullPathName().contains ("/src/synth/"))
            continue;
        std::istringstream text (ReadText (f));
        std::string line;
        for (int n = 1; std::getline (text, line); ++n)
        {
            const std::string code = line.substr (0, line.find ("//"));
            const std::vector<int> named = NamedNumbersIn (code, ids);
            if (! named.empty() && UsesCommandIds (code))
                for (const int id : named)
                    ADD_FAILURE() << f.getFullPathName() << ":" << n << ": " << id << " is a command id: " << line;
        }
    }
}
