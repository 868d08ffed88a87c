// Editing a note's or rest's mark in its dialog ("Edit Mark"), the dialogs answered by script,
// every edit undone and redone to the saved bytes.
#include "NoteTaskFixture.h"
#include "commands/ItemTables.h"
#include "dialogs/DialogSnapshot.h"
#include "dialogs/CEditMarkDlg.h"
#include "dialogs/CFermataDlg.h"
#include "dialogs/CMordentDlg.h"
#include "dialogs/CTrillDlg.h"
#include "items/CMultiRest.h"
#include "items/TMark.h"
#include "score/CTrack.h"
#include "tasks/CEditMarkTask.h"
#include "tasks/CTaskRunner.h"
#include "score/TRecordChain.h"

namespace
{
// Drives real dialogs without a user. Each modal request goes to the script, which records it in
// seen and returns what answer gives as the dialog's result. A test sets answer to a closure that
// casts r.component to the dialog class it expects, works its controls, presses Done or Cancel,
// and returns the result code. Edit then compares saved bytes around the edit, while MakeTask
// serves tests that run the task themselves.
struct EditMarkTest : NoteTaskTest
{
    std::vector<TModalRequest> seen;
    // Result 0 counts as Cancel, so a test that sets no answer has its dialogs cancelled;
    // DialogChosenByMarkType and the jazz test rely on this.
    std::function<int (const TModalRequest&)> answer = [] (const TModalRequest&) { return 0; };
    std::unique_ptr<CScopedModalScript> script;

    void SetUp() override
    {
        NoteTaskTest::SetUp();
        // The closure holds this and reads answer anew on each request, so a test can replace
        // answer between two edits without building another script.
        script = std::make_unique<CScopedModalScript> ([this] (const TModalRequest& r) {
            seen.push_back (r);
            TModalAnswer a;
            a.result = answer (r);
            return a;
        });
    }
    void TearDown() override
    {
        // Goes first, in the reverse order of SetUp, so that the script is gone before the base
        // fixture takes its own state down.
        script.reset();
        NoteTaskTest::TearDown();
    }
    template <typename T>
    T* WithMark (T* item, int bar, int type)
    {
        // Zeroed and as long as the longest mark, because InitMark fills the record in place
        // through the cast pointer; the alignment makes the byte array fit for that cast.
        alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
        auto* m = reinterpret_cast<TMark*> (bytes);
        item->InitMark (ChainOf (*Bar (bar)).track, m, type, 0);
        // Use the returned pointer, or fetch the item again, after this call: the item that
        // carries the mark need not be at the old address.
        auto* grown = static_cast<T*> (item->AddMark (*Bar (bar), m));
        EXPECT_NE (grown, nullptr);
        return grown;
    }
    // The page view's hit on mark i of the item.
    void HitMark (CRawHead* item, int bar, int i)
    {
        hit = {};
        hit.kind = CRawHead::kMarkHit;
        hit.part = i;
        hit.item = item;
        hit.trkBar = Bar (bar);
    }
    // Edits mark i; when the dialog answers OK, undo gives the bytes before and redo the
    // edited bytes, twice over. Returns whether the edit made an undo step.
    bool Edit (CRawHead* item, int bar, int i)
    {
        HitMark (item, bar, i);
        // Must be saved before Edit runs, as these bytes are what both a dropped edit and each
        // undo are held against.
        const std::string before = Saved (*score);
        const int count = score->GetUndoCount();
        item->Edit (hit);
        const std::string after = Saved (*score);
        // An unchanged undo count means that the task was dropped, as after Cancel. The document
        // must then be byte for byte the same, so a false return also vouches for "nothing
        // changed".
        if (score->GetUndoCount() == count)
        {
            EXPECT_TRUE (TaskCheck::SameDocument (after, before)) << "dropped, yet changed";
            return false;
        }
        EXPECT_EQ (score->GetUndoCount(), count + 1);
        EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Edit Mark");
        // The second round shows that a redo leaves a state that can be undone again. The loop
        // ends on a redo, so callers find the edited document and can check the mark, but should
        // fetch the note anew rather than trust an older pointer.
        for (int round = 0; round < 2; ++round)
        {
            CTaskRunner::Undo (*score);
            EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "undo, round " << round;
            CTaskRunner::Redo (*score);
            EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after)) << "redo, round " << round;
        }
        return true;
    }
    // The task as a note's Edit makes it, for tests that answer on its behalf.
    CEditMarkTask* MakeTask (CRawHead* item, int bar, int i)
    {
        HitMark (item, bar, i);
        // The tests pass the task to CTaskRunner::DoTask and do not delete it afterwards.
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

// Two fermatas start with equal flags and only the first is edited, so a change that spills over
// to marks of the same type shows on the second.
TEST_F (EditMarkTest, FermataDialogSetsShapeAndPauseOfThatFermataOnly)
{
    CNote* a = WithMark (NoteIn (0, 0, 0, -6, 60), 0, 39);
    WithMark (NoteIn (0, 0, 480, -5, 62), 0, 39);
    Notes (0)[0]->GetMark (0)->playback.flags = 0x25; // a pause and two other effects
    Notes (0)[1]->GetMark (0)->playback.flags = 0x25;
    // Fetched again after the second note went in, so that the edit does not depend on the first
    // note's record having stayed where it was.
    a = Notes (0)[0];
    answer = [] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CFermataDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        EXPECT_TRUE (dlg->m_play.getToggleState());
        // A full mouse press, not a call of ChooseShape, so the shape button's own handler is
        // tested, including that it switches the former shape off.
        dlg->m_shapes[1].mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                                      {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dlg->m_shapes[1],
                                                      &dlg->m_shapes[1], juce::Time(), {}, juce::Time(), 1, false));
        EXPECT_TRUE (dlg->m_shapes[1].getToggleState());
        EXPECT_FALSE (dlg->m_shapes[0].getToggleState());
        dlg->m_play.setToggleState (false, juce::dontSendNotification);
        // Neither this nor the "Play" change notifies the dialog, so both are picked up only when
        // Done is pressed. The value 300 does not fit a byte: cut to its low bits it would be 44,
        // but 255 is expected.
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

// Edit returning false already proves that the bytes are the same; the count of one adds that
// Cancel brings up no further dialog.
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

// The rest carries two marks, the breath mark at index 0 and the fermata at index 1, so the same
// item is tried once with a mark it refuses and once with one it accepts.
TEST_F (EditMarkTest, ARestEditsOnlyItsFermata)
{
    CRest* r = RestIn (0, 0, 3);
    r = WithMark (r, 0, 43); // a breath mark
    r = WithMark (r, 0, 39);
    answer = [] (const TModalRequest& q) {
        auto* dlg = dynamic_cast<CFermataDlg*> (q.component);
        // Any other dialog would be confirmed, not cancelled, so a wrongly opened one could not
        // pass unnoticed as a cancelled edit.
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
    hit = {};
    // The fermata edit has already filled seen, so the check is that the count does not grow, not
    // that it is zero.
    const size_t runs = seen.size();
    Notes (0).empty() ? Rests (0)[0]->Edit (hit) : Notes (0)[0]->Edit (hit);
    EXPECT_EQ (seen.size(), runs);
}

// One measure for each of the eight types, so each note has a single mark at index 0. Types 0 and
// 1 open the trill dialog, 3 and 6 the mordent one, and 40 the fermata one. Types 2, 7 and 16 fall
// through to the general articulation dialog; 2 and 7 lie right beside the special types and guard
// the limits of those tests.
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
        // Emptied for each case, so that seen[0] belongs to the type under test and the size of 1
        // is not a running total.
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
    // Set to something other than the mark's 5 first. The dialog is cancelled with nothing chosen
    // in it, so the 5 found afterwards comes from the mark's own waveType.
    gLastJazzChoice = 0;
    EXPECT_FALSE (Edit (Notes (0)[0], 0, 0));
    EXPECT_EQ (gLastJazzChoice, 5);
    (void) n;
}

// The edited note is in track 0, measure 0. Others with the same mark stand in the next measure
// and in track 1, and a rest shares measure 1, so one edit shows how far the score scope reaches
// and where it stops.
TEST_F (EditMarkTest, ChangeAllInScoreReachesEveryNoteAndTheTrackTables)
{
    constexpr int kType = 43; // a breath mark: rests take it too
    Make (2, 2);
    WithMark (NoteIn (0, 0, 0, -6, 60), 0, kType);
    WithMark (NoteIn (0, 1, 0, -6, 60), 1, kType);
    CNote* other = NoteIn (1, 0, 0, -6, 60);
    // Built by hand because WithMark takes no track, and this note is in track 1.
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    other->InitMark (ChainOf (*Bar (0, 1)).track, m, kType, 0);
    ASSERT_NE (other->AddMark (*Bar (0, 1), m), nullptr);
    WithMark (RestIn (1, 480, 3), 1, kType);
    ASSERT_EQ (Rests (1)[0]->GetNumMarks(), 1);

    CEditMarkTask* task = MakeTask (Notes (0)[0], 0, 0);
    answer = [] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Edit Articulation");
        auto* dlg = dynamic_cast<CEditMarkDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        CMarkPlaybackPane& pane = dlg->m_playbackPane;
        pane.buttonClicked (&pane.m_velKinds[2]);
        // A real click leaves the box toggled before its handler runs. Setting the state silently
        // and then calling the handler follows that order without notifying twice.
        pane.m_scoreBox.setToggleState (true, juce::dontSendNotification);
        pane.buttonClicked (&pane.m_scoreBox);
        dlg->buttonClicked (&dlg->m_doneBtn);
        // The Done handler sets m_endResult, so it must be read after the press; it becomes the
        // modal result that tells the task whether to go on.
        return dlg->m_endResult;
    };
    const std::string before = Saved (*score);
    CTaskRunner::DoTask (*score, task);
    const std::string after = Saved (*score);
    ASSERT_NE (after, before);
    EXPECT_EQ (Notes (0)[0]->GetMark (0)->playback.velocityType, 2);
    EXPECT_EQ (Notes (1)[0]->GetMark (0)->playback.velocityType, 2);
    CScoreItem* it = nullptr;
    // Starting from a null item, GetNextNoteAll gives the first note of the measure.
    ASSERT_TRUE (Bar (0, 1)->GetNextNoteAll (it));
    EXPECT_EQ (static_cast<CNote*> (it)->GetMark (0)->playback.velocityType, 2);
    EXPECT_NE (Rests (1)[0]->GetMark (0)->playback.velocityType, 2) << "rests keep theirs";
    for (int t = 0; t < 2; ++t)
    {
        TPlaybackTable table;
        score->GetTrack (t)->CopyArticulationsTo (table);
        // The table's entries start at mark type 16, so type 43 is entry 27. Both tracks must have
        // it, though the edited note is only in track 0.
        EXPECT_EQ (table.entries[kType - 16].velocityType, 2) << "track " << t;
    }
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
        CTaskRunner::Redo (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));
    }
}

// With track scope the other mordent takes over how the edited one plays, but not its written
// sign: its type stays 3 while its play type and its "not played" flag change.
TEST_F (EditMarkTest, MordentInTrackKeepsTheOtherMordentsTypes)
{
    WithMark (NoteIn (0, 0, 0, -6, 60), 0, 3);
    WithMark (NoteIn (0, 1, 0, -6, 60), 1, 3);
    TPlaybackTable tableBefore;
    score->GetTrack (0)->CopyArticulationsTo (tableBefore);
    CEditMarkTask* task = MakeTask (Notes (0)[0], 0, 0);
    answer = [] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Set Mordent/Turn");
        auto* dlg = dynamic_cast<CMordentDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        EXPECT_TRUE (dlg->IsMordent());
        // Choices count from 1 and play types from 0, so choice 2 gives play type 1, which is what
        // the other mordent is checked for below.
        dlg->Choose (2); // the second figure: the edited mordent becomes type 5
        dlg->m_playBox.setToggleState (false, juce::dontSendNotification);
        dlg->buttonClicked (&dlg->m_playBox);
        dlg->m_trackBox.setToggleState (true, juce::dontSendNotification);
        dlg->buttonClicked (&dlg->m_trackBox);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return dlg->m_endResult;
    };
    const std::string before = Saved (*score);
    CTaskRunner::DoTask (*score, task);
    EXPECT_EQ (Notes (0)[0]->GetMark (0)->type, 5);
    const TMark* other = Notes (1)[0]->GetMark (0);
    EXPECT_EQ (other->type, 3);
    EXPECT_EQ (other->GetPlayType(), 1);
    // This is the mark's own flags, where 0x20 means "not played". The same bit in playback.flags
    // stands for a pause, so the two fields must not be mixed up.
    EXPECT_NE (other->flags & 0x20, 0);
    TPlaybackTable tableAfter;
    score->GetTrack (0)->CopyArticulationsTo (tableAfter);
    EXPECT_EQ (std::memcmp (&tableBefore, &tableAfter, sizeof tableAfter), 0) << "type 3 has no table entry";
    CTaskRunner::Undo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
}

// Two tied notes each have a hidden second head, and only the first has the trill mark. Changing
// the speed alone must leave the heads and the muted tie alone; changing the interval must rebuild
// the notation of both notes, found through the tie.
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
        // The hidden head starts 120 clocks in and lasts 600, so it ends at 120 + 600 = 720. That
        // is the length the main head must have once the hidden one is gone.
        h.offsetTime = 120;
        h.Set (CHead::kHidden, true);
        Bar (n == a ? 0 : 1)->AddNoteParts (n, &h, 1);
    }
    // Muted at the start, so that the unmuting by the interval edit can be seen.
    TieIn (0, 0, Notes (0)[0], 1, Notes (1)[0])->SetMute (true);
    WithMark (Notes (0)[0], 0, 1);
    struct Case
    {
        const char* what;
        // A value of -1 leaves that control untouched.
        int clocks, interval;
        bool renotated;
    };
    // The order counts: each case ends on a redo, so the second starts from the document the first
    // has edited. It still has two heads per note only because the first case must not renotate.
    for (const Case& c : { Case { "clocks only", 30, -1, false }, Case { "interval", -1, 2, true } })
    {
        SCOPED_TRACE (c.what);
        CEditMarkTask* task = MakeTask (Notes (0)[0], 0, 0);
        answer = [c] (const TModalRequest& r) {
            EXPECT_EQ (r.title, "Edit Trill");
            auto* dlg = dynamic_cast<CTrillDlg*> (r.component);
            if (dlg == nullptr)
                return 0;
            if (c.clocks >= 0)
            {
                dlg->m_clocksNum.setText (juce::String (c.clocks), juce::dontSendNotification);
                dlg->labelTextChanged (&dlg->m_clocksNum);
            }
            if (c.interval >= 0)
                dlg->buttonClicked (&dlg->m_intervalBtns[c.interval]);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return dlg->m_endResult;
        };
        const std::string before = Saved (*score);
        CTaskRunner::DoTask (*score, task);
        const std::string after = Saved (*score);
        EXPECT_NE (after, before);
        // One part is left when the hidden head has been removed, two when it is still there. The
        // second note is checked as well because it has no mark of its own and can only be reached
        // along the tie.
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
        CTaskRunner::Undo (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
        CTaskRunner::Redo (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));
    }
}

// The mark task plays no part here: the undo text must be that of the multi-rest command.
TEST_F (EditMarkTest, MultiRestEditRunsTheMultiRestCommand)
{
    const int count = score->GetUndoCount();
    auto* mr = static_cast<CMultiRest*> (Bar (0)->CreateItem (MULTIREST_OBJ, 0));
    ASSERT_NE (mr, nullptr);
    // The cursor is changed in a copy and set back, so that the rest is the current item before
    // the edit starts.
    TScoreCursor c = score->GetCursor();
    c.m_pItem = mr;
    score->SetCursor (c);
    // the rest's dialog is confirmed as it opens
    answer = [] (const TModalRequest& r) { return r.title == "Create Multi-Measure Rest" ? 1 : 0; };
    EditItem (*mr, hit);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].title, "Create Multi-Measure Rest");
    ASSERT_GT (score->GetUndoCount(), count);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Create Multi-Measure Rest");
}

namespace
{
// Adds a mark of type to a note of track t in measure bar.
CNote* Marked (EditMarkTest& f, int t, int bar, int clock, int type)
{
    // Unlike WithMark, this creates the note too and looks the measure up by track, so it serves
    // tests with more than one track.
    CNote* n = f.NoteIn (t, bar, clock, -6, 60);
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    n->InitMark (ChainOf (*f.Bar (bar, t)).track, m, type, 0);
    return static_cast<CNote*> (n->AddMark (*f.Bar (bar, t), m));
}
} // namespace

// The dialog opens three times with the same presses: directly and cancelled, through the task and
// cancelled, then through the task and confirmed. Only the last may change anything, and with
// score scope it must reach the three staccatos in both tracks.
TEST_F (EditMarkTest, ArticulationDialogCancelKeepsAndDoneReachesEveryStaccato)
{
    constexpr int kStaccato = 25;
    Make (2, 2);
    Marked (*this, 0, 0, 0, kStaccato);
    Marked (*this, 0, 1, 480, kStaccato);
    Marked (*this, 1, 1, 0, kStaccato);
    int pressed = 0;
    answer = [&pressed] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CEditMarkDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        EXPECT_EQ (dlg->getWidth(), 630);
        EXPECT_EQ (dlg->m_markType, 25);
        CMarkPlaybackPane& pane = dlg->m_playbackPane;
        // Holds on the third opening only if the two cancelled ones, which had ticked this box,
        // left no trace in the mark.
        EXPECT_FALSE (pane.m_pauseBox.getToggleState());
        pane.m_pauseBox.setToggleState (true, juce::dontSendNotification);
        pane.buttonClicked (&pane.m_pauseBox);
        pane.m_pause.setText ("300", juce::dontSendNotification);
        pane.labelTextChanged (&pane.m_pause);
        pane.m_scoreBox.setToggleState (true, juce::dontSendNotification);
        pane.buttonClicked (&pane.m_scoreBox);
        WriteDialogSnapshot (*dlg, "edit-articulation");
        // Counts the openings over the whole test: 0 and 1 are cancelled, 2 is confirmed. A
        // further dialog put before these would shift which one is confirmed.
        dlg->buttonClicked (pressed++ < 2 ? &dlg->m_cancelBtn : &dlg->m_doneBtn);
        // A negative end result is raised to 0, so it reaches the caller as a plain Cancel.
        return juce::jmax (0, dlg->m_endResult);
    };
    // Cancel: the record and the caller's scope as they were, and through the task no change
    TPlayback record = Notes (0)[0]->GetMark (0)->playback;
    // A start value that would show if the cancelled dialog wrote its own scope back.
    int scope = 5;
    EXPECT_FALSE (RunEditMarkDlg (&record, kStaccato, score->ValidateCurrent(), &scope));
    EXPECT_EQ (scope, 5);
    EXPECT_EQ (record.flags & 0x20, 0);
    EXPECT_FALSE (Edit (Notes (0)[0], 0, 0));

    ASSERT_TRUE (Edit (Notes (0)[0], 0, 0));
    int reached = 0;
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
            for (CScoreItem* it = nullptr; Bar (b, t)->GetNextNoteAll (it);)
            {
                const TMark* m = static_cast<CNote*> (it)->GetMark (0);
                ASSERT_NE (m, nullptr);
                // In playback.flags, 0x20 is the pause effect ticked in the dialog.
                EXPECT_EQ (m->playback.flags & 0x20, 0x20);
                EXPECT_EQ (m->playback.pauseValue, 255) << "the field's limit";
                ++reached;
            }
    // Three, for four measures searched: track 1 has no marked note in its first measure. The
    // count also keeps the checks in the loop from passing on an empty search.
    EXPECT_EQ (reached, 3);
}

TEST_F (EditMarkTest, MordentAndTurnDialogs)
{
    Make (4, 1);
    Marked (*this, 0, 0, 0, 3); // a mordent
    Marked (*this, 0, 1, 0, 6); // a turn
    int figures = 0;
    answer = [&figures] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CMordentDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        // Reset on each opening, since the same closure serves both edits and would otherwise add
        // the turn's figures to the mordent's.
        figures = 0;
        for (CMordentDlg::CMordentBtn& b : dlg->m_btns)
            figures += b.m_index >= 1 && b.getParentComponent() != nullptr ? 1 : 0;
        dlg->m_playBox.setToggleState (false, juce::dontSendNotification);
        dlg->buttonClicked (&dlg->m_playBox);
        dlg->m_lowerBox.setToggleState (true, juce::dontSendNotification);
        dlg->buttonClicked (&dlg->m_lowerBox);
        // Pressed before anything is chosen, so value1 must still be 0; after Choose a wrong
        // selection by the preview could be hidden.
        dlg->m_btns[0].mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f,
                                                    0.0f, 0.0f, 0.0f, &dlg->m_btns[0], &dlg->m_btns[0], juce::Time(), {},
                                                    juce::Time(), 1, false));
        EXPECT_EQ (dlg->m_info.value1, 0) << "the preview chooses nothing";
        dlg->Choose (dlg->IsMordent() ? 2 : 4);
        WriteDialogSnapshot (*dlg, dlg->IsMordent() ? "mordent" : "turn");
        dlg->buttonClicked (&dlg->m_doneBtn);
        return dlg->m_endResult;
    };
    ASSERT_TRUE (Edit (Notes (0)[0], 0, 0));
    EXPECT_EQ (figures, 2);
    const TMark* mordent = Notes (0)[0]->GetMark (0);
    // A mordent's choice changes its type, here from 3 to 5. A turn keeps type 6 and stores the
    // choice as its play type, 4 becoming 3.
    EXPECT_EQ (mordent->type, 5);
    EXPECT_NE (mordent->flags & 0x20, 0) << "not played";

    ASSERT_TRUE (Edit (Notes (1)[0], 1, 0));
    EXPECT_EQ (figures, 4);
    const TMark* turn = Notes (1)[0]->GetMark (0);
    EXPECT_EQ (turn->type, 6);
    EXPECT_EQ (turn->GetPlayType(), 3);
    EXPECT_NE (turn->flags & 0x10, 0) << "lower";

    // reopened, the turn's preview is the lower one
    int glyph = 0;
    // The glyph is worked out from m_info as the new dialog loaded it, so this shows that the
    // "lower" flag survives in the mark and is read back.
    answer = [&glyph] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CMordentDlg*> (r.component))
            glyph = CMordentDlg::PreviewGlyph (dlg->m_info);
        return 0;
    };
    EXPECT_FALSE (Edit (Notes (1)[0], 1, 0));
    EXPECT_EQ (glyph, 0xE568);
}

// Track and score scope exclude each other, and a second click on the same box returns to 0, the
// edited mark alone. Clicking track, score, track therefore ends at 1, not at a sum of both.
TEST_F (EditMarkTest, MordentScopeBoxes)
{
    struct Case
    {
        std::vector<int> clicks; // 1 track box, 2 score box
        int scope;
    };
    for (const Case& c : { Case { { 1 }, 1 }, Case { { 1, 1 }, 0 }, Case { { 2 }, 2 }, Case { { 1, 2, 1 }, 1 } })
    {
        CMordentDlg dlg;
        TMarkEditInfo info {};
        info.value2 = 1;
        // None of the expected scopes, so a Done that failed to write the scope back would be
        // caught even in the case that expects 0.
        info.scope = 9;
        // A script of its own for each case, living only to the end of the loop body, so it
        // captures that case's clicks and the local dialog can be run directly.
        CScopedModalScript script ([&] (const TModalRequest& r) {
            auto* d = dynamic_cast<CMordentDlg*> (r.component);
            for (int k : c.clicks)
                d->buttonClicked (k == 1 ? &d->m_trackBox : &d->m_scoreBox);
            d->buttonClicked (&d->m_doneBtn);
            return TModalAnswer { d->m_endResult, {} };
        });
        ASSERT_TRUE (RunMordentDlg (dlg, &info, THitInfo {}));
        EXPECT_EQ (info.scope, c.scope);
    }
}

// Values are copied out inside the closure and compared after Edit, because the dialog can only be
// read while it is open.
TEST_F (EditMarkTest, TrillDialog)
{
    CNote* n = Marked (*this, 0, 0, 0, 1);
    // Together with the 60 clocks below, this must make the dialog open with "1/16" and "Medium"
    // selected.
    n->GetMark (0)->trill.style = 0x22;
    n->GetMark (0)->trill.clocks = 60;
    n->GetMark (0)->playback.ctrlValue0 = 11;
    juce::String shownRate, shownAccel, dontTrillShows;
    int clocksAfter32 = 0, typed300 = 0, typed5 = 0, dontTrillStores = 0;
    answer = [&] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CTrillDlg*> (r.component);
        if (dlg == nullptr)
            return 0;
        for (CRadioBtn& b : dlg->m_rateBtns)
            if (b.getToggleState())
                shownRate += b.getButtonText();
        for (CRadioBtn& b : dlg->m_accelBtns)
            if (b.getToggleState())
                shownAccel += b.getButtonText();
        // From 1/16 to 1/32 the clocks halve, 60 to 30, and 1/64 gives 15. Typed values are held
        // to 15 through 240, so 300 becomes 240 and 5 becomes 15.
        dlg->buttonClicked (&dlg->m_rateBtns[3]);
        clocksAfter32 = dlg->m_info.value4;
        dlg->m_clocksNum.setText ("300", juce::dontSendNotification);
        dlg->labelTextChanged (&dlg->m_clocksNum);
        typed300 = dlg->m_info.value4;
        dlg->m_clocksNum.setText ("5", juce::dontSendNotification);
        dlg->labelTextChanged (&dlg->m_clocksNum);
        typed5 = dlg->m_info.value4;
        // The first rate shows 0 in the field but leaves the stored clocks at the 15 from the
        // value typed before, so what is shown and what is stored differ here.
        dlg->buttonClicked (&dlg->m_rateBtns[0]);
        dontTrillShows = dlg->m_clocksNum.getText();
        dontTrillStores = dlg->m_info.value4;
        dlg->buttonClicked (&dlg->m_rateBtns[4]); // 1/64: 15 clocks
        // Must come before the value is typed: the field then applies to the end, so 64 goes to
        // ctrlValue1 and the start's 11 in ctrlValue0 stays.
        dlg->buttonClicked (&dlg->m_endBtn);
        dlg->m_valueNum.setText ("64", juce::dontSendNotification);
        dlg->labelTextChanged (&dlg->m_valueNum);
        WriteDialogSnapshot (*dlg, "edit-trill");
        dlg->buttonClicked (&dlg->m_doneBtn);
        return dlg->m_endResult;
    };
    ASSERT_TRUE (Edit (n, 0, 0));
    EXPECT_EQ (shownRate, "1/16");
    EXPECT_EQ (shownAccel, "Medium");
    EXPECT_EQ (clocksAfter32, 30);
    EXPECT_EQ (typed300, 240);
    EXPECT_EQ (typed5, 15);
    EXPECT_EQ (dontTrillShows, "0");
    EXPECT_EQ (dontTrillStores, 15);
    const TMark* m = Notes (0)[0]->GetMark (0);
    // Pressing the end button turns the upper hex digit from 2 to 4. The lower digit stays 2, as
    // no acceleration button was pressed.
    EXPECT_EQ (m->trill.style, 0x42);
    EXPECT_EQ (m->trill.clocks, 15);
    EXPECT_EQ (m->playback.ctrlValue1, 64);
    EXPECT_EQ (m->playback.ctrlValue0, 11) << "the start's value is kept";
}
