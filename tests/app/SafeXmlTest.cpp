#include <gtest/gtest.h>
#include <string>
#include "app/SafeXml.h"

namespace
{
bool Safe (const std::string& text, size_t maxBytes = kMaxXmlBytes) { return IsSafeXmlText (text.data(), text.size(), maxBytes); }

std::string Nested (int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}
} // namespace

TEST (SafeXml, TextTheParserCanTakeSafely)
{
    struct TCase
    {
        const char* name;
        std::string text;
        bool safe;
    };
    const TCase cases[] = {
        { "plain", "<?xml version=\"1.0\"?>\n<A b=\"1\"><C/>text</A>", true },
        { "byte-order mark", "\xEF\xBB\xBF<A/>", true },
        { "two-byte character", "<A t=\"\xC3\xA9\"/>", true },
        { "four-byte character", "<A t=\"\xF0\x9F\x8E\xB5\"/>", true },
        { "ends inside a character", "<A>\xE2", false },
        { "ends inside an attribute character", "<A t=\"\xE2\x82", false },
        { "stray continuation byte", "<A>\x80</A>", false },
        { "overlong form", "<A>\xC0\xAF</A>", false },
        { "surrogate", "<A>\xED\xA0\x80</A>", false },
        { "above U+10FFFF", "<A>\xF4\x90\x80\x80</A>", false },
        { "NUL inside", std::string ("<A>\0</A>", 8), false },
        { "named entities", "<A t=\"&amp;&lt;&gt;&quot;&apos;\">&AMP;</A>", true },
        { "numeric references", "<A t=\"&#10;&#x1F3B5;&#1;\"/>", true },
        { "unknown entity", "<A>&nbsp;</A>", false },
        { "unterminated hex reference", "<A t=\"&#x", false },
        { "hex reference without digits", "<A t=\"&#x;\"/>", false },
        { "reference to zero", "<A>&#0;</A>", false },
        { "reference above U+10FFFF", "<A>&#x110000;</A>", false },
        { "reference to a surrogate", "<A>&#55296;</A>", false },
        { "too many digits", "<A>&#0000000000001;</A>", false },
        { "bare ampersand", "<A>a & b</A>", false },
        { "comment may hold anything", "<A><!-- & \x01 < --></A>", true },
        { "CDATA may hold ampersands", "<A><![CDATA[a & b]]></A>", true },
        { "document type", "<!DOCTYPE score-partwise PUBLIC \"-//X//EN\" \"http://x/partwise.dtd\">\n<score-partwise/>", true },
        { "quoted '>' in a tag", "<A t=\"a>b\"><B/></A>", true },
        { "nesting at the limit", Nested ((int) kMaxXmlDepth), true },
        { "nesting beyond the limit", Nested ((int) kMaxXmlDepth + 1), false },
        { "deep nesting in a quoted value is not nesting", "<A t=\"" + Nested (1000) + "\"/>", true },
        { "ampersand inside a tag", "<A><B&#x", false },
        { "quote where a name belongs", "<A \"" + Nested ((int) kMaxXmlDepth + 1) + "\"/>", false },
        { "attribute without a value", "<A b><C/></A>", false },
        { "unquoted value", "<A b=1/>", false },
        { "'<' inside a tag", "<A <B/>/>", false },
        { "space around '=' and between attributes", "<A t = \"1\"\tu='2'\n/>", true },
        { "space before the name", "< A/>", true },
        { "empty", "", false },
        // the parser reads text after an instruction inside an element from the instruction
        // again, for ever
        { "instruction then text", "<a><?p?>y</a>", false },
        { "instruction, comment, instruction, then text", "<a><?p?> <!-- c --><?q?>\ny</a>", false },
        { "text, instruction, text", "<a>x<?p?>y</a>", false },
        { "instruction then an element", "<a><?p?>\n<b/></a>", true },
        { "instruction before the end tag", "<a>x<?p?> </a>", true },
        { "instruction before the document", "<?xml version=\"1.0\"?><?p?>\n<a>y</a>", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Safe (c.text), c.safe);
        if (! c.safe)
        {
            EXPECT_EQ (ParseXmlSafely (c.text.data(), c.text.size()), nullptr);
        }
    }
}

TEST (SafeXml, SizeIsBounded)
{
    const std::string text = "<A>" + std::string (1000, 'x') + "</A>";
    EXPECT_TRUE (Safe (text, text.size()));
    EXPECT_FALSE (Safe (text, text.size() - 1));
}

TEST (SafeXml, ParsesWhatItAccepts)
{
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?><A b=\"x &amp; &#233;\"><C d=\"2\"/></A>";
    auto root = ParseXmlSafely (text.data(), text.size());
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("A"));
    EXPECT_EQ (root->getStringAttribute ("b"), juce::String (juce::CharPointer_UTF8 ("x & \xC3\xA9")));
    ASSERT_NE (root->getChildByName ("C"), nullptr);
    EXPECT_EQ (root->getChildByName ("C")->getIntAttribute ("d"), 2);
}

// A document nested 100000 levels deep would exhaust the stack of the recursive parser.
TEST (SafeXml, DeepDocumentIsRefusedBeforeParsing)
{
    const std::string text = Nested (100000);
    EXPECT_EQ (ParseXmlSafely (text.data(), text.size()), nullptr);
}

TEST (SafeXml, FilesAreReadUpToTheirCap)
{
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText ("<A b=\"1\"/>"));
    EXPECT_NE (ParseXmlFileSafely (file), nullptr);
    EXPECT_EQ (ParseXmlFileSafely (file, 5), nullptr);
    EXPECT_EQ (ParseXmlFileSafely (file.getSiblingFile ("missing-" + juce::Uuid().toString())), nullptr);
    file.deleteFile();
}
