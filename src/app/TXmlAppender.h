#pragma once
#include <memory>
#include <vector>
#include <juce_core/juce_core.h>

// Adds a long run of children to one element in linear time. JUCE walks an element's whole
// child list for every child it appends, so a score with thousands of measures per track
// took seconds to write. Children made here are held apart and linked once, after every
// child the element already has, when the appender is flushed or destroyed.
class TXmlAppender
{
public:
    explicit TXmlAppender (juce::XmlElement& parent);
    ~TXmlAppender();
    TXmlAppender (const TXmlAppender&) = delete;
    TXmlAppender& operator= (const TXmlAppender&) = delete;

    juce::XmlElement& Parent() const { return m_parent; }

    // A new empty child, linked at the next flush.
    juce::XmlElement& Create (const juce::String& tag);

    // A child made elsewhere, linked at the next flush.
    void Add (std::unique_ptr<juce::XmlElement> child);

    // Runs write (XmlElement&) on a scratch element and takes every child it made, in order:
    // writers that add their own element to a parent keep their signature.
    template <typename Writer>
    void Write (Writer&& write)
    {
        write (m_scratch);
        TakeChildren (m_scratch);
    }

    // Links the held children after the element's present ones.
    void Flush();

private:
    void TakeChildren (juce::XmlElement& from);

    juce::XmlElement& m_parent;
    juce::XmlElement m_scratch { "scratch" };
    std::vector<std::unique_ptr<juce::XmlElement>> m_pending;
};
