// Editing a note's or rest's mark in its dialog ("Edit Mark"), the dialogs answered by script,
// every edit undone and redone to the saved bytes.
#include "NoteTaskFixture.h"
#include "dialogs/CFermataDlg.h"
#include "items/CMultiRest.h"
#include "items/TMark.h"
#include "score/CTrack.h"
#include "tasks/CEditMarkTask.h"

namespace
{
struct EditMarkTest : NoteTaskTest
{
    std::vector<TModalRequest> seen;
    std::function<int (const TModalRequest&)> answer = [] (const TModalRequest&) { return 0; };
    std::unique_ptr<CScopedModalScript> script;

    void SetUp() override
    {
        NoteTaskTest::SetUp();
        script = std::make_unique<CScopedModalScript> ([this] (const TModalRequest& r) {
            seen.push_back (r);
            TModalAnswer a;
            a.result = answer (r);
            return a;
        });
    }
    void TearDown() override
    {
        script.reset();
        gHitInfo = {};
        NoteTaskTest::TearDown();
    }
    template <typename T>
    T* WithMark (T* item, int bar, int type)
    {
        Bar (bar)->LinkChain();
        alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
        auto* m = reinterpret_cast<TMark*> (bytes);
        item->InitMark (m, type, 0);
        auto* grown = static_cast<T*> (item->AddMark (m));
        EXPECT_NE (grown, nullptr);
        return grown;
    }
    // The page view's hit on mark i of the item.
    void HitMark (CRawHead* item, int bar, int i)
    {
        gHitInfo = {};
        gHitInfo.kind = CRawHead::kMarkHit;
        gHitInfo.part = i;
        gHitInfo.item = item;
        gHitInfo.trkBar = Bar (bar);
    }
    // Edits mark i; when the dialog answers OK, undo gives the bytes before and redo the
    // edited bytes, twice over. Returns whether the edit made an undo step.
    bool Edit (CRawHead* item, int bar, int i)
    {
        HitMark (item, bar, i);
        const std::string before = Saved (*score);
        const int count = score->GetUndoCount();
        item->Edit();
        const std::string after = Saved (*score);
        if (score->GetUndoCount() == count)
        {
            EXPECT_TRUE (TaskCheck::SameDocument (after, before)) << "dropped, yet changed";
            return false;
        }
        EXPECT_EQ (score->GetUndoCount(), count + 1);
        EXPECT_EQ (score->GetUndoText(), "Undo Edit Mark");
        for (int round = 0; round < 2; ++round)
        {
            score->Undo();
            EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "undo, round " << round;
            score->Redo();
            EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after)) << "redo, round " << round;
        }
        return true;
    }
    // The task as a note's Edit makes it, for tests that answer on its behalf.
    CEditMarkTask* MakeTask (CRawHead* item, int bar, int i)
    {
        HitMark (item, bar, i);
        auto* task = new CEditMarkTask();
        task->m_pItem = item;
        task->BeginCruise (score.get(), "Edit Mark", 0, 0);
        return task;
    }
    static TMark* CopiedMark (CEditMarkTask* task)
    {
        return reinterpret_cast<CRawHead*> (task->m_copy)->GetMark (task->m_info.markIndex);
    }
};
} // namespace

TEST_F (EditMarkTest, FermataDialogSetsShapeAndPauseOfThatFermataOnly)
{
    CNote* a = WithMark (NoteIn (0, 0, 0, -6, 60), 0, 39);
    WithMark (NoteIn (0, 0, 480, -5, 62), 0, 39);
    Notes (0)[0]->GetMark (0)->playback.flags = 0x25; // a pause and two other effects
    Notes (0)[1]->GetMark (0)->playback.flags = 0x25;
    a = Notes (0)[0];
    answer = [] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CFermataDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        EXPECT_TRUE (dlg->m_play.getToggleState());
        dlg->m_shapes[1].mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                                      {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dlg->m_shapes[1],
                                                      &dlg->m_shapes[1], juce::Time(), {}, juce::Time(), 1, false));
        EXPECT_TRUE (dlg->m_shapes[1].getToggleState());
        EXPECT_FALSE (dlg->m_shapes[0].getToggleState());
        dlg->m_play.setToggleState (false, juce::dontSendNotification);
        dlg->m_pause.setText ("300", juce::dontSendNotification);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return 1;
    };
    ASSERT_TRUE (Edit (a, 0, 0));
    ASSERT_FALSE (seen.empty());
    EXPECT_EQ (seen.back().title, "Fermata Settings");
    const TMark* edited = Notes (0)[0]->GetMark (0);
    EXPECT_EQ (edited->GetVariant(), 1);
    EXPECT_EQ (edited->playback.flags, 0); // "Play" off clears every effect
    EXPECT_EQ (edited->playback.pauseValue, 255); // the byte's limit, not 300's low bits
    const TMark* other = Notes (0)[1]->GetMark (0);
    EXPECT_EQ (other->GetVariant(), 0);
    EXPECT_EQ (other->playback.flags, 0x25);
}

TEST_F (EditMarkTest, CancelChangesNothing)
{
    CNote* a = WithMark (NoteIn (0, 0, 0, -6, 60), 0, 40);
    answer = [] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CFermataDlg*> (r.component))
            dlg->buttonClicked (&dlg->m_cancelBtn);
        return 0;
    };
    EXPECT_FALSE (Edit (a, 0, 0));
    EXPECT_EQ (seen.size(), 1u);
}

TEST_F (EditMarkTest, ARestEditsOnlyItsFermata)
{
    CRest* r = RestIn (0, 0, 3);
    r = WithMark (r, 0, 43); // a breath mark
    r = WithMark (r, 0, 39);
    answer = [] (const TModalRequest& q) {
        auto* dlg = dynamic_cast<CFermataDlg*> (q.component);
        if (dlg == nullptr)
            return 1;
        dlg->ChooseShape (2);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return 1;
    };
    EXPECT_FALSE (Edit (r, 0, 0));
    EXPECT_TRUE (seen.empty()) << "no dialog for a rest's breath mark";
    ASSERT_TRUE (Edit (Rests (0)[0], 0, 1));
    EXPECT_EQ (Rests (0)[0]->GetMark (1)->GetVariant(), 2);

    // a hit that is not a mark edits nothing
    gHitInfo = {};
    const size_t runs = seen.size();
    Notes (0).empty() ? Rests (0)[0]->Edit() : Notes (0)[0]->Edit();
    EXPECT_EQ (seen.size(), runs);
}

TEST_F (EditMarkTest, DialogChosenByMarkType)
{
    struct Case
    {
        int type;
        const char* title;
    };
    Make (8, 1);
    int bar = 0;
    // the order of the tests decides: type 2 (a bare wavy line) is no trill and no mordent
    for (const Case& c : { Case { 0, "Edit Trill" }, Case { 1, "Edit Trill" }, Case { 2, "Edit Articulation" },
                           Case { 3, "Set Mordent/Turn" }, Case { 6, "Set Mordent/Turn" },
                           Case { 7, "Edit Articulation" }, Case { 40, "Fermata Settings" },
                           Case { 16, "Edit Articulation" } })
    {
        SCOPED_TRACE (c.type);
        seen.clear();
        score->SetCurrentBar (bar, 0);
        CNote* n = WithMark (NoteIn (0, bar, 0, -6, 60), bar, c.type);
        EXPECT_FALSE (Edit (n, bar, 0)); // every dialog cancelled
        ASSERT_EQ (seen.size(), 1u);
        EXPECT_EQ (seen[0].title, c.title);
        ++bar;
    }
}

TEST_F (EditMarkTest, JazzChoiceIsRememberedEvenWhenCancelled)
{
    CNote* n = WithMark (NoteIn (0, 0, 0, -6, 60), 0, 82);
    Notes (0)[0]->GetMark (0)->jazz.waveType = 5;
    gLastJazzChoice = 0;
    EXPECT_FALSE (Edit (Notes (0)[0], 0, 0));
    EXPECT_EQ (gLastJazzChoice, 5);
    (void) n;
}

TEST_F (EditMarkTest, ChangeAllInScoreReachesEveryNoteAndTheTrackTables)
{
    constexpr int kType = 43; // a breath mark: rests take it too
    Make (2, 2);
    WithMark (NoteIn (0, 0, 0, -6, 60), 0, kType);
    WithMark (NoteIn (0, 1, 0, -6, 60), 1, kType);
    CNote* other = NoteIn (1, 0, 0, -6, 60);
    Bar (0, 1)->LinkChain();
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    other->InitMark (m, kType, 0);
    ASSERT_NE (other->AddMark (m), nullptr);
    WithMark (RestIn (1, 480, 3), 1, kType);
    ASSERT_EQ (Rests (1)[0]->GetNumMarks(), 1);

    CEditMarkTask* task = MakeTask (Notes (0)[0], 0, 0);
    answer = [task] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Edit Articulation");
        CopiedMark (task)->playback.velocityType = 7;
        task->m_info.scope = MARK_SCOPE_SCORE;
        return 1;
    };
    const std::string before = Saved (*score);
    score->DoTask (task);
    const std::string after = Saved (*score);
    ASSERT_NE (after, before);
    EXPECT_EQ (Notes (0)[0]->GetMark (0)->playback.velocityType, 7);
    EXPECT_EQ (Notes (1)[0]->GetMark (0)->playback.velocityType, 7);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (0, 1)->GetNextNoteAll (it));
    EXPECT_EQ (static_cast<CNote*> (it)->GetMark (0)->playback.velocityType, 7);
    EXPECT_NE (Rests (1)[0]->GetMark (0)->playback.velocityType, 7) << "rests keep theirs";
    for (int t = 0; t < 2; ++t)
    {
        TPlaybackTable table;
        score->GetTrack (t)->CopyArticulationsTo (table);
        EXPECT_EQ (table.entries[kType - 16].velocityType, 7) << "track " << t;
    }
    for (int round = 0; round < 2; ++round)
    {
        score->Undo();
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
        score->Redo();
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));
    }
}

TEST_F (EditMarkTest, MordentInTrackKeepsTheOtherMordentsTypes)
{
    WithMark (NoteIn (0, 0, 0, -6, 60), 0, 3);
    WithMark (NoteIn (0, 1, 0, -6, 60), 1, 3);
    TPlaybackTable tableBefore;
    score->GetTrack (0)->CopyArticulationsTo (tableBefore);
    CEditMarkTask* task = MakeTask (Notes (0)[0], 0, 0);
    answer = [task] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Set Mordent/Turn");
        EXPECT_EQ (task->m_info.value2, 1);
        task->m_info.value1 = 2; // a play type: the edited mordent becomes type 5
        task->m_info.value5 = 1;
        task->m_info.scope = MARK_SCOPE_TRACK;
        return 1;
    };
    const std::string before = Saved (*score);
    score->DoTask (task);
    EXPECT_EQ (Notes (0)[0]->GetMark (0)->type, 5);
    const TMark* other = Notes (1)[0]->GetMark (0);
    EXPECT_EQ (other->type, 3);
    EXPECT_EQ (other->GetPlayType(), 2);
    EXPECT_NE (other->flags & 0x20, 0);
    TPlaybackTable tableAfter;
    score->GetTrack (0)->CopyArticulationsTo (tableAfter);
    EXPECT_EQ (std::memcmp (&tableBefore, &tableAfter, sizeof tableAfter), 0) << "type 3 has no table entry";
    score->Undo();
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
}

TEST_F (EditMarkTest, TrillIntervalRenotatesTheTieChain)
{
    CNote* a = NoteIn (0, 0, 0, -6, 60);
    CNote* b = NoteIn (0, 1, 0, -6, 60);
    for (CNote* n : { a, b })
    {
        CHead h {};
        h.sPos = -5;
        h.pitch = 62;
        h.clocks = 600;
        h.offsetTime = 120;
        h.Set (CHead::kHidden, true);
        Bar (n == a ? 0 : 1)->AddNoteParts (n, &h, 1);
    }
    TieIn (0, 0, Notes (0)[0], 1, Notes (1)[0])->SetMute (true);
    WithMark (Notes (0)[0], 0, 1);
    struct Case
    {
        const char* what;
        int clocks, interval;
        bool renotated;
    };
    for (const Case& c : { Case { "clocks only", 30, -1, false }, Case { "interval", -1, 2, true } })
    {
        SCOPED_TRACE (c.what);
        CEditMarkTask* task = MakeTask (Notes (0)[0], 0, 0);
        answer = [task, c] (const TModalRequest& r) {
            EXPECT_EQ (r.title, "Edit Trill");
            if (c.clocks >= 0)
                task->m_info.value4 = c.clocks;
            if (c.interval >= 0)
                task->m_info.value1 = c.interval;
            return 1;
        };
        const std::string before = Saved (*score);
        score->DoTask (task);
        const std::string after = Saved (*score);
        EXPECT_NE (after, before);
        EXPECT_EQ (Notes (0)[0]->GetNumParts(), c.renotated ? 1 : 2);
        EXPECT_EQ (Notes (1)[0]->GetNumParts(), c.renotated ? 1 : 2);
        if (c.renotated)
        {
            EXPECT_EQ (Notes (0)[0]->GetHead (0)->clocks, 720); // to the end of the hidden head
            EXPECT_FALSE (Items (0, TIE_OBJ)[0]->IsMute());
            EXPECT_EQ (Notes (0)[0]->GetMark (0)->trill.interval, 2);
        }
        else
            EXPECT_EQ (Notes (0)[0]->GetMark (0)->trill.clocks, 30);
        score->Undo();
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
        score->Redo();
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));
    }
}

TEST_F (EditMarkTest, MultiRestEditRunsTheMultiRestCommand)
{
    const int count = score->GetUndoCount();
    auto* mr = static_cast<CMultiRest*> (Bar (0)->CreateItem (MULTIREST_OBJ, 0));
    ASSERT_NE (mr, nullptr);
    TScoreCursor c = score->GetCursor();
    c.m_pItem = mr;
    score->SetCursor (c);
    mr->Edit();
    ASSERT_GT (score->GetUndoCount(), count);
    EXPECT_EQ (score->GetUndoText(), "Undo Create Multi-Measure Rest");
}
