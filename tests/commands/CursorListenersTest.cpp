// The views that follow the cursor hear of it through the document manager: each placement, a
// move only when the track, measure or staff row changed (or was forced), the bar slider's
// measure, the movie's time, the note entry's cleared accidental, and nothing once removed.
#include "commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "items/CTempo.h"
#include "panels/tools/TToolState.h"
#include "views/CVideo.h"

namespace
{
struct TCursorLog : CCursorListener
{
    juce::StringArray heard;
    void CursorPlaced (CScore& score) override { heard.add ("placed " + juce::String (score.GetCursor().m_track)); }
    void CursorMoved (CScore&) override { heard.add ("moved"); }
    void BarShown (int bar) override { heard.add ("bar " + juce::String (bar)); }
    void VideoSeekAsked (long ms) override { heard.add ("seek " + juce::String ((int) ms)); }
    void EntryAccidentalCleared() override { heard.add ("accidental"); }
    juce::String Take()
    {
        const juce::String s = heard.joinIntoString ("|");
        heard.clear();
        return s;
    }
};

class CursorListenersTest : public DocManagerTest
{
protected:
    // Two tracks of four 4/4 measures at quarter = 120: two seconds a measure.
    CScore* Open()
    {
        {
            CScore made;
            EXPECT_TRUE (made.SetupNewScore (ProgramLayoutContext (&made), 2, 4, true));
            made.SetStartTempo (CTempo (12000, 3, false));
            EXPECT_EQ (made.Save (File ("C.kstx").getFullPathName()), 0);
        }
        EXPECT_TRUE (gDocManager.OpenScore (File ("C.kstx"), false));
        return gActiveScore;
    }
};
} // namespace

TEST_F (CursorListenersTest, AListenerHearsPlacementsMovesOnlyOnAChangeAndNothingOnceRemoved)
{
    CScore* s = Open();
    ASSERT_NE (s, nullptr);
    gDocManager.SetCurrentPosition (true, 0, 0, 0);
    gVideo.TakeSeekTime(); // what earlier tests' playback posted
    TCursorLog log;
    gDocManager.AddCursorListener (&log);
    struct TCase
    {
        bool force;
        int track, bar, staffRow;
        const char* heard;
    };
    const TCase cases[] = {
        { false, -1, -1, -1, "bar 0|seek 0|placed 0" },
        { false, 1, -1, -1, "bar 0|seek 0|placed 1|moved" },
        { false, -1, 2, -1, "bar 2|seek 4000|placed 1|moved" },
        { false, 1, 2, -1, "bar 2|seek 4000|placed 1" },
        { true, -1, -1, -1, "bar 2|seek 4000|placed 1|moved" },
        { false, 9, -1, -1, "bar 2|seek 4000|placed 1" }, // past the last track: the last one
    };
    for (const auto& c : cases)
    {
        gDocManager.SetCurrentPosition (c.force, c.track, c.bar, c.staffRow);
        EXPECT_EQ (log.Take(), c.heard) << c.track << " " << c.bar;
    }
    // without a movie a cursor move leaves the video nothing to do
    EXPECT_EQ (gVideo.TakeSeekTime(), -1.0);

    ClearEntryAccidental();
    EXPECT_EQ (log.Take(), "accidental");

    gDocManager.RemoveCursorListener (&log);
    gDocManager.SetCurrentPosition (true, 0, 1, -1);
    ClearEntryAccidental();
    EXPECT_EQ (log.Take(), "");
    EXPECT_EQ (s->GetCursor().m_bar, 1);
}

// The main view selects the track before the inspector shows it, and the mixer tools follow
// the cursor before the mixer is rebuilt: the listeners are told in the order they registered.
TEST_F (CursorListenersTest, ListenersAreToldInTheOrderTheyRegistered)
{
    ASSERT_NE (Open(), nullptr);
    struct TOrder : CCursorListener
    {
        std::vector<int>* told = nullptr;
        int id = 0;
        void CursorPlaced (CScore&) override { told->push_back (id); }
    };
    std::vector<int> told;
    TOrder first, second, third;
    first.told = second.told = third.told = &told;
    first.id = 1, second.id = 2, third.id = 3;
    gDocManager.AddCursorListener (&first);
    gDocManager.AddCursorListener (&second);
    gDocManager.AddCursorListener (&third);
    gDocManager.SetCurrentPosition (false, -1, -1, -1);
    gDocManager.RemoveCursorListener (&first);
    gDocManager.RemoveCursorListener (&second);
    gDocManager.RemoveCursorListener (&third);
    EXPECT_EQ (told, (std::vector<int> { 1, 2, 3 }));
}
