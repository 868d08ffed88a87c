// MusicXML import: files, header and part list, measures, notes, broken input and cancel.
#include "formats/MusicXMLValues.h"
#include "formats/MusicXMLTestSupport.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "formats/ReadMusicXMLFile.h"
#include "items/CClef.h"
#include "items/CEnding.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/TMark.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CDocumentHost.h"
#include "score/CTrack.h"
#include "score/TTitleItem.h"

namespace
{
// A path below the fixtures folder's musicxml directory. The file is not checked for here, so a
// misspelt name shows up as a failed Open or an empty text in the test that asked for it.
juce::File Fixture (const juce::String& name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/" + name); }
// Inputs kept from fuzzing live in a folder beside musicxml, so they are named apart from the
// ordinary fixtures.
juce::File MusicXmlFinding (const juce::String& name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings/" + name); }

// Writes the score's notes as text, one line for each row that Notes gives, track by track. Two
// scores can then be compared with one string comparison, and a difference reads as a line of the
// list. The reviewed list on disk holds this same text, so a change to the wording, the order of
// the fields or the line ends here makes that file differ too.
juce::String NoteList (CScore& s)
{
    juce::String out;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (const auto& r : MusicXMLFixture::Notes (s, t))
            out << "track " << t << " measure " << r.measure << " staff " << r.staff << " voice " << r.voice << " clock " << r.clock
                << " clocks " << r.clocks << " pitch " << r.pitch << "\n";
    return out;
}

} // namespace

// ---- the fixture score, plain and compressed

TEST_F (MusicXMLFixture, TwoPartScoreMatchesReviewedNoteList)
{
    // The -1 is no result the tests expect, so an Open that left err alone would fail the check
    // below instead of passing as 0. The other tests start err the same way.
    int err = -1;
    auto s = Open (Fixture ("two-parts.musicxml"), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumTracks(), 2);
    ASSERT_EQ (s->GetNumBars(), 6);
    const juce::String list = NoteList (*s);
    const juce::File golden = Fixture ("two-parts.notes.txt");
    // With the variable set, the reviewed list is overwritten by what was just read, so the
    // comparison after it passes by construction. The changed file then has to be read by a person
    // before it counts as reviewed. It is written as UTF-8 without a byte order mark and with
    // plain \n, the line end NoteList uses.
    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_REGEN_FIXTURES", {}).isNotEmpty())
        golden.replaceWithText (list, false, false, "\n");
    EXPECT_EQ (list, golden.loadFileAsString());
    // An imported score counts as modified although nobody has edited it. It takes its name from
    // the file without the extension, and the document host is told which file it came from.
    EXPECT_TRUE (s->IsModified());
    EXPECT_EQ (s->GetName(), "two-parts");
    EXPECT_EQ (m_host.importedFrom, Fixture ("two-parts.musicxml"));

    // the same document compressed
    const juce::String text = Fixture ("two-parts.musicxml").loadFileAsString();
    // The entry must be called score.xml because that is the root file kMxlContainer points to.
    // The same container beside an entry called other.xml is one of the refused cases in the next
    // test.
    const juce::File mxl = MakeZip (m_dir.getChildFile ("two-parts.mxl"), { { "META-INF/container.xml", kMxlContainer }, { "score.xml", text } });
    auto z = Open (mxl, &err);
    ASSERT_EQ (err, 0);
    EXPECT_EQ (NoteList (*z), list);
}

// ---- files that give 3 without being read further

TEST_F (MusicXMLFixture, UnreadableFilesGiveThree)
{
    // A document that reads well on its own. The archive cases wrap it unchanged, so what gets
    // them refused is the archive or its container, and the truncated case is this same text cut
    // in half.
    const juce::String score = OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 4, 4, "whole") + "</measure>");
    struct Case
    {
        // The case holds a function instead of a file, so each file is made only when the loop
        // reaches it and a failure while making it is reported under the case's name. The
        // functions refer to score and the fixture by reference, so they must run inside this
        // test.
        const char* name;
        std::function<juce::File()> make;
    };
    // The cases move from the archive to the text: first the container and its root file, then the
    // kind of root element, then bytes and references XML does not allow. Files holding bytes that
    // are not proper text are written with replaceWithData, which takes a byte count and leaves
    // the bytes as they are. E2 82, for example, are the first two bytes of a three-byte UTF-8
    // character, so that text stops inside it.
    const std::vector<Case> cases = {
        { "one entry", [&] { return MakeZip (m_dir.getChildFile ("a.mxl"), { { "score.xml", score } }); } },
        { "missing root file", [&] { return MakeZip (m_dir.getChildFile ("b.mxl"), { { "META-INF/container.xml", kMxlContainer }, { "other.xml", score } }); } },
        { "empty full-path", [&] { return MakeZip (m_dir.getChildFile ("c.mxl"), { { "META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"\"/></rootfiles></container>" }, { "score.xml", score } }); } },
        { "container not XML", [&] { return MakeZip (m_dir.getChildFile ("d.mxl"), { { "META-INF/container.xml", "not xml" }, { "score.xml", score } }); } },
        { "not a zip", [&] { return Write ("e.mxl", "PK\x03\x04 broken archive"); } },
        { "timewise root", [&] { return Write ("f.xml", "<score-timewise><part-list/></score-timewise>"); } },
        { "not XML", [&] { return Write ("g.musicxml", "this is plain text"); } },
        { "truncated", [&] { return Write ("h.xml", score.substring (0, score.length() / 2)); } },
        { "invalid UTF-8", [&] { const juce::File f = m_dir.getChildFile ("i.xml"); f.replaceWithData ("<score-partwise>\xff\xfe</score-partwise>", 36); return f; } },
        // the framework's parser reads past the text when it ends inside a character
        { "ends inside a character", [&] { const juce::File f = m_dir.getChildFile ("m.xml"); f.replaceWithData ("<score-partwise>\xE2\x82", 18); return f; } },
        { "NUL byte", [&] { const juce::File f = m_dir.getChildFile ("n.xml"); f.replaceWithData ("<score-partwise>\0<part-list/></score-partwise>", 45); return f; } },
        { "undefined entity", [&] { return Write ("o.xml", "<score-partwise><work><work-title>&bogus;</work-title></work><part-list/></score-partwise>"); } },
        { "bad character reference", [&] { return Write ("p.xml", "<score-partwise><work><work-title>&#xD800;</work-title></work><part-list/></score-partwise>"); } },
        { "doctype never closed", [&] { return Write ("q.xml", "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"b\">"); } },
        // found by fuzzing: an instruction followed by text (the framework's parser never
        // ended), and 40 KB of a document type never closed (once read in quadratic time)
        { "instruction then text", [&] { return MusicXmlFinding ("xml-pi-before-text-hang.musicxml"); } },
        { "long doctype never closed", [&] { return MusicXmlFinding ("musicxml-doctype-unclosed-quadratic.musicxml"); } },
        // '<!' inside an element: the framework's parser looped, or read past the text
        { "musicxml-hang-1.musicxml", [&] { return MusicXmlFinding ("musicxml-hang-1.musicxml"); } },
        { "musicxml-heapoverflow-1.musicxml", [&] { return MusicXmlFinding ("musicxml-heapoverflow-1.musicxml"); } },
    };
    // Every case has to end with the same code, whichever step refuses it: unpacking, finding the
    // root file, checking the text or looking at the root element.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int err = -1;
        auto s = Open (c.make(), &err);
        EXPECT_EQ (err, 3);
    }
    // nesting past the reader's bound is a file too large to be a score
    int err = -1;
    // Each of the 100000 elements is closed again, so the document is well formed and only its
    // depth can be the reason to refuse it. The code differs from the 3 above, which lets a caller
    // tell a file that is too large from one that cannot be read.
    auto deep = Open (Write ("l.xml", "<score-partwise>" + juce::String::repeatedString ("<a>", 100000)
                                          + juce::String::repeatedString ("</a>", 100000) + "</score-partwise>"),
                      &err);
    EXPECT_EQ (err, kMusicXmlTooLarge);
}

// A damaged archive gives 3 or, when the damage misses what is read, a score that lays out.
TEST_F (MusicXMLFixture, DamagedArchivesGiveThreeOrAScore)
{
    // The archive starts out good and holds the reviewed two-part score. Each case is a copy of
    // its bytes with one thing wrong, so the result depends on the damage alone.
    const juce::String text = Fixture ("two-parts.musicxml").loadFileAsString();
    juce::MemoryBlock good;
    MakeZip (m_dir.getChildFile ("good.mxl"), { { "META-INF/container.xml", kMxlContainer }, { "score.xml", text } }).loadFileAsData (good);
    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;
    // Seven lengths, from a single byte to all but the last one. A zip keeps its directory at the
    // end, so every cut damages the part that says where the entries are, even when the packed
    // score itself is whole.
    for (const size_t n : { (size_t) 1, (size_t) 4, (size_t) 30, good.getSize() / 3, good.getSize() / 2, good.getSize() - 23, good.getSize() - 1 })
        cases.emplace_back ("cut to " + juce::String ((int) n), juce::MemoryBlock (good.getData(), n));
    // The fixed seed gives the same places and the same changes on each run over the same archive,
    // so a failure can be repeated. The case's name also holds the byte's position.
    juce::Random random (5);
    for (int i = 0; i < 40; ++i)
    {
        auto bad = good;
        const int at = random.nextInt ((int) bad.getSize());
        // nextInt (255) gives 0 to 254, so the value mixed in is 1 to 255 and never 0. An
        // exclusive or with 0 would leave the byte as it was, and the case would test an undamaged
        // archive.
        static_cast<uint8_t*> (bad.getData())[at] ^= (uint8_t) (1 + random.nextInt (255));
        cases.emplace_back ("byte " + juce::String (at), bad);
    }
    int refused = 0;
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        const juce::File f = m_dir.getChildFile ("bad.mxl");
        f.replaceWithData (bytes.getData(), bytes.getSize());
        int err = -1;
        auto s = Open (f, &err);
        // A flipped byte may hit something the reader does not look at, such as a time stamp, so
        // success is allowed as well as 3. Any other code ends the test.
        ASSERT_TRUE (err == 0 || err == 3) << err;
        if (err != 0)
        {
            ++refused;
            continue;
        }
        // A score that was accepted must be usable: it has at least one track and has been laid
        // out on at least one page.
        EXPECT_GT (s->GetNumTracks(), 0);
        EXPECT_GT (s->GetPageCount(), 0);
    }
    // The seven cuts are the sure refusals. How many of the 40 changed bytes are refused depends
    // on where they fall, so they can raise the count but are not relied on.
    EXPECT_GE (refused, 7); // every cut at least
}

// The limit applies to the size of the unpacked text, not to the size of the archive. Without it a
// small file of repeated characters could fill the memory before the parser saw any of it.
TEST_F (MusicXMLFixture, RootFileOverTheCapIsNotUnpacked)
{
    // compresses to little, unpacks past the cap
    juce::String big = OnePart ("<measure number=\"1\">" + Attr() + "</measure>");
    // Pads the document to 16 characters past the limit: a text of 500 characters gets the limit
    // less 484 spaces. The text is plain ASCII, so characters and bytes are the same number here,
    // and white space after the root element is allowed in XML, so size is the only thing wrong.
    big += juce::String::repeatedString (" ", (int) (kMaxMusicXmlBytes - big.length() + 16));
    const juce::File mxl = MakeZip (m_dir.getChildFile ("big.mxl"), { { "META-INF/container.xml", kMxlContainer }, { "score.xml", big } });
    int err = -1;
    auto s = Open (mxl, &err);
    EXPECT_EQ (err, kMusicXmlTooLarge);
}

// A document type can name a file on disk as an entity, and a parser that follows it would put
// that file's text into the score. The title is the place to look, since the entity is used there.
TEST_F (MusicXMLFixture, ExternalEntityIsNotRead)
{
    // The file really exists and its path goes into the entity. If the title comes out without the
    // word, that is because the file was not read and not because it could not be found.
    const juce::File secret = Write ("secret.txt", "SECRET");
    const juce::String doc = "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY x SYSTEM \"file://" + secret.getFullPathName()
                             + "\">]><score-partwise><work><work-title>&x;</work-title></work>"
                               "<part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"><measure number=\"1\"/></part></score-partwise>";
    int err = -1;
    auto s = Open (Write ("entity.xml", doc), &err);
    // Both outcomes are accepted: the file refused with 3, or opened with a title that lacks the
    // other file's text. The test fixes what must not happen and leaves the choice between the two
    // to the reader.
    if (err == 0)
    {
        TTitleItem title;
        s->GetTitleItem (0, &title);
        EXPECT_FALSE (TTitleItem::GetLine (title, 0).contains ("SECRET"));
    }
    else
        EXPECT_EQ (err, 3);
}

// ---- header and part list

TEST_F (MusicXMLFixture, ScalingGivesStaffSize)
{
    struct Case
    {
        // Staff size in points is the millimetres times 40, divided by the tenths, times 72 /
        // 25.4. So 3.5278 mm for 20 tenths is 7.0556 mm for a staff, which is 20 points. With no
        // scaling, or with tenths of 0 that cannot be divided by, the size is 18.
        const char* scaling;
        int size;
    } cases[] = {
        // forty tenths are the staff's height: 6.35 mm is 18 points, 7.2319 mm 20.5
        { "", 18 },
        { "<defaults><scaling><millimeters>7.2319</millimeters><tenths>40</tenths></scaling></defaults>", 20 },
        { "<defaults><scaling><millimeters>8.4667</millimeters><tenths>40</tenths></scaling></defaults>", 24 },
        // written to four digits, 15.9999 points is 16
        { "<defaults><scaling><millimeters>5.6444</millimeters><tenths>40</tenths></scaling></defaults>", 16 },
        { "<defaults><scaling><millimeters>3.5278</millimeters><tenths>20</tenths></scaling></defaults>", 20 },
        { "<defaults><scaling><millimeters>7</millimeters><tenths>0</tenths></scaling></defaults>", 18 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scaling);
        int err = -1;
        auto s = Open (Write ("s.xml", OnePart ("<measure number=\"1\"/>", c.scaling)), &err);
        ASSERT_EQ (err, 0);
        EXPECT_EQ (s->GetTrack (0)->m_staffSize, c.size);
    }
}

// Thirty-two measures of eighths and no breaks, at the file's 16-point staves and at 20: the
// smaller staves' systems hold more measures, as their note spacing is narrower.
TEST_F (MusicXMLFixture, SmallerStavesOfAFileHoldMoreMeasuresASystem)
{
    // Only the first measure carries attributes, and the others go on with them. With two
    // divisions a quarter, an eighth lasts 1, and the eight of them fill a measure of 4/4.
    juce::String measures;
    for (int m = 1; m <= 32; ++m)
    {
        measures << "<measure number=\"" << m << "\">" << (m == 1 ? Attr (2) : juce::String());
        for (const char* step : { "C", "D", "E", "F", "G", "A", "B", "C" })
            measures << Note (step, 5, 1, "eighth");
        measures << "</measure>";
    }
    std::vector<int> systems;
    // For 40 tenths, 7.0556 mm gives staves of 20 points and 5.6444 mm staves of 16. The order
    // matters, because the checks below take systems[0] as the larger staves and systems[1] as the
    // smaller.
    for (const char* mm : { "7.0556", "5.6444" })
    {
        SCOPED_TRACE (mm);
        int err = -1;
        auto s = Open (Write ("eighths.xml", OnePart (measures, juce::String ("<defaults><scaling><millimeters>") + mm
                                                                  + "</millimeters><tenths>40</tenths></scaling></defaults>")),
                       &err);
        ASSERT_EQ (err, 0);
        ASSERT_EQ (s->GetNumBars(), 32);
        systems.push_back (s->GetLineCount());
    }
    ASSERT_EQ (systems.size(), 2u);
    // The larger staves must need several systems before the comparison says much: were everything
    // to fit on one, the smaller staves could not do with fewer.
    EXPECT_GE (systems[0], 4);
    EXPECT_LT (systems[1], systems[0]) << systems[0] << " systems at 20 points, " << systems[1] << " at 16";
}

// One document with all that comes before the music: titles, page margins, credits, a bracketed
// group and the parts' MIDI instruments. Each ends up somewhere else in the score (the title item,
// the page margins, the tracks' voices, the systems' brackets), and the checks follow in that
// order apart from the titles.
TEST_F (MusicXMLFixture, HeaderPartListAndCredits)
{
    const juce::String doc =
        "<score-partwise><work><work-number>Op. 1</work-number><work-title>Work</work-title></work>"
        "<defaults><page-layout><page-margins type=\"odd\"><left-margin>10</left-margin><right-margin>10</right-margin>"
        "<top-margin>10</top-margin><bottom-margin>10</bottom-margin></page-margins>"
        "<page-margins type=\"even\"><left-margin>80</left-margin><right-margin>40</right-margin>"
        "<top-margin>20</top-margin><bottom-margin>60</bottom-margin></page-margins></page-layout></defaults>"
        "<credit page=\"1\"><credit-words valign=\"top\" justify=\"center\" font-weight=\"bold\" font-style=\"italic\">Credit Title</credit-words></credit>"
        "<credit page=\"1\"><credit-words valign=\"top\" justify=\"center\" halign=\"center\">Not used</credit-words></credit>"
        "<part-list><part-group number=\"1\" type=\"start\"><group-symbol>bracket</group-symbol></part-group>"
        "<score-part id=\"A\"><part-name>Alpha</part-name><midi-instrument id=\"i\"><midi-channel>1</midi-channel><midi-program>1</midi-program></midi-instrument></score-part>"
        "<score-part id=\"B\"><part-name>Beta</part-name><midi-instrument id=\"j\"><midi-channel>3</midi-channel><midi-program>41</midi-program></midi-instrument></score-part>"
        "<part-group number=\"1\" type=\"stop\"/></part-list>"
        "<part id=\"A\"><measure number=\"1\"/></part><part id=\"B\"><measure number=\"1\"/></part></score-partwise>";
    int err = -1;
    auto s = Open (Write ("h.xml", doc), &err);
    ASSERT_EQ (err, 0);
    // of two page-margins the second wins: 80 tenths at 6.35 mm / 40 = 600 page units
    EXPECT_EQ (s->m_marginLeft, 600);
    // A tenth is 7.5 page units at this scale, so 40 tenths are 300 and the 60 at the bottom are
    // 450. The first page-margins element, with 10 tenths on each side, would have given 75.
    EXPECT_EQ (s->m_marginRight, 300);
    EXPECT_EQ (s->m_marginBottom, 450);
    // MusicXML counts MIDI channels and programs from 1 and the track's voices count them from 0,
    // so channel 1 and program 1 are both stored as 0.
    EXPECT_EQ (s->GetTrack (0)->m_voices[0].channel, 0);
    EXPECT_EQ (s->GetTrack (0)->m_voices[0].patchId, 0);
    // The same step down by one, channel 3 to 2 and program 41 to 40, read from the voice at index
    // 7. The part names its instrument once, and a voice far from the first has it too.
    EXPECT_EQ (s->GetTrack (1)->m_voices[7].channel, 2);
    EXPECT_EQ (s->GetTrack (1)->m_voices[7].patchId, 40);
    EXPECT_EQ (s->GetTrack (1)->GetName (true), "Beta");
    TTitleItem title;
    s->GetTitleItem (0, &title);
    // work title on line 1, work number on line 2, the credit from line 3 on
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "Work");
    EXPECT_EQ (TTitleItem::GetLine (title, 1), "Op. 1");
    EXPECT_EQ (TTitleItem::GetLine (title, 2), "Credit Title");
    EXPECT_EQ (title.fonts[2].style, 3); // bold and italic both kept
    // The second credit leaves nothing behind: the line after the first credit is empty.
    EXPECT_EQ (TTitleItem::GetLine (title, 3), "");
    // the bracket group joins both staves in every system
    for (int l = 0; l < s->GetLineCount(); ++l)
    {
        // Asked of each system in turn, since a bracket has to be there after every break. The
        // staff indexes start at 0, so the last of the two staves is 1.
        int first = -1, last = -1;
        EXPECT_TRUE (s->GetLine (l)->FindBracketSpan (0, &first, &last));
        EXPECT_EQ (last, 1);
    }
}

// ---- measures

// A short score without breaks stays one system while its measures fit; from nine measures, or
// when the measures' own widths overflow the system, the systems are broken.
TEST_F (MusicXMLFixture, SystemsAreBrokenFromNineMeasuresOrWhenTheyOverflow)
{
    struct Case
    {
        // count is the number of measures, and broken says whether more than one system is
        // expected. Eight measures stand on both sides of the rule: with whole notes they stay
        // together, with eighths they are too wide.
        int count;
        bool quarters; // eight eighths a measure, else a whole note
        bool broken;
    };
    for (const Case& c : { Case { 8, false, false }, Case { 8, true, true }, Case { 9, true, true } })
    {
        SCOPED_TRACE (juce::String (c.count) + (c.quarters ? " quarters" : " wholes"));
        juce::String measures;
        for (int m = 1; m <= c.count; ++m)
        {
            // With two divisions a quarter, eight notes of length 1 and a single one of length 8
            // both fill a 4/4 measure. The cases therefore differ in width and number of measures,
            // not in time.
            measures << "<measure number=\"" << m << "\">" << (m == 1 ? Attr (2) : juce::String());
            if (c.quarters)
                for (const char* step : { "C", "E", "G", "B", "C", "E", "G", "B" })
                    measures << Note (step, 4, 1, "eighth");
            else
                measures << Note ("C", 4, 8, "whole");
            measures << "</measure>";
        }
        int err = -1;
        auto s = Open (Write ("m.xml", OnePart (measures)), &err);
        ASSERT_EQ (err, 0);
        ASSERT_EQ (s->GetNumBars(), c.count);
        if (c.broken)
            EXPECT_GT (s->GetLineCount(), 1);
        else
            EXPECT_EQ (s->GetLineCount(), 1);
        // The file gives no barline at all, yet the last measure's right side is of type 4,
        // whether the systems were broken or not.
        EXPECT_EQ (s->GetBar (c.count - 1)->GetRightType(), 4);
    }
}

// Systems the file starts after a key change inside the system before them: the notes the key
// holds show no accidentals there (the new systems hold the key in force, not the one their
// neighbour started with), and the accidentals the key does not hold still show.
TEST_F (MusicXMLFixture, ASystemAfterAKeyChangeInsideTheOneBeforeReadsInThatKey)
{
    const juce::String attr = "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                              "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
    // Writes a quarter note with its alter element only when there is one to give, so a natural
    // note is written as most files write it, without an alter of 0.
    const auto note = [] (const char* step, int alter, int octave) {
        return juce::String ("<note><pitch><step>") + step + "</step>" + (alter != 0 ? "<alter>" + juce::String (alter) + "</alter>" : juce::String())
               + "<octave>" + juce::String (octave) + "</octave></pitch><duration>1</duration><type>quarter</type></note>";
    };
    // F, C, G and D sharp are the four sharps of the key with four fifths. Under that key none of
    // them needs an accidental, while under C major each of them would show one.
    const juce::String sharps = note ("F", 1, 5) + note ("C", 1, 5) + note ("G", 1, 4) + note ("D", 1, 5);
    // Measure 2 changes the key in the middle of the first system, and measures 3 and 5 each start
    // a new one. Measure 4 swaps the F sharp for an F natural, which the key does not hold, so it
    // is the one measure where an accidental is due. Had the second system kept the key its
    // neighbour began with, measure 3 would show four.
    const juce::String measures = "<measure number=\"1\">" + attr + note ("C", 0, 5) + note ("D", 0, 5) + note ("E", 0, 5) + note ("F", 0, 5) + "</measure>"
                                  + "<measure number=\"2\"><attributes><key><fifths>4</fifths></key></attributes>" + sharps + "</measure>"
                                  + "<measure number=\"3\"><print new-system=\"yes\"/>" + sharps + "</measure>"
                                  + "<measure number=\"4\">" + note ("F", 0, 5) + note ("C", 1, 5) + note ("G", 1, 4) + note ("D", 1, 5) + "</measure>"
                                  + "<measure number=\"5\"><print new-system=\"yes\"/>" + sharps + "</measure>";
    int err = -1;
    auto s = Open (Write ("key-systems.xml", OnePart (measures)), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetLineCount(), 3);
    // Bars count from 0, so measures 3 and 5 are bars 2 and 4. If the systems began elsewhere, the
    // accidental counts below would no longer test what happens after a break.
    ASSERT_EQ (s->GetLine (1)->m_firstBar, 2);
    ASSERT_EQ (s->GetLine (2)->m_firstBar, 4);
    // measure by measure, the heads that show an accidental
    const int expected[] = { 0, 0, 0, 1, 0 };
    for (int b = 0; b < 5; ++b)
    {
        SCOPED_TRACE (b + 1);
        int heads = 0, shown = 0;
        // GetNextItem starts from a null pointer, moves it to the next item of the kind asked for
        // and returns false when there is none. The loop therefore needs no step of its own.
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextItem (it, NOTE_OBJ);)
            for (int k = 0; k < static_cast<CRawNote*> (it)->GetNumParts(); ++k)
            {
                ++heads;
                shown += static_cast<CRawNote*> (it)->GetHead (k)->ShowsAccidental() ? 1 : 0;
            }
        // Counting the heads keeps the next check honest: a measure that lost its notes would also
        // show no accidentals and pass as 0.
        EXPECT_EQ (heads, 4);
        EXPECT_EQ (shown, expected[b]);
    }
}

// A print element's system margins place its system: a wide right margin leaves the last
// system short instead of stretched to the page's width.
TEST_F (MusicXMLFixture, SystemMarginsLeaveTheLastSystemShort)
{
    const auto measure = [] (int number, const juce::String& print) { return FourQuarters (number, print); };
    const juce::String header = "<defaults><scaling><millimeters>7</millimeters><tenths>40</tenths></scaling></defaults>";
    // The same three measures are read twice, without and with the wide margin, so what differs
    // between the two runs comes from the margin alone.
    for (const bool margins : { false, true })
    {
        SCOPED_TRACE (margins);
        const juce::String last = margins ? "<print new-system=\"yes\"><system-layout><system-margins><left-margin>0</left-margin>"
                                            "<right-margin>800</right-margin></system-margins></system-layout></print>"
                                          : "<print new-system=\"yes\"/>";
        int err = -1;
        auto s = Open (Write ("short.xml", OnePart (measure (1, {}) + measure (2, {}) + measure (3, last), header)), &err);
        ASSERT_EQ (err, 0);
        ASSERT_EQ (s->GetLineCount(), 2);
        CLine* first = s->GetLine (0);
        CLine* second = s->GetLine (1);
        ASSERT_EQ (second->m_firstBar, 2);
        // The print element stands in measure 3, so its margins belong to the second system and
        // the first keeps an offset of 0.
        EXPECT_EQ (first->GetEndHOffset(), 0);
        // 800 tenths of 7/40 mm: 140 mm, 6614 page units
        EXPECT_EQ (second->GetEndHOffset(), margins ? 6614 : 0);
        // The right margin has to show in the system's real extent as well as in the stored
        // offset. Position plus width is the right edge, and the two edges differ by the 6614 page
        // units, or line up when no margin is given.
        EXPECT_EQ (first->m_xPos + first->m_width - (second->m_xPos + second->m_width), margins ? 6614 : 0);
        // the last measure ends short of the first system's right edge: the margin cuts its
        // system, and without one the single measure is not stretched to the page's width
        EXPECT_LT (s->GetBar (2)->GetRight(), s->GetBar (1)->GetRight() - 300);
        if (margins)
        {
            // The staff's right edge is taken on its page in screen units, so the margin is
            // converted from page units before the two are compared. The 2 leaves room for
            // rounding.
            const int firstRight = first->GetStaff (0)->GetRight (first->GetPage());
            EXPECT_LE (second->GetStaff (0)->GetRight (second->GetPage()), firstRight - s->PageToScreen (6614.0f) + 2);
        }
    }
}

// The defaults' system margins place every system whose print element gives none.
TEST_F (MusicXMLFixture, TheDefaultsSystemMarginsPlaceSystemsWithoutTheirOwn)
{
    const auto measure = [] (int number, const juce::String& print) { return FourQuarters (number, print); };
    // Writes the system-layout element that can stand both in the defaults and in a print, so one
    // helper serves the two places the test compares.
    const auto margins = [] (int left, int right) {
        return "<system-layout><system-margins><left-margin>" + juce::String (left) + "</left-margin><right-margin>" + juce::String (right)
               + "</right-margin></system-margins></system-layout>";
    };
    // 800 tenths of 7/40 mm: 140 mm, 6614 page units; 40 tenths 330 (truncated)
    struct TCase
    {
        const char* name;
        // defaults goes into the file's header and lastPrint into measure 3, the start of the
        // second system. In the case with a print of its own the margins given are 0 and 0, and
        // the system must take them: a margin of 0 that is written down is not the same as none
        // written.
        juce::String defaults, lastPrint;
        int firstLeft, firstRight, lastLeft, lastRight;
    } const cases[] = {
        { "defaults alone", margins (40, 800), "<print new-system=\"yes\"/>", 330, 6614, 330, 6614 },
        { "a print of its own", margins (40, 800), "<print new-system=\"yes\">" + margins (0, 0) + "</print>", 330, 6614, 0, 0 },
        { "no margins", {}, "<print new-system=\"yes\"/>", 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String header = "<defaults><scaling><millimeters>7</millimeters><tenths>40</tenths></scaling>" + c.defaults + "</defaults>";
        int err = -1;
        auto s = Open (Write ("defaults.xml", OnePart (measure (1, {}) + measure (2, {}) + measure (3, c.lastPrint), header)), &err);
        ASSERT_EQ (err, 0);
        ASSERT_EQ (s->GetLineCount(), 2);
        CLine* first = s->GetLine (0);
        CLine* last = s->GetLine (1);
        // The first measure has no print element at all, so the first system shows what the
        // defaults do alone. Only the last system can be changed by a print.
        EXPECT_EQ (first->GetHOffset(), c.firstLeft);
        EXPECT_EQ (first->GetEndHOffset(), c.firstRight);
        EXPECT_EQ (last->GetHOffset(), c.lastLeft);
        EXPECT_EQ (last->GetEndHOffset(), c.lastRight);
    }
}

// A break the file gives after a system of one measure stands, though the next would fit.
TEST_F (MusicXMLFixture, ABreakAfterOneMeasureStartsItsSystem)
{
    const juce::String system = "<print new-system=\"yes\"/>";
    const juce::String page = "<print new-page=\"yes\"/>";
    struct TCase
    {
        // print2 and print3 are the print elements of the second and third measures, empty for
        // none. firstBars lists the bar that starts each system, counted from 0, so a break at the
        // third measure gives 0 and 2.
        const char* name;
        juce::String print2, print3;
        std::vector<int> firstBars;
        int pages;
    } const cases[] = {
        { "system at the second", system, {}, { 0, 1 }, 1 },
        { "systems at the second and third", system, system, { 0, 1, 2 }, 1 },
        { "page at the second", page, {}, { 0, 1 }, 2 },
        { "system at the third", {}, system, { 0, 2 }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int err = -1;
        // Four measures of quarters, few enough that the breaks found are the ones the file asks
        // for. The fourth measure has no print element in any case, so it stays in the system of
        // the one before it.
        auto s = Open (Write ("one.xml", OnePart (FourQuarters (1, {}) + FourQuarters (2, c.print2) + FourQuarters (3, c.print3) + FourQuarters (4, {}))), &err);
        ASSERT_EQ (err, 0);
        std::vector<int> firstBars;
        for (int l = 0; l < s->GetLineCount(); ++l)
            firstBars.push_back (s->GetLine (l)->m_firstBar);
        EXPECT_EQ (firstBars, c.firstBars);
        // A page break also starts a system, so it gives the same first bars as a system break at
        // that measure and is told apart only by the number of pages.
        EXPECT_EQ (s->GetPageCount(), c.pages);
    }
}

// The prints' systems exist while the file is read: an x in the first measure of a system
// counts from past its clef and key. Neighbouring endings read at their own heights line up.
TEST_F (MusicXMLFixture, PrintedSystemsPlaceItemsAndEndingsLineUp)
{
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/read/systems-and-endings.musicxml"), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumBars(), 9);
    std::vector<int> firstBars;
    for (int l = 0; l < s->GetLineCount(); ++l)
        firstBars.push_back (s->GetLine (l)->m_firstBar);
    // Checked before the items, because the bar numbers below only make sense with these systems:
    // bars 2 to 5 share the second one, and bar 6 starts the third.
    EXPECT_EQ (firstBars, (std::vector<int> { 0, 2, 6 }));
    // pizz. at x 100 of 200 over the third note; at x 110 past the 60 of a system's start over
    // the second
    const auto texts = TrackItemsByBar<CBarItem> (*s, TEXT_OBJ);
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].first, 1);
    EXPECT_EQ (texts[0].second->GetSlot(), 512);
    EXPECT_EQ (texts[1].first, 2);
    // In the first measure of a system, the 60 taken up by clef and key is left out first: 110
    // less 60 is 50, half of the 100 that gave slot 512, so the slot is 256. Counted from the
    // measure's left edge, 110 would have landed past the middle.
    EXPECT_EQ (texts[1].second->GetSlot(), 256);
    // default-y 40 and 60: offsets 500 and 700
    const auto ending = [&s] (int bar) {
        // Returns the first ending of a bar, or null when the bar has none.
        CScoreItem* it = nullptr;
        return s->GetBar (bar)->GetNextItem (it, ENDING_OBJ) ? static_cast<CEnding*> (it) : nullptr;
    };
    // All four endings must exist before their heights are read, since the checks below use the
    // pointers directly. Bars 3, 4 and 5 stand in the second system and bar 7 in the third.
    for (const int bar : { 3, 4, 5, 7 })
        ASSERT_NE (ending (bar), nullptr) << bar;
    // in one system both take the higher
    EXPECT_EQ (ending (3)->GetVOffset(), 700);
    EXPECT_EQ (ending (4)->GetVOffset(), 700);
    // across a break the first keeps its own height and meets the second in the next system
    EXPECT_EQ (ending (5)->GetVOffset(), 500);
    EXPECT_EQ (ending (5)->m_lineVOffsets[1], 300);
    EXPECT_EQ (ending (7)->GetVOffset(), 700);
}

// One part that goes through what a measure can carry besides notes: a pickup, page break, key,
// clef and barlines, each in a measure of its own. Where an item is stored can differ from where
// the file writes it, as with the clef and the page break.
TEST_F (MusicXMLFixture, MeasureAttributesAndBarlines)
{
    // The pickup is numbered 0 and takes bar 0, so from here on a measure's written number is also
    // its bar index, and measure 6 is GetBar (6).
    juce::String measures = "<measure number=\"0\" implicit=\"yes\">" + Attr() + Note ("C", 4, 1, "quarter") + "</measure>";
    for (int m = 1; m <= 9; ++m)
    {
        measures << "<measure number=\"" << m << "\">";
        if (m == 9)
            measures << "<print new-page=\"yes\"/>";
        if (m == 3)
            measures << "<attributes><key><fifths>0</fifths></key></attributes>";
        if (m == 5)
            measures << "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
        measures << Note ("C", 4, 4, "whole");
        if (m == 6)
            measures << "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/></barline>";
        if (m == 7)
            measures << "<barline><bar-style>light-light</bar-style></barline>";
        measures << "</measure>";
    }
    int err = -1;
    auto s = Open (Write ("attr.xml", OnePart (measures)), &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (s->GetNumBars(), 10);
    // The implicit measure becomes the pickup, and the full measure after it must not be marked as
    // one.
    EXPECT_TRUE ((s->GetBar (0)->m_flags & CBar::kPickup) != 0);
    EXPECT_FALSE ((s->GetBar (1)->m_flags & CBar::kPickup) != 0);
    // The heavy barline with a backward repeat that measure 6 gives on its right side comes out as
    // type 3.
    EXPECT_EQ (s->GetBar (6)->GetRightType(), 3);
    EXPECT_EQ (s->GetBar (7)->GetLeftType(), 1);
    EXPECT_EQ (s->GetBar (9)->GetRightType(), 4);
    // A break is kept on the bar before it, so the page that starts with measure 9 is recorded on
    // bar 8.
    EXPECT_EQ (s->GetBar (8)->m_lineBreak, 1); // measure 9 starts a page
    // fifths 0 after measures without a key element is no change: no key signature
    EXPECT_EQ (CountItems (*s, 0, KEYSIG_OBJ), 0);
    // the clef at the start of measure 5 ends measure 4
    CTrkBar* tb = s->GetTrkBar (0, 4);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, CLEF_OBJ));
    auto* clef = static_cast<CClef*> (it);
    EXPECT_EQ (clef->m_index, 1);
    // A quarter is 480 clocks, so a 4/4 measure runs from 0 to 1919. The clef stands at the last
    // clock or later, behind the measure's notes, where a player sees it before the next measure
    // begins.
    EXPECT_GE (clef->GetClock(), 1919);
    // A clef that changes inside the music is drawn at 80 percent.
    EXPECT_EQ (clef->GetScalePct(), 80);
    // a key change after a key in force adds a key signature
    const juce::String changed = OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 4, 4, "whole") + "</measure><measure number=\"2\"><attributes><key><fifths>2</fifths></key></attributes>"
                                          + Note ("D", 4, 4, "whole") + "</measure>");
    auto k = Open (Write ("key.xml", changed), &err);
    ASSERT_EQ (err, 0);
    // The counterpart of the check above that expects none: two sharps differ from the key in
    // force, so exactly one key signature is made.
    EXPECT_EQ (CountItems (*k, 0, KEYSIG_OBJ), 1);
}

// Two files, since one part gives a tablature staff and the other a staff size. Each is written
// without notes, so the track's settings come from the attributes alone.
TEST_F (MusicXMLFixture, StaffDetails)
{
    const juce::String doc = OnePart ("<measure number=\"1\"><attributes><divisions>1</divisions><clef><sign>TAB</sign></clef>"
                                      "<staff-details><staff-lines>6</staff-lines><staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning></staff-details>"
                                      "</attributes></measure>");
    int err = -1;
    auto s = Open (Write ("tab.xml", doc), &err);
    ASSERT_EQ (err, 0);
    EXPECT_EQ (s->GetTrack (0)->m_trackType, 4);
    EXPECT_EQ (s->GetTrack (0)->GetTuning (5), 52);
    auto z = Open (Write ("size.xml", OnePart ("<measure number=\"1\"><attributes><staff-details><staff-size>75</staff-size></staff-details></attributes></measure>")), &err);
    ASSERT_EQ (err, 0);
    // The staff-size of 75 leaves the track's own size alone: it stays at the 18 a file without
    // scaling gets.
    EXPECT_EQ (z->GetTrack (0)->m_staffSize, 18);
}

// ---- notes

TEST_F (MusicXMLFixture, NotesChordsGracesAndRests)
{
    // A grace note has a type but no duration, so it does not move the reader on to a later clock.
    const juce::String grace = "<note><grace/><pitch><step>D</step><octave>5</octave></pitch><type>16th</type></note>";
    // With one division a quarter the measure holds a quarter, three graces, a quarter and a
    // half-note chord of three heads. The chord element puts its notes at the clock of the one
    // before, so the time adds up to four quarters.
    const juce::String m1 = "<measure number=\"1\">" + Attr (1) + "<backup><duration>1</duration></backup>" + Note ("C", 4, 1, "quarter") + grace + grace + grace
                            + Note ("E", 4, 1, "quarter") + Note ("C", 4, 2, "half") + Note ("E", 4, 2, "half", "<chord/>") + Note ("G", 4, 2, "half", "<chord/>") + "</measure>";
    // The divisions change to 3, so a quarter is now 3 and an exact eighth would be 1.5, which no
    // whole number can give. The file writes 1 for the eighth and 2 for the dotted one, which
    // together still make a quarter.
    const juce::String m2 = "<measure number=\"2\"><attributes><divisions>3</divisions></attributes>"
                            "<note print-object=\"no\"><pitch><step>A</step><octave>4</octave></pitch><duration>3</duration><type>quarter</type></note>"
                            + Note ("A", 4, 1, "eighth") + "<note><pitch><step>B</step><octave>4</octave></pitch><duration>2</duration><type>eighth</type><dot/><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification></note>"
                            + Note ("C", 5, 3, "quarter") + Note ("D", 5, 3, "quarter") + "</measure>";
    const juce::String m3 = "<measure number=\"3\"><note><rest/><duration>4</duration></note></measure>";
    int err = -1;
    auto s = Open (Write ("notes.xml", OnePart (m1 + m2 + m3)), &err);
    ASSERT_EQ (err, 0);
    const auto rows = Notes (*s, 0);
    std::vector<TNoteRow> m1Rows, m2Rows;
    // Rows of the first measure go to one list and the rest to the other. The third measure holds
    // only a rest and gives no rows, so m2Rows is the second measure alone.
    for (const auto& r : rows)
        (r.measure == 0 ? m1Rows : m2Rows).push_back (r);
    // A chord gives a row for each of its heads, so the measure has 1 + 3 + 1 + 3 = 8 rows.
    ASSERT_EQ (m1Rows.size(), 8u);
    EXPECT_EQ (m1Rows[0].clock, 0); // a backup at clock 0 does nothing
    EXPECT_EQ (m1Rows[0].pitch, 60);
    // the graces come before their note (the clock pass then gives them its clock and spreads
    // their play starts before it)
    for (int g = 1; g <= 3; ++g)
    {
        EXPECT_EQ (m1Rows[(size_t) g].pitch, 74);
        EXPECT_EQ (m1Rows[(size_t) g].clock, 480);
    }
    // The quarter after the graces starts at 480, right after the first quarter: the three graces
    // took no time.
    EXPECT_EQ (m1Rows[4].clock, 480);
    EXPECT_EQ (m1Rows[4].pitch, 64);
    EXPECT_EQ (m1Rows[5].heads, 3);
    EXPECT_EQ (m1Rows[5].clock, 960);
    ASSERT_EQ (m2Rows.size(), 5u);
    // the invisible note is kept, hidden: it sounds and takes its time
    EXPECT_EQ (m2Rows[0].clock, 0);
    EXPECT_EQ (m2Rows[0].pitch, 69);
    // The rows do not say whether a note is hidden, so the note itself is looked up as the first
    // in bar 1.
    const auto items = TrackItemsByBar<CRawNote> (*s, NOTE_OBJ);
    const auto firstOfM2 = std::find_if (items.begin(), items.end(), [] (const auto& i) { return i.first == 1; });
    ASSERT_NE (firstOfM2, items.end());
    EXPECT_TRUE (firstOfM2->second->IsHidden());
    EXPECT_EQ (m2Rows[1].clock, 480);
    EXPECT_EQ (m2Rows[1].clocks, 240); // divisions 3 cannot hold an eighth: its duration 1 rounds it, the note sounds its value
    // The eighth moves the clock by its written value, 240, from 480 to 720. Going by its duration
    // of 1 in 3 it would have moved only 160, to 640.
    EXPECT_EQ (m2Rows[2].clock, 720);
    EXPECT_EQ (m2Rows[3].clock, 960); // the dotted eighth in 3:2 moved on by 240
    // an untyped whole-measure rest makes no item in 4/4
    EXPECT_EQ (CountItems (*s, 0, REST_OBJ), 0);
    // The second voice needs the backup to begin at the start of the measure again. The rest has
    // no type, only a duration of 6 quarters, which is the whole 6/4 measure.
    auto b = Open (Write ("breve.xml", OnePart ("<measure number=\"1\">" + Attr (1, 6, 4) + "<note><rest/><duration>6</duration><voice>1</voice></note>"
                                                "<backup><duration>6</duration></backup>" + Note ("C", 4, 6, "whole", "<dot/><voice>2</voice>") + "</measure>")), &err);
    ASSERT_EQ (err, 0);
    CScoreItem* it = nullptr;
    // in 6/4 it is made (the layout then fits its value to the measure)
    EXPECT_TRUE (b->GetTrkBar (0, 0)->GetNextItem (it, REST_OBJ));
}

// A chord holds its heads on one staff, so a chord note written for the other staff cannot join
// it. It becomes a separate note there, and nothing of what the file gives is lost.
TEST_F (MusicXMLFixture, ChordNoteOnAnotherStaffBecomesItsOwnNote)
{
    const juce::String doc = OnePart ("<measure number=\"1\"><attributes><divisions>1</divisions><staves>2</staves></attributes>"
                                      "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type><staff>1</staff></note>"
                                      "<note><chord/><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><type>whole</type><staff>2</staff></note></measure>");
    int err = -1;
    auto s = Open (Write ("cross.xml", doc), &err);
    ASSERT_EQ (err, 0);
    const auto rows = Notes (*s, 0);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].heads, 1);
    // The staves are 0 and 1, so a sum of 1 means one note on each, in whichever order the rows
    // come.
    EXPECT_EQ (rows[1].staff + rows[0].staff, 1);
}

// Each case puts one notations element on a whole note and expects exactly one mark. Accent and
// staccato together also make a single mark of type 17 and not two. A fermata's text picks the
// variant of the mark, 1 for angled and 2 for square, while its type attribute picks the mark
// itself.
TEST_F (MusicXMLFixture, ArticulationsBecomeMarks)
{
    struct Case
    {
        const char* notations;
        int type;
        bool above;
        int variant = 0;
    } cases[] = {
        { "<articulations><accent/><staccato/></articulations>", 17, false },
        { "<articulations><staccato/></articulations>", 25, false },
        { "<fermata/>", 39, true },
        { "<fermata type=\"upright\"/>", 39, true },
        { "<fermata type=\"inverted\"/>", 40, false },
        { "<fermata type=\"upright\">angled</fermata>", 39, true, 1 },
        { "<fermata>square</fermata>", 39, true, 2 },
        { "<ornaments><trill-mark/></ornaments>", 0, false },
        { "<ornaments><inverted-turn/></ornaments>", 6, false, 1 },
        { "<ornaments><mordent long=\"yes\"/></ornaments>", 5, false, 1 }, // the long form down to the note below
        { "<ornaments><accidental-mark>sharp</accidental-mark></ornaments>", 14, false },
        { "<articulations><doit/></articulations>", 74, false },
        { "<technical><up-bow/></technical>", 27, false },
        { "<technical><fingering>3</fingering></technical>", 10, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.notations);
        int err = -1;
        auto s = Open (Write ("marks.xml", OnePart ("<measure number=\"1\">" + Attr() + Note ("C", 5, 4, "whole", juce::String ("<notations>") + c.notations + "</notations>") + "</measure>")), &err);
        ASSERT_EQ (err, 0);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ));
        auto* n = static_cast<CRawNote*> (it);
        // The count comes first because mark 0 is read next, and because a notation split into two
        // marks would otherwise pass on its first half.
        ASSERT_EQ (n->GetNumMarks(), 1);
        EXPECT_EQ (n->GetMark (0)->type, c.type);
        EXPECT_EQ (n->GetMark (0)->GetVariant(), c.variant);
        // above set to false means that the side is not checked, not that the mark draws below the
        // note.
        if (c.above)
        {
            EXPECT_TRUE (n->GetMark (0)->DrawsAbove());
        }
    }
}

// The keys the user holds while a file is read are not the file's: its marks read the same.
TEST_F (MusicXMLFixture, MarksReadTheSameWhateverKeysAreHeld)
{
    const juce::String doc = OnePart ("<measure number=\"1\">" + Attr()
                                      + Note ("C", 5, 4, "whole", "<notations><articulations><staccato/></articulations></notations>")
                                      + "</measure>");
    // Reads the file afresh and returns the flags of its only mark, or -1 when the file, the note
    // or the single mark is missing. That is why the first result is checked against -1: otherwise
    // two failed readings would count as equal.
    const auto markFlags = [&]() -> int {
        int err = -1;
        auto s = Open (Write ("held.xml", doc), &err);
        CScoreItem* it = nullptr;
        if (err != 0 || s == nullptr || ! s->GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ))
            return -1;
        auto* n = static_cast<CRawNote*> (it);
        return n->GetNumMarks() == 1 ? n->GetMark (0)->flags : -1;
    };
    const int plain = markFlags();
    ASSERT_NE (plain, -1);
    for (const EFlag key : { kFlagOption, kFlagShift })
    {
        SCOPED_TRACE (key);
        // gFlags is shared by the whole program, so the key is held only while the file is read
        // and let go before the check. A flag left at 1 would change the second key's run and the
        // tests that come after.
        gFlags[key] = 1;
        const int held = markFlags();
        gFlags[key] = 0;
        EXPECT_EQ (held, plain);
    }
}

// ---- broken input: each gives 3 or a score that saves and reopens

TEST_F (MusicXMLFixture, MalformedInputGivesThreeOrASensibleScore)
{
    // Wraps the text in the single measure of a one-part document, so that most cases need to
    // write only the element that is wrong.
    const auto measure = [] (const juce::String& body) { return OnePart ("<measure number=\"1\">" + body + "</measure>"); };
    const juce::String note = Note ("C", 4, 1, "quarter");
    // 300 parts are more than a score can hold, and all of them are properly listed and present,
    // so only their number is the trouble.
    juce::String manyParts = "<score-partwise><part-list>";
    for (int i = 0; i < 300; ++i)
        manyParts << "<score-part id=\"P" << i << "\"/>";
    manyParts << "</part-list>";
    for (int i = 0; i < 300; ++i)
        manyParts << "<part id=\"P" << i << "\"><measure number=\"1\"/></part>";
    manyParts << "</score-partwise>";
    // every measure starts a page; the second part, longer than the first, breaks on its own
    juce::String breaks;
    for (int i = 1; i <= 100; ++i)
        breaks << "<measure number=\"" << i << "\"><print new-page=\"yes\" new-system=\"yes\" page-number=\"-7\"/>" << (i == 1 ? Attr() : juce::String()) << note << "</measure>";
    // The first part has one measure and the second five, so the later breaks and endings come in
    // measures the first part never had. The endings also stop without having started.
    juce::String laterBreaks = "<score-partwise><part-list><score-part id=\"P1\"/><score-part id=\"P2\"/></part-list><part id=\"P1\"><measure number=\"1\">"
                               + Attr() + note + "</measure></part><part id=\"P2\">";
    for (int i = 1; i <= 5; ++i)
        laterBreaks << "<measure number=\"" << i << "\"><print new-system=\"yes\"/>" << (i == 1 ? Attr() : juce::String()) << note
                    << "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/></barline></measure>";
    laterBreaks << "</part></score-partwise>";
    // The cases fall into a few kinds: numbers that are zero, negative, not numbers or too large,
    // parts that do not match the part list, elements the format does not know, and great amounts
    // of one thing. In the case of overflowing durations the first note already lasts 2147483647,
    // the largest 32-bit number, so adding even a quarter would pass it.
    const std::vector<std::pair<const char*, juce::String>> cases = {
        { "divisions 0", measure ("<attributes><divisions>0</divisions></attributes>" + note) },
        { "divisions negative", measure ("<attributes><divisions>-4</divisions></attributes>" + note) },
        { "divisions text", measure ("<attributes><divisions>abc</divisions></attributes>" + note) },
        { "divisions 2^40", measure ("<attributes><divisions>1099511627776</divisions></attributes>" + note) },
        { "duration before divisions", measure (note) },
        { "overflowing durations", measure (Attr() + Note ("C", 4, 2147483647, "whole") + Note ("D", 4, 1, "quarter") + "<forward><duration>99999999999</duration></forward>" + note) },
        { "fifths 99", measure ("<attributes><key><fifths>99</fifths></key></attributes>" + note) },
        { "beats 0", measure ("<attributes><time><beats>0</beats><beat-type>4</beat-type></time></attributes>") },
        { "beat-type 0", measure ("<attributes><time><beats>3</beats><beat-type>0</beat-type></time></attributes>") },
        { "beat-type 3", measure ("<attributes><time><beats>3</beats><beat-type>3</beat-type></time></attributes>") },
        { "scaling tenths 0", OnePart ("<measure number=\"1\"/>", "<defaults><scaling><millimeters>7</millimeters><tenths>0</tenths></scaling><page-layout><page-width>1000</page-width></page-layout></defaults>") },
        { "voice 0", measure (Attr() + "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>0</voice></note>") },
        { "voice -1", measure (Attr() + "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>-1</voice></note>") },
        { "voice 99", measure (Attr() + "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>99</voice><staff>99</staff></note>") },
        { "staff verse", measure (Attr() + "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><staff>verse</staff></note><attributes><clef number=\"0\"><sign>G</sign></clef></attributes>") },
        { "300 parts", manyParts },
        { "5000 grace notes", measure (Attr() + juce::String::repeatedString ("<note><grace/><pitch><step>C</step><octave>4</octave></pitch><type>eighth</type></note>", 5000) + note) },
        { "unknown elements", OnePart ("<foo><bar/></foo><measure number=\"1\"><zap/>" + Attr() + "<note><zip/><pitch><step>C</step><octave>4</octave><zz/></pitch><duration>1</duration></note></measure>", "<unknown a=\"1\"/>") },
        { "score-part without part", "<score-partwise><part-list><score-part id=\"P1\"/><score-part id=\"P2\"/></part-list><part id=\"P1\"><measure number=\"1\"/></part></score-partwise>" },
        { "part given twice", "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"><measure number=\"1\"/></part><part id=\"P1\"><measure number=\"1\"/><measure number=\"2\"/></part></score-partwise>" },
        { "directions out of range",
          measure (Attr() + "<direction><direction-type><words>" + juce::String::repeatedString ("long ", 100) + "</words></direction-type><sound tempo=\"1e300\"/><offset>99999999999</offset></direction>"
                   "<direction><direction-type><metronome parentheses=\"yes\"><beat-unit>garbage</beat-unit><per-minute>99999999999</per-minute></metronome></direction-type><sound tempo=\"-5\"/></direction>"
                   "<direction><direction-type><words>pizz." + juce::String::repeatedString ("x", 300) + "</words></direction-type><sound tempo=\"abc\"/></direction>"
                   "<direction><direction-type><wedge type=\"crescendo\" number=\"-1\" default-x=\"99999999\"/></direction-type><staff>99</staff></direction>"
                   "<direction><direction-type><octave-shift type=\"down\" size=\"2147483648\"/></direction-type></direction>"
                   "<direction><direction-type><pedal type=\"change\"/></direction-type><direction-type><coda relative-x=\"1e12\"/></direction-type></direction>"
                   "<direction><direction-type><dynamics default-y=\"99999999\"><sfffffz/></dynamics></direction-type></direction>"
                   "<harmony><root><root-step>Z</root-step><root-alter>99</root-alter></root><kind text=\"" + juce::String::repeatedString ("m", 500) + "\"/></harmony>"
                   "<barline><segno relative-x=\"-1e12\"/><ending number=\"99\" type=\"start\" default-y=\"1e9\"/></barline>"
                   "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type><lyric number=\"1\" default-y=\"99999999\"><text>"
                   + juce::String::repeatedString ("syllable", 60) + "</text></lyric><notations><tied type=\"start\"/><slur type=\"start\" number=\"16\"/><tuplet type=\"start\"/><glissando type=\"start\"/></notations></note>"
                   "<barline location=\"right\"><ending number=\"99\" type=\"stop\"/></barline>") },
        { "a page break in each of 100 measures", OnePart (breaks) },
        { "breaks and endings in a later part's extra measures", laterBreaks },
        { "pitch out of range", measure (Attr() + "<note><pitch><step>X</step><alter>99</alter><octave>-40</octave></pitch><duration>1</duration></note>" + Note ("B", 99, 1, "quarter")) },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        int err = -1;
        auto s = Open (Write ("bad.xml", text), &err);
        // Reading on with something sensible and refusing with 3 are equally good here. Any other
        // code ends the test at once.
        ASSERT_TRUE (err == 0 || err == 3) << err;
        if (err != 0)
            continue;
        const juce::File saved = m_dir.getChildFile ("bad.kstx");
        // Saving and opening again shows more than a successful import does: a value out of range
        // that got into the score has to survive being written and read. The numbers of tracks and
        // bars must come back unchanged.
        ASSERT_EQ (s->SaveDocument (saved.getFullPathName()), 0);
        int err2 = -1;
        auto again = Open (saved, &err2);
        EXPECT_EQ (err2, 0);
        EXPECT_EQ (again->GetNumTracks(), s->GetNumTracks());
        EXPECT_EQ (again->GetNumBars(), s->GetNumBars());
    }
}

// ---- cancel

TEST_F (MusicXMLFixture, CancelDuringReadingPartKeepsPartsRead)
{
    const juce::String doc = "<score-partwise><part-list><score-part id=\"A\"/><score-part id=\"B\"/></part-list>"
                             "<part id=\"A\"><measure number=\"1\">" + Attr() + Note ("C", 4, 4, "whole") + "</measure></part>"
                             "<part id=\"B\"><measure number=\"1\">" + Attr() + Note ("D", 4, 4, "whole") + "</measure></part></score-partwise>";
    // The fixture cancels when the progress title is this text, so the stop comes as the second
    // part begins, after the first has been read whole.
    m_cancelAt = "Reading Part 2";
    int err = -1;
    auto s = Open (Write ("cancel.xml", doc), &err);
    // A cancel has its own code, 1, and still gives a score: the first part keeps its note, and
    // the second has its track but no notes.
    EXPECT_EQ (err, 1);
    EXPECT_EQ (Notes (*s, 0).size(), 1u);
    EXPECT_EQ (Notes (*s, 1).size(), 0u);
    EXPECT_TRUE (m_titles.contains ("Reading Part 1"));
    // Cleared so that the next file is not cancelled as well. It has to end with 3 for its wrong
    // root element, which also shows that the cancel did not carry over.
    m_cancelAt = {};
    auto bad = Open (Write ("bad.xml", "<score-timewise><part id=\"Z\"/></score-timewise>"), &err);
    EXPECT_EQ (err, 3);
}

// The model on its own (no document layer, as the measuring tools run it) converts without a
// progress window; with the document manager installed the same file shows one.
TEST_F (MusicXMLFixture, ProgressWindowOnlyWithADocumentLayer)
{
    const juce::String doc = "<score-partwise><part-list><score-part id=\"A\"/></part-list>"
                             "<part id=\"A\"><measure number=\"1\">" + Attr() + Note ("C", 4, 4, "whole") + "</measure></part></score-partwise>";
    const juce::File file = Write ("alone.xml", doc);
    int err = -1;
    {
        // InstallDocumentHost hands back the host that was there. It is put back straight after
        // the file is read, before the checks, so the second reading and the fixture find it in
        // place.
        CDocumentHost* host = InstallDocumentHost (nullptr);
        auto s = Open (file, &err);
        InstallDocumentHost (host);
        EXPECT_EQ (err, 0);
        EXPECT_EQ (Notes (*s, 0).size(), 1u);
        EXPECT_TRUE (m_titles.isEmpty()) << m_titles.joinIntoString ("|");
    }
    // The same file with the host back shows the title, so the empty list above comes from the
    // missing host and not from the file.
    auto s = Open (file, &err);
    EXPECT_EQ (err, 0);
    EXPECT_TRUE (m_titles.contains ("Reading Part 1"));
}

// Numbers with white space before them (fuzzing found the parser reading a freed copy of the
// trimmed text); saturated, signed, and the default when no digits come.
TEST (MusicXMLValues, NumbersAreReadFromTheirLeadingDigits)
{
    // def is what ParseInt should return when the text has no digits, as for "x" and the blanks.
    // Where digits come, def is 0 and differs from the expected number, so falling back to it
    // would be noticed. Twenty nines do not fit and stop at kIntLimit.
    const struct { const char* text; int64_t def, expected; } cases[] = {
        { "  42", 0, 42 }, { "\n\t -7 ", 0, -7 }, { "+3x", 0, 3 }, { "x", 5, 5 }, { "   ", 9, 9 },
        { "99999999999999999999", 0, MusicXMLValues::kIntLimit },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MusicXMLValues::ParseInt (juce::String (c.text), c.def), c.expected) << c.text;
}
