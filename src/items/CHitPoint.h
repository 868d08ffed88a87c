#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

#pragma pack(push, 2)

// A video hit point: a moment of the film the music has to hit, with a title. Only the
// record and its title are here; its XML and drawing come with the text items.
class CHitPoint : public CBarItem
{
public:
    static constexpr int kLength = 120;

    CHitPoint();
    explicit CHitPoint (TNoInit t) : CBarItem (t) {}
    CHitPoint (const CHitPoint& other);
    CHitPoint& operator= (const CHitPoint& other);

    juce::String GetText() const;
    // Keeps at most 63 bytes of UTF-8 and the terminator.
    void SetText (const juce::String& s);

    double m_time;  // seconds from the start of the film
    char m_title[64];
    uint8_t m_reserved[28];
};

#pragma pack(pop)

static_assert (sizeof (CHitPoint) == CHitPoint::kLength);
KS_PIN_OFFSET (CHitPoint, m_time, 20)
