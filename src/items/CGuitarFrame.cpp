#include "items/CGuitarFrame.h"
#include <cstddef>
#include <cstring>

void CGuitarFrame::SetDefaults()
{
    std::memset (static_cast<void*> (this), 0, sizeof (*this));
    numStrings = 6;
    numFrets = 4;
    minNumFrets = 4;
    pageNumber = -1;
    velocity = 80;
    duration = 480;
}

void CGuitarFrame::SetText (const juce::String& s)
{
    std::memset (text, 0, sizeof (text));
    const char* utf8 = s.toRawUTF8();
    size_t n = std::strlen (utf8);
    if (n > sizeof (text) - 1)
    {
        n = sizeof (text) - 1;
        while (n > 0 && (static_cast<unsigned char> (utf8[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy (text, utf8, n);
}

juce::String CGuitarFrame::GetText() const
{
    return juce::String::fromUTF8 (text, (int) strnlen (text, sizeof (text)));
}

bool CGuitarFrame::IsSameFrame (const CGuitarFrame& o) const
{
    constexpr size_t n = offsetof (CGuitarFrame, fretPos) + sizeof (fretPos);
    return std::memcmp (this, &o, n) == 0;
}

bool CGuitarFrame::IsSameShape (const CGuitarFrame& o) const
{
    return std::memcmp (barre, o.barre, sizeof (barre)) == 0 && std::memcmp (fretPos, o.fretPos, sizeof (fretPos)) == 0;
}
