// What songs, lead sheets and guitar parts write and the plain tests do not: unisons of two
// voices, a guitar's notation and tablature staves of one part, D.S. and D.C. given as sounds,
// grace notes before the first beat and a voice whose chords go over to the other staff. Each
// is imported, played into a MIDI file and read back through the export.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>
#include "SmfEvents.h"
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXmlSchema.h"
#include "formats/WriteMusicXMLFile.h"
#include "items/CTextJumper.h"
#include "playback/ExportMidiFile.h"
#include "score/CTrack.h"

namespace
{
class MusicXMLSongsPlayed : public MusicXMLFixture
{
protected:
    smf_test::TFile Played (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        auto f = smf_test::Read (out);
        EXPECT_TRUE (f.ok);
        return f;
    }

    // The keys in the order they start (by start, then key).
    std::vector<int> Keys (CScore& s)
    {
        std::vector<int> keys;
        for (const auto& n : Played (s).Sorted())
            keys.push_back (n.key);
        return keys;
    }

    std::unique_ptr<CScore> Import (const juce::String& text)
    {
        int err = -1;
        auto s = Open (Write ("in.musicxml", text), &err);
        EXPECT_EQ (err, 0);
        return err == 0 ? std::move (s) : nullptr;
    }

    // The score written through the export, checked against the schema, and opened again.
    std::unique_ptr<CScore> ReadBack (CScore& s, juce::String* text = nullptr)
    {
        const juce::File f = m_dir.getChildFile ("out.musicxml");
        EXPECT_TRUE (WriteMusicXMLFile (&s, &gScreenArtist, f));
        EXPECT_EQ (musicxml_schema::Validate (f), "");
        if (text != nullptr)
            *text = f.loadFileAsString();
        int err = -1;
        auto again = Open (f, &err);
        EXPECT_EQ (err, 0);
        return err == 0 ? std::move (again) : nullptr;
    }

    static juce::String Pitched (const char* step, int octave, int duration, const char* type, int voice, int staff = 0,
                                 const juce::String& extra = {}, const juce::String& before = {})
    {
        return "<note>" + before + "<pitch><step>" + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration><voice>" + juce::String (voice) + "</voice><type>" + type + "</type>"
               + (staff > 0 ? "<staff>" + juce::String (staff) + "</staff>" : juce::String()) + extra + "</note>";
    }
    static juce::String Rest (int duration, const char* type, int voice, int staff = 0)
    {
        return "<note><rest/><duration>" + juce::String (duration) + "</duration><voice>" + juce::String (voice) + "</voice><type>" + type
               + "</type>" + (staff > 0 ? "<staff>" + juce::String (staff) + "</staff>" : juce::String()) + "</note>";
    }
    static juce::String Backup (int duration) { return "<backup><duration>" + juce::String (duration) + "</duration></backup>"; }

    // A piano part's attributes: two staves, G and F clefs.
    static juce::String PianoAttr (int divisions)
    {
        return "<attributes><divisions>" + juce::String (divisions)
               + "</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                 "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    }
};
} // namespace

// A song's piano part: a held D3 of one voice and the 16th D3 another voice strikes with it give
// one sound, held for the half; the same key struck again while it sounds is struck anew, and is
// let go at the end of the last note holding it. Read back from the export, the same.
TEST_F (MusicXMLSongsPlayed, UnisonsOfTwoVoicesAreHeldNotCutOff)
{
    juce::String m = "<measure number=\"1\">"
                     "<attributes><divisions>4</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                     "<clef><sign>F</sign><line>4</line></clef></attributes>";
    m << Pitched ("D", 3, 8, "half", 1) << Rest (8, "half", 1) << Backup (16);
    m << Pitched ("D", 3, 1, "16th", 2) << Pitched ("F", 3, 1, "16th", 2) << Pitched ("A", 3, 2, "eighth", 2)
      << Pitched ("D", 3, 4, "quarter", 2) << Rest (8, "half", 2) << "</measure>";
    auto s = Import (OnePart (m));
    ASSERT_NE (s, nullptr);
    auto again = ReadBack (*s);
    ASSERT_NE (again, nullptr);
    for (CScore* score : { s.get(), again.get() })
    {
        const smf_test::TFile f = Played (*score);
        EXPECT_EQ (f.StruckWhileSounding(), 0);
        std::vector<std::pair<int64_t, int64_t>> d3;
        for (const auto& n : f.Sorted())
            if (n.key == 50)
                d3.emplace_back (n.on, n.off);
        // struck at the start and again with the quarter; held to the half's end
        ASSERT_EQ (d3.size(), 2u);
        EXPECT_EQ (d3[0].first, 0);
        EXPECT_EQ (d3[0].second, 480);
        EXPECT_EQ (d3[1].first, 480);
        EXPECT_GE (d3[1].second, 860);
    }
}

// A score of seventeen parts: the sixteenth takes the first part's channel again. Its C4 struck
// with the first part's whole note merges into it, struck again later strikes the key anew, and
// the key is let go at the whole note's end: heard as the file's tracks merged, no key is
// struck while it sounds.
TEST_F (MusicXMLSongsPlayed, PartsSharingAChannelStrikeAKeyOnceWhileItSounds)
{
    constexpr int kParts = 17;
    juce::String list = "<part-list>", parts;
    for (int i = 1; i <= kParts; ++i)
    {
        const juce::String id = "P" + juce::String (i);
        list << "<score-part id=\"" << id << "\"><part-name>Part " << i << "</part-name></score-part>";
        juce::String notes = Rest (4, "whole", 1);
        if (i == 1)
            notes = Pitched ("C", 4, 4, "whole", 1);
        else if (i == 16)
            notes = Pitched ("C", 4, 1, "quarter", 1) + Rest (1, "quarter", 1) + Pitched ("C", 4, 1, "quarter", 1) + Rest (1, "quarter", 1);
        else if (i == 17)
            notes = Pitched ("E", 4, 2, "half", 1) + Rest (2, "half", 1);
        parts << "<part id=\"" << id << "\"><measure number=\"1\">" << Attr() << notes << "</measure></part>";
    }
    list << "</part-list>";
    auto s = Import ("<?xml version=\"1.0\"?>\n<score-partwise>" + list + parts + "</score-partwise>");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), kParts);
    ASSERT_EQ (s->GetTrack (15)->m_voices[0].channel, s->GetTrack (0)->m_voices[0].channel);
    const smf_test::TFile f = Played (*s);
    EXPECT_EQ (f.numTracks, kParts + 1);
    int restrikes = -1;
    const auto heard = f.Heard (&restrikes);
    EXPECT_EQ (restrikes, 0);
    std::vector<smf_test::TSound> c4;
    for (const auto& n : heard)
        if (n.key == 60)
            c4.push_back (n);
    // struck at the start, again on the third beat, held to the whole note's end
    ASSERT_EQ (c4.size(), 2u);
    EXPECT_EQ (c4[0].on, 0);
    EXPECT_EQ (c4[0].off, 960);
    EXPECT_EQ (c4[1].on, 960);
    EXPECT_GE (c4[1].off, 1700);
    // the E4 of the channel the seventeenth part shares is heard as written
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_EQ (heard[1].key, 64);
    EXPECT_EQ (heard[1].on, 0);
    // each part keeps its own track: the notes its track writes are its own
    std::vector<int> noteTracks;
    for (const auto& e : f.keyEvents)
        if (e.on)
            noteTracks.push_back (e.track);
    EXPECT_EQ (noteTracks, (std::vector<int> { 1, 16, 17 }));
}

// A guitar part written on a notation staff and a tablature staff: the tablature shows the
// notes the notation plays, and each sounds once.
TEST_F (MusicXMLSongsPlayed, AGuitarsTablatureStaffDoesNotSoundItsNotesAgain)
{
    const auto tab = [] (int string, int fret) {
        return "<notations><technical><string>" + juce::String (string) + "</string><fret>" + juce::String (fret)
               + "</fret></technical></notations>";
    };
    juce::String m = "<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
                     "<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                     "<clef number=\"1\"><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef>"
                     "<clef number=\"2\"><sign>TAB</sign><line>5</line></clef>"
                     "<staff-details number=\"2\"><staff-lines>6</staff-lines>"
                     "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
                     "<staff-tuning line=\"2\"><tuning-step>A</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
                     "<staff-tuning line=\"3\"><tuning-step>D</tuning-step><tuning-octave>3</tuning-octave></staff-tuning>"
                     "<staff-tuning line=\"4\"><tuning-step>G</tuning-step><tuning-octave>3</tuning-octave></staff-tuning>"
                     "<staff-tuning line=\"5\"><tuning-step>B</tuning-step><tuning-octave>3</tuning-octave></staff-tuning>"
                     "<staff-tuning line=\"6\"><tuning-step>E</tuning-step><tuning-octave>4</tuning-octave></staff-tuning>"
                     "</staff-details></attributes>";
    m << Pitched ("E", 3, 1, "quarter", 1, 1) << Pitched ("G", 3, 1, "quarter", 1, 1) << Pitched ("C", 4, 2, "half", 1, 1) << Backup (4);
    m << Pitched ("E", 3, 1, "quarter", 5, 2, tab (4, 2)) << Pitched ("G", 3, 1, "quarter", 5, 2, tab (4, 5))
      << Pitched ("C", 4, 2, "half", 5, 2, tab (3, 5)) << "</measure>";
    auto s = Import (OnePart (m));
    ASSERT_NE (s, nullptr);
    // the notation's track, and the tablature's under it with the same notes
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_NE (s->GetTrack (0)->m_trackType, CTrack::kTablature);
    EXPECT_EQ (s->GetTrack (1)->m_trackType, CTrack::kTablature);
    EXPECT_EQ (CountItems (*s, 0, NOTE_OBJ), 3);
    EXPECT_EQ (CountItems (*s, 1, NOTE_OBJ), 3);
    auto again = ReadBack (*s);
    ASSERT_NE (again, nullptr);
    for (CScore* score : { s.get(), again.get() })
        EXPECT_EQ (Keys (*score), (std::vector<int> { 52, 55, 60 }));
}

// Broken guitar parts: notes of a staff the part does not have, a backup past the measure's
// start, a chord whose first note is on the other staff, a second tablature clef.
TEST_F (MusicXMLSongsPlayed, BrokenGuitarPartsOfTwoStavesAreRead)
{
    const juce::String attr = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                              "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>TAB</sign><line>5</line></clef>";
    const juce::String bodies[] = {
        Pitched ("C", 4, 1, "quarter", 1, 7) + Pitched ("D", 4, 1, "quarter", 1, 2),
        Pitched ("C", 4, 1, "quarter", 1, 1) + Backup (9) + Pitched ("D", 4, 1, "quarter", 5, 2),
        Pitched ("C", 4, 1, "quarter", 1, 1) + Pitched ("E", 4, 1, "quarter", 1, 2, {}, "<chord/>"),
        "<attributes><clef number=\"1\"><sign>TAB</sign></clef></attributes>" + Pitched ("C", 4, 4, "whole", 1, 1),
    };
    for (const auto& body : bodies)
    {
        SCOPED_TRACE (body);
        auto s = Import (OnePart ("<measure number=\"1\">" + attr + "</attributes>" + body + "</measure>"));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->GetNumTracks(), 2);
        EXPECT_EQ (Played (*s).StruckWhileSounding(), 0);
    }
}

// D.S., D.C., Fine, To Coda and the segno and coda given as the sound of a direction (a lead
// sheet's "D.S. al Fine") are the score's jumps: playback follows them, the marks show the words
// beside them, and the export writes them so that the file it writes plays the same.
TEST_F (MusicXMLSongsPlayed, JumpsWrittenAsSoundsArePlayed)
{
    struct TCase
    {
        const char* name;
        std::vector<juce::String> measures; // what each of the five measures (pitches C4 D4 E4 F4 G4) adds
        std::vector<int> order;             // the measures played, from 1
    };
    const juce::String segno = "<direction placement=\"above\"><direction-type><segno/></direction-type><sound segno=\"segno\"/></direction>";
    const auto words = [] (const char* text, const char* sound) {
        return juce::String ("<direction placement=\"above\"><direction-type><words>") + text + "</words></direction-type><sound " + sound
               + "/></direction>";
    };
    const TCase cases[] = {
        { "D.S. al Fine", { "", segno, words ("Fine", "fine=\"yes\""), "", words ("D.S. al Fine", "dalsegno=\"segno\"") }, { 1, 2, 3, 4, 5, 2, 3 } },
        { "D.C. al Fine", { "", "", words ("Fine", "fine=\"yes\""), "", words ("D.C. al Fine", "dacapo=\"yes\"") }, { 1, 2, 3, 4, 5, 1, 2, 3 } },
        // the sound alone, words nowhere: "al Coda" because the piece has a To Coda
        { "D.S. al Coda",
          { "", segno, "<sound tocoda=\"coda\"/>", "<sound dalsegno=\"segno\"/>",
            "<direction placement=\"above\"><direction-type><coda/></direction-type><sound coda=\"coda\"/></direction>" },
          { 1, 2, 3, 4, 2, 3, 5 } },
        // a D.C. without "yes" is no jump
        { "dacapo no", { "", "", "", "", "<sound dacapo=\"no\"/>" }, { 1, 2, 3, 4, 5 } },
    };
    const char* steps[] = { "C", "D", "E", "F", "G" };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String body;
        for (int i = 0; i < 5; ++i)
        {
            body << "<measure number=\"" << (i + 1) << "\">" << (i == 0 ? Attr() : juce::String());
            // a jump to the measure's start stands first, the others after its note
            const bool atStart = c.measures[(size_t) i].contains ("segno/") || c.measures[(size_t) i].contains ("coda/");
            if (atStart)
                body << c.measures[(size_t) i];
            body << Note (steps[i], 4, 4, "whole");
            if (! atStart)
                body << c.measures[(size_t) i];
            body << "</measure>";
        }
        auto s = Import (OnePart (body));
        ASSERT_NE (s, nullptr);
        std::vector<int> expected;
        for (int m : c.order)
            expected.push_back (std::vector<int> { 60, 62, 64, 65, 67 }[(size_t) m - 1]);
        EXPECT_EQ (Keys (*s), expected);
        juce::String text;
        auto again = ReadBack (*s, &text);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (Keys (*again), expected);
        // the words stand once, as the mark's text
        if (juce::String (c.name) == "D.S. al Fine")
        {
            EXPECT_EQ (text.indexOf ("D.S. al Fine"), text.lastIndexOf ("D.S. al Fine"));
            int marks = 0, texts = 0;
            for (int b = 0; b < s->GetNumBars(); ++b)
            {
                for (CScoreItem* it = nullptr; s->GetBar (b)->GetNextItem (it, TEXTJUMPER_OBJ);)
                    marks += static_cast<CTextJumper*> (it)->GetText() == "D.S. al Fine" ? 1 : 0;
                for (CScoreItem* it = nullptr; s->GetBar (b)->GetNextItem (it, TEXT_OBJ);)
                    ++texts;
            }
            EXPECT_EQ (marks, 1);
            EXPECT_EQ (texts + CountItems (*s, 0, TEXT_OBJ), 0);
        }
    }
}

// Grace notes before the first note of a piece: the MIDI file starts with them, one after
// another, and their note sounds after them on the piece's first beat, for its whole length.
TEST_F (MusicXMLSongsPlayed, GraceNotesAtThePiecesStartSoundInOrder)
{
    juce::String m = "<measure number=\"1\">" + Attr (2);
    m << Pitched ("E", 5, 0, "eighth", 1, 0, {}, "<grace/>").replace ("<duration>0</duration>", "")
      << Pitched ("D", 5, 0, "eighth", 1, 0, {}, "<grace/>").replace ("<duration>0</duration>", "")
      << Pitched ("C", 5, 2, "quarter", 1) << Pitched ("G", 4, 6, "half", 1, 0, "<dot/>") << "</measure>";
    auto s = Import (OnePart (m));
    ASSERT_NE (s, nullptr);
    auto again = ReadBack (*s);
    ASSERT_NE (again, nullptr);
    for (CScore* score : { s.get(), again.get() })
    {
        const auto notes = Played (*score).Sorted();
        ASSERT_EQ (notes.size(), 4u);
        EXPECT_EQ (notes[0].key, 76);
        EXPECT_EQ (notes[0].on, 0);
        EXPECT_EQ (notes[1].key, 74);
        EXPECT_GE (notes[1].on, notes[0].off);
        EXPECT_EQ (notes[2].key, 72);
        EXPECT_GE (notes[2].on, notes[1].off);
        EXPECT_LT (notes[2].on, 240);
        EXPECT_GE (notes[2].off - notes[2].on, 400);
        EXPECT_EQ (notes[3].key, 67);
        EXPECT_EQ (notes[3].on, notes[2].on + 480);
    }
}

// A song's accompaniment: one voice of the upper staff whose chords go down to the lower staff.
// A chord there stays one chord of the voice, all its heads on that staff: no note of it is left
// behind with a long stem and no voice of rests is made for the others. The export writes the
// chord as one, and it plays the same read back.
TEST_F (MusicXMLSongsPlayed, AChordOnTheOtherStaffStaysOneChord)
{
    const juce::String chord = "<chord/>";
    juce::String m = "<measure number=\"1\">" + PianoAttr (1);
    m << Pitched ("C", 5, 1, "quarter", 1, 1) << Pitched ("E", 5, 1, "quarter", 1, 1, {}, chord)
      << Pitched ("G", 3, 1, "quarter", 1, 2) << Pitched ("B", 3, 1, "quarter", 1, 2, {}, chord) << Pitched ("D", 4, 1, "quarter", 1, 2, {}, chord)
      << Pitched ("C", 5, 1, "quarter", 1, 1) << Pitched ("E", 5, 1, "quarter", 1, 1, {}, chord)
      << Pitched ("G", 3, 1, "quarter", 1, 2) << Pitched ("B", 3, 1, "quarter", 1, 2, {}, chord) << Pitched ("D", 4, 1, "quarter", 1, 2, {}, chord)
      << Backup (4) << Pitched ("C", 3, 4, "whole", 5, 2) << "</measure>";
    auto s = Import (OnePart (m));
    ASSERT_NE (s, nullptr);
    juce::String text;
    auto again = ReadBack (*s, &text);
    ASSERT_NE (again, nullptr);
    for (CScore* score : { s.get(), again.get() })
    {
        // the voice's four chords, the lower voice's whole note; no rests made
        std::map<int, int> headsAt; // clock: heads of voice 0's chord there
        int notes = 0;
        for (CRawNote* n : TrackItems<CRawNote> (*score, NOTE_OBJ))
        {
            ++notes;
            if (n->GetVoice() == 0)
                headsAt[n->GetClock()] = n->m_numParts;
            for (int h = 1; h < n->m_numParts; ++h)
                EXPECT_EQ (n->GetHead (h)->GetStaff(), n->GetHead (0)->GetStaff());
        }
        EXPECT_EQ (notes, 5);
        EXPECT_EQ (headsAt, (std::map<int, int> { { 0, 2 }, { 480, 3 }, { 960, 2 }, { 1440, 3 } }));
        EXPECT_EQ (CountItems (*score, 0, REST_OBJ), 0);
        const auto played = Played (*score).Sorted();
        std::vector<std::pair<int64_t, int>> starts;
        for (const auto& n : played)
            starts.emplace_back (n.on, n.key);
        EXPECT_EQ (starts, (std::vector<std::pair<int64_t, int>> { { 0, 48 }, { 0, 72 }, { 0, 76 }, { 480, 55 }, { 480, 59 }, { 480, 62 },
                                                                  { 960, 72 }, { 960, 76 }, { 1440, 55 }, { 1440, 59 }, { 1440, 62 } }));
    }
    // one note element per chord head, the lower chord's second and third marked as its chord
    EXPECT_EQ (text.getNumBytesAsUTF8() > 0, true);
    int chords = 0;
    for (int at = text.indexOf ("<chord/>"); at >= 0; at = text.indexOf (at + 1, "<chord/>"))
        ++chords;
    EXPECT_EQ (chords, 6);
}
