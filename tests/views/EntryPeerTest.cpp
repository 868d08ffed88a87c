// Entering music as a new user does: the main window on the X display, the tool panel's cells and
// keys, pencil clicks on the page and the menus, all through the window's peer.
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "NewUserPeerFixture.h"
#include "support/ReferenceImage.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/TPreferences.h"
#include "commands/ProgramDrawState.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"
#include "drawing/CImageArtist.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "panels/CChordPanel.h"
#include "score/ScoreGlobals.h"
#include "panels/CChordView.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTuplet.h"
#include "items/CLyric.h"
#include "panels/CLyricPanel.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/CToolBox.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "score/TScoreCursor.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"
#include "dialogs/CTupletDlg.h"
#include "../dialogs/DialogSnapshot.h"
#include "PeerWaits.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

namespace
{
class EntryPeerTest : public NewUserPeerTest
{
protected:

    // A new one-track score of four empty 4/4 measures, shown in the window.
    void OpenNewScore()
    {
        const juce::File f = MakeScoreFile ("New.kstx", 1, 4);
        ASSERT_TRUE (gDocManager.OpenScore (f, false));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        ASSERT_NE (gScoreView->GetPagePane (0), nullptr);
    }

    void PeerClick (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        m_mouse.Click (*c, p, mods, 1, PeerMouse::Approach::beside);
    }
    void Type (juce::juce_wchar c)
    {
        gMainWindow->getPeer()->handleKeyPress (juce::KeyPress (c, {}, c));
    }
    void OpenToolPanel()
    {
        ASSERT_NE (gToolPanelBtn, nullptr);
        PeerClick (gToolPanelBtn, gToolPanelBtn->getLocalBounds().getCentre());
        for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ASSERT_TRUE (gToolPanel->isShowing());
    }

    // A clock of a measure at a staff position of the first staff, in page-pane pixels.
    static juce::Point<int> SlotPoint (int bar, int clock, int sPos)
    {
        CBar* b = gActiveScore->GetBar (bar);
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        return { b->SlotToX (b->ClockToSlot (clock, false), st), st->SPosToY (gActiveScore->GetPage (0), sPos, 0, 0) };
    }
    void PencilAt (int bar, int clock, int sPos) { PeerClick (gScoreView->GetPagePane (0), SlotPoint (bar, clock, sPos)); }

    // Live notes and rests of track 0's first staff and voice in a measure.
    static std::vector<CRawHead*> Items (CScore& s, int bar)
    {
        std::vector<CRawHead*> out;
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (! it->IsDeleted())
                out.push_back (static_cast<CRawHead*> (it));
        return out;
    }
    static std::vector<CTuplet*> Tuplets (CScore& s, int bar)
    {
        std::vector<CTuplet*> out;
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, TUPLET_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CTuplet*> (it));
        return out;
    }
    // "clock:index[t]" of each note (n) and rest (r) of a measure, e.g. "n0:4t r480:3".
    static juce::String Describe (CScore& s, int bar)
    {
        juce::StringArray parts;
        for (CRawHead* r : Items (s, bar))
            parts.add (juce::String (r->IsRest() ? "r" : "n") + juce::String (r->GetClock()) + ":" + juce::String (r->GetNoteIndex())
                       + (r->m_tupletTop != 0 ? "t" : ""));
        return parts.joinIntoString (" ");
    }
    // The measure's notes and rests fill it exactly.
    static void ExpectFull (CScore& s, int bar)
    {
        double sum = 0;
        for (CRawHead* r : Items (s, bar))
            sum += r->GetDuration();
        EXPECT_NEAR (sum, s.GetBar (bar)->GetBarClocks(), 1.0) << Describe (s, bar);
    }

    // Measure `bar` holds three triplet eighths at 0, 160 and 320 under one tuplet, and is full.
    static void ExpectOneTripletOfEighths (CScore& s, int bar)
    {
        std::vector<CRawHead*> notes;
        for (CRawHead* r : Items (s, bar))
            if (r->IsAnyNote())
                notes.push_back (r);
        ASSERT_EQ (notes.size(), 3u) << Describe (s, bar);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (notes[i]->GetClock(), 160 * (int) i) << Describe (s, bar);
            EXPECT_EQ (notes[i]->GetNoteIndex(), 4);
            EXPECT_EQ (notes[i]->m_tupletTop, 3);
            EXPECT_EQ (notes[i]->m_tupletBot, 2);
        }
        const auto tuplets = Tuplets (s, bar);
        ASSERT_EQ (tuplets.size(), 1u) << Describe (s, bar);
        EXPECT_EQ (tuplets[0]->GetSlot(), notes[0]->GetSlot());
        EXPECT_EQ (tuplets[0]->GetEndSlot(), notes[2]->GetSlot());
        ExpectFull (s, bar);
    }
    // Ctrl+Shift+L: the Lyrics page.
    void OpenLyricsPage()
    {
        Key (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'L'));
        WaitForPanelSlides();
        ASSERT_EQ (gToolPanelPage, 3);
    }
    // The text typed into the Lyrics page's box and Apply clicked.
    void ApplyLyrics (const juce::String& text)
    {
        CLyricPanel& lyrics = gToolPanel->GetLyricPanel();
        ASSERT_TRUE (lyrics.m_editor.isShowing());
        lyrics.m_editor.clear();
        PeerClick (&lyrics.m_editor, { 20, 20 });
        ASSERT_TRUE (lyrics.m_editor.hasKeyboardFocus (true));
        for (juce::juce_wchar c : text)
            Type (c);
        ASSERT_EQ (lyrics.m_editor.getText(), text);
        PeerClick (&lyrics.m_applyBtn, lyrics.m_applyBtn.getLocalBounds().getCentre());
    }
    // The syllables of a measure as the page draws them: each ends before the next begins.
    static void ExpectApart (CScore& s, int bar)
    {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        std::vector<CLyric*> placed;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            if (! it->IsDeleted())
                placed.push_back (static_cast<CLyric*> (it));
        ASSERT_GE (placed.size(), 2u);
        for (size_t i = 0; i + 1 < placed.size(); ++i)
        {
            const TRect a = placed[i]->GetRect (FixturePlace (*tb, gArtist)), b = placed[i + 1]->GetRect (FixturePlace (*tb, gArtist));
            EXPECT_GT (a.w, 0);
            EXPECT_LT (a.x + a.w, b.x) << placed[i]->GetText() << " meets " << placed[i + 1]->GetText();
        }
    }

};
} // namespace

TEST_F (EntryPeerTest, ThreePencilClicksWithTheTripletEighthMakeOneBracketedTriplet)
{
    OpenNewScore();
    OpenToolPanel();
    Type ('8');
    Type ('3');
    ASSERT_EQ (gToolState.m_noteValue, 4);
    ASSERT_EQ (gToolState.m_tupletTop, 3);
    ASSERT_EQ (gToolState.m_tupletBottom, 2);
    ASSERT_EQ (gCursorMode, kPencil);
    CScore& s = *gActiveScore;
    const int steps = s.GetUndoCount();
    PencilAt (0, 0, -2);
    SCOPED_TRACE (Describe (s, 0).toStdString());
    PencilAt (0, 160, -1);
    SCOPED_TRACE (Describe (s, 0).toStdString());
    PencilAt (0, 320, 0);
    EXPECT_EQ (s.GetUndoCount(), steps + 3);
    ExpectOneTripletOfEighths (s, 0);
    // the beat's triplet, then a quarter and a half rest: no short rests pad the measure
    EXPECT_EQ (Describe (s, 0), "n0:4t n160:4t n320:4t r480:3 r960:2");
}

// A double click on a tuplet opens "Set Tuplet" as a call-out whose arrow points at that
// tuplet on the page, not as a window in the middle of the screen.
TEST_F (EntryPeerTest, ADoubleClickedTupletsDialogPointsAtTheTuplet)
{
    OpenNewScore();
    OpenToolPanel();
    Type ('8');
    Type ('3');
    CScore& s = *gActiveScore;
    for (const auto& [clock, sPos] : { std::pair { 0, -2 }, { 160, -1 }, { 320, 0 } })
        PencilAt (0, clock, sPos);
    const auto tuplets = Tuplets (s, 0);
    ASSERT_EQ (tuplets.size(), 1u) << Describe (s, 0);
    const TRect r = tuplets[0]->GetRect (FixturePlace (*s.GetTrkBar (0, 0), gArtist));
    CPagePane* pane = gScoreView->GetPagePane (0);
    const juce::Rectangle<int> onScreen = pane->localAreaToGlobal (juce::Rectangle<int> (r.x, r.y, r.w, r.h));
    gCursorMode = kSelectTool;
    int runs = 0;
    juce::Rectangle<int> target;
    answer = [&] (const TModalRequest& req) {
        auto* d = dynamic_cast<CTupletDlg*> (req.component);
        if (d == nullptr)
            return TModalAnswer {};
        ++runs;
        EXPECT_NE (d->m_changeAllBox.getParentComponent(), nullptr) << "the editing form";
        target = { d->m_frame.m_target[0], d->m_frame.m_target[1], d->m_frame.m_target[2], d->m_frame.m_target[3] };
        WriteDialogSnapshot (*d, "tuplet-edit-callout");
        return TModalAnswer {};
    };
    m_mouse.Click (*pane, onScreen.getCentre() - pane->getScreenPosition(), {}, 2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    answer = nullptr;
    ASSERT_EQ (runs, 1);
    EXPECT_TRUE (target.contains (onScreen)) << target.toString() << " misses " << onScreen.toString();
    EXPECT_LT (target.getWidth(), onScreen.getWidth() + 20);
}

// Step input of a quarter-note triplet (4, 3, three notes, 3 again) and a half note: the
// triplet fills the first half of the measure under one bracket, the half note the second.
TEST_F (EntryPeerTest, StepInputOfAQuarterTripletAndAHalfFillsTheMeasureUnderOneBracket)
{
    OpenNewScore();
    OpenToolPanel();
    CScore& s = *gActiveScore;
    const auto stepInput = juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I');
    const auto enter = juce::KeyPress (juce::KeyPress::returnKey, {}, '\r');
    Type ('4');
    Type ('3');
    ASSERT_EQ (gToolState.m_tupletTop, 3);
    Key (stepInput);
    ASSERT_EQ (gFlags[kFlagStepInput], 1);
    for (const juce::juce_wchar letter : { 'c', 'd', 'e' })
    {
        Type (letter);
        Key (enter);
    }
    Type ('3');
    ASSERT_EQ (gToolState.m_tupletTop, 0);
    Type ('2');
    Type ('f');
    Key (enter);
    Key (stepInput);
    EXPECT_EQ (Describe (s, 0), "n0:3t n320:3t n640:3t n960:2");
    const auto tuplets = Tuplets (s, 0);
    ASSERT_EQ (tuplets.size(), 1u) << Describe (s, 0);
    const auto items = Items (s, 0);
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (tuplets[0]->GetSlot(), items[0]->GetSlot());
    EXPECT_EQ (tuplets[0]->GetEndSlot(), items[2]->GetSlot());
    ExpectFull (s, 0);
    EXPECT_FALSE (Describe (s, 1).contains ("n")) << "nothing spills into measure 2: " << Describe (s, 1);
}

// Ctrl+2 chooses voice 2 for the entry, as the voice menu names the key, even with the note
// just entered selected: the note stays in its voice.
TEST_F (EntryPeerTest, CtrlAndADigitChoosesTheEntryVoiceAndLeavesTheSelectionWhereItIs)
{
    OpenNewScore();
    OpenToolPanel();
    CScore& s = *gActiveScore;
    const auto stepInput = juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I');
    Type ('4');
    Key (stepInput);
    Type ('g');
    Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
    Key (stepInput);
    Key (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
    ASSERT_NE (s.GetSelection(), nullptr);
    ASSERT_FALSE (s.GetSelection()->IsEmpty());
    const int steps = s.GetUndoCount();
    Key (juce::KeyPress ('2', juce::ModifierKeys::ctrlModifier, '2'));
    EXPECT_EQ (s.ValidateCurrent()->m_voice, 1);
    EXPECT_EQ (s.ValidateCurrent()->m_bAllVoices, 0);
    EXPECT_EQ (s.GetUndoCount(), steps) << "nothing was moved";
    const auto items = Items (s, 0);
    ASSERT_FALSE (items.empty());
    EXPECT_TRUE (items[0]->IsAnyNote()) << Describe (s, 0);
}

TEST_F (EntryPeerTest, TheGroupMenusTripletGroupsThreeSelectedEighths)
{
    OpenNewScore();
    OpenToolPanel();
    Type ('8');
    Key (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I'));
    ASSERT_EQ (gFlags[kFlagStepInput], 1);
    for (juce::juce_wchar c : juce::String ("cde"))
    {
        Type (c);
        Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
    }
    Key (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I'));
    ASSERT_EQ (gFlags[kFlagStepInput], 0);
    CScore& s = *gActiveScore;
    std::vector<CRawHead*> notes;
    for (CRawHead* r : Items (s, 0))
        if (r->IsAnyNote())
            notes.push_back (r);
    ASSERT_EQ (notes.size(), 3u) << Describe (s, 0);
    // the three eighths selected with the arrow: a click, then Shift+clicks
    PeerClick (gSelectBtn, gSelectBtn->getLocalBounds().getCentre());
    ASSERT_EQ (gCursorMode, 0);
    for (size_t i = 0; i < 3; ++i)
    {
        auto* n = static_cast<CNote*> (Items (s, 0)[i]);
        PeerClick (gScoreView->GetPagePane (0), SlotPoint (0, n->GetClock(), n->GetHead (0)->sPos),
                   i == 0 ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    }
    int selected = 0;
    for (CRawHead* r : Items (s, 0))
        selected += r->IsAnyNote() && r->IsSelected() ? 1 : 0;
    ASSERT_EQ (selected, 3) << Describe (s, 0);

    const juce::PopupMenu::Item triplet = MenuBarItem ("Notes", "", 9593);
    ASSERT_EQ (triplet.text, "Triplet");
    const int steps = s.GetUndoCount();
    ASSERT_TRUE (Choose (triplet));
    EXPECT_EQ (s.GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Add Triplet");
    ExpectOneTripletOfEighths (s, 0);
}

TEST_F (EntryPeerTest, LyricsAppliedAtMeasureOneStartAtItsFirstNoteAndDoNotOverprint)
{
    CScore& s = *gActiveScore;
    std::vector<CRawHead*> notes;
    for (CRawHead* r : Items (s, 0))
        if (r->IsAnyNote())
            notes.push_back (r);
    ASSERT_EQ (notes.size(), 4u) << "the fixture's measure 1 holds four quarters";
    // the arrow on the first note of measure 1 puts the cursor there
    auto* first = static_cast<CNote*> (notes[0]);
    PeerClick (gScoreView->GetPagePane (0), SlotPoint (0, first->GetClock(), first->GetHead (0)->sPos));
    ASSERT_EQ (s.ValidateCurrent()->m_bar, 0);
    OpenToolPanel();
    OpenLyricsPage();
    ApplyLyrics ("Ear-ly morn-ing");
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Lyric");

    CTrkBar* tb = s.GetTrkBar (0, 0);
    std::vector<CLyric*> placed;
    juce::StringArray where;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        if (! it->IsDeleted())
        {
            placed.push_back (static_cast<CLyric*> (it));
            where.add (placed.back()->GetText() + "@" + juce::String (placed.back()->GetClock()));
        }
    notes.clear();
    for (CRawHead* r : Items (s, 0))
        if (r->IsAnyNote())
            notes.push_back (r);
    ASSERT_EQ (notes.size(), 4u);
    juce::StringArray expected;
    const char* syllables[] = { "Ear", "ly", "morn", "ing" };
    for (int i = 0; i < 4; ++i)
        expected.add (juce::String (syllables[i]) + "@" + juce::String (notes[(size_t) i]->GetClock()));
    EXPECT_EQ (where.joinIntoString (" "), expected.joinIntoString (" "));
    CTrkBar* next = s.GetTrkBar (0, 1);
    for (CScoreItem* it = nullptr; next->GetNextItem (it, LYRIC_OBJ);)
        EXPECT_TRUE (it->IsDeleted()) << "no syllable in measure 2";

    ExpectApart (s, 0);
}

namespace
{
// The page with a chord library holding the shipped voicings of D major.
class ChordClickPeerTest : public EntryPeerTest
{
protected:
    void SetUp() override
    {
        EntryPeerTest::SetUp();
        m_libraryCount = gGuitarLib.GetCount();
        CGuitarLib shipped;
        auto xml = juce::parseXML (GetResourcesFolder().getChildFile ("Libraries/Chord Symbols/Guitar Frames.xml"));
        ASSERT_NE (xml, nullptr) << "the shipped chord library";
        shipped.ReadChordLibrary (*xml, true);
        for (int i = 0; i < shipped.GetCount(); ++i)
            if (CGuitarFrame f = *shipped.GetFrame (i); f.tuning == 0 && f.root == 2 && f.bass == 2 && f.type == 0)
            {
                f.bDefault = 0; // taken out again afterwards
                gGuitarLib.AddFrame (f);
            }
        ASSERT_GT (gGuitarLib.GetCount(), m_libraryCount);
    }
    void TearDown() override
    {
        CloseTextInputBox();
        while (gGuitarLib.GetCount() > m_libraryCount)
            gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
        EntryPeerTest::TearDown();
    }
    // fretPos from the low string to the high one, as a player reads a frame ("x" muted).
    static juce::String Shape (const CGuitarFrame& f)
    {
        juce::StringArray s;
        for (int j = 0; j < f.numStrings; ++j)
        {
            const int pos = f.fretPos[f.numStrings - 1 - j];
            s.add (pos < 0 ? juce::String ("x") : juce::String (pos == 0 ? 0 : pos + f.startFret));
        }
        return s.joinIntoString (" ");
    }
    // The Chords page shown by its tab, with the pencil.
    void OpenChordsPage()
    {
        OpenToolPanel();
        PeerClick (gToolPanel, { gToolPanel->getWidth() * 5 / 8, 9 }); // the "Chords" tab
        WaitForPanelSlides();
        ASSERT_EQ (gToolPanelPage, kChordsPage);
        ASSERT_EQ (gCursorMode, kPencil);
    }
    // The pencil over the notehead at `clock` of measure 1, a little right of its slot as a user
    // aims, D typed into the chord box it opens and Return: one step. The measure's live chord
    // symbols afterwards.
    std::vector<CGuitarFrame*> ChordOver (int clock)
    {
        CScore& s = *gActiveScore;
        const int steps = s.GetUndoCount();
        PeerClick (gScoreView->GetPagePane (0), SlotPoint (0, clock, 14) + juce::Point<int> (3, 0));
        EXPECT_NE (gTextInputBox, nullptr) << "the click opened the chord box";
        Type ('D');
        Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
        EXPECT_EQ (s.GetUndoCount(), steps + 1);
        EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Chord Symbol");
        CTrkBar* tb = s.GetTrkBar (0, 0);
        std::vector<CGuitarFrame*> placed;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
            if (! it->IsDeleted())
                placed.push_back (static_cast<CGuitarFrame*> (it));
        return placed;
    }
    int m_libraryCount = 0;
};
} // namespace

TEST_F (ChordClickPeerTest, ClicksOnTheGridAndThePageEnterTheChordWithItsFrame)
{
    ASSERT_NO_FATAL_FAILURE (OpenChordsPage());
    CChordPanel& chords = gToolPanel->GetChordPanel();
    gPrefs.m_bChordPanelFrames = 1; // the voicing grid is shown
    chords.resized();
    CChordView& grid = chords.m_frameView;
    ASSERT_TRUE (grid.isShowing());
    Type ('d'); // the chord's name typed on the Chords page
    ASSERT_EQ (grid.m_root, 2);
    ASSERT_EQ (grid.m_suffix, 0);
    PeerClick (&grid, grid.CellRect (0).getCentre());
    ASSERT_GE (gCurChordIndex, 0);
    EXPECT_EQ (Shape (gCurChordFrame), "x x 0 2 3 2");

    // the pencil on the page above the second note of measure 1 opens the chord box there
    CScore& s = *gActiveScore;
    std::vector<int> noteClocks;
    for (CRawHead* r : Items (s, 0))
        if (r->IsAnyNote())
            noteClocks.push_back (r->GetClock());
    ASSERT_GE (noteClocks.size(), 2u);
    const auto placed = ChordOver (noteClocks[1]);
    ASSERT_EQ (placed.size(), 1u);
    EXPECT_EQ (placed[0]->GetClock(), noteClocks[1]);
    EXPECT_EQ (placed[0]->GetChordName (nullptr), "D");
    EXPECT_EQ (Shape (*placed[0]), "x x 0 2 3 2");

    // the frame as printed: two muted strings, the open D, dots on frets 2, 3 and 2
    CImageArtist artist (160, 200);
    CArtist* saved = gArtist;
    gArtist = &artist;
    CGuitarFrame shown = *placed[0];
    shown.alwaysShow = 1;
    shown.frameOnly = 1;
    int pos[2] = { 60, 170 };
    shown.DrawFrame (PreviewDrawContext(), pos, 40, false, 0, 400);
    gArtist = saved;
    const juce::File out = File ("d-major-frame.png");
    ASSERT_TRUE (artist.SavePng (out));
    ExpectMatchesReference (artist.GetImage(), out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("views/d-major-frame.png"), 48, 60);
}

// A click over the measure's last note names that note: its slot's clock is the note's end,
// which once put the chord at the bar line.
TEST_F (ChordClickPeerTest, AChordClickedOverTheMeasuresLastNoteGoesOnIt)
{
    ASSERT_NO_FATAL_FAILURE (OpenChordsPage());
    Type ('d');
    CScore& s = *gActiveScore;
    const auto items = Items (s, 0);
    ASSERT_FALSE (items.empty());
    ASSERT_TRUE (items.back()->IsAnyNote()) << "the fixture's measure 1 ends with a note: " << Describe (s, 0);
    const int last = items.back()->GetClock();
    const auto placed = ChordOver (last);
    ASSERT_EQ (placed.size(), 1u);
    EXPECT_EQ (placed[0]->GetClock(), last);
    EXPECT_EQ (placed[0]->GetChordName (nullptr), "D");
}

TEST_F (EntryPeerTest, CtrlZTakesAwayAStepEnteredNoteAndAPencilledDynamic)
{
    OpenNewScore();
    CScore& s = *gActiveScore;
    OpenToolPanel();
    Type ('4');
    Key (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I'));
    ASSERT_EQ (gFlags[kFlagStepInput], 1);
    Type ('g');
    Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
    Key (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I'));
    auto notes = [&s] {
        int n = 0;
        for (CRawHead* r : Items (s, 0))
            n += r->IsAnyNote() ? 1 : 0;
        return n;
    };
    auto dynamics = [&s] {
        int n = 0;
        CTrkBar* tb = s.GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, DYNAMIC_OBJ);)
            n += it->IsDeleted() ? 0 : 1;
        return n;
    };
    ASSERT_EQ (notes(), 1) << Describe (s, 0);

    // f from the Dynamics palette under the note
    const int index = gToolPanel->GetSymbolPanel().FindSection (8);
    ASSERT_GE (index, 0);
    CTBContainer& section = gToolPanel->GetSymbolPanel().GetSection (index);
    PeerClick (&section, { 30, 10 }); // the title opens the palette and makes it current
    ASSERT_TRUE (section.m_bOpen);
    CToolBox* box = gToolPanel->GetSymbolPanel().GetBox (8);
    PeerClick (box, box->GetCellBounds (6).getCentre());
    ASSERT_EQ (gToolSet, 8);
    ASSERT_EQ (gTool, 6);
    ASSERT_EQ (gCursorMode, kPencil);
    PencilAt (0, 0, -14); // below the note and its stem
    ASSERT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Dynamic");
    ASSERT_EQ (dynamics(), 1);

    const auto ctrlZ = juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z');
    Key (ctrlZ);
    EXPECT_EQ (dynamics(), 0) << "the dynamic is gone";
    EXPECT_EQ (notes(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Note");
    Key (ctrlZ);
    EXPECT_EQ (notes(), 0) << "and then the note: " << Describe (s, 0);
}

// The road of a new score: eighths entered with the pencil in measures 1 and 2, then the
// Lyrics page's Measure field set to 1 and the text applied.
// The Lyrics page over eight eighths: an extender followed by the next word's space, a shorter
// text applied again with "Through end", and Delete from the measure's start.
TEST_F (EntryPeerTest, LyricsPageExtenderSpaceThroughEndAndDelete)
{
    OpenNewScore();
    OpenToolPanel();
    CScore& s = *gActiveScore;
    const auto stepInput = juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I');
    Type ('8');
    Key (stepInput);
    for (int i = 0; i < 8; ++i)
        Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
    Key (stepInput);
    int notes = 0;
    for (CRawHead* r : Items (s, 0))
        notes += r->IsAnyNote() ? 1 : 0;
    ASSERT_EQ (notes, 8) << Describe (s, 0);

    const auto placed = [&s] {
        juce::StringArray where;
        CTrkBar* tb = s.GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            if (! it->IsDeleted())
                where.add (static_cast<CLyric*> (it)->GetText() + "@" + juce::String (static_cast<CLyric*> (it)->GetClock()));
        return where.joinIntoString (" ");
    };
    OpenLyricsPage();
    CLyricPanel& lyrics = gToolPanel->GetLyricPanel();
    const auto fromMeasureOne = [&] {
        PeerClick (&lyrics.m_measureField, lyrics.m_measureField.getLocalBounds().getCentre());
        Type ('1');
        Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
        ASSERT_EQ (s.ValidateCurrent()->m_bar, 0);
    };
    fromMeasureOne();
    ApplyLyrics ("home_ now");
    EXPECT_EQ (placed(), "home@0 now@480") << "the extender covers the second note, the word after it the third";

    fromMeasureOne();
    ApplyLyrics ("a b c d e f");
    ASSERT_EQ (placed(), "a@0 b@240 c@480 d@720 e@960 f@1200");
    fromMeasureOne();
    PeerClick (&lyrics.m_throughEndBox, { 8, 8 });
    ASSERT_TRUE (lyrics.m_throughEndBox.getToggleState());
    ApplyLyrics ("x y");
    EXPECT_EQ (placed(), "x@0 y@240") << "the older syllables after the new text are gone";

    fromMeasureOne();
    PeerClick (&lyrics.m_deleteBtn, lyrics.m_deleteBtn.getLocalBounds().getCentre());
    EXPECT_EQ (placed(), "");
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Delete Lyrics");
    // Edit > Undo (the text box keeps the keys while it has the focus)
    ASSERT_TRUE (gCommandManager->invokeDirectly (8448, false));
    EXPECT_EQ (placed(), "x@0 y@240");
}

TEST_F (EntryPeerTest, LyricsAppliedFromTheMeasureFieldGoUnderTheNotesTheyWereTypedFor)
{
    OpenNewScore();
    OpenToolPanel();
    Type ('8');
    CScore& s = *gActiveScore;
    for (int bar = 0; bar < 2; ++bar)
        for (int clock = 0; clock < 1920; clock += 240)
            PencilAt (bar, clock, -2 + clock / 240);
    std::vector<CRawHead*> notes;
    for (CRawHead* r : Items (s, 0))
        if (r->IsAnyNote())
            notes.push_back (r);
    ASSERT_EQ (notes.size(), 8u) << Describe (s, 0);
    ASSERT_NE (s.ValidateCurrent()->m_bar, 0) << "the pencil left the cursor after its notes";

    OpenLyricsPage();
    CLyricPanel& lyrics = gToolPanel->GetLyricPanel();
    PeerClick (&lyrics.m_measureField, lyrics.m_measureField.getLocalBounds().getCentre());
    Type ('1');
    Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
    ASSERT_EQ (s.ValidateCurrent()->m_bar, 0);
    ApplyLyrics ("Ear-ly morn-ing");
    ASSERT_EQ (CTaskRunner::GetUndoText (s), "Undo Insert Lyric");

    juce::StringArray where, expected;
    for (int bar = 0; bar < 2; ++bar)
    {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            if (! it->IsDeleted())
                where.add (static_cast<CLyric*> (it)->GetText() + "@" + juce::String (bar) + ":" + juce::String (static_cast<CLyric*> (it)->GetClock()));
    }
    const char* syllables[] = { "Ear", "ly", "morn", "ing" };
    for (int i = 0; i < 4; ++i)
        expected.add (juce::String (syllables[i]) + "@0:" + juce::String (i * 240));
    EXPECT_EQ (where.joinIntoString (" "), expected.joinIntoString (" "));
    ExpectApart (s, 0);
}
