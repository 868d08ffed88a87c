#include <algorithm>
#include "score/TRecordChain.h"
#include <cmath>
#include <cstring>
#include <tuple>
#include "app/Helpers.h"
#include "formats/CMusicXMLWriter.h"
#include "formats/MusicXMLValues.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
constexpr int kXdPedalDown = 0xE650, kXdPedalUp = 0xE655;
// The dynamics line of a staff read from a file: two spaces under the bottom line.
constexpr int kReadDynamicsLine = 400;

// A direction with one direction-type holding one element of name: that element.
juce::XmlElement& XdDirection (juce::XmlElement& measure, const char* name, juce::XmlElement** pDirection, const char* placement = nullptr)
{
    juce::XmlElement& direction = *measure.createNewChildElement ("direction");
    if (placement != nullptr)
        direction.setAttribute ("placement", placement);
    *pDirection = &direction;
    return *direction.createNewChildElement ("direction-type")->createNewChildElement (name);
}

// A default-y: tenths over the top line, of a height in hundredths of the staff's space under
// its middle line, rounded as the reader takes it back (tenths of the staff's own space: a
// smaller staff does not shrink them).
juce::String XdDefaultY (int64_t underMiddle)
{
    return juce::String ((int64_t) std::lround ((double) -(underMiddle + 200) / 10.0));
}

// The default-y a reader takes back to a dynamic's height over the staff (hundredths under the
// middle line, from 1.5 spaces over it up): it reads the tenths as hundredths of an inch at the
// file's scaling, whole ones, and stands the mark 1.5 spaces over that. The figure written is
// the middle of the tenths that read back so.
juce::String XdAboveDynamicY (int height)
{
    const int read = -(height + 350) / 10;
    const double perTenth = (double) CMusicXMLWriter::kMillimeters / CMusicXMLWriter::kTenths / 25.4 * 100.0;
    const double middle = read > 0 ? read + 0.5 : read < 0 ? read - 0.5 : 0.0;
    return juce::String ((int64_t) std::lround (middle / perTenth));
}

juce::String XdNumber (double v)
{
    return juce::String::formatted ("%g", v);
}

void XdFontAttributes (juce::XmlElement& e, const TFontInfo& font)
{
    e.setAttribute ("font-size", (int) font.size);
    if ((font.style & 1) != 0)
        e.setAttribute ("font-weight", "bold");
    if ((font.style & 2) != 0)
        e.setAttribute ("font-style", "italic");
}
} // namespace

// Words too long for tempo mark t print as a system text of their own at the mark's measure,
// clock and slot, the mark showing none: the first such text is its words, and the first such
// mark at that place holds them, so that they are written once.
CText* CMusicXMLWriter::TempoWordsOf (CBar& bar, const CTempo& t)
{
    const auto showsNoText = [] (const CTempo& m) { return ! m.Has (CTempo::kShowText) || m.GetText().isEmpty(); };
    if (! showsNoText (t))
        return nullptr;
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, TEMPO_OBJ) && it != &t;)
    {
        const auto* m = static_cast<const CTempo*> (it);
        if (m->GetClock() == t.GetClock() && m->GetSlot() == t.GetSlot() && showsNoText (*m))
            return nullptr;
    }
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, TEXT_OBJ);)
    {
        auto* x = static_cast<CText*> (it);
        if (x->IsSystemText() && x->m_noStyles != 0 && x->GetClock() == t.GetClock() && x->GetSlot() == t.GetSlot())
            return x;
    }
    return nullptr;
}

bool CMusicXMLWriter::IsTempoWords (CBar& bar, const CText& text)
{
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, TEMPO_OBJ);)
        if (TempoWordsOf (bar, *static_cast<CTempo*> (it)) == &text)
            return true;
    return false;
}

float CMusicXMLWriter::ScaleToStaff (float v) const
{
    return m_pStaff != nullptr ? m_pStaff->ScaleUnits (v) : v;
}

int CMusicXMLWriter::RelativeX (int slot, int hOffset)
{
    if (m_pStaff == nullptr)
        return 0;
    const float space = m_pStaff->GetSpaceSize (m_pScore, 0);
    if (space <= 0.0f)
        return 0;
    return (int) std::trunc ((float) (m_pBar->SlotToXOffset (ChainOf (*m_pTrkBar).staff, slot, hOffset) - m_pBar->ClockToX (m_position)) / space) * 10;
}

void CMusicXMLWriter::WriteDirectionItem (juce::XmlElement& measure, CBarItem* item)
{
    switch (item->GetStatus())
    {
        case DYNAMIC_OBJ: WriteDynamic (measure, static_cast<CDynamic*> (item)); break;
        case EXPRESSION_OBJ: WriteExpression (measure, static_cast<CExpression*> (item)); break;
        case SYMBOL_OBJ: WritePedalSymbol (measure, static_cast<CSymbol*> (item)); break;
        case HAIRPIN_OBJ: WriteWedge (measure, static_cast<CHairpin*> (item), true, 0); break;
        case HARPPED_OBJ: WriteHarpPedals (measure, static_cast<CHarpPed*> (item)); break;
        case PEDAL_OBJ: WritePedalLine (measure, static_cast<CPedal*> (item), -1); break;
        case GUITARFRAME_OBJ: WriteHarmony (measure, item); break;
        case OTTAVA_OBJ: WriteOctaveShift (measure, static_cast<COttava*> (item)); break;
        case PAGETEXT_OBJ:
        case TEXT_OBJ: WriteBarText (measure, item); break;
        default: break;
    }
}

void CMusicXMLWriter::WriteBarText (juce::XmlElement& measure, CBarItem* item)
{
    auto* t = static_cast<CText*> (item);
    if (t->m_noStyles == 0)
        return; // a text of several styles has no single font to write
    const float space = m_pStaff != nullptr ? m_pStaff->GetSpaceUnits() : 100.0f;
    const int y1 = (int) std::trunc ((float) -t->GetVOffset() - 3.0f * space);
    const int y2 = (int) std::trunc (ScaleToStaff ((float) y1));
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& words = XdDirection (measure, t->IsRehearsal() ? "rehearsal" : "words", &direction, y2 > 0 ? "above" : "below");
    words.setAttribute ("relative-x", RelativeX (t->GetSlot(), t->GetHOffset()));
    words.setAttribute ("default-y", FormatTenths (y2, false));
    XdFontAttributes (words, *t->GetTextFontC());
    if (t->m_showEnclosure != 0)
    {
        static const char* const shapes[] = { "square", "square", "circle", "triangle", "diamond", "diamond" };
        const int type = t->m_enclosure.enclType;
        if (type >= 0 && type <= 5)
            words.setAttribute ("enclosure", shapes[type]);
    }
    words.addTextElement (t->GetDisplayText (m_pScore, m_measure));
    // words of a lower staff read back there, not on the part's first
    TextChild (*direction, "staff", juce::String (t->GetStaff() + 1));
}

void CMusicXMLWriter::WriteMetronome (juce::XmlElement& measure, CBarItem* item)
{
    auto* tempo = static_cast<CTempo*> (item);
    const int unit = std::clamp (tempo->m_flags1 >> 4, 0, 8);
    const bool dotted = (tempo->m_flags1 & CTempo::kHasDot) != 0;
    // per-minute counts the beat unit; the sound's tempo counts quarter notes
    const double perMinute = tempo->GetValue() / 100.0;
    double unitClocks = 1920.0 * 2.0 / std::pow (2.0, unit);
    if (dotted)
        unitClocks *= 1.5;
    const juce::String quarterTempo = XdNumber (std::round (perMinute * unitClocks / 480.0 * 100.0) / 100.0);
    // words the mark cannot hold are its words all the same: written in its direction, a reader
    // takes them for the tempo's
    CText* ownWords = TempoWordsOf (*m_pBar, *tempo);
    if (tempo->IsHidden() && ownWords == nullptr)
    {
        // a tempo that is heard and not shown
        measure.createNewChildElement ("sound")->setAttribute ("tempo", quarterTempo);
        return;
    }
    // the mark shows its text ("Allegro"), its metronome mark, or both: what it shows is written
    const bool text = tempo->Has (CTempo::kShowText) && tempo->GetText().isNotEmpty();
    juce::XmlElement& direction = *measure.createNewChildElement ("direction");
    direction.setAttribute ("placement", "above");
    // default-y: the top of what the mark shows first over the staff's top line in tenths (ten
    // a space); the mark's offset counts from the middle line down to its baseline, a font's
    // height lower
    const auto height = [tempo] (const TFontInfo& font) { return (int) std::lround ((-tempo->GetVOffset() - 16 * font.size - 200) / 10.0); };
    if (ownWords != nullptr)
    {
        const TFontInfo& font = *ownWords->GetTextFontC();
        juce::XmlElement& words = *direction.createNewChildElement ("direction-type")->createNewChildElement ("words");
        words.setAttribute ("default-y", height (font));
        const juce::String family = GetFontName (gFontNames, font.index);
        if (family.isNotEmpty())
            words.setAttribute ("font-family", family);
        XdFontAttributes (words, font);
        words.addTextElement (ownWords->GetText());
    }
    else if (text)
    {
        juce::XmlElement& words = *direction.createNewChildElement ("direction-type")->createNewChildElement ("words");
        words.setAttribute ("default-y", height (tempo->m_font));
        const juce::String family = GetFontName (gFontNames, tempo->m_font.index);
        if (family.isNotEmpty())
            words.setAttribute ("font-family", family);
        XdFontAttributes (words, tempo->m_font);
        words.addTextElement (tempo->GetText());
    }
    if (! tempo->IsHidden() && (tempo->Has (CTempo::kShowMetro) || (! text && ownWords == nullptr)))
    {
        juce::XmlElement& metronome = *direction.createNewChildElement ("direction-type")->createNewChildElement ("metronome");
        if (! text && ownWords == nullptr)
            metronome.setAttribute ("default-y", height (tempo->m_metroFont));
        const juce::String family = GetFontName (gFontNames, tempo->m_metroFont.index);
        if (family.isNotEmpty())
            metronome.setAttribute ("font-family", family);
        metronome.setAttribute ("font-size", (int) tempo->m_metroFont.size);
        if ((tempo->m_flags1 & CTempo::kHasParen) != 0)
            metronome.setAttribute ("parentheses", "yes");
        TextChild (metronome, "beat-unit", gXmlTypeNames[unit]);
        if (dotted)
            metronome.createNewChildElement ("beat-unit-dot");
        TextChild (metronome, "per-minute", XdNumber (perMinute));
    }
    TextChild (direction, "staff", "1");
    direction.createNewChildElement ("sound")->setAttribute ("tempo", quarterTempo);
}

void CMusicXMLWriter::WriteSegnoCoda (juce::XmlElement& measure, CBarItem* item)
{
    auto* jumper = static_cast<CTextJumper*> (item);
    const bool segno = jumper->m_kind == CJumper::kSegno;
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& sign = XdDirection (measure, segno ? "segno" : "coda", &direction, "above");
    // the mark's own shift from its measure's start: a mark where the program puts it is at 0
    sign.setAttribute ("relative-x", FormatTenths (jumper->GetHOffset(), true));
    sign.setAttribute ("relative-y", FormatTenths (jumper->GetVOffset(), true));
}

// The measure's D.S., D.C., Fine and To Coda after its music: their words (the glyphs left out) with
// the sound that makes the jump; a mark that shows no text is the sound alone.
void CMusicXMLWriter::WriteJumps (juce::XmlElement& measure)
{
    for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, TEXTJUMPER_OBJ);)
    {
        const auto* jumper = static_cast<const CTextJumper*> (it);
        const int kind = jumper->m_kind;
        if (kind < CJumper::kToCoda || kind > CJumper::kFine)
            continue;
        juce::XmlElement* sound = nullptr;
        const juce::String text = jumper->GetText().replace ("#1", "").replace ("#2", "").trim();
        if (text.isEmpty())
            sound = measure.createNewChildElement ("sound");
        else
        {
            juce::XmlElement* direction = nullptr;
            juce::XmlElement& words = XdDirection (measure, "words", &direction, "above");
            words.addTextElement (text);
            sound = direction->createNewChildElement ("sound");
        }
        if (kind == CJumper::kToCoda)
            sound->setAttribute ("tocoda", "coda");
        else if (kind == CJumper::kDSCoda || kind == CJumper::kDSFine)
            sound->setAttribute ("dalsegno", "segno");
        else if (kind == CJumper::kDCCoda || kind == CJumper::kDCFine)
            sound->setAttribute ("dacapo", "yes");
        else
            sound->setAttribute ("fine", "yes");
    }
}

void CMusicXMLWriter::WriteHarpPedals (juce::XmlElement& measure, CHarpPed* harp)
{
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& pedals = XdDirection (measure, "harp-pedals", &direction);
    pedals.setAttribute ("relative-x", FormatTenths (harp->m_hOffset - 100, true));
    pedals.setAttribute ("default-y", FormatTenths (-harp->m_vOffset - 200, true));
    static const char* const steps[] = { "D", "C", "B", "E", "F", "G", "A" };
    for (int i = 0; i < CHarpPed::kNumPedals; ++i)
    {
        juce::XmlElement& tuning = *pedals.createNewChildElement ("pedal-tuning");
        TextChild (tuning, "pedal-step", steps[i]);
        TextChild (tuning, "pedal-alter", juce::String ((int) harp->m_data[i]));
    }
    if (m_pTrack->GetNumStaves() > 1 && harp->GetStaff() != 0)
        TextChild (*direction, "staff", juce::String (harp->GetStaff() + 1));
}

void CMusicXMLWriter::WriteDynamic (juce::XmlElement& measure, CDynamic* d)
{
    const int c = std::max (d->GetClock(), m_measureStart);
    WriteMove (measure, c - m_position);
    // hundredths of a space under the middle line: the offset counts from the staff's dynamics line
    const int line = m_pStaff != nullptr ? m_pStaff->m_dynamicOffsets[std::clamp (d->GetStaff(), 0, 3)] : 0;
    const int y = line + d->m_vOffset, x = d->m_hOffset;
    juce::XmlElement* direction = nullptr;
    const int previous = m_lastDynamic;
    m_lastDynamic = d->m_index;
    // the fall after fp and sfp is part of that mark: a reader makes it again
    if (d->IsHidden() && (previous == kDynamicKindFp || previous == kDynamicKindSfp))
    {
        WriteMove (measure, m_position - c);
        return;
    }
    if (d->IsHidden())
    {
        // a level that is heard and not shown: a sound without a mark
        direction = measure.createNewChildElement ("direction");
        direction->createNewChildElement ("direction-type")->createNewChildElement ("words");
        TextChild (*direction, "staff", juce::String (d->GetStaff() + 1));
        direction->createNewChildElement ("sound")->setAttribute ("dynamics", (int) std::lround (d->GetValue() * 100.0 / 90.0));
        WriteMove (measure, m_position - c);
        return;
    }
    // the height to the file's tenth of a space; the side is that of the middle line the mark's
    // box stands on, the side a reader takes one inside the staff out to
    const int height = (int) std::lround (y / 10.0) * 10;
    const bool above = height + d->BoxMiddle() < 0;
    juce::XmlElement& dynamics = XdDirection (measure, "dynamics", &direction, above ? "above" : "below");
    dynamics.setAttribute ("halign", "left");
    // written as a reader takes it back: under the staff default-y is the baseline's height;
    // over it a default-y stands none from 1.5 spaces over the middle line down, so those are a
    // shift from where one entered over the staff stands
    if (! above)
        dynamics.setAttribute ("default-y", XdDefaultY (height));
    else if (height < -150)
        dynamics.setAttribute ("default-y", XdAboveDynamicY (height));
    else
        dynamics.setAttribute ("relative-y", (CDynamic::EnteredVOffset (true) + kReadDynamicsLine - height) / 10);
    const char* name = gDynamicNames[std::clamp<int> (d->m_index, 0, kNumDynamicKinds - 1)];
    dynamics.setAttribute ("relative-x", (x - XmlDynamicNameShift ((int) std::strlen (name))) / 10);
    dynamics.createNewChildElement (name);
    TextChild (*direction, "staff", juce::String (d->GetStaff() + 1));
    // the sound's dynamics are percent of velocity 90
    direction->createNewChildElement ("sound")->setAttribute ("dynamics", (int) std::lround (d->GetValue() * 100.0 / 90.0));
    WriteMove (measure, m_position - c);
}

void CMusicXMLWriter::WriteExpression (juce::XmlElement& measure, CExpression* e)
{
    if (e->IsHidden() && e->GetText().isEmpty() && e->GetType() == 2 && e->m_playback.pitchOffset != 0)
    {
        // an unseen pitch shift is a change of transposition: it is written as one, counted from
        // the part's first (the reader adds the track's own to it)
        WriteMove (measure, std::max (e->GetClock(), m_measureStart) - m_position);
        WriteTranspose (*measure.createNewChildElement ("attributes"), e->m_playback.pitchOffset + TrackSounding());
        return;
    }
    const float space = m_pStaff != nullptr ? m_pStaff->GetSpaceUnits() : 100.0f;
    const int y = (int) std::trunc (ScaleToStaff (std::trunc ((float) -e->m_vOffset - 2.0f * space)));
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& words = XdDirection (measure, "words", &direction, y > 0 ? "above" : "below");
    words.setAttribute ("default-y", FormatTenths (y, false));
    XdFontAttributes (words, e->m_font);
    words.setAttribute ("relative-x", RelativeX (e->GetSlot(), e->m_hOffset));
    words.addTextElement (e->GetText());
    // words carried on by a dashed line ("rit. - - -") keep their dashes to where it ends
    const int n = std::min (m_measure + e->GetEndBar(), m_pScore->GetNumBars() - 1);
    const int end = e->GetLineType() == 2 ? EndClock (e, n, e->GetEndSlot()) : 0;
    if (e->GetLineType() == 2 && (n > m_measure || end > e->GetClock()))
    {
        direction->createNewChildElement ("direction-type")->createNewChildElement ("dashes")->setAttribute ("type", "start");
        m_wedgeStops.push_back ({ nullptr, e->GetStaff(), e->GetVoice(), n, e->GetEndSlot(), end });
    }
    TextChild (*direction, "staff", juce::String (e->GetStaff() + 1));
}

void CMusicXMLWriter::WriteDashesStop (juce::XmlElement& measure, int staff, int clock)
{
    const int c = std::max (clock, m_measureStart);
    WriteMove (measure, c - m_position);
    juce::XmlElement* direction = nullptr;
    XdDirection (measure, "dashes", &direction).setAttribute ("type", "stop");
    TextChild (*direction, "staff", juce::String (staff + 1));
    WriteMove (measure, m_position - c);
}

void CMusicXMLWriter::WritePedalSymbol (juce::XmlElement& measure, CSymbol* s)
{
    if (s->m_data != kXdPedalDown && s->m_data != kXdPedalUp)
        return;
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& pedal = XdDirection (measure, "pedal", &direction, "below");
    pedal.setAttribute ("type", s->m_data == kXdPedalDown ? "start" : "stop");
    pedal.setAttribute ("sign", "yes");
    pedal.setAttribute ("line", "no");
    pedal.setAttribute ("default-x", FormatTenths (s->m_hOffset, true));
    pedal.setAttribute ("default-y", XdDefaultY (s->m_vOffset));
    if (s->GetClock() != m_position)
        TextChild (*direction, "offset", juce::String ((int64_t) (s->GetClock() - m_position) * m_clockDivisions));
    if (s->GetStaff() != 0)
        TextChild (*direction, "staff", juce::String (s->GetStaff() + 1));
}

int CMusicXMLWriter::EndClock (CBarItem* item, int measure, int endSlot)
{
    CTrkBar* tb = m_pScore->GetTrkBar (m_part, measure);
    CBar* bar = m_pScore->GetBar (measure);
    if (tb == nullptr || bar == nullptr)
        return 0;
    int clock = tb->SlotToClock (item->GetItemSV(), std::clamp (endSlot, 0, 1023), true);
    // a line that ends before the bar line ends at the note or rest it reaches, not after it
    if (endSlot < 1023)
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, item->GetItemSV());)
            if (const auto* bi = static_cast<const CBarItem*> (it); ! bi->IsGrace() && bi->GetSlot() <= endSlot)
                clock = bi->GetClock();
    return std::clamp (clock, 0, bar->GetTotalClocks());
}

int CMusicXMLWriter::SoundingNoteClock (CBarItem* item, int clock)
{
    int c = std::max (clock, m_measureStart);
    CTrkBar* tb = m_pScore->GetTrkBar (m_part, m_measure);
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, item->GetItemSV());)
        if (const auto* bi = static_cast<const CBarItem*> (it); ! bi->IsGrace() && bi->GetClock() <= clock)
            c = std::max (bi->GetClock(), m_measureStart);
    return c;
}

void CMusicXMLWriter::WriteWedge (juce::XmlElement& measure, CHairpin* h, bool bStart, int clock)
{
    const int start = std::max (bStart ? h->GetClock() : clock, m_measureStart);
    if (! bStart && h->UsesText())
    {
        WriteDashesStop (measure, h->GetStaff(), start);
        return;
    }
    // Other readers attach a wedge to a note and drop one that starts between notes: a start
    // is written at the note or rest sounding there, and how far into it by an offset.
    const int c = bStart ? SoundingNoteClock (h, start) : start;
    WriteMove (measure, c - m_position);
    juce::XmlElement* direction = nullptr;
    // as a dynamic's, the offset counts from the staff's dynamics line
    const int line = m_pStaff != nullptr ? m_pStaff->m_dynamicOffsets[std::clamp (h->GetStaff(), 0, 3)] : 0;
    const int y = line + h->m_vOffset;
    if (h->UsesText())
    {
        WriteWrittenHairpin (measure, h, start, c);
        return;
    }
    juce::XmlElement& wedge = XdDirection (measure, "wedge", &direction, bStart ? (y < 0 ? "above" : "below") : nullptr);
    const int defaultY = MulDiv (-y - 200, 10, 100); // in the staff's own tenths, as a dynamic's
    const int spread = std::abs (MulDiv ((int) std::trunc (ScaleToStaff ((float) (h->m_topVOffset + h->m_botVOffset))), 10, 100));
    const bool diminuendo = h->GetSubType() != 0;
    if (bStart)
    {
        wedge.setAttribute ("type", diminuendo ? "diminuendo" : "crescendo");
        if (diminuendo)
            wedge.setAttribute ("spread", spread);
    }
    else
    {
        wedge.setAttribute ("type", "stop");
        if (! diminuendo)
            wedge.setAttribute ("spread", spread);
    }
    wedge.setAttribute ("default-y", defaultY);
    if (start != c)
        TextChild (*direction, "offset", juce::String ((int64_t) (start - c) * m_clockDivisions));
    TextChild (*direction, "staff", juce::String (h->GetStaff() + 1));
    WriteMove (measure, m_position - c);

    const int last = m_pScore->GetNumBars() - 1;
    if (bStart)
    {
        const int n = std::min (m_measure + h->GetEndBar(), last);
        const int e = EndClock (h, n, h->GetEndSlot());
        if (! h->IsBoth())
        {
            m_wedgeStops.push_back ({ h, h->GetStaff(), h->GetVoice(), n, h->GetEndSlot(), e });
            return;
        }
        // a swell: its middle is a stop of its own, then the opposite wedge to the end
        int span = e;
        for (int k = m_measure; k < n; ++k)
            if (const CBar* bar = m_pScore->GetBar (k))
                span += bar->GetTotalClocks();
        span -= start;
        int middle = start + span / 2, k = 0;
        for (int b = m_measure; b < last; ++b)
        {
            const CBar* bar = m_pScore->GetBar (b);
            if (bar == nullptr || middle < bar->GetTotalClocks())
                break;
            middle -= bar->GetTotalClocks();
            ++k;
        }
        m_messaDiVoce.push_back ({ h, std::min (m_measure + h->GetEndBar(), last) });
        m_wedgeStops.push_back ({ h, h->GetStaff(), h->GetVoice(), m_measure + k, h->GetEndSlot(), std::max (0, middle - 1) });
        return;
    }
    const auto swell = std::find_if (m_messaDiVoce.begin(), m_messaDiVoce.end(), [h] (const auto& p) { return p.first == h; });
    if (swell == m_messaDiVoce.end())
        return;
    const int w = std::min (swell->second, last);
    m_messaDiVoce.erase (swell);
    juce::XmlElement* second = nullptr;
    juce::XmlElement& opposite = XdDirection (measure, "wedge", &second, "below");
    opposite.setAttribute ("type", diminuendo ? "crescendo" : "diminuendo");
    if (! diminuendo)
        opposite.setAttribute ("spread", spread);
    opposite.setAttribute ("default-y", defaultY);
    TextChild (*second, "staff", juce::String (h->GetStaff() + 1));
    m_wedgeStops.push_back ({ h, h->GetStaff(), h->GetVoice(), w, h->GetEndSlot(), EndClock (h, w, h->GetEndSlot()) });
}

// A crescendo written as words ("cresc.") is written as those words, and its dashes to the end
// when it has them; as a wedge it would read back as a drawn one.
void CMusicXMLWriter::WriteWrittenHairpin (juce::XmlElement& measure, CHairpin* h, int start, int c)
{
    // its baseline from the dynamics line, in tenths as the import reads them
    const int y = h->m_vOffset;
    // dashes only where it lasts past its own clock: the stop is written only for them
    const int n = std::min (m_measure + h->GetEndBar(), m_pScore->GetNumBars() - 1);
    const int e = EndClock (h, n, h->GetEndSlot());
    const bool dashes = (h->m_hasDash & 1) != 0 && (n > m_measure || e > start + 1);
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& words = XdDirection (measure, "words", &direction, y < 0 ? "above" : "below");
    words.setAttribute ("default-y", (int) std::lround ((-y - 600) / 10.0));
    XdFontAttributes (words, h->m_font);
    words.addTextElement (h->GetText());
    if (dashes)
        direction->createNewChildElement ("direction-type")->createNewChildElement ("dashes")->setAttribute ("type", "start");
    if (start != c)
        TextChild (*direction, "offset", juce::String ((int64_t) (start - c) * m_clockDivisions));
    TextChild (*direction, "staff", juce::String (h->GetStaff() + 1));
    WriteMove (measure, m_position - c);
    if (dashes)
        m_wedgeStops.push_back ({ h, h->GetStaff(), h->GetVoice(), n, h->GetEndSlot(), e });
}

void CMusicXMLWriter::WritePedalLine (juce::XmlElement& measure, CPedal* p, int index)
{
    juce::XmlElement* direction = nullptr;
    if (index < 0)
    {
        int bar = 0, clock = 0, value = 0;
        p->GetPointPosition (m_pTrkBar, m_measuring, 0, &bar, &clock, &value);
        // written at the note sounding where it starts, and how far into it by an offset:
        // readers place an offset from a far-off position poorly, and attach a pedal to a note
        const int start = std::max (clock, m_measureStart), at = SoundingNoteClock (p, start);
        WriteMove (measure, at - m_position);
        juce::XmlElement& pedal = XdDirection (measure, "pedal", &direction, p->IsAbove() ? "above" : "below");
        pedal.setAttribute ("type", "start");
        pedal.setAttribute ("line", "yes");
        if (p->GetSubType() == 2)
            pedal.setAttribute ("sign", "yes");
        // its staff position counts half spaces up from the middle line, its offset down from it
        const int sPos = p->GetScalePos (PlaceOf (ChainOf (*m_pTrkBar), nullptr), false);
        pedal.setAttribute ("default-y", XdDefaultY ((int64_t) -50 * sPos + p->GetVOffset()));
        if (start != at)
            TextChild (*direction, "offset", juce::String ((int64_t) (start - at) * m_clockDivisions));
        if (p->GetStaff() != 0)
            TextChild (*direction, "staff", juce::String (p->GetStaff() + 1));
        WriteMove (measure, m_position - at);
        // one pedal line is pending at a time
        m_pedalStops.clear();
        const int points = p->GetNumPoints();
        for (int i = 1; i < points; ++i)
        {
            p->GetPointPosition (m_pTrkBar, m_measuring, i, &bar, &clock, &value);
            if (i < points - 1)
            {
                // a change may fall inside a long note of the pedal's voice: its clock is
                // the measure's at that slot, not the end of the note it falls in
                const int slot = p->GetSlot() + p->GetBendPointSlot (i - 1);
                if (CBar* at = m_pScore->GetBar (bar); at != nullptr && slot >= 0)
                    clock = at->GetChartSlot (slot % 1024);
            }
            m_pedalStops.push_back ({ p, i == points - 1 ? 2 : 1, p->GetStaff(), p->GetVoice(), bar, clock });
        }
        return;
    }
    const TXmlPedalPoint& e = m_pedalStops[(size_t) index];
    juce::XmlElement& pedal = XdDirection (measure, "pedal", &direction);
    pedal.setAttribute ("type", e.kind == 1 ? "change" : "stop");
    pedal.setAttribute ("line", "yes");
    if (e.measure == m_measure && e.clock != m_position)
        TextChild (*direction, "offset", juce::String ((int64_t) (e.clock - m_position) * m_clockDivisions));
    if (e.staff != 0)
        TextChild (*direction, "staff", juce::String (e.staff + 1));
}

namespace
{
// octaves an ottava of each type moves its notes' written pitch from their sounding one
constexpr int kOctaveShifts[] = { -1, 1, -2, 2 };
} // namespace

void CMusicXMLWriter::WriteOctaveShift (juce::XmlElement& measure, COttava* o)
{
    // a second line of the same type over the same notes is the one already written: stopping
    // that one here would leave a line of no length, read back after the long one, in its place
    const int end = std::min (m_measure + o->GetEndBar(), m_pScore->GetNumBars() - 1);
    const int t = std::clamp ((int) o->GetSubType(), 0, 3);
    for (const TXmlOctaveStop& open : m_octaveStops)
        if (open.staff == o->GetStaff() && open.startMeasure == m_measure && open.startSlot == o->GetSlot() && open.measure == end
            && open.endSlot == o->GetEndSlot() && open.shift == kOctaveShifts[t])
            return;
    // shifts on a staff do not overlap: one still open is stopped where the next starts, so
    // that a reader pairs each stop with its own start and shifts a note once
    for (size_t i = 0; i < m_octaveStops.size();)
        if (m_octaveStops[i].staff == o->GetStaff())
            WriteOctaveStop (measure, i, false);
        else
            ++i;
    juce::XmlElement* direction = nullptr;
    // the line's side is the sign of its offset (below the middle line is positive)
    int n = std::abs (o->m_vOffset) / 100;
    const bool under = o->m_vOffset > 0;
    n = under ? -n - 2 : n - 2;
    juce::XmlElement& shift = XdDirection (measure, "octave-shift", &direction, under ? "below" : "above");
    static const int sizes[] = { 8, 8, 15, 15 };
    shift.setAttribute ("type", (t % 2) == 0 ? "down" : "up");
    shift.setAttribute ("size", sizes[t]);
    // a reader pairs a stop with the open line of its number, whatever its staff
    std::vector<int> used;
    for (const TXmlOctaveStop& open : m_octaveStops)
        used.push_back (open.number);
    const int number = std::max (1, FreeNumber (used));
    if (number != 1)
        shift.setAttribute ("number", number);
    shift.setAttribute ("default-y", n * 10);
    // A line over heads carried from the other staff's voice, in a voice that has no notes of
    // its own in the measure, is written before the notes it starts over: an offset places it
    // where it stands, at the clock of its slot (the notes it shifts are the ones from that
    // slot on, whatever clock it holds).
    int startClock = (int) (m_docPos / std::max (1, m_clockDivisions));
    bool ownNotes = false;
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB() && ! ownNotes; it = it->NextItem())
        ownNotes = ! it->IsDeleted() && it->IsNoteOrRest() && it->GetStaff() == o->GetStaff() && it->GetVoice() == o->GetVoice();
    // a line whose clock reads back to its slot stands at that clock: the chart's clock of the
    // slot snaps to a pulse, before it where tuplets part the beat finer than the chart
    const int standsAt = m_pBar->ClockToSlot (o->GetClock(), false) == o->GetSlot()
                             ? (int) o->GetClock()
                             : std::min ((int) o->GetClock(), m_pBar->GetChartSlot (o->GetSlot()));
    if (! ownNotes && standsAt > m_position)
    {
        TextChild (*direction, "offset", juce::String ((int64_t) (standsAt - m_position) * m_clockDivisions));
        startClock = standsAt;
    }
    if (m_pTrack->GetNumStaves() > 1 && o->GetStaff() != 0)
        TextChild (*direction, "staff", juce::String (o->GetStaff() + 1));
    // the shift lasts to its end measure and slot
    m_octaveStops.push_back ({ end, o->GetEndSlot(), o->GetStaff(), sizes[t], kOctaveShifts[t], m_measure, o->GetSlot(), startClock, o->m_endClock, number });
}

void CMusicXMLWriter::WriteOctaveStop (juce::XmlElement& measure, size_t index, bool bAtEnd)
{
    const TXmlOctaveStop e = m_octaveStops[index];
    m_octaveStops.erase (m_octaveStops.begin() + (std::ptrdiff_t) index);
    juce::XmlElement* direction = nullptr;
    juce::XmlElement& shift = XdDirection (measure, "octave-shift", &direction);
    shift.setAttribute ("type", "stop");
    if (e.number != 1)
        shift.setAttribute ("number", e.number);
    shift.setAttribute ("size", e.size);
    if (bAtEnd && m_pStaff != nullptr)
    {
        const float space = m_pStaff->GetSpaceSize (m_pScore, 0);
        if (space > 0.0f)
            shift.setAttribute ("default-x", -10 * (int) std::trunc ((float) (m_pBar->GetRight() - m_pBar->SlotToX (e.endSlot, m_pStaff)) / space));
    }
    // a stop written where the next line starts, before the walk reaches this one's end, is
    // placed at that end as one at the staff's end is
    if (e.measure == m_measure)
    {
        // the staff's walk may end before the line's last notes (a shorter voice written last)
        // or past its first note after: a reader ends the line at the stop's clock
        int lastUnder = -1, firstAfter = -1;
        for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        {
            if (it->IsDeleted() || ! it->IsNote())
                continue;
            auto* n = static_cast<CRawNote*> (it);
            bool onStaff = false;
            for (int h = 0; h < n->GetNumParts() && ! onStaff; ++h)
                onStaff = n->GetHead (h)->GetStaff() == e.staff;
            if (! onStaff)
                continue;
            if (n->GetSlot() <= e.endSlot)
                lastUnder = std::max (lastUnder, n->GetClock());
            else if (firstAfter < 0 || n->GetClock() < firstAfter)
                firstAfter = n->GetClock();
        }
        // just after the line's last clock where that stands between its last note and the
        // first after it (so that it reads back ending on the same clock), else at the first
        // note after it, or with none at the measure's end: a reader ends the line just before
        // that clock's slot
        int at = firstAfter >= 0 ? firstAfter : m_pBar->GetBarClocks();
        if (e.endClock >= lastUnder && e.endClock + 1 < at)
            at = e.endClock + 1;
        if (lastUnder >= 0 && at > lastUnder && (m_position <= lastUnder || m_position > at))
            TextChild (*direction, "offset", juce::String ((int64_t) (at - m_position) * m_clockDivisions));
    }
    if (m_pTrack->GetNumStaves() > 1 && e.staff != 0)
        TextChild (*direction, "staff", juce::String (e.staff + 1));
}

void CMusicXMLWriter::FindMeasureOctaves()
{
    // the lines still open from earlier measures, and the measure's own
    m_measureOctaves = m_octaveStops;
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && it->GetStatus() == OTTAVA_OBJ)
        {
            auto* o = static_cast<COttava*> (it);
            const int end = std::min (m_measure + o->GetEndBar(), m_pScore->GetNumBars() - 1);
            m_measureOctaves.push_back ({ end, o->GetEndSlot(), o->GetStaff(), 8, kOctaveShifts[std::clamp (o->GetSubType(), 0, 3)], m_measure, o->GetSlot() });
        }
}

int CMusicXMLWriter::OctaveShiftAt (int staff, int slot) const
{
    // A note sounds shifted by the line over its slot on its staff, whichever voice holds the
    // line and in whatever order the voices are written; of two, by the later one.
    const TXmlOctaveStop* over = nullptr;
    for (const TXmlOctaveStop& o : m_measureOctaves)
        if (o.staff == staff && (o.startMeasure < m_measure || o.startSlot <= slot) && (o.measure > m_measure || slot <= o.endSlot)
            && (over == nullptr || std::tie (o.startMeasure, o.startSlot) > std::tie (over->startMeasure, over->startSlot)))
            over = &o;
    return over != nullptr ? over->shift : 0;
}

void CMusicXMLWriter::WriteOctaveStopsBefore (juce::XmlElement& measure, CRawNote* note)
{
    for (size_t i = 0; i < m_octaveStops.size();)
    {
        const TXmlOctaveStop& e = m_octaveStops[i];
        if (e.staff == note->GetStaff() && (e.measure < m_measure || (e.measure == m_measure && e.endSlot < note->GetSlot())))
            WriteOctaveStop (measure, i, false);
        else
            ++i;
    }
}

void CMusicXMLWriter::WriteOctaveStops (juce::XmlElement& measure, int staff)
{
    for (size_t i = 0; i < m_octaveStops.size();)
        if (m_octaveStops[i].staff == staff && m_octaveStops[i].measure <= m_measure)
            WriteOctaveStop (measure, i, true);
        else
            ++i;
}

void CMusicXMLWriter::WritePendingStops (juce::XmlElement& measure, int staff, int voice, bool bEnd)
{
    for (size_t i = 0; i < m_wedgeStops.size(); ++i)
    {
        const TXmlWedgeStop e = m_wedgeStops[i];
        if (e.staff != staff || e.voice != voice)
            continue;
        if (bEnd ? e.measure <= m_measure : (e.measure == m_measure && e.clock <= m_position))
        {
            m_wedgeStops.erase (m_wedgeStops.begin() + (std::ptrdiff_t) i);
            const int at = e.measure == m_measure ? e.clock : m_position;
            if (e.hairpin != nullptr)
                WriteWedge (measure, e.hairpin, false, at);
            else
                WriteDashesStop (measure, e.staff, std::max (at, m_measureStart));
            break;
        }
    }
    for (size_t i = 0; i < m_pedalStops.size();)
    {
        const TXmlPedalPoint& e = m_pedalStops[i];
        if (e.staff == staff && e.voice == voice && e.measure == m_measure && (bEnd || e.clock <= m_position))
        {
            WritePedalLine (measure, e.pedal, (int) i);
            m_pedalStops.erase (m_pedalStops.begin() + (std::ptrdiff_t) i);
            i = 0;
        }
        else
            ++i;
    }
}
