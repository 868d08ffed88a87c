#include "MainViewFixture.h"
#include "commands/CurrentRecords.h"
#include <atomic>
#include <thread>
#include "audio/CAudioEngine.h"
#include "TestPaths.h"
#include "platform/CMpvPlayer.h"
#include "views/CMainLookAndFeel.h"
#include "views/CVideo.h"
#include "views/CVideoWindow.h"
#include "views/TransportControl.h"
#include "dialogs/CGotoDlg.h"
#include "score/CTrack.h"
#include "controls/CRedPlayLine.h"
#include "playback/CMidi.h"
#include "playback/TSeqState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTimePane.h"
#include "panels/tools/TToolState.h"

namespace
{
class TransportTest : public MainViewTest
{
protected:
    CTimePane& Time() { return *Bar().GetTimePane(); }
    CTimePane::CDigitPane& Field (int kind) { return Time().Field (kind); }

    // Opens a score of 2 tracks x `bars` 4/4 measures.
    void OpenBars (int bars) { ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("T.kstx", 2, bars), false)); }
};
} // namespace

TEST_F (TransportTest, PlayWhilePlayingStops)
{
    OpenBars (4);
    CTransport::DoCommand (12290);
    EXPECT_EQ (gTransportState, 1);
    EXPECT_TRUE (Bar().m_stopBtn.isVisible());
    EXPECT_FALSE (Bar().m_playFromStartBtn.isVisible());
    EXPECT_TRUE (Bar().m_playBtn.getToggleState());
    CTransport::DoCommand (12290);
    EXPECT_EQ (gTransportState, 0);
    EXPECT_FALSE (Bar().m_stopBtn.isVisible());
    EXPECT_TRUE (Bar().m_playFromStartBtn.isVisible());
    // the count-in of a run is the deck's; the user's preference stays
    gPrefs.m_countBars = 2;
    CTransport::DoCommand (12289);
    EXPECT_EQ (gTapeDeck->m_countBars, 1);
    EXPECT_EQ (gPrefs.m_countBars, 2);
    CTransport::DoCommand (12291);
}

TEST_F (TransportTest, DocumentCommandsReachTheTransport)
{
    OpenBars (4);
    gDocManager.DoCommand (12290, -1);
    EXPECT_EQ (gTransportState, 1);
    gDocManager.DoCommand (12291, -1);
    EXPECT_EQ (gTransportState, 0);
    gDocManager.DoCommand (12289, -1);
    EXPECT_EQ (gTransportState, 1);
    gDocManager.DoCommand (12291, -1);
    EXPECT_EQ (gTransportState, 0);
}

// "Quantize" (the quantize button's command, from the command table too) opens the note-value
// menu with the value in force ticked; a chosen value is kept, a dismissed menu keeps the old one.
TEST_F (TransportTest, QuantizeChoosesTheQuantizeValue)
{
    OpenBars (2);
    gPrefs.m_quantizeIndex = 3;
    std::vector<int> ticked;
    int choice = 5;
    answer = [&ticked, &choice] (const TModalRequest& r) {
        if (r.kind != TModalRequest::kPopupMenu || r.menu == nullptr)
            return TModalAnswer {};
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
            if (it.getItem().isTicked)
                ticked.push_back (it.getItem().itemID);
        return TModalAnswer { choice, {} };
    };
    Perform (12293);
    EXPECT_EQ (ticked, std::vector<int> { 3 });
    EXPECT_EQ (gPrefs.m_quantizeIndex, 5);
    EXPECT_EQ (gTransportState, 0) << "no transport action";
    choice = 0;
    Perform (12293);
    EXPECT_EQ (gPrefs.m_quantizeIndex, 5);
    EXPECT_FALSE (Bar().m_quantizeBtn.getToggleState());
}

TEST_F (TransportTest, LoopOverSelectedBarsStartsPlayThere)
{
    OpenBars (6);
    AddItem (NOTE_OBJ, true, 0, 2);
    AddItem (NOTE_OBJ, true, 1, 4);
    Bar().SetLoop();
    EXPECT_EQ (gFlags[kFlagLoop], 1);
    EXPECT_TRUE (Bar().m_loopBtn.getToggleState());
    TTimeRange loop;
    CTransport::GetLoopRange (&loop);
    EXPECT_EQ (std::vector<int> ({ loop.startBar, loop.startTick, loop.endBar, loop.endTick }), std::vector<int> ({ 2, 0, 5, 0 }));

    gActiveScore->SetCurrent (0, 0, 0, 300.0);
    CTransport::DoCommand (12290);
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 2);
    EXPECT_EQ (gActiveScore->GetCursor().m_clock, 0.0);
    const auto& r = gTapeDeck->GetRange();
    EXPECT_EQ (std::vector<int> ({ r.startTrack, r.startBar, r.startTick, r.endTrack, r.endBar, r.endTick }),
               std::vector<int> ({ 0, 2, 0, 127, 5, 0 }));
}

TEST_F (TransportTest, ReplayPlaysToTheEndAndSetLoopClearsBoth)
{
    OpenBars (4);
    gActiveScore->SetCurrent (0, 0, 1, 240.0);
    Bar().SetReplay();
    EXPECT_EQ (gFlags[kFlagReplay], 1);
    EXPECT_EQ (gFlags[kFlagLoop], 1);
    CTransport::DoCommand (12290);
    const auto& r = gTapeDeck->GetRange();
    EXPECT_EQ (std::vector<int> ({ r.startBar, r.startTick, r.endBar, r.endTick }),
               std::vector<int> ({ 1, 240, TTimeRange::kEnd, TTimeRange::kEnd }));
    CTransport::DoCommand (12291);

    Bar().SetLoop();
    EXPECT_EQ (gFlags[kFlagReplay], 0);
    EXPECT_EQ (gFlags[kFlagLoop], 0);
    EXPECT_FALSE (Bar().m_loopBtn.getToggleState());
}

TEST_F (TransportTest, MachineControlRequests)
{
    OpenBars (4);
    PostTransportRequest (3); // deferred play: taken, nothing done
    Bar().Tick();
    EXPECT_EQ (PeekTransportRequest(), 0);
    EXPECT_EQ (gTransportState, 0);
    PostTransportRequest (4);
    Bar().Tick();
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 1);
    PostTransportRequest (2);
    Bar().Tick();
    EXPECT_EQ (gTransportState, 1);
    PostTransportRequest (1);
    Bar().Tick();
    EXPECT_EQ (gTransportState, 0);
}

TEST_F (TransportTest, EveryRequestOfAThreadIsCarriedOut)
{
    OpenBars (4);
    constexpr int kRequests = 10000;
    std::atomic<bool> done { false };
    std::thread midi ([&]
    {
        for (int i = 0; i < kRequests; ++i)
        {
            while (PeekTransportRequest() != 0)
                std::this_thread::yield();
            PostTransportRequest (i % 2 == 0 ? 2 : 1); // play, stop
        }
        done = true;
    });
    // play and stop alternate: each request carried out changes the state
    int changes = 0;
    while (! done || PeekTransportRequest() != 0)
    {
        const int before = gTransportState;
        Bar().Tick();
        changes += gTransportState != before ? 1 : 0;
    }
    midi.join();
    EXPECT_EQ (changes, kRequests);
}

TEST_F (TransportTest, TimeDisplayFields)
{
    // no score: the time code reads zero
    EXPECT_EQ (Field (CTimePane::CDigitPane::kTimeCode).GetText(), "00:00:00:00");

    OpenBars (8);
    gActiveScore->SetCurrent (0, 0, 6, 2 * 480 + 45);
    Time().Update();
    EXPECT_EQ (Field (CTimePane::CDigitPane::kBar).GetText(), "7");
    EXPECT_EQ (Field (CTimePane::CDigitPane::kBar).GetFaintZeros(), "000");
    EXPECT_EQ (Field (CTimePane::CDigitPane::kBeat).GetText(), "03");
    EXPECT_EQ (Field (CTimePane::CDigitPane::kClock).GetText(), "045");
    // at a 4/4 measure's end: the next measure's first beat, never a fifth beat
    for (const int bar : { 6, 7 })
    {
        SCOPED_TRACE (bar);
        gActiveScore->SetCurrent (0, 0, bar, 4 * 480);
        Time().Update();
        EXPECT_EQ (Field (CTimePane::CDigitPane::kBar).GetText(), juce::String (bar + 2));
        EXPECT_EQ (Field (CTimePane::CDigitPane::kBeat).GetText(), "01");
        EXPECT_EQ (Field (CTimePane::CDigitPane::kClock).GetText(), "000");
    }

    struct Case
    {
        int kind, value;
        const char *text, *faint;
    };
    for (const Case& c : { Case { CTimePane::CDigitPane::kBar, 100, "100", "0" },
                           Case { CTimePane::CDigitPane::kBar, 1234, "1234", "" },
                           Case { CTimePane::CDigitPane::kBeat, 12, "12", "" },
                           Case { CTimePane::CDigitPane::kTempo, 9650, "96.5", "" },
                           Case { CTimePane::CDigitPane::kTempo, 9600, "96", "" },
                           Case { CTimePane::CDigitPane::kTempo, 9625, "96.25", "" } })
    {
        SCOPED_TRACE (c.value);
        Field (c.kind).SetValue (c.value);
        EXPECT_EQ (Field (c.kind).GetText(), c.text);
        EXPECT_EQ (Field (c.kind).GetFaintZeros(), c.faint);
    }
}

// The sequencer's position as its ring reports it: measure i starts at tick i * 1920.
void PlayAt (int bar, int clock)
{
    for (int i = 0; i < TSeqState::kRingSize; ++i)
        gSeqState.ring[i] = { i, (int64_t) i * 1920 };
    gSeqState.currentTick = (int64_t) bar * 1920 + clock;
}

TEST_F (TransportTest, PlayLineFollowsThePlayPositionOnItsPage)
{
    OpenBars (40);
    ASSERT_GT (gActiveScore->GetPageCount(), 1);
    // start-up makes the one play line; this test stands in for it
    ASSERT_EQ (gRedPlayLine, nullptr);
    CRedPlayLine playLine;
    gRedPlayLine = &playLine;
    struct Forget
    {
        ~Forget() { gRedPlayLine = nullptr; }
    } forget;
    gFlags[kFlagSeqRunning] = 1;
    gPlayState = 1;
    struct Case
    {
        int bar, clock;
    };
    int lastX = -1;
    for (const Case& c : { Case { 1, 0 }, Case { 1, 1440 }, Case { 37, 480 } })
    {
        SCOPED_TRACE (c.bar * 10000 + c.clock);
        PlayAt (c.bar, c.clock);
        gDocManager.FollowPlayback();
        EXPECT_EQ (gActiveScore->GetCursor().m_bar, c.bar);
        EXPECT_EQ (gActiveScore->GetCursor().m_clock, c.clock);
        ASSERT_TRUE (gRedPlayLine->isVisible());
        EXPECT_EQ (gRedPlayLine->getParentComponent(), gScoreView);
        // on the measure's own page pane, inside the measure and over its system
        CBar* bar = gActiveScore->GetBar (c.bar);
        CPagePane* pane = gScoreView->GetPagePane (gActiveScore->GetPageOfBar (c.bar));
        ASSERT_NE (pane, nullptr);
        const auto line = gRedPlayLine->getBounds() - pane->getPosition();
        EXPECT_GE (line.getCentreX(), bar->GetLeft());
        EXPECT_LE (line.getCentreX(), bar->GetRight());
        EXPECT_EQ (line.getY(), bar->GetLine()->GetTopY() - 16);
        if (c.bar == 1 && c.clock > 0)
        {
            EXPECT_GT (line.getCentreX(), lastX) << "later in the measure is further right";
        }
        lastX = line.getCentreX();
    }
    // an unchanged position (within 30 clocks) moves nothing, not even the cursor
    gActiveScore->SetCurrentClock (2, 0);
    PlayAt (37, 500);
    gDocManager.FollowPlayback();
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 2);

    // past the last measure: stopped only when it stays there for 100 ms
    PlayAt (45, 0);
    gDocManager.FollowPlayback();
    EXPECT_EQ (gPlayState, 1);
    juce::Thread::sleep (120);
    gDocManager.FollowPlayback();
    EXPECT_EQ (gPlayState, 0);
    gFlags[kFlagSeqRunning] = 0;
    gDocManager.FollowPlayback();
    EXPECT_FALSE (gRedPlayLine->isVisible());
}

TEST_F (TransportTest, HeldPageArrowFlipsOncePerQuarterSecond)
{
    OpenBars (240);
    const int pages = gActiveScore->GetPageCount();
    ASSERT_GE (pages, 2);
    gActiveScore->SetCurrentBar (0, 0);
    Time().HoldPageArrow (2);
    Time().Update();
    EXPECT_EQ (gActiveScore->GetCursor().m_page, 1);
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, gActiveScore->GetFirstBarOfPage (1));
    Time().Update();
    EXPECT_EQ (gActiveScore->GetCursor().m_page, 1) << "not again within 250 ms";
    // on the last page nothing moves
    gActiveScore->SetCurrentBar (gActiveScore->GetFirstBarOfPage (pages - 1), 0);
    juce::Thread::sleep (CTimePane::kFlipMs + 20);
    Time().Update();
    EXPECT_EQ (gActiveScore->GetCursor().m_page, pages - 1);
    Time().HoldPageArrow (1);
    juce::Thread::sleep (CTimePane::kFlipMs + 20);
    Time().Update();
    EXPECT_EQ (gActiveScore->GetCursor().m_page, pages - 2);
    Time().HoldPageArrow (0);
}

TEST_F (TransportTest, GoToBarClampsAndCancelStays)
{
    OpenBars (40);
    gActiveScore->SetCurrentBar (3, 0);
    answer = [] (const TModalRequest& r)
    {
        TModalAnswer a;
        if (auto* dlg = dynamic_cast<CGotoDlg*> (r.component))
        {
            dlg->m_number.setText ("55", juce::dontSendNotification);
            a.result = dlg->DoneResult();
        }
        return a;
    };
    Time().MenuResult (4);
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 39);
    EXPECT_EQ (m_requests.back().title, "Go to Bar");

    answer = [] (const TModalRequest&) { return TModalAnswer {}; };
    Time().MenuResult (4);
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, 39);
}

// A pickup prints no number: the measure after it is 1, as on the page. The display and Go to
// Bar count as the page does, the pickup 0.
TEST_F (TransportTest, WithAPickupTheBarsAreCountedAsPrinted)
{
    OpenBars (8);
    CScore& s = *gActiveScore;
    s.GetBar (0)->m_flags |= CBar::kPickup;
    s.Renumber (false);
    struct Case
    {
        int bar;
        const char* shown;
    };
    for (const Case& c : { Case { 0, "0" }, Case { 1, "1" }, Case { 4, "4" }, Case { 7, "7" } })
    {
        SCOPED_TRACE (c.bar);
        s.SetCurrent (0, 0, c.bar, 0);
        Time().Update();
        EXPECT_EQ (Field (CTimePane::CDigitPane::kBar).GetText(), c.shown);
    }
    // at the last measure's end: the number after it
    s.SetCurrent (0, 0, 7, 4 * 480);
    Time().Update();
    EXPECT_EQ (Field (CTimePane::CDigitPane::kBar).GetText(), "8");

    for (const Case& c : { Case { 4, "4" }, Case { 0, "0" }, Case { 7, "55" } })
    {
        SCOPED_TRACE (c.shown);
        answer = [&c] (const TModalRequest& r)
        {
            TModalAnswer a;
            if (auto* dlg = dynamic_cast<CGotoDlg*> (r.component))
            {
                dlg->m_number.setText (c.shown, juce::dontSendNotification);
                a.result = dlg->DoneResult();
            }
            return a;
        };
        s.SetCurrentBar (2, 0);
        Time().MenuResult (4);
        EXPECT_EQ (s.GetCursor().m_bar, c.bar);
    }
}

TEST_F (TransportTest, ToolCommandsReturnToThePreviousTool)
{
    OpenBars (4);
    CTransport::DoCommand (12417); // pencil
    EXPECT_EQ (gCursorMode, 1);
    EXPECT_TRUE (Bar().m_pencilBtn.getToggleState());
    CTransport::DoCommand (12421); // zoom
    EXPECT_EQ (gCursorMode, 5);
    CTransport::DoCommand (12421);
    EXPECT_EQ (gCursorMode, 1) << "a second press returns to the tool before";
    gInsertController = 7;
    CTransport::DoCommand (12418); // eraser keeps what the pencil inserts
    EXPECT_EQ (gInsertController, 7);
    EXPECT_TRUE (Bar().m_eraserBtn.getToggleState());
    gInsertController = -1;
}

namespace
{
// Counts what reaches one MIDI output.
class CCountingOutput : public CMidiOutputSink
{
public:
    void Send (int, int, const juce::MidiMessage&) override { ++m_count; }
    std::atomic<int> m_count { 0 };
};
} // namespace

// On a machine without a sound card: Play says that no audio output is open, offers Audio
// Settings, and plays the score on its MIDI outputs with the position moving.
TEST_F (TransportTest, PlayWithoutAnAudioOutputSaysSoAndStillPlaysTheMidiOutputs)
{
    ::setenv ("KESTRUNE_HOME", File ("home").getFullPathName().toRawUTF8(), 1);
    auto engine = std::make_unique<CAudioEngine>();
    engine->OpenDevices();
    ::unsetenv ("KESTRUNE_HOME");
    if (! engine->HasNoAudioOutput())
        GTEST_SKIP() << "an audio device is open here";
    CAudioEngine* const saved = gAudioEngine;
    gAudioEngine = engine.get();
    auto* output = new CCountingOutput();
    engine->SetMidiOutput (4, std::unique_ptr<CMidiOutputSink> (output)); // device id 2
    ResetNoAudioOutputNotice();

    OpenBars (8);
    for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
        gActiveScore->GetTrack (t)->SetDeviceId (2);
    m_requests.clear();
    answer = [] (const TModalRequest& r)
    {
        // "Audio Settings" in the question; the settings dialog closed with Done
        return TModalAnswer { r.kind == TModalRequest::kMessageBox ? 2 : 1, {} };
    };
    CTransport::DoCommand (12290);
    ASSERT_EQ (m_requests.size(), 2u);
    EXPECT_EQ (m_requests[0].kind, TModalRequest::kMessageBox);
    EXPECT_EQ (m_requests[0].title, "No audio output is open");
    EXPECT_EQ (m_requests[1].kind, TModalRequest::kDialog);
    EXPECT_EQ (m_requests[1].title, "Audio Settings");
    ASSERT_EQ (gTransportState, 1);
    EXPECT_TRUE (engine->IsDeviceFreeClockRunning());

    const double startMs = gPlayTimeMs.load();
    for (int i = 0; i < 50 && (output->m_count.load() == 0 || gPlayTimeMs - startMs < 200.0); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GT (output->m_count.load(), 0) << "the MIDI output heard the score";
    EXPECT_GE (gPlayTimeMs.load() - startMs, 200.0) << "the position moves";
    CTransport::DoCommand (12291);
    EXPECT_EQ (gTransportState, 0);
    EXPECT_FALSE (engine->IsDeviceFreeClockRunning());

    // told once: the next Play starts at once
    m_requests.clear();
    CTransport::DoCommand (12290);
    EXPECT_TRUE (m_requests.empty());
    EXPECT_EQ (gTransportState, 1);
    CTransport::DoCommand (12291);

    // dismissing the question plays nothing
    ResetNoAudioOutputNotice();
    answer = [] (const TModalRequest&) { return TModalAnswer { 0, {} }; };
    CTransport::DoCommand (12290);
    EXPECT_EQ (gTransportState, 0);
    ResetNoAudioOutputNotice();
    gAudioEngine = saved;
}

// Play with a movie loaded and no audio device: the sequencer, run by the engine's own clock,
// starts the movie; a second later the published movie time follows the movie within 40 ms and
// the score is not behind it; Stop stops the movie.
TEST_F (TransportTest, PlayStartsTheMovieAndTheScoreKeepsToItsTime)
{
    ::setenv ("KESTRUNE_HOME", File ("home").getFullPathName().toRawUTF8(), 1);
    auto engine = std::make_unique<CAudioEngine>();
    engine->OpenDevices();
    ::unsetenv ("KESTRUNE_HOME");
    if (! engine->HasNoAudioOutput())
        GTEST_SKIP() << "an audio device is open here";
    CAudioEngine* const saved = gAudioEngine;
    gAudioEngine = engine.get();
    ResetNoAudioOutputNotice();
    OpenBars (8);
    CMpvPlayer::sAudioOutput = "null";
    gVideoWindow = new CVideoWindow();
    const auto cleanUp = [saved] {
        delete gVideoWindow;
        gVideoWindow = nullptr;
        gVideo.TakePlayRequest();
        gVideo.TakeStopRequest();
        gVideo.TakeSeekTime();
        gVideoTime.store (-1.0);
        CMpvPlayer::sAudioOutput = {};
        ResetNoAudioOutputNotice();
        gAudioEngine = saved;
    };
    ASSERT_NE (gTransportControl, nullptr);
    IMoviePlayer& player = gTransportControl->GetPlayer();
    const juce::File clip = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("video/frames-640x360.mkv");
    if (! gVideo.LoadVideo (clip.getFullPathName()))
    {
        cleanUp();
        FAIL() << "the clip did not load";
    }
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kMessageBox ? 1 : 0, {} }; };
    CTransport::DoCommand (12290);
    EXPECT_EQ (gTransportState, 1);
    // Bounded by events, not by time: a loaded machine only makes these waits longer.
    for (int i = 0; i < 750 && ! (player.IsPlaying() && gVideoTime.load() >= 1.0); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (player.IsPlaying());
    // As the view's timer does: the movie's time published. The movie runs on while this
    // thread reads: the published time lies between the positions read before and after the
    // tick, give or take a frame.
    const double before = player.GetPosition();
    gTransportControl->Tick();
    const double published = gVideoTime.load();
    const double after = player.GetPosition();
    EXPECT_GE (published, 1.0);
    EXPECT_GE (published, before - 0.04);
    EXPECT_LE (published, after + 0.04);
    // The sequencer's thread takes the published time at its next tick.
    for (int i = 0; i < 100 && gPlayTimeMs.load() < published * 1000.0 - 40.0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_GE (gPlayTimeMs.load(), published * 1000.0 - 40.0) << "the score keeps up with the movie";

    CTransport::DoCommand (12291);
    for (int i = 0; i < 250 && player.IsPlaying(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (player.IsPlaying());
    cleanUp();
}

// The "No audio output" alert's warning sign stands beside its title, not over it. The title's
// ink is what the alert draws beyond the same alert with its text made invisible.
TEST (NoAudioOutputAlert, TheIconStandsBesideTheTitle)
{
    CMainLookAndFeel lf;
    const auto draw = [&lf] (juce::Colour text) {
        juce::AlertWindow alert ("No audio output is open",
                                 "The built-in players are silent; the score plays on its MIDI outputs only.\n"
                                 "Choose an audio device in Audio Settings.",
                                 juce::MessageBoxIconType::WarningIcon);
        alert.setLookAndFeel (&lf);
        alert.setColour (juce::AlertWindow::backgroundColourId, juce::Colours::white);
        alert.setColour (juce::AlertWindow::outlineColourId, juce::Colours::white);
        alert.setColour (juce::AlertWindow::textColourId, text);
        for (const char* b : { "Play", "Audio Settings", "Cancel" })
            alert.addButton (b, 0);
        for (int i = 0; i < alert.getNumChildComponents(); ++i)
            alert.getChildComponent (i)->setVisible (false); // the buttons' row is not compared
        juce::Image image (juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true);
        juce::Graphics g (image);
        alert.paintEntireComponent (g, true);
        return image;
    };
    const juce::Image withText = draw (juce::Colours::black);
    const juce::Image iconOnly = draw (juce::Colours::transparentBlack);
    ASSERT_EQ (withText.getBounds(), iconOnly.getBounds());
    const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("no-audio-output-alert.png");
    out.deleteFile();
    {
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (withText, stream);
    }
    juce::Rectangle<int> icon, text;
    for (int y = 0; y < withText.getHeight(); ++y)
        for (int x = 0; x < withText.getWidth(); ++x)
        {
            const juce::Point<int> p (x, y);
            if (iconOnly.getPixelAt (x, y) != juce::Colours::white)
                icon = icon.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : icon.getUnion ({ x, y, 1, 1 });
            if (withText.getPixelAt (x, y) != iconOnly.getPixelAt (x, y))
                text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });
        }
    ASSERT_FALSE (icon.isEmpty()) << "no icon drawn";
    ASSERT_FALSE (text.isEmpty()) << "no text drawn";
    // the title is the text's first band of rows
    int titleBottom = text.getY();
    for (int y = text.getY(); y < text.getBottom(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < withText.getWidth() && ! ink; ++x)
            ink = withText.getPixelAt (x, y) != iconOnly.getPixelAt (x, y);
        if (! ink)
            break;
        titleBottom = y + 1;
    }
    const auto title = text.withBottom (titleBottom);
    EXPECT_GT (title.getHeight(), 8) << title.toString();
    EXPECT_FALSE (icon.intersects (title)) << "icon " << icon.toString() << " title " << title.toString();
    EXPECT_LE (icon.getRight(), title.getX()) << "the icon stands left of the title";
    EXPECT_GE (icon.getX(), 0);
    EXPECT_GE (icon.getY(), 0);
}
