// The MusicXML importer's notes: notes, rests, chords, grace notes, ties and marks.
#include "formats/CMusicXMLReader.h"
#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <juce_audio_basics/juce_audio_basics.h>
#include "formats/MusicXMLValues.h"
#include "formats/ReadMusicXMLFile.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CDurationUtil.h"
#include "items/CNote.h"
#include "items/CPitchUtil.h"
#include "items/CRest.h"
#include "items/TMark.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"
#include "score/TInsertRecord.h"

using namespace MusicXMLValues;

namespace
{
int ValueIndex (const juce::String& type)
{
    for (int i = 0; i < 8; ++i)
        if (type == gXmlTypeNames[i])
            return i;
    return 8;
}

// The ratio (actual:normal, terms 1-255) that times a value of `value` clocks to `clocks`
// clocks: exact when the terms fit, else the nearest that fits.
std::pair<int, int> RatioOf (double value, double clocks)
{
    int bestActual = 0, bestNormal = 0;
    double bestError = 1e30;
    for (int normal = 1; normal <= 255; ++normal)
    {
        const int actual = (int) std::lround (value * normal / clocks);
        if (actual < 1 || actual > 255)
            continue;
        const double error = std::abs (value * normal / actual - clocks);
        if (error < bestError - 1e-9)
        {
            bestError = error;
            bestActual = actual;
            bestNormal = normal;
        }
    }
    const int g = std::gcd (bestActual, bestNormal);
    return g > 0 ? std::make_pair (bestActual / g, bestNormal / g) : std::make_pair (0, 0);
}

// The simplest ratio that times a value of `value` clocks to `clocks` within `tolerance`: a
// file's rounded durations, summed, land on it. The nearest where none is that close.
std::pair<int, int> SimplestRatioOf (double value, double clocks, double tolerance)
{
    for (int normal = 1; normal <= 255; ++normal)
    {
        const int actual = (int) std::lround (value * normal / clocks);
        if (actual >= 1 && actual <= 255 && std::abs (value * normal / actual - clocks) < tolerance)
        {
            const int g = std::gcd (actual, normal);
            return { actual / g, normal / g };
        }
    }
    return RatioOf (value, clocks);
}

// A duration the file gives without a type: the value with up to three dots that lasts it,
// else the shortest plain value (from the whole) that holds it, in the ratio that times it so.
void ValueOfDuration (double clocks, TXmlNote& n)
{
    constexpr double kSame = 0.5; // clocks: what the divisions cannot resolve
    n.dots = 0;
    n.actualNotes = n.normalNotes = 0;
    n.valueIndex = 0;
    if (clocks >= gDurationUtil.GetClocks (0) - kSame)
        return; // the breve is the longest value a note holds
    for (int i = 1; i <= 8; ++i)
    {
        double value = gDurationUtil.GetClocks (i), added = value;
        for (int dots = 0; dots <= 3; ++dots, added /= 2, value += added)
            if (std::abs (value - clocks) < kSame)
            {
                n.valueIndex = i;
                n.dots = dots;
                return;
            }
    }
    int index = 1;
    while (index < 8 && gDurationUtil.GetClocks (index + 1) >= clocks)
        ++index;
    n.valueIndex = index;
    const auto [actual, normal] = RatioOf (gDurationUtil.GetClocks (index), clocks);
    if (actual != normal)
    {
        n.actualNotes = actual;
        n.normalNotes = normal;
    }
}

// Head type of a notehead element's text: the score's shape nearest to it; 0 standard, -1 no
// head. The inverted triangle and the arrows take the triangles pointing their way; clusters
// show as standard heads.
int NoteheadType (const juce::String& text)
{
    static const std::pair<const char*, int> table[] = {
        { "slash", 3 }, { "inverted triangle", 17 }, { "arrow down", 17 }, { "arrow up", 9 }, { "x", 4 }, { "circle-x", 4 }, { "cross", 8 }, { "slashed", 5 }, { "back slashed", 6 },
        { "circle dot", 7 }, { "triangle", 9 }, { "diamond", 10 }, { "do", 11 }, { "re", 12 }, { "mi", 13 },
        { "fa", 14 }, { "fa up", 14 }, { "so", 15 }, { "la", 16 }, { "square", 16 }, { "rectangle", 16 }, { "ti", 17 },
        { "none", -1 },
    };
    for (const auto& [name, type] : table)
        if (text == name)
            return type;
    return 0;
}

// The key of the General MIDI drum of that name, -1 when none is.
int GMDrumKey (const juce::String& name)
{
    for (int key = 35; key <= 81; ++key)
        if (name.equalsIgnoreCase (juce::MidiMessage::getRhythmInstrumentName (key)))
            return key;
    return -1;
}

int StepIndex (const juce::String& text)
{
    const juce::String t = text.trim();
    return t.isEmpty() ? -1 : juce::String ("CDEFGAB").indexOfChar (juce::CharacterFunctions::toUpperCase (t[0]));
}

// Head accidental code (1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat) of an
// alteration; a natural only when the file shows an accidental.
int AccidentalCode (int alter, bool given)
{
    switch (alter)
    {
        case -2: return 5;
        case -1: return 2;
        case 1: return 1;
        case 2: return 4;
        default: return given ? 3 : 0;
    }
}

// Marks by element name; -1 for elements that give none.
int MarkType (const juce::String& tag)
{
    static const std::pair<const char*, int> table[] = {
        { "accent", 16 }, { "strong-accent", 19 }, { "detached-legato", 22 }, { "spiccato", 23 },
        { "staccatissimo", 24 }, { "staccato", 25 }, { "tenuto", 26 }, { "breath-mark", 43 },
        { "caesura", 44 }, { "plop", 70 }, { "scoop", 71 }, { "doit", 74 }, { "falloff", 75 },
        // ornaments
        { "trill-mark", 0 }, { "shake", 0 }, { "inverted-mordent", 3 }, { "mordent", 4 },
        { "turn", 6 }, { "delayed-turn", 6 }, { "inverted-turn", 6 }, { "delayed-inverted-turn", 6 },
        // technical
        { "up-bow", 27 }, { "down-bow", 28 }, { "harmonic", 36 }, { "open-string", 7 }, { "snap-pizzicato", 52 },
        { "toe", 45 }, { "heel", 46 }, { "stopped", 38 },
    };
    for (const auto& [name, type] : table)
        if (tag == name)
            return type;
    return -1;
}

void AddMarkSlot (TXmlNote& n, int placement, int type, int variant = 0, int playType = 0)
{
    for (int i = 0; i < 4; ++i)
        if (n.markType[i] < 0)
        {
            n.markType[i] = type;
            n.markPlacement[i] = placement;
            n.markVariant[i] = variant;
            n.markPlayType[i] = playType;
            return;
        }
}

// The form of a mark element: the turns and mordents that go down to the note below first.
int MarkVariant (const juce::XmlElement& e)
{
    if (e.hasTagName ("inverted-turn") || e.hasTagName ("delayed-inverted-turn") || e.hasTagName ("mordent"))
        return 1;
    return 0;
}

// How an ornament is played: a delayed turn after the note it stands behind, a long mordent
// twice over.
int MarkPlayType (const juce::XmlElement& e, int type)
{
    if (e.hasTagName ("delayed-turn") || e.hasTagName ("delayed-inverted-turn") || type == 5)
        return 1;
    return 0;
}

// the height a trill's wave takes over its notes' marks (a staff space)
constexpr int kOverTrillLine = 100;

// the slot of the note's first ornament sign (a trill, mordent or turn), -1 none
int OrnamentSign (const TXmlNote& n)
{
    for (int i = 0; i < 4; ++i)
        if (n.markType[i] >= 0 && n.markType[i] <= 6)
            return i;
    return -1;
}
} // namespace

bool CMusicXMLReader::IsInTwoNoteTremolo (const juce::XmlElement& notations, int beamLines)
{
    for (const auto* o : notations.getChildWithTagNameIterator ("ornaments"))
        for (const auto* t : o->getChildWithTagNameIterator ("tremolo"))
        {
            const juce::String type = t->getStringAttribute ("type");
            // the marks count the strokes between the stems, the note's beams the others
            const int64_t strokes = ParseInt (t->getAllSubText(), 0);
            if ((type == "start" && strokes >= 0 && strokes <= 8 && strokes + beamLines >= 1) || type == "stop")
                return true;
        }
    return false;
}

int CMusicXMLReader::CountGraceRun (const juce::XmlElement& e)
{
    int count = 0;
    for (const juce::XmlElement* s = &e; s != nullptr; s = s->getNextElement())
    {
        if (! s->hasTagName ("note"))
            continue;
        if (s->getChildByName ("grace") == nullptr)
            break;
        // a grace chord takes one place in the run
        if (s->getChildByName ("chord") == nullptr)
            ++count;
    }
    return count;
}

// A part of several staves may number its voices past the eight the score holds (voice 9 on a
// third staff). Such a voice takes one the measure leaves free, the one it took before where it
// can, so that ties and beams over the bar line find it.
int CMusicXMLReader::VoiceOf (int64_t fileVoice)
{
    if (fileVoice < 1)
        return -1;
    if (fileVoice <= kMaxVoices)
        return (int) fileVoice - 1;
    if (m_claimsAt != std::make_pair (m_partIndex, m_measure))
    {
        m_claimsAt = { m_partIndex, m_measure };
        std::fill (std::begin (m_voiceClaims), std::end (m_voiceClaims), 0);
    }
    for (int v = 0; v < kMaxVoices; ++v)
        if (m_voiceClaims[v] == fileVoice)
            return v;
    const auto isFree = [this] (int v) {
        return v >= 0 && (m_fileVoices & (1 << v)) == 0 && m_voiceStaff[v] < 0 && m_voiceClaims[v] == 0;
    };
    const auto before = m_highVoices.find ({ m_partIndex, fileVoice });
    int voice = before != m_highVoices.end() && isFree (before->second) ? before->second : -1;
    for (int v = 0; v < kMaxVoices && voice < 0; ++v)
        if (isFree (v))
            voice = v;
    if (voice < 0)
        return (int) ((fileVoice - 1) % kMaxVoices); // every voice is taken: share one
    m_voiceClaims[voice] = fileVoice;
    m_fileVoices |= (uint8_t) (1 << voice);
    m_highVoices[{ m_partIndex, fileVoice }] = voice;
    return voice;
}

// The staff of the note a grace note leads into: the next note of its voice after the run (in
// the measure, before any backup), else its own staff.
int CMusicXMLReader::GraceTargetStaff (const juce::XmlElement& e, int64_t fileVoice, int staff, int numStaves) const
{
    for (const juce::XmlElement* s = e.getNextElement(); s != nullptr; s = s->getNextElement())
    {
        if (s->hasTagName ("backup") || s->hasTagName ("forward"))
            break;
        if (! s->hasTagName ("note") || s->getChildByName ("grace") != nullptr || s->getChildByName ("cue") != nullptr)
            continue;
        if (ParseInt (s->getChildElementAllSubText ("voice", "1"), 1) != fileVoice)
            break;
        const int64_t target = ParseInt (s->getChildElementAllSubText ("staff", "1"), 1) - 1;
        return target >= 0 && target < numStaves ? (int) target : staff;
    }
    return staff;
}

// A file that rounds a tuplet's durations up may back up by a few clocks after each of its notes
// to stay in time: the next note of the voice then starts that much sooner, and the note lasts
// that much less. The clocks of such a backup, else 0. A backup after a note where neither the
// note before nor the one after is shortened so, or one no longer than the rounding of a note or
// two, corrects the rounding of the run before it.
double CMusicXMLReader::CorrectingBackup (const juce::XmlElement& e, double given) const
{
    if (m_divisions <= 0)
        return 0;
    // more than the rounding of a note or two
    const double resolution = std::max (1.0, 480.0 / m_divisions);
    const juce::String voice = e.getChildElementAllSubText ("voice", "1").trim();
    const auto sameVoiceNote = [&voice] (const juce::XmlElement* s) {
        return s != nullptr && s->hasTagName ("note") && s->getChildByName ("chord") == nullptr && s->getChildByName ("grace") == nullptr
               && s->getChildElementAllSubText ("voice", "1").trim() == voice;
    };
    // the backup after a note (past its chord's notes), when the voice goes on after it
    const auto backupAfter = [&] (const juce::XmlElement& note) -> const juce::XmlElement* {
        const juce::XmlElement* s = note.getNextElement();
        while (s != nullptr && s->hasTagName ("note") && s->getChildByName ("chord") != nullptr)
            s = s->getNextElement();
        if (s == nullptr || ! s->hasTagName ("backup"))
            return nullptr;
        const double back = (double) ParseInt (s->getChildElementAllSubText ("duration", "0"), 0) * 480.0 / m_divisions;
        return back > 2 * resolution && back < given / 4 && sameVoiceNote (s->getNextElement()) ? s : nullptr;
    };
    const juce::XmlElement* backup = backupAfter (e);
    if (backup == nullptr)
        return 0;
    // the note before or after it in the run is shortened as well
    const juce::XmlElement* next = backup->getNextElement();
    const auto& last = m_lastCorrection;
    const bool run = backupAfter (*next) != nullptr || (last.measure == m_measure && last.voiceText == voice && last.endClock == m_clock);
    return run ? (double) ParseInt (backup->getChildElementAllSubText ("duration", "0"), 0) * 480.0 / m_divisions : 0;
}

// The file gives a note inside nested tuplets the product of their ratios (15:8 for a triplet
// inside a 5:4); a tuplet the note starts keeps its own ratio, the product with the ratios of the
// tuplets open around it divided out. The note keeps the product until its tuplets are made.
void CMusicXMLReader::FindOwnTupletRatio (TXmlNote& n) const
{
    int64_t actual = n.actualNotes, normal = n.normalNotes;
    for (const auto& t : m_pendingTuplets)
        if (t.voice == n.voice && t.actual > 0 && t.normal > 0 && ! t.graceStart)
        {
            actual *= t.normal;
            normal *= t.actual;
            const int64_t g = std::gcd (actual, normal);
            actual /= g;
            normal /= g;
        }
    // a ratio that does not hold the outer ones is kept as written
    const bool whole = actual > 1 && actual <= 255 && normal >= 1 && normal <= 255 && actual != normal;
    n.ownActual = whole ? (int) actual : n.actualNotes;
    n.ownNormal = whole ? (int) normal : n.normalNotes;
}

int CMusicXMLReader::ReadNote (const juce::XmlElement& e)
{
    const bool invisible = e.getStringAttribute ("print-object") == "no";
    m_graceOffset = 0;
    // a backup that shortened the note before cleared the position's part of a clock
    if (e.getChildByName ("chord") == nullptr)
    {
        if (m_fractionClock == m_clock && m_clockFraction == 0)
            m_clockFraction = m_fractionKept;
        m_fractionClock = -1;
    }
    TXmlNote n;
    // a note not shown still sounds and takes its time
    n.hidden = invisible;
    const juce::XmlElement* beams[8] {};
    int numBeams = 0;
    const juce::XmlElement* notations[8] {};
    int numNotations = 0;
    const juce::XmlElement* lyrics[8] {};
    int numLyrics = 0;
    n.measure = m_measure;
    n.hPos = (int) (e.hasAttribute ("relative-x") ? AttrInt (e, "relative-x") : AttrInt (e, "default-x"));
    bool typed = false;
    juce::String normalType; // the value a time-modification's normal notes are counted in
    int normalDots = 0;
    int finer = 1; // how many of the written value a 128th holds
    double given = 0; // the duration element in clocks, unrounded; 0 without one
    int64_t fileVoice = 1; // the voice's number in the file
    double fileCount = 0; // the duration element where the note lasts less than it says
    double backedUp = 0;  // the clocks of a backup after the note that shortens it
    // a chord's further notes leave the time where its first note ends, whatever they last
    int chordNominal = -1;
    double chordEndFraction = 0;
    bool dotsDropped = false; // a fourth dot or more: the value shows three
    const int numStaves = std::min (m_pTrack->GetNumStaves(), kMaxClefStaves);
    for (const auto* c : e.getChildIterator())
    {
        const juce::String tag = c->getTagName();
        if (tag == "rest")
        {
            n.rest = true;
            n.measureRest = c->getStringAttribute ("measure") == "yes";
            n.hiddenRest = invisible;
            n.step = StepIndex (ChildText (*c, "display-step"));
            n.octave = ClampInt (ChildInt (*c, "display-octave"), 0, 9);
        }
        else if (tag == "duration")
        {
            const int64_t d = ParseInt (c->getAllSubText(), 0);
            n.clocks = DurationToClocks (d);
            given = n.clocks > 0 ? std::min<double> (kMaxClock, (double) d * 480.0 / m_divisions) : 0;
        }
        else if (tag == "voice")
        {
            fileVoice = ParseInt (c->getAllSubText(), 0);
            if (const int v = VoiceOf (fileVoice); v >= 0)
                n.voice = v;
        }
        else if (tag == "staff")
        {
            const int64_t s = ParseInt (c->getAllSubText(), 0) - 1;
            if (s >= 0 && s < numStaves)
                n.staff = (int) s;
        }
        else if (tag == "dot")
        {
            dotsDropped = dotsDropped || n.dots == 3;
            n.dots = std::min (n.dots + 1, 3);
        }
        else if (tag == "type")
        {
            typed = true;
            const juce::String t = c->getAllSubText().trim();
            if (t == "?")
                n.clocks = 0;
            else if (t == "long" || t == "maxima")
            {
                // the longest value a note holds is the breve: tied breves last as long
                n.valueIndex = 0;
                n.breves = t == "long" ? 2 : 4;
            }
            else
            {
                n.valueIndex = ValueIndex (t);
                // values below the 128th are shown as 128ths that several share the time of
                finer = t == "256th" ? 2 : t == "512th" ? 4 : t == "1024th" ? 8 : 1;
            }
        }
        else if (tag == "notehead")
            n.headType = NoteheadType (c->getAllSubText().trim());
        else if (tag == "chord")
        {
            n.chord = true;
            if (! n.grace)
            {
                chordNominal = m_lastDuration;
                chordEndFraction = m_clockFraction;
                m_clock = std::max (0, m_clock - m_lastDuration);
                m_clockFraction = m_lastFraction;
            }
            n.voice = m_lastVoice;
        }
        else if (tag == "cue")
            n.cue = true;
        else if (tag == "accidental")
        {
            n.accidentalGiven = true;
            // a reminder or an editor's accidental shows in parentheses (the score has no brackets)
            n.accidentalParen = c->getStringAttribute ("parentheses") == "yes" || c->getStringAttribute ("cautionary") == "yes"
                                || c->getStringAttribute ("editorial") == "yes" || c->getStringAttribute ("bracket") == "yes";
        }
        else if (tag == "pitch")
        {
            n.step = StepIndex (ChildText (*c, "step"));
            n.alter = ClampInt (ChildInt (*c, "alter"), -2, 2);
            n.octave = ClampInt (ChildInt (*c, "octave"), -100, 100); // shifted below, once its place is known
        }
        else if (tag == "instrument")
            n.instrument = c->getStringAttribute ("id");
        else if (tag == "unpitched")
        {
            n.unpitched = true;
            n.step = m_pTrack->m_lineMap == 256 ? 6 : StepIndex (ChildText (*c, "display-step"));
            n.octave = ClampInt (ChildInt (*c, "display-octave"), 0, 9);
        }
        else if (tag == "stem")
        {
            const juce::String s = c->getAllSubText().trim();
            n.stem = s == "up" ? 1 : s == "down" ? 2 : 0;
        }
        else if (tag == "grace")
        {
            n.grace = true;
            n.graceSlash = c->getStringAttribute ("slash") == "yes";
            n.graceTime.stealPrevious = std::clamp (AttrReal (*c, "steal-time-previous", 0), 0.0, 100.0);
            n.graceTime.stealFollowing = std::clamp (AttrReal (*c, "steal-time-following", 0), 0.0, 100.0);
            if (m_divisions > 0)
                n.graceTime.makeClocks = (int) std::clamp (AttrReal (*c, "make-time", 0) * 480.0 / m_divisions, 0.0, 65535.0);
            // the run is counted once, at its first note; a chord's further notes stand with
            // its first
            if (e.getChildByName ("chord") != nullptr && m_lastGraceOffset > 0)
                m_graceOffset = m_lastGraceOffset;
            else
            {
                if (m_graceRunLeft <= 0)
                {
                    m_graceRunLeft = CountGraceRun (e);
                    // the run stands after the note before it, closer together where that note
                    // is shorter than the run: else its first notes would lead into that note
                    const int room = m_clock - m_lastNoteClock;
                    m_graceStep = room > 0 && 10 * m_graceRunLeft >= room ? std::max (1, room / (m_graceRunLeft + 1)) : 10;
                }
                m_graceOffset = m_graceStep * m_graceRunLeft;
                --m_graceRunLeft;
            }
            m_lastGraceOffset = m_graceOffset;
        }
        else if (tag == "beam")
        {
            // read once the note's clock is known; a chord note shares its first note's beam
            if (! n.chord && numBeams < (int) std::size (beams))
                beams[numBeams++] = c;
        }
        else if (tag == "notations")
        {
            // read once the note's clock is known
            if (numNotations < (int) std::size (notations))
                notations[numNotations++] = c;
        }
        else if (tag == "lyric")
        {
            if (numLyrics < (int) std::size (lyrics))
                lyrics[numLyrics++] = c;
        }
        else if (tag == "time-modification")
        {
            n.actualNotes = ClampInt (ChildInt (*c, "actual-notes"), 0, 255);
            n.normalNotes = ClampInt (ChildInt (*c, "normal-notes"), 0, 255);
            if (n.actualNotes == 0 || n.normalNotes == 0)
                n.actualNotes = n.normalNotes = 0;
            normalType = c->getChildElementAllSubText ("normal-type", {}).trim();
            normalDots = 0;
            for (const auto* dot : c->getChildWithTagNameIterator ("normal-dot"))
                normalDots += dot != nullptr ? 1 : 0;
        }
    }
    // a ratio counted in another value than the note's (10 sixteenths in the time of 2 eighths),
    // counted in the note's own value (10:4)
    bool otherValue = false;
    std::pair<int, int> ownRatio { 0, 0 }; // the ratio counted in the note's value, where it is whole
    if (n.actualNotes > 0 && normalType.isNotEmpty() && typed && n.breves == 0)
    {
        const int index = ValueIndex (normalType);
        otherValue = (index < 8 || normalType == gXmlTypeNames[8]) && (index != n.valueIndex || normalDots != n.dots);
        const double own = gDurationUtil.GetDuration (n.valueIndex, n.dots, 0, 0);
        const double count = otherValue && own > 0 ? n.normalNotes * gDurationUtil.GetDuration (index, std::clamp (normalDots, 0, 3), 0, 0) / own : 0;
        const int whole = (int) std::lround (count);
        if (whole >= 1 && std::abs (count - whole) < 1e-6)
        {
            const int g = std::gcd (n.actualNotes, whole);
            if (whole / g <= 255)
                ownRatio = { n.actualNotes / g, whole / g };
        }
    }
    if (! n.grace)
        m_graceRunLeft = m_lastGraceOffset = 0;
    if (finer > 1)
    {
        n.normalNotes = std::max (1, n.normalNotes);
        n.actualNotes = std::min (255, std::max (1, n.actualNotes) * finer);
    }
    // The duration holds where the type is missing, or where the time-modification times the
    // note otherwise by more than the divisions resolve: the value and ratio come from it.
    const int barClocks = m_pBar->m_meter.barClocks;
    n.beamLines = numBeams;
    bool inTwoNoteTremolo = false;
    for (int i = 0; i < numNotations && ! inTwoNoteTremolo; ++i)
        inTwoNoteTremolo = IsInTwoNoteTremolo (*notations[i], n.beamLines);
    if (n.rest && ! typed && given > 0 && ! n.measureRest)
        n.measureRest = m_clock == 0 && given >= barClocks - 0.5;
    // A rest lasts what its duration says, whatever value it names: one that fills its measure
    // is the measure's rest (a whole rest in 6/8), another takes the value of its duration.
    const double resolution = m_divisions > 0 ? std::max (1.0, 480.0 / m_divisions) : 1.0;
    if (n.rest && typed && ! n.measureRest && ! n.grace && ! n.chord && given > 0 && n.actualNotes == 0 && n.breves == 0
        && std::abs (gDurationUtil.GetDuration (n.valueIndex, n.dots, 0, 0) - given) > resolution)
    {
        n.measureRest = m_clock == 0 && std::abs (given - barClocks) <= resolution;
        if (! n.measureRest)
            ValueOfDuration (given, n);
    }
    if (n.measureRest && ! typed)
        n.valueIndex = 0;
    else if (! n.grace && given > 0 && ! typed)
        ValueOfDuration (given, n);
    else if (! n.grace && given > 0 && n.actualNotes > 0 && n.breves == 0)
    {
        if (! n.chord)
        {
            m_chordBackedUp = 0;
            m_chordAsLast = false;
        }
        const double plain = gDurationUtil.GetDuration (n.valueIndex, n.dots, 0, 0);
        const double timed = gDurationUtil.GetDuration (n.valueIndex, n.dots, n.actualNotes, n.normalNotes);
        // a chord's notes take its first note's time
        backedUp = n.chord ? m_chordBackedUp : CorrectingBackup (e, given);
        const double corrected = given - backedUp;
        auto& last = m_lastCorrection;
        const juce::String voiceText = e.getChildElementAllSubText ("voice", "1").trim();
        const bool likeLast = last.measure == m_measure && last.voiceText == voiceText && last.endClock == m_clock && last.valueIndex == n.valueIndex
                              && last.dots == n.dots && last.writtenActual == n.actualNotes && last.writtenNormal == n.normalNotes
                              && std::abs (last.fileCount - given) < resolution;
        const bool asLast = n.chord ? m_chordAsLast : backedUp == 0 && likeLast;
        // a ratio counted in another value that times the note closer than the ratio read as the
        // note's own, where the divisions are too coarse to tell: the other value's, the numbers
        // kept for the bracket
        const double ownTimed = ownRatio.first > 0 ? gDurationUtil.GetDuration (n.valueIndex, n.dots, ownRatio.first, ownRatio.second) : 0;
        const bool byOtherValue = ownRatio.first > 0 && backedUp == 0 && ! asLast && std::abs (timed - corrected) <= resolution
                                  && std::abs (ownTimed - corrected) < std::abs (timed - corrected);
        if (n.valueIndex > 0 && (std::abs (timed - corrected) > resolution || asLast || byOtherValue))
        {
            auto [actual, normal] = byOtherValue ? ownRatio : RatioOf (plain, given);
            if (backedUp > 0)
            {
                // the backups shorten the written ratio's time by a ratio of their own
                const auto [more, less] = SimplestRatioOf (timed, corrected, resolution);
                const int64_t a = (int64_t) n.actualNotes * more, b = (int64_t) n.normalNotes * less, g = std::gcd (a, b);
                std::tie (actual, normal) = a / g <= 255 && b / g <= 255 ? std::pair ((int) (a / g), (int) (b / g)) : RatioOf (plain, corrected);
            }
            if (asLast)
                std::tie (actual, normal) = std::pair (last.actual, last.normal);
            if (! n.chord)
            {
                m_chordBackedUp = backedUp;
                m_chordAsLast = asLast;
            }
            if (backedUp > 0 && ! n.chord)
                last = { m_measure, voiceText, -1, n.valueIndex, n.dots, n.actualNotes, n.normalNotes, given, actual, normal };
            n.writtenActual = n.actualNotes;
            n.writtenNormal = n.normalNotes;
            n.actualNotes = actual != normal ? actual : 0;
            n.normalNotes = actual != normal ? normal : 0;
            if (backedUp > 0 || asLast)
            {
                // it sounds until the next note of its voice, not on under it
                fileCount = given;
                given = gDurationUtil.GetDuration (n.valueIndex, n.dots, n.actualNotes, n.normalNotes);
                n.clocks = (int) given;
                m_fractionClock = -2; // the position after this note keeps its part of a clock
            }
        }
    }
    // the score times a breve as a whole breve, whatever ratio it stands in: one a tuplet
    // shortens takes the value and ratio that last as long. A rest becomes two wholes in its
    // own ratio instead: the bracket over its run gives each item the run's ratio.
    int wholeRests = 1;
    if (! n.grace && typed && n.valueIndex == 0 && n.breves == 0 && n.actualNotes > 0)
    {
        const double timed = gDurationUtil.GetDuration (0, n.dots, n.actualNotes, n.normalNotes);
        if (n.rest && n.dots == 0 && timed < gDurationUtil.GetClocks (0) - 0.5)
        {
            n.valueIndex = 1;
            wholeRests = 2;
        }
        else if (timed < gDurationUtil.GetClocks (0) - 0.5)
            ValueOfDuration (timed, n);
    }
    // a grace note stands in the stream of the note it leads into, so it plays before that
    // note; its head stays on the staff it is written on
    n.headStaff = n.staff;
    if (n.grace && ! n.chord)
        n.staff = GraceTargetStaff (e, fileVoice, n.staff, numStaves);
    else if (n.grace)
        n.staff = m_lastStaff;
    // a voice keeps one stream in a measure, on the staff it starts on: a note it writes on
    // the other staff keeps its time there and carries its head across
    // (a chord's note on the other staff is a note of its own there); in a part of two staves
    // (a piano's) a chord's notes on the staff of its first note stay in that note
    if (! n.chord && m_voiceStaff[n.voice] >= 0)
        n.staff = m_voiceStaff[n.voice];
    else if (! n.grace && ! n.chord)
        m_voiceStaff[n.voice] = n.staff;
    else if (! n.grace && n.headStaff == m_lastHeadStaff && numStaves == 2)
        n.staff = m_lastStaff;
    m_lastStaff = n.staff;
    m_lastHeadStaff = n.headStaff;
    if (n.unpitched)
    {
        // its instrument's key; a note naming none takes the part's only instrument
        const TXmlPart& part = m_parts[(size_t) m_partIndex];
        const auto& keys = part.unpitchedKeys;
        for (const auto& [id, key] : keys)
            if (id == n.instrument || (n.instrument.isEmpty() && keys.size() == 1))
                n.key = key;
        // without a MIDI key: the General MIDI drum its instrument is named after
        for (const auto& [id, name] : part.instruments)
            if (n.key < 0 && (id == n.instrument || (n.instrument.isEmpty() && part.instruments.size() == 1)))
                n.key = GMDrumKey (name);
    }
    n.clock = std::max (0, m_clock - m_graceOffset);
    KeepVoiceInTime (n);
    if (! n.grace && ! n.chord && e.hasAttribute ("default-x"))
        m_noteXs.emplace (std::make_tuple (m_partIndex, m_measure, n.staff, n.clock), ClampInt (AttrInt (e, "default-x"), -100000, 100000));
    if (! n.rest && ! n.unpitched && n.step >= 0)
        n.octave = std::clamp (n.octave - ShiftOctaves (n.grace ? OctaveShiftOfGrace (n.headStaff, n.clock, n.chord) : OctaveShiftAt (n.headStaff, n.clock)), 0, 9);
    // tablature is never transposed: it holds the pitches its part sounds (a guitar's written
    // octave above is taken in), an octave up, in the octave its strings' tunings are held in, so
    // that a note is its string's open pitch plus its fret; the track plays an octave down. Its
    // ties and slides find those pitches.
    const int transposed = m_parts[(size_t) m_partIndex].transposeSteps;
    if (! n.rest && ! n.unpitched && n.step >= 0 && m_pTrack->m_trackType == CTrack::kTablature)
        n.octave = std::clamp (n.octave + (transposed % 12 == 0 ? transposed / 12 : 0) + 1, -1, 9);
    if (n.clocks == 0)
        n.clocks = gDurationUtil.GetClocks (n.valueIndex) / (n.grace ? 3 : 1);
    // the 2:1 a file writes for a tremolo note's half value is the tremolo's, not a tuplet's
    if (inTwoNoteTremolo && n.actualNotes > 0)
    {
        const int g = std::gcd (n.actualNotes, 2 * n.normalNotes);
        n.actualNotes /= g;
        n.normalNotes = 2 * n.normalNotes / g;
        if (n.actualNotes == n.normalNotes)
            n.actualNotes = n.normalNotes = 0;
    }
    // a measure rest fills its measure: it lasts what the file says, whatever its value
    double exact = n.measureRest && given > 0 ? given : gDurationUtil.GetDuration (n.valueIndex, n.dots, n.actualNotes, n.normalNotes);
    const double wholeRest = exact;
    exact *= wholeRests;
    // the two notes of a tremolo between them each take half their value
    if (inTwoNoteTremolo && ! n.measureRest)
        exact /= 2;
    // a value of more dots than a note shows keeps the time the file gives it
    if (dotsDropped && typed && given > 0 && ! n.grace && ! n.measureRest && n.actualNotes == 0 && n.breves == 0)
        exact = given;
    int nominal = (int) exact;
    // a duration that only rounds the note's value in coarse divisions (a sixteenth as 4 of 17)
    // is no shorter sound: the note sounds its value, as it does once written back in clocks
    if (! n.rest && ! n.grace && typed && given > 0 && n.breves == 0 && std::abs (given - exact) < resolution)
        n.clocks = nominal;
    const int breveClocks = gDurationUtil.GetClocks (0);
    int pieces = 1;
    TXmlNote tail; // what a long, a maxima or a longer untyped note lasts past its last whole breve
    double total = 0;
    if (n.breves > 0)
        total = breveClocks * n.breves * (2.0 - std::ldexp (1.0, -n.dots));
    else if (! typed && ! n.grace && ! n.measureRest && given > breveClocks + 0.5)
        total = given;
    if (total > 0)
    {
        n.breves = std::max (n.breves, 1);
        pieces = (int) (total / breveClocks + 1e-6);
        ValueOfDuration (total - pieces * breveClocks, tail);
        tail.clocks = (int) (total - pieces * breveClocks);
        n.dots = 0;
        n.clocks = breveClocks;
        nominal = (int) total;
    }
    m_lastFraction = m_clockFraction;
    if (! n.grace && n.breves == 0)
    {
        // a tuplet's notes fall between clocks: each starts at the clock its exact place falls
        // in, as the score times them, so that spans ending on them find them there
        const double place = m_clockFraction + exact;
        nominal = (int) (place + 1e-6);
        m_clockFraction = std::max (0.0, place - nominal);
    }
    if (chordNominal >= 0)
    {
        nominal = chordNominal;
        m_clockFraction = chordEndFraction;
    }
    // where the file's duration is the rounding of the value the note takes (a tuplet's notes in
    // coarse divisions), the next backup or forward counts from the file's place
    if (! n.grace && ! n.chord && given > 0)
    {
        const double advance = nominal + m_clockFraction - m_lastFraction;
        // the note takes the time of a backup that shortens it: the backup no longer moves
        if (std::abs (advance - given) < resolution)
            m_countDrift += fileCount > 0 && backedUp > 0 ? -backedUp : advance - (fileCount > 0 ? fileCount : given);
    }
    if (m_fractionClock == -2)
    {
        m_fractionClock = m_lastCorrection.endClock = m_clock + nominal;
        m_fractionKept = m_clockFraction;
    }
    m_lastDuration = nominal;
    m_lastVoice = n.voice;
    for (int i = 0; i < numBeams; ++i)
        ReadBeam (n, *beams[i]);
    for (int i = 0; i < numNotations; ++i)
        ReadNotations (n, *notations[i]);
    // a tie written for the sound only (no tied of its type beside it) joins the notes too
    const auto soundTies = [&] (bool stops) {
        for (const auto* tie : e.getChildWithTagNameIterator ("tie"))
        {
            const juce::String type = tie->getStringAttribute ("type");
            bool drawn = false;
            for (int i = 0; i < numNotations; ++i)
                for (const auto* tied : notations[i]->getChildWithTagNameIterator ("tied"))
                    drawn = drawn || tied->getStringAttribute ("type") == type;
            if (! drawn)
                ReadTied (n, *tie, stops);
        }
    };
    // stops first: a note that ends one slur or tie and starts the next closes the old one
    m_ownTupletStops.clear();
    for (int i = 0; i < numNotations; ++i)
        CloseSpanners (n, *notations[i]);
    soundTies (true);
    // a run squeezed onto one clock (at the measure's start) keeps its order
    n.afterGrace = n.grace && ! n.chord && m_lastGraceClock == n.clock;
    if (! MakeNote (n))
        return kMusicXmlNotBuilt;
    if (wholeRests > 1)
    {
        TXmlNote second = n;
        second.clock = std::min (kMaxClock, n.clock + (int) (m_lastFraction + wholeRest + 1e-6));
        if (! MakeNote (second))
            return kMusicXmlNotBuilt;
    }
    m_lastGraceClock = n.grace ? n.clock : -1;
    if (n.arpeggiated && ! n.rest && ! n.grace && m_arpeggios.size() < kMaxPending)
        m_arpeggios.push_back ({ m_partIndex, n.measure, n.clock, n.arpeggioNumber, n.staff, n.voice, m_lastHeadLine });
    if (n.grace && ! n.chord)
        m_graceTimes[{ m_partIndex, n.measure, n.staff, n.voice, m_clock }].push_back (n.graceTime);
    for (int k = 1; k < pieces + (tail.clocks > 0 ? 1 : 0); ++k)
    {
        TXmlNote piece = n;
        piece.clock = std::min (kMaxClock, n.clock + k * breveClocks);
        if (k == pieces)
        {
            piece.valueIndex = tail.valueIndex;
            piece.dots = tail.dots;
            piece.actualNotes = tail.actualNotes;
            piece.normalNotes = tail.normalNotes;
            piece.clocks = tail.clocks;
        }
        std::fill (std::begin (piece.markType), std::end (piece.markType), -1);
        if (! MakeNote (piece))
            return kMusicXmlNotBuilt;
        if (n.rest || n.step < 0)
            continue;
        TXmlTie t;
        t.track = m_partIndex;
        t.startMeasure = t.endMeasure = n.measure;
        t.startClock = piece.clock - breveClocks;
        t.endClock = piece.clock;
        t.staff = t.endStaff = n.staff;
        t.headStaff = n.headStaff;
        t.voice = t.endVoice = n.voice;
        t.step = n.step;
        t.octave = n.octave;
        t.alter = n.alter;
        m_completeTies.push_back (t);
    }
    if (n.tremoloStrokes > 0 && ! n.chord && ! n.rest && m_pendingTremolos.size() < kMaxPending)
    {
        int before = -1; // this note is made already
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNote (it, TItemSV { n.staff, n.voice });)
            if (! static_cast<const CBarItem*> (it)->IsGrace())
                ++before;
        m_pendingTremolos.push_back ({ m_partIndex, n.measure, n.staff, n.voice, n.tremoloStrokes, n.clock, -1, before });
    }
    else if (n.tremoloStrokes < 0 && ! n.chord && ! n.rest)
    {
        const auto it = std::find_if (m_pendingTremolos.begin(), m_pendingTremolos.end(), [&n] (const TXmlTremolo& t) {
            return t.voice == n.voice && t.staff == n.staff;
        });
        if (it != m_pendingTremolos.end())
        {
            TXmlTremolo t = *it;
            m_pendingTremolos.erase (it);
            t.endClock = n.clock;
            if (t.measure == n.measure && t.track == m_partIndex && t.endClock > t.startClock)
                m_completeTremolos.push_back (t);
        }
    }
    if (n.actualNotes > 0)
        FindOwnTupletRatio (n);
    for (int i = 0; i < numNotations; ++i)
        OpenSpanners (n, *notations[i]);
    soundTies (false);
    CloseOwnTuplets (n);
    m_noteVerses = 0;
    if (! n.rest)
        for (int i = 0; i < numLyrics; ++i)
            ReadLyric (n, *lyrics[i]);
    TXmlBeamGroup& group = m_beamGroups[n.voice][n.grace ? 1 : 0];
    if (n.beamEnd && group.active)
    {
        bool allEnded = true;
        for (int i = 0; i < group.numSegments; ++i)
            allEnded = allEnded && group.segments[i].ended;
        if (allEnded)
        {
            m_completeBeams.push_back (group);
            group = TXmlBeamGroup {};
        }
    }
    m_lastNoteClock = m_clock;
    if (! n.grace)
        m_clock = std::min (kMaxClock, m_clock + nominal);
    return 0;
}

void CMusicXMLReader::ReadNotations (TXmlNote& n, const juce::XmlElement& e)
{
    for (const auto* c : e.getChildIterator())
    {
        const juce::String tag = c->getTagName();
        if (tag == "slide")
        {
            const juce::String type = c->getStringAttribute ("type");
            n.slideStart = n.slideStart || type == "start";
            n.slideStop = n.slideStop || type == "stop";
        }
        else if (tag == "articulations" || tag == "ornaments")
            ReadMarks (n, *c);
        else if (tag == "accidental-mark")
            ReadAccidentalMark (n, *c, Placement (c->getStringAttribute ("placement")));
        else if (tag == "dynamics")
        {
            TXmlDirection d;
            d.staff = n.staff;
            d.placement = Placement (c->getStringAttribute ("placement"));
            d.above = d.placement == 1;
            ReadDynamics (*c, d, n.clock);
        }
        else if (tag == "arpeggiate")
        {
            // the arrow's way: down rolls from the top
            const juce::String direction = c->getStringAttribute ("direction");
            AddMarkSlot (n, 0, 31, direction == "down" ? 1 : direction == "up" ? 2 : 0);
            n.arpeggioNumber = (int) std::clamp<int64_t> (AttrInt (*c, "number", -1), -1, 16);
            n.arpeggiated = true;
        }
        else if (tag == "fermata")
        {
            // upright (also when the type is not given) above, inverted below; the angled
            // and square shapes are the short and long forms
            const juce::String shape = c->getAllSubText().trim();
            const int form = shape == "angled" ? 1 : shape == "square" ? 2 : 0;
            if (c->getStringAttribute ("type") == "inverted")
                AddMarkSlot (n, -1, 40, form);
            else
                AddMarkSlot (n, 1, 39, form);
        }
        else if (tag == "technical")
        {
            for (const auto* t : c->getChildIterator())
            {
                if (t->hasTagName ("fret"))
                    n.fret = ClampInt (ParseInt (t->getAllSubText(), -1), -1, 26);
                else if (t->hasTagName ("string"))
                {
                    const int64_t s = ParseInt (t->getAllSubText(), 0) - 1;
                    n.string = s >= 0 && s < 8 ? (int) s : -1;
                }
                else if (t->hasTagName ("fingering"))
                {
                    const int64_t finger = ParseInt (t->getAllSubText(), 0);
                    if (finger >= 1 && finger <= 5)
                        AddMarkSlot (n, Placement (t->getStringAttribute ("placement")), 7 + (int) finger);
                }
                else if (MarkType (t->getTagName()) >= 0)
                    AddMarkSlot (n, Placement (t->getStringAttribute ("placement")), MarkType (t->getTagName()));
            }
        }
    }
}

void CMusicXMLReader::ReadAccidentalMark (TXmlNote& n, const juce::XmlElement& e, int placement)
{
    const juce::String a = e.getAllSubText().trim();
    // a three-quarter tone keeps its semitone, as the alter of a note does (the quarter is dropped)
    const int type = a == "flat" || a == "three-quarters-flat" ? 13 : a == "sharp" || a == "three-quarters-sharp" ? 14 : a == "natural" ? 15 : -1;
    if (type >= 0)
        AddMarkSlot (n, placement, type);
    // no mark shows a double accidental: a trill plays it as its interval
    else if (placement != -1 && (a == "double-sharp" || a == "sharp-sharp" || a == "flat-flat"))
        n.trillAlter = a == "flat-flat" ? -2 : 2;
}

void CMusicXMLReader::ReadMarks (TXmlNote& n, const juce::XmlElement& e)
{
    const juce::XmlElement* ornament = nullptr; // the last ornament sign read, for its height
    for (const auto* c = e.getFirstChildElement(); c != nullptr; c = c->getNextElement())
    {
        const juce::String tag = c->getTagName();
        int placement = Placement (c->getStringAttribute ("placement"));
        if (tag == "wavy-line")
        {
            ReadWavyLine (n, *c);
            n.underTrillLine = true;
            continue;
        }
        if (tag == "tremolo")
        {
            const int64_t strokes = ParseInt (c->getAllSubText(), 0);
            const juce::String type = c->getStringAttribute ("type");
            // a tremolo between two notes joins them by its strokes once both are made
            if (type == "start" && strokes >= 0 && strokes <= 8 && strokes + n.beamLines >= 1)
                n.tremoloStrokes = (int) std::min<int64_t> (strokes + n.beamLines, 4);
            else if (type == "stop")
                n.tremoloStrokes = -1;
            else if (type != "start" && strokes >= 1 && strokes <= 4)
                AddMarkSlot (n, placement, 31 + (int) strokes);
            continue;
        }
        if (tag == "accidental-mark")
        {
            // the accidental of an ornament's upper note, or of its lower one where it stands
            // under the sign: its side, unless the file names it, by its height against the sign's
            if (placement == 0 && ornament != nullptr && c->hasAttribute ("default-y") && ornament->hasAttribute ("default-y"))
                placement = c->getDoubleAttribute ("default-y") < ornament->getDoubleAttribute ("default-y") ? -1 : 1;
            // under a trill's line it alters the trill's upper note
            if (placement == 0 && ornament == nullptr && n.underTrillLine)
                placement = 1;
            ReadAccidentalMark (n, *c, placement);
            continue;
        }
        if (tag == "trill-mark" || tag == "turn" || tag == "delayed-turn" || tag == "inverted-turn" || tag == "mordent"
            || tag == "inverted-mordent" || tag == "delayed-inverted-turn" || tag == "shake")
            ornament = c;
        int type = MarkType (tag);
        if ((type == 3 || type == 4) && c->getStringAttribute ("long") == "yes")
            type = 5;
        // an accent directly paired with a staccato is one mark
        const auto* next = c->getNextElement();
        if (next != nullptr && ((tag == "accent" && next->hasTagName ("staccato")) || (tag == "staccato" && next->hasTagName ("accent"))))
        {
            type = 17;
            c = next;
        }
        if (type >= 0)
            AddMarkSlot (n, placement, type, MarkVariant (*c), MarkPlayType (*c, type));
    }
}

void CMusicXMLReader::ReadBeam (TXmlNote& n, const juce::XmlElement& e)
{
    const int number = (int) ParseInt (e.getStringAttribute ("number", "1"), 1);
    if (number < 1 || number > 8)
        return; // beyond the levels a beam can draw
    const int level = number - 1;
    const juce::String text = e.getAllSubText().trim();
    TXmlBeamGroup& g = m_beamGroups[n.voice][n.grace ? 1 : 0];
    n.beamed = true;
    auto endAt = [&n] (TXmlBeamSegment& seg) {
        seg.endMeasure = n.measure;
        seg.endClock = n.clock;
        seg.endStaff = n.headStaff;
    };
    auto add = [&] (bool ended, int hook) {
        if (g.numSegments >= TXmlBeamGroup::kMaxSegments)
            return;
        if (! g.active)
        {
            // the beam starts where its first line starts, not where a later one does
            g.track = m_partIndex;
            g.startMeasure = n.measure;
            g.startClock = n.clock;
            g.staff = n.staff;
            g.voice = n.voice;
            g.grace = n.grace;
            g.active = true;
        }
        TXmlBeamSegment& seg = g.segments[g.numSegments++];
        seg = {};
        seg.level = level;
        seg.open = ! ended;
        seg.ended = ended;
        seg.hook = hook;
        seg.startMeasure = n.measure;
        seg.startClock = n.clock;
        seg.startStaff = n.headStaff;
        endAt (seg);
    };
    auto openAt = [&g] (int lvl) -> TXmlBeamSegment* {
        for (int i = g.numSegments - 1; i >= 0; --i)
            if (g.segments[i].level == lvl && g.segments[i].open && ! g.segments[i].ended)
                return &g.segments[i];
        return nullptr;
    };
    if (text == "begin")
    {
        if (number == 1)
            g = TXmlBeamGroup {};
        add (false, 0);
    }
    else if (text == "continue")
    {
        if (TXmlBeamSegment* seg = openAt (level))
            endAt (*seg);
        else
        {
            if (number == 1)
                g = TXmlBeamGroup {};
            add (false, 0);
        }
    }
    else if (text == "end")
    {
        n.beamEnd = true;
        for (int i = 0; i < g.numSegments; ++i)
        {
            TXmlBeamSegment& seg = g.segments[i];
            if (seg.ended || (number != 1 && (seg.level != level || ! seg.open)))
                continue;
            endAt (seg);
            seg.ended = true;
        }
    }
    else if (text == "backward hook")
        add (true, -1);
}

bool CMusicXMLReader::MakeBeam (const TXmlBeamGroup& g)
{
    CScore& s = *m_pScore;
    CTrkBar* tb = s.GetTrkBar (g.track, g.startMeasure);
    CBar* bar = s.GetBar (g.startMeasure);
    if (tb == nullptr || bar == nullptr || g.numSegments == 0)
        return true; // nothing to hold the beam: its notes keep their flags
    const TItemSV sv { g.staff, g.voice };
    // the clocks the notes were read at, where a short first measure's notes have moved since
    const auto shifted = [&s, &g] (int measure, int clock) {
        CBar* at = s.GetBar (measure);
        CTrkBar* atb = s.GetTrkBar (g.track, measure);
        return at != nullptr && atb != nullptr ? clock + PickupShift (*at, *atb) : clock;
    };
    const int startClock = shifted (g.startMeasure, g.startClock);
    // a grace beam stands at the clock its grace notes have once laid out: that of their note
    // (read before the beam is made: making it may move the track bar's records)
    const CBarItem* firstGrace = g.grace ? ItemMadeAt (tb, sv, true, startClock, false) : nullptr;
    const int beamClock = firstGrace != nullptr ? firstGrace->GetClock() : startClock;
    const int beamSlot = firstGrace != nullptr ? firstGrace->m_slot : bar->ClockToSlot (startClock, false);
    firstGrace = nullptr;
    auto* beam = static_cast<CBeam*> (tb->CreateItem (BEAM_OBJ, beamClock));
    if (beam == nullptr)
        return false;
    TInsertRecord rec;
    rec.voice = g.voice;
    rec.clock = beamClock;
    rec.slot = beamSlot;
    rec.staff = g.staff;
    rec.bGrace = g.grace;
    beam->IBarItemAt (rec);
    if (g.numSegments > 1)
    {
        beam = static_cast<CBeam*> (tb->ResizeItem (beam, 16 * (g.numSegments - 1)));
        if (beam == nullptr)
            return false;
    }
    beam->m_numSegments = (uint8_t) g.numSegments;
    beam->SetStartStaff (g.segments[0].startStaff);
    beam->SetEndStaff (g.segments[0].endStaff);
    for (int i = 0; i < g.numSegments; ++i)
    {
        const TXmlBeamSegment& in = g.segments[i];
        const int segStart = shifted (in.startMeasure, in.startClock), segEnd = shifted (in.endMeasure, in.endClock);
        TBeamSegment* out = beam->GetSegment (i);
        std::memset ((void*) out, 0, sizeof (TBeamSegment));
        out->SetLevel (in.level + 1);
        out->Set (TBeamSegment::kFractional, in.hook != 0);
        out->Set (TBeamSegment::kFractionalLeft, in.hook < 0);
        out->startBar = (uint8_t) std::clamp (in.startMeasure - g.startMeasure, 0, 255);
        out->endBar = (uint8_t) std::clamp (in.endMeasure - g.startMeasure, 0, 255);
        // a grace beam's ends lie on its grace notes, the first and last made at their clocks
        int startSlot = -1;
        if (g.grace)
            if (CBarItem* first = ItemMadeAt (s.GetTrkBar (g.track, in.startMeasure), sv, true, segStart, false))
                startSlot = first->m_slot;
        if (startSlot < 0)
            if (CBar* sb = s.GetBar (in.startMeasure))
                startSlot = sb->ClockToSlot (segStart, false);
        out->startSlot = (int16_t) std::max (startSlot, 0);
        // the end lies on the note (else the rest) of the stream at the end clock
        int endSlot = -1;
        if (CTrkBar* etb = s.GetTrkBar (g.track, in.endMeasure))
        {
            if (g.grace)
            {
                if (CBarItem* end = ItemMadeAt (etb, sv, true, segEnd, true))
                    endSlot = end->m_slot;
            }
            else
                for (CScoreItem* it = nullptr; endSlot < 0 && etb->GetNextNoteRest (it, sv);)
                    if (it->GetClock() == segEnd && ! static_cast<CRawHead*> (it)->IsGrace())
                        endSlot = static_cast<CBarItem*> (it)->m_slot;
        }
        if (endSlot < 0)
            if (CBar* eb = s.GetBar (in.endMeasure))
                endSlot = eb->ClockToSlot (segEnd, false);
        out->endSlot = (int16_t) std::max (endSlot, 0);
    }
    CAutoBeam beamer;
    beamer.Init (LayoutContextOf (&s, Layout()), tb, false, 0, g.grace);
    beam = beamer.RebuildBeam (beam, 1);
    if (beam == nullptr)
        return false;
    if (beam->IsDeleted())
        return true;
    // a group over notes that take no beam (a quarter, say) leaves one note: no beam, its flag
    int held = 0;
    for (int d = 0; d <= beam->GetEndBar() && held < 2; ++d)
        if (CTrkBar* itb = s.GetTrkBar (g.track, g.startMeasure + d))
            for (CScoreItem* it = nullptr; held < 2 && itb->GetNextNote (it, sv);)
                held += beam->Contains (static_cast<CBarItem*> (it), tb, itb) ? 1 : 0;
    if (held < 2)
        beam->Delete (Layout(), tb);
    return true;
}

// The side an ornament's accidental with no placement of its own is read on: a mordent's on its
// auxiliary note's; a turn's below when it makes the note below a leading tone that the note
// above does not take (a sharp on a turn over G in E flat major is F sharp), else above.
int CMusicXMLReader::OrnamentAccidentalSide (const CRawHead& item, const TXmlNote& n, int accidentalType) const
{
    int ornament = -1;
    for (int i = 0; i < 4; ++i)
        if (n.markType[i] >= 3 && n.markType[i] <= 6)
            ornament = i;
    if (ornament < 0 || item.GetStatus() != NOTE_OBJ)
        return 0;
    if (n.markType[ornament] != 6)
        return n.markVariant[ornament] == 1 ? -1 : 1;
    const CHead* head = static_cast<const CRawNote&> (item).GetHead (0);
    const int clef = ClefInForce (n.headStaff, n.clock);
    const int alteration = accidentalType == 13 ? -1 : accidentalType == 14 ? 1 : 0;
    const int main = head->pitch;
    const int upper = gPitchUtil.SPosToPitch (head->sPos + 1, clef, 0) + alteration;
    const int lower = gPitchUtil.SPosToPitch (head->sPos - 1, clef, 0) + alteration;
    const bool leadsBelow = main - lower == 1 && gPitchUtil.SPosToPitch (head->sPos - 1, clef, m_keyInForce) != lower;
    return leadsBelow && (upper - main < 1 || upper - main > 2) ? -1 : 1;
}

CRawHead* CMusicXMLReader::AddMarks (CRawHead* item, const TXmlNote& n)
{
    for (int i = 0; i < 4; ++i)
    {
        if (n.markType[i] < 0)
            continue;
        alignas (8) uint8_t bytes[TMark::kMaxLength] {};
        auto* mark = reinterpret_cast<TMark*> (bytes);
        item->InitMark (m_pTrack, mark, n.markType[i], 0, false);
        mark->SetVariant (n.markVariant[i]);
        if (mark->IsMordentOrTurn())
            mark->SetPlayType (n.markPlayType[i]);
        int placement = n.markPlacement[i];
        if (placement == 0 && mark->IsTrillAccidental())
            placement = OrnamentAccidentalSide (*item, n, n.markType[i]);
        if (placement == 0 && m_pTrack->m_trackType == CTrack::kPercussion && n.voice == 0)
            placement = 1;
        if (placement == 1)
            mark->flags = (uint8_t) ((mark->flags | TMark::kDrawAbove) & ~TMark::kFlip);
        else if (placement == -1)
            mark->flags = (uint8_t) (mark->flags & ~TMark::kDrawAbove);
        // one over a note under a trill's line (none of its own) stands over the line
        if (placement == 1 && mark->IsTrillAccidental() && n.underTrillLine && OrnamentSign (n) < 0)
            mark->vOffset = (int16_t) (mark->vOffset + kOverTrillLine);
        // an accidental under a turn or mordent takes the sign's place; the sign goes up over it
        if (placement == -1 && mark->IsTrillAccidental())
            for (int k = 0; k < item->GetNumMarks(); ++k)
                if (const TMark* sign = item->GetMark (k); sign != nullptr && sign->IsMordentOrTurn() && ! sign->IsFlipped())
                    mark->vOffset = sign->vOffset;
        if (CRawHead* moved = item->AddMark (*m_pTrkBar, mark))
            item = moved;
    }
    return item;
}

void CMusicXMLReader::SetTrillInterval (CRawNote& note, const TXmlNote& n, int clef) const
{
    if (n.trillAlter == 0)
        return;
    const CHead* head = note.GetHead (0);
    const int interval = gPitchUtil.SPosToPitch (head->sPos + 1, clef, 0) + n.trillAlter - head->pitch;
    for (int i = 0; i < note.GetNumMarks() && interval >= 1 && interval <= 12; ++i)
        if (TMark* m = note.GetMark (i); m != nullptr && m->IsTrill())
            m->trill.interval = (uint8_t) interval;
}

int CMusicXMLReader::HeadPitch (const TXmlNote& n, int clef, int* pSPos) const
{
    // an unpitched note without a display position sits on the staff's middle line
    const bool placed = n.step >= 0;
    int pitch = placed ? std::clamp (gPitchUtil.StepToPitchClass (n.step, 0) + n.alter + 12 * n.octave + 12, 0, 127)
                       : gPitchUtil.SPosToPitch (0, clef == 11 || clef == 12 ? 0 : clef, 0);
    const int sPos = placed ? std::clamp (gPitchUtil.StepToSPos (n.step, clef, 0) + 7 * n.octave - 28, -60, 60) : 0;
    if (n.key >= 0)
        pitch = n.key;
    else if (n.unpitched && m_pTrack->m_trackType == CTrack::kPercussion && m_pTrack->GetDrumVoiceAt (sPos) >= 0)
        pitch = m_pTrack->SPosToPitch (sPos, n.voice, clef, 0); // the drum map's sound at that line
    if (pSPos != nullptr)
        *pSPos = sPos;
    return pitch;
}

bool CMusicXMLReader::MakeNote (TXmlNote& n)
{
    CTrkBar* tb = m_pTrkBar;
    const int clef = ClefInForce (n.headStaff, n.clock);
    TInsertRecord rec;
    rec.voice = n.voice;
    rec.clock = n.clock;
    rec.slot = 0; // slots are given when the measure's beat chart is built
    rec.staff = n.staff;
    rec.dots = n.dots;
    rec.bGrace = n.grace;
    rec.tupletTop = n.actualNotes;
    rec.tupletBot = n.normalNotes;
    rec.track = m_pTrack;
    rec.trkBar = tb;
    if (n.rest)
    {
        int sPos;
        if (n.step >= 0)
            sPos = gPitchUtil.StepToSPos (n.step, clef, 0) + 7 * n.octave - 27;
        else if (n.voice == 0)
            sPos = n.valueIndex / 2 + 2;
        else if (n.voice == 1)
            sPos = -(n.valueIndex / 2) - 2 - (n.valueIndex == 2 ? 1 : 0);
        else
            sPos = m_lastRestSPos;
        m_lastRestSPos = sPos;
        bool hasMark = false;
        for (int t : n.markType)
            hasMark = hasMark || t >= 0;
        // a whole-measure rest is left to the measure's own display
        if (n.valueIndex == 0 && m_pBar->GetBarClocks() <= 1920 && ! hasMark)
            return true;
        // one that keeps a fermata is made as the whole rest such a measure shows
        if (n.valueIndex == 0 && m_pBar->GetBarClocks() <= 1920)
            n.valueIndex = 1;
        // after the grace notes already made at this clock (a run at a measure start has no
        // earlier clock to take): they lead into this item, not the next one
        auto* r = static_cast<CRest*> (tb->CreateItem (REST_OBJ, n.clock, ! n.grace));
        if (r == nullptr)
            return false;
        // a measure rest of a meter between a whole and a breve shows as the whole rest
        const bool wholeRest = n.measureRest && n.valueIndex == 0 && m_pBar->GetBarClocks() < gDurationUtil.GetClocks (0);
        rec.value = (wholeRest ? 1 : n.valueIndex) - 7;
        // a measure rest shorter than a whole shows the whole rest and lasts its measure
        const int length = n.clocks > 0 ? n.clocks : m_pBar->GetBarClocks();
        if (n.measureRest && rec.value == 1 - 7 && n.actualNotes == 0 && length > 0 && length < gDurationUtil.GetClocks (1))
        {
            const auto [actual, normal] = RatioOf (gDurationUtil.GetClocks (1), length);
            rec.dots = 0;
            rec.tupletTop = actual != normal ? actual : 0;
            rec.tupletBot = actual != normal ? normal : 0;
        }
        rec.sPos = std::clamp (sPos, -60, 60);
        rec.bSPosChosen = true;
        r->IBarItemAt (rec);
        r->SetValueFlag (CRawHead::kGrace, n.grace);
        r->SetHidden (n.hiddenRest || m_pTrack->m_trackType == CTrack::kTablature);
        if (n.step < 0)
            m_provisionalRests.emplace_back (n.staff * 8 + n.voice, n.clock);
        // a rest keeps its fermatas and pauses; it refuses other marks
        AddMarks (r, n);
        return true;
    }
    if (n.step < 0 && ! n.unpitched)
        return true; // a note without pitch has nothing to show
    int sPos = 0;
    const int pitch = HeadPitch (n, clef, &sPos);

    CRawNote* note = nullptr;
    if (n.chord)
    {
        // the chord's first note: same staff, voice and grace flag at this clock
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
        {
            auto* c = static_cast<CRawNote*> (it);
            if (c->GetClock() == n.clock && c->GetStaff() == n.staff && c->GetVoice() == n.voice && c->IsGrace() == n.grace)
                note = c;
        }
    }
    CHead* h;
    if (note != nullptr && note->m_numParts < CRawNote::kMaxHeads)
    {
        note = static_cast<CRawNote*> (tb->ResizeItem (note, 16));
        if (note == nullptr)
            return false;
        h = reinterpret_cast<CHead*> (note->Bytes() + CRawNote::kFixedLength + 16 * note->m_numParts);
        // marks follow the heads: the resize added room at the record's end
        const int marksLen = note->GetMarksLength();
        if (marksLen > 0)
            std::memmove (reinterpret_cast<uint8_t*> (h) + 16, h, (size_t) marksLen);
        ++note->m_numParts;
        std::memset ((void*) h, 0, sizeof (CHead));
        // a chord sounds, at its full size, when any of its notes is not a cue note: the heads
        // of one item cannot be silenced apart
        if (! n.cue && note->IsMute())
        {
            note->SetMute (false);
            note->SetScalePct (n.grace ? 60 : 0);
        }
    }
    else
    {
        // a chord note on another staff than its first note becomes a note of its own
        auto* created = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, n.clock, ! n.grace || n.afterGrace));
        if (created == nullptr)
            return false;
        rec.value = n.valueIndex;
        rec.sPos = sPos;
        rec.pitch = pitch;
        rec.stemDir = n.stem;
        rec.headClocks = n.clocks;
        rec.onVelocity = kImportedNoteVelocity;
        rec.offVelocity = 1;
        created->IBarItemAt (ChainOf (*tb), rec);
        note = created;
        note->SetValueFlag (CRawHead::kRhythmic, false);
        // a cue note takes its time but does not sound
        if (n.cue)
        {
            note->SetScalePct (75);
            note->SetMute (true);
        }
        if (n.grace)
            note->SetScalePct (60);
        note->SetValueFlag (CRawHead::kBeamed, n.beamed);
        note->SetStemHeight (0);
        note->SetHidden (n.hidden);
        // an unpitched note under a percussion clef of a pitched part has no sound of its own
        if (n.unpitched && n.key < 0 && m_pTrack->m_trackType != CTrack::kPercussion && (clef == 11 || clef == 12))
            note->SetMute (true);
        note->m_shapeByte |= CRawNote::kWasRecorded;
        // a grace note shows its slash only where the file writes one
        if (n.grace && ! n.graceSlash)
            note->m_shapeByte |= CRawNote::kHideSlash;
        h = note->GetHead (0);
    }
    h->flags = 0;
    // tie and glissando bits are set by their items, once made
    h->Set (CHead::kSlideIn, n.slideStop);
    h->Set (CHead::kSlideOut, n.slideStart);
    h->SetStaff (n.headStaff);
    h->Set (CHead::kLockAcc, n.accidentalGiven);
    h->Set (CHead::kCourtesy, n.accidentalParen);
    const int acc = AccidentalCode (n.alter, n.accidentalGiven);
    h->SetAccidental (acc);
    // the file says where an accidental shows
    h->Set (CHead::kShowAcc, n.accidentalGiven && acc != 0);
    h->accOffset = 0;
    h->sPos = (int8_t) sPos;
    m_lastHeadLine = h->sPos - 32 * h->GetStaff();
    h->scalePct = 0;
    h->pitch = (uint8_t) pitch;
    h->onVelocity = kImportedNoteVelocity;
    h->offVelocity = 1;
    h->clocks = (uint16_t) std::clamp (n.clocks, 0, 65535);
    h->offsetTime = 0;
    if (n.headType > 0)
        h->SetHeadTypeBits (n.headType);
    else if (n.headType < 0)
        h->Set (CHead::kHidden, true);
    if (n.string >= 0 && n.fret >= 0 && m_pTrack->m_trackType == CTrack::kTablature)
    {
        note->m_shapeByte |= CRawNote::kIsTablature;
        h->SetHeadTypeBits (32 + n.fret);
        int8_t positions[8] {};
        const int count = m_pTrack->GetStringSPositions (positions);
        if (n.string < count && n.string < 8)
            h->sPos = positions[n.string];
    }
    if (note->m_numParts == 1)
    {
        note = static_cast<CRawNote*> (AddMarks (note, n)); // adding may move the record
        SetTrillInterval (*note, n, clef);
    }
    else
    {
        // the note holds one mark list for the chord: a later head adds the marks it does not
        // hold yet (a tremolo or an arpeggio written on another note than the first; a mark
        // already there would be taken away again)
        TXmlNote added = n;
        for (int i = 0; i < 4; ++i)
        {
            bool had = false;
            for (int k = 0; k < note->GetNumMarks(); ++k)
                if (const TMark* m = note->GetMark (k); m != nullptr && m->type == n.markType[i])
                    had = true;
            if (had)
                added.markType[i] = -1;
        }
        note = static_cast<CRawNote*> (AddMarks (note, added));
        // a tremolo mark gives the heads it finds one sounding length; a head that joins the
        // chord after it takes that length too, or its strokes would outrun the others'
        for (int k = 0; k < note->GetNumMarks(); ++k)
            if (const TMark* m = note->GetMark (k); m != nullptr && m->IsTremolo())
            {
                note->GetHead (note->m_numParts - 1)->clocks = note->GetHead (0)->clocks;
                break;
            }
    }
    note->RedoHeads();
    return true;
}
