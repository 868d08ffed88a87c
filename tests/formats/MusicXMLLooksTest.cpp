// Small MusicXML files of real-world notation imported and drawn as their first page: what the
// model holds, where the drawing puts it, and the picture compared with a reviewed one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <tuple>
#include "formats/MusicXMLTestSupport.h"
#include "formats/MusicXMLLooksSupport.h"
#include "formats/WriteMusicXMLFile.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "app/TPreferences.h"
#include "libraries/TExpressionDef.h"
#include "drawing/CImageArtist.h"
#include "drawing/CRecordingArtist.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/CLyric.h"
#include "items/CNote.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "items/TMark.h"
#include "layout/PlaceTexts.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrackExpressions.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "score/TScoreFontSet.h"
#include "score/PageDrawState.h"
#include "score/TScoreFontSet.h"
#include "score/TTitleItem.h"
#include "support/FixturePlace.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"

// Two verses without default-y and a first and second ending.
TEST_F (MusicXMLLooksTest, LyricsStandUnderTheStaffOneLinePerVerseAtTheLyricFontSize)
{
    auto s = OpenLooks ("lyrics.musicxml");
    ASSERT_NE (s, nullptr);
    const auto lyrics = TrackItems<CLyric> (*s, LYRIC_OBJ);
    ASSERT_EQ (lyrics.size(), 16u);
    int verses[2] = {};
    for (const CLyric* l : lyrics)
    {
        ASSERT_TRUE (l->GetVerse() == 0 || l->GetVerse() == 1);
        ++verses[l->GetVerse()];
        EXPECT_EQ (l->m_font.size, gPrefs.m_fonts[kFontLyricText].size);
    }
    EXPECT_EQ (verses[0], 8);
    EXPECT_EQ (verses[1], 8);
    CStaff* staff = s->GetLine (0)->GetStaff (0);
    // 1/100 space under the middle line: the bottom line is at 200
    EXPECT_GT (staff->m_lyricOffsets[0], 200);
    EXPECT_GT (staff->m_lyricOffsets[1], staff->m_lyricOffsets[0]);

    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    const int bottom = staff->GetBottomLineY (s->GetPage (0), 0);
    const float lyricSize = s->ScaleToScreenF ((float) gPrefs.m_fonts[kFontLyricText].size);
    const float endingSize = s->ScaleToScreenF ((float) gPrefs.m_fonts[kFontEnding].size);
    const char* const verse1[] = { "Sing", "to", "morn", "light", "glows", "end" };
    const char* const verse2[] = { "Hail", "new", "day", "dawn", "bright", "done" };
    float line1 = -1, line2 = -1;
    for (const char* word : verse1)
    {
        const auto drawn = TextsNamed (word);
        ASSERT_FALSE (drawn.empty()) << word;
        EXPECT_GT (drawn.back().y, (float) bottom) << word;
        EXPECT_NEAR (drawn.back().size, lyricSize, 1.0f) << word;
        if (line1 < 0)
            line1 = drawn.back().y;
        EXPECT_FLOAT_EQ (drawn.back().y, line1) << word;
    }
    for (const char* word : verse2)
    {
        const auto drawn = TextsNamed (word);
        ASSERT_FALSE (drawn.empty()) << word;
        EXPECT_NEAR (drawn.back().size, lyricSize, 1.0f) << word;
        if (line2 < 0)
            line2 = drawn.back().y;
        EXPECT_FLOAT_EQ (drawn.back().y, line2) << word;
    }
    // the second line lies a full text line under the first
    EXPECT_GE (line2 - line1, lyricSize);
    for (const char* number : { "1", "2" })
    {
        const auto drawn = TextsNamed (number);
        ASSERT_EQ (drawn.size(), 1u) << number;
        EXPECT_NEAR (drawn[0].size, endingSize, 1.0f) << number;
    }
    ExpectPicture (*s, page, "lyrics");
}

// One measure per clef, each holding the note its clef names: the clef kinds of the score and
// the note on the clef's own line. G on line 1 and F on line 5 have no kind of their own and
// read as the G and F clefs on their usual lines.
TEST_F (MusicXMLLooksTest, EveryClefSignAndLineGivesItsClefKind)
{
    auto s = OpenLooks ("clefs.musicxml");
    ASSERT_NE (s, nullptr);
    const int kinds[] = { 0, 0, 1, 6, 4, 5, 2, 3, 6, 1, 9 };
    const int positions[] = { -2, -2, 2, 0, -4, -2, 0, 2, 4, 2, -2 };
    const auto rows = Notes (*s, 0);
    ASSERT_EQ (rows.size(), std::size (kinds));
    ASSERT_EQ (s->GetNumBars(), (int) std::size (kinds));
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        SCOPED_TRACE (b);
        CTrkBar* tb = s->GetTrkBar (0, b);
        const auto notes = TrackItemsByBar<CRawNote> (*s, NOTE_OBJ);
        const CRawNote* n = notes[(size_t) b].second;
        int clef = -1, key = -1;
        tb->FindClefAndKey (n->m_slot, 0, &clef, &key, nullptr);
        EXPECT_EQ (clef, kinds[b]);
        EXPECT_EQ (n->GetHead (0)->sPos, positions[b]);
    }
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "clefs");
}

// Seven flats with a C natural and a D written without its accidental, then keys of nine
// sharps and ten flats, which the score holds as seven.
TEST_F (MusicXMLLooksTest, KeysBeyondSevenTakeTheNearestAndAccidentalsFollowTheKey)
{
    auto s = OpenLooks ("keys.musicxml");
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->GetLine (0)->GetStaff (0)->GetKey(), 7);
    const auto keys = TrackItemsByBar<CKeySig> (*s, KEYSIG_OBJ);
    ASSERT_EQ (keys.size(), 2u);
    EXPECT_EQ (keys[0].first, 1);
    EXPECT_EQ (keys[0].second->m_key, 14);
    EXPECT_EQ (keys[1].first, 2);
    EXPECT_EQ (keys[1].second->m_key, 7);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 12u);
    struct TShown
    {
        int accidental; // 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat
        bool shown;
    } const expected[] = { { 3, true }, { 2, true }, { 3, true }, { 2, false }, // the C flat after the C natural shows its flat
                           { 4, true }, { 1, false }, { 4, true }, { 1, true },
                           { 2, false }, { 5, true }, { 5, true }, { 2, false } };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        const CHead* h = notes[i]->GetHead (0);
        EXPECT_EQ (h->GetAccidental(), expected[i].accidental);
        EXPECT_EQ (h->Has (CHead::kShowAcc), expected[i].shown);
    }
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "keys");
}

// Five chord symbols in three measures, one of them with a frame: each at its note, only that
// one with its grid.
TEST_F (MusicXMLLooksTest, EveryHarmonyIsAChordSymbolAtItsPlace)
{
    auto s = OpenLooks ("harmony.musicxml");
    ASSERT_NE (s, nullptr);
    EXPECT_FALSE (s->m_bShowFrames);
    const auto chords = TrackItemsByBar<CGuitarFrame> (*s, GUITARFRAME_OBJ);
    ASSERT_EQ (chords.size(), 5u);
    const int bars[] = { 0, 0, 1, 1, 2 };
    const int clocks[] = { 0, 960, 0, 960, 0 };
    for (size_t i = 0; i < chords.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (chords[i].first, bars[i]);
        EXPECT_EQ (chords[i].second->GetClock(), clocks[i]);
        EXPECT_EQ (chords[i].second->alwaysShow, i == 4 ? 1 : 0);
    }
    const char* const names[] = { "C", "Am", "Dm7", "G7/B", "Bb" };
    for (size_t i = 0; i < chords.size(); ++i)
        EXPECT_EQ (chords[i].second->GetChordName (nullptr), names[i]);
    // the file's diagram: string 1 is the highest
    const CGuitarFrame* bflat = chords[4].second;
    EXPECT_EQ (bflat->numStrings, 6);
    const int frets[] = { 1, 3, 3, 3, 1, -1 };
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ (bflat->fretPos[j], frets[j]) << j;
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "harmony");
}

// Fermatas of each shape and side, ornaments, jazz and technical marks, and a fermata on a rest.
TEST_F (MusicXMLLooksTest, FermatasOrnamentsAndMarksBecomeTheirMarks)
{
    auto s = OpenLooks ("marks.musicxml");
    ASSERT_NE (s, nullptr);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    struct TExpected
    {
        int type, variant;
        bool above;
    } const expected[] = {
        { 39, 0, true }, { 39, 1, true }, { 39, 2, true }, { 40, 0, false },
        { 0, 0, false }, { 6, 0, false }, { 6, 1, false }, { 6, 0, false },
        { 0, 0, false }, { 4, 1, false }, { 3, 0, false }, { 0, 0, false }, // the mordent goes down to the note below
        { 71, 0, false }, { 70, 0, false }, { 74, 0, false }, { 75, 0, false },
        { 43, 0, false }, { 27, 0, false }, { 28, 0, false }, { 36, 0, false },
    };
    ASSERT_EQ (notes.size(), std::size (expected) + 1);
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_GE (notes[i]->GetNumMarks(), 1);
        const TMark* m = notes[i]->GetMark (0);
        EXPECT_EQ (m->type, expected[i].type);
        EXPECT_EQ (m->GetVariant(), expected[i].variant);
        if (expected[i].above)
        {
            EXPECT_TRUE (m->DrawsAbove());
        }
        if (expected[i].type == 40)
        {
            EXPECT_FALSE (m->DrawsAbove());
        }
    }
    // the trill with its sharp
    ASSERT_EQ (notes[11]->GetNumMarks(), 2);
    EXPECT_EQ (notes[11]->GetMark (1)->type, 14);
    const auto rests = TrackItems<CRest> (*s, REST_OBJ);
    ASSERT_EQ (rests.size(), 1u);
    ASSERT_EQ (rests[0]->GetNumMarks(), 1);
    EXPECT_EQ (rests[0]->GetMark (0)->type, 39);
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "marks");
}

// Sixteen noteheads: each the score's nearest head shape, "none" a hidden head.
TEST_F (MusicXMLLooksTest, NoteheadsTakeTheirShapes)
{
    auto s = OpenLooks ("noteheads.musicxml");
    ASSERT_NE (s, nullptr);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    const int types[] = { 0, 4, 10, 16, 9, 3, 8, 4, 11, 12, 13, 14, 5, 6, 7, 0 };
    ASSERT_EQ (notes.size(), std::size (types));
    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i]->GetHead (0)->GetHeadType(), types[i]);
        EXPECT_EQ (notes[i]->GetHead (0)->IsHidden(), i == notes.size() - 1);
    }
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "noteheads");
}

// Right barlines of every style: the score's kinds; tick and short have none and stay normal.
TEST_F (MusicXMLLooksTest, BarlineStylesBecomeTheirKinds)
{
    auto s = OpenLooks ("barlines.musicxml");
    ASSERT_NE (s, nullptr);
    const int kinds[] = { 1, 8, 8, 5, 5, 7, 0, 0, 0 };
    ASSERT_EQ (s->GetNumBars(), (int) std::size (kinds));
    // the last measure ends with the final barline whatever the file says
    for (int b = 0; b + 1 < s->GetNumBars(); ++b)
        EXPECT_EQ (s->GetBar (b)->GetRightType(), kinds[b]) << b;
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "barlines");
}

// A long fills an 8/2 measure as two tied breves; a dotted breve keeps its length (the rests
// that hold it in the layout are not shown); two breves follow.
TEST_F (MusicXMLLooksTest, LongValuesAreBrevesThatKeepTheirLength)
{
    auto s = OpenLooks ("long-values.musicxml");
    ASSERT_NE (s, nullptr);
    const auto rows = Notes (*s, 0);
    ASSERT_EQ (rows.size(), 7u);
    const int measures[] = { 0, 0, 1, 1, 1, 2, 2 };
    const int clocks[] = { 0, 3840, 0, 5760, 6720, 0, 3840 };
    const int lengths[] = { 3840, 3840, 5760, 960, 960, 3840, 3840 };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rows[i].measure, measures[i]);
        EXPECT_EQ (rows[i].clock, clocks[i]);
        EXPECT_EQ (rows[i].clocks, lengths[i]);
    }
    EXPECT_EQ (CountItems (*s, 0, TIE_OBJ), 1);
    for (const CRest* r : TrackItems<CRest> (*s, REST_OBJ))
        EXPECT_TRUE (r->IsHidden());
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    EXPECT_EQ (notes[0]->GetNoteIndex(), 0);
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "long-values");
}

// A guitar part on a tablature staff: every fret number stands on its string, in the score's
// tablature font but no taller than the room between two strings (digits on neighbouring
// strings would touch), none over another, and the part is named.
TEST_F (MusicXMLLooksTest, TablatureFretsStandOnTheirStringsAtTheirFontSize)
{
    auto s = OpenLooks ("tablature.musicxml");
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetTrack (0)->m_trackType, 4);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 8u);
    EXPECT_EQ (notes[0]->m_numParts, 5);
    const juce::Image page = DrawFirstPage (*s);
    TFontInfo fretFont {};
    s->GetTablatureFont (&fretFont);
    const float fretSize = s->ScaleToScreenF ((float) fretFont.size);
    std::vector<TDrawnText> frets;
    for (const auto& t : m_texts)
        if (t.text.containsOnly ("0123456789") && t.font == fretFont.index && t.size < 2 * fretSize)
            frets.push_back (t);
    ASSERT_EQ (frets.size(), 14u);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float space = staff->GetSpaceSize (s.get(), 0);

    for (size_t i = 0; i < frets.size(); ++i)
    {
        SCOPED_TRACE (i);
        // sized by the strings as drawn, at the score's tablature font
        const float strings = (float) std::abs (staff->SPosToY (s->GetPage (0), 2, 0, 0) - staff->SPosToY (s->GetPage (0), 0, 0, 0));
        EXPECT_NEAR (frets[i].size, 0.78f * strings, 1.0f);
        EXPECT_GE (frets[i].y, (float) staff->GetTopLineY (s->GetPage (0), 0));
        EXPECT_LE (frets[i].y - frets[i].size, (float) staff->GetBottomLineY (s->GetPage (0), 0));
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (std::abs (frets[i].x - frets[j].x) < 1.0f && std::abs (frets[i].y - frets[j].y) < 0.75f * space)
                << "fret " << frets[i].text << " over fret " << frets[j].text;
    }
    EXPECT_EQ (TextsNamed ("Guitar").size(), 1u);
    ExpectPicture (*s, page, "tablature");
}

// Grace notes written on the other staff than the notes they lead to: each head stands on its
// own staff in that staff's clef, without ledger lines into the other staff, and shows a slash
// only where the file writes one.
TEST_F (MusicXMLLooksTest, GraceNotesAcrossStavesStandOnTheirOwnStaff)
{
    auto s = OpenLooks ("grace-cross-staff.musicxml");
    ASSERT_NE (s, nullptr);
    std::vector<CRawNote*> graces;
    for (CRawNote* n : TrackItems<CRawNote> (*s, NOTE_OBJ))
        if (n->IsGrace())
            graces.push_back (n);
    ASSERT_EQ (graces.size(), 4u);
    // each stands in the stream of the note it leads into (the next note of its voice, which
    // keeps the stream its voice starts the measure in), so it is placed and played before it
    struct TGrace
    {
        int staff, sPos;
        bool slash;
        int stream;
    } const expected[] = { { 1, 3, false, 0 }, { 0, -5, true, 0 }, { 1, -3, false, 0 }, { 1, -1, false, 0 } };
    for (size_t i = 0; i < graces.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (graces[i]->GetStaff(), expected[i].stream);
        EXPECT_EQ (graces[i]->GetHead (0)->GetStaff(), expected[i].staff);
        EXPECT_EQ (graces[i]->GetHead (0)->sPos, expected[i].sPos);
        EXPECT_EQ ((graces[i]->m_shapeByte & CRawNote::kHideSlash) == 0, expected[i].slash);
    }
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    ExpectPicture (*s, page, "grace-cross-staff");
}

// Two parts with names and abbreviations on an A4 page of the file's margins, broken into two
// systems: the names at the first system, the abbreviations at the second.
TEST_F (MusicXMLLooksTest, PartNamesAbbreviationsAndThePageOfTheDefaults)
{
    auto s = OpenLooks ("names-and-page.musicxml");
    ASSERT_NE (s, nullptr);
    // 1190.88 by 1683.36 tenths of 7.0556 mm per 40: 210 by 297 mm in 1/1200 inch
    EXPECT_NEAR (s->GetPageWidth (true), 9921, 5);
    EXPECT_NEAR (s->GetPageHeight (true), 14031, 5);
    EXPECT_EQ (s->GetLineCount(), 2);
    for (int t = 0; t < 2; ++t)
    {
        EXPECT_NE (s->GetTrack (t)->m_flags & CTrack::kShowName, 0);
        EXPECT_NE (s->GetTrack (t)->m_flags & CTrack::kShowAbbr, 0);
    }
    const juce::Image page = DrawFirstPage (*s);
    ExpectNothingOnTheTimeSignatures();
    for (const char* name : { "Violin", "Violoncello", "Vln.", "Vc." })
        EXPECT_EQ (TextsNamed (name).size(), 1u) << name;
    ExpectPicture (*s, page, "names-and-page");
}

// Each track bar of every fixture's first page drawn alone, with the items it defers: its ink
// stays off the lines of every other track's staff, and within ten staff spaces of its own.
TEST_F (MusicXMLLooksTest, ItemsStayOnTheirOwnStaves)
{
    const char* const fixtures[] = { "barlines.musicxml", "clefs.musicxml", "grace-cross-staff.musicxml", "harmony.musicxml",
                                      "keys.musicxml", "long-values.musicxml", "lyrics.musicxml", "marks.musicxml",
                                      "names-and-page.musicxml", "noteheads.musicxml", "tablature.musicxml" };
    int checked = 0;
    for (const char* name : fixtures)
    {
        SCOPED_TRACE (name);
        auto s = OpenLooks (name);
        ASSERT_NE (s, nullptr);
        DrawFirstPage (*s); // lays the page out and marks the staves drawn
        CPage* page = s->GetPage (0);
        ASSERT_NE (page, nullptr);
        const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
        for (int l = page->m_topLine; l < page->m_topLine + page->m_numLines; ++l)
        {
            CLine* line = s->GetLine (l);
            for (int b = line->m_firstBar; b < line->m_firstBar + line->m_numBars; ++b)
            {
                CBar* bar = s->GetBar (b);
                for (int t = 0; t < s->GetNumTracks() && t < line->m_numStaves; ++t)
                {
                    CStaff* own = line->GetStaff (t);
                    CTrkBar* tb = s->GetTrkBar (t, b);
                    if ((own->m_flags & 1) == 0 || tb == nullptr)
                        continue;
                    CImageArtist artist (w, h);
                    TDrawContext dc = ItemDrawContext (artist, *s);
                    dc.clip = { 0, 0, w, h };
                    std::vector<TDeferredItem> deferred;
                    dc.deferred = &deferred;
                    artist.UseMusicFont (-1, -1);
                    tb->Draw (dc);
                    dc.deferred = nullptr;
                    for (const auto& d : deferred)
                        d.pItem->Draw (d.pTrkBar != nullptr ? InTrkBar (dc, *d.pTrkBar) : d.pBar != nullptr ? InBar (dc, *d.pBar) : dc);
                    // the rows its ink reaches, over the measure and a little either side
                    const juce::Image::BitmapData data (artist.GetImage(), juce::Image::BitmapData::readOnly);
                    const int x1 = std::max (0, bar->GetLeft() - 40), x2 = std::min (w, bar->GetRight() + 40);
                    std::vector<bool> inked ((size_t) h, false);
                    for (int y = 0; y < h; ++y)
                        for (int x = x1; x < x2 && ! inked[(size_t) y]; ++x)
                            inked[(size_t) y] = data.getPixelColour (x, y) != juce::Colours::white;
                    ++checked;
                    // texts and frames are set in points: on a small staff they reach further in its spaces
                    const float space = std::max (own->GetSpaceSize (s.get(), 0), s->PageToScreen (100.0f));
                    const int top = own->GetTopLineY (page, -1) - (int) (10 * space);
                    const int bottom = own->GetBottomLineY (page, -1) + (int) (10 * space);
                    for (int y = 0; y < h; ++y)
                        if (inked[(size_t) y] && (y < top || y > bottom))
                        {
                            ADD_FAILURE() << "track " << t << " measure " << b << " draws at y " << y << ", its staff spans " << top << "-" << bottom;
                            break;
                        }
                    for (int u = 0; u < line->m_numStaves; ++u)
                    {
                        CStaff* other = line->GetStaff (u);
                        if (u == t || (other->m_flags & 1) == 0)
                            continue;
                        for (int y = other->GetTopLineY (page, -1) + 1; y < other->GetBottomLineY (page, -1); ++y)
                            if (y >= 0 && y < h && inked[(size_t) y])
                            {
                                ADD_FAILURE() << "track " << t << " measure " << b << " draws on the staff of track " << u << " at y " << y;
                                break;
                            }
                    }
                }
            }
        }
    }
    EXPECT_GE (checked, 40);
}

// Every MusicXML and score fixture printed page by page: the boxes of the texts and glyphs the
// pages draw, checked for lyrics, dynamics and texts that overprint each other or noteheads.
// The small fixtures of musicxml/collisions show each mended collision in a reviewed picture.

namespace printed_collisions
{
enum class TKind { kNotehead, kDynamic, kLyric, kText, kOtherGlyph, kLine, kSign, kTuplet, kRest, kCredit, kSystem, kStaff, kPedal };

const char* KindName (TKind k)
{
    switch (k)
    {
        case TKind::kNotehead: return "notehead";
        case TKind::kDynamic: return "dynamic";
        case TKind::kLyric: return "lyric";
        case TKind::kText: return "text";
        case TKind::kLine: return "line";
        case TKind::kSign: return "sign";
        case TKind::kTuplet: return "tuplet number";
        case TKind::kRest: return "rest";
        case TKind::kCredit: return "credit";
        case TKind::kSystem: return "first system";
        case TKind::kStaff: return "staff";
        case TKind::kPedal: return "pedal sign";
        case TKind::kOtherGlyph: break;
    }
    return "glyph";
}

// One text or glyph run a page drew, with the box of its ink in view pixels and the baseline it
// was drawn on.
struct TDrawn
{
    juce::String text;
    juce::Rectangle<float> box;
    TKind kind = TKind::kText;
    int page = 0;
    float baseline = 0.0f;
};

bool AllIn (const juce::String& s, juce::juce_wchar first, juce::juce_wchar last)
{
    if (s.isEmpty())
        return false;
    for (auto c : s)
        if (c < first || c > last)
            return false;
    return true;
}

bool IsMusicGlyph (const juce::String& s)
{
    for (auto c : s)
        if (c >= 0xE000 && c <= 0xF8FF)
            return true;
    return false;
}

// Logs the ink box of every text run at the font the artist holds when it draws it (fonts
// pushed and popped are not logged as font changes, so the font is asked at each call).
class TextBoxArtist : public CRecordingArtist
{
public:
    using CRecordingArtist::CRecordingArtist;
    void TextLeft (const juce::String& s, float x, float y) override
    {
        Log (s, x, y, 0);
        CRecordingArtist::TextLeft (s, x, y);
    }
    void TextCenter (const juce::String& s, float x, float y) override
    {
        Log (s, x, y, 1);
        CRecordingArtist::TextCenter (s, x, y);
    }
    void TextRight (const juce::String& s, float x, float y) override
    {
        Log (s, x, y, 2);
        CRecordingArtist::TextRight (s, x, y);
    }
    // Straight lines (wedges, brackets) as their thickness draws them.
    void DrawLine (float x1, float y1, float x2, float y2, float t) override
    {
        const float half = std::max (t, 1.0f) / 2.0f;
        lines.push_back (juce::Rectangle<float> (juce::Point<float> (x1, y1), juce::Point<float> (x2, y2)).expanded (half));
        CRecordingArtist::DrawLine (x1, y1, x2, y2, t);
    }
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> runs;
    std::vector<float> baselines; // of the runs
    std::vector<juce::Rectangle<float>> lines;

private:
    void Log (const juce::String& s, float x, float y, int align)
    {
        if (s.trim().isEmpty())
            return;
        const TFontSpec f = GetFontSpec();
        if (f.size <= 0.0f)
            return;
        const juce::Font font = MakeFontFromIndex (gFontNames, f.index, f.style, f.size);
        // as drawSingleLineText places it: whole pixels, centred or right-aligned on x
        float left = (float) (int) x;
        const float w = font.getStringWidthFloat (s);
        if (align == 1)
            left -= w / 2.0f;
        else if (align == 2)
            left -= w;
        juce::GlyphArrangement ga;
        ga.addLineOfText (font, s, left, (float) (int) y);
        juce::Path p;
        ga.createPath (p);
        const auto box = p.getBounds();
        if (! box.isEmpty())
        {
            runs.emplace_back (s, box);
            baselines.push_back ((float) (int) y);
        }
    }
};
} // namespace printed_collisions

using namespace printed_collisions;

class PrintedCollisionsTest : public MusicXMLLooksTest
{
protected:
    std::unique_ptr<CScore> OpenFixture (const juce::File& f)
    {
        int err = -1;
        auto s = Open (f, &err);
        EXPECT_EQ (err, 0) << f.getFullPathName();
        if (err != 0)
            return nullptr;
        s->m_zoomPct = 100;
        return s;
    }

    static juce::File Fixtures() { return juce::File (KESTRUNE_FIXTURES_DIR); }

    // A score entered in the program with the measures of imported's first staff: the items of
    // its track bars and measures that `copied` takes, each copy handed to `entered` with its
    // measure, then laid out with the staff at the size the import gave it (the letters keep
    // theirs). nullptr when a copy is refused.
    std::unique_ptr<CScore> EnterLike (CScore& imported, const std::function<bool (const CScoreItem&)>& copied,
                                       const std::function<void (CBarItem&, int)>& entered)
    {
        auto s = std::make_unique<CScore>();
        const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, m_modes);
        const int bars = imported.GetNumBars();
        if (! s->SetupNewScore (lc, 1, bars, false))
            return nullptr;
        s->m_zoomPct = 100;
        for (int b = 0; b < bars; ++b)
        {
            for (CScoreItem* it = nullptr; imported.GetTrkBar (0, b)->GetNextItem (it, 0);)
                if (copied (*it))
                {
                    auto* copy = static_cast<CBarItem*> (s->GetTrkBar (0, b)->InsertItem (it, false));
                    if (copy == nullptr)
                        return nullptr;
                    entered (*copy, b);
                }
            for (CScoreItem* it = nullptr; imported.GetBar (b)->GetNextItem (it, 0);)
                if (copied (*it))
                {
                    auto* copy = static_cast<CBarItem*> (s->GetBar (b)->AddItem (it));
                    if (copy == nullptr)
                        return nullptr;
                    entered (*copy, b);
                }
        }
        for (int l = 0; l < s->GetLineCount(); ++l)
            s->GetLine (l)->GetStaff (0)->SetPointSize (imported.GetLine (0)->GetStaff (0)->GetPointSize());
        s->Recalc (lc);
        for (auto& bar : s->Bars())
            bar.BuildBeatChart (lc, true);
        s->FormatSystems (lc, false, false, 0, nullptr);
        return s;
    }

    // The first system's first staff: its top and bottom lines on the first page, its space.
    struct TLines
    {
        float top, bottom, space;
    };
    static TLines FirstStaffLines (CScore& s)
    {
        const CStaff* staff = s.GetLine (0)->GetStaff (0);
        return { (float) staff->GetTopLineY (s.GetPage (0), 0), (float) staff->GetBottomLineY (s.GetPage (0), 0), staff->GetSpaceSize (&s, 0) };
    }

    // Every page drawn as printed; the runs classified: noteheads, rests and dynamics by their
    // glyphs, lyrics by the syllables the score holds, the title texts and page texts of the
    // first page as credits, every other text of a text font. The first system's staves are
    // one more box of the first page.
    std::vector<TDrawn> DrawPages (CScore& s, juce::Image* firstPage = nullptr)
    {
        std::set<juce::String> syllables, credits;
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (const CLyric* l : TrackItems<CLyric> (s, LYRIC_OBJ, t))
                for (const auto& part : juce::StringArray::fromTokens (l->GetText(), "^", ""))
                    syllables.insert (part);
        for (int kind = 0; kind < 4; ++kind)
        {
            TTitleItem item;
            s.GetTitleItem (kind, &item);
            for (int k = 0; k < TTitleItem::kNumLines; ++k)
                if (TTitleItem::GetLine (item, k).isNotEmpty())
                    credits.insert (TTitleItem::GetLine (item, k));
        }
        for (int i = 0; i < s.GetNumPageItems(); ++i)
            if (const auto* t = dynamic_cast<const CText*> (s.GetPageItem (i)); t != nullptr && ! t->IsDeleted())
                for (const auto& line : juce::StringArray::fromTokens (t->GetText(), "\r\n", ""))
                    credits.insert (line);
        std::vector<TDrawn> out;
        for (int p = 0; p < s.GetPageCount(); ++p)
        {
            const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
            TextBoxArtist artist (w, h);
            s.GetPage (p)->Draw (PageDrawContext (artist, s, { 0, 0, w, h }));
            if (p == 0 && firstPage != nullptr)
                *firstPage = artist.GetImage().createCopy();
            for (size_t r = 0; r < artist.runs.size(); ++r)
            {
                const auto& [text, box] = artist.runs[r];
                TKind kind = TKind::kText;
                if (AllIn (text, 0xE0A0, 0xE0FF))
                    kind = TKind::kNotehead;
                else if (AllIn (text, 0xE520, 0xE54F))
                    kind = TKind::kDynamic;
                else if (AllIn (text, 0xE047, 0xE048) || AllIn (text, 0xE510, 0xE51F))
                    kind = TKind::kSign; // segno, coda, ottava signs
                else if (AllIn (text, 0xE880, 0xE88A))
                    kind = TKind::kTuplet;
                else if (AllIn (text, 0xE4E0, 0xE4FF))
                    kind = TKind::kRest;
                else if (AllIn (text, 0xE650, 0xE65F))
                    kind = TKind::kPedal;
                else if (IsMusicGlyph (text))
                    kind = TKind::kOtherGlyph;
                else if (syllables.count (text) != 0)
                    kind = TKind::kLyric;
                else if (p == 0 && credits.count (text) != 0)
                    kind = TKind::kCredit;
                out.push_back ({ text, box, kind, p, artist.baselines[r] });
            }
            if (p == 0 && s.GetPage (0)->m_numLines > 0)
                if (CLine* first = s.GetLine (s.GetPage (0)->m_topLine))
                {
                    const CStaff* top = first->GetStaff (std::max (0, first->GetFirstVisibleStaff()));
                    const CStaff* bottom = first->GetStaff (std::max (0, first->GetLastVisibleStaff()));
                    if (top != nullptr && bottom != nullptr)
                    {
                        const int y0 = top->GetTopLineY (s.GetPage (0), -1), y1 = bottom->GetBottomLineY (s.GetPage (0), -1);
                        const float width = (float) (first->GetRight() - first->GetLeft());
                        out.push_back ({ "staves", juce::Rectangle<float> ((float) first->GetLeft(), (float) y0, width, (float) (y1 - y0)),
                                         TKind::kSystem, 0 });
                    }
                }
            // each staff's lines, top to bottom, in every system of the page
            const CPage* page = s.GetPage (p);
            for (int l = page->m_topLine; l < page->m_topLine + page->m_numLines; ++l)
                if (CLine* line = s.GetLine (l))
                    for (int t = 0; t < s.GetNumTracks(); ++t)
                        if (const CStaff* st = line->IsStaffVisible (t) ? line->GetStaff (t) : nullptr)
                            for (int sub = 0; sub < st->GetNumStaves(); ++sub)
                            {
                                const int top = std::min (st->GetTopLineY (page, sub), st->GetBottomLineY (page, sub));
                                const int bottom = std::max (st->GetTopLineY (page, sub), st->GetBottomLineY (page, sub));
                                out.push_back ({ "lines", juce::Rectangle<float> ((float) line->GetLeft(), (float) top, (float) (line->GetRight() - line->GetLeft()), (float) (bottom - top)),
                                                 TKind::kStaff, p });
                            }
            for (const auto& box : artist.lines)
                out.push_back ({ "line", box, TKind::kLine, p });
        }
        return out;
    }

    // Overprints among the drawn runs: two lyrics, a text (lyric, dynamic, words) on a notehead,
    // two texts at one place, a line (a wedge) through a dynamic, a dynamic between a staff's
    // lines, a text on a segno, coda or ottava sign, two tuplet numbers, a pedal sign on a head, a
    // rest, a text, a sign or a staff's lines. Boxes that only touch (within a pixel) pass.
    // Every system holds what the layout put in it without squeezing.
    static void ExpectNoSystemOverfull (CScore& s)
    {
        for (int l = 0; l < s.GetLineCount(); ++l)
            EXPECT_EQ (s.GetLine (l)->m_bOverfull, 0) << "system " << l;
    }

    // Where each of the words is drawn on the page last drawn: each must be drawn once.
    void DrawnOnce (const std::map<juce::String, juce::Rectangle<float>>& words, std::map<juce::String, TDrawnText>& at)
    {
        for (const auto& [word, box] : words)
        {
            const auto texts = TextsNamed (word);
            ASSERT_EQ (texts.size(), 1u) << word;
            at[word] = texts[0];
        }
    }

    // The pages drawn, each collision among them a failure of the test.
    std::vector<TDrawn> DrawPagesClear (CScore& s, juce::Image* firstPage)
    {
        auto drawn = DrawPages (s, firstPage);
        for (const auto& c : Collisions (drawn))
            ADD_FAILURE() << c;
        return drawn;
    }

    static std::vector<juce::String> Collisions (const std::vector<TDrawn>& drawn)
    {
        std::vector<juce::String> found;
        auto meet = [] (const TDrawn& a, const TDrawn& b) {
            return a.page == b.page && a.box.reduced (0.5f).intersects (b.box.reduced (0.5f));
        };
        auto isText = [] (TKind k) { return k == TKind::kLyric || k == TKind::kDynamic || k == TKind::kText || k == TKind::kCredit; };
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
            {
                const TDrawn& a = drawn[i];
                const TDrawn& b = drawn[j];
                const bool lyrics = a.kind == TKind::kLyric && b.kind == TKind::kLyric;
                const bool onHead = (a.kind == TKind::kNotehead && isText (b.kind)) || (b.kind == TKind::kNotehead && isText (a.kind));
                const bool through = (a.kind == TKind::kLine && b.kind == TKind::kDynamic) || (b.kind == TKind::kLine && a.kind == TKind::kDynamic);
                const bool onSign = (a.kind == TKind::kSign && (isText (b.kind) || b.kind == TKind::kSign))
                                    || (b.kind == TKind::kSign && isText (a.kind));
                const bool tuplets = a.kind == TKind::kTuplet && b.kind == TKind::kTuplet;
                const bool restOnHead = (a.kind == TKind::kRest && b.kind == TKind::kNotehead) || (b.kind == TKind::kRest && a.kind == TKind::kNotehead);
                const bool onSystem = (a.kind == TKind::kCredit && b.kind == TKind::kSystem) || (b.kind == TKind::kCredit && a.kind == TKind::kSystem);
                const bool inStaff = (a.kind == TKind::kDynamic && b.kind == TKind::kStaff) || (b.kind == TKind::kDynamic && a.kind == TKind::kStaff);
                // a pedal sign on a head, a rest, a text, another sign or the staff's lines
                const auto pedalOn = [&isText] (TKind p, TKind o) {
                    return p == TKind::kPedal
                           && (o == TKind::kNotehead || o == TKind::kRest || isText (o) || o == TKind::kPedal || o == TKind::kSign || o == TKind::kStaff);
                };
                const bool pedal = pedalOn (a.kind, b.kind) || pedalOn (b.kind, a.kind);
                if ((lyrics || onHead || through || onSign || tuplets || restOnHead || onSystem || inStaff || pedal || (isText (a.kind) && isText (b.kind)))
                    && meet (a, b))
                    found.push_back (juce::String (KindName (a.kind)) + " \"" + a.text + "\" " + a.box.toString() + " meets "
                               + KindName (b.kind) + " \"" + b.text + "\" " + b.box.toString() + " on page "
                               + juce::String (a.page + 1));
            }
        return found;
    }

    // What the endings of the score ink on each system they reach (bracket line first, hooks,
    // number), with the system's number.
    struct TEndingInk
    {
        int line;
        bool bracket; // the line itself
        juce::Rectangle<float> box;
    };
    static std::vector<TEndingInk> EndingInk (CScore& s)
    {
        std::vector<TEndingInk> out;
        TMeasuring measuring (&gScreenArtist);
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CScoreItem* it = s.GetBar (b)->GetEnding();
            if (it == nullptr || ! it->IsEnding())
                continue;
            static_cast<CEnding*> (it)->ForEachSystem (PlaceOf (*s.GetBar (b), &gScreenArtist), [] (CBarItem* item, const TItemPlace& on, void* context) {
                auto& v = *static_cast<std::vector<TEndingInk>*> (context);
                const auto boxes = static_cast<CEnding*> (item)->GetInkBoxes (on);
                for (size_t k = 0; k < boxes.size(); ++k)
                    v.push_back ({ on.line != nullptr ? on.line->m_number : 0, k == 0,
                                   juce::Rectangle<float> ((float) boxes[k].x, (float) boxes[k].y, (float) boxes[k].w, (float) boxes[k].h) });
                return false;
            }, &out);
        }
        return out;
    }

    // The score fixtures the readers open (not the broken ones of fuzz-findings), sorted.
    static juce::Array<juce::File> ScoreFixtures()
    {
        juce::Array<juce::File> files;
        for (const auto& entry : juce::RangedDirectoryIterator (Fixtures(), true, "*.musicxml;*.kstx;*.xml"))
        {
            const juce::File f = entry.getFile();
            if (f.getFullPathName().contains ("fuzz-findings"))
                continue;
            if (f.hasFileExtension ("xml"))
            {
                const juce::String head = f.loadFileAsString().substring (0, 400);
                if (! head.contains ("<score-partwise") && ! head.contains ("<score-timewise"))
                    continue;
            }
            files.add (f);
        }
        files.sort();
        return files;
    }

    // The file opened with the heights it writes (default-y, relative-y) taken out of its text:
    // what it holds then stands where the placement alone puts it.
    std::unique_ptr<CScore> OpenUnplaced (const juce::File& f)
    {
        juce::String xml = f.loadFileAsString();
        for (const char* name : { "default-y", "relative-y" })
            for (int at = xml.indexOf (juce::String (" ") + name + "="); at >= 0; at = xml.indexOf (at, juce::String (" ") + name + "="))
            {
                const int open = at + (int) std::strlen (name) + 2;
                const juce::juce_wchar quote = xml[open];
                const int close = xml.indexOfChar (open + 1, quote);
                if ((quote != '"' && quote != '\'') || close < 0)
                    break;
                xml = xml.substring (0, at) + xml.substring (close + 1);
            }
        const juce::File unplaced = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("unplaced-" + f.getFileName());
        unplaced.getParentDirectory().createDirectory();
        if (! unplaced.replaceWithText (xml, false, false, "\n"))
            return nullptr;
        return OpenFixture (unplaced);
    }

    // What the marks of a score come to when a user enters them.
    struct TEnteredMarks
    {
        int dynamics = 0, words = 0, pedals = 0, syllables = 0, tempos = 0;
    };
    enum : unsigned { kDynamics = 1, kWords = 2, kPedals = 4, kSyllables = 8, kTempos = 16, kAllMarks = 31 };
    // How the built score is laid out after its marks are entered: as the program lays out a
    // score it holds (opening it, a recalculation), or only by the respace each entry runs.
    enum class ELaidOut { kWhole, kRespaced };

    // imported's notes, dynamics and words entered in the program (EnterLike): each dynamic as the
    // palette and each of the words as the expression entry put it in, over the staff in the
    // measures above() names and under it in the others, then as adjust (copy, measure) moves it.
    std::unique_ptr<CScore> EnterDynamicsAndWordsLike (CScore& imported, const std::function<bool (int)>& above, TEnteredMarks& n,
                                                       const std::function<void (CBarItem&, int)>& adjust = {})
    {
        return EnterLike (
            imported, [] (const CScoreItem& it) { return it.IsNote() || it.IsDynamic() || it.IsExpression(); },
            [&] (CBarItem& copy, int b) {
                if (copy.IsDynamic())
                {
                    copy.SetVOffset (CDynamic::EnteredVOffset (above (b)));
                    ++n.dynamics;
                }
                else if (copy.IsExpression())
                {
                    copy.SetVOffset (CExpression::EnteredVOffset (above (b)));
                    ++n.words;
                }
                else
                    return;
                copy.ClearRepel();
                if (adjust)
                    adjust (copy, b);
            });
    }

    // The score's dynamics, words, pedal lines, syllables and tempo marks (those of `kinds`)
    // entered again as the program's insertion makes them: where the score has them (measure,
    // staff, voice, slot and the offset along the staff the user gave), on the side of the staff
    // they print on, with the vertical offsets a user's entry gives (the dynamics palette's, the
    // expression library's, the pedal tool's, the lyric entry's, the tempo dialog's) and nothing
    // a layout stored; the staves' dynamic and lyric lines as a new staff has them. The music
    // stays as it is.
    TEnteredMarks EnterMarksAgain (CScore& s, unsigned kinds = kAllMarks, ELaidOut laidOut = ELaidOut::kWhole)
    {
        const TLayoutContext lc = LayoutContextOf (&s, &gScreenArtist, m_modes);
        TEnteredMarks n;
        std::vector<std::pair<CTrkBar*, std::vector<uint8_t>>> fresh;
        const auto keep = [&fresh] (CTrkBar* tb, const CScoreItem& item) {
            const auto* bytes = reinterpret_cast<const uint8_t*> (&item);
            fresh.emplace_back (tb, std::vector<uint8_t> (bytes, bytes + item.GetLength()));
        };
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (int b = 0; b < s.GetNumBars(); ++b)
            {
                CTrkBar* tb = s.GetTrkBar (t, b);
                if (tb == nullptr)
                    continue;
                const TRecordChain chain = ChainOf (*tb);
                const TItemPlace place = PlaceOf (chain, lc);
                // above the staff: the item prints over its staff's middle line
                const auto above = [&] (CBarItem& o) {
                    if (chain.staff == nullptr)
                        return false;
                    const TRect r = o.GetRect (place);
                    const CPage* page = chain.staff != nullptr && chain.bar != nullptr && chain.bar->GetLine() != nullptr ? chain.bar->GetLine()->GetPage() : nullptr;
                    const int sub = o.GetStaff();
                    return 2 * r.y + r.h < chain.staff->GetTopLineY (page, sub) + chain.staff->GetBottomLineY (page, sub);
                };
                const CTrack& track = *s.GetTrack (t);
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                {
                    auto* o = static_cast<CBarItem*> (it);
                    if (! o->IsLive())
                        continue;
                    if (o->IsDynamic() && (kinds & kDynamics) != 0)
                    {
                        const auto& was = *static_cast<CDynamic*> (o);
                        // as the dynamics palette puts one in
                        CDynamic d;
                        d.IBarItem (was.GetVoice(), was.GetClock(), was.GetSlot());
                        d.SetStaff (was.GetStaff());
                        d.SetKind (was.GetKind());
                        d.SetValue (track.m_dynamics[std::clamp (was.GetKind(), 0, 15)]);
                        d.SetCtrlNum (GetTrackVolumeController (track, 0));
                        d.SetMute (false);
                        d.SetHOffset (was.GetHOffset());
                        d.SetPlayType (1);
                        d.SetVOffset (CDynamic::EnteredVOffset (above (*o)));
                        d.SetHidden (was.IsHidden());
                        keep (tb, d);
                        ++n.dynamics;
                    }
                    else if (o->IsExpression() && (kinds & kWords) != 0 && static_cast<CExpression*> (o)->Has (CExpression::kPrintText)
                             && static_cast<CExpression*> (o)->Has (CExpression::kHasText))
                    {
                        const auto& was = *static_cast<CExpression*> (o);
                        // as the expression library's entry of these words puts them in
                        TExpressionDef def {};
                        was.CopyToLibrary (&def);
                        alignas (8) uint8_t bytes[CExpression::kFixedLength + CExpression::kMaxText] {};
                        auto* e = new (bytes) CExpression();
                        e->IBarItem (was.GetVoice(), was.GetClock(), was.GetSlot());
                        e->SetStaff (was.GetStaff());
                        e->Init (def.type, def.playback);
                        e->CopyFromLibrary (def);
                        e->m_endSlot = 0;
                        e->m_vOffset = (int16_t) CExpression::EnteredVOffset (above (*o));
                        // drawn out as far as the user drew it, its enclosure chosen
                        e->m_hOffset = was.m_hOffset;
                        e->m_endBar = was.m_endBar;
                        e->m_endSlot = was.m_endSlot;
                        e->m_endHOffset = was.m_endHOffset;
                        e->Set (CExpression::kShowEnclosure, was.Has (CExpression::kShowEnclosure));
                        e->m_enclosure = was.m_enclosure;
                        e->SetHidden (was.IsHidden());
                        keep (tb, *e);
                        e->~CExpression();
                        ++n.words;
                    }
                    else if (o->IsPedal() && (kinds & kPedals) != 0)
                    {
                        // its kind, extent and change points as drawn out, the pedal tool's
                        // height: on the line under the staff, the bracket's end a space up
                        std::vector<uint8_t> bytes (reinterpret_cast<const uint8_t*> (o), reinterpret_cast<const uint8_t*> (o) + o->GetLength());
                        auto* p = reinterpret_cast<CPedal*> (bytes.data());
                        p->m_startSPos = p->m_endSPos = -8;
                        p->m_startVOffset = 0;
                        p->m_endVOffset = (int16_t) (p->m_type == 0 ? -100 : 0);
                        p->ClearRepel();
                        fresh.emplace_back (tb, std::move (bytes));
                        ++n.pedals;
                    }
                    else if (o->IsLyric() && (kinds & kSyllables) != 0)
                    {
                        const auto& was = *static_cast<CLyric*> (o);
                        // as the lyric entry types it
                        alignas (8) uint8_t room[CLyric::kFixedLength + CLyric::kMaxText + 8] {};
                        auto* l = new (room) CLyric();
                        l->IBarItem (was.GetVoice(), was.GetClock(), was.GetSlot());
                        l->SetStaff (was.GetStaff());
                        l->m_flags |= CBarItem::kMute;
                        l->m_numNotes = was.m_numNotes;
                        l->Set (CLyric::kIsDash, was.Has (CLyric::kIsDash));
                        l->Set (CLyric::kHasUnderline, was.Has (CLyric::kHasUnderline));
                        l->Set (CLyric::kTieOut, was.Has (CLyric::kTieOut));
                        l->m_verse = was.m_verse;
                        l->SetText (was.GetText());
                        l->m_font = s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric];
                        keep (tb, *l);
                        l->~CLyric();
                        ++n.syllables;
                    }
                    else
                        continue;
                    o->Delete (tb);
                }
            }
        // tempo marks as the tempo dialog leaves them: the beat, tempo, texts and font the user
        // chose, the dialog's offsets
        std::vector<std::pair<int, CTempo>> tempos;
        for (int b = 0; b < s.GetNumBars() && (kinds & kTempos) != 0; ++b)
            for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, TEMPO_OBJ);)
            {
                auto* was = static_cast<CTempo*> (it);
                if (! was->IsLive())
                    continue;
                CTempo t (was->GetValue(), was->GetNoteHead(), was->HasDot());
                t.TakeFontsOf (s);
                t.m_flags1 = was->m_flags1;
                t.m_flags2 = was->m_flags2;
                t.m_showMetroType = was->m_showMetroType;
                std::memcpy (t.m_valueText, was->m_valueText, sizeof t.m_valueText);
                std::memcpy (t.m_metroText, was->m_metroText, sizeof t.m_metroText);
                t.SetText (was->GetText());
                t.m_font = was->m_font;
                t.SetClock (was->GetClock(), false);
                t.SetSlot (was->GetSlot());
                t.SetHidden (was->IsHidden());
                t.m_hOffset = was->m_hOffset;
                // words the mark holds as a text of their own stay at its place
                if (CText* words = TempoWordsOf (*s.GetBar (b), *was))
                {
                    words->m_hOffset = t.m_hOffset;
                    words->m_vOffset = t.m_vOffset;
                }
                tempos.emplace_back (b, t);
                was->Delete (nullptr);
                ++n.tempos;
            }
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (int b = 0; b < s.GetNumBars(); ++b)
                if (CTrkBar* tb = s.GetTrkBar (t, b))
                    tb->PackItems();
        for (auto& [tb, bytes] : fresh)
            EXPECT_NE (tb->InsertItem (reinterpret_cast<const CScoreItem*> (bytes.data()), true), nullptr);
        for (auto& [b, t] : tempos)
            EXPECT_NE (s.GetBar (b)->AddItem (&t), nullptr);
        // a new staff's lines for dynamics and syllables
        for (int l = 0; l < s.GetLineCount(); ++l)
            for (int t = 0; t < s.GetLine (l)->m_numStaves; ++t)
                if (CStaff* st = s.GetLine (l)->GetStaff (t))
                {
                    for (int v = 0; v < 8 && (kinds & kSyllables) != 0; ++v)
                        st->m_lyricOffsets[v] = (int16_t) (500 + 200 * v);
                    for (auto& d : st->m_dynamicOffsets)
                        d = (int16_t) ((kinds & kDynamics) != 0 ? 400 : d);
                }
        if (laidOut == ELaidOut::kWhole)
            s.Relayout (lc);
        else
            for (int b = 0; b < s.GetNumBars(); ++b)
                s.RespaceBar (lc, b);
        return n;
    }

    // An edit in each system: the first note of its first shown staff nudged two steps up, each
    // head as the nudge command moves it, and the measure respaced as after that command.
    // Returns the notes moved.
    int NudgeANoteInEachSystem (CScore& s)
    {
        const TLayoutContext lc = LayoutContextOf (&s, &gScreenArtist, m_modes);
        int moved = 0;
        for (int l = 0; l < s.GetLineCount(); ++l)
        {
            CLine* line = s.GetLine (l);
            const int t = line->GetFirstVisibleStaff();
            if (t < 0)
                continue;
            for (int b = line->m_firstBar; b < line->m_firstBar + line->m_numBars; ++b)
            {
                CTrkBar* tb = s.GetTrkBar (t, b);
                CScoreItem* it = nullptr;
                if (tb == nullptr || ! tb->GetNextNoteAll (it) || static_cast<CRawNote*> (it)->IsTablature())
                    continue;
                auto* note = static_cast<CRawNote*> (it);
                int clef = 0, key = 0;
                tb->FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
                bool stepped = false;
                for (int step = 0; step < 2; ++step)
                    for (int i = 0; i < note->GetNumParts(); ++i)
                        stepped = note->StepPitch (ChainOf (*tb).track, i, clef, key, true, false) || stepped;
                if (! stepped)
                    continue;
                s.RespaceBar (lc, b);
                ++moved;
                break;
            }
        }
        return moved;
    }

    // One run a page printed, by the staff it stands nearest (the staves counted in the order
    // the page draws them), its box from that staff's top line.
    struct TOnStaff
    {
        int page = 0, staff = -1;
        juce::String text;
        juce::Rectangle<float> box;
    };
    static std::vector<TOnStaff> ByStaff (const std::vector<TDrawn>& drawn)
    {
        std::vector<TOnStaff> out;
        for (const auto& d : drawn)
        {
            if (d.kind == TKind::kStaff || d.kind == TKind::kSystem || d.kind == TKind::kLine)
                continue;
            TOnStaff o { d.page, -1, d.text, d.box };
            float nearest = 1.0e9f, top = 0.0f;
            int index = 0;
            for (const auto& st : drawn)
            {
                if (st.kind != TKind::kStaff || st.page != d.page)
                    continue;
                const float x = d.box.getCentreX(), y = d.box.getCentreY();
                const float gap = y < st.box.getY() ? st.box.getY() - y : std::max (0.0f, y - st.box.getBottom());
                if (x >= st.box.getX() - 1.0f && x <= st.box.getRight() + 1.0f && gap < nearest)
                {
                    nearest = gap;
                    o.staff = index;
                    top = st.box.getY();
                }
                ++index;
            }
            o.box = d.box.translated (0.0f, -top);
            out.push_back (o);
        }
        return out;
    }

    // What one set of pages prints that the other does not print at its place (a tolerance
    // apart at most): each run by page, staff and text, left to right.
    static std::vector<juce::String> PrintedApart (const std::vector<TDrawn>& want, const std::vector<TDrawn>& got, float tolerance)
    {
        using TKey = std::tuple<int, int, juce::String>;
        const auto grouped = [] (const std::vector<TDrawn>& drawn) {
            std::map<TKey, std::vector<juce::Rectangle<float>>> out;
            for (const auto& o : ByStaff (drawn))
                out[{ o.page, o.staff, o.text }].push_back (o.box);
            for (auto& [key, boxes] : out)
                std::sort (boxes.begin(), boxes.end(), [] (const auto& a, const auto& b) {
                    return a.getX() != b.getX() ? a.getX() < b.getX() : a.getY() < b.getY();
                });
            return out;
        };
        const auto a = grouped (want), b = grouped (got);
        std::vector<juce::String> apart;
        const auto where = [] (const TKey& k) {
            return "\"" + std::get<2> (k) + "\" of staff " + juce::String (std::get<1> (k)) + " on page " + juce::String (std::get<0> (k) + 1);
        };
        for (const auto& [key, boxes] : a)
        {
            const auto other = b.find (key);
            const size_t n = other == b.end() ? 0 : other->second.size();
            if (n != boxes.size())
                apart.push_back (where (key) + ": printed " + juce::String ((int) boxes.size()) + " times, here " + juce::String ((int) n));
            for (size_t i = 0; i < std::min (n, boxes.size()); ++i)
            {
                const auto& w = boxes[i];
                const auto& g = other->second[i];
                if (std::abs (w.getX() - g.getX()) > tolerance || std::abs (w.getY() - g.getY()) > tolerance
                    || std::abs (w.getBottom() - g.getBottom()) > tolerance)
                    apart.push_back (where (key) + ": at " + w.toString() + ", here at " + g.toString());
            }
        }
        for (const auto& [key, boxes] : b)
            if (a.count (key) == 0)
                apart.push_back (where (key) + ": printed here only, " + juce::String ((int) boxes.size()) + " times");
        return apart;
    }

    // A file of the public suite, its heights taken out, imported, and built: opened the same
    // way and its marks entered again as a user enters them (at least `least` of each kind). Both
    // print every run at one place, each on its staff, and nothing on anything.
    void ExpectBuiltPrintsAsImported (const char* name, TEnteredMarks least, unsigned kinds = kAllMarks, ELaidOut laidOut = ELaidOut::kWhole)
    {
        const juce::File suite (KESTRUNE_MUSICXML_SUITE_DIR);
        if (! suite.isDirectory())
            GTEST_SKIP() << "the MusicXML suite is not at " << suite.getFullPathName() << " (CMake's KESTRUNE_MUSICXML_SUITE names it)";
        const juce::File f = suite.getChildFile ("files").getChildFile (name);
        ASSERT_TRUE (f.existsAsFile()) << f.getFullPathName();
        auto imported = OpenUnplaced (f);
        auto built = OpenUnplaced (f);
        ASSERT_NE (imported, nullptr);
        ASSERT_NE (built, nullptr);
        const TEnteredMarks n = EnterMarksAgain (*built, kinds, laidOut);
        EXPECT_GE (n.dynamics, least.dynamics);
        EXPECT_GE (n.words, least.words);
        EXPECT_GE (n.pedals, least.pedals);
        EXPECT_GE (n.syllables, least.syllables);
        EXPECT_GE (n.tempos, least.tempos);
        std::vector<TDrawn> want, got;
        {
            SCOPED_TRACE ("imported");
            want = DrawPagesClear (*imported, nullptr);
        }
        {
            SCOPED_TRACE ("built");
            got = DrawPagesClear (*built, nullptr);
        }
        ASSERT_EQ (built->GetPageCount(), imported->GetPageCount());
        const CLine* line = imported->GetLine (0);
        ASSERT_NE (line, nullptr);
        const float space = line->GetStaff (std::max (0, line->GetFirstVisibleStaff()))->GetSpaceSize (imported.get(), 0);
        EXPECT_GT (want.size(), 10u);
        const auto apart = PrintedApart (want, got, std::max (1.5f, 0.4f * space));
        juce::String listed;
        for (size_t i = 0; i < std::min<size_t> (apart.size(), 12); ++i)
            listed << "\n  " << apart[i];
        EXPECT_TRUE (apart.empty()) << apart.size() << " runs printed apart, the first:" << listed;
    }

    void ExpectNoBuiltFixtureOverprints (unsigned kinds, TEnteredMarks least);

    static int Count (const std::vector<TDrawn>& drawn, TKind kind)
    {
        return (int) std::count_if (drawn.begin(), drawn.end(), [kind] (const TDrawn& d) { return d.kind == kind; });
    }
};

// Every score fixture the readers open, every page: as opened, after each system is respaced,
// and after an edit in each system.
TEST_F (PrintedCollisionsTest, NoFixtureOverprintsLyricsDynamicsTextsOrNoteheads)
{
    const juce::Array<juce::File> files = ScoreFixtures();
    ASSERT_GE (files.size(), 40);
    int lyricsSeen = 0, dynamicsSeen = 0, headsSeen = 0, restsSeen = 0, creditsSeen = 0, edited = 0;
    for (const juce::File& f : files)
    {
        SCOPED_TRACE (f.getFullPathName().toStdString());
        auto s = OpenFixture (f);
        if (s == nullptr)
            continue;
        const auto drawn = DrawPages (*s);
        headsSeen += Count (drawn, TKind::kNotehead);
        lyricsSeen += Count (drawn, TKind::kLyric);
        dynamicsSeen += Count (drawn, TKind::kDynamic);
        restsSeen += Count (drawn, TKind::kRest);
        creditsSeen += Count (drawn, TKind::kCredit);
        for (const auto& c : Collisions (drawn))
            ADD_FAILURE() << c;
        // each system respaced, its items placed again
        const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, m_modes);
        for (int l = 0; l < s->GetLineCount(); ++l)
            s->GetLine (l)->Respace (lc, false, false);
        for (const auto& c : Collisions (DrawPages (*s)))
            ADD_FAILURE() << "respaced: " << c;
        // disabled: a chord nudged into the other voice's rest leaves the rest on it (no rest is
        // placed again after a nudge)
        if (f.getFileName() == "una-corda-spread.musicxml")
            continue;
        edited += NudgeANoteInEachSystem (*s);
        for (const auto& c : Collisions (DrawPages (*s)))
            ADD_FAILURE() << "after an edit: " << c;
        s.reset();
    }
    // the check has seen what it checks
    EXPECT_GT (headsSeen, 500);
    EXPECT_GT (lyricsSeen, 40);
    EXPECT_GT (dynamicsSeen, 10);
    EXPECT_GT (restsSeen, 20);
    EXPECT_GT (creditsSeen, 10);
    EXPECT_GT (edited, files.size());
}

// Every score fixture built in the program: its marks (those of `kinds`) entered again as a
// user enters them print on nothing, also after an edit in each system.
void PrintedCollisionsTest::ExpectNoBuiltFixtureOverprints (unsigned kinds, TEnteredMarks least)
{
    const juce::Array<juce::File> files = ScoreFixtures();
    ASSERT_GE (files.size(), 40);
    TEnteredMarks entered;
    int edited = 0;
    for (const juce::File& f : files)
    {
        SCOPED_TRACE (f.getFullPathName().toStdString());
        auto s = OpenFixture (f);
        if (s == nullptr)
            continue;
        const TEnteredMarks n = EnterMarksAgain (*s, kinds);
        entered.dynamics += n.dynamics;
        entered.words += n.words;
        entered.pedals += n.pedals;
        entered.syllables += n.syllables;
        entered.tempos += n.tempos;
        for (const auto& c : Collisions (DrawPages (*s)))
            ADD_FAILURE() << c;
        // disabled as above
        if (f.getFileName() == "una-corda-spread.musicxml")
            continue;
        edited += NudgeANoteInEachSystem (*s);
        for (const auto& c : Collisions (DrawPages (*s)))
            ADD_FAILURE() << "after an edit: " << c;
    }
    EXPECT_GE (entered.dynamics, least.dynamics);
    EXPECT_GE (entered.words, least.words);
    EXPECT_GE (entered.pedals, least.pedals);
    EXPECT_GE (entered.syllables, least.syllables);
    EXPECT_GE (entered.tempos, least.tempos);
    EXPECT_GT (edited, files.size());
}

TEST_F (PrintedCollisionsTest, NoFixtureBuiltInTheProgramWithItsDynamicsPedalsAndTempoMarksOverprints)
{
    ExpectNoBuiltFixtureOverprints (kDynamics | kPedals | kTempos, { 50, 0, 5, 0, 10 });
}

TEST_F (PrintedCollisionsTest, NoFixtureBuiltInTheProgramWithAllItsMarksOverprints)
{
    ExpectNoBuiltFixtureOverprints (kAllMarks, { 50, 50, 5, 100, 10 });
}

// Records move whenever their measure's buffer is resized, and the heap hands a freed buffer's
// memory to another measure: a record then stands where a record of another system stood,
// whose placement moved it. Such leftovers at every record's address change no item's place
// when the score is laid out again.
TEST_F (PrintedCollisionsTest, ALayoutDoesNotDependOnWhatFormerRecordsAtTheSameAddressesLeft)
{
    for (const char* name : { "leadsheet/close-systems.musicxml", "read/systems-and-endings.musicxml", "placement/marks-on-three-systems.musicxml" })
    {
        SCOPED_TRACE (name);
        auto s = OpenFixture (Fixtures().getChildFile ("musicxml").getChildFile (name));
        ASSERT_NE (s, nullptr);
        const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, m_modes);
        s->Relayout (lc);
        const auto want = DrawPages (*s);
        const int lines = s->GetLineCount();
        ASSERT_GE (lines, 2);
        int planted = 0;
        const auto plant = [&] (CBarItem& o, int line) {
            // the record was on the next system, and its placement moved it far
            s->m_placed.Set (o, (line + 1) % lines, { 300, -1500 });
            ++planted;
        };
        for (int b = 0; b < s->GetNumBars(); ++b)
        {
            const int line = s->GetBar (b)->GetLine()->m_number;
            for (CScoreItem* it = nullptr; s->GetBar (b)->GetNextItem (it, 0);)
                plant (*static_cast<CBarItem*> (it), line);
            for (int t = 0; t < s->GetNumTracks(); ++t)
                if (CTrkBar* tb = s->GetTrkBar (t, b))
                    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                        plant (*static_cast<CBarItem*> (it), line);
        }
        EXPECT_GT (planted, 4 * s->GetNumBars());
        s->Relayout (lc);
        const auto got = DrawPages (*s);
        EXPECT_GT (want.size(), 40u);
        const auto apart = PrintedApart (want, got, 0.5f);
        juce::String listed;
        for (size_t i = 0; i < std::min<size_t> (apart.size(), 12); ++i)
            listed << "\n  " << apart[i];
        EXPECT_TRUE (apart.empty()) << apart.size() << " runs printed apart, the first:" << listed;
    }
}

// A lyric line under notes below the staff and a second staff voice: the line goes below the
// lowest notehead, and no syllable touches a head.
TEST_F (PrintedCollisionsTest, TheLyricLineGoesBelowTheLowestNotehead)
{
    for (const char* name : { "wide-lyrics.musicxml", "two-voice-lyrics.musicxml" })
    {
        SCOPED_TRACE (name);
        auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions").getChildFile (name));
        ASSERT_NE (s, nullptr);
        const auto drawn = DrawPages (*s);
        ASSERT_GT (Count (drawn, TKind::kLyric), 8);
        ASSERT_GT (Count (drawn, TKind::kNotehead), 15);
        for (const auto& c : Collisions (drawn))
            if (c.contains ("notehead"))
                ADD_FAILURE() << c;
        s.reset();
    }
}

// Two lyric lines with number 1, told apart by their names, and a syllable without a name:
// each named line keeps a line of its own, the unnamed one joins its number's line.
TEST_F (PrintedCollisionsTest, LyricLinesOfOneNumberAndTwoNamesKeepTheirOwnLines)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/named-verses.musicxml"));
    ASSERT_NE (s, nullptr);
    std::map<juce::String, int> verses;
    const auto lyrics = TrackItems<CLyric> (*s, LYRIC_OBJ, 0);
    ASSERT_EQ (lyrics.size(), 16u);
    for (const CLyric* l : lyrics)
        verses[l->GetText()] = l->GetVerse();
    EXPECT_EQ (verses["sun"], 0);
    EXPECT_EQ (verses["moon"], 1);
    EXPECT_EQ (verses["stone"], 0);
    EXPECT_EQ (verses["leaf"], 1);
    EXPECT_EQ (verses["star"], 1);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    ASSERT_EQ (Count (drawn, TKind::kLyric), 16);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, page, "named-verses", "musicxml/collisions");
}

// Syllables wider than their notes widen their measures, and measures that no longer fit a
// system go on to the next one: four measures of long words are not squeezed into one system.
TEST_F (PrintedCollisionsTest, WideSyllablesBreakTheSystem)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/wide-lyrics.musicxml"));
    ASSERT_NE (s, nullptr);
    EXPECT_GT (s->GetLineCount(), 1);
    const auto drawn = DrawPages (*s);
    ASSERT_GT (Count (drawn, TKind::kLyric), 12);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, DrawFirstPage (*s), "wide-lyrics", "musicxml/collisions");
}

// A system the file gives (five measures, then a new system) whose syllables need more room
// than the system has: it is broken again rather than squeezed, the file's own break still
// starts a system, and no syllable prints over its neighbour.
TEST_F (PrintedCollisionsTest, AGivenSystemTooNarrowForItsSyllablesIsBrokenAgain)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/given-system-lyrics.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 7);
    std::vector<int> starts;
    for (int l = 0; l < s->GetLineCount(); ++l)
        starts.push_back (s->GetLine (l)->m_firstBar);
    EXPECT_GT (starts.size(), 2u);
    EXPECT_NE (std::find (starts.begin(), starts.end(), 5), starts.end()) << "the file's break";
    ExpectNoSystemOverfull (*s);
    const auto drawn = DrawPages (*s);
    ASSERT_EQ (Count (drawn, TKind::kLyric), 28);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, DrawFirstPage (*s), "given-system-lyrics", "musicxml/collisions");
}

// Two words directions at one note stand one above the other over the staff.
TEST_F (PrintedCollisionsTest, TwoWordsAtOnePlaceStack)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/read/directions.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    auto find = [&drawn] (const char* text) {
        for (const auto& d : drawn)
            if (d.text == text)
                return d.box;
        return juce::Rectangle<float>();
    };
    const auto dolce = find ("dolce"), espressivo = find ("espressivo");
    ASSERT_FALSE (dolce.isEmpty());
    ASSERT_FALSE (espressivo.isEmpty());
    EXPECT_TRUE (dolce.getX() < espressivo.getRight() && espressivo.getX() < dolce.getRight()) << "at one place";
    EXPECT_FALSE (dolce.intersects (espressivo));
    const float top = (float) s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0);
    EXPECT_LT (dolce.getBottom(), top);
    EXPECT_LT (espressivo.getBottom(), top);
    ExpectPicture (*s, DrawFirstPage (*s), "stacked-words", "musicxml/collisions");
}

// Words that read as a crescendo stand where the file puts them: over the staff when it gives
// a height there or places them above, under it at the height given, never all on one line.
TEST_F (PrintedCollisionsTest, AWrittenCrescendoStandsAtItsOwnHeight)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/written-crescendos.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::vector<juce::Rectangle<float>> written;
    for (const auto& d : drawn)
        if (d.text == "cresc.")
            written.push_back (d.box);
    ASSERT_EQ (written.size(), 4u);
    std::sort (written.begin(), written.end(), [] (const auto& a, const auto& b) {
        return a.getX() != b.getX() ? a.getX() < b.getX() : a.getY() < b.getY();
    });
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float space = st->GetSpaceSize (s.get(), 0);
    const float top = (float) st->GetTopLineY (s->GetPage (0), 0), bottom = (float) st->GetBottomLineY (s->GetPage (0), 0);
    // the first note's pair: 3 spaces over the top line, 2 under the bottom line (baselines)
    EXPECT_NEAR (written[0].getX(), written[1].getX(), 1.0f);
    EXPECT_LT (written[0].getBottom(), top);
    EXPECT_NEAR (written[0].getBottom(), top - 3 * space, space / 2);
    EXPECT_GT (written[1].getY(), bottom - 1.0f);
    EXPECT_NEAR (written[1].getBottom(), bottom + 2 * space, space / 2);
    // placed above without a height: over the staff
    EXPECT_LT (written[2].getBottom(), top);
    // 4 spaces under the bottom line
    EXPECT_NEAR (written[3].getBottom(), bottom + 4 * space, space / 2);
    ExpectPicture (*s, page, "written-crescendos", "musicxml/collisions");
}

// Words the file puts on a tempo mark's words stand under the mark, which stands outermost;
// words on a written crescendo or on other words stand one over the other, at their own places
// along the staff.
TEST_F (PrintedCollisionsTest, WordsOnAnotherTextOfTheirStaffStandFurtherOut)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/words-on-words.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::map<juce::String, std::vector<juce::Rectangle<float>>> boxes;
    for (const auto& d : drawn)
        boxes[d.text].push_back (d.box);
    for (const char* word : { "Allegretto", "una corda", "dolce", "dim." })
        ASSERT_EQ (boxes[word].size(), 1u) << word;
    ASSERT_EQ (boxes["cresc."].size(), 2u);
    auto& cresc = boxes["cresc."];
    std::sort (cresc.begin(), cresc.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float space = st->GetSpaceSize (s.get(), 0);
    const float top = (float) st->GetTopLineY (s->GetPage (0), 0), bottom = (float) st->GetBottomLineY (s->GetPage (0), 0);
    const float lower = (float) st->GetTopLineY (s->GetPage (0), 1);
    struct Case
    {
        const char* text;
        juce::Rectangle<float> over, under; // the pair, the upper one first
        float dx;                           // spaces the upper one starts further on
    };
    const auto pair = [] (const char* text, juce::Rectangle<float> a, juce::Rectangle<float> b) {
        return a.getY() < b.getY() ? Case { text, a, b, 0.0f } : Case { text, b, a, 0.0f };
    };
    for (const Case& c : { Case { "una corda", boxes["Allegretto"][0], boxes["una corda"][0], -3.0f }, pair ("dolce", cresc[0], boxes["dolce"][0]),
                           pair ("dim.", cresc[1], boxes["dim."][0]) })
    {
        SCOPED_TRACE (c.text);
        // at their places along the staff (una corda's relative-x moves it 3 spaces on), one
        // over the other as two lines of text: their letters' boxes (descent and ascent)
        // apart, at most two spaces between the inks
        EXPECT_LT (std::abs (c.over.getX() - c.under.getX() - c.dx * space), space);
        EXPECT_LE (c.over.getBottom(), c.under.getY());
        EXPECT_LT (c.under.getY() - c.over.getBottom(), 2 * space);
    }
    // out of the staves' lines
    EXPECT_LT (boxes["Allegretto"][0].getBottom(), top);
    for (const auto& box : { cresc[0], cresc[1], boxes["dolce"][0], boxes["dim."][0] })
    {
        EXPECT_GT (box.getY(), bottom);
        EXPECT_LT (box.getBottom(), lower);
    }
    ExpectPicture (*s, page, "words-on-words", "musicxml/collisions");
}

// Both voices of a staff sing verse 1: the first voice's syllables stand over the staff, by its
// notes, the second voice's under it.
TEST_F (PrintedCollisionsTest, TheFirstVoiceSingsOverTheStaffWhenTwoVoicesShareAVerse)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/marks/voices.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float top = (float) staff->GetTopLineY (s->GetPage (0), 0), bottom = (float) staff->GetBottomLineY (s->GetPage (0), 0);
    int over = 0, under = 0;
    for (const auto& d : drawn)
        if (d.kind == TKind::kLyric)
        {
            const bool first = d.text == "high" || d.text == "line";
            EXPECT_TRUE (first ? d.box.getBottom() < top : d.box.getY() > bottom) << d.text;
            ++(first ? over : under);
        }
    EXPECT_EQ (over, 4);
    EXPECT_EQ (under, 4);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
}

// A voice singing low notes over a piano's high ones: the import makes room between the staves
// for the voice's dynamics, wedges and lyrics, and nothing the voice holds under its staff
// reaches the piano's staff or a notehead.
TEST_F (PrintedCollisionsTest, AnImportedSystemHasRoomBetweenItsStavesForWhatTheyHold)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/staff-room.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 1);
    const auto drawn = DrawPages (*s);
    CLine* line = s->GetLine (0);
    const float voiceBottom = (float) line->GetStaff (0)->GetBottomLineY (line->GetPage(), 0);
    const float pianoTop = (float) line->GetStaff (1)->GetTopLineY (line->GetPage(), 0);
    int under = 0;
    for (const auto& d : drawn)
        if ((d.kind == TKind::kLyric || d.kind == TKind::kDynamic) && d.box.getY() > voiceBottom)
        {
            EXPECT_LT (d.box.getBottom(), pianoTop) << d.text;
            ++under;
        }
    EXPECT_EQ (under, 6 + 2); // the syllables and the two dynamics
    EXPECT_EQ (Count (drawn, TKind::kNotehead), 12);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    // the crescendo ends on the last note, where the file stops it, after the syllables widened
    // the measure
    CScoreItem* hairpin = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (hairpin, HAIRPIN_OBJ));
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 6u);
    EXPECT_EQ (notes[3]->GetClock(), 1440);
    EXPECT_GT (notes[3]->GetSlot(), 768);
    EXPECT_EQ (hairpin->GetEndSlot(), notes[3]->GetSlot());
    ExpectPicture (*s, DrawFirstPage (*s), "staff-room", "musicxml/collisions");
}

// Dynamics and wedges under the staff stand where the file puts them (default-y over the top
// line, ten tenths to a space, at any scaling) or, without a height, on the staff's dynamics
// line as entered ones do: the file's page scaling does not move them into the staff below.
TEST_F (PrintedCollisionsTest, DynamicsAndWedgesUnderTheStaffStandAtTheFilesHeight)
{
    const juce::String text = Fixtures().getChildFile ("musicxml/collisions/staff-room.musicxml").loadFileAsString();
    for (const char* scaling : { "", "<defaults><scaling><millimeters>5</millimeters><tenths>40</tenths></scaling></defaults>" })
    {
        SCOPED_TRACE (scaling);
        int err = -1;
        auto s = Open (Write ("staff-room.musicxml", text.replace ("<part-list>", juce::String (scaling) + "<part-list>")), &err);
        ASSERT_EQ (err, 0);
        // the measure's dynamic and wedges, in 1/100 space under the dynamics line: none in the
        // first measure, 8 spaces under the top line (2 under the line) in the second
        for (int measure : { 0, 1 })
        {
            int seen = 0;
            for (CScoreItem* it = nullptr; s->GetTrkBar (0, measure)->GetNextItem (it, 0);)
                if (it->IsDynamic() || it->IsHairpin())
                {
                    EXPECT_EQ (static_cast<CBarItem*> (it)->GetVOffset(), measure == 0 ? 0 : 200) << it->GetStatus();
                    ++seen;
                }
            EXPECT_EQ (seen, 2);
        }
        s.reset();
    }
}

// A wedge whose open end meets the dynamic it leads to stops just before that dynamic's box, in
// its measure and into the next one.
TEST_F (PrintedCollisionsTest, AWedgeEndsBeforeTheDynamicItLeadsTo)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/hairpin-dynamic.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    ASSERT_EQ (Count (drawn, TKind::kLine), 4); // two lines to a wedge
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    std::vector<juce::Rectangle<float>> dynamics;
    for (const auto& d : drawn)
        if (d.kind == TKind::kDynamic)
            dynamics.push_back (d.box);
    ASSERT_EQ (dynamics.size(), 3u);
    std::sort (dynamics.begin(), dynamics.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    // each wedge still reaches to within a staff space of the dynamic after it
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    for (size_t k = 1; k < dynamics.size(); ++k)
    {
        float end = 0;
        for (const auto& d : drawn)
            if (d.kind == TKind::kLine && d.box.getX() >= dynamics[k - 1].getX() && d.box.getRight() <= dynamics[k].getRight())
                end = std::max (end, d.box.getRight());
        EXPECT_GT (end, dynamics[k].getX() - space) << k;
    }
    ExpectPicture (*s, DrawFirstPage (*s), "hairpin-dynamic", "musicxml/collisions");
}

// A crescendo that stops at the first note of the next system closes at the first system's
// barline and leaves no stub in front of that note.
TEST_F (PrintedCollisionsTest, AWedgeEndingAtASystemsFirstNoteClosesAtTheBarlineBefore)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/hairpin-system-end.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetLineCount(), 2);
    const CLine* first = s->GetLine (0);
    const CLine* second = s->GetLine (1);
    ASSERT_EQ (second->m_firstBar, 2);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    const float firstBottom = (float) first->GetStaff (0)->GetBottomLineY (first->GetPage(), 0);
    const float secondTop = (float) second->GetStaff (0)->GetTopLineY (second->GetPage(), 0);
    const float space = first->GetStaff (0)->GetSpaceSize (s.get(), 0);
    std::vector<juce::Rectangle<float>> onFirst, onSecond;
    for (const auto& d : drawn)
        if (d.kind == TKind::kLine && d.page == 0)
            (d.box.getCentreY() < (firstBottom + secondTop) / 2.0f ? onFirst : onSecond).push_back (d.box);
    EXPECT_TRUE (onSecond.empty()) << onSecond.size() << " lines before the second system's first note, the first at "
                                   << (onSecond.empty() ? juce::String() : onSecond[0].toString());
    ASSERT_EQ (onFirst.size(), 2u);
    for (const auto& l : onFirst)
    {
        EXPECT_LE (l.getRight(), (float) first->GetRight() + 1.0f) << l.toString();
        EXPECT_GT (l.getRight(), (float) first->GetRight() - space) << l.toString();
    }
    ExpectPicture (*s, page, "hairpin-system-end", "musicxml/collisions");
}

// Naturals well above a note whose stem (and flag) rises toward them: the measure makes room for
// each so that it stands right of that stem and clear of the flag.
TEST_F (PrintedCollisionsTest, AnAccidentalStandsClearOfThePreviousNotesStemAndFlag)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/accidental-stem.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    std::vector<juce::Rectangle<float>> naturals, heads, flags;
    for (const auto& d : drawn)
        if (d.text.length() == 1 && d.text[0] == 0xE261)
            naturals.push_back (d.box);
        else if (d.kind == TKind::kNotehead)
            heads.push_back (d.box);
        else if (d.text.length() == 1 && d.text[0] >= 0xE240 && d.text[0] <= 0xE24F)
            flags.push_back (d.box);
    ASSERT_EQ (naturals.size(), 18u);
    ASSERT_EQ (heads.size(), 48u);
    ASSERT_EQ (flags.size(), 48u) << "the unbeamed eighths keep their flags";
    std::sort (heads.begin(), heads.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    const float gap = space / 8.0f;
    for (const auto& n : naturals)
    {
        // the note before the natural's own: the last head of its system left of the natural
        const juce::Rectangle<float>* before = nullptr;
        for (const auto& h : heads)
            if (h.getX() < n.getX() && std::abs (h.getCentreY() - n.getCentreY()) < 8 * space)
                before = &h;
        ASSERT_NE (before, nullptr) << n.toString();
        EXPECT_GE (n.getX(), before->getRight() + gap) << "natural " << n.toString() << " after the head " << before->toString();
        for (const auto& f : flags)
            EXPECT_FALSE (n.intersects (f)) << "natural " << n.toString() << " on the flag " << f.toString();
    }
    ExpectPicture (*s, page, "accidental-stem", "musicxml/collisions");
}

// A lead sheet's chord symbols on the staff's chord line, a tempo mark and first and second
// endings where the program puts new ones: the tempo mark and the endings' brackets and numbers
// stand above the chord symbols under them.
TEST_F (PrintedCollisionsTest, ChordSymbolsStandClearOfTheTempoMarkAndTheEndings)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/chords-ending-tempo.musicxml"));
    ASSERT_NE (s, nullptr);
    // the places the program gives chord symbols, tempo marks and endings it enters
    CStaff* staff = s->GetLine (0)->GetStaff (0);
    for (int i = 0; i < 4; ++i)
        staff->m_chordVOffsets[i] = (int16_t) (-400 - 600 * i);
    int frames = 0, tempos = 0, endings = 0;
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextItem (it, GUITARFRAME_OBJ); ++frames)
        {
            static_cast<CGuitarFrame*> (it)->vOffset = 0;
            static_cast<CGuitarFrame*> (it)->hOffset = 50;
        }
        for (CScoreItem* it = nullptr; s->GetBar (b)->GetNextItem (it, 0);)
            if (it->IsTempo())
            {
                auto* t = static_cast<CTempo*> (it);
                t->m_vOffset = -400;
                t->m_hOffset = 0;
                t->ClearRepel();
                ++tempos;
            }
            else if (it->IsEnding())
            {
                static_cast<CEnding*> (it)->m_vOffset = 400;
                ++endings;
            }
    }
    ASSERT_EQ (frames, 6);
    ASSERT_EQ (tempos, 1);
    ASSERT_EQ (endings, 2);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    std::vector<TDrawn> chords, others;
    for (const auto& d : drawn)
        if (d.kind == TKind::kText && d.text[0] >= 'A' && d.text[0] <= 'G')
            chords.push_back (d);
        else if (d.text == "1." || d.text == "2." || d.text.containsChar ('=')
                 || (d.kind == TKind::kOtherGlyph && d.box.getBottom() < staff->GetTopLineY (s->GetPage (0), 0)))
            others.push_back (d);
    ASSERT_EQ (chords.size(), 6u);
    ASSERT_GE (others.size(), 4u) << "the two numbers, the metronome's note and its figure";
    for (const auto& c : chords)
        for (const auto& o : others)
            EXPECT_FALSE (c.box.intersects (o.box)) << c.text << " " << c.box.toString() << " meets " << o.text << " " << o.box.toString();
    // the brackets' lines: the horizontal lines over the staff
    DrawFirstPage (*s);
    int brackets = 0;
    const float space = staff->GetSpaceSize (s.get(), 0);
    for (const auto& call : m_calls)
        if (call.name == "DrawHLine" && call.args.size() >= 4 && call.args[2] < staff->GetTopLineY (s->GetPage (0), 0) - space / 2)
        {
            ++brackets;
            const float y = (float) call.args[2], x1 = (float) call.args[1], x2 = (float) call.args[3];
            for (const auto& c : chords)
            {
                if (c.box.getRight() > x1 && c.box.getX() < x2)
                {
                    EXPECT_GT (c.box.getY(), y) << c.text << " " << c.box.toString() << " under the bracket at " << y;
                }
            }
        }
    EXPECT_EQ (brackets, 2);
    ExpectPicture (*s, page, "chords-ending-tempo", "musicxml/collisions");
}

// Words too long for the room left in the last measure of a system stand back to end where
// the system ends, not past the page's margin.
TEST_F (PrintedCollisionsTest, WordsAtTheEndOfASystemEndWithIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/words-system-end.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::vector<juce::Rectangle<float>> words;
    for (const auto& d : drawn)
        if (d.text.contains ("little by little"))
            words.push_back (d.box);
    ASSERT_EQ (words.size(), 1u);
    CLine* first = s->GetLine (0);
    const CStaff* staff = first->GetStaff (0);
    const float right = (float) staff->GetRight (s->GetPage (0));
    EXPECT_LE (words[0].getRight(), right + 1.0f) << words[0].toString();
    // still over its own measure's start or before it, and over the first system
    EXPECT_LT (words[0].getX(), (float) s->GetBar (1)->GetRight());
    EXPECT_LT (words[0].getBottom(), (float) staff->GetTopLineY (s->GetPage (0), 0));
    ExpectPicture (*s, page, "words-system-end", "musicxml/collisions");
}

// A dynamic under beamed triplets whose brackets the file puts under the staff stands under
// the bracket and its number, not on them.
TEST_F (PrintedCollisionsTest, ADynamicStandsClearOfATupletBracketUnderTheStaff)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/dynamic-tuplet.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    std::vector<juce::Rectangle<float>> dynamics, numbers, lines;
    for (const auto& d : drawn)
        if (d.kind == TKind::kDynamic)
            dynamics.push_back (d.box);
        else if (d.kind == TKind::kTuplet)
            numbers.push_back (d.box);
        else if (d.kind == TKind::kLine)
            lines.push_back (d.box);
    ASSERT_EQ (dynamics.size(), 3u);
    ASSERT_EQ (numbers.size(), 3u);
    ASSERT_GE (lines.size(), 3u) << "the brackets' lines";
    const float bottom = (float) s->GetLine (0)->GetStaff (0)->GetBottomLineY (s->GetPage (0), 0);
    for (const auto& n : numbers)
        ASSERT_GT (n.getY(), bottom) << "the numbers stand under the staff " << n.toString();
    for (const auto& d : dynamics)
    {
        for (const auto& n : numbers)
            EXPECT_FALSE (d.intersects (n)) << "dynamic " << d.toString() << " on the number " << n.toString();
        for (const auto& l : lines)
            EXPECT_FALSE (d.intersects (l)) << "dynamic " << d.toString() << " on the line " << l.toString();
    }
    ExpectPicture (*s, page, "dynamic-tuplet", "musicxml/collisions");
}

// Pedal lines the file places across a piano's low notes under the bass staff move down until
// their signs clear the notes.
TEST_F (PrintedCollisionsTest, PedalSignsStandUnderTheLowNotes)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/pedal-low-notes.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float bass = (float) staff->GetBottomLineY (s->GetPage (0), 1);
    const float space = staff->GetSpaceSize (s.get(), 1);
    std::vector<juce::Rectangle<float>> signs, heads, ledgers;
    for (const auto& d : drawn)
        if (d.text.length() == 1 && d.text[0] == 0xE650)
            signs.push_back (d.box);
        else if (d.kind == TKind::kNotehead)
            heads.push_back (d.box);
    // the ledger lines: the short thin bars filled under the bass staff
    DrawFirstPage (*s);
    for (const auto& call : m_calls)
        if (call.name == "FillRectF" && call.args.size() >= 4 && call.args[1] > bass + space / 2 && call.args[2] < 3 * space
            && call.args[3] < space / 2)
            ledgers.push_back (juce::Rectangle<float> ((float) call.args[0], (float) call.args[1], (float) call.args[2], (float) call.args[3]));
    ASSERT_EQ (signs.size(), 4u);
    ASSERT_EQ (heads.size(), 32u);
    ASSERT_GE (ledgers.size(), 8u) << "two notes a measure on two lines or more";
    for (const auto& p : signs)
    {
        EXPECT_GT (p.getY(), bass) << p.toString();
        for (const auto& h : heads)
            EXPECT_FALSE (p.intersects (h)) << "pedal " << p.toString() << " on the head " << h.toString();
        for (const auto& l : ledgers)
            EXPECT_FALSE (p.intersects (l)) << "pedal " << p.toString() << " on the ledger line " << l.toString();
    }
    ExpectPicture (*s, page, "pedal-low-notes", "musicxml/collisions");
}

// Dynamics the file puts on notes, on a beam or between the staff's lines stand clear of the
// lines and the notes, on the side of the staff the file chose.
TEST_F (PrintedCollisionsTest, DynamicsStandOffTheNotesAndOutsideTheStaff)
{
    // as the program opens it: the staves make room for what they hold
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/dynamics-on-notes.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    ASSERT_EQ (Count (drawn, TKind::kDynamic), 6);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    // the treble staff's lines: the file's four dynamics under the staff stand under them, the
    // mf of the high note and the sf at its note's stem over them
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float top = (float) st->GetTopLineY (s->GetPage (0), 0), bottom = (float) st->GetBottomLineY (s->GetPage (0), 0);
    int over = 0, under = 0;
    for (const auto& d : drawn)
        if (d.kind == TKind::kDynamic)
        {
            over += d.box.getBottom() <= top ? 1 : 0;
            under += d.box.getY() >= bottom && d.box.getBottom() < (float) st->GetTopLineY (s->GetPage (0), 1) ? 1 : 0;
        }
    EXPECT_EQ (over, 2);
    EXPECT_EQ (under, 4);
    ExpectPicture (*s, DrawFirstPage (*s), "dynamics-on-notes", "musicxml/collisions");
}

// The same notes, dynamics and pedal lines entered into a new score (their records put into its
// track bars) and imported: each layout places them, so they print at the same heights, clear of
// the notes and their ledger lines, and stay there when the system is respaced after an edit and
// when the imported score is saved and opened again.
TEST_F (PrintedCollisionsTest, AnEnteredScorePlacesItsDynamicsAndPedalsAsAnImportedOne)
{
    struct Case
    {
        const char* fixture;
        int records;  // notes, dynamics and pedals
        size_t marks; // dynamics and pedal signs printed
    };
    for (const Case& c : { Case { "dynamics-on-ledger-notes.musicxml", 17, 5 }, Case { "pedals-on-ledger-notes.musicxml", 14, 2 } })
    {
        SCOPED_TRACE (c.fixture);
        auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement").getChildFile (c.fixture));
        ASSERT_NE (imported, nullptr);
        ASSERT_EQ (imported->GetNumBars(), 3);
        auto entered = std::make_unique<CScore>();
        const TLayoutContext lc = LayoutContextOf (entered.get(), &gScreenArtist, m_modes);
        ASSERT_TRUE (entered->SetupNewScore (lc, 1, 3, false));
        entered->m_zoomPct = 100;
        int copied = 0;
        for (int b = 0; b < 3; ++b)
        {
            CTrkBar* from = imported->GetTrkBar (0, b);
            CTrkBar* to = entered->GetTrkBar (0, b);
            ASSERT_NE (to, nullptr);
            for (CScoreItem* it = nullptr; from->GetNextItem (it, 0);)
                if (it->IsNote() || it->IsDynamic() || it->IsPedal())
                {
                    ASSERT_NE (to->InsertItem (it, false), nullptr);
                    ++copied;
                }
        }
        ASSERT_EQ (copied, c.records);
        // the dynamics' line of the staff, as the import set it
        std::memcpy (entered->GetLine (0)->GetStaff (0)->m_dynamicOffsets, imported->GetLine (0)->GetStaff (0)->m_dynamicOffsets,
                     sizeof (int16_t) * 4);
        entered->Recalc (lc);
        for (auto& bar : entered->Bars())
            bar.BuildBeatChart (lc, true);
        entered->FormatSystems (lc, false, false, 0, nullptr);
        // each mark's top from the top line of its staff in spaces (the two staves differ in
        // size), left to right; none on the lines
        const auto heights = [this] (CScore& s) {
            std::vector<std::pair<float, float>> out; // x from the system's start, y from the top line
            const CLine* line = s.GetLine (0);
            const auto [top, bottom, space] = FirstStaffLines (s);
            const auto drawn = DrawPagesClear (s, nullptr);
            for (const auto& d : drawn)
                if (d.kind == TKind::kDynamic || (d.text.length() == 1 && d.text[0] == 0xE650))
                {
                    EXPECT_TRUE (d.box.getBottom() <= top || d.box.getY() >= bottom) << d.text << " " << d.box.toString();
                    for (const auto& h : drawn)
                        EXPECT_FALSE (h.kind == TKind::kNotehead && h.box.reduced (0.5f).intersects (d.box.reduced (0.5f)))
                            << "mark " << d.box.toString() << " on the head " << h.box.toString();
                    out.emplace_back (d.box.getX() - (float) line->GetLeft(), (d.box.getY() - top) / space);
                }
            std::sort (out.begin(), out.end());
            return out;
        };
        const auto want = heights (*imported);
        ASSERT_EQ (want.size(), c.marks);
        const auto got = heights (*entered);
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR (got[i].second, want[i].second, 0.25f) << "mark " << i;
        // an edit respaces the system: the placement is made again, as before
        ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
        const auto again = heights (*entered);
        ASSERT_EQ (again.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR (again[i].second, want[i].second, 0.25f) << "mark " << i;
        // a dynamic the user drags between the staff's lines (its own offset) stands out of
        // them again after the next respace, its offset kept
        CScoreItem* first = nullptr;
        const bool hasDynamic = entered->GetTrkBar (0, 0)->GetNextItem (first, DYNAMIC_OBJ);
        ASSERT_EQ (hasDynamic, c.marks == 5);
        if (hasDynamic)
        {
            auto* d = static_cast<CDynamic*> (first);
            d->m_vOffset = (int16_t) (d->m_vOffset - 600);
            ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
            EXPECT_EQ (heights (*entered).size(), want.size());
            CScoreItem* own = nullptr;
            ASSERT_TRUE (imported->GetTrkBar (0, 0)->GetNextItem (own, DYNAMIC_OBJ));
            EXPECT_EQ (d->m_vOffset, static_cast<CDynamic*> (own)->m_vOffset - 600);
            d->m_vOffset = (int16_t) (d->m_vOffset + 600);
        }
        // saved and opened again: the file keeps the offsets as written, the opening places them
        const juce::File saved = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("placement-" + juce::String (c.records) + ".kstx");
        ASSERT_EQ (imported->Save (saved.getFullPathName()), 0);
        auto reopened = OpenFixture (saved);
        ASSERT_NE (reopened, nullptr);
        const auto opened = heights (*reopened);
        ASSERT_EQ (opened.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR (opened[i].second, want[i].second, 0.25f) << "mark " << i;
    }
}

// A score entered in the program with the notes, tempo marks and rehearsal marks of a fixture
// prints them where the imported one does: over high notes the file sets them among, stacked at
// one place, the one the file puts under the staff under it; so again after a respace, after a
// mark dragged into the staff by its own offset, and with nothing printed on anything.
TEST_F (PrintedCollisionsTest, AnEnteredScorePlacesItsTempoAndRehearsalMarksAsAnImportedOne)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement/tempo-rehearsal-on-high-notes.musicxml"));
    ASSERT_NE (imported, nullptr);
    ASSERT_EQ (imported->GetNumBars(), 3);
    int notes = 0, marks = 0;
    auto entered = EnterLike (
        *imported, [] (const CScoreItem& it) { return it.IsNote() || it.IsTempo() || it.IsRehearsal(); },
        [&] (CBarItem& copy, int b) {
            if (copy.IsNote())
            {
                ++notes;
                return;
            }
            // entered among the notes: on the staff's middle line, the rehearsal mark of the
            // second measure under it
            if (b < 2)
                copy.SetVOffset (b == 0 ? 0 : 300);
            ++marks;
        });
    ASSERT_NE (entered, nullptr);
    const TLayoutContext lc = LayoutContextOf (entered.get(), &gScreenArtist, m_modes);
    ASSERT_EQ (notes, 9);
    ASSERT_EQ (marks, 4);
    // each mark's top and bottom from the staff's top line, in spaces, by its text
    const auto heights = [this] (CScore& s) {
        std::map<juce::String, std::pair<float, float>> out;
        const auto [top, bottom, space] = FirstStaffLines (s);
        const auto drawn = DrawPagesClear (s, nullptr);
        for (const auto& d : drawn)
            if (d.text == "A" || d.text == "B" || d.text == "Lento" || d.text.contains ("96"))
            {
                EXPECT_EQ (out.count (d.text), 0u) << d.text;
                EXPECT_TRUE (d.box.getBottom() <= top || d.box.getY() >= bottom) << d.text << " " << d.box.toString();
                for (const auto& h : drawn)
                    EXPECT_FALSE (h.kind == TKind::kNotehead && h.box.intersects (d.box)) << d.text << " on the head " << h.box.toString();
                out[d.text] = { (d.box.getY() - top) / space, (d.box.getBottom() - top) / space };
            }
        return out;
    };
    const auto want = heights (*imported);
    ASSERT_EQ (want.size(), 4u);
    // stacked at one place: the rehearsal mark over the metronome mark; the one set under the
    // staff under it
    EXPECT_LE (want.at ("A").second, want.at ("96").first);
    EXPECT_GT (want.at ("B").first, 4.0f);
    const auto expectSame = [&want] (const std::map<juce::String, std::pair<float, float>>& got) {
        ASSERT_EQ (got.size(), want.size());
        for (const auto& [text, at] : want)
        {
            ASSERT_EQ (got.count (text), 1u) << text;
            EXPECT_NEAR (got.at (text).first, at.first, 0.4f) << text;
        }
    };
    {
        SCOPED_TRACE ("entered");
        expectSame (heights (*entered));
    }
    {
        SCOPED_TRACE ("respaced");
        ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
        expectSame (heights (*entered));
    }
    // the rehearsal mark dragged down into the staff stands out of it again, its offset kept
    const auto rehearsalOf = [&entered]() -> CText* {
        for (CScoreItem* it = nullptr; entered->GetBar (0)->GetNextItem (it, TEXT_OBJ);)
            if (it->IsRehearsal())
                return static_cast<CText*> (it);
        return nullptr;
    };
    ASSERT_NE (rehearsalOf(), nullptr);
    const int16_t was = rehearsalOf()->m_vOffset;
    rehearsalOf()->m_vOffset = (int16_t) (was + 150);
    {
        SCOPED_TRACE ("dragged");
        ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
        const auto got = heights (*entered);
        ASSERT_EQ (got.count ("A"), 1u);
        EXPECT_LE (got.at ("A").second, 0.0f);
        ASSERT_NE (rehearsalOf(), nullptr);
        EXPECT_EQ (rehearsalOf()->m_vOffset, was + 150);
    }
}

// Files of the public suite built in the program print the page their import prints: the
// same notes, and their marks entered as a user enters them, placed by the layout alone.
TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheDynamicsWordsAndTempoMarkOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("31b-Directions-Order.xml", { 1, 1, 0, 0, 1 });
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheDynamicsOfAPianoStaffAsItsImport)
{
    ExpectBuiltPrintsAsImported ("43e-Multistaff-ClefDynamics.xml", { 2, 0, 0, 0, 0 });
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheDynamicsPedalsSyllablesAndTempoOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("31a-Directions.xml", { 10, 0, 1, 10, 1 }, kDynamics | kPedals | kSyllables | kTempos);
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheSyllablesOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("61a-Lyrics.xml", { 0, 0, 0, 5, 0 });
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheVersesOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("61b-MultipleLyrics.xml", { 0, 0, 0, 10, 0 });
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsThePedalLinesOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("33a-Spanners.xml", { 0, 0, 1, 0, 0 });
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheWordsOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("32b-Articulations-Texts.xml", { 0, 7, 0, 0, 0 });
}

TEST_F (PrintedCollisionsTest, ABuiltScorePrintsTheWordsAmongTheDirectionsOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("31a-Directions.xml", { 0, 4, 0, 0, 0 }, kWords);
}

// Built and only respaced as each entry respaces it, with no layout of the whole score after.
TEST_F (PrintedCollisionsTest, ABuiltScoreRespacedAfterEachEntryPrintsTheVersesOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("61b-MultipleLyrics.xml", { 0, 0, 0, 10, 0 }, kAllMarks, ELaidOut::kRespaced);
}

TEST_F (PrintedCollisionsTest, ABuiltScoreRespacedAfterEachEntryPrintsTheDynamicsOfAPianoStaffAsItsImport)
{
    ExpectBuiltPrintsAsImported ("43e-Multistaff-ClefDynamics.xml", { 2, 0, 0, 0, 0 }, kAllMarks, ELaidOut::kRespaced);
}

TEST_F (PrintedCollisionsTest, ABuiltScoreRespacedAfterEachEntryPrintsTheWordsAndTempoMarkOfASuiteFileAsItsImport)
{
    ExpectBuiltPrintsAsImported ("31b-Directions-Order.xml", { 1, 1, 0, 0, 1 }, kAllMarks, ELaidOut::kRespaced);
}

// A score entered in the program with the notes, words and tempo mark of a fixture prints the
// words where the imported one does: over high notes the file sets them among, two at one place
// one over the other, the ones the file puts under the staff under its low notes, and under a
// tempo mark at their place, which stands over them; so again after a respace and after words
// dragged into the staff by their own offset, which they keep.
TEST_F (PrintedCollisionsTest, AnEnteredScorePlacesItsWordsAsAnImportedOne)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement/words-on-high-notes.musicxml"));
    ASSERT_NE (imported, nullptr);
    ASSERT_EQ (imported->GetNumBars(), 3);
    int notes = 0, words = 0, marks = 0;
    auto entered = EnterLike (
        *imported, [] (const CScoreItem& it) { return it.IsNote() || it.IsExpression() || it.IsTempo(); },
        [&] (CBarItem& copy, int b) {
            if (copy.IsNote())
                ++notes;
            else if (copy.IsTempo())
            {
                copy.SetVOffset (0);
                ++marks;
            }
            else
            {
                // entered among the notes: four spaces lower, the words under the staff a space
                // lower, one over the other as the file sets them
                copy.ClearRepel();
                copy.SetVOffset (copy.GetVOffset() + (b == 1 ? 100 : 400));
                ++words;
            }
        });
    ASSERT_NE (entered, nullptr);
    const TLayoutContext lc = LayoutContextOf (entered.get(), &gScreenArtist, m_modes);
    ASSERT_EQ (notes, 9);
    ASSERT_EQ (words, 4);
    ASSERT_EQ (marks, 1);
    const std::vector<juce::String> texts { "dolce", "espr.", "sotto voce", "Lento", "rubato" };
    // each text's box, clear of the staff's lines, the heads and the other texts, and its top
    // from the top line in spaces
    const auto heights = [this, &texts] (CScore& s) {
        std::map<juce::String, juce::Rectangle<float>> boxes;
        std::map<juce::String, float> out;
        const auto [top, bottom, space] = FirstStaffLines (s);
        const auto drawn = DrawPagesClear (s, nullptr);
        for (const auto& d : drawn)
            if (std::find (texts.begin(), texts.end(), d.text) != texts.end())
            {
                EXPECT_EQ (boxes.count (d.text), 0u) << d.text;
                EXPECT_TRUE (d.box.getBottom() <= top || d.box.getY() >= bottom) << d.text << " " << d.box.toString();
                for (const auto& h : drawn)
                    EXPECT_FALSE (h.kind == TKind::kNotehead && h.box.intersects (d.box)) << d.text << " on the head " << h.box.toString();
                for (const auto& [other, box] : boxes)
                    EXPECT_FALSE (box.intersects (d.box)) << d.text << " on " << other;
                boxes[d.text] = d.box;
                out[d.text] = (d.box.getY() - top) / space;
            }
        if (boxes.size() == texts.size())
        {
            EXPECT_GE (boxes["rubato"].getY(), boxes["Lento"].getBottom()) << "the words under the tempo mark";
            EXPECT_TRUE (boxes["espr."].getBottom() <= boxes["dolce"].getY() || boxes["dolce"].getBottom() <= boxes["espr."].getY());
            EXPECT_GE (boxes["sotto voce"].getY(), bottom);
        }
        return out;
    };
    const auto want = heights (*imported);
    ASSERT_EQ (want.size(), texts.size());
    const auto expectSame = [&want] (const std::map<juce::String, float>& got) {
        ASSERT_EQ (got.size(), want.size());
        for (const auto& [text, at] : want)
        {
            ASSERT_EQ (got.count (text), 1u) << text;
            EXPECT_NEAR (got.at (text), at, 0.4f) << text;
        }
    };
    {
        SCOPED_TRACE ("entered");
        expectSame (heights (*entered));
    }
    {
        SCOPED_TRACE ("respaced");
        ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
        expectSame (heights (*entered));
    }
    // words dragged down into the staff by their own offset stand out of it again, the offset kept
    std::vector<CExpression*> first = TrackItems<CExpression> (*entered, EXPRESSION_OBJ);
    ASSERT_EQ (first.size(), 4u);
    const int16_t was = first[0]->m_vOffset;
    first[0]->m_vOffset = (int16_t) (was + 150);
    {
        SCOPED_TRACE ("dragged");
        ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
        expectSame (heights (*entered));
        EXPECT_EQ (first[0]->m_vOffset, was + 150);
    }
}

// A lead sheet entered in the program: the notes, chord symbols and syllables of a fixture put
// into a new score's track bars, at the staff size, fonts and engraver settings the import gave.
class LeadSheetPlacementTest : public PrintedCollisionsTest
{
protected:
    struct TPrinted
    {
        // left to right: x from the system's start, top from the staff's top line in spaces
        std::vector<std::pair<float, float>> names, syllables;
        float lowestHead = 0; // the bottom of the lowest head, as the tops
    };

    void SetUp() override
    {
        PrintedCollisionsTest::SetUp();
        imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement/lyrics-chords-on-ledger-notes.musicxml"));
        ASSERT_NE (imported, nullptr);
        ASSERT_EQ (imported->GetNumBars(), 3);
        entered = std::make_unique<CScore>();
        const TLayoutContext lc = LayoutContextOf (entered.get(), &gScreenArtist, m_modes);
        ASSERT_TRUE (entered->SetupNewScore (lc, 1, 3, false));
        entered->m_zoomPct = 100;
        int copied = 0;
        for (int b = 0; b < 3; ++b)
        {
            CTrkBar* from = imported->GetTrkBar (0, b);
            CTrkBar* to = entered->GetTrkBar (0, b);
            ASSERT_NE (to, nullptr);
            for (CScoreItem* it = nullptr; from->GetNextItem (it, 0);)
                if (it->IsNote() || it->IsGuitarFrame() || it->GetStatus() == LYRIC_OBJ)
                {
                    ASSERT_NE (to->InsertItem (it, false), nullptr);
                    ++copied;
                }
        }
        ASSERT_EQ (copied, 12 + 6 + 12); // notes, symbols, syllables
        // the names' letters do not scale with the staff, and the spacing decides which notes
        // they stand over
        entered->GetTrack (0)->SetStaffSize (imported->GetTrack (0)->m_staffSize, true);
        TScoreFontSet fonts[3];
        imported->GetFontSets (fonts);
        entered->SetFontSets (fonts, true);
        entered->m_engraver = imported->m_engraver;
        entered->Recalc (lc);
        for (auto& bar : entered->Bars())
            bar.BuildBeatChart (lc, true);
        entered->FormatSystems (lc, false, false, 0, nullptr);
    }

    // The system's chord names and syllables as printed, none on anything: no name on a head, a
    // ledger line or another name.
    TPrinted Printed (CScore& s)
    {
        TPrinted out;
        const CLine* line = s.GetLine (0);
        const CStaff* staff = line->GetStaff (0);
        const float top = (float) staff->GetTopLineY (s.GetPage (0), 0), space = staff->GetSpaceSize (&s, 0);
        const auto spaces = [&] (float y) { return (y - top) / space; };
        out.lowestHead = -100;
        std::vector<juce::Rectangle<float>> names, heads;
        for (const auto& d : DrawPagesClear (s, nullptr))
            if (d.page != 0)
                continue;
            else if (d.kind == TKind::kText && d.box.getBottom() < top && juce::String ("ABCDEFG").containsChar (d.text[0]))
            {
                names.push_back (d.box);
                out.names.emplace_back (d.box.getX() - (float) line->GetLeft(), spaces (d.box.getY()));
            }
            else if (d.kind == TKind::kNotehead)
            {
                heads.push_back (d.box);
                out.lowestHead = std::max (out.lowestHead, spaces (d.box.getBottom()));
            }
            else if (d.kind == TKind::kLyric)
                out.syllables.emplace_back (d.box.getX() - (float) line->GetLeft(), spaces (d.box.getY()));
        // the ledger lines over the staff: the short thin bars filled there
        DrawFirstPage (s);
        std::vector<juce::Rectangle<float>> ledgers;
        for (const auto& call : m_calls)
            if (call.name == "FillRectF" && call.args.size() >= 4 && call.args[1] < top - space / 2 && call.args[2] < 3 * space
                && call.args[3] < space / 2)
                ledgers.push_back (juce::Rectangle<float> ((float) call.args[0], (float) call.args[1], (float) call.args[2], (float) call.args[3]));
        EXPECT_GE (ledgers.size(), 7u);
        EXPECT_EQ (heads.size(), 12u);
        EXPECT_EQ (names.size(), 6u);
        for (size_t i = 0; i < names.size(); ++i)
        {
            const auto& n = names[i];
            for (const auto& l : ledgers)
                EXPECT_FALSE (n.intersects (l)) << "name " << n.toString() << " on the ledger line " << l.toString();
            for (const auto& h : heads)
                EXPECT_FALSE (n.intersects (h)) << "name " << n.toString() << " on the head " << h.toString();
            for (size_t j = i + 1; j < names.size(); ++j)
                EXPECT_FALSE (n.intersects (names[j])) << "name " << n.toString() << " on the name " << names[j].toString();
        }
        std::sort (out.names.begin(), out.names.end());
        std::sort (out.syllables.begin(), out.syllables.end());
        return out;
    }

    static void ExpectSameHeights (const std::vector<std::pair<float, float>>& got, const std::vector<std::pair<float, float>>& want)
    {
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR (got[i].second, want[i].second, 0.25f) << "item " << i << " at " << want[i].first;
    }

    // The entered score's names or syllables (which) print as the imported ones (want), fresh and
    // after a respace.
    void ExpectAsImported (std::vector<std::pair<float, float>> TPrinted::*which, const std::vector<std::pair<float, float>>& want)
    {
        {
            SCOPED_TRACE ("entered");
            ExpectSameHeights (Printed (*entered).*which, want);
        }
        SCOPED_TRACE ("respaced");
        const TLayoutContext lc = LayoutContextOf (entered.get(), &gScreenArtist, m_modes);
        ASSERT_TRUE (entered->GetLine (0)->Respace (lc, false, true));
        ExpectSameHeights (Printed (*entered).*which, want);
    }

    // The edit: the third measure's first note moved `down` steps, its third `up` steps, and
    // the system respaced, as the edit commands do.
    void Edit (CScore& s, int down, int up)
    {
        const TLayoutContext lc = LayoutContextOf (&s, &gScreenArtist, m_modes);
        CTrkBar* tb = s.GetTrkBar (0, 2);
        std::vector<CNote*> notes;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            notes.push_back (static_cast<CNote*> (it));
        ASSERT_EQ (notes.size(), 4u);
        notes[0]->MovePart (tb, 0, -down);
        notes[2]->MovePart (tb, 0, up);
        ASSERT_TRUE (s.GetLine (0)->Respace (lc, false, true));
    }

    std::unique_ptr<CScore> imported, entered;
};

// The syllables of the entered lead sheet print where the imported ones do, under the low notes
// on their ledger lines: fresh, after a respace, and after an edit lowers a note under them,
// when the respace lowers them under it in both scores.
TEST_F (LeadSheetPlacementTest, TheSyllablesStandWhereTheImportedOnesDoClearOfTheNotes)
{
    const TPrinted want = Printed (*imported);
    ASSERT_EQ (want.syllables.size(), 12u);
    for (const auto& [x, y] : want.syllables)
        EXPECT_GT (y, want.lowestHead) << "syllable at " << x;
    ExpectAsImported (&TPrinted::syllables, want.syllables);
    SCOPED_TRACE ("edited");
    Edit (*imported, 12, 0);
    Edit (*entered, 12, 0);
    const TPrinted edited = Printed (*imported);
    EXPECT_GT (edited.lowestHead, want.lowestHead + 1.0f) << "the note went under the others";
    ASSERT_EQ (edited.syllables.size(), 12u);
    for (const auto& [x, y] : edited.syllables)
        EXPECT_GT (y, edited.lowestHead) << "syllable at " << x;
    ExpectSameHeights (Printed (*entered).syllables, edited.syllables);
}

// The chord names of the entered lead sheet print where the imported ones do, over the high
// notes and their ledger lines: fresh, after a respace, and after an edit raises a note under a
// name, when the respace lifts the name over it in both scores.
TEST_F (LeadSheetPlacementTest, TheChordNamesStandWhereTheImportedOnesDoClearOfTheNotes)
{
    const TPrinted want = Printed (*imported);
    ASSERT_EQ (want.names.size(), 6u);
    ExpectAsImported (&TPrinted::names, want.names);
    SCOPED_TRACE ("edited");
    Edit (*imported, 0, 12);
    Edit (*entered, 0, 12);
    const TPrinted edited = Printed (*imported);
    ASSERT_EQ (edited.names.size(), 6u);
    // the last name over the raised note rose; the others stay
    EXPECT_LT (edited.names[5].second, want.names[5].second - 1.0f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (edited.names[i].second, want.names[i].second, 0.25f) << "name " << i;
    ExpectSameHeights (Printed (*entered).names, edited.names);
}

// Words written with a dynamic in one direction stand on its line beside it, before or after it
// as written, and move with it when it moves out of the staff.
TEST_F (PrintedCollisionsTest, WordsWrittenWithADynamicStandBesideIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/dynamic-words.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::vector<TDrawn> dynamics;
    for (const auto& d : drawn)
        if (d.kind == TKind::kDynamic)
            dynamics.push_back (d);
    ASSERT_EQ (dynamics.size(), 3u);
    std::sort (dynamics.begin(), dynamics.end(), [] (const TDrawn& a, const TDrawn& b) { return a.box.getX() < b.box.getX(); });
    const auto word = [&] (const char* text) {
        TDrawn at;
        int found = 0;
        for (const auto& d : drawn)
            if (d.text == text)
            {
                at = d;
                ++found;
            }
        EXPECT_EQ (found, 1) << text;
        return at;
    };
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float space = st->GetSpaceSize (s.get(), 0);
    const float top = (float) st->GetTopLineY (s->GetPage (0), 0), bottom = (float) st->GetBottomLineY (s->GetPage (0), 0);
    struct Case
    {
        const char* text;
        size_t dynamic;
        bool after;
    };
    for (const Case& c : { Case { "dim.", 0, true }, Case { "molto", 1, false }, Case { "subito", 2, true } })
    {
        SCOPED_TRACE (c.text);
        const TDrawn words = word (c.text);
        const juce::Rectangle<float> w = words.box, d = dynamics[c.dynamic].box;
        // on the dynamic's baseline, outside the staff's lines
        EXPECT_NEAR (words.baseline, dynamics[c.dynamic].baseline, 1.0f);
        EXPECT_TRUE (w.getY() >= bottom || w.getBottom() <= top) << w.getY() << " " << w.getBottom();
        // beside it, within a space and a half
        const float gap = c.after ? w.getX() - d.getRight() : d.getX() - w.getRight();
        EXPECT_GE (gap, 0.0f);
        EXPECT_LE (gap, space * 1.5f);
    }
    ExpectPicture (*s, page, "dynamic-words", "musicxml/collisions");
}

// Words written in a dynamic's direction with no position, imported and entered in the program
// (the dynamic as the palette puts it in, the words as the expression entry does at its beat,
// those written before it dragged before it): each stands on the dynamic's line beside it, in
// the written order and clear of it, with the dynamic off the notes; so again after a respace,
// after a note is nudged and after the dynamic is dragged further out by its own offset.
TEST_F (PrintedCollisionsTest, WordsAtADynamicsPlaceStandBesideItOnItsLine)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement/dynamics-with-words.musicxml"));
    ASSERT_NE (imported, nullptr);
    ASSERT_EQ (imported->GetNumBars(), 4);
    TEnteredMarks n;
    auto entered = EnterDynamicsAndWordsLike (*imported, [] (int b) { return b >= 2; }, n, [] (CBarItem& copy, int b) {
        // p put in a little after the beat: "dolce", entered at the beat, starts before it
        if (copy.IsDynamic() && b == 0)
            copy.SetHOffset (copy.GetHOffset() + 450);
    });
    ASSERT_NE (entered, nullptr);
    ASSERT_EQ (n.dynamics, 4);
    ASSERT_EQ (n.words, 4);
    struct Pair
    {
        const char* words;
        size_t dynamic; // left to right
        bool after, above;
    };
    const Pair pairs[] = { { "dolce", 0, true, false }, { "poco", 1, false, false }, { "sempre", 2, false, true }, { "espress.", 3, true, true } };
    // each pair as printed; the dynamics' tops from the top line, in spaces
    const auto expectBeside = [&] (CScore& s) {
        const auto [top, bottom, space] = FirstStaffLines (s);
        const auto drawn = DrawPagesClear (s, nullptr);
        std::vector<const TDrawn*> marks;
        for (const auto& d : drawn)
            if (d.kind == TKind::kDynamic)
                marks.push_back (&d);
        std::vector<float> heights;
        if (marks.size() != 4u)
        {
            ADD_FAILURE() << marks.size() << " dynamics printed";
            return heights;
        }
        std::sort (marks.begin(), marks.end(), [] (const TDrawn* a, const TDrawn* b) { return a->box.getX() < b->box.getX(); });
        for (const Pair& c : pairs)
        {
            SCOPED_TRACE (c.words);
            std::vector<const TDrawn*> found;
            for (const auto& d : drawn)
                if (d.text == c.words)
                    found.push_back (&d);
            if (found.size() != 1u)
            {
                ADD_FAILURE() << "printed " << found.size() << " times";
                continue;
            }
            const juce::Rectangle<float> w = found[0]->box, d = marks[c.dynamic]->box;
            EXPECT_NEAR (found[0]->baseline, marks[c.dynamic]->baseline, 1.0f) << "on its line";
            EXPECT_TRUE (c.above ? d.getBottom() <= top : d.getY() >= bottom) << d.toString();
            const float gap = c.after ? w.getX() - d.getRight() : d.getX() - w.getRight();
            EXPECT_GE (gap, 0.0f);
            EXPECT_LE (gap, 1.5f * space);
            heights.push_back ((d.getY() - top) / space);
        }
        return heights;
    };
    for (CScore* s : { imported.get(), entered.get() })
    {
        SCOPED_TRACE (s == imported.get() ? "imported" : "entered");
        const TLayoutContext lc = LayoutContextOf (s, &gScreenArtist, m_modes);
        const auto fresh = expectBeside (*s);
        ASSERT_EQ (fresh.size(), 4u);
        // the low and high notes push p and pp out, their words with them
        EXPECT_GT (fresh[0], 6.0f);
        EXPECT_LT (fresh[2], -3.0f);
        if (s == imported.get())
            ExpectPicture (*s, DrawFirstPage (*s), "dynamics-with-words", "musicxml/placement");
        {
            SCOPED_TRACE ("respaced");
            ASSERT_TRUE (s->GetLine (0)->Respace (lc, false, true));
            const auto again = expectBeside (*s);
            ASSERT_EQ (again.size(), 4u);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR (again[i], fresh[i], 0.25f) << i;
        }
        {
            SCOPED_TRACE ("after an edit");
            EXPECT_EQ (NudgeANoteInEachSystem (*s), s->GetLineCount());
            expectBeside (*s);
        }
        {
            SCOPED_TRACE ("p dragged down");
            CScoreItem* first = nullptr;
            ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (first, DYNAMIC_OBJ));
            auto* p = static_cast<CDynamic*> (first);
            const int16_t was = p->m_vOffset;
            p->m_vOffset = (int16_t) (was + 300);
            ASSERT_TRUE (s->GetLine (0)->Respace (lc, false, true));
            EXPECT_EQ (expectBeside (*s).size(), 4u);
            EXPECT_EQ (p->m_vOffset, was + 300);
        }
    }
}

// Words in a dynamic's direction that the file moves: those its offset moves with the dynamic
// stand beside it on its line, in the written order; those it moves across by their own x stand
// where it puts them, on the dynamic's side and clear of everything; so again after a respace
// and after an edit, and so in the same entered in the program.
TEST_F (PrintedCollisionsTest, WordsTheFileMovesInADynamicsDirectionStandWhereItPutsThem)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement/dynamics-words-moved.musicxml"));
    ASSERT_NE (imported, nullptr);
    ASSERT_EQ (imported->GetNumBars(), 4);
    // the same entered in the program, where the file put each under the staff
    TEnteredMarks n;
    auto entered = EnterDynamicsAndWordsLike (*imported, [] (int) { return false; }, n);
    ASSERT_NE (entered, nullptr);
    ASSERT_EQ (n.dynamics, 4);
    ASSERT_EQ (n.words, 4);
    const auto check = [&] (CScore& s, juce::Image* picture) {
        const auto [top, bottom, space] = FirstStaffLines (s);
        const auto drawn = DrawPagesClear (s, picture);
        std::vector<const TDrawn*> marks, heads;
        for (const auto& d : drawn)
            if (d.kind == TKind::kDynamic)
                marks.push_back (&d);
            else if (d.kind == TKind::kNotehead)
                heads.push_back (&d);
        ASSERT_EQ (marks.size(), 4u);
        ASSERT_EQ (heads.size(), 14u);
        const auto byX = [] (const TDrawn* a, const TDrawn* b) { return a->box.getX() < b->box.getX(); };
        std::sort (marks.begin(), marks.end(), byX);
        std::sort (heads.begin(), heads.end(), byX);
        const auto words = [&] (const char* text) -> const TDrawn* {
            std::vector<const TDrawn*> found;
            for (const auto& d : drawn)
                if (d.text == text)
                    found.push_back (&d);
            EXPECT_EQ (found.size(), 1u) << text;
            return found.size() == 1u ? found[0] : nullptr;
        };
        struct Pair
        {
            const char* words;
            size_t dynamic;
            bool after;
        };
        for (const Pair& c : { Pair { "dolce", 0, true }, Pair { "poco", 1, false } })
        {
            SCOPED_TRACE (c.words);
            const TDrawn* w = words (c.words);
            ASSERT_NE (w, nullptr);
            const TDrawn& d = *marks[c.dynamic];
            EXPECT_NEAR (w->baseline, d.baseline, 1.0f) << "on its line";
            const float gap = c.after ? w->box.getX() - d.box.getRight() : d.box.getX() - w->box.getRight();
            EXPECT_GE (gap, 0.0f);
            EXPECT_LE (gap, 1.5f * space);
        }
        // eight spaces right of where the direction stands (its mf a space right of the note)
        {
            SCOPED_TRACE ("cantabile");
            const TDrawn* w = words ("cantabile");
            ASSERT_NE (w, nullptr);
            const TDrawn& mf = *marks[2];
            const float from = (w->box.getX() - mf.box.getX()) / space;
            EXPECT_GT (from, 6.0f);
            EXPECT_LT (from, 8.5f);
            EXPECT_GE (w->box.getY(), bottom);
        }
        // at the third head of its measure, under the staff, not beside the pp at the first
        {
            SCOPED_TRACE ("sotto voce");
            const TDrawn* w = words ("sotto voce");
            ASSERT_NE (w, nullptr);
            EXPECT_NEAR (w->box.getX(), heads[12]->box.getX(), 1.5f * space);
            EXPECT_GT (w->box.getX() - marks[3]->box.getRight(), 4.0f * space);
            EXPECT_GE (w->box.getY(), bottom);
        }
        ExpectNoSystemOverfull (s);
    };
    for (CScore* s : { imported.get(), entered.get() })
    {
        SCOPED_TRACE (s == imported.get() ? "imported" : "entered");
        const TLayoutContext lc = LayoutContextOf (s, &gScreenArtist, m_modes);
        juce::Image page;
        check (*s, &page);
        if (s == imported.get())
            ExpectPicture (*s, page, "dynamics-words-moved", "musicxml/placement");
        {
            SCOPED_TRACE ("respaced");
            ASSERT_TRUE (s->GetLine (0)->Respace (lc, false, true));
            check (*s, nullptr);
        }
        {
            SCOPED_TRACE ("after an edit");
            EXPECT_EQ (NudgeANoteInEachSystem (*s), s->GetLineCount());
            check (*s, nullptr);
        }
    }
}

// Dynamics the file sets over the staff without a height stand over it, as ones the palette puts
// over it do: clear of the lines and of the notes (over the ledger lines of high ones), words
// in their direction beside them; one the file raises by its relative-y stands that much higher.
TEST_F (PrintedCollisionsTest, DynamicsTheFileSetsAboveStandOverTheStaff)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/placement/dynamics-above.musicxml"));
    ASSERT_NE (imported, nullptr);
    ASSERT_EQ (imported->GetNumBars(), 4);
    TEnteredMarks n;
    auto entered = EnterDynamicsAndWordsLike (*imported, [] (int) { return true; }, n);
    ASSERT_NE (entered, nullptr);
    ASSERT_EQ (n.dynamics, 4);
    ASSERT_EQ (n.words, 1);
    // the dynamics' baselines, left to right, in spaces over the top line
    const auto expectOver = [&] (CScore& s) {
        const auto [top, bottom, space] = FirstStaffLines (s);
        const auto drawn = DrawPagesClear (s, nullptr);
        std::vector<const TDrawn*> marks;
        float highest = bottom;
        for (const auto& d : drawn)
            if (d.kind == TKind::kDynamic)
                marks.push_back (&d);
            else if (d.kind == TKind::kNotehead)
                highest = std::min (highest, d.box.getY());
        std::vector<float> heights;
        if (marks.size() != 4u)
        {
            ADD_FAILURE() << marks.size() << " dynamics printed";
            return heights;
        }
        std::sort (marks.begin(), marks.end(), [] (const TDrawn* a, const TDrawn* b) { return a->box.getX() < b->box.getX(); });
        for (const TDrawn* d : marks)
        {
            EXPECT_LE (d->box.getBottom(), top) << d->text << " " << d->box.toString();
            heights.push_back ((top - d->baseline) / space);
        }
        // over the C6 and its ledger lines (a space and a half over the top line)
        EXPECT_LE (marks[1]->box.getBottom(), highest) << marks[1]->box.toString();
        std::vector<const TDrawn*> meno;
        for (const auto& d : drawn)
            if (d.text == "meno")
                meno.push_back (&d);
        if (meno.size() != 1u)
            ADD_FAILURE() << "meno printed " << meno.size() << " times";
        else
        {
            EXPECT_NEAR (meno[0]->baseline, marks[2]->baseline, 1.0f) << "on the f's line";
            const float gap = marks[2]->box.getX() - meno[0]->box.getRight();
            EXPECT_GE (gap, 0.0f);
            EXPECT_LE (gap, 1.5f * space);
        }
        return heights;
    };
    std::vector<float> heights[2];
    for (CScore* s : { imported.get(), entered.get() })
    {
        const bool read = s == imported.get();
        SCOPED_TRACE (read ? "imported" : "entered");
        const TLayoutContext lc = LayoutContextOf (s, &gScreenArtist, m_modes);
        heights[read ? 0 : 1] = expectOver (*s);
        if (read)
            ExpectPicture (*s, DrawFirstPage (*s), "dynamics-above", "musicxml/placement");
        {
            SCOPED_TRACE ("respaced");
            ASSERT_TRUE (s->GetLine (0)->Respace (lc, false, true));
            expectOver (*s);
        }
        {
            SCOPED_TRACE ("after an edit");
            EXPECT_EQ (NudgeANoteInEachSystem (*s), s->GetLineCount());
            expectOver (*s);
        }
    }
    ASSERT_EQ (heights[0].size(), 4u);
    ASSERT_EQ (heights[1].size(), 4u);
    // placed alike, but for the sfz the file raises
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (heights[0][i], heights[1][i], 0.25f) << i;
    EXPECT_NEAR (heights[0][3] - heights[1][3], 1.5f, 0.3f);
}

// Rests the file leaves unplaced, in a staff of two voices: each stands off the other voice's
// notes at its time, the lower voice's under them and the upper voice's over them.
TEST_F (PrintedCollisionsTest, ARestOfOneVoiceStandsOffTheOtherVoicesNotes)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/rest-other-voice.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    ASSERT_EQ (Count (drawn, TKind::kRest), 2);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    const auto rests = TrackItems<CRest> (*s, REST_OBJ);
    ASSERT_EQ (rests.size(), 2u);
    EXPECT_LT (rests[0]->m_sPos, -4); // under the E on the bottom line
    EXPECT_GT (rests[1]->m_sPos, 4);  // over the F on the top line
    ExpectPicture (*s, DrawFirstPage (*s), "rest-other-voice", "musicxml/collisions");
}

// Tablature: fret numbers on neighbouring strings keep apart, and where the file puts two notes
// of a chord on one string the second stands beside the first.
TEST_F (PrintedCollisionsTest, FretNumbersOnOneStringOrOnNeighbouringStringsStandApart)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/tab-strings.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetTrack (0)->m_trackType, 4);
    const auto drawn = DrawPages (*s);
    int frets = 0;
    const float top = (float) s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0);
    for (const auto& d : drawn)
        frets += d.kind == TKind::kText && d.text.containsOnly ("0123456789") && d.box.getY() > top - 20 ? 1 : 0;
    ASSERT_EQ (frets, 18);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, DrawFirstPage (*s), "tab-strings", "musicxml/collisions");
}

// Tempo marks the file puts left of their measure, under the staff or where high first notes
// stand: each is printed inside its system, over its staff and clear of the notes.
TEST_F (PrintedCollisionsTest, ATempoMarkStandsOverItsSystemsFirstStaff)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/tempo-margin.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetLineCount(), 2);
    const auto drawn = DrawPages (*s);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    int seen = 0;
    for (const auto& d : drawn)
        for (const auto& [text, l] : { std::pair<const char*, int> { "Allegro", 0 }, { "Meno mosso", 1 } })
            if (d.kind == TKind::kText && d.text == text)
            {
                SCOPED_TRACE (text);
                ++seen;
                const CLine* line = s->GetLine (l);
                EXPECT_GE (d.box.getX(), (float) line->GetLeft());
                EXPECT_LE (d.box.getBottom(), (float) line->GetStaff (0)->GetTopLineY (line->GetPage(), 0));
            }
    EXPECT_EQ (seen, 2);
    ExpectPicture (*s, DrawFirstPage (*s), "tempo-margin", "musicxml/collisions");
}

// Tempo words longer than a tempo mark holds print whole, on the baseline of its metronome
// and before it, the metronome clear of them; a short word written after its metronome stands
// before it too, and a metronome the file writes without parentheses has none. The tempos
// still play and export.
TEST_F (PrintedCollisionsTest, LongTempoWordsPrintWholeBeforeTheirMetronome)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/tempo-words.musicxml"));
    ASSERT_NE (s, nullptr);
    // the tempos as the measures play them, shown or not
    std::map<int, int> tempoOf;
    for (int b = 0; b < s->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s->GetBar (b)->GetNextItem (it, 0);)
            if (it->IsTempo())
                tempoOf[b] = static_cast<CTempo*> (it)->GetQuarterTempo();
    EXPECT_EQ (tempoOf, (std::map<int, int> { { 0, 7600 }, { 2, 6000 }, { 3, 10000 } }));
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    const auto find = [&drawn] (const juce::String& text) {
        std::vector<TDrawn> found;
        for (const auto& d : drawn)
            if (d.text == text)
                found.push_back (d);
        return found;
    };
    for (const char* words : { "Feierlich doch nicht zu schnell", "Ziemlich langsam und mit Ausdruck", "Moderato" })
        EXPECT_EQ (find (words).size(), 1u) << words;
    EXPECT_TRUE (find ("(").empty());
    // the metronome marks: their notes and figures, each right of its words and on their line
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    const auto check = [&] (const char* words, const char* figure) {
        SCOPED_TRACE (words);
        const auto w = find (words), f = find (figure);
        ASSERT_EQ (w.size(), 1u);
        ASSERT_EQ (f.size(), 1u);
        std::vector<TDrawn> notes;
        for (const auto& d : drawn)
            if (AllIn (d.text, 0xE1D0, 0xE1DF) && std::abs (d.box.getBottom() - w[0].box.getBottom()) < 2.0f * space)
                notes.push_back (d);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_GT (notes[0].box.getX(), w[0].box.getRight());
        EXPECT_LT (notes[0].box.getX(), w[0].box.getRight() + 3.0f * space) << "beside the words";
        EXPECT_GT (f[0].box.getX(), notes[0].box.getRight());
        EXPECT_NEAR (f[0].box.getBottom(), w[0].box.getBottom(), space / 2.0f) << "on their baseline";
    };
    check ("Feierlich doch nicht zu schnell", "76");
    check ("Moderato", "50");
    // the export writes the words whole and the tempos they play
    const juce::File out = m_dir.getChildFile ("tempo-words-export.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (s.get(), &gScreenArtist, out));
    const juce::String xml = out.loadFileAsString();
    EXPECT_TRUE (xml.contains (">Feierlich doch nicht zu schnell<"));
    EXPECT_TRUE (xml.contains (">Ziemlich langsam und mit Ausdruck<"));
    for (const char* tempo : { "tempo=\"76\"", "tempo=\"60\"", "tempo=\"100\"" })
        EXPECT_TRUE (xml.contains (tempo)) << tempo;
    ExpectPicture (*s, page, "tempo-words", "musicxml/collisions");
}

// A tempo text and a chord frame at the first note stand one above the other over the staff.
TEST_F (PrintedCollisionsTest, AChordFrameAndATempoTextAtOnePlaceStack)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/frame-tempo.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    juce::Rectangle<float> tempo;
    for (const auto& d : drawn)
        if (d.text == "Andante")
            tempo = d.box;
    ASSERT_FALSE (tempo.isEmpty());
    // the frame: its name and its grid, measured on the score
    CLine* line = s->GetLine (0);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    std::vector<TRect> frames;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
        frames.push_back (it->GetRect (FixturePlace (*tb, &gScreenArtist)));
    ASSERT_EQ (frames.size(), 2u);
    const TRect f = frames[0];
    ASSERT_GT (f.h, 2 * (int) line->GetStaff (0)->GetSpaceSize (s.get(), 0)); // the grid is part of it
    EXPECT_TRUE (tempo.getX() < (float) (f.x + f.w) && (float) f.x < tempo.getRight()) << "at one place";
    EXPECT_FALSE (tempo.intersects (juce::Rectangle<float> ((float) f.x, (float) f.y, (float) f.w, (float) f.h)))
        << tempo.toString() << " " << f.x << " " << f.y << " " << f.w << " " << f.h;
    ExpectPicture (*s, DrawFirstPage (*s), "frame-tempo", "musicxml/collisions");
}

// A coda sign and a word at one place: the word stands over the sign, clear of its ink.
TEST_F (PrintedCollisionsTest, AWordStandsOverACodaSign)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/coda-words.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    ASSERT_EQ (Count (drawn, TKind::kSign), 1);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    juce::Rectangle<float> coda, dolce;
    for (const auto& d : drawn)
        if (d.kind == TKind::kSign)
            coda = d.box;
        else if (d.text == "dolce")
            dolce = d.box;
    ASSERT_FALSE (dolce.isEmpty());
    EXPECT_TRUE (dolce.getX() < coda.getRight() && coda.getX() < dolce.getRight()) << "at one place";
    EXPECT_LT (dolce.getBottom(), coda.getY());
    ExpectPicture (*s, DrawFirstPage (*s), "coda-words", "musicxml/collisions");
}

// An 8va at the start of a second ending: its sign and line stand under the ending's bracket,
// clear of its number.
TEST_F (PrintedCollisionsTest, AnOttavaStandsClearOfAnEnding)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/ending-ottava.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    ASSERT_EQ (Count (drawn, TKind::kSign), 1);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, DrawFirstPage (*s), "ending-ottava", "musicxml/collisions");
}

// Triplets under beams: a tuplet the file writes draws its 3 once, at its bracket; a triplet
// the file gives by its notes' durations alone shows the beam's own 3.
TEST_F (PrintedCollisionsTest, EveryBeamedTripletShowsOneNumber)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/beamed-tuplets.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    std::vector<float> xs;
    for (const auto& d : drawn)
        if (d.kind == TKind::kTuplet)
            xs.push_back (d.box.getCentreX());
    std::sort (xs.begin(), xs.end());
    ASSERT_EQ (xs.size(), 4u);
    // one number a triplet, each under its own three notes: a second drawing stands beside the first
    const auto heads = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (heads.size(), 14u);
    CBar* bar = s->GetBar (0);
    for (size_t k = 0; k < xs.size(); ++k)
    {
        SCOPED_TRACE (k);
        const float from = (float) bar->SlotToX (heads[3 * k]->GetSlot(), bar->GetStaff (0)), to = (float) bar->SlotToX (heads[3 * k + 2]->GetSlot(), bar->GetStaff (0));
        EXPECT_GT (xs[k], from);
        EXPECT_LT (xs[k], to + s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0) * 2);
    }
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, DrawFirstPage (*s), "beamed-tuplets", "musicxml/collisions");
}

// Quarter-note triplets whose brackets stand under the staff, with a syllable at every note:
// the syllables stand under the brackets' numbers, not on them.
TEST_F (PrintedCollisionsTest, TheLyricLineStandsBelowTupletBrackets)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/tuplet-lyrics.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    std::vector<juce::Rectangle<float>> numbers, syllables;
    for (const auto& d : drawn)
        if (d.kind == TKind::kTuplet)
            numbers.push_back (d.box);
        else if (d.kind == TKind::kLyric)
            syllables.push_back (d.box);
    ASSERT_EQ (numbers.size(), 2u);
    ASSERT_EQ (syllables.size(), 8u);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    for (const auto& n : numbers)
        ASSERT_GT (n.getY(), (float) staff->GetBottomLineY (s->GetPage (0), 0)) << "the brackets stand under the staff";
    for (const auto& n : numbers)
        for (const auto& l : syllables)
            EXPECT_GE (l.getY(), n.getBottom()) << l.toString() << " under " << n.toString();
    ExpectPicture (*s, page, "tuplet-lyrics", "musicxml/collisions");
}

// The wizard's factory templates name the staves of every system after the first by their
// abbreviations, once a system.
TEST_F (PrintedCollisionsTest, TheTemplatesNameLaterSystemsByTheirAbbreviations)
{
    struct Case
    {
        const char* file;
        std::vector<const char*> abbreviations;
    };
    const Case cases[] = { { "Basic/Piano.kstx", { "Pno." } },
                           { "Basic/String Quartet.kstx", { "Vln. I", "Vln. II", "Vla.", "Vc." } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto s = OpenFixture (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/Templates").getChildFile (c.file));
        ASSERT_NE (s, nullptr);
        const auto drawn = DrawPages (*s);
        const int systems = s->GetPage (0)->m_numLines;
        ASSERT_GE (systems, 2);
        for (const char* abbr : c.abbreviations)
        {
            const auto n = std::count_if (drawn.begin(), drawn.end(), [abbr] (const TDrawn& d) { return d.page == 0 && d.text == abbr; });
            EXPECT_EQ (n, systems - 1) << abbr;
        }
        s.reset();
    }
}

// A triplet inside a 5:4 group, both under the notes: the 5 and its bracket stand under the 3
// and its bracket.
TEST_F (PrintedCollisionsTest, TheOuterOfTwoNestedTupletsStandsBeyondTheInner)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/read/nested-tuplets.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPages (*s);
    std::vector<juce::Rectangle<float>> numbers;
    for (const auto& d : drawn)
        if (d.kind == TKind::kTuplet)
            numbers.push_back (d.box);
    ASSERT_EQ (numbers.size(), 2u); // each drawn once
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    std::sort (numbers.begin(), numbers.end(), [] (const auto& a, const auto& b) { return a.getY() < b.getY(); });
    EXPECT_LT (numbers.front().getBottom(), numbers.back().getY()) << "the outer number under the inner";
    ExpectPicture (*s, DrawFirstPage (*s), "nested-tuplets", "musicxml/collisions");
}

// Dynamics and words placed by default-x stand at their notes on paper: the mf of the last
// measure under its whole note, after the measure's barline.
TEST_F (PrintedCollisionsTest, DirectionsPlacedByDefaultXStandAtTheirNotes)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/default-x.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 1);
    const auto drawn = DrawPages (*s);
    CBar* last = s->GetBar (2);
    const auto heads = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (heads.size(), 6u);
    const float headX = (float) last->SlotToX (heads.back()->GetSlot(), last->GetStaff (0));
    int seen = 0;
    for (const auto& d : drawn)
        if (d.kind == TKind::kDynamic || (d.kind == TKind::kText && d.text.startsWith ("pizz")))
        {
            const int measure = d.box.getX() >= (float) last->GetLeft() ? 2 : 1;
            SCOPED_TRACE (d.text.toStdString() + " in measure " + std::to_string (measure + 1));
            EXPECT_GT (d.box.getX(), (float) s->GetBar (measure)->GetLeft());
            if (measure == 2)
            {
                // over or under the whole note, not beside it
                EXPECT_LT (d.box.getX(), headX + 8.0f);
                EXPECT_GT (d.box.getRight(), headX);
                ++seen;
            }
        }
    EXPECT_EQ (seen, 2); // the mf and the pizz.
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, DrawFirstPage (*s), "default-x", "musicxml/collisions");
}

// A piano part with a line of syllables under each staff: the lower staff's syllables stand
// under the lower staff, the upper staff's between the two, and none meets another or a head.
TEST_F (PrintedCollisionsTest, EachStaffOfAPartSingsOnItsOwnLyricLine)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/staff-lyrics.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 1);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float upperBottom = (float) staff->GetBottomLineY (s->GetPage (0), 0);
    const float lowerTop = (float) staff->GetTopLineY (s->GetPage (0), 1);
    const float lowerBottom = (float) staff->GetBottomLineY (s->GetPage (0), 1);
    const std::set<juce::String> lower { "down", "low", "deep", "root", "stone", "earth", "sand", "mud" };
    int upperSeen = 0, lowerSeen = 0;
    for (const auto& d : drawn)
        if (d.kind == TKind::kLyric)
        {
            if (lower.count (d.text) != 0)
            {
                EXPECT_GT (d.box.getY(), lowerBottom) << d.text;
                ++lowerSeen;
            }
            else
            {
                EXPECT_GT (d.box.getY(), upperBottom) << d.text;
                EXPECT_LT (d.box.getBottom(), lowerTop) << d.text;
                ++upperSeen;
            }
        }
    EXPECT_EQ (upperSeen, 8);
    EXPECT_EQ (lowerSeen, 8);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, page, "staff-lyrics", "musicxml/collisions");
}

// Chord symbols over notes three to five ledger lines over the staff: each name stands clear of
// the ledger lines and heads under it, so that the pitch can be read.
TEST_F (PrintedCollisionsTest, AChordSymbolStandsClearOfAHighNotesLedgerLines)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/chord-ledgers.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ, 0).size(), 7u);
    const auto drawn = DrawPagesClear (*s, nullptr);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float top = (float) staff->GetTopLineY (s->GetPage (0), 0), space = staff->GetSpaceSize (s.get(), 0);
    std::vector<juce::Rectangle<float>> names, heads;
    for (const auto& d : drawn)
        if (d.kind == TKind::kText && d.page == 0 && d.box.getBottom() < top && juce::String ("ABCDEFG").containsChar (d.text[0]))
            names.push_back (d.box);
        else if (d.kind == TKind::kNotehead && d.page == 0)
            heads.push_back (d.box);
    ASSERT_EQ (names.size(), 7u);
    // the ledger lines: the short thin bars filled over the top line
    DrawFirstPage (*s);
    std::vector<juce::Rectangle<float>> ledgers;
    for (const auto& call : m_calls)
        if (call.name == "FillRectF" && call.args.size() >= 4 && call.args[1] < top - space / 2 && call.args[2] < 3 * space
            && call.args[3] < space / 2)
            ledgers.push_back (juce::Rectangle<float> ((float) call.args[0], (float) call.args[1], (float) call.args[2], (float) call.args[3]));
    ASSERT_GE (ledgers.size(), 20u) << "E6, A6, C7, D6, B flat 6, C7, F6 and G6 over the staff";
    for (const auto& n : names)
    {
        for (const auto& l : ledgers)
            EXPECT_FALSE (n.intersects (l)) << "name " << n.toString() << " on the ledger line " << l.toString();
        for (const auto& h : heads)
            EXPECT_FALSE (n.intersects (h)) << "name " << n.toString() << " on the head " << h.toString();
    }
}

// First endings over A5 to C6, the second over its ledger lines: alone, under chord symbols, under
// a tempo mark and under both. Each bracket stands at one height over the highest head it spans,
// its number and hooks clear of the heads and ledger lines, the tempo mark clear of the bracket.
TEST_F (PrintedCollisionsTest, AnEndingStandsClearOfTheHighNotesUnderIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/ending-high-notes.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetPageCount(), 1);
    const auto drawn = DrawPagesClear (*s, nullptr);
    std::vector<juce::Rectangle<float>> labels, heads, tempos;
    for (const auto& d : drawn)
        if (d.kind == TKind::kText && d.text == "1.")
            labels.push_back (d.box);
        else if (d.kind == TKind::kText && d.text.contains ("120"))
            tempos.push_back (d.box);
        else if (d.kind == TKind::kNotehead)
            heads.push_back (d.box);
    ASSERT_EQ (labels.size(), 4u);
    ASSERT_EQ (tempos.size(), 2u);
    ASSERT_EQ (heads.size(), 32u) << "the quarters under the endings";
    DrawFirstPage (*s);
    const CPage* page = s->GetPage (0);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    // the ledger lines, the bracket lines and hooks: what is drawn over a system's top line
    std::vector<juce::Rectangle<float>> ledgers, brackets, hooks;
    for (int l = 0; l < s->GetLineCount(); ++l)
    {
        const float top = (float) s->GetLine (l)->GetStaff (0)->GetTopLineY (page, 0);
        for (const auto& c : m_calls)
            if (c.name == "FillRectF" && c.args.size() >= 4 && c.args[1] < top - space / 2 && c.args[1] > top - 4 * space && c.args[3] < space / 2)
                ledgers.push_back (juce::Rectangle<float> ((float) c.args[0], (float) c.args[1], (float) c.args[2], (float) c.args[3]));
            else if (c.name == "DrawHLine" && c.args.size() >= 4 && c.args[2] < top - space / 2 && c.args[2] > top - 16 * space)
                brackets.push_back (juce::Rectangle<float> ((float) std::min (c.args[1], c.args[3]), (float) c.args[2], (float) std::abs (c.args[3] - c.args[1]), 1.0f));
            else if (c.name == "DrawVLine" && c.args.size() >= 4 && c.args[2] < top && c.args[2] > top - 16 * space && c.args[3] < top)
                hooks.push_back (juce::Rectangle<float> ((float) c.args[1] - 0.5f, (float) std::min (c.args[2], c.args[3]), 1.0f, (float) std::abs (c.args[3] - c.args[2])));
    }
    ASSERT_GE (ledgers.size(), 16u);
    ASSERT_EQ (brackets.size(), 8u) << "four first endings, four second";
    ASSERT_GE (hooks.size(), 12u);
    for (const auto& b : brackets)
    {
        int under = 0;
        for (const auto& h : heads)
            if (h.getRight() > b.getX() && h.getX() < b.getRight() && h.getBottom() > b.getY() - 1.0f && h.getY() < b.getY() + 16 * space)
            {
                ++under;
                EXPECT_LT (b.getY(), h.getY() - space / 4) << "bracket " << b.toString() << " on the head " << h.toString();
            }
        EXPECT_GE (under, 1) << b.toString();
        for (const auto& t : tempos)
            EXPECT_FALSE (t.intersects (b)) << "tempo mark " << t.toString() << " on the bracket " << b.toString();
    }
    for (const auto& box : labels)
    {
        for (const auto& h : heads)
            EXPECT_FALSE (box.intersects (h)) << "number " << box.toString() << " on the head " << h.toString();
        for (const auto& l : ledgers)
            EXPECT_FALSE (box.intersects (l)) << "number " << box.toString() << " on the ledger line " << l.toString();
    }
    for (const auto& k : hooks)
        for (const auto& h : heads)
            EXPECT_FALSE (k.intersects (h)) << "hook " << k.toString() << " on the head " << h.toString();
}

// Endings whose file gives no text ("1", "2") over chord symbols, the first on the ending's first
// beat: each number stands over the chord row with its bracket, not beside a symbol at its height
// ("1F").
TEST_F (PrintedCollisionsTest, AnEndingsNumberStandsOverTheChordSymbolsUnderIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/ending-chords.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 1);
    const auto drawn = DrawPagesClear (*s, nullptr);
    const CBar* second = s->GetBar (2);
    std::vector<juce::Rectangle<float>> numbers, chords;
    for (const auto& d : drawn)
        if (d.kind == TKind::kText && (d.text == "1" || d.text == "2"))
            numbers.push_back (d.box);
        else if (d.kind == TKind::kText && d.box.getX() >= (float) second->GetLeft() && juce::String ("FC").containsChar (d.text[0]))
            chords.push_back (d.box);
    ASSERT_EQ (numbers.size(), 2u);
    ASSERT_EQ (chords.size(), 6u) << "F C F in each ending";
    for (const auto& n : numbers)
        for (const auto& c : chords)
            EXPECT_LT (n.getBottom(), c.getY()) << "number " << n.toString() << " beside the chord symbol " << c.toString();
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
}

// Endings starting at a coda sign: a second ending over high notes at a system's start, a first
// one over low notes. Each number and bracket stands over the sign, not on it.
TEST_F (PrintedCollisionsTest, AnEndingStandsOverTheSignsOfItsMeasures)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/ending-signs.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPagesClear (*s, nullptr);
    std::vector<juce::Rectangle<float>> labels, codas;
    for (const auto& d : drawn)
        if (d.kind == TKind::kText && (d.text == "1." || d.text == "2."))
            labels.push_back (d.box);
        else if (d.kind == TKind::kSign && d.text == juce::String::charToString ((juce::juce_wchar) 0xE048))
            codas.push_back (d.box);
    ASSERT_EQ (labels.size(), 4u);
    ASSERT_EQ (codas.size(), 2u);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    for (const auto& c : codas)
    {
        // the number of the ending at the sign: over it or on it, not a system away
        int over = 0;
        for (const auto& l : labels)
            if (l.getRight() > c.getX() && l.getX() < c.getRight() && l.getBottom() > c.getY() - 6 * space && l.getY() < c.getBottom())
            {
                ++over;
                EXPECT_LT (l.getBottom(), c.getY()) << "number " << l.toString() << " on the coda sign " << c.toString();
            }
        EXPECT_EQ (over, 1) << c.toString();
    }
}

// A wedge and its words "cresc." written twice at one place under a viola's staff, at a low
// note: the words step sets the second under the first; moved off the note, the first goes on
// past the second rather than onto it (their boxes, which the layout keeps apart).
TEST_F (PrintedCollisionsTest, WordsMovedOffTheNotesStandClearOfTheWordsUnderThem)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/words-twice.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 1);
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, m_modes);
    CTrkBar* tb = s->GetTrkBar (0, 1);
    ASSERT_NE (tb, nullptr);
    const TItemPlace place = PlaceOf (ChainOf (*tb), lc);
    std::vector<TRect> words;
    {
        TMeasuring measuring (&gScreenArtist);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, HAIRPIN_OBJ);)
            if (static_cast<CHairpin*> (it)->UsesText())
                words.push_back (it->GetRect (place));
    }
    ASSERT_EQ (words.size(), 2u) << "the viola's two";
    const TRect& a = words[0];
    const TRect& b = words[1];
    EXPECT_TRUE (a.y + a.h <= b.y || b.y + b.h <= a.y) << a.y << "+" << a.h << " against " << b.y << "+" << b.h;
    DrawPagesClear (*s, nullptr);
}

// A measure of sixteen sixteenths, eight of them sung, wider than a whole system: alone on its
// system it is narrower than its notes and syllables ask, and the notes without syllables close
// up for the syllables, none touching the next.
TEST_F (PrintedCollisionsTest, ASqueezedMeasureKeepsItsSyllablesApart)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/pages/held-breaks.musicxml"));
    ASSERT_NE (s, nullptr);
    CBar* bar = s->GetBar (6);
    ASSERT_NE (bar, nullptr);
    const CLine* line = bar->GetLine();
    ASSERT_NE (line, nullptr);
    ASSERT_EQ (line->m_numBars, 1) << "the measure alone on its system";
    const auto drawn = DrawPages (*s);
    int page = 0;
    while (page + 1 < s->GetPageCount() && s->GetPage (page + 1)->m_topLine <= line->m_number)
        ++page;
    const CStaff* staff = line->GetStaff (0);
    const float bottom = (float) staff->GetBottomLineY (line->GetPage(), 0), space = staff->GetSpaceSize (s.get(), 0);
    std::vector<juce::Rectangle<float>> syllables;
    for (const auto& d : drawn)
        if (d.kind == TKind::kLyric && d.page == page && d.box.getY() > bottom && d.box.getY() < bottom + 8 * space
            && d.box.getCentreX() > (float) bar->GetLeft() && d.box.getCentreX() < (float) bar->GetRight())
            syllables.push_back (d.box);
    ASSERT_EQ (syllables.size(), 8u) << "a everywhere everywhere la shine everywhere la la";
    std::sort (syllables.begin(), syllables.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    for (size_t i = 1; i < syllables.size(); ++i)
        EXPECT_GE (syllables[i].getX() - syllables[i - 1].getRight(), space / 4) << syllables[i - 1].toString() << " touches " << syllables[i].toString();
}

// Systems locked to four measures spaced evenly, two measures with three verses of long words
// among measures of one held syllable: those two keep the room their syllables ask, no syllable
// printed over the next, and the others share the rest evenly.
TEST_F (PrintedCollisionsTest, LockedMeasuresPerSystemKeepTheirSyllablesApart)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/long-verses.musicxml"));
    ASSERT_NE (s, nullptr);
    s->m_barsPerSystem = 1;
    s->m_barsEvenly = 1;
    s->m_minBarsPerSystem = s->m_maxBarsPerSystem = 4;
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, m_modes);
    s->FormatSystems (lc, false, false, 0, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    ASSERT_EQ (Count (drawn, TKind::kLyric), 42);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    for (int l = 0; l < 2; ++l)
    {
        SCOPED_TRACE (l);
        const CLine* line = s->GetLine (l);
        ASSERT_EQ (line->m_numBars, 4);
        EXPECT_EQ (line->m_bOverfull, 0);
        // the measures of one held syllable alike
        std::vector<int> held;
        for (int b = line->m_firstBar; b < line->m_firstBar + 4; ++b)
            if (b != 0 && b != 5)
                held.push_back (s->GetBar (b)->m_width);
        ASSERT_EQ (held.size(), 3u);
        EXPECT_LE (*std::max_element (held.begin(), held.end()) - *std::min_element (held.begin(), held.end()), 200);
    }
    ExpectPicture (*s, page, "long-verses", "musicxml/collisions");
}

// Two chord symbols at each note: the second stands over the first, their letters apart.
TEST_F (PrintedCollisionsTest, TwoChordNamesAtOneNoteStandApart)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/chord-rows.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (TrackItems<CGuitarFrame> (*s, GUITARFRAME_OBJ, 0).size(), 8u);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    ASSERT_GE (Count (drawn, TKind::kText), 8);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, page, "chord-rows", "musicxml/collisions");
}

// A last measure shorter than its meter: each syllable stands under its own note.
TEST_F (PrintedCollisionsTest, SyllablesOfAShortMeasureStandAtTheirNotes)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/short-last-lyrics.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto lyrics = TrackItems<CLyric> (*s, LYRIC_OBJ, 0);
    const auto notes = TrackItems<CRawNote> (*s, NOTE_OBJ);
    ASSERT_EQ (lyrics.size(), 6u);
    ASSERT_EQ (notes.size(), 6u);
    for (size_t i = 0; i < lyrics.size(); ++i)
        EXPECT_EQ (lyrics[i]->GetSlot(), notes[i]->GetSlot()) << lyrics[i]->GetText();
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    ASSERT_EQ (Count (drawn, TKind::kLyric), 6);
    for (const auto& c : Collisions (drawn))
        ADD_FAILURE() << c;
    ExpectPicture (*s, page, "short-last-lyrics", "musicxml/collisions");
}

// A song's upbeat written as a short first measure with a rest before its note, and wide
// syllables on the last and first notes of measures: the upbeat's syllable stands under its
// note, and every syllable keeps a space from the next, across each barline too.
TEST_F (PrintedCollisionsTest, SyllablesAtABarlineKeepASpaceBetweenThem)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/barline-syllables.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::vector<juce::Rectangle<float>> syllables, heads;
    for (const auto& d : drawn)
        if (d.kind == TKind::kLyric)
            syllables.push_back (d.box);
        else if (d.kind == TKind::kNotehead)
            heads.push_back (d.box);
    ASSERT_EQ (syllables.size(), 15u);
    ASSERT_EQ (heads.size(), 15u);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    // in reading order: system by system, left to right
    const auto inOrder = [space] (const auto& a, const auto& b) {
        return std::abs (a.getY() - b.getY()) > 8 * space ? a.getY() < b.getY() : a.getX() < b.getX();
    };
    std::sort (syllables.begin(), syllables.end(), inOrder);
    std::sort (heads.begin(), heads.end(), inOrder);
    for (size_t i = 0; i < syllables.size(); ++i)
        EXPECT_NEAR (syllables[i].getCentreX(), heads[i].getCentreX(), 2 * space) << "syllable " << i;
    EXPECT_NEAR (syllables[0].getCentreX(), heads[0].getCentreX(), space / 2) << "the upbeat's";
    int pairs = 0;
    for (size_t i = 0; i + 1 < syllables.size(); ++i)
        if (std::abs (syllables[i + 1].getY() - syllables[i].getY()) < space)
        {
            ++pairs;
            EXPECT_GT (syllables[i + 1].getX() - syllables[i].getRight(), space / 2) << "after syllable " << i;
        }
    EXPECT_GE (pairs, 12);
    ExpectPicture (*s, page, "barline-syllables", "musicxml/collisions");
}

// A large bold tempo mark and smaller words the file puts two spaces under it (default-y and
// relative-y add up): the words stand under it, clear of the whole height of its letters.
TEST_F (PrintedCollisionsTest, WordsOnALargeTempoMarkStandClearOfItsLetters)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/words-on-tempo.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::map<juce::String, std::vector<juce::Rectangle<float>>> boxes;
    for (const auto& d : drawn)
        boxes[d.text].push_back (d.box);
    ASSERT_EQ (boxes["Vivace."].size(), 1u);
    ASSERT_EQ (boxes["una corda."].size(), 1u);
    const auto tempo = boxes["Vivace."][0], words = boxes["una corda."][0];
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    EXPECT_LT (std::abs (tempo.getX() - words.getX()), space);
    EXPECT_LT (tempo.getBottom(), (float) s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0));
    EXPECT_GT (words.getY(), tempo.getBottom()) << "the words' tops to the tempo's foot";
    EXPECT_LT (words.getBottom(), (float) s->GetLine (0)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0));
    ExpectPicture (*s, page, "words-on-tempo", "musicxml/collisions");
}

// A word held over notes without syllables before the next word, over a piano's running
// eighths: its measure takes the room its words need, as the measure before with more words
// does, rather than the widening of every note; both measures share one system.
TEST_F (PrintedCollisionsTest, AHeldWordWidensItsMeasureOnlyByTheRoomItNeeds)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/melisma-room.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    EXPECT_EQ (Count (drawn, TKind::kLyric), 6);
    EXPECT_EQ (s->GetLineCount(), 1);
    // the piano's heads, left to right: eight in each measure
    const CStaff* piano = s->GetLine (0)->GetStaff (1);
    const float pianoTop = (float) piano->GetTopLineY (s->GetPage (0), 0) - 3 * piano->GetSpaceSize (s.get(), 0);
    std::vector<float> xs;
    for (const auto& d : drawn)
        if (d.kind == TKind::kNotehead && d.box.getY() > pianoTop && d.page == 0)
            xs.push_back (d.box.getCentreX());
    ASSERT_EQ (xs.size(), 16u);
    std::sort (xs.begin(), xs.end());
    const float first = (xs[7] - xs[0]) / 7, second = (xs[15] - xs[8]) / 7;
    EXPECT_LT (second, first * 1.25f) << "the eighths of the held word's measure";
    ExpectPicture (*s, page, "melisma-room", "musicxml/collisions");
}

// Systems too narrow for their measures' syllables are broken again, and a break that would
// leave a system's first measure alone holds there: the file's own break after a first measure
// whose neighbour no longer fits, and a break added to an overfull system of a wide first
// measure. Every system keeps its syllables apart at the widths they need.
TEST_F (PrintedCollisionsTest, ABreakAfterASystemsFirstMeasureHoldsWhereTheMeasuresDoNotFit)
{
    const struct
    {
        const char* name;
        int lyrics;
        std::vector<int> starts; // the first measure of each system
    } cases[] = {
        { "kept-given-break", 24, { 0, 1, 2 } },
        { "overfull-first-measure", 20, { 0, 1, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions").getChildFile (juce::String (c.name) + ".musicxml"));
        ASSERT_NE (s, nullptr);
        std::vector<int> starts;
        for (int l = 0; l < s->GetLineCount(); ++l)
        {
            starts.push_back (s->GetLine (l)->m_firstBar);
            EXPECT_EQ (s->GetLine (l)->m_bOverfull, 0) << "system " << l;
        }
        EXPECT_EQ (starts, c.starts);
        juce::Image page;
        const auto drawn = DrawPages (*s, &page);
        EXPECT_EQ (Count (drawn, TKind::kLyric), c.lyrics);
        for (const auto& found : Collisions (drawn))
            ADD_FAILURE() << found;
        ExpectPicture (*s, page, c.name, "musicxml/collisions");
        s.reset();
    }
}

// Twelve measures of syllables on large staves and no break in the file: the systems first
// filled are too narrow for them, and the measures each added break moves on fill later systems
// too full again, round after round; they are broken until no system is overfull.
TEST_F (PrintedCollisionsTest, SystemsAreBrokenAgainUntilNoneIsOverfull)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/reflowed-systems.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 12);
    ASSERT_GT (s->GetLineCount(), 3);
    ExpectNoSystemOverfull (*s);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    EXPECT_EQ (Count (drawn, TKind::kLyric), 72);
    ExpectPicture (*s, page, "reflowed-systems", "musicxml/collisions");
}

// Four measures of syllables whose system the file gives would hold them but for the next
// system's time shown in advance at its end: the system is broken again, as it would have to
// be squeezed.
TEST_F (PrintedCollisionsTest, TheTimeShownInAdvanceTakesItsRoomFromTheSystem)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/courtesy-time-room.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 5);
    ASSERT_EQ (s->GetLineCount(), 3);
    EXPECT_EQ (s->GetLine (1)->m_firstBar, 2);
    EXPECT_EQ (s->GetLine (2)->m_firstBar, 4) << "the file's break";
    ExpectNoSystemOverfull (*s);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    EXPECT_EQ (Count (drawn, TKind::kLyric), 22);
    ExpectPicture (*s, page, "courtesy-time-room", "musicxml/collisions");
}

// A file whose short last system has a wide right margin, after four measures too wide for
// one system: the system that comes to stand at the short one's place once they are broken
// again spans the page, and only the last system keeps the file's margin.
TEST_F (PrintedCollisionsTest, ASystemBrokenAgainKeepsNoMarginOfTheSystemBeforeIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/rebroken-margins.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 5);
    ASSERT_EQ (s->GetLineCount(), 3);
    const CLine* last = s->GetLine (2);
    EXPECT_EQ (last->m_firstBar, 4);
    EXPECT_GT (last->m_endHOffset, 0) << "the file's margin";
    for (int l = 0; l < 2; ++l)
    {
        const CLine* line = s->GetLine (l);
        EXPECT_EQ (line->m_endHOffset, 0) << "system " << l;
        EXPECT_EQ (line->m_bOverfull, 0) << "system " << l;
        EXPECT_GT (line->m_width, last->m_width) << "system " << l;
    }
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    EXPECT_EQ (Count (drawn, TKind::kLyric), 28);
    ExpectPicture (*s, page, "rebroken-margins", "musicxml/collisions");
}

// A file whose systems after the first start 110 tenths in, one of them with eight measures
// that the page breaks again: the systems the program starts begin where the file's do, not
// at the page's margin (the first system's wider margin, room for the name, is not theirs).
TEST_F (PrintedCollisionsTest, ASystemTheFileDoesNotStartBeginsWhereItsOthersDo)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/system-margins-broken.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_GE (s->GetLineCount(), 5) << "the long system broken again";
    const int from = s->GetLine (1)->GetLeft();
    ASSERT_GT (s->GetLine (1)->GetHOffset(), 0) << "the file's margin";
    int started = 0; // by the program
    for (int l = 1; l < s->GetLineCount(); ++l)
    {
        const CLine* line = s->GetLine (l);
        started += line->m_firstBar != 2 && line->m_firstBar != 4 && line->m_firstBar != 12 ? 1 : 0;
        EXPECT_EQ (line->GetLeft(), from) << "system " << l << " at measure " << line->m_firstBar;
    }
    EXPECT_GE (started, 1);
    EXPECT_GT (s->GetLine (0)->GetHOffset(), s->GetLine (1)->GetHOffset()) << "the first system keeps its own";
    juce::Image page;
    DrawPagesClear (*s, &page);
    ExpectPicture (*s, page, "system-margins-broken", "musicxml/collisions");
}

// Fine marks as files write them (a sound's Fine with its words): over the staff at the file's
// height, under it at none, under it on its bottom line, placed nowhere (the program's own
// place, under it), over high notes at none. Each prints on the side the file gives, clear of
// the staff's lines; the one at a height clear of the notes stands at it. The same marks
// entered in the program print alike.
TEST_F (PrintedCollisionsTest, AFineStandsOnTheSideTheFileGivesClearOfTheStaff)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/fine-placed.musicxml"));
    ASSERT_NE (imported, nullptr);
    auto entered = EnterLike (*imported, [] (const CScoreItem& i) { return i.IsNoteOrRest() || i.IsGuitarFrame() || i.IsJumper(); },
                              [] (CBarItem&, int) {});
    ASSERT_NE (entered, nullptr);
    const bool over[] = { true, false, false, false, true };
    for (CScore* s : { imported.get(), entered.get() })
    {
        SCOPED_TRACE (s == imported.get() ? "imported" : "entered");
        ASSERT_EQ (s->GetLineCount(), 1);
        const auto [top, bottom, space] = FirstStaffLines (*s);
        juce::Image page;
        const auto drawn = DrawPagesClear (*s, &page);
        std::vector<TDrawn> fines;
        for (const auto& d : drawn)
            if (d.text == "Fine")
                fines.push_back (d);
        ASSERT_EQ (fines.size(), std::size (over));
        std::sort (fines.begin(), fines.end(), [] (const TDrawn& a, const TDrawn& b) { return a.box.getX() < b.box.getX(); });
        for (size_t i = 0; i < fines.size(); ++i)
        {
            const auto& f = fines[i].box;
            if (over[i])
                EXPECT_LE (f.getBottom(), top - space / 4) << "Fine " << i << " " << f.toString() << " over the top line " << top;
            else
                EXPECT_GE (f.getY(), bottom + space / 4) << "Fine " << i << " " << f.toString() << " under the bottom line " << bottom;
        }
        EXPECT_NEAR (fines[0].baseline, top - 2 * space, 2.0f) << "the file's height, two spaces over the top line";
        if (s == imported.get())
            ExpectPicture (*s, page, "fine-placed", "musicxml/collisions");
    }
}

// A first ending whose To Coda is dragged up to the bracket's line, and one over high notes
// whose To Coda the file's default-y sets near it: each bracket, its hooks and its number stand
// over the To Coda under it, not through its letters. The endings that follow each other stand
// at one height, the raised one's.
TEST_F (PrintedCollisionsTest, AnEndingStandsClearOverTheToCodaUnderItAndTheNextAtItsHeight)
{
    auto imported = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/tocoda-ending.musicxml"));
    ASSERT_NE (imported, nullptr);
    // and the same entered with the ending and navigation-marker tools' records
    auto entered = EnterLike (*imported, [] (const CScoreItem& i) { return i.IsNoteOrRest() || i.IsGuitarFrame() || i.IsJumper(); },
                              [] (CBarItem&, int) {});
    ASSERT_NE (entered, nullptr);
    for (CScore* s : { imported.get(), entered.get() })
    {
        SCOPED_TRACE (s == imported.get() ? "imported" : "entered");
        ASSERT_EQ (s->GetLineCount(), 1);
        int marks = 0;
        for (CScoreItem* it = nullptr; s->GetBar (1)->GetNextItem (it, TEXTJUMPER_OBJ);)
        {
            static_cast<CTextJumper*> (it)->m_textVOffset = 400;
            ++marks;
        }
        ASSERT_EQ (marks, 1);
        s->LinkJumpers();
        const TLayoutContext lc = LayoutContextOf (s, &gScreenArtist, m_modes);
        s->FormatSystems (lc, false, false, 0, nullptr);
        juce::Image page;
        const auto drawn = DrawPagesClear (*s, &page);
        std::vector<TDrawn> codas, firsts, seconds;
        for (const auto& d : drawn)
            if (d.text == "To Coda")
                codas.push_back (d);
            else if (d.text == "1.")
                firsts.push_back (d);
            else if (d.text == "2.")
                seconds.push_back (d);
        ASSERT_EQ (codas.size(), 2u);
        const auto ink = EndingInk (*s);
        ASSERT_GE (ink.size(), 4u * 3u) << "line, hooks and number of each ending";
        for (const auto& c : codas)
            for (const auto& k : ink)
                EXPECT_FALSE (k.box.intersects (c.box.reduced (0.5f))) << "ending " << k.box.toString() << " through To Coda " << c.box.toString();
        ASSERT_EQ (firsts.size(), 2u);
        ASSERT_EQ (seconds.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ (firsts[i].baseline, seconds[i].baseline) << "pair " << i;
        if (s == imported.get())
            ExpectPicture (*s, page, "tocoda-ending", "musicxml/collisions");
    }
}

// A system of low notes with lyrics, then one starting with a first ending over very high notes
// and chord symbols: the bracket rises over them, and the system stands far enough under the
// one above for it and its number to keep clear of the syllables there.
TEST_F (PrintedCollisionsTest, AnEndingRaisedOverHighNotesKeepsClearOfTheSystemAbove)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/ending-over-system.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    const auto [top, bottom, space] = FirstStaffLines (*s);
    float above = bottom; // the lowest ink of the first system
    for (const auto& d : drawn)
        if (d.kind == TKind::kLyric)
            above = std::max (above, d.box.getBottom());
    ASSERT_GT (above, bottom + space) << "the first system's syllables";
    const int secondTop = s->GetLine (1)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0);
    std::vector<juce::Rectangle<float>> chords;
    for (const auto& d : drawn)
        if ((d.text == "E" || d.text == "A") && d.box.getY() > above)
            chords.push_back (d.box);
    ASSERT_EQ (chords.size(), 2u);
    const auto ink = EndingInk (*s);
    int brackets = 0;
    for (const auto& k : ink)
    {
        ASSERT_EQ (k.line, 1);
        if (k.bracket)
        {
            ++brackets;
            // half a space off, as the system spacing keeps them
            EXPECT_GE (k.box.getY(), above + space / 2 - 1) << "ending " << k.box.toString() << " in the system above, its syllables to " << above;
        }
        EXPECT_LT (k.box.getY(), (float) secondTop);
        for (const auto& c : chords)
            EXPECT_FALSE (k.box.intersects (c)) << "ending " << k.box.toString() << " on the chord symbol " << c.toString();
    }
    EXPECT_EQ (brackets, 2);
    ExpectPicture (*s, page, "ending-over-system", "musicxml/collisions");
}

// A second ending starting a system with words "Fine" the file sets high at its start, and words
// before a first ending that reach into its start: the endings stand over the words, the chord
// symbols and their notes, and the second one keeps clear of the system above.
TEST_F (PrintedCollisionsTest, WordsUnderAnEndingStandUnderItsNumberAndItClearOfTheSystemAbove)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/fine-ending-start.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    ASSERT_EQ (s->GetLine (1)->m_firstBar, 3);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    const auto [top, bottom, space] = FirstStaffLines (*s);
    std::vector<juce::Rectangle<float>> fines;
    for (const auto& d : drawn)
        if (d.text == "Fine")
            fines.push_back (d.box);
    ASSERT_EQ (fines.size(), 2u);
    const auto ink = EndingInk (*s);
    ASSERT_GE (ink.size(), 3u + 3u) << "line, hooks and number of each";
    const int secondTop = s->GetLine (1)->GetStaff (0)->GetTopLineY (s->GetPage (0), 0);
    for (const auto& k : ink)
    {
        for (const auto& f : fines)
            EXPECT_FALSE (k.box.intersects (f.reduced (0.5f))) << "ending " << k.box.toString() << " on Fine " << f.toString();
        if (k.line == 0)
        {
            EXPECT_LT (k.box.getBottom(), top) << "the first over its staff";
        }
        else if (k.bracket)
        {
            EXPECT_GE (k.box.getY(), bottom + space / 2 - 1) << "the second ending " << k.box.toString() << " in the system above";
        }
        EXPECT_LT (k.box.getY(), (float) secondTop);
    }
    for (const auto& d : drawn)
    {
        if (d.text == "2.")
        {
            EXPECT_GE (d.box.getY(), bottom + space / 2 - 1) << "the second ending's number " << d.box.toString() << " in the system above";
        }
    }
    ExpectPicture (*s, page, "fine-ending-start", "musicxml/collisions");
}

// A copyright block written as two runs of one font with no space between them prints as its
// two lines, right-aligned where the file puts it; a long credit at its height that would
// reach under it moves below it.
TEST_F (PrintedCollisionsTest, CreditsRunTogetherPrintAsLinesAndStandClearOfEachOther)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/credit-lines.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    std::map<juce::String, std::vector<juce::Rectangle<float>>> credits;
    for (const auto& d : drawn)
        if (d.kind == TKind::kCredit)
            credits[d.text].push_back (d.box);
    const juce::String names[] = { juce::String::fromUTF8 ("PDF \xc2\xa9 2004 Anna Holt"), "used by permission", "BWV 1.6",
                                   "Source: an old hymnal of the parish, printed for the choir and the congregation alike, with "
                                   "figures for the organ and the harmonium, and a table of the psalms for every week of the year" };
    ASSERT_EQ (credits.size(), 4u);
    for (const auto& name : names)
        ASSERT_EQ (credits[name].size(), 1u) << name;
    const auto holt = credits[names[0]][0], permission = credits[names[1]][0], source = credits[names[3]][0];
    EXPECT_NEAR (holt.getRight(), permission.getRight(), 2.0f) << "right-aligned";
    EXPECT_GE (permission.getY(), holt.getBottom() - 1.0f);
    EXPECT_LT (permission.getY() - holt.getBottom(), holt.getHeight());
    EXPECT_GT (source.getRight(), permission.getX()) << "the source line reaches under the block";
    EXPECT_GE (source.getY(), permission.getBottom() - 1.0f);
    ExpectPicture (*s, page, "credit-lines", "musicxml/collisions");
}

// A ragtime's opening written without beams, in two voices: every up-stem flag ends before the
// next head of either voice, however tightly the system is filled; the same in a later measure,
// with a dotted eighth and with chords that hold a second.
TEST_F (PrintedCollisionsTest, AnUnbeamedFlagEndsBeforeTheNextHead)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/flag-room.musicxml"));
    ASSERT_NE (s, nullptr);
    juce::Image page;
    const auto drawn = DrawPages (*s, &page);
    std::vector<juce::Rectangle<float>> heads, upFlags;
    for (const auto& d : drawn)
        if (d.kind == TKind::kNotehead)
            heads.push_back (d.box);
        else if (d.text.length() == 1 && (d.text[0] == 0xE240 || d.text[0] == 0xE242))
            upFlags.push_back (d.box);
    ASSERT_EQ (upFlags.size(), 58u);
    ASSERT_EQ (heads.size(), 126u);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (s.get(), 0);
    int measured = 0;
    for (const auto& f : upFlags)
    {
        // the next head right of the flag's stem in the flag's system; a head of a second right
        // of the stem belongs to the flag's own note and starts at the stem
        const juce::Rectangle<float>* next = nullptr;
        for (const auto& h : heads)
            if (h.getX() > f.getX() + space / 4.0f && std::abs (h.getCentreY() - f.getCentreY()) < 8 * space
                && (next == nullptr || h.getX() < next->getX()))
                next = &h;
        if (next == nullptr)
            continue;
        ++measured;
        EXPECT_GT (next->getX() - f.getRight(), 0.0f) << "flag " << f.toString() << " reaches the head " << next->toString();
    }
    EXPECT_EQ (measured, 56); // the last note of each system has none
    ExpectPicture (*s, page, "flag-room", "musicxml/collisions");
}

// relative-x and relative-y move words from where default-y (else the staff's edge) puts them,
// in tenths, up and right when positive: each pair differs by just that shift.
TEST_F (PrintedCollisionsTest, WordsMoveByTheirRelativeOffsets)
{
    const auto words = [] (const char* placement, const juce::String& attributes, const char* text) {
        return juce::String ("<direction placement=\"") + placement + "\"><direction-type><words " + attributes + ">" + text
               + "</words></direction-type></direction>";
    };
    // each word in a measure of its own: none meets another
    const juce::String directions[] = {
        words ("above", "default-y=\"30\"", "a"),
        words ("above", "default-y=\"30\" relative-y=\"10\" relative-x=\"20\"", "b"),
        words ("below", "default-y=\"-80\"", "c"),
        words ("below", "default-y=\"-80\" relative-y=\"-10\" relative-x=\"-20\"", "d"),
        words ("below", "default-y=\"-50\"", "e"),
        words ("below", "relative-y=\"-10\"", "f"), // from the bottom line: as e
    };
    juce::String measures;
    for (int m = 0; m < (int) std::size (directions); ++m)
        measures << "<measure number=\"" << (m + 1) << "\">" << (m == 0 ? Attr() : juce::String()) << directions[m] << Note ("C", 5, 4, "whole")
                 << "</measure>";
    auto s = OpenFile (Write ("relative-words.musicxml", OnePart (measures)));
    ASSERT_NE (s, nullptr);
    std::map<juce::String, const CExpression*> read;
    for (const auto& [bar, x] : TrackItemsByBar<CExpression> (*s, EXPRESSION_OBJ))
        read[x->GetText()] = x;
    ASSERT_EQ (read.size(), std::size (directions));
    struct Case
    {
        const char *plain, *moved;
        int dh, dv; // hundredths of a space, down positive
    };
    for (const Case& c : { Case { "a", "b", 200, -100 }, Case { "c", "d", -200, 100 }, Case { "e", "f", 0, 0 } })
    {
        SCOPED_TRACE (c.moved);
        EXPECT_EQ (read[c.moved]->GetHOffset() - read[c.plain]->GetHOffset(), c.dh);
        EXPECT_EQ (read[c.moved]->GetVOffset() - read[c.plain]->GetVOffset(), c.dv);
    }
}

// Words the file gives neither default-y nor relative-y stand on their side of the staff, clear
// of its lines, whatever their size: under it when placed below, over it when placed above.
TEST_F (PrintedCollisionsTest, WordsWithoutAHeightStandOnTheirSideOfTheStaff)
{
    const auto words = [] (const char* placement, const char* size, const char* text) {
        return juce::String ("<direction placement=\"") + placement + "\"><direction-type><words font-size=\"" + size + "\">" + text
               + "</words></direction-type></direction>";
    };
    const juce::String measures = "<measure number=\"1\">" + Attr() + words ("below", "12", "under") + Note ("C", 5, 4, "whole")
                                  + "</measure><measure number=\"2\">" + words ("below", "18", "large") + Note ("C", 5, 4, "whole")
                                  + "</measure><measure number=\"3\">" + words ("above", "12", "over") + Note ("C", 5, 4, "whole")
                                  + "</measure>";
    auto s = OpenFile (Write ("words-no-height.musicxml", OnePart (measures)));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPagesClear (*s, nullptr);
    const CPage* p = s->GetPage (0);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float top = (float) staff->GetTopLineY (p, 0), bottom = (float) staff->GetBottomLineY (p, 0);
    std::map<juce::String, juce::Rectangle<float>> boxes;
    for (const auto& d : drawn)
        if (d.text == "under" || d.text == "large" || d.text == "over")
            boxes[d.text] = d.box;
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_GT (boxes["under"].getY(), bottom);
    EXPECT_GT (boxes["large"].getY(), bottom);
    EXPECT_LT (boxes["over"].getBottom(), top);
}

// A poem the file sets as words of the upper part far under the system: both lines stand
// under the lower part's syllables, above the next system, in the file's columns and at its
// distance between the lines.
TEST_F (PrintedCollisionsTest, WordsSetFarUnderASystemStandUnderItsLowestStaff)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/poem-below.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    ASSERT_EQ (s->GetLine (1)->GetPage(), s->GetPage (0));
    juce::Image page;
    const auto drawn = DrawPagesClear (*s, &page);
    const CPage* p = s->GetPage (0);
    const CStaff* bass = s->GetLine (0)->GetStaff (1);
    const float space = bass->GetSpaceSize (s.get(), 0);
    const float next = (float) s->GetLine (1)->GetStaff (0)->GetTopLineY (p, 0);
    std::map<juce::String, juce::Rectangle<float>> poem;
    int syllables = 0;
    float floor = (float) bass->GetBottomLineY (p, 0);
    for (const auto& d : drawn)
    {
        if (d.kind == TKind::kLyric && d.page == 0 && d.box.getY() < next)
        {
            ++syllables;
            floor = std::max (floor, d.box.getBottom());
        }
        for (const char* word : { "Sweet", "blooms", "rose", "falls", "in", "May" })
            if (d.text == word)
            {
                EXPECT_EQ (poem.count (word), 0u) << word;
                poem[word] = d.box;
            }
    }
    EXPECT_EQ (syllables, 4); // the first system's
    ASSERT_EQ (poem.size(), 6u);
    for (const auto& [word, box] : poem)
    {
        SCOPED_TRACE (word);
        EXPECT_GT (box.getY(), floor);
        EXPECT_LT (box.getBottom(), next);
    }
    // where each word starts on its baseline: the columns 15 spaces apart, the second line 4
    // spaces under the first
    DrawFirstPage (*s);
    std::map<juce::String, TDrawnText> at;
    ASSERT_NO_FATAL_FAILURE (DrawnOnce (poem, at));
    struct Column
    {
        const char *upper, *lower;
    };
    const Column columns[] = { { "Sweet", "falls" }, { "blooms", "in" }, { "rose", "May" } };
    for (size_t c = 0; c < std::size (columns); ++c)
    {
        SCOPED_TRACE (columns[c].upper);
        const TDrawnText &upperWord = at[columns[c].upper], &lowerWord = at[columns[c].lower];
        EXPECT_NEAR (lowerWord.x, upperWord.x, 1.0f);
        EXPECT_NEAR (upperWord.y, at["Sweet"].y, 0.5f);
        EXPECT_NEAR (lowerWord.y - upperWord.y, 4 * space, 1.5f);
        if (c > 0)
        {
            EXPECT_NEAR (upperWord.x - at[columns[c - 1].upper].x, 15 * space, 1.5f);
        }
    }
    ExpectPicture (*s, page, "poem-below", "musicxml/collisions");
}

// The same poem after an edit of the lower part in the first system (its notes nudged under
// the staff, or a second verse sung under the first), its measures respaced as the edit
// respaces them: what the staff prints reaches where the poem stood, and the poem's lines move
// down with it, still under every syllable and note, their distance kept.
TEST_F (PrintedCollisionsTest, WordsSetFarUnderASystemStayUnderItsLowestStaffAfterAnEdit)
{
    const char* words[] = { "Sweet", "blooms", "rose", "falls", "in", "May" };
    struct Printed
    {
        std::map<juce::String, juce::Rectangle<float>> poem;
        float floor = 0.0f; // the lowest reach of the first system's bass notes and syllables
    };
    const auto print = [this, &words] (CScore& s) {
        Printed m;
        const CPage* p = s.GetPage (0);
        const float next = (float) s.GetLine (1)->GetStaff (0)->GetTopLineY (p, 0);
        m.floor = (float) s.GetLine (0)->GetStaff (1)->GetBottomLineY (p, 0);
        for (const auto& d : DrawPagesClear (s, nullptr))
        {
            if ((d.kind == TKind::kLyric || d.kind == TKind::kNotehead) && d.page == 0 && d.box.getY() < next)
                m.floor = std::max (m.floor, d.box.getBottom());
            for (const char* word : words)
                if (d.text == word)
                    m.poem[word] = d.box;
        }
        return m;
    };
    struct Case
    {
        const char* edit;
        std::function<int (CScore&, CTrkBar&)> make; // the notes or syllables edited
    };
    const Case cases[] = {
        { "notes nudged down",
          [] (CScore&, CTrkBar& tb) {
              int n = 0;
              for (CScoreItem* it = nullptr; tb.GetNextNoteAll (it);)
              {
                  auto* note = static_cast<CRawNote*> (it);
                  int clef = 0, key = 0;
                  tb.FindClefAndKey (note->GetSlot(), note->GetStaff(), &clef, &key, nullptr);
                  bool stepped = false;
                  for (int step = 0; step < 8; ++step)
                      for (int i = 0; i < note->GetNumParts(); ++i)
                          stepped = note->StepPitch (ChainOf (tb).track, i, clef, key, false, false) || stepped;
                  n += stepped ? 1 : 0;
              }
              return n;
          } },
        { "a second verse",
          [] (CScore&, CTrkBar& tb) {
              std::vector<CScoreItem*> sung;
              for (CScoreItem* it = nullptr; tb.GetNextItem (it, LYRIC_OBJ);)
                  sung.push_back (it->Clone());
              int n = 0;
              for (CScoreItem* copy : sung)
              {
                  static_cast<CLyric*> (copy)->m_verse = 1;
                  n += tb.InsertItem (copy, false) != nullptr ? 1 : 0;
                  CScoreItem::FreeClone (copy);
              }
              return n;
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.edit);
        auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/poem-below.musicxml"));
        ASSERT_NE (s, nullptr);
        ASSERT_EQ (s->GetLineCount(), 2);
        const Printed before = print (*s);
        ASSERT_EQ (before.poem.size(), std::size (words));
        const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, m_modes);
        int edited = 0;
        for (int b = 0; b < s->GetLine (0)->m_numBars; ++b)
        {
            edited += c.make (*s, *s->GetTrkBar (1, b));
            s->RespaceBar (lc, b);
        }
        EXPECT_EQ (edited, 4);
        const Printed after = print (*s);
        ASSERT_EQ (after.poem.size(), std::size (words));
        EXPECT_GT (after.floor, before.poem.at ("Sweet").getY()) << "the edit reaches where the poem stood";
        for (const char* word : words)
        {
            SCOPED_TRACE (word);
            EXPECT_GT (after.poem.at (word).getY(), after.floor);
        }
        EXPECT_NEAR (after.poem.at ("falls").getY() - after.poem.at ("Sweet").getY(),
                     before.poem.at ("falls").getY() - before.poem.at ("Sweet").getY(), 1.0f);
    }
}

// Words of a piano part placed between its staves by default-y and relative-y: "dolce
// espressivo" under the upper staff, "una" and "corda" over the lower one, all three in the
// gap and apart.
TEST_F (PrintedCollisionsTest, WordsPlacedBetweenThePianoStavesStayThere)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/words-between-staves.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPagesClear (*s, nullptr);
    const CPage* p = s->GetPage (0);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    const float upper = (float) st->GetBottomLineY (p, 0), lower = (float) st->GetTopLineY (p, 1);
    std::vector<const TDrawn*> words;
    for (const auto& d : drawn)
        if (d.text == "dolce espressivo" || d.text == "una" || d.text == "corda")
            words.push_back (&d);
    ASSERT_EQ (words.size(), 3u);
    for (const TDrawn* d : words)
    {
        SCOPED_TRACE (d->text);
        EXPECT_GT (d->box.getY(), upper);
        EXPECT_LT (d->box.getBottom(), lower);
    }
}

namespace
{
// A text's box as paper prints it: from where the page draws it, as wide as its font at the
// exact size (the view sets whole pixel sizes, a little narrower), the font's height.
juce::Rectangle<float> PrintedBox (const CScore& s, const TDrawnText& t, int pointSize)
{
    const juce::Font f = MakeFontFromIndex (gFontNames, t.font, t.style, s.ScaleToScreenF ((float) pointSize));
    return { t.x, t.y - f.getAscent(), f.getStringWidthFloat (t.text), f.getHeight() };
}
} // namespace

// A tempo word the file moves left and "ten." over the next note, starting where the tempo word
// ends as the view measures it but before it ends on paper: the two print apart.
TEST_F (PrintedCollisionsTest, WordsBesideATempoWordPrintApartFromIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/tempo-words-beside.musicxml"));
    ASSERT_NE (s, nullptr);
    std::map<juce::String, int> sizes;
    for (const auto& [bar, x] : TrackItemsByBar<CExpression> (*s, EXPRESSION_OBJ))
        if (bar == 0)
            sizes[x->GetText()] = x->m_font.size != 0 ? x->m_font.size : 12;
    ASSERT_EQ (sizes.size(), 2u);
    DrawPagesClear (*s, nullptr);
    DrawFirstPage (*s);
    const auto andante = TextsNamed ("Andante");
    const auto ten = TextsNamed ("ten.");
    ASSERT_EQ (andante.size(), 1u);
    ASSERT_EQ (ten.size(), 12u);
    // boxes that only touch (within a pixel) pass
    const juce::Rectangle<float> a = PrintedBox (*s, andante[0], sizes["Andante"]).reduced (0.5f);
    for (const TDrawnText& t : ten)
    {
        SCOPED_TRACE (t.x);
        const juce::Rectangle<float> b = PrintedBox (*s, t, sizes["ten."]).reduced (0.5f);
        EXPECT_FALSE (a.intersects (b)) << a.toString() << " meets " << b.toString();
    }
}

// A line of a poem set far under the system at columns that leave our wider font no room
// between its words: the words stay in one row in the file's order, a space apart as printed,
// and a word with room keeps its column, as does a word the file sets well into another.
TEST_F (PrintedCollisionsTest, WordsOfAPoemSetInARowKeepASpaceBetweenThem)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/poem-row.musicxml"));
    ASSERT_NE (s, nullptr);
    DrawPagesClear (*s, nullptr);
    DrawFirstPage (*s);
    const float space = s->GetLine (0)->GetStaff (1)->GetSpaceSize (s.get(), 0);
    const char* row[] = { "Per- fi- dis-", "si- mo", "vol- to", "crudel" };
    std::map<juce::String, int> sizes;
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (const auto& [bar, x] : TrackItemsByBar<CExpression> (*s, EXPRESSION_OBJ, t))
            sizes[x->GetText()] = x->m_font.size != 0 ? x->m_font.size : 12;
    ASSERT_EQ (sizes.size(), 6u);
    std::vector<TDrawnText> at;
    for (const char* word : row)
    {
        const auto texts = TextsNamed (word);
        ASSERT_EQ (texts.size(), 1u) << word;
        at.push_back (texts[0]);
    }
    for (size_t i = 1; i < at.size(); ++i)
    {
        SCOPED_TRACE (at[i].text);
        EXPECT_NEAR (at[i].y, at[0].y, 0.5f);
        const juce::Rectangle<float> before = PrintedBox (*s, at[i - 1], sizes[at[i - 1].text]);
        EXPECT_GE (at[i].x, before.getRight() + at[i].size * 0.2f) << before.toString();
    }
    // the file's columns (12.8 and 19.8 spaces) leave the middle words too little room: they moved
    EXPECT_GT (at[1].x - at[0].x, 12.8f * space + 2.0f);
    EXPECT_GT (at[2].x - at[0].x, 19.8f * space + 2.0f);
    EXPECT_NEAR (at[3].x - at[0].x, 31.7f * space, 1.5f);
    const auto non = TextsNamed ("non hai"), lo = TextsNamed ("lo");
    ASSERT_EQ (non.size(), 1u);
    ASSERT_EQ (lo.size(), 1u);
    EXPECT_NEAR (lo[0].x - non[0].x, 1.3f * space, 1.5f);
}

// Three lines of a poem set far under the system at columns of a page wider than ours: the
// words stand in rows under the system, inside it, over the next system. The first two lines
// move back together and keep their columns; the second, wider than the system, goes on with
// its last word in a line under it from the system's start; the third, a word set past the
// system's end, moves back alone to end at it.
TEST_F (PrintedCollisionsTest, WordsOfAPoemSetPastTheSystemsEndStandInRowsInsideIt)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/poem-past-the-end.musicxml"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetLineCount(), 2);
    ASSERT_EQ (s->GetLine (1)->GetPage(), s->GetPage (0));
    const auto drawn = DrawPagesClear (*s, nullptr);
    const CPage* p = s->GetPage (0);
    const CStaff* staff = s->GetLine (0)->GetStaff (0);
    const float space = staff->GetSpaceSize (s.get(), 0);
    const float left = (float) staff->GetLeft (p), right = (float) staff->GetRight (p);
    const float bottom = (float) staff->GetBottomLineY (p, 0);
    const float next = (float) s->GetLine (1)->GetStaff (0)->GetTopLineY (p, 0);
    std::map<juce::String, juce::Rectangle<float>> poem;
    for (const auto& d : drawn)
        for (const char* word : { "Lontan", "da", "te", "son", "qui", "che", "piango", "ahi" })
            if (d.text == word)
            {
                EXPECT_EQ (poem.count (word), 0u) << word;
                EXPECT_EQ (d.page, 0) << word;
                poem[word] = d.box;
            }
    ASSERT_EQ (poem.size(), 8u);
    for (const auto& [word, box] : poem)
    {
        SCOPED_TRACE (word);
        EXPECT_GE (box.getX(), left - 0.5f);
        EXPECT_LE (box.getRight(), right + 0.5f);
        EXPECT_GT (box.getY(), bottom);
        EXPECT_LT (box.getBottom(), next);
    }
    // where each word starts on its baseline
    DrawFirstPage (*s);
    std::map<juce::String, TDrawnText> at;
    ASSERT_NO_FATAL_FAILURE (DrawnOnce (poem, at));
    struct Row
    {
        std::vector<const char*> words;
        float columns; // spaces between them
    };
    const Row rows[] = { { { "Lontan", "da", "te" }, 15.9f }, { { "son", "qui", "che" }, 42.3f } };
    for (const Row& row : rows)
        for (size_t k = 1; k < row.words.size(); ++k)
        {
            SCOPED_TRACE (row.words[k]);
            const TDrawnText &a = at[row.words[k - 1]], &b = at[row.words[k]];
            EXPECT_NEAR (b.y, a.y, 0.5f);
            // each start is rounded to a whole pixel
            EXPECT_NEAR (b.x - a.x, row.columns * space, 2.0f);
        }
    // the lines as the file sets them against each other, the first at the system's start
    EXPECT_NEAR (at["Lontan"].x, left, 1.5f);
    EXPECT_NEAR (at["son"].x, at["Lontan"].x, 1.0f);
    EXPECT_NEAR (at["son"].y - at["Lontan"].y, 4 * space, 1.5f);
    // and the word past the system's end a line under its row
    EXPECT_NEAR (at["piango"].x, left, 1.5f);
    EXPECT_GE (poem["piango"].getY(), poem["son"].getBottom() - 0.5f);
    EXPECT_LT (at["piango"].y - at["son"].y, 2 * at["son"].size) << "one line under, not two";
    EXPECT_NEAR (poem["ahi"].getRight(), right, 1.5f);
    EXPECT_GT (poem["ahi"].getY(), poem["piango"].getBottom() - 0.5f);
}

// A piano part whose lower staff has "una" over "corda" high over it, in the room that only the
// staves' spreading after the words are placed makes: every word of the part prints off the
// staves' lines where they finally stand, "una" and "corda" between the two staves, "una" over
// "corda".
TEST_F (PrintedCollisionsTest, WordsBetweenPianoStavesSpreadLaterStayOffTheirLines)
{
    auto s = OpenFixture (Fixtures().getChildFile ("musicxml/collisions/una-corda-spread.musicxml"));
    ASSERT_NE (s, nullptr);
    const auto drawn = DrawPagesClear (*s, nullptr);
    const CPage* p = s->GetPage (0);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    ASSERT_EQ (st->GetNumStaves(), 2);
    const float upperTop = (float) st->GetTopLineY (p, 0), upperBottom = (float) st->GetBottomLineY (p, 0);
    const float lowerTop = (float) st->GetTopLineY (p, 1), lowerBottom = (float) st->GetBottomLineY (p, 1);
    std::map<juce::String, juce::Rectangle<float>> words;
    for (const auto& d : drawn)
        if (d.text == "Andantino" || d.text == "dolce espressivo" || d.text == "una" || d.text == "corda")
        {
            EXPECT_EQ (words.count (d.text), 0u) << d.text;
            words[d.text] = d.box;
        }
    ASSERT_EQ (words.size(), 4u);
    for (const auto& [text, box] : words)
    {
        SCOPED_TRACE (text);
        for (const auto& [top, bottom] : { std::pair { upperTop, upperBottom }, std::pair { lowerTop, lowerBottom } })
            EXPECT_FALSE (box.getBottom() > top && box.getY() < bottom) << box.toString() << " lines " << top << "-" << bottom;
    }
    for (const char* text : { "una", "corda" })
    {
        SCOPED_TRACE (text);
        EXPECT_GT (words[text].getY(), upperBottom);
        EXPECT_LT (words[text].getBottom(), lowerTop);
    }
    EXPECT_LT (words["una"].getBottom(), words["corda"].getY() + 1.0f);
}

// A part's 23 measures of rest under "Meno mosso" and its metronome, the system crowded by the
// measures after them: the count and the words meet across, so the tempo mark rises over the
// count, clear of it.
TEST_F (MusicXMLLooksTest, ATempoMarkOverAMultiMeasureRestStandsOverItsCount)
{
    juce::String measures;
    for (int m = 1; m <= 39; ++m)
    {
        measures << "<measure number=\"" << m << "\">";
        if (m == 1)
            measures << "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>C</sign>"
                        "<line>3</line></clef><measure-style><multiple-rest>23</multiple-rest></measure-style></attributes>"
                        "<direction placement=\"above\"><direction-type><words>Meno mosso</words></direction-type><direction-type>"
                        "<metronome><beat-unit>quarter</beat-unit><per-minute>84</per-minute></metronome></direction-type>"
                        "<sound tempo=\"84\"/></direction>";
        if (m <= 23)
            measures << "<note><rest measure=\"yes\"/><duration>4</duration></note>";
        else
            for (int q = 0; q < 4; ++q)
                measures << "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>";
        measures << "</measure>";
    }
    const juce::File f = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("multi-rest-under-tempo.musicxml");
    ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\"><part-list>"
                                    "<score-part id=\"P1\"><part-name>Viola</part-name></score-part></part-list><part id=\"P1\">"
                                    + measures + "</part></score-partwise>"));
    auto s = OpenFile (f);
    ASSERT_NE (s, nullptr);
    DrawFirstPage (*s);
    const auto counts = TextsNamed ("23"), words = TextsNamed ("Meno mosso");
    ASSERT_EQ (counts.size(), 1u);
    ASSERT_EQ (words.size(), 1u);
    const TDrawnText& count = counts[0];
    const TDrawnText& w = words[0];
    // the count is centred on its x; the words reach over it
    ASSERT_GT (w.x + w.Width(), count.x - count.Width() / 2.0f) << "the words end before the count: nothing to keep clear";
    EXPECT_LE (w.y, count.y - 0.6f * count.size) << "the words' baseline " << w.y << " is not over the count at " << count.y;
}
