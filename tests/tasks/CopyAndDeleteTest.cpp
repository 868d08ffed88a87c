/*
 * Checks the byte layout that a copy leaves on the clipboard and what the delete task does to
 * notes, heads, ties, slurs, marks and measure items. The copy tests select something, call
 * CopyToClipboard and read the block at fixed offsets or through record pointers. The delete tests
 * hand a CDeleteTask, whose command number picks what goes, to TaskCheck::UndoRedo; when that
 * returns the deletion is in force, and one further Undo takes it back. Items are looked up again
 * after edits, since a change to a bar may move them.
 */
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "ClipboardFixture.h"
#include "tasks/CDeleteTask.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CItemAltered.h"
#include "tasks/CTaskRunner.h"
#include <algorithm>

namespace
{
// Copying the bytes avoids any alignment demand on the offset. There is no bounds check: the
// caller makes sure that offset + 4 lies within the block.
int32_t Int32At (const juce::MemoryBlock& b, size_t offset)
{
    int32_t v = 0;
    std::memcpy (&v, static_cast<const uint8_t*> (b.getData()) + offset, sizeof (v));
    return v;
}
int64_t Int64At (const juce::MemoryBlock& b, size_t offset)
{
    int64_t v = 0;
    std::memcpy (&v, static_cast<const uint8_t*> (b.getData()) + offset, sizeof (v));
    return v;
}
} // namespace

TEST_F (ClipTest, CopyOfOneNoteLaysOutTheBlock)
{
    NoteIn (0, 1, 480, -6, 60);
    Select (Notes (1)[0], 0, 1);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    const juce::MemoryBlock& b = gClipboard.GetBlock();
    EXPECT_EQ (gClipboard.GetTag(), CClipboard::kTag);
    EXPECT_EQ (std::memcmp (&CClipboard::kTag, "KSCB", 4), 0);
    // Has to be an assertion that stops the test: the reads below go up to byte 26215 and would
    // otherwise run past a short block.
    ASSERT_GE (b.getSize(), (size_t) 26216);
    EXPECT_EQ (Int32At (b, 0), 26216);
    EXPECT_EQ (b[4], 1);
    EXPECT_EQ (b[5], 1);
    EXPECT_EQ (Int32At (b, 12), 272);
    EXPECT_EQ (Int32At (b, 16), 0);     // firstTrack
    EXPECT_EQ (Int32At (b, 24), 1);     // firstBar
    EXPECT_EQ (Int32At (b, 28), 480);   // startClock
    EXPECT_EQ (Int32At (b, 44), 1);     // lastBar
    // Ends are inclusive: a quarter from 480 covers 480 clocks and ends at 480 + 480 - 1 = 959, so
    // span and length are 479.
    EXPECT_EQ (Int32At (b, 48), 959);   // lastBarClock
    EXPECT_EQ (Int64At (b, 56), 480);   // firstNoteClock
    EXPECT_EQ (Int64At (b, 64), 479);   // noteSpan
    EXPECT_EQ (Int64At (b, 72), 479);   // length
    // Track records start at byte 80 and take 204 bytes each. The table runs up to byte 26192,
    // which is room for (26192 - 80) / 204 = 128 records.
    EXPECT_EQ (Int32At (b, 80 + 4), 1); // numStaves of track 0
    EXPECT_EQ (Int32At (b, 80 + 204 + 4), 1);
    // Three eight-byte section sizes close the header, 26192 + 24 = 26216, and together with it
    // they must account for the whole block.
    const int64_t bars = Int64At (b, 26192), items = Int64At (b, 26200), pages = Int64At (b, 26208);
    EXPECT_EQ ((int64_t) b.getSize(), 26216 + bars + items + pages);
    EXPECT_GE (bars, (int64_t) sizeof (CBar) + 8);
    // one track-bar record: the track bar, its byte count, the note and the end record
    EXPECT_EQ (items, (int64_t) sizeof (CTrkBar) + 4 + 28 + 16 + kBarItemHeaderSize);
    EXPECT_EQ (pages, 0);
}

TEST_F (ClipTest, NothingSelectedStoresTheHeaderAlone)
{
    NoteIn (0, 0, 0, -6, 60);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    const juce::MemoryBlock& b = gClipboard.GetBlock();
    ASSERT_EQ (b.getSize(), (size_t) 26216);
    EXPECT_EQ (b[4], 0);
    EXPECT_TRUE (gClipboard.HasData());
}

TEST_F (ClipTest, ChordWithTwoOfThreeHeadsSelectedCopiesThoseTwo)
{
    CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    // The last argument picks a head by index, so 60 and 67 are selected and 64 is left out.
    Select (n, 0, 0, 0);
    Select (Notes (0)[0], 0, 0, 2);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    const TClipHeader h = Header();
    const auto* base = static_cast<const uint8_t*> (gClipboard.GetBlock().getData());
    // The first item record lies behind the header, the bar section, the track bar and its
    // four-byte count. The pointer looks into the clipboard's own block and holds only until that
    // block changes.
    const uint8_t* rec = base + h.headerSize + h.barBytes + sizeof (CTrkBar) + 4;
    const auto* note = reinterpret_cast<const CRawNote*> (rec);
    EXPECT_EQ (note->m_numParts, 2);
    // 28 bytes for the note and 16 for each head: 28 + 2 * 16 = 60.
    EXPECT_EQ (note->GetLength(), 28 + 32);
    EXPECT_EQ (note->GetHead (0)->pitch, 60);
    EXPECT_EQ (note->GetHead (1)->pitch, 67);
}

TEST_F (ClipTest, SlurCopyCarriesItsLengthInClocks)
{
    CNote* a = NoteIn (0, 0, 960, -6, 60);
    NoteIn (0, 2, 480, -5, 62);
    SlurIn (0, 0, a, 2, Notes (2)[0]);
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, SLUR_OBJ);)
        Select (it, 0, 0);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    const TClipHeader h = Header();
    const auto* base = static_cast<const uint8_t*> (gClipboard.GetBlock().getData());
    const auto* slur = reinterpret_cast<const CSlur*> (base + h.headerSize + h.barBytes + sizeof (CTrkBar) + 4);
    ASSERT_EQ (slur->m_status, SLUR_OBJ);
    // In the copy the end slot holds a distance in clocks: two bars of 1920, plus 480, less the
    // start at 960, is 3360.
    EXPECT_EQ (slur->GetEndSlot(), 2 * 1920 + 480 - 960);
}

TEST_F (ClipTest, TrackNamesAreCutAtACharacterBoundary)
{
    // Eight bytes hold seven of text and the terminator. Five letters and a two-byte character
    // just fit; after six letters that character would lose its second byte, so it is dropped
    // whole.
    char out[8];
    CopyNameCut (juce::String::fromUTF8 ("abcde\xc3\xa9xyz"), out, sizeof (out)); // é at bytes 5-6
    EXPECT_STREQ (out, "abcde\xc3\xa9");
    CopyNameCut (juce::String::fromUTF8 ("abcdef\xc3\xa9"), out, sizeof (out));   // é would end at byte 8
    EXPECT_STREQ (out, "abcdef");
    CopyNameCut ("ab", out, sizeof (out));
    EXPECT_STREQ (out, "ab");
}

TEST_F (ClipTest, CutOfTwoOfThreeHeadsLeavesOneHead)
{
    CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } }, 2);
    for (int i = 0; i < n->GetNumParts(); ++i)
        if (n->GetHead (i)->pitch != 67)
            Select (n, 0, 0, i);
    CopyToClipboard (gCopyRecord);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Cut Items", 8464, 0));
    ASSERT_EQ (Notes (0).size(), 1u);
    ASSERT_EQ (Notes (0)[0]->GetNumParts(), 1);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 67);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Cut Items");
}

TEST_F (ClipTest, DeletedWholeNoteLeavesRests)
{
    NoteIn (0, 1, 0, -6, 60, 1);
    Select (Notes (1)[0], 0, 1);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Clear Items", 8467, 0));
    EXPECT_TRUE (Notes (1).empty());
    // The durations are summed, so the gap may be filled by one whole rest or by several shorter
    // ones, as long as they make up the bar's 1920 clocks.
    int restClocks = 0;
    for (CScoreItem* it = nullptr; Bar (1)->GetNextRestSV (it, { 0, 0 });)
        restClocks += (int) static_cast<CRawHead*> (it)->GetDuration();
    EXPECT_EQ (restClocks, 1920);
}

TEST_F (ClipTest, DuplicateNotesKeepsTheFirstOfEachPair)
{
    // Two heads sound 60, one at staff position -6 and one at -7. Normally the one at -6 stays;
    // once head 0 shows its accidental, the one at -7 stays instead. The 64 is a pitch of its own
    // and stays in both cases.
    struct Case
    {
        bool firstShowsAcc;
        int keptSPos; // of the remaining C
    };
    for (const Case c : { Case { false, -6 }, Case { true, -7 } })
    {
        SCOPED_TRACE (c.firstShowsAcc);
        Make (2, 1);
        CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -7, 60 } });
        if (c.firstShowsAcc)
            n->GetHead (0)->Set (CHead::kShowAcc, true);
        Select (n, 0, 0);
        TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Delete", 9538, 0));
        CNote* after = Notes (0)[0];
        ASSERT_EQ (after->GetNumParts(), 2);
        std::vector<std::pair<int, int>> heads;
        for (int i = 0; i < 2; ++i)
            heads.emplace_back (after->GetHead (i)->pitch, after->GetHead (i)->sPos);
        std::sort (heads.begin(), heads.end());
        EXPECT_EQ (heads[0], std::make_pair (60, c.keptSPos));
        EXPECT_EQ (heads[1], std::make_pair (64, -4));
    }
}

TEST_F (ClipTest, ClearOfARhythmicTieTakesEveryTieAtItsPlace)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } }, 2);
    ChordIn (0, 0, 960, { { -6, 60 }, { -4, 64 } }, 2);
    // the second chord's insertion may move the first: both looked up again
    CTie* t1 = TieIn (0, 0, Notes (0, 0)[0], 0, Notes (0, 0)[1], true);
    (void) t1;
    TieIn (0, 0, Notes (0)[0], 0, Notes (0)[1], true);
    std::vector<CTie*> ties;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, TIE_OBJ);)
        ties.push_back (static_cast<CTie*> (it));
    ASSERT_EQ (ties.size(), 2u);
    // Only one tie is selected, so a count of zero afterwards shows that the other went with it.
    Select (ties[0], 0, 0);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Clear Items", 8467, 0));
    int left = 0;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, TIE_OBJ);)
        ++left;
    EXPECT_EQ (left, 0);
}

TEST_F (ClipTest, UndoBringsADeletedSlursBarsBack)
{
    CNote* a = NoteIn (0, 1, 960, -6, 60);
    NoteIn (0, 3, 0, -5, 62);
    SlurIn (0, 1, a, 2, Notes (3)[0]);
    for (CScoreItem* it = nullptr; Bar (1)->GetNextItem (it, SLUR_OBJ);)
        Select (it, 0, 1);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Cut Items", 8464, 0));
    // The slur was stored in bar 1, but its end note in bar 3 carries a flag too. Undo must
    // therefore bring back bars beyond the one with the selected slur.
    EXPECT_FALSE (Notes (3)[0]->HasStartSlur());
    CTaskRunner::Undo (*score);
    EXPECT_TRUE (Notes (3)[0]->HasStartSlur());
}

TEST_F (ClipTest, DeleteMarksUndoes)
{
    NoteIn (0, 0, 0, -6, 60, 4);
    NoteIn (0, 0, 240, -5, 62, 4);
    // A mark varies in length, so it is built in a zeroed, aligned buffer of the greatest size,
    // and Init has to fill it before AddMark gets it.
    alignas (8) uint8_t bytes[TMark::kMaxLength] = {};
    auto* m = reinterpret_cast<TMark*> (bytes);
    m->Init (3, 0, {});
    ASSERT_NE (Notes (0)[0]->AddMark (*Bar (0), m), nullptr);
    ASSERT_EQ (Notes (0)[0]->GetNumMarks(), 1);
    Select (Notes (0)[0], 0, 0);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Delete", 9536, 0));
    EXPECT_EQ (Notes (0)[0]->GetNumMarks(), 0);
}

// Deleting a measure item takes along the part-layout record of that item, and only that one:
// a record whose item is still in the measure, and the measure's own width record, stay.
TEST_F (ClipTest, DeletingAMeasureItemDeletesItsPartLayoutRecord)
{
    CTempo mark (9000, 3, false);
    mark.SetAlterId (3);
    auto* tempo = score->GetBar (0)->AddItem (&mark);
    ASSERT_NE (tempo, nullptr);
    CTempo other (12000, 3, false);
    other.SetAlterId (5);
    other.SetClock (960, false);
    ASSERT_NE (score->GetBar (0)->AddItem (&other), nullptr);
    // A record names its item by kind and alter id together; the id links it to the tempo mark
    // with the same number. The result tells whether the insertion worked.
    const auto record = [this] (int kind, int alterId) {
        CItemAltered a;
        a.IBarItem (0, 0, 0);
        a.m_type = (int16_t) kind;
        a.SetAlterId (alterId);
        return Bar (0, 0)->InsertItem (&a, false) != nullptr;
    };
    ASSERT_TRUE (record (TEMPO_OBJ, 3)); // the deleted mark's
    ASSERT_TRUE (record (TEMPO_OBJ, 5)); // the other mark's
    ASSERT_TRUE (record (BAR_OBJ, 0));   // the measure's widths
    const auto kinds = [this] () {
        std::vector<std::pair<int, int>> out;
        for (CScoreItem* it = nullptr; Bar (0, 0)->GetNextItem (it, PARTALTER_OBJ);)
            out.emplace_back (static_cast<CItemAltered*> (it)->m_type, static_cast<CItemAltered*> (it)->GetAlterId());
        std::sort (out.begin(), out.end());
        return out;
    };
    // Written in the sorted order that kinds() returns, which needs BAR_OBJ to be smaller than
    // TEMPO_OBJ.
    const std::vector<std::pair<int, int>> all { { BAR_OBJ, 0 }, { TEMPO_OBJ, 3 }, { TEMPO_OBJ, 5 } };
    ASSERT_EQ (kinds(), all);
    NoteIn (0, 0, 0, -6, 60);
    score->Recalc (ProgramLayoutContext (score.get()));
    score->BuildTempoMap();
    for (CScoreItem* it = nullptr; score->GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
        if (static_cast<CBarItem*> (it)->GetAlterId() == 3)
            it->SetSelected (true);
    Select (Notes (0)[0], 0, 0);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Clear Items", 8467, 0));
    int marks = 0;
    for (CScoreItem* it = nullptr; score->GetBar (0)->GetNextItem (it, TEMPO_OBJ);)
        marks += it->IsDeleted() ? 0 : 1;
    EXPECT_EQ (marks, 1);
    EXPECT_EQ (kinds(), (std::vector<std::pair<int, int>> { { BAR_OBJ, 0 }, { TEMPO_OBJ, 5 } }));
    CTaskRunner::Undo (*score);
    EXPECT_EQ (kinds(), all);
}

TEST_F (ClipTest, ClearTakesTheDeletedMeasureItemsOutOfTheMeasure)
{
    // The object is placed in a raw buffer with 64 bytes beyond its fixed length, which must be
    // enough for the text and font added below.
    alignas (8) uint8_t room[CText::kFixedLength + 64] {};
    auto* text = new (room) CText();
    text->IBarItem (0, 960, 512);
    text->m_type = CText::kSystemText;
    text->m_inConductor = 1;
    text->SetText ("Allegro");
    text->AddFont (TFontInfo { 0, 12, 0, 0 });
    ASSERT_NE (score->GetBar (0)->AddItem (text), nullptr);
    NoteIn (0, 0, 0, -6, 60);
    score->Recalc (ProgramLayoutContext (score.get()));
    // Walks the raw list up to its end record and counts flagged items too. An item merely marked
    // deleted would keep the total and raise the second number; one taken out lowers the total.
    const auto records = [this] {
        int all = 0, deleted = 0;
        for (CBarItem* it = score->GetBar (0)->m_pItems->First(); it != nullptr && it->m_status != EOB_OBJ; it = it->NextItem())
        {
            ++all;
            deleted += it->IsDeleted() ? 1 : 0;
        }
        return std::make_pair (all, deleted);
    };
    const auto before = records();
    ASSERT_EQ (before.second, 0);
    for (CScoreItem* it = nullptr; score->GetBar (0)->GetNextItem (it, TEXT_OBJ);)
        it->SetSelected (true);
    Select (Notes (0)[0], 0, 0);
    TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Clear Items", 8467, 0));
    EXPECT_EQ (records(), std::make_pair (before.first - 1, 0)) << "the text's record is gone, not left deleted";
    CScoreItem* left = nullptr;
    EXPECT_FALSE (score->GetBar (0)->GetNextItem (left, TEXT_OBJ));
    CTaskRunner::Undo (*score);
    EXPECT_EQ (records(), before);
}
