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

int CMusicXMLReader::ClefInForce (int staff) const
{
    if (staff >= 0 && staff < kMaxClefStaves && m_clefInForce[staff] >= 0)
        return m_clefInForce[staff];
    if (CLine* line = m_pScore->GetLine (0))
        if (const CStaff* st = line->GetStaff (m_partIndex))
            return st->GetClef (staff);
    return m_pTrack != nullptr ? m_pTrack->GetClef() : 0;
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
    m_clockFraction = m_lastFraction = 0;
    m_lastGraceClock = -1;
    std::fill (std::begin (m_voiceStaff), std::end (m_voiceStaff), -1);
    m_provisionalRests.clear();
    m_stoppedOctaves.clear();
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

    for (const auto* c : e.getChildIterator())
    {
        const juce::String tag = c->getTagName();
        int err = 0;
        if (tag == "barline")
            err = ReadBarline (*c);
        else if (tag == "attributes")
            err = ReadAttributes (*c);
        else if (tag == "note")
            err = ReadNote (*c);
        else if (tag == "sound" && AttrReal (*c, "tempo", 0) >= 1)
            SoundTempo ((int) std::lround (std::min (AttrReal (*c, "tempo", 0), 1000.0)), std::clamp (m_clock, 0, kMaxClock));
        else if (tag == "direction")
            err = ReadDirection (*c);
        else if (tag == "harmony")
            err = ReadHarmony (*c);
        else if (tag == "backup")
        {
            if (m_clock != 0)
                m_clock = std::max (0, m_clock - DurationToClocks (ChildInt (*c, "duration")));
            m_lastNoteClock = m_clock;
            m_clockFraction = 0;
        }
        else if (tag == "forward")
        {
            m_clock = std::min (kMaxClock, m_clock + DurationToClocks (ChildInt (*c, "duration")));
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
    }
    part.measures[(size_t) index].free = m_bFreeMeter;
    FinishMeasure();
    return 0;
}

void CMusicXMLReader::FinishMeasure()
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
    FillGaps (voicesWithNotes);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, REST_OBJ);)
    {
        auto* r = static_cast<CRest*> (it);
        const int staff = r->GetStaff() & 7;
        // the measure shows its own rest, unless the file's holds a fermata
        if (! staffHasNotes[staff] && r->GetNumMarks() == 0)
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
    static const int kValues[] = { 1920, 960, 480, 240, 120, 60, 30, 15 };
    for (const TGap& g : gaps)
    {
        int clock = g.from;
        for (int v = 0; v < (int) std::size (kValues) && clock < g.to;)
        {
            if (clock + kValues[v] > g.to)
            {
                ++v;
                continue;
            }
            auto* r = static_cast<CRest*> (m_pTrkBar->CreateItem (REST_OBJ, clock));
            if (r == nullptr)
                return;
            TInsertRecord rec;
            rec.voice = g.voice;
            rec.clock = clock;
            rec.staff = g.staff;
            rec.value = v + 1 - 7;
            rec.sPos = g.voice == 0 ? 0 : -4;
            rec.bSPosChosen = true;
            r->IBarItemAt (rec);
            r->SetHidden (clock < g.hiddenTo);
            m_provisionalRests.emplace_back (g.staff * 8 + g.voice, clock);
            clock += kValues[v];
        }
    }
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
        // the staves of every system take the strings' lines
        m_pTrack->SetNumStrings (std::max<int> (1, m_pTrack->m_numStrings));
        m_pTrack->SetStaffSize (m_pTrack->m_staffSize * 125 / 100, true);
    }
    if (staff == 0 || clef == 11 || clef == 13)
        m_clefInForce[staff] = clef;
    return 0;
}

bool CMusicXMLReader::MakeClef (int measure, int clock, int staff, int clef)
{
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
