// The MusicXML importer's spanners: ties, slurs, tuplets and glissandi. They are collected
// while the notes are read and made once every measure's slots are settled, since their ends
// lie on their notes' slots.
#include "formats/CMusicXMLReader.h"
#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>
#include "formats/MusicXMLValues.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CGlissando.h"
#include "items/CNote.h"
#include "items/CPitchUtil.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/FinderMemos.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "score/TVoiceRange.h"

using namespace MusicXMLValues;

namespace
{
// Numbers of slurs, tuplets and glissandi a file may use at once.
constexpr int kMaxNumber = 16;

int Pitch (int step, int alter, int octave) { return std::clamp (gPitchUtil.StepToPitchClass (step, 0) + alter + 12 * octave + 12, 0, 127); }

// The sound a tie holds: the pitch, or an unpitched note's key.
int Pitch (const TXmlTie& t) { return t.key >= 0 ? t.key : Pitch (t.step, t.alter, t.octave); }

// Number attribute as a 0-based index; -1 when out of range.
int NumberIndex (const juce::XmlElement& e, int def)
{
    // a number that is not one ("verse") names no spanner
    const int64_t v = e.hasAttribute ("number") ? ParseInt (e.getStringAttribute ("number"), -1) : def;
    return v >= 1 && v <= kMaxNumber ? (int) v - 1 : -1;
}

// 1 above, -1 below, 0 when neither placement nor orientation says.
int PlacementOrOrientation (const juce::XmlElement& e)
{
    const int p = Placement (e.getStringAttribute ("placement"));
    return p != 0 ? p : Placement (e.getStringAttribute ("orientation"));
}

int LineStyle (const juce::XmlElement& e)
{
    const juce::String s = e.getStringAttribute ("line-type");
    return s == "dashed" ? 1 : s == "dotted" ? 2 : 0;
}

// Takes the open spanner of a number out of its list.
template <typename T> bool TakePending (std::vector<T>& pending, int number, T& taken)
{
    const auto it = std::find_if (pending.begin(), pending.end(), [number] (const T& p) { return p.number == number; });
    if (it == pending.end())
        return false;
    taken = *it;
    pending.erase (it);
    return true;
}

CRawNote* NoteAt (CTrkBar* tb, TItemSV sv, bool grace, int clock, bool last = false)
{
    CBarItem* it = CMusicXMLReader::ItemMadeAt (tb, sv, grace, clock, last);
    return it != nullptr && it->GetStatus() == NOTE_OBJ ? static_cast<CRawNote*> (it) : nullptr;
}

int HeadWithPitch (const CRawNote* note, int pitch)
{
    for (int i = 0; note != nullptr && i < note->m_numParts; ++i)
        if (note->GetHead (i)->pitch == pitch)
            return i;
    return -1;
}
} // namespace

// How far a short first measure's notes moved to reach its end. Each voice was read from the
// measure's start (a rest fills what a forward skips), so its first note or rest now stands
// where the measure's start went; the bar's own length leaves its leading rests out. A part
// without notes there goes by the bar.
int CMusicXMLReader::PickupShift (const CBar& bar, CTrkBar& tb)
{
    if ((bar.m_flags & CBar::kPickup) == 0)
        return 0;
    int first = -1;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRestAll (it);)
        if (const auto* n = static_cast<const CBarItem*> (it); ! n->IsGrace())
            first = first < 0 ? n->GetClock() : std::min (first, (int) n->GetClock());
    if (first >= 0)
        return first;
    return bar.m_actualClocks > 0 && bar.m_actualClocks < bar.GetBarClocks() ? bar.GetBarClocks() - bar.m_actualClocks : 0;
}

CBarItem* CMusicXMLReader::ItemMadeAt (CTrkBar* tb, TItemSV sv, bool grace, int clock, bool last)
{
    if (tb == nullptr)
        return nullptr;
    if (! grace)
        return tb->FindNoteAtClock (sv, false, clock);
    // once laid out a grace note has the clock of the item it leads into; the reader gave a run
    // of them the clocks before it, 10 apart, the last 10 before (none before the measure's start)
    CBarItem* found = nullptr;
    std::vector<CBarItem*> run;
    auto settle = [&] {
        for (size_t i = 0; i < run.size(); ++i)
            if (std::max (0, run[i]->GetClock() - 10 * (int) (run.size() - i)) == clock && (found == nullptr || last))
                found = run[i];
        run.clear();
    };
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->IsGrace())
            run.push_back (bi);
        else
            settle();
    }
    settle();
    return found;
}

int CMusicXMLReader::PitchSPos (CTrkBar* tb, int slot, int staff, int step, int octave)
{
    int clef = 0, key = 0;
    tb->FindClefAndKey (slot, staff, &clef, &key, nullptr);
    return std::clamp (gPitchUtil.StepToSPos (step, clef, 0) + 7 * octave - 28, -60, 60);
}

void CMusicXMLReader::CloseSpanners (const TXmlNote& n, const juce::XmlElement& notations)
{
    for (const auto* c : notations.getChildIterator())
    {
        if (c->hasTagName ("tied"))
            ReadTied (n, *c, true);
        else if (c->hasTagName ("slur"))
            ReadSlur (n, *c, true);
        else if (c->hasTagName ("tuplet"))
        {
            // a stop with no tuplet open before this note ends the one this note starts
            if (! ReadTuplet (n, *c, true) && c->getStringAttribute ("type") == "stop")
                m_ownTupletStops.push_back (c);
        }
        else if (c->hasTagName ("glissando"))
            ReadGlissando (n, *c, true);
    }
}

void CMusicXMLReader::OpenSpanners (const TXmlNote& n, const juce::XmlElement& notations)
{
    for (const auto* c : notations.getChildIterator())
    {
        if (c->hasTagName ("tied"))
            ReadTied (n, *c, false);
        else if (c->hasTagName ("slur"))
            ReadSlur (n, *c, false);
        else if (c->hasTagName ("tuplet"))
            ReadTuplet (n, *c, false);
        else if (c->hasTagName ("glissando"))
            ReadGlissando (n, *c, false);
    }
}

void CMusicXMLReader::CloseOwnTuplets (const TXmlNote& n)
{
    for (const juce::XmlElement* stop : m_ownTupletStops)
        ReadTuplet (n, *stop, true);
    m_ownTupletStops.clear();
    if (! n.grace)
        for (TXmlTuplet& t : m_pendingTuplets)
            t.graceStart = t.graceStart && t.voice != n.voice;
}

// ---- reading

void CMusicXMLReader::ReadTied (const TXmlNote& n, const juce::XmlElement& e, bool bStops)
{
    if (n.rest || (n.step < 0 && ! n.unpitched))
        return;
    // an unpitched note holds its drum's key
    const int key = n.unpitched ? HeadPitch (n, ClefInForce (n.headStaff, n.clock), nullptr) : -1;
    const juce::String type = e.getStringAttribute ("type");
    if (bStops && type == "stop")
    {
        // the same sound (an enharmonic spelling too) on the staff, in its own voice first; a
        // voice that moved to its other staff at the barline ties on the staff it is written on
        const int pitch = key >= 0 ? key : Pitch (n.step, n.alter, n.octave);
        const auto onStaff = [&n] (const TXmlTie& t) { return t.staff == n.staff || t.headStaff == n.headStaff; };
        auto it = std::find_if (m_pendingTies.begin(), m_pendingTies.end(), [&n, &onStaff, pitch] (const TXmlTie& t) {
            return onStaff (t) && t.voice == n.voice && Pitch (t) == pitch;
        });
        if (it == m_pendingTies.end())
            it = std::find_if (m_pendingTies.begin(), m_pendingTies.end(), [&onStaff, pitch] (const TXmlTie& t) {
                return onStaff (t) && Pitch (t) == pitch;
            });
        if (it == m_pendingTies.end())
            return;
        TXmlTie t = *it;
        m_pendingTies.erase (it);
        t.endMeasure = n.measure;
        t.endClock = n.clock;
        t.endStaff = n.staff;
        t.endVoice = n.voice;
        t.endGrace = n.grace;
        t.cue = t.cue && ! n.cue;
        m_completeTies.push_back (t);
    }
    else if (! bStops && type == "start" && m_pendingTies.size() < kMaxPending)
    {
        // a tie still open on this sound in the voice never got its end: the new one replaces it
        const int pitch = key >= 0 ? key : Pitch (n.step, n.alter, n.octave);
        m_pendingTies.erase (std::remove_if (m_pendingTies.begin(), m_pendingTies.end(),
                                             [&n, pitch] (const TXmlTie& t) {
                                                 return t.staff == n.staff && t.voice == n.voice && Pitch (t) == pitch;
                                             }),
                             m_pendingTies.end());
        TXmlTie t;
        t.track = m_partIndex;
        t.startMeasure = t.endMeasure = n.measure;
        t.startClock = t.endClock = n.clock;
        t.staff = t.endStaff = n.staff;
        t.headStaff = n.headStaff;
        t.voice = t.endVoice = n.voice;
        t.cue = n.cue;
        t.step = n.step;
        t.octave = n.octave;
        t.alter = n.alter;
        t.key = key;
        t.grace = n.grace;
        t.placement = PlacementOrOrientation (e);
        m_pendingTies.push_back (t);
    }
}

void CMusicXMLReader::ReadSlur (const TXmlNote& n, const juce::XmlElement& e, bool bStops)
{
    const int number = NumberIndex (e, 1);
    if (number < 0 || n.rest || n.step < 0)
        return;
    const juce::String type = e.getStringAttribute ("type");
    if (bStops && type == "stop")
    {
        // a slur ends on the staff it started on; one that crosses staves is not made
        const auto it = std::find_if (m_pendingSlurs.begin(), m_pendingSlurs.end(),
                                      [&] (const TXmlSlur& s) { return s.number == number && s.staff == n.staff; });
        if (it == m_pendingSlurs.end())
            return;
        TXmlSlur s = *it;
        m_pendingSlurs.erase (it);
        s.endMeasure = n.measure;
        s.endClock = n.clock;
        s.endVoice = n.voice;
        s.endStep = n.step;
        s.endOctave = n.octave;
        s.endGrace = n.grace;
        m_completeSlurs.push_back (s);
    }
    else if (! bStops && type == "start")
    {
        int placement = PlacementOrOrientation (e);
        if (placement != 0)
            m_bSlurSidesByStems = false;
        else
            placement = n.stem != 0 ? -1 : 1;
        // a start of a number still open cancels the open one
        m_pendingSlurs.erase (std::remove_if (m_pendingSlurs.begin(), m_pendingSlurs.end(), [number] (const TXmlSlur& s) { return s.number == number; }),
                              m_pendingSlurs.end());
        TXmlSlur s;
        s.track = m_partIndex;
        s.number = number;
        s.startMeasure = s.endMeasure = n.measure;
        s.startClock = s.endClock = n.clock;
        s.staff = n.staff;
        s.voice = s.endVoice = n.voice;
        s.startStep = n.step;
        s.startOctave = n.octave;
        s.startGrace = n.grace;
        s.placement = placement;
        s.style = LineStyle (e);
        m_pendingSlurs.push_back (s);
    }
}

bool CMusicXMLReader::ReadTuplet (const TXmlNote& n, const juce::XmlElement& e, bool bStops)
{
    const int number = NumberIndex (e, 1);
    if (number < 0)
        return false;
    const juce::String type = e.getStringAttribute ("type");
    bool closed = false;
    if (bStops && type == "stop")
    {
        for (auto it = m_pendingTuplets.begin(); it != m_pendingTuplets.end();)
        {
            if (it->number == number && it->voice == n.voice)
            {
                it->endMeasure = n.measure;
                it->endClock = n.grace ? n.clock + m_graceOffset : n.clock;
                // a bracket over grace notes only times none of the notes: the one they lead
                // into stands at their clock
                if (! (it->graceStart && n.grace))
                    m_completeTuplets.push_back (*it);
                it = m_pendingTuplets.erase (it);
                closed = true;
            }
            else
                ++it;
        }
    }
    else if (! bStops && type == "start" && n.actualNotes > 0 && m_pendingTuplets.size() < kMaxPending)
    {
        // a grace note's start of this number, that a note starts again, was the note's
        m_pendingTuplets.erase (std::remove_if (m_pendingTuplets.begin(), m_pendingTuplets.end(),
                                                [&] (const TXmlTuplet& p) { return p.graceStart && p.number == number && p.voice == n.voice; }),
                                m_pendingTuplets.end());
        TXmlTuplet t;
        t.graceStart = n.grace;
        t.track = m_partIndex;
        t.number = number;
        t.startMeasure = t.endMeasure = n.measure;
        t.startClock = t.endClock = n.clock;
        t.staff = n.staff;
        t.voice = n.voice;
        t.above = Placement (e.getStringAttribute ("placement")) != -1;
        t.bracket = e.getStringAttribute ("bracket") != "no";
        t.curved = e.getStringAttribute ("line-shape") == "curved";
        const juce::String show = e.getStringAttribute ("show-number");
        t.numberDisplay = show == "none" ? 0 : show == "both" ? 2 : 1;
        // the numbers the bracket shows, where the file gives them; they say nothing of the time
        auto shown = [&e] (const char* tag) {
            const juce::XmlElement* c = e.getChildByName (tag);
            return c != nullptr ? ClampInt (ChildInt (*c, "tuplet-number"), 0, 255) : 0;
        };
        const int shownActual = shown ("tuplet-actual"), shownNormal = shown ("tuplet-normal");
        if (shownActual > 0 && shownNormal > 0)
        {
            t.shownActual = shownActual;
            t.shownNormal = shownNormal;
        }
        // a note its duration times otherwise shows the ratio of its time-modification
        const bool nested = std::any_of (m_pendingTuplets.begin(), m_pendingTuplets.end(), [&n] (const TXmlTuplet& p) { return p.voice == n.voice; });
        if (t.shownActual == 0 && n.writtenActual > 0 && ! nested)
        {
            t.shownActual = n.writtenActual;
            t.shownNormal = n.writtenNormal;
        }
        // The note's time-modification times the tuplets it is in: this one's own part of it is
        // what the tuplets open around it leave. Of several the note starts, the inner one takes
        // that rest; the outer ones the ratio their brackets show.
        bool innerStartFollows = false;
        for (const auto* sibling = e.getNextElement(); sibling != nullptr && ! innerStartFollows; sibling = sibling->getNextElement())
            innerStartFollows = sibling->hasTagName ("tuplet") && sibling->getStringAttribute ("type") == "start";
        TXmlNote own = n;
        FindOwnTupletRatio (own);
        t.actual = innerStartFollows && t.shownActual > 0 ? t.shownActual : own.ownActual;
        t.normal = innerStartFollows && t.shownActual > 0 ? t.shownNormal : own.ownNormal;
        m_pendingTuplets.push_back (t);
    }
    return closed;
}

void CMusicXMLReader::ReadGlissando (const TXmlNote& n, const juce::XmlElement& e, bool bStops)
{
    const int number = NumberIndex (e, 1);
    if (number < 0 || n.rest || n.step < 0)
        return;
    const juce::String type = e.getStringAttribute ("type");
    if (bStops && type == "stop")
    {
        TXmlGliss g;
        if (! TakePending (m_pendingGliss, number, g))
            return;
        g.endMeasure = n.measure;
        g.endClock = n.clock;
        g.endStaff = n.staff;
        g.endVoice = n.voice;
        g.endStep = n.step;
        g.endOctave = n.octave;
        g.endAlter = n.alter;
        m_completeGliss.push_back (g);
    }
    else if (! bStops && type == "start" && m_pendingGliss.size() < kMaxPending)
    {
        TXmlGliss g;
        g.track = m_partIndex;
        g.number = number;
        g.startMeasure = g.endMeasure = n.measure;
        g.startClock = g.endClock = n.clock;
        g.staff = n.staff;
        g.voice = n.voice;
        g.startStep = n.step;
        g.startOctave = n.octave;
        g.startAlter = n.alter;
        g.straight = e.getStringAttribute ("line-type") != "wavy";
        m_pendingGliss.push_back (g);
    }
}

void CMusicXMLReader::ReadWavyLine (const TXmlNote& n, const juce::XmlElement& e)
{
    const int number = NumberIndex (e, 1);
    if (number < 0 || n.rest || n.step < 0)
        return;
    const juce::String type = e.getStringAttribute ("type");
    if (type == "stop")
    {
        TXmlTrillLine line;
        if (! TakePending (m_pendingTrillLines, number, line))
            return;
        // the stop note is the last under the line: it ends where that note does
        line.endMeasure = n.measure;
        line.endClock = n.clock + (n.grace ? 0 : n.clocks);
        if (line.endMeasure > line.startMeasure || line.endClock > line.startClock)
            m_completeTrillLines.push_back (line);
    }
    else if (type == "start" && m_pendingTrillLines.size() < kMaxPending)
    {
        TXmlTrillLine line;
        line.track = m_partIndex;
        line.number = number;
        line.startMeasure = line.endMeasure = n.measure;
        line.startClock = line.endClock = n.clock;
        line.staff = n.staff;
        line.voice = n.voice;
        line.grace = n.grace;
        m_pendingTrillLines.push_back (line);
    }
}

// ---- making

bool CMusicXMLReader::MakeSpanners()
{
    bool ok = true;
    for (size_t i = 0; i < m_completeTies.size() && ok; ++i)
        ok = MakeTie (m_completeTies[i]);
    // a tuplet gives every note in its range its ratio: the ones around others are made first,
    // so a nested one leaves its own ratio on its notes
    std::stable_sort (m_completeTuplets.begin(), m_completeTuplets.end(), [] (const TXmlTuplet& a, const TXmlTuplet& b) {
        return std::tie (a.track, a.startMeasure, a.startClock, b.endMeasure, b.endClock)
               < std::tie (b.track, b.startMeasure, b.startClock, a.endMeasure, a.endClock);
    });
    for (size_t i = 0; i < m_completeTuplets.size() && ok; ++i)
        ok = MakeTuplet (m_completeTuplets[i]);
    if (ok && ! m_completeTuplets.empty())
        ok = RenumberBeams();
    if (ok)
    {
        // a slur's fit looks for another slur ending at its end note: back no further than
        // the longest spanner of the score, those made here included
        CSpanReachLimit reach (m_pScore, LongestReach());
        for (size_t i = 0; i < m_completeSlurs.size() && ok; ++i)
            ok = MakeSlur (m_completeSlurs[i]);
        for (size_t i = 0; i < m_completeGliss.size() && ok; ++i)
            ok = MakeGlissando (m_completeGliss[i]);
        for (const TXmlTrillLine& line : m_completeTrillLines)
            MakeTrillLine (line);
    }
    if (ok)
        JoinArpeggios();
    m_completeTies.clear();
    m_completeTuplets.clear();
    m_completeSlurs.clear();
    m_completeGliss.clear();
    m_completeTrillLines.clear();
    return ok;
}

void CMusicXMLReader::JoinArpeggios()
{
    // one number at one clock over the chords of several voices or staves: one roll through
    // all their notes, in pitch order
    std::stable_sort (m_arpeggios.begin(), m_arpeggios.end(), [] (const TXmlArpeggio& a, const TXmlArpeggio& b) {
        return std::tie (a.track, a.measure, a.clock, a.number) < std::tie (b.track, b.measure, b.clock, b.number);
    });
    const auto same = [] (const TXmlArpeggio& a, const TXmlArpeggio& b) {
        return std::tie (a.track, a.measure, a.clock, a.number) == std::tie (b.track, b.measure, b.clock, b.number);
    };
    for (size_t i = 0, end = 0; i < m_arpeggios.size(); i = end)
    {
        end = i + 1;
        bool several = false;
        for (; end < m_arpeggios.size() && same (m_arpeggios[i], m_arpeggios[end]); ++end)
            several = several || m_arpeggios[end].staff != m_arpeggios[i].staff || m_arpeggios[end].voice != m_arpeggios[i].voice;
        CTrkBar* tb = several && m_arpeggios[i].number >= 0 ? m_pScore->GetTrkBar (m_arpeggios[i].track, m_arpeggios[i].measure) : nullptr;
        for (size_t k = i; k < end && tb != nullptr; ++k)
            if (CRawNote* note = NoteAt (tb, TItemSV { m_arpeggios[k].staff, m_arpeggios[k].voice }, false, m_arpeggios[k].clock))
                for (int m = 0; m < note->GetNumMarks(); ++m)
                    if (TMark* mark = note->GetMark (m); mark != nullptr && mark->IsArpeggio())
                        mark->SetPlayType (TMark::kJoinedArpeggio);
    }
    FitPartialArpeggios();
    m_arpeggios.clear();
}

void CMusicXMLReader::FitPartialArpeggios()
{
    // an arpeggio written on some notes of a chord: its line runs from the highest of them to
    // the lowest, and only they roll
    std::map<std::tuple<int, int, int, int, int>, std::pair<int, int>> marked; // a chord -> its lowest and highest marked heads
    for (const TXmlArpeggio& a : m_arpeggios)
    {
        auto [it, added] = marked.try_emplace ({ a.track, a.measure, a.clock, a.staff, a.voice }, a.line, a.line);
        if (! added)
            it->second = { std::min (it->second.first, a.line), std::max (it->second.second, a.line) };
    }
    for (const auto& [chord, lines] : marked)
    {
        const auto [track, measure, clock, staff, voice] = chord;
        CTrkBar* tb = m_pScore->GetTrkBar (track, measure);
        CRawNote* note = tb != nullptr ? NoteAt (tb, TItemSV { staff, voice }, false, clock) : nullptr;
        if (note == nullptr || note->m_numParts < 2)
            continue;
        int top = 0, bottom = 0, topStaff = 0, bottomStaff = 0;
        note->GetArpeggioHeads (&top, &topStaff, &bottom, &bottomStaff);
        top -= 32 * topStaff;
        bottom -= 32 * bottomStaff;
        if (lines.first <= bottom && lines.second >= top)
            continue;
        for (int m = 0; m < note->GetNumMarks(); ++m)
            if (TMark* mark = note->GetMark (m); mark != nullptr && mark->IsArpeggio() && mark->GetPlayType() == 0)
            {
                mark->SetPlayType (TMark::kPartialArpeggio);
                mark->vOffset = (int16_t) ((top - lines.second) * TMark::kUnitsPerStaffPos);
                mark->arpeggio.endVOffset = (int16_t) ((bottom - lines.first) * TMark::kUnitsPerStaffPos);
            }
    }
}

int CMusicXMLReader::LongestReach()
{
    int reach = 0;
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
        for (int b = 0; b < m_pScore->GetNumBars(); ++b)
            if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
                reach = std::max (reach, LongestReachIn (tb));
    for (const TXmlSlur& sl : m_completeSlurs)
        reach = std::max (reach, sl.endMeasure - sl.startMeasure);
    for (const TXmlGliss& g : m_completeGliss)
        reach = std::max (reach, g.endMeasure - g.startMeasure);
    return reach;
}

bool CMusicXMLReader::RenumberBeams()
{
    CScore& s = *m_pScore;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, BEAM_OBJ);)
            {
                auto* beam = static_cast<CBeam*> (it);
                bool numbered = false;
                for (int i = 0; i < beam->m_numSegments; ++i)
                    numbered = numbered || beam->GetSegment (i)->tuplet != 0;
                CScoreItem* tuplet = nullptr;
                if (! numbered || beam->IsDeleted() || ! tb->GetNextItemSV (tuplet, TUPLET_OBJ, beam->GetItemSV()))
                    continue;
                CAutoBeam beamer;
                beamer.Init (LayoutContextOf (&s, Layout()), tb, false, 0, beam->IsGrace());
                CBeam* rebuilt = beamer.RebuildBeam (beam, 0);
                if (rebuilt == nullptr)
                    return false;
                // the rebuild may have moved the bar's records: go on after the beam
                it = rebuilt;
            }
        }
    return true;
}

bool CMusicXMLReader::MakeTie (const TXmlTie& t)
{
    CScore& s = *m_pScore;
    const int span = t.endMeasure - t.startMeasure;
    // a short measure's notes have moved to its end since they were read: by what its
    // contents leave of the meter, a gap before its first note included
    const auto shifted = [this, &s] (int measure, int clock) {
        const CBar* bar = s.GetBar (measure);
        if (bar == nullptr || bar->GetPickupOffset() == 0)
            return clock;
        int reach = 0;
        for (const TXmlPart& p : m_parts)
            if (measure < (int) p.measures.size())
                reach = std::max (reach, p.measures[(size_t) measure].reach);
        return clock + (reach > 0 && reach < bar->m_meter.barClocks ? bar->m_meter.barClocks - reach : bar->GetPickupOffset());
    };
    const int endClock = shifted (t.endMeasure, t.endClock);
    CTrkBar* tb = s.GetTrkBar (t.track, t.startMeasure);
    CTrkBar* etb = s.GetTrkBar (t.track, t.endMeasure);
    if (span < 0 || tb == nullptr || etb == nullptr)
        return true;
    const TItemSV sv { t.staff, t.voice };
    const int pitch = Pitch (t);
    const int startClock = shifted (t.startMeasure, t.startClock);
    CRawNote* start = NoteAt (tb, sv, t.grace, startClock);
    const int part = HeadWithPitch (start, pitch);
    if (part < 0)
        return true;
    // a tie item joins one stream across one barline at most: over more, or into another voice
    // or staff, the first note sounds on to the end of the second, which is not struck again
    // (the notes between are struck as written)
    if (t.endVoice != t.voice || t.endStaff != t.staff || span > 1)
    {
        // a cue note carries no sound into the note it ties to: that note strikes
        if (t.cue)
            return true;
        CRawNote* end = NoteAt (etb, { t.endStaff, t.endVoice }, t.endGrace, endClock);
        const int endPart = HeadWithPitch (end, pitch);
        if (endPart < 0 || end == start)
            return true;
        int between = (int) end->GetClock() - (int) start->GetClock();
        for (int b = t.startMeasure; b < t.endMeasure; ++b)
            between += s.GetBar (b)->GetTotalClocks();
        CHead* h = start->GetHead (part);
        h->clocks = (uint16_t) std::clamp (between + end->GetHead (endPart)->clocks, (int) h->clocks, 65535);
        if (end->m_numParts == 1)
            end->SetMute (true);
        return true;
    }
    // the tie joins the note the file ends it at, also over other notes of its stream (the ties
    // of an arpeggiated chord)
    CRawNote* end = NoteAt (etb, sv, t.endGrace, endClock);
    const int endPart = HeadWithPitch (end, pitch);
    if (endPart < 0 || end == start || (span == 0 && ! t.grace && end->m_slot <= start->m_slot))
        return true;
    const int endSlot = end->m_slot, endSPos = end->GetHead (endPart)->sPos;
    end->GetHead (endPart)->Set (CHead::kTieIn, true);
    const CHead* h = start->GetHead (part);
    const int sPos = h->sPos, headStaff = h->GetStaff(), clock = start->m_clock, slot = start->m_slot;
    start->GetHead (part)->Set (CHead::kTieOut, true);
    const bool above = t.placement == 1 || (t.placement == 0 && sPos > 0);
    auto* tie = static_cast<CTie*> (tb->CreateItem (TIE_OBJ, clock, true));
    if (tie == nullptr)
        return false;
    tie->FillIn (t.staff, headStaff, clock, slot, endSlot, sPos, t.voice, false, above, false);
    tie->m_endBar = (int16_t) span;
    tie->m_height = (int16_t) (above ? 100 : -75);
    tie->SetPitch (pitch);
    // a cue note carries no sound into the note it ties to: that note strikes
    tie->SetMute (t.cue);
    // an enharmonic tie ends on its own line
    tie->SetEndSPos (endSPos);
    if (t.placement == 0)
        if (auto* note = static_cast<CNote*> (NoteAt (tb, sv, t.grace, startClock)))
            note->AlignTies (*tb, true);
    if ((t.grace || t.endGrace) && m_graceTies.size() < kMaxPending)
        m_graceTies.push_back (t);
    return true;
}

void CMusicXMLReader::PlaceGraceTies()
{
    CScore& s = *m_pScore;
    for (const TXmlTie& t : m_graceTies)
    {
        CTrkBar* tb = s.GetTrkBar (t.track, t.startMeasure);
        CTrkBar* etb = s.GetTrkBar (t.track, t.endMeasure);
        if (tb == nullptr || etb == nullptr)
            continue;
        const TItemSV sv { t.staff, t.voice };
        const int pitch = Pitch (t);
        const CRawNote* start = NoteAt (tb, sv, t.grace, t.startClock);
        const CRawNote* end = NoteAt (etb, sv, t.endGrace, t.endClock);
        if (start == nullptr || end == nullptr)
            continue;
        // the grace notes took slots of their own before the note they lead into; their ties
        // were made where the notes stood before
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, TIE_OBJ);)
        {
            auto* tie = static_cast<CTie*> (it);
            if (! sv.Match (tie) || tie->GetPitch() != pitch || tie->GetClock() != start->GetClock() || tie->GetEndBar() != t.endMeasure - t.startMeasure)
                continue;
            if (tie->GetSlot() == start->GetSlot() && tie->GetEndSlot() == end->GetSlot())
                break;
            if (tie->GetEndSlot() != end->GetSlot() && tie->GetSlot() != end->GetSlot())
                continue;
            tie->SetSlot (start->GetSlot());
            tie->SetEndSlot (end->GetSlot());
            break;
        }
    }
    m_graceTies.clear();
}

bool CMusicXMLReader::MakeSlur (const TXmlSlur& sl)
{
    CScore& s = *m_pScore;
    const int span = sl.endMeasure - sl.startMeasure;
    CTrkBar* tb = s.GetTrkBar (sl.track, sl.startMeasure);
    CTrkBar* etb = s.GetTrkBar (sl.track, sl.endMeasure);
    if (span < 0 || tb == nullptr || etb == nullptr)
        return true;
    const TItemSV sv { sl.staff, sl.voice }, esv { sl.staff, sl.endVoice };
    CRawNote* start = NoteAt (tb, sv, sl.startGrace, sl.startClock + PickupShift (*s.GetBar (sl.startMeasure), *tb));
    CRawNote* end = NoteAt (etb, esv, sl.endGrace, sl.endClock + PickupShift (*s.GetBar (sl.endMeasure), *etb), true);
    if (start == nullptr || end == nullptr || start == end)
        return true;
    const int clock = start->m_clock, slot = start->m_slot, endSlot = end->m_slot;
    const int startSPos = PitchSPos (tb, slot, sl.staff, sl.startStep, sl.startOctave);
    const int endSPos = PitchSPos (etb, endSlot, sl.staff, sl.endStep, sl.endOctave);
    start->SetEndSlur (true);
    end->SetStartSlur (true);
    bool above = sl.placement == 1;
    if (m_bSlurSidesByStems)
    {
        // one voice: away from the stems when both point one way; more: the end note's side
        TVoiceRange ranges {};
        if (etb->GetVoiceRanges (sl.staff, &ranges, false) < 2)
        {
            if (start->StemIsUp() == end->StemIsUp())
                above = ! start->StemIsUp();
        }
        else
            above = end->StemIsUp();
    }
    auto* slur = static_cast<CSlur*> (tb->CreateItem (SLUR_OBJ, clock, true));
    if (slur == nullptr)
        return false;
    slur->IBarItem (sl.voice, clock, slot);
    slur->SetStaff (sl.staff);
    slur->SetEndStaff (sl.staff);
    slur->m_startSPos = (int16_t) startSPos;
    slur->m_endSPos = (int16_t) endSPos;
    slur->m_style = (uint8_t) (sl.style != 0 ? 1 : 0);
    slur->SetEnd (span, endSlot, 0);
    slur->SetAbove (above);
    slur->m_ctrlX0 = 256;
    slur->m_ctrlX1 = 768;
    slur->m_ctrlY0 = slur->m_ctrlY1 = (int16_t) (above ? -100 : 100);
    slur->m_notePct = 100;
    slur->FitToNotes (PlaceOf (ChainOf (*tb), Layout()), true, true);
    return true;
}

bool CMusicXMLReader::MakeTuplet (const TXmlTuplet& t)
{
    CTrkBar* tb = m_pScore->GetTrkBar (t.track, t.startMeasure);
    if (tb == nullptr || t.endMeasure < t.startMeasure)
        return true;
    // the notes and rests of its stream from its start to its stop (or the measure's end); a
    // short measure's notes have moved to its end since they were read
    const CBar* bar = m_pScore->GetBar (t.startMeasure);
    const int shift = bar != nullptr ? bar->GetPickupOffset() : 0;
    // (the measure's length counted again may round its tuplets' last clock away: the notes
    // moved by a clock more or less than its offset says now)
    constexpr int kShiftSlack = 2;
    const int startClock = t.startClock + shift - (shift > 0 ? kShiftSlack : 0);
    const int endClock = t.endMeasure > t.startMeasure ? 0x7fffffff : t.endClock + shift + (shift > 0 ? kShiftSlack : 0);
    std::vector<CBarItem*> items;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, TItemSV { t.staff, t.voice }) && items.size() < 128;)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! bi->IsGrace() && bi->GetClock() >= startClock && bi->GetClock() <= endClock)
            items.push_back (bi);
    }
    if (items.empty())
        return true;
    TTupletInfo info = gTupletInfo;
    info.tupletTop = t.actual;
    info.tupletBot = t.normal;
    info.voice = t.voice;
    const TRecordChain chain = ChainOf (*tb);
    FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, items.data(), (int) items.size(), info);
    info.style = ! t.bracket ? 0 : t.curved ? 2 : 4;
    info.showSecond = t.numberDisplay == 2 ? 1 : 0;
    if (! t.above)
        info.height = -std::abs (info.height);
    CTuplet* tuplet = tb->AddTuplet (Layout(), &info);
    if (tuplet == nullptr)
        return false;
    tuplet->Set (CTuplet::kHasBracket, t.bracket);
    if (t.numberDisplay == 0 && ! t.bracket)
    {
        // neither number nor bracket shows: the notes keep their ratio, the marks are hidden,
        // on the beam over them too
        tuplet->SetHidden (true);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, BEAM_OBJ);)
        {
            auto* beam = static_cast<CBeam*> (it);
            // the notes again: adding the tuplet may have moved them
            for (CScoreItem* n = nullptr; tb->GetNextNoteRest (n, TItemSV { t.staff, t.voice });)
            {
                const auto* bi = static_cast<const CBarItem*> (n);
                if (! bi->IsGrace() && bi->GetClock() >= t.startClock && bi->GetClock() <= endClock && beam->Contains (bi, tb, tb))
                {
                    beam->SetBeamFlag (CBeam::kHideTuplet, true);
                    break;
                }
            }
        }
    }
    // the notes keep the ratio that times them; the bracket shows the numbers the file writes
    if (t.shownActual > 0)
    {
        tuplet->m_tupletTop = (uint8_t) t.shownActual;
        tuplet->m_tupletBot = (uint8_t) t.shownNormal;
    }
    return true;
}

bool CMusicXMLReader::MakeTremolo (const TXmlTremolo& t)
{
    CTrkBar* tb = m_pScore->GetTrkBar (t.track, t.measure);
    if (tb == nullptr)
        return true;
    CRawNote* first = nullptr;
    CRawNote* second = nullptr;
    int index = 0;
    for (CScoreItem* it = nullptr; tb->GetNextNote (it, TItemSV { t.staff, t.voice }) && second == nullptr;)
    {
        auto* note = static_cast<CRawNote*> (it);
        if (note->IsGrace())
            continue;
        if (index == t.first)
            first = note;
        else if (index == t.first + 1)
            second = note;
        ++index;
    }
    if (first == nullptr || second == nullptr || first == second)
        return true;
    // a beam over these two notes alone draws the tremolo's strokes: the tremolo beam takes its
    // place. Notes under a longer beam keep it, and the half of their value as the 2:1 the file
    // wrote for it.
    const auto* own = static_cast<const CBeam*> (tb->FindBeam (first));
    if (own == nullptr)
        own = static_cast<const CBeam*> (tb->FindBeam (second));
    int held = 0;
    if (own != nullptr && own->GetEndBar() == 0)
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, TItemSV { t.staff, t.voice });)
            held += own->Contains (static_cast<const CBarItem*> (it), tb, tb) ? 1 : 0;
    if (own != nullptr && held != 2)
    {
        for (CRawNote* note : { first, second })
        {
            const int top = 2 * std::max<int> (1, note->m_tupletTop), bot = std::max<int> (1, note->m_tupletBot);
            const int g = std::gcd (top, bot);
            if (top / g > 255)
                continue;
            note->m_tupletTop = (uint8_t) (top / g);
            note->m_tupletBot = (uint8_t) (bot / g);
        }
        return true;
    }
    // as the Notes menu's tremolo beams them: the strokes between, each note taking half its
    // value (the caller times the measure again once all its tremolos are made)
    CAutoBeam beamer;
    beamer.Init (Layout(), tb, false, t.strokes, false);
    beamer.AddCandidate (first, tb);
    beamer.AddCandidate (second, tb);
    return beamer.MakeBeams (nullptr);
}

void CMusicXMLReader::MakeTrillLine (const TXmlTrillLine& line)
{
    CScore& s = *m_pScore;
    const int span = line.endMeasure - line.startMeasure;
    CTrkBar* tb = s.GetTrkBar (line.track, line.startMeasure);
    CTrkBar* etb = s.GetTrkBar (line.track, line.endMeasure);
    CBar* endBar = s.GetBar (line.endMeasure);
    if (span < 0 || tb == nullptr || etb == nullptr || endBar == nullptr)
        return;
    CRawNote* start = NoteAt (tb, TItemSV { line.staff, line.voice }, line.grace, line.startClock + PickupShift (*s.GetBar (line.startMeasure), *tb));
    if (start == nullptr)
        return;
    // a line without a trill sign is not kept (the score has no wave of its own for it)
    TMark* trill = nullptr;
    for (int i = 0; i < start->GetNumMarks() && trill == nullptr; ++i)
        if (TMark* m = start->GetMark (i); m != nullptr && m->IsTrill())
            trill = m;
    if (trill == nullptr)
        return;
    const int end = line.endClock + PickupShift (*endBar, *etb);
    trill->SetLineEnd (span, end >= endBar->GetTotalClocks() ? 1024 : endBar->ClockToSlot (end, false));
}

bool CMusicXMLReader::MakeGlissando (const TXmlGliss& g)
{
    CScore& s = *m_pScore;
    const int span = g.endMeasure - g.startMeasure;
    CTrkBar* tb = s.GetTrkBar (g.track, g.startMeasure);
    CTrkBar* etb = s.GetTrkBar (g.track, g.endMeasure);
    if (span < 0 || tb == nullptr || etb == nullptr)
        return true;
    CRawNote* start = NoteAt (tb, TItemSV { g.staff, g.voice }, false, g.startClock);
    CRawNote* end = NoteAt (etb, TItemSV { g.endStaff, g.endVoice }, false, g.endClock);
    const int startPart = HeadWithPitch (start, Pitch (g.startStep, g.startAlter, g.startOctave));
    const int endPart = HeadWithPitch (end, Pitch (g.endStep, g.endAlter, g.endOctave));
    if (startPart < 0 || endPart < 0 || start == end)
        return true;
    const int clock = start->m_clock, slot = start->m_slot, endSlot = end->m_slot;
    // the heads' own lines: a head written on the other staff stands under that staff's clef
    const int startSPos = start->GetHead (startPart)->sPos;
    const int endSPos = end->GetHead (endPart)->sPos;
    start->GetHead (startPart)->Set (CHead::kGlissOut, true);
    end->GetHead (endPart)->Set (CHead::kGlissIn, true);
    auto* gl = static_cast<CGlissando*> (tb->CreateItem (GLISSANDO_OBJ, clock, true));
    if (gl == nullptr)
        return false;
    gl->IBarItem (g.voice, clock, slot);
    gl->SetStaff (g.staff);
    gl->SetEndStaff (g.endStaff);
    gl->m_startSPos = (int16_t) startSPos;
    gl->m_endSPos = (int16_t) endSPos;
    gl->SetWavy (g.straight ? 0 : 1);
    gl->m_lineThickness = 16;
    gl->m_startHOffset = 150;
    gl->m_endHOffset = -50;
    gl->SetEnd (span, endSlot, 0);
    return true;
}
