// "Edit Hollywood Lines" through the document layer and the track-state dialog it runs: the
// show ticks, the clamped values, Cancel and undo to the saved bytes.
#include "StructureFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/BeepCount.h"
#include "dialogs/CTrackStateDlg.h"
#include "dialogs/DialogSnapshot.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Runs the track-state dialog, which holds a table of tracks with show ticks and, for Hollywood
// lines, a set of number fields. The first two tests go through the command: fill edits the
// dialog's working copy, and Done carries it into the tracks, the score and the cursor's measure
// as one undo step, while Cancel drops it. The last test calls the dialog's runner directly with a
// record of its own, for the variant that has only the table.
class HollywoodTest : public StructureTest
{
protected:
    void Run (const std::function<void (CTrackStateDlg&)>& fill, bool done = true)
    {
        EXPECT_EQ (RunWith<CTrackStateDlg> (13320, 0, fill, done), 1);
    }
    static void Type (CNumeric& field, const char* text, CTrackStateDlg& d)
    {
        // The text is set silently and the handler is then called by hand, so the typed value is
        // taken over once, as after a real entry.
        field.setText (text, juce::dontSendNotification);
        d.labelTextChanged (&field);
    }
};
} // namespace

TEST_F (HollywoodTest, DoneSetsTheTracksTheLinesAndTheMeasureAsOneUndoStep)
{
    CScore* s = OpenBuilt (3, 4, 1);
    EXPECT_EQ (gDocManager.GetMissingWork (13320), juce::String());
    const juce::MemoryBlock before = SavedBytes (s);
    Run ([] (CTrackStateDlg& d) {
        // The height follows the number of tracks at 18 per row, so three tracks give 54 + 150 + 6
        // = 210.
        EXPECT_EQ (d.getHeight(), 3 * 18 + 150 + 6);
        ASSERT_EQ (d.m_work.show.size(), 3u);
        d.ToggleRow (1);
        Type (d.m_values[0], "50", d);
        Type (d.m_values[1], "-5", d);
        // -500 lies below the field's range and is stored as -400, just as the typed 50 above ends
        // as 32. The -5 is in range and stays.
        Type (d.m_values[3], "-500", d);
        WriteDialogSnapshot (d, "hollywood-lines");
    });
    EXPECT_EQ (m_requests.back().title, "Hollywood Lines");
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Hollywood Lines");
    EXPECT_EQ (s->m_hollywoodLineWidth, 32);
    EXPECT_EQ (s->m_hollywoodLineXOffset, -5);
    EXPECT_EQ (s->m_hollywoodTopGap, -400);
    // The cursor stands in measure index 1, and that measure's own record takes the new width as
    // well as the score.
    EXPECT_EQ (s->GetBar (1)->m_hollywood.width, 32);
    const bool shown[3] = { true, false, true };
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ ((s->GetTrack (t)->m_staffFlags & CTrack::kDrawMeters) != 0, shown[t]) << t;
    CheckUndoRedo (s, before);
}

TEST_F (HollywoodTest, CancelLeavesTheScoreAndTheLastTickStays)
{
    CScore* s = OpenBuilt (1, 2, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undos = s->GetUndoCount();
    const int beeps = GetBeepCount();
    Run (
        [] (CTrackStateDlg& d) {
            ASSERT_EQ (d.m_work.show.size(), 1u);
            const uint8_t was = d.m_work.show[0];
            d.TableCellClicked (0, 3, {}, {});
            // If the track started hidden, the first click only showed it and a second is needed.
            // Either way the last click tries to hide the only track shown.
            if (was == 0)
                d.TableCellClicked (0, 3, {}, {});
            EXPECT_EQ (d.m_work.show[0], 1) << "the one track stays shown";
            Type (d.m_values[0], "1", d);
        },
        false);
    EXPECT_GE (GetBeepCount(), beeps + 1);
    EXPECT_EQ (s->GetUndoCount(), undos);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST (TrackStateDlg, MeasureNumbersShowsOnlyTheTableAndCancelKeepsTheRecord)
{
    CScore score;
    ASSERT_TRUE (score.SetupNewScore (ProgramLayoutContext (&score), 4, 2, true));
    // This test has no fixture, so it sets the active score itself and remembers the old one.
    CScore* was = gActiveScore;
    gActiveScore = &score;
    TTrackState state;
    state.show = { 1, 0 }; // shorter than the score: grown, not read past
    state.values[0] = 7;
    // Cancel runs first and has to leave the two-entry record as it was, since the Done pass
    // starts from the same record.
    for (const bool done : { false, true })
    {
        CTrackStateDlg dlg;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            auto* d = dynamic_cast<CTrackStateDlg*> (r.component);
            EXPECT_EQ (r.title, "Measure Numbers");
            EXPECT_EQ (d->getHeight(), 4 * 18 + 40 + 6);
            EXPECT_EQ (d->m_values[0].getParentComponent(), nullptr);
            // Row 3 is switched on before row 0 is switched off, so at least one track is shown
            // throughout. Grown to four entries, the record goes from 1, 0, 0, 0 to 1, 0, 0, 1 and
            // ends as 0, 0, 0, 1.
            d->ToggleRow (3);
            d->ToggleRow (0);
            d->buttonClicked (done ? &d->m_doneBtn : &d->m_cancelBtn);
            return TModalAnswer { juce::jmax (0, d->m_endResult), {} };
        });
        EXPECT_EQ (RunTrackStateDlg (dlg, state, false), done);
        const std::vector<uint8_t> expected = done ? std::vector<uint8_t> { 0, 0, 0, 1 } : std::vector<uint8_t> { 1, 0 };
        EXPECT_EQ (state.show, expected);
        EXPECT_EQ (state.values[0], 7);
    }
    // The score is a local object, so the global pointer has to be put back before it is
    // destroyed.
    gActiveScore = was;
}
