// "Export Audio": file names, the offered formats, which tracks can be rendered, and whole
// exports run from the dialog through the transport.
#include <gtest/gtest.h>
#include "../audio/AudioTestSupport.h"
#include "commands/CurrentRecords.h"
#include "../playback/SeqFixture.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "audio/COutputProcessor.h"
#include "dialogs/CExportAudioDlg.h"
#include "playback/CTapeDeck.h"
#include "platform/CModalSeam.h"

namespace
{
class ExportAudioDlgTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        m_savedPrefs = gPrefs;
        m_folder = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("export-dialog")
                       .getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_folder.deleteRecursively();
        gPrefs.m_audioExportFolder = m_folder.getFullPathName();
        gPrefs.m_renderType = 0;
        gPrefs.m_bSendSync = 0;
        gExportMode = 0;
        gExportFormat = 1;
        gExportSampleRate = 44100;
        gExportBits = 16;
        gExportReplace = false;
        gExportFileName = "Song";
        gTapeDeck = &m_deck;
        gFlags[kFlagLoop] = 0;
        gFlags[kFlagPreview] = 0; // the scores need their graphs: a preview left on by other tests has none
        // a message box no test expects is answered, and seen in the log, rather than waited on
        m_boxes = std::make_unique<CScopedModalScript> ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
        gPlayState = 0; // the transport is stopped
    }
    void TearDown() override
    {
        m_boxes.reset();
        gTapeDeck = nullptr;
        gActiveScore = gMainScore = nullptr;
        gPrefs = m_savedPrefs;
    }

    // Tracks on GM Player 1 with a note in each bar, except those listed as MIDI or tablature.
    CScore& Open (int tracks, int bars)
    {
        m_score = MakePlayScore (tracks, bars);
        for (int t = 0; t < tracks; ++t)
            for (int b = 0; b < bars; ++b)
                AddPlayNote (m_score->GetTrkBar (t, b), 0, 1, 60 + 7 * t, 1, 3, 100);
        m_score->InitAudioEngine (true);
        gActiveScore = gMainScore = m_score.get();
        return *m_score;
    }

    // Start, then the dialog's timer by hand until it is idle again.
    static void RunExport (CExportAudioDlg& dlg)
    {
        dlg.buttonClicked (&dlg.m_startBtn);
        EXPECT_TRUE (CModalSeam::GetLog().empty()) << CModalSeam::GetLog()[0].message;
        for (int i = 0; i < 3000 && dlg.IsExporting(); ++i)
        {
            juce::Thread::sleep (10);
            dlg.timerCallback();
        }
        EXPECT_FALSE (dlg.IsExporting());
    }

    TPreferences m_savedPrefs;
    std::unique_ptr<CScopedModalScript> m_boxes;
    juce::File m_folder;
    CTapeDeck m_deck;
    std::unique_ptr<CScore> m_score;
};
} // namespace

TEST_F (ExportAudioDlgTest, NamesCountUpOrReplace)
{
    Open (1, 1);
    CExportAudioDlg dlg;
    dlg.CreateControls();
    ASSERT_TRUE (m_folder.createDirectory().wasOk());
    gExportFolder = m_folder.getFullPathName();
    struct Case
    {
        int format;
        const char* suffix;
        bool replace;
        const char* existing;
        const char* expected;
    };
    const Case cases[] = {
        { 1, "Piano", false, nullptr, "Song_Piano.wav" },
        { 1, "Piano", false, "Song_Piano.wav", "Song_Piano(1).wav" },
        { 1, "Piano", false, "Song_Piano(1).wav", "Song_Piano(2).wav" },
        { 1, "Piano", true, nullptr, "Song_Piano.wav" },
        { 0, "", false, nullptr, "Song.aiff" },
        // a track's name that names another folder stays a name inside this one
        { 1, "../x", false, nullptr, "Song___x.wav" },
        { 1, "a/b", false, nullptr, "Song_a_b.wav" },
        { 1, "a\\b", false, nullptr, "Song_a_b.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        gExportFormat = c.format;
        gExportReplace = c.replace;
        if (c.existing != nullptr)
        {
            ASSERT_TRUE (m_folder.getChildFile (c.existing).create().wasOk());
        }
        EXPECT_EQ (dlg.MakeExportFileName (c.suffix), m_folder.getChildFile (c.expected).getFullPathName());
    }
    EXPECT_FALSE (m_folder.getChildFile ("Song_Piano.wav").exists()) << "replacing deletes the old file";
}

TEST_F (ExportAudioDlgTest, FormatsOfferTheirRatesAndAForeignRateIsDropped)
{
    Open (1, 1);
    gExportSampleRate = 8000;
    CExportAudioDlg dlg;
    dlg.CreateControls();
    EXPECT_EQ (dlg.m_rateList.getSelectedId(), 8000);
    EXPECT_EQ (dlg.m_bitDepths, (std::vector<int> { 8, 16, 24, 32 }));
    dlg.m_formatList.setSelectedItemIndex (0, juce::dontSendNotification);
    dlg.comboBoxChanged (&dlg.m_formatList);
    EXPECT_EQ (gExportFormat, 0);
    EXPECT_EQ (dlg.m_sampleRates.size(), 8u);
    EXPECT_EQ (dlg.m_rateList.getSelectedId(), 0);
    EXPECT_FALSE (dlg.m_startBtn.isEnabled()) << "no rate chosen";
    dlg.comboBoxChanged (&dlg.m_rateList);
    EXPECT_EQ (gExportSampleRate, 0);
    dlg.m_rateList.setSelectedId (44100, juce::dontSendNotification);
    dlg.comboBoxChanged (&dlg.m_rateList);
    EXPECT_TRUE (dlg.m_startBtn.isEnabled());
}

// MP3 goes through the outside encoder: offered, at its one rate, only when "lame" is found; a
// stored format the list does not offer is read as AIFF.
TEST_F (ExportAudioDlgTest, Mp3IsOfferedOnlyWithTheEncoder)
{
    Open (1, 1);
    const bool encoder = COutputProcessor::FindMp3Encoder().existsAsFile();
    gExportFormat = 2;
    CExportAudioDlg dlg;
    dlg.CreateControls();
    ASSERT_EQ (dlg.m_formatList.getNumItems(), encoder ? 3 : 2);
    EXPECT_EQ (dlg.m_formatList.getItemText (0), "AIFF File");
    EXPECT_EQ (dlg.m_formatList.getItemText (1), "WAV File");
    if (encoder)
    {
        EXPECT_EQ (dlg.m_formatList.getItemText (2), "MP3 File");
        EXPECT_EQ (gExportFormat, 2);
        EXPECT_EQ (dlg.m_sampleRates, (std::vector<int> { 44100 }));
        EXPECT_EQ (dlg.m_bitDepths, (std::vector<int> { 16, 24, 32 }));
        ASSERT_TRUE (m_folder.createDirectory().wasOk());
        gExportFolder = m_folder.getFullPathName();
        EXPECT_EQ (dlg.MakeExportFileName ({}), m_folder.getChildFile ("Song.mp3").getFullPathName());
    }
    else
        EXPECT_EQ (gExportFormat, 0);

    const juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", "/nonexistent", 1);
    gExportFormat = 2;
    CExportAudioDlg without;
    without.CreateControls();
    setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_EQ (without.m_formatList.getNumItems(), 2) << "no encoder, no MP3";
    EXPECT_EQ (gExportFormat, 0);
    EXPECT_EQ (without.m_formatList.getSelectedItemIndex(), 0);
}

TEST_F (ExportAudioDlgTest, OnlyTracksThatSoundInTheGraphCanBeTicked)
{
    CScore& s = Open (3, 1);
    s.Tracks()[1].SetDeviceId (2);   // a MIDI output
    s.Tracks()[2].m_trackType = 4;   // tablature
    gExportMode = 2;
    CExportAudioDlg dlg;
    dlg.CreateControls();
    EXPECT_EQ (gExportMode, 2) << "kept with more than one track";
    EXPECT_TRUE (dlg.m_exportTrack[0]);
    for (int t : { 1, 2 })
    {
        EXPECT_FALSE (dlg.m_exportTrack[(size_t) t]);
        EXPECT_TRUE (dlg.m_trackDisabled[(size_t) t]);
        dlg.TableCellClicked (t, 1, {}, {});
        EXPECT_FALSE (dlg.m_exportTrack[(size_t) t]);
    }
    dlg.TableCellClicked (0, 1, {}, {});
    EXPECT_FALSE (dlg.m_exportTrack[0]);

    Open (1, 1);
    CExportAudioDlg single;
    single.CreateControls();
    EXPECT_EQ (gExportMode, 0) << "one track: the whole score";
}

TEST_F (ExportAudioDlgTest, EachTickedTrackGetsItsFileAndTheMixerIsPutBack)
{
    CScore& s = Open (3, 1);
    s.Tracks()[0].SetName ("Bass");
    s.Tracks()[1].SetName ("Lead");
    s.Tracks()[2].SetMute (-1, true);
    gExportMode = 2;
    CExportAudioDlg dlg;
    dlg.CreateControls();
    dlg.m_exportTrack[2] = false;
    RunExport (dlg);
    for (const char* name : { "Song_Bass.wav", "Song_Lead.wav" })
    {
        SCOPED_TRACE (name);
        juce::AudioBuffer<float> b;
        double rate = 0;
        int channels = 0;
        ASSERT_TRUE (audiotest::ReadAudioFile (m_folder.getChildFile (name), b, rate, channels));
        EXPECT_EQ (channels, 2);
        EXPECT_EQ (rate, 44100.0);
        EXPECT_GT (b.getMagnitude (0, b.getNumSamples()), 0.01f) << "the track sounds";
    }
    // the dialog says the export ended, with the files it wrote
    EXPECT_TRUE (dlg.m_status.isVisible());
    EXPECT_EQ (dlg.m_status.getText(), "Export finished: Song_Bass.wav, Song_Lead.wav");
    EXPECT_FALSE (m_folder.getChildFile ("Song_Bass(1).wav").exists());
    EXPECT_EQ (m_folder.getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_FALSE (s.Tracks()[0].IsMuted (-1));
    EXPECT_FALSE (s.Tracks()[1].IsMuted (-1));
    EXPECT_TRUE (s.Tracks()[2].IsMuted (-1));
    EXPECT_EQ (gFlags[kFlagExporting], 0);
}

// Stop part way through: the status says the export was stopped and how much the file holds,
// not that it finished.
TEST_F (ExportAudioDlgTest, AStoppedExportSaysSoWithTheTimeWritten)
{
    Open (1, 64);
    CExportAudioDlg dlg;
    dlg.CreateControls();
    dlg.buttonClicked (&dlg.m_startBtn);
    ASSERT_TRUE (dlg.IsExporting());
    // a few seconds in (the render runs on without a device)
    for (int i = 0; i < 3000 && gAudioEngine->GetExportedSamples() < 3 * 44100; ++i)
    {
        juce::Thread::sleep (5);
        dlg.timerCallback();
    }
    ASSERT_TRUE (dlg.IsExporting()) << "the export ended before the stop";
    dlg.buttonClicked (&dlg.m_startBtn);
    EXPECT_FALSE (dlg.IsExporting());
    juce::AudioBuffer<float> b;
    double rate = 0;
    int channels = 0;
    ASSERT_TRUE (audiotest::ReadAudioFile (m_folder.getChildFile ("Song.wav"), b, rate, channels));
    const int seconds = (int) (b.getNumSamples() / rate);
    EXPECT_GE (seconds, 3);
    EXPECT_LT (seconds, 120) << "the whole score was written";
    EXPECT_TRUE (dlg.m_status.isVisible());
    EXPECT_EQ (dlg.m_status.getText(), juce::String::formatted ("Export stopped: Song.wav (0:%02d written)", seconds));

    // the next export that runs to its end says it finished
    Open (1, 2);
    CExportAudioDlg next;
    next.CreateControls();
    RunExport (next);
    EXPECT_EQ (next.m_status.getText(), "Export finished: Song(1).wav");
}

// The name the dialog picks leads, through a link, into a "folder" that is a regular file: the
// engine cannot open a writer there. The user is told with the path, nothing runs, and the
// track the export had muted sounds again.
TEST_F (ExportAudioDlgTest, AFileThatCannotBeOpenedIsReportedAndNothingRuns)
{
    CScore& s = Open (2, 1);
    gExportMode = 1;
    ASSERT_TRUE (m_folder.createDirectory().wasOk());
    const auto plain = m_folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("x"));
    const auto link = m_folder.getChildFile ("Song.wav");
    ASSERT_TRUE (juce::File::createSymbolicLink (link, plain.getChildFile ("Song.wav").getFullPathName(), true));
    CScopedModalScript script ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    CExportAudioDlg dlg;
    dlg.CreateControls();
    dlg.m_exportTrack[1] = false;
    ASSERT_TRUE (dlg.m_startBtn.isEnabled());
    dlg.buttonClicked (&dlg.m_startBtn);

    EXPECT_FALSE (dlg.IsExporting());
    const auto& log = CModalSeam::GetLog();
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].kind, TModalRequest::kMessageBox);
    EXPECT_EQ (log[0].title, "File Save Error");
    EXPECT_TRUE (log[0].message.contains (link.getFullPathName())) << log[0].message;
    EXPECT_EQ (gFlags[kFlagExporting], 0);
    EXPECT_FALSE (s.Tracks()[1].IsMuted (-1)) << "the unticked track is unmuted again";
    EXPECT_TRUE (dlg.m_startBtn.isEnabled());
    EXPECT_EQ (dlg.m_startBtn.getButtonText(), "Start Recording");
    EXPECT_TRUE (dlg.m_doneBtn.isEnabled());
    EXPECT_TRUE (plain.existsAsFile());

    // a file per track: the failing first one ends the run before the second track
    s.Tracks()[0].SetName ("Bass");
    s.Tracks()[1].SetName ("Lead");
    const auto bassLink = m_folder.getChildFile ("Song_Bass.wav");
    ASSERT_TRUE (juce::File::createSymbolicLink (bassLink, plain.getChildFile ("Song_Bass.wav").getFullPathName(), true));
    gExportMode = 2;
    CExportAudioDlg perTrack;
    perTrack.CreateControls();
    perTrack.buttonClicked (&perTrack.m_startBtn);
    EXPECT_FALSE (perTrack.IsExporting());
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[1].title, "File Save Error");
    EXPECT_TRUE (log[1].message.contains (bassLink.getFullPathName())) << log[1].message;
    EXPECT_FALSE (m_folder.getChildFile ("Song_Lead.wav").exists());
    EXPECT_FALSE (s.Tracks()[1].IsMuted (-1));
    EXPECT_EQ (gFlags[kFlagExporting], 0);
}

// The whole score at the chosen rate and depth: eight bars at quarter = 120 give at least 16 s
// of sound; afterwards, and after the window is closed in the middle of an export (Escape),
// mute and solo, the cursor and the engine's rate are as before.
TEST_F (ExportAudioDlgTest, AWholeScoreExportWritesTheChosenRateAndDepthAndClosingPutsTheScoreBack)
{
    CScore& s = Open (2, 8);
    s.Tracks()[1].SetSolo (-1, true);
    s.SetCurrentBar (3, 0);
    const TScoreCursor cursor = s.GetCursor();
    const float engineRate = gAudioEngine->GetSampleRate();
    gExportSampleRate = 48000;
    gExportBits = 24;
    const auto expectPutBack = [&] {
        EXPECT_FALSE (s.Tracks()[0].IsMuted (-1));
        EXPECT_FALSE (s.Tracks()[0].IsSoloed (-1));
        EXPECT_TRUE (s.Tracks()[1].IsSoloed (-1));
        EXPECT_EQ (s.GetCursor().m_bar, cursor.m_bar);
        EXPECT_EQ (s.GetCursor().m_clock, cursor.m_clock);
        EXPECT_EQ (gAudioEngine->GetSampleRate(), engineRate);
        EXPECT_EQ (gFlags[kFlagExporting], 0);
    };
    {
        CExportAudioDlg dlg;
        dlg.CreateControls();
        ASSERT_EQ (dlg.m_rateList.getSelectedId(), 48000);
        RunExport (dlg);
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    {
        std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (m_folder.getChildFile ("Song.wav")));
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->sampleRate, 48000.0);
        EXPECT_EQ (r->bitsPerSample, 24u);
        EXPECT_GE (r->lengthInSamples, 16 * 48000);
        juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
        ASSERT_TRUE (r->read (&b, 0, b.getNumSamples(), 0, true, true));
        EXPECT_GT (b.getMagnitude (0, b.getNumSamples()), 0.01f) << "the soloed track sounds";
    }
    expectPutBack();

    // closed while it writes: the file is finished and the score put back
    gExportFileName = "Closed";
    {
        CExportAudioDlg dlg;
        dlg.CreateControls();
        dlg.buttonClicked (&dlg.m_startBtn);
        ASSERT_TRUE (dlg.IsExporting());
        for (int i = 0; i < 20; ++i)
        {
            juce::Thread::sleep (10);
            dlg.timerCallback();
        }
        ASSERT_TRUE (dlg.IsExporting()) << "still writing when the window goes";
    }
    expectPutBack();
    std::unique_ptr<juce::AudioFormatReader> closed (formats.createReaderFor (m_folder.getChildFile ("Closed.wav")));
    ASSERT_NE (closed, nullptr);
    EXPECT_GT (closed->lengthInSamples, 0);
}
