#include <algorithm>
#include "app/Helpers.h"
#include "formats/CMusicXMLWriter.h"
#include "formats/MusicXMLValues.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CKeySig.h"
#include "items/CPitchUtil.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
// MusicXML fifths of a key code (1-7 flats, 8-14 sharps).
int XwFifths (int key)
{
    if (key > 7)
        return std::min (key, 14) - 7;
    return key >= 1 ? -key : 0;
}

// Right barline styles by barline type; null for types that write none here.
const char* XwBarStyle (int type)
{
    switch (type)
    {
        case 1: return "light-light";
        case 4: return "light-heavy";
        case 5: return "dashed";
        case 6: return "none";
        case 7: return "heavy-light";
        case 8: return "heavy";
        default: return nullptr;
    }
}

// The passes an ending plays as the schema's number list ("1", "2", "1, 2").
juce::String XwEndingNumbers (const CEnding& ending)
{
    // an ending read without a number shows none: its pass follows from the ending before it
    if (ending.GetText().isEmpty())
        return {};
    juce::StringArray numbers;
    for (int b = 0; b < 8; ++b)
        if ((ending.m_numPasses & (1 << b)) != 0)
            numbers.add (juce::String (b + 1));
    if (numbers.isEmpty())
        numbers.add (ending.m_kind == CJumper::kFinalEnding ? "2" : "1");
    return numbers.joinIntoString (", ");
}
// A meter a reader gives a measure cut short: the least eighth, 16th ... that counts its length.
bool IsCutShortForm (const TMeter& m)
{
    int bottom = 1;
    while (bottom <= 64 && ((int64_t) m.barClocks * bottom % 1920 != 0 || (int64_t) m.barClocks * bottom / 1920 > 99))
        bottom *= 2;
    return bottom <= 64 && m.botNum == bottom && m.topNum == (int64_t) m.barClocks * bottom / 1920;
}
} // namespace

juce::XmlElement& CMusicXMLWriter::Barline (juce::XmlElement& measure, const char* location)
{
    for (auto* child : measure.getChildWithTagNameIterator ("barline"))
        if (child->getStringAttribute ("location") == location)
            return *child;
    juce::XmlElement* barline = measure.createNewChildElement ("barline");
    barline->setAttribute ("location", location);
    return *barline;
}

juce::XmlElement& CMusicXMLWriter::BarlineChild (juce::XmlElement& barline, const char* name)
{
    static const char* const order[] = { "bar-style", "ending", "repeat" };
    const auto rank = [] (const juce::String& n) {
        for (int i = 0; i < 3; ++i)
            if (n == order[i])
                return i;
        return 3;
    };
    const int own = rank (name);
    if (own != 1)
        if (juce::XmlElement* found = barline.getChildByName (name))
            return *found;
    // before the first child that comes later in the schema
    int index = 0;
    for (auto* child : barline.getChildIterator())
    {
        if (rank (child->getTagName()) > own)
            break;
        ++index;
    }
    auto* e = new juce::XmlElement (name);
    barline.insertChildElement (e, index);
    return *e;
}

void CMusicXMLWriter::WriteMeasure (juce::XmlElement& part)
{
    m_pBar = m_pScore->GetBar (m_measure);
    m_pTrkBar = m_pScore->GetTrkBar (m_part, m_measure);
    if (m_pBar == nullptr || m_pTrkBar == nullptr)
        return;
    m_pLine = m_pBar->GetLine();
    m_pStaff = m_pLine != nullptr ? m_pLine->GetStaff (m_part) : nullptr;
    m_position = m_prevPosition = 0;
    m_docPos = 0;
    m_measureStart = ContentStart();
    // the clefs and keys at the measure's start may stand a little right of slot 0; one after
    // the last note (the next measure's clef, drawn before the barline) is not among them
    m_startSlot = 0;
    int firstNoteSlot = 1022;
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && it->IsNoteOrRest())
            firstNoteSlot = std::min (firstNoteSlot, (int) it->GetSlot());
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && (it->GetStatus() == CLEF_OBJ || it->GetStatus() == KEYSIG_OBJ) && it->GetClock() <= m_measureStart
            && it->GetSlot() <= firstNoteSlot)
            m_startSlot = std::max (m_startSlot, (int) it->GetSlot());

    juce::XmlElement& measure = *part.createNewChildElement ("measure");
    measure.setAttribute ("number", m_measureNames[(size_t) m_measure]);
    if ((m_pBar->m_flags & CBar::kPickup) != 0 || m_uncounted[(size_t) m_measure])
        measure.setAttribute ("implicit", "yes");
    WriteMeasureStart (measure);
    measure.setAttribute ("width", FormatTenths (m_pBar->m_width, true));

    if (m_pStaff != nullptr && m_pLine != nullptr && m_pStaff->m_number == m_pLine->GetFirstVisibleStaff())
        for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, 0);)
            if (it->GetStatus() == PAGETEXT_OBJ
                || (it->GetStatus() == TEXT_OBJ && ! IsTempoWords (*m_pBar, *static_cast<CText*> (it))))
                WriteBarText (measure, static_cast<CBarItem*> (it));

    WriteRightBarlines (measure);
    if (m_pBar->IsFirstInLine() && m_pLine != nullptr)
        WritePrint (measure);
    WriteAttributes (measure);
    if (m_pBar->HasEndRepeat())
        WriteRepeat (measure, false);
    if (m_part == 0)
        for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, TEMPO_OBJ);)
            WriteMetronome (measure, static_cast<CBarItem*> (it));
    WriteMeasureContent (measure);
    if (m_part == 0)
        WriteJumps (measure);
}

void CMusicXMLWriter::WriteRightBarlines (juce::XmlElement& measure)
{
    // every part carries the barlines: a reader keeps them per part
    const bool last = m_measure == m_pScore->GetNumBars() - 1;
    const char* style = nullptr;
    if (! last)
        if (const CBar* next = m_pScore->GetBar (m_measure + 1))
            style = XwBarStyle (next->GetLeftType());
    // this measure's own end type wins over the next one's start
    const int end = m_pBar->GetRightType();
    if (const char* own = XwBarStyle (end))
        style = own;
    else if (end == 0 && last && m_pScore->m_bDoubleBarAtEnd)
        style = "light-heavy";
    if (style != nullptr)
        BarlineChild (Barline (measure, "right"), "bar-style").addTextElement (style);
}

void CMusicXMLWriter::WritePrint (juce::XmlElement& measure)
{
    juce::XmlElement& print = *measure.createNewChildElement ("print");
    const bool pageStart = m_pLine->m_bFirstOnPage != 0;
    if (pageStart)
    {
        if (m_pLine->m_number > 0)
            print.setAttribute ("new-page", "yes");
        print.setAttribute ("page-number", m_pBar->GetPageNumber() + 1);
    }
    else
        print.setAttribute ("new-system", "yes");
    juce::XmlElement& layout = *print.createNewChildElement ("system-layout");
    juce::XmlElement& margins = *layout.createNewChildElement ("system-margins");
    // the system's own offset past its name column, as it is read: a braced or widely named
    // system would otherwise read back moved right by the width of its names
    TextChild (margins, "left-margin", FormatTenths (m_pLine->GetHOffset(), true));
    TextChild (margins, "right-margin", FormatTenths (m_pLine->m_endHOffset, true));
    if (m_part == 0)
        TextChild (layout, "top-system-distance", FormatTenths (pageStart ? m_pLine->m_vOffset : m_pLine->m_vOffset - 400, true));
    else if (m_pStaff != nullptr)
        for (int i = 0; i < m_pTrack->GetNumStaves(); ++i)
        {
            float d = (float) (i == 0 ? m_pStaff->m_vOffset : m_pStaff->GetDistance (i));
            if (m_pLine->m_vScale != 0.0f)
                d = std::trunc (d * m_pLine->m_vScale);
            juce::XmlElement& staffLayout = *print.createNewChildElement ("staff-layout");
            staffLayout.setAttribute ("number", i + 1);
            TextChild (staffLayout, "staff-distance", FormatTenths ((int) d, true));
        }
    const CBarNumber* number = CBarNumber::GetRulingItem (m_pBar, true);
    if (number != nullptr && m_pStaff != nullptr && m_pStaff->IsVisibleFlag() && (m_pTrack->m_staffFlags & (1 << 12)) != 0)
    {
        // the schema has no "page" numbering: such numbers are shown once a system
        static const char* const words[] = { "system", "system", "measure" };
        const int type = number->GetSubType();
        if (type >= 0 && type <= 2)
        {
            juce::XmlElement& numbering = TextChild (print, "measure-numbering", words[type]);
            if (number->GetVOffset() + m_pBar->m_measureNumber.vOffset > 0)
                numbering.setAttribute ("default-y", -60);
        }
    }
}

void CMusicXMLWriter::WriteMeasureStart (juce::XmlElement& measure)
{
    if (m_pBar->HasStartRepeat())
        WriteRepeat (measure, true);
    if (auto* ending = static_cast<CEnding*> (m_pBar->GetEnding()))
    {
        m_pEnding = ending;
        m_endingStop = m_measure + ending->GetSpan() - 1;
        WriteEnding (measure, true);
    }
    if (m_pEnding != nullptr && m_endingStop == m_measure)
        WriteEnding (measure, false);
    for (int i = 0; i < m_pBar->CountJumpers(); ++i)
        if (auto* jumper = static_cast<CJumper*> (m_pBar->GetJumper (i)))
            if (jumper->m_kind == CJumper::kSegno || jumper->m_kind == CJumper::kCoda)
                WriteSegnoCoda (measure, jumper);
}

void CMusicXMLWriter::WriteRepeat (juce::XmlElement& measure, bool bForward)
{
    juce::XmlElement& barline = Barline (measure, bForward ? "left" : "right");
    juce::XmlElement& style = BarlineChild (barline, "bar-style");
    style.deleteAllTextElements();
    style.addTextElement (bForward ? "heavy-light" : "light-heavy");
    juce::XmlElement& repeat = BarlineChild (barline, "repeat");
    repeat.setAttribute ("direction", bForward ? "forward" : "backward");
    const int type = bForward ? m_pBar->GetLeftType() : m_pBar->GetRightType();
    if (m_pScore->m_bWingedRepeats || type == 9 || type == 10)
        repeat.setAttribute ("winged", "curved");
    // a section played other than twice says how often
    if (! bForward)
        if (const auto* jumper = static_cast<const CJumper*> (m_pBar->GetRepeatJumper()); jumper != nullptr && jumper->m_numPasses != 1)
            repeat.setAttribute ("times", jumper->m_numPasses + 1);
}

void CMusicXMLWriter::WriteEnding (juce::XmlElement& measure, bool bStart)
{
    if (m_pEnding == nullptr)
        return;
    juce::XmlElement& ending = BarlineChild (Barline (measure, bStart ? "left" : "right"), "ending");
    ending.setAttribute ("number", XwEndingNumbers (*m_pEnding));
    if (bStart)
    {
        ending.setAttribute ("type", "start");
        // the height above the staff in tenths: the line stands 1/100 space units above it
        ending.setAttribute ("default-y", (m_pEnding->m_vOffset - 100) / 10);
        ending.setAttribute ("text-x", FormatTenths (m_pEnding->m_textHOffset, false));
        ending.setAttribute ("text-y", FormatTenths (m_pEnding->m_startHeight + m_pEnding->m_textVOffset, false));
        ending.addTextElement (m_pEnding->GetText());
        return;
    }
    ending.setAttribute ("type", m_pEnding->m_endHeight != 0 ? "stop" : "discontinue");
    m_pEnding = nullptr;
    m_endingStop = -1;
}

juce::XmlElement* CMusicXMLWriter::AddKey (juce::XmlElement& attributes, int key, const CScoreItem* item)
{
    juce::XmlElement& e = *attributes.createNewChildElement ("key");
    if (const auto* keySig = static_cast<const CKeySig*> (item); keySig != nullptr && keySig->GetCancelType() != 0)
    {
        juce::XmlElement& cancel = TextChild (e, "cancel", juce::String (XwFifths (keySig->m_prevKey)));
        if ((keySig->m_keyFlags & CKeySig::kBeforeBar) != 0)
            cancel.setAttribute ("location", "before-barline");
    }
    TextChild (e, "fifths", juce::String (XwFifths (key)));
    TextChild (e, "mode", "major");
    return &e;
}

void CMusicXMLWriter::AddClef (juce::XmlElement& attributes, int staff, int clef)
{
    const TXmlClef& c = gXmlClefs[std::clamp (clef, 0, 13)];
    juce::XmlElement& e = *attributes.createNewChildElement ("clef");
    if (m_pTrack->GetNumStaves() > 1)
        e.setAttribute ("number", staff + 1);
    TextChild (e, "sign", c.sign);
    TextChild (e, "line", juce::String (c.line));
    if (c.octaveChange != 0)
        TextChild (e, "clef-octave-change", juce::String (c.octaveChange));
}

void CMusicXMLWriter::WriteAttributes (juce::XmlElement& measure)
{
    juce::XmlElement* attributes = nullptr;
    const auto need = [&]() -> juce::XmlElement& {
        if (attributes == nullptr)
            attributes = measure.createNewChildElement ("attributes");
        return *attributes;
    };
    if (m_measure == 0)
        TextChild (need(), "divisions", juce::String (480 * m_clockDivisions));

    int clef = 0, key = 0;
    CKeySig* keySig = nullptr;
    m_pTrkBar->FindClefAndKey (m_startSlot, 0, &clef, &key, &keySig);
    if (m_measure == 0 || key != m_lastKey[0])
        AddKey (need(), key, keySig);
    // a meter shown again (after a free measure) is written again; a score made in the program
    // marks every measure's meter shown, and the page draws only the changes
    const bool shownAgain = (m_pBar->m_meter.flags & TMeter::kShowMain) != 0
                            && ((m_pBar->m_flags & CBar::kAlwaysShowMeter) != 0 || (m_lastMeter.flags & TMeter::kShowMain) == 0);
    // A measure cut short inside the piece (the half of a measure split at a repeat) is written
    // as files write it: shorter than the meter in force, which goes on after it unwritten. Its
    // unseen meter written would read back as a meter of its own, and the one after it as
    // another, without the room and the showing at breaks of the meter that goes on.
    // (A free measure keeps its meter written: a reader shows the meter after it again.)
    const TMeter& own = m_pBar->m_meter;
    const auto uncounted = [this] (int b) { return b >= 0 && b < (int) m_uncounted.size() && m_uncounted[(size_t) b]; };
    const bool split = uncounted (m_measure) || uncounted (m_measure + 1);
    const bool cutShort = m_measure > 0 && split && (own.flags & (TMeter::kShowMain | TMeter::kShowComp)) == 0
                          && own.barClocks < m_lastMeter.barClocks && (m_pBar->m_flags & CBar::kPickup) == 0 && IsCutShortForm (own);
    if (! cutShort && (m_measure == 0 || ! m_pBar->m_meter.Equals (m_lastMeter) || shownAgain))
    {
        juce::XmlElement& time = *need().createNewChildElement ("time");
        // a meter the measure does not show (a free measure's length) stays unseen
        if ((m_pBar->m_meter.flags & (TMeter::kShowMain | TMeter::kShowComp)) == 0)
            time.setAttribute ("print-object", "no");
        // a meter shown as its sign
        if ((m_pBar->m_meter.flags & TMeter::kCutTime) != 0)
            time.setAttribute ("symbol", "cut");
        else if ((m_pBar->m_meter.flags & TMeter::kCommonTime) != 0)
            time.setAttribute ("symbol", "common");
        // a meter shown as its parts: "3+2" over one beat type, or fractions side by side
        const TMeter& meter = m_pBar->m_meter;
        int parts = 0, bottoms = 0;
        while (parts < 3 && meter.compTop[parts] != 0)
            bottoms += meter.compBot[parts++] != 0 ? 1 : 0;
        if ((meter.flags & TMeter::kShowComp) != 0 && parts > 0 && meter.compBot[0] != 0 && (bottoms == 1 || bottoms == parts))
        {
            juce::StringArray tops;
            for (int i = 0; i < parts; ++i)
            {
                tops.add (juce::String (meter.compTop[i]));
                if (bottoms > 1 || i == parts - 1)
                {
                    TextChild (time, "beats", tops.joinIntoString ("+"));
                    TextChild (time, "beat-type", juce::String (meter.compBot[bottoms > 1 ? i : 0]));
                    tops.clear();
                }
            }
        }
        else
        {
            TextChild (time, "beats", juce::String (meter.topNum));
            TextChild (time, "beat-type", juce::String (meter.botNum));
        }
    }
    if (! cutShort)
        m_lastMeter = m_pBar->m_meter;
    const int staves = m_pTrack->GetNumStaves();
    if (staves > 1 && attributes != nullptr)
        TextChild (*attributes, "staves", juce::String (staves));
    const bool tablature = m_pTrack->m_trackType == CTrack::kTablature;
    for (int i = 0; i < std::min (staves, 4); ++i)
    {
        m_pTrkBar->FindClefAndKey (m_startSlot, i, &clef, &key, nullptr);
        if (m_measure == 0 || clef != m_lastClef[i] || m_clefAhead[i])
            AddClef (need(), i, clef);
        m_clefAhead[i] = false;
        if (tablature && m_measure == 0)
        {
            juce::XmlElement& details = *need().createNewChildElement ("staff-details");
            const int n = m_pTrack->m_numStrings;
            TextChild (details, "staff-lines", juce::String (n));
            for (int j = 0; j < n; ++j)
            {
                const int t = m_pTrack->GetStringPitch (n - 1 - j);
                juce::XmlElement& tuning = *details.createNewChildElement ("staff-tuning");
                tuning.setAttribute ("line", j + 1);
                TextChild (tuning, "tuning-step", gXmlStepNames[gPitchUtil.GetPitchStep (t, 0)]);
                const int accidental = gPitchUtil.GetKeyAccidental (t, 0);
                if (accidental == 1 || accidental == 2)
                    TextChild (tuning, "tuning-alter", accidental == 2 ? "-1" : "1");
                TextChild (tuning, "tuning-octave", juce::String (t / 12 - 2));
            }
        }
        m_lastKey[i] = key;
        m_lastClef[i] = clef;
    }
    if (m_measure == 0 && ! tablature)
        for (int i = 0; i < staves; ++i)
        {
            juce::XmlElement& details = *need().createNewChildElement ("staff-details");
            details.setAttribute ("number", i + 1);
            TextChild (details, "staff-size", juce::String (MulDiv (m_pTrack->m_staffSize, 100, 24)));
        }
    // a track shown at written pitch holds written notes: the transposition makes them sound
    // (in concert pitch its notes sound as written)
    const int sounding = TrackSounding();
    if (m_measure == 0 && sounding != 0)
        WriteTranspose (need(), sounding);
    // empty measures shown as one rest: the first of them says how many
    if (m_pBar->m_multiBarAmount > 1)
        TextChild (*need().createNewChildElement ("measure-style"), "multiple-rest", juce::String (m_pBar->m_multiBarAmount));
}

int CMusicXMLWriter::TrackSounding() const
{
    return (m_pTrack->m_flags & CTrack::kTransposed) != 0 ? -m_pTrack->GetTransposeSteps() : 0;
}

void CMusicXMLWriter::WriteTranspose (juce::XmlElement& attributes, int sounding)
{
    juce::XmlElement& transpose = *attributes.createNewChildElement ("transpose");
    const int chromatic = sounding % 12, octaves = sounding / 12;
    // the letter steps of the usual spelling: a major second, a minor third, a major sixth ...
    static const int kDiatonic[12] = { 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6 };
    TextChild (transpose, "diatonic", juce::String (chromatic < 0 ? -kDiatonic[-chromatic] : kDiatonic[chromatic]));
    TextChild (transpose, "chromatic", juce::String (chromatic));
    if (octaves != 0)
        TextChild (transpose, "octave-change", juce::String (octaves));
}

// A pickup's content begins at its first note, or earlier at a shown rest of any part before it:
// an upbeat written as a rest and a note keeps its rest.
int CMusicXMLWriter::ContentStart() const
{
    int start = std::max (0, m_pBar->GetPickupOffset());
    for (int t = 0; t < m_pScore->GetNumTracks() && start > 0; ++t)
        if (CTrkBar* tb = m_pScore->GetTrkBar (t, m_measure))
            for (CBarItem* it = tb->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
                if (! it->IsDeleted() && it->IsNoteOrRest() && ! it->IsHidden() && ! it->IsGrace())
                    start = std::min (start, std::max (0, (int) it->GetClock()));
    return start;
}

void CMusicXMLWriter::WriteInnerChange (juce::XmlElement& measure, CBarItem* item)
{
    // a change at the measure's start is part of the measure's attributes, and one before the
    // barline after the last note is the next measure's (it may keep clock 0: its slot tells),
    // or in the last measure the end of its content
    const int clock = item->GetClock();
    if (item->GetStatus() == CLEF_OBJ && (clock >= m_pBar->GetBarClocks() - 1 || (clock <= m_measureStart && item->GetSlot() > m_startSlot)))
    {
        if (m_measure + 1 < m_pScore->GetNumBars())
            m_clefAhead[std::min (item->GetStaff(), 3)] = true;
        else
            m_endClefs.push_back (item);
        return;
    }
    if (clock <= m_measureStart)
        return;
    // after notes that end between clocks the change stands at the whole clock they end in: a
    // move of whole clocks from there to the change's clock would put it after the note it
    // stands before
    const int64_t back = m_docPos, target = (int64_t) clock * m_clockDivisions;
    if (std::abs (target - m_docPos) >= m_clockDivisions)
        MoveDocument (measure, target - m_docPos);
    else
        MoveDocument (measure, m_docPos / m_clockDivisions * m_clockDivisions - m_docPos);
    juce::XmlElement& attributes = *measure.createNewChildElement ("attributes");
    const int staff = std::min (item->GetStaff(), 3);
    int clef = 0, key = 0;
    CKeySig* keySig = nullptr;
    m_pTrkBar->FindClefAndKey (item->GetSlot(), staff, &clef, &key, &keySig);
    // the next measure compares its start with what is in force now
    if (item->GetStatus() == KEYSIG_OBJ)
    {
        AddKey (attributes, key, item);
        m_lastKey[staff] = key;
    }
    else
    {
        // the change is this clef: another may share its slot
        clef = std::clamp (item->GetValue(), 0, 13);
        AddClef (attributes, staff, clef);
        m_lastClef[staff] = clef;
    }
    MoveDocument (measure, back - m_docPos);
}
