#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include "formats/CMusicXMLWriter.h"
#include "formats/MusicXMLValues.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CHead.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "items/CSymbol.h"
#include "items/TMark.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"

namespace
{
// The children of a note in the schema's order.
int XnRank (const juce::String& name)
{
    static const char* const order[] = { "grace", "cue", "chord", "pitch", "unpitched", "rest", "duration", "tie", "instrument", "voice", "type", "dot",
                                         "accidental", "time-modification", "stem", "notehead", "staff", "beam", "notations", "lyric" };
    for (int i = 0; i < (int) std::size (order); ++i)
        if (name == order[i])
            return i;
    return (int) std::size (order);
}

// The ratio (actual, normal) of the tuplet around the innermost one that holds a note or rest of
// a nested tuplet, {1, 1} for any other: the item keeps its innermost tuplet's ratio and sounds
// scaled by the outer one, as the measure's clocks count it.
std::pair<int, int> XnOuterTuplet (CTrkBar* tb, const CBarItem* item)
{
    if (tb == nullptr || static_cast<const CRawHead*> (item)->m_tupletTop == 0)
        return { 1, 1 };
    std::vector<const CBarItem*> open;
    for (CBarItem* it = tb->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
    {
        if (it->IsDeleted() || ! it->IsInSV (item->GetItemSV()))
            continue;
        if (it->GetStatus() == TUPLET_OBJ)
        {
            // as the measure's clocks count them: one that ends before this one holds none of it
            while (! open.empty() && CTuplet::EndsBefore (open.back(), it))
                open.pop_back();
            open.push_back (it);
            continue;
        }
        if (! it->IsNoteOrRest() || it->IsGrace())
            continue;
        if (it == item)
        {
            if (open.size() < 2)
                return { 1, 1 };
            const CBarItem* outer = open[open.size() - 2];
            const int top = CTuplet::RatioTop (outer), bot = CTuplet::RatioBot (outer);
            return top > 0 && bot > 0 ? std::pair<int, int> { top, bot } : std::pair<int, int> { 1, 1 };
        }
        if (! open.empty() && it->GetSlot() >= CTieType::EndSlotOf (open.back()))
            open.pop_back();
    }
    return { 1, 1 };
}

// The notehead value of a head type the importer reads back as that type; none for the
// standard head and the types no value stands for.
const char* XnNoteheadValue (int headType)
{
    static const char* const values[] = { nullptr, nullptr, nullptr, "slash", "x", "slashed", "back slashed", "circle dot", "cross",
                                          "triangle", "diamond", "do", "re", "mi", "fa", "so", "square", "inverted triangle" };
    return juce::isPositiveAndBelow (headType, (int) std::size (values)) ? values[headType] : nullptr;
}

// A note's or rest's length in clocks as a fraction, as CRawHead::GetDuration counts it, scaled
// by the tuplet around its own. A dotted breve counts its dots: the score gives it a breve's
// time and pads the rest with a hidden rest, which is not written.
std::pair<int64_t, int64_t> XnExactClocks (const CRawHead* h, std::pair<int, int> outer)
{
    const int index = h->GetNoteIndex();
    int64_t num = 3840, den = 1;
    if (index == 0)
        num = (int64_t) gDurationUtil.GetDuration (0, std::clamp (h->GetNumDots(), 0, 3), 0, 0);
    else
    {
        int clocks = gDurationUtil.GetClocks (index);
        int add = clocks / 2;
        for (int i = 0; i < h->GetNumDots(); ++i, add /= 2)
            clocks += add;
        num = clocks;
        if (h->m_tupletTop != 0)
        {
            num *= (int64_t) h->m_tupletBot * outer.second;
            den = (int64_t) h->m_tupletTop * outer.first;
        }
    }
    if (h->HasTremoloBeam())
        den *= 2;
    const int64_t g = std::gcd (num, den);
    return { num / g, den / g };
}

// A reader times a note inside a bracket by the bracket's ratio and what the note's own time
// modification adds to it. Where the bracket's notes that no bracket inside it holds keep more
// than one ratio (brackets that cross), some would be timed twice: such notes are written
// without the bracket.
bool XnKeepsOtherRatios (CTrkBar* tb, const std::vector<CBarItem*>& notes)
{
    std::pair<int, int> own { 0, 0 };
    for (const CBarItem* it : notes)
    {
        const auto* h = static_cast<const CRawHead*> (it);
        const std::pair<int, int> ratio { h->m_tupletTop, h->m_tupletBot };
        if (it->IsGrace() || ratio.first == 0 || ratio == own || XnOuterTuplet (tb, it) != std::pair<int, int> { 1, 1 })
            continue;
        if (own.first != 0)
            return true;
        own = ratio;
    }
    return false;
}

// Divisions per clock past which a position in a measure (16-bit clocks) would not fit 31 bits.
constexpr int64_t kMaxClockDivisions = 0x7fffffff / 0x8000;

// How many clocks a held sound may end past the muted note its tie ends at, for each barline
// between them: each measure of tuplets may have been counted a few clocks longer when the
// tie was read than it is counted now.
constexpr int kVoiceTieSlackPerBar = 30;

// The items a reader inserts before the others of their clock.
bool XnInsertedBefore (int status)
{
    switch (status)
    {
        case DYNAMIC_OBJ:
        case HAIRPIN_OBJ:
        case OTTAVA_OBJ:
        case PEDAL_OBJ:
        case SYMBOL_OBJ:
        case GUITARFRAME_OBJ: return true;
        default: return false;
    }
}

const char* const kXnAccidentals[] = { nullptr, "sharp", "flat", "natural", "double-sharp", "flat-flat", nullptr, nullptr };
} // namespace

juce::XmlElement& CMusicXMLWriter::NoteChild (juce::XmlElement& note, const char* name)
{
    const int own = XnRank (name);
    int index = 0;
    for (auto* child : note.getChildIterator())
    {
        if (XnRank (child->getTagName()) > own)
            break;
        ++index;
    }
    auto* e = new juce::XmlElement (name);
    note.insertChildElement (e, index);
    return *e;
}

int CMusicXMLWriter::IndexOfFirst (const juce::XmlElement& parent, const char* tag)
{
    int index = 0;
    for (auto* child : parent.getChildIterator())
    {
        if (child->hasTagName (tag))
            return index;
        ++index;
    }
    return -1;
}

juce::XmlElement& CMusicXMLWriter::Notations (juce::XmlElement& note)
{
    if (juce::XmlElement* found = note.getChildByName ("notations"))
        return *found;
    return NoteChild (note, "notations");
}

int CMusicXMLWriter::FreeNumber (const std::vector<int>& used)
{
    for (int n = 1; n <= kMaxSpanNumbers; ++n)
        if (std::find (used.begin(), used.end(), n) == used.end())
            return n;
    return 0;
}

int CMusicXMLWriter::ChooseDivisionsPerClock() const
{
    int64_t perClock = 1;
    for (int b = 0; b < m_pScore->GetNumBars(); ++b)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_part, b);
        for (CBarItem* it = tb != nullptr ? tb->GetFirstItem() : nullptr; it != nullptr && ! it->IsEOB(); it = it->NextItem())
            if (! it->IsDeleted() && it->IsNoteOrRest() && ! it->IsGrace())
            {
                const int64_t den = XnExactClocks (static_cast<const CRawHead*> (it), XnOuterTuplet (tb, it)).second;
                const int64_t lcm = perClock / std::gcd (perClock, den) * den;
                // past the cap a length is rounded down to its division, as to its clock before
                if (lcm <= kMaxClockDivisions)
                    perClock = lcm;
            }
    }
    return (int) perClock;
}

int64_t CMusicXMLWriter::DurationDivisions (const CRawHead* item) const
{
    const auto [num, den] = XnExactClocks (item, XnOuterTuplet (m_pTrkBar, item));
    if (m_clockDivisions % den == 0)
        return num * (m_clockDivisions / den);
    return (int64_t) ((double) num / (double) den * m_clockDivisions);
}

void CMusicXMLWriter::WriteTimeModification (juce::XmlElement& note, const CRawHead* item)
{
    const bool tuplet = item->m_tupletTop != 0 && item->m_tupletBot != 0;
    if (! tuplet && ! item->HasTremoloBeam())
        return;
    // a note of a nested tuplet gives the product of the ratios
    const auto [outerActual, outerNormal] = XnOuterTuplet (m_pTrkBar, item);
    int64_t actual = (int64_t) (tuplet ? item->m_tupletTop : 1) * outerActual;
    int64_t normal = (int64_t) (tuplet ? item->m_tupletBot : 1) * outerNormal;
    if (item->HasTremoloBeam())
    {
        // a note of a tremolo between two takes half its value: files write that halving here (2:1)
        actual *= 2;
        const int64_t g = std::gcd (actual, normal);
        actual /= g;
        normal /= g;
    }
    juce::XmlElement& mod = *note.createNewChildElement ("time-modification");
    TextChild (mod, "actual-notes", juce::String (actual));
    TextChild (mod, "normal-notes", juce::String (normal));
}

void CMusicXMLWriter::MoveDocument (juce::XmlElement& measure, int64_t divisions)
{
    if (divisions == 0)
        return;
    juce::XmlElement& move = *measure.createNewChildElement (divisions > 0 ? "forward" : "backup");
    TextChild (move, "duration", juce::String (std::abs (divisions)));
    m_docPos += divisions;
    if (divisions > 0)
        m_contentReach = std::max (m_contentReach, m_docPos);
}

void CMusicXMLWriter::WriteMove (juce::XmlElement& measure, int clocks)
{
    MoveDocument (measure, (int64_t) clocks * m_clockDivisions);
}

void CMusicXMLWriter::MoveTo (juce::XmlElement& measure, int clock)
{
    clock = std::max (clock, m_measureStart);
    // a voice that enters late, or after a gap, is moved there; the reader takes its clocks
    // from the running position. After notes that end between clocks the document stays
    // where they end when that lies within the clock of the item.
    const int64_t target = (int64_t) clock * m_clockDivisions;
    if (std::abs (target - m_docPos) >= m_clockDivisions)
        MoveDocument (measure, target - m_docPos);
    m_position = clock;
}

void CMusicXMLWriter::ClefAndKeyAt (int slot, int staff, int* pClef, int* pKey)
{
    const int s = std::clamp (staff, 0, 3);
    if (! m_bInnerChanges)
    {
        *pClef = m_lastClef[s];
        *pKey = m_lastKey[s];
        return;
    }
    m_pTrkBar->FindClefAndKey (slot, s, pClef, pKey, nullptr);
}

void CMusicXMLWriter::WriteMeasureContent (juce::XmlElement& measure)
{
    // a short pickup's content begins late in the measure: the document starts there
    m_measureStart = ContentStart();
    m_position = m_prevPosition = m_measureStart;
    m_docPos = m_contentReach = (int64_t) m_measureStart * m_clockDivisions;
    m_bInnerChanges = false;
    m_lastDynamic = -1;
    FindMeasureOctaves();
    CollectLyrics();
    CBarItem* const first = m_pTrkBar->GetFirstItem();
    for (CBarItem* it = first; it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && (it->GetStatus() == CLEF_OBJ || it->GetStatus() == KEYSIG_OBJ) && it->GetClock() > 0)
            m_bInnerChanges = true;

    const int staves = m_pTrack->GetNumStaves();
    MapVoices (staves);
    for (int s = 0; s < staves; ++s)
    {
        bool present[8] = { true, false, false, false, false, false, false, false };
        // a reader takes a clef or key change in document order: it goes into the walk of
        // the staff's first voice with notes, between the notes before and after it
        int changeVoice = 0;
        for (int v = 7; v >= 0; --v)
            for (CBarItem* it = first; it != nullptr && ! it->IsEOB(); it = it->NextItem())
                if (! it->IsDeleted() && (it->IsNote() || it->IsRest()) && it->GetStaff() == s && it->GetVoice() == v)
                    changeVoice = v;
        for (int v = 0; v < 8; ++v)
        {
            if (! present[v])
                continue;
            if (m_docPos != (int64_t) m_measureStart * m_clockDivisions)
                MoveDocument (measure, (int64_t) m_measureStart * m_clockDivisions - m_docPos);
            m_position = m_measureStart;
            m_bVoiceStarted = false;
            if (v == 0)
                WriteMeasureRest (measure, s);
            // A reader puts each dynamic, wedge, octave shift, pedal, pedal mark and chord
            // symbol before what its track bar already holds at that clock: runs of them at one
            // clock are written last first, so that they read back in their stored order.
            std::map<CBarItem*, CBarItem*> readBackOrder;
            {
                std::vector<CBarItem*> run;
                const auto flush = [&run, &readBackOrder] {
                    for (size_t i = 0; i < run.size(); ++i)
                        readBackOrder[run[i]] = run[run.size() - 1 - i];
                    run.clear();
                };
                for (CBarItem* it = first; it != nullptr && ! it->IsEOB(); it = it->NextItem())
                {
                    if (it->IsDeleted() || it->GetVoice() != v || it->GetStaff() != s)
                        continue;
                    if (! XnInsertedBefore (it->GetStatus()) || (! run.empty() && run.back()->GetClock() != it->GetClock()))
                        flush();
                    if (XnInsertedBefore (it->GetStatus()))
                        run.push_back (it);
                }
                flush();
            }
            for (CBarItem* it = first; it != nullptr && ! it->IsEOB(); it = it->NextItem())
            {
                if (it->IsDeleted())
                    continue;
                const int status = it->GetStatus();
                if (status == CLEF_OBJ || status == KEYSIG_OBJ)
                {
                    // once per staff
                    if (v == changeVoice && std::min (it->GetStaff(), 3) == s)
                        WriteInnerChange (measure, it);
                    continue;
                }
                if (it->GetVoice() == v && it->GetStaff() == s)
                {
                    const auto swapped = readBackOrder.find (it);
                    WriteItem (measure, swapped != readBackOrder.end() ? swapped->second : it, s, v);
                }
                WritePendingStops (measure, s, v, false);
                if (it->GetStaff() == s)
                    present[it->GetVoice()] = true;
            }
            WritePendingStops (measure, s, v, true);
        }
        WriteOctaveStops (measure, s);
    }
    // time left empty at the measure's end is written, or a reader takes the measure as short
    const int64_t end = (int64_t) m_pBar->GetBarClocks() * m_clockDivisions;
    // A reader lets a whole-measure rest fill whatever the measure is: it measures the measure by
    // the notes, rests and forwards alone, so a measure whose voices all end early is carried on
    // to its end from where they end.
    if (m_contentReach > (int64_t) m_measureStart * m_clockDivisions && end - m_contentReach >= m_clockDivisions
        && m_docPos > m_contentReach)
        MoveDocument (measure, m_contentReach - m_docPos);
    if ((m_docPos < end && end - m_docPos >= m_clockDivisions) || ! m_endClefs.empty())
        MoveDocument (measure, end - m_docPos);
    // the clefs after the last measure's notes
    for (CBarItem* clef : m_endClefs)
    {
        int value = 0, key = 0;
        const int staff = std::min (clef->GetStaff(), 3);
        m_pTrkBar->FindClefAndKey (clef->GetSlot(), staff, &value, &key, nullptr);
        AddClef (*measure.createNewChildElement ("attributes"), staff, value);
        m_lastClef[staff] = value;
    }
    m_endClefs.clear();
}

void CMusicXMLWriter::MapVoices (int staves)
{
    // A reader keeps a voice on the staff it starts on in the measure: a voice of the score on
    // two staves takes another number on the later one, one that the measure does not use.
    bool used[4][8] {};
    bool any[4] {};
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && it->IsNoteOrRest())
        {
            const int s = std::clamp (it->GetStaff(), 0, 3);
            used[s][it->GetVoice() & 7] = any[s] = true;
        }
    for (int s = 0; s < std::min (staves, 4); ++s)
        if (! any[s])
            used[s][0] = true; // the measure's rest
    bool taken[8] {};
    for (int s = 0; s < 4; ++s)
        for (int v = 0; v < 8; ++v)
            if (used[s][v])
                taken[v] = true;
    bool claimed[8] {};
    for (int s = 0; s < 4; ++s)
        for (int v = 0; v < 8; ++v)
        {
            m_voiceNumbers[s][v] = v + 1;
            if (! used[s][v])
                continue;
            int w = v;
            if (claimed[v])
                for (int k = 0; k < 8; ++k)
                    if (! taken[k] && ! claimed[k])
                    {
                        w = k;
                        break;
                    }
            claimed[w] = true;
            m_voiceNumbers[s][v] = w + 1;
        }
}

juce::String CMusicXMLWriter::UnpitchedInstrument (int key)
{
    auto& keys = m_unpitchedKeys[(size_t) m_part];
    auto found = std::find (keys.begin(), keys.end(), key);
    if (found == keys.end())
        found = keys.insert (keys.end(), key);
    // the part's own instrument is I1
    return "P" + juce::String (m_part + 1) + "-I" + juce::String ((int) (found - keys.begin()) + 2);
}

void CMusicXMLWriter::WriteMeasureRest (juce::XmlElement& measure, int staff)
{
    // A staff without notes or rests shows the measure's rest; other readers show a blank
    // measure unless it is written.
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
    {
        if (it->IsDeleted() || ! it->IsNoteOrRest())
            continue;
        if (it->GetStaff() == staff)
            return;
        // a head another staff's voice puts on this one
        if (it->IsNote())
            for (int h = 0; h < static_cast<CRawNote*> (it)->m_numParts; ++h)
                if (static_cast<CRawNote*> (it)->GetHead (h)->GetStaff() == staff)
                    return;
    }
    const int clocks = m_pBar->GetBarClocks() - m_measureStart;
    if (clocks <= 0)
        return;
    m_bVoiceStarted = true;
    juce::XmlElement& note = *measure.createNewChildElement ("note");
    note.createNewChildElement ("rest")->setAttribute ("measure", "yes");
    const int64_t divisions = (int64_t) clocks * m_clockDivisions;
    TextChild (note, "duration", juce::String (divisions));
    TextChild (note, "voice", juce::String (m_voiceNumbers[std::clamp (staff, 0, 3)][0]));
    if (m_pTrack->GetNumStaves() > 1)
        TextChild (note, "staff", juce::String (staff + 1));
    // a fermata clicked into the empty measure stands over its rest
    WriteFermataSymbols (note, staff, -1, 0, m_pBar->GetTotalClocks());
    m_position = m_measureStart + clocks;
    m_docPos += divisions;
}

void CMusicXMLWriter::WriteItem (juce::XmlElement& measure, CBarItem* it, int, int)
{
    switch (it->GetStatus())
    {
        case NOTE_OBJ: WriteNote (measure, static_cast<CRawNote*> (it)); break;
        case REST_OBJ:
        {
            // A rest in time the voice has already written only pads it (a dotted breve has a
            // breve's time in the score, the rest of its length after it, and is written
            // whole): the document moves over the time instead. A hidden rest is written as one
            // not printed: a reader fills a voice's gap with rests it shows. A clock's overlap
            // is the rounding of tuplet positions.
            auto* r = static_cast<CRawHead*> (it);
            const int end = r->GetClock() + (int) r->GetDuration();
            const bool written = r->GetClock() + 1 < m_position;
            if (r->IsHidden() ? ! written : ! (end <= m_position && written))
                WriteRest (measure, r);
            break;
        }
        case BEAM_OBJ: AddBeam (static_cast<CBeam*> (it)); break;
        case TUPLET_OBJ: AddTuplet (static_cast<CTuplet*> (it)); break;
        case SLUR_OBJ: AddSlur (static_cast<CTieType*> (it)); break;
        case TIE_OBJ: AddTie (static_cast<CTieType*> (it)); break;
        default: WriteDirectionItem (measure, it); break;
    }
}

namespace
{
// The time a grace note plays, as the share of a note it takes: on the beat, of the note it
// leads into; before it for longer than a grace note of its value plays, of the note before.
// Nothing where it plays as grace notes play by themselves (and a tied one sounds on).
void XnGraceTime (juce::XmlElement& grace, CTrkBar* tb, const CRawNote* g)
{
    const CHead* head = g->GetHead (0);
    if (tb == nullptr || head->Has (CHead::kTieOut))
        return;
    const CRawNote *before = nullptr, *into = nullptr;
    bool past = false;
    for (CScoreItem* it = nullptr; into == nullptr && tb->GetNextNote (it, g->GetItemSV());)
    {
        const auto* note = static_cast<const CRawNote*> (it);
        past = past || note == g;
        if (note->IsGrace() || note->m_numParts <= 0)
            continue;
        (past ? into : before) = note;
    }
    const auto share = [head] (const CRawNote* of) {
        return juce::String::formatted ("%g", std::min (100.0, std::round (10000.0 * head->clocks / of->GetDuration()) / 100));
    };
    if (into == nullptr || into->GetDuration() <= 0)
        return;
    if (g->GetClock() + head->offsetTime >= into->GetClock())
        grace.setAttribute ("steal-time-following", share (into));
    else if (before != nullptr && before->GetDuration() > 0 && head->clocks != gDurationUtil.GetClocks (g->GetNoteIndex()) / 3)
        grace.setAttribute ("steal-time-previous", share (before));
}
} // namespace

void CMusicXMLWriter::WriteNote (juce::XmlElement& measure, CRawNote* n)
{
    WriteOctaveStopsBefore (measure, n);
    const bool grace = n->IsGrace();
    // a silent note at the cue size is a cue note; a silent grace note is a cue grace note
    const bool cue = n->IsMute() && (grace || n->GetScalePct() == 75);
    MoveTo (measure, n->GetClock());
    const int staves = m_pTrack->GetNumStaves();
    const bool tablature = n->IsTablature();
    // A reader joins a chord's notes on the staff of its first note only, and the first note of
    // a voice gives the voice its staff: once the voice has its staff a head on the other staff
    // goes first, before that the voice's own staff's.
    std::vector<int> order ((size_t) n->m_numParts);
    std::iota (order.begin(), order.end(), 0);
    for (int h = 0; h < n->m_numParts; ++h)
        if ((n->GetHead (h)->GetStaff() == n->GetStaff()) != m_bVoiceStarted)
        {
            std::rotate (order.begin(), order.begin() + h, order.begin() + h + 1);
            break;
        }
    if (! grace)
        m_bVoiceStarted = true;
    for (int k = 0; k < n->m_numParts; ++k)
    {
        const int h = order[(size_t) k];
        const CHead* head = n->GetHead (h);
        const int si = head->GetStaff();
        juce::String step;
        int alter = 0, octave = 0;
        bool unpitched = false; // under a percussion clef: the line shows the instrument
        int pitch = head->pitch;
        if (tablature)
        {
            // the octave the staff's tuning is written in: a reader finds the string's open
            // pitch plus the fret, however the track holds its notes (an octave above, as the
            // tunings are; a score saved from an older import as its file gave them)
            if (head->GetHeadType() >= 32)
            {
                const int open = m_pTrack->GetStringPitch (m_pTrack->GetStringForSPos (head->sPos)) - 12;
                const int shown = open + head->GetHeadType() - 32;
                while (pitch - shown > 6 && pitch >= 12)
                    pitch -= 12;
                while (shown - pitch > 6 && pitch <= 115)
                    pitch += 12;
            }
            step = gXmlStepNames[gPitchUtil.GetPitchStep (pitch, 0)];
            const int code = gPitchUtil.GetKeyAccidental (pitch, 0);
            alter = code == 2 ? -1 : code == 1 ? 1 : 0;
            octave = (pitch - alter) / 12 - 1;
        }
        else
        {
            int clef = 0, key = 0;
            ClefAndKeyAt (n->GetSlot(), si, &clef, &key);
            // a pitched part's notes there are unpitched only where they are kept silent
            unpitched = (clef == 11 || clef == 12) && (m_pTrack->m_trackType == CTrack::kPercussion || n->IsMute());
            // a percussion staff's lines are named as the treble staff's
            if (unpitched)
                clef = 0;
            gPitchUtil.GetStepName (head->sPos, pitch, clef, key, &step, &alter, &octave);
            // the octave belongs to the written letter: C flat 4 sounds as B 3
            const int natural = gPitchUtil.SPosToPitch (head->sPos, clef, 0);
            octave = natural / 12 - 1;
            if (unpitched)
                alter = 0; // the line alone: its sound is the instrument's
            else if (alter < -2 || alter > 2)
            {
                // a head whose position does not hold its pitch is spelled from the pitch: the
                // key's letter for it, altered by what the pitch lies from that letter's natural
                const int letter = gPitchUtil.GetPitchStep (pitch, key);
                alter = ((pitch - gPitchUtil.StepToPitchClass (letter, 0)) % 12 + 18) % 12 - 6;
                step = gXmlStepNames[std::clamp (letter, 0, 6)];
                octave = (pitch - alter) / 12 - 1;
            }
        }
        if (! unpitched)
            octave -= OctaveShiftAt (si, n->GetSlot());

        juce::XmlElement& note = *measure.createNewChildElement ("note");
        if (n->IsHidden())
            note.setAttribute ("print-object", "no");
        if (grace)
        {
            juce::XmlElement* g = note.createNewChildElement ("grace");
            XnGraceTime (*g, m_pTrkBar, n);
            g->setAttribute ("slash", (n->m_shapeByte & CRawNote::kHideSlash) != 0 ? "no" : "yes");
        }
        if (cue)
            note.createNewChildElement ("cue");
        if (k > 0)
            note.createNewChildElement ("chord");
        if (unpitched)
        {
            juce::XmlElement& p = *note.createNewChildElement ("unpitched");
            TextChild (p, "display-step", step);
            TextChild (p, "display-octave", juce::String (std::clamp (octave, 0, 9)));
        }
        else
        {
            juce::XmlElement& p = *note.createNewChildElement ("pitch");
            TextChild (p, "step", step);
            if (alter != 0)
                TextChild (p, "alter", juce::String (alter));
            TextChild (p, "octave", juce::String (std::clamp (octave, 0, 9)));
        }
        if (! grace)
            TextChild (note, "duration", juce::String (DurationDivisions (n)));
        const bool voiceTieIn = m_voiceTieEnds.count ({ n, h }) != 0;
        const bool voiceTieOut = m_voiceTieStarts.count ({ n, h }) != 0 || TiePassesOver (n, h);
        if (! cue)
        {
            if (head->Has (CHead::kTieOut) || voiceTieOut)
                note.createNewChildElement ("tie")->setAttribute ("type", "start");
            if (head->Has (CHead::kTieIn) || voiceTieIn)
                note.createNewChildElement ("tie")->setAttribute ("type", "stop");
        }
        // a percussion part's instrument gives the note its drum
        if (unpitched && m_pTrack->m_trackType == CTrack::kPercussion)
            note.createNewChildElement ("instrument")->setAttribute ("id", UnpitchedInstrument (pitch));
        TextChild (note, "voice", juce::String (m_voiceNumbers[std::clamp (n->GetStaff(), 0, 3)][n->GetVoice() & 7]));
        TextChild (note, "type", gXmlTypeNames[std::clamp (n->GetNoteIndex(), 0, 8)]);
        for (int i = 0; i < n->GetNumDots(); ++i)
            note.createNewChildElement ("dot");
        const int accidental = head->GetAccidental();
        if (! unpitched && accidental != 0 && head->Has (CHead::kShowAcc) && ! n->IsRhythmic() && kXnAccidentals[accidental] != nullptr)
        {
            juce::XmlElement& acc = TextChild (note, "accidental", kXnAccidentals[accidental]);
            if (head->Has (CHead::kCourtesy))
                acc.setAttribute ("parentheses", "yes");
        }
        WriteTimeModification (note, n);
        juce::XmlElement& stem = TextChild (note, "stem", n->StemIsUp() ? "up" : "down");
        if (k == 0)
            stem.setAttribute ("default-y", FormatTenths (n->GetStemHeight (m_pStaff, m_pTrack->m_trackType, false) * 12, true));
        if (! tablature)
            if (const char* shape = XnNoteheadValue (head->GetHeadType()))
                TextChild (note, "notehead", shape);
        if (staves > 1)
            TextChild (note, "staff", juce::String (si + 1));
        if (tablature)
        {
            juce::XmlElement& notations = Notations (note);
            juce::XmlElement* technical = notations.getChildByName ("technical");
            if (technical == nullptr)
                technical = notations.createNewChildElement ("technical");
            TextChild (*technical, "string", juce::String (m_pTrack->GetStringForSPos (head->sPos) + 1));
            TextChild (*technical, "fret", juce::String (std::max (0, head->GetHeadType() - 32)));
        }
        if (k == 0)
        {
            // an unbeamed grace note ends no beam of the notes: the one of the note it leads
            // into may already be taken
            if (n->HasBeam())
                WriteBeam (note, n);
            else
                (grace ? m_pGraceBeam : m_pBeam) = nullptr;
            // a tremolo beam: the strokes its beam lines do not draw are the tremolo's marks
            if (n->HasTremoloBeam() && m_pBeam != nullptr && m_pBeam->Has (CBeam::kIsTremolo) && m_pBeam->m_tremoloNotes > 0
                && ! m_beamNotes.empty() && ! m_beamNotes[0].empty())
            {
                int lines = 0;
                for (auto* c = note.getChildByName ("beam"); c != nullptr; c = c->getNextElementWithTagName ("beam"))
                    ++lines;
                juce::XmlElement& notations = Notations (note);
                juce::XmlElement* ornaments = notations.getChildByName ("ornaments");
                if (ornaments == nullptr)
                    ornaments = notations.createNewChildElement ("ornaments");
                TextChild (*ornaments, "tremolo", juce::String (std::max (0, m_pBeam->m_tremoloNotes - lines)))
                    .setAttribute ("type", m_beamNotes[0].front() == n ? "start" : "stop");
            }
            WriteTuplets (note, n);
            if (! m_slurs.empty())
                WriteSlurs (note, n);
        }
        WriteMarks (note, n, h);
        if (k == 0 && ! grace)
            WriteSymbolFermatas (note, n);
        if (k == n->m_numParts - 1)
            WriteLyrics (note, n);
        WriteGlissandi (note, n, h);
        if (head->Has (CHead::kTieIn) || head->Has (CHead::kTieOut))
            WriteTied (note, n, h);
        // a tie between voices has no tie item: the reader makes it again from the pair
        for (const char* type : { voiceTieIn ? "stop" : nullptr, voiceTieOut ? "start" : nullptr })
            if (type != nullptr)
                Notations (note).createNewChildElement ("tied")->setAttribute ("type", type);
    }
    m_prevPosition = m_position;
    if (! grace)
    {
        const int64_t divisions = DurationDivisions (n);
        m_position = n->GetClock() + (int) (divisions / m_clockDivisions);
        m_docPos += divisions;
        m_contentReach = std::max (m_contentReach, m_docPos);
    }
}

// A fermata set from the symbols stands over the note or rest that sounds at its clock, as a
// mark would (one clicked over a rest keeps the click's clock); a chord takes it once, and a
// note whose own mark is a fermata already has one.
void CMusicXMLWriter::WriteSymbolFermatas (juce::XmlElement& note, CRawHead* r)
{
    for (int i = 0; i < r->GetNumMarks(); ++i)
        if (const TMark* mark = r->GetMark (i); mark != nullptr && (mark->flags & TMark::kDeleted) == 0 && mark->IsFermata())
            return;
    const int end = r->GetClock() + std::max (1, (int) (DurationDivisions (r) / m_clockDivisions));
    WriteFermataSymbols (note, r->GetStaff(), r->GetVoice(), r->GetClock(), end);
}

// The fermatas of the symbols of a staff (of one voice, or any with -1) whose clocks lie in
// [from, to), as the note's articulations.
void CMusicXMLWriter::WriteFermataSymbols (juce::XmlElement& note, int staff, int voice, int from, int to)
{
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
    {
        if (it->IsDeleted() || it->GetStatus() != SYMBOL_OBJ || it->GetClock() < from || it->GetClock() >= to
            || it->GetStaff() != staff || (voice >= 0 && it->GetVoice() != voice && ! it->IsAllVoices()))
            continue;
        const auto* symbol = static_cast<const CSymbol*> (it);
        if (! symbol->Has (CSymbol::kIsMusicChar) || (symbol->m_data != 0xE4C0 && symbol->m_data != 0xE4C1))
            continue;
        alignas (8) uint8_t room[TMark::kMaxLength] {};
        auto* mark = reinterpret_cast<TMark*> (room);
        mark->type = (uint8_t) (symbol->m_data == 0xE4C0 ? 39 : 40);
        WriteArticulation (note, *mark);
    }
}

void CMusicXMLWriter::WriteRest (juce::XmlElement& measure, CRawHead* r)
{
    MoveTo (measure, r->GetClock());
    int clef = 0, key = 0;
    const int staff = r->GetStaff();
    ClefAndKeyAt (r->GetSlot(), staff, &clef, &key);
    juce::String step;
    int alter = 0, octave = 0;
    // a rest's display step names the line a step below its stored position, as the
    // importer reads it back
    gPitchUtil.GetStepName (r->GetScalePos (m_pStaff, 0) - 1, 0, clef, key, &step, &alter, &octave);

    m_bVoiceStarted = true;
    juce::XmlElement& note = *measure.createNewChildElement ("note");
    if (r->IsHidden())
        note.setAttribute ("print-object", "no");
    juce::XmlElement& rest = *note.createNewChildElement ("rest");
    TextChild (rest, "display-step", step);
    TextChild (rest, "display-octave", juce::String (std::clamp (octave, 0, 9)));
    TextChild (note, "duration", juce::String (DurationDivisions (r)));
    TextChild (note, "voice", juce::String (m_voiceNumbers[std::clamp (r->GetStaff(), 0, 3)][r->GetVoice() & 7]));
    TextChild (note, "type", gXmlTypeNames[std::clamp (r->GetNoteIndex(), 0, 8)]);
    for (int i = 0; i < r->GetNumDots(); ++i)
        note.createNewChildElement ("dot");
    WriteTimeModification (note, r);
    if (m_pTrack->GetNumStaves() > 1)
        TextChild (note, "staff", juce::String (staff + 1));
    // a rest the beam passes over ends it no more than a rest it holds
    if (r->HasBeam())
        WriteBeam (note, r);
    // a tuplet may begin or end on a rest, and a fermata stand over it
    WriteTuplets (note, r);
    for (int i = 0; i < r->GetNumMarks(); ++i)
        if (const TMark* mark = r->GetMark (i); mark != nullptr && (mark->flags & TMark::kDeleted) == 0 && mark->IsFermata())
            WriteArticulation (note, *mark);
    WriteSymbolFermatas (note, r);
    m_prevPosition = m_position;
    const int64_t divisions = DurationDivisions (r);
    m_position = r->GetClock() + (int) (divisions / m_clockDivisions);
    m_docPos += divisions;
    m_contentReach = std::max (m_contentReach, m_docPos);
}

std::vector<CBarItem*> CMusicXMLWriter::GetBeamNotes (CBeam* b, int segment)
{
    // the beam's notes and rests, here and in the measures it reaches, that lie inside the
    // segment's range (bar offset, slot)
    std::vector<CBarItem*> out;
    const TBeamSegment* seg = b->GetSegment (segment);
    const int endBar = b->GetEndBar();
    CTrkBar* tb = m_pTrkBar;
    for (int k = 0; k <= endBar && tb != nullptr; ++k)
    {
        for (CBarItem* it = tb->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        {
            if (it->IsDeleted() || ! b->Contains (it, m_pTrkBar, tb))
                continue;
            const bool afterStart = k > seg->startBar || (k == seg->startBar && it->GetSlot() >= seg->startSlot);
            const bool beforeEnd = k < seg->endBar || (k == seg->endBar && it->GetSlot() <= seg->endSlot);
            if (segment == 0 || b->IsGrace() || (afterStart && beforeEnd))
                out.push_back (it);
        }
        if (tb->IsLast())
            break;
        tb = tb->GetNextTrkBar();
    }
    return out;
}

void CMusicXMLWriter::AddBeam (CBeam* b)
{
    const bool grace = b->IsGrace();
    (grace ? m_pGraceBeam : m_pBeam) = b;
    auto& lists = grace ? m_graceBeamNotes : m_beamNotes;
    lists.assign ((size_t) b->m_numSegments, {});
    for (int i = 0; i < b->m_numSegments; ++i)
    {
        lists[(size_t) i] = GetBeamNotes (b, i);
        const auto& notes = lists[(size_t) i];
        // a tuplet item of its own already gives the notes their tuplet
        if (b->GetSegment (i)->tuplet != 0 && notes.size() > 1 && ! static_cast<CRawHead*> (notes.front())->HasTuplet()
            && ! XnKeepsOtherRatios (m_pTrkBar, notes))
            m_tuplets.push_back ({ false, nullptr, b, notes.front(), notes.back() });
    }
}

void CMusicXMLWriter::WriteBeam (juce::XmlElement& note, CBarItem* x)
{
    const bool grace = x->IsGrace();
    CBeam* b = grace ? m_pGraceBeam : m_pBeam;
    if (b == nullptr)
        return;
    const auto& lists = grace ? m_graceBeamNotes : m_beamNotes;
    for (int i = 0; i < (int) lists.size() && i < b->m_numSegments; ++i)
    {
        const auto& list = lists[(size_t) i];
        const auto found = std::find (list.begin(), list.end(), x);
        if (found == list.end())
            continue;
        const size_t j = (size_t) (found - list.begin());
        const TBeamSegment* seg = b->GetSegment (i);
        const char* text = "continue";
        if (j == 0 && list.size() > 1)
            text = "begin";
        else if (j == 0)
            text = seg->Has (TBeamSegment::kFractionalLeft) ? "backward hook" : "forward hook";
        else if (j == list.size() - 1)
            text = "end";
        juce::XmlElement& beam = NoteChild (note, "beam");
        beam.setAttribute ("number", std::clamp (seg->GetLevel(), 1, 8));
        beam.addTextElement (text);
    }
}

void CMusicXMLWriter::AddTuplet (CTuplet* t)
{
    std::vector<CBarItem*> notes;
    for (CBarItem* it = m_pTrkBar->GetFirstItem(); it != nullptr && ! it->IsEOB(); it = it->NextItem())
        if (! it->IsDeleted() && it->IsNoteOrRest() && it->IsInSV (t->GetItemSV()) && ! it->IsGrace()
            && it->GetSlot() >= t->GetSlot() && it->GetSlot() <= t->GetEndSlot())
            notes.push_back (it);
    if (! notes.empty() && ! XnKeepsOtherRatios (m_pTrkBar, notes))
        m_tuplets.push_back ({ false, t, nullptr, notes.front(), notes.back() });
}

void CMusicXMLWriter::WriteTuplets (juce::XmlElement& note, CBarItem* x)
{
    for (int i = 0; i < (int) m_tuplets.size(); ++i)
    {
        // a tuplet of one note starts and stops on it
        if (m_tuplets[(size_t) i].first == x)
            WriteTuplet (note, i, true);
        if (m_tuplets[(size_t) i].last == x)
            WriteTuplet (note, i, false);
    }
    for (int i = (int) m_tuplets.size() - 1; i >= 0; --i)
        if (m_tuplets[(size_t) i].done)
        {
            m_tuplets.erase (m_tuplets.begin() + i);
            m_tupletNumbers.erase (m_tupletNumbers.begin() + i);
        }
}

void CMusicXMLWriter::WriteTuplet (juce::XmlElement& note, int index, bool bStart)
{
    m_tupletNumbers.resize (m_tuplets.size(), 0);
    TXmlTupletEntry& e = m_tuplets[(size_t) index];
    int& number = m_tupletNumbers[(size_t) index];
    if (bStart)
    {
        std::vector<int> used;
        for (size_t k = 0; k < m_tuplets.size(); ++k)
            if (m_tupletNumbers[k] != 0)
                used.push_back (m_tupletNumbers[k]);
        // A reader takes a bracket that starts inside another as nested in it, its notes timed by
        // both. Where the notes do not sound so (two brackets that cross, or one whose notes keep
        // their own ratio) the bracket is left out: the notes' own time modification times them.
        if (! used.empty() && XnOuterTuplet (m_pTrkBar, e.first) == std::pair<int, int> { 1, 1 })
        {
            number = 0;
            return;
        }
        number = FreeNumber (used);
        if (number == 0)
            return; // more open tuplets than the schema numbers: this one is not written
        juce::XmlElement& tuplet = *Notations (note).createNewChildElement ("tuplet");
        tuplet.setAttribute ("number", number);
        tuplet.setAttribute ("type", "start");
        if (e.tuplet != nullptr)
        {
            if (e.tuplet->Has (CTuplet::kShowSecond))
                tuplet.setAttribute ("show-type", "both");
            tuplet.setAttribute ("bracket", e.tuplet->Has (CTuplet::kHasBracket) || e.tuplet->Has (CTuplet::kHasSlur) ? "yes" : "no");
            tuplet.setAttribute ("placement", e.tuplet->IsAbove() ? "above" : "below");
            // inside another tuplet the notes give the product of the ratios: the bracket's own;
            // so does a bracket that shows other numbers than the ratio timing its notes
            const int top = CTuplet::RatioTop (e.tuplet), bot = CTuplet::RatioBot (e.tuplet);
            const auto* head = e.first != nullptr && e.first->IsNoteOrRest() ? static_cast<const CRawHead*> (e.first) : nullptr;
            const bool ownNumbers = head != nullptr && head->m_tupletTop != 0 && (head->m_tupletTop != top || head->m_tupletBot != bot);
            if (ownNumbers || XnOuterTuplet (m_pTrkBar, e.first) != std::pair<int, int> { 1, 1 })
            {
                juce::XmlElement& actual = *tuplet.createNewChildElement ("tuplet-actual");
                juce::XmlElement& normal = *tuplet.createNewChildElement ("tuplet-normal");
                TextChild (actual, "tuplet-number", juce::String (top));
                TextChild (normal, "tuplet-number", juce::String (bot));
                // the first note keeps the ratio of the innermost bracket it starts
                const bool innermost = std::none_of (m_tuplets.begin(), m_tuplets.end(), [&e] (const TXmlTupletEntry& o) {
                    return &o != &e && o.first == e.first && o.tuplet != nullptr && CTieType::EndSlotOf (o.tuplet) < CTieType::EndSlotOf (e.tuplet);
                });
                if (head != nullptr && innermost && XnOuterTuplet (m_pTrkBar, e.first) == std::pair<int, int> { 1, 1 })
                    WriteTupletTypes (actual, normal, *head, top, bot);
            }
        }
        else if (e.beam != nullptr)
        {
            tuplet.setAttribute ("bracket", "no");
            if (e.beam->Has (CBeam::kHideTuplet))
                tuplet.setAttribute ("show-number", "none");
            tuplet.setAttribute ("placement", e.beam->IsRightUp() ? "above" : "below");
        }
        return;
    }
    e.done = true;
    if (number == 0)
        return;
    juce::XmlElement& tuplet = *Notations (note).createNewChildElement ("tuplet");
    tuplet.setAttribute ("number", number);
    tuplet.setAttribute ("type", "stop");
}

void CMusicXMLWriter::WriteTupletTypes (juce::XmlElement& actual, juce::XmlElement& normal, const CRawHead& head, int top, int bot)
{
    // the bracket's numbers say "top of the notes' value in the time of bot of the normal note's":
    // that note is the notes' own value unless the numbers and the notes' ratio say otherwise
    const int index = head.GetNoteIndex(), dots = std::clamp (head.GetNumDots(), 0, 3);
    if (head.m_tupletTop == 0 || head.m_tupletBot == 0 || bot <= 0 || index < 0 || index >= (int) std::size (gXmlTypeNames))
        return;
    const double value = gDurationUtil.GetDuration (index, dots, 0, 0);
    const double normalValue = value * top * head.m_tupletBot / ((double) head.m_tupletTop * bot);
    if (std::abs (normalValue - value) < 0.5)
        return;
    for (int i = 0; i < (int) std::size (gXmlTypeNames); ++i)
        for (int d = 0; d <= 1; ++d)
            if (std::abs (gDurationUtil.GetDuration (i, d, 0, 0) - normalValue) < 0.5)
            {
                TextChild (actual, "tuplet-type", gXmlTypeNames[index]);
                for (int k = 0; k < dots; ++k)
                    actual.createNewChildElement ("tuplet-dot");
                TextChild (normal, "tuplet-type", gXmlTypeNames[i]);
                if (d > 0)
                    normal.createNewChildElement ("tuplet-dot");
                return;
            }
}

void CMusicXMLWriter::AddTie (CTieType* t)
{
    // a tie from a head crossed to the other staff starts there, its note stays on its own
    CBarItem* start = m_pTrkBar->FindStartNote (t);
    if (start == nullptr)
        start = m_pTrkBar->FindTieNote (t, nullptr, true);
    CBarItem* end = m_pTrkBar->FindEndNote (t);
    m_ties.push_back ({ t, start, end, m_measure });
}

void CMusicXMLWriter::FindVoiceTies()
{
    m_voiceTieStarts.clear();
    m_voiceTieEnds.clear();
    for (int m = 0; m < m_pScore->GetNumBars(); ++m)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_part, m);
        if (tb == nullptr)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
        {
            // a muted note may carry the sound on: the middle note of a chain of such ties
            auto* n = static_cast<CRawNote*> (it);
            if (n->IsGrace())
                continue;
            const int written = (int) std::lround (n->GetDuration());
            for (int h = 0; h < n->m_numParts; ++h)
            {
                const CHead* head = n->GetHead (h);
                if (head->clocks <= written)
                    continue;
                // the muted note the sound goes on through: where the written one ends or later, in
                // another voice or on the other staff, or (a tie over more than one barline)
                // further on in its own. The sound ends with it, or a little after it.
                const int start = n->GetClock(), soundEnd = start + head->clocks;
                CRawNote* best = nullptr;
                int bestPart = 0, bestOff = 0x7fffffff;
                for (int bar = m, barStart = 0; bar < m_pScore->GetNumBars() && barStart < soundEnd && bestOff > 0;
                     barStart += m_pScore->GetBar (bar)->GetTotalClocks(), ++bar)
                {
                    CTrkBar* etb = m_pScore->GetTrkBar (m_part, bar);
                    for (CScoreItem* e = nullptr; etb != nullptr && bestOff > 0 && etb->GetNextNoteAll (e);)
                    {
                        // a chord is not muted: its head of the pitch sounds no new note
                        auto* muted = static_cast<CRawNote*> (e);
                        const int mutedStart = barStart + muted->GetClock();
                        if (muted->IsGrace() || muted->IsMute() != (muted->m_numParts == 1) || mutedStart >= soundEnd
                            || (muted->GetVoice() != n->GetVoice() || muted->GetStaff() != n->GetStaff() ? mutedStart < start + written : bar <= m + 1))
                            continue;
                        for (int k = 0; k < muted->m_numParts; ++k)
                        {
                            const CHead* eh = muted->GetHead (k);
                            if (eh->pitch != head->pitch || eh->GetStaff() != head->GetStaff())
                                continue;
                            // how far the sound ends past the note (0 inside it; a sound cut at
                            // the longest a head holds ends inside anything after it). A chord's
                            // head, struck with the others, ends the sound only where it ends.
                            const int mutedEnd = mutedStart + eh->clocks;
                            const int off = head->clocks == 65535 ? 0 : std::max (0, soundEnd - mutedEnd);
                            if (muted->m_numParts > 1 && head->clocks != std::min (65535, mutedEnd - start))
                                continue;
                            if (off < bestOff && off <= kVoiceTieSlackPerBar * (bar - m))
                            {
                                best = muted;
                                bestPart = k;
                                bestOff = off;
                            }
                        }
                    }
                }
                if (best != nullptr)
                {
                    m_voiceTieStarts.insert ({ n, h });
                    m_voiceTieEnds.insert ({ best, bestPart });
                }
            }
        }
    }
}

bool CMusicXMLWriter::TiePassesOver (const CRawNote* n, int h) const
{
    const CHead* head = n->GetHead (h);
    if (! head->Has (CHead::kTieIn) || head->Has (CHead::kTieOut))
        return false;
    const int slot = n->GetSlot();
    for (const TXmlSpanEntry& e : m_ties)
        if (e.start != n && e.end != n && e.item->GetPitch() == head->pitch && e.item->IsInSV (n->GetItemSV()))
        {
            const int endMeasure = e.measure + e.item->GetEndBar();
            const bool before = e.measure < m_measure || e.item->GetSlot() < slot;
            const bool after = endMeasure > m_measure || (endMeasure == m_measure && e.item->GetEndSlot() > slot);
            if (before && after)
                return true;
        }
    return false;
}

void CMusicXMLWriter::WriteTied (juce::XmlElement& note, CRawNote* n, int h)
{
    const CHead* head = n->GetHead (h);
    bool started = false, stopped = false;
    for (size_t i = 0; i < m_ties.size();)
    {
        const TXmlSpanEntry& e = m_ties[i];
        if (e.item->GetPitch() == head->pitch)
        {
            // a head may end one tie and start the next: it gets both, the stop first
            if (! stopped && head->Has (CHead::kTieIn) && e.end == n)
            {
                juce::XmlElement& notations = Notations (note);
                auto* tied = new juce::XmlElement ("tied");
                tied->setAttribute ("type", "stop");
                notations.insertChildElement (tied, IndexOfFirst (notations, "tied"));
                m_ties.erase (m_ties.begin() + (std::ptrdiff_t) i);
                stopped = true;
                continue;
            }
            if (! started && head->Has (CHead::kTieOut) && e.start == n
                && e.item->GetSPos (PlaceOf (ChainOf (*m_pTrkBar), nullptr)) == head->sPos)
            {
                juce::XmlElement& tied = *Notations (note).createNewChildElement ("tied");
                tied.setAttribute ("type", "start");
                tied.setAttribute ("orientation", e.item->IsAbove() ? "over" : "under");
                started = true;
            }
        }
        ++i;
    }
}
