// The MusicXML importer's measures: print, barlines, attributes and clef changes.
#include "formats/CMusicXMLReader.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>
#include "formats/MusicXMLValues.h"
#include "formats/ReadMusicXMLFile.h"
#include "items/CClef.h"
#include "items/CDurationUtil.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TLayoutContext.h"

using namespace MusicXMLValues;

namespace
{
// Measures past this index are not read (measure numbers are 16-bit).
constexpr int kMaxMeasures = 32000;

struct TClefSign
{
    const char* sign;
    int clef;
};
// The sign table; its index is what the part record keeps per staff.
const TClefSign kClefSigns[] = { { "G", 0 }, { "F", 1 }, { "C", 2 }, { "A", 3 }, { "Percussion", 11 }, { "Tablature", 13 }, { "Tab", 13 } };

// The clef kind of a sign on its line (1 bottom to 5 top; -1 not given). The C clefs stand on
// any line; an F clef on the middle line reads as the C clef on the top line (the baritone
// clef, the same staff positions). The score has no G clef on the bottom line and no F clef
// on the top line: they take the G and F clefs on their usual lines (the notes keep their
// pitches and sit where those clefs put them).
int ClefKind (int clef, int64_t line, int64_t octave)
{
    if (clef == 0 && octave != 0)
        return octave > 0 ? 7 : 9;
    if (clef == 1 && line == 3)
        return 6;
    if (clef == 1 && octave != 0)
        return octave > 0 ? 8 : 10;
    if (clef == 2)
    {
        static const int kCClefOnLine[6] = { 2, 4, 5, 2, 3, 6 };
        return kCClefOnLine[line >= 1 && line <= 5 ? line : 0];
    }
    return clef;
}

int BarlineType (const juce::String& style, int current)
{
    if (style == "light-light")
        return 1;
    if (style == "light-heavy")
        return 4;
    if (style == "dotted" || style == "dashed")
        return 5;
    if (style == "none")
        return 6;
    if (style == "heavy-light")
        return 7;
    // the score has one heavy line; two heavy lines show as one
    if (style == "heavy" || style == "heavy-heavy")
        return 8;
    return current;
}
} // namespace

int CMusicXMLReader::DurationToClocks (int64_t duration) const
{
    // without usable divisions a duration counts nothing
    if (m_divisions <= 0 || duration <= 0)
        return 0;
    return (int) std::min<int64_t> (kMaxClock, duration * 480 / m_divisions);
}

int CMusicXMLReader::ClefInForce (int staff, int clock) const
{
    const auto before = [this, staff] (int read) {
        if (read >= 0)
            return read;
        if (CLine* line = m_pScore->GetLine (0))
            if (const CStaff* st = line->GetStaff (m_partIndex))
                return st->GetClef (staff);
        return m_pTrack != nullptr ? m_pTrack->GetClef() : 0;
    };
    if (staff < 0 || staff >= kMaxClefStaves)
        return before (-1);
    // a voice read after a clef change of its measure may sound before it: the change the note
    // comes after holds, else the clef the measure began in
    int clef = m_clefInForce[staff];
    if (! m_measureClefs[staff].empty())
    {
        clef = m_clefAtMeasureStart[staff];
        for (const auto& [at, c] : m_measureClefs[staff])
            if (at <= clock)
                clef = c;
    }
    return before (clef);
}

bool CMusicXMLReader::EnsureMeasures (int count)
{
    CScore& s = *m_pScore;
    // the first part's measures go into the system being read; a later part's extra ones into
    // the last system
    const int system = m_partsRead == 0 ? m_system : s.GetLineCount() - 1;
    while (s.GetNumBars() < count)
        if (s.InsertBarInLine (s.GetNumBars(), system) == nullptr)
            return false;
    return true;
}

int CMusicXMLReader::StartSystem (bool newPage)
{
    CScore& s = *m_pScore;
    if (newPage)
    {
        CPage* page = s.InsertPage (m_page + 1);
        if (page == nullptr)
            return kMusicXmlNotBuilt;
        ++m_page;
        page->m_numLines = 0;
        page->m_topLine = (int16_t) (m_system + 1);
    }
    CLine* line = s.InsertLine (m_system + 1, s.GetPage (m_page));
    if (line == nullptr)
        return kMusicXmlNotBuilt;
    ++m_system;
    line->m_firstBar = m_measure;
    return EnsureMeasures (m_measure + 1) ? 0 : kMusicXmlNotBuilt;
}

int CMusicXMLReader::ReadMeasure (const juce::XmlElement& e, int index)
{
    if (index >= kMaxMeasures)
        return 0;
    m_clock = m_lastNoteClock = m_graceOffset = m_graceRunLeft = m_lastGraceOffset = 0;
    m_clockFraction = m_lastFraction = m_countDrift = 0;
    m_roundingBackedUp = false;
    m_clockOwed = 0;
    m_lastGraceClock = -1;
    std::fill (std::begin (m_voiceStaff), std::end (m_voiceStaff), -1);
    std::fill (std::begin (m_movedVoice), std::end (m_movedVoice), -1);
    std::fill (std::begin (m_voicesForMoved), std::end (m_voicesForMoved), (uint8_t) 0);
    m_hiddenSpans.clear();
    std::fill (std::begin (m_voiceReach), std::end (m_voiceReach), 0);
    m_fileVoices = 0;
    for (const auto* c : e.getChildIterator())
        if (c->hasTagName ("note"))
        {
            const int64_t v = ChildInt (*c, "voice", 1) - 1;
            if (v >= 0 && v < kMaxVoices)
                m_fileVoices |= (uint8_t) (1 << v);
        }
    m_provisionalRests.clear();
    m_stoppedOctaves.clear();
    for (int staff = 0; staff < kMaxClefStaves; ++staff)
    {
        m_measureClefs[staff].clear();
        m_clefAtMeasureStart[staff] = m_clefInForce[staff];
    }
    TXmlPart& part = m_parts[(size_t) m_partIndex];
    if ((int) part.measures.size() <= index)
        part.measures.resize ((size_t) index + 1);
    TXmlMeasure& rec = part.measures[(size_t) index];
    rec.implicit = (e.getStringAttribute ("implicit") == "yes" || (e.hasAttribute ("number") && AttrInt (e, "number", -1) == 0)) ? 1 : 0;
    rec.width = ClampInt (AttrInt (e, "width"), 0, 1000000);

    m_measure = index;
    if (const auto* print = e.getChildByName ("print"))
        if (const int err = ReadPrint (*print))
            return err;
    if (! EnsureMeasures (index + 1))
        return kMusicXmlNotBuilt;
    m_pBar = m_pScore->GetBar (index);
    m_pTrkBar = m_pScore->GetTrkBar (m_partIndex, index);
    if (m_pBar == nullptr || m_pTrkBar == nullptr)
        return kMusicXmlNotBuilt;
    m_lastDirectionType = {};
    if (const auto* print = e.getChildByName ("print"))
        ReadMeasureNumbering (*print);

    bool afterForward = false; // a forward since the last note or backup
    const juce::XmlElement* before = nullptr;
    for (const auto* c : e.getChildIterator())
    {
        const juce::String tag = c->getTagName();
        int err = 0;
        if (tag == "barline")
            err = ReadBarline (*c);
        else if (tag == "attributes")
            err = ReadAttributes (*c);
        else if (tag == "note" && RestBeforeStart (*c))
        {
            // a backup past the measure's start, paid back by a rest: the voice starts at the
            // start, as a forward would have it
            MovePosition (ChildInt (*c, "duration"), true);
            m_lastNoteClock = m_clock;
            m_clockFraction = 0;
        }
        else if (tag == "note")
            err = ReadNote (*c);
        else if (tag == "sound")
        {
            if (AttrReal (*c, "tempo", 0) >= 1)
                SoundTempo ((int) std::lround (std::min (AttrReal (*c, "tempo", 0), 1000.0)), std::clamp (m_clock, 0, kMaxClock));
            ReadSoundJumps (*c, -1);
        }
        else if (tag == "direction")
            err = ReadDirection (*c);
        else if (tag == "harmony")
            err = ReadHarmony (*c);
        else if (tag == "backup" && RoundingBackup (*c, before))
        {
            m_countDrift += (double) ChildInt (*c, "duration") * 480.0 / m_divisions;
            m_roundingBackedUp = true;
        }
        else if (tag == "backup" || tag == "forward")
        {
            MovePosition (ChildInt (*c, "duration"), tag == "forward");
            m_lastNoteClock = m_clock;
            m_clockFraction = 0;
        }
        if (err != 0)
            return err;
        // a measure lasts as long as its notes: a whole-measure rest fills whatever the
        // measure is (it often counts the meter's time in a free or short measure)
        const auto* rest = tag == "note" ? c->getChildByName ("rest") : nullptr;
        if ((tag == "note" && (rest == nullptr || rest->getStringAttribute ("measure") != "yes")) || tag == "forward")
            part.measures[(size_t) index].reach = std::max (part.measures[(size_t) index].reach, m_clock);
        else if (tag == "note")
            part.measures[(size_t) index].restReach = std::max (part.measures[(size_t) index].restReach, m_clock);
        // what a measure must last for its music: its notes, and a forward only where it places
        // something (a forward that ends the measure after its rests carries nothing)
        int& noteReach = part.measures[(size_t) index].noteReach;
        if (tag == "note" && c->getChildByName ("rest") == nullptr)
            noteReach = std::max (noteReach, m_clock);
        else if (afterForward && (tag == "direction" || tag == "harmony" || tag == "figured-bass" || tag == "sound"))
            noteReach = std::max (noteReach, m_clock);
        if (tag == "forward")
            afterForward = true;
        else if (tag == "note" || tag == "backup")
            afterForward = false;
        before = c;
    }
    part.measures[(size_t) index].free = m_bFreeMeter;
    // a pickup or the half of a measure split at a repeat lasts less than its meter
    const int reach = part.measures[(size_t) index].reach;
    FinishMeasure (part.measures[(size_t) index].implicit != 0 || (index == 0 && reach > 0 && reach < m_pBar->m_meter.barClocks - 4));
    return 0;
}

bool CMusicXMLReader::RestBeforeStart (const juce::XmlElement& note) const
{
    if (m_clockOwed <= 0 || note.getChildByName ("rest") == nullptr || note.getChildByName ("chord") != nullptr || note.getChildByName ("grace") != nullptr)
        return false;
    const int64_t duration = ChildInt (note, "duration");
    return duration > 0 && DurationToClocks (duration) <= m_clockOwed;
}

bool CMusicXMLReader::RoundingBackup (const juce::XmlElement& backup, const juce::XmlElement* before) const
{
    // A division or two backed up between two notes of a voice whose durations round its notes'
    // values takes back the rounding: the voice goes on where its notes' values end, and the
    // next backup or forward still counts from the file's place. Moved there, the next note
    // would stand back by all the rounding the voice gathered so far and leave the voice.
    if (before == nullptr || ! before->hasTagName ("note") || before->getChildByName ("grace") != nullptr || m_divisions <= 0
        || m_roundingAt != std::make_pair (m_partIndex, m_measure))
        return false;
    const juce::XmlElement* next = backup.getNextElement();
    if (next == nullptr || ! next->hasTagName ("note") || next->getChildByName ("chord") != nullptr || next->getChildByName ("grace") != nullptr
        || next->getChildElementAllSubText ("voice", "1").trim() != before->getChildElementAllSubText ("voice", "1").trim())
        return false;
    const double back = (double) ChildInt (backup, "duration") * 480.0 / m_divisions;
    const double resolution = std::max (1.0, 480.0 / m_divisions);
    return back > 0 && back <= 2 * resolution + 1e-6 && back < OverlapNoise ((m_lastStaff & 7) * kMaxVoices + m_lastVoice);
}

void CMusicXMLReader::MovePosition (int64_t duration, bool forward)
{
    // A backup past the measure's start puts what follows at the start (a file may back up by
    // far more than the measure holds); the time it went below the start is owed, and a later
    // forward pays it first, so that the voice goes on where the file's count puts it.
    // The move counts from where the file's durations put the position: a file that rounds a
    // tuplet's notes up backs up by the excess, which the notes' own values never took.
    if (m_divisions <= 0 || duration <= 0)
        return;
    const int64_t step = std::min<int64_t> (kIntLimit, duration * 480 / m_divisions);
    const int64_t clocks = forward ? step : -step;
    // past such a backup the position keeps the part of a clock the notes' values passed: the
    // file's place is where they end less the drift
    const int64_t rounding = std::llround ((m_roundingBackedUp ? m_clockFraction : 0.0) - m_countDrift);
    m_countDrift = 0;
    m_roundingBackedUp = false;
    int64_t place = (int64_t) m_clock - m_clockOwed + clocks + rounding;
    // one that misses the start by the clock a tuplet's place was cut to goes to the start
    if (place == -1 && m_clockOwed == 0 && ! forward && m_clockFraction > 1e-6)
        place = 0;
    if (place >= 0)
    {
        m_clock = (int) std::min<int64_t> (kMaxClock, place);
        m_clockOwed = 0;
    }
    else
    {
        if (clocks < 0)
            m_clock = (int) std::max<int64_t> (0, m_clock + clocks);
        m_clockOwed = (int) std::min<int64_t> (kIntLimit, m_clock - place);
    }
}

namespace
{
// Overlaps shorter than a 128th can be the file's rounding of tuplets, not music.
constexpr int kOverlapNoise = 15;

// The clocks a voice's item and one from `from` lasting `clocks` share.
int Overlap (const CRawHead& h, int from, int clocks)
{
    const int start = h.GetClock(), end = start + (int) h.GetDuration();
    return std::min (end, from + clocks) - std::max (start, from);
}
} // namespace

int CMusicXMLReader::OverlapNoise (int stream) const
{
    // A voice whose durations round its notes' values is taken back by a few divisions where the
    // file's count drifts from the notes' own: those overlaps are noise. A voice of exact
    // durations stands where the file puts it, give or take the clock its places are cut to and
    // what a backup past the start left owed while it was placed.
    const TVoiceRounding& r = m_voiceRounding[stream];
    if (r.clocks > 1e-6)
        return kOverlapNoise;
    return std::min (kOverlapNoise, 2 + r.owed);
}

void CMusicXMLReader::KeepVoiceInTime (TXmlNote& n)
{
    // The layout lays a voice's items end to end: one the file puts inside an earlier item of
    // its voice would move everything after it, and the measure would grow. The later item
    // keeps its place. A rest it overlaps is cut where it begins (the time left keeps the
    // rest's look); a note it overlaps sounds on, and the later item goes to a voice free there.
    if (n.grace || n.chord || n.measureRest || n.clocks <= 0)
        return;
    // only where the file's own durations overlap: a note of a tremolo between two notes is
    // written at its full value and lasts half of it
    const int end = n.clock + n.clocks;
    const int stream = (n.staff & 7) * kMaxVoices + n.voice;
    int& reach = m_voiceReach[stream];
    if (m_roundingAt != std::make_pair (m_partIndex, m_measure))
    {
        std::fill (std::begin (m_voiceRounding), std::end (m_voiceRounding), TVoiceRounding {});
        m_roundingAt = { m_partIndex, m_measure };
    }
    const int noise = OverlapNoise (stream);
    // a duration a division or less off its note's value rounds it (a tuplet's note in coarse
    // divisions); one further off gives the note another value
    const double rounding = std::abs (n.clocks - gDurationUtil.GetDuration (n.valueIndex, n.dots, n.actualNotes, n.normalNotes));
    if (rounding <= std::max (1.0, 480.0 / std::max (1, m_divisions)) + 1e-6)
        m_voiceRounding[stream].clocks += rounding;
    m_voiceRounding[stream].owed = std::max (m_voiceRounding[stream].owed, m_clockOwed);
    if (n.clock + noise > reach)
    {
        reach = std::max (reach, end);
        return;
    }
    std::vector<CRawHead*> rests;
    bool overNote = false;
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteRest (it, TItemSV { n.staff, n.voice });)
    {
        auto* h = static_cast<CRawHead*> (it);
        if (h->IsGrace() || Overlap (*h, n.clock, n.clocks) < noise)
            continue;
        if (h->IsRest())
            rests.push_back (h);
        else
            overNote = true;
    }
    if (! overNote)
    {
        for (CRawHead* r : rests)
        {
            const int from = r->GetClock(), to = from + (int) r->GetDuration();
            if (r->IsHidden() && m_hiddenSpans.size() < kMaxPending)
                m_hiddenSpans.push_back ({ n.staff * 8 + n.voice, from, to });
            r->Delete (m_pTrkBar);
        }
        reach = std::max (reach, end);
        return;
    }
    const int staff = n.headStaff;
    const auto freeThere = [&] (int v) {
        if (v == n.voice || (m_voiceStaff[v] >= 0 && m_voiceStaff[v] != staff))
            return false;
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteRest (it, TItemSV { staff, v });)
        {
            const auto* h = static_cast<const CRawHead*> (it);
            if (! h->IsGrace() && h->GetClock() + (int) h->GetDuration() > n.clock + OverlapNoise ((staff & 7) * kMaxVoices + v))
                return false;
        }
        return true;
    };
    // where this voice's notes went before, else a voice the measure does not use, else one of
    // the staff free from here on
    int target = m_movedVoice[n.voice] >= 0 && freeThere (m_movedVoice[n.voice]) ? m_movedVoice[n.voice] : -1;
    for (int v = 0; v < kMaxVoices && target < 0; ++v)
        if ((m_fileVoices & (1 << v)) == 0 && m_voiceStaff[v] < 0 && freeThere (v))
        {
            target = v;
            m_voicesForMoved[staff & 7] |= (uint8_t) (1 << v);
        }
    for (int v = 0; v < kMaxVoices && target < 0; ++v)
        if (m_voiceStaff[v] == staff && freeThere (v))
            target = v;
    if (target < 0)
    {
        reach = std::max (reach, end);
        return;
    }
    m_movedVoice[n.voice] = target;
    m_voiceStaff[target] = staff;
    n.voice = target;
    n.staff = staff;
    int& targetReach = m_voiceReach[(staff & 7) * kMaxVoices + target];
    targetReach = std::max (targetReach, end);
}

void CMusicXMLReader::FinishMeasure (bool cutShort)
{
    CTrkBar* tb = m_pTrkBar;
    bool staffHasNotes[8] {};
    uint8_t voicesWithNotes[8] {}; // per staff, a bit per voice
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
    {
        const auto* n = static_cast<const CBarItem*> (it);
        staffHasNotes[n->GetStaff() & 7] = true;
        voicesWithNotes[n->GetStaff() & 7] |= (uint8_t) (1 << n->GetVoice());
    }
    // a voice made for a rest moved out of another keeps it in its place
    for (int staff = 0; staff < 8; ++staff)
        voicesWithNotes[staff] |= m_voicesForMoved[staff];
    FillGaps (voicesWithNotes);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
    {
        auto* r = static_cast<CRest*> (it);
        const int staff = r->GetStaff() & 7;
        // the measure shows its own rest, unless the file's holds a fermata; a measure shorter
        // than its meter keeps the file's rests, where a whole rest would claim a whole bar
        if (! staffHasNotes[staff] && r->GetNumMarks() == 0 && ! cutShort)
        {
            r->Delete (tb);
            continue;
        }
        const int key = staff * 8 + r->GetVoice();
        const bool provisional = std::find (m_provisionalRests.begin(), m_provisionalRests.end(), std::make_pair (key, (int) r->GetClock())) != m_provisionalRests.end();
        // a rest alone in its staff's only voice sits on the middle line
        if (provisional && juce::countNumberOfBits ((uint32_t) voicesWithNotes[staff]) <= 1)
            r->SetSPos (0);
        else if (provisional)
            m_restsToPlace.push_back ({ m_partIndex, m_measure, key, (int) r->GetClock() });
    }
    m_provisionalRests.clear();
}

namespace
{
struct TGapRest
{
    int value; // the value's index, 1 for the whole
    int actual, normal; // its tuplet's ratio, 0 for none
    int clocks; // what the layout counts it, to the clock
};

// The rests that fill a voice's gap from `from` to `to` with the fewest items: one rest of a
// plain or tuplet value where one lasts it, else plain values with triplet ones where the time
// is no sum of plain values (the triplets first where the gap starts inside a triplet). The
// few clocks of a tuplet's rounding get no rest of their own.
std::vector<TGapRest> GapRests (int from, int to)
{
    const int clocks = to - from;
    constexpr int kWhole = 1920, kPlainUnit = 15, kTripletUnit = 10, kFew = 4;
    if (clocks < kPlainUnit)
        return {};
    const auto items = [] (int plain, int triplet) {
        return plain / kWhole + juce::countNumberOfBits ((uint32_t) (plain % kWhole / kPlainUnit)) + triplet / 1280
               + juce::countNumberOfBits ((uint32_t) (triplet % 1280 / kTripletUnit));
    };
    int best = -1, bestPlain = 0, bestTriplet = 0;
    // the rests may miss the gap's end by those few clocks either way: of as many rests, the
    // nearest to it
    for (int miss = 0; miss <= 2 * kFew; ++miss)
    {
        const int filled = clocks + (miss % 2 == 0 ? -miss / 2 : (miss + 1) / 2);
        if (filled < 0 || filled % 5 != 0)
            continue;
        // a triplet part of a whole or more holds a whole's time in two rests: a plain whole is fewer
        for (int triplet = 0; triplet < kWhole && triplet <= filled; triplet += kTripletUnit)
        {
            const int plain = filled - triplet;
            if (plain % kPlainUnit != 0)
                continue;
            const int count = items (plain, triplet);
            if (best < 0 || count < best)
            {
                best = count;
                bestPlain = plain;
                bestTriplet = triplet;
            }
        }
    }
    if (best > 1)
        for (const auto& [actual, normal] : { std::pair { 5, 4 }, std::pair { 7, 4 } })
            for (int value = 1; value <= 6; ++value)
            {
                const int length = (kWhole >> (value - 1)) * normal / actual;
                if (std::abs (clocks - length) <= kFew)
                    return { { value, actual, normal, length } };
            }
    std::vector<TGapRest> rests;
    for (; bestPlain >= kWhole; bestPlain -= kWhole)
        rests.push_back ({ 1, 0, 0, kWhole });
    for (int value = 2, c = kWhole / 2; value <= 8; ++value, c /= 2)
        if (bestPlain >= c)
        {
            rests.push_back ({ value, 0, 0, c });
            bestPlain -= c;
        }
    const size_t plainRests = rests.size();
    for (int value = 1, c = 1280; value <= 8; ++value, c /= 2)
        if (bestTriplet >= c)
        {
            rests.push_back ({ value, 3, 2, c });
            bestTriplet -= c;
        }
    if (from % kPlainUnit != 0)
        std::rotate (rests.begin(), rests.begin() + (std::ptrdiff_t) plainRests, rests.end());
    return rests;
}

// The rests GapRests gives for a stream's time from `from` to `to`, made in tb at sPos; made
// (rest, clock) finishes each. False when the buffer cannot grow.
template <class F>
bool MakeGapRests (CTrkBar* tb, int staff, int voice, int from, int to, int sPos, F&& made)
{
    int clock = from;
    for (const TGapRest& gr : GapRests (from, to))
    {
        auto* r = static_cast<CRest*> (tb->CreateItem (REST_OBJ, clock));
        if (r == nullptr)
            return false;
        TInsertRecord rec;
        rec.voice = voice;
        rec.clock = clock;
        rec.staff = staff;
        rec.value = gr.value - 7;
        rec.tupletTop = gr.actual;
        rec.tupletBot = gr.normal;
        rec.sPos = sPos;
        rec.bSPosChosen = true;
        r->IBarItemAt (rec);
        made (*r, clock);
        clock += gr.clocks;
    }
    return true;
}
} // namespace

void CMusicXMLReader::FillGaps (const uint8_t* voicesWithNotes)
{
    // The layout counts each voice's clocks from its durations: a voice that skips time
    // (forward, or notes after a backup) needs rests there to keep its notes in place.
    struct TGap
    {
        int staff, voice, from, to;
        int hiddenTo; // the rests before it keep a long note's time unseen
    };
    std::vector<TGap> gaps;
    for (int staff = 0; staff < 8; ++staff)
        for (int voice = 0; voice < kMaxVoices; ++voice)
        {
            if ((voicesWithNotes[staff] & (1 << voice)) == 0)
                continue;
            int expected = 0, sounding = 0;
            for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteRest (it, TItemSV { staff, voice });)
            {
                const auto* h = static_cast<const CRawHead*> (it);
                if (h->IsGrace())
                    continue;
                if (h->GetClock() > expected)
                    gaps.push_back ({ staff, voice, expected, h->GetClock(), sounding });
                expected = std::max (expected, h->GetClock() + (int) h->GetDuration());
                // a breve counts as one whatever its dots or length (a long is shown as one):
                // the rests that keep its time are not shown
                sounding = expected;
                if (h->GetNoteIndex() == 0 && ! h->IsRest())
                    sounding = std::max<int> (expected, h->GetClock() + static_cast<const CRawNote*> (h)->GetHead (0)->clocks);
            }
        }
    for (const TGap& g : gaps)
    {
        const auto made = [&] (CRest& r, int clock) {
            // a voice made for items moved out of another shows only them; the time of a rest
            // another item cut keeps that rest's look
            bool hidden = clock < g.hiddenTo || (m_voicesForMoved[g.staff] & (1 << g.voice)) != 0;
            for (const auto& [key, from, to] : m_hiddenSpans)
                hidden = hidden || (key == g.staff * 8 + g.voice && clock >= from && clock < to);
            r.SetHidden (hidden);
            m_provisionalRests.emplace_back (g.staff * 8 + g.voice, clock);
        };
        if (! MakeGapRests (m_pTrkBar, g.staff, g.voice, g.from, g.to, g.voice == 0 ? 0 : -4, made))
            return;
    }
}

void CMusicXMLReader::CutRestsPastMeter (int b, int noteReach)
{
    // A part that writes rests past the meter (a second measure rest, a stray rest after the
    // last beat) would make the measure that long, and every other part would fall silent for
    // the time. Where every note ends within the meter and as many of the parts that play end
    // at the barline as rest on past it, the measure lasts the meter and the rests past it go.
    // A measure its notes (or a rest that keeps a fermata) make longer, a cadenza, and one that
    // most parts make longer alike (rests or forwards that pad every part: the file's pause)
    // last what the file counts.
    constexpr int kRounding = 4; // a tuplet's notes may end a few clocks off the barline
    const int barClocks = m_pScore->GetBar (b)->m_meter.barClocks;
    if (barClocks <= 0 || noteReach > barClocks + kRounding)
        return;
    int atBarline = 0, past = 0;
    // a part that only rests here shows the measure's rest, whatever its rests count
    for (const TXmlPart& p : m_parts)
        if (b < (int) p.measures.size() && p.measures[(size_t) b].noteReach > 0)
        {
            const int reach = p.measures[(size_t) b].reach;
            atBarline += std::abs (reach - barClocks) <= kRounding ? 1 : 0;
            past += reach > barClocks + kRounding ? 1 : 0;
        }
    if (past == 0 || atBarline < past)
        return;
    const auto endOf = [] (const CRawHead& h) { return (int) (h.GetEndClock() + 0.0001); };
    int length = std::max (barClocks, noteReach);
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
        if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
            for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
            {
                const auto* h = static_cast<const CRawHead*> (it);
                if (h->IsGrace() || (h->IsRest() && h->GetNumMarks() == 0))
                    continue;
                if (endOf (*h) > barClocks + kRounding)
                    return;
                length = std::max (length, endOf (*h));
            }
    struct TCut
    {
        CTrkBar* tb;
        int staff, voice, from, sPos;
        bool hidden;
    };
    std::vector<TCut> cuts;
    for (int t = 0; t < m_pScore->GetNumTracks(); ++t)
        if (CTrkBar* tb = m_pScore->GetTrkBar (t, b))
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
            {
                auto* r = static_cast<CRest*> (it);
                if (r->IsGrace() || endOf (*r) <= length)
                    continue;
                // one that crosses the end leaves the time up to it to rests of its look
                if ((int) r->GetClock() < length)
                    cuts.push_back ({ tb, r->GetStaff(), r->GetVoice(), (int) r->GetClock(), r->GetScalePos (nullptr, 0), r->IsHidden() });
                r->Delete (tb);
            }
    for (const TCut& c : cuts)
        if (! MakeGapRests (c.tb, c.staff, c.voice, c.from, length, c.sPos, [&c] (CRest& r, int) { r.SetHidden (c.hidden); }))
            return;
}

int CMusicXMLReader::ReadPrint (const juce::XmlElement& e)
{
    const bool newSystem = e.getStringAttribute ("new-system") == "yes";
    const bool newPage = e.getStringAttribute ("new-page") == "yes";
    // the margins of the system starting here: a short last system keeps a wide right margin
    const auto* margins = e.getChildByName ("system-layout") != nullptr ? e.getChildByName ("system-layout")->getChildByName ("system-margins") : nullptr;
    if (m_partsRead == 0 && margins != nullptr)
    {
        if ((int) m_systemMargins.size() <= m_measure)
            m_systemMargins.resize ((size_t) m_measure + 1);
        m_systemMargins[(size_t) m_measure] = ReadSystemMargins (*margins);
    }
    // breaks come from the first part; the first measure never starts a system or page here
    if (m_partsRead != 0 || m_measure == 0 || ! (newSystem || newPage))
        return 0;
    if ((int) m_breaks.size() <= m_measure)
        m_breaks.resize ((size_t) m_measure + 1, 0);
    m_breaks[(size_t) m_measure] = newPage ? 1 : 2;
    m_bHasBreaks = true;
    return StartSystem (newPage);
}

int CMusicXMLReader::ReadBarline (const juce::XmlElement& e)
{
    const bool atEnd = e.getStringAttribute ("location") == "right";
    int type = atEnd ? m_pBar->GetRightType() : m_pBar->GetLeftType();
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("bar-style"))
            type = BarlineType (c->getAllSubText().trim(), type);
        else if (c->hasTagName ("repeat"))
        {
            const juce::String dir = c->getStringAttribute ("direction");
            if (dir == "forward")
                type = 2;
            else if (dir == "backward")
            {
                type = 3;
                if (! m_pBar->HasEndRepeat() && ! m_pBar->AddEndRepeat (Layout()))
                    return kMusicXmlNotBuilt;
                // "times" counts the plays of the section: one fewer jumps back
                if (c->hasAttribute ("times") && m_partsRead == 0)
                    if (auto* repeat = static_cast<CJumper*> (m_pBar->GetRepeatJumper()))
                        repeat->m_numPasses = (uint8_t) std::clamp<int64_t> (AttrInt (*c, "times", 2) - 1, 0, 255);
            }
        }
        else if (c->hasTagName ("segno") && m_partsRead == 0)
        {
            CTextJumper j;
            j.IBarItem (0, 0, 0);
            j.InitJumper (CJumper::kSegno, Layout());
            j.m_textHOffset = (int16_t) std::clamp<int64_t> (AttrInt (*c, "relative-x") * 1000, -32000, 32000);
            if (m_pBar->InsertItem (&j) == nullptr)
                return kMusicXmlNotBuilt;
        }
        else if (c->hasTagName ("ending"))
            ReadEnding (*c);
    }
    if (atEnd)
        m_pBar->SetRightType (type);
    else
        m_pBar->SetLeftType (type);
    return 0;
}

int CMusicXMLReader::ReadAttributes (const juce::XmlElement& e)
{
    for (const auto* c : e.getChildIterator())
    {
        const juce::String tag = c->getTagName();
        int err = 0;
        if (tag == "divisions")
        {
            // zero, negative or absurd divisions make every duration count 0
            const int64_t d = ParseInt (c->getAllSubText(), 0);
            m_divisions = d > 0 && d < kIntLimit ? (int) d : 0;
        }
        else if (tag == "key")
            err = ReadKey (*c);
        else if (tag == "time")
            err = ReadTime (*c);
        else if (tag == "clef")
            err = ReadClef (*c);
        else if (tag == "staff-details")
            err = ReadStaffDetails (*c);
        else if (tag == "measure-style")
        {
            // a run of empty measures the file shows as one rest; combined once laid out
            const auto* multi = c->getChildByName ("multiple-rest");
            const int64_t n = multi != nullptr ? ParseInt (multi->getAllSubText(), 0) : 0;
            const bool known = std::any_of (m_multiRests.begin(), m_multiRests.end(), [this] (const auto& r) { return r.first == m_measure; });
            if (n >= 2 && n <= 32767 && ! known && m_multiRests.size() < kMaxPending)
                m_multiRests.emplace_back (m_measure, (int) n);
        }
        else if (tag == "transpose" && (m_measure != 0 || m_clock != 0))
        {
            // the track keeps its first transposition: a later one plays as a pitch offset from it
            const int steps = ClampInt (ChildInt (*c, "chromatic"), -48, 48) + 12 * ClampInt (ChildInt (*c, "octave-change"), -4, 4);
            TXmlPart& part = m_parts[(size_t) m_partIndex];
            if (steps != part.transposeSteps && m_items.size() < kMaxItems)
            {
                TXmlItem r;
                r.kind = TXmlItem::kPitchShift;
                r.track = m_partIndex;
                r.measure = m_measure;
                r.clock = std::clamp (m_clock, 0, kMaxClock);
                r.value = std::clamp (steps + m_pTrack->m_transposeSteps, -127, 127);
                m_items.push_back (r);
                part.transposeSteps = steps;
            }
        }
        else if (tag == "transpose")
        {
            const int chromatic = ClampInt (ChildInt (*c, "chromatic"), -48, 48);
            // sounding = written + chromatic + 12 x octave-change
            const int octaves = ClampInt (ChildInt (*c, "octave-change"), -4, 4);
            m_pTrack->m_transposeSteps = -(chromatic + 12 * octaves);
            m_parts[(size_t) m_partIndex].transposeSteps = chromatic + 12 * octaves;
            m_pTrack->m_flags |= CTrack::kTransposed;
            m_pScore->m_bTransposed = true;
            // the key in the file is the written one, the staves show it; the track keeps
            // the concert key it sounds in
            SetStartKey (m_keyInForce);
            m_pTrack->SetTransposeClef (m_pTrack->GetClef(), true);
        }
        else if (tag == "staves")
        {
            const int64_t n = ParseInt (c->getAllSubText(), 0);
            // the count written again (beside a later key or meter) keeps the staves' clefs
            if (n >= 1 && n <= 3 && n != m_pTrack->GetNumStaves() && m_pTrack->m_trackType != CTrack::kPercussion && m_pTrack->m_trackType != CTrack::kTablature)
                m_pTrack->SetStaffType ((int) n - 1, m_pTrack->GetClef(), m_pTrack->GetTransposedClef(), true);
        }
        if (err != 0)
            return err;
    }
    return 0;
}

int CMusicXMLReader::ReadKey (const juce::XmlElement& e)
{
    if (e.getChildByName ("fifths") == nullptr)
        return 0;
    // The score's keys hold seven flats to seven sharps: a key beyond takes the nearest of
    // them, and its notes show the accidentals that key lacks.
    const int64_t fifths = std::clamp<int64_t> (ChildInt (e, "fifths"), -7, 7);
    const int key = fifths < 0 ? (int) -fifths : fifths > 0 ? (int) fifths + 7 : 0;
    TXmlMeasure& rec = m_parts[(size_t) m_partIndex].measures[(size_t) m_measure];
    rec.key = key;
    rec.hasKey = true;
    rec.mode = ChildText (e, "mode").trim() == "major" ? 1 : -1;
    // a change inside the measure stands where the file puts it: the notes before it keep the
    // key they were written in (another reader writes a key the score cannot hold before it)
    const int clock = std::clamp (m_clock, 0, kMaxClock);
    if (m_measure == 0 && clock == 0)
        SetStartKey (key);
    else if (key != m_keyInForce)
    {
        auto* ks = static_cast<CKeySig*> (m_pTrkBar->CreateItem (KEYSIG_OBJ, clock));
        if (ks == nullptr)
            return kMusicXmlNotBuilt;
        ks->IBarItem (0, clock, 0);
        std::memset (ks->Bytes() + kBarItemHeaderSize, 0, (size_t) (CKeySig::kLength - kBarItemHeaderSize));
        ks->m_key = (int8_t) key;
        ks->m_concertKey = (int8_t) ConcertKey (key);
        // a change to C major always cancels the key before; another change when the file says
        ks->m_prevKey = (int8_t) m_keyInForce;
        if (key == 0 || e.getChildByName ("cancel") != nullptr)
            ks->SetCancelType (1);
    }
    m_keyInForce = key;
    return 0;
}

int CMusicXMLReader::ConcertKey (int writtenKey) const
{
    return (m_pTrack->m_flags & CTrack::kTransposed) != 0 ? gPitchUtil.TransposeKey (writtenKey, -m_pTrack->m_transposeSteps) : writtenKey;
}

void CMusicXMLReader::SetStartKey (int writtenKey)
{
    // the part's starting key lives in its staves as shown, in the track as it sounds
    m_pTrack->SetKey (ConcertKey (writtenKey));
    for (int l = 0; l < m_pScore->GetLineCount(); ++l)
        if (CStaff* st = m_pScore->GetLine (l)->GetStaff (m_partIndex))
            st->SetKey (writtenKey);
}

int CMusicXMLReader::ReadTime (const juce::XmlElement& e)
{
    TXmlMeasure& rec = m_parts[(size_t) m_partIndex].measures[(size_t) m_measure];
    const juce::String symbol = e.getStringAttribute ("symbol");
    rec.timeSymbol = symbol == "cut" ? 1 : symbol == "common" ? 2 : 0;
    // an additive meter ("3+2" over 8) or several fractions in a row (3/8 2/8 3/4) lasts as
    // long as its parts together and shows them as written, up to three
    std::vector<std::vector<int64_t>> tops;
    std::vector<int64_t> bottoms;
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("beats") && tops.size() < 8)
        {
            tops.emplace_back();
            for (const auto& token : juce::StringArray::fromTokens (c->getAllSubText(), "+", ""))
                if (tops.back().size() < 8)
                    tops.back().push_back (ParseInt (token.trim(), 0));
        }
        else if (c->hasTagName ("beat-type") && bottoms.size() < 8)
            bottoms.push_back (ParseInt (c->getAllSubText().trim(), 0));
    }
    const size_t pairs = std::min (tops.size(), bottoms.size());
    int64_t total = pairs > 0 ? 0 : -1, denominator = 0;
    for (size_t i = 0; i < pairs; ++i)
        denominator = std::max (denominator, bottoms[i]);
    for (size_t i = 0; i < pairs && total >= 0; ++i)
    {
        const bool countable = bottoms[i] > 0 && bottoms[i] <= 64 && denominator % bottoms[i] == 0;
        for (int64_t top : tops[i])
            total = countable && top > 0 && top < 100 && total < 1000 ? total + top * (denominator / bottoms[i]) : -1;
    }
    const bool composite = total > 0 && (pairs > 1 || tops[0].size() > 1);
    uint8_t compTop[3] {}, compBot[3] {};
    if (composite && pairs == 1 && tops[0].size() <= 3)
    {
        for (size_t i = 0; i < tops[0].size(); ++i)
            compTop[i] = (uint8_t) tops[0][i];
        compBot[0] = (uint8_t) bottoms[0];
    }
    else if (composite && pairs <= 3)
        for (size_t i = 0; i < pairs; ++i)
        {
            compTop[i] = (uint8_t) std::min<int64_t> (99, std::accumulate (tops[i].begin(), tops[i].end(), (int64_t) 0));
            compBot[i] = (uint8_t) bottoms[i];
        }
    if (composite)
    {
        rec.beats = (int) total;
        rec.beatType = (int) denominator;
    }
    else
    {
        rec.beats = ClampInt (ChildInt (e, "beats"), 0, 1000);
        rec.beatType = ClampInt (ChildInt (e, "beat-type"), 0, 1000);
    }
    // a measure without a meter lasts what it holds, until a meter is given again
    m_bFreeMeter = e.getChildByName ("senza-misura") != nullptr && e.getChildByName ("beats") == nullptr;
    if (m_partsRead != 0 || m_clock != 0)
        return 0;
    // a meter must be countable: beats 1-99 of a whole, half, ... 64th note
    const bool powerOfTwo = rec.beatType > 0 && rec.beatType <= 64 && (rec.beatType & (rec.beatType - 1)) == 0;
    if (rec.beats < 1 || rec.beats > 99 || ! powerOfTwo)
        return 0;
    m_pBar->m_flags = (uint16_t) (rec.implicit ? (m_pBar->m_flags | CBar::kPickup) : (m_pBar->m_flags & ~CBar::kPickup));
    TMeter& m = m_pBar->m_meter;
    m.topNum = (uint8_t) rec.beats;
    m.botNum = (uint8_t) rec.beatType;
    m.flags &= (uint16_t) ~(TMeter::kCommonTime | TMeter::kCutTime | TMeter::kShowMain | TMeter::kShowComp | TMeter::kShowAtBreaks);
    if (rec.timeSymbol == 1)
        m.flags |= TMeter::kCutTime;
    else if (rec.timeSymbol == 2)
        m.flags |= TMeter::kCommonTime;
    // shown before the meter is measured: a meter measured hidden has no width, and the first
    // notes would stand on it
    // a shown change is announced at the end of the system before it
    std::memcpy (m.compTop, compTop, sizeof compTop);
    std::memcpy (m.compBot, compBot, sizeof compBot);
    if (e.getStringAttribute ("print-object") != "no")
        m.flags |= (compTop[0] != 0 ? TMeter::kShowComp : TMeter::kShowMain) | TMeter::kShowAtBreaks;
    m.numPulses = 0;
    m.Recalc();
    m.SetDefaultBeamPattern();
    m_pBar->InitBeatChart (m.numPulses, true);
    return 0;
}

int CMusicXMLReader::ReadClef (const juce::XmlElement& e)
{
    const int64_t number = AttrInt (e, "number", 1);
    if (number < 1 || number > kMaxClefStaves)
        return 0;
    const int staff = (int) number - 1;
    const juce::String sign = ChildText (e, "sign").trim();
    if (sign.isEmpty())
        return 0;
    const int64_t line = ChildInt (e, "line", -1);
    const int64_t octave = ChildInt (e, "clef-octave-change", 0);
    int signIndex = -1;
    for (int i = 0; i < (int) std::size (kClefSigns) && signIndex < 0; ++i)
        if (sign.equalsIgnoreCase (kClefSigns[i].sign))
            signIndex = i;
    if (signIndex < 0)
        return 0;
    const int clef = ClefKind (kClefSigns[signIndex].clef, line, octave);
    m_parts[(size_t) m_partIndex].clefSign[staff] = signIndex;

    if (m_clock != 0 || m_measure != 0)
        return MakeClef (m_measure, m_clock, staff, clef) ? 0 : kMusicXmlNotBuilt;
    if (staff == 0)
    {
        m_pTrack->SetClef (clef, true);
        m_pTrack->SetTransposeClef (clef, true);
    }
    else if (clef != 11 && clef != 13)
    {
        // the lower staves start in the file's clefs, not in the track type's
        for (int l = 0; l < m_pScore->GetLineCount(); ++l)
            if (CStaff* st = m_pScore->GetLine (l)->GetStaff (m_partIndex))
                st->SetClef (clef, staff);
        m_clefInForce[staff] = clef;
    }
    if (clef == 11)
        m_pTrack->SetStaffType (3, clef, clef, false);
    else if (clef == 13 && m_pTrack->m_trackType != CTrack::kTablature)
    {
        m_pTrack->SetStaffType (4, clef, clef, false);
        // a file's staff starts every system with its clef, the TAB clef too
        m_pTrack->m_staffFlags &= (uint16_t) ~CTrack::kHideSingleClefs;
        // the staves of every system take the strings' lines
        m_pTrack->SetNumStrings (std::max<int> (1, m_pTrack->m_numStrings));
        m_pTrack->SetStaffSize (m_pTrack->m_staffSize * 125 / 100, true);
        // its notes are held an octave above what they sound, as its tunings are
        m_pTrack->SetVoicePitch (-1, -12);
    }
    if (staff == 0 || clef == 11 || clef == 13)
        m_clefInForce[staff] = clef;
    return 0;
}

bool CMusicXMLReader::MakeClef (int measure, int clock, int staff, int clef)
{
    if (measure == m_measure && staff >= 0 && staff < kMaxClefStaves && m_measureClefs[staff].size() < kMaxPending)
        m_measureClefs[staff].emplace_back (clock, clef);
    if (clock == 0 && measure > 0)
    {
        // a measure's first clef stands before the barline, after the last note of the measure
        // before and after a clef changed there: at the barline's clock it keeps its slot at
        // the end
        --measure;
        clock = std::max (0, m_pScore->GetBar (measure)->GetBarClocks());
    }
    CTrkBar* tb = m_pScore->GetTrkBar (m_partIndex, measure);
    auto* c = tb != nullptr ? static_cast<CClef*> (tb->CreateItem (CLEF_OBJ, clock)) : nullptr;
    if (c == nullptr)
        return false;
    c->IBarItem (0, clock, 0);
    c->CBarItem::SetStaff (staff);
    c->m_index = (uint8_t) clef;
    c->m_scalePos = (int8_t) gPitchUtil.GetClefSPos (clef);
    c->m_hOffset = 0;
    c->SetScalePct (80);
    // The new record goes before the clefs already made at its clock, but the last clef read
    // there is the one in force: they keep the order they were read in.
    std::vector<CClef*> same { c };
    for (CBarItem* it = c->NextItem(); it != nullptr && ! it->IsEOB() && it->GetClock() == clock; it = it->NextItem())
        if (! it->IsDeleted() && it->GetStatus() == CLEF_OBJ && it->GetStaff() == staff)
            same.push_back (static_cast<CClef*> (it));
    for (size_t i = 0; i + 1 < same.size(); ++i)
    {
        same[i]->m_index = same[i + 1]->m_index;
        same[i]->m_scalePos = same[i + 1]->m_scalePos;
    }
    same.back()->m_index = (uint8_t) clef;
    same.back()->m_scalePos = (int8_t) gPitchUtil.GetClefSPos (clef);
    m_clefInForce[staff] = clef;
    return true;
}

int CMusicXMLReader::ReadStaffDetails (const juce::XmlElement& e)
{
    if (m_measure != 0)
        return 0;
    int lineCount = 6;
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("staff-lines"))
        {
            const int n = ClampInt (ParseInt (c->getAllSubText(), 0), 0, 8);
            if (m_pTrack->m_trackType == CTrack::kPercussion)
                m_pTrack->SetLineMap (256, true);
            else
            {
                // a tablature staff has a line per string, in every system
                m_pTrack->SetNumStrings (std::max (1, n));
                lineCount = std::max (1, n);
            }
        }
        else if (c->hasTagName ("staff-tuning"))
        {
            const int64_t line = AttrInt (*c, "line", 1);
            const juce::String step = ChildText (*c, "tuning-step").trim();
            const int string = lineCount - (int) std::clamp<int64_t> (line, -1000, 1000);
            if (step.isEmpty() || string < 0 || string >= 8)
                continue;
            const int letter = juce::String ("CDEFGAB").indexOfChar (juce::CharacterFunctions::toUpperCase (step[0]));
            if (letter < 0)
                continue;
            const int alter = ClampInt (ChildInt (*c, "tuning-alter"), -2, 2);
            const int octave = ClampInt (ChildInt (*c, "tuning-octave", 3), -1, 9);
            m_pTrack->SetTuning (string, std::clamp (gPitchUtil.StepToPitchClass (letter, 0) + alter + 12 * (octave + 2), 0, 127));
        }
        else if (c->hasTagName ("staff-size"))
        {
            const int p = ClampInt (ParseInt (c->getAllSubText(), 0), 1, 400);
            m_pTrack->SetStaffSize (std::clamp ((p * 24 + 49) / 100, 4, 96), true);
        }
    }
    return 0;
}
