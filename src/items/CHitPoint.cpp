/*
 * Shows a film hit point on the time-code line, either as a bare title or as a framed box with
 * title, musical position and time code. Draw and GetRect both ask CompactForm for the form and
 * TimeCodeLineY for the height, so the drawn item and its bounds follow the same settings. In the
 * framed form Draw takes its box straight from GetRect. Both change the artist's font through
 * UseFont and put it back with a push and pop.
 */
#include "items/CHitPoint.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "drawing/TDrawContext.h"
#include "items/TextItemDraw.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"

using namespace TextItemDraw;

namespace
{
// The time-code settings live with the main score; a linked part shows none of its own.
const CScore* TimeCodeScore (CScore* score)
{
    if (score == nullptr)
        return nullptr;
    // A score without a main score is its own source of settings.
    return score->GetMainScore() != nullptr ? score->GetMainScore() : score;
}

bool CompactForm (const CScore* timeCodeScore)
{
    const CScore* s = timeCodeScore;
    return s != nullptr && (s->m_timeCodePos != 0 || s->m_bTimeCodeDrawGrid);
}

// y of the time-code line on page: the system's first visible staff.
int TimeCodeLineY (const CPage* page, CLine* line, const CStaff* staff)
{
    // Without a line the given staff supplies the height; it also steps in when the line yields no
    // visible staff.
    if (line == nullptr)
        return staff != nullptr ? staff->OffsetToY (page, staff->m_timeCodeVOffset, 0) : 0;
    const CStaff* first = line->GetStaff (line->GetFirstVisibleStaff());
    if (first == nullptr)
        first = staff;
    return first != nullptr ? first->OffsetToY (page, first->m_timeCodeVOffset, 0) : 0;
}

// Selects the score's first font (scaled by `factor`) and returns its view size.
float UseFont (CArtist& artist, const CScore* score, float factor)
{
    // The size is cut to a whole number and kept at 1 or more: 11 times 1.5 gives 16. The font
    // stays selected, so the caller needs its own PushFont and PopFont.
    TFontInfo f = ScoreFont (score, 0);
    f.size = (int16_t) std::max (1, (int) (f.size * factor));
    SelectFont (artist, score, f);
    return (float) artist.GetFont().size;
}
} // namespace

CHitPoint::CHitPoint()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (HITPOINT_OBJ, kLength);
}

// Copies the 112 bytes from byte 8 on, header fields included, and leaves the first 8 as
// construction set them. The base is built with kNoInit because the copy fills the rest.
CHitPoint::CHitPoint (const CHitPoint& other) : CBarItem (kNoInit)
{
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
}

CHitPoint& CHitPoint::operator= (const CHitPoint& other)
{
    // memcpy must not be given overlapping memory, so assignment to itself is passed over.
    if (this != &other)
        std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    return *this;
}

juce::String CHitPoint::GetText() const
{
    // The length is bounded by the array, so a title that fills all 64 bytes without a terminator
    // is still read within it.
    return juce::String::fromUTF8 (m_title, (int) strnlen (m_title, sizeof m_title));
}

void CHitPoint::SetText (const juce::String& s)
{
    // Cleared first, so a shorter title leaves no bytes of the old one in the record.
    std::memset (m_title, 0, sizeof m_title);
    StringCopyStr (m_title, s, (int) sizeof m_title);
}

void CHitPoint::SetTextFont (const TFontInfo* font)
{
    if (font != nullptr)
        m_font = *font;
}

juce::String CHitPoint::GetPositionText (const CBar* measure) const
{
    // At least 1, because it is the divisor below. With 480 clocks a beat, clock 1000 in the
    // measure numbered 4 gives "5:3:40"; a negative clock counts as 0.
    const int beat = measure != nullptr ? std::max (1, measure->GetBeatClocks()) : 480;
    const int bar = measure != nullptr ? measure->m_number : 0;
    const int clock = std::max (0, GetClock());
    return juce::String (bar + 1) + ":" + juce::String (clock / beat + 1) + ":" + juce::String (clock % beat);
}

TRect CHitPoint::GetRect (const TItemPlace& at)
{
    if (at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    return GetRect (*at.artist, at.page, *at.bar, at.line, *at.staff);
}

TRect CHitPoint::GetRect (CArtist& artist, const CPage* page, CBar& bar, CLine* line, const CStaff& staff)
{
    artist.PushFont();
    const int y0 = TimeCodeLineY (page, line, &staff);
    const int m = staff.UnitsToScreen (bar.m_pScore, 48, 0);
    const int x = bar.SlotToXOffset (&staff, GetSlot(), 0);
    TRect r;
    if (CompactForm (TimeCodeScore (bar.m_pScore)))
    {
        const float s = UseFont (artist, bar.m_pScore, 1.0f);
        r = { x, y0 + (int) s - (m + 1) / 2, artist.GetStrWidth (GetText()), (int) s };
    }
    else
    {
        const float s = UseFont (artist, bar.m_pScore, 1.5f);
        // The sample time code sets a least width, so a short title does not shrink the box.
        const int w = std::max (artist.GetStrWidth ("00:00:00:00"), artist.GetStrWidth (GetText()));
        const int tall = (int) (s * 3.75f);
        // Centred on x, with its bottom edge just below the time-code line. With s 16, m 4 and w
        // 90, tall is 60: the box runs from x - 49 for 98 pixels and from y0 - 66 to y0 + 2.
        r = { x - m - w / 2, y0 - (m + 1) / 2 - m - tall, std::max (0, w + 2 * m), std::max (0, 2 * m + tall) };
    }
    artist.PopFont();
    return r;
}

void CHitPoint::Draw (const TDrawContext& dc)
{
    if (InLinkedPart (dc.score) || dc.bar == nullptr || dc.staff == nullptr)
        return;
    dc.artist->PushFont();
    const int y0 = TimeCodeLineY (dc.page, dc.line, dc.staff);
    const CScore* tc = TimeCodeScore (dc.score);
    if (CompactForm (tc))
    {
        const float s = UseFont (*dc.artist, dc.score, 1.0f);
        const float x = (float) dc.bar->SlotToX (GetSlot(), dc.staff);
        dc.artist->TextLeft (GetText(), x, (float) y0 + s * 1.75f);
        // tc is not null here, since CompactForm is false for a null score.
        if (tc->m_bTimeCodeDrawGrid)
        {
            dc.artist->UseMusicFont (-1, s * 2.0f);
            dc.artist->DrawGlyph (0xE091, x - dc.artist->GetGlyphWidthF (0xE091) / 2.0f, (float) y0);
        }
    }
    else
    {
        // GetRect restores the font before it returns, so the text font has to be selected again
        // after this call.
        const TRect box = GetRect (*dc.artist, dc.page, *dc.bar, dc.line, *dc.staff);
        const float s = UseFont (*dc.artist, dc.score, 1.5f);
        TFontMetrics fm {};
        dc.artist->GetFontMetrics (fm);
        SetItemColor (dc, *this);
        const float cx = (float) box.x + (float) box.w / 2.0f;
        float baseline = (float) (box.y + (int) s + dc.staff->UnitsToScreen (dc.score, 40, 0));
        // Whole pixels keep the three lines evenly spaced: s 16 with a descent of 4 gives 22.
        const float step = (float) (int) (s + 1.5f * fm.descent);
        const juce::String lines[3] = { GetText(), GetPositionText (dc.bar),
                                        SmpteTimeString (tc->m_timeCodeFrames, 0, (int64_t) m_videoPosition) };
        for (const auto& line : lines)
        {
            dc.artist->TextCenter (line, cx, baseline);
            baseline += step;
        }
        const int frame[4] = { box.x, box.y, box.w, box.h };
        dc.artist->FrameRect (frame, PageToPixels (dc.score, 0.8f));
        ResetColor (*dc.artist);
    }
    dc.artist->PopFont();
}

void CHitPoint::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    SetFontAttribute (e, "font", m_font);
    e.setAttribute ("Text", GetText());
    e.setAttribute ("videoPosition", m_videoPosition);
    m_enclosure.WriteXML (e);
}

void CHitPoint::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    GetFontAttribute (e, "font", m_font);
    SetText (e.getStringAttribute ("Text"));
    const double v = e.getDoubleAttribute ("videoPosition", 0.0);
    // Infinity or NaN becomes 0, because Draw converts the position to a 64-bit integer, which is
    // undefined for such values.
    m_videoPosition = std::isfinite (v) ? v : 0.0;
    m_enclosure.ReadXML (e);
}
