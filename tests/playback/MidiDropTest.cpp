// A MIDI file's notes poured onto a staff: measure by measure replacement, dropped notes past
// the end, one undo step.
#include "../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "../tasks/TaskTestFixture.h"
#include "items/CRawNote.h"
#include "playback/CMidiDrop.h"
#include "playback/TImportInfo.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Pours hand-made note lists, and two files that hold no music, into an open score and reads the
// score back. Each test opens its own score through gDocManager, works on gActiveScore and sets
// the current position before dropping a note list, because the notes land relative to that
// measure. Live and Heads count what a track bar holds afterwards. Where nothing may remain
// changed, the saved form of the whole score is compared with one taken before the drop.
struct MidiDropTest : DocManagerTest
{
    // Builds a note-on for the first channel with a fixed velocity of 100. The tick counts from
    // the start of the drop, not of the score: with measure 5 current, tick 0 lands in measure 5.
    static TImportInfo::TNote Note (int64_t tick, int pitch, int64_t length)
    {
        TImportInfo::TNote n;
        n.event.tick = tick;
        n.event.status = 0x90;
        n.event.data1 = (uint8_t) pitch;
        n.event.data2 = 100;
        n.length = length;
        return n;
    }

    static int Live (CTrkBar* tb, int status)
    {
        int n = 0;
        // Passing null starts the walk at the first item with this status. An item can be listed
        // without being live, so it is tested before it counts.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
            n += it->IsLive() ? 1 : 0;
        return n;
    }

    // Heads of live notes and raw notes.
    static int Heads (CTrkBar* tb)
    {
        int n = 0;
        // Status 0 lets items of all kinds through, so the kind must be checked before the cast to
        // CRawNote. A chord adds one per head, not one per item.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            if (it->IsLive() && (it->IsNote() || it->IsRawNote()))
                n += static_cast<CRawNote*> (it)->m_numParts;
        return n;
    }
};
} // namespace

TEST_F (MidiDropTest, NotesReplaceOnlyTheMeasuresTheyReach)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Drop.kstx", 2, 10), false));
    CScore* s = gActiveScore;
    // One symbol in each of measures 4 to 9 makes a replaced measure visible: its symbol is gone.
    for (int b = 4; b < 10; ++b)
        s->GetTrkBar (0, b)->CreateItem (SYMBOL_OBJ, 0);
    s->GetTrkBar (1, 5)->CreateItem (SYMBOL_OBJ, 0);
    // Taken after the symbols are added, so the undo below must bring them back too.
    const std::string before = TaskCheck::Saved (*s);

    auto info = std::make_unique<TImportInfo>();
    // Multiples of this length reach later measures, which holds only while the measures are
    // equally long. From measure 5, an offset of 2 * bar falls in measure 7 and 5 * bar would be
    // measure 10, one past the last.
    const int bar = s->GetBar (5)->GetTotalClocks();
    info->notes.push_back (Note (0, 60, 10));             // measure 5, 10 clocks
    info->notes.push_back (Note (480, 64, 480));
    info->notes.push_back (Note (2 * bar + 960, 67, 240)); // measure 7
    info->notes.push_back (Note (5 * bar, 72, 480));       // past measure 9: dropped
    info->notes.push_back (Note (6 * bar, 74, 480));
    s->SetCurrent (0, 0, 5, -1);
    CMidiDrop::ImportDroppedNotes (*s, *info);

    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Import Midi");
    // measures 5 and 7 lost their symbols; 4, 6, 8 and 9 keep theirs, as does track 1
    const int kept[10] = { 0, 0, 0, 0, 1, 0, 1, 0, 1, 1 };
    for (int b = 4; b < 10; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_EQ (Live (s->GetTrkBar (0, b), SYMBOL_OBJ), kept[b]);
    }
    EXPECT_EQ (Live (s->GetTrkBar (1, 5), SYMBOL_OBJ), 1);
    // Lower bounds, because the transcription may write one note with more than one head.
    EXPECT_GE (Heads (s->GetTrkBar (0, 5)), 2);
    EXPECT_GE (Heads (s->GetTrkBar (0, 7)), 1);
    // The late notes must not be squeezed into the last measures instead.
    EXPECT_EQ (Heads (s->GetTrkBar (0, 8)), 0);
    EXPECT_EQ (Heads (s->GetTrkBar (0, 9)), 0);
    EXPECT_EQ (s->GetNumBars(), 10); // never extended

    // A single undo has to restore all replaced measures together.
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (MidiDropTest, ShortNotesAreEnteredAtSixteenClocks)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Short.kstx", 1, 2), false));
    CScore* s = gActiveScore;
    auto info = std::make_unique<TImportInfo>();
    // Both lengths, 10 and 3 clocks, lie under the minimum of 16.
    info->notes.push_back (Note (0, 60, 10));
    info->notes.push_back (Note (960, 62, 3));
    s->SetCurrent (0, 0, 0, -1);
    CMidiDrop::ImportDroppedNotes (*s, *info);
    // whatever the transcription made of them, both notes sound at least 16 clocks
    int heads = 0;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (it->IsLive() && (it->IsNote() || it->IsRawNote()))
            for (int h = 0; h < static_cast<CRawNote*> (it)->m_numParts; ++h)
            {
                ++heads;
                EXPECT_GE (static_cast<CRawNote*> (it)->GetHead (h)->clocks, 16);
            }
    // Without this count the test would pass on an empty measure, as the check inside the loop
    // would not run.
    EXPECT_EQ (heads, 2);
}

TEST_F (MidiDropTest, AnEmptyListOrAnUnreadableFileChangesNothing)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Nothing.kstx", 1, 2), false));
    CScore* s = gActiveScore;
    const std::string before = TaskCheck::Saved (*s);
    // The count is compared as well as the document, since an undo step that changes nothing would
    // leave the document equal.
    const int undo = s->GetUndoCount();
    auto empty = std::make_unique<TImportInfo>();
    CMidiDrop::ImportDroppedNotes (*s, *empty);
    const juce::File junk = File ("junk.mid");
    // The text begins with the right tag, but the letters " not" stand where the header's length
    // belongs.
    junk.replaceWithText ("MThd not really");
    CMidiDrop::ImportDroppedMidi (*s, { 10, 10 }, 0, junk);
    CMidiDrop::ImportDroppedMidi (*s, { 10, 10 }, 0, File ("missing.mid"));
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// A single drum dropped on a percussion track: its notes take the drum's voice and staff
// position, on a one-line staff; on a pitched staff the same notes keep the cursor's voice.
TEST_F (MidiDropTest, ASingleDrumOnAPercussionTrackTakesItsVoiceOnAOneLineStaff)
{
    for (const bool percussion : { true, false })
    {
        SCOPED_TRACE (percussion);
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile (percussion ? "Drums.kstx" : "Pitched.kstx", 1, 2), false));
        CScore* s = gActiveScore;
        CTrack* t = s->GetTrack (0);
        if (percussion)
            t->m_trackType = 3;
        // Set in both passes, so that only the track type decides whether the drum's voice 1 is
        // used. Its staff position starts at 3, as the last check shows for the pitched pass.
        t->m_drumParts[0] = { 38, 5, 3, 1, 0 };
        // Read before the drop: the pitched pass must end with this same value.
        const int lineMap = s->Lines()[0].GetStaff (0)->m_lineMap;
        auto info = std::make_unique<TImportInfo>();
        info->notes.push_back (Note (0, 38, 480));
        info->notes.push_back (Note (960, 38, 480));
        s->SetCurrent (0, 0, 0, -1);
        CMidiDrop::ImportDroppedNotes (*s, *info);
        std::vector<int> voices;
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, 0);)
            if (it->IsLive() && (it->IsNote() || it->IsRawNote()))
                voices.push_back (static_cast<CRawNote*> (it)->GetVoice());
        ASSERT_EQ (voices.size(), 2u);
        for (const int v : voices)
            EXPECT_EQ (v, percussion ? 1 : 0);
        // The unary plus hands over a plain promoted value instead of a reference to the member.
        EXPECT_EQ (+t->m_lineMap, percussion ? 256 : lineMap);
        EXPECT_EQ (+s->Lines()[0].GetStaff (0)->m_lineMap, percussion ? 256 : lineMap);
        // On the one-line staff the drum's own position moves from 3 to 0.
        EXPECT_EQ (+t->m_drumParts[0].staffPos, percussion ? 0 : 3);
        CloseAllUnsaved();
    }
}
