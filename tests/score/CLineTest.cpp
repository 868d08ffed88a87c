/*
 * Checks how a system spaces, finds, inserts, moves, stores and copies its staves. Each test
 * builds a small score with MakeScore (tracks, measures), takes its first system or a fresh CLine,
 * changes fields directly and compares the result with worked numbers. Gaps live in the staves,
 * while ResetStaffSpacing derives them from the score's engraver settings, the brackets and the
 * staff sizes. A CLine made on its own needs Reset or Init with a score before it can read XML or
 * take staves.
 */
#include <gtest/gtest.h>
#include "ScoreFixture.h"
#include "app/TEngraverSettings.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"

namespace
{
// Lists the gap above each staff from top to bottom, so that a whole system can be compared at
// once. The line must already hold a staff array, since the pointer is followed unchecked.
std::vector<int> VOffsets (const CLine& line)
{
    std::vector<int> v;
    for (const auto& s : *line.m_pStaves)
        v.push_back (s.GetVOffset());
    return v;
}
} // namespace

TEST (CLine, ResetStaffSpacingGivesStaffAndGroupGaps)
{
    auto score = MakeScore (4, 2);
    CLine& line = score->Lines()[0];
    // An index of -1 resets the whole system. The top staff gets 0 because no staff lies above it.
    line.ResetStaffSpacing (-1);
    EXPECT_EQ (VOffsets (line), (std::vector<int> { 0, 700, 700, 700 }));

    // a bracket over staves 1 and 2: the group's first staff and the staff after it get the group gap
    (*line.m_pStaves)[1].m_brackets[0].type = 2;
    (*line.m_pStaves)[1].m_brackets[0].staffSpan = 1;
    // The span of 1 makes the group end at staff 2. Staff 1 opens the group and staff 3 follows
    // it, so both get 800, while staff 2 inside it keeps the plain 700.
    line.ResetStaffSpacing (-1);
    EXPECT_EQ (VOffsets (line), (std::vector<int> { 0, 800, 700, 800 }));

    // a locked staff keeps its gap
    (*line.m_pStaves)[2].m_flags |= CStaff::kLocked;
    (*line.m_pStaves)[2].SetVOffset (1234);
    // Without the lock, this reset would put staff 2 back to 700, as in the step before.
    line.ResetStaffSpacing (-1);
    EXPECT_EQ (+(*line.m_pStaves)[2].GetVOffset(), 1234);
}

// Resetting one staff (index + 1) changes that staff alone, its gap scaled by the nearest visible
// staff above it: a hidden staff between them does not count, and staves elsewhere keep theirs.
TEST (CLine, ResetStaffSpacingOfOneStaffScalesByTheVisibleStaffAbove)
{
    auto score = MakeScore (5, 1);
    CLine& line = score->Lines()[0];
    CStaff* staves = line.m_pStaves->GetData();
    // Staff 1 scales the gap of the staff under it: 700 * 12 / 24 = 350.
    staves[1].SetPointSize (12); // half size
    // Twice the normal size, so if this hidden staff were counted, staff 3 would get 1400 instead
    // of 350.
    staves[2].SetPointSize (48);
    staves[2].m_flags &= (uint16_t) ~CStaff::kVisible;
    // Gives each lower staff a gap of its own that no reset would produce, so an untouched staff
    // can be told from a reset one.
    for (int i = 1; i < 5; ++i)
        staves[i].SetVOffset (5000 + i);
    struct Case
    {
        int index;
        std::vector<int> offsets;
    };
    // The cases run in order on the same system, so each expected list includes the changes of the
    // cases before it.
    for (const Case& c : { Case { 2, { 0, 5001, 5002, 350, 5004 } }, // staff 3: scaled by staff 1
                           Case { 0, { 0, 700, 5002, 350, 5004 } },  // staff 1: by staff 0
                           Case { 1, { 0, 700, 350, 350, 5004 } },   // staff 2 (hidden itself): by staff 1
                           Case { 4, { 0, 700, 350, 350, 5004 } } }) // past the last staff: none
    {
        SCOPED_TRACE (c.index);
        line.ResetStaffSpacing (c.index, false);
        EXPECT_EQ (VOffsets (line), c.offsets);
    }
}

TEST (CLine, ResetStaffSpacingRaisesTheSystemGapUnlessFirstOnPage)
{
    auto score = MakeScore (2, 1);
    CLine& line = score->Lines()[0];
    line.m_vOffset = 500;
    line.m_bFirstOnPage = 1;
    // With the flag set, the 500 stays. Once it is cleared below, the same call puts the score's
    // system gap in its place.
    line.ResetStaffSpacing (-1);
    EXPECT_EQ (+line.m_vOffset, 500);
    line.m_bFirstOnPage = 0;
    line.ResetStaffSpacing (-1);
    EXPECT_EQ (+line.m_vOffset, score->m_engraver.systemSpace);
}

// A system is spaced with its own score's settings.
TEST (CLine, StaffAndSystemGapsAreTheScoresOwn)
{
    auto score = MakeScore (3, 1);
    CLine& line = score->Lines()[0];
    // These differ from the 700 and 800 seen in the first test, so a result built from default
    // settings would fail.
    score->m_engraver.staffSpace = 500;
    score->m_engraver.groupSpace = 600;
    score->m_engraver.systemSpace = 900;
    (*line.m_pStaves)[1].m_brackets[0].type = 2;
    (*line.m_pStaves)[1].m_brackets[0].staffSpan = 1;
    line.m_bFirstOnPage = 0;
    line.m_vOffset = 0;
    line.ResetStaffSpacing (-1);
    // Staff 1 opens the bracket and takes the group gap of 600. Staff 2 is inside it and takes
    // 500, and no staff follows the group.
    EXPECT_EQ (VOffsets (line), (std::vector<int> { 0, 600, 500 }));
    EXPECT_EQ (+line.m_vOffset, 900);
    // Index 3 equals the staff count, which appends. The new gap is 500 + 200 = 700.
    line.InsertStaff (3, 0, 1);
    EXPECT_EQ (+(*line.m_pStaves)[3].GetVOffset(), 700) << "an appended staff: a staff gap and 200";
}

TEST (CLine, GetStaffSelectsAndClamps)
{
    auto score = MakeScore (3, 1);
    CLine& line = score->Lines()[0];
    CStaff* staves = line.m_pStaves->GetData();
    // Indices outside the system are pulled to the nearest end: 1000 gives staff 2 and -5 gives
    // staff 0.
    EXPECT_EQ (line.GetStaff (1000), staves + 2);
    EXPECT_EQ (line.GetStaff (-5), staves);
    score->Tracks()[0].m_flags |= CTrack::kHiddenInScore; // own flag set, track hidden: invisible
    // Visibility needs both the staff's own flag and a shown track. Staff 0 still has its flag but
    // its track is hidden, so the search from the top ends at staff 1.
    EXPECT_EQ (line.GetStaff (-0x7fff), staves + 1);
    EXPECT_EQ (line.CountVisibleStaves(), 2);
    for (auto& s : *line.m_pStaves)
        s.m_flags &= (uint16_t) ~CStaff::kVisible;
    // With no visible staff left, the lookup falls back to the first staff instead of null. Null
    // is the answer for a line without staves, as shown next.
    EXPECT_EQ (line.GetStaff (0x7fff), staves);
    CLine bare;
    EXPECT_EQ (bare.GetStaff (0), nullptr);
}

TEST (CLine, InsertAndMoveStaffKeepOffsetsWithPositions)
{
    auto score = MakeScore (2, 1);
    CLine& line = score->Lines()[0];
    line.ResetStaffSpacing (-1);
    // Inserting at the top leaves the gap of 0 at position 0. The former first staff, now at
    // position 1, gets the staff gap plus 200.
    line.InsertStaff (0, 0, 1);
    ASSERT_EQ (+line.m_numStaves, 3);
    EXPECT_EQ (+(*line.m_pStaves)[0].GetVOffset(), 0);
    EXPECT_EQ (+(*line.m_pStaves)[1].GetVOffset(), score->m_engraver.staffSpace + 200);
    EXPECT_EQ (+(*line.m_pStaves)[0].GetClef (0), 1);
    // The mark for the last staff must stay on the bottom one, whatever is inserted above it.
    EXPECT_TRUE ((*line.m_pStaves)[2].IsLast());
    EXPECT_FALSE ((*line.m_pStaves)[0].IsLast());

    (*line.m_pStaves)[2].SetPointSize (18);
    // The size of 18 identifies the staff after the move, while these two gaps are expected to
    // stay at their positions.
    const int v0 = (*line.m_pStaves)[0].GetVOffset(), v2 = (*line.m_pStaves)[2].GetVOffset();
    // Moves the bottom staff to the top. Its size travels with it, but it takes over the gap and
    // the number of position 0.
    line.MoveStaff (2, 0);
    EXPECT_EQ (+(*line.m_pStaves)[0].GetPointSize(), 18);
    EXPECT_EQ (+(*line.m_pStaves)[0].GetVOffset(), v0);
    EXPECT_EQ (+(*line.m_pStaves)[2].GetVOffset(), v2);
    EXPECT_EQ (+(*line.m_pStaves)[0].m_number, 0);
}

TEST (CLine, NumStavesInFileIsBoundedByTheStavesHeld)
{
    auto score = MakeScore (3, 1);
    juce::XmlElement sys ("System");
    // The count claimed here is far above both the five Staff elements below and the three staves
    // that the line holds.
    sys.setAttribute ("numStaves", 500);
    auto* staves = sys.createNewChildElement ("Staves");
    for (int i = 0; i < 5; ++i)
        staves->createNewChildElement ("Staff")->setAttribute ("barNumOffset", 1000 + i);
    CLine fresh;
    fresh.Reset (score.get(), 3);
    fresh.ReadXML (sys);
    // Reading fills the three staves made by Reset and ignores the rest, so the last value taken
    // is 1002, from the third element.
    EXPECT_EQ (+fresh.m_numStaves, 3);
    EXPECT_EQ (+(*fresh.m_pStaves)[2].m_barNumOffset, 1002);
    EXPECT_EQ (fresh.GetLength(), CLine::kLength);

    // the 128 limit of the element itself
    CLine many;
    // With room for 130 staves, the held count no longer decides and the claimed 500 is cut to
    // 128. Only five Staff elements exist, so the count doesn't depend on them.
    many.Reset (score.get(), 130);
    many.ReadXML (sys);
    EXPECT_EQ (+many.m_numStaves, 128);
}

TEST (CLine, XmlRoundTripKeepsEveryField)
{
    auto score = MakeScore (2, 4);
    CLine& line = score->Lines()[0];
    // Measures 1 to 3 fit the score's four, and two physical bars don't exceed three. Reading
    // repairs ranges that don't fit, which would make the second writing differ from the first.
    line.m_firstBar = 1;
    line.m_numBars = 3;
    line.m_numPhysicalBars = 2;
    line.m_pageNumber = 0;
    line.m_xPos = 123;
    line.m_width = 9000;
    line.m_baseY = 456;
    line.m_vScale = 0.5f;
    line.m_hOffset = -7;
    line.m_endHOffset = 8;
    line.m_nameOffset = 9;
    line.m_repel = 10;
    line.m_split = 1;
    line.m_rightEdgeGap = 11;
    juce::XmlElement systems ("Systems");
    line.WriteXML (systems);
    CLine back;
    back.Reset (score.get(), 2);
    // WriteXML adds a child to the element it is given, so the system to read is child 0 and not
    // the parent.
    back.ReadXML (*systems.getChildElement (0));
    juce::XmlElement again ("Systems");
    back.WriteXML (again);
    // The false makes the order of attributes count as well as their values.
    EXPECT_TRUE (systems.isEquivalentTo (&again, false)) << again.toString();
}

TEST (CLine, NumBarsSkipsHiddenMeasures)
{
    auto score = MakeScore (1, 3);
    CLine& line = score->Lines()[0];
    for (auto& b : score->Bars())
        b.m_flags |= CBar::kHidden;
    // The argument says whether hidden measures are counted. All three are hidden here, so the
    // answers are 0 and 3.
    EXPECT_EQ (line.GetNumBars (false), 0);
    EXPECT_EQ (line.GetNumBars (true), 3);
}

TEST (CLine, AssignAndCopyAreDeep)
{
    auto score = MakeScore (2, 1);
    CLine copy;
    copy.Assign (score->Lines()[0]);
    // Stops the test if both lines share one staff array, because the write below would then
    // change the score's own staff.
    ASSERT_NE (+copy.m_pStaves, +score->Lines()[0].m_pStaves);
    (*copy.m_pStaves)[0].m_yPos = 99;
    EXPECT_NE (+(*score->Lines()[0].m_pStaves)[0].m_yPos, 99);
}

TEST (CLine, SystemRangesOutsideTheScoreAreRepaired)
{
    auto score = MakeScore (2, 3);
    struct TCase
    {
        int firstBar, numBars, pageNumber;
        // Values expected after reading, once the range has been fitted to a score of three
        // measures.
        int wantFirst, wantNum, wantPage;
    };
    // In the first case 9999 becomes the last index, 2, which leaves 3 - 2 = 1 measure. Negative
    // values become 0, and a range that already fits is kept.
    const TCase cases[] = {
        { 9999, 5, 40, 2, 1, 0 },
        { -4, -2, -1, 0, 0, 0 },
        { 1, 2, 0, 1, 2, 0 },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement sys ("System");
        sys.setAttribute ("firstBar", c.firstBar);
        sys.setAttribute ("numBars", c.numBars);
        // More than 16 bits can hold. Whatever is read must end up no greater than the repaired
        // measure count, even when that is 0.
        sys.setAttribute ("numPhysicalBars", 70000);
        sys.setAttribute ("pageNumber", c.pageNumber);
        CLine line;
        line.Reset (score.get(), 2);
        line.ReadXML (sys);
        EXPECT_EQ (+line.m_firstBar, c.wantFirst);
        EXPECT_EQ (+line.m_numBars, c.wantNum);
        EXPECT_EQ (+line.m_pageNumber, c.wantPage);
        EXPECT_LE (+line.m_numPhysicalBars, +line.m_numBars);
    }
}

// A system set up for a score at once must match one given its staves one at a time, and
// staff spacing reset staff by staff with one layout at the end must match a layout per staff.
TEST (CLine, StavesSetUpAtOnceMatchStavesInsertedOneByOne)
{
    auto score = MakeScore (4, 1);
    score->Tracks()[1].m_trackType = 1; // two staves
    score->Tracks()[2].m_trackType = 3; // percussion
    score->Tracks()[3].m_clef = 1;
    CLine whole, single;
    // The last argument is the number of staves made at once. With 0 the line starts empty and
    // takes its staves from InsertStaff.
    whole.Init (score.get(), 0, 0, 4);
    single.Init (score.get(), 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        single.InsertStaff (i, score->Tracks()[i].m_trackType, score->Tracks()[i].GetClef());
    // Turns a system into plain integer rows, one for each staff and a last one for the line, so
    // that one comparison covers them all.
    auto describe = [] (const CLine& l) {
        std::vector<std::vector<int>> v;
        for (const auto& s : *l.m_pStaves)
            v.push_back ({ s.GetVOffset(), s.GetPointSize(), s.GetClef (0), s.GetNumStaves(), s.m_number, s.IsLast() ? 1 : 0, s.m_yPos });
        v.push_back ({ l.m_numStaves, l.m_maxSpacing });
        return v;
    };
    EXPECT_EQ (describe (whole), describe (single));

    (*whole.m_pStaves)[3].SetPointSize (16); // a smaller staff below: its gap scales
    (*single.m_pStaves)[3].SetPointSize (16);
    // A call with t resets staff t + 1, so t = 3 names no staff. On that turn whole gets its only
    // layout, while single is laid out on each turn.
    for (int t = 0; t < 4; ++t)
    {
        whole.ResetStaffSpacing (t, t == 3);
        single.ResetStaffSpacing (t);
    }
    EXPECT_EQ (describe (whole), describe (single));
    // Guards the comparison above, which would also hold if neither system had been laid out and
    // the positions were equal throughout.
    EXPECT_NE ((*whole.m_pStaves)[3].m_yPos, (*whole.m_pStaves)[2].m_yPos);
}
