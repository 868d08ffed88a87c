// "Edit Dynamic": the mark, its playback and the scope walk over the other marks of its kind.
#include "ItemDialogFixture.h"
#include "commands/CurrentRecords.h"
#include "controls/CChooseDynamic.h"
#include "controls/ComboFillers.h"
#include "dialogs/CDynamicDlg.h"
#include "items/CDynamic.h"
#include "score/CTrack.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Kinds as SetKind takes them. The chooser's modal answer is one higher than the kind, so f is
// kind 6 here but is answered as 7.
constexpr int kMf = 5, kF = 6;

// A test opens the built score with OpenMarks, runs the edit command through Edit and reads the
// result back with Mark. The command gets its item from the cursor, so the cursor must be on the
// wanted mark before Edit is called.
class DynamicDlgTest : public ItemDialogTest
{
protected:
    // 2 tracks x 8 measures: an mf at the start of every measure of both tracks, an f in
    // measure 3 of track 0; the cursor on track 0's mf of measure 1.
    CScore* OpenMarks()
    {
        CScore* s = OpenBuilt (2, 8, 0, [] (CScore& sc) {
            for (int t = 0; t < 2; ++t)
                for (int b = 0; b < 8; ++b)
                {
                    auto* d = static_cast<CDynamic*> (Place (sc, DYNAMIC_OBJ, t, b, 0));
                    d->SetKind (kMf);
                    d->SetValue (80);
                }
            // This f stands later in a measure that already starts with an mf, so it is the second
            // mark there. Its value, play type and controller differ from those of the mf marks,
            // so a scope that wrongly reached it would show.
            auto* f = static_cast<CDynamic*> (Place (sc, DYNAMIC_OBJ, 0, 3, 960));
            f->SetKind (kF);
            f->SetValue (96);
            f->SetPlayType (1);
            f->SetCtrlNum (11);
        });
        // Pointing has to wait until the score is open, because Mark and Point work on the active
        // score and not on the one being built.
        Point (Mark (0, 0), 0, 0);
        return s;
    }
    static CDynamic* Mark (int track, int bar, int nth = 0)
    {
        // The search starts from null and each pass goes on from the last mark found. With nth 1
        // in measure 3 of track 0, the first pass stops at the mf and the second at the f. Too few
        // marks give null.
        CScoreItem* it = nullptr;
        for (int i = 0; i <= nth; ++i)
            if (! gActiveScore->GetTrkBar (track, bar)->GetNextItem (it, DYNAMIC_OBJ))
                return nullptr;
        return static_cast<CDynamic*> (it);
    }
    // The dialog filled by fill; the chooser (when fill opens it) answers `chosen`.
    int Edit (const std::function<void (CDynamicDlg&)>& fill, bool done = true, int chosen = -1)
    {
        // One script answers both dialogs, since the chooser opens while fill is still at work
        // inside the edit dialog. The class of the component tells them apart, and the returned
        // count takes in both runs.
        return RunScripted (13059, [&] (const TModalRequest& r) {
            if (dynamic_cast<CChooseDynamic*> (r.component) != nullptr)
            {
                EXPECT_EQ (r.title, "Choose Dynamic");
                return TModalAnswer { chosen, {} };
            }
            return Press<CDynamicDlg> (r, fill, done);
        });
    }
};
} // namespace

TEST_F (DynamicDlgTest, TheItemDialogCommandsAreBuilt)
{
    for (const char* name : { "CDynamicTask", "CHairpinTask", "CEditExprTask", "CEditGlissTask", "CEditPlaybackTask",
                               "CEditNavigationTask", "CEditRepeatTask", "CEndingTask", "CHarpTask", "COptimizeTask",
                               "CTrackSetTask", "CApplyTrackSetTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
    // An empty text means that nothing is missing for the command. The list includes 13059, the id
    // Edit runs.
    for (int id : { 13058, 13059, 13060, 13061, 13062, 13063, 13065, 13066, 13067, 13069, 13072, 13074, 9251, 8722, 8964,
                    8992, 9001 })
        EXPECT_TRUE (CDocManager::GetMissingWork (id).isEmpty()) << id;
}

TEST_F (DynamicDlgTest, ChoosingFInThisTrackTurnsEveryMfOfTheTrackIntoFAsOneUndoStep)
{
    CScore* s = OpenMarks();
    // Taken after the score is open and before the edit, so that the undo and redo check has the
    // untouched state to compare with.
    const juce::MemoryBlock before = SavedBytes (s);
    const int runs = Edit (
        [] (CDynamicDlg& d) {
            EXPECT_EQ (d.m_markBtn.m_index, kMf);
            EXPECT_FALSE (d.m_markBtn.m_bOfferNone);
            EXPECT_TRUE (d.m_includeValues.getToggleState());
            // This starts a second modal run inside the first, which is why two runs are expected
            // below.
            d.buttonClicked (&d.m_markBtn); // the chooser answers f
            d.m_value.SetValue (90);
            Click (d.m_inTrack, d);
        },
        true, kF + 1);
    EXPECT_EQ (runs, 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Dynamic");
    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_EQ (Mark (0, b)->GetKind(), kF);
        EXPECT_EQ (Mark (0, b)->m_value, 90) << "values go along";
        EXPECT_EQ (Mark (1, b)->GetKind(), kMf) << "the other track keeps its marks";
        EXPECT_EQ (Mark (1, b)->m_value, 80);
    }
    // the f that was there keeps its own settings
    EXPECT_EQ (Mark (0, 3, 1)->m_value, 96);
    // The walk goes by the kind the edited mark had before the edit. This mark was already an f,
    // so it keeps 96 and controller 11 although the marks around it have just become f.
    EXPECT_EQ (Mark (0, 3, 1)->GetCtrlNum(), 11);
    CheckUndoRedo (s, before);
}

TEST_F (DynamicDlgTest, TheScopeCarriesPlaybackButNotLookAndValuesOnlyWhenAsked)
{
    CScore* s = OpenMarks();
    // Look settings are put on a mark other than the edited one, so a scope that copied the look
    // as well would overwrite them.
    Mark (1, 5)->SetOpaque (true);
    Mark (1, 5)->m_hOffset = 40;
    Edit ([] (CDynamicDlg& d) {
        // Include values starts switched on, so one click turns it off. The 30 set below then
        // stays with the edited mark, while channel and mute still go to the others.
        Click (d.m_includeValues, d); // off
        Click (d.m_inScore, d);
        d.m_value.SetValue (30);
        SetChannelCombo (&d.m_channelCombo, 4);
        // The dialog is told of the new selection by hand, as a listener would be.
        d.comboBoxChanged (&d.m_channelCombo);
        Click (d.m_play, d); // muted
    });
    ASSERT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Dynamic");
    EXPECT_EQ (Mark (0, 0)->m_value, 30);
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 8; ++b)
        {
            const CDynamic* d = Mark (t, b);
            EXPECT_TRUE (d->IsMute()) << t << "," << b;
            EXPECT_EQ (d->m_channelNum, 4);
            EXPECT_EQ (d->GetPlayType(), 0);
            EXPECT_EQ (d->m_ctrl, 7) << "a velocity mark carries controller 7";
            // The edited mark is left out here because it took the new value 30, checked above.
            if (t != 0 || b != 0)
            {
                EXPECT_EQ (d->m_value, 80) << "values stay without Include values";
            }
        }
    EXPECT_TRUE (Mark (1, 5)->IsOpaque());
    EXPECT_EQ (Mark (1, 5)->m_hOffset, 40);
}

TEST_F (DynamicDlgTest, IncludeValuesWithoutAScopeChangesOnlyTheEditedMark)
{
    CScore* s = OpenMarks();
    // Include values is on by default, but with no scope chosen it has no other marks to reach, so
    // the next measure stays at 80.
    Edit ([] (CDynamicDlg& d) { d.m_value.SetValue (20); });
    EXPECT_EQ (Mark (0, 0)->m_value, 20);
    EXPECT_EQ (Mark (0, 1)->m_value, 80);
    EXPECT_EQ (s->GetUndoCount(), 1);
}

TEST_F (DynamicDlgTest, AControllerChosenInTheListSwitchesToController)
{
    OpenMarks();
    Edit ([] (CDynamicDlg& d) {
        EXPECT_TRUE (d.m_velocity.getToggleState());
        // A failed assertion leaves only this lambda; Press still presses Done afterwards.
        ASSERT_GT (d.m_ctrlCombo.getNumItems(), 1) << "the controller list is filled";
        d.m_ctrlCombo.setSelectedItemIndex (1, juce::dontSendNotification);
        d.comboBoxChanged (&d.m_ctrlCombo);
        EXPECT_TRUE (d.m_controller.getToggleState());
        EXPECT_FALSE (d.m_velocity.getToggleState());
    });
    EXPECT_EQ (Mark (0, 0)->GetPlayType(), 1);
    // Only the lower bound is checked, since the number depends on what the list holds in its
    // second place.
    EXPECT_GE (Mark (0, 0)->GetCtrlNum(), 0);
}

TEST_F (DynamicDlgTest, ADismissedChooserKeepsTheMarkAndCancelLeavesTheScore)
{
    CScore* s = OpenMarks();
    const juce::MemoryBlock before = SavedBytes (s);
    Edit (
        [] (CDynamicDlg& d) {
            // Choose is called directly so that its return value can be seen: the answer -1 must
            // give back the old index, not -1.
            EXPECT_EQ (d.m_markBtn.Choose(), kMf) << "dismissed";
            // These changes give Cancel something to throw away; without them equal bytes would
            // prove little.
            Click (d.m_inScore, d);
            Click (d.m_parens, d);
        },
        false, -1);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (DynamicDlgTest, AnEditWhoseItemIsOfAnotherClassOrDeletedOpensNothing)
{
    CScore* s = OpenMarks();
    CDynamic* gone = Mark (0, 1);
    gone->Delete (nullptr);
    // The cursor is put on the record after it was deleted, so the command itself has to notice
    // its state. No modal run may follow.
    Point (gone, 0, 1);
    EXPECT_EQ (Edit ({}), 0) << "a deleted mark";
    Point (Mark (0, 2)->NextItem(), 0, 2); // the track bar's end record
    EXPECT_EQ (Edit ({}), 0) << "another class";
    EXPECT_EQ (s->GetUndoCount(), 0);
}

TEST_F (DynamicDlgTest, TheMarkButtonDrawsItsGlyphOnAGreyFace)
{
    CDynamic mark;
    mark.SetKind (kF);
    CDynamicDlg dlg;
    // The dialog is built without a modal run, so the mark has to be set by hand before the
    // controls are created.
    dlg.m_pDynamic = &mark;
    dlg.CreateControls();
    const auto paint = [&dlg] {
        juce::Image image (juce::Image::RGB, dlg.getWidth(), dlg.getHeight(), true);
        juce::Graphics g (image);
        dlg.paintEntireComponent (g, false);
        return image.getClippedImage (dlg.m_markBtn.getBounds());
    };
    // Counts pixels darker than 0.3 in brightness, leaving out a two pixel rim so that the
    // button's edge is not taken for a glyph. The grey face, 224 of 255, is about 0.88 and does
    // not count.
    const auto dark = [] (const juce::Image& im) {
        int n = 0;
        for (int y = 2; y < im.getHeight() - 2; ++y)
            for (int x = 2; x < im.getWidth() - 2; ++x)
                n += im.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        return n;
    };
    const juce::Image withMark = paint();
    EXPECT_EQ (withMark.getPixelAt (3, 3), juce::Colour (224, 224, 224)) << "the grey face";
    EXPECT_GT (dark (withMark), 10) << "the f glyph";
    // With no mark the dark pixels must vanish, which shows that those counted before came from
    // the glyph.
    dlg.m_markBtn.m_index = -1;
    EXPECT_EQ (dark (paint()), 0);
    const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("dynamic-dialog.png");
    // A JUCE file stream writes on at the end of an existing file, so an old picture has to go
    // first.
    out.deleteFile();
    juce::Image whole (juce::Image::RGB, dlg.getWidth(), dlg.getHeight(), true);
    {
        // The index was set to -1 above, so the f is put back for the saved picture.
        dlg.m_markBtn.m_index = kF;
        juce::Graphics g (whole);
        dlg.paintEntireComponent (g, false);
    }
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat().writeImageToStream (whole, stream);
}
