// "Notes to Tablature" as a user runs it: the main window on the X display, the guitar
// fixture's notes selected by Ctrl+A, the Notes menu's command, the question and the dialog answered,
// the document saved and read back, then Ctrl+Z through the window's peer.
#include "MainWindowPeerFixture.h"
#include "TestPaths.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "score/CSelect.h"
#include "tasks/CTabDlg.h"
#include "views/CMainWindow.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"

namespace
{
class TablaturePeerTest : public MainWindowPeerTest
{
protected:
    TablaturePeerTest() : MainWindowPeerTest ("guitar-notes.kstx") {}
    // Live notes of a track's measure.
    static std::vector<CNote*> NotesOf (CScore& s, int track, int bar)
    {
        std::vector<CNote*> out;
        CTrkBar* tb = s.GetTrkBar (track, bar);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    }

    juce::File m_file;
};
} // namespace

TEST_F (TablaturePeerTest, TheNotesMenuMakesATablatureTrackAndCtrlZPutsTheDocumentBack)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 1);
    ASSERT_EQ (s->GetNumBars(), 4);
    const juce::MemoryBlock before = SavedBytes (s);
    // Ctrl+A selects every note of the track
    Key (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    int notes = 0, selected = 0;
    for (int b = 0; b < 4; ++b)
        for (CNote* n : NotesOf (*s, 0, b))
        {
            ++notes;
            selected += n->IsSelected() ? 1 : 0;
        }
    ASSERT_EQ (notes, 12);
    ASSERT_EQ (selected, 12);

    int dialogs = 0;
    juce::String shownRow;
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kMessageBox)
            return TModalAnswer { r.Button (r.title == "Problem" ? 1 : 2), {} };
        auto* dlg = dynamic_cast<CTabDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        ++dialogs;
        shownRow = dlg->m_instrument.getText();
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { 1, {} };
    };
    const juce::PopupMenu::Item item = MenuBarItem ("Notes", "Notes to Tablature");
    ASSERT_EQ (item.itemID, 9666);
    ASSERT_TRUE (Choose (item));
    answer = nullptr;
    ASSERT_EQ (dialogs, 1);
    EXPECT_EQ (shownRow, "Guitar");

    // the saved document holds the tablature track
    const juce::File saved = File ("tabbed.kstx");
    ASSERT_EQ (s->SaveDocument (saved.getFullPathName()), 0);
    {
        CScore reread;
        ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
        ASSERT_EQ (reread.GetNumTracks(), 2);
        const CTrack* tab = reread.GetTrack (1);
        EXPECT_EQ (tab->m_trackType, 4);
        EXPECT_EQ (tab->GetName (true), "Tablature");
        EXPECT_EQ (tab->GetAbbr (true), "Tab.");
        EXPECT_EQ (tab->m_tablatureSize, 30);
        int heads = 0;
        for (int b = 0; b < 4; ++b)
            for (CNote* n : NotesOf (reread, 1, b))
                for (int p = 0; p < n->GetNumParts(); ++p)
                {
                    const CHead* h = n->GetHead (p);
                    const int string = (4 - h->sPos) / 2;
                    ASSERT_GE (string, 0);
                    ASSERT_LT (string, 6);
                    EXPECT_EQ (h->GetHeadType(), 32 + h->pitch - tab->GetTuning (string)) << b;
                    ++heads;
                }
        // the tied continuation is not repeated
        EXPECT_EQ (heads, 13);
    }

    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (s->GetNumTracks(), 1);
    EXPECT_EQ (SavedBytes (s), before);
}
