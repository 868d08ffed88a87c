// The item list window: the rows it draws for the cursor's track bar (kind names, beat and clock
// texts, heads of chords, MIDI data only with Shift), its header and its place on screen.
#include "commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "../items/NoteFixture.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "app/Flags.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "views/CListHeader.h"
#include "views/CListView.h"
#include "views/CListWnd.h"
#include "score/TRecordChain.h"

namespace
{
// Checks the item list by comparing the drawing lists of CListView and CListHeader: texts,
// columns, baselines and colours. One test also paints the list and looks for ink. The builders
// are given sizes alone and find the bar through gActiveScore and its cursor, so the fixture makes
// its own score active and puts the cursor in the emptied second bar. Tests fill that bar with
// Chord and Item, then search the rows built from it.
class ListWndTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 2, true));
        gActiveScore = gMainScore = &m_score;
        // an empty bar 2 to fill
        m_score.SetCurrentBar (1, 0);
        m_tb = m_score.GetTrkBar (0, 1);
        ASSERT_NE (m_tb, nullptr);
        // The items are first marked and then dropped by PackItems, so a test's first item gets
        // the first row, at baseline 11.
        m_tb->MarkAllDeleted();
        m_tb->PackItems();
    }
    void TearDown() override
    {
        // The flags and score pointers are globals that outlast the fixture, while m_score dies
        // with it, so they are cleared here.
        gFlags[kFlagShift] = 0;
        gActiveScore = gMainScore = nullptr;
        DocManagerTest::TearDown();
    }

    // Puts the first staff position in with the insert record, then hands the whole list to
    // AddChordHeads and goes on with the note it returns. The list must not be empty, since its
    // first element is read.
    CNote* Chord (int clock, std::initializer_list<int> positions, int voice = 0)
    {
        auto* n = static_cast<CNote*> (m_tb->CreateItem (NOTE_OBJ, clock));
        TInsertRecord rec;
        rec.clock = clock;
        // 1920 clocks map onto 1024 slots: clock 480 gives 480 * 1024 / 1920 = 256.
        rec.slot = clock * 1024 / 1920;
        rec.sPos = *positions.begin();
        n->IBarItemAt (ChainOf (*m_tb), rec);
        n = AddChordHeads (*m_tb, n, positions);
        n->SetVoice (voice);
        return n;
    }
    CScoreItem* Item (int type, int clock, int voice = 0)
    {
        auto* it = static_cast<CBarItem*> (m_tb->CreateItem (type, clock));
        it->SetVoice (voice);
        return it;
    }
    // The baselines of the rows that show a kind name, top to bottom.
    static std::vector<std::pair<juce::String, int>> Kinds (const TListDrawing& d)
    {
        std::vector<std::pair<juce::String, int>> kinds;
        // The kind names stand in the column at x = 3, so x alone picks them out.
        for (const auto& t : d.texts)
            if (t.x == 3)
                kinds.push_back ({ t.text, t.y });
        return kinds;
    }

    CScore m_score;
    CTrkBar* m_tb = nullptr;
};
} // namespace

TEST_F (ListWndTest, AChordTakesARowPerHeadAndTheNextItemFollowsItsLastHead)
{
    // Heads are 12 apart, at 11, 23 and 35, and the next item follows 14 below the last one, at
    // 49.
    Chord (0, { -4, -2, 0 });
    Item (REST_OBJ, 480);
    const TListDrawing d = CListView::BuildRows (400);
    const auto kinds = Kinds (d);
    ASSERT_EQ (kinds.size(), 2u);
    EXPECT_EQ (kinds[0], std::make_pair (juce::String ("Note"), 35)); // the last head's row
    EXPECT_EQ (kinds[1], std::make_pair (juce::String ("Rest"), 49));
    std::vector<int> headRows;
    // The column at x = 390 has a text for each head; the limit of 35 keeps out the rest's row at
    // 49.
    for (const auto& t : d.texts)
        if (t.x == 390 && t.y <= 35)
            headRows.push_back (t.y);
    EXPECT_EQ (headRows, (std::vector<int> { 11, 23, 35 }));
    EXPECT_NE (d.Find ("002:000"), nullptr); // the rest, on beat 2
}

TEST_F (ListWndTest, BeatAndClockTexts)
{
    struct TCase
    {
        int clock, beat;
        const char* text;
    };
    // The beat is clock / beat + 1 and the second figure is the remainder, with three digits each:
    // 500 over 480 gives beat 2 and 20 clocks. Clock 480007 is on beat 1001, which shows its last
    // three digits, 001.
    const TCase cases[] = { { 500, 480, "002:020" }, { 960, 480, "003:000" }, { 0, 480, "001:000" },
                            { 480 * 1000 + 7, 480, "001:007" }, { 5, 1, "006:000" } };
    for (const auto& c : cases)
        EXPECT_EQ (CListView::BeatClockText (c.clock, c.beat), c.text) << c.clock;
}

TEST_F (ListWndTest, CutTimeHalvesTheBeatAndABottomOfZeroStillPaints)
{
    CBar* bar = m_score.GetBar (1);
    bar->m_meter.topNum = 2;
    bar->m_meter.botNum = 2;
    bar->m_meter.flags |= TMeter::kCutTime;
    // With half-note beats of 960 clocks this rest would read 002:000; the cut-time flag makes the
    // beat 480, and 960 / 480 + 1 = 3.
    Item (REST_OBJ, 960);
    EXPECT_NE (CListView::BuildRows (400).Find ("003:000"), nullptr);

    // A bottom number of zero cannot serve as a divisor for the beat length, yet the row must
    // still be built and painted.
    bar->m_meter.botNum = 0;
    bar->m_meter.flags = 0;
    CListView list;
    list.setSize (800, 370);
    const juce::Image shot = list.createComponentSnapshot (list.getLocalBounds());
    const TListDrawing drawn = CListView::BuildRows (370);
    ASSERT_EQ (Kinds (drawn).size(), 1u);
    // the rest's row is drawn: ink around each of its texts, on the list's ground
    const std::vector<const TListText*> row = drawn.OnRow (drawn.texts.back().y);
    ASSERT_FALSE (row.empty());
    const juce::Colour ground = shot.getPixelAt (list.getWidth() - 2, list.getHeight() - 2);
    for (const TListText* t : row)
    {
        int ink = 0;
        // The box reaches 30 pixels to both sides because x can be the left or the right end of a
        // text. Without the bounds test a pixel outside the image would read as transparent,
        // differ from the ground and count as ink.
        for (int y = t->y - 10; y <= t->y; ++y)
            for (int x = t->x - 30; x <= t->x + 30; ++x)
                ink += shot.getBounds().contains (x, y) && shot.getPixelAt (x, y) != ground ? 1 : 0;
        EXPECT_GT (ink, 0) << t->text;
    }
}

TEST_F (ListWndTest, OnlyTheCursorVoiceIsListedWhenNotAllVoicesAreActive)
{
    Item (REST_OBJ, 0, 0);
    Item (REST_OBJ, 480, 1);
    TScoreCursor c = m_score.GetCursor();
    c.m_bAllVoices = 1;
    m_score.SetCursor (c);
    EXPECT_EQ (Kinds (CListView::BuildRows (400)).size(), 2u);
    c.m_bAllVoices = 0;
    c.m_voice = 1;
    m_score.SetCursor (c);
    const auto kinds = Kinds (CListView::BuildRows (400));
    ASSERT_EQ (kinds.size(), 1u);
    EXPECT_NE (CListView::BuildRows (400).Find ("002:000"), nullptr);
    EXPECT_EQ (CListView::BuildRows (400).Find ("001:000"), nullptr);
}

TEST_F (ListWndTest, AControllerIsListedWithItsNameOnlyWhileShiftIsDown)
{
    // The controller goes in ahead of the rest on the same clock, so a row kept for it would push
    // the rest below the first baseline.
    auto* data = static_cast<CData*> (Item (CONTROLLER_OBJ, 0));
    data->SetData (7, 100);
    Item (REST_OBJ, 0);
    gFlags[kFlagShift] = 0;
    EXPECT_EQ (CListView::BuildRows (400).Find ("7:"), nullptr);
    const auto without = Kinds (CListView::BuildRows (400));
    ASSERT_EQ (without.size(), 1u);
    EXPECT_EQ (without[0].second, 11); // no gap where the data item would be

    gFlags[kFlagShift] = 1;
    const TListDrawing d = CListView::BuildRows (400);
    const auto* number = d.Find ("7:");
    ASSERT_NE (number, nullptr);
    EXPECT_EQ (number->x, 426);
    EXPECT_EQ (number->align, TListText::kRight);
    const auto* name = d.Find (juce::MidiMessage::getControllerName (7));
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (name->text.startsWith ("Volume")) << name->text;
    EXPECT_EQ (name->x, 429);
    const auto* value = d.Find ("100");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->x, 602);
}

TEST_F (ListWndTest, ASelectedItemIsRedAndRowsBelowTheEdgeAreLeftOut)
{
    auto* rest = static_cast<CBarItem*> (Item (REST_OBJ, 0));
    rest->SetSelected (true);
    // Rows are 14 apart, so 40 rests would reach 11 + 39 * 14 = 557; within a height of 100 the
    // seventh, at 95, is the last baseline that fits.
    for (int i = 1; i < 40; ++i)
        Item (REST_OBJ, i * 10);
    const TListDrawing d = CListView::BuildRows (100);
    const auto kinds = Kinds (d);
    ASSERT_FALSE (kinds.empty());
    EXPECT_LT (kinds.size(), 10u);
    EXPECT_EQ (d.OnRow (11).front()->colour, 1);
    for (const auto* t : d.OnRow (25))
        EXPECT_EQ (t->colour, 0);
}

TEST_F (ListWndTest, TheHeaderShowsTheMeasureFiguresAndColumnTitles)
{
    m_score.GetBar (1)->m_userWidth = 1234;
    const TListDrawing d = CListHeader::BuildHeader (800, 30);
    ASSERT_NE (d.Find ("1234"), nullptr);
    EXPECT_EQ (d.Find ("1234")->x, 154);
    EXPECT_EQ (d.Find ("1234")->y, 12);
    ASSERT_NE (d.Find ("+/-  Clock"), nullptr);
    EXPECT_EQ (d.Find ("+/-  Clock")->align, TListText::kRight);
    EXPECT_EQ (d.Find ("Parameters")->y, 27);

    // Without an active score both builders must return empty lists and not reach through the null
    // pointer.
    gActiveScore = nullptr;
    const TListDrawing empty = CListHeader::BuildHeader (800, 30);
    EXPECT_TRUE (empty.texts.empty());
    EXPECT_TRUE (CListView::BuildRows (400).texts.empty());
    gActiveScore = &m_score;
}

TEST_F (ListWndTest, TheWindowIsTheListWindowAt800By100)
{
    CListWnd window;
    EXPECT_EQ (gListWnd, &window);
    EXPECT_EQ (window.getName(), "List Window");
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (800, 100, 800, 400));
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.m_mainView.m_header.getHeight(), 30);
    EXPECT_EQ (window.m_mainView.m_list.getY(), 30);
}
