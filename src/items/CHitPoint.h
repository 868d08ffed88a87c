#pragma once
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "score/CBarItem.h"
#include "score/TEnclosure.h"

class CArtist;
class CBar;
class CLine;
class CPage;
class CStaff;

#pragma pack(push, 2)

// A video hit point (status 51): a moment of the film the music has to hit, with a title,
// shown on the system's time-code line with its musical position and its time code. The
// score keeps its hit points in a list of their own ("HitPoints"). Message thread.
class CHitPoint : public CBarItem
{
public:
    static constexpr int kLength = 120;

    CHitPoint();
    explicit CHitPoint (TNoInit t) : CBarItem (t) {}
    CHitPoint (const CHitPoint& other);
    CHitPoint& operator= (const CHitPoint& other);

    juce::String GetText() const;
    // Keeps at most 63 bytes of UTF-8 (whole characters) and the terminator.
    void SetText (const juce::String& s);
    void SetTextFont (const TFontInfo* font);

    // "bar:beat:clock" in `bar`: measure number + 1, beat + 1, clocks into the beat (null:
    // measure 1, 480 clocks a beat).
    juce::String GetPositionText (const CBar* bar) const;

    // Drawn in the current measure on the time-code line of its system's first visible staff;
    // not in a linked part. Compact (title only) when the time-code line shows a position or
    // a grid, else a framed box of title, position and time code.
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // The same in `bar` on `staff` of `line` (or null) on `page`, measured by `artist`.
    TRect GetRect (CArtist& artist, const CPage* page, CBar& bar, CLine* line, const CStaff& staff);
    void Edit (const THitInfo& hit) override {}
    void WriteXML (juce::XmlElement& e) const override;
    // The title takes at most 63 bytes; an absent "videoPosition" reads 0.
    void ReadXML (const juce::XmlElement& e) override;

    char m_title[64];
    uint8_t m_pad84[4];
    double m_videoPosition; // milliseconds into the film
    TFontInfo m_font;       // kept and written; drawing uses the score's font set
    TEnclosure m_enclosure;
    uint8_t m_reserved[6];
};

#pragma pack(pop)

static_assert (sizeof (CHitPoint) == CHitPoint::kLength);
KS_PIN_OFFSET (CHitPoint, m_title, 20)
KS_PIN_OFFSET (CHitPoint, m_videoPosition, 88)
KS_PIN_OFFSET (CHitPoint, m_font, 96)
KS_PIN_OFFSET (CHitPoint, m_enclosure, 102)
