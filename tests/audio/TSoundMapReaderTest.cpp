// The tag scanner of sound-map documents and old plug-in chunks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "audio/TSoundMapReader.h"

namespace
{
std::vector<std::string> Tags (const char* text, std::vector<bool>* closed = nullptr)
{
    TSoundMapReader r;
    r.start = r.pos = text;
    char tag[kTagBufferSize];
    std::vector<std::string> out;
    while (ReadNextTag (r, tag))
    {
        out.emplace_back (tag);
        if (closed != nullptr)
            closed->push_back (tag[256] != 0);
    }
    return out;
}
} // namespace

TEST (TSoundMapReader, TagsQuotesAndTheClosedFlag)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        { "text <a x=\"1\"> between <b/>", { "<a x=\"1\">", "<b/>" } },
        { "<a x=\"1>2\">", { "<a x=\"1>2\">" } },       // a quoted ">" does not end the tag
        { "> <a>", { "", "<a>" } },                       // a ">" between tags ends an empty tag
        { "<a><b", { "<a>" } },                          // the text ends inside a tag
        { "", {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (Tags (c.text), c.tags);
    }
    std::vector<bool> closed;
    Tags ("<a/><b><!-- c --><d>", &closed);
    EXPECT_EQ (closed, (std::vector<bool> { true, false, true, false }));

    // a tag longer than 255 characters is cut, and the scanner still finds its end
    const std::string longTag = "<x " + std::string (400, 'y') + "><z>";
    const auto tags = Tags (longTag.c_str());
    ASSERT_EQ (tags.size(), 2u);
    EXPECT_EQ (tags[0].size(), 255u);
    EXPECT_EQ (tags[1], "<z>");
}

TEST (TSoundMapReader, FindTellsWhetherTheTagHoldsTheText)
{
    const char* text = "<Device name=\"A\"><Patch>";
    TSoundMapReader r;
    r.start = r.pos = text;
    char tag[kTagBufferSize];
    EXPECT_TRUE (ReadNextTag (r, tag, "name="));
    EXPECT_FALSE (ReadNextTag (r, tag, "name="));
    EXPECT_STREQ (tag, "<Patch>");
    EXPECT_FALSE (ReadNextTag (r, tag, "name="));
}

TEST (TSoundMapReader, AttributesAndNumbers)
{
    const char* tag = "<VSTI Name=\"A &lt;b&gt; &amp; c\" Slot=\" -12x\" Big=\"123456789012\" Bare=5 Open=\"abc>";
    EXPECT_TRUE (TagIs (tag, "<vsti"));
    EXPECT_FALSE (TagIs (tag, "<VSTFX"));

    char value[kTagBufferSize] = "kept";
    EXPECT_FALSE (GetTagAttr (tag, "Missing", value));
    EXPECT_STREQ (value, "kept") << "an absent attribute leaves the value";
    EXPECT_TRUE (GetTagAttr (tag, "Name", value));
    EXPECT_STREQ (value, "A <b> & c");
    EXPECT_FALSE (GetTagAttr (tag, "Bare", value)) << "values are quoted";
    EXPECT_FALSE (GetTagAttr (tag, "Open", value));
    EXPECT_STREQ (value, "") << "an unclosed value reads empty";

    int16_t slot = 99;
    EXPECT_TRUE (GetTagAttrInt (tag, "Slot", &slot));
    EXPECT_EQ (slot, -12);
    int16_t none = 99;
    EXPECT_FALSE (GetTagAttrInt (tag, "Missing", &none));
    EXPECT_EQ (none, 99);
    int64_t big = 0;
    EXPECT_TRUE (GetTagAttrLong (tag, "Big", &big));
    EXPECT_EQ (big, 123456789012);
    EXPECT_TRUE (GetTagAttrLong ("<a n=\"x\">", "n", &big));
    EXPECT_EQ (big, 0) << "no digits give 0";
}
