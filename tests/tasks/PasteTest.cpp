/*
 * Copies measures, single items or page items to the clipboard, pastes, merges or moves them, and
 * checks what the score then holds and whether undo and redo bring back the same document. The
 * usual path is to build notes in memory, select them, write them out with CopyToClipboard, set
 * the score's cursor, begin a task there and run it. The cursor has to be set before the task
 * begins, because it names the target. The clipboard, the active score and the paste switches are
 * global, so what one step leaves in them is what the next one works with.
 */
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "ClipboardFixture.h"
#include "app/TEngraverSettings.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CClef.h"
#include "items/CGraphicImage.h"
#include "items/CPitchUtil.h"
#include "items/CText.h"
#include "platform/CModalSeam.h"
#include "score/CData.h"
#include "score/CTrack.h"
#include "tasks/CMoveTask.h"
#include "tasks/CPasteTask.h"
#include "tasks/CTaskRunner.h"

namespace
{
// What a paste must keep of an item, without the fields that follow the target's layout.
struct TItemView
{
    // ViewOf fills these by position, and all five are plain ints: a changed order here would
    // still compile and put the values into the wrong fields.
    int status, clock, voice, staff, numParts;
    std::vector<int> pitches;
    bool operator== (const TItemView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TItemView; without it a failed comparison would print raw bytes. A chord of 60 and 64 ends in
// "n2 60 64}".
void PrintTo (const TItemView& v, std::ostream* os)
{
    *os << "{" << v.status << " @" << v.clock << " v" << v.voice << " s" << v.staff << " n" << v.numParts;
    for (int p : v.pitches)
        *os << " " << p;
    *os << "}";
}

// Keeps the items in the order in which the measure stores them, so two views are equal only if
// that order agrees as well.
std::vector<TItemView> ViewOf (CTrkBar* tb)
{
    std::vector<TItemView> out;
    // Starts from null and goes on until GetNextItem finds nothing more; 0 in place of an item
    // type does not limit the walk to one kind.
    for (CScoreItem* si = nullptr; tb->GetNextItem (si, 0);)
    {
        auto* it = static_cast<CBarItem*> (si);
        TItemView v { it->GetStatus(), it->GetClock(), it->GetVoice(), it->GetStaff(), it->GetNumParts(), {} };
        // The cast to CRawNote holds only for notes; other items keep an empty pitch list.
        if (it->IsAnyNote())
            for (int p = 0; p < it->GetNumParts(); ++p)
                v.pitches.push_back (static_cast<CRawNote*> (it)->GetHead (p)->pitch);
        std::sort (v.pitches.begin(), v.pitches.end()); // the head order follows the stem
        out.push_back (v);
    }
    return out;
}

// Unlike ViewOf this does not sort: the pitches of a chord come in head order, which follows the
// stem, so a fixed list to compare with suits measures of single notes.
std::vector<int> SoundingPitches (CTrkBar* tb)
{
    std::vector<int> out;
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
        for (int p = 0; p < it->GetNumParts(); ++p)
            out.push_back (static_cast<CRawNote*> (it)->GetHead (p)->pitch);
    return out;
}
} // namespace

// Adds a two-measure source, the copying of a range of measures and a ready-made paste to the
// clipboard fixture. Tests that need another command number, task or staff row begin their task
// themselves.
struct PasteTest : ClipTest
{
    // Bars 1-2 of two tracks: chords, a tie over the bar line, a slur into bar 2 and a clef
    // change in the middle of bar 2.
    void FillSource()
    {
        for (int t = 0; t < 2; ++t)
        {
            // A measure has 1920 clocks; length 3 is a quarter of 480 and length 2 a half note of
            // 960. Bar 1 is therefore full with 480 + 480 + 960.
            ChordIn (t, 1, 0, { { -6, 60 }, { -4, 64 } }, 3);
            NoteIn (t, 1, 480, -5, 62, 3);
            NoteIn (t, 1, 960, -4, 64, 2);
            NoteIn (t, 2, 0, -4, 64, 3);
            // looked up again after each insertion: an insertion may move the bar's records
            TieIn (t, 1, Notes (1, t)[2], 1, Notes (2, t)[0]);
            SlurIn (t, 1, Notes (1, t)[1], 1, Notes (2, t)[0]);
            NoteIn (t, 2, 480, -3, 65, 3);
            NoteIn (t, 2, 960, -2, 67, 2);
        }
        // Clef takes slots, not clocks: slot 512 is the middle of the measure, where clock 960 is.
        Clef (2, 512, 1); // bass clef from the middle of bar 2 on track 0, treble again from bar 3
        Clef (3, 0, 0);
        for (int t = 0; t < 2; ++t)
            for (int b = 1; b <= 2; ++b)
            {
                Bar (b, t)->FillGaps (ProgramLayoutContext (Bar (b, t)->m_pScore), { 0, 0 }, 0x7fff, false, true, 0x7fff);
                // The clef was added after the notes it stands among, so the items are put in
                // order once everything is in.
                Bar (b, t)->SortItems();
            }
        score->Recalc (ProgramLayoutContext (score.get()));
    }
    // Both corners are included: tracks t1 to t2 and measures b1 to b2.
    void CopyBars (int t1, int b1, int t2, int b2)
    {
        ClearSelection();
        SelectBars (t1, b1, t2, b2);
        // ASSERT_TRUE returns from this helper, which is why it has to be void; the test that
        // called it goes on.
        ASSERT_TRUE (CopyToClipboard (gCopyRecord));
        // Nothing stays selected, so the paste that follows works from the clipboard and the
        // cursor alone.
        ClearSelection();
    }
    // Returns a task that has begun but not yet run; the caller hands it to TaskCheck::UndoRedo or
    // CTaskRunner::DoTask. `param` 1 merges and 2 pastes as cue notes, and only 1 changes the
    // command number here.
    CPasteTask* Paste (int track, int bar, int clock, int param = 0, const char* name = "Paste")
    {
        // Comes first because the task takes its target from the cursor; the arguments are track,
        // staff row, measure and clock.
        score->SetCurrent (track, 0, bar, clock);
        auto* t = new CPasteTask();
        t->BeginCruise (score.get(), name, param == 1 ? 8480 : 8466, param);
        return t;
    }
};

TEST_F (PasteTest, CopyThenPasteTwoBarsOfTwoTracksRoundTrips)
{
    FillSource();
    CopyBars (0, 1, 1, 2);
    // The check leaves the paste done at its end, so the measures can be looked at afterwards.
    TaskCheck::UndoRedo (*score, Paste (0, 5, 0));
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
        {
            SCOPED_TRACE (testing::Message() << "track " << t << " bar " << b);
            // The copied bars 1 and 2 land on 5 and 6, in the tracks they came from.
            EXPECT_EQ (ViewOf (Bar (5 + b, t)), ViewOf (Bar (1 + b, t)));
        }
    // the tie and the slur end in the pasted bar 6
    bool tieIn = false;
    // One tied head anywhere in bar 6 is enough; the walk need not meet the tied note first.
    for (CScoreItem* it = nullptr; Bar (6)->GetNextNoteAll (it);)
        tieIn = tieIn || static_cast<CRawNote*> (it)->GetHead (0)->Has (CHead::kTieIn);
    EXPECT_TRUE (tieIn);
    // saved and read back, the pasted bars hold the same items
    const std::string saved = TaskCheck::Saved (*score);
    auto xml = juce::parseXML (juce::String (saved));
    ASSERT_NE (xml, nullptr);
    CScore reread;
    ASSERT_EQ (reread.ReadXml (*xml, gArtist, {}), 0);
    // Compared with the source bars, not with the pasted ones, so an error in saving cannot hide
    // behind one in pasting.
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
            EXPECT_EQ (ViewOf (reread.GetTrkBar (t, 5 + b)), ViewOf (Bar (1 + b, t)));
}

TEST_F (PasteTest, PasteIntoASecondScore)
{
    FillSource();
    CopyBars (0, 1, 1, 2);
    // Opposite corners of the block, track 0's first bar and track 1's second, so that tracks or
    // bars mixed up would show.
    const auto source0 = ViewOf (Bar (1, 0)), source1 = ViewOf (Bar (2, 1));
    auto other = MakeScore (2, 8);
    other->Renumber (false);
    other->Recalc (ProgramLayoutContext (other.get()));
    // The active score is a global pointer, while `other` lives only as long as this test; the
    // last line therefore sets it back to the fixture's score.
    gActiveScore = other.get();
    other->SetCurrent (0, 0, 5, 0);
    auto* t = new CPasteTask();
    t->BeginCruise (other.get(), "Paste", 8466, 0);
    // The document just before the run, which undo has to reach again in the second score.
    const std::string before = TaskCheck::Saved (*other);
    CTaskRunner::DoTask (*other, t);
    EXPECT_EQ (ViewOf (other->GetTrkBar (0, 5)), source0);
    EXPECT_EQ (ViewOf (other->GetTrkBar (1, 6)), source1);
    const std::string pasted = TaskCheck::Saved (*other);
    CTaskRunner::Undo (*other);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*other), before));
    CTaskRunner::Redo (*other);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*other), pasted));
    // saved and read back, the second score holds the pasted measures
    auto xml = juce::parseXML (juce::String (pasted));
    ASSERT_NE (xml, nullptr);
    CScore reread;
    ASSERT_EQ (reread.ReadXml (*xml, gArtist, {}), 0);
    EXPECT_EQ (ViewOf (reread.GetTrkBar (0, 5)), source0);
    EXPECT_EQ (ViewOf (reread.GetTrkBar (1, 6)), source1);
    gActiveScore = score.get();
}

TEST_F (PasteTest, FourBarsAtTheLastBarOfEightGiveEleven)
{
    // Bar b holds one whole note of pitch 60 + b, so the last bar copied has 63. Pasted at index 7
    // the four bars take 7 to 10, which makes 7 + 4 = 11 measures, three of them new.
    for (int b = 0; b < 4; ++b)
        NoteIn (0, b, 0, -6, 60 + b, 1);
    CopyBars (0, 0, 0, 3);
    TaskCheck::UndoRedo (*score, Paste (0, 7, 0));
    EXPECT_EQ (score->GetNumBars(), 11);
    EXPECT_EQ (SoundingPitches (Bar (10)), std::vector<int> { 63 });
    // Undo has to take the added measures away as well, not just empty them.
    CTaskRunner::Undo (*score);
    EXPECT_EQ (score->GetNumBars(), 8);
    CTaskRunner::Redo (*score);
    EXPECT_EQ (score->GetNumBars(), 11);
}

TEST_F (PasteTest, TrebleNotesIntoABassStaffKeepTheirPitches)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -2, 67);
    NoteIn (0, 1, 0, 0, 71);
    Clef (3, 0, 1); // bass from bar 3 on
    score->Recalc (ProgramLayoutContext (score.get()));
    CopyBars (0, 0, 0, 1);
    TaskCheck::UndoRedo (*score, Paste (0, 4, 0));
    EXPECT_EQ (SoundingPitches (Bar (4)), (std::vector<int> { 60, 67 }));
    EXPECT_EQ (SoundingPitches (Bar (5)), std::vector<int> { 71 });
    // middle C sits a sixth higher on a bass staff
    const int shift = gPitchUtil.GetClefShift (1, 0);
    EXPECT_EQ (Notes (4)[0]->GetHead (0)->sPos, -6 + shift);
    EXPECT_EQ (Notes (5)[0]->GetHead (0)->sPos, 0 + shift);
}

TEST_F (PasteTest, NoteAcrossABarlineBecomesTiedNotes)
{
    NoteIn (0, 0, 0, -6, 60, 2); // a half note
    CopyBars (0, 0, 0, 0);
    // From clock 1440 a measure of 1920 has 480 left, half of what the note's 960 need: the first
    // 480 stay in bar 3 and the rest goes to clock 0 of bar 4, tied to it.
    TaskCheck::UndoRedo (*score, Paste (0, 3, 960 + 480));
    ASSERT_FALSE (Notes (3).empty());
    ASSERT_FALSE (Notes (4).empty());
    // The last note of bar 3 and the first of bar 4 are the two halves on either side of the bar
    // line.
    CNote* first = Notes (3).back();
    CNote* second = Notes (4).front();
    EXPECT_EQ (first->GetClock(), 1440);
    EXPECT_TRUE (first->GetHead (0)->Has (CHead::kTieOut));
    EXPECT_TRUE (second->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_EQ (second->GetClock(), 0);
}

TEST_F (PasteTest, PickupBarPasteStartsWhereItsContentStarts)
{
    NoteIn (0, 4, 0, -6, 60);
    // Copied from a full measure, where the note stands at clock 0, and before bar 0 is made a
    // pickup.
    CopyBars (0, 4, 0, 4);
    CBar* pickup = score->GetBar (0);
    pickup->m_flags |= CBar::kPickup;
    // The pickup holds 480 of the 1920 clocks, and they are the last ones of the measure: its
    // content starts at 1440, so a paste at clock 0 is moved there.
    pickup->m_actualClocks = 480;
    score->Renumber (false); // a pickup takes no number: the measures after it count from it
    TaskCheck::UndoRedo (*score, Paste (0, 0, 0));
    ASSERT_FALSE (Notes (0).empty());
    EXPECT_EQ (Notes (0)[0]->GetClock(), 1920 - 480);
}

TEST_F (PasteTest, NothingCopiedPastesNothing)
{
    NoteIn (0, 0, 0, -6, 60);
    // The copy reports success even though there is nothing to take.
    ASSERT_TRUE (CopyToClipboard (gCopyRecord)); // nothing selected
    const std::string before = TaskCheck::Saved (*score);
    CTaskRunner::DoTask (*score, Paste (0, 2, 0));
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*score), before));
}

TEST_F (PasteTest, OnlyPageItemsSelectedCopyNoMeasures)
{
    // Not selected: this note must not get into the block.
    NoteIn (0, 1, 0, -6, 60);
    CGraphicImage picture;
    picture.m_pageNumber = 0;
    picture.m_width = 100;
    picture.m_height = 40;
    picture.m_uniqueID = 1;
    ClearSelection();
    // What AddPageItem returns is selected, not the local `picture`.
    score->AddPageItem (&picture)->Select();
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    const TClipHeader h = Header();
    EXPECT_EQ (h.hasData, 1);
    EXPECT_EQ (h.barBytes, 0);
    EXPECT_EQ (h.itemBytes, 0);
    // The page item section is the item's length plus one record header, and the next check shows
    // that nothing but the block header comes on top of it.
    EXPECT_EQ (h.pageItemBytes, picture.GetLength() + kBarItemHeaderSize);
    EXPECT_EQ (gClipboard.GetBlock().getSize(), (size_t) (TClipHeader::kSize + h.pageItemBytes));
    score->DeselectPageItems (gArtist);
    const auto measure = ViewOf (Bar (1));
    TaskCheck::UndoRedo (*score, Paste (0, 2, 0));
    // The copied picture is still in the score, so the pasted one makes two.
    EXPECT_EQ (score->GetNumPageItems(), 2);
    EXPECT_EQ (score->GetNumBars(), 8);
    EXPECT_EQ (ViewOf (Bar (1)), measure);
    EXPECT_TRUE (Notes (2).empty());
}

TEST_F (PasteTest, BadBlocksPasteNothing)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -5, 62);
    CopyBars (0, 0, 0, 0);
    // Kept as the model: every case below damages a fresh copy of it in one place.
    const juce::MemoryBlock good = gClipboard.GetBlock();
    TClipHeader h = Header();
    struct Case
    {
        // Names the damage in the trace of a failed check.
        const char* what;
        std::function<void (juce::MemoryBlock&)> spoil;
    };
    // Byte offset of the first item record: after the header and the bar section come one CTrkBar
    // and 4 more bytes. The cases below count from here: the record's length is at +8, its status
    // at +10 and its number of heads at +27.
    const size_t firstItem = (size_t) (h.headerSize + h.barBytes) + sizeof (CTrkBar) + 4;
    const Case cases[] = {
        { "shorter than its header", [] (juce::MemoryBlock& b) { b.setSize (1000); } },
        { "empty", [] (juce::MemoryBlock& b) { b.setSize (0); } },
        { "sections past the end",
          [] (juce::MemoryBlock& b) {
              // A section length of 1,048,576 bytes, written over the 8-byte field in the header.
              int64_t v = 1 << 20;
              b.copyFrom (&v, 26200, sizeof (v));
          } },
        { "negative section",
          [] (juce::MemoryBlock& b) {
              // Added to an offset as it stands, a negative length would point backwards in the
              // block, so a check of the upper end alone does not catch it.
              int64_t v = -8;
              b.copyFrom (&v, 26192, sizeof (v));
          } },
        { "record past its section",
          [firstItem] (juce::MemoryBlock& b) {
              // 30000 still fits a signed 16-bit field, so it stays positive and has to be caught
              // by the end of the section.
              int16_t len = 30000;
              b.copyFrom (&len, firstItem + 8, sizeof (len));
          } },
        { "record too short",
          [firstItem] (juce::MemoryBlock& b) {
              // A record of 4 bytes would end before its own length field at +8, and stepping on
              // by it would land inside the same record.
              int16_t len = 4;
              b.copyFrom (&len, firstItem + 8, sizeof (len));
          } },
        { "heads past the record",
          [firstItem] (juce::MemoryBlock& b) { b[firstItem + 27] = (char) 200; } },
        { "unknown status",
          [firstItem] (juce::MemoryBlock& b) { b[firstItem + 10] = (char) 3; } },
        { "bad header size",
          [] (juce::MemoryBlock& b) {
              // The header size is the first field of the block, and the places of the sections
              // behind it are counted from it.
              int32_t v = 12;
              b.copyFrom (&v, 0, sizeof (v));
          } },
        { "run track past the block",
          [] (juce::MemoryBlock& b) {
              // Track 5 lies outside a block that was copied from track 0 alone.
              int32_t v = 5;
              b.copyFrom (&v, 36, sizeof (v));
          } },
    };
    const std::string before = TaskCheck::Saved (*score);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Copied anew for each case, so the damage of one does not add to the next.
        juce::MemoryBlock bad = good;
        c.spoil (bad);
        SetClipboard (CClipboard::kTag, bad);
        CTaskRunner::DoTask (*score, Paste (0, 3, 0));
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*score), before));
    }
    // the good block itself pastes
    SetClipboard (CClipboard::kTag, good);
    // Shows that the same paste at the same place works, so the cases above were refused for their
    // damage.
    CTaskRunner::DoTask (*score, Paste (0, 3, 0));
    EXPECT_EQ (Notes (3).size(), 2u);
}

TEST_F (PasteTest, MergeJoinsChordsMovesOverlapsAndDropsWhenFull)
{
    // the block: a quarter at 0 and a half note at 480
    NoteIn (0, 0, 0, -4, 64, 3);
    NoteIn (0, 0, 480, -3, 65, 2);
    CopyBars (0, 0, 0, 0);
    // target: a quarter C at 0 and a quarter D at 480 in voice 0
    NoteIn (0, 2, 0, -6, 60, 3);
    NoteIn (0, 2, 480, -5, 62, 3);
    // At 0 both notes are quarters and join into one chord. At 480 the pasted half note meets a
    // quarter, so the lengths differ and it cannot join; voice 0 is taken there, and it goes to
    // voice 1.
    TaskCheck::UndoRedo (*score, Paste (0, 2, 0, 1, "Merge"));
    std::vector<std::pair<int, int>> byVoice; // (voice, clock) of each note
    bool chord = false;
    for (CScoreItem* it = nullptr; Bar (2)->GetNextNoteAll (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        // The voice is counted from 0, so (1, 480) is the second voice.
        byVoice.emplace_back (n->GetVoice(), n->GetClock());
        if (n->GetClock() == 0 && n->GetNumParts() == 2)
            chord = true;
    }
    EXPECT_TRUE (chord) << "same clock and length joins as a chord";
    EXPECT_NE (std::find (byVoice.begin(), byVoice.end(), std::make_pair (1, 480)), byVoice.end())
        << "an overlapping note goes to the next free voice";

    // every voice 1-7 taken at 480: the merged half note is dropped
    Make (2, 1);
    NoteIn (0, 0, 480, -3, 65, 2);
    CopyBars (0, 0, 0, 0);
    // Voices 0 to 6 are the seven of the comment above. Their notes are quarters, so the half note
    // finds neither a free voice nor a chord of its own length to join.
    for (int v = 0; v < 7; ++v)
        NoteIn (0, 1, 480, -6 + v, 60 + v, 3, v);
    const size_t before = Notes (1).size();
    CTaskRunner::DoTask (*score, Paste (0, 1, 0, 1, "Merge"));
    // Seven notes before and seven after.
    EXPECT_EQ (Notes (1).size(), before);
}

// Merging parks the pasted notes and takes their ties off; the tied heads are tied again once
// the notes stand in their voices.
TEST_F (PasteTest, MergeTiesThePastedTiedNotesAgain)
{
    FillSource(); // bar 1's half note at 960 is tied to bar 2's first note
    CopyBars (0, 1, 0, 2);
    TaskCheck::UndoRedo (*score, Paste (0, 4, 0, 1, "Merge"));
    CRawNote* from = nullptr;
    CRawNote* to = nullptr;
    // Bar 1 lands on 4 and bar 2 on 5 with their clocks unchanged, so the tied pair is at clock
    // 960 of bar 4 and clock 0 of bar 5.
    for (CNote* n : Notes (4))
        if (n->GetClock() == 960)
            from = n;
    for (CNote* n : Notes (5))
        if (n->GetClock() == 0)
            to = n;
    ASSERT_NE (from, nullptr);
    ASSERT_NE (to, nullptr);
    EXPECT_TRUE (from->HasTieOut());
    EXPECT_TRUE (to->HasTieIn());
    // The flags on the heads are not enough: the tie item itself has to stand in the measure where
    // the tie starts.
    CScoreItem* tie = nullptr;
    EXPECT_TRUE (Bar (4)->GetNextItem (tie, TIE_OBJ));
}

// A merged note and the note it is tied to go into one voice, the first that holds them both,
// so the tie can be made again: here the first voice is free where the tie starts but taken
// where it ends.
TEST_F (PasteTest, MergePutsATiedPairIntoOneVoiceThatHoldsBoth)
{
    // Four quarters going up: clock 1440 gives position -5 + 3 = -2 and pitch 62 + 6 = 68, the
    // same as the first note of bar 1, to which it is tied.
    for (int clock : { 0, 480, 960, 1440 })
        NoteIn (0, 0, clock, -5 + clock / 480, 62 + clock / 240, 3);
    NoteIn (0, 1, 0, -2, 68, 3);
    NoteIn (0, 1, 480, -3, 65, 3);
    NoteIn (0, 1, 960, -4, 64, 2);
    TieIn (0, 0, Notes (0)[3], 1, Notes (1)[0]);
    CopyBars (0, 0, 0, 1);
    NoteIn (0, 3, 0, -6, 60, 2); // a half note of the first voice where the tie ends
    // Bars 0 and 1 land on 2 and 3. Bar 2 is empty, but in bar 3 the half note takes clocks 0 to
    // 960 of voice 0, where the quarter that ends the tie would have to stand.
    TaskCheck::UndoRedo (*score, Paste (0, 2, 0, 1, "Merge"));
    CRawNote* from = nullptr;
    CRawNote* to = nullptr;
    for (CNote* n : Notes (2))
        if (n->GetClock() == 1440)
            from = n;
    // The target's own half note is also at clock 0 of this bar; the pitch tells the two apart.
    for (CNote* n : Notes (3))
        if (n->GetClock() == 0 && n->GetHead (0)->pitch == 68)
            to = n;
    ASSERT_NE (from, nullptr);
    ASSERT_NE (to, nullptr);
    EXPECT_EQ (from->GetVoice(), 1) << "the first voice cannot hold the tie's end";
    EXPECT_EQ (to->GetVoice(), 1);
    EXPECT_TRUE (from->HasTieOut());
    EXPECT_TRUE (to->HasTieIn());
    CScoreItem* tie = nullptr;
    EXPECT_TRUE (Bar (2)->GetNextItem (tie, TIE_OBJ));
}

TEST_F (PasteTest, PastedTempoReplacesOnlyTempoMarks)
{
    auto* tempo = static_cast<CBarItem*> (Bar (0)->CreateItem (TEMPO_OBJ, 0));
    tempo->IBarItem (0, 0, 0);
    Select (tempo, 0, 0);
    NoteIn (0, 0, 0, -6, 60);
    Select (Notes (0)[0], 0, 0);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    ClearSelection();
    // The target's own note, in voice 1 and at the clock where the tempo mark is pasted.
    NoteIn (0, 3, 0, -2, 67, 3, 1);
    auto* old = static_cast<CBarItem*> (Bar (3)->CreateItem (TEMPO_OBJ, 0));
    old->IBarItem (0, 0, 0);
    CTaskRunner::DoTask (*score, Paste (0, 3, 0));
    int tempos = 0;
    for (CScoreItem* it = nullptr; Bar (3)->GetNextItem (it, TEMPO_OBJ);)
        ++tempos;
    // One mark left means that the pasted one took the place of the old one instead of standing
    // beside it.
    EXPECT_EQ (tempos, 1);
    // The pasted note comes from voice 0, so a note of voice 1 can only be the target's.
    bool voice1Note = false;
    for (CScoreItem* it = nullptr; Bar (3)->GetNextNoteAll (it);)
        voice1Note = voice1Note || static_cast<CBarItem*> (it)->GetVoice() == 1;
    EXPECT_TRUE (voice1Note) << "a note at the tempo's clock stays";
}

TEST_F (PasteTest, PasteSpecialWithEverySwitchOffTakesOnlyTextsAndExpressions)
{
    // The text is built in a zeroed, aligned buffer with room beyond the object itself, and its
    // destructor is not run.
    alignas (8) uint8_t bytes[2048] {};
    auto* text = new (bytes) CText();
    text->m_type = 0;
    text->SetText ("dolce");
    text->AddFont (TFontInfo { 0, 12, 0, 0 });
    text->SetSelected (true);
    score->Bars()[1].AddItem (text);
    NoteIn (0, 1, 0, -6, 60);
    Select (Notes (1)[0], 0, 1);
    // The text belongs to the measure and not to a track's bar, so it goes into the selection by a
    // call of its own, together with its measure.
    score->GetSelection()->AddBarItem (score->Bars()[1].m_pItems->First(), CSelect::kAllParts, &score->Bars()[1]);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    ClearSelection();
    // Taken by reference: the loop clears the global switches themselves.
    for (bool& b : gPasteInclude)
        b = false;
    // Answers the dialog in place of a user, 1 for accepting it, and has to be in scope before the
    // task begins.
    CScopedModalScript script ([] (const TModalRequest&) { return TModalAnswer { 1, {} }; });
    score->SetCurrent (0, 0, 4, 0);
    auto* task = new CPasteTask();
    task->BeginCruise (score.get(), "Paste Special", 8482, 3);
    TaskCheck::UndoRedo (*score, task);
    // The note was copied along with the text, so it is the switches that keep it out.
    EXPECT_TRUE (Notes (4).empty());
    int texts = 0;
    for (CScoreItem* it = nullptr; score->Bars()[4].GetNextItem (it, TEXT_OBJ);)
        ++texts;
    EXPECT_EQ (texts, 1);
}

TEST_F (PasteTest, PasteSpecialCancelledDoesNotRun)
{
    NoteIn (0, 1, 0, -6, 60);
    CopyBars (0, 1, 0, 1);
    // The answer 0 stands for Cancel, where the test before this one gives 1.
    CScopedModalScript script ([] (const TModalRequest&) { return TModalAnswer { 0, {} }; });
    score->SetCurrent (0, 0, 4, 0);
    auto* task = new CPasteTask();
    task->BeginCruise (score.get(), "Paste Special", 8482, 3);
    // The count must not rise although the task is still handed to the runner: a cancelled task
    // leaves no step.
    const int count = score->GetUndoCount();
    CTaskRunner::DoTask (*score, task);
    EXPECT_EQ (score->GetUndoCount(), count);
    EXPECT_TRUE (Notes (4).empty());
}

TEST_F (PasteTest, MoveMeasuresRemovesThenPastesInOneStep)
{
    NoteIn (0, 1, 0, -6, 60, 1);
    CopyBars (0, 1, 0, 1);
    // CopyBars ends with nothing selected, so the measure is selected again as the one to be
    // moved.
    SelectBars (0, 1, 0, 1);
    score->SetCurrent (0, 0, 5, 0);
    auto* task = new CMoveTask();
    task->BeginCruise (score.get(), "Move Measures", 8464, 0);
    // One undo step covers both halves, the emptied bar 1 and the filled bar 5, which is also why
    // the undo text names the move.
    TaskCheck::UndoRedo (*score, task);
    EXPECT_TRUE (Notes (1).empty());
    ASSERT_EQ (Notes (5).size(), 1u);
    EXPECT_EQ (Notes (5)[0]->GetHead (0)->pitch, 60);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Move Measures");
}

TEST_F (PasteTest, PasteAsCueMakesThePastedNotesAndTheirTiesCueAndLeavesTheRest)
{
    CNote* a = NoteIn (0, 0, 1440, -6, 60, 3);
    CNote* b = NoteIn (0, 1, 0, -6, 60, 3);
    TieIn (0, 0, a, 1, b);
    for (int bar = 0; bar < 2; ++bar)
    {
        // Each measure holds one quarter so far; filling the gaps gives the check below more voice
        // items than the two notes.
        Bar (bar)->FillGaps (ProgramLayoutContext (Bar (bar)->m_pScore), { 0, 0 }, 0x7fff, false, true, 0x7fff);
    }
    NoteIn (0, 5, 0, -4, 64, 3); // after the pasted range: stays full size
    CopyBars (0, 0, 0, 1);
    // Bars 0 and 1 land on 3 and 4; bar 5 is the first one the paste must leave as it is.
    TaskCheck::UndoRedo (*score, Paste (0, 3, 0, 2, "Paste as cue"));
    for (int bar = 3; bar <= 4; ++bar)
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, 0);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            // Items that are neither in a voice nor a tie are passed over, as no cue size is
            // expected of them here.
            if (bi->IsVoiceItem() || bi->IsTie())
            {
                EXPECT_TRUE (bi->IsCue (score->m_engraver)) << "bar " << bar << " status " << bi->GetStatus() << " clock " << bi->GetClock();
            }
        }
    // The loop above checks only the items it finds, so a missing tie would pass it; this flag
    // turns true only if there is one and it is cue.
    bool tie = false;
    for (CScoreItem* it = nullptr; Bar (3)->GetNextItem (it, TIE_OBJ);)
        tie = static_cast<CBarItem*> (it)->IsCue (score->m_engraver);
    EXPECT_TRUE (tie);
    for (CScoreItem* it = nullptr; Bar (5)->GetNextNoteAll (it);)
        EXPECT_FALSE (static_cast<CBarItem*> (it)->IsCue (score->m_engraver));
}

TEST_F (PasteTest, CueSizeFollowsTheGivenEngraverAndNeedsTheMute)
{
    // the score's own settings say otherwise: the settings handed in decide
    TEngraverSettings engraver = score->m_engraver;
    // The two sets differ in both percentages, 75 and 90 here against 60 and 80 there, so a size
    // taken from the wrong one shows.
    score->m_engraver.cueNotePct = 75;
    score->m_engraver.cueTextPct = 90;
    engraver.cueNotePct = 60;
    engraver.cueTextPct = 80;
    CNote* n = NoteIn (0, 0, 0, -6, 60);
    n->SetCue (engraver, true);
    EXPECT_EQ (n->GetScalePct(), 60);
    EXPECT_TRUE (n->IsMute());
    EXPECT_TRUE (n->IsCue (engraver));
    // The note's 60 percent matches the settings handed in, but not the score's 75.
    EXPECT_FALSE (n->IsCue (score->m_engraver));
    n->SetMute (false);
    EXPECT_FALSE (n->IsCue (engraver)) << "cue size alone is not a cue note";
    n->SetCue (engraver, false);
    // Switched off, the note goes back to a scale of 0, not 100.
    EXPECT_EQ (n->GetScalePct(), 0);
    EXPECT_FALSE (n->IsMute());
    auto* text = static_cast<CBarItem*> (Bar (0)->CreateItem (TEXT_OBJ, 0));
    text->IBarItem (0, 0, 0);
    text->SetCue (engraver, true);
    // A text takes cueTextPct, 80, and not the 60 of the notes.
    EXPECT_EQ (text->GetScalePct(), 80);
}

TEST_F (PasteTest, DrumHeadsTakeTheirDrumMapPlaces)
{
    CTrack* drums = score->GetTrack (1);
    drums->SetStaffType (3, 11, 11, true);
    // The first number is the pitch, the third the place on the staff and the fourth the voice,
    // counted from 0.
    drums->m_drumParts[0] = { 42, 0, 5, 0, 9 };  // hi-hat, voice 1
    drums->m_drumParts[1] = { 36, 0, -7, 1, 9 }; // kick, only in voice 2
    NoteIn (0, 0, 0, -6, 42, 3);
    NoteIn (0, 0, 480, -6, 36, 3);
    NoteIn (0, 0, 960, -3, 99, 3); // no entry: keeps its place
    CopyBars (0, 0, 0, 0);
    score->SetCurrent (1, 0, 2, 0);
    auto* t = new CPasteTask();
    t->BeginCruise (score.get(), "Paste", 8466, 0);
    TaskCheck::UndoRedo (*score, t);
    std::vector<std::pair<int, int>> pitchPos;
    for (CScoreItem* it = nullptr; Bar (2, 1)->GetNextNoteAll (it);)
        pitchPos.emplace_back (static_cast<CRawNote*> (it)->GetHead (0)->pitch, static_cast<CRawNote*> (it)->GetHead (0)->sPos);
    // 42 and 36 both came from position -6 and now stand at 5 and -7. The kick takes its place
    // although it was pasted into the first voice and its entry is for the second; 99 stays at -3.
    EXPECT_EQ (pitchPos, (std::vector<std::pair<int, int>> { { 42, 5 }, { 36, -7 }, { 99, -3 } }));
}

TEST_F (PasteTest, TablaturePasteGivesEveryHeadAStringAndAFret)
{
    CTrack* guitar = score->GetTrack (1);
    guitar->SetStaffType (4, 13, 13, true); // six strings, 76 71 67 62 57 52, at 4 2 0 -2 -4 -6
    score->Recalc (ProgramLayoutContext (score.get()));
    NoteIn (0, 0, 0, 1, 76, 3);
    NoteIn (0, 0, 480, 3, 79, 3);
    // 67 is an open string, and 64 is the second fret on the string tuned to 62.
    ChordIn (0, 0, 960, { { -4, 64 }, { -2, 67 } }, 2);
    NoteIn (0, 1, 0, -13, 40, 1); // below the lowest string
    CopyBars (0, 0, 0, 1);
    // The message about the note below the strings has to be answered, or the paste could not go
    // on by itself.
    CScopedModalScript answer ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    score->SetCurrent (1, 0, 4, 0);
    auto* t = new CPasteTask();
    t->BeginCruise (score.get(), "Paste", 8466, 0);
    TaskCheck::UndoRedo (*score, t);

    // What a tablature head has to show: the sounding pitch, the string's line in sPos and the
    // fret in the head type.
    struct THeadView
    {
        int pitch, sPos, type;
        bool operator== (const THeadView&) const = default;
    };
    std::vector<THeadView> heads;
    for (CScoreItem* it = nullptr; Bar (4, 1)->GetNextNoteAll (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        for (int p = 0; p < n->GetNumParts(); ++p)
            heads.push_back ({ n->GetHead (p)->pitch, n->GetHead (p)->sPos, n->GetHead (p)->GetHeadType() });
    }
    // Sorted by pitch like the expected list, since heads of a chord are stored in stem order. 79
    // is then last: fret 3 on the string of 76, type 32 + 3 = 35.
    std::sort (heads.begin(), heads.end(), [] (auto& x, auto& y) { return x.pitch < y.pitch; });
    // type 32 + fret; the chord takes two strings, each the lowest fret left
    const std::vector<THeadView> expected { { 64, -2, 34 }, { 67, 0, 32 }, { 76, 4, 32 }, { 79, 4, 35 } };
    // An assertion, because the loop below uses the same index for both lists.
    ASSERT_EQ (heads.size(), expected.size());
    for (size_t i = 0; i < heads.size(); ++i)
    {
        EXPECT_EQ (heads[i].pitch, expected[i].pitch);
        EXPECT_EQ (heads[i].sPos, expected[i].sPos) << "pitch " << heads[i].pitch;
        EXPECT_EQ (heads[i].type, expected[i].type) << "pitch " << heads[i].pitch;
    }

    // Counts the messages by their title. The low note of bar 1 lands in the bar with index 5,
    // which the text calls measure 6.
    int problems = 0;
    for (const auto& r : CModalSeam::GetLog())
        if (r.title == "Problem")
        {
            ++problems;
            EXPECT_EQ (r.message, "There is a note in measure 6\nthat is not in the string range specified!");
        }
    EXPECT_EQ (problems, 1) << "once for the one head that fits no string";
}

namespace
{
// Everything a recalculation of the score writes: what the measures, systems, staves and track
// bars carry of the clefs, keys, meters and times, and the saved document.
struct TRecalcView
{
    // Values without names, told apart by their place alone; a view with another number of
    // measures or systems differs by its length.
    std::vector<int64_t> fields;
    std::string saved;
    bool operator== (const TRecalcView&) const = default;
};

// Reads the score without changing it, so a view taken before and one taken after a recalculation
// can be compared. A mismatch says that something differs, not what.
TRecalcView RecalcView (CScore& s)
{
    TRecalcView v;
    auto add = [&v] (int64_t x) { v.fields.push_back (x); };
    for (int b = 0; b < s.GetNumBars(); ++b)
    {
        const CBar* bar = s.GetBar (b);
        for (int64_t x : { (int64_t) bar->m_flags, (int64_t) bar->m_warningWidth, (int64_t) bar->m_keyWidth, (int64_t) bar->m_smpteTime,
                           (int64_t) bar->m_xPos, (int64_t) bar->m_width })
            add (x);
        for (int t = 0; t < s.GetNumTracks(); ++t)
        {
            const CTrkBar* tb = s.GetTrkBar (t, b);
            add (tb->m_stickyKey);
            add (tb->m_bAtonal);
        }
    }
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        CLine* line = s.GetLine (l);
        add (line->m_firstBar);
        add (line->m_maxSpacing);
        for (int t = 0; t < line->m_numStaves; ++t)
        {
            const CStaff* st = line->GetStaff (t);
            add (st->GetKey());
            add (st->m_flags);
            for (int r = 0; r < 8; ++r)
                add (st->GetClef (r));
        }
    }
    add (s.m_totalTime);
    // The saved document takes in what the list of fields leaves out, the items above all.
    v.saved = TaskCheck::Saved (s);
    return v;
}
} // namespace

// The paste works the score out again only as far as it changes it: whatever it leaves is what a
// whole recalculation gives, and a clef change after the pasted measures is still honoured there.
TEST_F (PasteTest, MeasuresAfterThePasteAreAsAWholeRecalculationLeavesThem)
{
    // Each case is a fresh score of 14 measures in seven systems of two, so the paste and the
    // later changes fall into different systems.
    struct Case
    {
        const char* name;
        bool clefInBlock;   // the copied bar turns to the bass clef half-way (the next back to treble)
        int laterClefBar;   // a clef of the target's own further on, -1 none
        int keyBar;         // a key change at a system start further on, -1 none
        int pasteBar;
    } cases[] = {
        { "notes only", false, -1, -1, 2 },
        { "notes only, key change after", false, -1, 8, 2 },
        { "clef in the block, none after", true, -1, -1, 2 },
        { "clef in the block, treble again later", true, 9, -1, 4 },
        { "clef in the block, bass again later", true, 7, 10, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        Make (14, 2);
        score->ApplySystemBreaks (ProgramLayoutContext (score.get()), false, { 2, 2, 2, 2, 2, 2, 2 });
        for (int t = 0; t < 2; ++t)
        {
            NoteIn (t, 0, 0, -2, 67, 3);
            NoteIn (t, 0, 960, 0, 71, 2);
        }
        if (c.clefInBlock)
        {
            // The copied bar 0 ends under the bass clef, so its paste has to give the target's
            // following measures their own clef back.
            Clef (0, 512, 1);
            Clef (1, 0, 0); // and back to treble
        }
        if (c.laterClefBar >= 0)
        {
            // Clef 0, treble, is used only for the case with the later clef in bar 9; the case
            // with bar 7 gets bass.
            Clef (c.laterClefBar, 0, c.clefInBlock && c.laterClefBar == 9 ? 0 : 1);
            for (int t = 0; t < 2; ++t)
                Bar (c.laterClefBar, t)->SortItems();
        }
        if (c.keyBar >= 0)
            KeySig (c.keyBar, 2);
        score->Renumber (false);
        // The starting point is a full recalculation, so any difference found later comes from the
        // paste.
        score->Recalc (ProgramLayoutContext (score.get()));
        CopyBars (0, 0, 0, 0);
        std::vector<std::vector<uint8_t>> later;
        // Starts two measures after the pasted one: the measure right behind it is left out, as a
        // clef in the block may have to be taken back there.
        for (int b = c.pasteBar + 2; b < 14; ++b)
            later.push_back (BytesOf (Bar (b)));
        const std::string before = TaskCheck::Saved (*score);
        CTaskRunner::DoTask (*score, Paste (0, c.pasteBar, 0));
        // nothing after the pasted measure is touched: a later clef stays where it was
        for (int b = c.pasteBar + 2; b < 14; ++b)
            EXPECT_EQ (BytesOf (Bar (b)), later[(size_t) (b - c.pasteBar - 2)]) << "measure " << b;
        // The method of this test: take a view of what the paste left, recalculate everything, and
        // take another. If the paste had left anything stale, the second view would differ.
        const TRecalcView afterPaste = RecalcView (*score);
        score->Recalc (ProgramLayoutContext (score.get()));
        EXPECT_TRUE (afterPaste == RecalcView (*score));
        // undo and redo work out again only what the paste did, with the same result
        CTaskRunner::Undo (*score);
        // Taken before the recalculation below, which would cover up whatever undo had missed.
        const TRecalcView undone = RecalcView (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (undone.saved, before));
        score->Recalc (ProgramLayoutContext (score.get()));
        EXPECT_TRUE (undone == RecalcView (*score)) << "undo";
        CTaskRunner::Redo (*score);
        const TRecalcView redone = RecalcView (*score);
        // Redo is held against the first paste as well as against a full recalculation.
        EXPECT_TRUE (redone == afterPaste) << "redo";
        score->Recalc (ProgramLayoutContext (score.get()));
        EXPECT_TRUE (redone == RecalcView (*score)) << "redo";
    }
}

// A paste works the rehearsal letters out again only when it pastes a mark: the later marks
// then count on from it, and undo gives them their letters back.
TEST_F (PasteTest, PastedRehearsalMarkLettersTheLaterOnesAgain)
{
    Make (12, 1);
    // Puts a rehearsal mark on the measure itself, not on a track; its index is worked out by the
    // recalculation below.
    auto addMark = [this] (int bar) {
        alignas (8) uint8_t bytes[2048] {};
        auto* mark = new (bytes) CText();
        mark->m_type = CText::kRehearsalText;
        mark->m_sequenceStart = 0;
        mark->AddFont (TFontInfo { 0, 12, 0, 0 });
        score->Bars()[bar].AddItem (mark);
    };
    addMark (3);
    addMark (9);
    NoteIn (0, 3, 0, -6, 60);
    NoteIn (0, 5, 0, -4, 64);
    score->Recalc (ProgramLayoutContext (score.get()));
    // Lists each mark with its measure and index; index 0 is the first letter.
    auto letters = [this] {
        std::vector<std::pair<int, int>> out; // measure, index
        for (int b = 0; b < score->GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; score->Bars()[b].GetNextItem (it, TEXT_OBJ);)
                if (it->IsRehearsal())
                    out.emplace_back (b, static_cast<CText*> (it)->m_sequenceIndex);
        return out;
    };
    using L = std::vector<std::pair<int, int>>;
    ASSERT_EQ (letters(), (L { { 3, 0 }, { 9, 1 } }));
    // notes only
    CopyBars (0, 5, 0, 5);
    // A paste into bar 1, in front of both marks, that brings no mark: their indices have to stay
    // 0 and 1.
    CTaskRunner::DoTask (*score, Paste (0, 1, 0));
    EXPECT_EQ (letters(), (L { { 3, 0 }, { 9, 1 } }));
    // measure 3 with its mark selected
    ClearSelection();
    SelectBars (0, 3, 0, 3);
    CBar* bar3 = &score->Bars()[3];
    // The range selected above is one of track bars, while the mark hangs on the measure, so it is
    // added by hand.
    for (CScoreItem* it = nullptr; bar3->GetNextItem (it, TEXT_OBJ);)
        score->GetSelection()->AddBarItem (it, CSelect::kAllParts, bar3);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    ClearSelection();
    CTaskRunner::DoTask (*score, Paste (0, 1, 0));
    // The copy in bar 1 now comes first and takes index 0, which moves the marks in bars 3 and 9
    // on by one.
    EXPECT_EQ (letters(), (L { { 1, 0 }, { 3, 1 }, { 9, 2 } }));
    CTaskRunner::Undo (*score);
    EXPECT_EQ (letters(), (L { { 3, 0 }, { 9, 1 } }));
    CTaskRunner::Redo (*score);
    EXPECT_EQ (letters(), (L { { 1, 0 }, { 3, 1 }, { 9, 2 } }));
}

TEST_F (PasteTest, RunsAreReadFromTheTrackAndMeasureTheyWereWrittenFor)
{
    // the range covers tracks 0-1 and measures 1-2, but only track 1's measure 2 holds music:
    // the block's runs start at track 0 and measure 1 while its extents start at track 1
    NoteIn (0, 1, 0, -6, 60, 1);
    // This note and its neighbours in bar 1 lie inside the range set below but are not selected,
    // so they must not come along.
    NoteIn (0, 2, 0, -4, 64, 1);
    NoteIn (1, 1, 0, -2, 67, 1);
    NoteIn (1, 2, 0, 0, 71, 3);
    NoteIn (1, 2, 480, 1, 72, 3);
    score->Recalc (ProgramLayoutContext (score.get()));
    ClearSelection();
    for (CNote* n : Notes (2, 1))
        Select (n, 1, 2);
    CSelect* sel = score->GetSelection();
    // The range is widened by hand after the notes are selected, so that it is larger than what
    // the selection holds: two tracks and two measures around one filled bar.
    sel->m_start.track = 0;
    sel->m_start.bar = 1;
    sel->m_end.track = 1;
    sel->m_end.bar = 2;
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    ClearSelection();
    const TClipHeader h = Header();
    // The premise of the test: the runs begin at track 0 while the music begins at track 1. If
    // both were equal, mixing them up would go unseen.
    ASSERT_EQ (h.runFirstTrack, 0);
    ASSERT_EQ (h.runBars, 2);
    ASSERT_EQ (h.firstTrack, 1);
    TaskCheck::UndoRedo (*score, Paste (0, 5, 0));
    // track 1's measure 2, the range's second, lands in the second measure pasted, on track 0
    std::vector<int> pitches;
    for (CNote* n : Notes (6, 0))
        pitches.push_back (n->GetHead (0)->pitch);
    EXPECT_EQ (pitches, (std::vector<int> { 71, 72 }));
    // The other three bars of the range were empty in the block, and the notes 60, 64 and 67 must
    // not turn up in their places.
    EXPECT_TRUE (Notes (5, 0).empty());
    EXPECT_TRUE (Notes (5, 1).empty());
    EXPECT_TRUE (Notes (6, 1).empty());
}

TEST_F (PasteTest, HeadsKeepTheirStaffDistanceWithinTheTargetsStaves)
{
    // a two-staff track whose upper-staff chord has its low head on the lower staff
    score->GetTrack (0)->m_trackType = 1;
    score->Recalc (ProgramLayoutContext (score.get()));
    // The head of 48 is then put on the lower staff, one below the chord's own; that distance of 1
    // is what the paste has to keep.
    CNote* chord = ChordIn (0, 1, 0, { { 2, 74 }, { -6, 48 } }, 1);
    for (int p = 0; p < chord->GetNumParts(); ++p)
        if (chord->GetHead (p)->pitch == 48)
            chord->GetHead (p)->SetStaff (1);
    score->Recalc (ProgramLayoutContext (score.get()));
    struct Case
    {
        const char* name;
        int track, staffRow, bar;
        // A head goes to the target row plus its distance, but no lower than the track's last
        // staff: from row 0 the low head gets 0 + 1 = 1, from row 1 it would get 2 and stays at 1,
        // and on a single staff it is 0.
        std::vector<int> headStaves; // by pitch, low to high
    } cases[] = {
        { "two staves, upper", 0, 0, 4, { 1, 0 } },
        { "two staves, lower: the lowest staff is the limit", 0, 1, 5, { 1, 1 } },
        { "one staff", 1, 0, 6, { 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClearSelection();
        // Selected and copied anew for each case, always from bar 1, while the cases paste into
        // different bars so that their results do not mix.
        Select (Notes (1, 0)[0], 0, 1);
        ASSERT_TRUE (CopyToClipboard (gCopyRecord));
        ClearSelection();
        score->SetCurrent (c.track, c.staffRow, c.bar, 0);
        auto* task = new CPasteTask();
        task->BeginCruise (score.get(), "Paste", 8466, 0);
        TaskCheck::UndoRedo (*score, task);
        CNote* pasted = nullptr;
        for (CScoreItem* it = nullptr; Bar (c.bar, c.track)->GetNextNoteAll (it);)
            pasted = static_cast<CNote*> (it);
        ASSERT_NE (pasted, nullptr);
        EXPECT_EQ (pasted->GetStaff(), c.staffRow);
        std::vector<std::pair<int, int>> heads;
        for (int p = 0; p < pasted->GetNumParts(); ++p)
            heads.emplace_back (pasted->GetHead (p)->pitch, pasted->GetHead (p)->GetStaff());
        // Pairs sort by pitch first, which puts 48 before 74 and so matches the order of
        // headStaves.
        std::sort (heads.begin(), heads.end());
        ASSERT_EQ (heads.size(), 2u);
        EXPECT_EQ (heads[0].second, c.headStaves[0]);
        EXPECT_EQ (heads[1].second, c.headStaves[1]);
    }
}

// Pasted notes whose staff positions change under the target's clef take the stems of their new
// positions, also where the target's clef changes inside a pasted measure or the paste starts off
// the barline.
TEST_F (PasteTest, PastedNotesTakeTheStemsOfTheirNewPlaces)
{
    // `slot` divides a measure into 1024: 512 is clock 960 and 256 is clock 480.
    struct TClefAt
    {
        int bar, slot, kind;
    };
    struct Case
    {
        const char* name;
        std::vector<TClefAt> clefs;
        int pasteClock;
        int bassFrom, bassTo; // clocks from the start of measure 4 that stand under the bass clef
    } cases[] = {
        { "into a bass staff", { { 4, 0, 1 }, { 5, 0, 0 } }, 0, 0, 1920 },
        { "into a staff turning to bass in the measure", { { 4, 512, 1 }, { 5, 0, 0 } }, 0, 960, 1920 },
        { "into a staff turning to bass in the second measure", { { 5, 256, 1 }, { 6, 0, 0 } }, 0, 1920 + 480, 3840 },
        { "off the barline into a bass staff", { { 3, 0, 1 } }, 960, 0, 8 * 1920 },
        { "off the barline, bass then treble", { { 4, 0, 1 }, { 5, 512, 0 } }, 960, 0, 1920 + 960 },
    };
    const int shift = gPitchUtil.GetClefShift (1, 0);
    const int sPos[4] = { -6, -5, -4, -3 }, pitch[4] = { 60, 62, 64, 65 };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        Make (8, 1);
        // The four notes of a bar stand below the middle line, position 0, with stems up. Under
        // the bass clef the shift moves them, and the old stem direction must not simply be
        // carried along.
        for (int bar = 0; bar < 2; ++bar)
            for (int i = 0; i < 4; ++i)
                NoteIn (0, bar, i * 480, sPos[i], pitch[i])->SetStemUp (true);
        for (const TClefAt& clef : c.clefs)
        {
            Clef (clef.bar, clef.slot, clef.kind);
            Bar (clef.bar)->SortItems();
        }
        score->Recalc (ProgramLayoutContext (score.get()));
        CopyBars (0, 0, 0, 1);
        TaskCheck::UndoRedo (*score, Paste (0, 4, c.pasteClock));
        int seen = 0;
        // Goes beyond the two measures copied, because a paste at clock 960 reaches into a third
        // one.
        for (int bar = 4; bar < 8; ++bar)
            for (CNote* n : Notes (bar))
            {
                SCOPED_TRACE (testing::Message() << "measure " << bar << " clock " << n->GetClock());
                // The pitch tells which source note this is, since its position may have changed;
                // a pitch not in the list gives 4 and ends the test.
                const int i = (int) (std::find (pitch, pitch + 4, n->GetHead (0)->pitch) - pitch);
                ASSERT_LT (i, 4);
                // Clocks from the start of measure 4: clock 480 in measure 5 is 1920 + 480 = 2400,
                // the scale used by bassFrom and bassTo. bassTo itself is already outside.
                const int at = (bar - 4) * 1920 + n->GetClock();
                const bool bass = at >= c.bassFrom && at < c.bassTo;
                const int pos = n->GetSPos (PlaceOf (ChainOf (*Bar (bar)), nullptr));
                EXPECT_EQ (pos, sPos[i] + (bass ? shift : 0));
                // Below the middle line the stem goes up; on the line or above it goes down.
                EXPECT_EQ (n->StemIsUp(), pos < 0);
                ++seen;
            }
        // Two measures of four notes each. Without the count, a lost note would simply not be
        // checked.
        EXPECT_EQ (seen, 8);
    }
}

// Pasted controller events replace the target's events of their controller between the first
// and the last pasted one; events of other controllers, before the first pasted one, after the
// last one or in other measures stay, and every event keeps its controller and value.
TEST_F (PasteTest, PastedControllerEventsReplaceOnlyTheTargetsBetweenThem)
{
    // Takes measure, clock, controller and value. The values used below all differ, so a value
    // alone tells which event is still there.
    auto event = [this] (int bar, int clock, int ctrl, int value) {
        auto* ev = static_cast<CData*> (Bar (bar)->CreateItem (CONTROLLER_OBJ, clock, true));
        ev->IBarItem (0, clock, 0);
        ev->SetData (ctrl, value);
    };
    event (1, 0, 7, 10);
    event (1, 480, 10, 11);
    event (1, 960, 7, 12);
    event (5, 0, 7, 50);
    event (5, 480, 7, 51);
    event (5, 960, 10, 52);
    event (5, 1500, 7, 53);
    event (6, 0, 7, 60);
    ClearSelection();
    for (CScoreItem* it = nullptr; Bar (1)->GetNextItem (it, CONTROLLER_OBJ);)
        Select (it, 0, 1);
    ASSERT_TRUE (CopyToClipboard (gCopyRecord));
    ClearSelection();
    auto values = [this] (int bar) {
        std::vector<std::pair<int, int>> out; // clock, value
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, CONTROLLER_OBJ);)
            out.emplace_back (it->GetClock(), static_cast<CBarItem*> (it)->GetCtrlValue());
        // Sorted by clock and then by value, so two events at one clock come in a fixed order.
        std::sort (out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    // as cue notes: nothing is cleared beforehand
    TaskCheck::UndoRedo (*score, Paste (0, 5, 0, 2, "Paste as cue"));
    // Controller 7 is pasted at 0 and 960, so only the target's event of value 51 at 480 goes.
    // Value 50 stands at the first pasted clock and stays, as does 53 after the last one; 52
    // belongs to controller 10, which is pasted only at 480.
    EXPECT_EQ (values (5), (V { { 0, 10 }, { 0, 50 }, { 480, 11 }, { 960, 12 }, { 960, 52 }, { 1500, 53 } }));
    EXPECT_EQ (values (6), (V { { 0, 60 } }));
}

TEST_F (PasteTest, PasteAsCuePutsTheFirstTracksNameOverTheCueNotes)
{
    FillSource();
    score->GetTrack (1)->SetName ("Oboe");
    // Copied from track 1 alone, so the label has to carry the source track's name although the
    // paste goes to track 0.
    CopyBars (1, 1, 1, 2);
    // The pointers lead into the bar's own records, so the list is asked for again after a task
    // has run.
    const auto texts = [this] (int bar) {
        std::vector<CText*> out;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, TEXT_OBJ);)
            out.push_back (static_cast<CText*> (it));
        return out;
    };
    ASSERT_TRUE (texts (5).empty());
    score->SetCurrent (0, 0, 5, 0);
    auto* task = new CPasteTask();
    task->BeginCruise (score.get(), "Paste as cue", 8481, 2);
    TaskCheck::UndoRedo (*score, task);
    const std::vector<CText*> labels = texts (5);
    ASSERT_EQ (labels.size(), 1u);
    const CText* label = labels[0];
    EXPECT_EQ (label->GetText(), "Oboe");
    EXPECT_EQ (label->GetClock(), 0);
    EXPECT_EQ (label->GetStaff(), 0);
    EXPECT_EQ (label->m_vOffset, -500);
    EXPECT_EQ (label->m_noStyles, 1);
    EXPECT_TRUE (label->IsCue (score->m_engraver));
    TFontInfo trackFont {};
    score->GetTrackNameFont (&trackFont);
    // The label shares the typeface entry of the track names, but its size is fixed at 8.
    EXPECT_EQ (label->GetTextFontC()->index, trackFont.index);
    EXPECT_EQ (label->GetTextFontC()->size, 8);
    EXPECT_TRUE (texts (6).empty()) << "one label, at the cursor";
    // a plain paste makes none
    CopyBars (1, 1, 1, 2);
    // The same block pasted without the cue option, into bar 3, where no label may appear.
    TaskCheck::UndoRedo (*score, Paste (0, 3, 0));
    EXPECT_TRUE (texts (3).empty());
}

TEST_F (PasteTest, PastedPageItemsGoToTheClickedPointOfTheCursorsPage)
{
    const int printable = score->GetPage (0)->GetPrintableWidth();
    ASSERT_GT (printable, 0);
    struct TCase
    {
        bool text;
        int pageAlign, boxHeight;
        // A picture takes the point as it is. A text moves up by a quarter of its box height, 400
        // / 4 = 100 and 800 / 4 = 200, and its horizontal offset counts from the left edge, the
        // centre or the right edge of the printable width, so half or all of that width is taken
        // off.
        TPoint expected; // offsets after the paste at the point (3000, 2000)
    };
    const TCase cases[] = {
        { false, 0, 0, { 3000, 2000 } },
        { true, 0, 400, { 3000, 1900 } },
        { true, 1, 400, { 3000 - printable / 2, 1900 } },
        { true, 2, 800, { 3000 - printable, 1800 } },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "text " << c.text << " align " << c.pageAlign);
        ClearSelection();
        score->DeselectPageItems (gArtist);
        // A new buffer for each pass; the branches below build either a text or a picture in it.
        alignas (8) uint8_t room[256] {};
        CBarItem* item = nullptr;
        if (c.text)
        {
            auto* text = new (room) CPageText();
            text->SetText ("Notes");
            text->AddFont (TFontInfo { 0, 12, 0, 0 });
            text->m_pageAlign = (int16_t) c.pageAlign;
            text->m_boxHeight = (int16_t) c.boxHeight;
            // Offsets unlike the clicked point, so a paste that merely kept the old place would be
            // noticed.
            text->m_hOffset = 100;
            text->m_vOffset = 200;
            item = text;
        }
        else
        {
            auto* picture = new (room) CGraphicImage();
            picture->m_width = 100;
            picture->m_height = 40;
            picture->m_uniqueID = 1;
            picture->m_hOffset = 100;
            picture->m_vOffset = 200;
            item = picture;
        }
        item->SetPageNumber (0);
        score->AddPageItem (item)->Select();
        ASSERT_TRUE (CopyToClipboard (gCopyRecord));
        score->DeselectPageItems (gArtist);
        // Also the index at which the pasted item is expected, behind those already there.
        const int before = score->GetNumPageItems();
        score->SetCurrent (0, 0, 2, 0);
        // The cursor is read back after SetCurrent and only its point on the page is changed, so
        // track, measure and page stay as SetCurrent left them.
        TScoreCursor cursor = score->GetCursor();
        cursor.m_pagePos = { 3000, 2000 };
        score->SetCursor (cursor);
        auto* task = new CPasteTask();
        task->BeginCruise (score.get(), "Paste", 8466, 0);
        TaskCheck::UndoRedo (*score, task);
        ASSERT_EQ (score->GetNumPageItems(), before + 1);
        CScoreItem* pasted = score->GetPageItem (before);
        EXPECT_EQ (pasted->GetHOffset(), c.expected.x);
        EXPECT_EQ (pasted->GetVOffset(), c.expected.y);
        EXPECT_EQ (pasted->GetPageNumber(), score->GetCursor().m_page);
        // The source was selected when it was copied, and that state must not come along.
        EXPECT_FALSE (pasted->IsSelected());
    }
}
