// "Set Tempo" through the document layer: the tempo map, the radio texts, marks kept before
// the cursor, and a hit mark previewed and put back on Cancel.
#include "StructureFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/BeepCount.h"
#include "dialogs/CFontDlg.h"
#include "dialogs/CTempoDlg.h"
#include "platform/CModalSeam.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/ScoreGlobals.h"
#include "drawing/CImageArtist.h"
#include "score/CLine.h"
#include "score/PageDrawState.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "drawing/PaintPaper.h"
#include "score/TItemPlace.h"
#include "tasks/CTaskRunner.h"
#include "support/DrawingFixture.h"
#include "support/FixturePlace.h"
#include "commands/CurrentRecords.h"

namespace
{
// Each test builds a small score with Open, drives the Set Tempo dialog from a lambda passed to
// Run, and afterwards reads the marks back out of the measures with Marks. Tempos are whole
// numbers in hundredths, so 9000 is 90 a minute. Measure indexes on the score count from 0, while
// the dialog's range fields count from 1.
class TempoTest : public StructureTest
{
protected:
    CScore* Open (int cursorBar, const std::function<void (CScore&)>& build = {}) { return OpenBuilt (1, 4, cursorBar, build); }
    // The tests pass 0 to place a mark at the cursor and -1 to edit the mark in hit.item, which
    // must be set beforehand. With done false the dialog ends as cancelled.
    void Run (int param, const std::function<void (CTempoDlg&)>& fill, bool done = true)
    {
        RunWith<CTempoDlg> (9250, param, fill, done);
    }
    // Calls the dialog's label callback by hand after setting the value, so the dialog handles it
    // as typed input.
    static void Type (CNumeric& field, int value, CTempoDlg& d)
    {
        field.SetValue (value);
        d.labelTextChanged (&field);
    }
    // The local t ends with this function, so tests fetch the score's mark through Marks. A failed
    // ASSERT here leaves only this helper, not the calling test.
    static void AddMark (CScore& s, int bar, int value, int clock = 0)
    {
        CTempo t (value, 3, false);
        t.SetClock (clock, false);
        ASSERT_NE (s.GetBar (bar)->AddItem (&t), nullptr);
    }
    static std::vector<CTempo*> Marks (CScore* s, int bar)
    {
        std::vector<CTempo*> out;
        // Starts from null to get the first item. Only tempo items are asked for, which the
        // static_cast below relies on.
        for (CScoreItem* it = nullptr; s->GetBar (bar)->GetNextItem (it, TEMPO_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CTempo*> (it));
        return out;
    }
};
} // namespace

TEST_F (TempoTest, TheRadioTextsShowTheHundredths)
{
    // A zero fraction goes in brackets and a small one keeps its leading zero, as in 120.05. With
    // the flag true the fraction is cut, not rounded up: 12050 gives 120.
    EXPECT_EQ (CTempoDlg::TempoText (12050, false), "= 120.50");
    EXPECT_EQ (CTempoDlg::TempoText (12000, false), "= 120(.00)");
    EXPECT_EQ (CTempoDlg::TempoText (12005, false), "= 120.05");
    EXPECT_EQ (CTempoDlg::TempoText (12050, true), "= 120");
}

TEST_F (TempoTest, ADottedQuarterAtSixtyIsNinetyQuartersAMinute)
{
    CScore* s = Open (0);
    const juce::MemoryBlock before = SavedBytes (s);
    Run (0, [] (CTempoDlg& d) {
        EXPECT_EQ (d.m_region.m_to.GetValue(), 4); // no later tempo: to the end
        // Cells 26 wide that share edges start every 25 pixels, so the seventh starts at 6 * 25 =
        // 150, and 13 more lands in its middle, at 163. The position has to be set before
        // buttonClicked.
        d.m_beat.m_mouseDownPos[0] = 6 * 25 + 13; // the dot cell (seven cells of 26 sharing edges)
        d.m_beat.m_mouseDownPos[1] = 5;
        d.buttonClicked (&d.m_beat);
        EXPECT_TRUE (d.m_pWork->HasDot());
        Type (d.m_tempo, 6000, d);
        EXPECT_EQ (d.m_type[0].getButtonText(), "= 60(.00)");
    });
    EXPECT_EQ (m_requests.back().title, "Set Tempo");
    auto marks = Marks (s, 0);
    ASSERT_EQ (marks.size(), 1u);
    // A dotted quarter lasts one and a half quarters: 6000 * 1.5 = 9000.
    EXPECT_EQ (marks[0]->GetQuarterTempo(), 9000);
    ASSERT_GE (s->m_tempoMap.GetCount(), 1);
    const auto* map = static_cast<const TTempoPoint*> (s->m_tempoMap.GetData());
    EXPECT_EQ (map[0].quarterTempo, 9000);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Set Tempo");
    CheckUndoRedo (s, before);
}

TEST_F (TempoTest, TheRangeStopsBeforeTheNextTempoChange)
{
    CScore* s = Open (0, [] (CScore& sc) { AddMark (sc, 2, 9000); });
    Run (0, [] (CTempoDlg& d) {
        // The later mark is at index 2, the third measure, so the proposed range ends with measure
        // 2.
        EXPECT_EQ (d.m_region.m_to.GetValue(), 2);
        Type (d.m_tempo, 10000, d);
        d.m_region.m_to.SetValue (4);
    });
    // the whole range takes the new mark; the later one goes
    EXPECT_EQ (Marks (s, 0).size(), 1u);
    EXPECT_TRUE (Marks (s, 2).empty());
    // The last measure holds no mark of its own; its tempo is carried on from the new mark at
    // index 0.
    EXPECT_EQ (s->GetBar (3)->m_tempo, 10000);
}

TEST_F (TempoTest, CancelOnAHitMarkLeavesItAsItWas)
{
    CScore* s = Open (1, [] (CScore& sc) { AddMark (sc, 1, 9000); });
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    CTempo* mark = Marks (s, 1)[0];
    // A copy of the mark's raw bytes, taken before the dialog runs because the preview writes into
    // the mark itself.
    std::vector<uint8_t> bytes (mark->Bytes(), mark->Bytes() + CTempo::kLength);
    hit.item = mark;
    bool previewed = false;
    Run (-1, [&] (CTempoDlg& d) {
        Type (d.m_tempo, 15000, d);
        // Has to be read while the dialog is still open, since Cancel puts the old value back.
        previewed = mark->m_displayedValue == 15000;
    }, false);
    EXPECT_TRUE (previewed);
    EXPECT_TRUE (std::equal (bytes.begin(), bytes.end(), Marks (s, 1)[0]->Bytes()));
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), undo);
}

TEST_F (TempoTest, EditingAHitMarkInOneMeasureChangesItInPlace)
{
    CScore* s = Open (1, [] (CScore& sc) { AddMark (sc, 1, 9000); });
    hit.item = Marks (s, 1)[0];
    Run (-1, [] (CTempoDlg& d) {
        // Index 1 is measure 2, so the range covers just the measure of the hit mark.
        d.m_region.m_to.SetValue (2);
        Type (d.m_tempo, 7000, d);
    });
    auto marks = Marks (s, 1);
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_EQ (marks[0]->m_displayedValue, 7000);
}

TEST_F (TempoTest, AStaleHitFromAnotherCommandIsIgnored)
{
    CScore* s = Open (0, [] (CScore& sc) { AddMark (sc, 2, 9000); });
    // The hit is set, but Run gets 0 and not -1, so the new mark must go to the cursor's measure
    // and this one must keep 9000.
    hit.item = Marks (s, 2)[0];
    Run (0, [] (CTempoDlg& d) { Type (d.m_tempo, 7000, d); });
    EXPECT_EQ (Marks (s, 0).size(), 1u);
    EXPECT_EQ (Marks (s, 2)[0]->m_displayedValue, 9000);
}

TEST_F (TempoTest, TheFontButtonsChooseTheTextAndMetronomeFonts)
{
    CScore* s = Open (0);
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    // Row 3 is chosen below, so the list needs at least four names.
    ASSERT_GT (gFontNames.size(), 3);
    int confirmed = 0;
    Run (0, [&confirmed] (CTempoDlg& d) {
        // Answers the font dialogs that the two button clicks open inside the tempo dialog, and
        // lasts only as long as this lambda.
        CScopedModalScript font ([&confirmed] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CFontDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            // An ASSERT cannot be used in a lambda that returns a value, so the null case returns
            // by hand.
            if (dlg == nullptr)
                return TModalAnswer {};
            dlg->m_fontList.selectRow (3);
            // The first dialog, for the text, gets 18 and the second, for the metronome, 20. The
            // synchronous notification makes the size arrive before Done is clicked.
            dlg->m_sizeList.m_editLabel.setText (confirmed == 0 ? "18" : "20", juce::sendNotificationSync);
            ++confirmed;
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { dlg->m_endResult, {} };
        });
        d.buttonClicked (&d.m_textFont);
        d.buttonClicked (&d.m_metroFont);
    });
    EXPECT_EQ (confirmed, 2);
    auto marks = Marks (s, 0);
    ASSERT_EQ (marks.size(), 1u);
    const TFontInfo text = marks[0]->m_font, metro = marks[0]->m_metroFont;
    EXPECT_EQ (text.index, 3);
    EXPECT_EQ (text.size, 18);
    EXPECT_EQ (metro.size, 20);
    EXPECT_EQ (marks[0]->m_musicFontSize, 28); // 1.4 times the metronome font
}

namespace
{
// Dark pixels inside r of the image.
int InkIn (const juce::Image& img, juce::Rectangle<int> r)
{
    // Clipping keeps the pixel reads inside the image; a rectangle wholly outside it counts 0.
    r = r.getIntersection (img.getBounds());
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += img.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    return n;
}

// Height in pixels of the inked rows inside r.
int InkHeight (const juce::Image& img, juce::Rectangle<int> r)
{
    r = r.getIntersection (img.getBounds());
    // -1 means that no inked row has been found yet.
    int top = -1, bottom = -1;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        if (InkIn (img, { r.getX(), y, r.getWidth(), 1 }) > 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    // Blank rows between the first and last inked ones count too: ink in rows 10 and 14 alone
    // gives 5.
    return top < 0 ? 0 : bottom - top + 1;
}
} // namespace

// A person ticks Text and Metronome, types the tempo and the text and clicks Done while the text
// field is still open: the page shows "Andante" and "= 80" at a readable size.
TEST_F (TempoTest, TheTypedTextAndTempoAreDrawnReadably)
{
    // Restores the global preferences when the test ends, also when an ASSERT leaves it early. The
    // copy is taken before SetDefaults overwrites them.
    struct KeepPrefs
    {
        TPreferences saved = gPrefs;
        ~KeepPrefs() { gPrefs = saved; }
    } keep;
    TPreferences::SetDefaults (gPrefs);
    CScore* s = Open (0);
    s->FormatSystems (ProgramLayoutContext (s), false, false, 0, nullptr);
    Run (0, [] (CTempoDlg& d) {
        Type (d.m_tempo, 8000, d);
        d.buttonClicked (&d.m_showText);
        d.buttonClicked (&d.m_showMetro);
        d.buttonClicked (&d.m_type[1]); // "= 80"
        // typed into the open field; Done is clicked before the field is left
        d.m_text.showEditor();
        juce::TextEditor* editor = d.m_text.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->insertTextAtCaret ("Andante");
    });
    auto marks = Marks (s, 0);
    ASSERT_EQ (marks.size(), 1u);
    CTempo* mark = marks[0];
    EXPECT_EQ (mark->GetText(), "Andante");
    EXPECT_EQ (mark->GetMetroNumberText(), "80");

    s->m_zoomPct = 100;
    const int w = s->GetScreenPageWidth();
    CImageArtist artist (w, 300);
    {
        juce::Graphics g (artist.GetImage());
        // InkIn counts every dark pixel, so the ground must be white before the page is drawn.
        g.fillAll (juce::Colours::white);
    }
    // A global flag, set only around this Draw and cleared afterwards so that later tests do not
    // inherit it.
    gFlags[kFlagPageImage] = 1;
    TDrawContext dc = ItemDrawContext (artist, *s);
    dc.clip = { 0, 0, w, 300 };
    s->GetPage (0)->Draw (dc);
    gFlags[kFlagPageImage] = 0;
    const juce::Image page = artist.GetImage().createCopy();
    ASSERT_TRUE (CImageArtist::SavePng (page, juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("tempo-andante.png")));
    const TItemPlace at = FixturePlace (*s->GetTrkBar (0, 0), &artist);
    const TRect text = mark->GetExtraRect (at, 0), metro = mark->GetExtraRect (at, 1);
    // The staff space serves as the measure of readable: the ink of text and figures must each be
    // at least one space high.
    const float space = at.staff->GetSpaceSize (s, 0);
    ASSERT_GT (text.w, 0);
    ASSERT_GT (metro.w, 0);
    EXPECT_GT (InkIn (page, { text.x, text.y, text.w, text.h + 4 }), 20);
    // the metronome mark's figures "= 80" right of the note glyph
    const juce::Rectangle<int> figures { metro.x + (int) (2 * space), metro.y, metro.w, metro.h + 4 };
    EXPECT_GT (InkIn (page, figures), 20);
    EXPECT_GE (InkHeight (page, figures), (int) space);
    EXPECT_GE (InkHeight (page, { text.x, text.y, text.w, text.h + 4 }), (int) space);
}
