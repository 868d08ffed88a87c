#include "app/TXmlAppender.h"

TXmlAppender::TXmlAppender (juce::XmlElement& parent) : m_parent (parent) {}

TXmlAppender::~TXmlAppender()
{
    Flush();
}

juce::XmlElement& TXmlAppender::Create (const juce::String& tag)
{
    m_pending.push_back (std::make_unique<juce::XmlElement> (tag));
    return *m_pending.back();
}

void TXmlAppender::Add (std::unique_ptr<juce::XmlElement> child)
{
    m_pending.push_back (std::move (child));
}

void TXmlAppender::TakeChildren (juce::XmlElement& from)
{
    // the first child is removed without a walk
    while (auto* child = from.getFirstChildElement())
    {
        from.removeChildElement (child, false);
        m_pending.emplace_back (child);
    }
}

void TXmlAppender::Flush()
{
    if (m_pending.empty())
        return;
    // Only prepending is constant time: lift the present children off the front, then
    // prepend everything from the back.
    std::vector<std::unique_ptr<juce::XmlElement>> all;
    while (auto* child = m_parent.getFirstChildElement())
    {
        m_parent.removeChildElement (child, false);
        all.emplace_back (child);
    }
    for (auto& p : m_pending)
        all.push_back (std::move (p));
    m_pending.clear();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        m_parent.prependChildElement (it->release());
}
