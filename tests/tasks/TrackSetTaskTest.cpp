// Track sets (create, show, all tracks) and "Hide/Show Staves" through the document layer.
#include "ItemDialogFixture.h"
#include "commands/CurrentRecords.h"
#include "app/BeepCount.h"
#include "dialogs/COptimizeDlg.h"
#include "items/CDynamic.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Shown reads what the score displays, while Ticks reads what the open dialog would store, so a
// test can compare the two before and after the dialog closes.
class TrackSetTest : public ItemDialogTest
{
protected:
    // One flag per track in track order, true when the track shows; the sense of IsHiddenInScore
    // is turned round to match the dialog's ticks.
    static std::vector<bool> Shown (CScore* s)
    {
        std::vector<bool> v;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            v.push_back (! s->GetTrack (t)->IsHiddenInScore());
        return v;
    }
    // Copies the vector behind the dialog's pointer, so it can only be called while the dialog is
    // up, inside the Press callback.
    static std::vector<uint8_t> Ticks (COptimizeDlg& d) { return *d.m_pVisible; }
};
} // namespace

TEST_F (TrackSetTest, ASelectedRangeBecomesTheFirstSetWhichAltKeysShowAndSave)
{
    CScore* s = OpenBuilt (6, 4, 0);
    s->GetSelection()->SelectTracks (2, 0, 4, 0, false);
    const juce::MemoryBlock before = SavedBytes (s);
    // RunScripted returns how many dialogs it answered. Asserting 1 afterwards matters because the
    // expectations inside the callback would be skipped without a failure if no dialog ever
    // opened.
    const int runs = RunScripted (8964, [] (const TModalRequest& r) {
        EXPECT_EQ (r.title, "Track Set");
        return Press<COptimizeDlg> (r, [] (COptimizeDlg& d) {
            // A failed ASSERT here leaves only this inner callback, not the whole test.
            ASSERT_EQ (d.m_sets.size(), 1u);
            EXPECT_EQ (d.m_name.getText(), "Track Set 1");
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 0, 0, 1, 1, 1, 0 }));
        });
    }, 0);
    ASSERT_EQ (runs, 1);
    EXPECT_EQ (Shown (s), (std::vector<bool> { false, false, true, true, true, false }));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Track Set");

    // Showing all tracks is an undo step of its own on top of the dialog's, hence a count of 2.
    // The Alt+1 below adds the third, which is why the loop at the end undoes three times.
    gDocManager.DoCommand (8992, 0); // Alt+0
    EXPECT_EQ (s->GetUndoCount(), 2);
    EXPECT_EQ (Shown (s), std::vector<bool> (6, true));
    gDocManager.DoCommand (8993, 0); // Alt+1
    EXPECT_EQ (Shown (s), (std::vector<bool> { false, false, true, true, true, false }));

    // the saved document holds the set by the tracks' ids
    const juce::File f = File ("sets.kstx");
    ASSERT_EQ (s->SaveDocument (f.getFullPathName()), 0);
    auto xml = juce::parseXML (XmlOf (s));
    ASSERT_NE (xml, nullptr);
    const juce::XmlElement* sets = xml->getChildByName ("TrackSets");
    ASSERT_NE (sets, nullptr);
    const juce::XmlElement* set = sets->getChildByName ("Set");
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->getStringAttribute ("name"), "Track Set 1");
    EXPECT_EQ (set->getIntAttribute ("count"), 3);
    juce::StringArray ids;
    // The selection was tracks 2 to 4, so the expected list is their three ids in track order.
    // Spaces are stripped from the attribute, so "5, 6, 7" and "5,6,7" would both pass.
    for (int t = 2; t <= 4; ++t)
        ids.add (juce::String (s->GetTrack (t)->m_uniqueId));
    EXPECT_EQ (set->getStringAttribute ("trackIDs").removeCharacters (" "), ids.joinIntoString (","));
    // undo of the three steps gives the document back (the set list is not part of it)
    for (int i = 0; i < 3; ++i)
        CTaskRunner::Undo (*s);
    EXPECT_EQ (Shown (s), std::vector<bool> (6, true));
    // The set outlives the undos, so it is removed by hand; otherwise the saved bytes would still
    // hold a TrackSets element and differ from those taken before the command.
    s->m_trackSets.clear();
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (TrackSetTest, CollectTrackIdsInTrackOrder)
{
    CScore* s = OpenBuilt (3, 2, 0);
    // CollectTrackIds is given no score, so the one just opened has to be the main score for the
    // ids below to be found.
    ASSERT_EQ (gMainScore, s);
    for (int t = 0; t < 3; ++t)
        s->GetTrack (t)->m_uniqueId = 100 + t;
    // The array starts with stale values, so the first call shows that old contents are dropped
    // even when no flag is set.
    juce::Array<int> ids { 7, 8 };
    CollectTrackIds (ids, { 0, 0, 0 });
    EXPECT_TRUE (ids.isEmpty());
    // Flags 0 and 2 pick ids 100 and 102. Flags 3 and 4 are set but have no track in a score of
    // three.
    CollectTrackIds (ids, { 1, 0, 1, 1, 1 }); // flags past the last track are not read
    EXPECT_EQ (ids, juce::Array<int> ({ 100, 102 }));
}

TEST_F (TrackSetTest, CtrlClickSetsEveryRowBelowAndTheLastTickStays)
{
    CScore* s = OpenBuilt (4, 2, 0);
    // The beep counter runs on from test to test, so only the difference is compared.
    const int beeps = GetBeepCount();
    RunScripted (8964, [] (const TModalRequest& r) {
        // The false given after the callback closes the dialog by Cancel, so the ticks changed
        // here must leave no trace in the score.
        return Press<COptimizeDlg> (r, [] (COptimizeDlg& d) {
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 1, 1, 1, 1 })) << "no selection: the shown tracks";
            // Row 1 goes off and rows 2 and 3 take the same state, while row 0 above the click
            // keeps its tick: 1,1,1,1 becomes 1,0,0,0.
            d.TableCellClicked (1, 3, {}, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 1, 0, 0, 0 }));
            // Row 0 is now the only tick left, so clearing it is refused; this is the one beep
            // counted after the run.
            d.TableCellClicked (0, 3, {}, {});
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 1, 0, 0, 0 })) << "one track always shows";
            d.TableCellClicked (2, 2, {}, {}); // not the Show column
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 1, 0, 0, 0 }));
        }, false);
    }, 0);
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_TRUE (s->m_trackSets.empty()) << "Cancel keeps the list as it was";
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (TrackSetTest, DeletingTheOnlySetStoresAnEmptyListAndShowsNothingNew)
{
    CScore* s = OpenBuilt (3, 2, 0);
    TTrackSet set;
    set.name = "Winds";
    set.trackIds.add (s->GetTrack (1)->m_uniqueId);
    // The set goes straight into the score without a command, so the undo count is still 0 when
    // the dialog opens.
    s->m_trackSets.push_back (set);
    RunScripted (8964, [] (const TModalRequest& r) {
        return Press<COptimizeDlg> (r, [] (COptimizeDlg& d) {
            EXPECT_EQ (d.m_name.getText(), "Winds");
            // All three tracks are showing, yet only row 1 is ticked: with a set in the list the
            // dialog opens on that set and not on the shown tracks.
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 0, 1, 0 }));
            d.buttonClicked (&d.m_deleteBtn);
            EXPECT_FALSE (d.m_deleteBtn.isEnabled());
            // Done must stay available with no set left, or the emptied list could not be stored.
            EXPECT_TRUE (d.m_doneBtn.isEnabled());
        });
    }, 0);
    EXPECT_TRUE (s->m_trackSets.empty());
    EXPECT_EQ (s->GetUndoCount(), 0);
    EXPECT_EQ (Shown (s), std::vector<bool> (3, true));
    EXPECT_FALSE (XmlOf (s).contains ("TrackSets"));
}

TEST_F (TrackSetTest, HidingRemainingEmptyStavesStartsAtTheCursorsSystem)
{
    CScore* s = OpenBuilt (3, 24, 0);
    ASSERT_GE (s->GetLineCount(), 4) << "the score runs over four systems or more";
    CLine* last = s->GetLine (s->GetLineCount() - 1);
    // track 0 holds a dynamic in every measure but those of the last system; track 2 only a
    // key signature's worth of nothing
    for (int b = 0; b < last->m_firstBar; ++b)
    {
        auto* d = s->GetTrkBar (0, b)->CreateItem (DYNAMIC_OBJ, 0);
        static_cast<CBarItem*> (d)->IBarItem (0, 0, 0);
    }
    const int system3 = s->GetLine (2)->m_firstBar;
    gDocManager.SetCurrentPosition (true, 0, system3, 0);
    // The command takes its starting system from the cursor, so the cursor must really be in
    // system 2 (the third) before the dialog opens.
    ASSERT_EQ (s->ValidateCurrent()->m_line, 2);
    RunScripted (8722, [] (const TModalRequest& r) {
        return Press<COptimizeDlg> (r, [] (COptimizeDlg& d) {
            EXPECT_EQ (Ticks (d), (std::vector<uint8_t> { 1, 1, 1 }));
            // Show is clicked first so that the click on Hide has a button to turn off; the two
            // exclude each other, and Hide leaves mode 1.
            Click (d.m_showEmpty, d);
            Click (d.m_hideEmpty, d);
            EXPECT_FALSE (d.m_showEmpty.getToggleState());
            EXPECT_EQ (*d.m_pMode, 1);
        });
    }, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Hide/Show Staves");
    const int lines = s->GetLineCount();
    for (int l = 0; l < lines; ++l)
    {
        SCOPED_TRACE (l);
        CLine* line = s->GetLine (l);
        // Systems 0 and 1 lie before the cursor and keep all their staves. From system 2 on, the
        // empty tracks 1 and 2 lose theirs.
        const bool before = l < 2;
        EXPECT_TRUE (line->GetStaff (0)->IsVisibleFlag()) << "track 0, or the all-empty system's first staff";
        EXPECT_EQ (line->GetStaff (1)->IsVisibleFlag(), before);
        EXPECT_EQ (line->GetStaff (2)->IsVisibleFlag(), before);
    }
    // No track has an item in the last system, but its first staff stays, so the count is 1 and
    // not 0.
    EXPECT_EQ (s->GetLine (lines - 1)->CountVisibleStaves(), 1);
    CTaskRunner::Undo (*s);
    for (int l = 0; l < s->GetLineCount(); ++l)
        EXPECT_EQ (s->GetLine (l)->CountVisibleStaves(), 3) << l;
}
