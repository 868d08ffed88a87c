/*
 * Checks that elements made through a TXmlAppender stay out of the parent until a flush or the
 * appender's end, then follow the children already there in the order made.
 */
#include <gtest/gtest.h>
#include "app/TXmlAppender.h"

namespace
{
juce::String ChildTags (const juce::XmlElement& e)
{
    juce::StringArray tags;
    for (auto* c : e.getChildIterator())
        tags.add (c->getTagName());
    return tags.joinIntoString (",");
}
} // namespace

TEST (TXmlAppender, LinksAfterPresentChildrenInTheOrderMade)
{
    juce::XmlElement parent ("P");
    parent.createNewChildElement ("a");
    parent.createNewChildElement ("b");
    {
        // No Flush is called in this block: leaving it destroys the appender, which links c to f.
        TXmlAppender app (parent);
        app.Create ("c").setAttribute ("n", 1);
        app.Write ([] (juce::XmlElement& e) {
            e.createNewChildElement ("d");
            e.createNewChildElement ("e");
        });
        app.Add (std::make_unique<juce::XmlElement> ("f"));
        EXPECT_EQ (ChildTags (parent), "a,b") << "held until flushed";
    }
    EXPECT_EQ (ChildTags (parent), "a,b,c,d,e,f");
    EXPECT_EQ (parent.getChildByName ("c")->getIntAttribute ("n"), 1);
}

TEST (TXmlAppender, FlushTwiceKeepsOrderWithChildrenAddedBetween)
{
    juce::XmlElement parent ("P");
    TXmlAppender app (parent);
    app.Create ("a");
    app.Flush();
    // Added past the appender, so the next flush must link c after b, not after a.
    parent.createNewChildElement ("b");
    app.Create ("c");
    app.Flush();
    // Nothing is pending here, so c must not be linked again.
    app.Flush();
    EXPECT_EQ (ChildTags (parent), "a,b,c");
    EXPECT_EQ (parent.getNumChildElements(), 3);
}
