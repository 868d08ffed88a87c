/*
 * Checks a staff's default values, the limits of its setters and the conversion between staff
 * positions and screen coordinates. The plain tests use a CStaff on its own, set up by Init with
 * engraver settings. The view tests need a staff inside a score, because its page and the score's
 * zoom take part in the conversion.
 */
#include <gtest/gtest.h>
#include "ScoreFixture.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/ScoreGlobals.h"
#include "app/TEngraverSettings.h"

namespace
{
// Supplies the only staff of a one-track score together with its page. Both pointers belong to the
// score and are valid as long as it lives.
struct StaffView : ::testing::Test
{
    std::unique_ptr<CScore> score = MakeScore (1, 1);
    CStaff* staff = nullptr;
    const CPage* page = nullptr;
    void SetUp() override
    {
        page = score->Lines()[0].GetPage();
        staff = score->Lines()[0].GetStaff (0);
        // Puts the staff at a known height, clear of the top of the page.
        staff->m_yPos = 2000;
    }
};
} // namespace

TEST (CStaff, InitDefaults)
{
    // spaced by the settings handed in
    TEngraverSettings engraver;
    engraver.SetDefaults();
    engraver.staffSpace = 700;
    CStaff s;
    s.Init (10, 1, engraver);
    EXPECT_EQ (+s.m_vOffset, 1100);
    EXPECT_EQ (+s.m_lineMap, 1984);
    EXPECT_EQ (+s.m_pointSize, 24);
    // Follows from the point size: 24 * 4 = 96, and the font size below is 24 * 3 / 4 = 18.
    EXPECT_EQ (+s.m_spaceSize, 96);
    EXPECT_EQ (+s.m_fontSize, 18);
    EXPECT_EQ (+s.m_flags, 0xF00A);
    EXPECT_EQ (s.GetClef (0), 0);
    EXPECT_EQ (s.GetClef (1), 1);
    EXPECT_EQ (s.GetClef (5), 1); // the last sub-staff of a two-staff track
    EXPECT_EQ (+s.m_distance[2], 200);
    EXPECT_EQ (+s.m_chordVOffsets[3], -2200);
    EXPECT_EQ (+s.m_lyricOffsets[7], 1900);
    EXPECT_EQ (s.GetNumStaves(), 2);
}

TEST (CStaff, SettersKeepValuesInRange)
{
    CStaff s;
    TEngraverSettings engraver;
    engraver.SetDefaults();
    s.Init (0, 0, engraver);
    // The percentage is held between 0 and 250, and a distance below 100 is raised to 100.
    s.SetScalePct (300);
    EXPECT_EQ (s.GetScalePct(), 250);
    s.SetScalePct (-5);
    EXPECT_EQ (s.GetScalePct(), 0);
    s.SetDistance (0, 50);
    EXPECT_EQ (+s.m_distance[0], 100);
    s.SetDistance (99, 500); // outside the arrays: ignored
    s.SetRepel (-1, 5);
    s.SetClef (7, 3);
    EXPECT_EQ (s.GetClef (3), 0);
    s.SetPointSize (18);
    EXPECT_EQ (+s.m_spaceSize, 72);
    // 18 * 3 / 4 is 13.5, which is cut to 13.
    EXPECT_EQ (+s.m_fontSize, 13);
}

TEST_F (StaffView, StaffPositionsRoundTrip)
{
    const int middle = staff->GetStaffY (page, 0);
    // One staff space in whole pixels, rounded to the nearest. The tests below repeat this sum to
    // get the same number of pixels.
    const int space = (int) (score->PageToScreen (100.0f) + 0.499f);
    // Screen y grows downwards while staff positions grow upwards, two to a space, so one space
    // below the middle is -2.
    EXPECT_EQ (staff->YToSPos (page, middle + space, 0), -2);
    // 0.4 of a space is 0.8 of a position, which rounds to -1.
    EXPECT_EQ (staff->YToSPos (page, middle + (int) (space * 0.4f), 0), -1);
    EXPECT_EQ (staff->YToSPos (page, middle - space, 0), 2);
    EXPECT_EQ (staff->SPosToY (page, 0, 0, 0), (int) (middle + score->ScaleToScreenF (0.5f)));
}

TEST_F (StaffView, OssiaRowsAndUnits)
{
    EXPECT_NEAR (staff->PageToPixelsF (score.get(), 100, 3), 0.75f * staff->PageToPixelsF (score.get(), 100, 0), 0.001f);
    staff->m_distance[5] = 200;
    const int r = (int) (score->PageToScreen (100.0f) + 0.499f);
    // The distance of 200 makes two spaces. The other four equal the height of a five-line staff.
    EXPECT_EQ (staff->GetStaffY (page, 5), staff->GetStaffY (page, 0) + 6 * r);
}

TEST_F (StaffView, HiddenSubStaffUsesItsRepelOnly)
{
    staff->m_staffType = 2;
    staff->m_staffHidden[1] = 1;
    staff->m_repel[1] = 300;
    // Cleared so that the 300 of the hidden staff is the only offset left, which makes three
    // spaces.
    staff->m_repel[0] = 0;
    const int r = (int) (score->PageToScreen (100.0f) + 0.499f);
    EXPECT_EQ (staff->GetStaffY (page, 2), (int) (staff->GetStaffY (page, 0) + 300.0f * r / 100.0f));
}

TEST_F (StaffView, LineExtentsFollowTheLineMap)
{
    const int r = (int) (score->PageToScreen (100.0f) + 0.499f);
    // Five lines enclose four spaces.
    EXPECT_EQ (staff->GetHeight (page, 0), 4 * r);
    // A map with no line or with one line would have no height, so two spaces are used instead.
    for (uint16_t map : { (uint16_t) 0, (uint16_t) 256 })
    {
        staff->m_lineMap = map;
        EXPECT_EQ (staff->GetHeight (page, 0), 2 * r);
    }
}
