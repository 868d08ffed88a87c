// Printing the shown score: the dialog answered by script, the PDF read back with poppler's
// tools, printers replaced by a fake that records what CUPS would be given.
#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/PrintJob.h"
#include "dialogs/CPrintDlg.h"
#include "drawing/CImageArtist.h"
#include "drawing/CPrArtist.h"
#include "platform/CPrintSystem.h"
#include "score/CPage.h"
#include "score/TTitleItem.h"
#include "score/PageDrawState.h"
#include "support/ReferenceImage.h"

namespace
{
struct TPdfInfo
{
    // Stays -1 when pdfinfo reports no page count, as for a file that is absent or unreadable, so
    // such a result cannot match an expected number of pages.
    int pages = -1;
    double width = 0.0, height = 0.0; // of the first page, points
};

// Runs a command line tool and returns what it printed, or an empty string when it cannot be
// started. The output is read to its end before the wait, since a tool that fills its pipe with
// nobody reading would never finish.
juce::String Run (const juce::StringArray& args)
{
    juce::ChildProcess p;
    if (! p.start (args))
        return {};
    const juce::String out = p.readAllProcessOutput();
    p.waitForProcessToFinish (20000);
    return out;
}

TPdfInfo PdfInfo (const juce::File& pdf)
{
    TPdfInfo info;
    for (const auto& line : juce::StringArray::fromLines (Run ({ "pdfinfo", pdf.getFullPathName() })))
    {
        if (line.startsWith ("Pages:"))
            info.pages = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
        else if (line.startsWith ("Page size:"))
        {
            // A line such as "Page size: 612 x 792 pts" splits into "612", "x", "792" and "pts",
            // so the width is token 0 and the height token 2. Empty tokens have to go first,
            // because the padding after the colon and between words would shift these positions.
            auto t = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false).trim(), " ", "");
            t.removeEmptyStrings();
            info.width = t[0].getDoubleValue();
            info.height = t[2].getDoubleValue();
        }
    }
    return info;
}

// Stands in for the print system: it offers two invented printers and keeps the last job's
// destination, title, options and PDF for the test to examine. Nothing reaches a real queue while
// it is installed.
class CFakePrintSystem : public CPrintSystem
{
public:
    std::vector<TDestination> GetDestinations() override
    {
        ++m_asked;
        if (m_noPrinters)
            return {};
        // The default printer is deliberately the second one, so a dialog that merely took the
        // first entry would be noticed. Tests that set m_destination count on this order: 0 is
        // Office and 1 is Lab.
        return { { "Office", false }, { "Lab", true } };
    }
    bool GetDefaultPaper (const juce::String& dest, double& w, double& h) override
    {
        w = 595.28; // A4
        h = 841.89;
        // Only Lab claims to know its paper. For Office the sizes are filled in too, but the
        // result says that there is no default paper to use.
        return dest == "Lab";
    }
    int PrintFile (const juce::String& dest, const juce::File& pdf, const juce::String& title,
                   const TOptions& options) override
    {
        m_dest = dest;
        m_title = title;
        m_options = options;
        // The job's PDF is copied, so that it can still be read after the job is over, whatever
        // becomes of the original. A later job in the same test replaces the copy.
        m_pdf = m_keep.getChildFile ("sent.pdf");
        pdf.copyFileTo (m_pdf);
        return m_jobId;
    }
    juce::String Option (const juce::String& name) const
    {
        for (const auto& [n, v] : m_options)
            if (n == name)
                return v;
        // A value no option has, so an option that was not sent shows up clearly in a failed
        // comparison.
        return "(none)";
    }

    juce::File m_keep;
    int m_asked = 0; // calls of GetDestinations
    bool m_noPrinters = false;
    // What PrintFile returns: 0 stands for a job the printer refused, another number for an
    // accepted one.
    int m_jobId = 7;
    juce::String m_dest, m_title;
    TOptions m_options;
    juce::File m_pdf;
};

// Prints through the document manager with the dialogs answered by script. A test sets either
// m_configure, which fills in the print dialog's fields without showing it, or m_drive, which runs
// the dialog's real window; m_drive wins when both are set. Both stay in force for later jobs of
// the same test until they are replaced.
class PrintJobTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        m_fake.m_keep = File ("");
        CPrintSystem::Set (&m_fake);
        m_pdf = File ("out.pdf");
        // Answers the modal requests of a job. The print dialog is known by its component's type
        // and ends with m_drive's result or with m_dialogResult, where 1 accepts and 0 cancels. A
        // file chooser is given m_pdf, read at the time of the request, so a test can change it
        // between jobs. Other requests get the default answer.
        answer = [this] (const TModalRequest& r) {
            if (auto* dlg = dynamic_cast<CPrintDlg*> (r.component))
            {
                if (m_drive)
                    return TModalAnswer { m_drive (*dlg), {} };
                if (m_configure)
                    m_configure (*dlg);
                return TModalAnswer { m_dialogResult, {} };
            }
            if (r.kind == TModalRequest::kFileChooser)
                return TModalAnswer { 1, m_pdf };
            return TModalAnswer {};
        };
    }
    void TearDown() override
    {
        // The fake is a member of this fixture and must be taken out before it is destroyed, or
        // the print system would keep a pointer to it.
        CPrintSystem::Set (nullptr);
        DocManagerTest::TearDown();
    }

    // Opens a score of `bars` measures printed at 100 %, the shown one.
    CScore* OpenScore (int tracks, int bars)
    {
        // The counter gives each score its own file name, so a test that opens several does not
        // write over the first. The score has to be open before the next lines, which work on
        // gActiveScore.
        EXPECT_TRUE (gDocManager.OpenScore (MakeScoreFile ("P" + juce::String (m_count++) + ".kstx", tracks, bars), false));
        const TLayoutContext lc = ProgramLayoutContext (gActiveScore);
        gActiveScore->SetPrintPct (100, &lc);
        return gActiveScore;
    }

    void PrintToPdf (int first, int last)
    {
        // The page numbers are captured by value because the function stays in m_configure after
        // this call returns. Destination -1 means a PDF file instead of a printer.
        m_configure = [first, last] (CPrintDlg& d) {
            d.m_destination = -1;
            d.m_firstPage = first;
            d.m_lastPage = last;
        };
        gDocManager.PrintParts();
    }

    CFakePrintSystem m_fake;
    juce::File m_pdf;
    int m_dialogResult = 1;
    int m_count = 0;
    std::function<void (CPrintDlg&)> m_configure;
    std::function<int (CPrintDlg&)> m_drive; // runs the dialog itself, for tests through its window
};

juce::String PdfText (const juce::File& pdf)
{
    // The dash makes pdftotext write to its standard output, which Run collects.
    return Run ({ "pdftotext", pdf.getFullPathName(), "-" });
}
} // namespace

TEST_F (PrintJobTest, LetterPageFillsLetterPaper)
{
    CScore* s = OpenScore (1, 4);
    ASSERT_EQ (s->GetPageCount(), 1);
    PrintToPdf (1, 1);
    const auto info = PdfInfo (m_pdf);
    EXPECT_EQ (info.pages, 1);
    // Letter paper is 8.5 by 11 inches, at 72 points to the inch 612 by 792.
    EXPECT_NEAR (info.width, 612.0, 0.01);
    EXPECT_NEAR (info.height, 792.0, 0.01);
    EXPECT_FLOAT_EQ (gPrintArtist.ScaleWidth (1.0f), 0.96f);
    EXPECT_FLOAT_EQ (gPrintArtist.ScaleHeight (1.0f), 0.96f);
    // The page is over: the screen artist and flags are back, the window is gone.
    EXPECT_EQ (gArtist, &gScreenArtist);
    EXPECT_EQ (gFlags[kFlagPrinting], 0);
    EXPECT_EQ (gPrintProgress.m_pWindow, nullptr);
}

// The PDF chooser starts in the folder of the score's file, named after the score.
TEST_F (PrintJobTest, PdfChooserStartsBesideTheScore)
{
    CScore* s = OpenScore (1, 2);
    const juce::File folder = s->GetFile().getParentDirectory();
    ASSERT_TRUE (folder.isDirectory());
    // The two folders must differ, otherwise a chooser that opened in the user's documents would
    // pass as well.
    ASSERT_NE (folder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    juce::File start;
    // The fixture's script is copied before it is replaced, because the new one calls it for the
    // actual answers; calling answer itself would recurse without end.
    auto previous = answer;
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kFileChooser)
            start = r.start;
        return previous (r);
    };
    PrintToPdf (1, 1);
    EXPECT_EQ (start.getParentDirectory(), folder);
    EXPECT_EQ (start.getFileExtension(), ".pdf");
}

// Asking for the printers may wait for the print scheduler: a PDF chosen by script never asks,
// while the dialog's window still lists the printers, the default one chosen, as it shows.
TEST_F (PrintJobTest, PrintersAreAskedForOnlyWhenTheWindowShowsThemOrAPrinterIsChosen)
{
    OpenScore (1, 4);
    PrintToPdf (1, 1);
    EXPECT_TRUE (m_pdf.existsAsFile());
    EXPECT_EQ (m_fake.m_asked, 0);

    juce::StringArray listed;
    juce::String shown;
    m_drive = [&] (CPrintDlg& dlg) {
        auto& frame = dlg.m_frame;
        // Posted before the modal loop starts, so it runs inside that loop, once the window is up.
        // The captured references stay valid because runModalLoop does not return until the Escape
        // below has closed the window.
        juce::MessageManager::callAsync ([&] {
            // The first combo box with entries is taken as the printer list; once listed is
            // filled, later boxes are passed over.
            for (auto* child : dlg.getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && listed.isEmpty())
                {
                    for (int i = 0; i < box->getNumItems(); ++i)
                        listed.add (box->getItemText (i));
                    shown = box->getText();
                }
            if (auto* peer = frame.getPeer())
                peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        });
        return frame.runModalLoop();
    };
    gDocManager.PrintParts();
    // The one request comes from this second job, since the count was still 0 after the first.
    EXPECT_EQ (m_fake.m_asked, 1);
    EXPECT_EQ (listed.joinIntoString ("|"), "Office|Lab|Save as PDF");
    EXPECT_EQ (shown, "Lab");
}

TEST_F (PrintJobTest, PageRangeIsClampedToTheScore)
{
    CScore* s = OpenScore (2, 160);
    const int count = s->GetPageCount();
    ASSERT_GE (count, 3);
    struct Case { int first, last, pages; };
    // A reversed range prints nothing, and so does one that starts after the last page. An end
    // beyond the score is cut to the last page, so 2 to 999 gives count - 1 pages. A start of 0 is
    // raised to 1, so 0 to 1 gives one page.
    for (const Case c : { Case { 3, 2, 0 }, Case { 1, 999, count }, Case { 2, 999, count - 1 }, Case { 0, 1, 1 },
                          Case { count + 1, count + 5, 0 } })
    {
        SCOPED_TRACE (testing::Message() << c.first << " to " << c.last);
        // Removes the previous case's PDF, which would otherwise be taken for this one's.
        m_pdf.deleteFile();
        PrintToPdf (c.first, c.last);
        if (c.pages == 0)
            EXPECT_FALSE (m_pdf.exists());
        else
            EXPECT_EQ (PdfInfo (m_pdf).pages, c.pages);
    }
}

TEST_F (PrintJobTest, CancelStopsAfterThePageBeingDrawn)
{
    // many pages, so the press is heard well before the last whatever the machine's load
    CScore* s = OpenScore (2, 640);
    const int count = s->GetPageCount();
    ASSERT_GE (count, 12);
    // Pressed once a later page than the first is out: that page completes, no other begins.
    // The timer is heard whenever the job handles messages, after each page, but which page's
    // pass hears it depends on the machine: the page it was pressed on is kept.
    struct CCancelAfterFirstPage : juce::Timer
    {
        int pressedOn = -1;
        void timerCallback() override
        {
            // Page numbers count from 0 here, so nothing is pressed while the first page is the
            // current one, or before the window exists.
            if (gPrintProgress.m_page < 1 || gPrintProgress.m_pWindow == nullptr)
                return;
            for (auto* child : gPrintProgress.m_pWindow->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child))
                {
                    pressedOn = gPrintProgress.m_page;
                    // Calls the button's handler directly, in the middle of the job's own message
                    // handling, as a click on the progress window would.
                    b->onClick();
                }
            stopTimer();
        }
    } canceller;
    canceller.startTimer (1);
    PrintToPdf (1, count);
    ASSERT_GE (canceller.pressedOn, 1);
    ASSERT_LT (canceller.pressedOn, count - 1) << "pressed before the last page, so some page never began";
    // The page being drawn is completed and numbering starts at 0: pressed on page 3, the file
    // holds pages 0 to 3, which makes four.
    EXPECT_EQ (PdfInfo (m_pdf).pages, canceller.pressedOn + 1);
    EXPECT_EQ (gPrintProgress.m_pWindow, nullptr);
    EXPECT_EQ (gArtist, &gScreenArtist);
}

// The screen repaints while the job handles its messages between pages (a switch back from a
// part view leaves every page of the score to repaint): such a paint draws on the screen with
// the screen's artist, and nothing of it lands on the page being printed.
TEST_F (PrintJobTest, AScreenPaintBetweenPagesStaysOnTheScreen)
{
    CScore* s = OpenScore (2, 160);
    const int count = s->GetPageCount();
    ASSERT_GE (count, 3);
    struct CPaintDuringTheJob : juce::Timer
    {
        juce::Image screen { juce::Image::RGB, 300, 40, true };
        int painted = 0, printingSeen = 0;
        void timerCallback() override
        {
            // The page number is negative until the first page begins, and such early paints would
            // say nothing about the time between pages.
            if (gPrintProgress.m_page < 0 || gPrintProgress.m_pWindow == nullptr)
                return;
            // as a page pane paints: its own graphics handed to the artist of the moment
            juce::Graphics g (screen);
            // The job may still need the graphics the artist holds now. They are put back below,
            // because g ends with this callback and the artist would be left pointing at it.
            juce::Graphics* saved = gArtist->GetGraphics();
            gArtist->SetGraphics (&g);
            printingSeen += IsPrinting() ? 1 : 0;
            // The white ground makes the dark pixels counted at the end those of the text.
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            gArtist->SetFont (gDefaultTextFont.index, 0, 14.0f);
            gArtist->TextLeft ("Stray screen text", 5.0f, 30.0f);
            gArtist->SetGraphics (saved);
            ++painted;
        }
    } pane;
    pane.startTimer (1);
    PrintToPdf (1, count);
    pane.stopTimer();
    ASSERT_GT (pane.painted, 0) << "no paint came between pages";
    EXPECT_EQ (pane.printingSeen, 0) << "the screen painted as if printing";
    EXPECT_FALSE (PdfText (m_pdf).contains ("Stray")) << "the screen's paint went into the printout";
    int ink = 0;
    // Counts the pixels darker than half brightness, as a sign that the text did arrive on the
    // screen image.
    for (int y = 0; y < pane.screen.getHeight(); ++y)
        for (int x = 0; x < pane.screen.getWidth(); ++x)
            ink += pane.screen.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (ink, 50) << "the screen was left unpainted";
}

TEST_F (PrintJobTest, PrinterGetsTheDialogsOptionsAndItsOwnPaper)
{
    CScore* s = OpenScore (2, 160);
    ASSERT_GE (s->GetPageCount(), 3);
    m_configure = [] (CPrintDlg& d) {
        EXPECT_EQ (d.GetPrinter(), "Lab"); // the default printer is chosen first
        d.m_copies = 2;
        d.m_firstPage = 2;
        d.m_lastPage = 3;
        d.m_duplex = 3;
    };
    gDocManager.PrintParts();
    EXPECT_EQ (m_fake.m_dest, "Lab");
    EXPECT_EQ (m_fake.Option ("copies"), "2");
    // The PDF holds just the chosen pages 2 and 3, so the printer is asked for pages 1 to 2 of
    // that file. The score's own numbers would skip its first page and ask for a third that is not
    // there.
    EXPECT_EQ (m_fake.Option ("page-ranges"), "1-2");
    EXPECT_EQ (m_fake.Option ("orientation-requested"), "3");
    EXPECT_EQ (m_fake.Option ("sides"), "two-sided-short-edge");
    const auto info = PdfInfo (m_fake.m_pdf);
    EXPECT_EQ (info.pages, 2);
    // The tolerance takes in both the fake's A4 size, 595.28 by 841.89, and the same size rounded
    // to whole points.
    EXPECT_NEAR (info.width, 595.0, 0.5);
    EXPECT_NEAR (info.height, 841.5, 0.5);

    m_configure = [] (CPrintDlg& d) {
        d.m_destination = 0;
        d.m_landscape = true;
        d.m_duplex = 1;
    };
    gDocManager.PrintParts();
    EXPECT_EQ (m_fake.m_dest, "Office");
    EXPECT_EQ (m_fake.Option ("orientation-requested"), "4");
    EXPECT_EQ (m_fake.Option ("sides"), "one-sided");
}

// The dialog in its own window, run modally, answered by a key or a click through its peer as
// the X event loop hands them on.
TEST_F (PrintJobTest, TheDialogsPrintButtonAndReturnWriteThePdfAndCancelAndEscapeDoNot)
{
    CScore* s = OpenScore (1, 4);
    // The title puts known words on the page, so a written PDF can be told from an empty one by
    // its text.
    TTitleItem title;
    s->GetTitleItem (0, &title);
    TTitleItem::SetLines (title, 0, "Evening Chorale");
    title.bShow = 1;
    s->SetTitleItem (0, title);
    m_fake.m_noPrinters = true; // no printer: "Save as PDF" comes first

    enum Act { kReturn, kPrintClick, kEscape, kCancelClick };
    struct Case { const char* name; Act act; bool written; };
    const Case cases[] = { { "Return", kReturn, true }, { "Print button", kPrintClick, true },
                           { "Escape", kEscape, false }, { "Cancel button", kCancelClick, false } };
    int runs = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        m_pdf.deleteFile();
        // Time stamp for the made-up mouse events; each adds 10 ms, so the release comes later
        // than the press.
        int64_t time = juce::Time::currentTimeMillis();
        m_drive = [&] (CPrintDlg& dlg) {
            ++runs;
            EXPECT_TRUE (dlg.IsPdf());
            EXPECT_TRUE (dlg.m_doneBtn.isVisible());
            EXPECT_EQ (dlg.m_doneBtn.getButtonText(), "Print");
            EXPECT_TRUE (dlg.m_cancelBtn.isVisible());
            // Another visible control over the Print button could catch the click meant for it, so
            // none may overlap its bounds.
            for (auto* child : dlg.getChildren())
                EXPECT_TRUE (child == &dlg.m_doneBtn || ! child->isVisible()
                             || ! dlg.m_doneBtn.getBounds().intersects (child->getBounds()));
            auto& frame = dlg.m_frame;
            // The action is captured by value, the rest by reference: these objects outlive the
            // call, since the modal loop below is what runs it.
            juce::MessageManager::callAsync ([&frame, &dlg, &time, act = c.act] {
                auto* peer = frame.getPeer();
                ASSERT_NE (peer, nullptr);
                if (act == kReturn || act == kEscape)
                {
                    peer->handleKeyPress (juce::KeyPress (act == kReturn ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
                    return;
                }
                CButton& button = act == kPrintClick ? dlg.m_doneBtn : dlg.m_cancelBtn;
                // The peer expects positions relative to the window's frame, so the button's
                // centre is converted from the button's own coordinates.
                const auto at = frame.getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
                // Two events make one click: the first with the left button down, the second with
                // no button, which is the release.
                for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
                    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time += 10);
            });
            return frame.runModalLoop();
        };
        gDocManager.PrintParts();
        if (c.written)
        {
            ASSERT_TRUE (m_pdf.existsAsFile());
            EXPECT_TRUE (PdfText (m_pdf).contains ("Evening Chorale"));
        }
        else
            EXPECT_FALSE (m_pdf.exists());
    }
    // Without this count the Escape and Cancel cases would pass even if the dialog had never
    // opened, as no file is written then either.
    EXPECT_EQ (runs, 4);
}

TEST_F (PrintJobTest, TwoSidedChoiceIsKeptOnlyAfterAGoodJob)
{
    CScore* s = OpenScore (1, 4);
    m_configure = [] (CPrintDlg& d) {
        // Checked at the start of all three jobs, so it also shows that neither the refused nor
        // the cancelled one left its choice of 2 behind.
        EXPECT_EQ (d.m_duplex, 1); // a stored 0 reads as one-sided
        d.m_destination = 1;
        d.m_duplex = 2;
    };
    m_fake.m_jobId = 0; // the printer refuses the job
    gDocManager.PrintParts();
    TPrintSettings p;
    s->GetPrintSettings (&p);
    EXPECT_EQ (p.duplex, 0);

    m_dialogResult = 0; // cancelled
    gDocManager.PrintParts();
    s->GetPrintSettings (&p);
    EXPECT_EQ (p.duplex, 0);

    m_dialogResult = 1;
    m_fake.m_jobId = 12;
    gDocManager.PrintParts();
    s->GetPrintSettings (&p);
    EXPECT_EQ (p.duplex, 2);
}

TEST_F (PrintJobTest, CancelledSaveChooserWritesNothing)
{
    OpenScore (1, 4);
    // The chooser still answers 1, but with an empty file, so it is the missing name that ends the
    // job. PrintScore is called directly to see its result.
    m_pdf = juce::File();
    TPrintSettings p;
    gActiveScore->GetPrintSettings (&p);
    m_configure = [] (CPrintDlg& d) { d.m_destination = -1; };
    EXPECT_FALSE (PrintScore (p, "x", 1));
    EXPECT_EQ (gArtist, &gScreenArtist);
}

TEST_F (PrintJobTest, QueueOfARunningSchedulerAcceptsTheJob)
{
    // Takes the fake out so that this job goes to the real CUPS. A queue with "pdf" in its name is
    // looked for, because it prints to a file and needs no paper.
    CPrintSystem::Set (nullptr);
    CPrintSystem cups;
    juce::String queue;
    for (const auto& d : cups.GetDestinations())
        if (d.name.containsIgnoreCase ("pdf"))
            queue = d.name;
    if (queue.isEmpty())
        GTEST_SKIP() << "no cups-pdf queue: no CUPS scheduler runs here";
    OpenScore (1, 4);
    TPrintSettings p;
    gActiveScore->GetPrintSettings (&p);
    m_configure = [queue] (CPrintDlg& d) {
        // The queue is looked up again by name in the dialog's own list, because m_destination is
        // an index into that list.
        for (size_t i = 0; i < d.GetDestinations().size(); ++i)
            if (d.GetDestinations()[i].name == queue)
                d.m_destination = (int) i;
    };
    EXPECT_TRUE (PrintScore (p, "x", 1));
}

TEST_F (PrintJobTest, APagesTemporaryFilesAreDeletedWhenItEnds)
{
    const juce::File temp = File ("page-image.tmp");
    ASSERT_TRUE (temp.replaceWithText ("x"));
    // EndPrintPage deletes the files named in this list and empties it, so a page's temporary
    // images last just until the page is finished. It is called here without a print job around
    // it.
    gPrintTempFiles.add (temp.getFullPathName());
    EndPrintPage();
    EXPECT_FALSE (temp.existsAsFile());
    EXPECT_TRUE (gPrintTempFiles.isEmpty());
    EXPECT_EQ (gArtist, &gScreenArtist);
}
