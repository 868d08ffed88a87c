/*
 * Turns a measure's numerator, denominator and flags into clock counts, pulses and a display
 * width, and carries the record to and from XML. Init and ReadXML set the inputs and then call
 * Recalc, which fills the derived fields; code that changes topNum, botNum or the flags directly
 * has to call it too. Recalc keeps a pulse count between 1 and topNum, so clear numPulses first to
 * have it derived afresh.
 */
#include "score/TMeter.h"
#include <cstring>

namespace
{
// Width in page units: a 1 takes 100, another digit 175, and a leading ten adds 100. So 4 gives
// 175, 11 gives 200 and 12 gives 275.
int NumberWidth (int n)
{
    const int last = n > 9 ? n - 10 : n;
    return (n > 9 ? 100 : 0) + (last == 1 ? 100 : 175);
}

// Fills all n entries: those the list lacks become 0 and surplus ones are ignored, so "3,3" read
// with n = 4 gives 3, 3, 0, 0.
void ReadList (const juce::XmlElement* e, const char* name, uint8_t* out, int n)
{
    const juce::String text = e != nullptr ? e->getStringAttribute (name) : juce::String();
    juce::StringArray parts;
    parts.addTokens (text, ",", "");
    for (int i = 0; i < n; ++i)
        out[i] = (uint8_t) (i < parts.size() ? parts[i].trim().getIntValue() : 0);
}

juce::String JoinList (const uint8_t* v, int n)
{
    juce::StringArray parts;
    for (int i = 0; i < n; ++i)
        parts.add (juce::String (v[i]));
    return parts.joinIntoString (",");
}

struct TFlagName
{
    uint16_t bit;
    const char* name;
};
// WriteXML and ReadXML both walk this table, so a flag added here is saved and restored alike. The
// common, cut and alternate-font bits are handled outside it.
const TFlagName kShowFlags[] = {
    { TMeter::kShowMain, "showMain" },           { TMeter::kShowComp, "showComp" },
    { TMeter::kMainParen, "mainParen" },         { TMeter::kCompParen, "compParen" },
    { TMeter::kShowAtBreaks, "showAtBreaks" },   { TMeter::kBreakSecondary, "breakSecondary" },
    { TMeter::kBreakSecondary32, "breakSecondary32" }, { TMeter::kHollywood, "isHollywood" },
};
} // namespace

void TMeter::Recalc()
{
    if (botNum == 0)
        botNum = 4;
    if (topNum == 0)
        topNum = 4;
    // A whole note is 1920 clocks, so a quarter is 480 and an eighth 240.
    const int beat = 1920 / botNum;
    // Keeps barClocks within int16_t: 20/1 would need 38400 clocks, so topNum drops to 17, which
    // gives 32640.
    if (topNum * beat > 32767)
        topNum = (uint8_t) (32767 / beat);
    // A count left from a larger numerator is dropped here and derived again below; this has to
    // follow the cut to topNum.
    if (numPulses > topNum)
        numPulses = 0;

    // t and b are the widths of the upper and lower rows; the wider one decides the space.
    int t = 0, b = 0;
    if (flags & kShowMain)
    {
        if ((flags & (kCommonTime | kCutTime)) == 0)
        {
            t = NumberWidth (topNum);
            b = NumberWidth (botNum);
        }
        else
            t = 150;
        if (flags & kMainParen)
        {
            t += 100;
            b += 100;
        }
    }
    if (flags & kShowComp)
    {
        // k counts the numbers already placed, so the 100 for a plus sign falls only between
        // non-zero entries: 3 and 2 take 175 + 100 + 175 = 450.
        for (int i = 0, k = 0; i < 3; ++i)
            if (compTop[i] != 0)
                t += NumberWidth (compTop[i]) + (k++ > 0 ? 100 : 0);
        for (int i = 0, k = 0; i < 3; ++i)
            if (compBot[i] != 0)
                b += NumberWidth (compBot[i]) + (k++ > 0 ? 100 : 0);
        if (flags & kCompParen)
        {
            t += 200;
            b += 200;
        }
    }

    // Eighths or shorter in threes pulse in groups of three: 6/8 gets 2 pulses, while 6/4 keeps 6.
    // The result is at least 1, which the division below relies on.
    const bool compound = botNum >= 8 && topNum % 3 == 0;
    if (numPulses == 0)
        numPulses = (uint8_t) (compound ? topNum / 3 : topNum);
    beatClocks = (int16_t) beat;
    barClocks = (int16_t) (topNum * beat);
    // Stored in eighths to fit a byte, rounded down and capped at 255: a width of 275 becomes 34.
    unitSpace = (uint8_t) juce::jmin (255, juce::jmax (t, b) / 8);
    if (secondaryPat == 0)
        secondaryPat = beamPat[0];
    accentedClocks = barClocks;
    // In 6/8 the bar is 1440 clocks and has 2 pulses, so this is 720.
    unAccentedClocks = (int16_t) (barClocks / numPulses);
}

void TMeter::Init (int type, bool hollywood)
{
    std::memset (beamPat, 0, sizeof beamPat);
    beamPat[0] = 4;
    std::memset (compTop, 0, sizeof compTop);
    std::memset (compBot, 0, sizeof compBot);
    // Only these bits survive a new signature; parentheses, composite display and the common or
    // cut sign are cleared and set again only where asked for.
    flags = (uint16_t) (flags & (kAlternateFont | kInitKeep3 | kShowAtBreaks | kBreakSecondary | kBreakSecondary32));
    if (hollywood)
        flags |= kHollywood;
    flags |= kShowMain;

    struct TPreset
    {
        uint8_t top, bot, beams[4], secondary, pulses;
        uint16_t extra;
    };
    // Types 0 and 4 are both 4/4 and differ only in the common-time sign. Beam entries left out
    // are 0, which ends the pattern.
    static const TPreset presets[11] = {
        { 4, 4, { 4 }, 4, 4, kCommonTime },
        { 2, 2, { 4 }, 2, 2, kCutTime },
        { 2, 4, { 4 }, 4, 2, 0 },
        { 3, 4, { 2, 2, 2 }, 4, 3, 0 },
        { 4, 4, { 4 }, 4, 4, 0 },
        { 5, 4, { 4, 4, 2 }, 4, 5, 0 },
        { 6, 4, { 6, 6 }, 4, 6, 0 },
        { 3, 8, { 3 }, 6, 1, 0 },
        { 6, 8, { 3, 3 }, 6, 2, 0 },
        { 9, 8, { 3, 3, 3 }, 6, 3, 0 },
        { 12, 8, { 3, 3, 3, 3 }, 6, 4, 0 },
    };
    if (type >= 0 && type <= 10)
    {
        const TPreset& p = presets[type];
        topNum = p.top;
        botNum = p.bot;
        std::memcpy (beamPat, p.beams, sizeof beamPat);
        secondaryPat = p.secondary;
        numPulses = p.pulses;
        flags |= p.extra;
    }
    else
    {
        if (botNum == 0)
            botNum = 4;
        if (topNum == 0)
            topNum = 4;
        int pulses = topNum;
        if (botNum >= 8)
        {
            pulses = 0;
            // The first divisor that fits wins, so 15/8 gets 5 pulses and 10/8 gets 2. With none,
            // an even numerator is halved (8/8 gives 4) and an odd one keeps a pulse per note
            // (17/16 gives 17).
            for (int d : { 3, 5, 7, 11, 13 })
                if (topNum % d == 0)
                {
                    pulses = topNum / d;
                    break;
                }
            if (pulses == 0)
                pulses = (topNum & 1) ? topNum : topNum / 2;
        }
        numPulses = (uint8_t) pulses;
    }
    Recalc();
}

// Beam patterns, pulses and the other display flags are not compared, so meters differing only in
// those count as equal.
bool TMeter::Equals (const TMeter& o) const
{
    return topNum == o.topNum && botNum == o.botNum && (flags & 3) == (o.flags & 3)
           && std::memcmp (compTop, o.compTop, 3) == 0 && std::memcmp (compBot, o.compBot, 3) == 0;
}

// Fills all four groups alike and replaces secondaryPat: 6/8 gets threes with 6, 3/4 twos with 4,
// 4/4 fours with 4.
void TMeter::SetDefaultBeamPattern()
{
    uint8_t g = 2;
    if (botNum == 8)
        g = topNum % 3 == 0 ? 3 : 2;
    else if (botNum == 1 || botNum == 2 || botNum == 4)
        g = (topNum == 3 && botNum == 4) ? 2 : 4;
    for (auto& v : beamPat)
        v = g;
    secondaryPat = (botNum == 8 && g == 3) ? 6 : 4;
}

void TMeter::WriteXML (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("Meter");
    e->setAttribute ("topNum", topNum);
    e->setAttribute ("botNum", botNum);
    // Written in page units; ReadXML divides by 8 again.
    e->setAttribute ("unitSpace", unitSpace * 8);
    e->setAttribute ("numPulses", numPulses);
    e->setAttribute ("beatClocks", beatClocks);
    e->setAttribute ("barClocks", barClocks);
    e->setAttribute ("accentedClocks", accentedClocks);
    e->setAttribute ("unAccentedClocks", unAccentedClocks);
    if (flags & kCommonTime)
        e->setAttribute ("isCommonTime", 1);
    if (flags & kCutTime)
        e->setAttribute ("isCutTime", 1);
    if (flags & kAlternateFont)
        e->setAttribute ("alternateFont", 1);
    if (color != 0)
        e->setAttribute ("color", color);
    for (const auto& f : kShowFlags)
        if (flags & f.bit)
            e->setAttribute (f.name, 1);
    e->setAttribute ("secondaryPat", secondaryPat);
    e->setAttribute ("secondaryPat32", secondaryPat32);
    e->setAttribute ("compTop", JoinList (compTop, 3));
    e->setAttribute ("compBot", JoinList (compBot, 3));
    e->setAttribute ("beamPat", JoinList (beamPat, 4));
}

void TMeter::ReadXML (const juce::XmlElement& parent)
{
    const juce::XmlElement* e = parent.getChildByName ("Meter");
    if (e == nullptr || e->getNumAttributes() == 0)
    {
        // Nothing stored: the measure gets the plain 4/4 signature rather than an unshown one.
        topNum = 4;
        botNum = 4;
        numPulses = 0;
        Init (4, false);
        return;
    }
    topNum = (uint8_t) e->getIntAttribute ("topNum", 4);
    botNum = (uint8_t) e->getIntAttribute ("botNum", 4);
    // Recalc below works these derived values out again; only a numPulses from 1 to topNum is kept
    // as stored.
    unitSpace = (uint8_t) (e->getIntAttribute ("unitSpace", 0) / 8);
    numPulses = (uint8_t) e->getIntAttribute ("numPulses", 0);
    beatClocks = (int16_t) e->getIntAttribute ("beatClocks", 0);
    barClocks = (int16_t) e->getIntAttribute ("barClocks", 0);
    accentedClocks = (int16_t) e->getIntAttribute ("accentedClocks", 0);
    unAccentedClocks = (int16_t) e->getIntAttribute ("unAccentedClocks", 0);
    // Bits 3 to 7 have no attribute, so they stay as the record has them; the others come from the
    // element.
    uint16_t f = (uint16_t) (flags & 0x00f8);
    f |= (uint16_t) (e->getIntAttribute ("isCommonTime", 0) & 1) * kCommonTime;
    f |= (uint16_t) (e->getIntAttribute ("isCutTime", 0) & 1) * kCutTime;
    if (e->getBoolAttribute ("alternateFont", false))
        f |= kAlternateFont;
    for (const auto& fl : kShowFlags)
        if (e->getBoolAttribute (fl.name, false))
            f |= fl.bit;
    flags = f;
    color = (uint8_t) e->getIntAttribute ("color", color);
    secondaryPat = (uint8_t) e->getIntAttribute ("secondaryPat", secondaryPat);
    secondaryPat32 = (uint8_t) e->getIntAttribute ("secondaryPat32", secondaryPat32);
    ReadList (e, "compTop", compTop, 3);
    ReadList (e, "compBot", compBot, 3);
    ReadList (e, "beamPat", beamPat, 4);
    Recalc();
    // Beam grouping walks the pattern by its first entry: a stored 0 gets the default groups.
    if (beamPat[0] == 0)
    {
        // SetDefaultBeamPattern overwrites secondaryPat, so a non-zero value is put back after it.
        // It runs after Recalc because it needs numerator and denominator already free of zeros.
        const uint8_t secondary = secondaryPat;
        SetDefaultBeamPattern();
        if (secondary != 0)
            secondaryPat = secondary;
    }
}
