// Directions of an imported MusicXML document: words, tempo and metronome marks, dynamics,
// wedges, octave shifts, pedals, segno and coda, endings, lyrics and harmony; and the broken
// directions a file may hold.
#include <tuple>
#include "score/TLayoutContext.h"
#include "drawing/CArtist.h"
#include "formats/MusicXMLTestSupport.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNameLookup.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "app/TPreferences.h"

namespace
{
template <class T>
std::vector<std::pair<int, T*>> BarItems (CScore& s, int type)
{
    std::vector<std::pair<int, T*>> out;
    for (int b = 0; b < s.GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, type);)
            out.emplace_back (b, static_cast<T*> (it));
    return out;
}

juce::String Direction (const juce::String& types, const juce::String& extra = {}, const juce::String& attrs = {})
{
    return "<direction" + attrs + ">" + types + extra + "</direction>";
}
juce::String Type (const juce::String& inner) { return "<direction-type>" + inner + "</direction-type>"; }
} // namespace

class MusicXMLDirectionsTest : public MusicXMLFixture
{
protected:
    // The places below were measured under the preferences a test process starts with; other
    // tests leave theirs behind.
    void SetUp() override
    {
        MusicXMLFixture::SetUp();
        m_savedPrefs = gPrefs;
        gPrefs = TPreferences {};
    }
    void TearDown() override
    {
        gPrefs = m_savedPrefs;
        MusicXMLFixture::TearDown();
    }
    TPreferences m_savedPrefs;

    std::unique_ptr<CScore> OpenMeasures (const juce::StringArray& measures, const juce::String& header = {})
    {
        juce::String body;
        for (int i = 0; i < measures.size(); ++i)
            body << "<measure number=\"" << (i + 1) << "\">" << (i == 0 ? Attr() : juce::String()) << measures[i] << "</measure>";
        int err = -1;
        auto s = Open (Write ("directions.xml", OnePart (body, header)), &err);
        EXPECT_EQ (err, 0);
        return s;
    }
    static juce::String Whole (const char* step = "C", int octave = 5) { return Note (step, octave, 4, "whole"); }
};

TEST_F (MusicXMLDirectionsTest, WordsBecomeTextsExpressionsTempoMarksOrHairpins)
{
    struct Case
    {
        const char* name;
        juce::String direction;
        int text, expression, tempo, hairpin;
    } cases[] = {
        { "pizz.", Direction (Type ("<words>pizz.</words>")), 1, 0, 0, 0 },
        { "arco", Direction (Type ("<words>arco</words>")), 0, 1, 0, 0 },
        { "Allegro without sound", Direction (Type ("<words>Allegro</words>")), 0, 1, 0, 0 },
        { "sound without tempo", Direction (Type ("<words>dolce</words>"), "<sound dynamics=\"80\"/>"), 0, 1, 0, 0 },
        { "cresc.", Direction (Type ("<words>cresc.</words>")), 0, 0, 0, 1 },
        { "empty words", Direction (Type ("<words></words>")), 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenMeasures ({ c.direction + Whole() });
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (CountItems (*s, 0, TEXT_OBJ), c.text);
        EXPECT_EQ (CountItems (*s, 0, EXPRESSION_OBJ), c.expression);
        EXPECT_EQ ((int) BarItems<CTempo> (*s, TEMPO_OBJ).size(), c.tempo);
        EXPECT_EQ (CountItems (*s, 0, HAIRPIN_OBJ), c.hairpin);
    }
    auto s = OpenMeasures ({ Direction (Type ("<words>cresc.</words>")) + Whole() });
    const auto pins = TrackItems<CHairpin> (*s, HAIRPIN_OBJ);
    ASSERT_EQ (pins.size(), 1u);
    EXPECT_TRUE (pins[0]->UsesText());
    EXPECT_EQ (pins[0]->GetText(), "cresc.");
    auto a = OpenMeasures ({ Direction (Type ("<words>arco</words>")) + Whole() });
    const auto expr = TrackItems<CExpression> (*a, EXPRESSION_OBJ);
    ASSERT_EQ (expr.size(), 1u);
    EXPECT_EQ (expr[0]->GetText(), "arco");
    auto p = OpenMeasures ({ Direction (Type ("<words>pizz.</words>")) + Whole() });
    const auto texts = TrackItems<CText> (*p, TEXT_OBJ);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0]->GetText(), "pizz.");
}

TEST_F (MusicXMLDirectionsTest, TempoMarksKeepTheirBeatUnit)
{
    // words under a sound tempo: a quarter mark with the words as its text
    auto s = OpenMeasures ({ Direction (Type ("<words>Allegro</words>"), "<sound tempo=\"132\"/>") + Whole() });
    auto marks = BarItems<CTempo> (*s, TEMPO_OBJ);
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_EQ (marks[0].second->GetText(), "Allegro");
    EXPECT_EQ (marks[0].second->GetNoteHead(), 3);
    EXPECT_EQ (marks[0].second->GetValue(), 13200);
    EXPECT_EQ (marks[0].second->GetQuarterTempo(), 13200);

    struct Case
    {
        const char* unit;
        bool dot;
        int perMinute, head, quarterTempo;
    } cases[] = {
        { "half", false, 60, 2, 12000 },
        { "quarter", true, 80, 3, 12000 },
        { "eighth", false, 120, 4, 6000 },
        { "16th", false, 240, 5, 6000 },
        { "sixteenth", false, 240, 5, 6000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unit);
        const juce::String metro = juce::String ("<metronome><beat-unit>") + c.unit + "</beat-unit>" + (c.dot ? "<beat-unit-dot/>" : "") + "<per-minute>"
                                   + juce::String (c.perMinute) + "</per-minute></metronome>";
        auto m = OpenMeasures ({ Direction (Type (metro)) + Whole() });
        marks = BarItems<CTempo> (*m, TEMPO_OBJ);
        ASSERT_EQ (marks.size(), 1u);
        EXPECT_EQ (marks[0].second->GetNoteHead(), c.head);
        EXPECT_EQ (marks[0].second->GetValue(), c.perMinute * 100);
        EXPECT_EQ (marks[0].second->GetQuarterTempo(), c.quarterTempo);
        EXPECT_TRUE (marks[0].second->Has (CTempo::kShowMetro));
    }
    // a metronome without a figure and without sound makes nothing
    auto none = OpenMeasures ({ Direction (Type ("<metronome><beat-unit>half</beat-unit></metronome>")) + Whole() });
    EXPECT_TRUE (BarItems<CTempo> (*none, TEMPO_OBJ).empty());
}

TEST_F (MusicXMLDirectionsTest, DynamicsAndWedges)
{
    auto s = OpenMeasures ({ Direction (Type ("<dynamics><f/></dynamics>") + Type ("<wedge type=\"crescendo\"/>")) + Note ("C", 5, 2, "half")
                                 + Direction (Type ("<wedge type=\"stop\"/>")) + Note ("D", 5, 2, "half"),
                             Direction (Type ("<wedge type=\"diminuendo\" number=\"2\"/>")) + Note ("C", 5, 2, "half") + Note ("D", 5, 2, "half"),
                             Direction (Type ("<wedge type=\"stop\" number=\"2\"/>")) + Direction (Type ("<dynamics><sfz/></dynamics>")) + Whole() });
    ASSERT_NE (s, nullptr);
    const auto dyn = TrackItems<CDynamic> (*s, DYNAMIC_OBJ);
    ASSERT_EQ (dyn.size(), 2u);
    EXPECT_EQ (dyn[0]->GetKind(), 6);  // f
    EXPECT_EQ (dyn[1]->GetKind(), 12); // sfz
    // a three-letter name stands 50 units further right than a one-letter one
    EXPECT_EQ (dyn[1]->m_hOffset - dyn[0]->m_hOffset, 50);
    // a velocity from the track's table, as a dynamic entered on a track without a volume controller
    EXPECT_EQ (dyn[0]->GetPlayType(), 0);
    EXPECT_EQ (dyn[0]->GetValue(), s->GetTrack (0)->m_dynamics[6]);
    const auto pins = TrackItems<CHairpin> (*s, HAIRPIN_OBJ);
    ASSERT_EQ (pins.size(), 2u);
    EXPECT_TRUE (pins[0]->IsCrescendo());
    EXPECT_EQ (pins[0]->GetClock(), 0);
    EXPECT_EQ (pins[0]->m_endBar, 0);
    EXPECT_EQ (pins[0]->m_startHOffset, 200); // after the f at its clock
    EXPECT_FALSE (pins[1]->IsCrescendo());
    EXPECT_EQ (pins[1]->m_endBar, 1);

    // a stop without a start, an unknown dynamic and a dynamics element without a child
    auto broken = OpenMeasures ({ Direction (Type ("<wedge type=\"stop\"/>")) + Direction (Type ("<dynamics><other-dynamics>sfffz</other-dynamics></dynamics>"))
                                  + Direction (Type ("<dynamics/>")) + Direction (Type ("<wedge type=\"crescendo\" number=\"99\"/>")) + Whole() });
    EXPECT_EQ (CountItems (*broken, 0, HAIRPIN_OBJ), 0);
    EXPECT_EQ (CountItems (*broken, 0, DYNAMIC_OBJ), 0);
}

// A dynamic stands at its note whatever the direction's offset; it sounds there unless the file
// says the offset is heard, then that far from it (as far as an item's play offset reaches).
TEST_F (MusicXMLDirectionsTest, ADynamicSoundsWhereTheFileSaysItsOffsetPutsTheSound)
{
    const auto dynamic = [] (const char* mark, const juce::String& offset) {
        return Direction (Type ("<dynamics><" + juce::String (mark) + "/></dynamics>"), offset) + Note ("C", 5, 8, "quarter");
    };
    // eight divisions a quarter: one is 60 clocks
    int err = -1;
    auto s = Open (Write ("offsets.xml", OnePart ("<measure number=\"1\">" + Attr (8) + dynamic ("p", "<offset sound=\"no\">1</offset>")
                                                  + dynamic ("mp", "<offset sound=\"yes\">1</offset>") + dynamic ("mf", "<offset>-1</offset>")
                                                  + dynamic ("f", "<offset sound=\"yes\">-8</offset>") + "</measure>")),
                   &err);
    ASSERT_EQ (err, 0);
    ASSERT_NE (s, nullptr);
    const auto dyn = TrackItems<CDynamic> (*s, DYNAMIC_OBJ);
    ASSERT_EQ (dyn.size(), 4u);
    struct TCase
    {
        int kind, clock, played;
    } const cases[] = { { 3, 0, 0 }, { 4, 480, 540 }, { 5, 960, 960 }, { 6, 1440, 1440 - 128 } };
    for (size_t i = 0; i < dyn.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (dyn[i]->GetKind(), cases[i].kind);
        EXPECT_EQ (dyn[i]->GetClock(), cases[i].clock);
        EXPECT_EQ (dyn[i]->GetPlayClock(), cases[i].played);
    }
}

// Two dynamics of a kind at one note, one over the staff and one inside it under its middle
// line, each keep the side the file gives them: the inner one stands where the file puts it.
TEST_F (MusicXMLDirectionsTest, TwoDynamicsOfAKindAtOneNoteKeepTheirSides)
{
    auto s = OpenMeasures ({ Direction (Type ("<dynamics default-y=\"-30\"><sf/></dynamics>"), {}, " placement=\"below\"")
                             + Direction (Type ("<dynamics default-y=\"20\"><sf/></dynamics>"), {}, " placement=\"above\"") + Whole() });
    ASSERT_NE (s, nullptr);
    const auto dyn = TrackItems<CDynamic> (*s, DYNAMIC_OBJ);
    ASSERT_EQ (dyn.size(), 2u);
    // a space under the middle line, from the dynamics line two spaces under the bottom line
    const auto inner = std::find_if (dyn.begin(), dyn.end(), [] (CDynamic* d) { return d->m_vOffset > -400; });
    ASSERT_NE (inner, dyn.end());
    EXPECT_EQ ((*inner)->m_vOffset, -300);
}

TEST_F (MusicXMLDirectionsTest, OctaveShiftsWriteTheNotesAnOctaveAway)
{
    struct Case
    {
        const char* type;
        int size, written, kind, pitchOffset;
    } cases[] = {
        // sounding octave 6 under an 8va is written in octave 5
        { "down", 8, 5, 0, 12 },
        { "up", 8, 7, 1, -12 },
        { "down", 15, 4, 2, 24 },
        { "up", 15, 8, 3, -24 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.size));
        const juce::String start = Direction (Type (juce::String ("<octave-shift type=\"") + c.type + "\" size=\"" + juce::String (c.size) + "\"/>"));
        auto s = OpenMeasures ({ start + Note ("C", 6, 2, "half") + Note ("D", 6, 2, "half"), Note ("E", 6, 2, "half") + Direction (Type ("<octave-shift type=\"stop\"/>")) + Note ("F", 6, 2, "half") });
        ASSERT_NE (s, nullptr);
        const auto rows = Notes (*s, 0);
        ASSERT_EQ (rows.size(), 4u);
        EXPECT_EQ (rows[0].pitch, 12 * (c.written + 1));
        EXPECT_EQ (rows[2].pitch, 12 * (c.written + 1) + 4);
        EXPECT_EQ (rows[3].pitch, 12 * 7 + 5); // after the stop as written
        const auto ottavas = TrackItems<COttava> (*s, OTTAVA_OBJ);
        ASSERT_EQ (ottavas.size(), 1u);
        EXPECT_EQ (ottavas[0]->GetSubType(), c.kind);
        EXPECT_EQ (ottavas[0]->m_pitchOffset, c.pitchOffset);
        EXPECT_EQ (ottavas[0]->m_endBar, 1);
    }
    // a stop without a start and a size that has no sign do nothing; a shift never stopped
    // runs to the end of the part (its notes are written shifted)
    auto broken = OpenMeasures ({ Direction (Type ("<octave-shift type=\"stop\"/>")) + Direction (Type ("<octave-shift type=\"down\" size=\"9\"/>")) + Whole ("C", 6),
                                  Direction (Type ("<octave-shift type=\"down\"/>")) + Whole ("C", 6), Whole ("C", 6) });
    EXPECT_EQ (Notes (*broken, 0)[0].pitch, 84);
    EXPECT_EQ (Notes (*broken, 0)[2].pitch, 72);
    const auto open = TrackItems<COttava> (*broken, OTTAVA_OBJ);
    ASSERT_EQ (open.size(), 1u);
    EXPECT_EQ (open[0]->m_endBar, 1);
}

TEST_F (MusicXMLDirectionsTest, PedalsWithoutLineGiveDownAndUpSymbols)
{
    auto s = OpenMeasures ({ Direction (Type ("<pedal type=\"start\"/>")) + Whole(), Direction (Type ("<pedal type=\"start\"/>")) + Whole(),
                             Note ("C", 5, 2, "half") + Direction (Type ("<pedal type=\"stop\"/>")) + Note ("C", 5, 2, "half") });
    ASSERT_NE (s, nullptr);
    const auto symbols = TrackItems<CSymbol> (*s, SYMBOL_OBJ);
    ASSERT_EQ (symbols.size(), 2u); // the second start while one runs is ignored
    EXPECT_EQ (symbols[0]->m_data, 0xE650);
    EXPECT_EQ (symbols[0]->m_playback.ctrlValue0, 127);
    EXPECT_EQ (symbols[1]->m_data, 0xE655);
    EXPECT_EQ (symbols[1]->GetClock(), 960);
    EXPECT_EQ (symbols[1]->m_playback.ctrlValue0, 0);
    EXPECT_EQ (symbols[1]->GetCtrlNum(), 64);
    CScoreItem* it = nullptr;
    EXPECT_TRUE (s->GetTrkBar (0, 2)->GetNextItem (it, SYMBOL_OBJ));
    EXPECT_EQ (CountItems (*s, 0, PEDAL_OBJ), 0);

    auto stopOnly = OpenMeasures ({ Direction (Type ("<pedal type=\"stop\"/>")) + Direction (Type ("<pedal type=\"change\"/>")) + Whole() });
    EXPECT_EQ (CountItems (*stopOnly, 0, SYMBOL_OBJ), 0);
    EXPECT_EQ (CountItems (*stopOnly, 0, PEDAL_OBJ), 0);
}

TEST_F (MusicXMLDirectionsTest, PedalLineStoppedTwoMeasuresLaterSpansTwoBars)
{
    auto s = OpenMeasures ({ Direction (Type ("<pedal type=\"start\" line=\"yes\"/>")) + Whole(),
                             Note ("C", 5, 2, "half") + Direction (Type ("<pedal type=\"change\" line=\"yes\"/>")) + Note ("C", 5, 2, "half"),
                             Note ("C", 5, 2, "half") + Direction (Type ("<pedal type=\"stop\" line=\"yes\"/>")) + Note ("C", 5, 2, "half") });
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (CountItems (*s, 0, SYMBOL_OBJ), 0);
    const auto pedals = TrackItems<CPedal> (*s, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    const CPedal* p = pedals[0];
    EXPECT_EQ (p->m_endBar, 2);
    EXPECT_EQ (p->m_endSlot, s->GetBar (2)->ClockToSlot (960, false));
    EXPECT_EQ (p->GetSubType(), 2);
    EXPECT_EQ (p->m_numMidPoints, 1);
    EXPECT_EQ (p->GetBendPoint (0)->slot, 1024 + s->GetBar (1)->ClockToSlot (960, false) - p->m_slot);
    EXPECT_EQ (p->GetController(), 64);
    EXPECT_EQ (p->GetDownValue(), 127);
    EXPECT_EQ (p->GetLength(), p->CalcLength());

    // a line never stopped ends where it starts
    auto open = OpenMeasures ({ Direction (Type ("<pedal type=\"start\" line=\"yes\"/>")) + Whole(), Whole() });
    const auto one = TrackItems<CPedal> (*open, PEDAL_OBJ);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0]->m_endBar, 0);
}

// A song's syllables and its piano's accidentals space the measures unevenly once the score is
// formatted: the piano's pedal changes and its end still stand at the notes the file gives them,
// on the page and in playback.
TEST_F (MusicXMLDirectionsTest, PedalChangesAndEndStayAtTheirNotesWhenTheMeasuresAreSpaced)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/read/pedal-changes.musicxml"), &err);
    ASSERT_EQ (err, 0);
    const auto pedals = TrackItems<CPedal> (*s, PEDAL_OBJ, 1);
    ASSERT_EQ (pedals.size(), 1u);
    CPedal* p = pedals[0];
    ASSERT_EQ (p->GetNumMidPoints(), 2);
    const auto slotOfNote = [&s] (int measure, int clock) {
        for (CScoreItem* it = nullptr; s->GetTrkBar (1, measure)->GetNextItem (it, NOTE_OBJ);)
            if (static_cast<CBarItem*> (it)->GetClock() == clock)
                return (int) static_cast<CBarItem*> (it)->m_slot;
        return -1;
    };
    EXPECT_EQ (p->m_slot, slotOfNote (0, 0));
    EXPECT_EQ (p->m_slot + p->GetBendPointSlot (0), slotOfNote (0, 960));
    EXPECT_EQ (p->m_slot + p->GetBendPointSlot (1), 1024 + slotOfNote (1, 960));
    EXPECT_EQ (p->m_endBar, 1);
    EXPECT_EQ (p->m_endSlot, slotOfNote (1, 1440));
    // the points as they are played, from the start of the pedal's measure
    const int expected[] = { 0, 960, 1920 + 960, 1920 + 1440 };
    ASSERT_EQ (p->GetNumPoints(), 4);
    for (int i = 0; i < 4; ++i)
    {
        int clock = -1, value = -1;
        ASSERT_TRUE (p->GetPointClock (s->GetTrkBar (1, 0), &gScreenArtist, i, &clock, &value));
        EXPECT_EQ (clock, expected[i]) << "point " << i;
    }

    // a change further on than the record's slots reach stays after the start, at their end
    juce::StringArray measures { Direction (Type ("<pedal type=\"start\" line=\"yes\"/>")) + Whole() };
    while (measures.size() < 39)
        measures.add (Whole());
    measures.add (Note ("C", 5, 2, "half") + Direction (Type ("<pedal type=\"change\" line=\"yes\"/>")) + Note ("C", 5, 1, "quarter")
                  + Direction (Type ("<pedal type=\"stop\" line=\"yes\"/>")) + Note ("C", 5, 1, "quarter"));
    auto held = OpenMeasures (measures);
    ASSERT_NE (held, nullptr);
    const auto longPedal = TrackItems<CPedal> (*held, PEDAL_OBJ);
    ASSERT_EQ (longPedal.size(), 1u);
    EXPECT_EQ (longPedal[0]->m_endBar, 39);
    ASSERT_EQ (longPedal[0]->GetNumMidPoints(), 1);
    EXPECT_EQ (longPedal[0]->GetBendPointSlot (0), 32000);
}

TEST_F (MusicXMLDirectionsTest, SegnoCodaAndEndingsAreMeasureMarks)
{
    auto s = OpenMeasures ({ "<barline location=\"left\"><segno/></barline>" + Whole(),
                             "<barline location=\"left\"><ending number=\"1\" type=\"start\" default-y=\"20\"/></barline>" + Whole()
                                 + "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/></barline>",
                             "<barline location=\"left\"><ending number=\"3\" type=\"start\"/></barline>" + Whole() + "<barline location=\"right\"><ending number=\"3\" type=\"discontinue\"/></barline>",
                             Direction (Type ("<coda/>")) + Whole(),
                             "<barline><ending number=\"0\" type=\"start\"/></barline>" + Whole() + "<barline location=\"right\"><ending number=\"abc\" type=\"stop\"/><ending type=\"stop\"/></barline>" });
    ASSERT_NE (s, nullptr);
    const auto jumpers = BarItems<CTextJumper> (*s, TEXTJUMPER_OBJ);
    ASSERT_EQ (jumpers.size(), 2u);
    EXPECT_EQ (jumpers[0].first, 0);
    EXPECT_EQ (jumpers[0].second->m_kind, CJumper::kSegno);
    EXPECT_EQ (jumpers[1].first, 3);
    EXPECT_EQ (jumpers[1].second->m_kind, CJumper::kCoda);
    const auto endings = BarItems<CEnding> (*s, ENDING_OBJ);
    ASSERT_EQ (endings.size(), 3u);
    EXPECT_EQ (endings[0].first, 1);
    EXPECT_EQ (endings[0].second->m_kind, CJumper::kFirstEnding);
    EXPECT_EQ (endings[0].second->m_vOffset, 400);
    EXPECT_EQ (endings[0].second->m_numPasses, 1);
    EXPECT_NE (endings[0].second->m_endHeight, 0);
    EXPECT_EQ (endings[1].second->m_kind, CJumper::kFinalEnding);
    EXPECT_EQ (endings[1].second->GetText(), "3"); // its own number, not "2"
    EXPECT_EQ (endings[1].second->m_numPasses, 4);
    EXPECT_EQ (endings[1].second->m_endHeight, 0);
    // an ending without a number reads as 1; "abc" and 0 as nothing
    EXPECT_EQ (endings[2].first, 4);
    EXPECT_EQ (endings[2].second->m_numPasses, 1);
}

// A segno or coda direction at a measure's start is the measure's mark, as a barline's segno;
// further in, its sign stands at the note it is written before. A sign every part writes is
// made once.
TEST_F (MusicXMLDirectionsTest, SegnoAndCodaDirectionsStandWhereWritten)
{
    const juce::String half = Note ("C", 5, 2, "half");
    const juce::String measures = "<measure number=\"1\">" + Attr() + Direction (Type ("<segno/>")) + half + Direction (Type ("<coda/>")) + half
                                  + "</measure><measure number=\"2\"><barline location=\"left\"><segno/></barline>" + Direction (Type ("<segno/>"))
                                  + half + Direction (Type ("<segno/>"), {}, " placement=\"below\"") + half + "</measure>";
    const juce::String doc = "<?xml version=\"1.0\"?>\n<score-partwise><part-list><score-part id=\"P1\"><part-name>One</part-name></score-part>"
                             "<score-part id=\"P2\"><part-name>Two</part-name></score-part></part-list><part id=\"P1\">"
                             + measures + "</part><part id=\"P2\">" + measures + "</part></score-partwise>";
    int err = -1;
    auto s = Open (Write ("signs.xml", doc), &err);
    ASSERT_EQ (err, 0);
    ASSERT_NE (s, nullptr);
    const auto jumpers = BarItems<CTextJumper> (*s, TEXTJUMPER_OBJ);
    ASSERT_EQ (jumpers.size(), 2u); // the barline's segno and the direction's are one
    EXPECT_EQ (jumpers[0].first, 0);
    EXPECT_EQ (jumpers[0].second->m_kind, CJumper::kSegno);
    EXPECT_EQ (jumpers[0].second->GetText(), "#1");
    EXPECT_EQ (jumpers[1].first, 1);
    EXPECT_EQ (jumpers[1].second->m_kind, CJumper::kSegno);
    const auto signs = TrackItemsByBar<CSymbol> (*s, SYMBOL_OBJ);
    ASSERT_EQ (signs.size(), 2u);
    EXPECT_EQ (signs[0].first, 0);
    EXPECT_EQ (signs[0].second->m_data, 0xE048);
    EXPECT_EQ (signs[1].first, 1);
    EXPECT_EQ (signs[1].second->m_data, 0xE047);
    for (const auto& [bar, sign] : signs)
    {
        EXPECT_TRUE (sign->Has (CSymbol::kIsMusicChar));
        EXPECT_EQ (sign->GetClock(), 960);
        EXPECT_EQ (sign->m_playback.ctrlNum0, 0); // a sign, not a pedal
    }
    EXPECT_LT (signs[0].second->m_vOffset, 0);   // over the staff
    EXPECT_GT (signs[1].second->m_vOffset, 400); // under it, as placed
    EXPECT_EQ (TrackItems<CSymbol> (*s, SYMBOL_OBJ, 1).size(), 0u);
}

// Words and rehearsal marks keep the file's enclosure in the frame the items draw nearest to it.
TEST_F (MusicXMLDirectionsTest, WordsAndRehearsalMarksKeepTheirEnclosure)
{
    struct Case
    {
        const char* enclosure;
        int kind; // -1 no frame
    };
    const Case cases[] = { { nullptr, -1 },    { "none", -1 },   { "rectangle", 0 },         { "square", 0 },      { "oval", 2 },
                           { "circle", 2 },    { "bracket", 7 }, { "inverted-bracket", 10 }, { "diamond", 0 } };
    juce::StringArray measures;
    for (const Case& c : cases)
    {
        const juce::String attr = c.enclosure != nullptr ? juce::String (" enclosure=\"") + c.enclosure + "\"" : juce::String();
        measures.add (Direction (Type ("<words" + attr + ">w</words>"), {}, " placement=\"above\"") + Direction (Type ("<rehearsal" + attr + ">R</rehearsal>"))
                      + Whole());
    }
    auto s = OpenMeasures (measures);
    ASSERT_NE (s, nullptr);
    const auto words = TrackItems<CExpression> (*s, EXPRESSION_OBJ);
    const auto marks = BarItems<CText> (*s, TEXT_OBJ);
    ASSERT_EQ (words.size(), std::size (cases));
    ASSERT_EQ (marks.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].enclosure != nullptr ? cases[i].enclosure : "(no attribute)");
        EXPECT_EQ (words[i]->Has (CExpression::kShowEnclosure), cases[i].kind >= 0);
        if (cases[i].kind >= 0)
        {
            EXPECT_EQ (words[i]->m_enclosure.enclType, cases[i].kind);
        }
        // a rehearsal mark without an enclosure attribute stands in a box
        const int mark = cases[i].enclosure == nullptr ? 0 : cases[i].kind;
        EXPECT_EQ (marks[i].second->m_showEnclosure != 0, mark >= 0);
        if (mark >= 0)
        {
            EXPECT_EQ (marks[i].second->m_enclosure.enclType, mark);
        }
    }
}

// Words the file breaks over lines show on one line, as an expression holds: a break is a space
// (no sign drawn for it, and a frame round the words fits what is drawn).
TEST_F (MusicXMLDirectionsTest, WordsOnSeveralLinesShowOnOne)
{
    auto s = OpenMeasures ({ Direction (Type ("<words enclosure=\"rectangle\">text\nin\r\na small box</words>")) + Whole() });
    ASSERT_NE (s, nullptr);
    const auto words = TrackItems<CExpression> (*s, EXPRESSION_OBJ);
    ASSERT_EQ (words.size(), 1u);
    EXPECT_EQ (words[0]->GetText(), "text in a small box");
}

TEST_F (MusicXMLDirectionsTest, LyricsSitOnTheirLines)
{
    const juce::String lyric1 = "<lyric number=\"1\"><syllabic>begin</syllabic><text>Hal</text></lyric>";
    const juce::String lyric2 = "<lyric number=\"1\"><syllabic>end</syllabic><text>lo</text><extend/></lyric><lyric number=\"2\" default-y=\"-120\"><text>two</text></lyric>";
    // notes with their stems up, in the staff: nothing under it that would lower the lines
    auto s = OpenMeasures ({ Note ("G", 4, 2, "half", lyric1) + Note ("A", 4, 2, "half", lyric2),
                             Note ("G", 4, 4, "whole", "<lyric number=\"0\"><text>x</text></lyric><lyric number=\"verse\"><text>y</text></lyric><lyric number=\"99\"><text>z</text></lyric>") });
    ASSERT_NE (s, nullptr);
    const auto lyrics = TrackItems<CLyric> (*s, LYRIC_OBJ);
    // 0 and 99 are no verse; a word names a line of its own, on the first free verse
    ASSERT_EQ (lyrics.size(), 4u);
    EXPECT_EQ (lyrics[3]->GetText(), "y");
    EXPECT_EQ (lyrics[3]->GetVerse(), 2);
    EXPECT_EQ (lyrics[0]->GetText(), "Hal");
    EXPECT_TRUE (lyrics[0]->Has (CLyric::kIsDash));
    EXPECT_EQ (lyrics[1]->GetText(), "lo");
    EXPECT_FALSE (lyrics[1]->Has (CLyric::kIsDash));
    EXPECT_TRUE (lyrics[1]->Has (CLyric::kHasUnderline));
    EXPECT_EQ (lyrics[2]->GetVerse(), 1);
    const CStaff* st = s->GetBar (0)->GetLine()->GetStaff (0);
    EXPECT_EQ (st->m_lyricOffsets[0], 500); // no default-y: the staff's own first line, under it
    // -120 tenths from the top line (a line that stands clear of the first: a closer one is
    // lowered by the layout until the verses do not touch)
    EXPECT_EQ (st->m_lyricOffsets[1], 1000);
}

// Lines numbered by words, as some programs write them: each keeps its own verse through the
// piece, the one its digits give where it can.
TEST_F (MusicXMLDirectionsTest, LyricLinesNumberedByWordsKeepTheirVerses)
{
    const auto lyric = [] (const char* number, const char* text) {
        return juce::String ("<lyric number=\"") + number + "\"><syllabic>single</syllabic><text>" + text + "</text></lyric>";
    };
    auto s = OpenMeasures ({ Note ("G", 4, 2, "half", lyric ("part1verse2", "two") + lyric ("part1verse1", "one"))
                                 + Note ("A", 4, 2, "half", lyric ("part1verse1", "won") + lyric ("chorus", "all")),
                             Note ("G", 4, 4, "whole", lyric ("chorus", "sing") + lyric ("part1verse2", "too")) });
    ASSERT_NE (s, nullptr);
    std::map<juce::String, int> verseOf;
    for (const CLyric* l : TrackItems<CLyric> (*s, LYRIC_OBJ))
        verseOf[l->GetText()] = l->GetVerse();
    EXPECT_EQ (verseOf, (std::map<juce::String, int> { { "two", 1 }, { "too", 1 }, { "one", 0 }, { "won", 0 }, { "all", 2 }, { "sing", 2 } }));
}

TEST_F (MusicXMLDirectionsTest, HarmonyIsLookedUpInTheChordLibrary)
{
    int minor7 = -1;
    for (int k = 0; k < kNumChordKinds && minor7 < 0; ++k)
        if (GetChordTypeName (k) == "minor7")
            minor7 = k;
    ASSERT_GE (minor7, 0);
    // the library the test adds to: C major and C minor seventh over G
    const int before = gGuitarLib.GetCount();
    CGuitarFrame c, cm7g;
    c.root = c.bass = 0;
    c.type = 0;
    c.tuning = cm7g.tuning = 0;
    cm7g.root = 0;
    cm7g.bass = 7;
    cm7g.type = (uint8_t) minor7;
    // the library may hold them already
    gGuitarLib.AddFrame (c);
    gGuitarLib.AddFrame (cm7g);
    const auto findIndex = [] (int root, int type, int bass) {
        for (int i = gGuitarLib.GetCount() - 1; i >= 0; --i)
            if (const CGuitarFrame* f = gGuitarLib.GetFrame (i); f->tuning == 0 && f->root == root && f->type == type && f->bass == bass)
                return i;
        return -1;
    };
    EXPECT_EQ (LookupChordName ("Cm7/G"), findIndex (0, minor7, 7));
    EXPECT_EQ (LookupChordName ("cmin7/g"), findIndex (0, minor7, 7));
    EXPECT_EQ (LookupChordName ("C"), findIndex (0, 0, 0));
    EXPECT_EQ (LookupChordName ("H7"), -1);
    EXPECT_EQ (ChordKindTextOf ("minor-seventh"), "minor7");

    const juce::String harmony = "<harmony><root><root-step>C</root-step></root><kind text=\"m7\">minor-seventh</kind><bass><bass-step>G</bass-step></bass></harmony>";
    const juce::String untexted = "<harmony><root><root-step>C</root-step></root><kind>minor-seventh</kind><bass><bass-step>G</bass-step></bass></harmony>";
    auto s = OpenMeasures ({ harmony + Note ("C", 5, 2, "half") + untexted + Note ("C", 5, 2, "half") + "<harmony><kind>major</kind></harmony>" });
    while (gGuitarLib.GetCount() > before)
        gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
    ASSERT_NE (s, nullptr);
    const auto frames = TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ);
    ASSERT_EQ (frames.size(), 2u); // the third has no root
    for (const CGuitarFrame* f : frames)
    {
        EXPECT_EQ (f->root, 0);
        EXPECT_EQ (f->bass, 7);
        EXPECT_EQ (f->type, minor7);
        EXPECT_TRUE (f->IsMute());
        EXPECT_EQ (f->hOffset, 50);
    }
    EXPECT_EQ (frames[1]->GetClock(), 960);
}

// A chord symbol the library does not hold shows its kind in the library's words for that kind
// and every degree the file adds, alters or subtracts, within the bytes its text holds.
TEST_F (MusicXMLDirectionsTest, ChordSymbolsTheLibraryLacksShowEveryDegree)
{
    const auto degree = [] (int value, int alter, const char* type) {
        return "<degree><degree-value>" + juce::String (value) + "</degree-value><degree-alter>" + juce::String (alter)
               + "</degree-alter><degree-type>" + type + "</degree-type></degree>";
    };
    const auto harmony = [] (const char* root, const char* kind, const juce::String& degrees, const juce::String& bass = {}) {
        return juce::String ("<harmony><root><root-step>") + root + "</root-step></root><kind>" + kind + "</kind>"
               + (bass.isEmpty() ? juce::String() : "<bass><bass-step>" + bass + "</bass-step></bass>") + degrees + "</harmony>";
    };
    struct Case
    {
        juce::String harmony;
        const char* shown;
    };
    const Case cases[] = {
        { harmony ("C", "major-minor", degree (11, 1, "add") + degree (9, -1, "add")), "Cm ma7 #11b9" },
        { harmony ("E", "major-minor", degree (9, 0, "add")), "Em ma7 add9" },
        { harmony ("F", "dominant", degree (9, -1, "add") + degree (13, -1, "add") + degree (5, 0, "subtract")), "F7 b9b13 omit5" },
        // too long for the text: the words close up and "omit" becomes "no"
        { harmony ("C", "major-minor", degree (11, 1, "add") + degree (9, -1, "add") + degree (5, 0, "subtract"), "G"), "Cmma7#11b9no5/G" },
        // a kind the library holds keeps its own name
        { harmony ("G", "major-minor", {}), "Gm ma7" },
    };
    juce::StringArray measures;
    for (const Case& c : cases)
        measures.add (c.harmony + Whole());
    auto s = OpenMeasures (measures);
    ASSERT_NE (s, nullptr);
    const auto frames = TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ);
    ASSERT_EQ (frames.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (frames[i]->GetChordName (nullptr), cases[i].shown);
}

// Directions with a default-x in a measure with a width stand at the note that follows them
// in the file, also after the measure is spaced again: the file's x says how far from the note
// (nothing more where the file does not place the note). A wedge, and a dynamic after the last
// note, stand by their x in the measure, never before the note sounding there.
TEST_F (MusicXMLDirectionsTest, DefaultXPlacesTextsDynamicsAndWedgesInTheMeasure)
{
    const juce::String text = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/default-x.musicxml").loadFileAsString();
    ASSERT_TRUE (text.contains ("width=\"400\""));
    struct Placed
    {
        int measure, type, x;
        int noteClock; // the clock of the note it stands at; -1: by its x
    };
    // the first part's directions, in the order of their default-x within each measure
    const Placed placed[] = { { 1, TEXT_OBJ, 40, 0 },        { 1, HAIRPIN_OBJ, 120, -1 }, { 1, TEXT_OBJ, 210, 960 },
                              { 1, DYNAMIC_OBJ, 300, 1440 }, { 1, DYNAMIC_OBJ, 370, -1 }, { 2, DYNAMIC_OBJ, 100, 0 },
                              { 2, TEXT_OBJ, 200, 0 } };
    const auto placedIn = [] (CScore& s, int measure) {
        std::vector<CBarItem*> out;
        for (CScoreItem* it = nullptr; s.GetTrkBar (0, measure)->GetNextItem (it, 0);)
            if (it->GetStatus() == TEXT_OBJ || it->GetStatus() == DYNAMIC_OBJ || it->GetStatus() == HAIRPIN_OBJ)
                out.push_back (static_cast<CBarItem*> (it));
        return out;
    };
    const auto noteAt = [] (CScore& s, int measure, int clock) -> CBarItem* {
        for (CScoreItem* it = nullptr; s.GetTrkBar (0, measure)->GetNextNoteRestAll (it);)
            if (it->GetClock() == clock)
                return static_cast<CBarItem*> (it);
        return nullptr;
    };

    // measures 400 tenths wide: slot = x / 400 of the measure
    int err = -1;
    auto s = Open (Write ("widths.musicxml", text), &err);
    ASSERT_EQ (err, 0);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass == 0 ? "as imported" : "spaced again");
        for (int measure : { 1, 2 })
        {
            const auto items = placedIn (*s, measure);
            size_t k = 0;
            for (const Placed& p : placed)
            {
                if (p.measure != measure)
                    continue;
                SCOPED_TRACE (p.x);
                // the n-th of its kind in the measure (the items stand in clock order)
                int nth = 0;
                for (const Placed* q = placed; q != &p; ++q)
                    nth += q->measure == measure && q->type == p.type ? 1 : 0;
                const CBarItem* item = nullptr;
                for (const CBarItem* i : items)
                    if (i->GetStatus() == p.type && nth-- == 0)
                    {
                        item = i;
                        break;
                    }
                ASSERT_NE (item, nullptr);
                ++k;
                if (p.noteClock < 0)
                {
                    EXPECT_NEAR (item->GetSlot(), p.x * 1024 / 400, 6);
                    continue;
                }
                const CBarItem* note = noteAt (*s, measure, p.noteClock);
                ASSERT_NE (note, nullptr);
                EXPECT_EQ (item->GetSlot(), note->GetSlot());
                EXPECT_EQ (item->GetClock(), note->GetClock());
            }
            EXPECT_EQ (k, items.size());
        }
        for (int b = 0; b < s->GetNumBars(); ++b)
            ASSERT_TRUE (s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true));
    }
    // the mf of the last measure stands under its whole note, not before the measure
    {
        CBar* bar = s->GetBar (2);
        const CBarItem* mf = placedIn (*s, 2)[0];
        ASSERT_EQ (mf->GetStatus(), DYNAMIC_OBJ);
        const int x = bar->SlotToX (mf->GetSlot(), bar->GetStaff (0)) + bar->GetStaff (0)->UnitsToScreen (bar->m_pScore, static_cast<const CDynamic*> (mf)->m_hOffset, 0);
        EXPECT_GE (x, bar->GetContentLeft());
    }

    // where the file places the notes too, a direction stands at the nearest and keeps the
    // file's distance from it, but does not leave its measure
    struct NoteXs
    {
        int wholeNote, e; // default-x of the last measure's whole note and of measure 2's E
    };
    for (const NoteXs c : { NoteXs { 30, 180 }, NoteXs { 130, 250 } })
    {
        SCOPED_TRACE (c.wholeNote);
        const auto placedNote = [] (int x, const char* step) { return "<note default-x=\"" + juce::String (x) + "\"><pitch><step>" + step + "</step>"; };
        auto d = Open (Write ("note-x.musicxml", text.replace ("<note><pitch><step>A</step>", placedNote (c.wholeNote, "A"))
                                                     .replace ("<note><pitch><step>E</step>", placedNote (c.e, "E"))),
                       &err);
        ASSERT_EQ (err, 0);
        const auto* mf = static_cast<const CDynamic*> (placedIn (*d, 2)[0]);
        const CText* tasto = nullptr;
        for (const CBarItem* i : placedIn (*d, 1))
            if (i->GetStatus() == TEXT_OBJ && static_cast<const CText*> (i)->GetText().startsWith ("Pizz. sul"))
                tasto = static_cast<const CText*> (i);
        ASSERT_EQ (mf->GetStatus(), DYNAMIC_OBJ);
        ASSERT_NE (tasto, nullptr);
        EXPECT_EQ (mf->GetSlot(), noteAt (*d, 2, 0)->GetSlot());
        EXPECT_EQ (tasto->GetSlot(), noteAt (*d, 1, 960)->GetSlot());
        // (a dynamic not aligned left stands a space further right)
        if (c.wholeNote < 100)
        {
            EXPECT_EQ (mf->m_hOffset, 100 + (100 - c.wholeNote) * 10);
            EXPECT_EQ (tasto->m_hOffset, (210 - c.e) * 10);
            continue;
        }
        EXPECT_LE (mf->m_hOffset, 100);
        EXPECT_LT (tasto->m_hOffset, 0);
        EXPECT_GE (tasto->m_hOffset, (210 - c.e) * 10);
        for (const auto& [measure, item, h] : { std::tuple (2, (const CBarItem*) mf, mf->m_hOffset - 100), std::tuple (1, (const CBarItem*) tasto, (int) tasto->m_hOffset) })
        {
            CBar* bar = d->GetBar (measure);
            // within a pixel: the slots and offsets round to whole pixels apart
            EXPECT_GE (bar->SlotToX (item->GetSlot(), bar->GetStaff (0)) + bar->GetStaff (0)->UnitsToScreen (bar->m_pScore, h, 0) + 1, bar->GetContentLeft()) << measure;
        }
    }

    // without widths a "pizz." text is measured on the staff from the measure's left edge
    auto n = Open (Write ("no-widths.musicxml", text.replace (" width=\"400\"", "").replace (" width=\"300\"", "")), &err);
    ASSERT_EQ (err, 0);
    const auto xOnStaff = [&n] (int measure, const CBarItem* item) {
        CBar* bar = n->GetBar (measure);
        return bar->SlotToX (item->GetSlot(), bar->GetStaff (0)) - bar->GetLeft();
    };
    const auto screenX = [&n] (int x) {
        // tenths to page units under the file's scaling (7 mm = 40 tenths), one staff space back
        const int units = (int) (x * 7.0 / 40 / 25.4 * 1200) - 100;
        return n->GetBar (1)->GetStaff (0)->UnitsToScreen (n.get(), units, 0);
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass == 0 ? "no widths, as imported" : "no widths, spaced again");
        std::vector<std::pair<int, CBarItem*>> texts;
        for (int measure : { 1, 2 })
            for (CBarItem* it : placedIn (*n, measure))
                if (it->GetStatus() == TEXT_OBJ)
                    texts.emplace_back (measure, it);
        ASSERT_EQ (texts.size(), 3u);
        const int xs[] = { 40, 210, 200 };
        for (size_t i = 0; i < texts.size(); ++i)
        {
            SCOPED_TRACE (xs[i]);
            EXPECT_NEAR (xOnStaff (texts[i].first, texts[i].second), screenX (xs[i]), 4);
        }
        EXPECT_LT (texts[0].second->GetSlot(), texts[1].second->GetSlot());
        for (int b = 0; b < n->GetNumBars(); ++b)
            ASSERT_TRUE (n->GetBar (b)->BuildBeatChart (LayoutContextOf (n->GetBar (b)->m_pScore, &gScreenArtist, {}), true));
    }
}
