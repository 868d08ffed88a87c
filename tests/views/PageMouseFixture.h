// Page-view tests: one score open in the main view, its first page pane painted, and mouse
// events built for that pane as the window's peer would deliver them.
#pragma once
#include <functional>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <optional>
#include "support/FixturePlace.h"
#include "support/MeasuringArtist.h"
#include "MainViewFixture.h"
#include "../tasks/TaskTestFixture.h"
#include "app/TPreferences.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/TInsertRecord.h"
#include "score/CSelect.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "../items/NoteFixture.h"
#include "score/TRecordChain.h"

// Keeps the pencil's globals and the preferences from its construction and puts them back when
// it goes; `Apply` arms the pencil with a plain quarter note, without automatic correction or
// spacing.
class TQuarterNotePencil
{
public:
    TQuarterNotePencil()
        : m_saved { gToolPanelPage, gToolSet, gToolState.m_noteValue, gToolState.m_dots, gToolState.m_accidental }, m_prefs (gPrefs)
    {
    }
    ~TQuarterNotePencil()
    {
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gToolState.m_noteValue = m_saved[2];
        gToolState.m_dots = m_saved[3];
        gToolState.m_accidental = m_saved[4];
        gPrefs = m_prefs;
    }
    TQuarterNotePencil (const TQuarterNotePencil&) = delete;
    TQuarterNotePencil& operator= (const TQuarterNotePencil&) = delete;

    static void Apply()
    {
        gCursorMode = kPencil;
        gToolPanelPage = kSymbolsPage;
        gToolSet = kNotesPalette;
        gToolState.m_noteValue = 3; // quarter
        gToolState.m_dots = 0;
        gToolState.m_accidental = 0;
        gPrefs.m_bAutoCorrect = 0;
        gPrefs.m_bAutoSpace = 0;
    }

private:
    int32_t m_saved[5];
    TPreferences m_prefs;
};


class PageMouseTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        m_mode = gCursorMode;
        gCursorMode = kSelectTool;
    }
    void TearDown() override
    {
        gCursorMode = m_mode;
        if (gScoreView != nullptr)
            gScoreView->m_pDragTask = nullptr;
        gScreenArtist.SetGraphics (nullptr);
        MainViewTest::TearDown();
    }

    // One treble track of `bars` measures: E4 and G4 quarters at beats 1 and 3 of bar 1; `extra`
    // adds to the score before it is saved and opened.
    CScore* OpenNotes (int bars = 2, const std::function<void (CScore&)>& extra = {})
    {
        CScore s (ScoreDefaultsOf (gPrefs)); // as the program makes a score
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 1, bars, true));
        CTrkBar* tb = s.GetTrkBar (0, 0);
        for (auto [clock, sPos, pitch] : { std::tuple { 0, -4, 64 }, std::tuple { 960, -2, 67 } })
            AddQuarterNote (*tb, clock, sPos, pitch);
        tb->FillGaps (ProgramLayoutContext (tb->m_pScore), { 0, 0 }, -1, false, true, 0x7fff);
        tb->RedoSlots (0, 0x7fff);
        s.GetBar (0)->BuildBeatChart (ProgramLayoutContext (s.GetBar (0)->m_pScore), true);
        if (extra)
            extra (s);
        const juce::File f = File ("Notes.kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        CPagePane* pane = Pane();
        juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        pane->paintEntireComponent (g, false); // presses count only after the first paint
        return gActiveScore;
    }
    static CPagePane* Pane() { return gScoreView->GetPagePane (0); }
    static std::vector<CNote*> Notes()
    {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, 0)->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    }
    static juce::Point<int> HeadOf (CNote* n)
    {
        CMeasuringArtist artist (*gActiveScore);
        const TRect r = n->GetExtraRect (FixturePlace (*gActiveScore->GetTrkBar (0, 0), &artist), 0);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    static juce::MouseEvent At (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                juce::Point<int> down = { -1, -1 }, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        CPagePane* c = Pane();
        const auto d = down.x < 0 ? p : down;
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, c, c, now, d.toFloat(), now, clicks, false);
    }
    static void Click (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Pane()->mouseDown (At (p, mods));
        Pane()->mouseUp (At (p, mods));
    }
    // Two presses and releases, the second counted as a double click.
    static void DoubleClick (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Click (p, mods);
        Pane()->mouseDown (At (p, mods, p, 2));
        Pane()->mouseUp (At (p, mods, p, 2));
    }
    // Presses at `from`, moves there by one-pixel steps (each as a drag event) and releases.
    static void DragBy (juce::Point<int> from, juce::Point<int> delta)
    {
        Pane()->mouseDown (At (from));
        auto q = from;
        const int steps = std::max (std::abs (delta.x), std::abs (delta.y));
        for (int i = 1; i <= steps; ++i)
        {
            q = from + juce::Point<int> (delta.x * i / steps, delta.y * i / steps);
            Pane()->mouseDrag (At (q, juce::ModifierKeys::leftButtonModifier, from));
        }
        Pane()->mouseUp (At (q, {}, from));
    }
    int m_mode = 0;
};
