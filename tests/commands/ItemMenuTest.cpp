#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "../score/LayoutItems.h"
#include "controls/CEncPane.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "score/CTrack.h"
#include "score/CBarItem.h"
#include "score/TPartInfo.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Each item of a menu as "id text" with a tick mark, submenus as their name and a colon.
void Flatten (const juce::PopupMenu& menu, juce::StringArray& out, const juce::String& prefix = {})
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        if (item.subMenu != nullptr)
        {
            out.add (prefix + item.text + ":");
            Flatten (*item.subMenu, out, prefix + "  ");
            continue;
        }
        out.add (prefix + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
    }
}

class ItemMenuTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("M.kstx", 3, 2), false));
    }

    juce::StringArray MenuFor (CScoreItem* item, int track)
    {
        TScoreCursor cursor = *gActiveScore->ValidateCurrent();
        cursor.m_pItem = item;
        cursor.m_track = track;
        juce::OwnedArray<CEncPane> panes;
        juce::StringArray lines;
        Flatten (gDocManager.BuildItemMenu (cursor, panes), lines);
        return lines;
    }

    // A text with its font and style block, as the text tools make them.
    CScoreItem* MakeText (const char* words, bool onPage = false)
    {
        CText* text = onPage ? new (m_text) CPageText() : new (m_text) CText();
        text->SetText (words);
        text->AddFont (TFontInfo { 0, 12, 0, 0 });
        return text;
    }

    alignas (8) uint8_t m_text[256] {};
};
} // namespace

TEST_F (ItemMenuTest, NoteOnTheFirstOfThreeTracks)
{
    auto* note = static_cast<CBarItem*> (AddItem (NOTE_OBJ, false));
    ASSERT_NE (note, nullptr);
    note->m_flags = (uint8_t) ((note->m_flags & 0x1f) | (2 << 5)); // voice 3
    const auto lines = MenuFor (note, 0);
    juce::StringArray expected { "9600 Flip Direction", "8544 Make Symbol Visible", "8545 Make Symbol Invisible",
                                 "8546 Set Symbol Color...", "8562 Set Symbol Playback Time...",
                                 "8548 Set Symbol Properties...", "Set To Voice:" };
    for (int v = 0; v < 8; ++v)
        expected.add ("  " + juce::String (9680 + v) + " Voice " + juce::String (v + 1) + (v == 2 ? " *" : ""));
    expected.add ("Set Playback Channel:");
    expected.add ("  9696 Default");
    for (int c = 0; c < 16; ++c)
        expected.add ("  " + juce::String (9697 + c) + " Channel " + juce::String (c + 1));
    expected.add ("3 Duplicate on staff below");
    expected.add ("4 Duplicate on all staves below");
    EXPECT_EQ (lines, expected);
}

TEST_F (ItemMenuTest, DuplicateEntriesByTrack)
{
    CScoreItem* item = AddItem (TEXT_OBJ, false, 1);
    ASSERT_NE (item, nullptr);
    auto dups = [this, item] (int track) {
        juce::StringArray out;
        for (const auto& l : MenuFor (item, track))
            if (l.contains ("Duplicate"))
                out.add (l);
        return out;
    };
    EXPECT_EQ (dups (1), juce::StringArray ({ "1 Duplicate on staff above", "2 Duplicate on all staves above",
                                              "3 Duplicate on staff below", "4 Duplicate on all staves below" }));
    EXPECT_EQ (dups (2), juce::StringArray ({ "1 Duplicate on staff above", "2 Duplicate on all staves above" }));
    // texts offer enclosures
    EXPECT_TRUE (MenuFor (item, 1).contains ("Set enclosure type:"));
    EXPECT_TRUE (MenuFor (item, 1).contains ("  2002 1.5 point"));

    // a linked part offers no duplicates
    CScore part;
    part.m_pMainScore = gActiveScore;
    CScore* shown = gActiveScore;
    gActiveScore = &part;
    part.SetupNewScore (ProgramLayoutContext (&part), 3, 2, false);
    EXPECT_TRUE (dups (1).isEmpty());
    gActiveScore = shown;
}

TEST_F (ItemMenuTest, DuplicateIsOneUndoStepAndDismissingIsNone)
{
    CScoreItem* item = AddItem (TEXT_OBJ, false, 0);
    TScoreCursor cursor = *gActiveScore->ValidateCurrent();
    cursor.m_pItem = item;
    cursor.m_track = 0;
    cursor.m_bar = 0;
    gDocManager.HandleItemMenuResult (cursor, 0);
    EXPECT_EQ (gActiveScore->GetUndoCount(), 0);
    gDocManager.HandleItemMenuResult (cursor, 4);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Duplicate Expression");
    EXPECT_EQ (gActiveScore->GetUndoCount(), 1);
    for (int t = 1; t < 3; ++t)
    {
        CScoreItem* it = nullptr;
        EXPECT_TRUE (gActiveScore->GetTrkBar (t, 0)->GetNextItem (it, TEXT_OBJ)) << t;
    }
    gDocManager.DoEditCommand (8448, -1);
    CScoreItem* it = nullptr;
    EXPECT_FALSE (gActiveScore->GetTrkBar (1, 0)->GetNextItem (it, TEXT_OBJ));
}

// A track bar whose copy cannot be kept for undo stops the whole edit before it changes
// anything: no track gets a duplicate, the undo list stays as it was and the user is told.
TEST_F (ItemMenuTest, DuplicateThatCouldNotBeUndoneChangesNothing)
{
    CScoreItem* item = gActiveScore->GetTrkBar (0, 0)->InsertItem (MakeText ("dolce"), false);
    ASSERT_NE (item, nullptr);
    TScoreCursor cursor = *gActiveScore->ValidateCurrent();
    cursor.m_pItem = item;
    cursor.m_track = 0;
    cursor.m_bar = 0;
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    const int steps = gActiveScore->GetUndoCount();
    TakeRequests();
    CScoreTask::FailCopyAfter (1); // track 1 is saved, track 2 is not
    gDocManager.HandleItemMenuResult (cursor, 4);
    CScoreTask::FailCopyAfter (-1);
    EXPECT_TRUE (SavedBytes (gActiveScore) == before);
    EXPECT_EQ (gActiveScore->GetUndoCount(), steps);
    EXPECT_EQ (TakeRequests(), std::vector<juce::String> ({ "|Memory Error!" }));
}

// On a score without measures a page text's duplicates have no track bar to go into: every
// track is passed over and the document stays as it was.
TEST_F (ItemMenuTest, DuplicateOfAPageTextWithoutMeasuresChangesNothing)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("NoMeasures.kstx", 3, 0), false));
    ASSERT_EQ (gActiveScore->GetNumBars(), 0);
    CScoreItem* item = gActiveScore->AddPageItem (MakeText ("Title", true));
    ASSERT_NE (item, nullptr);
    TScoreCursor cursor = *gActiveScore->ValidateCurrent();
    cursor.m_pItem = item;
    cursor.m_track = 0;
    const juce::MemoryBlock before = SavedBytes (gActiveScore);
    for (int result : { 3, 4 })
        gDocManager.HandleItemMenuResult (cursor, result);
    EXPECT_TRUE (SavedBytes (gActiveScore) == before);
    EXPECT_EQ (gActiveScore->GetNumPageItems(), 1);
}

// Edit Enclosure changes the clicked text and every selected text or expression of the score
// as one undo step; the thickness menu ticks the item's own thickness.
TEST_F (ItemMenuTest, EnclosureChoicesEditTheClickedAndSelectedTexts)
{
    gActiveScore->GetTrkBar (0, 0)->InsertItem (MakeText ("dolce"), false);
    gActiveScore->GetTrkBar (2, 1)->InsertItem (MakeText ("cantabile"), false);
    auto texts = [] {
        std::vector<CText*> out;
        for (int t = 0; t < 3; ++t)
            for (int b = 0; b < 2; ++b)
                for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (t, b)->GetNextItem (it, TEXT_OBJ);)
                    out.push_back (static_cast<CText*> (it));
        return out;
    };
    ASSERT_EQ (texts().size(), 2u);
    texts()[1]->SetSelected (true); // the other text is selected, the first one clicked
    texts()[0]->m_enclosure.enclThickness = texts()[1]->m_enclosure.enclThickness = 24;
    TScoreCursor cursor = *gActiveScore->ValidateCurrent();
    cursor.m_pItem = texts()[0];
    cursor.m_track = 0;
    cursor.m_bar = 0;
    EXPECT_TRUE (MenuFor (texts()[0], 0).contains ("  2002 1.5 point *"));

    struct Case
    {
        int result;
        bool shown;
        int type, thickness;
    };
    const Case cases[] { { 104, true, 4, 24 }, { 2003, true, 4, 28 }, { 1000, false, 4, 28 }, { 100, true, 0, 28 } };
    int steps = gActiveScore->GetUndoCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.result);
        cursor.m_pItem = texts()[0];
        gDocManager.HandleItemMenuResult (cursor, c.result);
        EXPECT_EQ (gActiveScore->GetUndoCount(), ++steps);
        EXPECT_EQ (CTaskRunner::GetUndoText (*gActiveScore), "Undo Edit Enclosure");
        const auto now = texts();
        ASSERT_EQ (now.size(), 2u);
        EXPECT_EQ (now[0]->m_showEnclosure != 0, c.shown);
        EXPECT_EQ (now[0]->m_enclosure.enclType, c.type);
        EXPECT_EQ (now[1]->m_showEnclosure != 0, c.shown);
        EXPECT_EQ (now[1]->m_enclosure.enclThickness, c.thickness);
    }
    gDocManager.DoEditCommand (8448, -1);
    EXPECT_EQ (texts()[0]->m_enclosure.enclType, 4);
    EXPECT_FALSE (texts()[1]->m_showEnclosure != 0);
}

// On a percussion track the menu offers the track's drums under "Change pitch to"; the clicked
// note joins the selection and, being the one selected head, has its drum ticked.
TEST_F (ItemMenuTest, PercussionNoteOffersItsDrums)
{
    gActiveScore->GetTrack (0)->m_trackType = 3;
    const int pitch = gActiveScore->GetTrack (0)->m_drumParts[0].pitch;
    ASSERT_GE (pitch, 0);
    CRawNote* note = AddLayoutNote (gActiveScore->GetTrkBar (0, 0), 0, 0, 0, 0, pitch);
    ASSERT_NE (note, nullptr);
    ASSERT_EQ (note->GetNumParts(), 1);
    const auto lines = MenuFor (note, 0);
    const int at = lines.indexOf ("Change pitch to:");
    ASSERT_GE (at, 0);
    EXPECT_TRUE (note->HasSelection());
    juce::StringArray ticked;
    for (int i = at + 1; i < lines.size() && lines[i].startsWith ("  "); ++i)
        if (lines[i].endsWith (" *"))
            ticked.add (lines[i].trim().upToFirstOccurrenceOf (" ", false, false));
    EXPECT_EQ (ticked, juce::StringArray (juce::String (3000 + pitch)));
    // other tracks have no drums to offer
    EXPECT_FALSE (MenuFor (note, 1).contains ("Change pitch to:"));
}
