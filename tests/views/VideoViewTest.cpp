// The video view with the real movie player on the committed clip, whose frame n is filled with
// red n mod 256 and green n / 256: sizes, exact seeks, following the score's cursor and its
// playback, hit points and the score's "Video" reference.
#include <juce_audio_formats/juce_audio_formats.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/DocManagerFixture.h"
#include "TestPaths.h"
#include "items/CHitPoint.h"
#include "items/CTempo.h"
#include "platform/CMpvPlayer.h"
#include "tasks/CScoreTask.h"
#include "views/CVideo.h"
#include "views/CVideoView.h"
#include "views/CVideoWindow.h"
#include "views/TransportControl.h"

namespace
{
class VideoViewTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // requests that playback in earlier tests posted, with no video view to take them
        ClearRequests();
        CMpvPlayer::sAudioOutput = "null";
        gVideoWindow = new CVideoWindow();
        ASSERT_NE (gVideoView, nullptr);
        ASSERT_NE (gTransportControl, nullptr);
    }
    void TearDown() override
    {
        delete gVideoWindow;
        gVideoWindow = nullptr;
        ClearRequests();
        gVideoTime.store (-1.0);
        CMpvPlayer::sAudioOutput = {};
        CMpvPlayer::sLibraryName = {};
        DocManagerTest::TearDown();
    }

    static void ClearRequests()
    {
        gVideo.TakePlayRequest();
        gVideo.TakeStopRequest();
        gVideo.TakeSeekTime();
    }

    static juce::File Clip() { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("video/frames-640x360.mkv"); }
    TransportControl& Transport() { return *gTransportControl; }
    IMoviePlayer& Player() { return Transport().GetPlayer(); }

    static void Run (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The frame on show, by its colour; -1 without one.
    int FrameShown()
    {
        const juce::Image frame = Player().GetCurrentFrame();
        if (! frame.isValid())
            return -1;
        const juce::Colour c = frame.getPixelAt (frame.getWidth() / 2, frame.getHeight() / 2);
        return c.getRed() + 256 * c.getGreen();
    }

    // Waits (at most 30 s, for a busy machine) for the player to show frame n; the frame shown last.
    int WaitForFrame (int n)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + 30000.0;
        while (FrameShown() != n && juce::Time::getMillisecondCounterHiRes() < until)
            Run (20);
        return FrameShown();
    }

    // A score of 4/4 measures at quarter = 120 (two seconds a measure), shown.
    CScore* OpenScore()
    {
        {
            CScore made;
            EXPECT_TRUE (made.SetupNewScore (ProgramLayoutContext (&made), 1, 8, true));
            made.SetStartTempo (CTempo (12000, 3, false)); // quarter = 120
            EXPECT_EQ (made.Save (File ("V.kstx").getFullPathName()), 0);
        }
        EXPECT_TRUE (gDocManager.OpenScore (File ("V.kstx"), false));
        CScore* s = gActiveScore;
        EXPECT_NEAR (s->GetTimeAt (2, 0), 4000.0, 1.0);
        s->m_timeCodeFrames = 2; // 25 frames a second
        return s;
    }

    void Click (juce::Button& b)
    {
        b.triggerClick();
        Run (50);
    }
};
} // namespace

TEST_F (VideoViewTest, OpenSpansThePositionSliderAndTheSizeButtonsSizeTheView)
{
    answer = [] (const TModalRequest& r) {
        return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, Clip() } : TModalAnswer {};
    };
    Click (Transport().m_openBtn);
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].title, "Choose Video or Audio file");
    ASSERT_TRUE (Player().IsLoaded());
    EXPECT_EQ (gVideo.GetVideoPath(), Clip().getFullPathName());
    EXPECT_EQ (Transport().m_positionSlider.getMinimum(), 0.0);
    EXPECT_NEAR (Transport().m_positionSlider.getMaximum(), 10.0, 0.05);
    EXPECT_EQ (Player().GetNaturalSize(), juce::Rectangle<int> (0, 0, 640, 360));
    Player().SetPosition (2.48);
    ASSERT_EQ (WaitForFrame (62), 62);

    struct TCase
    {
        int button, width, height;
    };
    const TCase cases[] = { { 0, 320, 320 }, { 1, 320, 320 }, { 2, 640, 500 }, { 3, 1280, 860 } };
    for (const auto& c : cases)
    {
        Click (Transport().m_sizeBtns[c.button]);
        EXPECT_EQ (gVideoView->getWidth(), c.width) << c.button;
        EXPECT_EQ (gVideoView->getHeight(), c.height) << c.button;
        EXPECT_EQ (gVideoWindow->getContentComponent()->getBounds().getWidth(), c.width) << c.button;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (Transport().m_sizeBtns[i].getToggleState(), i == c.button) << c.button;
        // the shown frame is rendered again at the size it is drawn at, without a new frame
        const auto shown = gVideoView->GetMovie().GetFrameArea();
        const juce::Image frame = Player().GetCurrentFrame();
        EXPECT_EQ (frame.getWidth(), shown.getWidth()) << c.button;
        EXPECT_EQ (frame.getHeight(), shown.getHeight()) << c.button;
        EXPECT_EQ (FrameShown(), 62) << c.button;
    }
    // the picture keeps its aspect inside the movie area
    const auto area = gVideoView->GetMovie().GetFrameArea();
    EXPECT_EQ (area.getWidth(), 1280);
    EXPECT_EQ (area.getHeight(), 720);

    // closing leaves the size buttons as they were
    Click (Transport().m_closeBtn);
    EXPECT_FALSE (Player().IsLoaded());
    EXPECT_TRUE (gVideo.GetVideoPath().isEmpty());
    EXPECT_TRUE (Transport().m_sizeBtns[3].getToggleState());
}

TEST_F (VideoViewTest, AFileWithoutPicturesGetsTheDefaultSize)
{
    // one second of silence: sound the player opens, no picture
    const juce::File wav = File ("silence.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 22050.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (1, 22050);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    ASSERT_TRUE (Transport().LoadMovie (wav.getFullPathName()));
    EXPECT_TRUE (Player().GetNaturalSize().isEmpty());
    EXPECT_EQ (gVideoView->getWidth(), 320);
    EXPECT_EQ (gVideoView->getHeight(), 540);
}

TEST_F (VideoViewTest, SeeksAreExactToTheFrameAndTheTimePaneShowsThem)
{
    OpenScore();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    struct TCase
    {
        long ms;
        int frame;
        const char* shown; // "" not checked
    };
    const TCase cases[] = { { 2480, 62, "00:00:02:12" }, { 0, 0, "00:00:00:00" }, { 4000, 100, "00:00:04:00" },
                            { -5, 0, "00:00:00:00" }, { 20000, 249, "" } };
    for (const auto& c : cases)
    {
        gVideo.SeekVideo (c.ms);
        Transport().Tick();
        EXPECT_EQ (WaitForFrame (c.frame), c.frame) << c.ms;
        if (*c.shown != 0)
        {
            EXPECT_EQ (gVideoView->GetTimePane().GetText(), c.shown) << c.ms;
        }
    }
}

TEST_F (VideoViewTest, TheScoreCursorMovesTheMovieToItsTime)
{
    CScore* s = OpenScore();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    s->SetCurrentBar (2, 0);
    Transport().Tick();
    Transport().Tick();
    EXPECT_EQ (WaitForFrame (100), 100);
    s->m_videoAtTime = 1000; // the movie starts one second into the score
    s->SetCurrentBar (2, 0);
    Transport().Tick();
    EXPECT_EQ (WaitForFrame (75), 75);
}

// The cursor's seeks and the sequencer's wait for the same tick: the later one is taken.
TEST_F (VideoViewTest, TheLaterOfTheCursorsAndTheSequencersSeeksIsTaken)
{
    CScore* s = OpenScore();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    // measure 2 is frame 100, the sequencer's 400 ms frame 10
    s->SetCurrentBar (2, 0);
    gVideo.SeekVideo (400);
    Transport().Tick();
    EXPECT_EQ (WaitForFrame (10), 10);
    gVideo.SeekVideo (400);
    s->SetCurrentBar (2, 0);
    Transport().Tick();
    EXPECT_EQ (WaitForFrame (100), 100);
}

TEST_F (VideoViewTest, PlayingPublishesTheMovieTimeAndStopMovesTheCursorThere)
{
    CScore* s = OpenScore();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    gVideo.RequestVideoPlay();
    Transport().Tick();
    ASSERT_TRUE (Player().IsPlaying());
    EXPECT_FALSE (Transport().m_positionSlider.isEnabled());
    Run (1000); // the view's own timer ticks
    // the movie runs on while this thread reads: the published time lies between the
    // positions read before and after the tick, give or take a frame
    const double before = Player().GetPosition();
    Transport().Tick();
    const double published = gVideoTime.load();
    const double position = Player().GetPosition();
    EXPECT_GT (position, 0.2);
    EXPECT_GE (published, before - 0.04);
    EXPECT_LE (published, position + 0.04);

    gVideo.RequestVideoStop();
    Transport().Tick();
    EXPECT_FALSE (Player().IsPlaying());
    EXPECT_TRUE (Transport().m_positionSlider.isEnabled());
    EXPECT_EQ (gVideoTime.load(), -1.0);
    const auto& c = s->GetCursor();
    EXPECT_NEAR (s->GetTimeAt (c.m_bar, (int) c.m_clock), Player().GetPosition() * 1000.0, 40.0);
}

TEST_F (VideoViewTest, TheMarkerButtonAddsAnUndoableHitPointAtTheMovieTime)
{
    CScore* s = OpenScore();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    gVideo.SeekVideo (2480);
    Transport().Tick();
    ASSERT_EQ (WaitForFrame (62), 62);
    Click (Transport().m_markerBtn);
    ASSERT_EQ (s->GetNumHitPoints(), 1);
    EXPECT_NEAR (s->m_hitPoints[0].m_videoPosition, 2480.0, 40.0); // the movie's position, within a frame
    EXPECT_EQ (s->m_hitPoints[0].GetText(), "Hit 1");
    ASSERT_NE (s->GetCurrentTask(), nullptr);
    EXPECT_EQ (s->GetCurrentTask()->GetName(), "Set Hit Point");
    gDocManager.DoEditCommand (8448, -1);
    EXPECT_EQ (s->GetNumHitPoints(), 0);
}

TEST_F (VideoViewTest, TheScoreKeepsTheMovieReferenceWithItsVolume)
{
    OpenScore();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    gVideo.SetVideoVolume (80);
    EXPECT_EQ (gVideo.GetVideoVolume(), 80);
    const juce::File saved = File ("WithVideo.kstx");
    ASSERT_EQ (gActiveScore->Save (saved.getFullPathName()), 0);
    {
        const auto xml = juce::parseXML (juce::String (Inflate (saved)));
        ASSERT_NE (xml, nullptr);
        const auto* video = xml->getChildByName ("Video");
        ASSERT_NE (video, nullptr);
        EXPECT_EQ (video->getStringAttribute ("path"), Clip().getFullPathName());
        EXPECT_EQ (video->getIntAttribute ("volume"), 80);
    }
    gDocManager.CloseAll();
    Player().Close();
    gVideo.SetVideoVolume (100);
    ASSERT_TRUE (gDocManager.OpenScore (saved, false));
    EXPECT_EQ (gVideo.GetVideoPath(), Clip().getFullPathName());
    EXPECT_FLOAT_EQ (Player().GetVolume(), 0.8f);
    EXPECT_EQ ((int) Transport().m_volumeSlider.getValue(), 80);
}

TEST_F (VideoViewTest, AMovedMovieIsAskedForAndCancelOpensTheScoreWithoutIt)
{
    OpenScore();
    const juce::File moved = File ("moved").getChildFile ("frames-640x360.mkv");
    ASSERT_TRUE (moved.getParentDirectory().createDirectory());
    ASSERT_TRUE (Clip().copyFileTo (moved));
    ASSERT_TRUE (gVideo.LoadVideo (moved.getFullPathName()));
    const juce::File saved = File ("Moved.kstx");
    ASSERT_EQ (gActiveScore->Save (saved.getFullPathName()), 0);
    gDocManager.CloseAll();
    Player().Close();
    ASSERT_TRUE (moved.deleteFile());

    m_requests.clear();
    answer = [] (const TModalRequest&) { return TModalAnswer {}; };
    ASSERT_TRUE (gDocManager.OpenScore (saved, false));
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].kind, TModalRequest::kFileChooser);
    EXPECT_EQ (m_requests[0].title, "Please find the video frames-640x360.mkv");
    EXPECT_FALSE (Player().IsLoaded());
    EXPECT_NE (gActiveScore, nullptr);
}

TEST_F (VideoViewTest, AFileThatIsNoMovieIsRefusedAndThePreviousMovieStays)
{
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    const juce::File text = File ("notes.mkv");
    ASSERT_TRUE (text.replaceWithText ("these are words, not frames\n"));
    EXPECT_FALSE (gVideo.LoadVideo (text.getFullPathName()));
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].kind, TModalRequest::kMessageBox);
    EXPECT_EQ (m_requests[0].title, "Could not load the file!");
    EXPECT_EQ (m_requests[0].message, "Sorry, the file is not a compatible file!");
    EXPECT_EQ (gVideo.GetVideoPath(), Clip().getFullPathName());
    gVideo.SeekVideo (400);
    Transport().Tick();
    EXPECT_EQ (WaitForFrame (10), 10);
}

// The player library is opened on the first load: where it cannot be (not installed, or a file
// that is no player library) loading says what is missing, and the program goes on without it.
TEST_F (VideoViewTest, WithoutThePlayerLibraryLoadingSaysWhatIsMissing)
{
    const juce::String noLibrary[] = { File ("libmpv-missing.so.2").getFullPathName(), "libm.so.6" };
    for (const auto& name : noLibrary)
    {
        SCOPED_TRACE (name);
        m_requests.clear();
        CMpvPlayer::sLibraryName = name;
        EXPECT_FALSE (gVideo.LoadVideo (Clip().getFullPathName()));
        EXPECT_FALSE (Player().IsAvailable());
        EXPECT_FALSE (Player().IsLoaded());
        EXPECT_EQ (gVideo.GetVideoPath(), "");
        ASSERT_EQ (m_requests.size(), 1u);
        EXPECT_EQ (m_requests[0].kind, TModalRequest::kMessageBox);
        EXPECT_EQ (m_requests[0].title, "Could not load the file!");
        EXPECT_EQ (m_requests[0].message, "Playing movies needs the mpv library (libmpv.so.2), which is not installed.");
    }
    // installed later, it plays
    CMpvPlayer::sLibraryName = {};
    m_requests.clear();
    ASSERT_TRUE (gVideo.LoadVideo (Clip().getFullPathName()));
    EXPECT_TRUE (m_requests.empty());
    gVideo.SeekVideo (400);
    Transport().Tick();
    EXPECT_EQ (WaitForFrame (10), 10);
}
