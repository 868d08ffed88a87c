#include <functional>
#include "NoteTaskFixture.h"
#include "app/TPreferences.h"
#include "items/CTuplet.h"
#include "tasks/CTaskRunner.h"

// Rebuilding a measure's beat chart moves the items of every track in it, and respacing its
// system sets the width of every measure there: the edits that respace undo all of it.
namespace
{
struct RespacedMeasureTest : NoteTaskTest
{
    void SetUp() override
    {
        NoteTaskTest::SetUp();
        m_space = gPrefs.m_bAutoSpace;
        gPrefs.m_bAutoSpace = 1;
        m_tuplet = gTupletInfo;
    }
    void TearDown() override
    {
        gTupletInfo = m_tuplet;
        gPrefs.m_bAutoSpace = m_space;
        NoteTaskTest::TearDown();
    }
    // Three measures of two tracks on one system; the second track holds eighths all through
    // the first measure.
    void Score()
    {
        Make (3, 2);
        for (int clock = 0; clock < 1920; clock += 240)
            NoteIn (1, 0, clock, -6 + clock / 240 % 4, 60, 4)->SetStemUp (true);
    }
    void LayOut()
    {
        score->Recalc (ProgramLayoutContext (score.get()));
        ASSERT_TRUE (score->RespaceBar (ProgramLayoutContext (score.get()), 0));
        ASSERT_EQ (score->GetBar (2)->GetLine(), score->GetBar (0)->GetLine()) << "one system";
    }
    // Where the items of the other track and the measures stand.
    std::vector<int> Layout()
    {
        std::vector<int> out;
        for (CScoreItem* it = nullptr; Bar (0, 1)->GetNextItem (it, 0);)
            out.push_back (static_cast<CBarItem*> (it)->GetSlot());
        for (int b = 0; b < 3; ++b)
            out.push_back (score->GetBar (b)->m_width);
        return out;
    }
    uint8_t m_space = 0;
    TTupletInfo m_tuplet {};
};
} // namespace

TEST_F (RespacedMeasureTest, EditsThatRespaceUndoEveryTrackAndMeasure)
{
    struct TCase
    {
        const char* name;
        int id;
        const char* undoName;
        std::function<void (RespacedMeasureTest&)> setUp; // fills track 0 and selects
        bool notesHandler = false;
    } const cases[] = {
        { "note value", 20485, "Change Note Value",
          [] (RespacedMeasureTest& t) {
              for (int clock = 0; clock < 1920; clock += 480)
                  t.NoteIn (0, 0, clock, -6, 60);
              t.LayOut();
              t.Select (t.Notes (0)[0], 0, 0);
          } },
        { "tuplet", 9593, "Add Triplet",
          [] (RespacedMeasureTest& t) {
              for (int clock = 0; clock < 1920; clock += 480)
                  t.NoteIn (0, 0, clock, -6, 60);
              t.LayOut();
              for (int i = 0; i < 3; ++i)
                  t.Select (t.Notes (0)[(size_t) i], 0, 0);
          } },
        { "flip", 9600, "Flip Direction",
          [] (RespacedMeasureTest& t) {
              for (int clock = 0; clock < 1920; clock += 480)
                  t.ChordIn (0, 0, clock, { { -6, 60 }, { -5, 62 } })->SetStemUp (true);
              t.LayOut();
              t.Select (t.Notes (0)[0], 0, 0);
          } },
        { "grace note", 9657, "Make Grace Note",
          [] (RespacedMeasureTest& t) {
              for (int clock = 0; clock < 1920; clock += 240)
                  t.NoteIn (0, 0, clock, -6 + clock / 240 % 4, 60, 4)->SetStemUp (true);
              t.LayOut();
              t.Select (t.Notes (0)[2], 0, 0);
          } },
        { "tremolo", 9569, "Beam",
          [] (RespacedMeasureTest& t) {
              t.Eighths (0, { 0, 240 });
              t.LayOut();
              t.SelectAllNotes (0);
          } },
        { "reduced rests", 9649, "Notate As Reduced Rests",
          [] (RespacedMeasureTest& t) {
              t.NoteIn (0, 0, 0, -6, 60, 5)->GetHead (0)->clocks = 100;
              t.RestIn (0, 120, 5);
              t.LayOut();
              t.SelectBars (0, 0, 0, 0);
          },
          true },
        { "fill in rests", 9266, "Fill in Rests",
          [] (RespacedMeasureTest& t) {
              t.NoteIn (0, 0, 0, -6, 60, 5);
              t.LayOut();
              t.SelectBars (0, 0, 0, 0);
          } },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        Score();
        c.setUp (*this);
        if (HasFatalFailure())
            return;
        const std::vector<int> before = Layout();
        Run (c.id, c.undoName, -1, c.notesHandler);
        EXPECT_NE (Layout(), before) << "the other track or the measures moved";
        ClearSelection();
    }
}

// A deletion saves the tracks beside the selection; the measure's new chart moves a track
// further away too.
TEST_F (RespacedMeasureTest, DeleteUndoesTracksFarFromTheSelection)
{
    Make (3, 4);
    for (int track : { 1, 3 })
        for (int clock = 0; clock < 1920; clock += 240)
            NoteIn (track, 0, clock, -6 + clock / 240 % 4, 60, 4)->SetStemUp (true);
    // the sharp that made room goes with its note
    CNote* sharp = Notes (0, 3)[2];
    sharp->GetHead (0)->SetAccidental (1);
    sharp->GetHead (0)->Set (CHead::kShowAcc, true);
    LayOut();
    if (HasFatalFailure())
        return;
    const std::vector<int> before = Layout();
    Select (Notes (0, 3)[2], 3, 0);
    Run (9536, "Delete");
    EXPECT_NE (Layout(), before) << "the track far from the selection moved";
}
