/*
 * Holds a tempo mark as a fixed-length record and turns its marked value into entries of a tempo
 * map. The value is kept in hundredths of a beat per minute of the beat note; CalcQuarterTempo
 * rescales it to quarter notes, the unit that AddTempoPoint stores beside the marked one. Old
 * big-endian records need ConvertOld for the byte order before ConvertOld2 does arithmetic on the
 * fields, while ReadXML restores what WriteXML wrote. In linked parts ApplyPartAlter saves the
 * main offsets before adding the part's own, and UpdateLinkedItem later reports the differences,
 * so it depends on those saved values.
 */
#include "items/CTempo.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "items/ItemXml.h"
#include "formats/CChunkFile.h"
#include "items/CDurationUtil.h"
#include "items/TextItemDraw.h"
#include "libraries/TFontStorage.h"
#include "score/CItemAltered.h"
#include "score/CScore.h"

namespace
{
// The search for the terminator stops at the capacity, so a field filled to its last byte is not
// read past its end.
juce::String FromField (const char* s, int capacity)
{
    return juce::String::fromUTF8 (s, (int) strnlen (s, (size_t) capacity));
}

// Clearing the whole field first leaves no bytes of a longer former text behind the new one in the
// record.
void ToField (char* dst, int capacity, const juce::String& s)
{
    std::memset (dst, 0, (size_t) capacity);
    StringCopyStr (dst, s, capacity);
}

// src is a copy, so putting the old size into it leaves the caller's font alone.
void KeepSize (TFontInfo& dst, TFontInfo src, bool keep)
{
    if (keep)
        src.size = dst.size;
    dst = src;
}
} // namespace

// Scales by the beat's length over the 480 clocks of a quarter. With value 12000, a beat of 960
// clocks gives 24000; a dotted beat of 240 clocks counts as 360 and gives 9000. Both the index and
// the value are clamped, so a displayed value of 0 still yields a tempo.
int CalcQuarterTempo (int value, int beatIndex, bool bDotted)
{
    int clocks = gDurationUtil.GetClocks (std::clamp (beatIndex, 0, 8));
    if (bDotted)
        clocks += clocks / 2;
    return MulDiv (clocks, std::clamp (value, 1000, 30000), 480);
}

// With points at clocks 0, 1920 and 3840, adding clock 1920 steps back past 3840, finds the equal
// entry and overwrites its tempos. Adding clock 960 stops after the first point and inserts at
// index 1. Either way the clocks stay ascending without duplicates, which the backward search
// itself relies on.
bool AddTempoPoint (CBuffer* map, int bar, int clock, int quarterTempo, int tempo)
{
    if (map == nullptr)
        return false;
    auto* points = static_cast<TTempoPoint*> (map->GetData());
    const int n = (int) (map->GetSize() / sizeof (TTempoPoint));
    const TTempoPoint p { bar, clock, quarterTempo, tempo };
    // Points come mostly in clock order: search from the end.
    int at = n;
    while (at > 0 && points[at - 1].clock > clock)
        --at;
    if (at > 0 && points[at - 1].clock == clock)
    {
        points[at - 1].quarterTempo = quarterTempo;
        points[at - 1].tempo = tempo;
        return true;
    }
    if (at == n)
        return map->AddItem (&p, (int) sizeof p);
    return map->InsertItem (points + at, &p, (int) sizeof p) != nullptr;
}

CTempo::CTempo()
{
    // Clears just the bytes after the bar item header; SetHeader then fills in the status and
    // length.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (TEMPO_OBJ, kLength);
}

CTempo::CTempo (int value, int beat, bool dotted) : CTempo()
{
    SetHidden (false);
    Set (kShowMetro, true);
    SetNoteHead (beat);
    Set (kHasDot, dotted);
    // Limited here to what 16 bits hold; the musical range of 1000-30000 is applied when
    // GetQuarterTempo computes.
    m_displayedValue = (uint16_t) std::clamp (value, 0, 65535);
    m_musicFontSize = 14;
    m_vOffset = -400;
    m_font = TextItemDraw::ScoreFont (nullptr, TScoreFontSet::kTempo);
    m_metroHOffset = 50;
    m_metroFont = TextItemDraw::ScoreFont (nullptr, TScoreFontSet::kMetronome);
    Set2 (kIsReal, true);
    SetEndNoteHead (4);
}

int CTempo::GetQuarterTempo() const { return CalcQuarterTempo (m_displayedValue, GetNoteHead(), HasDot()); }

void CTempo::SetNoteHead (int index)
{
    // The index shares a byte with the four flag bits, which must survive: flags 0x06 with index 3
    // become 0x36, and index 12 is stored as 8.
    m_flags1 = (uint8_t) ((m_flags1 & 0x0f) | (std::clamp (index, 0, 8) << 4));
}

void CTempo::SetEndNoteHead (int index)
{
    m_flags2 = (uint8_t) ((m_flags2 & 0x0f) | (std::clamp (index, 0, 8) << 4));
}

juce::String CTempo::GetText() const { return FromField (m_metroText, sizeof m_metroText); }
void CTempo::SetText (const juce::String& s) { ToField (m_metroText, sizeof m_metroText, s); }
juce::String CTempo::GetValueText() const { return FromField (m_valueText, sizeof m_valueText); }
void CTempo::SetValueText (const juce::String& s) { ToField (m_valueText, sizeof m_valueText, s); }

// A value of 12000 reads "120" for types 0 and 3, while 12050 reads "120.50" for type 0 and "120"
// for type 3. Type 1 gives an empty string because Draw puts a second note there.
juce::String CTempo::GetMetroNumberText() const
{
    const int v = m_displayedValue;
    switch (m_showMetroType)
    {
        case 0: return v % 100 == 0 ? juce::String (v / 100) : juce::String (v / 100.0, 2);
        case 2: return GetValueText();
        case 3: return juce::String (v / 100);
        default: return {};
    }
}

void CTempo::SetValue (int v) { m_displayedValue = (uint16_t) std::clamp (v, 1000, 30000); }

void CTempo::Repel (int dx, int dy)
{
    m_repelHOffset = (int16_t) (m_repelHOffset + dx);
    m_repelVOffset = (int16_t) (m_repelVOffset + dy);
}

void CTempo::SetFont (TFontInfo font, bool bKeepSize) { KeepSize (m_font, font, bKeepSize); }
void CTempo::SetMetroFont (TFontInfo font, bool bKeepSize) { KeepSize (m_metroFont, font, bKeepSize); }

void CTempo::TakeFontsOf (const CScore& score)
{
    // The font type is clamped because it indexes the score's font sets directly.
    const TScoreFontSet& set = score.m_fontSets[std::clamp<int> (score.m_fontType, 0, 2)];
    m_font = set.fonts[TScoreFontSet::kTempo];
    m_metroFont = set.fonts[TScoreFontSet::kMetronome];
}

void CTempo::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    ConvertStoredFont (table, m_font);
    ConvertStoredFont (table, m_metroFont);
    // The music font size has to shrink with the two text fonts, or the note glyphs would no
    // longer match the text beside them.
    if (gFileVersion < 1280)
    {
        ShrinkFont (m_font);
        ShrinkFont (m_metroFont);
        m_musicFontSize = (uint8_t) std::clamp (ShrinkSize (m_musicFontSize), 0, 255);
    }
}

void CTempo::DragBy (int hitKind, int dx, int dy)
{
    // Kind 1 changes the metronome mark's distance from the text; any other kind moves the anchor,
    // and the metronome mark follows it.
    if (hitKind == 1)
    {
        m_metroHOffset = (int16_t) (m_metroHOffset + dx);
        m_metroVOffset = (int16_t) (m_metroVOffset + dy);
    }
    else
    {
        m_hOffset = (int16_t) (m_hOffset + dx);
        m_vOffset = (int16_t) (m_vOffset + dy);
    }
}

void CTempo::ApplyPartAlter (const CItemAltered* alt)
{
    // Saved before the early return, so a mark without an alteration has equal main and current
    // offsets and reports zero differences.
    m_mainHOffset = m_hOffset;
    m_mainVOffset = m_vOffset;
    m_mainMetroHOffset = m_metroHOffset;
    m_mainMetroVOffset = m_metroVOffset;
    if (alt == nullptr)
        return;
    m_hOffset = (int16_t) (m_hOffset + alt->GetValue (0));
    m_vOffset = (int16_t) (m_vOffset + alt->GetValue (1));
    m_metroHOffset = (int16_t) (m_metroHOffset + alt->GetValue (2));
    m_metroVOffset = (int16_t) (m_metroVOffset + alt->GetValue (3));
}

// ---- older binary files (big-endian fields)
void CTempo::ConvertOld()
{
    CBarItem::ConvertOld();
    m_flags1 = FlipBits11114 (m_flags1);
    m_flags2 = FlipBits11114 (m_flags2);
    // Swap16 works on a signed 16-bit variable, so the unsigned value makes a round trip through
    // one. The repel offsets are left unswapped because ConvertOld2 sets them to zero.
    int16_t v = (int16_t) m_displayedValue;
    Swap16 (v);
    m_displayedValue = (uint16_t) v;
    Swap16Units (m_hOffset);
    Swap16Units (m_vOffset);
    Swap16Units (m_metroHOffset);
    Swap16Units (m_metroVOffset);
    for (TFontInfo* f : { &m_font, &m_metroFont })
    {
        Swap16 (f->index);
        Swap16 (f->size);
    }
}

void CTempo::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    // These files hold whole beats per minute: 120 becomes 12000, and 700 would give 70000, so it
    // is capped at 65535. Bit 2 of m_flags2 chose the second note; it moves to m_showMetroType and
    // is cleared because that bit now means kUseEndNote.
    if (gFileVersion <= 1023)
    {
        m_displayedValue = (uint16_t) std::min (65535, m_displayedValue * 100);
        m_valueText[0] = 0;
        m_showMetroType = (uint8_t) ((m_flags2 >> 2) & 1);
        m_flags2 &= (uint8_t) ~4;
    }
    m_repelHOffset = m_repelVOffset = 0;
    // The terminator must be in place before the conversion reads the text as a string.
    m_metroText[sizeof m_metroText - 1] = 0;
    Latin1ToUtf8 (m_metroText, (int) sizeof m_metroText);
    m_valueText[sizeof m_valueText - 1] = 0;
    // the note values index a nine-glyph table; an old file's four bits may hold up to 15
    SetNoteHead (GetNoteHead());
    SetEndNoteHead (GetEndNoteHead());
    SetLength (kLength);
}

// ---- XML
void CTempo::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    auto flag = [&e] (const char* name, bool b) { SetFlagAttribute (e, name, b); };
    flag ("showText", Has (kShowText));
    flag ("showMetro", Has (kShowMetro));
    flag ("hasDot", Has (kHasDot));
    flag ("hasParen", Has (kHasParen));
    flag ("isReal", Has2 (kIsReal));
    flag ("showSwing", Has2 (kShowSwing));
    flag ("useEndNote", Has2 (kUseEndNote));
    flag ("endHasDot", Has2 (kEndHasDot));
    e.setAttribute ("noteHead", GetNoteHead());
    e.setAttribute ("endNoteHead", GetEndNoteHead());
    e.setAttribute ("displayedValue", (int) m_displayedValue);
    e.setAttribute ("musicFontSize", (int) m_musicFontSize);
    auto nonZero = [&e] (const char* name, int v) { SetNonZeroAttribute (e, name, v); };
    nonZero ("hOffset", m_hOffset);
    nonZero ("vOffset", m_vOffset);
    nonZero ("repelHOffset", m_repelHOffset);
    nonZero ("repelVOffset", m_repelVOffset);
    SetFontAttribute (e, "font", m_font);
    e.setAttribute ("showMetroType", (int) m_showMetroType);
    nonZero ("metroHOffset", m_metroHOffset);
    nonZero ("metroVOffset", m_metroVOffset);
    SetFontAttribute (e, "metroFont", m_metroFont);
    e.setAttribute ("metroText", GetText());
    e.setAttribute ("valueText", GetValueText());
}

void CTempo::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    auto i16 = [] (int v) { return (int16_t) std::clamp (v, -32768, 32767); };
    // Fetched before the flag bytes are cleared, since the indexes live in their upper halves and
    // serve as defaults for missing attributes.
    const int head = GetNoteHead(), endHead = GetEndNoteHead();
    m_flags1 = 0;
    m_flags2 = 0;
    Set (kShowText, e.getBoolAttribute ("showText", false));
    Set (kShowMetro, e.getBoolAttribute ("showMetro", false));
    Set (kHasDot, e.getBoolAttribute ("hasDot", false));
    Set (kHasParen, e.getBoolAttribute ("hasParen", false));
    Set2 (kIsReal, e.getBoolAttribute ("isReal", false));
    Set2 (kShowSwing, e.getBoolAttribute ("showSwing", false));
    Set2 (kUseEndNote, e.getBoolAttribute ("useEndNote", false));
    Set2 (kEndHasDot, e.getBoolAttribute ("endHasDot", false));
    // Note values index a nine-glyph table: out-of-range values are clamped.
    SetNoteHead (e.getIntAttribute ("noteHead", head));
    SetEndNoteHead (e.getIntAttribute ("endNoteHead", endHead));
    m_displayedValue = (uint16_t) std::clamp (e.getIntAttribute ("displayedValue", m_displayedValue), 0, 65535);
    m_musicFontSize = (uint8_t) std::clamp (e.getIntAttribute ("musicFontSize", m_musicFontSize), 0, 255);
    // The names xOffset and yOffset are read first and act as defaults for hOffset and vOffset,
    // which win when both are present. With neither, the offset becomes 0 and not the
    // constructor's -400.
    m_hOffset = i16 (e.getIntAttribute ("xOffset", 0));
    m_vOffset = i16 (e.getIntAttribute ("yOffset", 0));
    m_hOffset = i16 (e.getIntAttribute ("hOffset", m_hOffset));
    m_vOffset = i16 (e.getIntAttribute ("vOffset", m_vOffset));
    GetFontAttribute (e, "font", m_font);
    m_showMetroType = (uint8_t) std::clamp (e.getIntAttribute ("showMetroType", m_showMetroType), 0, 255);
    m_metroHOffset = i16 (e.getIntAttribute ("metroHOffset", 0));
    m_metroVOffset = i16 (e.getIntAttribute ("metroVOffset", 0));
    GetFontAttribute (e, "metroFont", m_metroFont);
    SetText (e.getStringAttribute ("metroText"));
    SetValueText (e.getStringAttribute ("valueText"));
    if (gReadVersion < 0x540)
        m_metroVOffset = 0;
    SetLength (kLength);
}

void CTempo::UpdateLinkedItem (const TItemPlace& at)
{
    // The order must match the value indexes 0-3 that ApplyPartAlter adds. A main vOffset of -400
    // and a current one of -460 report -60.
    const int16_t values[4] = { (int16_t) (m_hOffset - m_mainHOffset), (int16_t) (m_vOffset - m_mainVOffset),
                                (int16_t) (m_metroHOffset - m_mainMetroHOffset), (int16_t) (m_metroVOffset - m_mainMetroVOffset) };
    RecordPartAlteration (at, TEMPO_OBJ, Has2 (kIsReal) ? 1 : 0, 4, values);
}
