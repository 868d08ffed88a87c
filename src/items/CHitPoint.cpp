#include "items/CHitPoint.h"
#include <cstring>
#include "app/Helpers.h"

CHitPoint::CHitPoint()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (HITPOINT_OBJ, kLength);
}

CHitPoint::CHitPoint (const CHitPoint& other) : CBarItem (kNoInit)
{
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
}

CHitPoint& CHitPoint::operator= (const CHitPoint& other)
{
    if (this != &other)
        std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    return *this;
}

juce::String CHitPoint::GetText() const
{
    return juce::String::fromUTF8 (m_title, (int) strnlen (m_title, sizeof m_title));
}

void CHitPoint::SetText (const juce::String& s)
{
    std::memset (m_title, 0, sizeof m_title);
    StringCopyStr (m_title, s, (int) sizeof m_title);
}
