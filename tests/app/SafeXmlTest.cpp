#include <gtest/gtest.h>
#include <string>
#include "app/SafeXml.h"

namespace
{
std::unique_ptr<juce::XmlElement> Parse (const std::string& text, size_t maxBytes = kMaxXmlBytes)
{
    return ParseXmlSafely (text.data(), text.size(), maxBytes);
}

std::string Nested (int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

// The tree written back on one line, without declaration: shows its shape, text elements included.
juce::String Shape (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

TEST (SafeXml, WellFormedTextIsReadAndTheRestRefused)
{
    struct TCase
    {
        const char* name;
        std::string text;
        bool read;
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
        { "named entities", "<A t=\"&amp;&lt;&gt;&quot;&apos;\">&amp;</A>", true },
        { "numeric references", "<A t=\"&#10;&#x1F3B5;&#1;\"/>", true },
        { "unknown entity", "<A>&nbsp;</A>", false },
        { "entity declared in the document", "<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>", false },
        { "entity declared but not used", "<!DOCTYPE A [<!ENTITY e \"x\">]><A/>", false },
        { "external entity", "<!DOCTYPE A [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><A>&e;</A>", false },
        { "entity of an unread document type", "<!DOCTYPE A SYSTEM \"http://x/a.dtd\"><A>&e;</A>", false },
        { "unterminated hex reference", "<A t=\"&#x", false },
        { "hex reference without digits", "<A t=\"&#x;\"/>", false },
        { "reference to zero", "<A>&#0;</A>", false },
        { "reference above U+10FFFF", "<A>&#x110000;</A>", false },
        { "reference to a surrogate", "<A>&#55296;</A>", false },
        { "bare ampersand", "<A>a & b</A>", false },
        { "comment may hold markup characters", "<A><!-- & < --></A>", true },
        { "control character, even in a comment", "<A><!-- \x01 --></A>", false },
        { "CDATA may hold ampersands", "<A><![CDATA[a & b]]></A>", true },
        { "document type", "<!DOCTYPE score-partwise PUBLIC \"-//X//EN\" \"http://x/partwise.dtd\">\n<score-partwise/>", true },
        { "quoted '>' in a tag", "<A t=\"a&gt;b\"><B/></A>", true },
        { "nesting at the limit", Nested ((int) kMaxXmlDepth), true },
        { "nesting beyond the limit", Nested ((int) kMaxXmlDepth + 1), false },
        { "attribute without a value", "<A b><C/></A>", false },
        { "unquoted value", "<A b=1/>", false },
        { "'<' inside a tag", "<A <B/>/>", false },
        { "space around '=' and between attributes", "<A t = \"1\"\tu='2'\n/>", true },
        { "unclosed element", "<A><B></A>", false },
        { "two attributes of one name", "<A b=\"1\" b=\"2\"/>", false },
        { "empty", "", false },
        { "no element", "<?xml version=\"1.0\"?>", false },
        // what the framework's parser looped on or over-read
        { "'<!' inside an element", "<PROPERTIES><b><!<?p?>x</b></PROPERTIES>", false },
        { "document type inside an element", "<a><b><!DOCTYPE x<?p?>y</b></a>", false },
        { "'<!' then an unterminated reference", "<a><b><!<c>&#x41", false },
        { "instruction then text", "<a><?p?>y</a>", true },
        { "text, instruction, text", "<a>x<?p?>y</a>", true },
        { "text after the outermost element", "<a/>\ntrailing", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Parse (c.text) != nullptr, c.read);
    }
}

// The readers were written against the framework's parser: the tree keeps its shape.
TEST (SafeXml, TreeIsShapedAsTheFrameworkShapedIt)
{
    struct TCase
    {
        const char* text;
        const char* shape;
        int children;
    };
    const TCase cases[] = {
        // white space between elements leaves nothing, text keeps its spaces
        { "<A>\n  <B/>\n  <C> x </C>\n</A>", "<A><B/><C> x </C></A>", 2 },
        // a comment does not split text; an instruction and a CDATA section do
        { "<A>x<!-- c -->y</A>", "<A>xy</A>", 1 },
        { "<A>x<?p?>y</A>", "<A>xy</A>", 2 },
        { "<A>x<![CDATA[ <&> ]]>y</A>", "<A>x &lt;&amp;&gt; y</A>", 3 },
        // references and line ends
        { "<A t=\"&#233;&amp;\">&lt;&#x1F3B5;</A>", "<A t=\"&#233;&amp;\">&lt;&#127925;</A>", 1 },
        { "<A>a\r\nb</A>", "<A>a\nb</A>", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto root = Parse (c.text);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (Shape (*root), juce::String (c.shape));
        EXPECT_EQ (root->getNumChildElements(), c.children);
    }
}

// The framework writes control characters of a text as references, which XML itself refuses:
// files the program wrote read back with them.
TEST (SafeXml, ControlCharactersTheProgramWroteReadBack)
{
    juce::XmlElement e ("A");
    const juce::String text = juce::String::charToString ((juce::juce_wchar) 1) + "x" + juce::String::charToString ((juce::juce_wchar) 0x1F);
    e.setAttribute ("t", text);
    e.addTextElement (text);
    const auto written = e.toString();
    const auto root = ParseXmlSafely (written);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("t"), text);
    EXPECT_EQ (root->getAllSubText(), text);
}

TEST (SafeXml, SizeIsBounded)
{
    const std::string text = "<A>" + std::string (1000, 'x') + "</A>";
    EXPECT_NE (Parse (text, text.size()), nullptr);
    EXPECT_EQ (Parse (text, text.size() - 1), nullptr);
}

TEST (SafeXml, ParsesWhatItAccepts)
{
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?><A b=\"x &amp; &#233;\"><C d=\"2\"/></A>";
    auto root = Parse (text);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("A"));
    EXPECT_EQ (root->getStringAttribute ("b"), juce::String (juce::CharPointer_UTF8 ("x & \xC3\xA9")));
    ASSERT_NE (root->getChildByName ("C"), nullptr);
    EXPECT_EQ (root->getChildByName ("C")->getIntAttribute ("d"), 2);
}

// A document nested 100000 levels deep is refused at the limit, with no deep recursion.
TEST (SafeXml, DeepDocumentIsRefused)
{
    const std::string text = Nested (100000);
    EXPECT_EQ (Parse (text), nullptr);
}

// Many siblings are read in time proportional to their number.
TEST (SafeXml, LongListsOfSiblings)
{
    std::string text = "<A>";
    for (int i = 0; i < 200000; ++i)
        text += "<B/>";
    text += "</A>";
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto root = Parse (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 200000);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 20000.0);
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

// A small text can ask for a tree many times its size: the tree may take only so much memory
// for each byte of text read, a score's text passes at any size, and the refusal says "too
// large" apart from damage.
TEST (SafeXml, TreeIsBoundedByNodesAndMemory)
{
    const auto many = [] (size_t n, const std::string& each) {
        std::string text = "<A>";
        text.reserve (n * each.size() + 8);
        for (size_t i = 0; i < n; ++i)
            text += each;
        return text + "</A>";
    };
    std::string attributes = "<a";
    for (int i = 0; i < 20; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";
    attributes += "/>";
    struct TCase
    {
        const char* name;
        std::string text;
        TXmlRefusal want;
    };
    const TCase cases[] = {
        // dense text: many nodes for few characters, refused long before the tree is large
        { "empty elements within the slack", many (100000, "<a/>"), TXmlRefusal::kNone },
        { "empty elements past the tree a text may make", many (kXmlTreeSlack / 4, "<a/>"), TXmlRefusal::kTooLarge },
        { "elements and characters past the tree a text may make", many (kXmlTreeSlack / 5, "<a/>x"), TXmlRefusal::kTooLarge },
        // a score's density, past the slack: any size of it is read
        { "notes of a score", many (60000, "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>\n"), TXmlRefusal::kNone },
        { "nesting past the depth bound", Nested ((int) kMaxXmlDepth + 1), TXmlRefusal::kTooLarge },
        { "damaged", "<A><b></A>", TXmlRefusal::kDamaged },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_LE (c.text.size(), kMaxXmlBytes);
        TXmlRefusal why = TXmlRefusal::kDamaged;
        const auto root = ParseXmlSafely (c.text.data(), c.text.size(), kMaxXmlBytes, &why);
        EXPECT_EQ (why, c.want);
        EXPECT_EQ (root != nullptr, c.want == TXmlRefusal::kNone);
    }
    TXmlRefusal why = TXmlRefusal::kNone;
    EXPECT_EQ (ParseXmlSafely ("<A/>", 4, 3, &why), nullptr);
    EXPECT_EQ (why, TXmlRefusal::kTooLarge);
}

namespace
{
std::string ManyAttributes (size_t n, const std::string& value = "")
{
    std::string text = "<A";
    for (size_t i = 0; i < n; ++i)
        text += " a" + std::to_string (i) + "=\"" + value + "\"";
    return text + "/>";
}
} // namespace

// An element takes up to kMaxXmlAttributes attributes, in their order; one more is refused as
// too large.
TEST (SafeXml, AttributesOfAnElementAreBounded)
{
    TXmlRefusal why = TXmlRefusal::kDamaged;
    const auto full = ManyAttributes (kMaxXmlAttributes);
    const auto root = ParseXmlSafely (full.data(), full.size(), kMaxXmlBytes, &why);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (why, TXmlRefusal::kNone);
    ASSERT_EQ (root->getNumAttributes(), (int) kMaxXmlAttributes);
    EXPECT_EQ (root->getAttributeName (0), "a0");
    EXPECT_EQ (root->getAttributeName ((int) kMaxXmlAttributes - 1), "a" + juce::String ((int) kMaxXmlAttributes - 1));
    EXPECT_TRUE (root->hasAttribute ("a517"));

    const auto over = ManyAttributes (kMaxXmlAttributes + 1);
    EXPECT_EQ (ParseXmlSafely (over.data(), over.size(), kMaxXmlBytes, &why), nullptr);
    EXPECT_EQ (why, TXmlRefusal::kTooLarge);
    // with a control reference the text is read twice: refused the same way
    const auto controls = ManyAttributes (kMaxXmlAttributes + 1, "&#1;");
    EXPECT_EQ (ParseXmlSafely (controls.data(), controls.size(), kMaxXmlBytes, &why), nullptr);
    EXPECT_EQ (why, TXmlRefusal::kTooLarge);
}

// Every attribute's control references are restored, in one pass over the element.
TEST (SafeXml, ControlCharactersOfEveryAttributeReadBack)
{
    const auto text = ManyAttributes (kMaxXmlAttributes, "x&#2;");
    const auto root = ParseXmlSafely (text.data(), text.size());
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumAttributes(), (int) kMaxXmlAttributes);
    const juce::String want = "x" + juce::String::charToString ((juce::juce_wchar) 2);
    int restored = 0;
    for (int i = 0; i < root->getNumAttributes(); ++i)
        restored += root->getAttributeValue (i) == want ? 1 : 0;
    EXPECT_EQ (restored, (int) kMaxXmlAttributes);
}

// Every new name moves the framework's sorted list of all names: a text may use 8,192 different
// names, elements and attributes together, and is refused as too large past them.
TEST (SafeXml, DifferentNamesAreBounded)
{
    // n names: A, then elements e1, e3, ... holding attributes a2, a4, ...
    const auto names = [] (int n) {
        std::string text = "<A>";
        for (int i = 1; i < n; i += 2)
            text += "<e" + std::to_string (i) + (i + 1 < n ? " a" + std::to_string (i + 1) + "=\"\"" : "") + "/>";
        return text + "</A>";
    };
    TXmlRefusal why = TXmlRefusal::kDamaged;
    const auto within = names (8192);
    const auto root = ParseXmlSafely (within.data(), within.size(), kMaxXmlBytes, &why);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 4096);
    EXPECT_EQ (root->getChildElement (4095)->getTagName(), "e8191");
    const auto past = names (8193);
    EXPECT_EQ (ParseXmlSafely (past.data(), past.size(), kMaxXmlBytes, &why), nullptr);
    EXPECT_EQ (why, TXmlRefusal::kTooLarge);
}
