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
    // the palettes' blocks of ids, by their first id
    const std::string palettes = ReadText (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("src/drawing/PaletteNames.h"));
    const std::regex block (R"(\bk\w+Commands\s*=\s*0x([0-9a-fA-F]{4})\b)");
    for (std::sregex_iterator it (palettes.begin(), palettes.end(), block), end; it != end; ++it)
        ids.insert (std::stoi ((*it)[1].str(), nullptr, 16));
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
        std::regex (R"(\b(m_)?(id|cmd|command|result|toolId|nextCmd|next)\s*([=!<>]=?|[-+])\s*\(?\s*(0x[0-9a-fA-F]{4}|[0-9]{4,5}))"),
        std::regex (R"(\b0x[0-9a-fA-F]{4}\s*[-+])"),
        std::regex (R"(\b[0-9]{4,5}\s*[-+]\s*(m_)?(id|cmd|command|gTool|cell|tool|i|a|c|v)\b)"),
        std::regex (R"(\{\s*[0-9]{4,5}\s*,\s*[0-9]{4,5}\s*\})"),
        std::regex (R"(new\s+C\w+(Tool|Task)\s*\(|StartTool\s*<)"),
    };
    for (const auto& r : contexts)
        if (std::regex_search (code, r))
            return true;
    return false;
}

// The numbers of four or five digits, or four hex digits, in code that are named ids (the
// regular expressions run only on such lines).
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
        const bool hex = code.compare (i, 2, "0x") == 0 || code.compare (i, 2, "0X") == 0;
        const size_t first = hex ? i + 2 : i;
        size_t j = first;
        while (j < code.size() && (hex ? std::isxdigit ((unsigned char) code[j]) : std::isdigit ((unsigned char) code[j])))
            ++j;
        const bool word = (i == 0 || ! (std::isalnum ((unsigned char) code[i - 1]) || code[i - 1] == '_'))
                       && (j == code.size() || ! (std::isalnum ((unsigned char) code[j]) || code[j] == '_'));
        const size_t digits = j - first;
        if (word && (hex ? digits == 4 : digits >= 4 && digits <= 5))
        {
            const int value = std::stoi (code.substr (first, digits), nullptr, hex ? 16 : 10);
            if (ids.count (value) != 0)
                found.push_back (value);
        }
        i = j;
    }
    return found;
}

bool IsCommandTable (const juce::String& name)
{
    return name == "CommandIds.h" || name == "CommandGroups.h" || name == "CommandTables.cpp" || name == "CommandTexts.cpp"
           || name == "PaletteNames.h";
}
} // namespace

// A command id is named once, in app/CommandIds.h; only the command tables list the numbers.
// A raw id elsewhere is a second spelling that a renumbering or a grep misses.
TEST (CommandIds, NamedOnlyInTheCommandTables)
{
    const std::set<int> ids = NamedIds();
    ASSERT_GT (ids.size(), 300u);
    ASSERT_EQ (ids.count (8193), 1u); // Open
    ASSERT_EQ (ids.count (0x5600), 1u); // the Dynamics palette's block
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

namespace
{
// The body of each switch on the tool set, from its opening brace to the matching one.
std::vector<std::string> ToolSetSwitches (const std::string& code)
{
    std::vector<std::string> bodies;
    const std::regex head (R"(switch\s*\(\s*(?:\w+\s*\.\s*)?(gToolSet|m_toolSet)\s*\)\s*\{)");
    for (std::sregex_iterator it (code.begin(), code.end(), head), end; it != end; ++it)
    {
        const size_t start = (size_t) (it->position() + it->length());
        size_t i = start;
        for (int depth = 1; i < code.size() && depth > 0; ++i)
            depth += code[i] == '{' ? 1 : code[i] == '}' ? -1 : 0;
        bodies.push_back (code.substr (start, i - start));
    }
    return bodies;
}

std::string WithoutLineComments (const std::string& text)
{
    std::istringstream in (text);
    std::string out, line;
    while (std::getline (in, line))
        out += line.substr (0, line.find ("//")) + "\n";
    return out;
}
} // namespace

// The tool panel's pages, the tool sets and the cursor modes are named in app/ToolIds.h and
// panels/tools/TToolState.h: a bare "gToolSet == 9" reads like a count and drifts from the
// palette table.
TEST (ToolIds, PagesToolSetsAndModesAreNamed)
{
    const std::regex compared (R"(\b(gToolPanelPage|gToolSet|m_toolSet|gCursorMode)\s*([!=<>]=?|=)\s*-?[0-9])");
    const std::regex passed (R"(\b(SelectTool|SelectToolSet|ShowPalette|SetActiveBox|GetToolTips)\s*\(\s*-?[0-9])");
    const std::regex labelled (R"(\bcase\s+-?[0-9]+\s*:)");
    auto files = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("src").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h");
    ASSERT_GT (files.size(), 100);
    int switches = 0;
    for (const auto& f : files)
    {
        const std::string text = ReadText (f);
        // the expressions are slow on whole files: only those that name the tool state
        if (text.find ("gToolPanelPage") == std::string::npos && text.find ("gToolSet") == std::string::npos
            && text.find ("m_toolSet") == std::string::npos && text.find ("gCursorMode") == std::string::npos
            && text.find ("SelectTool") == std::string::npos && text.find ("Palette") == std::string::npos)
            continue;
        const std::string code = WithoutLineComments (text);
        std::smatch m;
        if (std::regex_search (code, m, compared))
            ADD_FAILURE() << f.getFullPathName() << ": " << m.str();
        if (std::regex_search (code, m, passed))
            ADD_FAILURE() << f.getFullPathName() << ": " << m.str();
        for (const std::string& body : ToolSetSwitches (code))
        {
            ++switches;
            if (std::regex_search (body, m, labelled))
                ADD_FAILURE() << f.getFullPathName() << ": a tool set by number in a switch: " << m.str();
        }
    }
    EXPECT_GE (switches, 4); // the page view's, the tool panel's and the palette's switches were read
}
