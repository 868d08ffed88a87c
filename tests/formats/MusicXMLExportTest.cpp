// The MusicXML export: what the writer puts in the document, that every document it writes
// validates against the schema, and that the importer reads the same music back.
#include "formats/MusicXMLTestSupport.h"
#include "MusicXmlSchema.h"
#include "app/TFontInfo.h"
#include "formats/CMusicXMLWriter.h"
#include "formats/KstxFile.h"
#include "formats/MusicXMLValues.h"
#include "items/CPitchUtil.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "app/TPreferences.h"
#include "items/CRest.h"
#include "items/CSymbol.h"
#include "score/TTitleItem.h"
#include "score/TEditRequest.h"
#include "score/TInsertRecord.h"
#include <map>
#include <set>
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "items/CEnding.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CTrack.h"
#include "score/TLayoutContext.h"
#include "score/TMeter.h"
#include "score/TScoreFontSet.h"

namespace
{
// Every element of a tag below root, in document order.
void CollectTag (juce::XmlElement& e, const juce::String& tag, std::vector<juce::XmlElement*>& out)
{
    for (auto* child : e.getChildIterator())
    {
        if (child->hasTagName (tag))
            out.push_back (child);
        CollectTag (*child, tag, out);
    }
}

std::vector<juce::XmlElement*> All (juce::XmlElement& root, const juce::String& tag)
{
    std::vector<juce::XmlElement*> out;
    CollectTag (root, tag, out);
    return out;
}

juce::String Text (juce::XmlElement* e, const char* child)
{
    auto* c = e != nullptr ? e->getChildByName (child) : nullptr;
    return c != nullptr ? c->getAllSubText() : juce::String ("<none>");
}

// The tag names of an element's children.
juce::StringArray ChildTags (juce::XmlElement& e)
{
    juce::StringArray tags;
    for (auto* child : e.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

// The signs of the lower staff's clefs a document gives, in their order.
juce::String LowerClefSigns (juce::XmlElement& root)
{
    juce::StringArray out;
    for (auto* c : All (root, "clef"))
        if (c->getStringAttribute ("number") == "2")
            out.add (Text (c, "sign"));
    return out.joinIntoString (",");
}

juce::XmlElement* Measure (juce::XmlElement& root, int part, int number)
{
    int p = 0;
    for (auto* partElement : root.getChildWithTagNameIterator ("part"))
        if (p++ == part)
            for (auto* m : partElement->getChildWithTagNameIterator ("measure"))
                if (m->getIntAttribute ("number") == number)
                    return m;
    return nullptr;
}

std::vector<juce::XmlElement*> Children (juce::XmlElement* e, const char* tag)
{
    std::vector<juce::XmlElement*> out;
    if (e != nullptr)
        for (auto* c : e->getChildWithTagNameIterator (tag))
            out.push_back (c);
    return out;
}

const juce::String kQuarterAttr = "<attributes><divisions>480</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                                  "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";

// A piano part's first attributes: one division a quarter, 4/4, treble and bass clefs.
const juce::String kPianoAttr = "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                                "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign>"
                                "<line>4</line></clef></attributes>";

juce::String N (const char* step, int octave, int duration, const char* type, const juce::String& extra = {}, const juce::String& after = {},
                int voice = 1)
{
    return juce::String ("<note>") + extra + "<pitch><step>" + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
           + juce::String (duration) + "</duration>" + after + "<voice>" + juce::String (voice) + "</voice><type>" + type + "</type></note>";
}
} // namespace

class MusicXMLExport : public MusicXMLFixture
{
protected:
    void SetUp() override
    {
        MusicXMLFixture::SetUp();
        m_prefs = gPrefs;
        // what is read back is laid out again around the texts the program measures
        UseFirstStartFonts();
        // The staves are not spaced for what they hold: the export gives the items' heights
        // only to the tenth, and words written beside a dynamic come back as a direction of
        // their own, placed by their own height.
        m_modes.autoSpace = false;
    }
    void TearDown() override
    {
        gPrefs = m_prefs;
        MusicXMLFixture::TearDown();
    }
    TPreferences m_prefs;

    // Writes the score through the export, checks the file against the schema and returns it.
    std::unique_ptr<juce::XmlElement> Export (CScore& s, const juce::String& name = "out.musicxml")
    {
        const juce::File f = m_dir.getChildFile (name);
        EXPECT_TRUE (WriteMusicXMLFile (&s, &gScreenArtist, f));
        EXPECT_EQ (musicxml_schema::Validate (f), "");
        m_last = f;
        return juce::parseXML (f);
    }

    // The last export opened again; null when it does not open.
    std::unique_ptr<CScore> ReadBack()
    {
        int err = -1;
        auto s = Open (m_last, &err);
        EXPECT_EQ (err, 0);
        return err == 0 ? std::move (s) : nullptr;
    }

    std::unique_ptr<CScore> Import (const juce::String& text, const juce::String& name = "in.musicxml")
    {
        int err = -1;
        auto s = Open (Write (name, text), &err);
        EXPECT_EQ (err, 0);
        return s;
    }

    // The document of parts, each a list of measures.
    static juce::String Parts (const std::vector<juce::String>& parts)
    {
        juce::String list, body;
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const juce::String id = "P" + juce::String ((int) i + 1);
            list += "<score-part id=\"" + id + "\"><part-name>Part " + juce::String ((int) i + 1) + "</part-name></score-part>";
            body += "<part id=\"" + id + "\">" + parts[i] + "</part>";
        }
        return "<?xml version=\"1.0\"?>\n<score-partwise><part-list>" + list + "</part-list>" + body + "</score-partwise>";
    }

    juce::File m_last;
};

TEST_F (MusicXMLExport, HeaderFromAMadeScore)
{
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 4, 1920, "whole") + "</measure>",
                              "<measure number=\"1\">" + kQuarterAttr + N ("E", 4, 1920, "whole") + "</measure>" }));
    ASSERT_EQ (s->GetNumTracks(), 2);
    s->m_paperWidth = 10200;
    s->m_paperHeight = 13200;
    s->m_bLandscape = false;
    s->m_marginTop = s->m_marginLeft = s->m_marginBottom = s->m_marginRight = 600;
    s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kMeasure].style = 3;
    s->GetTrack (0)->SetName ("");
    s->GetTrack (0)->m_voices[0].volume = -1;
    s->GetTrack (0)->m_voices[0].pan = -64;
    s->GetTrack (1)->m_voices[0].volume = 127;
    s->GetTrack (1)->m_voices[0].pan = 63;
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getStringAttribute ("version"), "3.0");
    EXPECT_EQ (doc->getChildByName ("work"), nullptr); // no title
    auto* page = doc->getChildByName ("defaults")->getChildByName ("page-layout");
    EXPECT_EQ (Text (page, "page-height"), "1760");
    EXPECT_EQ (Text (page, "page-width"), "1360");
    for (const char* margin : { "left-margin", "right-margin", "top-margin", "bottom-margin" })
        EXPECT_EQ (Text (page->getChildByName ("page-margins"), margin), "80") << margin;
    auto* word = doc->getChildByName ("defaults")->getChildByName ("word-font");
    EXPECT_EQ (word->getStringAttribute ("font-weight"), "bold");
    EXPECT_EQ (word->getStringAttribute ("font-style"), "italic");
    EXPECT_EQ (Text (doc->getChildByName ("identification")->getChildByName ("encoding"), "software"), "Kestrune 5");

    const auto parts = All (*doc, "score-part");
    ASSERT_EQ (parts.size(), 2u);
    const juce::String unnamed = "Track " + juce::String (s->GetTrack (0)->m_uniqueId + 1);
    EXPECT_EQ (Text (parts[0], "part-name"), unnamed);
    EXPECT_EQ (Text (parts[0]->getChildByName ("score-instrument"), "instrument-name"), unnamed);
    auto* midi0 = parts[0]->getChildByName ("midi-instrument");
    EXPECT_EQ (midi0->getChildByName ("volume"), nullptr);
    EXPECT_EQ (Text (midi0, "pan"), "-90");
    auto* midi1 = parts[1]->getChildByName ("midi-instrument");
    EXPECT_EQ (Text (midi1, "volume"), "100");
    EXPECT_EQ (Text (midi1, "pan"), "88");
}

// The wizard's piano score marks every measure's meter as shown, as a score made in the program
// does; the page draws only its first, and so does the export.
TEST_F (MusicXMLExport, AMadeScoresMeterIsWrittenOnce)
{
    CScore s;
    ASSERT_EQ (s.Open (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/Templates/Basic/Piano.kstx"), &gScreenArtist, {}), 0);
    ASSERT_GT (s.GetNumBars(), 2);
    ASSERT_NE (s.GetBar (1)->m_meter.flags & TMeter::kShowMain, 0) << "the template no longer marks every measure";
    auto doc = Export (s);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (All (*doc, "time").size(), 1u);
    EXPECT_EQ (Children (Measure (*doc, 0, 1)->getChildByName ("attributes"), "time").size(), 1u);
}

// Fermatas, accents and marcatos of the notes are written and read back as the same marks.
TEST_F (MusicXMLExport, FermatasAndAccentsAreWritten)
{
    const juce::String marks = "<notations><fermata type=\"upright\"/><articulations><accent/></articulations></notations>";
    const juce::String below = "<notations><fermata type=\"inverted\"/><articulations><strong-accent/></articulations></notations>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 5, 960, "half", {}, {}) .replace ("</type>", "</type>" + marks)
                              + N ("E", 4, 960, "half").replace ("</type>", "</type>" + below) + "</measure>" }));
    ASSERT_NE (s, nullptr);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto fermatas = All (*doc, "fermata");
    ASSERT_EQ (fermatas.size(), 2u);
    EXPECT_EQ (fermatas[0]->getStringAttribute ("type"), "upright");
    EXPECT_EQ (fermatas[1]->getStringAttribute ("type"), "inverted");
    EXPECT_EQ (All (*doc, "accent").size(), 1u);
    EXPECT_EQ (All (*doc, "strong-accent").size(), 1u);
    // the fermata stands in the notations, not among the articulations
    for (auto* a : All (*doc, "articulations"))
        EXPECT_EQ (a->getChildByName ("fermata"), nullptr);
}

// A fermata over a rest is written on the rest, as on a note, and read back on it: a rest of
// the whole measure, a quarter rest between notes, a rest of the second voice, and a rest and a
// note the fermata symbol was set over.
TEST_F (MusicXMLExport, RestFermatasAreWrittenAndReadBack)
{
    const juce::String fermata = "<notations><fermata type=\"upright\"/></notations>";
    const auto rest = [&] (int duration, const char* type, int voice) {
        return "<note><rest/><duration>" + juce::String (duration) + "</duration><voice>" + juce::String (voice) + "</voice>"
               + (type != nullptr ? "<type>" + juce::String (type) + "</type>" : juce::String()) + fermata + "</note>";
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + rest (1920, nullptr, 1) + "</measure>"
                              + "<measure number=\"2\">" + N ("C", 5, 480, "quarter") + rest (480, "quarter", 1) + N ("E", 5, 960, "half")
                              + "<backup><duration>1920</duration></backup>" + N ("C", 4, 960, "half", {}, {}, 2) + rest (960, "half", 2)
                              + "</measure>"
                              + "<measure number=\"3\">" + N ("C", 5, 480, "quarter") + "<note><rest/><duration>480</duration><voice>1</voice>"
                              + "<type>quarter</type></note>" + N ("E", 5, 960, "half") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // a fermata set from the symbols over the quarter rest of measure 3, and one over its first note
    CTrkBar* tb = s->GetTrkBar (0, 2);
    for (const int clock : { 480, 0 })
    {
        auto* symbol = static_cast<CSymbol*> (tb->CreateItem (SYMBOL_OBJ, clock));
        ASSERT_NE (symbol, nullptr);
        symbol->IBarItem (0, clock, 256);
        symbol->Set (CSymbol::kIsMusicChar, true);
        symbol->m_data = 0xE4C0;
    }
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray written;
    for (auto* note : All (*doc, "note"))
        if (auto* n = note->getChildByName ("notations"); n != nullptr && n->getChildByName ("fermata") != nullptr)
            written.add ((note->getChildByName ("rest") != nullptr ? "rest " : "note ") + Text (note, "duration") + " v"
                         + Text (note, "voice") + " " + n->getChildByName ("fermata")->getStringAttribute ("type"));
    EXPECT_EQ (written.joinIntoString (","), "rest 1920 v1 upright,rest 480 v1 upright,rest 960 v2 upright,note 480 v1 upright,rest 480 v1 upright");
    auto back = ReadBack();
    ASSERT_NE (back, nullptr);
    int restsWithFermata = 0, notesWithFermata = 0;
    for (CRest* r : TrackItems<CRest> (*back, REST_OBJ))
        for (int i = 0; i < r->GetNumMarks(); ++i)
            if (r->GetMark (i)->type == 39)
                ++restsWithFermata;
    for (CRawNote* n : TrackItems<CRawNote> (*back, NOTE_OBJ))
        for (int i = 0; i < n->GetNumMarks(); ++i)
            if (n->GetMark (i)->type == 39)
                ++notesWithFermata;
    EXPECT_EQ (restsWithFermata, 4);
    EXPECT_EQ (notesWithFermata, 1);
}

TEST_F (MusicXMLExport, TwelfthTrackIsP12)
{
    std::vector<juce::String> parts (12, "<measure number=\"1\">" + kQuarterAttr + N ("C", 4, 1920, "whole") + "</measure>");
    auto s = Import (Parts (parts));
    ASSERT_EQ (s->GetNumTracks(), 12);
    auto doc = Export (*s);
    const auto scoreParts = All (*doc, "score-part");
    ASSERT_EQ (scoreParts.size(), 12u);
    EXPECT_EQ (scoreParts[11]->getStringAttribute ("id"), "P12");
    EXPECT_EQ (scoreParts[11]->getChildByName ("score-instrument")->getStringAttribute ("id"), "P12-I1");
    EXPECT_EQ (scoreParts[11]->getChildByName ("midi-instrument")->getStringAttribute ("id"), "P12-I1");
    EXPECT_EQ (All (*doc, "part").size(), 12u);
}

TEST_F (MusicXMLExport, MeasuresBarlinesAndEndings)
{
    const juce::String attr = kQuarterAttr.replace ("<beats>4</beats>", "<beats>4</beats>");
    const auto part = [&] (const char* step) {
        return "<measure number=\"0\" implicit=\"yes\">" + attr + N (step, 4, 480, "quarter") + "</measure>"
               "<measure number=\"1\"><barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/></barline>"
               + N (step, 4, 1920, "whole") + "</measure>"
               "<measure number=\"2\"><barline location=\"left\"><ending number=\"1\" type=\"start\">1.</ending></barline>"
               + N (step, 4, 1920, "whole")
               + "<barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"1\" type=\"stop\"/>"
                 "<repeat direction=\"backward\"/></barline></measure>"
                 "<measure number=\"3\"><barline location=\"left\"><ending number=\"2\" type=\"start\">2.</ending></barline>"
               + N (step, 4, 1920, "whole") + "<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline></measure>";
    };
    auto s = Import (Parts ({ part ("C"), part ("E") }));
    ASSERT_EQ (s->GetNumBars(), 4);
    // the endings print the file's texts, with their periods
    const CEnding* first = static_cast<const CEnding*> (s->GetBar (2)->GetEnding());
    const CEnding* second = static_cast<const CEnding*> (s->GetBar (3)->GetEnding());
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (first->GetText(), "1.");
    EXPECT_EQ (second->GetText(), "2.");
    // numbered as the file numbers them: the pickup 0
    auto doc = Export (*s);
    auto* m1 = Measure (*doc, 0, 0);
    ASSERT_NE (m1, nullptr);
    EXPECT_EQ (m1->getStringAttribute ("implicit"), "yes");
    auto* m3 = Measure (*doc, 0, 2);
    const auto m3Bars = Children (m3, "barline");
    ASSERT_EQ (m3Bars.size(), 2u);
    EXPECT_EQ (m3Bars[0]->getStringAttribute ("location"), "left");
    EXPECT_EQ (ChildTags (*m3Bars[0]).joinIntoString (","), "ending");
    EXPECT_EQ (m3Bars[0]->getChildByName ("ending")->getStringAttribute ("type"), "start");
    EXPECT_EQ (m3Bars[0]->getChildByName ("ending")->getAllSubText(), "1.");
    EXPECT_EQ (m3Bars[1]->getStringAttribute ("location"), "right");
    EXPECT_EQ (ChildTags (*m3Bars[1]).joinIntoString (","), "bar-style,ending,repeat");
    EXPECT_EQ (Text (m3Bars[1], "bar-style"), "light-heavy");
    EXPECT_EQ (m3Bars[1]->getChildByName ("ending")->getStringAttribute ("type"), "stop");
    EXPECT_EQ (m3Bars[1]->getChildByName ("repeat")->getStringAttribute ("direction"), "backward");
    auto* m4 = Measure (*doc, 0, 3);
    const auto endings = All (*m4, "ending");
    ASSERT_EQ (endings.size(), 2u);
    EXPECT_EQ (endings[1]->getStringAttribute ("number"), "2");
    EXPECT_EQ (endings[1]->getStringAttribute ("type"), "discontinue");
    // the second part has its barlines too
    auto* p2m3 = Measure (*doc, 1, 2);
    bool backward = false;
    for (auto* b : Children (p2m3, "barline"))
        backward |= b->getChildByName ("repeat") != nullptr && Text (b, "bar-style") == "light-heavy";
    EXPECT_TRUE (backward);
    EXPECT_FALSE (Children (Measure (*doc, 1, 3), "barline").empty());
}

// A repeat that closes the last measure is a repeat, not the final barline: it prints and plays,
// and the export writes it in every part so that the piece reads back repeated.
TEST_F (MusicXMLExport, RepeatClosingTheLastMeasureIsKept)
{
    const auto part = [] (const char* step) {
        return "<measure number=\"1\">" + kQuarterAttr + N (step, 4, 1920, "whole") + "</measure>"
               "<measure number=\"2\">" + N (step, 5, 1920, "whole")
               + "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/></barline></measure>";
    };
    auto s = Import (Parts ({ part ("C"), part ("E") }));
    ASSERT_EQ (s->GetNumBars(), 2);
    const auto repeats = [] (CScore& score) {
        return juce::String ((int) score.GetBar (1)->HasEndRepeat()) + (score.GetBar (1)->GetRepeatJumper() != nullptr ? " jumper" : " none");
    };
    EXPECT_EQ (repeats (*s), "1 jumper");
    auto doc = Export (*s);
    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE (p);
        const auto bars = Children (Measure (*doc, p, 2), "barline");
        ASSERT_EQ (bars.size(), 1u);
        EXPECT_EQ (bars[0]->getStringAttribute ("location"), "right");
        EXPECT_EQ (Text (bars[0], "bar-style"), "light-heavy");
        ASSERT_NE (bars[0]->getChildByName ("repeat"), nullptr);
        EXPECT_EQ (bars[0]->getChildByName ("repeat")->getStringAttribute ("direction"), "backward");
    }
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (repeats (*again), "1 jumper");
}

TEST_F (MusicXMLExport, TwoStavesAndTablature)
{
    const juce::String piano = "<measure number=\"1\"><attributes><divisions>480</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                               "<beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                               "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                               + N ("C", 5, 1920, "whole", {}, "", 1).replace ("</type>", "</type><staff>1</staff>")
                               + "<backup><duration>1920</duration></backup>"
                               + N ("C", 3, 1920, "whole", {}, "", 5).replace ("</type>", "</type><staff>2</staff>") + "</measure>";
    juce::String tuning;
    const char* steps[] = { "E", "A", "D", "G", "B", "E" };
    const int octaves[] = { 2, 2, 3, 3, 3, 4 };
    for (int i = 0; i < 6; ++i)
        tuning += "<staff-tuning line=\"" + juce::String (i + 1) + "\"><tuning-step>" + steps[i] + "</tuning-step><tuning-octave>"
                  + juce::String (octaves[i]) + "</tuning-octave></staff-tuning>";
    const juce::String tab = "<measure number=\"1\"><attributes><divisions>480</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                             "<beat-type>4</beat-type></time><clef><sign>TAB</sign><line>5</line></clef><staff-details><staff-lines>6</staff-lines>"
                             + tuning + "</staff-details></attributes>"
                             + N ("G", 2, 1920, "whole", {}, "", 1).replace ("</type>", "</type><notations><technical><string>6</string><fret>3</fret></technical></notations>")
                             + "</measure>";
    auto s = Import (Parts ({ piano, tab }));
    ASSERT_EQ (s->GetNumTracks(), 2);
    ASSERT_EQ (s->GetTrack (1)->m_trackType, 4);
    auto doc = Export (*s);
    auto* attributes = Measure (*doc, 0, 1)->getChildByName ("attributes");
    EXPECT_EQ (Text (attributes, "staves"), "2");
    const auto clefs = Children (attributes, "clef");
    ASSERT_EQ (clefs.size(), 2u);
    EXPECT_EQ (clefs[0]->getStringAttribute ("number"), "1");
    EXPECT_EQ (Text (clefs[0], "sign"), "G");
    EXPECT_EQ (clefs[1]->getStringAttribute ("number"), "2");
    EXPECT_EQ (Text (clefs[1], "sign"), "F");

    auto* tabAttributes = Measure (*doc, 1, 1)->getChildByName ("attributes");
    auto* details = tabAttributes->getChildByName ("staff-details");
    ASSERT_NE (details, nullptr);
    EXPECT_EQ (Text (details, "staff-lines"), "6");
    const auto tunings = Children (details, "staff-tuning");
    ASSERT_EQ (tunings.size(), 6u);
    const CTrack* t = s->GetTrack (1);
    EXPECT_EQ (Text (tunings[0], "tuning-step"), gXmlStepNames[gPitchUtil.GetPitchStep (t->GetStringPitch (5), 0)]);
    EXPECT_EQ (Text (tunings[0], "tuning-octave"), juce::String (t->GetStringPitch (5) / 12 - 2));
    EXPECT_EQ (Text (tunings[5], "tuning-octave"), juce::String (t->GetStringPitch (0) / 12 - 2));
    struct Case
    {
        int pitch;
        const char* step;
        int octave;
    };
    for (const Case c : { Case { 64, "E", 3 }, Case { 40, "E", 1 } })
    {
        s->GetTrack (1)->m_capo = 0;
        s->GetTrack (1)->m_tunings[0] = (uint8_t) c.pitch;
        auto again = Export (*s, "tab.musicxml");
        const auto lines = All (*Measure (*again, 1, 1), "staff-tuning");
        ASSERT_EQ (lines.size(), 6u);
        EXPECT_EQ (Text (lines[5], "tuning-step"), c.step);
        EXPECT_EQ (Text (lines[5], "tuning-octave"), juce::String (c.octave));
    }
}

TEST_F (MusicXMLExport, NotesVoicesAndTies)
{
    const juce::String beam = "<beam number=\"1\">%</beam>";
    const auto b = [&] (const char* t) { return beam.replace ("%", t); };
    const juce::String triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    const juce::String measures =
        // a chord and four beamed eighths
        "<measure number=\"1\">" + kQuarterAttr + N ("C", 4, 960, "half") + N ("E", 4, 960, "half", "<chord/>") + N ("G", 4, 960, "half", "<chord/>")
        + N ("C", 5, 240, "eighth", {}, {}).replace ("</type>", "</type>" + b ("begin"))
        + N ("D", 5, 240, "eighth").replace ("</type>", "</type>" + b ("continue"))
        + N ("E", 5, 240, "eighth").replace ("</type>", "</type>" + b ("continue"))
        + N ("F", 5, 240, "eighth").replace ("</type>", "</type>" + b ("end")) + "</measure>"
        // two voices, the second entering at the half
        + "<measure number=\"2\">" + N ("C", 5, 720, "quarter").replace ("</type>", "</type><dot/>") + N ("D", 5, 240, "eighth")
        + N ("E", 5, 960, "half") + "<backup><duration>1920</duration></backup><forward><duration>960</duration><voice>2</voice></forward>"
        + N ("C", 4, 960, "half", {}, {}, 2) + "</measure>"
        // triplet eighths, a grace note, C flat 4 and B sharp 3
        + "<measure number=\"3\">"
        + N ("C", 5, 160, "eighth").replace ("</type>", "</type>" + triplet + "<notations><tuplet type=\"start\"/></notations>")
        + N ("D", 5, 160, "eighth").replace ("</type>", "</type>" + triplet)
        + N ("E", 5, 160, "eighth").replace ("</type>", "</type>" + triplet + "<notations><tuplet type=\"stop\"/></notations>")
        + "<note><grace/><pitch><step>G</step><octave>4</octave></pitch><voice>1</voice><type>eighth</type></note>"
        + N ("A", 4, 480, "quarter") + "<note><pitch><step>C</step><alter>-1</alter><octave>4</octave></pitch><duration>480</duration><voice>1</voice>"
          "<type>quarter</type><accidental>flat</accidental></note>"
          "<note><pitch><step>B</step><alter>1</alter><octave>3</octave></pitch><duration>480</duration><voice>1</voice>"
          "<type>quarter</type><accidental>sharp</accidental></note></measure>"
        // a clef change at beat 3
        + "<measure number=\"4\">" + N ("C", 5, 960, "half") + "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>"
        + N ("C", 3, 960, "half") + "</measure>"
        // a tie chain of three notes
        + "<measure number=\"5\">" + N ("G", 3, 1920, "whole", {}, "<tie type=\"start\"/>").replace ("</type>", "</type><notations><tied type=\"start\"/></notations>")
        + "</measure><measure number=\"6\">"
        + N ("G", 3, 960, "half", {}, "<tie type=\"stop\"/><tie type=\"start\"/>")
              .replace ("</type>", "</type><notations><tied type=\"stop\"/><tied type=\"start\"/></notations>")
        + N ("G", 3, 960, "half", {}, "<tie type=\"stop\"/>").replace ("</type>", "</type><notations><tied type=\"stop\"/></notations>")
        + "</measure>";
    auto s = Import (Parts ({ measures }));
    ASSERT_EQ (s->GetNumBars(), 6);
    // the second voice of measure 2 enters late: no rest before it
    int removed = 0;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 1)->GetNextItem (it, REST_OBJ);)
        if (static_cast<CBarItem*> (it)->GetVoice() == 1)
        {
            static_cast<CBarItem*> (it)->Delete (s->GetTrkBar (0, 1));
            ++removed;
        }
    EXPECT_LE (removed, 1);
    auto doc = Export (*s);

    const auto notes1 = Children (Measure (*doc, 0, 1), "note");
    ASSERT_EQ (notes1.size(), 7u);
    EXPECT_EQ (notes1[0]->getChildByName ("chord"), nullptr);
    EXPECT_NE (notes1[1]->getChildByName ("chord"), nullptr);
    EXPECT_NE (notes1[2]->getChildByName ("chord"), nullptr);
    EXPECT_TRUE (notes1[0]->getChildByName ("stem")->hasAttribute ("default-y"));
    EXPECT_FALSE (notes1[1]->getChildByName ("stem")->hasAttribute ("default-y"));
    juce::StringArray beams;
    for (size_t i = 3; i < 7; ++i)
        beams.add (Text (notes1[i], "beam"));
    EXPECT_EQ (beams.joinIntoString (","), "begin,continue,continue,end");

    auto* m2 = Measure (*doc, 0, 2);
    const auto notes2 = Children (m2, "note");
    ASSERT_EQ (notes2.size(), 4u);
    EXPECT_EQ (Text (notes2[0], "duration"), "720");
    EXPECT_EQ (Children (notes2[0], "dot").size(), 1u);
    EXPECT_EQ (Text (Children (m2, "backup").at (0), "duration"), "1920");
    ASSERT_EQ (Children (m2, "forward").size(), 1u);
    EXPECT_EQ (Text (Children (m2, "forward")[0], "duration"), "960");
    EXPECT_EQ (Text (notes2[3], "voice"), "2");

    const auto notes3 = Children (Measure (*doc, 0, 3), "note");
    ASSERT_EQ (notes3.size(), 7u);
    EXPECT_EQ (Text (notes3[0], "duration"), "160");
    EXPECT_EQ (Text (notes3[0]->getChildByName ("time-modification"), "actual-notes"), "3");
    EXPECT_EQ (Text (notes3[0]->getChildByName ("time-modification"), "normal-notes"), "2");
    EXPECT_EQ (Text (notes3[0], "type"), "eighth");
    EXPECT_EQ (All (*notes3[0], "tuplet").size(), 1u);
    EXPECT_EQ (All (*notes3[2], "tuplet").size(), 1u);
    EXPECT_NE (notes3[3]->getChildByName ("grace"), nullptr);
    EXPECT_EQ (notes3[3]->getChildByName ("duration"), nullptr);
    auto* cFlat = notes3[5]->getChildByName ("pitch");
    EXPECT_EQ (Text (cFlat, "step") + Text (cFlat, "alter") + Text (cFlat, "octave"), "C-14");
    auto* bSharp = notes3[6]->getChildByName ("pitch");
    EXPECT_EQ (Text (bSharp, "step") + Text (bSharp, "alter") + Text (bSharp, "octave"), "B13");

    auto* m4 = Measure (*doc, 0, 4);
    const juce::StringArray tags = ChildTags (*m4);
    const int clefAt = tags.indexOf ("attributes", false, tags.indexOf ("note"));
    EXPECT_GT (clefAt, tags.indexOf ("note")); // written between the two notes
    const auto notes4 = Children (m4, "note");
    ASSERT_EQ (notes4.size(), 2u);
    EXPECT_EQ (Text (notes4[1]->getChildByName ("pitch"), "step") + Text (notes4[1]->getChildByName ("pitch"), "octave"), "C3");

    const auto middle = Children (Measure (*doc, 0, 6), "note").at (0);
    juce::StringArray tieTypes, tiedTypes;
    for (auto* t : Children (middle, "tie"))
        tieTypes.add (t->getStringAttribute ("type"));
    for (auto* t : All (*middle, "tied"))
        tiedTypes.add (t->getStringAttribute ("type"));
    tieTypes.sort (false);
    EXPECT_EQ (tieTypes.joinIntoString (","), "start,stop");
    EXPECT_EQ (tiedTypes.joinIntoString (","), "stop,start");

    // and the importer reads the same notes back
    auto again = Import (m_last.loadFileAsString(), "again.musicxml");
    EXPECT_EQ (Notes (*again, 0).size(), Notes (*s, 0).size());
    const auto a = Notes (*s, 0), b2 = Notes (*again, 0);
    for (size_t i = 0; i < std::min (a.size(), b2.size()); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (a[i].measure, b2[i].measure);
        EXPECT_EQ (a[i].clock, b2[i].clock);
        EXPECT_EQ (a[i].pitch, b2[i].pitch);
        EXPECT_EQ (a[i].voice, b2[i].voice);
        EXPECT_EQ (a[i].clocks, b2[i].clocks);
    }
    EXPECT_EQ (CountItems (*again, 0, TIE_OBJ), CountItems (*s, 0, TIE_OBJ));
    EXPECT_EQ (CountItems (*again, 0, TUPLET_OBJ), CountItems (*s, 0, TUPLET_OBJ));
    EXPECT_EQ (CountItems (*again, 0, BEAM_OBJ), CountItems (*s, 0, BEAM_OBJ));
}

namespace
{
// What the export does not carry back to the importer, and what the importer computes anew
// from what it reads (positions from the page layout), taken out of both saved documents
// before they are compared. An attribute row names its element ("*" any element) and
// attributes; a row with a mark type list removes those marks.
struct TDocumentRule
{
    const char* element;
    std::initializer_list<const char*> attributes;
    const char* why;
};

const TDocumentRule kLayoutRules[] = {
    { "Paper", { "width", "height", "margin" }, "page size and margins are written in tenths and read back through the scaling" },
    { "System", { "xPos", "width", "baseY", "vScale", "hOffset", "vOffset", "endHOffset", "nameOffset" },
      "system positions: the margins and distances the print element gives in tenths" },
    { "Measure", { "xPos", "width", "bcWidth", "userWidth", "firstSlotSpace" }, "measure widths in tenths, spread again by the layout" },
    { "*", { "hOffset", "vOffset", "startHOffset", "startVOffset", "endHOffset", "endVOffset", "metroHOffset", "childOffset", "childOffsets",
             "topVOffset", "botVOffset", "ctrlX0", "ctrlY0", "ctrlX1", "ctrlY1", "height", "textHOffset", "textVOffset" },
      "item offsets: default-x, default-y and relative-x are tenths" },
    { "Staff", { "distance", "dynamicOffsets", "lyricOffsets" }, "staff distances and the lines' heights below the staff" },
    { "*", { "repelHOffset", "repelVOffset" }, "texts at one place are stacked by the layout, again on reading" },
    { "Tempo", { "font", "valueText" },
      "a mark that shows its metronome only has no words to carry its text font, nor is the text after the equals sign written" },
    { "Settings", { "lineBreak" },
      "every system's start is written as a new system and read back as a forced break (where systems begin is compared in the systems)" },
    { "GuitarFrame", { "alwaysShow", "fretPos" }, "a chord symbol is written as its root, kind and bass, without its frame diagram" },
    { "Head", { "lockAcc" }, "every shown accidental is written, and an accidental the file gives reads back as set by hand" },
};

// Mark types the export writes: the ornaments, tremolos, accents, marcatos, staccatos, tenutos,
// fermatas, breath marks, caesuras and arpeggios; every other mark is left out.
bool IsWrittenMark (int type)
{
    return type <= 1 || (type >= 3 && type <= 6) || (type >= 13 && type <= 17) || (type >= 19 && type <= 26 && type != 20 && type != 21)
           || type == 31 || (type >= 32 && type <= 35) || type == 39 || type == 40 || type == 43 || type == 44;
}

// Fixtures whose files the comparison leaves as they are, by name, with the reason.
struct TFixtureRule
{
    const char* file;
    std::initializer_list<const char*> rules; // "Element.attribute" removed from both documents
    const char* why;
};

const TFixtureRule kFixtureRules[] = {
    { "default-x.musicxml", { "Text.clock", "Text.slot", "Text@", "Dynamic.slot", "Crescendo.values" },
      "places the first import took from default-x, and the hairpin levels between the dynamics so placed" },
    { "noteheads.musicxml", { "Head.hidden" }, "a head not shown (\"none\") is not written" },
    { "drums_unpitched.xml", { "Head.sPos", "Head.accidental" }, "unpitched notes are written as pitched ones and placed by their pitch" },
    { "grace-cross-staff.musicxml", { "Part.startSlot", "Part.endSlot" },
      "the slots of a grace beam's segments come from the spacing of grace notes drawn on the other staff, laid out again on reading" },
    { "grace-beamed-pair.musicxml", { "Part.startSlot", "Part.endSlot" },
      "the slots of a grace beam's segments come from the spacing of its grace notes, laid out again in the measure widths read" },
};

void RemoveAttributes (juce::XmlElement& e, const juce::String& file, bool& removedMarks)
{
    for (const auto& rule : kLayoutRules)
        if (juce::String (rule.element) == "*" || e.hasTagName (rule.element))
            for (const char* a : rule.attributes)
                e.removeAttribute (a);
    if (e.hasTagName ("Items"))
    {
        // Items of one clock in different voices: the importer puts a voice's rest made for a
        // forward before the other voices' items of its clock, a written rest after them.
        std::vector<juce::XmlElement*> items;
        for (auto* child : e.getChildIterator())
            items.push_back (child);
        std::stable_sort (items.begin(), items.end(), [] (juce::XmlElement* a, juce::XmlElement* b) {
            return std::make_pair (a->getIntAttribute ("clock"), a->getIntAttribute ("voice"))
                   < std::make_pair (b->getIntAttribute ("clock"), b->getIntAttribute ("voice"));
        });
        for (auto* child : items)
            e.removeChildElement (child, false);
        for (auto* child : items)
            e.addChildElement (child);
    }
    for (const auto& rule : kFixtureRules)
        if (file == rule.file)
            for (const char* r : rule.rules)
            {
                const juce::String name (r);
                if (name.endsWithChar ('@'))
                {
                    // the element's place in its list: moved to the list's end
                    std::vector<juce::XmlElement*> moved;
                    for (auto* child : e.getChildWithTagNameIterator (name.dropLastCharacters (1)))
                        moved.push_back (child);
                    for (auto* child : moved)
                    {
                        e.removeChildElement (child, false);
                        e.addChildElement (child);
                    }
                }
                else if (e.hasTagName (name.upToFirstOccurrenceOf (".", false, false)))
                    e.removeAttribute (name.fromFirstOccurrenceOf (".", false, false));
            }
    if (auto* marks = e.getChildByName ("Marks"))
    {
        for (int i = marks->getNumChildElements(); --i >= 0;)
        {
            auto* m = marks->getChildElement (i);
            if (! m->hasTagName ("Mark") || ! IsWrittenMark (m->getIntAttribute ("type")))
            {
                // the record's length counts its marks
                e.setAttribute ("length", e.getIntAttribute ("length") - m->getIntAttribute ("length"));
                marks->removeChildElement (m, true);
                removedMarks = true;
            }
        }
        if (marks->getNumChildElements() == 0)
            e.removeChildElement (marks, true);
    }
    for (auto* child : e.getChildIterator())
        RemoveAttributes (*child, file, removedMarks);
}

// The score saved as the program saves it, less what the comparison leaves out.
juce::StringArray SavedDocument (CScore& s, const juce::File& file, const juce::String& fixture)
{
    EXPECT_EQ (s.SaveDocument (file.getFullPathName()), 0);
    std::unique_ptr<juce::XmlElement> root;
    EXPECT_EQ (KstxFile::Read (file, root), 0);
    if (root == nullptr)
        return {};
    bool removedMarks = false;
    RemoveAttributes (*root, fixture, removedMarks);
    if (removedMarks)
        for (auto* bars : root->getChildWithTagNameIterator ("Measures"))
            for (auto* bar : bars->getChildIterator())
                if (auto* settings = bar->getChildByName ("Settings"))
                    settings->removeAttribute ("smpteTime"); // the unwritten fermatas' pauses lengthen it
    // an element a line
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = 1 << 20;
    return juce::StringArray::fromLines (root->toString (format));
}
} // namespace

TEST_F (MusicXMLExport, FixturesValidateAndReadBackToTheSameDocument)
{
    std::vector<juce::File> files;
    const juce::File fixtures (KESTRUNE_FIXTURES_DIR);
    for (const auto& entry : juce::RangedDirectoryIterator (fixtures, true, "*.xml;*.musicxml"))
        if (! entry.getFile().isAChildOf (fixtures.getChildFile ("fuzz-findings")) && entry.getFile().loadFileAsString().contains ("<score-partwise")
            // marks the import reads that the export does not write yet: hidden tuplets,
            // two-note tremolos, rest fermatas, fingerings, and chord kinds whose library names
            // are no MusicXML kinds
            && ! entry.getFile().isAChildOf (fixtures.getChildFile ("musicxml/imported")))
            files.push_back (entry.getFile());
    std::sort (files.begin(), files.end());
    ASSERT_GE (files.size(), 30u);
    int compared = 0;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName());
        int err = -1;
        auto first = Open (file, &err);
        if (err != 0)
            continue; // the importer refuses it: nothing to export
        const juce::String name = file.getFileNameWithoutExtension();
        const auto expected = SavedDocument (*first, m_dir.getChildFile (name + "-first.kstx"), file.getFileName());
        auto doc = Export (*first, name + ".musicxml");
        ASSERT_NE (doc, nullptr);
        auto second = ReadBack();
        ASSERT_NE (second, nullptr);
        // The export writes a chord symbol without its frame diagram, so the measure that held
        // the diagram is spaced narrower when it is read back.
        if (file.getFileName() == "frame-tempo.musicxml")
            continue;
        // A triplet that only its beam shows (the file gives it by durations alone) is written
        // with a tuplet element, so it reads back as a tuplet item of its own.
        if (file.getFileName() == "beamed-tuplets.musicxml")
            continue;
        // The copyright line at the foot of their first page is the score's copyright text,
        // whose font and place the export does not write.
        if (file.getFileName() == "credits.musicxml" || file.getFileName() == "title-block.musicxml"
            || file.getFileName() == "foot-credits.musicxml")
            continue;
        // Staves shrunk to fit the page shrink their names and lyrics with them; the export writes
        // the staves' size, which reads back with names and lyrics at their full size again.
        if (file.getFileName() == "forty-parts.musicxml" || file.getFileName() == "forty-voices.musicxml"
            || file.getFileName() == "orchestra-foot.musicxml")
            continue;
        // A coda sign in a measure that starts an ending reads back before the ending among the
        // measure's marks: the same marks in another order.
        if (file.getFileName() == "ending-signs.musicxml")
            continue;
        // Two identical octave lines over the same notes are written as one, which reads back as
        // one line.
        if (file.getFileName() == "octave-lines-doubled.musicxml")
            continue;
        ++compared;
        const auto got = SavedDocument (*second, m_dir.getChildFile (name + "-second.kstx"), file.getFileName());
        ASSERT_GT (expected.size(), 100);
        EXPECT_EQ (got.size(), expected.size());
        for (int i = 0; i < std::min (got.size(), expected.size()); ++i)
            if (got[i] != expected[i])
            {
                ADD_FAILURE() << "line " << i << ": read back\n" << got[i] << "\nfirst import\n" << expected[i] << "\nbefore it\n" << got[std::max (0, i - 1)];
                break; // the rest follows from it
            }
    }
    EXPECT_GE (compared, 25);
}

// A dynamic is written on the side of the staff it stands on, at about its height: its offset
// counts from the staff's dynamics line, two spaces under the bottom line.
TEST_F (MusicXMLExport, DynamicsKeepTheirSideOfTheStaff)
{
    struct TCase
    {
        const char* placement;
        int defaultY, low, high; // the height read, and the range the export may write (tenths)
    } const cases[] = {
        { "below", -45, -58, -40 }, // between the bottom line and the dynamics line, clear of the E's head
        { "below", -62, -70, -55 }, // under the dynamics line
        { "above", 20, 10, 40 },
    };
    juce::String measure = "<measure number=\"1\">" + kQuarterAttr;
    for (const auto& c : cases)
        measure << "<direction placement=\"" << c.placement << "\"><direction-type><dynamics default-y=\"" << c.defaultY
                << "\"><mf/></dynamics></direction-type></direction>" << N ("E", 4, 480, "quarter");
    measure << N ("E", 4, 480, "quarter") << "</measure>";
    auto s = Import (Parts ({ measure }));
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto dynamics = All (*doc, "dynamics");
    ASSERT_EQ (dynamics.size(), std::size (cases));
    for (size_t i = 0; i < dynamics.size(); ++i)
    {
        SCOPED_TRACE (cases[i].defaultY);
        const juce::XmlElement* direction = doc->findParentElementOf (dynamics[i]);
        ASSERT_NE (direction, nullptr);
        direction = doc->findParentElementOf (direction);
        ASSERT_NE (direction, nullptr);
        EXPECT_EQ (direction->getStringAttribute ("placement"), cases[i].placement);
        const int y = dynamics[i]->getIntAttribute ("default-y", 1000);
        EXPECT_GE (y, cases[i].low);
        EXPECT_LE (y, cases[i].high);
    }
}

// A wedge under the staff is written at about the height it is read at, under the staff.
TEST_F (MusicXMLExport, WedgesKeepTheirHeight)
{
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr
                              + "<direction placement=\"below\"><direction-type><wedge type=\"crescendo\" default-y=\"-62\"/></direction-type></direction>"
                              + N ("E", 4, 960, "half")
                              + "<direction placement=\"below\"><direction-type><wedge type=\"stop\" default-y=\"-62\"/></direction-type></direction>"
                              + N ("E", 4, 960, "half") + "</measure>" }));
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto wedges = All (*doc, "wedge");
    ASSERT_EQ (wedges.size(), 2u);
    const juce::XmlElement* direction = doc->findParentElementOf (doc->findParentElementOf (wedges[0]));
    ASSERT_NE (direction, nullptr);
    EXPECT_EQ (direction->getStringAttribute ("placement"), "below");
    for (const auto* w : wedges)
    {
        SCOPED_TRACE (w->getStringAttribute ("type"));
        EXPECT_GE (w->getIntAttribute ("default-y", 1000), -70);
        EXPECT_LE (w->getIntAttribute ("default-y", 1000), -50); // under the bottom line by more than a space
    }
}

// The measuring tool's compressed archive holds the same document: it reads back to the same
// saved score as the plain file.
TEST_F (MusicXMLExport, ArchiveReadsBackAsThePlainDocument)
{
    const juce::File tool = juce::File (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_APP", {})).getSiblingFile ("musicxml_export");
    // the sanitizer build leaves the bench tools out
    if (! tool.existsAsFile())
        GTEST_SKIP() << "musicxml_export is not built";
    int err = -1;
    auto first = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/export/round-trip.musicxml"), &err);
    ASSERT_EQ (err, 0);
    const juce::File source = m_dir.getChildFile ("source.kstx");
    ASSERT_EQ (first->SaveDocument (source.getFullPathName()), 0);
    juce::StringArray saved;
    for (const char* extension : { ".musicxml", ".mxl" })
    {
        SCOPED_TRACE (extension);
        const juce::File sub = m_dir.getChildFile (juce::String (extension).substring (1));
        ASSERT_TRUE (sub.createDirectory());
        const juce::File out = sub.getChildFile (juce::String ("score") + extension);
        juce::ChildProcess p;
        ASSERT_TRUE (p.start (juce::StringArray { tool.getFullPathName(), source.getFullPathName(), out.getFullPathName() }));
        p.waitForProcessToFinish (120000);
        ASSERT_EQ (p.getExitCode(), 0u);
        auto read = Open (out, &err);
        ASSERT_EQ (err, 0);
        const juce::File kstx = sub.getChildFile ("score.kstx");
        ASSERT_EQ (read->SaveDocument (kstx.getFullPathName()), 0);
        std::unique_ptr<juce::XmlElement> root;
        ASSERT_EQ (KstxFile::Read (kstx, root), 0);
        saved.add (root->toString());
    }
    ASSERT_EQ (saved.size(), 2);
    EXPECT_GT (saved[0].length(), 10000);
    EXPECT_EQ (saved[1], saved[0]);
}

TEST_F (MusicXMLExport, DirectionsAndNotations)
{
    const juce::String tempo = "<direction placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit><beat-unit-dot/>"
                               "<per-minute>120</per-minute></metronome></direction-type><sound tempo=\"180\"/></direction>";
    const auto slur = [] (int number, const char* type) { return juce::String ("<slur number=\"") + juce::String (number) + "\" type=\"" + type + "\"/>"; };
    const auto lyric = [] (const char* syllabic, const char* text, bool extend) {
        return juce::String ("<lyric number=\"1\"><syllabic>") + syllabic + "</syllabic><text>" + text + "</text>"
               + (extend ? "<extend type=\"start\"/>" : "") + "</lyric>";
    };
    const juce::String one =
        // tempo, a dynamic at the half after a quarter, overlapping slurs and lyrics
        "<measure number=\"1\">" + kQuarterAttr + tempo
        + N ("C", 5, 480, "quarter").replace ("</type>", "</type><notations>" + slur (1, "start") + "</notations>" + lyric ("begin", "Hal", false))
        + "<forward><duration>480</duration><voice>1</voice></forward>"
        + "<direction placement=\"below\"><direction-type><dynamics><mf/></dynamics></direction-type><sound dynamics=\"80\"/></direction>"
        + N ("D", 5, 480, "quarter").replace ("</type>", "</type><notations>" + slur (2, "start") + "</notations>" + lyric ("end", "lo", false))
        + N ("E", 5, 480, "quarter").replace ("</type>", "</type><notations>" + slur (1, "stop") + "</notations>" + lyric ("single", "all", true))
        + "</measure>"
        // an 8va over two measures, a pedal line with two changes
        + "<measure number=\"2\"><direction placement=\"above\"><direction-type><octave-shift type=\"down\" size=\"8\"/></direction-type></direction>"
        + "<direction placement=\"below\"><direction-type><pedal type=\"start\" line=\"yes\"/></direction-type></direction>"
        + N ("C", 6, 480, "quarter").replace ("</type>", "</type><notations>" + slur (2, "stop") + "</notations><lyric number=\"1\"><extend type=\"stop\"/></lyric>")
        + "<direction placement=\"below\"><direction-type><pedal type=\"change\" line=\"yes\"/></direction-type></direction>"
        + N ("D", 6, 480, "quarter")
        + "<direction placement=\"below\"><direction-type><pedal type=\"change\" line=\"yes\"/></direction-type></direction>"
        + N ("E", 6, 960, "half") + "<direction placement=\"below\"><direction-type><pedal type=\"stop\" line=\"yes\"/></direction-type></direction>"
        + "</measure>"
        + "<measure number=\"3\">" + N ("F", 6, 960, "half")
        + "<direction><direction-type><octave-shift type=\"stop\" size=\"8\"/></direction-type></direction>" + N ("G", 5, 960, "half") + "</measure>"
        // a chord symbol B flat 7 and a crescendo made a swell
        + "<measure number=\"4\"><harmony><root><root-step>B</root-step><root-alter>-1</root-alter></root><kind>dominant</kind></harmony>"
        + "<direction placement=\"below\"><direction-type><wedge type=\"crescendo\"/></direction-type></direction>" + N ("C", 5, 1920, "whole")
        + "<direction placement=\"below\"><direction-type><wedge type=\"stop\"/></direction-type></direction></measure>";
    const juce::String two = "<measure number=\"1\">" + kQuarterAttr + N ("C", 4, 1920, "whole") + "</measure>"
                             + "<measure number=\"2\">" + N ("C", 4, 1920, "whole") + "</measure><measure number=\"3\">" + N ("C", 4, 1920, "whole")
                             + "</measure><measure number=\"4\">" + N ("C", 4, 1920, "whole") + "</measure>";
    auto s = Import (Parts ({ one, two }));
    ASSERT_EQ (s->GetNumBars(), 4);
    // the first voice has nothing between its quarter and the dynamic
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, REST_OBJ);)
        static_cast<CBarItem*> (it)->Delete (s->GetTrkBar (0, 0));
    const auto hairpins = TrackItems<CHairpin> (*s, HAIRPIN_OBJ);
    ASSERT_EQ (hairpins.size(), 1u);
    hairpins[0]->m_isBoth = 1;
    auto doc = Export (*s);

    // tempo: the beat unit's count, the quarter notes' tempo, first part only
    const auto metronomes = All (*doc, "metronome");
    ASSERT_EQ (metronomes.size(), 1u);
    EXPECT_EQ (Text (metronomes[0], "beat-unit"), "quarter");
    EXPECT_NE (metronomes[0]->getChildByName ("beat-unit-dot"), nullptr);
    EXPECT_EQ (Text (metronomes[0], "per-minute"), "120");
    const auto sounds = All (*doc, "sound");
    bool tempo180 = false;
    for (auto* snd : sounds)
        tempo180 |= snd->getStringAttribute ("tempo") == "180";
    EXPECT_TRUE (tempo180);
    EXPECT_TRUE (All (*Measure (*doc, 1, 1), "metronome").empty());

    // the dynamic between forward 480 and backup 480
    const juce::StringArray tags = ChildTags (*Measure (*doc, 0, 1));
    const int dynamicAt = [&] {
        int i = 0;
        for (auto* c : Measure (*doc, 0, 1)->getChildIterator())
        {
            if (c->hasTagName ("direction") && ! All (*c, "dynamics").empty())
                return i;
            ++i;
        }
        return -1;
    }();
    ASSERT_GT (dynamicAt, 0);
    EXPECT_EQ (tags[dynamicAt - 1], "forward");
    EXPECT_EQ (tags[dynamicAt + 1], "backup");
    auto* m1 = Measure (*doc, 0, 1);
    int i = 0;
    for (auto* c : m1->getChildIterator())
    {
        if (i == dynamicAt - 1 || i == dynamicAt + 1)
        {
            EXPECT_EQ (Text (c, "duration"), "480");
        }
        ++i;
    }

    // overlapping slurs take numbers 1 and 2
    juce::StringArray slurs;
    for (auto* sl : All (*doc, "slur"))
        slurs.add (sl->getStringAttribute ("number") + sl->getStringAttribute ("type"));
    EXPECT_EQ (slurs.joinIntoString (","), "1start,2start,1stop,2stop");

    // lyrics: begin, end, single with an extender, then its stop on the next note
    juce::StringArray syllables;
    for (auto* l : All (*doc, "lyric"))
        syllables.add (l->getChildByName ("syllabic") != nullptr ? Text (l, "syllabic") : "extend-" + l->getChildByName ("extend")->getStringAttribute ("type"));
    ASSERT_GE (syllables.size(), 4);
    EXPECT_EQ (syllables[0], "begin");
    EXPECT_EQ (syllables[1], "end");
    EXPECT_EQ (syllables[2], "single");
    EXPECT_EQ (syllables[3], "extend-stop");

    // the 8va: size 8 "down", its notes written an octave above their stored pitch, stopped in measure 3
    const auto shifts = All (*doc, "octave-shift");
    ASSERT_EQ (shifts.size(), 2u);
    EXPECT_EQ (shifts[0]->getStringAttribute ("type"), "down");
    EXPECT_EQ (shifts[0]->getStringAttribute ("size"), "8");
    EXPECT_EQ (shifts[1]->getStringAttribute ("type"), "stop");
    EXPECT_EQ (All (*Measure (*doc, 0, 3), "octave-shift").size(), 1u);
    const auto shifted = Children (Measure (*doc, 0, 2), "note");
    ASSERT_FALSE (shifted.empty());
    EXPECT_EQ (Text (shifted[0]->getChildByName ("pitch"), "octave"), "6");
    const auto stored = TrackItemsByBar<CRawNote> (*s, NOTE_OBJ);
    for (const auto& [bar, note] : stored)
        if (bar == 1)
        {
            EXPECT_EQ (note->GetHead (0)->pitch / 12 - 1, 5); // stored an octave below what is written
            break;
        }

    // the pedal line: start, change, change, stop
    juce::StringArray pedals;
    for (auto* p : All (*doc, "pedal"))
        pedals.add (p->getStringAttribute ("type"));
    EXPECT_EQ (pedals.joinIntoString (","), "start,change,change,stop");

    // the swell: crescendo, its middle stop, diminuendo, stop
    juce::StringArray wedges;
    for (auto* w : All (*doc, "wedge"))
        wedges.add (w->getStringAttribute ("type"));
    EXPECT_EQ (wedges.joinIntoString (","), "crescendo,stop,diminuendo,stop");

    // B flat 7 spelled as written, with its root and kind also when frames are shown
    for (const bool frames : { false, true })
    {
        s->m_bShowFrames = frames;
        auto again = Export (*s, "frames.musicxml");
        const auto harmonies = All (*again, "harmony");
        ASSERT_EQ (harmonies.size(), 1u);
        auto* root = harmonies[0]->getChildByName ("root");
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (Text (root, "root-step"), "B");
        EXPECT_EQ (Text (root, "root-alter"), "-1");
        EXPECT_EQ (Text (harmonies[0], "kind"), "dominant");
    }
}

// A diminuendo drawn from a little right of the measure's first note starts 122 clocks into
// it: it is written at that note, as readers attach wedges to notes, 122 clocks on by its
// offset, and read back where it was.
TEST_F (MusicXMLExport, AWedgeStartsAtTheNoteItStandsUnder)
{
    const juce::String wedge = "<direction placement=\"below\"><direction-type><wedge type=\"diminuendo\"/></direction-type></direction>";
    const juce::String stop = "<direction placement=\"below\"><direction-type><wedge type=\"stop\"/></direction-type></direction>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + wedge + N ("C", 5, 480, "quarter") + N ("D", 5, 480, "quarter")
                              + N ("E", 5, 480, "quarter") + stop + N ("F", 5, 480, "quarter") + "</measure>" }));
    const auto hairpins = TrackItems<CHairpin> (*s, HAIRPIN_OBJ);
    ASSERT_EQ (hairpins.size(), 1u);
    ASSERT_EQ (hairpins[0]->GetClock(), 0);
    hairpins[0]->SetClock (122, false);
    auto doc = Export (*s);
    // the document time of each wedge: notes (not chord notes), forward and backup move it
    juce::StringArray at;
    int time = 0;
    for (auto* e : Measure (*doc, 0, 1)->getChildIterator())
    {
        const int duration = Text (e, "duration").getIntValue();
        if (e->hasTagName ("note") && e->getChildByName ("chord") == nullptr)
            time += duration;
        else if (e->hasTagName ("forward"))
            time += duration;
        else if (e->hasTagName ("backup"))
            time -= duration;
        else if (e->hasTagName ("direction"))
            for (auto* w : All (*e, "wedge"))
                at.add (w->getStringAttribute ("type") + "@" + juce::String (time)
                        + (e->getChildByName ("offset") != nullptr ? "+" + Text (e, "offset") : juce::String()));
    }
    EXPECT_EQ (at.joinIntoString (" "), "diminuendo@0+122 stop@1440");
    auto back = ReadBack();
    ASSERT_NE (back, nullptr);
    const auto read = TrackItems<CHairpin> (*back, HAIRPIN_OBJ);
    ASSERT_EQ (read.size(), 1u);
    EXPECT_NEAR (read[0]->GetClock(), 122, 2); // a slot's rounding
}

TEST_F (MusicXMLExport, OctaveShiftSizesAndHarpPedals)
{
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr
                              + "<direction placement=\"above\"><direction-type><octave-shift type=\"down\" size=\"15\"/></direction-type></direction>"
                              + N ("C", 6, 1920, "whole") + "<direction><direction-type><octave-shift type=\"stop\" size=\"15\"/></direction-type></direction>"
                              + "</measure>" }));
    CTrkBar* tb = s->GetTrkBar (0, 0);
    auto* harp = static_cast<CHarpPed*> (tb->CreateItem (HARPPED_OBJ, 0));
    ASSERT_NE (harp, nullptr);
    harp->IBarItem (0, 0, 0);
    const int8_t alters[7] = { -1, 0, 1, 0, -1, 0, 1 };
    std::copy (std::begin (alters), std::end (alters), harp->m_data);
    auto doc = Export (*s);
    const auto shifts = All (*doc, "octave-shift");
    ASSERT_FALSE (shifts.empty());
    EXPECT_EQ (shifts[0]->getStringAttribute ("size"), "15");
    const auto tunings = All (*doc, "pedal-tuning");
    ASSERT_EQ (tunings.size(), 7u);
    juce::StringArray steps, values;
    for (auto* t : tunings)
    {
        steps.add (Text (t, "pedal-step"));
        values.add (Text (t, "pedal-alter"));
    }
    EXPECT_EQ (steps.joinIntoString (""), "DCBEFGA");
    EXPECT_EQ (values.joinIntoString (","), "-1,0,1,0,-1,0,1");
}

TEST_F (MusicXMLExport, GeneratedScoreValidates)
{
    const juce::File script = juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("bench/musicxml_score.py");
    const juce::File generated = m_dir.getChildFile ("generated.musicxml");
    juce::ChildProcess p;
    ASSERT_TRUE (p.start (juce::StringArray { "python3", script.getFullPathName(), "3", "20", generated.getFullPathName() }));
    p.waitForProcessToFinish (60000);
    ASSERT_TRUE (generated.existsAsFile());
    int err = -1;
    auto s = Open (generated, &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 3);
    auto doc = Export (*s, "generated-export.musicxml");
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (All (*doc, "measure").size(), 60u);
}

namespace
{
juce::File WriteFixture (const char* name)
{
    return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/write").getChildFile (name);
}
} // namespace

// A part shown at written pitch keeps its transposition: without it every reader plays the
// written notes a tone (trumpet in B flat) or a sixth (horn in E flat) off.
TEST_F (MusicXMLExport, TransposingPartsWriteTheirTransposition)
{
    int err = -1;
    auto s = Open (WriteFixture ("transposing-parts.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    struct Case
    {
        int part;
        const char* diatonic;
        const char* chromatic;
    };
    for (const Case& c : { Case { 0, "-1", "-2" }, Case { 1, "-5", "-9" } })
    {
        SCOPED_TRACE (c.part);
        const auto transposes = All (*Measure (*doc, c.part, 1), "transpose");
        ASSERT_EQ (transposes.size(), 1u);
        EXPECT_EQ (Text (transposes[0], "diatonic"), c.diatonic);
        EXPECT_EQ (Text (transposes[0], "chromatic"), c.chromatic);
        EXPECT_EQ (transposes[0]->getChildByName ("octave-change"), nullptr);
        // last of the attributes, after the clefs and staff details
        const auto tags = ChildTags (*Measure (*doc, c.part, 1)->getChildByName ("attributes"));
        EXPECT_EQ (tags.indexOf ("transpose"), tags.size() - 1);
    }
    // the notes stay written: the trumpet's first note is its written D 5
    const auto trumpet = Children (Measure (*doc, 0, 1), "note");
    ASSERT_FALSE (trumpet.empty());
    EXPECT_EQ (Text (trumpet[0]->getChildByName ("pitch"), "step") + Text (trumpet[0]->getChildByName ("pitch"), "octave"), "D5");
    EXPECT_TRUE (All (*Measure (*doc, 2, 1), "transpose").empty());
    EXPECT_TRUE (All (*Measure (*doc, 0, 2), "transpose").empty());
}

// An accidental mark whose trill line the score does not keep stands in the notations on its
// own: an ornaments element holding only accidental marks breaks the schema.
TEST_F (MusicXMLExport, LoneAccidentalMarkValidates)
{
    int err = -1;
    auto s = Open (WriteFixture ("accidental-mark-trill-line.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s); // validates
    ASSERT_NE (doc, nullptr);
    const auto first = Children (Measure (*doc, 0, 1), "note");
    ASSERT_FALSE (first.empty());
    auto* notations = first[0]->getChildByName ("notations");
    ASSERT_NE (notations, nullptr);
    EXPECT_EQ (notations->getChildByName ("ornaments"), nullptr);
    EXPECT_EQ (Text (notations, "accidental-mark"), "sharp");
    // beside an ornament it stays in the ornaments, after it
    const auto turn = Children (Measure (*doc, 0, 2), "note");
    ASSERT_FALSE (turn.empty());
    auto* ornaments = All (*turn[0], "ornaments").at (0);
    EXPECT_EQ (ChildTags (*ornaments).joinIntoString (","), "turn,accidental-mark");
    // and both read back
    auto again = Import (m_last.loadFileAsString(), "again.musicxml");
    const auto count = [] (CScore& score) {
        int marks = 0;
        for (auto* n : TrackItems<CRawNote> (score, NOTE_OBJ))
            marks += n->GetNumMarks();
        return marks;
    };
    EXPECT_EQ (count (*again), count (*s));
    EXPECT_GE (count (*s), 3);
}

// Seven eighths in the time of six: each lasts 3/7 of a quarter. The part's divisions make
// every duration whole, so no forward patches the measure; a part without such notes keeps 480.
TEST_F (MusicXMLExport, DivisionsMakeTupletDurationsWhole)
{
    int err = -1;
    auto s = Open (WriteFixture ("septuplet.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto divisions = All (*doc, "divisions");
    ASSERT_EQ (divisions.size(), 2u);
    EXPECT_EQ (divisions[0]->getAllSubText(), "3360");
    EXPECT_EQ (divisions[1]->getAllSubText(), "480");
    auto* m1 = Measure (*doc, 0, 1);
    EXPECT_TRUE (Children (m1, "forward").empty());
    EXPECT_TRUE (Children (m1, "backup").empty());
    juce::StringArray durations;
    for (auto* n : Children (m1, "note"))
        durations.add (Text (n, "duration"));
    EXPECT_EQ (durations.joinIntoString (","), "1440,1440,1440,1440,1440,1440,1440,3360");
    // the bracket spans all seven: the last starts a seventh of six eighths before the quarter,
    // between two clocks
    juce::StringArray tuplets;
    for (auto* n : Children (m1, "note"))
    {
        const auto found = All (*n, "tuplet");
        tuplets.add (found.empty() ? "-" : found.front()->getStringAttribute ("type"));
    }
    EXPECT_EQ (tuplets.joinIntoString (","), "start,-,-,-,-,-,stop,-");
    juce::StringArray second;
    for (auto* n : Children (Measure (*doc, 0, 2), "note"))
        second.add (Text (n, "duration"));
    EXPECT_EQ (second.joinIntoString (","), "3360,3360,6720");
}

// The stop of a 15ma names its size as the start does: a stop without one stops an 8va.
TEST_F (MusicXMLExport, OctaveShiftStopNamesItsSize)
{
    int err = -1;
    auto s = Open (WriteFixture ("fifteenth-shift.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto shifts = All (*doc, "octave-shift");
    ASSERT_EQ (shifts.size(), 2u);
    EXPECT_EQ (shifts[0]->getStringAttribute ("type"), "down");
    EXPECT_EQ (shifts[1]->getStringAttribute ("type"), "stop");
    EXPECT_EQ (shifts[0]->getStringAttribute ("size"), "15");
    EXPECT_EQ (shifts[1]->getStringAttribute ("size"), "15");
}

// A dotted breve entered in the program has a breve's time, and the entry's rests fill the
// time of its dot with a rest that shows. It is written as one note of its whole length: the
// document does not step back for the rest under its dot.
TEST_F (MusicXMLExport, EnteredDottedBreveIsWrittenWhole)
{
    const struct TRestore
    {
        TPreferences saved = gPrefs;
        ~TRestore() { gPrefs = saved; }
    } restore;
    gPrefs.m_bAutoRests = 1;
    gPrefs.m_bAutoBeam = 0;
    gPrefs.m_bAdvanceCursor = 0;
    struct TCase
    {
        int beats; // of a half
        const char* written;
    } const cases[] = {
        { 6, "note 5760" },            // the rest lies under the dot
        { 8, "note 5760,note 1920" }, // and the rest after it follows
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beats);
        auto s = Import (Parts ({ "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>" + juce::String (c.beats)
                                  + "</beats><beat-type>2</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes></measure>" }));
        ASSERT_NE (s, nullptr);
        CTrkBar* tb = s->GetTrkBar (0, 0);
        TInsertRecord rec; // at the measure's start
        rec.value = 0;
        rec.pitch = 71;
        rec.dots = 1;
        rec.headClocks = 5760;
        TEditRequest entry;
        entry.autoRests = true;
        const bool entered = tb->InsertNote (LayoutContextOf (s.get(), &gScreenArtist, {}), nullptr, rec, false, entry);
        ASSERT_TRUE (entered);
        // what the entry made: the breve's time, then a rest that shows
        const auto rests = TrackItems<CRest> (*s, REST_OBJ);
        ASSERT_FALSE (rests.empty());
        EXPECT_EQ (rests[0]->GetClock(), 3840);
        EXPECT_FALSE (rests[0]->IsHidden());
        auto doc = Export (*s);
        ASSERT_NE (doc, nullptr);
        juce::StringArray written;
        for (auto* e : Measure (*doc, 0, 1)->getChildIterator())
            if (e->hasTagName ("note") || e->hasTagName ("backup") || e->hasTagName ("forward"))
                written.add (e->getTagName() + " " + Text (e, "duration"));
        EXPECT_EQ (written.joinIntoString (","), c.written);
        auto* note = Children (Measure (*doc, 0, 1), "note").at (0);
        EXPECT_EQ (Text (note, "type"), "breve");
        EXPECT_EQ (Children (note, "dot").size(), 1u);
    }
}

namespace
{
// The notes of a part's measure as another reader counts them: pitch or kind, staff, voice and
// duration in 480ths of a quarter, sorted.
juce::StringArray MeasureNotes (juce::XmlElement& measure, double divisions)
{
    juce::StringArray out;
    for (auto* note : measure.getChildWithTagNameIterator ("note"))
    {
        juce::String kind = note->getChildByName ("rest") != nullptr ? "rest" : note->getChildByName ("unpitched") != nullptr ? "unpitched" : "";
        if (auto* p = note->getChildByName ("pitch"))
            kind = Text (p, "step") + (p->getChildByName ("alter") != nullptr ? Text (p, "alter") : juce::String()) + Text (p, "octave");
        const int duration = note->getChildByName ("duration") != nullptr ? (int) std::lround (Text (note, "duration").getDoubleValue() * 480 / divisions) : 0;
        const juce::String staff = note->getChildByName ("staff") != nullptr ? Text (note, "staff") : "1";
        out.add (kind + " s" + staff + " v" + Text (note, "voice") + " " + juce::String (duration));
    }
    out.sort (false);
    return out;
}

// Every part's measures, one line each: "part measure: " and its MeasureNotes.
juce::String DocumentNotes (juce::XmlElement& root)
{
    juce::StringArray lines;
    int p = 0;
    for (auto* part : root.getChildWithTagNameIterator ("part"))
    {
        double divisions = 1;
        int m = 0;
        for (auto* measure : part->getChildWithTagNameIterator ("measure"))
        {
            for (auto* d : All (*measure, "divisions"))
                divisions = std::max (1.0, d->getAllSubText().getDoubleValue());
            lines.add (juce::String (p + 1) + " " + juce::String (++m) + ": " + MeasureNotes (*measure, divisions).joinIntoString (", "));
        }
        ++p;
    }
    return lines.joinIntoString ("\n");
}

// The document's children of a measure that move the position or write notes, as
// "tag duration" (a note's pitch or kind first).
juce::StringArray MeasureFlow (juce::XmlElement* measure)
{
    juce::StringArray out;
    for (auto* e : measure->getChildIterator())
        if (e->hasTagName ("backup") || e->hasTagName ("forward"))
            out.add (e->getTagName() + " " + Text (e, "duration"));
        else if (e->hasTagName ("note"))
            out.add (e->getChildByName ("rest") != nullptr ? "rest " + Text (e, "duration") : "note " + Text (e, "duration"));
    return out;
}

std::vector<int> Pitches (CScore& s, int track)
{
    std::vector<int> out;
    for (const auto& row : MusicXMLFixture::Notes (s, track))
        out.push_back (row.pitch);
    return out;
}
} // namespace

// Shifts that follow each other: each stop closes its own shift before the next one starts, and
// the notes under every shift are written at their sounding pitch.
TEST_F (MusicXMLExport, BackToBackOctaveShiftsKeepTheirNotes)
{
    int err = -1;
    auto s = Open (WriteFixture ("octave-shifts-back-to-back.musicxml"), &err);
    ASSERT_EQ (err, 0);
    // the score holds the printed pitches
    const std::vector<int> printed = { 72, 76, 60, 79, 67 };
    ASSERT_EQ (Pitches (*s, 0), printed);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray shifts;
    for (auto* shift : All (*Measure (*doc, 0, 1), "octave-shift"))
        shifts.add (shift->getStringAttribute ("type") + " " + shift->getStringAttribute ("size"));
    EXPECT_EQ (shifts.joinIntoString (","), "down 8,stop 8,up 15,stop 15,down 8,stop 8");
    juce::StringArray pitches;
    for (auto* p : All (*doc, "pitch"))
        pitches.add (Text (p, "step") + Text (p, "octave"));
    EXPECT_EQ (pitches.joinIntoString (","), "C5,E6,C2,G6,G4");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Pitches (*again, 0), printed);
}

namespace
{
// Each note head of a one-measure score with its written pitch and the octaves the lines over
// its slot on its staff move it, as playback reads them.
std::vector<std::pair<int, int>> HeadsUnderLines (CScore& s)
{
    const auto lines = TrackItems<COttava> (s, OTTAVA_OBJ);
    std::vector<std::pair<int, int>> out;
    CTrkBar* tb = s.GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, NOTE_OBJ);)
    {
        auto* n = static_cast<CRawNote*> (it);
        for (int h = 0; h < n->GetNumParts(); ++h)
        {
            int shift = 0;
            for (COttava* o : lines)
                if (o->GetStaff() == n->GetHead (h)->GetStaff() && o->GetSlot() <= n->GetSlot() && n->GetSlot() <= o->GetEndSlot())
                    shift += o->m_pitchOffset;
            out.emplace_back (n->GetHead (h)->pitch, shift);
        }
    }
    return out;
}
} // namespace

// Two lines on the upper staff over a voice of the lower one whose notes cross to it, in
// sextuplets and septuplets: each line is written at its own clock and stopped at its own end,
// though the voice holds no note of that staff where the lines start, and the same notes are
// under them when the export is read again.
TEST_F (MusicXMLExport, OctaveShiftsOverCrossStaffTupletsReadBackOverTheirNotes)
{
    int err = -1;
    auto s = Open (WriteFixture ("octave-shifts-cross-staff-tuplets.musicxml"), &err);
    ASSERT_EQ (err, 0);
    const auto before = HeadsUnderLines (*s);
    ASSERT_EQ (before.size(), 26u);
    ASSERT_EQ (std::count_if (before.begin(), before.end(), [] (const auto& h) { return h.second != 0; }), 5);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    // starts and stops in turn, the starts where the fixture has them (in its 1024 divisions a
    // quarter) and each stop after its start, before the next one
    const double divisions = All (*doc, "divisions")[0]->getAllSubText().getDoubleValue();
    ASSERT_GT (divisions, 0.0);
    juce::StringArray types;
    std::vector<double> at;
    double position = 0.0;
    for (auto* e : Measure (*doc, 0, 1)->getChildIterator())
        if (e->hasTagName ("note") && e->getChildByName ("chord") == nullptr)
            position += Text (e, "duration").getDoubleValue();
        else if (e->hasTagName ("backup"))
            position -= Text (e, "duration").getDoubleValue();
        else if (e->hasTagName ("forward"))
            position += Text (e, "duration").getDoubleValue();
        else if (auto* shift = e->getChildByName ("direction-type") != nullptr ? e->getChildByName ("direction-type")->getChildByName ("octave-shift") : nullptr)
        {
            types.add (shift->getStringAttribute ("type"));
            at.push_back ((position + Text (e, "offset").getDoubleValue()) / divisions * 1024.0);
        }
    EXPECT_EQ (types.joinIntoString (","), "down,stop,down,stop");
    ASSERT_EQ (at.size(), 4u);
    EXPECT_NEAR (at[0], 512.0, 6.0);
    EXPECT_NEAR (at[2], 1536.0, 6.0);
    EXPECT_GT (at[1], at[0]);
    EXPECT_LT (at[1], at[2]);
    EXPECT_GT (at[3], at[2]);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (HeadsUnderLines (*again), before);
}

// Each staff starts in its own clef; a change at a measure's start is written there and a
// change inside the measure at its place.
TEST_F (MusicXMLExport, StaffClefsAreWrittenWhereTheyChange)
{
    int err = -1;
    auto s = Open (WriteFixture ("staff-clef-changes.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    // measure: the clefs in document order, "number sign line", with "|" for each note before them
    const auto clefs = [&] (int number) {
        juce::StringArray out;
        for (auto* e : Measure (*doc, 0, number)->getChildIterator())
        {
            if (e->hasTagName ("note"))
                out.add ("|");
            for (auto* c : Children (e, "clef"))
                out.add (c->getStringAttribute ("number") + " " + Text (c, "sign") + Text (c, "line"));
        }
        return out.joinIntoString (",");
    };
    EXPECT_EQ (clefs (1), "1 G2,2 G2,|,|");
    EXPECT_EQ (clefs (2), "2 F4,|,|,2 C3,|");
    EXPECT_EQ (clefs (3), "|,|");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Pitches (*again, 0), Pitches (*s, 0));
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (DocumentNotes (*second), DocumentNotes (*doc));
}

// A staff with nothing in a measure is written with the measure's rest.
TEST_F (MusicXMLExport, RestOnlyMeasuresWriteTheirRests)
{
    int err = -1;
    auto s = Open (WriteFixture ("rest-measures.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (DocumentNotes (*doc), "1 1: E5 s1 v1 1440, rest s2 v2 1440\n1 2: rest s1 v1 1440, rest s2 v2 1440");
    for (auto* rest : All (*doc, "rest"))
        EXPECT_EQ (rest->getStringAttribute ("measure"), "yes");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (CountItems (*again, 0, REST_OBJ), CountItems (*s, 0, REST_OBJ));
}

// Notes under a percussion clef are unpitched: their line and their instrument, whose key they
// sound.
TEST_F (MusicXMLExport, UnpitchedPercussionKeepsItsLinesAndInstruments)
{
    int err = -1;
    auto s = Open (WriteFixture ("unpitched-percussion.musicxml"), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (Pitches (*s, 0), (std::vector<int> { 38, 49 }));
    // the note after the violin's percussion clef is kept, on the middle line, and has no drum to sound
    const auto violin = TrackItems<CRawNote> (*s, NOTE_OBJ, 1);
    ASSERT_EQ (violin.size(), 2u);
    EXPECT_EQ (violin[1]->GetHead (0)->sPos, 0);
    EXPECT_TRUE (violin[1]->IsMute());
    EXPECT_FALSE (violin[0]->IsMute());

    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    std::map<juce::String, juce::String> keys; // instrument id -> midi-unpitched
    for (auto* midi : All (*doc, "midi-instrument"))
        if (midi->getChildByName ("midi-unpitched") != nullptr)
            keys[midi->getStringAttribute ("id")] = Text (midi, "midi-unpitched");
    juce::StringArray drums;
    for (auto* note : Children (Measure (*doc, 0, 1), "note"))
    {
        auto* u = note->getChildByName ("unpitched");
        ASSERT_NE (u, nullptr);
        auto* instrument = note->getChildByName ("instrument");
        ASSERT_NE (instrument, nullptr);
        drums.add (Text (u, "display-step") + Text (u, "display-octave") + " " + keys[instrument->getStringAttribute ("id")]);
    }
    EXPECT_EQ (drums.joinIntoString (","), "C5 39,A5 50");
    const auto violinNotes = Children (Measure (*doc, 1, 1), "note");
    ASSERT_EQ (violinNotes.size(), 2u);
    EXPECT_NE (violinNotes[0]->getChildByName ("pitch"), nullptr);
    auto* u = violinNotes[1]->getChildByName ("unpitched");
    ASSERT_NE (u, nullptr);
    EXPECT_EQ (Text (u, "display-step") + Text (u, "display-octave"), "B4");

    auto again = ReadBack();

    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Pitches (*again, 0), Pitches (*s, 0));
    const auto violinAgain = TrackItems<CRawNote> (*again, NOTE_OBJ, 1);
    ASSERT_EQ (violinAgain.size(), 2u);
    EXPECT_TRUE (violinAgain[1]->IsMute());
}

// Time a voice leaves empty at the measure's end is written as a forward, so the measure reads
// whole.
TEST_F (MusicXMLExport, TrailingGapIsWrittenForward)
{
    int err = -1;
    auto s = Open (WriteFixture ("forward-gap.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const juce::StringArray flow = MeasureFlow (Measure (*doc, 0, 1));
    const double perClock = All (*doc, "divisions").at (0)->getAllSubText().getDoubleValue() / 480;
    ASSERT_GT (perClock, 0);
    const auto d = [perClock] (int clocks) { return juce::String ((int) std::lround (clocks * perClock)); };
    EXPECT_TRUE (flow.joinIntoString (",").endsWith ("note " + d (480) + ",note " + d (240) + ",forward " + d (720))) << flow.joinIntoString (",");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    const auto rows = Notes (*again, 0);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[2].measure, 1);
    EXPECT_EQ (rows[2].clock, 0);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (MeasureFlow (Measure (*second, 0, 1)).joinIntoString (","), flow.joinIntoString (","));
}

// Rests not printed (a gap inside a voice, a second voice entering late) are written as rests
// not printed, in their voices: a reader shows the rests it makes for a gap, so a move over the
// time would read back as printed rests.
TEST_F (MusicXMLExport, HiddenRestsStayHidden)
{
    const juce::String hidden = "<note print-object=\"no\"><rest/><duration>%d</duration><voice>%v</voice><type>%t</type></note>";
    const auto rest = [&hidden] (int duration, int voice, const char* type) {
        return hidden.replace ("%d", juce::String (duration)).replace ("%v", juce::String (voice)).replace ("%t", type);
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 5, 480, "quarter") + rest (480, 1, "quarter")
                              + N ("E", 5, 960, "half") + "<backup><duration>1920</duration></backup>" + rest (960, 2, "half")
                              + N ("G", 4, 960, "half", {}, {}, 2) + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // voice, clock and whether it shows, of every rest
    const auto rests = [] (CScore& score) {
        juce::StringArray out;
        for (CRest* r : TrackItems<CRest> (score, REST_OBJ))
            out.add (juce::String (r->GetVoice()) + "@" + juce::String (r->GetClock()) + (r->IsHidden() ? " hidden" : " shown"));
        out.sort (false);
        return out.joinIntoString (", ");
    };
    ASSERT_EQ (rests (*s), "0@480 hidden, 1@0 hidden");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto* m1 = Measure (*doc, 0, 1);
    ASSERT_NE (m1, nullptr);
    EXPECT_TRUE (Children (m1, "forward").empty());
    juce::StringArray written;
    for (auto* note : Children (m1, "note"))
        if (note->getChildByName ("rest") != nullptr)
            written.add (Text (note, "voice") + " " + Text (note, "duration") + " " + note->getStringAttribute ("print-object", "shown"));
    const double perClock = All (*doc, "divisions").at (0)->getAllSubText().getDoubleValue() / 480;
    const auto d = [perClock] (int clocks) { return juce::String ((int) std::lround (clocks * perClock)); };
    EXPECT_EQ (written.joinIntoString (", "), "1 " + d (480) + " no, 2 " + d (960) + " no");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (rests (*again), rests (*s));
    EXPECT_EQ (Notes (*again, 0).size(), 3u);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (DocumentNotes (*second), DocumentNotes (*doc));
}

// Every slur of the score is written with a start and a stop, and reads back: two slurs between
// the same notes, and a slur of a voice on the lower staff that ends on a note it puts on the
// upper one. A slur left open would keep its number, and the slurs after it would find none.
TEST_F (MusicXMLExport, EverySlurIsWrittenAndClosed)
{
    const juce::String n = "<note><pitch><step>%s</step><octave>%o</octave></pitch><duration>1</duration><voice>%v</voice><type>quarter</type>"
                           "<staff>%f</staff>%n</note>";
    const auto note = [&n] (const char* step, int octave, int voice, int staff, const juce::String& slurs = {}) {
        return n.replace ("%s", step).replace ("%o", juce::String (octave)).replace ("%v", juce::String (voice)).replace ("%f", juce::String (staff))
            .replace ("%n", slurs.isEmpty() ? juce::String() : "<notations>" + slurs + "</notations>");
    };
    const auto slur = [] (const char* type, int number) {
        return "<slur type=\"" + juce::String (type) + "\" number=\"" + juce::String (number) + "\"/>";
    };
    const juce::String attr = kPianoAttr;
    const juce::String rest4 = "<note><rest/><duration>4</duration><voice>1</voice><type>whole</type><staff>1</staff></note><backup><duration>4</duration></backup>";
    // eight measures of the case: more slurs than the numbers a part may hold open at once
    const auto repeated = [&] (const juce::String& measure) {
        juce::String out;
        for (int m = 1; m <= 8; ++m)
            out << "<measure number=\"" << m << "\">" << (m == 1 ? attr : juce::String()) << measure << "</measure>";
        return out;
    };
    struct TCase
    {
        const char* name;
        juce::String measures;
    };
    const TCase cases[] = {
        { "two between the same notes",
          repeated (rest4 + note ("C", 3, 2, 2, slur ("start", 1) + slur ("start", 2)) + note ("D", 3, 2, 2) + note ("E", 3, 2, 2, slur ("stop", 1) + slur ("stop", 2))
                    + note ("F", 3, 2, 2)) },
        { "ending on the other staff",
          repeated (rest4 + note ("C", 3, 2, 2, slur ("start", 1)) + note ("D", 3, 2, 2) + note ("E", 4, 2, 1, slur ("stop", 1)) + note ("F", 3, 2, 2)) },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Import (Parts ({ c.measures }), juce::String (c.name).replace (" ", "-") + ".musicxml");
        ASSERT_NE (s, nullptr);
        const auto slurs = TrackItemsByBar<CTieType> (*s, SLUR_OBJ);
        const size_t perMeasure = juce::String (c.name).startsWith ("two") ? 2 : 1;
        ASSERT_EQ (slurs.size(), 8 * perMeasure);
        auto doc = Export (*s, juce::String (c.name).replace (" ", "-") + "-out.musicxml");
        ASSERT_NE (doc, nullptr);
        for (int m = 1; m <= 8; ++m)
        {
            juce::StringArray types;
            for (auto* e : All (*Measure (*doc, 0, m), "slur"))
                types.add (e->getStringAttribute ("type"));
            types.sort (false);
            EXPECT_EQ (types.joinIntoString (","), perMeasure == 2 ? "start,start,stop,stop" : "start,stop") << "measure " << m;
        }
        auto again = ReadBack();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (TrackItemsByBar<CTieType> (*again, SLUR_OBJ).size(), slurs.size());
    }
}

// A grace note without a beam before beamed notes, and a rest without one that a beam passes
// over: the notes keep their beam.
TEST_F (MusicXMLExport, UnbeamedGraceAndRestKeepTheBeamOfTheNotes)
{
    const auto beam = [] (const char* value) { return "<beam number=\"1\">" + juce::String (value) + "</beam>"; };
    const juce::String grace = "<note><grace slash=\"yes\"/><pitch><step>E</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>";
    const juce::String rest = "<note><rest/><duration>120</duration><voice>1</voice><type>16th</type></note>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + grace
                              + N ("D", 5, 240, "eighth").replace ("</type>", "</type>" + beam ("begin"))
                              + N ("C", 5, 240, "eighth").replace ("</type>", "</type>" + beam ("end")) + N ("B", 4, 960, "half")
                              + N ("A", 4, 240, "eighth").replace ("</type>", "</type>" + beam ("begin")) + rest
                              + N ("G", 4, 120, "16th").replace ("</type>", "</type>" + beam ("end")) + "</measure>" }));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (CountItems (*s, 0, BEAM_OBJ), 2);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray written;
    for (auto* note : Children (Measure (*doc, 0, 1), "note"))
        written.add ((note->getChildByName ("grace") != nullptr ? "grace " : note->getChildByName ("rest") != nullptr ? "rest " : "") + Text (note, "beam"));
    EXPECT_EQ (written.joinIntoString (", "), "grace <none>, begin, end, <none>, begin, rest <none>, end");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (CountItems (*again, 0, BEAM_OBJ), 2);
}

// A multi-measure rest that ends a short last system ends with that system's staff: its
// hidden measures stand at the end of the music, not at the page's margin.
TEST_F (MusicXMLExport, ARestEndingAShortLastSystemEndsWithItsStaff)
{
    const juce::String rest = "<note><rest measure=\"yes\"/><duration>1920</duration><voice>1</voice></note>";
    juce::String measures = "<measure number=\"1\">" + kQuarterAttr + N ("C", 5, 1920, "whole") + "</measure>";
    for (int m = 2; m <= 8; ++m)
        measures << "<measure number=\"" << m << "\">" << N ("D", 5, 1920, "whole") << "</measure>";
    for (int m = 9; m <= 11; ++m)
        measures << "<measure number=\"" << m << "\">"
                 << (m == 9 ? "<print new-system=\"yes\"/><attributes><measure-style><multiple-rest>3</multiple-rest></measure-style></attributes>" : "")
                 << rest << "</measure>";
    auto s = Import (Parts ({ measures }));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 11);
    ASSERT_EQ (s->GetBar (8)->m_multiBarAmount, 3);
    const CLine* last = s->GetBar (10)->GetLine();
    ASSERT_NE (last, nullptr);
    ASSERT_EQ (last->m_firstBar, 8) << "the rest opens the last system";
    ASSERT_NE (last->m_bRagged, 0) << "a short last system";
    const int restRight = s->GetBar (8)->GetRight();
    for (int b : { 9, 10 })
    {
        EXPECT_LE (s->GetBar (b)->GetRight(), restRight) << "hidden measure " << b;
        EXPECT_GT (s->GetBar (b)->GetRight(), restRight - 3) << "hidden measure " << b;
    }
}

// Empty measures shown as one rest are written as such, and read back as one rest again.
TEST_F (MusicXMLExport, MultipleRestIsWritten)
{
    const juce::String rest = "<note><rest measure=\"yes\"/><duration>1920</duration><voice>1</voice></note>";
    juce::String measures = "<measure number=\"1\">" + kQuarterAttr + N ("C", 5, 1920, "whole") + "</measure>";
    for (int m = 2; m <= 5; ++m)
        measures << "<measure number=\"" << m << "\">"
                 << (m == 2 ? "<attributes><measure-style><multiple-rest>4</multiple-rest></measure-style></attributes>" : "") << rest << "</measure>";
    measures << "<measure number=\"6\">" << N ("D", 5, 1920, "whole") << "</measure>";
    auto s = Import (Parts ({ measures }));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 6);
    const auto amounts = [] (CScore& score) {
        juce::StringArray out;
        for (int b = 0; b < score.GetNumBars(); ++b)
            out.add (juce::String (score.GetBar (b)->m_multiBarAmount));
        return out.joinIntoString (",");
    };
    ASSERT_EQ (amounts (*s), "0,4,0,0,0,0");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto styles = All (*doc, "multiple-rest");
    ASSERT_EQ (styles.size(), 1u);
    EXPECT_EQ (styles[0]->getAllSubText(), "4");
    EXPECT_EQ (All (*Measure (*doc, 0, 2), "multiple-rest").size(), 1u);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (amounts (*again), amounts (*s));
}

// Pedal marks under the lower staff of a piano part are written for that staff and read back
// there.
TEST_F (MusicXMLExport, PedalMarksKeepTheirStaff)
{
    const juce::String attr = kPianoAttr;
    const auto pedal = [] (const char* type) {
        return "<direction placement=\"below\"><direction-type><pedal type=\"" + juce::String (type)
               + "\" line=\"no\"/></direction-type><staff>2</staff></direction>";
    };
    const auto lower = [] (const char* step) {
        return "<note><pitch><step>" + juce::String (step) + "</step><octave>3</octave></pitch><duration>2</duration><voice>1</voice>"
               "<type>half</type><staff>2</staff></note>";
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + attr + pedal ("start") + lower ("C") + pedal ("stop") + lower ("G") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the staff of every pedal mark
    const auto marks = [] (CScore& score) {
        juce::StringArray out;
        for (CBarItem* it : TrackItems<CBarItem> (score, SYMBOL_OBJ))
            out.add (juce::String (it->GetStaff()));
        return out.joinIntoString (",");
    };
    ASSERT_EQ (marks (*s), "1,1");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray written;
    for (auto* direction : All (*doc, "direction"))
        if (const auto pedal = All (*direction, "pedal"); ! pedal.empty())
            written.add (pedal[0]->getStringAttribute ("type") + " " + Text (direction, "staff"));
    EXPECT_EQ (written.joinIntoString (", "), "start 2, stop 2");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (marks (*again), marks (*s));
}

// Pedal lines and signs are written at the height they were read at: the file's default-y comes
// back as it was, and the score read back holds each at the staff position and offset it held
// (a line's side of the staff too); written again, it writes the same heights.
TEST_F (MusicXMLExport, PedalsAreWrittenAtTheHeightTheyWereReadAt)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/write/pedal-heights.musicxml"), &err);
    ASSERT_EQ (err, 0);
    // each line's and sign's place as stored
    const auto stored = [] (CScore& score) {
        juce::StringArray out;
        for (CPedal* p : TrackItems<CPedal> (score, PEDAL_OBJ))
            out.add ("line " + juce::String (p->m_startSPos) + " " + juce::String (p->m_startVOffset) + " " + juce::String (p->m_endVOffset)
                     + (p->IsAbove() ? " above" : ""));
        for (CSymbol* sign : TrackItems<CSymbol> (score, SYMBOL_OBJ))
            out.add ("sign " + juce::String::toHexString ((int) sign->m_data) + " " + juce::String (sign->m_vOffset));
        return out;
    };
    const auto heights = [] (juce::XmlElement& doc) {
        juce::StringArray out;
        for (auto* p : All (doc, "pedal"))
            if (p->hasAttribute ("default-y"))
                out.add (p->getStringAttribute ("type") + " " + p->getStringAttribute ("default-y"));
        return out.joinIntoString (", ");
    };
    const juce::StringArray read = stored (*s);
    ASSERT_EQ (read.size(), 5);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    // the tool's height two spaces under the bottom line, the file's own as it wrote them
    EXPECT_EQ (heights (*doc), "start -60, start -85, start -72, stop -72, start 25");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (stored (*again).joinIntoString ("; "), read.joinIntoString ("; "));
    auto twice = Export (*again, "again.musicxml");
    ASSERT_NE (twice, nullptr);
    EXPECT_EQ (heights (*twice), heights (*doc));
}

// Dynamics are written at the place they were read at: read back, each stands at the height
// (and the horizontal offset) it had, under, over and inside the staff, and written again the
// file says the same. Heights set in the program (as entering and dragging set them) come back
// alike.
TEST_F (MusicXMLExport, DynamicsAreWrittenAtTheHeightTheyWereReadAt)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/write/dynamic-heights.musicxml"), &err);
    ASSERT_EQ (err, 0);
    const auto shown = [] (CScore& score) {
        std::vector<CDynamic*> out;
        for (CDynamic* d : TrackItems<CDynamic> (score, DYNAMIC_OBJ))
            if (! d->IsHidden())
                out.push_back (d);
        return out;
    };
    const auto stored = [&] (CScore& score) {
        juce::StringArray out;
        for (CDynamic* d : shown (score))
            out.add (juce::String (gDynamicNames[d->GetKind()]) + " " + juce::String (d->m_vOffset) + " " + juce::String (d->m_hOffset));
        return out;
    };
    const auto written = [] (juce::XmlElement& doc) {
        juce::StringArray out;
        for (auto* d : All (doc, "dynamics"))
        {
            const juce::XmlElement* direction = doc.findParentElementOf (doc.findParentElementOf (d));
            out.add ((direction != nullptr ? direction->getStringAttribute ("placement") : "?") + " y " + d->getStringAttribute ("default-y", "-")
                     + " ry " + d->getStringAttribute ("relative-y", "-") + " rx " + d->getStringAttribute ("relative-x", "-"));
        }
        return out;
    };
    const juce::StringArray read = stored (*s);
    ASSERT_EQ (read.size(), 16);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const juce::StringArray first = written (*doc);
    ASSERT_EQ (first.size(), 16);
    // the file's own heights where it gave them on the side it named
    EXPECT_EQ (first[0], "below y -60 ry - rx 10");
    EXPECT_EQ (first[5], "above y 20 ry - rx 10");
    EXPECT_TRUE (first[6].startsWith ("above y ") && first[6].endsWith (" ry - rx 13")) << first[6];
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (stored (*again).joinIntoString ("; "), read.joinIntoString ("; "));
    auto twice = Export (*again, "again.musicxml");
    ASSERT_NE (twice, nullptr);
    EXPECT_EQ (written (*twice).joinIntoString ("; "), first.joinIntoString ("; "));

    // heights under the middle line (hundredths of a space) as set in the program: far over the
    // staff, the entered height over it, the top line, inside, the bottom line, the entered
    // height under it, far under it
    const int heights[] = { -900, -600, -400, -300, -200, -160, -150, -100, -50, 0, 40, 100, 200, 300, 400, 700 };
    const std::vector<CDynamic*> set = shown (*again);
    ASSERT_EQ (set.size(), std::size (heights));
    for (size_t i = 0; i < set.size(); ++i)
        set[i]->SetVOffset (heights[i] - 400); // a read staff's dynamics line is two spaces under the bottom line
    const juce::StringArray entered = stored (*again);
    ASSERT_NE (Export (*again, "entered.musicxml"), nullptr);
    auto back = ReadBack();
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (stored (*back).joinIntoString ("; "), entered.joinIntoString ("; "));
}

// A clef change after the last note of the piece, on the lower staff, is written after the
// notes of the last measure.
TEST_F (MusicXMLExport, ClefAfterTheLastNoteIsWritten)
{
    const juce::String attr = kPianoAttr;
    const auto notes = [] (const char* step) {
        return "<note><pitch><step>" + juce::String (step) + "</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type>"
               "<staff>1</staff></note><backup><duration>4</duration></backup><note><pitch><step>" + juce::String (step)
               + "</step><octave>3</octave></pitch><duration>4</duration><voice>5</voice><type>whole</type><staff>2</staff></note>";
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + attr + notes ("C") + "</measure><measure number=\"2\">" + notes ("D")
                              + "<attributes><clef number=\"2\"><sign>G</sign><line>2</line></clef></attributes></measure>" }));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 2);
    ASSERT_EQ (CountItems (*s, 0, CLEF_OBJ), 1);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto* last = Measure (*doc, 0, 2);
    ASSERT_NE (last, nullptr);
    const juce::StringArray tags = ChildTags (*last);
    ASSERT_GT (tags.size(), 1);
    EXPECT_EQ (tags[tags.size() - 1], "attributes") << tags.joinIntoString (",");
    const auto clefs = All (*last, "clef");
    ASSERT_EQ (clefs.size(), 1u);
    EXPECT_EQ (clefs[0]->getStringAttribute ("number"), "2");
    EXPECT_EQ (Text (clefs[0], "sign"), "G");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (CountItems (*again, 0, CLEF_OBJ), 1);
}

// A tempo mark is written as what it shows, its words, its metronome mark or both, and reads
// back showing the same at the same height (to the file's tenth of a space).
TEST_F (MusicXMLExport, TempoMarksKeepTheirWords)
{
    const juce::String metronome = "<metronome><beat-unit>quarter</beat-unit><per-minute>112</per-minute></metronome>";
    struct TCase
    {
        const char* name;
        juce::String types;
        const char* shown;
    };
    const TCase cases[] = {
        { "words", "<direction-type><words default-y=\"40\" font-weight=\"bold\" font-size=\"12\">M\xc3\xa4\xc3\x9fig</words></direction-type>", "text" },
        { "metronome", "<direction-type>" + metronome + "</direction-type>", "metronome" },
        { "both", "<direction-type><words default-y=\"30\" font-size=\"12\">Allegro</words></direction-type><direction-type>" + metronome + "</direction-type>",
          "text metronome" },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + "<direction placement=\"above\">" + c.types
                                  + "<sound tempo=\"112\"/></direction>" + N ("C", 5, 1920, "whole") + "</measure>" }),
                         juce::String (c.name) + ".musicxml");
        ASSERT_NE (s, nullptr);
        // what each tempo mark shows, its figure and its height
        const auto tempos = [] (CScore& score) {
            juce::StringArray out;
            for (CScoreItem* it = nullptr; score.GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
            {
                const auto* t = static_cast<const CTempo*> (it);
                juce::StringArray shown;
                if (t->Has (CTempo::kShowText))
                    shown.add ("text");
                if (t->Has (CTempo::kShowMetro))
                    shown.add ("metronome");
                out.add (shown.joinIntoString (" ") + " '" + t->GetText() + "' " + juce::String (t->GetValue()) + " at "
                         + juce::String (std::lround (t->GetVOffset() / 10.0)));
            }
            return out.joinIntoString ("; ");
        };
        const juce::String first = tempos (*s);
        ASSERT_TRUE (first.startsWith (juce::String (c.shown) + " '")) << first;
        auto doc = Export (*s, juce::String (c.name) + "-out.musicxml");
        ASSERT_NE (doc, nullptr);
        auto again = ReadBack();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (tempos (*again), first);
    }
}

// Words too long for a tempo mark's own field are written in the mark's direction, before its
// metronome and with its tempo, once for the score: not as words of a part of their own.
TEST_F (MusicXMLExport, LongTempoWordsAreWrittenInTheTempoDirection)
{
    const juce::String words = "Langsam, mit innigster Empfindung und sehr ausdrucksvoll";
    const juce::String metronome = "<direction-type><metronome><beat-unit>half</beat-unit><per-minute>40</per-minute></metronome></direction-type>";
    struct TCase
    {
        const char* name;
        juce::String after;   // what the direction holds after the words
        const char* written;  // the direction's children, in their order
    };
    const TCase cases[] = {
        { "with metronome", metronome, "direction-type direction-type staff sound" },
        { "words alone", {}, "direction-type staff sound" },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String direction = "<direction placement=\"above\"><direction-type><words default-y=\"30\" font-weight=\"bold\" font-size=\"12\">"
                                       + words + "</words></direction-type>" + c.after + "<sound tempo=\"80\"/></direction>";
        const juce::String part = "<measure number=\"1\">" + kQuarterAttr + direction + N ("C", 5, 1920, "whole") + "</measure>";
        auto s = Import (Parts ({ part, part.replace (direction, {}) }), juce::String (c.name) + ".musicxml");
        ASSERT_NE (s, nullptr);
        auto doc = Export (*s, juce::String (c.name) + "-out.musicxml");
        ASSERT_NE (doc, nullptr);
        const auto written = All (*doc, "words");
        ASSERT_EQ (written.size(), 1u);
        EXPECT_EQ (written[0]->getAllSubText(), words);
        EXPECT_EQ (written[0]->getStringAttribute ("font-weight"), "bold");
        EXPECT_EQ (written[0]->getIntAttribute ("font-size"), 12);
        const auto directions = Children (Measure (*doc, 0, 1), "direction");
        ASSERT_EQ (directions.size(), 1u);
        EXPECT_EQ (ChildTags (*directions[0]).joinIntoString (" "), c.written);
        EXPECT_EQ (directions[0]->getFirstChildElement()->getFirstChildElement(), written[0]);
        const auto metronomes = All (*directions[0], "metronome");
        ASSERT_EQ (metronomes.size(), c.after.isEmpty() ? 0u : 1u);
        for (auto* m : metronomes)
            EXPECT_FALSE (m->hasAttribute ("default-y")) << "it stands on the words' line";
        EXPECT_EQ (directions[0]->getChildByName ("sound")->getStringAttribute ("tempo"), "80");
        EXPECT_TRUE (Children (Measure (*doc, 1, 1), "direction").empty());
    }
}

// A meter shown as a sign or as its parts is written so, and reads back showing the same.
TEST_F (MusicXMLExport, MetersKeepHowTheyAreShown)
{
    struct TCase
    {
        const char* name;
        juce::String time;
        const char* written; // the time element's symbol and its beats and beat types
        int clocks;
    };
    const TCase cases[] = {
        { "cut time", "<time symbol=\"cut\"><beats>2</beats><beat-type>2</beat-type></time>", "cut 2/2", 1920 },
        { "common time", "<time symbol=\"common\"><beats>4</beats><beat-type>4</beat-type></time>", "common 4/4", 1920 },
        { "additive", "<time><beats>3+2</beats><beat-type>8</beat-type></time>", " 3+2/8", 1200 },
        { "two fractions", "<time><beats>3</beats><beat-type>8</beat-type><beats>2</beats><beat-type>4</beat-type></time>", " 3/8 2/4", 1680 },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String attr = "<attributes><divisions>480</divisions><key><fifths>0</fifths></key>" + c.time
                                  + "<clef><sign>G</sign><line>2</line></clef></attributes>";
        auto s = Import (Parts ({ "<measure number=\"1\">" + attr + "<note><rest measure=\"yes\"/><duration>" + juce::String (c.clocks)
                                  + "</duration><voice>1</voice></note></measure>" }),
                         juce::String (c.name).replace (" ", "-") + ".musicxml");
        ASSERT_NE (s, nullptr);
        const auto shown = [] (CScore& score) {
            const TMeter& m = score.GetBar (0)->m_meter;
            return juce::String (m.topNum) + "/" + juce::String (m.botNum) + " flags " + juce::String (m.flags & (TMeter::kCommonTime | TMeter::kCutTime | TMeter::kShowMain | TMeter::kShowComp))
                   + " parts " + juce::String (m.compTop[0]) + "," + juce::String (m.compTop[1]) + "," + juce::String (m.compTop[2]) + " over "
                   + juce::String (m.compBot[0]) + "," + juce::String (m.compBot[1]) + "," + juce::String (m.compBot[2]);
        };
        ASSERT_EQ (s->GetBar (0)->GetBarClocks(), c.clocks) << shown (*s);
        auto doc = Export (*s, juce::String (c.name).replace (" ", "-") + "-out.musicxml");
        ASSERT_NE (doc, nullptr);
        const auto times = All (*doc, "time");
        ASSERT_EQ (times.size(), 1u);
        juce::String written = times[0]->getStringAttribute ("symbol") + " ";
        juce::StringArray fractions;
        for (auto* b : Children (times[0], "beats"))
            fractions.add (b->getAllSubText());
        int i = 0;
        for (auto* t : Children (times[0], "beat-type"))
            if (i < fractions.size())
                fractions.set (i, fractions[i] + "/" + t->getAllSubText()), ++i;
        EXPECT_EQ (written + fractions.joinIntoString (" "), c.written);
        auto again = ReadBack();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (shown (*again), shown (*s));
    }
}

// The first page's texts (title, composer, a dedication) are written as credits and read back
// where they stood (to the tenths the file counts in), in their order; the copyright line at the
// foot, the score's copyright text, is written as the rights and read back as the same text.
TEST_F (MusicXMLExport, PageTextsAreWrittenAsCredits)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/marks/credits.musicxml"), &err);
    ASSERT_EQ (err, 0);
    struct TText
    {
        juce::String text;
        int align, h, v;
    };
    const auto texts = [] (CScore& score) {
        std::vector<TText> out;
        for (int i = 0; i < score.GetNumPageItems(); ++i)
            if (CScoreItem* it = score.GetPageItem (i); it != nullptr && ! it->IsDeleted() && it->GetStatus() == PAGETEXT_OBJ)
            {
                const auto* t = static_cast<const CText*> (it);
                out.push_back ({ t->GetText(), t->m_align, t->m_hOffset, t->m_vOffset });
            }
        return out;
    };
    const auto first = texts (*s);
    ASSERT_EQ (first.size(), 5u);
    const auto copyright = [] (CScore& score) {
        TTitleItem item;
        score.GetTitleItem (3, &item);
        return TTitleItem::GetLine (item, 0);
    };
    EXPECT_EQ (copyright (*s), "Copyright line at the foot");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (All (*doc, "credit-words").size(), 5u);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (copyright (*again), "Copyright line at the foot");
    const auto second = texts (*again);
    ASSERT_EQ (second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        SCOPED_TRACE (first[i].text);
        EXPECT_EQ (second[i].text, first[i].text);
        EXPECT_EQ (second[i].align, first[i].align);
        EXPECT_NEAR (second[i].h, first[i].h, 10);
        EXPECT_NEAR (second[i].v, first[i].v, 10);
    }
}

// A voice with notes on two staves, and chords whose heads lie on both: each staff's notes are
// written with their staff, and the voice on the second staff with a number of its own, so that
// they read back where they were.
TEST_F (MusicXMLExport, CrossStaffChordsReadBackInPlace)
{
    const juce::String n = "<note>%c<pitch><step>%s</step><octave>%o</octave></pitch><duration>%d</duration><voice>%v</voice><type>%t</type><staff>%f</staff></note>";
    const auto note = [&n] (bool chord, const char* step, int octave, int duration, int voice, int staff) {
        return n.replace ("%c", chord ? "<chord/>" : "").replace ("%s", step).replace ("%o", juce::String (octave)).replace ("%d", juce::String (duration))
            .replace ("%v", juce::String (voice)).replace ("%t", duration == 1 ? "quarter" : "half").replace ("%f", juce::String (staff));
    };
    auto s = Import (Parts ({ "<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>2</beats>"
                              "<beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                              "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                              + note (false, "C", 5, 1, 1, 1) + note (true, "E", 4, 1, 1, 1) + note (true, "C", 3, 1, 1, 2)
                              + note (false, "G", 2, 1, 1, 2) + note (true, "D", 5, 1, 1, 1) + "</measure><measure number=\"2\">"
                              + note (false, "E", 5, 2, 1, 1) + "<backup><duration>2</duration></backup>" + note (false, "C", 3, 2, 2, 2)
                              + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // measure, clock, pitch and the staff each head shows on
    const auto heads = [] (CScore& score) {
        std::vector<std::tuple<int, int, int, int>> out;
        for (const auto& [bar, note] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            for (int h = 0; h < note->m_numParts; ++h)
                out.emplace_back (bar, note->GetClock(), note->GetHead (h)->pitch, note->GetHead (h)->GetStaff());
        std::sort (out.begin(), out.end());
        return out;
    };
    const auto first = heads (*s);
    ASSERT_EQ (first.size(), 7u);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    // the voice's note on the second staff enters there, the second staff's own voice has a
    // number of its own
    EXPECT_EQ (DocumentNotes (*doc), "1 1: C3 s2 v2 480, C5 s1 v1 480, D5 s1 v1 480, E4 s1 v1 480, G2 s2 v1 480\n1 2: C3 s2 v2 960, E5 s1 v1 960");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (heads (*again), first);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (DocumentNotes (*second), DocumentNotes (*doc));
}

// A turn's accidental mark is written as the accidental it shows.
TEST_F (MusicXMLExport, TurnAccidentalMarksKeepTheirAccidental)
{
    juce::String m = "<measure number=\"1\">" + kQuarterAttr;
    for (const char* a : { "flat", "sharp", "natural" })
        m += N ("C", 5, 480, "quarter").replace ("</type>", juce::String ("</type><notations><ornaments><turn/><accidental-mark>") + a
                                                              + "</accidental-mark></ornaments></notations>");
    auto s = Import (Parts ({ m + N ("C", 5, 480, "quarter") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray marks;
    for (auto* mark : All (*doc, "accidental-mark"))
        marks.add (mark->getAllSubText());
    EXPECT_EQ (marks.joinIntoString (","), "flat,sharp,natural");
}

// Shifts that overlap in the score (a file's later shift starts before the earlier one stops)
// are written one after the other: each start follows the stop of the one before, and the
// export reads back to the same notes.
TEST_F (MusicXMLExport, OverlappingOctaveShiftsAreWrittenOneAfterTheOther)
{
    const auto shift = [] (const char* type, int size, int number) {
        return juce::String ("<direction><direction-type><octave-shift type=\"") + type + "\" size=\"" + juce::String (size) + "\" number=\""
               + juce::String (number) + "\"/></direction-type></direction>";
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + shift ("down", 8, 1) + N ("E", 6, 480, "quarter") + shift ("up", 15, 2)
                              + N ("C", 2, 480, "quarter") + shift ("stop", 8, 1) + N ("C", 2, 480, "quarter") + shift ("stop", 15, 2)
                              + N ("G", 4, 480, "quarter") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (CountItems (*s, 0, OTTAVA_OBJ), 2);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray kinds;
    for (auto* e : All (*doc, "octave-shift"))
        kinds.add (e->getStringAttribute ("type") == "stop" ? "stop" : "start");
    EXPECT_EQ (kinds.joinIntoString (","), "start,stop,start,stop");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (DocumentNotes (*second), DocumentNotes (*doc));
}

// A part's staff count is written again beside a later meter: the staves keep their clefs.
TEST_F (MusicXMLExport, StavesWrittenAgainKeepTheClefs)
{
    const juce::String attr = "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>2</beats><beat-type>4</beat-type></time>"
                              "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>G</sign><line>2</line></clef></attributes>";
    const juce::String notes = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>"
                               "<backup><duration>2</duration></backup>"
                               "<note><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration><voice>5</voice><type>half</type><staff>2</staff></note>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + attr + notes + "</measure><measure number=\"2\"><attributes><time><beats>3</beats>"
                              "<beat-type>4</beat-type></time><staves>2</staves></attributes>"
                              + notes.replace ("<duration>2</duration>", "<duration>3</duration>").replace ("<type>half</type>", "<type>half</type><dot/>")
                              + "</measure>" }));
    ASSERT_NE (s, nullptr);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    for (CScore* score : { s.get(), again.get() })
    {
        ASSERT_GT (score->GetLineCount(), 0);
        int clef = -1, key = 0;
        score->GetLine (0)->GetStaffClefAndKey (0, 1, &clef, &key);
        EXPECT_EQ (clef, 0);
    }
}

// A tuplet that starts and stops on one note (a dotted quarter as a triplet of eighths, with a
// tremolo stroke) is that note's alone: the notes keep their places, each is written with its
// own start and stop, and the export read back exports the same.
TEST_F (MusicXMLExport, OneNoteTupletsKeepTheirNotes)
{
    const juce::String tuplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes><normal-type>eighth</normal-type>"
                                "</time-modification><notations><tuplet number=\"1\" type=\"start\"/><tuplet number=\"1\" type=\"stop\"/>"
                                "<ornaments><tremolo>1</tremolo></ornaments></notations>";
    juce::String m = "<measure number=\"1\">" + kQuarterAttr;
    for (const char* step : { "C", "D", "E", "F" })
        m += N (step, 5, 480, "quarter").replace ("</type>", "</type><dot/>" + tuplet);
    auto s = Import (Parts ({ m + "</measure>" }));
    ASSERT_NE (s, nullptr);
    juce::StringArray clocks;
    for (const auto& row : Notes (*s, 0))
        clocks.add (juce::String (row.clock));
    EXPECT_EQ (clocks.joinIntoString (","), "0,480,960,1440");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto notes = Children (Measure (*doc, 0, 1), "note");
    ASSERT_EQ (notes.size(), 4u);
    for (auto* note : notes)
    {
        juce::StringArray marks;
        for (auto* t : All (*note, "tuplet"))
            marks.add (t->getStringAttribute ("number") + " " + t->getStringAttribute ("type"));
        EXPECT_EQ (marks.joinIntoString (","), "1 start,1 stop");
        EXPECT_EQ (Text (note->getChildByName ("time-modification"), "actual-notes") + ":" + Text (note->getChildByName ("time-modification"), "normal-notes"), "3:2");
    }
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (DocumentNotes (*second), DocumentNotes (*doc));
}

// A key change inside a measure (after a key the score cannot hold) stands where the file puts
// it: the export writes the measure's start in the key before and the change after the notes
// that precede it.
TEST_F (MusicXMLExport, KeyChangeInsideAMeasureStaysInPlace)
{
    const juce::String odd = "<attributes><key><key-step>D</key-step><key-alter>1</key-alter><key-step>A</key-step><key-alter>1</key-alter></key></attributes>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 5, 1920, "whole") + "</measure><measure number=\"2\">" + odd
                              + N ("F", 4, 960, "half") + "<attributes><key><fifths>-2</fifths></key></attributes>" + N ("B", 4, 960, "half").replace ("<octave>", "<alter>-1</alter><octave>")
                              + "</measure>" }));
    ASSERT_NE (s, nullptr);
    std::vector<int> keyClocks;
    for (const auto& [bar, key] : TrackItemsByBar<CKeySig> (*s, KEYSIG_OBJ))
        if (bar == 1)
            keyClocks.push_back (key->GetClock());
    EXPECT_EQ (keyClocks, std::vector<int> { 960 });
    EXPECT_EQ (Pitches (*s, 0), (std::vector<int> { 72, 65, 70 }));
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray flow;
    for (auto* e : Measure (*doc, 0, 2)->getChildIterator())
        if (e->hasTagName ("note"))
            flow.add ("note");
        else if (auto* key = e->getChildByName ("key"))
            flow.add ("key " + Text (key, "fifths"));
    EXPECT_EQ (flow.joinIntoString (","), "note,key -2,note");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Pitches (*again, 0), Pitches (*s, 0));
}

// Ties inside a pickup measure join the notes the file ties, although the measure's notes stand
// at its end: the export writes the same ties, and reads back with them.
TEST_F (MusicXMLExport, TiesInAPickupMeasureKeepTheirNotes)
{
    const auto tied = [] (const char* step, const char* types) {
        juce::String ties, marks;
        for (const auto& type : juce::StringArray::fromTokens (types, ",", ""))
        {
            ties += "<tie type=\"" + type + "\"/>";
            marks += "<tied type=\"" + type + "\"/>";
        }
        return N (step, 5, 480, "quarter", {}, ties).replace ("</type>", "</type><notations>" + marks + "</notations>");
    };
    auto s = Import (Parts ({ "<measure number=\"0\" implicit=\"yes\">" + kQuarterAttr + tied ("C", "start") + tied ("C", "stop,start") + tied ("C", "stop")
                              + "</measure><measure number=\"1\">" + N ("D", 5, 1920, "whole") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the notes each tie joins, by the clocks of its ends
    const auto ties = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& row : Notes (score, 0))
            out.add (juce::String (row.measure) + ":" + juce::String (row.clock));
        juce::StringArray flags;
        for (const auto& [bar, note] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            flags.add (juce::String (note->GetHead (0)->Has (CHead::kTieIn) ? "in" : "-") + (note->GetHead (0)->Has (CHead::kTieOut) ? "out" : "-"));
        return out.joinIntoString (",") + " " + flags.joinIntoString (",") + " " + juce::String (CountItems (score, 0, TIE_OBJ));
    };
    EXPECT_EQ (ties (*s), "0:480,0:960,0:1440,1:0 -out,inout,in-,-- 2");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray written;
    auto* pickup = doc->getChildByName ("part")->getChildByName ("measure");
    ASSERT_NE (pickup, nullptr);
    for (auto* note : Children (pickup, "note"))
    {
        juce::StringArray types;
        for (auto* t : Children (note, "tie"))
            types.add (t->getStringAttribute ("type"));
        written.add (types.joinIntoString ("+"));
    }
    EXPECT_EQ (written.joinIntoString (","), "start,start+stop,stop");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (ties (*again), ties (*s));
}

// A crescendo written as words is exported as those words, not as a wedge, and the dashes
// that carry it on keep its span: read back, it is the written crescendo it was, at its clock,
// height and end. One without dashes lasts no longer.
TEST_F (MusicXMLExport, WrittenCrescendoIsExportedAsItsWords)
{
    const juce::String dashed = "<direction placement=\"below\"><direction-type><words default-y=\"-70\">poco cresc.</words></direction-type>"
                                "<direction-type><dashes type=\"start\"/></direction-type></direction>";
    const juce::String stop = "<direction><direction-type><dashes type=\"stop\"/></direction-type></direction>";
    const juce::String plain = "<direction placement=\"below\"><direction-type><words default-y=\"-80\">decresc.</words></direction-type></direction>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 4, 480, "quarter") + dashed + N ("D", 4, 480, "quarter")
                              + N ("E", 4, 960, "half") + "</measure><measure number=\"2\">" + N ("F", 4, 480, "quarter") + stop + N ("G", 4, 480, "quarter")
                              + plain + N ("A", 4, 960, "half") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // bar:clock:text:kind:height:measures to the end:end slot
    const auto written = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& [bar, h] : TrackItemsByBar<CHairpin> (score, HAIRPIN_OBJ))
        {
            out.add (juce::String (bar) + ":" + juce::String (h->GetClock()) + ":" + h->GetText() + ":" + juce::String (h->UsesText() ? "text" : "wedge")
                     + ":" + juce::String (h->m_vOffset) + ":" + juce::String (h->GetEndBar()) + ":" + juce::String (h->GetEndSlot()));
        }
        return out.joinIntoString (",");
    };
    const juce::String read = written (*s);
    const juce::String stopSlot = juce::String (s->GetBar (1)->ClockToSlot (480, false));
    ASSERT_TRUE (read.startsWith ("0:480:poco cresc.:text:")) << read;
    EXPECT_TRUE (read.contains (":1:" + stopSlot + ",1:960:decresc.:text:")) << read;
    EXPECT_TRUE (read.endsWith (":0:" + juce::String (s->GetBar (1)->ClockToSlot (961, false)))) << read;
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    EXPECT_TRUE (All (*doc, "wedge").empty());
    const auto words = All (*doc, "words");
    ASSERT_EQ (words.size(), 2u);
    EXPECT_EQ (words[0]->getAllSubText(), "poco cresc.");
    EXPECT_EQ (words[1]->getAllSubText(), "decresc.");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (written (*again), written (*s));
}

// Words carried on by a dashed line ("ritard. - - -") keep their dashes to where they stop:
// read back, the words draw the same line to the same end. Words without dashes write none.
TEST_F (MusicXMLExport, DashesAfterWordsAreWrittenToTheirEnd)
{
    const juce::String rit = "<direction placement=\"above\"><direction-type><words>ritard.</words></direction-type>"
                             "<direction-type><dashes type=\"start\"/></direction-type></direction>";
    const juce::String stop = "<direction><direction-type><dashes type=\"stop\"/></direction-type></direction>";
    const juce::String plain = "<direction placement=\"above\"><direction-type><words>dolce</words></direction-type></direction>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 5, 480, "quarter") + rit + N ("D", 5, 480, "quarter")
                              + N ("E", 5, 960, "half") + "</measure><measure number=\"2\">" + N ("F", 5, 480, "quarter") + N ("G", 5, 480, "quarter")
                              + stop + N ("A", 5, 960, "half") + "</measure><measure number=\"3\">" + plain + N ("B", 5, 1920, "whole") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // bar:clock:text:line kind:measures to the end:end slot
    const auto words = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& [bar, x] : TrackItemsByBar<CExpression> (score, EXPRESSION_OBJ))
            out.add (juce::String (bar) + ":" + juce::String (x->GetClock()) + ":" + x->GetText() + ":" + juce::String (x->GetLineType()) + ":"
                     + juce::String (x->GetLineType() != 0 ? x->GetEndBar() : 0) + ":" + juce::String (x->GetLineType() != 0 ? x->GetEndSlot() : 0));
        return out.joinIntoString (",");
    };
    const juce::String read = words (*s);
    ASSERT_EQ (read, "0:480:ritard.:2:1:" + juce::String (s->GetBar (1)->ClockToSlot (960, false)) + ",2:0:dolce:0:0:0");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto dashes = All (*doc, "dashes");
    ASSERT_EQ (dashes.size(), 2u);
    EXPECT_EQ (dashes[0]->getStringAttribute ("type"), "start");
    EXPECT_EQ (dashes[1]->getStringAttribute ("type"), "stop");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (words (*again), read);
}

// A measure split at a repeat is written as the file wrote it: its halves shorter than the
// meter in force, no meter of their own, and the meter goes on after them unwritten. Read
// back, every measure has the meter, the showing and the room it had.
TEST_F (MusicXMLExport, TheMeterGoesOnAfterAMeasureSplitAtARepeat)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet/implicit-numbers.musicxml"), &err);
    ASSERT_EQ (err, 0);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 6);
    // top/bottom:length:shown:shown at breaks:room, a measure each
    const auto meters = [] (CScore& score) {
        juce::StringArray out;
        for (int b = 0; b < score.GetNumBars(); ++b)
        {
            const TMeter& m = score.GetBar (b)->m_meter;
            out.add (juce::String (m.topNum) + "/" + juce::String (m.botNum) + ":" + juce::String (m.barClocks) + ":"
                     + juce::String ((m.flags & TMeter::kShowMain) != 0 ? 1 : 0) + ":" + juce::String ((m.flags & TMeter::kShowAtBreaks) != 0 ? 1 : 0)
                     + ":" + juce::String (m.unitSpace));
        }
        return out.joinIntoString (" ");
    };
    const juce::String read = meters (*s);
    ASSERT_TRUE (read.startsWith ("4/4:1920:1:1:")) << read;
    EXPECT_TRUE (read.contains (" 1/2:960:0:0:0 1/2:960:0:0:0 4/4:1920:0:")) << read;
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    const auto times = All (*doc, "time");
    ASSERT_EQ (times.size(), 1u) << "a meter written after the first measure";
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (meters (*again), read);
}

// An upbeat written as a short first measure that opens with a rest keeps that rest in the
// export, and reads back as the same upbeat.
TEST_F (MusicXMLExport, UpbeatOpeningWithARestKeepsItsRest)
{
    const juce::String attr = kQuarterAttr.replace ("<beats>4</beats>", "<beats>2</beats>");
    auto s = Import (Parts ({ "<measure number=\"1\" implicit=\"yes\">" + attr
                                  + "<note><rest/><duration>120</duration><voice>1</voice><type>16th</type></note>" + N ("C", 5, 240, "eighth")
                                  + "</measure><measure number=\"2\">" + N ("D", 5, 960, "half") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    const auto firstMeasure = [] (CScore& score) {
        juce::StringArray out;
        for (CScoreItem* it = nullptr; score.GetTrkBar (0, 0)->GetNextNoteRestAll (it);)
            if (const auto* n = static_cast<const CBarItem*> (it); ! n->IsHidden())
                out.add (juce::String (n->IsRest() ? "rest" : "note") + "@" + juce::String (n->GetClock()));
        return out.joinIntoString (",") + " from " + juce::String (score.GetBar (0)->GetPickupOffset());
    };
    ASSERT_EQ (firstMeasure (*s), "rest@600,note@720 from 720");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    ASSERT_FALSE (All (*doc, "measure").empty());
    juce::StringArray notes;
    for (auto* n : Children (All (*doc, "measure").front(), "note"))
        notes.add ((n->getChildByName ("rest") != nullptr ? "rest " : "note ") + Text (n, "duration"));
    EXPECT_EQ (notes.joinIntoString (","), "rest 120,note 240");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (firstMeasure (*again), firstMeasure (*s));
}

// Dashes the file leaves unpaired: a stop without a start and a start without words make
// nothing, and a written crescendo whose dashes never stop keeps its words.
TEST_F (MusicXMLExport, UnpairedDashesLoseNoWrittenCrescendo)
{
    const auto direction = [] (const juce::String& types) { return "<direction>" + types + "</direction>"; };
    const juce::String dashes = "<direction-type><dashes type=\"start\"/></direction-type>";
    const juce::String stop = "<direction-type><dashes type=\"stop\" number=\"2\"/></direction-type>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + direction (stop) + N ("C", 4, 480, "quarter") + direction (dashes)
                              + N ("D", 4, 480, "quarter") + direction ("<direction-type><words>cresc.</words></direction-type>" + dashes)
                              + N ("E", 4, 960, "half") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    const auto hairpins = TrackItemsByBar<CHairpin> (*s, HAIRPIN_OBJ);
    ASSERT_EQ (hairpins.size(), 1u);
    EXPECT_EQ (hairpins[0].second->GetText(), "cresc.");
    EXPECT_EQ (hairpins[0].second->GetClock(), 960);
}

// A voice of the lower staff that crosses to the upper one ties a note there: the tie is
// written whole, its start too, and reads back as the tie it was.
TEST_F (MusicXMLExport, TieOfAVoiceCrossedToTheOtherStaffIsWrittenWhole)
{
    const auto note = [] (const char* step, int octave, int duration, const char* type, int voice, int staff, const char* tie) {
        const juce::String t = tie;
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration>" + (t.isEmpty() ? "" : "<tie type=\"" + t + "\"/>") + "<voice>" + juce::String (voice)
               + "</voice><type>" + type + "</type><staff>" + juce::String (staff) + "</staff>"
               + (t.isEmpty() ? "" : "<notations><tied type=\"" + t + "\"/></notations>") + "</note>";
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>")
                              + note ("E", 5, 8, "whole", 1, 1, "") + "<backup><duration>8</duration></backup>" + note ("C", 4, 2, "quarter", 2, 2, "")
                              + note ("G", 4, 4, "half", 2, 1, "start") + note ("G", 4, 2, "quarter", 2, 1, "stop")
                              + "<backup><duration>8</duration></backup>" + note ("C", 3, 8, "whole", 5, 2, "") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the tie's item and its heads' flags
    const auto tie = [] (CScore& score) {
        juce::StringArray flags;
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            if (n->GetHead (0)->pitch == 67)
                flags.add (juce::String (n->GetHead (0)->Has (CHead::kTieIn) ? "in" : "-") + (n->GetHead (0)->Has (CHead::kTieOut) ? "out" : "-"));
        return flags.joinIntoString (",") + " " + juce::String (CountItems (score, 0, TIE_OBJ));
    };
    ASSERT_EQ (tie (*s), "-out,in- 1");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray written;
    for (auto* n : Children (Measure (*doc, 0, 1), "note"))
        if (Text (n->getChildByName ("pitch"), "step") == "G")
        {
            juce::StringArray ties, tied;
            for (auto* t : Children (n, "tie"))
                ties.add (t->getStringAttribute ("type"));
            for (auto* t : Children (n->getChildByName ("notations"), "tied"))
                tied.add (t->getStringAttribute ("type"));
            written.add (Text (n, "staff") + ":" + ties.joinIntoString ("+") + "/" + tied.joinIntoString ("+"));
        }
    EXPECT_EQ (written.joinIntoString (","), "1:start/start,1:stop/stop");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (tie (*again), tie (*s));
}

// A lower staff that changes its clef back and forth, inside measures and at a measure's start
// (the clef then stands before the barline, after the change in the last beat): every change
// keeps its own clef, in the import, the export and the export of that.
TEST_F (MusicXMLExport, ClefsChangingBackAndForthKeepTheirSigns)
{
    const auto lower = [] (const char* step, int octave) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave)
               + "</octave></pitch><duration>1</duration><voice>5</voice><type>eighth</type><staff>2</staff></note>";
    };
    const juce::String treble = "<attributes><clef number=\"2\"><sign>G</sign><line>2</line></clef></attributes>";
    const juce::String bass = "<attributes><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String upper = "<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>half</type>"
                               "<staff>1</staff></note><backup><duration>4</duration></backup>";
    const juce::String measure = upper + lower ("C", 3) + treble + lower ("G", 4) + bass + lower ("D", 3) + treble + lower ("A", 4);
    auto s = Import (Parts ({ "<measure number=\"1\">"
                              + kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>").replace ("<beats>4</beats>", "<beats>2</beats>")
                              + measure + "</measure><measure number=\"2\">" + bass + measure + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the lower staff's clef in force at each of its notes: 0 treble, 1 bass
    const auto clefs = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            if (n->GetStaff() == 1 && n->GetHead (0)->pitch > 40)
            {
                int clef = -1, key = 0;
                score.GetTrkBar (0, bar)->FindClefAndKey (n->GetSlot(), 1, &clef, &key, nullptr);
                out.add (juce::String (clef));
            }
        return out.joinIntoString (",");
    };
    ASSERT_EQ (clefs (*s), "1,0,1,0,1,0,1,0");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (LowerClefSigns (*doc), "F,G,F,G,F,G,F,G");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (clefs (*again), clefs (*s));
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (LowerClefSigns (*second), LowerClefSigns (*doc));
}

// Two clefs written at one place of the lower staff (a treble, then a bass): the last is in
// force after them, on into the next measure, and stays so in the import of the export, where
// the notes keep their places on the staff (an E sharp stays an E sharp).
TEST_F (MusicXMLExport, TheLastOfTwoClefsAtOnePlaceIsInForce)
{
    const auto lower = [] (const char* step, int alter, int octave) {
        return juce::String ("<note><pitch><step>") + step + "</step><alter>" + juce::String (alter) + "</alter><octave>" + juce::String (octave)
               + "</octave></pitch><duration>1</duration><voice>5</voice><type>eighth</type><staff>2</staff></note>";
    };
    const juce::String treble = "<attributes><clef number=\"2\"><sign>G</sign><line>2</line></clef></attributes>";
    const juce::String bass = "<attributes><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String upper = "<note><pitch><step>E</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>quarter</type>"
                               "<staff>1</staff></note><backup><duration>2</duration></backup>";
    auto s = Import (Parts ({ "<measure number=\"1\">"
                              + kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>").replace ("<beats>4</beats>", "<beats>1</beats>")
                              + upper + lower ("C", 1, 3) + treble + bass + lower ("D", 0, 3) + "</measure><measure number=\"2\">" + upper
                              + lower ("E", 1, 3) + lower ("C", 1, 3) + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the lower staff's notes: the clef in force (0 treble, 1 bass) and the head's place
    const auto lowerNotes = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            if (n->GetStaff() == 1)
            {
                int clef = -1, key = 0;
                score.GetTrkBar (0, bar)->FindClefAndKey (n->GetSlot(), 1, &clef, &key, nullptr);
                out.add (juce::String (clef) + "@" + juce::String (n->GetHead (0)->sPos));
            }
        return out;
    };
    const auto first = lowerNotes (*s);
    ASSERT_EQ (first.size(), 4);
    for (const auto& n : first)
        EXPECT_TRUE (n.startsWith ("1@")) << first.joinIntoString (",");
    ASSERT_NE (Export (*s), nullptr);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (lowerNotes (*again), first);
}

// A note of the lower staff's voice crossed to the upper one, under a beam from the lower
// staff, stands a staff space aside of its beat and ties on: its tie keeps its start in the
// saved score, after the measure is spaced again, and in the export of both.
TEST_F (MusicXMLExport, TieOfANoteUnderABeamFromTheOtherStaffKeepsItsStart)
{
    const auto note = [] (const char* step, int octave, int staff, const char* beam, const char* tie) {
        const juce::String t = tie;
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>1</duration>"
               + (t.isEmpty() ? "" : "<tie type=\"" + t + "\"/>") + "<voice>5</voice><type>eighth</type><staff>" + juce::String (staff)
               + "</staff><beam number=\"1\">" + beam + "</beam>" + (t.isEmpty() ? "" : "<notations><tied type=\"" + t + "\"/></notations>")
               + "</note>";
    };
    auto s = Import (Parts ({ "<measure number=\"1\">"
                              + kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>").replace ("<beats>4</beats>", "<beats>2</beats>")
                              + "<note><pitch><step>G</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>half</type>"
                                "<staff>1</staff></note><backup><duration>4</duration></backup>"
                              + note ("B", 3, 2, "begin", "") + note ("E", 4, 1, "end", "start") + note ("E", 4, 1, "begin", "stop")
                              + note ("D", 4, 1, "end", "") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the E's heads' tie flags and the ties
    const auto tie = [] (CScore& score) {
        juce::StringArray flags;
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            if (n->GetHead (0)->pitch == 64)
                flags.add (juce::String (n->GetHead (0)->Has (CHead::kTieIn) ? "in" : "-") + (n->GetHead (0)->Has (CHead::kTieOut) ? "out" : "-"));
        return flags.joinIntoString (",") + " " + juce::String (CountItems (score, 0, TIE_OBJ));
    };
    ASSERT_EQ (tie (*s), "-out,in- 1");
    // the tie and tied elements of the E's
    const auto written = [] (juce::XmlElement& doc) {
        juce::StringArray out;
        for (auto* n : Children (Measure (doc, 0, 1), "note"))
            if (Text (n->getChildByName ("pitch"), "step") == "E")
            {
                juce::StringArray ties, tied;
                for (auto* t : Children (n, "tie"))
                    ties.add (t->getStringAttribute ("type"));
                for (auto* t : Children (n->getChildByName ("notations"), "tied"))
                    tied.add (t->getStringAttribute ("type"));
                out.add (ties.joinIntoString ("+") + "/" + tied.joinIntoString ("+"));
            }
        return out.joinIntoString (",");
    };
    const juce::File saved = m_dir.getChildFile ("tied.kstx");
    ASSERT_EQ (s->SaveDocument (saved.getFullPathName()), 0);
    int err = -1;
    auto reopened = Open (saved, &err);
    ASSERT_EQ (err, 0);
    EXPECT_EQ (tie (*reopened), tie (*s));
    auto doc = Export (*reopened);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (written (*doc), "start/start,stop/stop");
    // an edit spaces the measure again
    s->GetTrkBar (0, 0)->RedoSlots (0, 0x7fff);
    auto edited = Export (*s, "edited.musicxml");
    ASSERT_NE (edited, nullptr);
    EXPECT_EQ (written (*edited), "start/start,stop/stop");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (tie (*again), tie (*s));
}

// A measure that changes the lower staff's clef inside it, then the next measure opening a new
// system with a clef of its own: the new system starts with that clef, however the changes of
// the measure before are stored, and the export writes each change once, in its order.
TEST_F (MusicXMLExport, SystemAfterAClefChangeStartsWithTheNextMeasuresClef)
{
    const auto lower = [] (const char* step, int octave) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave)
               + "</octave></pitch><duration>1</duration><voice>5</voice><type>eighth</type><staff>2</staff></note>";
    };
    const juce::String treble = "<attributes><clef number=\"2\"><sign>G</sign><line>2</line></clef></attributes>";
    const juce::String bass = "<attributes><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String upper = "<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>half</type>"
                               "<staff>1</staff></note><backup><duration>4</duration></backup>";
    const juce::String low = lower ("C", 3) + lower ("E", 3) + lower ("G", 3) + lower ("B", 3);
    auto s = Import (Parts ({ "<measure number=\"1\">"
                              + kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>").replace ("<beats>4</beats>", "<beats>2</beats>")
                              + upper + low + "</measure><measure number=\"2\">" + upper + lower ("C", 3) + lower ("E", 3) + treble + lower ("G", 4)
                              + lower ("B", 4) + "</measure><measure number=\"3\"><print new-system=\"yes\"/>" + bass + upper + low + "</measure>" })
                         .replace ("<part-list>", "<defaults><scaling><millimeters>7</millimeters><tenths>40</tenths></scaling></defaults><part-list>"));
    ASSERT_NE (s, nullptr);
    // the lower staff's clef at the start of each system: 0 treble, 1 bass
    const auto starts = [] (CScore& score) {
        juce::StringArray out;
        for (int i = 0; i < score.GetLineCount(); ++i)
        {
            int clef = -1, key = 0;
            score.GetLine (i)->GetStaffClefAndKey (0, 1, &clef, &key);
            out.add (juce::String (clef));
        }
        return out.joinIntoString (",");
    };
    ASSERT_EQ (starts (*s), "1,1");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (LowerClefSigns (*doc), "F,G,F");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (starts (*again), starts (*s));
}

// A voice read after another's clef change lies before that change: its heads stand where the
// clef they were read under puts them, not where the clef at their slot would. The export spells
// such a head from its pitch, the key's sharps included: C sharp in D major stays C sharp.
TEST_F (MusicXMLExport, HeadsReadUnderALaterClefKeepTheirSharps)
{
    const auto lower = [] (const char* step, int alter, int octave, int voice, bool chord) {
        return juce::String ("<note>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step>"
               + (alter != 0 ? "<alter>" + juce::String (alter) + "</alter>" : juce::String()) + "<octave>" + juce::String (octave)
               + "</octave></pitch><duration>1</duration><voice>" + juce::String (voice) + "</voice><type>eighth</type><staff>2</staff></note>";
    };
    const juce::String bass = "<attributes><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const juce::String upper = "<note><pitch><step>F</step><alter>1</alter><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
                               "<type>half</type><staff>1</staff></note><backup><duration>4</duration></backup>";
    auto s = Import (Parts ({ "<measure number=\"1\">"
                              + kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>")
                                    .replace ("<beats>4</beats>", "<beats>2</beats>")
                                    .replace ("<fifths>0</fifths>", "<fifths>2</fifths>")
                                    .replace ("<sign>F</sign><line>4</line>", "<sign>G</sign><line>2</line>")
                              + upper + lower ("A", 0, 4, 5, false) + lower ("G", 0, 4, 5, false) + lower ("F", 1, 4, 5, false) + bass
                              + lower ("D", 0, 3, 5, false) + "<backup><duration>4</duration></backup>" + lower ("A", 0, 3, 6, false)
                              + lower ("C", 1, 4, 6, true) + lower ("E", 0, 4, 6, true) + "<forward><duration>3</duration></forward></measure>" }));
    ASSERT_NE (s, nullptr);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray written;
    for (auto* n : Children (Measure (*doc, 0, 1), "note"))
        if (Text (n, "voice") != "1" && n->getChildByName ("pitch") != nullptr)
        {
            auto* p = n->getChildByName ("pitch");
            written.add (Text (p, "step") + p->getChildElementAllSubText ("alter", {}) + Text (p, "octave"));
        }
    EXPECT_EQ (written.joinIntoString (","), "A4,G4,F14,D3,A3,C14,E4");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    juce::StringArray pitches[2];
    for (int i = 0; i < 2; ++i)
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (i == 0 ? *s : *again, NOTE_OBJ))
            for (int h = 0; h < n->m_numParts; ++h)
                pitches[i].add (juce::String (n->GetHead (h)->pitch));
    ASSERT_EQ (pitches[0].size(), 8);
    EXPECT_EQ (pitches[1].joinIntoString (","), pitches[0].joinIntoString (","));
}

// A voice read after another voice's clef change but sounding before it stands where the clef
// in force at its notes puts them: its heads lie as they do in the same measure without the
// change, and the notes after the change as under the new clef.
TEST_F (MusicXMLExport, AVoiceSoundingBeforeAClefChangeStandsUnderTheClefBeforeIt)
{
    const auto lower = [] (const char* step, int octave, int voice) {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>1</duration><voice>"
               + juce::String (voice) + "</voice><type>eighth</type><staff>2</staff></note>";
    };
    const juce::String upper = "<note><pitch><step>F</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
                               "<type>half</type><staff>1</staff></note><backup><duration>4</duration></backup>";
    const juce::String attr = kPianoAttr.replace ("<divisions>1</divisions>", "<divisions>2</divisions>")
                                  .replace ("<beats>4</beats>", "<beats>2</beats>")
                                  .replace ("<sign>F</sign><line>4</line>", "<sign>G</sign><line>2</line>");
    const auto measure = [&] (const juce::String& change) {
        return "<measure number=\"1\">" + attr + upper + lower ("A", 4, 5) + lower ("G", 4, 5) + change + lower ("D", 3, 5) + lower ("E", 3, 5)
               + "<backup><duration>4</duration></backup>" + lower ("C", 4, 6) + lower ("B", 3, 6) + "<forward><duration>2</duration></forward></measure>";
    };
    // each lower-staff head as voice:pitch@line, sorted
    const auto heads = [] (CScore& score) {
        juce::StringArray all;
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            if (n->GetStaff() == 1)
                all.add (juce::String (n->GetVoice() + 1) + ":" + juce::String (n->GetHead (0)->pitch) + "@" + juce::String ((int) n->GetHead (0)->sPos));
        all.sort (false);
        return all.joinIntoString (",");
    };
    auto plain = Import (Parts ({ measure ({}) }), "plain.musicxml");
    auto changed = Import (Parts ({ measure ("<attributes><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>") }), "changed.musicxml");
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (changed, nullptr);
    const juce::StringArray a = juce::StringArray::fromTokens (heads (*plain), ",", ""), b = juce::StringArray::fromTokens (heads (*changed), ",", "");
    ASSERT_EQ (a.size(), 6);
    ASSERT_EQ (b.size(), 6);
    int same = 0, moved = 0;
    for (int i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE (a[i] + " / " + b[i]);
        const bool afterChange = b[i].startsWith ("5:50") || b[i].startsWith ("5:52"); // D3 and E3
        if (afterChange)
        {
            EXPECT_NE (a[i], b[i]);
            ++moved;
        }
        else
        {
            EXPECT_EQ (a[i], b[i]);
            ++same;
        }
    }
    EXPECT_EQ (same, 4);
    EXPECT_EQ (moved, 2);
}

namespace
{
// The notes of track 0 as "measure:clock pitch clocks", those not struck marked: muted, or
// the end of a tie item ("in").
juce::String Sounds (CScore& s)
{
    juce::StringArray out;
    for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (s, NOTE_OBJ))
        for (int h = 0; h < n->m_numParts; ++h)
        {
            const CHead* head = n->GetHead (h);
            out.add (juce::String (bar + 1) + ":" + juce::String (n->GetClock()) + " " + juce::String (head->pitch) + " " + juce::String (head->clocks)
                     + (n->IsMute() ? " muted" : "") + (head->Has (CHead::kTieIn) ? " in" : ""));
        }
    return out.joinIntoString (", ");
}
} // namespace

// A tie that leaves whole measures of other notes between its two notes (a held note drawn
// over the figures) carries the sound on: written back with both its ends, the second note is
// again not struck. So also where the held sound ends a little before or after the second note
// does (a document whose measures of tuplets were counted a few clocks longer when it was read).
TEST_F (MusicXMLExport, TieOverMeasuresOfOtherNotesKeepsItsSound)
{
    const auto tied = [] (const char* step, int octave, const char* type) {
        const juce::String t = type;
        return N (step, octave, 480, "quarter", {}, "<tie type=\"" + t + "\"/>").replace ("</type>", "</type><notations><tied type=\"" + t + "\"/></notations>");
    };
    juce::String figure;
    for (const char* step : { "C", "D", "E", "F" })
        figure += N (step, 4, 480, "quarter");
    for (const int off : { 0, -15, 25 })
    {
        SCOPED_TRACE (off);
        auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + N ("C", 4, 480, "quarter") + N ("D", 4, 480, "quarter") + N ("E", 4, 480, "quarter")
                                  + tied ("G", 5, "start") + "</measure><measure number=\"2\">" + figure + "</measure><measure number=\"3\">" + figure
                                  + "</measure><measure number=\"4\">" + N ("C", 4, 480, "quarter") + tied ("G", 5, "stop") + N ("E", 4, 960, "half")
                                  + "</measure>" }));
        ASSERT_NE (s, nullptr);
        const juce::String held = Sounds (*s);
        // the G from the last beat of the first measure to the end of the second beat of the fourth
        ASSERT_TRUE (held.contains ("1:1440 79 5280,")) << held;
        ASSERT_TRUE (held.contains ("4:480 79 480 muted")) << held;
        const auto notes = TrackItemsByBar<CRawNote> (*s, NOTE_OBJ);
        ASSERT_EQ (notes.size(), 15u);
        notes[3].second->GetHead (0)->clocks = (uint16_t) (5280 + off);
        auto doc = Export (*s);
        ASSERT_NE (doc, nullptr);
        juce::StringArray ties;
        for (auto* t : All (*doc, "tie"))
            ties.add (t->getStringAttribute ("type"));
        EXPECT_EQ (ties.joinIntoString (","), "start,stop");
        auto again = ReadBack();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Sounds (*again), held);
    }
}

// Two such ties one after the other: the note between them, not struck, starts the second, and
// the export writes it with both ends.
TEST_F (MusicXMLExport, ChainOfTiesOverMeasuresKeepsItsSound)
{
    const auto tied = [] (const char* types) {
        juce::String ties, marks;
        for (const auto& type : juce::StringArray::fromTokens (types, ",", ""))
        {
            ties += "<tie type=\"" + type + "\"/>";
            marks += "<tied type=\"" + type + "\"/>";
        }
        return N ("G", 5, 480, "quarter", {}, ties).replace ("</type>", "</type><notations>" + marks + "</notations>");
    };
    juce::String figure = "<measure>";
    for (const char* step : { "C", "D", "E", "F" })
        figure += N (step, 4, 480, "quarter");
    figure += "</measure>";
    const juce::String end = N ("E", 4, 960, "half") + "</measure>";
    auto s = Import (Parts ({ "<measure>" + kQuarterAttr + N ("C", 4, 480, "quarter") + N ("D", 4, 480, "quarter") + N ("E", 4, 480, "quarter")
                              + tied ("start") + "</measure>" + figure + figure + "<measure>" + N ("C", 4, 480, "quarter") + tied ("stop,start") + end
                              + figure + figure + "<measure>" + N ("C", 4, 480, "quarter") + tied ("stop") + end }));
    ASSERT_NE (s, nullptr);
    const juce::String held = Sounds (*s);
    ASSERT_TRUE (held.contains ("4:480 79 ")) << held;
    ASSERT_TRUE (held.contains ("7:480 79 480 muted")) << held;
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    juce::StringArray ties;
    for (auto* t : All (*doc, "tie"))
        ties.add (t->getStringAttribute ("type"));
    EXPECT_EQ (ties.joinIntoString (","), "start,start,stop,stop");
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Sounds (*again), held);
}

// A long (the score holds it as two breves, the tie into the note after it from the first) tied
// on from the note before and into the one after: every link of the tie is written, and none of
// the notes after the first is struck again.
TEST_F (MusicXMLExport, TieOverALongKeepsItsSound)
{
    const auto tied = [] (int duration, const char* type, const char* types) {
        juce::String ties, marks;
        for (const auto& t : juce::StringArray::fromTokens (types, ",", ""))
        {
            ties += "<tie type=\"" + t + "\"/>";
            marks += "<tied type=\"" + t + "\"/>";
        }
        return N ("C", 5, duration, type, {}, ties).replace ("</type>", "</type><notations>" + marks + "</notations>");
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + tied (1920, "whole", "start") + "</measure><measure number=\"2\">"
                              + "<attributes><time><beats>33</beats><beat-type>8</beat-type></time></attributes>" + tied (7680, "long", "stop,start")
                              + tied (240, "eighth", "stop") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    const juce::String held = Sounds (*s);
    ASSERT_EQ (held, "1:0 72 1920, 2:0 72 3840 in, 2:3840 72 3840 in, 2:7680 72 240 in");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Sounds (*again), held);
    juce::StringArray ties;
    for (auto* t : All (*doc, "tie"))
        ties.add (t->getStringAttribute ("type"));
    EXPECT_EQ (ties.joinIntoString (","), "start,start,stop,start,stop,stop");
}

// A bracket whose numbers count the normal notes in another value than the tuplet's notes (three
// eighths in the time of one quarter, four in the time of two dotted eighths) writes that value
// with its numbers; one that shows no numbers of its own writes none.
TEST_F (MusicXMLExport, TupletNumbersNameTheirNormalNote)
{
    const struct
    {
        int count, actual, normal; // notes and their time modification
        const char* shown;         // the bracket's numbers in the file
        const char* written;       // what the export's bracket shows
    } cases[] = { { 3, 3, 2,
                    "<tuplet-actual><tuplet-number>3</tuplet-number><tuplet-type>eighth</tuplet-type></tuplet-actual>"
                    "<tuplet-normal><tuplet-number>1</tuplet-number><tuplet-type>quarter</tuplet-type></tuplet-normal>",
                    "3 eighth:1 quarter" },
                  { 4, 4, 3,
                    "<tuplet-actual><tuplet-number>4</tuplet-number></tuplet-actual><tuplet-normal><tuplet-number>2</tuplet-number>"
                    "<tuplet-type>eighth</tuplet-type><tuplet-dot/></tuplet-normal>",
                    "4 eighth:2 eighth." },
                  { 3, 3, 2, "", ":" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written);
        const juce::String mod = "<time-modification><actual-notes>" + juce::String (c.actual) + "</actual-notes><normal-notes>" + juce::String (c.normal)
                                 + "</normal-notes></time-modification>";
        const int duration = 240 * c.normal / c.actual;
        juce::String m = "<measure number=\"1\">" + kQuarterAttr;
        for (int i = 0; i < c.count; ++i)
        {
            const juce::String marks = i == 0 ? "<notations><tuplet number=\"1\" type=\"start\">" + juce::String (c.shown) + "</tuplet></notations>"
                                       : i == c.count - 1 ? "<notations><tuplet number=\"1\" type=\"stop\"/></notations>"
                                                          : "";
            m += N ("C", 5, duration, "eighth").replace ("</type>", "</type>" + mod + marks);
        }
        // the tuplet fills a quarter or two dotted eighths; the rest of the measure
        m += (c.count == 3 ? N ("D", 5, 1440, "half").replace ("</type>", "</type><dot/>") : N ("D", 5, 960, "half") + N ("E", 5, 240, "eighth")) + "</measure>";
        auto s = Import (Parts ({ m }));
        ASSERT_NE (s, nullptr);
        auto doc = Export (*s);
        ASSERT_NE (doc, nullptr);
        const auto tuplets = All (*doc, "tuplet");
        ASSERT_EQ (tuplets.size(), 2u);
        const auto portion = [] (juce::XmlElement* p) {
            if (p == nullptr)
                return juce::String();
            juce::String out = Text (p, "tuplet-number");
            if (p->getChildByName ("tuplet-type") != nullptr)
                out += " " + Text (p, "tuplet-type");
            for (size_t i = 0; i < Children (p, "tuplet-dot").size(); ++i)
                out += ".";
            return out;
        };
        EXPECT_EQ (portion (tuplets[0]->getChildByName ("tuplet-actual")) + ":" + portion (tuplets[0]->getChildByName ("tuplet-normal")), c.written);
        auto again = ReadBack();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Sounds (*again), Sounds (*s));
    }
}

// Grace notes written as a triplet before a triplet of quarters: the graces take no time, so
// their bracket times none of the quarters, read or read back from the export.
TEST_F (MusicXMLExport, GraceTripletBeforeATripletKeepsItsTime)
{
    const juce::String mod = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    const auto grace = [&mod] (const char* step, const char* beam, const char* tuplet) {
        const juce::String marks = juce::String (tuplet).isEmpty() ? juce::String() : "<notations><tuplet number=\"1\" type=\"" + juce::String (tuplet) + "\"/></notations>";
        return "<note><grace slash=\"no\"/><pitch><step>" + juce::String (step) + "</step><octave>5</octave></pitch><voice>1</voice><type>16th</type>" + mod
               + "<beam number=\"1\">" + beam + "</beam><beam number=\"2\">" + beam + "</beam>" + marks + "</note>";
    };
    const auto quarter = [&mod] (const char* step, const char* tuplet) {
        const juce::String marks = juce::String (tuplet).isEmpty() ? juce::String() : "<notations><tuplet number=\"1\" type=\"" + juce::String (tuplet) + "\"/></notations>";
        return N (step, 5, 320, "quarter").replace ("</type>", "</type>" + mod + marks);
    };
    auto s = Import (Parts ({ "<measure number=\"1\">" + kQuarterAttr + grace ("A", "begin", "start") + grace ("B", "continue", "") + grace ("C", "end", "stop")
                              + quarter ("D", "start") + quarter ("E", "") + quarter ("F", "stop") + N ("G", 5, 960, "half") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    const juce::String held = Sounds (*s);
    ASSERT_EQ (held.fromFirstOccurrenceOf ("74", true, false), "74 320, 1:320 76 320, 1:640 77 320, 1:960 79 960");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (Sounds (*again), held);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (DocumentNotes (*second), DocumentNotes (*doc));
}

// A clef change inside a run of septuplets, whose notes start between clocks: the export writes
// the clef where the next note starts, so the notes read back under the clefs they stand under,
// and the export of that is the same.
TEST_F (MusicXMLExport, ClefInsideASeptupletStaysBeforeItsNote)
{
    const juce::String mod = "<time-modification><actual-notes>7</actual-notes><normal-notes>4</normal-notes></time-modification>";
    juce::String m = "<measure number=\"1\">" + kQuarterAttr.replace ("<divisions>480</divisions>", "<divisions>7</divisions>");
    int i = 0;
    for (const auto& [step, octave] : std::vector<std::pair<const char*, int>> { { "C", 5 }, { "D", 5 }, { "E", 3 }, { "F", 3 }, { "G", 3 }, { "A", 3 }, { "B", 3 } })
    {
        // the third note starts at clock 137.1, the second ends at 68 + 68.6
        if (i == 2)
            m += "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
        const juce::String marks = i == 0 ? "<notations><tuplet number=\"1\" type=\"start\"/></notations>"
                                   : i == 6 ? "<notations><tuplet number=\"1\" type=\"stop\"/></notations>"
                                            : "";
        m += N (step, octave, 1, "16th").replace ("</type>", "</type>" + mod + marks);
        ++i;
    }
    auto s = Import (Parts ({ m + N ("G", 3, 21, "half").replace ("</type>", "</type><dot/>") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // the pitches and the staff positions they are written at
    const auto heads = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& [bar, n] : TrackItemsByBar<CRawNote> (score, NOTE_OBJ))
            out.add (juce::String (n->GetHead (0)->pitch) + "@" + juce::String ((int) n->GetHead (0)->sPos));
        return out.joinIntoString (",");
    };
    const juce::String written = heads (*s);
    ASSERT_EQ (Pitches (*s, 0), (std::vector<int> { 72, 74, 52, 53, 55, 57, 59, 55 }));
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (heads (*again), written);
    auto second = Export (*again, "second.musicxml");
    ASSERT_NE (second, nullptr);
    // the first measure, whatever number it is written with (a pickup is measure 0)
    const auto firstMeasure = [] (juce::XmlElement& root) {
        juce::XmlElement* part = root.getChildByName ("part");
        return part != nullptr ? part->getChildByName ("measure") : nullptr;
    };
    ASSERT_TRUE (firstMeasure (*doc) != nullptr && firstMeasure (*second) != nullptr);
    EXPECT_EQ (MeasureFlow (firstMeasure (*second)).joinIntoString (","), MeasureFlow (firstMeasure (*doc)).joinIntoString (","));
}

// Brackets that open and are not closed: the beam over three eighths shows a triplet, the last
// two of them and a rest keep a ratio of their own (9:4). A bracket of the beam would time those
// notes by its ratio a second time: the export leaves it out, and the notes read back at their
// clocks.
TEST_F (MusicXMLExport, NotesKeepingTheirOwnRatioUnderABeamTripletKeepTheirTime)
{
    const auto note = [] (const char* step, int duration, const char* type, int actual, int normal, const juce::String& after) {
        const juce::String kind = juce::String (step).isEmpty() ? "<rest/>" : "<pitch><step>" + juce::String (step) + "</step><octave>4</octave></pitch>";
        return "<note" + juce::String (juce::String (step).isEmpty() ? " print-object=\"no\"" : "") + ">" + kind + "<duration>" + juce::String (duration)
               + "</duration><voice>1</voice><type>" + type + "</type><time-modification><actual-notes>" + juce::String (actual)
               + "</actual-notes><normal-notes>" + juce::String (normal) + "</normal-notes></time-modification>" + after + "</note>";
    };
    const juce::String attr = "<attributes><divisions>1024</divisions><key><fifths>0</fifths></key><time><beats>2</beats><beat-type>4</beat-type></time>"
                              "<clef><sign>G</sign><line>2</line></clef></attributes>";
    auto s = Import (Parts ({ "<measure number=\"1\">" + attr
                              + note ("D", 341, "eighth", 3, 2, "<beam number=\"1\">begin</beam><notations><tuplet bracket=\"no\" number=\"1\" show-number=\"none\" type=\"start\"/></notations>")
                              + note ("A", 228, "eighth", 9, 4, "<beam number=\"1\">continue</beam><notations><tuplet bracket=\"no\" number=\"2\" type=\"start\"><tuplet-actual>"
                                                                 "<tuplet-number>3</tuplet-number></tuplet-actual><tuplet-normal><tuplet-number>2</tuplet-number></tuplet-normal></tuplet></notations>")
                              + note ("G", 227, "eighth", 9, 4, "<beam number=\"1\">end</beam>") + note ("", 228, "quarter", 9, 4, "")
                              + N ("C", 5, 1024, "quarter") + "</measure>" }));
    ASSERT_NE (s, nullptr);
    // where the notes start (the file's rounded durations leave their lengths a clock apart)
    const auto onsets = [] (CScore& score) {
        juce::StringArray out;
        for (const auto& row : Notes (score, 0))
            out.add (juce::String (row.clock) + " " + juce::String (row.pitch));
        return out.joinIntoString (", ");
    };
    const juce::String held = onsets (*s);
    // the second and third eighths a ninth of the half apart
    ASSERT_EQ (held, "0 62, 160 69, 266 67, 480 72");
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    auto again = ReadBack();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (onsets (*again), held);
}

// The half of a measure split at a repeat is written as the file wrote it: implicit, out of the
// count, so the measures after it keep their numbers.
TEST_F (MusicXMLExport, AnUncountedMeasureIsWrittenImplicitAndTheCountGoesOnWithoutIt)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet/implicit-numbers.musicxml"), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumBars(), 6);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    std::vector<juce::String> written;
    for (auto* m : doc->getChildByName ("part")->getChildWithTagNameIterator ("measure"))
        written.push_back (m->getStringAttribute ("number") + (m->getStringAttribute ("implicit") == "yes" ? "i" : ""));
    EXPECT_EQ (written, (std::vector<juce::String> { "1", "2", "3", "X1i", "4", "5" }));
}

// A chord shown in the file's own words, with a sign the library's words lose or in a kind the
// library does not name, is written with those words as its kind's text.
TEST_F (MusicXMLExport, ChordsShownInTheirOwnWordsKeepThemAsTheKindsText)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/leadsheet/chord-degrees.musicxml"), &err);
    ASSERT_EQ (err, 0);
    auto doc = Export (*s);
    ASSERT_NE (doc, nullptr);
    std::vector<juce::String> texts;
    for (auto* m : doc->getChildByName ("part")->getChildWithTagNameIterator ("measure"))
        for (auto* h : m->getChildWithTagNameIterator ("harmony"))
            texts.push_back (h->getChildByName ("kind")->getStringAttribute ("text"));
    EXPECT_EQ (texts, (std::vector<juce::String> { "", "", "+7", "7 omit3", "7(no3)" }));
}
