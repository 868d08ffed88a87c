/*
 * Works out which measures carry a number, what text it has, and which measure a typed number
 * means. An item rules its own measure and those that name that measure in m_measureNumber.bar;
 * GetRulingItem resolves this, GetPrintedNumber adds the ruling item's offset, and FindPrintedBar
 * searches by comparing printed numbers. Counts are stored from 0 and gain their 1 when shown. The
 * record itself is filled by the defaults, from XML or from an old file body, and all three leave
 * the interval at 1 or more.
 */
#include "items/CBarNumber.h"
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "items/ItemXml.h"
#include "formats/CChunkFile.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

CBarNumber::CBarNumber (const TFontInfo& font)
{
    SetDefaults (font);
}

void CBarNumber::SetDefaults (const TFontInfo& font)
{
    // Clears everything past the first 8 bytes, so it has to run before the assignments below.
    std::memset (Bytes() + 8, 0, kLength - 8);
    SetHeader (BARNUMBER_OBJ, kLength);
    Set (kDoubleUp, true);
    SetJustification (1);
    m_type = 1;
    m_startChar = 'A';
    m_vOffset = -300;
    m_interval = 1;
    m_font = font;
    m_onTop = 1;
}

bool CBarNumber::IsShownAt (const CBar* bar, const CBarNumber*)
{
    if (bar == nullptr)
        return false;
    // a pickup has no number of its own: at a system's start it would show the next measure's
    const bool pickup = (bar->m_flags & CBar::kPickup) != 0;
    // A pickup that ends with a repeat counts like a full measure.
    return ! pickup || bar->HasEndRepeat();
}

bool CBarNumber::ShowsAt (int distance, bool firstOfSystem, bool firstSystemOfPage) const
{
    switch (m_type)
    {
        case 0: return firstOfSystem && firstSystemOfPage;
        case 1: return firstOfSystem;
        // With interval 4, distances 0, 4 and 8 show a number. The max keeps an interval of 0 from
        // dividing by zero.
        case 2: return distance == 0 || distance % std::max<int> (1, m_interval) == 0;
        case 3: return false;
        default: return true;
    }
}

juce::String CBarNumber::GetLetters (int distance) const
{
    // Anything other than a capital start letter counts from 'a'; the max below keeps the index
    // from going negative.
    const int base = (m_startChar >= 'A' && m_startChar <= 'Z') ? 'A' : 'a';
    const int f = std::max (0, m_startChar - base + distance);
    auto letter = [base] (int i) { return juce::String::charToString ((juce::juce_wchar) (base + i)); };
    // Doubling repeats one letter: index 27 is letter 1 written twice, "BB".
    if (Has (kDoubleUp))
        return juce::String::repeatedString (letter (f % 26), f / 26 + 1);
    // Without doubling, the labels are base-26 numerals of one letter more each time the
    // previous length runs out (A..Z, AA..ZZ, AAA..), so no label repeats.
    juce::String s;
    int rest = f, len = 1, span = 26;
    // Index 27 leaves rest 1 and length 2, which the loop below spells from the right as "AB".
    while (rest >= span)
    {
        rest -= span;
        ++len;
        // Stops at the largest int instead of overflowing; rest is smaller than that by then, so
        // the loop ends.
        span = span > 0x7fffffff / 26 ? 0x7fffffff : span * 26;
    }
    for (int i = 0; i < len; ++i, rest /= 26)
        s = letter (rest % 26) + s;
    return s;
}

juce::String CBarNumber::GetNumberText (int distance, int computedNumber) const
{
    juce::String s;
    // The second prefix counts only when there is a first. The cast through uint8_t turns a stored
    // -28 into character 228 instead of a negative code.
    if (m_prefix0 != 0)
    {
        s << juce::String::charToString ((juce::juce_wchar) (uint8_t) m_prefix0);
        if (m_prefix1 != 0)
            s << juce::String::charToString ((juce::juce_wchar) (uint8_t) m_prefix1);
    }
    // Letters depend on the distance alone. A number starts from a count kept from 0: count 4 with
    // offset 10 prints 15.
    if (Has (kUseChar))
        s << GetLetters (distance);
    else
        s << (computedNumber + m_numberOffset + 1);
    return s;
}

void CBarNumber::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    ConvertStoredFont (table, m_font);
    ShrinkFont (m_font);
}

void CBarNumber::ApplyPartAlter (const CItemAltered* alt, CBar& bar)
{
    // Values 0 and 1 change the item, which other measures may share; values 2 and 3 change this
    // one measure.
    if (alt == nullptr)
        return;
    m_enclosure.hOffset = (int16_t) alt->GetValue (0);
    m_enclosure.vOffset = (int16_t) alt->GetValue (1);
    bar.m_measureNumber.hOffset = (int16_t) alt->GetValue (2);
    bar.m_measureNumber.vOffset = (int16_t) alt->GetValue (3);
}

void CBarNumber::ConvertOld()
{
    CBarItem::ConvertOld();
}

void CBarNumber::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    auto flag = [&e] (const char* name, bool b) { SetFlagAttribute (e, name, b); };
    auto nonZero = [&e] (const char* name, int v) { SetNonZeroAttribute (e, name, v); };
    flag ("showEnclosure", Has (kShowEnclosure));
    flag ("useChar", Has (kUseChar));
    flag ("doubleUp", Has (kDoubleUp));
    flag ("onTop", m_onTop != 0);
    flag ("onBottom", m_onBottom != 0);
    e.setAttribute ("textJustification", GetJustification());
    e.setAttribute ("position", GetPosition());
    e.setAttribute ("track", m_track);
    e.setAttribute ("type", m_type);
    e.setAttribute ("startChar", m_startChar);
    nonZero ("hOffset", m_hOffset);
    nonZero ("vOffset", m_vOffset);
    nonZero ("numberOffset", m_numberOffset);
    e.setAttribute ("interval", m_interval);
    e.setAttribute ("prefix0", m_prefix0);
    e.setAttribute ("prefix1", m_prefix1);
    SetFontAttribute (e, "font", m_font);
    m_enclosure.WriteXML (e);
}

void CBarNumber::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Out-of-range values stop at the int16_t limits instead of wrapping: 40000 becomes 32767.
    auto i16 = [] (int v) { return (int16_t) std::clamp (v, -32768, 32767); };
    Set (kShowEnclosure, e.getBoolAttribute ("showEnclosure", Has (kShowEnclosure)));
    Set (kUseChar, e.getBoolAttribute ("useChar", Has (kUseChar)));
    Set (kDoubleUp, e.getBoolAttribute ("doubleUp", Has (kDoubleUp)));
    // Unlike the fields around them, these two fall back on fixed values, not on what the record
    // holds.
    m_onTop = e.getBoolAttribute ("onTop", true) ? 1 : 0;
    m_onBottom = e.getBoolAttribute ("onBottom", false) ? 1 : 0;
    SetJustification (e.getIntAttribute ("textJustification", GetJustification()));
    SetPosition (e.getIntAttribute ("position", GetPosition()));
    m_track = (uint8_t) std::clamp (e.getIntAttribute ("track", m_track), 0, 255);
    m_type = (uint8_t) std::clamp (e.getIntAttribute ("type", m_type), 0, 255);
    m_startChar = (uint8_t) std::clamp (e.getIntAttribute ("startChar", m_startChar), 0, 255);
    m_hOffset = i16 (e.getIntAttribute ("hOffset", m_hOffset));
    m_vOffset = i16 (e.getIntAttribute ("vOffset", m_vOffset));
    m_numberOffset = i16 (e.getIntAttribute ("numberOffset", m_numberOffset));
    // Zero and negative intervals are raised to 1 before the narrowing.
    m_interval = i16 (std::max (1, e.getIntAttribute ("interval", m_interval)));
    m_prefix0 = (int8_t) std::clamp (e.getIntAttribute ("prefix0", m_prefix0), -128, 127);
    m_prefix1 = (int8_t) std::clamp (e.getIntAttribute ("prefix1", m_prefix1), -128, 127);
    GetFontAttribute (e, "font", m_font);
    m_enclosure.ReadXML (e);
    SetLength (kLength);
}

void CBarNumber::ReadOldBody (CChunkFile& file)
{
    // The setters below change their own bits and keep the others, so the flags have to start from
    // zero.
    m_flags2 = 0;
    Set (kShowEnclosure, file.GetBool());
    Set (kUseChar, file.GetBool());
    Set (kDoubleUp, file.GetBool());
    SetJustification (file.GetByte() & 3);
    SetPosition (file.GetByte() & 3);
    m_track = file.GetByte();
    // Two bytes are read and dropped to keep the following reads in step with the file.
    file.GetByte();
    file.GetByte();
    m_type = file.GetByte();
    m_startChar = file.GetByte();
    m_hOffset = file.GetCoord();
    m_vOffset = file.GetCoord();
    m_numberOffset = file.GetShort();
    m_textWidth = file.GetShort();
    m_interval = file.GetShort();
    m_prefix0 = file.GetChar();
    m_prefix1 = file.GetChar();
    file.ReadFont (&m_font);
    m_enclosure.enclType = (int8_t) file.GetByte();
    m_enclosure.pad = file.GetByte();
    int16_t bounds[4];
    // All four values must be read to keep the file position right, but just the first two are
    // used, as margins.
    file.ReadCoords (bounds, 4);
    m_enclosure.hMargin = bounds[0];
    m_enclosure.vMargin = bounds[1];
    m_enclosure.hOffset = 0;
    m_enclosure.vOffset = 0;
    // Multiplying first keeps the precision: 72 gives 1152 / 144 = 8, while 72 / 144 alone would
    // be 0.
    m_enclosure.enclThickness = (int16_t) (16 * file.GetShort() / 144);
    if (m_interval <= 0)
        m_interval = 1;
    m_onTop = 1;
    m_onBottom = 0;
    SetStaff (0);
}

CBarNumber* CBarNumber::GetRulingItem (CBar* bar, bool bOwnOnly)
{
    // m_pBarNumber is read after linking, here and for the owner below.
    bar->LinkItems();
    if (bar->m_pBarNumber != nullptr || bOwnOnly)
        return static_cast<CBarNumber*> (bar->m_pBarNumber);
    const int b = bar->m_measureNumber.bar;
    if (b < 0)
        return nullptr;
    CBar* owner = bar->m_pScore != nullptr ? bar->m_pScore->GetBar (b) : nullptr;
    // A measure that names itself but has no item of its own falls through to the reset. The
    // lookup can therefore change the measure.
    if (owner != nullptr && owner != bar)
    {
        owner->LinkItems();
        if (owner->m_pBarNumber != nullptr)
            return static_cast<CBarNumber*> (owner->m_pBarNumber);
    }
    // a reference to a missing measure or to one without its own item is dropped
    bar->m_measureNumber.bar = -1;
    return nullptr;
}

int CBarNumber::GetPrintedNumber (CBar* bar)
{
    // With actualNumber 4 a counted measure prints 5 and an uncounted pickup 4; an item offset of
    // 10 makes them 15 and 14.
    int n = bar->m_measureNumber.actualNumber + (IsShownAt (bar, nullptr) ? 1 : 0);
    if (const CBarNumber* item = GetRulingItem (bar, false))
        n += item->m_numberOffset;
    return n;
}

int CBarNumber::GetPrintedNumber (CScore* score, int index)
{
    const int numBars = score != nullptr ? score->GetNumBars() : 0;
    CBar* bar = numBars > 0 ? score->GetBar (std::clamp (index, 0, numBars - 1)) : nullptr;
    return bar != nullptr ? GetPrintedNumber (bar) : index + 1;
}

int CBarNumber::FindPrintedBar (CScore* score, int number)
{
    const int numBars = score != nullptr ? score->GetNumBars() : 0;
    if (numBars <= 0)
        return number - 1;
    // Remembers the first pickup with the number, used when no counted measure has it.
    int uncounted = -1;
    for (int b = 0; b < numBars; ++b)
    {
        CBar* bar = score->GetBar (b);
        if (GetPrintedNumber (bar) != number)
            continue;
        if (IsShownAt (bar, nullptr))
            return b;
        if (uncounted < 0)
            uncounted = b;
    }
    if (uncounted >= 0)
        return uncounted;
    // A number not found is compared with the first measure's: below it gives the first measure,
    // anything else the last.
    return number < GetPrintedNumber (score->GetBar (0)) ? 0 : numBars - 1;
}

// Follows the same ownership as GetRulingItem but leaves a dead reference in place. It starts from
// the index counted from 0 and makes no exception for pickups.
int CBarNumber::GetDisplayNumber (CBar* bar)
{
    int n = bar->m_number;
    const CBarNumber* item = nullptr;
    bar->LinkItems();
    if (bar->m_pBarNumber != nullptr)
        item = static_cast<const CBarNumber*> (bar->m_pBarNumber);
    else if (bar->m_measureNumber.bar >= 0 && bar->m_pScore != nullptr)
        if (CBar* owner = bar->m_pScore->GetBar (bar->m_measureNumber.bar))
        {
            owner->LinkItems();
            item = static_cast<const CBarNumber*> (owner->m_pBarNumber);
        }
    if (item != nullptr)
        n += item->m_numberOffset;
    return n;
}

