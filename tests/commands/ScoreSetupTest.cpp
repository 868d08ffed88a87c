// Opening choices, Append Score, clearing, rehearsal marks, page insertion with measures and
// the search for notation errors.
#include <cstring>
#include "commands/ProgramLayoutContext.h"
#include "DocManagerFixture.h"
#include "../tasks/TaskTestFixture.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"
#include "items/CKeySig.h"
#include "items/CNote.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CTrack.h"
#include "score/TInsertRecord.h"
#include "score/TNewScoreInfo.h"
#include "tasks/CTaskRunner.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

namespace
{
// Counts a track's items of one kind in one measure. GetNextItem starts from null and moves the
// pointer on by reference until it returns false; items that are no longer live are passed over.
int CountLive (CTrkBar* tb, int status)
{
    int n = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
        n += it->IsLive() ? 1 : 0;
    return n;
}

// The same walk over the items held by the measure itself, such as tempo marks, which belong to no
// single track.
int CountLive (CBar* bar, int status)
{
    int n = 0;
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, status);)
        n += it->IsLive() ? 1 : 0;
    return n;
}

struct ScoreSetupTest : DocManagerTest
{
};
} // namespace

// The wizard's tempo mark takes the fonts of the score it is made for, not those of a score
// drawn before (the wizard's preview, here the active one): there "= 80" was a smear.
TEST_F (ScoreSetupTest, TheStartTempoTakesTheFontsOfItsScore)
{
    // Every font size in this score is zero, so a mark that took its fonts from the active score
    // would be caught by the size comparison.
    CScore stale;
    for (auto& set : stale.m_fontSets)
        for (auto& f : set.fonts)
            f.size = 0;
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 2, true));
    // The active score is put back before the next ASSERT, which could leave the test early and
    // let the global point at a destroyed local.
    CScore* const active = gActiveScore;
    gActiveScore = &stale;
    TNewScoreInfo info;
    // Tempo is given in hundredths: 8000 is shown as 80.
    info.m_tempo = 8000;
    info.m_tempoNote = 2;
    info.m_bShowMetro = true;
    EXPECT_TRUE (s.ApplyNewScoreInfo (info, ProgramLayoutContext (&s)));
    gActiveScore = active;
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetBar (0)->GetNextItem (it, TEMPO_OBJ));
    const auto* mark = static_cast<CTempo*> (it);
    const TFontInfo metro = mark->m_metroFont, text = mark->m_font;
    // A score holds several font sets and m_fontType picks the one in use, so the expected sizes
    // come from that set.
    const TScoreFontSet& set = s.m_fontSets[s.m_fontType];
    EXPECT_EQ (metro.size, set.fonts[TScoreFontSet::kMetronome].size);
    EXPECT_EQ (text.size, set.fonts[TScoreFontSet::kTempo].size);
}

TEST_F (ScoreSetupTest, NewScoreChoicesSetKeyMeterTempoAndTitles)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 2, 4, true));
    TNewScoreInfo info;
    std::strcpy (info.m_title, "Song");
    std::strcpy (info.m_composer, "Someone");
    info.m_tempo = 12000;
    info.m_tempoNote = 2;
    info.m_bShowMetro = true;
    info.m_meterPreset = 3;
    info.m_keyChoice = 10; // two sharps: key value 9
    EXPECT_TRUE (s.ApplyNewScoreInfo (info, ProgramLayoutContext (&s)));
    EXPECT_TRUE (s.ApplyNewScoreInfo (info, ProgramLayoutContext (&s))); // the tempo set twice stays one mark

    EXPECT_EQ (CountLive (s.GetBar (0), TEMPO_OBJ), 1);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetBar (0)->GetNextItem (it, TEMPO_OBJ));
    EXPECT_EQ (static_cast<CTempo*> (it)->m_displayedValue, 12000);
    EXPECT_TRUE (static_cast<CTempo*> (it)->Has (CTempo::kShowMetro));
    // The expected meter is built from the same preset number, 3, on a copy of an existing meter,
    // so the test doesn't spell out the time signature. All four measures must carry it, not just
    // the first.
    TMeter preset = s.GetBar (0)->m_meter;
    preset.Init (3, false);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (s.GetBar (b)->m_meter.topNum, preset.topNum);
        EXPECT_EQ (s.GetBar (b)->m_meter.botNum, preset.botNum);
    }
    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        // the start key lives in the track; a signature item at the start is at most one
        EXPECT_LE (CountLive (s.GetTrkBar (t, 0), KEYSIG_OBJ), 1);
        EXPECT_EQ (s.GetTrack (t)->GetKey(), 9);
    }
    TTitleItem title, composer;
    s.GetTitleItem (0, &title);
    s.GetTitleItem (2, &composer);
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "Song");
    EXPECT_EQ (TTitleItem::GetLine (composer, 0), "Someone");

    // A score without content accepts the choices, reports success and stays empty.
    CScore empty;
    EXPECT_TRUE (empty.ApplyNewScoreInfo (info, ProgramLayoutContext (&empty)));
    EXPECT_TRUE (empty.IsEmpty());
}

TEST_F (ScoreSetupTest, AppendScoreCopiesTracksByPositionAsOneUndoStep)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Target.kstx", 2, 4), false));
    CScore* target = gActiveScore;
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Source.kstx", 3, 3), false));
    CScore* source = gActiveScore;
    // AppendScore names its source by position among the open scores, so the source has to be
    // entry 1.
    ASSERT_EQ (gDocManager.GetScore (1), source);
    // The symbols in tracks 0 and 2 show how tracks are matched: the target has only two tracks,
    // so the third track's symbol has no place to go. The one put in the target's own measure 3
    // must disappear.
    source->GetTrkBar (0, 1)->CreateItem (SYMBOL_OBJ, 0);
    source->GetTrkBar (2, 1)->CreateItem (SYMBOL_OBJ, 0);
    target->GetTrkBar (1, 3)->CreateItem (SYMBOL_OBJ, 0);
    gActiveScore = target;
    const std::string before = TaskCheck::Saved (*target);

    // Measures count from 0. Measures 0 and 1 stay and three are added, which makes 5; source
    // measure 1 lands on 2 + 1 = 3. The cursor ends on measure 2, the first one appended.
    target->AppendScore (ProgramLayoutContext (target), 1, 0, 1);
    // copied after measure 1: measures 2-4, measure 3's old contents cleared
    EXPECT_EQ (target->GetNumBars(), 5);
    EXPECT_EQ (target->GetNumTracks(), 2);
    EXPECT_EQ (CountLive (target->GetTrkBar (0, 3), SYMBOL_OBJ), 1);
    EXPECT_EQ (CountLive (target->GetTrkBar (1, 3), SYMBOL_OBJ), 0);
    EXPECT_EQ (target->GetCursor().m_bar, 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*target), "Undo Append Score");
    // A single Undo has to bring back the saved state, including the measures and the symbol that
    // were overwritten.
    CTaskRunner::Undo (*target);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*target), before));

    // An empty target takes over all three source tracks, so the third track's symbol is kept this
    // time, and measure numbers don't shift.
    CScore empty;
    empty.AppendScore (ProgramLayoutContext (&empty), 1, 0, 0);
    EXPECT_EQ (empty.GetNumTracks(), 3);
    EXPECT_EQ (CountLive (empty.GetTrkBar (2, 1), SYMBOL_OBJ), 1);
    EXPECT_EQ (CountLive (empty.GetTrkBar (0, 1), SYMBOL_OBJ), 1);
}

TEST_F (ScoreSetupTest, ClearFromKeepsEarlierMeasuresAndEarlierTracks)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 3, 4, true));
    for (int t = 0; t < 3; ++t)
        for (int b = 0; b < 4; ++b)
            s.GetTrkBar (t, b)->CreateItem (SYMBOL_OBJ, 0);
    // Both limits must be met for a cell to be cleared: tracks 1 and 2 lose measures 2 and 3,
    // which is 4 of the 12 symbols.
    s.ClearFrom (1, 2);
    for (int t = 0; t < 3; ++t)
        for (int b = 0; b < 4; ++b)
        {
            SCOPED_TRACE (t * 10 + b);
            EXPECT_EQ (CountLive (s.GetTrkBar (t, b), SYMBOL_OBJ), (t >= 1 && b >= 2) ? 0 : 1);
        }
}

TEST_F (ScoreSetupTest, FirstRehearsalMarkBeforeAMeasure)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 6, true));
    gActiveScore = &s;
    // The mark is built by placement new in zeroed stack storage, so nothing here deletes it. Its
    // type, text and font are set before AddItem receives it.
    alignas (8) uint8_t mem[256] {};
    auto* mark = new (mem) CText();
    mark->m_type = CText::kRehearsalText;
    mark->SetText ("A");
    mark->AddFont (TFontInfo { 0, 12, 0, 0 });
    ASSERT_NE (s.GetBar (3)->AddItem (mark), nullptr);
    // The given measure is excluded: a mark in measure 3 is missed with 3 and found with 4. A
    // limit beyond the last measure, such as 99, searches the whole score.
    EXPECT_EQ (s.FindFirstRehearsalMark (3), nullptr);
    CText* found = s.FindFirstRehearsalMark (4);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->GetText(), "A");
    EXPECT_EQ (s.FindFirstRehearsalMark (99), found);
    gActiveScore = nullptr;
}

TEST_F (ScoreSetupTest, PageWithMeasuresFollowsItsModel)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 2, 32, true));
    // Pages exist only after layout, and the check below makes sure that 32 measures fill at least
    // two of them.
    s.Relayout (ProgramLayoutContext (&s));
    ASSERT_GE (s.GetPageCount(), 2);
    const int pages = s.GetPageCount();
    const CPage* model = s.GetPage (0);
    // The measure count of each system is copied before the insertion, so the new page is compared
    // with the model as it was.
    std::vector<int> counts;
    for (int l = 0; l < model->m_numLines; ++l)
        counts.push_back (s.GetLine (model->m_topLine + l)->m_numBars);
    const int modelBars = [&] { int n = 0; for (int c : counts) n += c; return n; }();
    const int bars = s.GetNumBars();
    // The new page follows page 0 and so becomes page 1. If the model had systems of 4, 4 and 3
    // measures, the new page would repeat those counts and begin at measure 11.
    ASSERT_TRUE (s.InsertPageWithBars (LayoutContextOf (&s, gArtist, {}), 0, true));
    EXPECT_EQ (s.GetPageCount(), pages + 1);
    EXPECT_EQ (s.GetNumBars(), bars + modelBars);
    const CPage* added = s.GetPage (1);
    ASSERT_EQ (added->m_numLines, (int) counts.size());
    for (size_t l = 0; l < counts.size(); ++l)
        EXPECT_EQ (s.GetLine (added->m_topLine + (int) l)->m_numBars, counts[l]);
    EXPECT_EQ (s.GetLine (added->m_topLine)->m_firstBar, modelBars);
    // Tracks must grow along with the score, holding one entry for each measure.
    EXPECT_EQ (s.GetTrack (1)->m_trkBars.size(), bars + modelBars);

    // a blank model counts as one system of one measure
    CPage* blank = s.InsertBlankPage (0, false);
    ASSERT_NE (blank, nullptr);
    const int before = s.GetNumBars();
    ASSERT_TRUE (s.InsertPageWithBars (LayoutContextOf (&s, gArtist, {}), 0, true));
    EXPECT_EQ (s.GetNumBars(), before + 1);
    EXPECT_EQ (s.GetPage (1)->m_numLines, 1);
}

TEST_F (ScoreSetupTest, FindNextErrorLeavesAScoreInRangeAlone)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, 4, true));
    s.SetCurrent (0, 0, 1, -1);
    // The slot is written straight into the cursor, so a search that moved the cursor would show
    // up as a lost 77. Both directions are tried.
    s.m_cursor.m_slot = 77;
    s.FindNextError (LayoutContextOf (&s, gArtist, {}), true);
    s.FindNextError (LayoutContextOf (&s, gArtist, {}), false);
    EXPECT_EQ (s.GetCursor().m_bar, 1);
    EXPECT_EQ (s.GetCursor().m_slot, 77);
}

TEST_F (ScoreSetupTest, AppendCommandsAppendTheOpenScoreOfTheirEntryAtTheCursor)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Target.kstx", 2, 4), false));
    CScore* target = gActiveScore;
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Source.kstx", 2, 3), false));
    // Opening a score makes it the active one, so the target has to be activated again before the
    // commands run.
    gDocManager.SetActiveScore (target);
    target->SetCurrent (0, 0, 3, 0);

    // Consecutive command numbers stand for consecutive open scores: 8199 is the first, 8200 the
    // second and 8201 the third. The two that must do nothing come first, while the count is still
    // 4.
    gDocManager.DoFileCommand (8201, 0); // no third score: nothing
    EXPECT_EQ (target->GetNumBars(), 4);
    gDocManager.DoFileCommand (8199, 0); // the score itself: nothing
    EXPECT_EQ (target->GetNumBars(), 4);
    gDocManager.DoFileCommand (8200, 0);
    EXPECT_EQ (target->GetNumBars(), 7); // measures 4-6, after the cursor's measure 3
    EXPECT_EQ (CTaskRunner::GetUndoText (*target), "Undo Append Score");
}

TEST_F (ScoreSetupTest, AppendScoreCopiesConcertPitchAndTrackPlaybackDefaults)
{
    struct Case
    {
        bool sourceTransposed, targetTransposed;
        int shownPitch; // of the appended note in the target
    };
    // The shown pitch follows the target's mode alone: a note sounding 60 reads 60 in concert
    // pitch and 60 + 2 = 62 when transposed, however the source is shown.
    for (const Case& c : { Case { true, false, 60 }, Case { false, true, 62 }, Case { true, true, 62 } })
    {
        SCOPED_TRACE (juce::String ((int) c.sourceTransposed) + " " + juce::String ((int) c.targetTransposed));
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("T.kstx", 1, 2), false));
        CScore* target = gActiveScore;
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("S.kstx", 1, 1), false));
        CScore* source = gActiveScore;
        // Both tracks get the same transposition, so the cases differ only in how each score is
        // displayed.
        for (CScore* s : { target, source })
        {
            // a clarinet in B-flat: written a whole step above the sound
            CTrack* t = s->GetTrack (0);
            t->m_transposeSteps = 2;
            t->m_transposeClef = t->m_clef;
        }
        CTrkBar* tb = source->GetTrkBar (0, 0);
        auto* note = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, 0));
        TInsertRecord rec;
        // The note is entered before either score is toggled, so 60 is its concert pitch.
        rec.pitch = 60;
        rec.value = 3;
        note->IBarItemAt (ChainOf (*tb), rec);
        auto* dyn = static_cast<CDynamic*> (tb->CreateItem (DYNAMIC_OBJ, 960));
        dyn->IBarItem (0, 960, 512);
        dyn->SetPlayType (1);
        // The source's controller, 11, differs from the 7 expected after the append, so a plain
        // copy of the dynamic would fail.
        dyn->SetCtrlNum (11);
        if (c.sourceTransposed)
            source->ToggleTransposedScore (ProgramLayoutContext (source));
        if (c.targetTransposed)
            target->ToggleTransposedScore (ProgramLayoutContext (target));
        // Requests raised while the scores were being prepared are dropped, so the later check for
        // an empty list covers AppendScore alone.
        TakeRequests();

        gActiveScore = target;
        target->AppendScore (ProgramLayoutContext (target), 1, 0, 1);
        ASSERT_EQ (target->GetNumBars(), 3);
        CScoreItem* p = nullptr;
        ASSERT_TRUE (target->GetTrkBar (0, 2)->GetNextItem (p, NOTE_OBJ));
        EXPECT_EQ (static_cast<CNote*> (p)->GetHead (0)->pitch, c.shownPitch);
        // The walk has to start from null again, or the search for the dynamic would continue from
        // the note.
        p = nullptr;
        ASSERT_TRUE (target->GetTrkBar (0, 2)->GetNextItem (p, DYNAMIC_OBJ));
        EXPECT_EQ (static_cast<CDynamic*> (p)->GetCtrlNum(), 7) << "the target track's volume controller, not asked";
        EXPECT_TRUE (TakeRequests().empty());
        EXPECT_EQ (target->m_bTransposed, c.targetTransposed);
        EXPECT_EQ (source->m_bTransposed, c.sourceTransposed) << "the source is shown as it was";
        p = nullptr;
        ASSERT_TRUE (source->GetTrkBar (0, 0)->GetNextItem (p, NOTE_OBJ));
        EXPECT_EQ (static_cast<CNote*> (p)->GetHead (0)->pitch, c.sourceTransposed ? 62 : 60);

        // Each pass must end with no score open, because the next one relies on its source being
        // entry 1. Requests during closing are answered with -1 and no file.
        answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
        gDocManager.CloseAll();
        // The closing flag is cleared by hand before the next pass opens its scores, and the two
        // files are deleted because their names are used again.
        gFlags[kFlagClosingAll] = 0;
        answer = nullptr;
        File ("T.kstx").deleteFile();
        File ("S.kstx").deleteFile();
    }
}
