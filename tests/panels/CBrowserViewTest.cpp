// The file browser over the main view: the tab filters, the templates folder, opening by
// double-click, and the MIDI preview's timing, messages and refusals.
#include "../libraries/TempHome.h"
#include "commands/CurrentRecords.h"
#include "../views/MainViewFixture.h"
#include <filesystem>
#include "panels/CBrowserView.h"
#include "panels/CPlayMidiFile.h"
#include "playback/CMidi.h"

namespace
{
// Every short message the program sends: (step it left on, status, data1, data2).
class CSendLog : public CMidi
{
public:
    // While an instance lives, gCurMidi points at it and the program's output lands in this log.
    // The destructor points gCurMidi at gMidi, not at its earlier value, so two logs must not be
    // nested.
    CSendLog() { gCurMidi = this; }
    ~CSendLog() override { gCurMidi = &gMidi; }
    bool SendShortMessage (int, int, int status, int data1, int data2) override
    {
        // The stamp is the counter that Play advances. A test that calls Step itself leaves it at
        // 0.
        sent.push_back ({ step, status, data1, data2 });
        return true;
    }
    struct TSent
    {
        int step, status, data1, data2;
    };
    std::vector<TSent> sent;
    int step = 0;
};

class BrowserViewTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        ASSERT_NE (gBrowserView, nullptr);
        ASSERT_NE (gMidiPreview, nullptr);
        // Modal dialogs are answered with a default answer and noted as "title: message", so a
        // test can tell a silent refusal from one that tells the user.
        answer = [this] (const TModalRequest& r) {
            m_seen.add (r.title + ": " + r.message);
            return TModalAnswer {};
        };
    }
    void TearDown() override
    {
        // The preview is a global, so one left playing by a test would go on into the next.
        gMidiPreview->Stop();
        MainViewTest::TearDown();
    }
    static CBrowserView& Browser() { return *gBrowserView; }
    static juce::StringArray Listed()
    {
        // The scan runs beside the test and needs the message loop. The wait is up to 100 rounds
        // of 20 ms, about two seconds, before the check below fails.
        for (int i = 0; i < 100 && Browser().GetTree().IsScanning(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (Browser().GetTree().IsScanning());
        juce::StringArray names = Browser().GetTree().GetListedNames();
        // The order a folder is scanned in is not fixed. Sorting without regard to case puts
        // "c.KST" right after "b.kstx".
        names.sort (true);
        return names;
    }
    // A one-track file of `tpq` ticks a quarter with the given (tick, status, note, velocity).
    juce::File WriteMidi (const juce::String& name, int tpq, std::initializer_list<std::array<int, 4>> events)
    {
        juce::MidiMessageSequence seq;
        // The tick goes in as the message's timestamp, which MidiFile writes in the units set by
        // setTicksPerQuarterNote.
        for (const auto& e : events)
            seq.addEvent (juce::MidiMessage (e[1], e[2], e[3], (double) e[0]));
        juce::MidiFile mf;
        mf.setTicksPerQuarterNote (tpq);
        mf.addTrack (seq);
        const juce::File f = File (name);
        // FileOutputStream appends to an existing file, so a test needs a new name for each file.
        // The stream is flushed when it goes out of scope, before the caller opens the file.
        juce::FileOutputStream out (f);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (mf.writeTo (out));
        return f;
    }
    // Steps the preview until it stops (at most 400 steps).
    static void Play (CSendLog& log)
    {
        // The counter starts at 1 and moves on after Step, so whatever the first call sends is
        // stamped 1.
        for (log.step = 1; log.step <= 400 && gMidiPreview->IsPlaying(); ++log.step)
            gMidiPreview->Step();
    }

    juce::StringArray m_seen;
};

TEST_F (BrowserViewTest, TabsListTheirKindOfFile)
{
    const juce::File folder = File ("files");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    MakeScoreFile ("files/b.kstx");
    // "c.KST" checks that the filter ignores the case of the extension; "e.mxl" is expected in
    // none of the three tabs tried below.
    for (const char* name : { "a.kst", "c.KST", "d.xml", "e.mxl", "f.mid" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    Browser().GetTree().SetRoot (folder);
    // Tree root and saved root are set alike, so the tab changes stay in this folder whichever of
    // the two SelectTab goes by.
    Browser().m_savedRoot = folder;

    Browser().SelectTab (3, false);
    EXPECT_EQ (Listed().joinIntoString (","), "f.mid,sub");
    Browser().SelectTab (2, false);
    EXPECT_EQ (Listed().joinIntoString (","), "d.xml,sub");
    Browser().SelectTab (0, false);
    EXPECT_EQ (Listed().joinIntoString (","), "a.kst,b.kstx,c.KST,sub");

    // a double-click on a score opens it
    Browser().fileDoubleClicked (folder.getChildFile ("b.kstx"));
    ASSERT_EQ (gDocManager.GetNumScores(), 1);
    EXPECT_EQ (gActiveScore->GetFile(), folder.getChildFile ("b.kstx"));
}

TEST_F (BrowserViewTest, TemplatesTabShowsTheTemplatesFolderAndGivesTheOtherTabsTheirFolderBack)
{
    TempHome home;
    const juce::File templates = GetSupportFolder ("Templates");
    ASSERT_TRUE (templates.createDirectory().wasOk());
    const juce::File mine = File ("mine");
    ASSERT_TRUE (mine.createDirectory().wasOk());
    Browser().SelectTab (0, false);
    Browser().GetTree().SetRoot (mine);

    Browser().SelectTab (1, false);
    EXPECT_EQ (Browser().GetTree().getRoot(), templates);
    Browser().SelectTab (1, false); // again: the user's folder stays the one kept
    // Had the second click on the tab saved the root again, the templates folder would come back
    // here instead of "mine".
    Browser().SelectTab (3, false);
    EXPECT_EQ (Browser().GetTree().getRoot(), mine);
}

TEST_F (BrowserViewTest, PreviewPlaysAt110QuartersAMinuteWhateverTheFilesDivision)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("s.kstx"), false));
    const int channel = gActiveScore->GetTrack (-1)->GetChannel (0);
    CSendLog log;
    struct TCase
    {
        int tpq;
        int expectedStep;
    };
    // A quarter at 110 a minute lasts 60000 / 110, about 545 ms. The second note is one quarter in
    // and due on step 55, which fits steps of 10 ms (55 make 550). The division cancels out
    // because the note's tick grows with it.
    for (const TCase& c : { TCase { 480, 55 }, TCase { 96, 55 }, TCase { 960, 55 } })
    {
        SCOPED_TRACE (c.tpq);
        log.sent.clear();
        const juce::File f = WriteMidi ("n" + juce::String (c.tpq) + ".mid", c.tpq,
                                        { { 0, 0x93, 60, 90 }, { c.tpq, 0x93, 62, 100 }, { 2 * c.tpq, 0x93, 62, 0 } });
        ASSERT_EQ (gMidiPreview->Start (f), CPlayMidiFile::kStarted);
        Play (log);
        EXPECT_FALSE (gMidiPreview->IsPlaying()) << "the preview ends at its last event";
        // Two note-ons, one note-off and the closing controller message. Note 60 has no note-off
        // in the file, so that last message is what silences it.
        ASSERT_EQ (log.sent.size(), 4u);
        EXPECT_EQ (log.sent[0].step, 1) << "time 0 goes out on the first step";
        EXPECT_EQ (log.sent[0].status, 0x90 + channel) << "the track's channel, not the file's";
        EXPECT_EQ (log.sent[1].step, c.expectedStep);
        EXPECT_EQ (log.sent[1].data1, 62);
        EXPECT_EQ (log.sent[1].data2, 100);
        EXPECT_EQ (log.sent[2].status, 0x80 + channel) << "velocity 0 is a note-off";
        EXPECT_EQ (log.sent[2].data2, 0);
        EXPECT_EQ (log.sent[3].status, 0xB0 + channel) << "the end sends all notes off";
        EXPECT_EQ (log.sent[3].data1, 123);
    }
}

TEST_F (BrowserViewTest, AnotherClickStopsWithAllNotesOff)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("s.kstx"), false));
    const int channel = gActiveScore->GetTrack (-1)->GetChannel (0);
    CSendLog log;
    // The note-off at tick 4800 is ten quarters in, over five seconds, so the preview is still
    // running when the second click comes.
    const juce::File f = WriteMidi ("a.mid", 480, { { 0, 0x90, 60, 90 }, { 4800, 0x80, 60, 0 } });
    Browser().PreviewFile (f);
    ASSERT_TRUE (gMidiPreview->IsPlaying());
    gMidiPreview->Step();
    // Drops the first note-on, leaving in the log just what the stop sends.
    log.sent.clear();
    Browser().PreviewFile (File ("s.kstx"));
    EXPECT_FALSE (gMidiPreview->IsPlaying());
    ASSERT_EQ (log.sent.size(), 1u);
    EXPECT_EQ (log.sent[0].status, 0xB0 + channel);
    EXPECT_EQ (log.sent[0].data1, 123);
    EXPECT_EQ (log.sent[0].data2, 0);
}

TEST_F (BrowserViewTest, PreviewEndsWhenItsScoreCloses)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("s.kstx"), false));
    CSendLog log;
    const juce::File f = WriteMidi ("a.mid", 480, { { 0, 0x90, 60, 90 }, { 4800, 0x80, 60, 0 } });
    ASSERT_EQ (gMidiPreview->Start (f), CPlayMidiFile::kStarted);
    gMidiPreview->Step();
    ASSERT_EQ (log.sent.size(), 1u);
    gDocManager.CloseScore (false);
    // The preview finds out about the closed score on its next step. Unlike a stop by click, this
    // end sends no all-notes-off: the count stays at 1.
    gMidiPreview->Step();
    EXPECT_FALSE (gMidiPreview->IsPlaying());
    EXPECT_EQ (log.sent.size(), 1u) << "nothing reaches the closed score's track";
}

TEST_F (BrowserViewTest, BadFilesGiveNoPreview)
{
    const juce::File big = File ("big.mid");
    ASSERT_TRUE (big.replaceWithText ("MThd"));
    // Growing the file to 40 MB without writing data makes its size the ground for refusal.
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 40 * 1024 * 1024);
    const juce::File broken = File ("broken.mid");
    ASSERT_TRUE (broken.replaceWithText ("MThd not really"));

    // no score open: nothing
    EXPECT_EQ (gMidiPreview->Start (broken), CPlayMidiFile::kNotStarted);
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("s.kstx"), false));
    // With a score open the refusal comes from the contents, and it is silent: m_seen stays empty.
    EXPECT_EQ (gMidiPreview->Start (broken), CPlayMidiFile::kNotStarted);
    EXPECT_TRUE (m_seen.isEmpty());
    // Goes through the browser's own call, as a click does, because here a message to the user is
    // expected.
    Browser().PreviewFile (big);
    EXPECT_FALSE (gMidiPreview->IsPlaying());
    ASSERT_EQ (m_seen.size(), 1);
    EXPECT_TRUE (m_seen[0].contains ("too large"));
}
} // namespace
