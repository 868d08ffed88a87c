// The built program in its own process under the test display, driven by xdotool like a
// person: menus clicked, keys pressed, modal runs answered through an answers file.
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <fstream>
#include <atomic>
#include <thread>
#include "TestPaths.h"
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include "app/PrefsFile.h"
#include "audio/CAudioEngine.h"
#include "audio/COutputProcessor.h"
#include "audio/TBus.h"
#include "formats/MusicXmlSchema.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "platform/CModalSeam.h"
#include "playback/ExportMidiFile.h"
#include "drawing/CImageArtist.h"
#include "items/CDynamic.h"
#include "items/CGuitarFrame.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/CPedal.h"
#include "items/CTempo.h"
#include "items/CTextJumper.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"
#include "items/TMark.h"
#include "items/CHead.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TTitleItem.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"
#include "support/PagePicture.h"
#include "support/PrintToPdf.h"
#include "support/TestPlugins.h"
#include "audio/ExportLevels.h"
#include "synth/MSynPartBase.h"
#include "commands/CurrentRecords.h"

namespace
{
// Output of a short command, trimmed; empty when it failed.
juce::String Run (const juce::StringArray& args, int timeoutMs = 20000)
{
    juce::ChildProcess p;
    if (! p.start (args))
        return {};
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (timeoutMs);
    return p.getExitCode() == 0 ? out.trim() : juce::String();
}

juce::String Xdo (const juce::StringArray& args)
{
    juce::StringArray all { "/usr/bin/xdotool" };
    all.addArray (args);
    return Run (all);
}

// Asks `done` every `stepMs` until it answers true or `boundMs` have passed; true when it did.
template <typename Done>
bool WaitUntil (Done&& done, int boundMs, int stepMs = 20)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) boundMs)
            return false;
        juce::Thread::sleep (stepMs);
    }
    return true;
}

// Puts the pointer at a screen point; returns once the server has it there (the query after
// the move answers after it). Not xdotool's "--sync": it waits 15 s for a move from where the
// pointer already is, which never comes.
void MovePointer (int x, int y) { Xdo ({ "mousemove", juce::String (x), juce::String (y), "getmouselocation" }); }

// What tells a file's writes apart: a save writes a new file and renames it over the old one,
// and the time is to the nanosecond (a modification time in seconds misses a second save in
// the same second).
struct TFileStamp
{
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    off_t size = -1;
    bool operator== (const TFileStamp&) const = default;
};

TFileStamp StampOf (const juce::File& f)
{
    struct stat st;
    if (::stat (f.getFullPathName().toRawUTF8(), &st) != 0)
        return {};
    return { st.st_ino, (int64_t) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec, st.st_size };
}

// What the kernel tells of a process's main thread, which runs the program's message loop:
// where it waits, and its processor time.
struct TMessageThread
{
    enum { kBlocked, kRunning, kPolling, kNapping } state = kBlocked; // blocked: in another call (a write, a lock)
    int64_t runNs = -1; // -1: the process is gone
};

TMessageThread ReadMessageThread (int pid)
{
    const std::string task = "/proc/" + std::to_string (pid) + "/task/" + std::to_string (pid) + "/";
    TMessageThread t;
    std::ifstream stat (task + "stat"), schedstat (task + "schedstat"), syscall (task + "syscall");
    // an ended process stays a zombie until the test reaps it
    std::string line;
    std::getline (stat, line);
    const auto name = line.rfind (')');
    if (name == std::string::npos || name + 2 >= line.size() || line[name + 2] == 'Z' || line[name + 2] == 'X' || ! (schedstat >> t.runNs))
        return { TMessageThread::kBlocked, -1 };
    std::string number;
    syscall >> number; // "running" while it runs
    // the numbers of x86-64
    if (number == "running")
        t.state = TMessageThread::kRunning;
    else if (number == "7" || number == "271") // poll, ppoll: the main loop waits for its next event
        t.state = TMessageThread::kPolling;
    else if (number == "230") // clock_nanosleep: a nested loop (a modal dialog's) between its looks
        t.state = TMessageThread::kNapping;
    return t;
}

// Waits until the program's message loop is idle: over a span it is in no other call at any
// look, waits for events at the last one and has used next to no processor time. The input sent
// before has then been handled, with what it posted and the repaints it asked for (a slide or a
// page redrawn keeps the thread busy). A look that finds the thread on the processor neither
// ends nor breaks a span, its time counts: a nested loop (a modal dialog's) is there at every
// wake from its naps of a millisecond, and such a look ended its spans at random. A command may
// run such a loop for a tenth of a second, so its span must be longer. Gives up after `boundMs`;
// false then, or when the process is gone.
bool WaitForMessageLoopIdle (int pid, int boundMs = 20000)
{
    constexpr int kLookMs = 10, kQuietMs = 60, kNestedQuietMs = 150;
    const auto now = [] { return (int64_t) juce::Time::getMillisecondCounter(); };
    const int64_t start = now();
    int64_t quietSince = -1, quietFromNs = 0;
    bool napped = false;
    while (now() - start < boundMs)
    {
        const TMessageThread t = ReadMessageThread (pid);
        if (t.runNs < 0)
            return false;
        const int64_t at = now();
        // over 4 % of the span on the processor is work, not waiting (10 % for a nested loop's naps)
        const bool worked = quietSince >= 0 && (t.runNs - quietFromNs) * (napped ? 10 : 25) > (at - quietSince + kLookMs) * 1000000;
        if (t.state == TMessageThread::kBlocked)
            quietSince = -1;
        else if (quietSince < 0 || worked)
            quietSince = at, quietFromNs = t.runNs, napped = t.state == TMessageThread::kNapping;
        else
        {
            napped = napped || t.state == TMessageThread::kNapping;
            if (t.state != TMessageThread::kRunning && at - quietSince >= (napped ? kNestedQuietMs : kQuietMs))
                return true;
        }
        juce::Thread::sleep (kLookMs);
    }
    return false;
}

// A window's place and size on the screen as xdotool reports it; empty when it cannot tell.
juce::Rectangle<int> WindowGeometry (const juce::String& id)
{
    juce::StringArray lines;
    lines.addLines (Xdo ({ "getwindowgeometry", "--shell", id }));
    juce::Rectangle<int> r;
    for (const auto& l : lines)
    {
        const int v = l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (l.startsWith ("X="))
            r.setX (v);
        else if (l.startsWith ("Y="))
            r.setY (v);
        else if (l.startsWith ("WIDTH="))
            r.setWidth (v);
        else if (l.startsWith ("HEIGHT="))
            r.setHeight (v);
    }
    return r;
}

// A screenshot of the display through xwd (ZPixmap, 3 or 4 bytes per pixel), via `file`.
juce::Image ScreenshotOnce (const juce::File& file);

// A busy machine can leave one grab short: a few tries.
juce::Image Screenshot (const juce::File& file)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const juce::Image image = ScreenshotOnce (file);
        if (image.isValid())
            return image;
        juce::Thread::sleep (500);
    }
    return {};
}

juce::Image ScreenshotOnce (const juce::File& file)
{
    file.deleteFile();
    if (Run ({ "/usr/bin/xwd", "-root", "-silent", "-out", file.getFullPathName() }).isEmpty() && ! file.existsAsFile())
        return {};
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    const size_t size = data.getSize();
    const auto field = [&] (int i) -> uint32_t
    {
        const size_t at = (size_t) i * 4;
        return at + 4 <= size ? juce::ByteOrder::bigEndianInt (bytes + at) : 0;
    };
    const uint32_t headerSize = field (0), format = field (2), width = field (4), height = field (5),
                   byteOrder = field (7), bitsPerPixel = field (11), bytesPerLine = field (12), colours = field (19);
    const size_t start = (size_t) headerSize + (size_t) colours * 12;
    // a 24-bit screen may be packed (3 bytes per pixel, rows padded) or not (4 bytes)
    const uint32_t pixelBytes = bitsPerPixel / 8;
    if (format != 2 || (pixelBytes != 3 && pixelBytes != 4) || width == 0 || (size_t) pixelBytes * width > bytesPerLine || height == 0 || width > 8192 || height > 8192
        || start + (size_t) bytesPerLine * height > size)
        return {};
    juce::Image image (juce::Image::RGB, (int) width, (int) height, false);
    {
        // written through one view of the pixels: a screen is two million of them
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t* px = bytes + start + (size_t) y * bytesPerLine + x * pixelBytes;
                const uint32_t v = byteOrder == 0 ? (uint32_t) px[0] | (uint32_t) px[1] << 8 | (uint32_t) px[2] << 16
                                                  : (uint32_t) px[pixelBytes - 3] << 16 | (uint32_t) px[pixelBytes - 2] << 8
                                                        | (uint32_t) px[pixelBytes - 1];
                pixels.setPixelColour ((int) x, (int) y, juce::Colour ((uint8_t) (v >> 16), (uint8_t) (v >> 8), (uint8_t) v));
            }
    }
    return image;
}


// The page-drawing set-up of the picture tests, for a test that also drives the program.
struct PageDrawing : PageFixture
{
    PageDrawing() { SetUp(); }
    ~PageDrawing() override { TearDown(); }
    void TestBody() override {}
};

// Where the page image lies in the shot: the offset that puts the most of the page's ink on ink
// of the shot, within `range`; and the pixels that differ clearly in the page's visible part.
struct TPageMatch
{
    juce::Point<int> at;
    int compared = 0, differing = 0;
};

TPageMatch FindPage (const juce::Image& shot, const juce::Image& page, const juce::Rectangle<int>& range)
{
    const auto dark = [] (juce::Colour c) { return c.getBrightness() < 0.4f; };
    const juce::Image::BitmapData shotPixels (shot, juce::Image::BitmapData::readOnly), pagePixels (page, juce::Image::BitmapData::readOnly);
    // the shot's ink told once: the search below looks at its pixels a hundred million times
    std::vector<uint8_t> shotInk ((size_t) shot.getWidth() * (size_t) shot.getHeight());
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            shotInk[(size_t) y * (size_t) shot.getWidth() + (size_t) x] = dark (shotPixels.getPixelColour (x, y)) ? 1 : 0;
    std::vector<juce::Point<int>> ink;
    for (int y = 0; y < std::min (page.getHeight(), shot.getHeight() - range.getBottom()); y += 3)
        for (int x = 0; x < page.getWidth(); x += 3)
            if (dark (pagePixels.getPixelColour (x, y)))
                ink.push_back ({ x, y });
    TPageMatch best;
    int bestHits = -1;
    for (int oy = range.getY(); oy < range.getBottom(); ++oy)
        for (int ox = range.getX(); ox < range.getRight(); ++ox)
        {
            int hits = 0;
            for (size_t i = 0; i < ink.size(); i += 7)
            {
                const auto p = ink[i] + juce::Point<int> (ox, oy);
                hits += shot.getBounds().contains (p) && shotInk[(size_t) p.y * (size_t) shot.getWidth() + (size_t) p.x] != 0 ? 1 : 0;
            }
            if (hits > bestHits)
                bestHits = hits, best.at = { ox, oy };
        }
    for (int y = 0; y < page.getHeight() && y + best.at.y < shot.getHeight(); ++y)
        for (int x = 0; x < page.getWidth() && x + best.at.x < shot.getWidth(); ++x)
        {
            const auto a = shotPixels.getPixelColour (x + best.at.x, y + best.at.y), b = pagePixels.getPixelColour (x, y);
            const int d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                        + std::abs (a.getBlue() - b.getBlue());
            ++best.compared;
            best.differing += d > 48 ? 1 : 0;
        }
    return best;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_APP", {});
        if (m_app.isEmpty() || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs the built program (KESTRUNE_APP) and a display";
        if (! juce::File ("/usr/bin/xdotool").existsAsFile() || ! juce::File ("/usr/bin/xwd").existsAsFile())
            GTEST_SKIP() << "needs xdotool and xwd (scripts/setup installs them)";
        // a home of the test's own (the program runs once per home); program tests run side by
        // side, each on its display
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home")
                     .getNonexistentChildFile (juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name())
                                                   + "-" + juce::String ((int) getpid()), "");
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        m_log = m_home.getChildFile ("modal.log");
        m_answers = m_home.getChildFile ("answers.txt");
        m_score = m_home.getChildFile ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_score));
        // the window at a known place, the New Score dialog at start only when asked for
        const auto prefs = m_home.getChildFile (".config/Tellwick/Kestrune 5/Preferences.settings");
        ASSERT_TRUE (prefs.getParentDirectory().createDirectory().wasOk());
        if (m_prefsFinding.isNotEmpty())
            ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (m_prefsFinding).copyFileTo (prefs));
        else
            ASSERT_TRUE (prefs.replaceWithText (
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n<VALUE name=\"Prefs\"><Prefs IsFullScreen=\"0\" "
                "MainWindowBounds=\"" + m_windowBounds + "\"><AutoFlags NewDialog=\"" + juce::String (m_wizardAtStart ? 1 : 0)
                + "\"/></Prefs></VALUE>\n</PROPERTIES>\n"));
        if (m_backgroundFinding.isNotEmpty())
        {
            const auto picture = prefs.getSiblingFile ("Resources").getChildFile ("ScoreBackground.png");
            ASSERT_TRUE (picture.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (m_backgroundFinding).copyFileTo (picture));
        }
        if (m_pluginPathsV3.isNotEmpty())
        {
            juce::PropertiesFile audio (prefs.getSiblingFile ("Audio.settings"), SettingsFileOptions());
            audio.setValue ("pluginPathsV3", m_pluginPathsV3);
            ASSERT_TRUE (audio.save());
        }
        if (! m_startAtSetUp)
            return;
        Answer (m_startAnswers);
        if (m_openScoreAtStart)
            StartProgram ({ m_score.getFullPathName() });
        else
            StartProgram();
    }

    // Starts the program in the test home, with the files given on its command line, and waits
    // for its main window.
    // `beforeWindow` runs once the process started (a dialog that comes before the window).
    void StartProgram (const juce::StringArray& files = {}, const std::function<void()>& beforeWindow = {})
    {
        m_window.clear();
        juce::StringArray command { "/usr/bin/env", "KESTRUNE_HOME=" + m_home.getFullPathName(),
                                    "KESTRUNE_MODAL_LOG=" + m_log.getFullPathName(),
                                    "KESTRUNE_MODAL_ANSWERS=" + m_answers.getFullPathName(), m_app };
        command.addArray (files);
        ASSERT_TRUE (m_process.start (command, 0));
        if (beforeWindow)
            beforeWindow();
        WaitUntil ([this] {
            m_window = Xdo ({ "search", "--onlyvisible", "--name", "^Kestrune 5" }).upToFirstOccurrenceOf ("\n", false, false);
            return m_window.isNotEmpty();
        }, 30000, 50);
        ASSERT_TRUE (m_window.isNotEmpty()) << "no window";
        m_pid = Xdo ({ "getwindowpid", m_window }).getIntValue();
        ASSERT_GT (m_pid, 0) << "the window names no process";
        // the splash stays a second over the window, taking clicks meant for it
        ASSERT_TRUE (WaitForSplashGone()) << "the splash stays";
        Settle();
    }

    // Waits until the program's message loop has handled what it was sent (see
    // WaitForMessageLoopIdle).
    void Settle() { WaitForMessageLoopIdle (m_pid); }

    // The shown file chooser titled `title`; empty while there is none.
    static juce::String ChooserWindow (const juce::String& title)
    {
        return Xdo ({ "search", "--onlyvisible", "--name", "^" + title + "$" }).upToFirstOccurrenceOf ("\n", false, false);
    }
    // Waits for the file chooser titled `title` and clicks its name box, under the file list of
    // the 600 x 500 chooser; returns the chooser's window, empty when none came.
    juce::String ClickChooserNameBox (const juce::String& title)
    {
        juce::String chooser;
        WaitUntil ([&] { return (chooser = ChooserWindow (title)).isNotEmpty(); }, 20000, 50);
        if (chooser.isEmpty())
            return {};
        Settle();
        Xdo ({ "mousemove", "--window", chooser, "325", "438" });
        Xdo ({ "click", "1", "getmouselocation" });
        Settle();
        return chooser;
    }

    // The splash is the program's one large visible window without a name (a tooltip has none
    // either).
    bool WaitForSplashGone()
    {
        return WaitUntil ([this] {
            juce::StringArray ids;
            ids.addLines (Xdo ({ "search", "--all", "--onlyvisible", "--pid", juce::String (m_pid), "--name", "" }));
            ids.removeEmptyStrings();
            bool splash = false;
            for (const auto& id : ids)
                if (Xdo ({ "getwindowname", id }).isEmpty())
                {
                    const auto r = WindowGeometry (id);
                    splash = splash || (r.getWidth() >= 200 && r.getHeight() >= 150);
                }
            return ! splash;
        }, 20000, 50);
    }

    void TearDown() override
    {
        if (m_process.isRunning())
            m_process.kill();
        // the raw grab (9 MB); the pictures a test keeps are PNG files
        if (m_home != juce::File())
            m_home.getChildFile ("screen.xwd").deleteFile();
    }

    // Scripted answers, one "title<TAB>result[<TAB>path]" per line.
    void Answer (const juce::StringArray& lines) { ASSERT_TRUE (m_answers.replaceWithText (lines.joinIntoString ("\n") + "\n")); }

    int Count (const juce::String& line) const
    {
        juce::StringArray lines;
        lines.addLines (m_log.loadFileAsString());
        int n = 0;
        for (const auto& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }

    // Waits until the log holds `n` lines equal to `line` (at most 20 s: on a loaded machine a
    // dialog the program opens may take longer than 10).
    bool WaitFor (const juce::String& line, int n)
    {
        return WaitUntil ([&] { return Count (line) >= n; }, 20000);
    }

    void Click (int x, int y)
    {
        // the pointer's query after the click returns once the server has sent the click on;
        // xdotool's own pause of a tenth of a second after it waits for nothing
        Xdo ({ "mousemove", juce::String (x), juce::String (y), "click", "--delay", "0", "1", "getmouselocation" });
        Settle();
    }

    // Keys to the focused window (an open menu takes them); focusMain first gives the
    // main window the focus. Each key goes once the program has handled the one before: a key
    // may open the menu or the dialog the next one is for.
    void Keys (const juce::String& keys, bool focusMain = true)
    {
        if (focusMain)
            Xdo ({ "windowfocus", "--sync", m_window });
        for (const auto& key : juce::StringArray::fromTokens (keys, " ", {}))
        {
            Xdo ({ "key", key, "getmouselocation" });
            Settle();
        }
    }

    juce::String Title() { return Xdo ({ "getwindowname", m_window }); }

    // The measuring converter beside the program; none in the sanitizer build, which leaves the
    // bench tools out.
    juce::File ConverterTool() const
    {
        const juce::File tool = juce::File (m_app).getParentDirectory().getChildFile ("musicxml_convert");
        return tool.existsAsFile() ? tool : juce::File();
    }
    // The converter turns the MusicXML file `in` into the score file `out`.
    void Convert (const juce::File& in, const juce::File& out)
    {
        juce::ChildProcess convert;
        ASSERT_TRUE (convert.start (juce::StringArray { ConverterTool().getFullPathName(), in.getFullPathName(), out.getFullPathName() }));
        convert.waitForProcessToFinish (60000);
        ASSERT_EQ (convert.getExitCode(), 0u);
    }

    // Ctrl+S (the first time through the chooser into `f`); waits until the file is written anew.
    void Save (const juce::File& f)
    {
        const auto before = StampOf (f);
        Answer ({ "Save Score As\t1\t" + f.getFullPathName() });
        Keys ("ctrl+s");
        WaitUntil ([&] { return StampOf (f) != before; }, 10000);
        Settle();
    }

    // A click at a point of a dialog's own area: its frame holds it 10 pixels in and 34 down.
    void ClickIn (juce::Point<int> frame, int x, int y, int clicks = 1)
    {
        Xdo ({ "mousemove", juce::String (frame.x + 10 + x), juce::String (frame.y + 34 + y), "click", "--repeat", juce::String (clicks),
               "--delay", clicks > 1 ? "60" : "0", "1", "getmouselocation" });
        Settle();
    }

    bool WaitForTitle (const juce::String& title)
    {
        return WaitUntil ([&] { return Title() == title; }, 20000, 50);
    }

    // The screen place of the window named `name` once it shows (waits up to 20 s).
    juce::Point<int> WindowAt (const juce::String& name)
    {
        juce::Point<int> at { -1, -1 };
        const bool shown = WaitUntil ([&] {
            const auto id = Xdo ({ "search", "--onlyvisible", "--name", "^" + name + "$" }).upToFirstOccurrenceOf ("\n", false, false);
            if (id.isEmpty())
                return false;
            juce::StringArray lines;
            lines.addLines (Xdo ({ "getwindowgeometry", "--shell", id }));
            at = { -1, -1 };
            for (const auto& l : lines)
            {
                if (l.startsWith ("X="))
                    at.x = l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
                else if (l.startsWith ("Y="))
                    at.y = l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            }
            return at.x >= 0 && at.y >= 0;
        }, 20000, 50);
        if (! shown)
            return { -1, -1 };
        Settle(); // drawn
        return at;
    }

    bool m_wizardAtStart = false;     // the New Score dialog opens when the program starts
    juce::String m_prefsFinding;      // a damaged preferences file of the fuzz findings in place of the usual one
    juce::String m_windowBounds = "0 0 1280 720"; // the main window's place at the start
    juce::String m_pluginPathsV3;     // the VST3 folders "Audio.settings" holds at the first start
    juce::String m_backgroundFinding; // a damaged picture of the fuzz findings as the user's "ScoreBackground.png"
    bool m_openScoreAtStart = false;  // the score is named on the command line
    bool m_startAtSetUp = true;       // false: the test starts the program itself
    juce::StringArray m_startAnswers; // the answers in place when the program starts
    juce::String m_app, m_window;
    int m_pid = 0; // the program's process
    juce::File m_home, m_log, m_answers, m_score;
    juce::ChildProcess m_process;
};
} // namespace

// How a screen part differs from its reviewed picture: the pixels that differ clearly, in all
// and in the worst square of kReferenceTile pixels (a missing icon or label shows there however
// small it is against the whole).
struct TReferenceDifference
{
    int total = -1; // -1: no grab, or the picture missing or of another size
    int worstTile = 0;
    juce::Point<int> worstAt;
};
constexpr int kReferenceTile = 32;

// Writes part of the screen to build/test-output/<name> and compares it with the reviewed
// picture tests/fixtures/views/<name>.
TReferenceDifference DifferingFromReference (const juce::Image& shot, const juce::Rectangle<int>& area, const juce::String& name)
{
    TReferenceDifference out;
    if (! shot.isValid())
        return out;
    const juce::Image part = shot.getClippedImage (area);
    const juce::File dir (KESTRUNE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    {
        juce::FileOutputStream stream (dir.getChildFile (name));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (part, stream);
    }
    const juce::Image reference = juce::ImageFileFormat::loadFrom (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("views/" + name));
    if (! reference.isValid() || reference.getBounds() != part.getBounds())
        return out;
    out.total = 0;
    for (int ty = 0; ty < part.getHeight(); ty += kReferenceTile)
        for (int tx = 0; tx < part.getWidth(); tx += kReferenceTile)
        {
            int tile = 0;
            for (int y = ty; y < std::min (ty + kReferenceTile, part.getHeight()); ++y)
                for (int x = tx; x < std::min (tx + kReferenceTile, part.getWidth()); ++x)
                {
                    const auto a = part.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                    const int d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                + std::abs (a.getBlue() - b.getBlue());
                    tile += d > 48 ? 1 : 0;
                }
            out.total += tile;
            // a menu title lights while the pointer rests on it
            if (ty >= kReferenceTile && tile > out.worstTile)
            {
                out.worstTile = tile;
                out.worstAt = { tx, ty };
            }
        }
    return out;
}

// The screen part looks like the reviewed picture: text rendering may move a few pixels
// between font versions, spread thinly; a missing or misdrawn control changes one place
// clearly. A window or menu still being drawn gets a few more grabs before the comparison counts.
template <typename Grab>
void ExpectLikeReference (Grab grab, const juce::Rectangle<int>& area, const juce::String& name)
{
    const int allowedTotal = area.getWidth() * area.getHeight() / 500;
    const int allowedTile = kReferenceTile * kReferenceTile / 8; // a missing icon fills most of a square
    TReferenceDifference diff;
    // a loaded machine can take seconds to map a menu's window
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (500);
        diff = DifferingFromReference (grab(), area, name);
        if (diff.total >= 0 && diff.total < allowedTotal && diff.worstTile < allowedTile)
            break;
    }
    ASSERT_GE (diff.total, 0) << "no screen grab, or tests/fixtures/views/" << name << " missing or of another size";
    EXPECT_LT (diff.total, allowedTotal) << "see build/test-output/" << name;
    EXPECT_LT (diff.worstTile, allowedTile) << "near " << diff.worstAt.toString() << " of build/test-output/" << name;
}

namespace
{
class DamagedPrefsProgramTest : public ProgramTest, public ::testing::WithParamInterface<const char*>
{
protected:
    DamagedPrefsProgramTest() { m_prefsFinding = GetParam(); }
};
} // namespace

// Damaged preferences files once hung every start (found by fuzzing, kept in
// tests/fixtures/fuzz-findings): a 40-byte one inside the framework's reader, one of 100,000
// attributes for 37 s. The program shows its window (the fixture waited for it), says once that
// it set the file aside, and keeps the file under a dated name.
TEST_P (DamagedPrefsProgramTest, StartsWithTheDefaultsAndSetsTheFileAside)
{
    const juce::String told = juce::String ((int) TModalRequest::kMessageBox) + "\tPreferences";
    ASSERT_TRUE (WaitFor (told, 1));
    const auto folder = m_home.getChildFile (".config/Tellwick/Kestrune 5");
    const auto aside = folder.findChildFiles (juce::File::findFiles, false, "Preferences.settings.damaged-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (aside[0].hasIdenticalContentTo (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (GetParam())));
    Settle(); // the start has run to its end: a second message would have come
    EXPECT_EQ (Count (told), 1);
    EXPECT_TRUE (m_process.isRunning());
}

INSTANTIATE_TEST_SUITE_P (Findings, DamagedPrefsProgramTest,
                          ::testing::Values ("prefs-hang-1.settings", "settings-attributes-hang-1.settings"));

namespace
{
// The most memory a start with a score may take at its peak (resident, VmHWM), in megabytes;
// AddressSanitizer takes about 400 MB more of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kStartPeakMb = 700.0;
#else
constexpr double kStartPeakMb = 150.0;
#endif

double PeakMegabytes (int pid)
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
    return -1.0;
}

class DamagedBackgroundProgramTest : public ProgramTest, public ::testing::WithParamInterface<const char*>
{
protected:
    DamagedBackgroundProgramTest()
    {
        m_backgroundFinding = GetParam();
        m_openScoreAtStart = true;
    }
};
} // namespace

// A damaged "ScoreBackground.png" in the support folder once crashed or hung every start inside
// the system picture libraries (found by fuzzing): the program shows the score over the
// built-in background and says once that the picture could not be read.
TEST_P (DamagedBackgroundProgramTest, StartsWithTheScoreAndSaysOnceThatThePictureIsUnreadable)
{
    const juce::String told = juce::String ((int) TModalRequest::kMessageBox) + "\tScore Background";
    ASSERT_TRUE (WaitFor (told, 1));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    Settle(); // the start has run to its end: a second message would have come
    EXPECT_EQ (Count (told), 1);
    EXPECT_TRUE (m_process.isRunning());
    // the cut 16384 x 16384 pictures once took a gigabyte from their headers alone
    const double peak = PeakMegabytes (m_pid);
    ASSERT_GT (peak, 0.0);
    EXPECT_LT (peak, kStartPeakMb);
}

INSTANTIATE_TEST_SUITE_P (Findings, DamagedBackgroundProgramTest,
                          ::testing::Values ("background-crash-1.png", "background-crash-2.png", "background-crash-3.png",
                                             "background-crash-4.png", "background-hang-1.png", "background-oom-1.png",
                                             "background-oom-2.png", "background-chunk-oom-1.png"));

TEST_F (ProgramTest, FileMenuOpenKeysAndQuitQuestion)
{
    // the window without a score: menu bar, toolbar with its icons, time display
    ExpectLikeReference ([this] { return Screenshot (m_home.getChildFile ("screen.xwd")); }, { 0, 0, 1280, 720 }, "main-window-empty.png");

    // the File menu, clicked; its picture is compared with the reviewed one
    Click (20, 12);
    ExpectLikeReference ([this] { return Screenshot (m_home.getChildFile ("screen.xwd")); }, { 0, 0, 420, 420 }, "file-menu.png");

    // Open... from the menu, answered with the fixture
    Answer ({ "Load Score\t1\t" + m_score.getFullPathName() });
    Keys ("Down Down Return", false);
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 1));
    EXPECT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    Settle();
    ExpectLikeReference ([this] { return Screenshot (m_home.getChildFile ("screen.xwd")); }, { 0, 0, 1280, 720 }, "main-window-score.png");
    {
        // the page pane shows the first page as the page drawing draws it at the window's zoom
        PageDrawing drawing;
        gFlags[kFlagPageImage] = 0; // drawn as on screen, with the placeholders of empty texts
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (m_score, gArtist, {}), 0);
        const juce::Image page = DrawScorePage (s, 0, 0, true);
        const auto screen = Screenshot (m_home.getChildFile ("screen.xwd"));
        ASSERT_TRUE (screen.isValid());
        const juce::Image shot = screen.getClippedImage ({ 0, 0, 1280, 716 }); // the window
        const auto match = FindPage (shot, page, { 0, 60, 120, 120 });
        DifferingFromReference (page, page.getBounds(), "program-page.png"); // written for review
        EXPECT_GT (match.compared, page.getWidth() * 500) << "the page shows at " << match.at.toString();
        EXPECT_LT (match.differing, match.compared / 100) << "the page shows at " << match.at.toString();
    }

    // Ctrl+O asks again; cancelled
    Answer ({ "Load Score\t0" });
    Keys ("ctrl+o");
    EXPECT_TRUE (WaitFor ("3\tLoad Score", 2));

    // Options > Show > Margin marks the score modified
    Click (424, 12);
    Keys ("Down Down Right Down Down Return", false);
    // quitting asks to save; Cancel keeps the program running
    Answer ({ "Close Score\t0" });
    Keys ("ctrl+q");
    ASSERT_TRUE (WaitFor ("1\tClose Score", 1));
    Settle();
    EXPECT_TRUE (m_process.isRunning());
    // No quits without saving, with exit code 0
    Answer ({ "Close Score\t-1" });
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit";
    EXPECT_EQ (m_process.getExitCode(), 0u);
    EXPECT_EQ (Count ("1\tClose Score"), 2);
}

TEST_F (ProgramTest, ExportAsMusicXmlFromTheFileMenu)
{
    // the score opened from the File menu
    Click (20, 12);
    Answer ({ "Load Score\t1\t" + m_score.getFullPathName() });
    Keys ("Down Down Return", false);
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 1));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    Settle();

    // File > Export > As MusicXML file, the chooser answered with out.xml
    const juce::File out = m_home.getChildFile ("out.xml");
    Answer ({ "Export as MusicXML file\t1\t" + out.getFullPathName() });
    Click (20, 12);
    // from the foot of the menu: Quit, Print, Save as Image, Load Image, then Export
    Keys ("Up Up Up Up Up Right Down Return", false);
    ASSERT_TRUE (WaitFor ("3\tExport as MusicXML file", 1));
    WaitUntil ([&] { return out.existsAsFile(); }, 10000);
    ASSERT_TRUE (out.existsAsFile());
    EXPECT_EQ (musicxml_schema::Validate (out), "");

    // the measuring tool reads it to a score with the same notes
    if (ConverterTool() == juce::File())
        GTEST_SKIP() << "musicxml_convert is not built";
    const juce::File converted = m_home.getChildFile ("converted.kstx");
    ASSERT_NO_FATAL_FAILURE (Convert (out, converted));
    const auto notesOf = [] (const juce::File& f) {
        juce::StringArray notes;
        CScore s;
        gActiveScore = gMainScore = &s;
        if (s.Open (f, gArtist, {}) != 0)
            return notes;
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (int b = 0; b < s.GetNumBars(); ++b)
                if (CTrkBar* tb = s.GetTrkBar (t, b))
                    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
                    {
                        auto* n = static_cast<CRawNote*> (it);
                        for (int h = 0; h < n->m_numParts; ++h)
                            notes.add (juce::String::formatted ("%d %d %d %d %d", t, b, n->GetClock(), n->GetVoice(), (int) n->GetHead (h)->pitch));
                    }
        gActiveScore = gMainScore = nullptr;
        return notes;
    };
    const auto expected = notesOf (m_score);
    EXPECT_FALSE (expected.isEmpty());
    EXPECT_EQ (notesOf (converted).joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

// The same MusicXML file opened in the program over another score and saved, and converted by the
// measuring tool, stores the same score: whole notes of one-pulse measures at the slots their
// own score's options give them, whatever the score shown before them says.
TEST_F (ProgramTest, AMusicXmlFileOpenedOverAnotherScoreSavesWhatTheConverterStores)
{
    if (ConverterTool() == juce::File())
        GTEST_SKIP() << "musicxml_convert is not built";
    // the score shown first leaves its single notes at the start of their measures
    const juce::File first = m_home.getChildFile ("uncentred.kstx");
    {
        juce::MemoryBlock packed;
        ASSERT_TRUE (m_score.loadFileAsData (packed));
        juce::MemoryInputStream in (packed, false);
        juce::GZIPDecompressorInputStream unzip (in);
        juce::String xml = unzip.readEntireStreamAsString();
        ASSERT_TRUE (xml.contains ("centerSingleNotes=\"1\""));
        xml = xml.replace ("centerSingleNotes=\"1\"", "centerSingleNotes=\"0\"");
        juce::FileOutputStream out (first);
        ASSERT_TRUE (out.openedOk());
        juce::GZIPCompressorOutputStream zip (out, 9);
        ASSERT_TRUE (zip.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8()));
    }
    // a part on two staves, a whole note on each in every 4/4 measure but the third (two halves)
    const juce::String whole = "<note><pitch><step>E</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type><staff>1</staff></note>"
                               "<backup><duration>4</duration></backup>"
                               "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><voice>2</voice><type>whole</type><staff>2</staff></note>";
    const juce::String halves = "<note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>"
                                "<note><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>"
                                "<backup><duration>4</duration></backup>"
                                "<note><pitch><step>F</step><octave>3</octave></pitch><duration>4</duration><voice>2</voice><type>whole</type><staff>2</staff></note>";
    juce::String measures;
    for (int m = 1; m <= 6; ++m)
        measures << "<measure number=\"" << m << "\">"
                 << (m == 1 ? "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                              "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                            : "")
                 << (m == 3 ? halves : whole) << "</measure>";
    const juce::File xml = m_home.getChildFile ("lone-notes.musicxml");
    ASSERT_TRUE (xml.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><work><work-title>Lone Notes</work-title></work>"
                                      "<part-list><score-part id=\"P1\"><part-name>Piano</part-name></score-part></part-list><part id=\"P1\">"
                                      + measures + "</part></score-partwise>\n"));

    // File > Open twice: the kstx score, then the MusicXML file while it is shown
    Click (20, 12);
    Answer ({ "Load Score\t1\t" + first.getFullPathName() });
    Keys ("Down Down Return", false);
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 1));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [uncentred]")) << Title();
    Settle();
    Answer ({ "Load Score\t1\t" + xml.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 2));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [lone-notes]")) << Title();
    Settle();
    const juce::File saved = m_home.getChildFile ("saved.kstx");
    Save (saved);
    ASSERT_TRUE (saved.existsAsFile());

    const juce::File converted = m_home.getChildFile ("converted.kstx");
    ASSERT_NO_FATAL_FAILURE (Convert (xml, converted));

    // each note with its slot, and each measure's width
    const auto stored = [] (const juce::File& f) {
        juce::StringArray rows;
        CScore s;
        if (s.Open (f, gArtist, {}) != 0)
            return rows;
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            rows.add ("measure " + juce::String (b) + " width " + juce::String (s.GetBar (b)->m_width));
            for (int t = 0; t < s.GetNumTracks(); ++t)
                if (CTrkBar* tb = s.GetTrkBar (t, b))
                    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
                    {
                        auto* n = static_cast<CRawNote*> (it);
                        for (int h = 0; h < n->m_numParts; ++h)
                            rows.add (juce::String::formatted ("%d %d clock %d slot %d voice %d pitch %d", t, b, n->GetClock(), n->GetSlot(),
                                                               n->GetVoice(), (int) n->GetHead (h)->pitch));
                    }
        }
        return rows;
    };
    const auto program = stored (saved), alone = stored (converted);
    ASSERT_EQ (program.size(), 6 + 13) << program.joinIntoString ("\n");
    // the first measure's whole note is centred by its own score's option, off the measure's start
    ASSERT_TRUE (program[1].contains (" 0 clock 0 slot ")) << program[1];
    EXPECT_GT (program[1].fromFirstOccurrenceOf (" slot ", false, false).getIntValue(), 0) << program[1];
    EXPECT_EQ (program.joinIntoString ("\n"), alone.joinIntoString ("\n"));
}

namespace
{
// The program started without a file and with the New Score dialog at start: the dialog and the
// key chooser are shown for real and clicked through their windows like a person does.
class WizardProgramTest : public ProgramTest
{
protected:
    WizardProgramTest()
    {
        m_wizardAtStart = true;
        m_startAnswers = { "New Score\treal", "Choose Key\treal" };
    }

};

// The dialog's page 0 places (its own coordinates): the lists from (220, 98) with rows of 18,
// the key button, the meter cells (31 wide at a pitch of 30) and Done at the top right.
constexpr int kListTop = 98, kRow = 18;
const juce::Point<int> kFolderList { 22, kListTop }, kTemplateList { 220, kListTop };
const juce::Point<int> kKeyButton { 659, 218 }, kSixEight { 502 + 8 * 30 + 15, 303 }, kDone { 830, 21 };
} // namespace

TEST_F (WizardProgramTest, StartingWithoutAFileShowsTheWizardWhoseClicksMakeTheScore)
{
    auto dialog = WindowAt ("New Score");
    ASSERT_GE (dialog.x, 0) << "no New Score window";
    {
        // page 0: "Basic" and "Piano" selected (their rows lit against the lists' own rows), and
        // the preview's page drawn in the main window beside the dialog
        juce::Image shot;
        const auto at = [&] (juce::Point<int> list, int row) {
            return shot.getPixelAt (dialog.x + 10 + list.x + 150, dialog.y + 34 + list.y + row * kRow + kRow / 2);
        };
        // a busy machine shows the window before its lists are painted: grab again until they are
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            shot = Screenshot (m_home.getChildFile ("screen.xwd"));
            ASSERT_TRUE (shot.isValid());
            if (at (kFolderList, 0) != at (kFolderList, 1))
                break;
            juce::Thread::sleep (500);
        }
        DifferingFromReference (shot, shot.getBounds(), "wizard-at-start.png"); // written for review
        EXPECT_NE (at (kFolderList, 0), at (kFolderList, 1)) << "Basic not selected";
        EXPECT_NE (at (kTemplateList, 0), at (kTemplateList, 1)) << "Piano not selected";
        EXPECT_EQ (at (kTemplateList, 1), at (kTemplateList, 5)) << "a second template selected";
        int paper = 0, ink = 0;
        for (int y = 80; y < std::min (dialog.y, 700); ++y)
            for (int x = 0; x < 1270; ++x)
            {
                const float b = shot.getPixelAt (x, y).getBrightness();
                paper += b > 0.97f ? 1 : 0;
                ink += b < 0.3f ? 1 : 0;
            }
        EXPECT_GT (paper, 20000) << "no page in the preview area";
        EXPECT_GT (ink, 200) << "nothing drawn on the preview's page";
    }

    // String Quartet, the key button, cell 10 of Choose Key (one sharp), the 6/8 cell, Done
    ClickIn (dialog, kTemplateList.x + 95, kTemplateList.y + kRow + kRow / 2);
    ClickIn (dialog, kKeyButton.x, kKeyButton.y);
    const auto chooser = WindowAt ("Choose Key");
    ASSERT_GE (chooser.x, 0) << "no Choose Key window";
    ClickIn (chooser, 10 + 90 + 44, 130 + 45); // the second cell of the second row ends the chooser
    ClickIn (dialog, kSixEight.x, kSixEight.y);
    ClickIn (dialog, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();

    // the document saved through the chooser holds the choices
    const juce::File saved = m_home.getChildFile ("Quartet.kstx");
    Answer ({ "New Score\treal", "Save Score As\t1\t" + saved.getFullPathName() });
    Keys ("ctrl+s");
    ASSERT_TRUE (WaitFor ("3\tSave Score As", 1));
    for (int waited = 0; waited < 10000 && ! saved.existsAsFile(); waited += 100)
        juce::Thread::sleep (100);
    ASSERT_TRUE (saved.existsAsFile());
    {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
        ASSERT_EQ (s.GetNumTracks(), 4);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (s.GetTrack (t)->GetKey(), 8) << "track " << t << ": one sharp";
        ASSERT_GT (s.GetNumBars(), 1);
        for (int b = 0; b < s.GetNumBars(); ++b)
            EXPECT_TRUE (s.GetBar (b)->m_meter.topNum == 6 && s.GetBar (b)->m_meter.botNum == 8) << "measure " << b;
        gActiveScore = gMainScore = nullptr;
    }

    // a fixture opened and closed, the last score closed: the wizard again, with the recent page
    Answer ({ "New Score\treal", "Load Score\t1\t" + m_score.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    Keys ("ctrl+w");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Quartet]")) << Title();
    Keys ("ctrl+w");
    dialog = WindowAt ("New Score");
    ASSERT_GE (dialog.x, 0) << "no New Score window after the last score closed";
    // four page buttons now: "Open Recent Score" second, its list's first row the fixture
    ClickIn (dialog, 90 + 170 + 80, 22);
    const auto recentShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    DifferingFromReference (recentShot, recentShot.getBounds(), "wizard-recent.png"); // written for review
    ClickIn (dialog, 50 + 145 + 10 + 100, 50 + 21 + kRow / 2, 2);
    EXPECT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
}

namespace
{
// The wizard's Piano score with the Preferences dialog shown for real.
class KeyboardWindowUndoProgramTest : public ProgramTest
{
protected:
    KeyboardWindowUndoProgramTest()
    {
        m_wizardAtStart = true;
        m_startAnswers = { "New Score\treal", "Preferences\treal" };
    }

    juce::File Prefs() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5/Preferences.settings"); }

    // The notes of the piano's measure `bar` (from 0) in the saved file `f`; -1 when it cannot be read.
    static int NotesIn (const juce::File& f, int bar)
    {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        int n = -1;
        if (s.Open (f, gArtist, {}) == 0 && s.GetTrkBar (0, bar) != nullptr)
        {
            n = 0;
            for (CScoreItem* it = nullptr; s.GetTrkBar (0, bar)->GetNextItem (it, NOTE_OBJ);)
                ++n;
        }
        gActiveScore = gMainScore = nullptr;
        return n;
    }

};
} // namespace

// A note entered from the on-screen keyboard is undone with Ctrl+Z typed while that window has
// the focus, and the Edit menu opens afterwards: the key no longer bounces between the windows
// until the stack runs out. The preference ticked on the way is on disk as soon as Done closes
// the dialog.
TEST_F (KeyboardWindowUndoProgramTest, AKeyboardWindowNoteIsUndoneAndTheEditMenuOpens)
{
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, kDone.x, kDone.y); // Piano
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();

    // Options > Preferences... (the menu's last entry), "Enter note directly in Step Input", Done
    Click (400, 12);
    Keys ("Up Return", false);
    const auto prefs = WindowAt ("Preferences");
    ASSERT_GE (prefs.x, 0) << "no Preferences window";
    ClickIn (prefs, 270 + 102, 270);
    ClickIn (prefs, 720 - 44, 21);
    bool written = false;
    for (int waited = 0; waited < 10000 && ! written; waited += 250)
    {
        written = Prefs().loadFileAsString().contains ("StepEnterTypedPitch=\"1\"");
        juce::Thread::sleep (250);
    }
    EXPECT_TRUE (written) << "the ticked preference is not on disk after Done";

    // measure 5 of the first system, the quarter (4), step input (Ctrl+Shift+I), then
    // Windows > Keyboard Window (the third entry from the foot)
    Click (900, 320);
    Keys ("4");
    Keys ("ctrl+shift+i");
    Click (562, 12);
    Keys ("Up Up Up Return", false);
    const auto keyboard = WindowAt ("Keyboard Window");
    ASSERT_GE (keyboard.x, 0) << "no Keyboard Window";
    // a white key of the octave above middle C (the window is 800 wide under a 20-pixel title)
    const juce::Point<int> key { keyboard.x + 441, keyboard.y + 160 };
    // A played key reaches the score through the MIDI input queue, which a timer empties: the
    // undo must come after the note is in measure 5, seen on the screen.
    const juce::Rectangle<int> measure { 840, 250, 160, 140 };
    // a click on the key, then measure 5 redrawn with its note
    auto playKey = [&] {
        const auto before = Screenshot (m_home.getChildFile ("screen.xwd"));
        if (! before.isValid())
            return false;
        Click (key.x, key.y);
        return WaitUntil ([&] {
            const auto now = Screenshot (m_home.getChildFile ("screen.xwd"));
            int changed = 0;
            for (int y = measure.getY(); now.isValid() && y < measure.getBottom(); ++y)
                for (int x = measure.getX(); x < measure.getRight(); ++x)
                    changed += now.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
            return changed > 150;
        }, 10000, 100);
    };
    EXPECT_TRUE (playKey()) << "the played key's note was not drawn in measure 5";
    // Ctrl+Z into the keyboard window, which the click gave the focus
    Keys ("ctrl+z", false);
    Click (68, 12); // Edit
    bool menuShown = false;
    for (int waited = 0; waited < 10000 && ! menuShown && m_process.isRunning(); waited += 250)
    {
        menuShown = Xdo ({ "search", "--onlyvisible", "--name", "^menu$" }).isNotEmpty();
        juce::Thread::sleep (250);
    }
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    EXPECT_TRUE (menuShown) << "one click did not open the Edit menu";
    Keys ("Escape", false);

    // saved: the undo took the note away; a second key's note is kept
    const juce::File saved = m_home.getChildFile ("Keyboard.kstx");
    Save (saved);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (NotesIn (saved, 4), 0) << "the undone note stayed";
    EXPECT_TRUE (playKey()) << "the second key's note was not drawn";
    Save (saved);
    EXPECT_EQ (NotesIn (saved, 4), 1) << "the keyboard entered no note";
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// The program ended without quitting: at the next start the backups of the scores it had
// open are offered, and "Open" opens them.
TEST_F (ProgramTest, BackupsAreOfferedAfterAnAbnormalEnd)
{
    // a run that saved one backup and was then killed, as a crash ends it
    const juce::File backup = m_home.getChildFile ("Documents/Tellwick/Kestrune 5/Auto Save/engraved-pages.kstx");
    for (int waited = 0; waited < 10000 && ! m_home.getChildFile (".config/Tellwick/Kestrune 5/Backups.list").existsAsFile(); waited += 100)
        juce::Thread::sleep (100);
    ASSERT_TRUE (backup.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (m_score.copyFileTo (backup));
    m_process.kill();
    WaitUntil ([this] { return ! m_process.isRunning(); }, 10000);
    const juce::File list = m_home.getChildFile (".config/Tellwick/Kestrune 5/Backups.list");
    ASSERT_TRUE (list.existsAsFile()) << "the killed run left no list of its backups";
    ASSERT_TRUE (list.appendText (backup.getFullPathName() + "\n"));

    Answer ({ "Recover Scores\t1" });
    ASSERT_NO_FATAL_FAILURE (StartProgram());
    ASSERT_TRUE (WaitFor ("0\tRecover Scores", 1)) << m_log.loadFileAsString();
    EXPECT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();

    // a normal quit leaves nothing to offer
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit";
    EXPECT_FALSE (list.existsAsFile());
}

// On a machine without a sound card the first start of a home shows Audio Settings once; the
// next start reads what that one stored and shows them no more.
TEST_F (ProgramTest, AudioSettingsShowOnlyAtTheFirstStartOfAHome)
{
    ASSERT_TRUE (WaitFor ("1\tAudio Settings", 1)) << m_log.loadFileAsString();
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit";
    EXPECT_TRUE (m_home.getChildFile (".config/Tellwick/Kestrune 5/Audio.settings").existsAsFile());

    ASSERT_NO_FATAL_FAILURE (StartProgram());
    EXPECT_EQ (Count ("1\tAudio Settings"), 1) << m_log.loadFileAsString();
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit";
}

namespace
{
// A display of the test's own with a window manager on it, for the child processes (the
// program, xdotool, xwd) while it lives; nothing when Xvfb or openbox is not installed.
class TManagedDisplay
{
public:
    TManagedDisplay()
    {
        if (! juce::File ("/usr/bin/Xvfb").existsAsFile() || ! juce::File ("/usr/bin/openbox").existsAsFile())
            return;
        // two window managers of one user started side by side lose each other's first windows:
        // the tests that bring their own take turns
        m_lock = ::open ("/tmp/kestrune-managed-display.lock", O_CREAT | O_RDWR, 0666);
        if (m_lock >= 0)
            ::flock (m_lock, LOCK_EX);
        int n = 300 + (int) (juce::Random::getSystemRandom().nextInt (400));
        while (juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists() || juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
            ++n;
        const juce::String name = ":" + juce::String (n);
        if (! m_server.start (juce::StringArray { "/usr/bin/Xvfb", name, "-screen", "0", "1920x1200x24", "-nolisten", "tcp" }, 0))
            return;
        WaitUntil ([n] { return juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists(); }, 5000);
        m_saved = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        ::setenv ("DISPLAY", name.toRawUTF8(), 1);
        m_manager.start (juce::StringArray { "/usr/bin/openbox" }, 0);
        // the manager is up once it names its check window on the root
        WaitUntil ([] { return Run ({ "/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"); }, 10000);
        m_on = true;
    }
    ~TManagedDisplay()
    {
        if (m_on)
        {
            ::setenv ("DISPLAY", m_saved.toRawUTF8(), 1);
            m_manager.kill();
            m_server.kill();
        }
        if (m_lock >= 0)
            ::close (m_lock); // lets the next one go
    }
    bool IsOn() const { return m_on; }

private:
    juce::ChildProcess m_server, m_manager;
    juce::String m_saved;
    bool m_on = false;
    int m_lock = -1;
};
} // namespace

// The Keyboard Window closed with its own close box comes back with Shift+K, in front, with
// its keys drawn where they were. Under a window manager, which takes the stay-on-top state
// from a window it stops showing.
TEST_F (ProgramTest, TheKeyboardWindowClosedByItsCloseBoxComesBackWithShiftK)
{
    m_process.kill();
    WaitUntil ([this] { return ! m_process.isRunning(); }, 10000);
    TManagedDisplay display;
    if (! display.IsOn())
        std::fputs ("no Xvfb or openbox: the test's own display, without a window manager\n", stderr);
    ASSERT_NO_FATAL_FAILURE (StartProgram());
    Answer ({ "Load Score\t1\t" + m_score.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 1));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    const auto shown = [] { return Xdo ({ "search", "--onlyvisible", "--name", "^Keyboard Window$" }).trim().isNotEmpty(); };
    Keys ("shift+k");
    const auto keyboard = WindowAt ("Keyboard Window");
    ASSERT_GE (keyboard.x, 0) << "Shift+K shows no Keyboard Window";
    // the keys under the 20-pixel title bar of the 800-wide window
    const juce::Rectangle<int> keys { keyboard.x + 20, keyboard.y + 40, 760, 160 };
    const auto before = Screenshot (m_home.getChildFile ("screen.xwd")).getClippedImage (keys).createCopy();
    ASSERT_TRUE (before.isValid());
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 720 }, "keyboard-window-shown.png"); // for review
    Click (keyboard.x + 800 - 10, keyboard.y + 10); // the close box
    ASSERT_TRUE (WaitUntil ([&] { return ! shown(); }, 20000, 50)) << "the close box left the window shown";

    Keys ("shift+k");
    // a new native window may be mapped where the window manager puts it before it moves to
    // its place (later on a loaded machine)
    juce::Point<int> back = WindowAt ("Keyboard Window");
    WaitUntil ([&] { return (back = WindowAt ("Keyboard Window")) == keyboard; }, 20000, 100);
    ASSERT_EQ (back, keyboard) << "back where it was";
    const auto shot = Screenshot (m_home.getChildFile ("screen.xwd"));
    DifferingFromReference (shot, { 0, 0, 1280, 720 }, "keyboard-window-back.png"); // for review
    const auto after = shot.getClippedImage (keys);
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_LT (differing, before.getWidth() * before.getHeight() / 50) << "the keys are not on the screen (behind the main window?)";
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// Under a window manager that echoes the window's place at every click (openbox), the score
// opened through the framework's own file chooser (typed name, Return), Ctrl+P and Ctrl+O take
// at once without a click on the page; after a pause a click on a menu title opens its menu,
// and moving along the titles opens the next ones. Before, the echo closed the menu the click
// had just opened, as if the title bar were dragged.
TEST_F (ProgramTest, AfterTheFileChooserKeysAndMenuTitlesTakeAtOnce)
{
    m_process.kill();
    WaitUntil ([this] { return ! m_process.isRunning(); }, 10000);
    TManagedDisplay display;
    if (! display.IsOn())
        GTEST_SKIP() << "needs Xvfb and openbox";
    ASSERT_NO_FATAL_FAILURE (StartProgram());
    Answer ({ "Load Score\treal" });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 1));
    // the name box clicked, the full path typed, and one Return opens it
    ASSERT_TRUE (ClickChooserNameBox ("Load Score").isNotEmpty()) << "no file chooser window";
    Xdo ({ "type", "--delay", "20", m_score.getFullPathName() });
    Keys ("Return", false);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    ASSERT_TRUE (ChooserWindow ("Load Score").isEmpty()) << "the chooser stays";

    // the keys go where the window manager put the focus: no click, no focus given by the test
    Keys ("ctrl+p", false);
    EXPECT_TRUE (WaitFor ("1\tPrint", 1)) << "Ctrl+P after the chooser was lost";
    Answer ({ "Load Score\t0" });
    Keys ("ctrl+o", false);
    EXPECT_TRUE (WaitFor ("3\tLoad Score", 2)) << "Ctrl+O after the chooser was lost";

    // menus: the window's own coordinates, the bar 18 high; Edit, then Score and Notes
    const auto menuX = [] {
        const auto id = Xdo ({ "search", "--onlyvisible", "--name", "^menu$" }).upToFirstOccurrenceOf ("\n", false, false);
        return id.isEmpty() ? -1 : WindowGeometry (id).getX();
    };
    const auto pointAt = [this] (int x) { Xdo ({ "mousemove", "--window", m_window, juce::String (x), "9" }); };
    int shown = -1;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        SCOPED_TRACE (attempt);
        Keys ("Escape", false);
        // a person's pause: no event comes in meanwhile (the old fault showed after three seconds,
        // not after two)
        juce::Thread::sleep (3000);
        pointAt (69);
        Xdo ({ "click", "1", "getmouselocation" });
        Settle();
        juce::Thread::sleep (300);
        const int edit = menuX();
        EXPECT_GE (edit, 0) << "one click on Edit opened no menu";
        if (edit < 0)
            continue;
        juce::Thread::sleep (3000);
        for (const int x : { 90, 110, 123 })
        {
            pointAt (x);
            juce::Thread::sleep (60);
        }
        Settle();
        juce::Thread::sleep (300);
        const int score = menuX();
        EXPECT_GT (score, edit) << "moving to Score did not open its menu";
        for (const int x : { 150, 185 })
        {
            pointAt (x);
            juce::Thread::sleep (60);
        }
        Settle();
        juce::Thread::sleep (300);
        shown = menuX();
        EXPECT_GT (shown, score) << "moving to Notes did not open its menu";
    }
    Keys ("Escape", false);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// The floating windows and the video view in the running program: Shift+K and Shift+V show
// them, Open in the video window loads the clip, and moving the cursor to bar 2 shows the
// frame of that bar's time.
TEST_F (ProgramTest, FloatingWindowsAndTheVideoFollowingTheCursor)
{
    Answer ({ "Load Score\t1\t" + m_score.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitFor ("3\tLoad Score", 1));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    Settle();

    Keys ("shift+k");
    EXPECT_NE (WindowAt ("Keyboard Window"), juce::Point<int> (-1, -1));
    Keys ("shift+v");
    const auto video = WindowAt ("Video Window");
    ASSERT_NE (video, juce::Point<int> (-1, -1));

    // Open sits right of the position slider in the transport's button row (view 320 x 240
    // under a title bar of 20)
    const juce::File clip = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("video/frames-640x360.mkv");
    Answer ({ "Choose Video or Audio file\t1\t" + clip.getFullPathName() });
    Click (video.x + 246, video.y + 20 + 170 + 38 + 14);
    ASSERT_TRUE (WaitFor ("3\tChoose Video or Audio file", 1));
    // the clip opens off the message loop and shows no sign of it until a frame is asked for:
    // a seek sent before is lost
    juce::Thread::sleep (1500);

    Keys ("shift+k"); // the keyboard window, centred too, covers the movie's upper half
    Keys ("ctrl+Right");
    double ms = 0.0;
    {
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (m_score, gArtist, {}), 0);
        ms = s.GetTimeAt (1, 0) - s.m_videoAtTime;
        gActiveScore = gMainScore = nullptr;
    }
    const int frame = (int) (ms / 1000.0 * 25.0);
    // the view is 320 x 320 at the quarter size: the picture's middle is 160, 70 + 90 below the
    // title; the frame shows once the view's timer has taken the seek and decoded it
    const auto frameIn = [&] (const juce::Image& shot) {
        const juce::Colour c = shot.getPixelAt (video.x + 160, video.y + 20 + 70 + 90);
        return c.getRed() + 256 * c.getGreen();
    };
    juce::Image screen;
    for (int waited = 0; waited < 20000; waited += 250)
    {
        screen = Screenshot (m_home.getChildFile ("screen.xwd"));
        if (screen.isValid() && std::abs (frameIn (screen) - frame) <= 1)
            break;
        juce::Thread::sleep (250);
    }
    ASSERT_TRUE (screen.isValid());
    {
        juce::FileOutputStream out (m_home.getChildFile ("video-window.png"));
        juce::PNGImageFormat().writeImageToStream (screen.getClippedImage ({ video.x, video.y, 400, 420 }), out);
    }
    EXPECT_NEAR (frameIn (screen), frame, 1) << "bar 2 starts at " << ms << " ms";

    Keys ("shift+F1");
    EXPECT_EQ (WindowAt ("List Window"), juce::Point<int> (800, 100));
}

namespace
{
// A saved score read back for the test's checks, the page drawing set up around it.
struct TReadBack
{
    PageDrawing drawing;
    CScore s;
    int error = 0;
    explicit TReadBack (const juce::File& f)
    {
        gActiveScore = gMainScore = &s;
        error = s.Open (f, gArtist, {});
    }
    ~TReadBack() { gActiveScore = gMainScore = nullptr; }
};

// A MIDI file named on the program's command line, as a file manager starts it: the program
// starts with it, its import table answered; the imported score saved beside it.
class MidiImportProgramTest : public ProgramTest
{
protected:
    MidiImportProgramTest() { m_startAtSetUp = false; }

    // `answer`: "1" imports at once, "real" shows the table.
    void StartWith (const juce::File& mid, const juce::String& answer)
    {
        Answer ({ "Importing " + mid.getFileName() + "\t" + answer });
        ASSERT_NO_FATAL_FAILURE (StartProgram ({ mid.getFullPathName() }));
    }

    // Once the import shows in the main window, Ctrl+S through the chooser into `saved`.
    void SaveImport (const juce::File& mid, juce::File& saved)
    {
        ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [" + mid.getFileNameWithoutExtension() + "]")) << Title();
        saved = mid.withFileExtension ("kstx");
        Save (saved);
        ASSERT_TRUE (saved.existsAsFile());
    }

    // `mid` opened at the start, the import dialog shown for real and left with its own Done
    // (at the top right of the 690-px wide dialog); the import saved into `saved`.
    void ImportWithTheDialogsDefaults (const juce::File& mid, juce::File& saved)
    {
        ASSERT_NO_FATAL_FAILURE (StartWith (mid, "real"));
        const auto dialog = WindowAt ("Importing " + mid.getFileName());
        ASSERT_GE (dialog.x, 0) << "no import window";
        ClickIn (dialog, 690 - 44, 21);
        ASSERT_NO_FATAL_FAILURE (SaveImport (mid, saved));
    }

    // `mid` imported at once, saved and read back: the one track the file holds.
    void ImportAndReadBack (const juce::File& mid, std::unique_ptr<TReadBack>& back)
    {
        ASSERT_NO_FATAL_FAILURE (StartWith (mid, "1"));
        juce::File saved;
        ASSERT_NO_FATAL_FAILURE (SaveImport (mid, saved));
        back = std::make_unique<TReadBack> (saved);
        ASSERT_EQ (back->error, 0);
        ASSERT_EQ (back->s.GetNumTracks(), 1);
    }
};
} // namespace

// A MIDI file opened at the start: the import options show for real, a click on the Violin
// row's Clef cell gives it the next clef, and the imported score keeps it, also once saved and
// opened again.
TEST_F (MidiImportProgramTest, MidiImportOptionsClickedThroughTheirWindow)
{
    const juce::File mid = m_home.getChildFile ("type1_round_trip.mid");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("midi/type1_round_trip.mid").copyFileTo (mid));
    ASSERT_NO_FATAL_FAILURE (StartWith (mid, "real"));
    const auto dialog = WindowAt ("Importing type1_round_trip.mid");
    ASSERT_GE (dialog.x, 0) << "no import window";

    // the table at (16, 80) under its 20-px header, rows of 22: the Violin row first, its Clef
    // cell after the Track (38) and Name (160) columns, 44 wide
    const juce::Rectangle<int> clefCell { dialog.x + 10 + 16 + 198, dialog.y + 34 + 100, 44, 22 };
    const auto before = Screenshot (m_home.getChildFile ("screen.xwd")).getClippedImage (clefCell);
    ClickIn (dialog, 16 + 198 + 22, 100 + 11);
    const auto after = Screenshot (m_home.getChildFile ("screen.xwd")).getClippedImage (clefCell);
    ASSERT_TRUE (before.isValid() && after.isValid());
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20) << "the cell's text did not change";

    // Done, at the top right of the 690-px wide dialog; the import ends in the main window
    ClickIn (dialog, 690 - 44, 21);
    juce::File saved;
    ASSERT_NO_FATAL_FAILURE (SaveImport (mid, saved));
    TReadBack back (saved);
    CScore& s = back.s;
    ASSERT_EQ (back.error, 0);
    ASSERT_EQ (s.GetNumTracks(), 2);
    EXPECT_EQ (s.GetTrack (0)->GetName (true), "Violin");
    EXPECT_EQ (s.GetTrack (0)->GetClef(), 1) << "bass after treble";
    EXPECT_EQ (s.GetTrack (1)->GetClef(), 1) << "the cello's own";
}

namespace
{
// The program with the test plug-ins' folder as its VST3 path in "Audio.settings".
class PluginProgramTest : public ProgramTest
{
protected:
    PluginProgramTest() { m_pluginPathsV3 = juce::File (KESTRUNE_TEST_PLUGINS_DIR).getFullPathName(); }

    juce::File AudioSettings() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5/Audio.settings"); }

    // The known list the program stored; null before it stored one.
    std::unique_ptr<juce::XmlElement> StoredPluginList() const
    {
        juce::PropertiesFile file (AudioSettings(), SettingsFileOptions());
        return file.getXmlValue ("pluginList");
    }

    // Waits until `count` (1 or more) popup menu windows show (a submenu opens right of its
    // parent) and gives the place of the rightmost; empty when they do not come within `ms`.
    juce::Rectangle<int> MenuWindows (int count, int ms = 10000)
    {
        for (int waited = 0; waited < ms; waited += 250)
        {
            juce::StringArray ids;
            ids.addLines (Xdo ({ "search", "--onlyvisible", "--name", "^menu$" }));
            ids.removeEmptyStrings();
            if (ids.size() == count)
            {
                juce::Rectangle<int> place;
                for (const auto& id : ids)
                {
                    const juce::Rectangle<int> r = WindowGeometry (id);
                    if (r.getX() >= place.getX())
                        place = r;
                }
                Settle(); // drawn
                return place;
            }
            juce::Thread::sleep (250);
        }
        return {};
    }

    bool WaitForWindowGone (const juce::String& name)
    {
        for (int waited = 0; waited < 10000; waited += 250)
        {
            if (Xdo ({ "search", "--onlyvisible", "--name", "^" + name + "$" }).isEmpty())
                return true;
            juce::Thread::sleep (250);
        }
        return false;
    }

    bool WaitForExit()
    {
        return m_process.waitForProcessToFinish (20000) && m_process.getExitCode() == 0;
    }
};

// The dialogs' places (their own coordinates): the Plugin Manager's "Scan VST 3 Plugins" and
// Done, the chooser's "Software Instrument" and Done.
const juce::Point<int> kScanVst3 { 340 + 75, 408 + 12 }, kManagerDone { 960 - 44, 21 };
const juce::Point<int> kSoftwareInstrument { 447 + 2 * 82 + 41, 30 + 16 }, kChooserDone { 856 - 44, 21 };
} // namespace

// A person scans the test plug-ins in the Plugin Manager and quits; started again, Insert
// Track offers KT Sine under its maker in the chooser, and the track made on it is saved with
// the plug-in's description and state; the saved score opened again plays it.
TEST_F (PluginProgramTest, AScannedPluginIsOfferedAfterARestartAndKeptInTheSavedScore)
{
    Answer ({ "Plugin Manager\treal" });
    Click (424, 12); // Options, then the menu right of it
    Keys ("Right Down Down Down Return", false);
    const auto manager = WindowAt ("Plugin Manager");
    ASSERT_GE (manager.x, 0) << "no Plugin Manager window";
    juce::String found;
    ClickIn (manager, kScanVst3.x, kScanVst3.y);
    for (int waited = 0; waited < 20000 && found != "KT Gain, KT Sine"; waited += 250)
    {
        juce::Thread::sleep (250);
        juce::StringArray names;
        if (const auto list = StoredPluginList())
            for (const auto* d : list->getChildIterator())
                names.addIfNotAlreadyThere (d->getStringAttribute ("name"));
        names.sort (false);
        found = names.joinIntoString (", ");
    }
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1920, 1200 }, "program-plugin-manager.png"); // for review
    ASSERT_EQ (found, "KT Gain, KT Sine") << "the scan's list";
    Settle(); // the scan's last repaint
    ClickIn (manager, kManagerDone.x, kManagerDone.y);
    ASSERT_TRUE (WaitForWindowGone ("Plugin Manager"));
    Keys ("ctrl+q");
    ASSERT_TRUE (WaitForExit()) << "the program did not quit";

    // started again: the score, then Tracks > Insert Track; the chooser and its device menu are
    // shown for real
    ASSERT_NO_FATAL_FAILURE (StartProgram());
    Answer ({ "Load Score\t1\t" + m_score.getFullPathName(), "Insert Instrument\treal", "\treal" });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [engraved-pages]")) << Title();
    const int tracksBefore = [this] {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        const int n = s.Open (m_score, gArtist, {}) == 0 ? s.GetNumTracks() : -1;
        gActiveScore = gMainScore = nullptr;
        return n;
    }();
    Click (20, 12); // File, then three menus right: Tracks
    Keys ("Right Right Right Down Return", false);
    const auto chooser = WindowAt ("Insert Instrument");
    ASSERT_GE (chooser.x, 0) << "no chooser window";
    // the device menu opens under the button at the first click: "None", then the maker, whose
    // submenu opens under the pointer and holds the one instrument (a menu over a dialog takes
    // no keys here: the mouse)
    ClickIn (chooser, kSoftwareInstrument.x, kSoftwareInstrument.y);
    const juce::Rectangle<int> menu = MenuWindows (1);
    ASSERT_FALSE (menu.isEmpty()) << "no device menu";
    // "Test Maker": its submenu opens once the pointer has rested on it a tenth of a second, as
    // the menu's timer sees it; the pointer moves on within the row if it does not
    juce::Rectangle<int> submenu;
    for (int move = 0; move < 3 && submenu.isEmpty(); ++move)
    {
        MovePointer (menu.getX() + 40 + 8 * move, menu.getBottom() - 12);
        submenu = MenuWindows (2, 4000);
    }
    ASSERT_FALSE (submenu.isEmpty()) << "no submenu under Test Maker";
    const auto submenuSeen = juce::Time::getMillisecondCounter();
    MovePointer (submenu.getX() + 10, submenu.getY() + 12);
    // a menu window takes no release as a choice within a quarter second of its opening (the
    // framework's guard against the press that opened it), as a person's click comes later
    juce::Thread::sleep (std::max (0, 300 - (int) (juce::Time::getMillisecondCounter() - submenuSeen)));
    Click (submenu.getX() + 40, submenu.getY() + 12); // "KT Sine (VST3)"
    bool closed = false;
    for (int waited = 0; waited < 5000 && ! closed; waited += 250)
    {
        closed = Xdo ({ "search", "--onlyvisible", "--name", "^menu$" }).isEmpty();
        if (! closed)
            juce::Thread::sleep (250);
    }
    EXPECT_TRUE (closed) << "the menu stays open";
    ClickIn (chooser, kChooserDone.x, kChooserDone.y);
    ASSERT_TRUE (WaitForWindowGone ("Insert Instrument"));
    const auto modified = StampOf (m_score);
    Keys ("ctrl+s");
    WaitUntil ([&] { return StampOf (m_score) != modified; }, 10000);
    Keys ("ctrl+q");
    ASSERT_TRUE (WaitForExit()) << "the program did not quit";

    // the saved file: one FILTER with KT Sine's description and a state
    const auto xml = testplugins::ReadScoreXml (m_score);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (testplugins::CheckKtSineFilters (*xml), 1) << "one FILTER for KT Sine";

    // opened again with the known list the scan stored: the new track's instrument is KT Sine,
    // and it sounds A4 at 440 Hz
    CScopedModalScript quiet ([] (const TModalRequest&) { return TModalAnswer {}; });
    CAudioEngine* const savedEngine = gAudioEngine;
    {
        CAudioEngine engine;
        const auto list = StoredPluginList();
        ASSERT_NE (list, nullptr);
        engine.GetKnownPlugins().recreateFromXml (*list);
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (m_score, gArtist, {}), 0);
        EXPECT_EQ (s.GetNumTracks(), tracksBefore + 1);
        juce::AudioProcessor* sine = nullptr;
        for (int t = 0; t < s.GetNumTracks(); ++t)
            if (const TBus* bus = s.GetTrack (t)->GetEngineInstrument();
                bus != nullptr && engine.GetPluginName (bus->GetSourceNode(), false) == "KT Sine (VST3)")
                sine = engine.GetNodeProcessor (bus->GetSourceNode());
        ASSERT_NE (sine, nullptr) << "no track plays KT Sine";
        constexpr double kRate = 44100.0;
        constexpr int kBlock = 512;
        sine->prepareToPlay (kRate, kBlock);
        std::vector<float> samples;
        juce::AudioBuffer<float> buffer (std::max ({ 1, sine->getTotalNumInputChannels(), sine->getTotalNumOutputChannels() }), kBlock);
        for (int block = 0; block < 44; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
            buffer.clear();
            sine->processBlock (buffer, midi);
            samples.insert (samples.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        }
        sine->releaseResources();
        int crossings = 0, first = -1, last = -1;
        for (size_t i = (size_t) kRate / 10; i < samples.size(); ++i)
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            {
                first = first < 0 ? (int) i : first;
                last = (int) i;
                ++crossings;
            }
        ASSERT_GT (crossings, 100) << "KT Sine is silent";
        EXPECT_NEAR ((crossings - 1) * kRate / (last - first), 440.0, 4.4);
        gActiveScore = gMainScore = nullptr;
    }
    gAudioEngine = savedEngine;
}

namespace
{
// The program with a window tall enough for the mixer's strips under the page.
class MixerProgramTest : public ProgramTest
{
protected:
    MixerProgramTest() { m_windowBounds = "0 0 1400 1100"; }


    // Waits until the screen's pixel at `p` passes `test` (up to `ms`).
    template <typename Test>
    bool WaitForPixel (juce::Point<int> p, Test test, int ms = 10000)
    {
        return WaitUntil ([&] {
            const auto shot = Screenshot (m_home.getChildFile ("screen.xwd"));
            return shot.isValid() && test (shot.getPixelAt (p.x, p.y));
        }, ms, 50);
    }

    // The screen as it is now, kept in the test's home for review.
    void KeepScreenshot (const juce::String& name)
    {
        const auto shot = Screenshot (m_home.getChildFile ("screen.xwd"));
        juce::FileOutputStream out (m_home.getChildFile (name));
        if (shot.isValid() && out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
};
} // namespace

// The two-track score on GM Player 1: the transport's Mixer button shows the mixer, its switch
// is put on "Audio", track 1's fader is dragged to half its travel and track 2's "M" clicked;
// Ctrl+S saves. The saved file holds both, and its export is quieter where track 1 plays by the
// player's volume law and silent where track 2 plays.
TEST_F (MixerProgramTest, TheMixerFadesAndMutesATrackAndCtrlSSavesIt)
{
    const juce::File score = m_home.getChildFile ("mixer-two-tracks.kstx");
    const juce::File original = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/mixer-two-tracks.kstx");
    ASSERT_TRUE (original.copyFileTo (score));
    Answer ({ "Load Score\t1\t" + score.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [mixer-two-tracks]")) << Title();
    Settle();
    const auto window = WindowGeometry (m_window);
    ASSERT_GE (window.getHeight(), 1000) << "the window's place: " << window.toString();

    // Places in the window, whose preferences keep the border of 16 px at the sides. The
    // transport sits under the 24-px menu bar from x 18, its buttons 40 x 30 in a toolbar of 50:
    // the Mixer button fifth from x 8 (library, tools, then score, data and mixer joined). The
    // mixer's pane starts at x 20 and ends 4 px above the window's foot; in it the info bar (280
    // wide) and the strips (80 wide, from x 4) about 426 px above the foot: the switch is the
    // fourth of the bar's buttons (100 x 26 at x 156, from 424 above the foot at a pitch of 30),
    // a strip's "M" (18 x 18) at (17, 158), its fader (40 x 145) at (19, 224).
    const int border = 16, left = window.getX() + border + 4, foot = window.getBottom() - 4;
    const juce::Point<int> mixerButton { window.getX() + border + 2 + 8 + 2 * 48 + 2 * 39 + 20, window.getY() + 24 + 1 + 10 + 15 };
    const juce::Rectangle<int> modeSwitch { left + 156, foot - 424 + 3 * 30, 100, 26 };
    const auto stripX = [&] (int i) { return left + 280 + 4 + 80 * i; };
    const auto red = [] (juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getGreen() + 60; };
    const auto yellow = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 120; };
    // the switch's red half is the mode in force: MIDI at the start, on the left
    const juce::Point<int> midiHalf { modeSwitch.getX() + 20, modeSwitch.getBottom() - 5 },
        audioHalf { modeSwitch.getRight() - 20, modeSwitch.getBottom() - 5 };

    Click (mixerButton.x, mixerButton.y);
    ASSERT_TRUE (WaitForPixel (midiHalf, red)) << "no mixer: see mixer-shown.png";
    KeepScreenshot ("mixer-shown.png");

    // "Audio" twice is still "Audio"
    Click (audioHalf.x, modeSwitch.getCentreY());
    ASSERT_TRUE (WaitForPixel (audioHalf, red)) << "the switch stays on MIDI";
    Click (audioHalf.x, modeSwitch.getCentreY());
    ASSERT_TRUE (WaitForPixel (audioHalf, red)) << "a second click turns it back";

    // Half the fader's travel must be hit to the pixel: the strips' row is found on the screen
    // by track 1's "M", whose dark top edge lies over its light face.
    juce::Rectangle<int> fader, mute;
    {
        const auto shot = Screenshot (m_home.getChildFile ("screen.xwd"));
        ASSERT_TRUE (shot.isValid());
        EXPECT_FALSE (red (shot.getPixelAt (midiHalf.x, midiHalf.y)));
        const int x = stripX (0) + 17 + 4, expected = foot - 426 + 158;
        int top = -1;
        for (int y = expected - 6; y <= expected + 6 && top < 0; ++y)
            if (shot.getPixelAt (x, y).getBrightness() < 0.25f && shot.getPixelAt (x, y + 1).getBrightness() > 0.7f)
                top = y;
        ASSERT_GE (top, 0) << "no M button near y " << expected << ": see mixer-shown.png";
        fader = { stripX (0) + 19, top - 158 + 224, 40, 145 };
        mute = { stripX (1) + 17, top, 18, 18 };
        ASSERT_FALSE (yellow (shot.getPixelAt (mute.getX() + 4, mute.getBottom() - 3))) << "track 2 is muted already";
    }

    // the thumb (radius 11) travels over the fader's height less 11 at each end, so its middle
    // row (72 of 145) is half the travel. Pressed on the thumb at its volume of 100, dragged there.
    const int fromY = fader.getY() + 11 + (int) std::lround ((1.0 - 100.0 / 127.0) * (fader.getHeight() - 22));
    const int toY = fader.getY() + fader.getHeight() / 2;
    MovePointer (fader.getCentreX(), fromY);
    Xdo ({ "mousedown", "1" });
    for (int i = 1; i <= 10; ++i)
    {
        juce::Thread::sleep (30);
        MovePointer (fader.getCentreX(), fromY + (toY - fromY) * i / 10);
    }
    Settle();
    Xdo ({ "mouseup", "1", "getmouselocation" });
    Settle();

    Click (mute.getCentreX(), mute.getCentreY());
    EXPECT_TRUE (WaitForPixel ({ mute.getX() + 4, mute.getBottom() - 3 }, yellow)) << "track 2's M is not lit";
    KeepScreenshot ("mixer-faded.png");

    juce::MemoryBlock before;
    ASSERT_TRUE (score.loadFileAsData (before));
    Keys ("ctrl+s");
    const bool saved = WaitUntil ([&] {
        juce::MemoryBlock now;
        return score.loadFileAsData (now) && now != before;
    }, 20000);
    ASSERT_TRUE (saved) << "Ctrl+S wrote nothing"; // written whole: into a temporary file, then renamed
    Settle();
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit (an unsaved change?)";
    EXPECT_EQ (m_process.getExitCode(), 0u);
    const juce::File kept = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("program-mixer-faded.kstx");
    score.copyFileTo (kept); // for review, and as the fixture when the program's output changes

    // reopened: track 1's MIDI volume is half the fader's 0-127, track 2 muted
    CScopedModalScript quiet ([] (const TModalRequest&) { return TModalAnswer {}; });
    struct TRestore
    {
        CAudioEngine* saved = gAudioEngine;
        ~TRestore() { gAudioEngine = saved; }
    } restore;
    {
        CAudioEngine engine;
        gAudioEngine = &engine;
        PageDrawing drawing;
        int volumeBefore = -1, volumeAfter = -1;
        {
            CScore s;
            ASSERT_EQ (s.Open (original, gArtist, {}), 0);
            // unset: the track sends the player's default of 100
            volumeBefore = s.GetTrack (0)->m_voices[0].volume == -1 ? 100 : s.GetTrack (0)->m_voices[0].volume;
        }
        {
            CScore s;
            ASSERT_EQ (s.Open (score, gArtist, {}), 0);
            ASSERT_EQ (s.GetNumTracks(), 2);
            volumeAfter = s.GetTrack (0)->m_voices[0].volume;
            EXPECT_TRUE (s.GetTrack (1)->IsMuted (-1));
            EXPECT_FALSE (s.GetTrack (0)->IsMuted (-1));
        }
        EXPECT_NEAR (volumeAfter, 64, 1) << "half the fader's travel";

        // the export of each: track 1 sounds over 0-4 s, track 2 over 4-8 s
        const auto dir = m_home.getChildFile ("audio");
        for (const auto* sub : { "original", "saved", "committed" })
            ASSERT_TRUE (dir.getChildFile (sub).createDirectory().wasOk());
        const auto was = audiotest::ExportLevels (engine, original, dir.getChildFile ("original"), { { 0.5, 3.5 }, { 5.0, 8.0 } });
        const auto now = audiotest::ExportLevels (engine, score, dir.getChildFile ("saved"), { { 0.5, 3.5 }, { 5.0, 8.0 } });
        ASSERT_EQ (was.size(), 2u);
        ASSERT_EQ (now.size(), 2u);
        EXPECT_GT (was[1], -50.0) << "track 2 is heard before it is muted";
        // the player's volume law (square), in centibels
        const double drop = (MSynPartBase::VolumeTable()[volumeAfter] - MSynPartBase::VolumeTable()[volumeBefore]) / 10.0;
        EXPECT_NEAR (was[0] - now[0], drop, 0.5) << "before " << was[0] << " dB, after " << now[0] << " dB";
        EXPECT_LT (now[1], -60.0) << "the muted track is silent";

        // the committed fixture is what the program saves
        const auto fixture = audiotest::ExportLevels (engine, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/mixer-faded.kstx"),
                                                      dir.getChildFile ("committed"), { { 0.5, 3.5 }, { 5.0, 8.0 } });
        ASSERT_EQ (fixture.size(), 2u);
        EXPECT_NEAR (fixture[0], now[0], 0.2) << "see build/test-output/program-mixer-faded.kstx";
        EXPECT_LT (fixture[1], -60.0);
    }
}

namespace
{
// A new user's first hour in the running program, as far as its road is mended: the wizard's
// Piano score, a triplet of eighths entered with the keys and the pencil, and a chord symbol
// entered by clicks on the Chords page; Ctrl+S; the saved file read back.
class FirstHourProgramTest : public ProgramTest
{
protected:
    FirstHourProgramTest()
    {
        m_wizardAtStart = true;
        m_startAnswers = { "New Score\treal" };
    }

    // The screen point of a clock of the piano's measure `bar` (from 0, on the first page) at a
    // staff position of its treble staff (or of the system's staff `staff`), dx pixels right of
    // its slot: the saved file's page drawn and found on the screen.
    juce::Point<int> PointOf (const juce::File& saved, int bar, int clock, int sPos, int dx = 0, int staffIndex = 0)
    {
        PageDrawing drawing;
        gFlags[kFlagPageImage] = 0; // drawn as on screen
        CScore s;
        gActiveScore = gMainScore = &s;
        juce::Point<int> at { -1, -1 };
        if (s.Open (saved, gArtist, {}) == 0 && bar < s.GetNumBars())
        {
            // drawn only to be found on the screen, the first time
            const juce::Image page = m_pageAt.x < 0 ? DrawScorePage (s, 0, 0, true) : juce::Image();
            CImageArtist measuring (s.GetScreenPageWidth(), s.GetScreenPageHeight());
            CArtist* kept = gArtist;
            gArtist = &measuring;
            CBar* b = s.GetBar (bar);
            CStaff* staff = b->GetLine()->GetStaff (staffIndex);
            const juce::Point<int> inPage { b->SlotToX (b->ClockToSlot (clock, false), staff) + dx,
                                            staff->SPosToY (b->GetPage(), sPos, 0, 0) };
            gArtist = kept;
            // the page stays where it is; found once, on the titles and staves of the new score
            if (m_pageAt.x < 0)
                if (const auto screen = Screenshot (m_home.getChildFile ("screen.xwd")); screen.isValid())
                    m_pageAt = FindPage (screen.getClippedImage ({ 0, 0, 1280, 716 }), page, { 0, 40, 420, 160 }).at;
            if (m_pageAt.x >= 0)
                at = m_pageAt + inPage;
        }
        gActiveScore = gMainScore = nullptr;
        return at;
    }

    // Done in the wizard (Piano), and the new score saved through the chooser into `saved`.
    void NewPianoScore (const juce::File& saved)
    {
        const auto wizard = WindowAt ("New Score");
        ASSERT_GE (wizard.x, 0) << "no New Score window";
        ClickIn (wizard, kDone.x, kDone.y);
        ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
        Settle(); // the tool panel slides in
        Save (saved);
        ASSERT_TRUE (saved.existsAsFile());
    }

    // Saves, then clicks a clock of measure `bar` at a staff position; false when the page was
    // not found on the screen.
    bool ClickAt (const juce::File& saved, int bar, int clock, int sPos, int dx = 0, int staffIndex = 0)
    {
        Save (saved);
        const auto p = PointOf (saved, bar, clock, sPos, dx, staffIndex);
        if (p.x < 0)
            return false;
        Click (p.x, p.y);
        return true;
    }

    // The arrow at a clock of measure `bar` (a staff position, dx pixels right of its slot), then
    // `keys` open the dialog `title`, shown for real: its place, { -1, -1 } when it does not show.
    juce::Point<int> DialogFromMeasure (const juce::File& saved, int bar, int clock, int sPos, int dx, const juce::String& keys,
                                        const juce::String& title)
    {
        Keys ("Escape");
        if (! ClickAt (saved, bar, clock, sPos, dx))
            return { -1, -1 };
        Answer ({ title + "\treal" });
        Keys (keys);
        return WindowAt (title);
    }

    // Text typed into the window that has the focus.
    void Type (const juce::String& text)
    {
        Xdo ({ "type", "--delay", "80", text }); // all that follows "type" would be typed
        Settle();
    }

    // A press at `from`, moved to `to` in steps as a hand moves, released there.
    void Drag (juce::Point<int> from, juce::Point<int> to)
    {
        MovePointer (from.x, from.y);
        Xdo ({ "mousedown", "1" });
        for (int i = 1; i <= 8; ++i)
        {
            juce::Thread::sleep (40);
            const auto p = from + (to - from) * i / 8;
            MovePointer (p.x, p.y);
        }
        Settle();
        Xdo ({ "mouseup", "1", "getmouselocation" });
        Settle();
    }

    juce::Point<int> m_pageAt { -1, -1 };
};
} // namespace

// The first save of a new score through the chooser: a full path into another folder typed in
// the name box, and one Return saves it there.
TEST_F (FirstHourProgramTest, AFullPathTypedInTheSaveChooserAndReturnSavesThere)
{
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    Settle();
    const juce::File folder = m_home.getChildFile ("elsewhere");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const juce::File target = folder.getChildFile ("Typed Path.kstx");
    Answer ({ "Save Score As\treal" });
    Keys ("ctrl+s");
    ASSERT_TRUE (ClickChooserNameBox ("Save Score As").isNotEmpty()) << "no file chooser window";
    Keys ("ctrl+a", false);
    Xdo ({ "type", "--delay", "20", target.getFullPathName() });
    Keys ("Return", false);
    EXPECT_TRUE (WaitUntil ([&] { return target.existsAsFile(); }, 20000)) << "nothing saved at the typed path";
    EXPECT_TRUE (WaitForTitle ("Kestrune 5 - [Typed Path]")) << Title();
    EXPECT_TRUE (ChooserWindow ("Save Score As").isEmpty()) << "the chooser stays";
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

class FirstStartProgramTest : public FirstHourProgramTest
{
protected:
    FirstStartProgramTest() { m_startAtSetUp = false; }
};

// The first start of a home: the Audio Settings shown without a sound card and closed by its
// Done, the new score made in the wizard and left untouched closes on Quit without the save
// question.
TEST_F (FirstStartProgramTest, QuittingRightAfterTheFirstStartAsksNothing)
{
    TManagedDisplay display;
    if (! display.IsOn())
        std::fputs ("no Xvfb or openbox: the test's own display, without a window manager\n", stderr);
    // a home of nothing but the answers
    ASSERT_TRUE (m_home.getChildFile (".config").deleteRecursively());
    Answer ({ "Audio Settings\treal", "New Score\treal" });
    ASSERT_NO_FATAL_FAILURE (StartProgram ({}, [this] {
        juce::String audio;
        WaitUntil ([&] { return (audio = Xdo ({ "search", "--onlyvisible", "--name", "^Audio Settings$" })
                                             .upToFirstOccurrenceOf ("\n", false, false)).isNotEmpty(); }, 30000, 50);
        ASSERT_TRUE (audio.isNotEmpty()) << "no Audio Settings window";
        WaitForMessageLoopIdle (Xdo ({ "getwindowpid", audio }).getIntValue()); // drawn and taking keys
        Xdo ({ "windowfocus", "--sync", audio });
        Xdo ({ "key", "Return" });
    }));
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    Settle();
    Answer ({ "Close Score\t-1" });
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit";
    EXPECT_EQ (Count ("1\tClose Score"), 0) << m_log.loadFileAsString();
}

TEST_F (FirstHourProgramTest, ATripletAndAChordEnteredByClicksAreInTheSavedFile)
{
    const juce::File saved = m_home.getChildFile ("First Hour.kstx");
    ASSERT_NO_FATAL_FAILURE (NewPianoScore (saved));

    // 8 and 3: the triplet eighth; three pencil clicks into the first beat
    Keys ("8");
    Keys ("3");
    for (int i = 0; i < 3; ++i)
    {
        const auto p = PointOf (saved, 0, 160 * i, -2 + i);
        ASSERT_GE (p.x, 0) << "the page was not found on the screen";
        Click (p.x, p.y);
        Save (saved);
    }

    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 716 }, "first-hour-triplet.png"); // for review

    // the Chords page (Ctrl+Shift+C), D typed there, the pencil over the first note, D and Return
    Keys ("ctrl+shift+c");
    Keys ("d");
    const auto over = PointOf (saved, 0, 0, 14, 3); // over the notehead, right of its slot
    ASSERT_GE (over.x, 0);
    Click (over.x, over.y);
    Keys ("D Return", false);
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    CTrkBar* tb = s.GetTrkBar (0, 0);
    std::vector<CRawHead*> notes;
    double filled = 0;
    juce::String items; // "n0:4t r480:3 ..." for the messages
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
        if (auto* r = static_cast<CRawHead*> (it); ! r->IsDeleted())
        {
            items << (r->IsRest() ? " r" : " n") << r->GetClock() << ":" << r->GetNoteIndex() << (r->m_tupletTop != 0 ? "t" : "");
            filled += r->GetDuration();
            if (r->IsAnyNote())
                notes.push_back (r);
        }
    ASSERT_EQ (notes.size(), 3u) << items;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (notes[i]->GetClock(), 160 * (int) i) << items;
        EXPECT_EQ (notes[i]->m_tupletTop, 3);
    }
    int tuplets = 0, chords = 0;
    juce::String shape;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, TUPLET_OBJ);)
        tuplets += it->IsDeleted() ? 0 : 1;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
        if (! it->IsDeleted())
        {
            ++chords;
            auto* f = static_cast<CGuitarFrame*> (it);
            EXPECT_EQ (f->GetChordName (nullptr), "D");
            EXPECT_EQ (f->GetClock(), 0);
            for (int j = 0; j < f->numStrings; ++j)
            {
                const int pos = f->fretPos[f->numStrings - 1 - j];
                shape << (j > 0 ? " " : "") << (pos < 0 ? juce::String ("x") : juce::String (pos == 0 ? 0 : pos + f->startFret));
            }
        }
    EXPECT_EQ (tuplets, 1) << "the triplet is bracketed";
    EXPECT_NEAR (filled, s.GetBar (0)->GetBarClocks(), 1.0) << "the measure is full";
    EXPECT_EQ (chords, 1);
    EXPECT_EQ (shape, "x x 0 2 3 2");
    gActiveScore = gMainScore = nullptr;
}

// A chord symbol typed over the first system under the Windows menu's drop-down, the menu opened
// over it by a click and closed by Escape: the page under the menu is drawn as before, the
// chord's name and the marks over its frame included. Before, the repaint of the room above the
// system drew nothing of that system, and the name stayed wiped until the page was scrolled.
TEST_F (FirstHourProgramTest, AMenuClosedOverTheChordAboveTheFirstSystemLeavesItDrawn)
{
    const juce::File saved = m_home.getChildFile ("Menu Over Chord.kstx");
    ASSERT_NO_FATAL_FAILURE (NewPianoScore (saved));
    // the Windows menu's title; its drop-down reaches about 170 pixels right of it
    const juce::Point<int> windowsMenu { 563, 12 };
    int bar = -1;
    juce::Point<int> over;
    for (int b = 0; b < 7 && bar < 0; ++b)
    {
        const auto p = PointOf (saved, b, 0, 14, 3);
        ASSERT_GE (p.x, 0) << "the page was not found on the screen";
        if (p.x > windowsMenu.x && p.x < windowsMenu.x + 110)
            bar = b, over = p;
    }
    ASSERT_GE (bar, 0) << "no measure of the first system under the Windows menu";
    Keys ("ctrl+shift+c");
    Keys ("d");
    Click (over.x, over.y);
    Keys ("D Return", false);
    Save (saved);
    Keys ("Escape");
    // the chord's name and frame: between the toolbar and the staff's top line
    const int topLine = PointOf (saved, bar, 0, 4).y;
    ASSERT_GT (topLine, 0);
    const juce::Rectangle<int> chord { over.x - 60, 110, 130, topLine - 6 - 110 };
    ASSERT_GT (chord.getHeight(), 40);
    const auto ink = [] (const juce::Image& shot, juce::Rectangle<int> part) {
        int n = 0;
        for (int y = part.getY(); y < part.getBottom(); ++y)
            for (int x = part.getX(); x < part.getRight(); ++x)
                n += shot.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
        return n;
    };
    const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> part) {
        int n = 0;
        for (int y = part.getY(); y < part.getBottom(); ++y)
            for (int x = part.getX(); x < part.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                n += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 60 ? 1 : 0;
            }
        return n;
    };
    const juce::Image before = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (before.isValid());
    ASSERT_GT (ink (before, chord), 60) << "no chord symbol drawn over the measure";

    Click (windowsMenu.x, windowsMenu.y);
    const juce::Image open = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (open.isValid());
    ASSERT_GT (differing (before, open, chord), chord.getWidth() * chord.getHeight() / 2) << "the menu does not cover the chord";
    Keys ("Escape", false);
    const juce::Image after = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (after.isValid());
    EXPECT_EQ (differing (before, after, chord), 0) << "ink before " << ink (before, chord) << ", after " << ink (after, chord);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

namespace
{
// The places the road clicks outside the page, in the 1280 x 720 window of a new home: the
// wizard's Show Tempo box and tempo field (its own coordinates), the Choose Key cell of two
// sharps and the 3/4 cell; the Dynamics palette's title, its p, f and crescendo cells; the
// Lyrics page's Measure field, text box and Apply; Set Tempo's Text box, text field and Done;
// Set Meter's 4/4 cell and Done.
const juce::Point<int> kPickupBox { 584, 242 }, kShowTempo { 442, 339 }, kWizardTempo { 777, 347 }, kTwoSharps { 10 + 2 * 90 + 44, 130 + 45 },
    kThreeFour { 502 + 3 * 30 + 15, 303 };
const juce::Point<int> kDynamicsTitle { 100, 643 }, kPianoCell { 128, 668 }, kForteCell { 212, 668 }, kCrescendoCell { 240, 696 };
const juce::Point<int> kLyricMeasure { 120, 171 }, kLyricText { 156, 280 }, kLyricApply { 247, 422 };
const juce::Point<int> kTempoShowText { 28, 173 }, kTempoText { 204, 172 }, kTempoDone { 390 - 44, 21 };
const juce::Point<int> kFourFour { 20 + 4 * 25 + 13, 118 + 17 }, kMeterDone { 400 - 44, 21 };
} // namespace

// The whole first hour: the wizard's Piano score in D major and 3/4 at 80 with "Andante" over
// it, eight measures entered with the pencil and the keys (a dotted half, a rest, a sharp, a flat,
// a triplet and a tie), p, a crescendo, f, a slur, four syllables and a D chord by clicks, then
// 4/4 from measure 5 and Rebar. Saved with Ctrl+S and opened again, the file holds it all; its
// print shows the tempo, its MIDI export plays louder through the crescendo and its MusicXML
// export names the wedge a crescendo.
TEST_F (FirstHourProgramTest, EightMeasuresWithMarkingsAndAMeterChangeAreInTheSavedFileAndItsMidi)
{
    Answer ({ "New Score\treal", "Choose Key\treal" });
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, kShowTempo.x, kShowTempo.y);
    ClickIn (wizard, kWizardTempo.x, kWizardTempo.y);
    Keys ("ctrl+a 8 0 Return", false);
    ClickIn (wizard, kKeyButton.x, kKeyButton.y);
    const auto chooser = WindowAt ("Choose Key");
    ASSERT_GE (chooser.x, 0) << "no Choose Key window";
    ClickIn (chooser, kTwoSharps.x, kTwoSharps.y);
    ClickIn (wizard, kThreeFour.x, kThreeFour.y);
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    Settle(); // the tool panel slides in
    const juce::File saved = m_home.getChildFile ("First Hour.kstx");
    Save (saved);
    ASSERT_TRUE (saved.existsAsFile());

    // "Andante" over the wizard's tempo: the arrow in measure 1, Set Tempo (Alt+')
    const auto tempo = DialogFromMeasure (saved, 0, 0, -2, 0, "alt+apostrophe", "Set Tempo");
    ASSERT_GE (tempo.x, 0) << "no Set Tempo window";
    ClickIn (tempo, kTempoShowText.x, kTempoShowText.y);
    ClickIn (tempo, kTempoText.x, kTempoText.y);
    Type ("Andante");
    ClickIn (tempo, kTempoDone.x, kTempoDone.y);

    // staff positions from the middle line (B4): E4 -4, F#4 -3, G4 -2, A4 -1, C#5 1, D5 2
    // 1: a dotted half (2 .)
    Keys ("2");
    Keys ("period");
    ASSERT_TRUE (ClickAt (saved, 0, 0, -1));
    // 2: B4, a quarter rest (R), A4
    Keys ("4");
    ASSERT_TRUE (ClickAt (saved, 1, 0, 0));
    Keys ("r");
    ASSERT_TRUE (ClickAt (saved, 1, 480, 0));
    Keys ("r");
    ASSERT_TRUE (ClickAt (saved, 1, 960, -1));
    // 3: G4 sharpened (S on the note just entered, which is selected), B4 flattened (F), A4
    ASSERT_TRUE (ClickAt (saved, 2, 0, -2));
    Keys ("s");
    ASSERT_TRUE (ClickAt (saved, 2, 480, 0));
    Keys ("f");
    ASSERT_TRUE (ClickAt (saved, 2, 960, -1));
    // 4: a triplet of eighths (8 3), F#4 G4 A4, then a half B4
    Keys ("8");
    Keys ("3");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (ClickAt (saved, 3, 160 * i, -3 + i));
    Keys ("2");
    ASSERT_TRUE (ClickAt (saved, 3, 480, 0));
    // 5 to 8 with the keys: the arrow at measure 5's start, step input (Ctrl+Shift+I), letters
    // and Return from C4: A4 three times, A4 tied to it (;), B4, C#5, D5, E5, F#5, a dotted half D5
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 4, 0, 1));
    Keys ("ctrl+shift+i");
    Keys ("4");
    Keys ("e a Return Return Return");
    Keys ("Return semicolon b Return c Return");
    Keys ("d Return e Return f Return");
    Keys ("2");
    Keys ("period");
    Keys ("d Return");
    Keys ("ctrl+shift+i");

    // the slur over measure 3: its first note, Shift and its last, Ctrl+L
    Keys ("Escape");
    Save (saved);
    const auto slurFrom = PointOf (saved, 2, 0, -2, 4), slurTo = PointOf (saved, 2, 960, -1, 4);
    Click (slurFrom.x, slurFrom.y);
    Xdo ({ "keydown", "shift" });
    Click (slurTo.x, slurTo.y);
    Xdo ({ "keyup", "shift" });
    Keys ("ctrl+l");

    // p under measure 1, a crescendo dragged under measures 6 and 7, f under measure 8
    Click (kDynamicsTitle.x, kDynamicsTitle.y);
    Click (kPianoCell.x, kPianoCell.y);
    ASSERT_TRUE (ClickAt (saved, 0, 0, -9, 4));
    Click (kCrescendoCell.x, kCrescendoCell.y);
    Save (saved);
    const auto wedgeFrom = PointOf (saved, 5, 0, -9, -2), wedgeTo = PointOf (saved, 6, 960, -9, 24);
    Drag (wedgeFrom, wedgeTo);
    Click (kForteCell.x, kForteCell.y);
    ASSERT_TRUE (ClickAt (saved, 7, 0, -9, 4));

    // four syllables from measure 1 on the Lyrics page
    Keys ("ctrl+shift+l");
    Click (kLyricMeasure.x, kLyricMeasure.y);
    Keys ("ctrl+a 1 Return", false);
    Click (kLyricText.x, kLyricText.y);
    Type ("Ear-ly morn-ing");
    Click (kLyricApply.x, kLyricApply.y);

    // the Chords page (Ctrl+Shift+C), D typed there, the pencil over the first note, D and Return
    Keys ("ctrl+shift+c");
    Keys ("d");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 14, 3));
    Keys ("D Return", false);

    // 4/4 from measure 5: the arrow in it, Ctrl+M, the 4/4 cell, Done
    const auto meter = DialogFromMeasure (saved, 4, 480, 11, -10, "ctrl+m", "Set Meter");
    ASSERT_GE (meter.x, 0) << "no Set Meter window";
    ClickIn (meter, kFourFour.x, kFourFour.y);
    ClickIn (meter, kMeterDone.x, kMeterDone.y);
    // the change keeps each measure's music, three beats in 4/4: Measures > Rebar (the second
    // entry from the menu's foot) moves it on from the cursor's measure
    Xdo ({ "windowfocus", "--sync", m_window });
    Click (258, 12);
    Keys ("Up Up Return", false);
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 716 }, "first-hour-road.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    // quit and opened again from the file
    Keys ("ctrl+q");
    ASSERT_TRUE (m_process.waitForProcessToFinish (20000)) << "the program did not quit (an unsaved change?)";
    ASSERT_NO_FATAL_FAILURE (StartProgram ({ saved.getFullPathName() }));
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [First Hour]")) << Title();
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 716 }, "first-hour-reopened.png"); // for review
    saved.copyFileTo (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("first-hour.kstx")); // for review

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    ASSERT_GE (s.GetNumBars(), 8);
    // the live items of kind `type` in track 0's measure `bar`
    const auto items = [&s] (int bar, int type) {
        std::vector<CScoreItem*> out;
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, type);)
            if (! it->IsDeleted())
                out.push_back (it);
        return out;
    };
    // every measure full for its meter: 3/4 to measure 4, 4/4 from 5
    std::vector<CRawHead*> notes; // the sounding notes in order
    std::vector<int> noteBars;
    juce::String all; // "|n0:4t r480:3 ..." per measure, for the messages
    for (int bar = 0; bar < 8; ++bar)
    {
        const TMeter& m = s.GetBar (bar)->m_meter;
        EXPECT_EQ (juce::String (m.topNum) + "/" + juce::String (m.botNum), bar < 4 ? "3/4" : "4/4") << "measure " << bar + 1;
        CTrkBar* tb = s.GetTrkBar (0, bar);
        double filled = 0;
        all << " |";
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (auto* r = static_cast<CRawHead*> (it); ! r->IsDeleted())
            {
                all << (r->IsRest() ? " r" : " n") << r->GetClock() << ":" << r->GetNoteIndex() << (r->m_tupletTop != 0 ? "t" : "")
                    << (r->IsAnyNote() ? "/" + juce::String (static_cast<CRawNote*> (r)->GetHead (0)->pitch) : juce::String());
                filled += r->GetDuration();
                if (r->IsAnyNote())
                {
                    notes.push_back (r);
                    noteBars.push_back (bar);
                }
            }
        // the music ends in measure 7 after Rebar: measure 8 is left empty, a measure rest
        if (bar < 7 || filled > 0)
        {
            EXPECT_NEAR (filled, s.GetBar (bar)->GetBarClocks(), 1.0) << "measure " << bar + 1 << " is not full:" << all;
        }
    }
    SCOPED_TRACE (all.toStdString());

    // the dotted half, the rest, the sharp and the flat, the tie
    ASSERT_GE (notes.size(), 4u);
    EXPECT_EQ (notes[0]->GetDuration(), 1440.0) << "the dotted half";
    int rests = 0, sharps = 0, flats = 0, tiesOut = 0;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 1)->GetNextNoteRest (it, { 0, 0 });)
        rests += ! it->IsDeleted() && static_cast<CRawHead*> (it)->IsRest() && it->GetClock() == 480 ? 1 : 0;
    for (CRawHead* n : notes)
    {
        const int pitch = static_cast<CRawNote*> (n)->GetHead (0)->pitch;
        sharps += pitch == 68 ? 1 : 0; // G#4
        flats += pitch == 70 ? 1 : 0;  // Bb4
        tiesOut += static_cast<CRawNote*> (n)->HasTieOut() ? 1 : 0;
    }
    EXPECT_EQ (rests, 1) << "the quarter rest of measure 2";
    EXPECT_EQ (sharps, 1);
    EXPECT_EQ (flats, 1);
    EXPECT_GE (tiesOut, 1) << "the tie";

    // the triplet: one bracket over three notes of measure 4
    const auto tuplets = items (3, TUPLET_OBJ);
    int inTriplet = 0;
    for (size_t i = 0; i < notes.size(); ++i)
        inTriplet += noteBars[i] == 3 && notes[i]->m_tupletTop == 3 ? 1 : 0;
    EXPECT_EQ (tuplets.size(), 1u) << "one triplet bracket";
    EXPECT_EQ (inTriplet, 3) << "three notes in it";

    // the slur, p in measure 1, f later, one crescendo wedge
    int slurs = 0, hairpins = 0, crescendos = 0;
    juce::StringArray dynamics;
    CHairpin* wedge = nullptr;
    int wedgeBar = -1;
    for (int bar = 0; bar < s.GetNumBars(); ++bar)
    {
        slurs += (int) items (bar, SLUR_OBJ).size();
        for (CScoreItem* it : items (bar, DYNAMIC_OBJ))
            dynamics.add (juce::String (gDynamicNames[static_cast<CDynamic*> (it)->GetKind()]) + "@" + juce::String (bar + 1) + ":"
                          + juce::String (it->GetClock()));
        for (CScoreItem* it : items (bar, HAIRPIN_OBJ))
        {
            ++hairpins;
            if (static_cast<CHairpin*> (it)->IsCrescendo())
            {
                ++crescendos;
                wedge = static_cast<CHairpin*> (it);
                wedgeBar = bar;
            }
        }
    }
    EXPECT_EQ (slurs, 1);
    // p under the first note, f under the last one (the dotted half D5), where Rebar took it
    const CRawHead* last = notes.back();
    EXPECT_EQ (static_cast<const CRawNote*> (last)->GetHead (0)->pitch, 74);
    const juce::String lastAt = juce::String (noteBars.back() + 1) + ":" + juce::String (last->GetClock());
    EXPECT_EQ (dynamics.joinIntoString (" "), "p@1:0 f@" + lastAt);
    EXPECT_EQ (hairpins, 1);
    ASSERT_EQ (crescendos, 1) << "a crescendo wedge";

    // the syllables on the first four notes
    juce::StringArray where, expected;
    for (int bar = 0; bar < 8; ++bar)
        for (CScoreItem* it : items (bar, LYRIC_OBJ))
            where.add (static_cast<CLyric*> (it)->GetText() + "@" + juce::String (bar + 1) + ":" + juce::String (it->GetClock()));
    const char* syllables[] = { "Ear", "ly", "morn", "ing" };
    for (size_t i = 0; i < 4; ++i)
        expected.add (juce::String (syllables[i]) + "@" + juce::String (noteBars[i] + 1) + ":" + juce::String (notes[i]->GetClock()));
    EXPECT_EQ (where.joinIntoString (" "), expected.joinIntoString (" "));

    // the tempo mark of measure 1: "Andante" and its figure, 80 a quarter
    std::vector<CTempo*> tempos;
    for (CScoreItem* it = nullptr; s.GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
        if (! it->IsDeleted())
            tempos.push_back (static_cast<CTempo*> (it));
    ASSERT_EQ (tempos.size(), 1u) << "one tempo mark in measure 1";
    EXPECT_EQ (tempos[0]->GetText(), "Andante");
    EXPECT_TRUE (tempos[0]->Has (CTempo::kShowText));
    EXPECT_TRUE (tempos[0]->Has (CTempo::kShowMetro));
    EXPECT_EQ (tempos[0]->m_displayedValue, 8000);

    // the chord on the first note
    const auto frames = items (0, GUITARFRAME_OBJ);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (static_cast<CGuitarFrame*> (frames[0])->GetChordName (nullptr), "D");
    EXPECT_EQ (frames[0]->GetClock(), 0);

    // printed: the tempo's text and figure on the page
    const juce::File pdf = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("first-hour.pdf"); // for review
    ASSERT_TRUE (PrintScoreToPdf (s, pdf));
    const auto printed = ::Run ({ "/usr/bin/pdftotext", pdf.getFullPathName(), "-" });
    EXPECT_TRUE (printed.contains ("Andante")) << printed;
    EXPECT_TRUE (printed.contains ("= 80")) << printed;

    // the MusicXML export names the wedge a crescendo
    const juce::File xml = m_home.getChildFile ("First Hour.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (&s, gArtist, xml));
    const auto exported = xml.loadFileAsString();
    EXPECT_TRUE (exported.contains ("<wedge type=\"crescendo\""));
    EXPECT_FALSE (exported.contains ("<wedge type=\"diminuendo\""));

    // the MIDI export: the note-ons from the wedge's start to its end rise
    int wedgeStart = 0, wedgeEnd = 0;
    {
        const auto ticksBefore = [&s] (int bar) {
            int t = 0;
            for (int b = 0; b < bar; ++b)
                t += s.GetBar (b)->GetBarClocks();
            return t;
        };
        CBar* startBar = s.GetBar (wedgeBar);
        CBar* endBar = s.GetBar (wedgeBar + wedge->GetEndBar());
        ASSERT_NE (endBar, nullptr);
        wedgeStart = ticksBefore (wedgeBar) + startBar->SlotToClock (wedge->GetSlot());
        wedgeEnd = ticksBefore (wedgeBar + wedge->GetEndBar()) + endBar->SlotToClock (wedge->GetEndSlot());
    }
    const juce::File mid = m_home.getChildFile ("First Hour.mid");
    {
        CScopedModalScript quiet ([] (const TModalRequest&) { return TModalAnswer {}; });
        ASSERT_TRUE (ExportMidiFile (&s, mid));
    }
    gActiveScore = gMainScore = nullptr;
    juce::MidiFile file;
    {
        juce::FileInputStream in (mid);
        ASSERT_TRUE (in.openedOk() && file.readFrom (in));
    }
    std::vector<std::pair<double, int>> ons; // (tick, velocity)
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            if (e->message.isNoteOn())
                ons.push_back ({ e->message.getTimeStamp(), e->message.getVelocity() });
    std::sort (ons.begin(), ons.end());
    juce::String velocities;
    std::vector<int> rising;
    for (const auto& [tick, velocity] : ons)
    {
        velocities << " " << (int) tick << ":" << velocity;
        if (tick >= wedgeStart && tick <= wedgeEnd)
            rising.push_back (velocity);
    }
    SCOPED_TRACE ("wedge " + std::to_string (wedgeStart) + "-" + std::to_string (wedgeEnd) + ", note-ons" + velocities.toStdString());
    ASSERT_GE (rising.size(), 3u) << "notes under the crescendo";
    for (size_t i = 1; i < rising.size(); ++i)
        EXPECT_GE (rising[i], rising[i - 1]) << "note " << i << " under the crescendo";
    EXPECT_GT (rising.back(), rising.front());
}

// The wizard's Piano score: f, mf and ff placed with the pencil under measures 4, 7 and 5 are
// saved in those measures and drawn there, and three Ctrl+Z take them off the file and the
// screen.
// A title and a composer typed in the wizard, then a chord symbol with its guitar frame typed
// over the first measure on the Chords page: the first system stands low enough that the
// chord's ink keeps below the title texts, across the page (the composer stands at the right).
TEST_F (FirstHourProgramTest, AChordFrameOverTheFirstSystemStandsBelowTheTitles)
{
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, 620, 84);
    Type ("Blue Lead");
    ClickIn (wizard, 620, 109);
    Type ("A. Tester");
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    Settle(); // the tool panel slides in
    const juce::File saved = m_home.getChildFile ("titled.kstx");
    Save (saved);
    const auto over = PointOf (saved, 0, 0, 14, 3);
    ASSERT_GE (over.x, 0) << "the page was not found on the screen";
    Keys ("ctrl+shift+c");
    Keys ("c");
    Click (over.x, over.y);
    Keys ("C m 7 Return Escape", false);
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    const juce::Image shot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (shot.isValid());
    DifferingFromReference (shot, { 0, 0, 1280, 716 }, "first-hour-chord-under-titles.png"); // for review

    int32_t titles[3][4] {};
    {
        PageDrawing drawing;
        gFlags[kFlagPageImage] = 0; // drawn as on screen
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
        DrawScorePage (s, 0, 0, true);
        std::memcpy (titles, (const void*) &s.GetPage (0)->m_titleRects[0][0], sizeof titles);
        gActiveScore = gMainScore = nullptr;
    }
    const int staffTop = PointOf (saved, 0, 0, 4).y;
    ASSERT_GT (titles[0][3], 0) << "no title drawn";
    ASSERT_GT (titles[2][3], 0) << "no composer drawn";
    // the chord's ink: the highest dark pixel over the measure's start, below the title's top
    int chordTop = -1;
    for (int y = m_pageAt.y + titles[0][1]; y < staffTop - 3 && chordTop < 0; ++y)
        for (int x = over.x - 20; x < over.x + 70 && chordTop < 0; ++x)
            if (shot.getPixelAt (x, y).getBrightness() < 0.5f)
                chordTop = y;
    ASSERT_GE (chordTop, 0) << "no chord symbol drawn over the first measure";
    EXPECT_GT (chordTop, m_pageAt.y + titles[0][1] + titles[0][3]) << "the chord symbol reaches into the title";
    EXPECT_GT (chordTop, m_pageAt.y + titles[2][1] + titles[2][3]) << "the chord symbol stands beside the composer";
}

TEST_F (FirstHourProgramTest, DynamicsInTheWizardsScoreGoIntoTheirMeasuresAndUndoTakesThemAway)
{
    const juce::File saved = m_home.getChildFile ("Dynamics.kstx");
    ASSERT_NO_FATAL_FAILURE (NewPianoScore (saved));

    struct TPlaced
    {
        juce::Point<int> cell;
        int bar;
        const char* name;
    };
    const juce::Point<int> kMezzoForteCell { 184, 668 }, kFortissimoCell { 240, 668 };
    const TPlaced placed[] = { { kForteCell, 3, "f" }, { kMezzoForteCell, 6, "mf" }, { kFortissimoCell, 4, "ff" } };
    Click (kDynamicsTitle.x, kDynamicsTitle.y);
    std::vector<juce::Point<int>> at;
    for (const auto& p : placed)
    {
        Click (p.cell.x, p.cell.y);
        Save (saved);
        at.push_back (PointOf (saved, p.bar, 0, -9, 4));
        ASSERT_GE (at.back().x, 0) << "the page was not found on the screen";
        Click (at.back().x, at.back().y);
    }
    Save (saved);
    // the live dynamics of the file as "name@measure", and the dark pixels around each place
    const auto dynamicsIn = [&saved] {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        juce::StringArray out;
        if (s.Open (saved, gArtist, {}) == 0)
            for (int bar = 0; bar < s.GetNumBars(); ++bar)
            {
                CTrkBar* tb = s.GetTrkBar (0, bar);
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, DYNAMIC_OBJ);)
                    if (! it->IsDeleted())
                        out.add (juce::String (gDynamicNames[static_cast<CDynamic*> (it)->GetKind()]) + "@" + juce::String (bar + 1));
            }
        gActiveScore = gMainScore = nullptr;
        return out.joinIntoString (" ");
    };
    const auto inkAt = [this] (juce::Point<int> p) {
        const auto shot = Screenshot (m_home.getChildFile ("screen.xwd"));
        int ink = 0;
        for (int y = p.y - 12; y < p.y + 12; ++y)
            for (int x = p.x - 6; x < p.x + 24; ++x)
                ink += shot.isValid() && shot.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        return ink;
    };
    EXPECT_EQ (dynamicsIn(), "f@4 ff@5 mf@7");
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 716 }, "wizard-dynamics.png"); // for review
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_GT (inkAt (at[i]), 20) << placed[i].name << " is not drawn under measure " << placed[i].bar + 1;

    Keys ("ctrl+z");
    Keys ("ctrl+z");
    Keys ("ctrl+z");
    Save (saved);
    EXPECT_EQ (dynamicsIn(), "");
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ (inkAt (at[i]), 0) << placed[i].name << " stays on the screen after its undo";
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

namespace
{
// The second hour: the wizard's orchestra, step input in the clarinet, the last measure deleted
// through the real dialog, Ctrl+S and the MusicXML export under a ".musicxml" name.
class SecondHourProgramTest : public FirstHourProgramTest
{
protected:
    // tall enough for the orchestra's strings under its winds
    SecondHourProgramTest()
    {
        m_startAnswers = { "New Score\treal" };
        m_windowBounds = "0 0 1280 1180";
    }
};

// The Delete Measure dialog's from field and its Done button (its own coordinates).
const juce::Point<int> kDeleteFrom { 160, 20 }, kDeleteDone { 390 - 44, 21 };
} // namespace

TEST_F (SecondHourProgramTest, AQuarterTripletInTheOrchestrasClarinetTheLastMeasureDeletedAndTheExport)
{
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, kFolderList.x + 95, kFolderList.y + kRow + kRow / 2); // "Orchestra"
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    Settle(); // the tool panel slides in
    const juce::File saved = m_home.getChildFile ("Second Hour.kstx");
    Save (saved);
    ASSERT_TRUE (saved.existsAsFile());
    int bars = 0, violin = -1;
    {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
        ASSERT_EQ (s.GetNumTracks(), 14);
        EXPECT_EQ (s.GetTrack (2)->GetName (true), "Clarinet");
        EXPECT_EQ (s.GetTrack (2)->m_transposeSteps, 2);
        EXPECT_EQ (s.GetTrack (4)->m_transposeSteps, 7);
        EXPECT_EQ (s.GetTrack (2)->m_rangeLow, 50);
        EXPECT_EQ (s.GetTrack (2)->m_rangeHigh, 91);
        for (int i = 0; i < s.GetNumTracks() && violin < 0; ++i)
            violin = s.GetTrack (i)->GetName (true).startsWith ("Violin") ? i : -1;
        bars = s.GetNumBars();
        gActiveScore = gMainScore = nullptr;
    }
    ASSERT_GT (bars, 2);

    // the arrow in the clarinet's first measure; step input: 4 3, C D E, 3, 2 F
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 1, 0, 2));
    Keys ("ctrl+shift+i");
    Keys ("4 3");
    Keys ("c Return d Return e Return");
    Keys ("3 2");
    Keys ("f Return");
    Keys ("ctrl+shift+i");

    // the violin: four quarters by step input; the Groups palette's 8va on its first note
    ASSERT_GE (violin, 0) << "no violin in the template";
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 1, 0, violin));
    Keys ("ctrl+shift+i");
    Keys ("4");
    Keys ("g Return a Return b Return c Return");
    Keys ("ctrl+shift+i");
    Keys ("Escape");
    const auto firstViolinNote = [&] (int& pitch) {
        Save (saved);
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        CRawNote* note = nullptr;
        if (s.Open (saved, gArtist, {}) == 0)
            for (CScoreItem* it = nullptr; note == nullptr && s.GetTrkBar (violin, 0)->GetNextAnyNote (it);)
                note = static_cast<CRawNote*> (it);
        int sPos = 0;
        if (note != nullptr)
        {
            sPos = note->GetHead (0)->sPos;
            pitch = note->GetHead (0)->pitch;
        }
        gActiveScore = gMainScore = nullptr;
        return note != nullptr ? sPos : -1000;
    };
    int written = -1;
    const int head = firstViolinNote (written);
    ASSERT_GT (head, -1000) << "no note in the violin's first measure";
    const juce::Point<int> kOttavaCell { 268, 405 };
    Answer ({ "Edit Ottava\t1" });
    const auto at = PointOf (saved, 0, 0, head, 0, violin);
    ASSERT_GE (at.x, 0) << "the violin's note is not on the screen";
    // the note clicked, the cell puts the line over it
    Click (at.x, at.y);
    Click (kOttavaCell.x, kOttavaCell.y);
    Click (at.x, at.y);
    Save (saved);

    // the Articulations palette's fermata cell, the clarinet's half note; its accent cell, the
    // same note, which has the fermata by then
    const auto halfNoteHead = [&] {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        int sPos = -1000;
        if (s.Open (saved, gArtist, {}) == 0)
            for (CScoreItem* it = nullptr; s.GetTrkBar (2, 0)->GetNextAnyNote (it);)
                if (static_cast<CRawNote*> (it)->GetClock() == 960)
                    sPos = static_cast<CRawNote*> (it)->GetHead (0)->sPos;
        gActiveScore = gMainScore = nullptr;
        return sPos;
    };
    const int halfSPos = halfNoteHead();
    ASSERT_GT (halfSPos, -1000) << "no half note at beat 3 of the clarinet";
    const auto half = PointOf (saved, 0, 960, halfSPos, 0, 2);
    ASSERT_GE (half.x, 0) << "the clarinet's half note is not on the screen";
    const juce::Point<int> kAccentCell { 43, 493 }, kFermataCell { 268, 549 };
    Keys ("Escape");
    Click (kFermataCell.x, kFermataCell.y);
    Click (half.x, half.y);
    Click (kAccentCell.x, kAccentCell.y);
    Click (half.x, half.y);
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1180 }, "second-hour-marks.png"); // for review

    // Measures > Delete Measure, the real dialog: from the last measure, Done
    Keys ("Escape");
    Answer ({ "Delete Measure\treal" });
    Click (258, 12);
    Keys ("Down Down Return", false);
    const auto dialog = WindowAt ("Delete Measure");
    ASSERT_GE (dialog.x, 0) << "no Delete Measure window";
    ClickIn (dialog, kDeleteFrom.x, kDeleteFrom.y);
    juce::String digits;
    for (const auto c : juce::String (bars))
        digits << juce::String::charToString (c) << " ";
    Keys ("ctrl+a " + digits + "Tab", false);
    ClickIn (dialog, kDeleteDone.x, kDeleteDone.y);

    // Ctrl+S, then File > Export > As MusicXML file into a name ending in ".musicxml"
    Keys ("ctrl+s");
    Settle();
    const juce::File out = m_home.getChildFile ("second-hour.musicxml");
    Answer ({ "Export as MusicXML file\t1\t" + out.getFullPathName() });
    Click (20, 12);
    Keys ("Up Up Up Up Up Right Down Return", false);
    ASSERT_TRUE (WaitFor ("3\tExport as MusicXML file", 1));
    WaitUntil ([&] { return out.existsAsFile(); }, 10000);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    EXPECT_FALSE (out.withFileExtension ("xml").exists()) << "the typed name is kept";
    ASSERT_TRUE (out.existsAsFile());

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    EXPECT_EQ (s.GetNumBars(), bars - 1) << "one measure fewer";
    CTrkBar* tb = s.GetTrkBar (2, 0);
    juce::String items;
    std::vector<CRawHead*> notes;
    for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
        if (auto* r = static_cast<CRawHead*> (it); ! r->IsDeleted())
        {
            items << (r->IsRest() ? " r" : " n") << r->GetClock() << ":" << r->GetNoteIndex() << (r->m_tupletTop != 0 ? "t" : "");
            if (r->IsAnyNote())
                notes.push_back (r);
        }
    EXPECT_EQ (items, " n0:3t n320:3t n640:3t n960:2");
    ASSERT_EQ (notes.size(), 4u);
    juce::String marks;
    for (int i = 0; i < notes[3]->GetNumMarks(); ++i)
    {
        const int type = notes[3]->GetMark (i)->type;
        marks << " " << (notes[3]->GetMark (i)->IsFermata() ? "fermata" : type == 16 || type == 17 ? "accent" : juce::String (type));
    }
    EXPECT_EQ (marks, " fermata accent") << "the half note's marks";
    int tuplets = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, TUPLET_OBJ);)
        tuplets += it->IsDeleted() ? 0 : 1;
    EXPECT_EQ (tuplets, 1) << "one tuplet record for the triplet";
    EXPECT_EQ (s.GetTrack (2)->m_transposeSteps, 2);
    EXPECT_EQ (s.GetTrack (4)->m_transposeSteps, 7);
    // the violin's first note sounds an octave up under the 8va
    CTrkBar* vb = s.GetTrkBar (violin, 0);
    int ottavas = 0;
    for (CScoreItem* it = nullptr; vb->GetNextItem (it, OTTAVA_OBJ);)
        ottavas += it->IsDeleted() ? 0 : 1;
    EXPECT_EQ (ottavas, 1);
    const juce::File mid = m_home.getChildFile ("second-hour.mid");
    {
        CScopedModalScript quiet ([] (const TModalRequest&) { return TModalAnswer {}; });
        ASSERT_TRUE (ExportMidiFile (&s, mid));
    }
    gActiveScore = gMainScore = nullptr;
    juce::MidiFile midi;
    {
        juce::FileInputStream in (mid);
        ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    }
    juce::StringArray atStart;
    for (int tr = 0; tr < midi.getNumTracks(); ++tr)
        for (const auto* e : *midi.getTrack (tr))
            if (e->message.isNoteOn() && e->message.getTimeStamp() == 0.0)
                atStart.add (juce::String (e->message.getNoteNumber()));
    EXPECT_TRUE (atStart.contains (juce::String (written + 12))) << "sounding at the start: " << atStart.joinIntoString (" ");
    EXPECT_FALSE (atStart.contains (juce::String (written))) << "sounding at the start: " << atStart.joinIntoString (" ");

    // the export writes each part's meter once, and the clarinet's half note its two marks
    auto doc = juce::parseXML (out);
    ASSERT_NE (doc, nullptr);
    int parts = 0;
    for (auto* part : doc->getChildWithTagNameIterator ("part"))
    {
        if (parts == 2)
        {
            juce::String halfMarks;
            if (auto* m = part->getChildByName ("measure"))
                for (auto* n : m->getChildWithTagNameIterator ("note"))
                    if (auto* type = n->getChildByName ("type"); type != nullptr && type->getAllSubText() == "half")
                        if (auto* notations = n->getChildByName ("notations"))
                        {
                            halfMarks << (notations->getChildByName ("fermata") != nullptr ? " fermata" : "");
                            if (auto* a = notations->getChildByName ("articulations"))
                                halfMarks << (a->getChildByName ("accent") != nullptr ? " accent" : "");
                        }
            EXPECT_EQ (halfMarks, " fermata accent") << part->getStringAttribute ("id");
        }
        int times = 0;
        for (auto* m : part->getChildWithTagNameIterator ("measure"))
            if (auto* a = m->getChildByName ("attributes"))
                times += a->getChildByName ("time") != nullptr ? 1 : 0;
        EXPECT_EQ (times, 1) << part->getStringAttribute ("id");
        ++parts;
    }
    EXPECT_EQ (parts, 14);
}

// A MIDI file of a piano part holding only bass notes, opened as a file manager opens it: the
// import's table answered with Import, the score saved; its lower staff is in the bass clef and
// no note needs more than two ledger lines.
namespace
{
// A format 1 MIDI file at 480 ticks a quarter: an empty conductor track and one named track of
// notes (pitch, start tick, length in ticks).
struct TMidiNote
{
    uint8_t pitch;
    uint32_t start, length;
};

struct TMidiTrack
{
    const char* name;
    uint8_t program;
    std::vector<TMidiNote> notes;
};

// A format 1 file of an empty conductor track and the named tracks.
bool WriteMidiTracks (const juce::File& mid, const std::vector<TMidiTrack>& tracks)
{
    juce::MemoryOutputStream file;
    const auto be32 = [&file] (uint32_t v) { for (int i = 3; i >= 0; --i) file.writeByte ((char) (v >> (8 * i))); };
    const uint8_t end[] = { 0x00, 0xff, 0x2f, 0x00 };
    file.write ("MThd", 4);
    be32 (6);
    const uint8_t header[] = { 0, 1, 0, (uint8_t) (tracks.size() + 1), 0x01, 0xe0 }; // format 1, 480 a quarter
    file.write (header, sizeof header);
    file.write ("MTrk", 4);
    be32 (4);
    file.write (end, sizeof end);
    for (const TMidiTrack& t : tracks)
    {
        juce::MemoryOutputStream track;
        const auto delta = [&track] (uint32_t v) {
            uint8_t b[5];
            int n = 0;
            b[n++] = (uint8_t) (v & 0x7f);
            while ((v >>= 7) != 0)
                b[n++] = (uint8_t) (0x80 | (v & 0x7f));
            while (n > 0)
                track.writeByte ((char) b[--n]);
        };
        const uint8_t nameLength = (uint8_t) std::strlen (t.name);
        const uint8_t nameHead[] = { 0x00, 0xff, 0x03, nameLength };
        track.write (nameHead, sizeof nameHead);
        track.write (t.name, nameLength);
        const uint8_t patch[] = { 0x00, 0xc0, t.program };
        track.write (patch, sizeof patch);
        // the notes' ons and offs in time order (an off before an on of the same tick): notes may
        // overlap, as a chord's do
        std::vector<std::tuple<uint32_t, int, uint8_t>> events;
        for (const TMidiNote& n : t.notes)
        {
            events.emplace_back (n.start, 1, n.pitch);
            events.emplace_back (n.start + n.length, 0, n.pitch);
        }
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) {
            return std::get<0> (a) != std::get<0> (b) ? std::get<0> (a) < std::get<0> (b) : std::get<1> (a) < std::get<1> (b);
        });
        uint32_t at = 0;
        for (const auto& [tick, on, pitch] : events)
        {
            delta (tick - at);
            at = tick;
            const uint8_t event[] = { (uint8_t) (on != 0 ? 0x90 : 0x80), pitch, (uint8_t) (on != 0 ? 80 : 0) };
            track.write (event, sizeof event);
        }
        track.write (end, sizeof end);
        file.write ("MTrk", 4);
        be32 ((uint32_t) track.getDataSize());
        file.write (track.getData(), track.getDataSize());
    }
    return mid.replaceWithData (file.getData(), file.getDataSize());
}

bool WriteMidiFile (const juce::File& mid, const char* trackName, uint8_t program, const std::vector<TMidiNote>& notes)
{
    return WriteMidiTracks (mid, { { trackName, program, notes } });
}
} // namespace

TEST_F (MidiImportProgramTest, AMidiFileOfBassNotesIsDrawnInTheBassClef)
{
    std::vector<TMidiNote> notes;
    uint32_t at = 0;
    for (const uint8_t pitch : { 48, 43, 52, 55, 41, 48, 43, 36 })
        notes.push_back ({ pitch, at, 480 }), at += 480;
    const juce::File mid = m_home.getChildFile ("bass.mid");
    ASSERT_TRUE (WriteMidiFile (mid, "Piano", 0, notes));
    std::unique_ptr<TReadBack> back;
    ASSERT_NO_FATAL_FAILURE (ImportAndReadBack (mid, back));
    CScore& s = back->s;
    // a piano track that plays on one side of middle C only is one staff
    ASSERT_EQ (s.GetTrack (0)->GetNumStaves(), 1);
    EXPECT_EQ (s.GetLine (0)->GetStaff (0)->GetClef (0), 1) << "the staff's clef";
    int heads = 0;
    juce::String where;
    for (int b = 0; b < s.GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s.GetTrkBar (0, b)->GetNextAnyNote (it);)
            for (int h = 0; h < static_cast<CRawNote*> (it)->m_numParts; ++h)
            {
                const CHead* head = static_cast<CRawNote*> (it)->GetHead (h);
                where << " " << (int) head->pitch << "@" << (int) head->sPos;
                EXPECT_GE (head->sPos, -8) << where;
                EXPECT_FALSE (head->ShowsAccidental()) << where;
                ++heads;
            }
    EXPECT_EQ (heads, 8) << where;
}

// A flute's MIDI file played legato, each note released a tenth early: a whole note, then two
// half notes. Opened and imported, the score holds those values, with no ties or rests between.
TEST_F (MidiImportProgramTest, AMidiFilePlayedLegatoReadsAsTheValuesHeld)
{
    const juce::File mid = m_home.getChildFile ("legato.mid");
    ASSERT_TRUE (WriteMidiFile (mid, "Flute", 73, { { 72, 0, 1728 }, { 74, 1920, 864 }, { 76, 2880, 864 } }));
    std::unique_ptr<TReadBack> back;
    ASSERT_NO_FATAL_FAILURE (ImportAndReadBack (mid, back));
    CScore& s = back->s;
    ASSERT_GE (s.GetNumBars(), 2);
    juce::String items;
    for (int b = 0; b < 2; ++b)
    {
        CTrkBar* tb = s.GetTrkBar (0, b);
        items << " |";
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (auto* r = static_cast<CRawHead*> (it); ! r->IsDeleted())
                items << (r->IsRest() ? " r" : " n") << r->GetClock() << ":" << r->GetNoteIndex()
                      << (r->GetNumDots() > 0 ? "." : "") << (r->IsAnyNote() && static_cast<CRawNote*> (it)->HasTieOut() ? "~" : "");
    }
    EXPECT_EQ (items, " | n0:1 | n0:2 n960:2");
}

// A pianist's MIDI file whose chords each have one note struck 25 ticks early (at 480 a
// quarter), imported through the options dialog with its defaults (quantize 16ths) and Done: each
// chord is one chord of three notes on its beat, and no note of it becomes a grace note.
TEST_F (MidiImportProgramTest, AChordNoteStruckEarlyStaysInItsChord)
{
    std::vector<TMidiNote> notes;
    const uint32_t chords[] = { 0, 960, 1920, 2400, 3360, 4320 };
    for (const uint32_t at : chords)
        for (const uint8_t pitch : { 60, 64, 67 })
            notes.push_back ({ pitch, pitch == 64 ? at - std::min<uint32_t> (at, 25) : at, pitch == 64 ? 505u : 480u });
    for (const uint32_t at : { 480u, 1440u }) // melody notes between the chords
        notes.push_back ({ 72, at, 480 });
    const juce::File mid = m_home.getChildFile ("early.mid");
    ASSERT_TRUE (WriteMidiFile (mid, "Piano", 0, notes));
    juce::File saved;
    ASSERT_NO_FATAL_FAILURE (ImportWithTheDialogsDefaults (mid, saved));
    TReadBack back (saved);
    ASSERT_EQ (back.error, 0);
    CScore& s = back.s;
    ASSERT_EQ (s.GetNumTracks(), 1);
    juce::StringArray found;
    int graces = 0;
    for (int b = 0; b < s.GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s.GetTrkBar (0, b)->GetNextAnyNote (it);)
        {
            const auto* n = static_cast<CRawNote*> (it);
            graces += n->IsGrace() ? 1 : 0;
            if (n->m_numParts > 1 || n->GetHead (0)->pitch != 72)
                found.add (juce::String (b) + ":" + juce::String (n->GetClock()) + "x" + juce::String (n->m_numParts));
        }
    EXPECT_EQ (graces, 0);
    EXPECT_EQ (found.joinIntoString (" "), "0:0x3 0:960x3 1:0x3 1:480x3 1:1440x3 2:480x3");
}

// The wizard's title page typed as a person types it: a click in Title, the title, a click in
// Composer, the composer, a click in Copyright, its text, Done. The score holds all three.
TEST_F (SecondHourProgramTest, TheWizardsTitlePageKeepsEveryFieldTyped)
{
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    struct TField
    {
        int y;
        const char* keys;
        int kind;
        const char* text;
    };
    const TField fields[] = { { 84, "s o n a t a", 0, "sonata" }, { 109, "a n n a", 2, "anna" }, { 134, "t w o", 3, "two" } };
    for (const auto& f : fields)
    {
        ClickIn (wizard, 620, f.y);
        Keys (f.keys, false);
    }
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    const juce::File saved = m_home.getChildFile ("Title Page.kstx");
    Save (saved);
    ASSERT_TRUE (saved.existsAsFile());
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    for (const auto& f : fields)
    {
        TTitleItem item;
        s.GetTitleItem (f.kind, &item);
        EXPECT_EQ (TTitleItem::GetLine (item, 0), f.text) << f.kind;
    }
    gActiveScore = gMainScore = nullptr;
}

namespace
{
// The third hour: a four-part hymn written as MusicXML and opened from the command line.
class ThirdHourProgramTest : public FirstHourProgramTest
{
protected:
    ThirdHourProgramTest()
    {
        m_startAtSetUp = false;
        m_wizardAtStart = false;
        m_windowBounds = "0 0 1280 1000";
    }

    struct THymnPart
    {
        const char* name;
        bool bass;               // an F clef, else a G clef
        std::vector<int> pitches; // MIDI numbers: four quarters a measure; none: whole rests
    };

    // The parts in `bars` measures of 4/4 at quarter = 120.
    static bool WriteHymn (const juce::File& f, int bars, const std::vector<THymnPart>& parts)
    {
        static const char* const kSteps[12] = { "C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B" };
        juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list>";
        for (size_t p = 0; p < parts.size(); ++p)
            xml << "<score-part id=\"P" << (int) p + 1 << "\"><part-name>" << parts[p].name << "</part-name></score-part>";
        xml << "</part-list>";
        for (size_t p = 0; p < parts.size(); ++p)
        {
            const bool bass = parts[p].bass;
            xml << "<part id=\"P" << (int) p + 1 << "\">";
            for (int m = 0; m < bars; ++m)
            {
                xml << "<measure number=\"" << m + 1 << "\">";
                if (m == 0)
                    xml << "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                           "<beat-type>4</beat-type></time><clef><sign>" << (bass ? "F" : "G") << "</sign><line>"
                        << (bass ? 4 : 2) << "</line></clef></attributes><sound tempo=\"120\"/>";
                if (parts[p].pitches.empty())
                    xml << "<note><rest measure=\"yes\"/><duration>4</duration></note>";
                for (const int pitch : parts[p].pitches)
                {
                    const bool sharp = juce::String (kSteps[pitch % 12]) == kSteps[(pitch + 11) % 12];
                    xml << "<note><pitch><step>" << kSteps[pitch % 12] << "</step>" << (sharp ? "<alter>1</alter>" : "")
                        << "<octave>" << pitch / 12 - 1 << "</octave></pitch><duration>1</duration><type>quarter</type></note>";
                }
                xml << "</measure>";
            }
            xml << "</part>";
        }
        xml << "</score-partwise>\n";
        return f.replaceWithText (xml);
    }

    // The file opened at the start; its name in the title once it shows.
    void StartWith (const juce::File& f)
    {
        ASSERT_NO_FATAL_FAILURE (StartProgram ({ f.getFullPathName() }));
        ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [" + f.getFileNameWithoutExtension() + "]")) << Title();
        Settle();
    }

    // Three verses of four syllables from measure 1 on the Lyrics page, under the cursor's
    // staff and voice.
    void EnterThreeVerses()
    {
        Keys ("ctrl+shift+l");
        const juce::Point<int> kLyricVerse { 210, 171 };
        const char* const verses[] = { "one two three four", "five six se-ven", "eight nine ten twelve" };
        for (int v = 0; v < 3; ++v)
        {
            Click (kLyricMeasure.x, kLyricMeasure.y);
            Keys ("ctrl+a 1 Return", false);
            Click (kLyricVerse.x, kLyricVerse.y);
            Keys ("ctrl+a " + juce::String (v + 1) + " Return", false);
            Click (kLyricText.x, kLyricText.y);
            Keys ("ctrl+a", false);
            Type (verses[v]);
            Click (kLyricApply.x, kLyricApply.y);
        }
    }

    // File > Export > As MusicXML file, the chooser answered with `out`.
    void ExportMusicXml (const juce::File& out)
    {
        Answer ({ "Export as MusicXML file\t1\t" + out.getFullPathName() });
        Click (20, 12);
        // from the foot of the menu: Quit, Print, Save as Image, Load Image, then Export
        Keys ("Up Up Up Up Up Right Down Return", false);
        ASSERT_TRUE (WaitFor ("3\tExport as MusicXML file", 1));
        ASSERT_TRUE (WaitUntil ([&] { return out.existsAsFile(); }, 10000)) << "nothing exported";
    }

    // Two empty staves of two measures (saved into `saved`), the Articulations palette's fermata
    // cell and a click into the women's second measure at a clock and staff position; saved.
    void FermataClickedInto (const juce::File& saved, int clock, int sPos)
    {
        ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("rest fermata", 2, saved, 0));
        Keys ("Escape");
        const juce::Point<int> kFermataCell { 268, 549 };
        Click (kFermataCell.x, kFermataCell.y);
        const auto at = PointOf (saved, 1, clock, sPos);
        ASSERT_GE (at.x, 0) << "the measure is not on the screen";
        Click (at.x, at.y);
        Save (saved);
    }

    // The program started, Ctrl+N's real New Score wizard filled in by `fill` (given the
    // wizard's place) and closed with Done: the new score shown.
    void NewScoreFromWizard (const std::function<void (juce::Point<int>)>& fill)
    {
        ASSERT_NO_FATAL_FAILURE (StartProgram());
        const juce::String first = Title();
        Answer ({ "New Score\treal" });
        Keys ("ctrl+n");
        const auto wizard = WindowAt ("New Score");
        ASSERT_GE (wizard.x, 0) << "no New Score window";
        fill (wizard);
        ClickIn (wizard, kDone.x, kDone.y);
        ASSERT_TRUE (WaitUntil ([&] { return Title() != first && Title().startsWith ("Kestrune 5 - [Untitled"); }, 20000, 50)) << Title();
        Settle();
    }

    // Measures > "Set Codas, Segnos, etc." at the cursor, the real Edit Navigation Marker dialog's
    // choice at `choice` (its own coordinates) and Done; false when the dialog did not open.
    bool SetNavigationMarker (juce::Point<int> choice)
    {
        const juce::Point<int> done { 530 - 44, 21 };
        Answer ({ "Edit Navigation Marker\treal" });
        Xdo ({ "windowfocus", "--sync", m_window });
        Click (258, 12); // Measures
        Keys ("Down Down Down Down Down Down Down Down Return", false);
        const auto dialog = WindowAt ("Edit Navigation Marker");
        if (dialog.x < 0)
            return false;
        ClickIn (dialog, choice.x, choice.y);
        ClickIn (dialog, done.x, done.y);
        return true;
    }

    // A new score with the wizard's check box at `option` ("Pickup Measure", "Show Tempo")
    // ticked, saved into `saved`.
    void StartWithANewScore (const juce::File& saved, juce::Point<int> option)
    {
        ASSERT_NO_FATAL_FAILURE (NewScoreFromWizard ([&] (juce::Point<int> wizard) { ClickIn (wizard, option.x, option.y); }));
        Save (saved);
        ASSERT_TRUE (saved.existsAsFile());
    }

    // Empty "Women" (G clef) and "Men" (F clef) staves of `bars` measures opened, the tool
    // panel shown, the arrow's cursor at the start of staff `staff`; saved into `saved`.
    void StartWithTwoStaves (const juce::String& name, int bars, const juce::File& saved, int staff)
    {
        const juce::File hymn = m_home.getChildFile (name + ".musicxml");
        ASSERT_TRUE (WriteHymn (hymn, bars, { { "Women", false, {} }, { "Men", true, {} } }));
        ASSERT_NO_FATAL_FAILURE (StartWith (hymn));
        Click (93, 47); // the tool panel
        Keys ("Escape");
        ASSERT_TRUE (ClickAt (saved, 0, 0, 0, 0, staff)) << "the page was not found on the screen";
    }
};

// The Export Audio dialog's controls (its own coordinates): the file name, the format list and
// its entries, Start (Stop while it writes), Close, the progress bar and the status line over it.
const juce::Point<int> kExportName { 555, 59 }, kExportFormat { 405, 204 }, kExportStart { 400, 365 }, kExportClose { 850, 21 };
const juce::Rectangle<int> kExportProgress { 490, 364, 270, 16 }, kExportStatus { 490, 344, 270, 19 };
juce::Point<int> ExportFormatItem (int index) { return { 395, 227 + 18 * index }; }

// What a grab shows of the export's progress bar: -1 hidden (the dialog's own colour fills it),
// else the part of its width filled, 0..1.
double ProgressShown (const juce::Image& shot, juce::Point<int> dialog)
{
    if (! shot.isValid())
        return -1.0;
    const int y = dialog.y + 34 + kExportProgress.getCentreY(), x0 = dialog.x + 10 + kExportProgress.getX() + 2;
    const int width = kExportProgress.getWidth() - 4;
    const auto empty = shot.getPixelAt (x0 + width - 1, y);
    if (empty.getBrightness() < 0.6f)
        return -1.0; // no light empty part: the bar is not shown
    int filled = 0;
    for (int x = 0; x < width; ++x)
    {
        const auto c = shot.getPixelAt (x0 + x, y);
        const int d = std::abs (c.getRed() - empty.getRed()) + std::abs (c.getGreen() - empty.getGreen()) + std::abs (c.getBlue() - empty.getBlue());
        filled += d > 60 ? 1 : 0;
    }
    return (double) filled / width;
}

// A WAV or AIFF file read whole: its seconds and its loudest sample; -1 seconds when unreadable.
std::pair<double, float> AudioOf (const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (f));
    if (r == nullptr || r->sampleRate <= 0.0)
        return { -1.0, 0.0f };
    juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
    if (! r->read (&b, 0, b.getNumSamples(), 0, true, true))
        return { -1.0, 0.0f };
    return { (double) r->lengthInSamples / r->sampleRate, b.getNumSamples() > 0 ? b.getMagnitude (0, b.getNumSamples()) : 0.0f };
}
} // namespace

// Audio/MIDI > Export to File on a machine without a sound card: a four-part hymn of 64
// measures (128 s at quarter = 120) rendered offline into a WAV of the score's length that
// sounds, its progress shown while it writes; a second export stopped half way ends with a
// shorter, complete file and the dialog closes; an MP3 when the encoder is installed.
TEST_F (ThirdHourProgramTest, AnOfflineExportWithoutASoundCardWritesTheWholeScoreAndCanBeStopped)
{
    const juce::File hymn = m_home.getChildFile ("hymn.musicxml");
    ASSERT_TRUE (WriteHymn (hymn, 64, { { "Soprano", false, { 72, 74, 76, 77 } }, { "Alto", false, { 67, 69, 67, 65 } },
                                        { "Tenor", false, { 64, 65, 64, 62 } }, { "Bass", true, { 48, 50, 43, 45 } } }));
    ASSERT_NO_FATAL_FAILURE (StartWith (hymn));
    const juce::File folder = m_home.getChildFile ("Documents/Tellwick/Kestrune 5/Audio");
    constexpr double kScoreSeconds = 128.0;

    // the dialog opened from the menu, the name typed, a format chosen, Start; the grabs while
    // it writes see the progress bar fill
    const auto startExport = [&] (int format, juce::Point<int>& dialog) {
        Answer ({ "Export Audio\treal" });
        Click (478, 12); // Audio/MIDI: its last entry
        Keys ("Up Return", false);
        dialog = WindowAt ("Export Audio");
        ASSERT_GE (dialog.x, 0) << "no Export Audio window";
        ClickIn (dialog, kExportName.x, kExportName.y);
        Keys ("ctrl+a h y m n Return", false);
        ClickIn (dialog, kExportFormat.x, kExportFormat.y);
        // the list's menu is light over the dark dialog once it shows
        const auto item = ExportFormatItem (format);
        ASSERT_TRUE (WaitUntil ([&] {
            const auto shot = Screenshot (m_home.getChildFile ("screen.xwd"));
            return shot.isValid() && shot.getPixelAt (dialog.x + 10 + 334, dialog.y + 34 + item.y).getBrightness() > 0.6f;
        }, 20000)) << "the format list shows no menu";
        ClickIn (dialog, item.x, item.y);
        EXPECT_LT (ProgressShown (Screenshot (m_home.getChildFile ("screen.xwd")), dialog), 0.0) << "a progress bar before the start";
        ClickIn (dialog, kExportStart.x, kExportStart.y);
    };
    const auto shownWhile = [&] (juce::Point<int> dialog, auto&& done) {
        std::vector<double> seen;
        WaitUntil ([&] {
            seen.push_back (ProgressShown (Screenshot (m_home.getChildFile ("screen.xwd")), dialog));
            return done();
        }, 120000, 1);
        return seen;
    };

    juce::Point<int> dialog;
    ASSERT_NO_FATAL_FAILURE (startExport (1, dialog));
    const juce::File wav = folder.getChildFile ("hymn.wav");
    const auto seen = shownWhile (dialog, [&] { return AudioOf (wav).first >= kScoreSeconds; });
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-export.png"); // for review
    EXPECT_EQ (Count (juce::String ((int) TModalRequest::kMessageBox) + "\tNo audio output is open"), 0) << "the export asks for no device";
    const auto [seconds, loudest] = AudioOf (wav);
    EXPECT_GE (seconds, kScoreSeconds);
    EXPECT_LT (seconds, kScoreSeconds + 1.0) << "the file ends with the score";
    EXPECT_GT (loudest, 0.01f) << "the hymn sounds";
    ASSERT_FALSE (seen.empty());
    EXPECT_TRUE (std::any_of (seen.begin(), seen.end(), [] (double p) { return p > 0.02 && p < 0.98; }))
        << "no grab saw the progress part way: " << seen.size() << " grabs";

    // a second export into "hymn(1).wav", stopped once the bar is part way
    Settle();
    const juce::Image finished = Screenshot (m_home.getChildFile ("screen.xwd"));
    ClickIn (dialog, kExportClose.x, kExportClose.y);
    ASSERT_TRUE (WaitUntil ([&] { return Xdo ({ "search", "--onlyvisible", "--name", "^Export Audio$" }).isEmpty(); }, 20000)) << "Close left the dialog";
    ASSERT_NO_FATAL_FAILURE (startExport (1, dialog));
    ASSERT_TRUE (WaitUntil ([&] { return ProgressShown (Screenshot (m_home.getChildFile ("screen.xwd")), dialog) > 0.0; }, 60000, 1))
        << "the second export shows no progress";
    ClickIn (dialog, kExportStart.x, kExportStart.y); // Stop Recording
    const juce::File stopped = folder.getChildFile ("hymn(1).wav");
    ASSERT_TRUE (WaitUntil ([&] { return AudioOf (stopped).first > 0.0; }, 20000)) << "the stopped export left no complete file";
    EXPECT_LT (AudioOf (stopped).first, kScoreSeconds) << "Stop ends the file early";
    EXPECT_LT (ProgressShown (Screenshot (m_home.getChildFile ("screen.xwd")), dialog), 0.0) << "the dialog still writes";
    // the status line tells a stopped file from a finished one by its second word ("Export
    // stopped: hymn(1).wav" under "Export finished: hymn.wav"), which begins past "Export "
    Settle();
    const juce::Image stoppedShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (finished.isValid() && stoppedShot.isValid());
    const juce::Rectangle<int> secondWord { dialog.x + 10 + kExportStatus.getX() + 50, dialog.y + 34 + kExportStatus.getY(), 40,
                                            kExportStatus.getHeight() };
    int inked = 0, differing = 0;
    for (int y = secondWord.getY(); y < secondWord.getBottom(); ++y)
        for (int x = secondWord.getX(); x < secondWord.getRight(); ++x)
        {
            const auto a = finished.getPixelAt (x, y), b = stoppedShot.getPixelAt (x, y);
            inked += a.getBrightness() > 0.6f ? 1 : 0;
            differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60 ? 1 : 0;
        }
    ASSERT_GT (inked, 20) << "no status text where it was looked for";
    EXPECT_GT (differing, 20) << "the stopped export is told as finished";
    ClickIn (dialog, kExportClose.x, kExportClose.y);
    ASSERT_TRUE (WaitUntil ([&] { return Xdo ({ "search", "--onlyvisible", "--name", "^Export Audio$" }).isEmpty(); }, 20000))
        << "Close after Stop left the dialog";

    // MP3 through the encoder, read back through it
    const juce::File lame = COutputProcessor::FindMp3Encoder();
    if (! lame.existsAsFile())
        return;
    ASSERT_NO_FATAL_FAILURE (startExport (2, dialog));
    const juce::File mp3 = folder.getChildFile ("hymn.mp3"), decoded = m_home.getChildFile ("hymn-mp3.wav");
    ASSERT_TRUE (WaitUntil ([&] { return ProgressShown (Screenshot (m_home.getChildFile ("screen.xwd")), dialog) < 0.0 && mp3.getSize() > 0; }, 120000, 100))
        << "no MP3 written";
    Settle();
    juce::ChildProcess decode;
    ASSERT_TRUE (decode.start (juce::StringArray { lame.getFullPathName(), "--quiet", "--decode", mp3.getFullPathName(), decoded.getFullPathName() }));
    ASSERT_TRUE (decode.waitForProcessToFinish (60000));
    ASSERT_EQ (decode.getExitCode(), 0u) << "the encoder cannot read the MP3 back";
    const auto [mp3Seconds, mp3Loudest] = AudioOf (decoded);
    EXPECT_GE (mp3Seconds, kScoreSeconds);
    EXPECT_LT (mp3Seconds, kScoreSeconds + 1.0);
    EXPECT_GT (mp3Loudest, 0.01f);
}

namespace
{
// Pixels of the pink a recording paints over its measure, in a grab of the window.
int RecordingPink (const juce::Image& shot)
{
    int n = 0;
    for (int y = 100; y < std::min (shot.getHeight(), 1000); y += 2)
        for (int x = 0; x < std::min (shot.getWidth(), 1280); x += 2)
        {
            const auto c = shot.getPixelAt (x, y);
            n += c.getRed() > 230 && c.getGreen() > 140 && c.getGreen() < 215 && c.getBlue() > 140 && c.getBlue() < 215
                         && c.getRed() - c.getGreen() > 25
                     ? 1
                     : 0;
        }
    return n;
}

// The live notes of a track's measure in a saved score, each as `say` gives it ("" leaves it out).
template <typename Say>
juce::String NotesSaid (const juce::File& saved, int track, int bar, Say&& say, const char* between)
{
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    juce::StringArray out;
    if (s.Open (saved, gArtist, {}) == 0 && bar < s.GetNumBars())
        for (CScoreItem* it = nullptr; s.GetTrkBar (track, bar)->GetNextAnyNote (it);)
            if (! it->IsDeleted())
                if (const juce::String said = say (*static_cast<CRawNote*> (it)); said.isNotEmpty())
                    out.add (said);
    gActiveScore = gMainScore = nullptr;
    return out.joinIntoString (between);
}

// As "pitch@clock".
juce::String NotesIn (const juce::File& saved, int track, int bar)
{
    return NotesSaid (saved, track, bar, [] (CRawNote& n) { return juce::String ((int) n.GetHead (0)->pitch) + "@" + juce::String (n.GetClock()); }, " ");
}
} // namespace

// Step entry on the men's staff of a two-staff hymn, as the pitch box shows: Return does not
// record while step input is off; Shift+O D Return enters the D3 the box shows and A Return the
// A2; a click on the page in step input only moves the cursor; switched off, the arrow is back
// and a click inserts nothing.
TEST_F (ThirdHourProgramTest, StepEntryEntersWhatThePitchBoxShowsAndAClickOnlyMovesTheCursor)
{
    const juce::File saved = m_home.getChildFile ("step.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("two staves", 8, saved, 1));

    Keys ("Return");
    EXPECT_LT (RecordingPink (Screenshot (m_home.getChildFile ("screen.xwd"))), 200) << "Return started a recording";
    Keys ("ctrl+shift+i");
    Keys ("shift+o d Return a Return");
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-step-entry.png"); // for review
    ASSERT_TRUE (ClickAt (saved, 1, 0, 0, 0, 1));
    Keys ("c Return");
    Keys ("ctrl+shift+i");
    ASSERT_TRUE (ClickAt (saved, 2, 0, 0, 0, 1));
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    EXPECT_EQ (NotesIn (saved, 1, 0), "50@0 45@480") << "D3 and A2, as the box said";
    EXPECT_EQ (NotesIn (saved, 1, 1), "48@0") << "the click in step input inserted a note";
    EXPECT_EQ (NotesIn (saved, 1, 2), "") << "after step input the pencil was still on";
    EXPECT_EQ (NotesIn (saved, 0, 0), "");
}

// The octave keys in step input move the pitch box only: D3 entered, Shift+O and Return enter
// D2 after it, and the D3 stays; O and Return enter D3 again.
TEST_F (ThirdHourProgramTest, TheOctaveKeysInStepInputLeaveTheNotesEntered)
{
    const juce::File saved = m_home.getChildFile ("octaves.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("octaves", 8, saved, 1));
    Keys ("ctrl+shift+i");
    Keys ("shift+o d Return shift+o Return o Return");
    Keys ("ctrl+shift+i");
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    EXPECT_EQ (NotesIn (saved, 1, 0), "50@0 38@480 50@960");
}

// Pixels that differ between two grabs of the Notes palette's pitch box.
int PitchBoxDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Rectangle<int> box (120, 325, 70, 45);
    int n = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 60 ? 1 : 0;
        }
    return n;
}

// Step entry moved to the other staff starts in that staff's register: after an F5 on the
// women's staff, a click on the men's staff shows F3 in the pitch box (as it shows F3 typed on
// the women's staff), Return enters it and C the C3 nearest; back on the women's staff, E gives
// the E5 of their register again.
TEST_F (ThirdHourProgramTest, StepEntryMovedToTheOtherStaffStartsInItsRegister)
{
    const juce::File saved = m_home.getChildFile ("registers.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("registers", 8, saved, 0));
    Keys ("ctrl+shift+i");
    Keys ("f shift+o");
    const juce::Image f3 = Screenshot (m_home.getChildFile ("screen.xwd"));
    Keys ("o o");
    const juce::Image f5 = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (f3.isValid() && f5.isValid());
    ASSERT_GT (PitchBoxDifference (f3, f5), 20) << "the pitch box is not where it was looked for";
    Keys ("Return");
    ASSERT_TRUE (ClickAt (saved, 1, 0, 0, 0, 1));
    juce::Image onMen;
    EXPECT_TRUE (WaitUntil ([&] {
        onMen = Screenshot (m_home.getChildFile ("screen.xwd"));
        return onMen.isValid() && PitchBoxDifference (f3, onMen) < 5;
    }, 3000)) << "the box on the men's staff does not show F3";
    DifferingFromReference (onMen, { 0, 0, 1280, 1000 }, "third-hour-step-registers.png"); // for review
    Keys ("Return c Return");
    ASSERT_TRUE (ClickAt (saved, 2, 0, 0, 0, 0));
    Keys ("e Return");
    Keys ("ctrl+shift+i");
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    EXPECT_EQ (NotesIn (saved, 0, 0), "77@0");
    EXPECT_EQ (NotesIn (saved, 1, 1), "53@0 48@480") << "F3 as the box said, then the C3 nearest";
    EXPECT_EQ (NotesIn (saved, 0, 2), "76@0");
}

// In step input a click only moves the cursor, so the pointer over the page shows no grey note
// of the pencil: the square around it looks the same as with the pointer off the page.
TEST_F (ThirdHourProgramTest, InStepInputThePointerOverThePageShowsNoNoteToInsert)
{
    const juce::File saved = m_home.getChildFile ("ghost.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("ghost", 8, saved, 0));
    Keys ("ctrl+shift+i");
    Keys ("c Return d Return");
    const auto over = PointOf (saved, 3, 0, 0);
    ASSERT_GE (over.x, 0) << "the page was not found on the screen";
    const juce::Rectangle<int> square (over.x - 40, over.y - 50, 80, 100);
    MovePointer (over.x, over.y);
    Settle();
    const juce::Image pointed = Screenshot (m_home.getChildFile ("screen.xwd"));
    MovePointer (1270, 990);
    Settle();
    const juce::Image away = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (pointed.isValid() && away.isValid());
    int staffInk = 0, differing = 0;
    for (int y = square.getY(); y < square.getBottom(); ++y)
        for (int x = square.getX(); x < square.getRight(); ++x)
        {
            const auto a = pointed.getPixelAt (x, y), b = away.getPixelAt (x, y);
            staffInk += b.getBrightness() < 0.3f ? 1 : 0;
            differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 30 ? 1 : 0;
        }
    EXPECT_GT (staffInk, 80) << "the square holds no staff lines: not over the page";
    EXPECT_LT (differing, 10) << "a note is shown under the pointer";
    Keys ("ctrl+shift+i");
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

namespace
{
// What an entry added to a part of the screen: the pixels dark in `after` and light in `before`.
std::vector<juce::Point<int>> NewInk (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> part)
{
    std::vector<juce::Point<int>> out;
    for (int y = part.getY(); y < part.getBottom(); ++y)
        for (int x = part.getX(); x < part.getRight(); ++x)
            if (after.getPixelAt (x, y).getBrightness() < 0.5f && before.getPixelAt (x, y).getBrightness() >= 0.5f)
                out.push_back ({ x, y });
    return out;
}

// Where the marker drawn as `marker` stands in `shot`: the shift (up to 4 pixels sideways, as a
// respaced measure moves its barline, and 0..80 up) that finds the most of its ink dark there;
// y -1 when no shift finds nine tenths of it.
juce::Point<int> MarkerShift (const juce::Image& shot, const std::vector<juce::Point<int>>& marker)
{
    juce::Point<int> best { 0, -1 };
    int bestFound = 0;
    for (int up = 0; up <= 80; ++up)
        for (int dx = -4; dx <= 4; ++dx)
        {
            int found = 0;
            for (const auto p : marker)
                found += shot.getPixelAt (p.x + dx, p.y - up).getBrightness() < 0.5f ? 1 : 0;
            if (found > bestFound)
                bestFound = found, best = { dx, up };
        }
    return bestFound * 10 >= (int) marker.size() * 9 ? best : juce::Point<int> { 0, -1 };
}
} // namespace

// A lead sheet's segno entered at the start of measure 2 (Measures > "Set Codas, Segnos, etc.",
// the real dialog's Done), then a chord symbol typed on the measure's first note: on the page
// the chord symbol's ink stays off the segno (which moves up for it), and one undo takes both
// back.
TEST_F (ThirdHourProgramTest, AChordSymbolTypedUnderASegnoLeavesItClear)
{
    const juce::File sheet = m_home.getChildFile ("lead sheet.musicxml"), saved = m_home.getChildFile ("lead.kstx");
    ASSERT_TRUE (WriteHymn (sheet, 8, { { "Lead", false, { 72, 74, 76, 77 } } }));
    ASSERT_NO_FATAL_FAILURE (StartWith (sheet));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 1, 480, 11, -10)) << "the page was not found on the screen";
    const auto over = PointOf (saved, 1, 0, 14, 3); // over the notehead, right of its slot
    ASSERT_GE (over.x, 0);
    // over the staff about the measure's start, where the segno and the chord symbol print
    const juce::Rectangle<int> above (over.x - 60, over.y - 90, 120, 115);
    const juce::Image plain = Screenshot (m_home.getChildFile ("screen.xwd"));

    Answer ({ "Edit Navigation Marker\treal" });
    Xdo ({ "windowfocus", "--sync", m_window });
    Click (258, 12); // Measures
    Keys ("Down Down Down Down Down Down Down Down Return", false);
    const auto dialog = WindowAt ("Edit Navigation Marker");
    ASSERT_GE (dialog.x, 0) << "no Edit Navigation Marker window";
    ClickIn (dialog, 530 - 44, 21); // Done: a segno
    Save (saved);
    const juce::Image segnoShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (plain.isValid() && segnoShot.isValid());
    const auto segno = NewInk (plain, segnoShot, above);
    ASSERT_GT (segno.size(), 40u) << "no segno drawn over the measure";

    Keys ("ctrl+shift+c");
    Keys ("c");
    Click (over.x, over.y);
    Keys ("C 7 Return Escape", false);
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    const juce::Image chordShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (chordShot.isValid());
    DifferingFromReference (chordShot, { 0, 0, 1280, 1000 }, "third-hour-segno-chord.png"); // for review
    const auto shift = MarkerShift (chordShot, segno);
    ASSERT_GE (shift.y, 0) << "the segno is not drawn whole";
    // the chord symbol's ink: new since the segno, off the segno where it now stands
    std::set<std::pair<int, int>> segnoNow;
    juce::Rectangle<int> segnoBox;
    for (const auto p : segno)
    {
        const juce::Point<int> now { p.x + shift.x, p.y - shift.y };
        segnoNow.insert ({ now.x, now.y });
        segnoBox = segnoBox.isEmpty() ? juce::Rectangle<int> (now.x, now.y, 1, 1) : segnoBox.getUnion ({ now.x, now.y, 1, 1 });
    }
    int chordInk = 0, onSegno = 0;
    for (const auto p : NewInk (segnoShot, chordShot, above))
        if (segnoNow.count ({ p.x, p.y }) == 0)
        {
            ++chordInk;
            onSegno += segnoBox.expanded (1).contains (p) ? 1 : 0;
        }
    EXPECT_GT (chordInk, 20) << "no chord symbol drawn over the measure";
    EXPECT_EQ (onSegno, 0) << "the chord symbol prints on the segno (risen " << shift.y << " pixels)";

    Keys ("ctrl+z");
    Save (saved);
    const juce::Image undone = Screenshot (m_home.getChildFile ("screen.xwd"));
    EXPECT_EQ (NewInk (segnoShot, undone, above).size() + NewInk (undone, segnoShot, above).size(), 0u) << "the undo left the page changed";
}

// A coda entered at the start of measure 3, then a D.S. al Coda at the end of measure 2, both
// through Measures > "Set Codas, Segnos, etc." and the real dialog's choices: the D.S., which
// ends at the barline where the coda sign begins, stands clear of the sign on the page. Before,
// its last letter ran into the sign.
TEST_F (ThirdHourProgramTest, ADSAlCodaEnteredBeforeTheCodaStandsClearOfIt)
{
    const juce::File sheet = m_home.getChildFile ("lead sheet.musicxml"), saved = m_home.getChildFile ("lead.kstx");
    ASSERT_TRUE (WriteHymn (sheet, 8, { { "Lead", false, { 72, 74, 76, 77 } } }));
    ASSERT_NO_FATAL_FAILURE (StartWith (sheet));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    // the marker dialog's choices (its own coordinates)
    const juce::Point<int> kCodaChoice { 23, 53 }, kDSCodaChoice { 23, 97 };
    ASSERT_TRUE (ClickAt (saved, 2, 480, 11, -10)) << "the page was not found on the screen";
    const auto start = PointOf (saved, 1, 0, 4), end = PointOf (saved, 3, 0, 4);
    ASSERT_TRUE (start.x >= 0 && end.x > start.x);
    // over the staff's top line from before measure 2 (the D.S. reaches left of it in a narrow
    // measure) to measure 4's first note
    const juce::Rectangle<int> above (start.x - 120, start.y - 120, end.x - start.x + 120, 118);
    const juce::Image plain = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (SetNavigationMarker (kCodaChoice)) << "no Edit Navigation Marker window";
    Save (saved);
    const juce::Image codaShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (plain.isValid() && codaShot.isValid());
    const auto coda = NewInk (plain, codaShot, above);
    ASSERT_GT (coda.size(), 40u) << "no coda drawn at measure 3";

    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 1, 1440, 11, -10));
    ASSERT_TRUE (SetNavigationMarker (kDSCodaChoice)) << "no Edit Navigation Marker window";
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    const juce::Image dsShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (dsShot.isValid());
    DifferingFromReference (dsShot, { 0, 0, 1280, 1000 }, "third-hour-ds-coda.png"); // for review
    const auto shift = MarkerShift (dsShot, coda);
    ASSERT_EQ (shift, (juce::Point<int> { 0, 0 })) << "the coda moved";
    std::set<std::pair<int, int>> codaInk;
    juce::Rectangle<int> codaBox;
    for (const auto p : coda)
    {
        codaInk.insert ({ p.x, p.y });
        codaBox = codaBox.isEmpty() ? juce::Rectangle<int> (p.x, p.y, 1, 1) : codaBox.getUnion ({ p.x, p.y, 1, 1 });
    }
    int dsInk = 0, atCoda = 0;
    for (const auto p : NewInk (codaShot, dsShot, above))
        if (codaInk.count ({ p.x, p.y }) == 0)
        {
            ++dsInk;
            atCoda += codaBox.expanded (4, 1).contains (p) ? 1 : 0;
        }
    EXPECT_GT (dsInk, 60) << "no D.S. al Coda drawn at measure 2";
    EXPECT_EQ (atCoda, 0) << "the D.S. al Coda runs into the coda sign";
}

// A segno entered at measure 2 and a coda at measure 5 (the real marker dialog), the score
// exported through File > Export > As MusicXML file and the export opened again with Ctrl+O:
// both signs are back at the start of their measures. Before, the export shifted a sign the
// program had not moved 13 tenths left, which the reopened score read as far off its measure
// (off the page at a system's start).
TEST_F (ThirdHourProgramTest, TheSegnoAndCodaOfAnExportedScoreComeBackAtTheirMeasures)
{
    const juce::File sheet = m_home.getChildFile ("lead sheet.musicxml"), saved = m_home.getChildFile ("lead.kstx");
    ASSERT_TRUE (WriteHymn (sheet, 8, { { "Lead", false, { 72, 74, 76, 77 } } }));
    ASSERT_NO_FATAL_FAILURE (StartWith (sheet));
    Click (93, 47); // the tool panel
    for (const auto& [bar, choice] : { std::pair<int, int> { 1, 0 }, std::pair<int, int> { 4, 1 } })
    {
        Keys ("Escape");
        ASSERT_TRUE (ClickAt (saved, bar, 480, 11, -10)) << "the page was not found on the screen";
        Answer ({ "Edit Navigation Marker\treal" });
        Xdo ({ "windowfocus", "--sync", m_window });
        Click (258, 12); // Measures
        Keys ("Down Down Down Down Down Down Down Down Return", false);
        const auto dialog = WindowAt ("Edit Navigation Marker");
        ASSERT_GE (dialog.x, 0) << "no Edit Navigation Marker window";
        ClickIn (dialog, 23, 35 + 18 * choice); // Segno or Coda
        ClickIn (dialog, 530 - 44, 21);         // Done
    }
    const juce::File out = m_home.getChildFile ("exported.musicxml");
    ASSERT_NO_FATAL_FAILURE (ExportMusicXml (out));
    Answer ({ "Load Score\t1\t" + out.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [exported]")) << Title();
    Settle();
    const juce::File reopened = m_home.getChildFile ("reopened.kstx");
    Save (reopened);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (reopened, gArtist, {}), 0);
    juce::StringArray signs; // "bar kind offset"
    for (int b = 0; b < s.GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, TEXTJUMPER_OBJ);)
            if (it->IsLive())
                signs.add (juce::String (b) + " " + juce::String (static_cast<CJumper*> (it)->m_kind) + " "
                           + juce::String (it->GetHOffset()));
    gActiveScore = gMainScore = nullptr;
    EXPECT_EQ (signs.joinIntoString (", "), "1 0 0, 4 1 0");
}

namespace
{
// The notes of a voice: 'u' stem up, 'd' down.
juce::String StemsIn (const juce::File& saved, int track, int bar, int voice)
{
    return NotesSaid (saved, track, bar, [voice] (CRawNote& n) { return n.GetVoice() != voice ? juce::String() : juce::String (n.StemIsUp() ? "u" : "d"); }, "");
}

// How far the syllables of the upper staff's first measure reach into the staff below (pixels
// at the score's zoom, over its top line; 0 or less: clear) and whether they start under the
// lowest stem of the measure.
struct TLyricRoom
{
    int intoStaffBelow = 1 << 30;
    bool underStems = false;
    int syllables = 0;
};

TLyricRoom LyricRoomIn (const juce::File& saved)
{
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    TLyricRoom room;
    if (s.Open (saved, gArtist, {}) == 0 && s.GetNumTracks() >= 2)
    {
        CTrkBar* tb = s.GetTrkBar (0, 0);
        CBar* bar = s.GetBar (0);
        CStaff* below = bar->GetLine()->GetStaff (1);
        const TItemPlace at = PlaceOf (ChainOf (*tb), gArtist);
        int lowestStem = INT_MIN, lowestSyllable = INT_MIN, highestSyllable = INT_MAX;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            if (it->IsDeleted())
                continue;
            if (it->IsNote())
            {
                const TRect r = it->GetRect (at);
                lowestStem = std::max (lowestStem, r.y + r.h);
            }
            else if (it->IsLyric())
            {
                const TRect r = it->GetRect (at);
                ++room.syllables;
                lowestSyllable = std::max (lowestSyllable, r.y + r.h);
                highestSyllable = std::min (highestSyllable, r.y);
            }
        }
        if (room.syllables > 0)
        {
            room.intoStaffBelow = lowestSyllable - below->GetTopLineY (bar->GetPage(), 0);
            room.underStems = highestSyllable >= lowestStem;
        }
    }
    gActiveScore = gMainScore = nullptr;
    return room;
}

// The Stems cells of the inspector's Settings page (screen points in the 1280-wide window):
// voice 1's down cell.
const juce::Point<int> kInspectorButton { 1234, 49 }, kInspectorSettings { 1058, 305 }, kVoiceOneDown { 1096, 623 };
} // namespace

// A soprano in voice 1 and an alto in voice 2 (Ctrl+2) on one staff, by step entry: each voice
// keeps its stems, up and down; three verses under it make their room at once, under the stems
// and clear of the staff below, and the voices keep their stems; the inspector's stem direction
// for voice 1 turns the notes already entered, and Undo turns them back.
TEST_F (ThirdHourProgramTest, TwoVoicesKeepTheirStemsAndThreeVersesMakeTheirRoom)
{
    const juce::File saved = m_home.getChildFile ("voices.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("voices", 4, saved, 0));
    Keys ("ctrl+shift+i");
    Keys ("e Return f Return g Return e Return");
    Keys ("ctrl+shift+i");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 10, 0, 0)); // over the staff, clear of the soprano's stems
    Keys ("ctrl+2");
    Keys ("ctrl+shift+i");
    Keys ("c Return d Return c Return c Return");
    Keys ("ctrl+shift+i");
    Save (saved);
    EXPECT_EQ (StemsIn (saved, 0, 0, 0), "uuuu") << "the soprano's stems";
    EXPECT_EQ (StemsIn (saved, 0, 0, 1), "dddd") << "the alto's stems";

    // three verses from measure 1 on the Lyrics page
    ASSERT_NO_FATAL_FAILURE (EnterThreeVerses());
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-verses.png"); // for review
    const TLyricRoom room = LyricRoomIn (saved);
    EXPECT_EQ (room.syllables, 12);
    EXPECT_LE (room.intoStaffBelow, 0) << "the verses print over the staff below";
    EXPECT_TRUE (room.underStems) << "the verses cover the alto's stems";
    EXPECT_EQ (StemsIn (saved, 0, 0, 0), "uuuu");
    EXPECT_EQ (StemsIn (saved, 0, 0, 1), "dddd");

    // the inspector: voice 1's stems down, on the notes already there; Undo
    Click (kInspectorButton.x, kInspectorButton.y);
    Click (kInspectorSettings.x, kInspectorSettings.y);
    Click (kVoiceOneDown.x, kVoiceOneDown.y);
    Save (saved);
    EXPECT_EQ (StemsIn (saved, 0, 0, 0), "dddd") << "the inspector's direction left the soprano's notes";
    Keys ("ctrl+z");
    Save (saved);
    EXPECT_EQ (StemsIn (saved, 0, 0, 0), "uuuu") << "after Undo";
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// A choir on the two staves of one part: the soprano on the upper, the tenor (stems up) and the
// bass (stems down) as two voices of the lower; three verses entered under the soprano on the
// Lyrics page stand clear of the tenor's stems, not only of the lower staff's lines.
TEST_F (ThirdHourProgramTest, ThreeVersesOverTheLowerStaffOfAGrandStaffClearItsStems)
{
    const juce::File choir = m_home.getChildFile ("choir.musicxml"), saved = m_home.getChildFile ("choir.kstx");
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list>"
                       "<score-part id=\"P1\"><part-name>Choir</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\">"
                       "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                       "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign>"
                       "<line>4</line></clef></attributes>";
    const auto voice = [&xml] (const char* step, int octave, int number, int staff, const char* stem) {
        for (int i = 0; i < 4; ++i)
            xml << "<note><pitch><step>" << step << "</step><octave>" << octave << "</octave></pitch><duration>1</duration><voice>"
                << number << "</voice><type>quarter</type><stem>" << stem << "</stem><staff>" << staff << "</staff></note>";
        xml << "<backup><duration>4</duration></backup>";
    };
    voice ("E", 5, 1, 1, "up");
    voice ("A", 3, 5, 2, "up");
    voice ("C", 3, 6, 2, "down");
    xml << "</measure></part></score-partwise>\n";
    ASSERT_TRUE (choir.replaceWithText (xml));
    ASSERT_NO_FATAL_FAILURE (StartWith (choir));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 0)) << "the page was not found on the screen";
    ASSERT_NO_FATAL_FAILURE (EnterThreeVerses());
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-choir-verses.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    CTrkBar* tb = s.GetTrkBar (0, 0);
    const TItemPlace at = PlaceOf (ChainOf (*tb), gArtist);
    int syllables = 0, lowestSyllable = INT_MIN, highestTip = INT_MAX, tenor = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        if (it->IsDeleted())
            continue;
        const TRect r = it->IsNote() && static_cast<CBarItem*> (it)->GetStaff() == 1 && static_cast<CRawNote*> (it)->StemIsUp()
                            ? it->GetExtraRect (at, -2)
                            : it->IsLyric() ? it->GetRect (at) : TRect {};
        if (it->IsLyric())
            ++syllables, lowestSyllable = std::max (lowestSyllable, r.y + r.h);
        else if (r.w > 0)
            ++tenor, highestTip = std::min (highestTip, r.y);
    }
    gActiveScore = gMainScore = nullptr;
    EXPECT_EQ (syllables, 12);
    ASSERT_EQ (tenor, 4) << "the tenor's notes with their stems up";
    EXPECT_LE (lowestSyllable, highestTip) << "the verses print over the tenor's stems";
}

// A soprano and an alto entered on one staff (voice 1, then voice 2 by Ctrl+2), everything
// selected and sent up an octave by the O key: the voices keep their own stems, the soprano's
// up and the alto's down. Before, the transposed notes took the stems of one voice, all down
// above the middle line, and the alto's hung from the soprano's.
TEST_F (ThirdHourProgramTest, TwoVoicesSentUpAnOctaveKeepTheirStems)
{
    const juce::File saved = m_home.getChildFile ("voices up.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("voices up", 4, saved, 0));
    Keys ("ctrl+shift+i");
    Keys ("e Return f Return g Return e Return");
    Keys ("ctrl+shift+i");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 10, 0, 0)); // over the staff, clear of the soprano's stems
    Keys ("ctrl+2");
    Keys ("ctrl+shift+i");
    Keys ("c Return d Return c Return c Return");
    Keys ("ctrl+shift+i");
    Save (saved);
    ASSERT_EQ (StemsIn (saved, 0, 0, 0), "uuuu") << "the soprano's stems";
    ASSERT_EQ (StemsIn (saved, 0, 0, 1), "dddd") << "the alto's stems";
    Keys ("Escape ctrl+a o");
    Save (saved);
    EXPECT_EQ (StemsIn (saved, 0, 0, 0), "uuuu") << "the soprano's stems an octave up: " << NotesIn (saved, 0, 0);
    EXPECT_EQ (StemsIn (saved, 0, 0, 1), "dddd") << "the alto's stems an octave up";
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// More syllables than notes on the Lyrics page: the message that says so comes once the page
// shows the syllables placed, so that the page behind it is the one left after OK.
TEST_F (ThirdHourProgramTest, TheSyllablesLeftOverAreToldOverThePageThatHoldsThePlacedOnes)
{
    const juce::File saved = m_home.getChildFile ("left-over.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("left over", 1, saved, 0));
    Keys ("ctrl+shift+i");
    Keys ("e Return f Return g Return e Return");
    Keys ("ctrl+shift+i");
    Keys ("ctrl+shift+l");
    Click (kLyricMeasure.x, kLyricMeasure.y);
    Keys ("ctrl+a 1 Return", false);
    Click (kLyricText.x, kLyricText.y);
    Keys ("ctrl+a", false);
    Type ("one two three four five");
    Answer ({ "Apply\treal" });
    Click (kLyricApply.x, kLyricApply.y);
    juce::String box;
    WaitUntil ([&] { return (box = ChooserWindow ("Apply")).isNotEmpty(); }, 20000, 50);
    ASSERT_TRUE (box.isNotEmpty()) << "no message about the syllable left over";
    Settle();
    const juce::Rectangle<int> boxArea = WindowGeometry (box).expanded (40);
    const juce::Image during = Screenshot (m_home.getChildFile ("screen.xwd"));
    Keys ("Return", false);
    WaitUntil ([&] { return ChooserWindow ("Apply").isEmpty(); }, 10000, 50);
    Settle();
    ASSERT_TRUE (ChooserWindow ("Apply").isEmpty()) << "the message did not close";
    const juce::Image after = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (during.isValid() && after.isValid());
    DifferingFromReference (during, { 0, 0, 1280, 1000 }, "third-hour-left-over-syllables.png"); // for review

    // the page right of the tool panel, outside the message, as it is after OK
    const juce::Rectangle<int> page { 300, 110, 980, 890 };
    int compared = 0, differing = 0;
    for (int y = page.getY(); y < page.getBottom(); ++y)
        for (int x = page.getX(); x < page.getRight(); ++x)
        {
            if (boxArea.contains (x, y))
                continue;
            ++compared;
            const auto a = during.getPixelAt (x, y), b = after.getPixelAt (x, y);
            differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60 ? 1 : 0;
        }
    EXPECT_GT (compared, 500000);
    EXPECT_LT (differing, 40) << "the page behind the message was not the one left after OK";
    Save (saved);
    EXPECT_EQ (LyricRoomIn (saved).syllables, 4);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// The Articulations palette's fermata cell, and a click over the women's empty second measure
// (its middle, over the staff): File > Export > As MusicXML file writes the fermata on the
// measure's rest.
TEST_F (ThirdHourProgramTest, AFermataOverAnEmptyMeasureIsOnItsRestInTheExport)
{
    const juce::File saved = m_home.getChildFile ("rest fermata.kstx");
    ASSERT_NO_FATAL_FAILURE (FermataClickedInto (saved, 960, 9));
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-rest-fermata.png"); // for review
    const juce::File out = m_home.getChildFile ("rest fermata.musicxml");
    ASSERT_NO_FATAL_FAILURE (ExportMusicXml (out));
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    const auto doc = juce::XmlDocument::parse (out);
    ASSERT_NE (doc, nullptr);
    const juce::XmlElement* part = doc->getChildByName ("part");
    ASSERT_NE (part, nullptr);
    juce::StringArray fermatas; // "measure: what the measure's notes carry"
    int measure = 0;
    for (const auto* m : part->getChildWithTagNameIterator ("measure"))
    {
        ++measure;
        for (const auto* note : m->getChildWithTagNameIterator ("note"))
            if (const auto* notations = note->getChildByName ("notations"))
                for (const auto* f : notations->getChildWithTagNameIterator ("fermata"))
                    fermatas.add (juce::String (measure) + ": " + (note->getChildByName ("rest") != nullptr ? "rest " : "note ")
                                  + f->getStringAttribute ("type"));
    }
    EXPECT_EQ (fermatas.joinIntoString (", "), "2: rest upright");
}

namespace
{
// How much of the top row of the last glyph's ink is inked, in a cell of dark text on a plain
// ground (taken at the cell's right end): near 1 for the box drawn for a glyph the face lacks,
// low for a flat, whose only ink up there is its stem; -1 when the cell holds no ink.
double LastGlyphTopInk (const juce::Image& cell)
{
    const auto ground = cell.getPixelAt (cell.getWidth() - 2, cell.getHeight() / 2);
    const auto inked = [&] (int x, int y) {
        const auto c = cell.getPixelAt (x, y);
        // any trace: a small flat's stem is a faint line
        return std::abs (c.getRed() - ground.getRed()) + std::abs (c.getGreen() - ground.getGreen())
                   + std::abs (c.getBlue() - ground.getBlue()) > 20;
    };
    const auto column = [&] (int x) {
        for (int y = 0; y < cell.getHeight(); ++y)
            if (inked (x, y))
                return true;
        return false;
    };
    int right = cell.getWidth() - 1;
    while (right >= 0 && ! column (right))
        --right;
    if (right < 0)
        return -1.0;
    int left = right;
    while (left > 0 && column (left - 1))
        --left;
    for (int y = 0; y < cell.getHeight(); ++y)
    {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += inked (x, y) ? 1 : 0;
        if (n > 0)
            return (double) n / (right - left + 1);
    }
    return -1.0;
}
} // namespace

// A MIDI file whose track is named "Clarinet in B♭", opened at the start: the import dialog's
// table shows the flat, not the box drawn for a glyph the interface's face lacks.
TEST_F (ThirdHourProgramTest, AFlatInAMidiTrackNameShowsInTheImportDialog)
{
    const juce::File mid = m_home.getChildFile ("clarinet.mid");
    ASSERT_TRUE (WriteMidiFile (mid, "Clarinet in B\xe2\x99\xad", 71, { { 70, 0, 480 }, { 72, 480, 480 } }));
    Answer ({ "Importing clarinet.mid\treal" });
    ASSERT_NO_FATAL_FAILURE (StartProgram ({ mid.getFullPathName() }));
    const auto dialog = WindowAt ("Importing clarinet.mid");
    ASSERT_GE (dialog.x, 0) << "no import window";
    // the table at (16, 80) under its 20-px header: the first row's Name cell after the Track
    // column (38), 160 wide and 22 high, inside its grid lines
    const juce::Image shot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (shot.isValid());
    DifferingFromReference (shot, { dialog.x, dialog.y, 730, 240 }, "third-hour-flat-import.png"); // for review
    const double top = LastGlyphTopInk (shot.getClippedImage ({ dialog.x + 10 + 16 + 38 + 2, dialog.y + 34 + 100 + 2, 150, 18 }));
    ASSERT_GT (top, 0.0) << "no name in the first row";
    EXPECT_LT (top, 0.6) << "the last sign of the name is a box";
}

// The Articulations palette's fermata cell and a click on the whole rest of the women's empty
// second measure: the fermata stands over the staff, as over a note, not on the rest inside it.
TEST_F (ThirdHourProgramTest, AFermataClickedOnAMeasuresRestStandsOverTheStaff)
{
    const juce::File saved = m_home.getChildFile ("rest fermata.kstx");
    ASSERT_NO_FATAL_FAILURE (FermataClickedInto (saved, 960, 1)); // the whole rest hangs from the fourth line
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-rest-fermata-over.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    std::vector<int> offsets; // the fermatas' heights, from the middle line (down positive)
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 1)->GetNextItem (it, SYMBOL_OBJ);)
        if (auto* sym = static_cast<CSymbol*> (it); ! sym->IsDeleted() && sym->m_data == 0xE4C0)
            offsets.push_back (sym->m_vOffset);
    gActiveScore = gMainScore = nullptr;
    ASSERT_EQ (offsets.size(), 1u) << "no fermata in the measure";
    EXPECT_LT (offsets[0], CStaff::TopLineOffset (1984)) << "the fermata stands inside the staff";
}

// A new score with the wizard's "Pickup Measure": the page prints 1 on the first full measure,
// and so do the dialogs. The pencil's arrow in the measure printed 2, Set Tempo, "4" typed in its
// "Measure" field and Done put the tempo mark on the measure printed 4 (the fifth of the
// score). The MusicXML export numbers the pickup 0 (implicit) and the next measure 1, and reads
// back as the same score: the pickup first, the tempo mark on the measure printed 4.
TEST_F (ThirdHourProgramTest, APickupScoreIsNumberedAsPrintedInSetTempoAndTheExport)
{
    const juce::Point<int> kTempoMeasure { 106, 44 };
    const juce::File saved = m_home.getChildFile ("Pickup.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithANewScore (saved, kPickupBox));

    const auto tempo = DialogFromMeasure (saved, 2, 0, -2, 0, "alt+apostrophe", "Set Tempo");
    ASSERT_GE (tempo.x, 0) << "no Set Tempo window";
    ClickIn (tempo, kTempoMeasure.x, kTempoMeasure.y);
    Keys ("ctrl+a 4 Return", false);
    ClickIn (tempo, kTempoDone.x, kTempoDone.y);
    Save (saved);
    const juce::File out = m_home.getChildFile ("Pickup.musicxml");
    ASSERT_NO_FATAL_FAILURE (ExportMusicXml (out));
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    // the measures holding a tempo mark, but the first one's (the wizard's)
    const auto tempoMeasures = [] (CScore& s) {
        std::vector<int> bars;
        for (int b = 1; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, TEMPO_OBJ);)
                if (! it->IsDeleted())
                    bars.push_back (b);
        return bars;
    };
    PageDrawing drawing;
    int numBars = 0;
    {
        CScore s;
        gActiveScore = gMainScore = &s;
        ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
        numBars = s.GetNumBars();
        ASSERT_GT (numBars, 5);
        EXPECT_NE (s.GetBar (0)->m_flags & CBar::kPickup, 0) << "the wizard made no pickup";
        EXPECT_EQ (tempoMeasures (s), std::vector<int> { 4 }) << "Set Tempo's measure 4 is not the one printed 4";
        gActiveScore = gMainScore = nullptr;
    }

    const auto doc = juce::XmlDocument::parse (out);
    ASSERT_NE (doc, nullptr);
    const juce::XmlElement* part = doc->getChildByName ("part");
    ASSERT_NE (part, nullptr);
    juce::StringArray numbers;
    for (const auto* m : part->getChildWithTagNameIterator ("measure"))
        numbers.add (m->getStringAttribute ("number") + (m->getStringAttribute ("implicit") == "yes" ? " implicit" : ""));
    ASSERT_EQ (numbers.size(), numBars);
    EXPECT_EQ (numbers.joinIntoString (", ").upToFirstOccurrenceOf (", 4", false, false), "0 implicit, 1, 2, 3");

    if (ConverterTool() == juce::File())
        return;
    const juce::File back = m_home.getChildFile ("Pickup back.kstx");
    ASSERT_NO_FATAL_FAILURE (Convert (out, back));
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (back, gArtist, {}), 0);
    EXPECT_EQ (s.GetNumBars(), numBars);
    EXPECT_NE (s.GetBar (0)->m_flags & CBar::kPickup, 0) << "the pickup read back as a full measure";
    EXPECT_EQ (s.GetBar (1)->m_flags & CBar::kPickup, 0);
    EXPECT_EQ (tempoMeasures (s), std::vector<int> { 4 });
    gActiveScore = gMainScore = nullptr;
}

namespace
{
// One staff of 8 measures of quarters whose lines all run from measure 2 to beat 3 of measure 5:
// an ending, a pedal line changed on beat 3 of measures 3, 4 and 5, an 8va, a crescendo and a
// trill's wavy line.
bool WriteLines (const juce::File& f)
{
    juce::String x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list><score-part id=\"P1\">"
                     "<part-name>Lines</part-name></score-part></part-list><part id=\"P1\">";
    const auto direction = [] (const char* placement, const juce::String& type) {
        return juce::String ("<direction placement=\"") + placement + "\"><direction-type>" + type + "</direction-type></direction>";
    };
    static const char* const kSteps[4] = { "C", "D", "E", "F" };
    for (int m = 0; m < 8; ++m)
    {
        x << "<measure number=\"" << m + 1 << "\">";
        if (m == 0)
            x << "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type>"
                 "</time><clef><sign>G</sign><line>2</line></clef></attributes><sound tempo=\"120\"/>";
        if (m == 1)
            x << "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>"
              << direction ("below", "<pedal type=\"start\" line=\"yes\"/>") << direction ("above", "<octave-shift type=\"down\" size=\"8\"/>")
              << direction ("below", "<wedge type=\"crescendo\"/>");
        for (int beat = 0; beat < 4; ++beat)
        {
            if (m >= 2 && m <= 4 && beat == 2)
                x << direction ("below", "<pedal type=\"change\" line=\"yes\"/>");
            if (m == 4 && beat == 3)
                x << direction ("below", "<pedal type=\"stop\" line=\"yes\"/>") << direction ("above", "<octave-shift type=\"stop\" size=\"8\"/>")
                  << direction ("below", "<wedge type=\"stop\"/>");
            x << "<note><pitch><step>" << kSteps[beat] << "</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type>";
            if (m == 1 && beat == 0)
                x << "<notations><ornaments><trill-mark/><wavy-line type=\"start\"/></ornaments></notations>";
            if (m == 4 && beat == 2)
                x << "<notations><ornaments><wavy-line type=\"stop\"/></ornaments></notations>";
            x << "</note>";
        }
        if (m == 4)
            x << "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/></barline>";
        x << "</measure>";
    }
    x << "</part></score-partwise>\n";
    return f.replaceWithText (x);
}

// The lines of a saved score's first track, by measure (from 0): "kind bar+bars:slot", the
// pedal's change points after it as "@bars:slot" from its own measure.
juce::String LinesIn (const juce::File& saved)
{
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    juce::StringArray out;
    if (s.Open (saved, gArtist, {}) == 0)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            const juce::String at = juce::String (b) + "+";
            for (CScoreItem* it = nullptr; s.GetBar (b)->GetNextItem (it, ENDING_OBJ);)
                if (! it->IsDeleted())
                    out.add ("ending " + at + juce::String (it->GetEndBar()));
            for (CScoreItem* it = nullptr; s.GetTrkBar (0, b)->GetNextItem (it, 0);)
            {
                if (it->IsDeleted())
                    continue;
                const juce::String end = at + juce::String (it->GetEndBar()) + ":" + juce::String (it->GetEndSlot());
                if (it->GetStatus() == OTTAVA_OBJ)
                    out.add ("8va " + end);
                else if (it->GetStatus() == HAIRPIN_OBJ)
                    out.add ("hairpin " + end);
                else if (it->GetStatus() == PEDAL_OBJ)
                {
                    auto* pedal = static_cast<CPedal*> (it);
                    juce::String said = "pedal " + end;
                    for (int k = 0; k < pedal->PointsInRecord(); ++k)
                    {
                        const int place = pedal->GetSlot() + pedal->GetBendPoint (k)->slot;
                        said << " @" << place / 1024 << ":" << place % 1024;
                    }
                    out.add (said);
                }
                else if (it->IsNote())
                    for (int i = 0; i < static_cast<CRawNote*> (it)->GetNumMarks(); ++i)
                        if (const TMark* m = static_cast<CRawNote*> (it)->GetMark (i); m->IsTrill() && m->HasSection())
                            out.add ("trill " + at + juce::String (m->trill.endBar) + ":" + juce::String (m->trill.endSlot));
            }
        }
    gActiveScore = gMainScore = nullptr;
    return out.joinIntoString (", ");
}
} // namespace

// Measures deleted through Measures > Delete Measure (the real dialog) under lines begun before
// them: every line stays, ending as many measures earlier as were deleted, or at the end of the
// measure before them when it ended in them; a pedal's change points in them go and later ones
// move back. One undo brings everything back. Before, the pedal line went with the measures.
TEST_F (ThirdHourProgramTest, MeasuresDeletedUnderLinesShortenTheLinesAndKeepThePedal)
{
    const juce::File score = m_home.getChildFile ("lines.musicxml"), saved = m_home.getChildFile ("lines.kstx");
    ASSERT_TRUE (WriteLines (score));
    ASSERT_NO_FATAL_FAILURE (StartWith (score));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    Save (saved);
    const juce::String before = LinesIn (saved);
    ASSERT_EQ (before, "ending 1+3, 8va 1+3:767, hairpin 1+3:768, pedal 1+3:768 @1:512 @2:512 @3:512, trill 1+3:768");
    // the Delete Measure dialog's to field (its own coordinates)
    const juce::Point<int> kDeleteTo { 248, 20 };
    const struct
    {
        int from, to; // measures from 1
        const char* lines;
    } cases[] = {
        { 4, 4, "ending 1+2, 8va 1+2:767, hairpin 1+2:768, pedal 1+2:768 @1:512 @2:512, trill 1+2:768" },
        { 4, 5, "ending 1+1, 8va 1+1:1023, hairpin 1+1:1023, pedal 1+1:1023 @1:512, trill 1+1:1024" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to));
        Keys ("Escape");
        ASSERT_TRUE (ClickAt (saved, c.from - 1, 480, 11, -10)) << "the page was not found on the screen";
        Answer ({ "Delete Measure\treal" });
        Click (258, 12); // Measures
        Keys ("Down Down Return", false);
        const auto dialog = WindowAt ("Delete Measure");
        ASSERT_GE (dialog.x, 0) << "no Delete Measure window";
        ClickIn (dialog, kDeleteTo.x, kDeleteTo.y);
        Keys ("ctrl+a " + juce::String (c.to) + " Tab", false);
        ClickIn (dialog, kDeleteDone.x, kDeleteDone.y);
        Save (saved);
        ASSERT_TRUE (m_process.isRunning()) << "the program ended";
        EXPECT_EQ (LinesIn (saved), c.lines);
        DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 },
                                "third-hour-lines-deleted-" + juce::String (c.from) + "-" + juce::String (c.to) + ".png"); // for review
        Keys ("ctrl+z");
        Save (saved);
        EXPECT_EQ (LinesIn (saved), before) << "the undo left the lines changed";
    }
}

// An 8va over measure 2 of a lead sheet, a segno at the start of measure 3 and a To Coda at the
// end of measure 2 (the real marker dialog): the To Coda, risen clear of the segno, stands clear
// of the 8va's line too. Before, it rose into the line's dashes.
TEST_F (ThirdHourProgramTest, AToCodaRisenOverASegnoStandsClearOfTheOttavaBeforeIt)
{
    const juce::File sheet = m_home.getChildFile ("lead sheet.musicxml"), saved = m_home.getChildFile ("lead.kstx");
    ASSERT_TRUE (WriteHymn (sheet, 8, { { "Lead", false, { 72, 74, 76, 77 } } }));
    // the 8va from measure 2's first note to its end
    const juce::String shift = "<direction placement=\"above\"><direction-type><octave-shift type=\"";
    juce::String xml = sheet.loadFileAsString();
    const int second = xml.indexOf ("<measure number=\"2\">"), third = xml.indexOf ("<measure number=\"3\">");
    ASSERT_TRUE (second > 0 && third > second);
    xml = xml.substring (0, second) + "<measure number=\"2\">" + shift + "down\" size=\"8\"/></direction-type></direction>"
        + xml.substring (second + 20, third - 10) + shift + "stop\" size=\"8\"/></direction-type></direction>" + xml.substring (third - 10);
    ASSERT_TRUE (sheet.replaceWithText (xml));
    ASSERT_NO_FATAL_FAILURE (StartWith (sheet));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    const juce::Point<int> kSegnoChoice { 23, 35 }, kToCodaChoice { 23, 81 };
    ASSERT_TRUE (ClickAt (saved, 2, 480, 11, -10)) << "the page was not found on the screen";
    ASSERT_TRUE (SetNavigationMarker (kSegnoChoice)) << "no Edit Navigation Marker window";
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 1, 1440, 11, -10));
    const auto start = PointOf (saved, 1, 0, 4), end = PointOf (saved, 3, 0, 4);
    ASSERT_TRUE (start.x >= 0 && end.x > start.x);
    // over the staff's top line from before measure 2 to measure 4's first note
    const juce::Rectangle<int> above (start.x - 120, start.y - 120, end.x - start.x + 120, 118);
    const juce::Image segnoShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (SetNavigationMarker (kToCodaChoice)) << "no Edit Navigation Marker window";
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    const juce::Image toCodaShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (segnoShot.isValid() && toCodaShot.isValid());
    DifferingFromReference (toCodaShot, { 0, 0, 1280, 1000 }, "third-hour-to-coda-8va.png"); // for review
    // the To Coda's ink, and how much of it stands beside ink that was there (the 8va, the segno)
    int toCoda = 0, meeting = 0;
    for (const auto p : NewInk (segnoShot, toCodaShot, above))
    {
        ++toCoda;
        bool near = false;
        for (int dy = -1; dy <= 1 && ! near; ++dy)
            for (int dx = -1; dx <= 1 && ! near; ++dx)
                near = segnoShot.getPixelAt (p.x + dx, p.y + dy).getBrightness() < 0.5f;
        meeting += near ? 1 : 0;
    }
    EXPECT_GT (toCoda, 60) << "no To Coda drawn at measure 2";
    EXPECT_EQ (meeting, 0) << "the To Coda meets what stood there";
}

// ---- a lead sheet from scratch: signs, a verse, the marks of the next system
namespace
{
// A lead sheet of 8 measures (C5 D5 E5 F5 in each) with "♩ = 132" over measure 1 and chord
// symbols of its own, written over `sheet`; `extra` (measure number from 1 -> MusicXML) is put
// at the start of those measures.
bool WriteLeadSheet (const juce::File& sheet, const std::map<int, juce::String>& extra)
{
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list><score-part id=\"P1\">"
                       "<part-name>Lead</part-name></score-part></part-list><part id=\"P1\">";
    for (int m = 1; m <= 8; ++m)
    {
        xml << "<measure number=\"" << m << "\">" << (extra.count (m) != 0 ? extra.at (m) : juce::String());
        if (m == 1)
            xml << "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                   "<clef><sign>G</sign><line>2</line></clef></attributes>"
                   "<direction placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>132</per-minute>"
                   "</metronome></direction-type><sound tempo=\"132\"/></direction>"
                   "<harmony><root><root-step>F</root-step></root><kind>major-seventh</kind></harmony>";
        for (const char* step : { "C", "D", "E", "F" })
            xml << "<note><pitch><step>" << step << "</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>";
        xml << "</measure>";
    }
    xml << "</part></score-partwise>\n";
    return sheet.replaceWithText (xml);
}

// The choices of the Edit Navigation Marker dialog (its own coordinates).
const juce::Point<int> kMarkerSegno { 23, 35 }, kMarkerCoda { 23, 54 };
} // namespace

// A segno entered at measure 1 of a lead sheet whose first measure has a chord symbol and the
// tempo mark "♩ = 132" (Measures > Set Codas, Segnos, etc., the real dialog): the sign and the
// tempo mark stand clear of each other. Before, the sign rose over the chord symbol onto the
// tempo mark's note.
TEST_F (ThirdHourProgramTest, ASegnoEnteredOverTheTempoMarkStandsClearOfIt)
{
    const juce::File sheet = m_home.getChildFile ("segno.musicxml"), saved = m_home.getChildFile ("segno.kstx");
    ASSERT_TRUE (WriteLeadSheet (sheet, {}));
    ASSERT_NO_FATAL_FAILURE (StartWith (sheet));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 480, 11, -10)) << "the page was not found on the screen";
    ASSERT_TRUE (SetNavigationMarker (kMarkerSegno)) << "no Edit Navigation Marker window";
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-segno-tempo.png"); // for review

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    // measured as the screen measures its texts
    CImageArtist measuring (s.GetScreenPageWidth(), s.GetScreenPageHeight());
    CBar* bar = s.GetBar (0);
    const TItemPlace at = PlaceOf (*bar, &measuring);
    std::vector<TRect> signs, tempos;
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        if (! it->IsDeleted() && it->GetStatus() == TEXTJUMPER_OBJ)
            signs.push_back (it->GetRect (at));
        else if (! it->IsDeleted() && it->IsTempo())
            tempos.push_back (static_cast<CTempo*> (it)->GetExtraRect (at, CTempo::kInk));
    gActiveScore = gMainScore = nullptr;
    ASSERT_EQ (signs.size(), 1u) << "no segno in measure 1";
    ASSERT_EQ (tempos.size(), 1u) << "no tempo mark in measure 1";
    const TRect a = signs[0], b = tempos[0];
    const bool meet = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    EXPECT_FALSE (meet) << "the segno (" << a.x << ", " << a.y << ", " << a.w << "x" << a.h << ") on the tempo mark (" << b.x << ", "
                        << b.y << ", " << b.w << "x" << b.h << ")";
}

// A lead sheet whose second system starts at measure 5 with an ending over it, three verses
// entered under the first system's four measures on the Lyrics page, then a coda sign at
// measure 5 (the real marker dialog): the syllables stand clear of the coda and the ending
// over the next system, at once. Before, the systems kept their distance and the lowest verse
// printed through the sign and the bracket.
TEST_F (ThirdHourProgramTest, VersesStandClearOfTheSignsAndEndingOverTheNextSystem)
{
    const juce::File sheet = m_home.getChildFile ("verses and signs.musicxml"), saved = m_home.getChildFile ("verses.kstx");
    ASSERT_TRUE (WriteLeadSheet (sheet, { { 5, "<print new-system=\"yes\"/><barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" } }));
    // the ending ends with measure 5
    juce::String xml = sheet.loadFileAsString();
    const int sixth = xml.indexOf ("<measure number=\"6\">");
    ASSERT_GT (sixth, 0);
    xml = xml.substring (0, sixth - 10) + "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/></barline>" + xml.substring (sixth - 10);
    ASSERT_TRUE (sheet.replaceWithText (xml));
    ASSERT_NO_FATAL_FAILURE (StartWith (sheet));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 0)) << "the page was not found on the screen";
    Keys ("ctrl+shift+l");
    const juce::Point<int> kLyricVerse { 210, 171 };
    const char* const verses[] = { "one two three four five six sev'n eight nine ten one two three four five six",
                                   "la la la la la la la la la la la la la la la la",
                                   "oh oh oh oh oh oh oh oh oh oh oh oh oh oh oh oh" };
    for (int v = 0; v < 3; ++v)
    {
        Click (kLyricMeasure.x, kLyricMeasure.y);
        Keys ("ctrl+a 1 Return", false);
        Click (kLyricVerse.x, kLyricVerse.y);
        Keys ("ctrl+a " + juce::String (v + 1) + " Return", false);
        Click (kLyricText.x, kLyricText.y);
        Keys ("ctrl+a", false);
        Type (verses[v]);
        Click (kLyricApply.x, kLyricApply.y);
    }
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 4, 0, 11, -10)) << "the page was not found on the screen";
    ASSERT_TRUE (SetNavigationMarker (kMarkerCoda)) << "no Edit Navigation Marker window";
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-verses-signs.png"); // for review

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    ASSERT_EQ (s.GetBar (4)->GetLine()->m_firstBar, 4) << "measure 5 does not start the second system";
    CImageArtist measuring (s.GetScreenPageWidth(), s.GetScreenPageHeight());
    std::vector<TRect> syllables, marks;
    for (int b = 0; b < 4; ++b)
    {
        CTrkBar* tb = s.GetTrkBar (0, b);
        const TItemPlace at = PlaceOf (ChainOf (*tb), &measuring);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            if (! it->IsDeleted())
                syllables.push_back (it->GetRect (at));
    }
    juce::StringArray kinds;
    for (int b = 4; b < 6; ++b)
    {
        CBar* bar = s.GetBar (b);
        const TItemPlace at = PlaceOf (*bar, &measuring);
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (! it->IsDeleted() && (it->GetStatus() == TEXTJUMPER_OBJ || it->GetStatus() == ENDING_OBJ))
            {
                marks.push_back (it->GetRect (at));
                kinds.add (it->GetStatus() == TEXTJUMPER_OBJ ? "coda" : "ending");
            }
    }
    gActiveScore = gMainScore = nullptr;
    EXPECT_EQ (syllables.size(), 48u);
    ASSERT_EQ (kinds.joinIntoString (" "), "coda ending") << "the marks over measure 5";
    for (size_t k = 0; k < marks.size(); ++k)
    {
        const TRect m = marks[k];
        int meeting = 0;
        for (const TRect& r : syllables)
            meeting += r.x < m.x + m.w && m.x < r.x + r.w && r.y < m.y + m.h && m.y < r.y + r.h ? 1 : 0;
        EXPECT_EQ (meeting, 0) << "syllables printed on the " << kinds[(int) k];
    }
}

// A new score named in the wizard ("Night Quartet") and not saved, printed to a PDF (Ctrl+P,
// the real print dialog's Print, the real chooser's Return): the PDF takes the score's title,
// in the folder of its first save. Before, the chooser proposed "Untitled-1.pdf" in the documents.
TEST_F (ThirdHourProgramTest, APdfOfANewScoreIsProposedUnderItsTitle)
{
    ASSERT_NO_FATAL_FAILURE (NewScoreFromWizard ([this] (juce::Point<int> wizard) {
        ClickIn (wizard, 620, 84); // the Title field
        Type ("Night Quartet");
    }));
    Answer ({ "Print\treal", "Save as PDF\treal" });
    Keys ("ctrl+p");
    const auto dialog = WindowAt ("Print");
    ASSERT_GE (dialog.x, 0) << "no Print window";
    ClickIn (dialog, 470 - 44, 21); // Print
    ASSERT_TRUE (ClickChooserNameBox ("Save as PDF").isNotEmpty()) << "no file chooser window";
    Keys ("Return", false);
    juce::Array<juce::File> pdfs;
    WaitUntil ([&] {
        pdfs = m_home.findChildFiles (juce::File::findFiles, true, "*.pdf");
        return pdfs.size() > 0 && pdfs[0].getSize() > 0;
    }, 30000, 100);
    ASSERT_EQ (pdfs.size(), 1) << "no PDF written";
    EXPECT_EQ (pdfs[0].getFullPathName(), m_home.getChildFile ("Documents/Tellwick/Kestrune 5/Scores/Night Quartet.pdf").getFullPathName());
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

// The wizard's String Quartet, never saved, its first violin's part shown (Shift+P) and Ctrl+S
// answered with a file: the file holds the whole quartet, and the window names the part under
// the score's new name. Before, the part alone was saved, as if it were the score.
TEST_F (ThirdHourProgramTest, SavingWhileAPartIsShownSavesTheWholeScore)
{
    ASSERT_NO_FATAL_FAILURE (NewScoreFromWizard ([this] (juce::Point<int> wizard) {
        ClickIn (wizard, 275, 122); // the template list's "String Quartet"
    }));
    const juce::String score = Title();
    Keys ("shift+p");
    ASSERT_TRUE (WaitUntil ([&] { return Title() != score; }, 20000, 50)) << "Shift+P showed no part";
    const juce::File saved = m_home.getChildFile ("quartet.kstx");
    Answer ({ "Save Score As\t1\t" + saved.getFullPathName() });
    Keys ("ctrl+s");
    ASSERT_TRUE (WaitUntil ([&] { return saved.existsAsFile() && saved.getSize() > 0; }, 20000)) << "nothing saved";
    EXPECT_TRUE (WaitForTitle ("Kestrune 5 - [quartet - Violin I]")) << Title();
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    TReadBack back (saved);
    ASSERT_EQ (back.error, 0);
    EXPECT_EQ (back.s.GetNumTracks(), 4) << "the saved file holds the part alone";
}
// ---- measure numbers, fermatas, piano hands and names as a user reads them

// A new score with the wizard's "Pickup Measure": the arrow in the measure printed 2, Measures >
// Delete Measure (the real dialog), "to" 3 and Done delete the measures printed 2 and 3 (indexes
// 2 and 3): the dialog shows and takes the numbers the page prints. Before, its "from" said 3
// (index 2 + 1), so only one measure went.
TEST_F (ThirdHourProgramTest, DeleteMeasureInAPickupScoreTakesTheNumbersThePagePrints)
{
    const juce::Point<int> kDeleteTo { 248, 20 };
    const juce::File saved = m_home.getChildFile ("Pickup.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithANewScore (saved, kPickupBox));
    const auto barsIn = [&saved] (bool& pickup) {
        PageDrawing drawing;
        CScore s;
        gActiveScore = gMainScore = &s;
        const int n = s.Open (saved, gArtist, {}) == 0 ? s.GetNumBars() : -1;
        pickup = n > 0 && (s.GetBar (0)->m_flags & CBar::kPickup) != 0;
        gActiveScore = gMainScore = nullptr;
        return n;
    };
    bool pickup = false;
    const int before = barsIn (pickup);
    ASSERT_GT (before, 4);
    ASSERT_TRUE (pickup) << "the wizard made no pickup";

    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 2, 480, 11, -10)) << "the page was not found on the screen";
    Answer ({ "Delete Measure\treal" });
    Click (258, 12); // Measures
    Keys ("Down Down Return", false);
    const auto dialog = WindowAt ("Delete Measure");
    ASSERT_GE (dialog.x, 0) << "no Delete Measure window";
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { dialog.x, dialog.y, 420, 110 }, "third-hour-pickup-delete.png"); // for review
    ClickIn (dialog, kDeleteTo.x, kDeleteTo.y);
    Keys ("ctrl+a 3 Tab", false);
    ClickIn (dialog, kDeleteDone.x, kDeleteDone.y);
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    EXPECT_EQ (barsIn (pickup), before - 2) << "the measures printed 2 and 3 are not the ones deleted";
    EXPECT_TRUE (pickup) << "the pickup went";
}

// The Articulations palette's fermata cell and a click over the women's empty second measure,
// left of its middle: the fermata stands centred over the filled rest drawn at the measure's
// middle. Before, it stood where the click was.
TEST_F (ThirdHourProgramTest, AFermataClickedIntoAnEmptyMeasureIsCentredOverItsRest)
{
    const juce::File saved = m_home.getChildFile ("rest fermata.kstx");
    ASSERT_NO_FATAL_FAILURE (FermataClickedInto (saved, 240, 9)); // the first eighth's place, over the staff
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-rest-fermata-centred.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    PageDrawing drawing;
    gFlags[kFlagPageImage] = 0; // drawn as on screen
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    CImageArtist measuring (s.GetScreenPageWidth(), s.GetScreenPageHeight());
    CArtist* kept = gArtist;
    gArtist = &measuring;
    CBar* bar = s.GetBar (1);
    CStaff* staff = bar->GetLine()->GetStaff (0);
    measuring.UseMusicFont (-1, staff->GetMusicFontSize (&s, 0));
    std::vector<int> middles; // the fermatas' glyph middles, as drawn
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 1)->GetNextItem (it, SYMBOL_OBJ);)
        if (auto* sym = static_cast<CSymbol*> (it); ! sym->IsDeleted() && sym->m_data == 0xE4C0)
        {
            const int x = bar->SlotToXOffset (staff, sym->m_slot, sym->m_hOffset), w = measuring.GetGlyphWidth (0xE4C0);
            middles.push_back (sym->Has (CSymbol::kIsCentered) ? x : x + w / 2);
        }
    const int rest = bar->GetCenterX(), width = bar->GetScreenWidth();
    gArtist = kept;
    gActiveScore = gMainScore = nullptr;
    ASSERT_EQ (middles.size(), 1u) << "no fermata in the measure";
    ASSERT_GT (width, 100);
    EXPECT_LE (std::abs (middles[0] - rest), 2) << "the fermata's middle " << middles[0] << ", the rest's " << rest;
}

// A two-hand piano file (the right hand's track, the left hand's, both Acoustic Grand Piano)
// imported with the options dialog's defaults (the real dialog, Done): the hands are two tracks
// of one staff each, joined by a brace with their barlines through, as a grand staff. Before,
// a bracket joined them, as it joins instruments of one family.
TEST_F (MidiImportProgramTest, TheTwoHandsOfAPianoFileAreBraced)
{
    std::vector<TMidiNote> right, left;
    for (uint32_t beat = 0; beat < 16; ++beat)
    {
        right.push_back ({ (uint8_t) (72 + (beat % 4) * 2), beat * 480, 480 });
        left.push_back ({ (uint8_t) (48 - (beat % 4) * 3), beat * 480, 480 });
    }
    const juce::File mid = m_home.getChildFile ("hands.mid");
    ASSERT_TRUE (WriteMidiTracks (mid, { { "Piano R.H.", 0, right }, { "Piano L.H.", 0, left } }));
    juce::File saved;
    ASSERT_NO_FATAL_FAILURE (ImportWithTheDialogsDefaults (mid, saved));
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-hands-braced.png"); // for review
    TReadBack back (saved);
    CScore& s = back.s;
    ASSERT_EQ (back.error, 0);
    ASSERT_EQ (s.GetNumTracks(), 2);
    EXPECT_EQ (s.GetTrack (0)->GetNumStaves(), 1);
    EXPECT_EQ (s.GetTrack (1)->GetNumStaves(), 1);
    ASSERT_GT (s.GetLineCount(), 0);
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        SCOPED_TRACE ("system " + juce::String (l + 1));
        const CLine* line = s.GetLine (l);
        ASSERT_EQ (line->m_numStaves, 2);
        juce::StringArray groups; // "type span" of the upper staff's groups
        for (const TBracket& b : line->GetStaff (0)->m_brackets)
            if (b.type != 0)
                groups.add (juce::String (b.type) + " " + juce::String (b.staffSpan));
        EXPECT_EQ (groups.joinIntoString (", "), "1 1") << "not one brace over both hands";
        EXPECT_NE (line->GetStaff (0)->m_flags & CStaff::kConnected, 0) << "the barlines stop between the hands";
    }
}

// A new score with the wizard's "Show Tempo", a soprano's E5 and an alto under it (Ctrl+2) by
// step input: the mark stands clear over the soprano's up-stem, whose tip reaches over the
// staff, its metronome note's head (half a space under the mark's baseline) too. Before, the
// head sat on the stem.
TEST_F (ThirdHourProgramTest, TheWizardsTempoMarkStandsClearOverTheFirstNotesStem)
{
    const juce::File saved = m_home.getChildFile ("Tempo.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithANewScore (saved, kShowTempo));
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 1)) << "the page was not found on the screen";
    Keys ("ctrl+shift+i");
    Keys ("4 e o Return"); // the E nearest the box's C4, an octave up
    Keys ("ctrl+shift+i");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 10)); // over the staff, clear of the stem
    Keys ("ctrl+2");
    Keys ("ctrl+shift+i");
    Keys ("c Return");
    Keys ("ctrl+shift+i");
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "third-hour-tempo-over-stem.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";

    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    CTrkBar* tb = s.GetTrkBar (0, 0);
    CBar* bar = s.GetBar (0);
    const TItemPlace at = PlaceOf (ChainOf (*tb), gArtist);
    CScoreItem* note = nullptr; // the soprano's
    for (CScoreItem* it = nullptr; note == nullptr && tb->GetNextItem (it, NOTE_OBJ);)
        note = static_cast<CBarItem*> (it)->GetVoice() == 0 ? it : nullptr;
    CScoreItem* tempo = nullptr;
    bar->GetNextItem (tempo, TEMPO_OBJ);
    ASSERT_NE (note, nullptr) << "no note entered";
    ASSERT_NE (tempo, nullptr) << "no tempo mark";
    const auto* head = static_cast<CRawNote*> (note);
    EXPECT_EQ (head->GetHead (0)->pitch, 76);
    ASSERT_TRUE (head->StemIsUp());
    const TRect tip = note->GetExtraRect (at, -2), mark = tempo->GetRect (at);
    const int top = at.staff->GetTopLineY (bar->GetPage(), 0), space = (int) at.staff->GetSpaceSize (&s, 0);
    gActiveScore = gMainScore = nullptr;
    ASSERT_LT (tip.y, top) << "the stem ends in the staff";
    EXPECT_GE (tip.y, mark.y + mark.h + space / 2) << "the mark's baseline " << mark.y + mark.h << ", the stem's tip " << tip.y;
}

// ---- a choral piece, a drum part and a piano piece, entered as a new user enters them

namespace
{
// The lowest syllable of track 0's first measure and the highest tip of the stems standing up
// from track `lower`'s notes there (page pixels); { 0, 0 } when either is missing.
std::pair<int, int> VersesOverUpStems (const juce::File& saved, int lower, int* syllables, int* stems)
{
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    int lowest = INT_MIN, highest = INT_MAX;
    *syllables = *stems = 0;
    if (s.Open (saved, gArtist, {}) == 0 && lower < s.GetNumTracks())
        for (const int track : { 0, lower })
        {
            CTrkBar* tb = s.GetTrkBar (track, 0);
            const TItemPlace at = PlaceOf (ChainOf (*tb), gArtist);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                if (it->IsDeleted())
                    continue;
                else if (track == 0 && it->IsLyric())
                    ++*syllables, lowest = std::max (lowest, it->GetRect (at).y + it->GetRect (at).h);
                else if (track == lower && it->IsNote() && static_cast<CRawNote*> (it)->StemIsUp())
                    ++*stems, highest = std::min (highest, it->GetExtraRect (at, -2).y);
        }
    gActiveScore = gMainScore = nullptr;
    return *syllables > 0 && *stems > 0 ? std::make_pair (lowest, highest) : std::make_pair (0, 0);
}
} // namespace

// A soprano over an alto on a staff of its own (two parts): three verses entered under the
// soprano on the Lyrics page move the alto's staff off them, clear of the alto's stems standing
// up (A4, G4), not only of its lines. Before, the third verse sat on those stems.
TEST_F (ThirdHourProgramTest, ThreeVersesOverTheStaffOfAnotherPartClearItsStems)
{
    const juce::File hymn = m_home.getChildFile ("duet.musicxml"), saved = m_home.getChildFile ("duet.kstx");
    ASSERT_TRUE (WriteHymn (hymn, 4, { { "Soprano", false, { 71, 72, 74, 72 } }, { "Alto", false, { 69, 67, 69, 69 } } }));
    ASSERT_NO_FATAL_FAILURE (StartWith (hymn));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    ASSERT_TRUE (ClickAt (saved, 0, 0, 0)) << "the page was not found on the screen";
    ASSERT_NO_FATAL_FAILURE (EnterThreeVerses());
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "hour-l-duet-verses.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    int syllables = 0, stems = 0;
    const auto [lowestSyllable, highestTip] = VersesOverUpStems (saved, 1, &syllables, &stems);
    EXPECT_EQ (syllables, 12);
    ASSERT_EQ (stems, 4) << "the alto's notes with their stems up";
    EXPECT_LE (lowestSyllable, highestTip) << "the verses print over the alto's stems";
}

namespace
{
// The Lyrics page's "Load from Score" button and "Through end" box (screen points).
const juce::Point<int> kLyricLoad { 87, 392 }, kLyricThroughEnd { 153, 389 };

// Verse 1 of a track, a word a note in order ("-" for a note without one), over every measure.
juce::String VerseOf (const juce::File& saved, int track)
{
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    juce::StringArray words;
    if (s.Open (saved, gArtist, {}) == 0)
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetTrkBar (track, b)->GetNextAnyNote (it);)
                if (! it->IsDeleted() && it->IsNote())
                {
                    auto* note = static_cast<CBarItem*> (it);
                    CBarItem* lyric = s.GetTrkBar (track, b)->FindItemAtClock (note->GetItemSV(), note->GetClock(), LYRIC_OBJ, 0);
                    words.add (lyric != nullptr ? static_cast<CLyric*> (lyric)->GetText() : "-");
                }
    gActiveScore = gMainScore = nullptr;
    return words.joinIntoString (" ");
}
} // namespace

// A verse read back by "Load from Score" and applied again unchanged stays as it was: with the
// cursor on the second note the text read starts at that note, where Apply puts it, and with
// "Through end" on the reading goes past the double bar line, as Apply then replaces the verse
// to the end. Before, the text read began at the measure's first note and stopped at the double
// bar: Apply wrote the verse one note late and took the second measure's words off.
TEST_F (ThirdHourProgramTest, AVerseLoadedFromTheScoreAndAppliedAgainStaysAsItWas)
{
    const juce::File song = m_home.getChildFile ("song.musicxml"), saved = m_home.getChildFile ("song.kstx");
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list>"
                       "<score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list><part id=\"P1\">";
    const char* const words[2][4] = { { "one", "two", "three", "four" }, { "five", "six", "seven", "eight" } };
    for (int m = 0; m < 3; ++m)
    {
        xml << "<measure number=\"" << m + 1 << "\">";
        if (m == 0)
            xml << "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type>"
                   "</time><clef><sign>G</sign><line>2</line></clef></attributes>";
        for (int n = 0; n < 4 && m < 2; ++n)
            xml << "<note><pitch><step>" << "EDCD"[n] << "</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type>"
                << "<lyric number=\"1\"><syllabic>single</syllabic><text>" << words[m][n] << "</text></lyric></note>";
        if (m == 2)
            xml << "<note><rest measure=\"yes\"/><duration>4</duration></note>";
        if (m == 0)
            xml << "<barline location=\"right\"><bar-style>light-light</bar-style></barline>";
        xml << "</measure>";
    }
    xml << "</part></score-partwise>\n";
    ASSERT_TRUE (song.replaceWithText (xml));
    ASSERT_NO_FATAL_FAILURE (StartWith (song));
    Click (93, 47); // the tool panel
    Keys ("Escape");
    Save (saved);
    ASSERT_EQ (VerseOf (saved, 0), "one two three four five six seven eight");
    ASSERT_TRUE (ClickAt (saved, 0, 480, 2)) << "the page was not found on the screen";
    Keys ("ctrl+shift+l");
    Click (kLyricThroughEnd.x, kLyricThroughEnd.y);
    Click (kLyricLoad.x, kLyricLoad.y);
    Click (kLyricApply.x, kLyricApply.y);
    Save (saved);
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "hour-l-verse-loaded.png"); // for review
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    EXPECT_EQ (VerseOf (saved, 0), "one two three four five six seven eight");
}

// Step input: E and F entered, Backspace takes the F back, and the G entered next stands where
// the F stood, on the second beat. Before, the note entered last stayed selected, Backspace
// cleared it to a rest and left the cursor after that rest: the G came a beat late.
TEST_F (ThirdHourProgramTest, BackspaceInStepInputTakesTheLastNoteBackAndTheNextTakesItsPlace)
{
    const juce::File saved = m_home.getChildFile ("back.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("back", 4, saved, 0));
    Keys ("ctrl+shift+i");
    Keys ("e Return f Return BackSpace g Return");
    Keys ("ctrl+shift+i");
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    // pitch class and clock of each note
    const juce::String notes = NotesSaid (saved, 0, 0, [] (CRawNote& n) {
        return juce::String (n.GetHead (0)->pitch % 12) + "@" + juce::String (n.GetClock());
    }, " ");
    EXPECT_EQ (notes, "4@0 7@480");
}

// Step input with the Notes palette's grace cell on: "g" Return enters a grace note G that
// takes no time, and with the cell off the F entered next is the quarter it leads into, on the
// beat; the E after it stands on the second beat. Before, the grace cell was left out: the G
// came as a quarter of its own and pushed the F a beat late.
TEST_F (ThirdHourProgramTest, AGraceNoteByStepInputLeadsIntoTheNoteEnteredNext)
{
    const juce::Point<int> kGraceCell { 155, 287 };
    const juce::File saved = m_home.getChildFile ("grace.kstx");
    ASSERT_NO_FATAL_FAILURE (StartWithTwoStaves ("grace", 4, saved, 0));
    Keys ("ctrl+shift+i");
    Click (kGraceCell.x, kGraceCell.y);
    Keys ("g Return");
    Click (kGraceCell.x, kGraceCell.y);
    Keys ("f Return e Return");
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 1000 }, "hour-l-grace-step.png"); // for review
    Keys ("ctrl+shift+i");
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    // grace or not, pitch class and clock of each note
    const juce::String notes = NotesSaid (saved, 0, 0, [] (CRawNote& n) {
        return juce::String (n.IsGrace() ? "grace " : "") + juce::String (n.GetHead (0)->pitch % 12) + "@" + juce::String (n.GetClock());
    }, ", ");
    EXPECT_EQ (notes, "grace 7@0, 5@0, 4@480");
}

// The wizard's Piano with a composer and Show Tempo: the new score's tempo mark, over the first
// measure, stands clear under the composer's line from the start (three quarters of a staff
// space, as the title block keeps its berth). Before, the mark's box left out the top of the
// note's stem, and the stem stood 3 pixels under the composer until an entry over the first
// system spaced the page again.
TEST_F (FirstHourProgramTest, TheWizardsTempoMarkStandsClearUnderTheComposerFromTheStart)
{
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, 620, 109);
    Type ("A. Tester");
    ClickIn (wizard, kShowTempo.x, kShowTempo.y);
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    Settle(); // the tool panel slides in
    const juce::File saved = m_home.getChildFile ("tempo.kstx");
    Save (saved);
    const auto first = PointOf (saved, 0, 0, 8);
    ASSERT_GE (first.x, 0) << "the page was not found on the screen";
    const juce::Image shot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (shot.isValid());
    DifferingFromReference (shot, { 0, 0, 1280, 716 }, "first-hour-wizard-tempo.png"); // for review
    const auto dark = [&shot] (int x, int y) { return shot.getPixelAt (x, y).getBrightness() < 0.5f; };
    // the staff's top two lines, where they cross the second measure
    const auto line = [&] (int from) {
        for (int y = from; y < shot.getHeight(); ++y)
        {
            int n = 0;
            for (int x = first.x + 120; x < first.x + 160; ++x)
                n += dark (x, y) ? 1 : 0;
            if (n >= 36)
                return y;
        }
        return -1;
    };
    const int topLine = line (m_pageAt.y + 100), secondLine = topLine > 0 ? line (topLine + 2) : -1;
    ASSERT_GT (secondLine, topLine) << "no staff found";
    const int space = secondLine - topLine;
    // the lowest ink of the composer (right of the page's middle, over the staff) and the
    // highest of the tempo mark (over the measure's start)
    int composerBottom = -1;
    for (int y = topLine - 3; y > m_pageAt.y && composerBottom < 0; --y)
        for (int x = first.x + 450; x < std::min (shot.getWidth(), first.x + 750) && composerBottom < 0; ++x)
            composerBottom = dark (x, y) ? y : -1;
    ASSERT_GT (composerBottom, 0) << "no composer drawn";
    int tempoTop = -1;
    for (int y = composerBottom - 3 * space; y < topLine - space && tempoTop < 0; ++y)
        for (int x = first.x - 10; x < first.x + 100 && tempoTop < 0; ++x)
            tempoTop = dark (x, y) ? y : -1;
    ASSERT_GT (tempoTop, 0) << "no tempo mark drawn over the first measure";
    EXPECT_GE (tempoTop - composerBottom, space * 3 / 4) << "the tempo mark's top " << tempoTop << ", the composer's foot " << composerBottom;
}
// The Groups palette's pedal dragged under the wizard's piano from the start of measure 1 to
// beat 4 of measure 2: the line ends where the pointer was let go, in measure 2 at that beat.
// Before, the drag moved the 700-slot line a click gives, so it ended in the middle of measure 3.
TEST_F (FirstHourProgramTest, APedalDraggedUnderTwoMeasuresEndsWhereItIsLetGo)
{
    const juce::File saved = m_home.getChildFile ("pedal.kstx");
    ASSERT_NO_FATAL_FAILURE (NewPianoScore (saved));
    // under the bass staff
    const auto from = PointOf (saved, 0, 0, -6, 0, 1), to = PointOf (saved, 1, 1440, -6, 0, 1);
    ASSERT_TRUE (from.x >= 0 && to.x > from.x) << "the page was not found on the screen";
    const juce::Point<int> kPedalCell { 72, 433 }; // the Groups palette's "Ped."
    Click (kPedalCell.x, kPedalCell.y);
    Drag (from, to);
    Keys ("Escape");
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    DifferingFromReference (Screenshot (m_home.getChildFile ("screen.xwd")), { 0, 0, 1280, 716 }, "first-hour-pedal-drag.png"); // for review
    PageDrawing drawing;
    CScore s;
    gActiveScore = gMainScore = &s;
    ASSERT_EQ (s.Open (saved, gArtist, {}), 0);
    std::vector<CPedal*> pedals;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 0)->GetNextItem (it, PEDAL_OBJ);)
        if (! it->IsDeleted())
            pedals.push_back (static_cast<CPedal*> (it));
    ASSERT_EQ (pedals.size(), 1u) << "no pedal line in measure 1";
    const int release = s.GetBar (1)->ClockToSlot (1440, false);
    EXPECT_EQ (pedals[0]->GetEndBar(), 1) << "the line ends in measure " << pedals[0]->GetEndBar() + 1;
    EXPECT_NEAR (pedals[0]->GetEndSlot(), release, 48) << "the release was at slot " << release;
    gActiveScore = gMainScore = nullptr;
}

// Four quarters entered in the wizard's piano score, a C typed over the first and a G7 over the
// third (the Chords page's pencil): both frames, names and diagrams, stand clear of each other
// on the page (the first may rise or the measure widen). Before, the frames touched.
TEST_F (FirstHourProgramTest, TwoChordFramesHalfAMeasureApartStandClearOfEachOther)
{
    const juce::File saved = m_home.getChildFile ("Frames.kstx");
    ASSERT_NO_FATAL_FAILURE (NewPianoScore (saved));
    ASSERT_TRUE (ClickAt (saved, 0, 0, 2, -10)) << "the page was not found on the screen";
    Keys ("ctrl+shift+i");
    Keys ("2");
    for (int m = 0; m < 7; ++m)
        Keys ("c Return e Return");
    Keys ("ctrl+shift+i");
    Keys ("Escape");
    Save (saved);
    ASSERT_EQ (NotesIn (saved, 0, 0).length() > 0, true) << "no notes entered";
    const auto first = PointOf (saved, 0, 0, 14, 3);
    ASSERT_GE (first.x, 0);
    // over the staff across the measure, where the frames print
    const juce::Rectangle<int> above (first.x - 70, first.y - 150, 420, 150);
    const juce::Image plain = Screenshot (m_home.getChildFile ("screen.xwd"));
    Keys ("ctrl+shift+c");
    Keys ("c");
    Click (first.x, first.y);
    Keys ("C Return", false);
    Save (saved);
    const juce::Image cShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (plain.isValid() && cShot.isValid());
    const auto c = NewInk (plain, cShot, above);
    ASSERT_GT (c.size(), 60u) << "no C frame drawn over the measure";
    const auto third = PointOf (saved, 0, 720, 14, 3);
    ASSERT_GT (third.x, first.x);
    Keys ("g");
    Click (third.x, third.y);
    Keys ("G 7 Return Escape", false);
    Save (saved);
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    const juce::Image gShot = Screenshot (m_home.getChildFile ("screen.xwd"));
    ASSERT_TRUE (gShot.isValid());
    DifferingFromReference (gShot, { 0, 0, 1280, 716 }, "first-hour-two-frames.png"); // for review
    const auto shift = MarkerShift (gShot, c);
    ASSERT_GE (shift.y, 0) << "the C frame is not drawn whole";
    // the C's ink where it stands now, two pixels round it
    std::set<std::pair<int, int>> cNow, nearC;
    for (const auto p : c)
    {
        cNow.insert ({ p.x + shift.x, p.y - shift.y });
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                nearC.insert ({ p.x + shift.x + dx, p.y - shift.y + dy });
    }
    int g = 0, touching = 0;
    for (const auto p : NewInk (cShot, gShot, above))
        if (cNow.count ({ p.x, p.y }) == 0)
        {
            ++g;
            touching += nearC.count ({ p.x, p.y }) != 0 ? 1 : 0;
        }
    EXPECT_GT (g, 60) << "no G7 frame drawn over the measure";
    EXPECT_EQ (touching, 0) << "the G7 frame touches the C frame (risen " << shift.y << " pixels)";
}

namespace
{
// The program tests of the recovery and the printout, which follow the shown score by the
// window's title.
class TitledProgramTest : public ProgramTest
{
protected:
    // Waits until the window's title is no longer `title`; false after 20 s.
    bool WaitForTitleOtherThan (const juce::String& title)
    {
        return WaitUntil ([&] { return Title() != title; }, 20000, 50);
    }
};

// A run in the test home that backs up the shown score at every look of its timer once it
// changed ("SaveMinutes" 0): the backups are in place seconds after an edit.
class RecoveryProgramTest : public TitledProgramTest
{
protected:
    RecoveryProgramTest() { m_startAtSetUp = false; }

    void SetUp() override
    {
        TitledProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE (m_home.getChildFile (".config/Tellwick/Kestrune 5/Preferences.settings").replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n<VALUE name=\"Prefs\"><Prefs IsFullScreen=\"0\" "
            "MainWindowBounds=\"" + m_windowBounds + "\"><AutoFlags NewDialog=\"0\" Save=\"1\" SaveMinutes=\"0\"/></Prefs></VALUE>\n"
            "</PROPERTIES>\n"));
    }

    juce::File BackupOf (const juce::String& name) const
    {
        return m_home.getChildFile ("Documents/Tellwick/Kestrune 5/Auto Save").getChildFile (name + ".kstx");
    }
    juce::File BackupList() const { return m_home.getChildFile (".config/Tellwick/Kestrune 5/Backups.list"); }

    // Measures > Insert Measure (its first entry), the dialog's proposal taken: an edit of the
    // shown score. Then waits until the run has listed and written the score's backup `name`.
    void EditAndWaitForBackup (const juce::String& name)
    {
        Answer ({ "Insert Measure\t1" });
        Click (258, 12);
        Keys ("Down Return", false);
        const juce::String path = BackupOf (name).getFullPathName();
        const bool written = WaitUntil ([&] {
            juce::StringArray listed;
            BackupList().readLines (listed);
            return listed.contains (path) && BackupOf (name).existsAsFile();
        }, 20000);
        ASSERT_TRUE (written) << "no backup of " << name << "; listed: " << BackupList().loadFileAsString();
    }

    // Ctrl+O answered with a copy of the fixture named `name`.
    void OpenCopy (const juce::String& name)
    {
        const juce::File f = m_home.getChildFile (name + ".kstx");
        ASSERT_TRUE (m_score.copyFileTo (f));
        Answer ({ "Load Score\t1\t" + f.getFullPathName() });
        Keys ("ctrl+o");
        ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [" + name + "]")) << Title();
    }
};
} // namespace

// The program killed with unsaved work and started again in the same home offers exactly what
// the killed run left unsaved: a changed score, and a new one saved under a name and changed
// again (once, under that name). A score closed with "No" and a score saved since its backup
// are not offered.
TEST_F (RecoveryProgramTest, AfterAKillTheStartOffersOnlyTheWorkLeftUnsaved)
{
    ASSERT_NO_FATAL_FAILURE (StartProgram());

    // a changed score
    ASSERT_NO_FATAL_FAILURE (OpenCopy ("Changed"));
    ASSERT_NO_FATAL_FAILURE (EditAndWaitForBackup ("Changed"));

    // a new score backed up as "Untitled-1", saved as "Renamed", changed again
    Answer ({ "New Score\treal" });
    Keys ("ctrl+n");
    const auto wizard = WindowAt ("New Score");
    ASSERT_GE (wizard.x, 0) << "no New Score window";
    ClickIn (wizard, kDone.x, kDone.y);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Untitled-1]")) << Title();
    ASSERT_NO_FATAL_FAILURE (EditAndWaitForBackup ("Untitled-1"));
    const juce::File renamed = m_home.getChildFile ("Renamed.kstx");
    Save (renamed);
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Renamed]")) << Title();
    ASSERT_NO_FATAL_FAILURE (EditAndWaitForBackup ("Renamed"));

    // a changed score closed with "No"
    ASSERT_NO_FATAL_FAILURE (OpenCopy ("Closed"));
    ASSERT_NO_FATAL_FAILURE (EditAndWaitForBackup ("Closed"));
    Answer ({ "Close Score\t-1" });
    Keys ("ctrl+w");
    ASSERT_TRUE (WaitFor ("1\tClose Score", 1));
    ASSERT_TRUE (WaitForTitleOtherThan ("Kestrune 5 - [Closed]")) << Title();

    // a changed score saved with Ctrl+S after its backup
    ASSERT_NO_FATAL_FAILURE (OpenCopy ("Kept"));
    ASSERT_NO_FATAL_FAILURE (EditAndWaitForBackup ("Kept"));
    Save (m_home.getChildFile ("Kept.kstx"));

    m_process.kill();
    WaitUntil ([this] { return ! m_process.isRunning(); }, 10000);
    ASSERT_FALSE (m_process.isRunning());

    // the next start: Open in "Recover Scores"; the scores it opened are closed one by one
    Answer ({ "Recover Scores\t1", "Close Score\t-1" });
    ASSERT_NO_FATAL_FAILURE (StartProgram());
    ASSERT_TRUE (WaitFor ("0\tRecover Scores", 1)) << m_log.loadFileAsString();
    ASSERT_TRUE (WaitForTitleOtherThan ("Kestrune 5")) << "nothing was opened";
    Settle();
    juce::StringArray opened;
    for (int i = 0; i < 6; ++i)
    {
        const juce::String title = Title();
        if (! title.startsWith ("Kestrune 5 - ["))
            break;
        opened.add (title.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false));
        Keys ("ctrl+w");
        ASSERT_TRUE (WaitForTitleOtherThan (title)) << "Ctrl+W left " << title;
    }
    opened.sort (true);
    EXPECT_EQ (opened.joinIntoString (", "), "Changed, Renamed");
    ASSERT_TRUE (m_process.isRunning()) << "the program ended";
}

namespace
{
// The words of a PDF's pages as pdftotext places them (points from the page's top left), those
// with a letter or a figure.
struct TPdfWord
{
    juce::String text;
    juce::Rectangle<float> box;
};

std::vector<std::vector<TPdfWord>> PdfWords (const juce::File& pdf)
{
    const juce::String html = ::Run ({ "/usr/bin/pdftotext", "-bbox", pdf.getFullPathName(), "-" });
    std::vector<std::vector<TPdfWord>> pages;
    juce::StringArray lines;
    lines.addLines (html);
    for (const auto& line : lines)
    {
        if (line.trimStart().startsWith ("<page "))
            pages.emplace_back();
        else if (line.trimStart().startsWith ("<word ") && ! pages.empty())
        {
            const auto attribute = [&line] (const char* name) {
                return line.fromFirstOccurrenceOf (juce::String (name) + "=\"", false, false).upToFirstOccurrenceOf ("\"", false, false).getFloatValue();
            };
            const float x0 = attribute ("xMin"), y0 = attribute ("yMin"), x1 = attribute ("xMax"), y1 = attribute ("yMax");
            const juce::String text = line.fromFirstOccurrenceOf (">", false, false).upToLastOccurrenceOf ("</word>", false, false);
            // music symbols come out as words without letters or figures
            if (text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
                pages.back().push_back ({ text, { x0, y0, x1 - x0, y1 - y0 } });
        }
    }
    return pages;
}

// A page's words, sorted, one string.
juce::String WordList (const std::vector<TPdfWord>& words)
{
    juce::StringArray texts;
    for (const auto& w : words)
        texts.add (w.text);
    texts.sort (false);
    return texts.joinIntoString (" ");
}

class PrintProgramTest : public TitledProgramTest
{
protected:
    // Ctrl+P, the real print dialog's Print, the PDF chooser answered with `pdf`; waits for the
    // job's end. With `cover`, that window of the program is hidden and shown again and again
    // meanwhile, as another window moved over the main window would: each time the page view
    // under it is uncovered and repaints while the job runs.
    void PrintToPdf (const juce::File& pdf, const juce::String& cover = {})
    {
        pdf.deleteFile();
        Answer ({ "Print\treal", "Save as PDF\t1\t" + pdf.getFullPathName() });
        const int asked = Count ("3\tSave as PDF");
        Keys ("ctrl+p");
        const auto dialog = WindowAt ("Print");
        ASSERT_GE (dialog.x, 0) << "no Print window";
        std::atomic<bool> printing { true };
        std::thread uncovering ([&printing, cover] {
            // ten times hidden and shown by one xdotool run, a few milliseconds apart
            juce::StringArray toggles;
            for (int i = 0; i < 10; ++i)
                toggles.addArray ({ "windowunmap", "--sync", cover, "windowmap", "--sync", cover });
            while (printing && cover.isNotEmpty())
                Xdo (toggles);
        });
        struct TJoin
        {
            std::atomic<bool>& flag;
            std::thread& thread;
            ~TJoin()
            {
                flag = false;
                thread.join();
            }
        } join { printing, uncovering };
        // Print, at the dialog's top right
        Xdo ({ "mousemove", juce::String (dialog.x + 10 + 470 - 44), juce::String (dialog.y + 34 + 21), "click", "--delay", "0", "1", "getmouselocation" });
        ASSERT_TRUE (WaitFor ("3\tSave as PDF", asked + 1)) << "the dialog did not print to a PDF: " << m_log.loadFileAsString();
        // the job's last act: the PDF's trailer written
        const auto finished = [&pdf] {
            juce::MemoryBlock data;
            if (! pdf.loadFileAsData (data) || data.getSize() < 8)
                return false;
            const juce::String tail (static_cast<const char*> (data.getData()) + data.getSize() - 8, 8);
            return tail.trimEnd().endsWith ("%%EOF");
        };
        for (int waited = 0; waited < 30000 && ! finished(); waited += 50)
            juce::Thread::sleep (50);
        printing = false;
        Settle();
        ASSERT_TRUE (pdf.existsAsFile());
        ASSERT_TRUE (m_process.isRunning()) << "the program ended";
    }

    // Page `page` (from 1) of a PDF as pdftoppm draws it at 50 dpi.
    juce::Image PdfPage (const juce::File& pdf, int page)
    {
        const juce::File root = m_home.getChildFile ("pdf-page");
        const juce::File png = root.withFileExtension ("png");
        png.deleteFile();
        ::Run ({ "/usr/bin/pdftoppm", "-png", "-r", "50", "-singlefile", "-f", juce::String (page), "-l", juce::String (page),
                 pdf.getFullPathName(), root.getFullPathName() });
        const juce::Image image = juce::ImageFileFormat::loadFrom (png);
        png.deleteFile();
        return image;
    }
};
} // namespace

// The full score printed from the window into a PDF (Ctrl+P, the print dialog's Print, the PDF
// chooser answered) after a part was shown, printed and left, while another window uncovers the
// page view again and again: each page holds the words and the ink the score prints there and
// no more, no word over another. Before, the screen's repaints between pages drew the names,
// the measure number and part of system 1 over the page being printed.
TEST_F (PrintProgramTest, AFullScorePrintedFromTheWindowHoldsOnlyItsOwnPages)
{
    // the orchestra template: five pages, its instruments named on the first system and
    // abbreviated on the others
    const juce::File orchestra = m_home.getChildFile ("Orchestra.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/Templates/Orchestra/Orchestra.kstx").copyFileTo (orchestra));
    Answer ({ "Load Score\t1\t" + orchestra.getFullPathName() });
    Keys ("ctrl+o");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Orchestra]")) << Title();
    Settle();
    // Shift+P: the current track's part, printed; Shift+P again: the full score
    Keys ("shift+p");
    ASSERT_TRUE (WaitForTitleOtherThan ("Kestrune 5 - [Orchestra]")) << "Shift+P showed no part";
    ASSERT_NO_FATAL_FAILURE (PrintToPdf (m_home.getChildFile ("part.pdf")));
    Keys ("shift+p");
    ASSERT_TRUE (WaitForTitle ("Kestrune 5 - [Orchestra]")) << Title();

    // the Keyboard Window over the page view
    Keys ("shift+k");
    ASSERT_GE (WindowAt ("Keyboard Window").x, 0) << "Shift+K shows no Keyboard Window";
    const juce::String keyboard = Xdo ({ "search", "--onlyvisible", "--name", "^Keyboard Window$" }).upToFirstOccurrenceOf ("\n", false, false);
    // over the page's lower half, clear of the print dialog's buttons
    Xdo ({ "windowmove", "--sync", keyboard, "40", "470" });
    Settle();
    const juce::File pdf = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("program-full-score.pdf"); // for review
    ASSERT_NO_FATAL_FAILURE (PrintToPdf (pdf, keyboard));

    // the same score printed here, with no screen painting meanwhile
    const juce::File reference = m_home.getChildFile ("reference.pdf");
    {
        TReadBack back (orchestra);
        ASSERT_EQ (back.error, 0);
        ASSERT_TRUE (PrintScoreToPdf (back.s, reference));
    }
    const auto printed = PdfWords (pdf), expected = PdfWords (reference);
    ASSERT_GE (expected.size(), 3u);
    ASSERT_EQ (printed.size(), expected.size());
    for (size_t p = 0; p < printed.size(); ++p)
    {
        SCOPED_TRACE ("page " + std::to_string (p + 1));
        EXPECT_EQ (WordList (printed[p]), WordList (expected[p]));
        juce::StringArray over;
        for (size_t i = 0; i < printed[p].size(); ++i)
            for (size_t j = i + 1; j < printed[p].size(); ++j)
            {
                const auto both = printed[p][i].box.getIntersection (printed[p][j].box);
                if (both.getWidth() > 1.0f && both.getHeight() > 1.0f)
                    over.add (printed[p][i].text + "|" + printed[p][j].text);
            }
        EXPECT_TRUE (over.isEmpty()) << "printed over each other: " << over.joinIntoString (" ");
        // and nothing else: staves, notes and lines are where the score prints them
        const juce::Image a = PdfPage (pdf, (int) p + 1), b = PdfPage (reference, (int) p + 1);
        ASSERT_TRUE (a.isValid() && b.isValid() && a.getBounds() == b.getBounds());
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.2f ? 1 : 0;
        EXPECT_LT (differing, a.getWidth() * a.getHeight() / 2000) << "see build/test-output/program-full-score.pdf";
    }
}
