/*
 * Checks a score's lookups, cursor, lists, spacing table, voice filter, page layout, linked parts
 * and chord fonts. Most tests change the score through its setters or fields and read the outcome
 * back, with the cursor deciding what an index of -1 or a voice refers to. Layout runs in a fixed
 * order: Renumber, then FormatSystems, then FormatPages, with a TLayoutContext made for the same
 * score. Several tests change program-wide globals and put them back at the end, because the other
 * tests in the process share them.
 */
#include <gtest/gtest.h>
#include "ScoreFixture.h"
#include "drawing/CArtist.h"
#include "score/CData.h"
#include "score/CItemBuffer.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"
#include "app/AppGlobals.h"

TEST (CScore, LookupsUseTheCursorAndNullOutOfRange)
{
    auto s = MakeScore (2, 3);
    EXPECT_EQ (s->GetTrack (2), nullptr);
    EXPECT_EQ (s->GetTrkBar (5, 0), nullptr);
    EXPECT_EQ (s->GetTrkBar (0, 3), nullptr);
    // An index of -1 stands for the cursor's page, while -2 is simply out of range.
    EXPECT_EQ (s->GetPage (-2), nullptr);
    EXPECT_EQ (s->GetPage (-1), &s->Pages()[0]);
    s->m_bScrollMode = true;
    // In scroll mode the index is ignored, since the score then has one system and one page of its
    // own for that view.
    EXPECT_EQ (s->GetLine (5), +&s->m_scrollLine);
    EXPECT_EQ (s->GetPage (5), +&s->m_scrollPage);
}

TEST (CScore, CursorClampsAndSkipsHiddenTracks)
{
    auto s = MakeScore (4, 20);
    // Track 7 is pulled to 3 and measure 9999 to 19, the last of each. The cursor's pointers must
    // follow the corrected indices.
    s->SetCurrent (7, -1, 9999, -1);
    EXPECT_EQ (+s->GetCursor().m_track, 3);
    EXPECT_EQ (+s->GetCursor().m_bar, 19);
    EXPECT_EQ (+s->GetCursor().m_pTrkBar, s->GetTrkBar (3, 19));
    EXPECT_EQ (+s->GetCursor().m_pStaff, s->Lines()[0].GetStaff (3));

    s->Tracks()[0].m_flags |= CTrack::kHiddenInScore;
    s->Tracks()[2].m_flags |= CTrack::kHiddenInScore;
    // The wanted track 2 is hidden. The cursor goes up to track 1, although track 3 is visible
    // too.
    s->SetCurrent (2, 0, 0, -1);
    EXPECT_EQ (+s->GetCursor().m_track, 1);

    for (auto& t : s->Tracks())
        t.m_flags |= CTrack::kHiddenInScore;
    // With all tracks hidden there is nowhere to go, so the cursor stays on the wanted track and
    // that track is shown again.
    s->SetCurrent (2, 0, 0, -1);
    EXPECT_EQ (+s->GetCursor().m_track, 2);
    EXPECT_FALSE (s->Tracks()[2].IsHiddenInScore());
}

TEST (CScore, ValidateCurrentPullsIndicesBack)
{
    auto s = MakeScore (2, 3);
    s->SetCursor ([&] {
        TScoreCursor c = s->GetCursor();
        c.m_line = 5;
        c.m_bar = 7;
        c.m_track = -3;
        return c;
    }());
    TScoreCursor* c = s->ValidateCurrent();
    EXPECT_EQ (+c->m_line, 0);
    EXPECT_EQ (+c->m_bar, 2);
    EXPECT_EQ (+c->m_track, 0);
    EXPECT_EQ (+c->m_pTrkBar, s->GetTrkBar (0, 2));
}

TEST (CScore, HitPointAndGroupNameLists)
{
    CScore s;
    CHitPoint a, b, out;
    a.SetText ("Door slams");
    b.SetText ("Kiss");
    s.AddHitPoint (a);
    s.SetHitPoint (1, b); // at the count: appended
    // A negative index neither stores nor appends, so the count stays at 2.
    s.SetHitPoint (-1, a);
    EXPECT_EQ (s.GetNumHitPoints(), 2);
    // Marks the output so that a failed lookup can be seen to leave it alone.
    out.SetText ("kept");
    EXPECT_FALSE (s.GetHitPoint (-1, &out));
    EXPECT_FALSE (s.GetHitPoint (2, &out));
    EXPECT_EQ (out.GetText(), "kept");
    ASSERT_TRUE (s.GetHitPoint (1, &out));
    EXPECT_EQ (out.GetText(), "Kiss");
    s.RemoveHitPoint (5);
    EXPECT_EQ (s.GetNumHitPoints(), 2);

    CArray<CHitPoint> other;
    // Swapping exchanges the whole lists: the score gets the empty one, and a second swap brings
    // the two hit points back.
    s.SwapHitPoints (other);
    EXPECT_EQ (s.GetNumHitPoints(), 0);
    s.SwapHitPoints (other);
    ASSERT_TRUE (s.GetHitPoint (0, &out));
    EXPECT_EQ (out.GetText(), "Door slams");

    TGroupName g;
    g.name = "Strings";
    s.SetGroupName (0, g);
    std::vector<TGroupName> list;
    s.SwapGroupNames (list);
    s.SwapGroupNames (list);
    TGroupName got;
    ASSERT_TRUE (s.GetGroupName (0, &got));
    EXPECT_EQ (got.name, "Strings");
    EXPECT_FALSE (s.GetGroupName (3, &got));
}

TEST (CScore, NoteWidthsComeFromTheSpacingTableAndWidenForGroove)
{
    CScore s;
    TNoteSpacing table;
    // Starts from the score's own table, so that the rows not changed below keep their values.
    s.GetNoteSpacingTable (&table);
    table.rows[3].normal = 100;
    table.rows[4].normal = 101;
    s.SetNoteSpacingTable (LayoutContextOf (&s, &gScreenArtist, {}), table, false);
    EXPECT_EQ (s.GetNoteWidth (3, false, false), 100);
    // A groove font widens notes by a fifth in whole numbers: 100 gives 120, and 101 gives 121
    // from 121.2.
    gGrooveFontSet = 1;
    EXPECT_EQ (s.GetNoteWidth (3, false, false), 120);
    EXPECT_EQ (s.GetNoteWidth (4, false, false), 121);
    // Other tests read this global too, so it must not stay set.
    gGrooveFontSet = 0;
}

TEST (CScore, VoiceFilter)
{
    CScore s;
    // ConstructItem builds the item inside memory supplied by the caller, so the buffer must
    // outlive the item and hold its length of 20.
    uint8_t mem[32] = {};
    auto* item = static_cast<CBarItem*> (ConstructItem (CONTROLLER_OBJ, mem));
    item->SetLength (20);
    item->SetVoice (2);
    EXPECT_TRUE (s.IsItemActive (item)); // all voices active
    TScoreCursor c = s.GetCursor();
    c.m_bAllVoices = 0;
    c.m_voice = 1;
    // GetCursor is used as a copy here, so a changed filter takes effect only when it is set
    // again.
    s.SetCursor (c);
    EXPECT_FALSE (s.IsItemActive (item));
    EXPECT_FALSE (s.IsActiveVoice (2));
    c.m_voice = 2;
    s.SetCursor (c);
    EXPECT_TRUE (s.IsItemActive (item));
    // Deleting marks the item within its buffer. Voice 2 is still the active one, so the deletion
    // alone makes the item inactive.
    item->Delete (nullptr);
    EXPECT_FALSE (s.IsItemActive (item));
}

TEST (CScore, PaperSettersRelayoutTheSystems)
{
    auto s = MakeScore (2, 8);
    // The systems need a first layout, or there would be no width to compare with after the margin
    // changes.
    s->Renumber (true);
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    s->FormatSystems (lc, false, false, 0, nullptr);
    s->FormatPages (lc, false, false, nullptr);
    const int before = s->Lines()[0].m_width;
    s->SetLeftMargin (2400, &lc);
    EXPECT_LT (+s->Lines()[0].m_width, before);
    s->m_bScrollMode = true;
    // The new width must be stored without taking the score out of scroll mode.
    s->SetPaperWidth (12000, &lc);
    EXPECT_TRUE (s->m_bScrollMode);
    EXPECT_EQ (+s->m_paperWidth, 12000);
}

TEST (ScoreParts, LinkedPartKeepsZoomAndPrintsWithItsDefinition)
{
    CScore main;
    main.SetupNewScore (LayoutContextOf (&main, &gScreenArtist, {}), 2, 4, false);
    main.m_pParts = std::make_unique<std::vector<TPartInfo>>();
    main.m_pParts->push_back (TPartInfo::MakeNew (main.m_engraver));
    main.m_pParts->push_back (TPartInfo::MakeNew (main.m_engraver));
    main.m_pParts->at (1).m_printer.scale = 77;
    // Selects the second definition, which the linked part then uses for both its zoom and its
    // print settings.
    main.m_curPart = 1;
    main.m_printer.scale = 100;

    CScore part;
    part.SetupNewScore (LayoutContextOf (&part, &gScreenArtist, {}), 1, 4, false);
    part.m_pMainScore = &main;
    // The zoom goes through to the main score's current definition. The first definition stays at
    // 100.
    part.SetZoom (150);
    EXPECT_EQ (part.GetZoom(), 150);
    EXPECT_EQ (main.m_pParts->at (1).m_viewPct, 150);
    EXPECT_EQ (main.m_pParts->at (0).m_viewPct, 100);
    TPrintSettings p;
    // A value that neither source holds, so it shows whether the call wrote anything.
    p.scale = 1;
    part.GetPrintSettings (&p);
    EXPECT_EQ (p.scale, 77);

    // Without its definition a part copies nothing out; a main score gives its own settings.
    main.m_curPart = 5;
    p.scale = 1;
    part.GetPrintSettings (&p);
    EXPECT_EQ (p.scale, 1);
    main.GetPrintSettings (&p);
    EXPECT_EQ (p.scale, 100);
    // The part was declared last and is destroyed first. The link is cut before that, so it goes
    // as a score of its own.
    part.m_pMainScore = nullptr;
}

TEST (CScore, AScoresChordFontsReplaceTheProgramsOnlyWhenTheyHaveASize)
{
    // Keeps the program's fonts for the end of the test, as the two lines below replace them with
    // sizes that are easy to recognise.
    const TFontInfo chord = gDefaultChordFont, fret = gDefaultChordFretFont;
    gDefaultChordFont = { 0, 10, 0, 0 };
    gDefaultChordFretFont = { 0, 7, 0, 0 };
    auto sized = std::make_unique<CScore>();
    auto unsized = std::make_unique<CScore>();
    ASSERT_TRUE (sized->SetupNewScore (LayoutContextOf (sized.get(), &gScreenArtist, {}), 1, 2, true));
    ASSERT_TRUE (unsized->SetupNewScore (LayoutContextOf (unsized.get(), &gScreenArtist, {}), 1, 2, true));
    // Clears the sizes in all font sets, so the result doesn't depend on which set the score uses.
    for (auto& set : unsized->m_fontSets)
        set.fonts[TScoreFontSet::kGuitar].size = set.fonts[TScoreFontSet::kGuitarFret].size = 0;
    for (auto& set : sized->m_fontSets)
    {
        set.fonts[TScoreFontSet::kGuitar].size = 14;
        set.fonts[TScoreFontSet::kGuitarFret].size = 9;
    }
    EXPECT_EQ (sized->ChordFont (false).size, 14);
    EXPECT_EQ (sized->ChordFont (true).size, 9);
    // a score stored without chord font sizes takes the program's, whichever score was shown
    // before
    sized->Activate (&gScreenArtist);
    EXPECT_EQ (unsized->ChordFont (false).size, 10);
    EXPECT_EQ (unsized->ChordFont (true).size, 7);
    gDefaultChordFont = chord;
    gDefaultChordFretFont = fret;
}

// A system pushed off a page by a wide distance above it starts the next page at that page's
// distance, and the page is filled as if it had stood there when the systems under it were tried.
TEST (CScore, ALaterPageIsFilledUnderItsFirstSystemAtThePagesDistance)
{
    auto s = MakeScore (2, 80);
    s->Renumber (true);
    s->FormatSystems (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, 0, nullptr);
    // A third page shows that page 1 ended because it was full and not because the score ran out
    // of systems.
    ASSERT_GE (s->GetPageCount(), 3);
    const int top = s->GetPage (1)->m_topLine, held = s->GetPage (1)->m_numLines;
    ASSERT_GE (held, 3);
    const int distance = s->GetLine (top)->m_vOffset;
    // The last system of page 0. A distance of 9000 no longer fits there, so it moves on to page
    // 1.
    CLine* pushed = s->GetLine (top - 1);
    pushed->m_vOffset = 9000;
    s->FormatPages (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, nullptr);
    ASSERT_EQ (s->GetPage (1)->m_topLine, top - 1);
    EXPECT_EQ (pushed->m_vOffset, distance);
    // Had the 9000 still counted while page 1 was being filled, fewer systems would have fitted
    // under it.
    EXPECT_EQ (s->GetPage (1)->m_numLines, held);
}
