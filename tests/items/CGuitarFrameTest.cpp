// Chord symbols: the frame record's XML, its names and spellings, transposition, the fret
// diagram as drawn, and the page grid a dropped page frame snaps to.
#include <gtest/gtest.h>
#include <cstring>
#include "app/TPreferences.h"
#include "app/Flags.h"
#include "drawing/CRecordingArtist.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "OldChunkBuilder.h"
#include "app/AppGlobals.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "support/DrawingFixture.h"
#include "score/TDragInfo.h"
#include "support/TestDocumentHost.h"

namespace
{
// Checks chord symbols from the bare record up to the drawn diagram: XML, spelling, transposing,
// library lookup, width estimates, drawing, page snapping and damaged old data. Most tests start
// from this helper, where root and bass are pitch classes counted from C = 0, and a missing bass
// equals the root, so the name has no slash part. Chord options come from the score handed in or,
// when that is null, from the score the document host shows, so tests set up a host where options
// matter. DrawFrame also writes to the position array it is given, which therefore has to be set
// again before another call. The guitar library and the file version are global and are put back
// by the tests that change them.
CGuitarFrame Frame (int root, int bass = -1)
{
    CGuitarFrame f;
    f.root = (uint8_t) root;
    f.bass = (uint8_t) (bass < 0 ? root : bass);
    return f;
}

// The null score means that the name follows the options of the document host in force.
juce::String Name (const CGuitarFrame& f) { return f.GetChordName (nullptr); }

// The user's note names as the document layer hands them in (1: German B and H).
struct NoteNameType : CTestDocumentHost
{
    explicit NoteNameType (int t) : german (t == 1) {}
    TChordDisplay ChordDisplay (const CScore* score) override
    {
        // Starts from the base host's options and replaces just the naming language, so the other
        // chord options stay as they were.
        TChordDisplay d = CTestDocumentHost::ChordDisplay (score);
        d.germanNames = german;
        return d;
    }
    bool german;
};
} // namespace

TEST (GuitarFrame, DefaultsWriteOnlyTheAlwaysWrittenAttributes)
{
    CGuitarFrame f;
    f.SetDefaults();
    EXPECT_EQ (f.GetLength(), 120);
    EXPECT_EQ (f.GetStatus(), GUITARFRAME_OBJ);
    juce::XmlElement e ("GuitarFrame");
    f.WriteXML (e);
    // These are written even at their default. Reading takes a missing attribute as zero, so
    // leaving out numStrings 6 or velocity 80 would lose the value.
    const std::pair<const char*, const char*> written[] = {
        { "root", "0" }, { "type", "0" }, { "bass", "0" }, { "tuning", "0" }, { "numStrings", "6" },
        { "numFrets", "4" }, { "startFret", "0" }, { "uniqueID", "0" }, { "pageNumber", "-1" },
        { "duration", "480" }, { "rollStartClock", "0" }, { "rollEndClock", "0" }, { "velocity", "80" },
        { "minNumFrets", "4" }, { "row", "0" }, { "text", "" },
    };
    for (const auto& [name, value] : written)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (e.hasAttribute (name));
        EXPECT_EQ (e.getStringAttribute (name), value);
    }
    for (const char* name : { "barre", "fretPos", "fingerPos", "childOffset" })
        EXPECT_TRUE (e.hasAttribute (name)) << name;
    // For these a missing attribute and the default mean the same, so they are left out.
    for (const char* name : { "bassBelow", "alwaysShow", "frameOnly", "hOffset", "vOffset", "capo", "showCapo",
                              "showParen", "useInternalText", "bassOnly", "enharmonic", "bassEnharmonic" })
        EXPECT_FALSE (e.hasAttribute (name)) << name;
}

TEST (GuitarFrame, XmlRoundTripKeepsEveryField)
{
    CGuitarFrame f = Frame (10, 2);
    f.type = 7;
    f.capo = 3;
    f.flags = 2 | CGuitarFrame::kShowParen | CGuitarFrame::kBassOnly;
    f.enharmonic = 1;
    f.bassEnharmonic = 2;
    f.hOffset = -40;
    f.vOffset = 250;
    // Negative values here and in hOffset and fretPos check that the sign survives the text form.
    f.childOffset[1] = -7;
    f.fretPos[0] = -1;
    f.fretPos[3] = 5;
    f.barre[2] = 3;
    f.fingerPos[4] = 6;
    f.row = 2;
    f.SetText ("Bb7/D");
    juce::XmlElement e ("GuitarFrame");
    f.WriteXML (e);
    CGuitarFrame back;
    back.ReadXML (e);
    // 112 is the record length of 120 without the 8 leading bytes, which hold the virtual table
    // pointer. A field that WriteXML or ReadXML forgets shows up as a difference.
    EXPECT_EQ (std::memcmp (reinterpret_cast<const uint8_t*> (&back) + 8, reinterpret_cast<const uint8_t*> (&f) + 8, 112), 0);
}

TEST (GuitarFrame, ReadingTakesAbsentAsZeroKeepsRowAndRepairsBadValues)
{
    CGuitarFrame f;
    f.row = 2;
    juce::XmlElement e ("GuitarFrame");
    e.setAttribute ("text", "ABCDEFGHIJKLMNOPQRST"); // 20 bytes
    // The element has only a text, so numStrings and velocity fall to 0 and not to their usual 6
    // and 80. Row is the exception and keeps the 2 set before.
    f.ReadXML (e);
    EXPECT_EQ (f.numStrings, 0);
    EXPECT_EQ (f.velocity, 0);
    EXPECT_EQ (f.row, 2);
    // The text field holds 15 bytes and a terminator, so the last five letters are cut off.
    EXPECT_EQ (f.GetText(), "ABCDEFGHIJKLMNO");

    // Two kinds of repair: counts and columns are cut to their largest value, as 20 strings to 16,
    // while a pitch class outside 0 to 11 becomes 0, as both 12 and -1 do.
    struct Case { const char* name; int value; int expected; };
    const Case cases[] = {
        { "numStrings", 20, 16 }, // the per-string arrays hold 16
        { "root", 12, 0 },        // pitch classes index the 12-row name table
        { "bass", -1, 0 },
        { "enharmonic", 9, 2 },
        { "showCapo", 7, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::XmlElement bad ("GuitarFrame");
        bad.setAttribute (c.name, c.value);
        CGuitarFrame g;
        g.ReadXML (bad);
        const int got = juce::String (c.name) == "numStrings" ? g.numStrings
                      : juce::String (c.name) == "root"       ? g.root
                      : juce::String (c.name) == "bass"       ? g.bass
                      : juce::String (c.name) == "enharmonic" ? g.enharmonic
                                                              : g.GetShowCapo();
        EXPECT_EQ (got, c.expected);
        (void) g.GetChordName (nullptr); // must not index past the name table
    }
}

TEST (GuitarFrame, ConstructedInPlaceFromABuffer)
{
    alignas (8) uint8_t room[CGuitarFrame::kLength] {};
    CGuitarFrame f = Frame (4);
    // The first 8 bytes stay zero, since ConstructItem has to set up the object there from the
    // status. The fields behind them must be kept, which the name E confirms.
    std::memcpy (room + 8, reinterpret_cast<const uint8_t*> (&f) + 8, CGuitarFrame::kLength - 8);
    CScoreItem* item = ConstructItem (GUITARFRAME_OBJ, room);
    // This must hold before the cast below, so the test stops here if another class was built.
    ASSERT_EQ (item->GetStatus(), GUITARFRAME_OBJ);
    EXPECT_TRUE (item->IsEditable());
    EXPECT_EQ (static_cast<CGuitarFrame*> (item)->GetChordName (nullptr), "E");
}

TEST (GuitarFrame, SpellingColumnsAndCycling)
{
    // Pitch class 1 has the sharp name in column 0 and the flat one in column 1.
    CGuitarFrame f = Frame (1);
    EXPECT_EQ (Name (f), "C#");
    f.enharmonic = 1;
    EXPECT_EQ (Name (f), "Db");
    f.CycleSpelling (true);
    EXPECT_EQ (f.enharmonic, 0); // black keys have two spellings

    CGuitarFrame c = Frame (0);
    juce::StringArray seen;
    // C has three spellings, so the fourth name read shows the column wrapping from 2 back to 0.
    for (int i = 0; i < 4; ++i)
    {
        seen.add (Name (c));
        c.CycleSpelling (true);
    }
    EXPECT_EQ (seen.joinIntoString (" "), "C B# Dbb C");
}

TEST (GuitarFrame, RespellChordNameRespellsRootAndOnlyABlackKeyBass)
{
    // The columns apply to root and bass separately. In C/E column 1 turns C into B#, but E is a
    // white key and stays; a name without a readable root comes back unchanged.
    struct Case { const char* in; int e, be; const char* out; };
    const Case cases[] = {
        { "Db7/Ab", 0, 0, "C#7/G#" },
        { "C/E", 1, 1, "B#/E" },
        { "F#m", 1, 0, "Gbm" },
        { "Xyz", 1, 1, "Xyz" },
    };
    for (const auto& c : cases)
    {
        juce::String name (c.in);
        RespellChordName (name, c.e, c.be);
        EXPECT_EQ (name, c.out) << c.in;
    }
}

TEST (GuitarFrame, GermanNamingAndCapoNamesLeaveTheRecordAlone)
{
    {
        // The host works by existing: Name takes no naming option, and German names end with this
        // block, so the capo checks below use the usual ones.
        NoteNameType german (1);
        CGuitarFrame bFlat = Frame (10);
        bFlat.enharmonic = 1;
        EXPECT_EQ (Name (bFlat), "B");
        bFlat.enharmonic = 0; // spelled A# the name is not a B at all
        EXPECT_EQ (Name (bFlat), "A#");
        EXPECT_EQ (Name (Frame (11)), "H");
    }
    CGuitarFrame c = Frame (0);
    c.capo = 2;
    // The capo is added to the root for the name: 0 + 2 gives pitch class 2, D.
    EXPECT_EQ (Name (c), "D");
    CGuitarFrame a = Frame (9);
    a.capo = 1;
    // 9 + 1 is pitch class 10, which column 0 would spell A#. The capo name picks Bb by itself,
    // without storing that choice.
    EXPECT_EQ (Name (a), "Bb");
    EXPECT_EQ (a.enharmonic, 0); // drawing and spacing never rewrite the saved spelling
}

TEST (GuitarFrame, TransposingRootsKeepsLettersRight)
{
    // E# up an augmented unison by interval is F#, not F
    int root = 5, bass = 5, e = 1, be = 1;
    TransposeFrameNotes (&root, &bass, &e, &be, 1, 0, 0);
    EXPECT_EQ (root, 6);
    // The name is looked up with the returned column, so pitch and spelling must both be right.
    // Starting from F instead of E# in column 1 would hide a lost letter.
    EXPECT_EQ (juce::String (gNoteNames[root][e]), "F#");

    int step = 0, code = 0;
    EXPECT_EQ (SpellTransposedRoot (&step, &code, -1, 6), 11);
    EXPECT_EQ (step, 0);
    EXPECT_EQ (code, 2); // C flat in G-flat major
    int pc, column;
    // The way back from letter to table: step 0 lowered by one is -1, which wraps to pitch class
    // 11, and its column 1 holds C flat.
    FindSpelledNote (step, -1, &pc, &column);
    EXPECT_EQ (pc, 11);
    EXPECT_EQ (column, 1);

    // C up a diminished second is D double flat, named C
    int r = 0, b = 0, re = 0, rb = 0;
    TransposeFrameNotes (&r, &b, &re, &rb, 2, 0, 0);
    EXPECT_EQ (juce::String (gNoteNames[r][re]), "C");
}

TEST (GuitarFrame, ChordAbsentFromTheLibraryKeepsItsTextOnTheNewRoot)
{
    CGuitarFrame f = Frame (2, 9);
    f.type = 83;
    f.tuning = 3;
    f.SetUseInternalText (true);
    f.SetText ("Dm7/A");
    f.fretPos[1] = 3;
    f.barre[2] = 1;
    // No library entry matches this type, so the frame is moved by itself: 2 + 2 = 4 and 9 + 2 =
    // 11. In the text just the note names change and the m7 stays.
    f.TransposeBy (nullptr, 2, 2);
    EXPECT_EQ (f.root, 4);
    EXPECT_EQ (f.bass, 11);
    EXPECT_EQ (f.GetText(), "Em7/B");
    // The old fingering belongs to the old root and would show a wrong chord, so all 16 string
    // slots are emptied, not just those in use.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE (f.fretPos[i] == 0 && f.barre[i] == 0);
}

TEST (GuitarFrame, SemitonesAreSpelledInTheKeyOfTheStaffHandedIn)
{
    // the current staff stands in the other key each time: the frame's own staff decides
    CStaff current, own;
    const std::pair<int, const char*> cases[] = { { 3, "Db" }, { 9, "C#" } }; // three flats, two sharps
    for (const auto& [key, name] : cases)
    {
        own.SetKey (key);
        current.SetKey (key == 3 ? 9 : 3);
        CGuitarFrame f = Frame (0);
        // C up a semitone is pitch class 1 either way; the key of the staff passed in decides
        // between the flat and the sharp name.
        f.TransposeBy (&own, 1, 2);
        EXPECT_EQ (Name (f), name) << key;
    }
}

TEST (GuitarFrame, LibraryShapeNearestTheOldPositionIsTaken)
{
    // The library is shared by all tests, so the count is kept to take the added shapes out again.
    const int before = gGuitarLib.GetCount();
    CGuitarFrame low = Frame (7), high = Frame (7);
    low.type = high.type = 82;
    low.fretPos[0] = 3;
    high.startFret = 9;
    high.fretPos[0] = 1;
    high.SetText ("G high");
    ASSERT_NE (gGuitarLib.AddFrame (low), nullptr);
    ASSERT_NE (gGuitarLib.AddFrame (high), nullptr);

    CGuitarFrame f = Frame (5);
    f.type = 82;
    f.startFret = 8;
    // Both shapes fit the new root and type. The old start fret 8 is 1 away from the high shape at
    // 9 and 8 away from the low one at 0, so the high one wins and brings its text along.
    f.TransposeBy (nullptr, 2, 2); // F -> G
    EXPECT_EQ (f.root, 7);
    EXPECT_EQ (f.startFret, 9);
    EXPECT_EQ (f.GetText(), "G high");

    while (gGuitarLib.GetCount() > before)
        gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
}

TEST (GuitarFrame, NameWidthEstimate)
{
    CTestDocumentHost host; // shows the score's chord options
    auto score = std::make_unique<CScore>();
    host.shown = score.get();
    CGuitarFrame f = Frame (6);
    f.SetUseInternalText (true);
    f.SetText ("F#m7");
    // The reference reaches into the score, so the size changes below act on the next estimate.
    // The clamp keeps the index within the three font sets.
    auto& font = score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[TScoreFontSet::kGuitar];
    font.size = 12;
    EXPECT_EQ (f.GetNameWidthEstimate (nullptr), 275);
    font.size = 22;
    // The estimate grows with the font size but not in proportion: 12 to 22 is almost double,
    // while the width rises by about half.
    EXPECT_EQ (f.GetNameWidthEstimate (nullptr), 412);
    font.size = 12;
    CGuitarFrame ce = Frame (0, 4);
    // The style decides how much the bass adds to the width: C/E takes 150 with style 1 and 50
    // with style 0.
    score->m_belowStyle = 1;
    EXPECT_EQ (ce.GetNameWidthEstimate (nullptr), 150);
    score->m_belowStyle = 0;
    EXPECT_EQ (ce.GetNameWidthEstimate (nullptr), 50);
}

class GuitarFrameDrawing : public DrawingFixture
{
protected:
    void TearDown() override
    {
        gFlags[kFlagOption] = 0;
        DrawingFixture::TearDown();
    }
    // A preview's context: drawn into artist, outside any page.
    static TDrawContext Dc (CArtist& artist)
    {
        TDrawContext dc;
        dc.artist = &artist;
        dc.musicFont = gDefaultMusicFont;
        return dc;
    }
};

TEST_F (GuitarFrameDrawing, FretLabelIncludesTheCapo)
{
    CRecordingArtist artist;
    CGuitarFrame f = Frame (0);
    // Makes the diagram appear without a score option asking for it, as the context from Dc has no
    // score.
    f.alwaysShow = 1;
    f.startFret = 4;
    f.capo = 2;
    f.frameOnly = 1;
    int pos[2] = { 100, 200 };
    f.DrawFrame (Dc (artist), pos, 10, false, 0, 100);
    // The start fret counts from 0, so the label is 4 + 2 for the capo + 1 = 7.
    EXPECT_TRUE (artist.Texts().contains ("7fr"));

    artist.Clear();
    // At start fret 0 the label is dropped altogether, even with the capo still at 2.
    f.startFret = 0;
    pos[0] = 100;
    f.DrawFrame (Dc (artist), pos, 10, false, 0, 100);
    EXPECT_FALSE (artist.Texts().joinIntoString ("").contains ("fr"));
}

TEST_F (GuitarFrameDrawing, StringsFromTheLeftAreTheStoredArrayReversed)
{
    CRecordingArtist artist;
    CGuitarFrame f = Frame (0);
    f.alwaysShow = 1;
    // Index 0 is the rightmost string. From the left this reads 0, 1, 0, 2, 3, -1: strings 0 and 2
    // open, 1, 3 and 4 fretted, 5 muted.
    const int stored[6] = { -1, 3, 2, 0, 1, 0 };
    for (int i = 0; i < 6; ++i)
        f.fretPos[i] = (int8_t) stored[i];
    int pos[2] = { 100, 200 };
    f.DrawFrame (Dc (artist), pos, 10, false, 0, 100);
    // Read after the call, because DrawFrame has moved pos[0] to the left edge of the diagram.
    const int left = pos[0];
    // The diagram stands on y = 200 and has four frets of 5 pixels, so its top is at 180.
    const int top = 200 - 4 * 5;

    // string k drawn at L + 5 k; dots by fret row, muted by two crossing lines
    std::vector<std::pair<int, int>> dots; // (string, fret)
    for (const auto& c : artist.Calls ("FillOval"))
    {
        const double cx = c.args[0] + c.args[2] / 2, cy = c.args[1] + c.args[3] / 2;
        // Turns the centre of a dot back into string and fret. The 0.2 takes off a small sideways
        // shift before rounding, and cutting off the fraction gives the fret row from 0, hence the
        // + 1.
        dots.push_back ({ (int) std::lround ((cx - left) / 5.0 - 0.2), (int) ((cy - top) / 5.0) + 1 });
    }
    EXPECT_EQ (dots, (std::vector<std::pair<int, int>> { { 1, 1 }, { 3, 2 }, { 4, 3 } }));
    const auto open = artist.Calls ("FrameEllipse");
    ASSERT_EQ (open.size(), 2u);
    const auto lines = artist.Calls ("DrawLine");
    ASSERT_EQ (lines.size(), 2u);
    // String 5 is 25 pixels from the left edge; the cross may begin up to 3 pixels before it.
    EXPECT_GT (std::min (lines[0].args[0], lines[0].args[2]), left + 5 * 5 - 3);

    // the six strings 5 pixels apart at 100 percent, 20 at the print scale
    for (float scale : { 100.0f, 400.0f })
    {
        artist.Clear();
        // A fresh position for each scale, since the last call changed its own.
        int p[2] = { 100, 200 };
        f.DrawFrame (Dc (artist), p, 10, false, 0, scale);
        std::vector<double> xs;
        for (const auto& c : artist.Calls ("FillRectF"))
            if (c.args[3] > c.args[2] * 3) // the tall rectangles are strings
                xs.push_back (c.args[0]);
        ASSERT_EQ (xs.size(), 6u);
        EXPECT_EQ (xs[1] - xs[0], scale / 20);
    }
}

TEST_F (GuitarFrameDrawing, OneBarreIsDrawnOnceAcrossItsStrings)
{
    CRecordingArtist artist;
    CGuitarFrame f = Frame (5);
    f.alwaysShow = 1;
    for (int i = 0; i < 6; ++i)
    {
        f.barre[i] = 1;
        // One string is fretted at 3, above the barre at 1. It still belongs to the barre and must
        // not split the curve in two.
        f.fretPos[i] = (int8_t) (i == 2 ? 3 : 1);
    }
    int pos[2] = { 100, 200 };
    f.DrawFrame (Dc (artist), pos, 10, false, 0, 200);
    EXPECT_EQ (artist.Calls ("DrawCurve").size(), 1u);
}

TEST_F (GuitarFrameDrawing, PageFrameSnapsToItsGridUnlessOptionIsHeld)
{
    struct Case { int h, v, snappedH, snappedV; };
    // The results fit columns at 300, 900, 1500 and rows at multiples of 720, with the nearest
    // taken: 1190 is 290 from 900 but 310 from 1500, and 1100 is closer to 1440 than to 720.
    const Case cases[] = { { 1000, 1000, 900, 720 }, { 1190, 1100, 900, 1440 }, { 100, 0, 300, 0 } };
    for (const auto& c : cases)
    {
        CGuitarFrame f = Frame (0);
        f.pageNumber = 0;
        f.hOffset = (int16_t) c.h;
        f.vOffset = (int16_t) c.v;
        TDragInfo drag;
        f.BeginDrag (drag);
        // Snapping happens at the drop, so even a drag without any movement moves the frame onto
        // the grid.
        f.EndDrag (drag);
        EXPECT_EQ (f.hOffset, c.snappedH) << c.h;
        EXPECT_EQ (f.vOffset, c.snappedV) << c.v;
    }
    CGuitarFrame free = Frame (0);
    free.pageNumber = 1;
    free.hOffset = 1000;
    TDragInfo drag;
    // Option comes in with the drag data and turns snapping off: 1000 + 30 stays 1030, where the
    // grid would give 900.
    drag.option = true;
    free.BeginDrag (drag);
    drag.dx = 30;
    free.DragBy (drag);
    free.EndDrag (drag);
    EXPECT_EQ (free.hOffset, 1030);
}

TEST_F (GuitarFrameDrawing, NameIsLaidOutWithGlyphAccidentals)
{
    CRecordingArtist artist;
    TChordGlyph glyphs[kMaxChordGlyphs];
    artist.SetFontInfo (gDefaultTextFont);
    const int w = LayoutChordText (artist, nullptr, gDefaultMusicFont, 3, 20, "Eb7 b9#11", glyphs, "Eb", {});
    EXPECT_GT (w, 0);
    std::vector<int> codes;
    int n = 0;
    for (; glyphs[n].code != 0; ++n)
        codes.push_back (glyphs[n].code);
    // The list ends with an entry of code 0 whose x is the full width, so callers can get the
    // width from the list as well.
    EXPECT_EQ (glyphs[n].x, w);
    // Each b or # used as an accidental becomes a music font glyph, in the root as well as in the
    // suffix, and the space leaves no glyph.
    EXPECT_EQ (codes, (std::vector<int> { 'E', 0xE260, '7', 0xE260, '9', 0xE262, '1', '1' }));
    EXPECT_EQ (glyphs[0].fontSize, 20);
    EXPECT_LT (glyphs[2].fontSize, 20); // the suffix is smaller than the root
}

TEST (GuitarFrame, DamagedOldRecordIsBoundedLikeTheDocumentReader)
{
    gFileVersion = 1280;
    gOldFile = 0;
    gMacFile = 0;
    TBig r;
    r.S (CGuitarFrame::kLength - 4);
    r.B (GUITARFRAME_OBJ);
    r.B (0);
    r.B (0);
    r.B (0);
    r.S (0);
    r.S (0);
    r.B (0);
    r.B (0);
    // The character is 126, beyond the limit of every field checked below, and it also fills the
    // text to its last byte.
    for (int i = 20; i < CGuitarFrame::kLength; ++i)
        r.B ('~'); // fields out of range, the text without a terminator
    const juce::MemoryBlock data = OldItemChunk ({ r.m });
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    tb.ReadItems (nullptr, file);
    gFileVersion = 0;

    CScoreItem* p = nullptr;
    // The damaged record must still arrive as an item; without it the pointer below would be null,
    // so the test stops here.
    ASSERT_TRUE (tb.GetNextItem (p, GUITARFRAME_OBJ));
    auto* f = static_cast<CGuitarFrame*> (p);
    EXPECT_LT (f->root, 12);
    EXPECT_LT (f->bass, 12);
    EXPECT_LE (f->numStrings, 16);
    EXPECT_LE (f->enharmonic, 2);
    EXPECT_LE (f->bassEnharmonic, 2);
    EXPECT_LE (f->row, 3);
    EXPECT_EQ (f->GetText(), juce::String::repeatedString ("~", 15)); // 15 bytes and the terminator
    (void) f->GetChordName (nullptr); // respelled within the name table (checked by the sanitizer build)

    // spelling columns past the table take its last column
    juce::String a = "C#7/F#", b = a;
    RespellChordName (a, 200, 200);
    RespellChordName (b, 2, 2);
    EXPECT_EQ (a, b);
}

// A chord symbol is drawn and named by its own score's chord options, whichever score is shown.
TEST_F (GuitarFrameDrawing, ChordSymbolTakesItsOwnScoresOptionsNotTheShownScores)
{
    CTestDocumentHost host;
    auto shown = std::make_unique<CScore>();
    auto own = std::make_unique<CScore>();
    // The other score keeps its defaults, so every difference below comes from these two options.
    own->m_bShowFrames = true;
    own->m_bHalfDim = true;
    host.shown = shown.get();

    CGuitarFrame f = Frame (0);
    f.uniqueID = 0x449; // the half-diminished seventh, named by the half-dim option
    // Draws with the given score in the context and returns the number of strings found, which is
    // 0 if no diagram was drawn. alwaysShow is not set, so the score's option decides.
    auto strings = [&] (CScore* score) {
        CRecordingArtist artist;
        TDrawContext dc = Dc (artist);
        dc.score = score;
        int pos[2] = { 100, 200 };
        f.DrawFrame (dc, pos, 10, false, 0, 100);
        int n = 0;
        for (const auto& c : artist.Calls ("FillRectF"))
            if (c.args[3] > c.args[2] * 3) // the tall rectangles are strings
                ++n;
        return n;
    };
    EXPECT_EQ (strings (own.get()), 6) << "the own score shows diagrams";
    EXPECT_EQ (strings (shown.get()), 0);

    const juce::String ownName = f.GetChordName (own.get());
    EXPECT_NE (ownName, f.GetChordName (shown.get()));
    // The first name was taken while the other score was shown. With the own score shown, the null
    // call must reach the same options and give the same name.
    host.shown = own.get();
    EXPECT_EQ (ownName, f.GetChordName (nullptr)) << "the name the score gives when it is shown";
}
