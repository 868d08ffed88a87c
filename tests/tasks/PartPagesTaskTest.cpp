// A main-score edit made through a task, seen on the pages of a linked part and undone.
#include <gtest/gtest.h>
#include "../score/PartPagesFixture.h"
#include "commands/CurrentRecords.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
using PartPagesTest = PartPagesFixture;
} // namespace

TEST_F (PartPagesTest, MainPitchChangeRedrawsOnlyItsNoteInThePart)
{
    CScore* part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    // Used twice: to find the area the edit changes, and as the picture that undo has to bring
    // back pixel for pixel.
    const juce::Image before = DrawScorePage (*part, 0);
    // Leaves the part again, so that the edit is made with the main score active.
    part->ShowPart (LayoutContextOf (part, gArtist, {}), -2, false);
    ASSERT_EQ (gActiveScore, m_main.get());

    // G4 becomes A4 (the stem stays up, no accidental) in measure 1 of the oboe
    auto* task = new CScoreTask();
    ASSERT_TRUE (task->Begin (m_main.get(), "Change Pitch"));
    // Saved before the note is touched, since undo can only give back what the task kept from
    // before the edit.
    ASSERT_TRUE (task->SaveTrkBar (1, 1));
    CRawNote* mainNote = Note (m_main->GetTrkBar (1, 1), 3);
    ASSERT_NE (mainNote, nullptr);
    ASSERT_EQ (mainNote->GetHead (0)->pitch, 67);
    mainNote->GetHead (0)->pitch = 69;
    // Pitch and staff position are separate fields and have to be changed together: one step up
    // from G4 takes the position to -1.
    mainNote->GetHead (0)->sPos = -1;
    m_main->AddTask (task);

    part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    CRawNote* partNote = Note (part->GetTrkBar (0, 1), 3);
    ASSERT_NE (partNote, nullptr);
    EXPECT_EQ (partNote->GetHead (0)->pitch, 69);
    const juce::Image after = DrawScorePage (*part, 0);
    EXPECT_TRUE (CImageArtist::SavePng (after, OutputFile ("part-pitch-changed.png")));

    // a few spaces on either side of the note's slot, over the staff with room for stem and ledger lines
    CBar* bar = part->GetBar (1);
    const CPage* page = bar->GetPage();
    const CStaff* staff = bar->GetLine()->GetStaff (0);
    // Five staff lines enclose four spaces, hence the division by 4.
    const int space = (staff->GetBottomLineY (page, 0) - staff->GetTopLineY (page, 0)) / 4;
    ASSERT_GT (space, 0);
    const int x = bar->SlotToX (partNote->GetSlot(), staff);
    const int top = staff->GetTopLineY (page, 0) - 4 * space, bottom = staff->GetBottomLineY (page, 0) + 4 * space;
    // 5 spaces wide, from 2 left of the note's slot to 3 right of it, and 12 high: the staff's 4
    // with 4 above and 4 below.
    const juce::Rectangle<int> around (x - 2 * space, top, 5 * space, bottom - top);
    // Grows to the bounding box of all differing pixels, so a single changed pixel elsewhere on
    // the page stretches it beyond `around`.
    juce::Rectangle<int> changed;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (after.getPixelAt (x, y) != before.getPixelAt (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (changed.isEmpty()) << "the part's page shows the new pitch";
    EXPECT_TRUE (around.contains (changed)) << "changed " << changed.toString() << " around the note " << around.toString();

    // The part is left before the undo, as it was before the edit.
    part->ShowPart (LayoutContextOf (part, gArtist, {}), -2, false);
    CTaskRunner::Undo (*m_main);
    part = Show (*m_main, 1);
    ASSERT_NE (part, nullptr);
    EXPECT_EQ (Note (part->GetTrkBar (0, 1), 3)->GetHead (0)->pitch, 67);
    EXPECT_EQ (CountDifferentPixels (DrawScorePage (*part, 0), before, 0), 0);
}
