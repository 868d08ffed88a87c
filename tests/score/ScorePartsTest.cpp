// Linked parts: the part list, showing parts, breaks recorded from a part, part deletion with
// undo, and part extraction.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "score/CItemAltered.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "items/CDynamic.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CExtractor.h"
#include "score/CLine.h"
#include "score/CLineBreak.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"
#include "LayoutItems.h"

#include "ScorePartsFixture.h"
#include "support/TestDocumentHost.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
// a part shown is the shown score
struct ScorePartsTest : ScorePartsFixture
{
    // Holds the score on display: after ShowPart a test reads shown to tell whether the main score
    // or a part is up.
    CTestDocumentHost m_host;
};
TEST_F (ScorePartsTest, DefaultPartsOneTrackNoneManyTracksOneEach)
{
    Make (1, 2);
    main->MakeDefaultParts();
    // With a single track the list itself stays null and is not just empty, so GetNumParts has to
    // answer 0 without a list.
    EXPECT_EQ (main->m_pParts, nullptr);
    EXPECT_EQ (main->GetNumParts(), 0);

    Make (3, 2, { "Flute", "Oboe", "" });
    main->MakeDefaultParts();
    ASSERT_EQ (main->GetNumParts(), 3);
    EXPECT_EQ (Name (*main->GetPart (0)), "Flute");
    EXPECT_EQ (Name (*main->GetPart (1)), "Oboe");
    // An empty track name falls back to the track's number counted from 1, so index 2 becomes
    // "Track 3".
    EXPECT_EQ (Name (*main->GetPart (2)), "Track 3");
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_EQ (main->GetPart (p)->m_numTracks, 1);
        // A part refers to its track by unique id, not by index; FindMainTrackIndex turns the id
        // back into an index.
        EXPECT_EQ (main->GetPart (p)->m_tracks[0].trackId, main->GetTrack (p)->m_uniqueId);
    }
    EXPECT_EQ (main->GetNumPartTracks(), 3);
    // An index outside the list, at either end, gives null, so callers can probe without checking
    // the range first.
    EXPECT_EQ (main->GetPart (3), nullptr);
    EXPECT_EQ (main->GetPart (-1), nullptr);
}

TEST_F (ScorePartsTest, SortOrdersByFirstTrackAndRemovalDropsEmptyParts)
{
    Make (4, 2);
    main->m_pParts = std::make_unique<std::vector<TPartInfo>>();
    // Track 1 is left out on purpose: at the end FindPartOfTrack needs a track that belongs to no
    // part.
    for (int first : { 3, 0, 2 })
    {
        TPartInfo p = TPartInfo::MakeNew (main->m_engraver);
        p.m_numTracks = 1;
        p.m_tracks[0].trackId = main->GetTrack (first)->m_uniqueId;
        // Position -1 appends, so the list starts in the order 3, 0, 2.
        main->AddPart (p, -1);
    }
    main->SortParts();
    std::vector<int> order;
    for (int p = 0; p < 3; ++p)
        order.push_back (main->FindMainTrackIndex (main->GetPart (p)->m_tracks[0].trackId));
    // The order is compared as track indexes, since the ids alone do not show where a track stands
    // in the score.
    EXPECT_EQ (order, (std::vector<int> { 0, 2, 3 }));

    // a part of tracks 1 and 2 loses both; the next part is looked at in its place
    TPartInfo two = TPartInfo::MakeNew (main->m_engraver);
    two.m_numTracks = 2;
    // The test relies on no track of the score having the id 101 or 102, so both entries count as
    // missing.
    two.m_tracks[0].trackId = 101;
    two.m_tracks[1].trackId = 102;
    // Inserted at index 1, between the parts of tracks 0 and 2, so that its removal shifts the
    // parts behind it: four parts become three again.
    main->AddPart (two, 1);
    main->RemoveMissingPartTracks();
    EXPECT_EQ (main->GetNumParts(), 3);
    // This was the only track of its part, so the part goes too, and the part of track 3 moves
    // from index 2 to index 1.
    main->RemoveTrackFromParts (main->GetTrack (2)->m_uniqueId);
    ASSERT_EQ (main->GetNumParts(), 2);
    EXPECT_EQ (main->FindPartOfTrack (3), 1);
    EXPECT_EQ (main->FindPartOfTrack (1), -1);
}

TEST_F (ScorePartsTest, ShowPartClampsTogglesAndRebuilds)
{
    Make (3, 4, { "Violin", "Viola", "Cello" });
    main->MakeDefaultParts();
    // Part 5 lies past the end of a list of three, so the last part, index 2, is shown.
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 5, false);
    ASSERT_EQ (main->m_curPart, 2);
    CScore* part = main->GetPart (2)->m_pScore;
    ASSERT_NE (part, nullptr);
    EXPECT_EQ (m_host.shown, part);
    EXPECT_EQ (part->GetName(), "Sonata - Cello");
    EXPECT_EQ (part->GetNumTracks(), 1);
    // The part score finds its record in the main score's list: the same object, not an equal one.
    EXPECT_EQ (part->GetOwnPartInfo (nullptr), main->GetPart (2));

    // -2 toggles. Called on a part it returns to the main score; called on the main score it opens
    // the part that holds the cursor's track.
    part->ShowPart (LayoutContextOf (part, &gScreenArtist, {}), -2, false);
    EXPECT_EQ (m_host.shown, main.get());
    EXPECT_EQ (main->m_curPart, -1);
    EXPECT_EQ (main->GetPart (2)->m_pScore, part); // kept built

    main->SetCurrentTrack (2);
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), -2, false);
    EXPECT_EQ (main->m_curPart, 2);
    ASSERT_NE (main->GetPart (2)->m_pScore, nullptr);
    // The score is read from the list again instead of being compared with the earlier pointer, as
    // showing a part may build a new score.
    EXPECT_EQ (m_host.shown, main->GetPart (2)->m_pScore);

    // -1 also leads back to the main score, but unlike the toggle above it drops the part score
    // that was built.
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), -1, false);
    EXPECT_EQ (main->GetPart (2)->m_pScore, nullptr);
    EXPECT_EQ (main->m_pPartScore, nullptr);
    EXPECT_EQ (m_host.shown, main.get());
}

TEST_F (ScorePartsTest, NothingToShowLeavesTheScoreShown)
{
    Make (2, 2);
    // Set by hand, so that the checks below can tell a main score left on display from a host that
    // nobody has set.
    m_host.shown = main.get();
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false); // no part list
    EXPECT_EQ (m_host.shown, main.get());
    EXPECT_EQ (main->m_curPart, -1);

    main->MakeDefaultParts();
    // Only the part of track 0 remains, while the cursor is put on track 1, so the toggle finds no
    // part to open.
    main->RemoveTrackFromParts (main->GetTrack (1)->m_uniqueId);
    main->SetCurrentTrack (1);
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), -2, false); // the cursor's track is in no part
    EXPECT_EQ (m_host.shown, main.get());
    EXPECT_EQ (main->m_pPartScore, nullptr);

    // a part track whose track is gone is skipped, not read as the cursor's track
    main->MakeDefaultParts();
    // The part now lists two tracks: a stale id first and the valid entry, moved to the second
    // place, after it.
    main->GetPart (0)->m_numTracks = 2;
    main->GetPart (0)->m_tracks[1] = main->GetPart (0)->m_tracks[0];
    main->GetPart (0)->m_tracks[0].trackId = 77;
    // With the cursor on track 1, a stale entry taken for the cursor's track would show up here as
    // a second track in the part.
    main->SetCurrentTrack (1);
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    ASSERT_NE (main->GetPart (0)->m_pScore, nullptr);
    ASSERT_EQ (main->GetPart (0)->m_pScore->GetNumTracks(), 1);
    EXPECT_EQ (main->GetPart (0)->m_pScore->GetTrack (0)->m_uniqueId, main->GetTrack (0)->m_uniqueId);
    // Drops the part score just built, so that the null check at the end of the test proves that
    // no new one was made.
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), -1, false);

    // a part whose only track is gone from the main score is not built
    main->GetPart (0)->m_numTracks = 1;
    main->GetPart (0)->m_tracks[0].trackId = 77;
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    EXPECT_EQ (m_host.shown, main.get());
    EXPECT_EQ (main->m_curPart, -1);
    EXPECT_EQ (main->GetPart (0)->m_pScore, nullptr);
}

TEST_F (ScorePartsTest, BarBreakClampsAndMovesToTheEndOfAMultiRest)
{
    Make (1, 12);
    // The last value, 300, is held at 255, the most the field is given; cut to eight bits it would
    // have become 44.
    main->SetBarBreak (LayoutContextOf (main.get(), &gScreenArtist, {}), 3, 0, 1, 300);
    EXPECT_EQ (main->GetBar (1)->m_lineBreak, 3);
    EXPECT_EQ (main->GetBar (1)->m_makeSystem, 255);
    // Break type 0 takes an existing break away.
    main->SetBarBreak (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, 0, 1, 0);
    EXPECT_EQ (main->GetBar (1)->m_lineBreak, 0);

    // A rest of four measures from measure 4 covers 4 to 7. A break set on its first measure
    // therefore lands on 4 + 4 - 1 = 7, and measure 4 itself stays without one.
    main->GetBar (4)->m_multiBarAmount = 4;
    main->SetBarBreak (LayoutContextOf (main.get(), &gScreenArtist, {}), 2, 0, 4, 0);
    EXPECT_EQ (main->GetBar (4)->m_lineBreak, 0);
    EXPECT_EQ (main->GetBar (7)->m_lineBreak, 2);
}

TEST_F (ScorePartsTest, BreakInAPartIsAHiddenRecordOfTheMainScore)
{
    Make (2, 8);
    main->MakeDefaultParts();
    main->GetPart (1)->m_multiRests = 0; // the empty measures stay apart
    main->GetBar (3)->m_lineBreak = 2;   // the main score's own break
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 1, false);
    CScore* part = main->GetPart (1)->m_pScore;
    ASSERT_NE (part, nullptr);
    EXPECT_EQ (part->GetBar (3)->m_lineBreak, 0); // main-score breaks stay out of parts

    // The part is asked for the break, but the result is looked for in the main score: as an item
    // in measure 3 of track 1, the track this part shows.
    part->SetBarBreak (LayoutContextOf (part, &gScreenArtist, {}), 2, 0, 3, 0);
    EXPECT_EQ (main->GetBar (3)->m_lineBreak, 2); // left alone
    CScoreItem* it = nullptr;
    ASSERT_TRUE (main->GetTrkBar (1, 3)->GetNextItem (it, LINEBREAK_OBJ));
    auto* lb = static_cast<CLineBreak*> (it);
    EXPECT_EQ (lb->m_type, 2);
    EXPECT_TRUE (lb->IsHidden());
    // Track 0 must not get the record, because it belongs to the other part. Assigning null to it
    // restarts the search at the beginning of the measure; otherwise it would go on from the item
    // found before.
    EXPECT_FALSE (main->GetTrkBar (0, 3)->GetNextItem (it = nullptr, LINEBREAK_OBJ));

    // rebuilt, the part has its break again
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 1, false);
    // Showing the part again may have replaced its score, so the old pointer is not used any
    // further.
    part = main->GetPart (1)->m_pScore;
    ASSERT_NE (part, nullptr);
    EXPECT_TRUE (part->GetBar (3)->IsLastInLine());

    // and a removal takes the record away again
    part->SetBarBreak (LayoutContextOf (part, &gScreenArtist, {}), 0, 0, 3, 0);
    EXPECT_FALSE (main->GetTrkBar (1, 3)->GetNextItem (it = nullptr, LINEBREAK_OBJ));
}

TEST_F (ScorePartsTest, PartAlterationsAreRecordedInTheMainScore)
{
    Make (2, 4);
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    CScore* part = main->GetPart (0)->m_pScore;
    ASSERT_NE (part, nullptr);
    TTitleItem title;
    part->GetTitleItem (0, &title);
    title.xOffset += 120;
    title.yOffset -= 40;
    // The title is handed over with its full offsets, but only the difference from the unaltered
    // title is recorded: 120 and -40, whatever the main score's offsets are.
    part->SetPartAlteration (PARTALTER_TITLE, 0, 0, &title, 0);
    EXPECT_EQ (main->GetPart (0)->m_titleItems[0].x, 120);
    EXPECT_EQ (main->GetPart (0)->m_titleItems[0].y, -40);

    const int16_t widths[2] = { 900, 1200 };
    // Two values are recorded for measure 2. The second, 1200, is the one that comes back as the
    // measure's width once the part is shown again.
    part->SetPartAlteration (8, 2, 2, widths, MakeAlterLocation (0, 2, 0, 0));
    CItemAltered* alt = main->FindPartAlteration (8, 2, MakeAlterLocation (0, 2, 0, 0), false);
    ASSERT_NE (alt, nullptr);
    EXPECT_EQ (alt->GetValue (1), 1200);
    // A score of two tracks has no track 5, so the lookup gives null even with the last argument
    // true.
    EXPECT_EQ (main->FindPartAlteration (8, 2, MakeAlterLocation (5, 2, 0, 0), true), nullptr);
    // Alterations are kept in the main score only; the part score finds none in its own measures.
    EXPECT_EQ (part->FindPartAlteration (8, 2, MakeAlterLocation (0, 2, 0, 0), false), nullptr);

    // Showing the part again builds it from the main score with the recorded alterations applied.
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    part = main->GetPart (0)->m_pScore;
    ASSERT_NE (part, nullptr);
    EXPECT_EQ (part->GetBar (2)->m_userWidth, 1200);
    TTitleItem mainTitle, partTitle;
    main->GetTitleItem (0, &mainTitle);
    part->GetTitleItem (0, &partTitle);
    // Compared with the main title's own offset, so the check holds for any default position.
    EXPECT_EQ (partTitle.xOffset, mainTitle.xOffset + 120);
}

TEST_F (ScorePartsTest, RecordedOffsetsAddToTheMainLayoutOfTheItem)
{
    Make (2, 4);
    // a whole text record: the class holds only the fixed part; text and font follow it
    alignas (8) uint8_t room[CText::kFixedLength + 64] {};
    // The object is built inside a byte buffer because SetText and AddFont write behind its fixed
    // part. The 64 spare bytes have to hold both the text and the font; a longer text needs a
    // larger buffer.
    auto* text = new (room) CText();
    text->IBarItem (0, 960, 512);
    text->m_hOffset = 50;
    text->m_vOffset = 300;
    text->SetText ("pizz.");
    text->AddFont (TFontInfo { 0, 12, 0, 0 });
    ASSERT_NE (main->GetTrkBar (1, 2)->InsertItem (text, false), nullptr);
    main->MakeDefaultParts();
    // Each call shows part 1 again and searches for the text afresh, so a pointer from an earlier
    // call must not be used after the next one. Track 1 of the main score is track 0 in the part.
    auto partText = [&] () -> CText* {
        main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 1, false);
        CScore* part = main->GetPart (1)->m_pScore;
        CScoreItem* it = nullptr;
        return part != nullptr && part->GetTrkBar (0, 2)->GetNextItem (it, TEXT_OBJ) ? static_cast<CText*> (it) : nullptr;
    };
    CText* shown = partText();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->m_mainHOffset, 50); // kept beside its own, for later drags to record differences
    EXPECT_EQ (shown->m_mainVOffset, 300);

    // the record sits before the text in the buffer; the text still keeps the main layout
    const int16_t moved[2] = { 30, -20 };
    // The location names the track by its place in the main score, 1, although the text was found
    // on track 0 of the part. The alter id tells which item of the measure is meant.
    main->GetPart (1)->m_pScore->SetPartAlteration (TEXT_OBJ, 0, 2, moved, MakeAlterLocation (1, 2, 0, shown->GetAlterId()));
    shown = partText();
    ASSERT_NE (shown, nullptr);
    // The recorded difference is added to the main layout: 50 + 30 = 80 across and 300 - 20 = 280
    // down the list of offsets, while the main values kept beside them do not move.
    EXPECT_EQ (shown->m_hOffset, 80);
    EXPECT_EQ (shown->m_vOffset, 280);
    EXPECT_EQ (shown->m_mainHOffset, 50);
    EXPECT_EQ (shown->m_mainVOffset, 300);
}

TEST_F (ScorePartsTest, TrackNamesFromThePartName)
{
    struct Case
    {
        juce::String name;
        int tracks;
        juce::StringArray expected;
    };
    // A bare number after a separator takes over the words before the first number: "Horn 1,2"
    // gives "Horn 2". The space after "&" is kept, hence the two spaces in "Clarinet  2". A name
    // without separators is repeated for each track, and names beyond the track count are dropped.
    const Case cases[] = {
        { "Horn 1,2", 2, { "Horn 1", "Horn 2" } },
        { "Clarinet 1 & 2", 2, { "Clarinet 1", "Clarinet  2" } },
        { "Flute", 3, { "Flute", "Flute", "Flute" } },
        { "Violin I\\Violin II", 2, { "Violin I", "Violin II" } },
        { "A,B,C", 2, { "A", "B" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray out;
        CExtractor::NameTracks (c.name, nullptr, c.tracks, out);
        EXPECT_EQ (out, c.expected);
    }
    // Names given track by track win over the split name. Entry 0 is empty and falls back to "Horn
    // 1"; entry 1 replaces "Horn 2".
    char names[8][64] = {};
    std::strcpy (names[1], "Second");
    juce::StringArray out;
    CExtractor::NameTracks ("Horn 1,2", names, 2, out);
    EXPECT_EQ (out, juce::StringArray ({ "Horn 1", "Second" }));
}

TEST_F (ScorePartsTest, LongNamesAreCutBetweenCharacters)
{
    // 40 two-byte characters: 80 bytes do not fit the 64-byte name field
    juce::String longName;
    for (int i = 0; i < 40; ++i)
        longName << juce::String::fromUTF8 ("\xc3\xa9");
    juce::XmlElement e ("part");
    e.setAttribute ("name", longName);
    TPartInfo read = TPartInfo::MakeNew (TEngraverSettings {});
    TPartInfo::ReadXml (read, e);
    const size_t bytes = strnlen (read.m_name, 64);
    // With its terminator the field has room for 63 bytes. 31 characters take 62, and half of the
    // next one must not be stored, so the length is 62 and not 63.
    EXPECT_EQ (bytes, 62u);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (read.m_name, (int) bytes));

    Make (2, 2);
    main->MakeDefaultParts();
    // The shortened name is put into a part as it was read, to follow it through the extraction
    // into the track name and the score name.
    std::memcpy (main->GetPart (0)->m_name, read.m_name, sizeof read.m_name);
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    CScore* part = main->GetPart (0)->m_pScore;
    ASSERT_NE (part, nullptr);
    const juce::String track = part->GetTrack (0)->GetName (true);
    EXPECT_EQ (track, longName.substring (0, 31));
    // Only the end is compared, because the main score's name comes first, as in "Sonata - Cello".
    EXPECT_TRUE (part->GetName().endsWith (track));
}

TEST_F (ScorePartsTest, OneAndTwoTrackPartsLook)
{
    Make (3, 4, { "Oboe", "Horn", "Horn" });
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    CScore* oboe = main->GetPart (0)->m_pScore;
    ASSERT_NE (oboe, nullptr);
    const CTrack* t = oboe->GetTrack (0);
    EXPECT_EQ (t->GetName (true), "Oboe");
    // A part with one track shows its name as the part name, not as a track name, so exactly one
    // of the two flags is set.
    EXPECT_NE (t->m_flags & CTrack::kShowPartName, 0);
    EXPECT_EQ (t->m_flags & CTrack::kShowName, 0);
    EXPECT_EQ (oboe->GetLine (0)->m_hOffset, 300);
    // Type 0 marks a bracket slot as unused; a single staff has nothing to join, so all four slots
    // stay empty.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (oboe->GetLine (0)->GetStaff (0)->m_brackets[k].type, 0);

    TPartInfo horns = TPartInfo::MakeNew (main->m_engraver);
    // Both tracks are called "Horn" in the main score; the numbers come from splitting this part
    // name, which is why track 1 turns into "Horn 2".
    StringCopyStr (horns.m_name, "Horn 1,2", 64);
    horns.m_numTracks = 2;
    horns.m_tracks[0].trackId = main->GetTrack (1)->m_uniqueId;
    horns.m_tracks[1].trackId = main->GetTrack (2)->m_uniqueId;
    main->AddPart (horns, -1);
    // The three default parts take indexes 0 to 2, so the appended pair is part 3.
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 3, false);
    CScore* pair = main->GetPart (3)->m_pScore;
    ASSERT_NE (pair, nullptr);
    ASSERT_EQ (pair->GetNumTracks(), 2);
    EXPECT_EQ (pair->GetTrack (1)->GetName (true), "Horn 2");
    EXPECT_NE (pair->GetTrack (0)->m_flags & CTrack::kShowName, 0);
    const CStaff* top = pair->GetLine (0)->GetStaff (0);
    int brackets = 0;
    // Any of the four slots may hold the bracket. The loop accepts whichever is used, and the
    // count makes sure there is just one.
    for (int k = 0; k < 4; ++k)
        if (top->m_brackets[k].type != 0)
        {
            ++brackets;
            EXPECT_EQ (top->m_brackets[k].type, 2);
            EXPECT_EQ (top->m_brackets[k].staffSpan, 1);
        }
    EXPECT_EQ (brackets, 1);
}

// A part that plays in its first measure and rests through the 28 after it shows one rest of
// 28 measures: a new part splits a run of rests only where the music asks for it.
TEST_F (ScorePartsTest, ALongRunOfRestsInANewPartIsOneMultiMeasureRest)
{
    Make (2, 29, { "Horn", "Violin" });
    AddNote (main.get(), 0, 0, 0, 60);
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    CScore* horn = main->GetPart (0)->m_pScore;
    ASSERT_NE (horn, nullptr);
    std::vector<int> rests;
    // The amount stands on the first measure of a rest, so each multi-measure rest adds one entry.
    // A run split in two would give two numbers here instead of a single 28.
    for (int b = 0; b < horn->GetNumBars(); ++b)
        if (horn->GetBar (b)->m_multiBarAmount > 0)
            rests.push_back (horn->GetBar (b)->m_multiBarAmount);
    EXPECT_EQ (rests, std::vector<int> { 28 });
}

TEST_F (ScorePartsTest, ConcertPitchMainGivesTransposedPart)
{
    Make (2, 2, { "Clarinet", "Piano" });
    CTrack* cl = main->GetTrack (0);
    cl->m_transposeSteps = 2;
    // Using the same clef for the transposed track keeps a change of clef out of the test, leaving
    // only the pitch to differ.
    cl->m_transposeClef = cl->m_clef;
    AddNote (main.get(), 0, 0, 0, 60);
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    CScore* part = main->GetPart (0)->m_pScore;
    ASSERT_NE (part, nullptr);
    EXPECT_TRUE (part->m_bTransposed);
    EXPECT_FALSE (main->m_bTransposed);
    // Building the transposed part must not leave its mark on the main score's track, which stays
    // at concert pitch.
    EXPECT_EQ (main->GetTrack (0)->m_flags & CTrack::kTransposed, 0);
    CScoreItem* n = nullptr;
    ASSERT_TRUE (part->GetTrkBar (0, 0)->GetNextNoteAll (n));
    // Two steps up: the 60 written in the main score reads 62 in the part, while the main note
    // checked below is still 60.
    EXPECT_EQ (static_cast<CRawNote*> (n)->GetHead (0)->pitch, 62);
    n = nullptr;
    ASSERT_TRUE (main->GetTrkBar (0, 0)->GetNextNoteAll (n));
    EXPECT_EQ (static_cast<CRawNote*> (n)->GetHead (0)->pitch, 60);
}

TEST_F (ScorePartsTest, SplitVoicesKeepsOnlyTheChosenVoice)
{
    Make (2, 2);
    AddNote (main.get(), 0, 0, 0, 72, 0);
    AddNote (main.get(), 0, 0, 0, 60, 1);
    AddNote (main.get(), 0, 0, 960, 64, 1);
    // Both voices are filled with rests around their notes, voice 0 here and voice 1 in the next
    // call, so the split has to sort out rests as well as notes.
    main->GetTrkBar (0, 0)->FillGaps (LayoutContextOf (main->GetTrkBar (0, 0)->m_pScore, &gScreenArtist, {}), TItemSV { 0, 0 }, -1, false, true, 0x7fff);
    main->GetTrkBar (0, 0)->FillGaps (LayoutContextOf (main->GetTrkBar (0, 0)->m_pScore, &gScreenArtist, {}), TItemSV { 0, 1 }, -1, false, true, 0x7fff);
    main->MakeDefaultParts();
    // The setting counts voices from 1: the value 2 keeps voice 1 and drops voice 0.
    main->GetPart (0)->m_tracks[0].splitVoices = 2;
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 0, false);
    CScore* part = main->GetPart (0)->m_pScore;
    ASSERT_NE (part, nullptr);
    int notes = 0;
    for (CScoreItem* it = nullptr; part->GetTrkBar (0, 0)->GetNextNoteRestAll (it);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        EXPECT_EQ (bi->GetVoice(), 1);
        if (bi->IsRest())
            EXPECT_EQ (static_cast<CRest*> (bi)->m_sPos, 0);
        else
            ++notes;
    }
    // The notes at clocks 0 and 960 of voice 1 remain; the note of pitch 72 belonged to voice 0.
    EXPECT_EQ (notes, 2);
    EXPECT_TRUE (part->GetTrack (0)->IsStemAuto (1));
}

TEST_F (ScorePartsTest, KeepHeadByDivisiType)
{
    Make (1, 1);
    CRawNote* n = AddNote (main.get(), 0, 0, 0, 60);
    // Resizing may move the note, so the returned pointer replaces the old one. The room must be
    // there before m_numParts is raised to 3 and heads 1 and 2 are written.
    n = static_cast<CRawNote*> (main->GetTrkBar (0, 0)->ResizeItem (n, 32));
    n->m_numParts = 3;
    for (int i = 1; i < 3; ++i)
    {
        *n->GetHead (i) = CHead {};
        n->GetHead (i)->pitch = (uint8_t) (60 + 4 * i);
    }
    CExtractor& x = gExtractor;
    // KeepHead works on shared global state, so the count and the current entry are reset first;
    // what an earlier extraction left there could change the result.
    gUnisonCount = 0;
    auto kept = [&] {
        std::vector<int> heads;
        for (int h = 0; h < 3; ++h)
            if (x.KeepHead (n, h))
                heads.push_back (h);
        return heads;
    };
    x.m_curEntry = TPartTrack();
    x.m_curEntry.divisiType = 1;
    n->SetStemUp (true);
    // The head kept depends on the stem: with the stem up it is the last index, 2, and with the
    // stem down the first, 0.
    EXPECT_EQ (kept(), (std::vector<int> { 2 }));
    n->SetStemUp (false);
    EXPECT_EQ (kept(), (std::vector<int> { 0 }));
    x.m_curEntry.divisiType = 3;
    // Type 3 takes its choice from the selection list. Selection 1 gives the same heads as type 1
    // above: index 0 with the stem down, 2 with it up.
    x.m_curEntry.diviSelection[0] = 1;
    EXPECT_EQ (kept(), (std::vector<int> { 0 }));
    n->SetStemUp (true);
    EXPECT_EQ (kept(), (std::vector<int> { 2 }));
    // Type 0 divides nothing, so the whole chord stays.
    x.m_curEntry.divisiType = 0;
    EXPECT_EQ (kept(), (std::vector<int> { 0, 1, 2 }));
}

} // namespace

namespace
{
TEST_F (ScorePartsTest, EditInAPartReachesItsMainItem)
{
    Make (2, 2);
    CDynamic dyn;
    dyn.IBarItem (0, 0, 0);
    ASSERT_NE (main->GetTrkBar (1, 1)->InsertItem (&dyn, false), nullptr);
    main->MakeDefaultParts();
    main->ShowPart (LayoutContextOf (main.get(), &gScreenArtist, {}), 1, false);
    CScore* part = main->GetPart (1)->m_pScore;
    ASSERT_NE (part, nullptr);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (part->GetTrkBar (0, 1)->GetNextItem (it, DYNAMIC_OBJ));
    auto* partDyn = static_cast<CDynamic*> (it);
    EXPECT_NE (partDyn->GetAlterId(), 0); // handed out by the extraction
    // Only the part's copy is changed here; the main score's item gets the 140 through
    // UpdateLinkedItem.
    partDyn->m_childOffset[0] = 140;
    // the current records name the main score: the place handed in decides
    partDyn->UpdateLinkedItem (PlaceOf (ChainOf (*part->GetTrkBar (0, 1)), nullptr));
    it = nullptr;
    ASSERT_TRUE (main->GetTrkBar (1, 1)->GetNextItem (it, DYNAMIC_OBJ));
    EXPECT_EQ (static_cast<CDynamic*> (it)->m_childOffset[0], 140);
    // Voice and alter id agree between the two items, so the copy can be matched to its main item
    // without comparing positions.
    EXPECT_TRUE (partDyn->IsSameVoiceAndAlter (static_cast<CBarItem*> (it)));

    // in the main score nothing is looked up
    static_cast<CDynamic*> (it)->m_childOffset[0] = 0;
    static_cast<CBarItem*> (it)->UpdateLinkedItem (PlaceOf (ChainOf (*main->GetTrkBar (1, 1)), nullptr));
    // The part's copy still holds 140, so an update that ran from the main score towards the
    // part's value would show here as something other than 0.
    EXPECT_EQ (static_cast<CDynamic*> (it)->m_childOffset[0], 0);
}
} // namespace
