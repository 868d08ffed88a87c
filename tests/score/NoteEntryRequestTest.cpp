// Note entry takes what it needs from its caller: the record and the edit request.
#include "TrkBarPassFixture.h"
#include "../support/TestDocumentHost.h"
#include "app/TPreferences.h"
#include "items/CHead.h"
#include "score/TEditRequest.h"
#include "score/TInsertRecord.h"
#include "score/TScoreCursor.h"

namespace
{
// Counts the questions an insertion used to ask the document layer; its palettes hold a
// choice other than the record's, so an answer taken from them would show in the note.
struct TAskedHost : CTestDocumentHost
{
    mutable int asked = 0;
    TToolChoice CurrentTool() const override
    {
        ++asked;
        return tool;
    }
    void ClearEntryAccidental() override { ++asked; }
    void SetTaskUpdateAll (CScoreTask*) override { ++asked; }
    void AddTaskUpdate (CScoreTask*, const TUpdateRec&) override { ++asked; }
};

struct NoteEntryRequest : TrkBarPassTest
{
    TPreferences savedPrefs = gPrefs;
    TAskedHost host;

    void SetUp() override
    {
        TrkBarPassTest::SetUp();
        gPrefs.m_bAutoBeam = gPrefs.m_bAutoSpace = 0;
        gPrefs.m_runtimeFlags[0] = 1; // a click on a note of another value replaces it
        gPrefs.m_runtimeFlags[1] = 0;
        host.tool.accidental = 2;
        host.tool.dots = 1;
    }
    void TearDown() override
    {
        gPrefs = savedPrefs;
        TrkBarPassTest::TearDown();
    }
    // An eighth D5 with a sharp clicked on the quarter B4 at the second beat.
    static TInsertRecord EighthOnTheQuarter()
    {
        TInsertRecord r;
        r.clock = 480;
        r.slot = 256;
        r.value = 4;
        r.sPos = 2;
        r.pitch = 75;
        r.accidental = 1;
        r.stemDir = 0;
        return r;
    }
};

TEST_F (NoteEntryRequest, ANoteReplacingAnotherAsksTheDocumentNothing)
{
    Note (0, 480, 0, 71);
    ASSERT_TRUE (Bar (0)->FillGaps ({ 0, 0 }, 32767, false, false, 32767));
    TInsertRecord rec = EighthOnTheQuarter();
    TEditRequest req;
    req.autoRests = true;
    ASSERT_TRUE (Bar (0)->InsertNote (nullptr, rec, false, req));
    EXPECT_EQ (host.asked, 0);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->GetClock(), 480);
    EXPECT_EQ (notes[0]->GetDuration(), 240.0); // the record's plain eighth, not the palette's dot
    EXPECT_EQ (notes[0]->GetHead (0)->GetAccidental(), 1);
    EXPECT_EQ (notes[0]->GetHead (0)->pitch, 75);
    EXPECT_TRUE (rec.bRedrawTrkBar); // the quarter it replaced became rests
    EXPECT_FALSE (rec.bRedrawAll);
}

TEST_F (NoteEntryRequest, TheRequestGivesTheVoiceTheCursorAndTheLock)
{
    struct Case
    {
        const char* what;
        TEditRequest req;
        int voice;
        bool advanced; // the cursor moves past the new note
        bool locked;
    } const cases[] = {
        { "plain", {}, 0, false, false },
        { "command: the other voice", { .command = true }, 1, false, false },
        { "advance", { .advanceCursor = true }, 0, true, false },
        { "option: the accidental locked", { .option = true }, 0, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        MakeBars (1);
        TScoreCursor cursor {};
        cursor.m_clock = 480;
        TInsertRecord rec = EighthOnTheQuarter();
        ASSERT_TRUE (Bar (0)->InsertNote (&cursor, rec, false, c.req));
        const auto notes = Notes (0);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0]->GetVoice(), c.voice);
        EXPECT_EQ (cursor.m_clock, c.advanced ? notes[0]->GetClock() + 240.0 : 480.0);
        EXPECT_EQ (notes[0]->GetHead (0)->Has (CHead::kLockAcc), c.locked);
        EXPECT_EQ (host.asked, 0);
    }
}
} // namespace
