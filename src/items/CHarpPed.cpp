/*
 * Places, draws, measures, drags and stores a harp pedal item. Draw, GetRect and GetEndPoints take
 * their origin and pixel sizes from Measure, so a change of geometry there moves the picture and
 * its bounds together. m_type chooses between the bar diagram and three letter forms, and m_data
 * gives each pedal's position. The letter forms also share LetterStep and the Changes test, which
 * keep the width in GetRect in line with what Draw puts out. Old records and XML are brought into
 * range as they are loaded.
 */
#include "items/CHarpPed.h"
#include <algorithm>
#include <cstring>
#include "app/TScoreDefaults.h"
#include "items/ItemXml.h"
#include "drawing/TDrawContext.h"
#include "items/TextItemDraw.h"
#include "score/TScoreFontSet.h"
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"

using namespace TextItemDraw;

namespace
{
// Semitones above C in pedal order. This table, kLetters and m_data share one index, so their
// order must stay the same.
constexpr int kBasePitchClass[CHarpPed::kNumPedals] = { 2, 0, 11, 4, 5, 7, 9 };
constexpr char kLetters[CHarpPed::kNumPedals + 1] = "DCBEFGA";
constexpr int kHarpNatural = 0xE261, kHarpFlat = 0xE260, kHarpSharp = 0xE262;

struct TMeasures
{
    int x, y, s, w, h;
};

// Gives the origin and sizes in view pixels: s is one staff space, h half of it and w the
// thickness of a diagram bar. A scale of 0 means full size, not nothing.
TMeasures Measure (CHarpPed& p, const CPage* page, CBar& bar, const CStaff& staff)
{
    TMeasures m {};
    m.x = bar.SlotToXOffset (&staff, p.m_slot, p.m_hOffset);
    m.y = staff.OffsetToY (page, p.m_vOffset, p.GetStaff());
    m.s = (int) staff.GetSpaceSize (bar.m_pScore, p.GetStaff());
    m.w = (int) CScoreItem::PageToPixels (bar.m_pScore, 2.0f);
    if (p.m_scalePct != 0)
    {
        m.s = MulDiv (m.s, p.m_scalePct, 100);
        m.w = MulDiv (m.w, p.m_scalePct, 100);
    }
    // Halved after scaling, so h follows the scaled space. With s 10 and a scale of 150, s becomes
    // 15 and h 7.
    m.h = m.s / 2;
    return m;
}

float Scaled (const CHarpPed& p, float v) { return p.m_scalePct != 0 ? v * (float) p.m_scalePct / 100.0f : v; }

void SelectLetterFont (CArtist& artist, const CScore* score, const CStaff& staff, const CHarpPed& p)
{
    // the score's tablature font; a pedal outside a score takes a new score's
    TFontInfo f = score != nullptr ? ScoreFont (score, TScoreFontSet::kTablature) : TScoreFontSet::MakeStandard (TScoreDefaults::Standard()).fonts[TScoreFontSet::kTablature];
    f.style = 1;
    artist.SetFontInfo (f);
    artist.SetFontSize (Scaled (p, staff.UnitsToScreen16 (score, p.GetStaff(), 14.0f)));
}

// Width given to one pedal's letter and sign.
int LetterStep (CArtist& artist, const CScore* score, const CStaff& staff, const CHarpPed& p)
{
    // The push and pop keep the caller's font, because SelectLetterFont changes it.
    artist.PushFont();
    SelectLetterFont (artist, score, staff, p);
    const int w = artist.GetStrWidth (juce::String ("D"));
    artist.PopFont();
    // One and a half times the width of "D", in whole pixels: a width of 9 gives 13. Each pedal
    // gets this same step, whatever its letter.
    return w * 3 / 2;
}

// Number of letter columns GetRect has to allow for. Two rows count as 4, the length of the lower
// row E F G A; with changing pedals only, the count can be 0.
int NumShown (const CHarpPed& p)
{
    if (p.m_type == 1)
        return 7;
    if (p.m_type == 2)
        return 4;
    int n = 0;
    for (int i = 0; i < CHarpPed::kNumPedals; ++i)
        n += p.Changes (i) ? 1 : 0;
    return n;
}

std::string JoinBytes (const int8_t* v)
{
    juce::StringArray a;
    for (int i = 0; i < 8; ++i)
        a.add (juce::String ((int) v[i]));
    return a.joinIntoString (",").toStdString();
}

// A missing attribute leaves the array as it was, while a short list fills the rest from 0. For
// positions, "1,-1,5" reads as 1, -1, 0 and five more zeros, since 5 is out of range and takes the
// fallback.
void ReadBytes (const juce::XmlElement& e, const char* name, int8_t* out, int lo, int hi, int fallback)
{
    if (! e.hasAttribute (name))
        return;
    const auto a = juce::StringArray::fromTokens (e.getStringAttribute (name), ",", "");
    for (int i = 0; i < 8; ++i)
    {
        const int v = i < a.size() ? a[i].getIntValue() : 0;
        out[i] = (int8_t) (v >= lo && v <= hi ? v : fallback);
    }
}
} // namespace

CHarpPed::CHarpPed()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (HARPPED_OBJ, kLength);
}

// Adding 12 keeps the sum positive for C flat: 0 - 1 + 12 = 11 gives pitch class 11 and octave -1.
// B sharp is 11 + 1 + 12 = 24, giving 0 and octave 1. For a bad index *octave is not written.
int CHarpPed::GetPedalPitchClass (int i, int* octave) const
{
    if (i < 0 || i >= kNumPedals)
        return -1;
    const int v = kBasePitchClass[i] + std::clamp<int> (m_data[i], -1, 1) + 12;
    if (octave != nullptr)
        *octave = v / 12 - 1;
    return v % 12;
}

char CHarpPed::PedalLetter (int i) { return i >= 0 && i < kNumPedals ? kLetters[i] : '?'; }

void CHarpPed::GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end)
{
    start = end = { 0, 0 };
    if (at.bar == nullptr || at.staff == nullptr)
        return;
    const TMeasures m = Measure (*this, at.page, *at.bar, *at.staff);
    start = { m.x, m.y };
    end = { m.x + 8 * m.s + m.s / 4, m.y };
}

void CHarpPed::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr || dc.staff == nullptr)
        return;
    const TMeasures m = Measure (*this, dc.page, *dc.bar, *dc.staff);
    // Both ways out below this line call ResetColor; a new early return has to do so too.
    SetItemColor (dc, *this);
    if (m_type == 0)
    {
        dc.artist->DrawLine ((float) m.x, (float) m.y, (float) (m.x + 8 * m.s + m.s / 4), (float) m.y, 1.0f);
        // Stands in the wide gap between B and E. With s 10 and h 5 the bars start at 5, 15, 25,
        // 45, 55, 65 and 75 from m.x, and the divider is at 38.
        const float divider = (float) (m.x + 4 * m.s - m.s / 4);
        dc.artist->DrawLine (divider, (float) (m.y - 3 * m.h), divider, (float) (m.y + 3 * m.h), 1.0f);
        int left = m.x + m.h;
        for (int i = 0; i < kNumPedals; ++i)
        {
            // A flat pedal's bar lies above the line, a natural one straddles it and a sharp one
            // hangs below. With h 5 the tops are at -15, -5 and +5 from the line.
            const int top = m_data[i] < 0 ? m.y - 3 * m.h : m_data[i] == 0 ? m.y - m.h : m.y + m.h;
            dc.artist->FillRectF ((float) left, (float) top, (float) (m.w + 1), (float) (m.s + 1));
            left += i == 2 ? 2 * m.s : m.s;
        }
        ResetColor (*dc.artist);
        return;
    }
    dc.artist->PushFont();
    const int step = LetterStep (*dc.artist, dc.score, *dc.staff, *this);
    const float signSize = Scaled (*this, dc.staff->UnitsToScreen16 (dc.score, GetStaff(), 16.0f));
    const int raise = m.s - (int) PageToPixels (dc.score, 1.0f);
    int xp = m.x;
    int yp = m_type == 2 ? m.y - m.h : m.y;
    for (int i = 0; i < kNumPedals; ++i)
    {
        // Skipped pedals take no room, which matches the count in NumShown.
        if (m_type == 3 && ! Changes (i))
            continue;
        // E opens the second row, so x returns to the start.
        if (m_type == 2 && i == 3)
        {
            xp = m.x;
            yp = m.y + 2 * m.s;
        }
        // Selected again for each pedal, because the sign drawn in the previous pass left the
        // music font active.
        SelectLetterFont (*dc.artist, dc.score, *dc.staff, *this);
        const juce::String letter = juce::String::charToString ((juce::juce_wchar) kLetters[i]);
        dc.artist->TextLeft (letter, (float) xp, (float) yp);
        const int lw = dc.artist->GetStrWidth (letter);
        dc.artist->UseMusicFont (-1, signSize);
        const int code = m_data[i] < 0 ? kHarpFlat : m_data[i] > 0 ? kHarpSharp : kHarpNatural;
        // The flat is raised half a space less than the other signs, so it sits lower beside its
        // letter.
        const int up = code == kHarpFlat ? raise - m.h : raise;
        dc.artist->DrawGlyph (code, (float) (xp + lw), (float) (yp - up));
        xp += step;
    }
    dc.artist->PopFont();
    ResetColor (*dc.artist);
}

TRect CHarpPed::GetRect (const TItemPlace& at)
{
    if (at.artist == nullptr || at.bar == nullptr || at.staff == nullptr)
        return { 0, 0, 0, 0 };
    const TMeasures m = Measure (*this, at.page, *at.bar, *at.staff);
    if (m_type == 0)
        return { m.x, m.y - 3 * m.h, 8 * m.s + m.s / 4, 3 * m.s };
    // The width counts the steps taken by Draw, so seven letters with a step of 13 give 91.
    const int w = LetterStep (*at.artist, at.score, *at.staff, *this) * NumShown (*this);
    return { m.x, m.y - 3 * m.s, w, m_type == 2 ? m.s + 7 * m.h : 3 * m.s };
}

void CHarpPed::DragBy (int dx, int dy)
{
    // The sum is formed as int and held to the 16-bit range, so a long drag stops at the limit
    // instead of wrapping: 32760 + 20 gives 32767.
    m_hOffset = (int16_t) std::clamp (m_hOffset + dx, -32768, 32767);
    m_vOffset = (int16_t) std::clamp (m_vOffset + dy, -32768, 32767);
}

// The offsets carry the move; the drop puts the item in the measure under its new place.
void CHarpPed::DragBy (TDragInfo& drag) { DragBy (drag.dx, drag.dy); }

void CHarpPed::SetCtrlNum (int i, int v)
{
    if (i >= 0 && i < 8)
        m_ctrl[i] = (int8_t) std::clamp (v, 0, 127);
}

void CHarpPed::SetCtrlValue (int i, int v)
{
    if (i >= 0 && i < 8)
        m_ctrlValue[i] = (int8_t) std::clamp (v, 0, 127);
}

// Only the offsets are wider than a byte, so they alone go through Swap16Units. An out-of-range
// position is pulled to the nearest end here, 5 becoming sharp, whereas ReadXML turns it into
// natural.
void CHarpPed::ConvertOld()
{
    CBarItem::ConvertOld();
    Swap16Units (m_hOffset);
    Swap16Units (m_vOffset);
    m_type = (uint8_t) std::min<int> (m_type, 3);
    for (int8_t& d : m_data)
        d = (int8_t) std::clamp<int> (d, -1, 1);
}

void CHarpPed::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("type", m_type);
    e.setAttribute ("change", m_change);
    SetNonZeroAttribute (e, "hOffset", m_hOffset);
    SetNonZeroAttribute (e, "vOffset", m_vOffset);
    e.setAttribute ("data", juce::String (JoinBytes (m_data)));
    e.setAttribute ("ctrl", juce::String (JoinBytes (m_ctrl)));
    e.setAttribute ("ctrlValue", juce::String (JoinBytes (m_ctrlValue)));
}

void CHarpPed::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    SetSubType (e.getIntAttribute ("type", m_type));
    // Keeps the seven pedal bits; bit 7 belongs to no pedal.
    m_change = (uint8_t) (e.getIntAttribute ("change", m_change) & 0x7f);
    m_hOffset = GetShortAttribute (e, "hOffset", 0);
    m_vOffset = GetShortAttribute (e, "vOffset", 0);
    ReadBytes (e, "data", m_data, -1, 1, 0);
    ReadBytes (e, "ctrl", m_ctrl, 0, 127, 0);
    ReadBytes (e, "ctrlValue", m_ctrlValue, 0, 127, 0);
}
