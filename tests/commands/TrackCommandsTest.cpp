// The Tracks menu's track commands on real documents: inserting tracks with an instrument,
// deleting them, instrument presets and the expression library's definitions.
#include "DocManagerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "../libraries/TempHome.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include "audio/CAudioEngine.h"
#include "commands/CurrentRecords.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "commands/TTrackRequest.h"
#include "controls/CYesNoWithArrow.h"
#include "dialogs/CEditExprDlg.h"
#include "dialogs/CPickInstrument.h"
#include "libraries/CExpressionLib.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "tasks/CScoreTask.h"
#include "support/SoundMapFixtures.h"
#include "tasks/CTaskRunner.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
// The tests work on scores opened through the document manager, script the modal dialogs through
// the fixture's `answer` callback, run a command, and compare names, counts, undo steps or saved
// bytes. A table-driven test opens a new score for a row and closes it unsaved at the end, so one
// row's edits do not reach the next.
class TrackCommandsTest : public DocManagerTest
{
protected:
    // A saved score of `tracks` tracks named T0, T1 ... opened as the shown score.
    CScore* Open (int tracks, int bars = 2) { return OpenNamedTracks ("Tracks" + juce::String (m_opened++) + ".kstx", tracks, bars); }

    // GetName (true) yields only a name that was given to the track, so a freshly inserted track
    // shows up here as an empty string; GetName (false) would give its "Track n" default instead.
    static std::vector<juce::String> Names (CScore* s)
    {
        std::vector<juce::String> out;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            out.push_back (s->GetTrack (t)->GetName (true));
        return out;
    }

    // Answers the instrument chooser with OK after `choose` worked it, and any question with
    // `other`.
    void AnswerChooser (std::function<void (CPickInstrument&)> choose, int other = 1)
    {
        // Both values are captured by copy because the callback is stored in the fixture and runs
        // after this call has returned.
        answer = [choose, other] (const TModalRequest& r) {
            if (auto* pick = dynamic_cast<CPickInstrument*> (r.component))
            {
                // A null `choose` accepts the chooser just as it opened.
                if (choose)
                    choose (*pick);
                return TModalAnswer { 1, {} };
            }
            // Any dialog that is not the instrument chooser ends with `other`, whose default of 1
            // agrees to it.
            return TModalAnswer { other, {} };
        };
    }

    // Counts the opens within a test so that each score file gets a name of its own.
    int m_opened = 0;
};

// Track index of the cursor in the active score, which must not be null; the cursor is validated
// before it is read.
int Cursor() { return gActiveScore->ValidateCurrent()->m_track; }
} // namespace

// The request's number sets how many tracks are made: -1 gives one, and 30000 + n gives n + 1, so
// 30002 asks for three and 30038 for 39. The score stops at 128 tracks, which cuts the request
// short: 100 tracks leave room for 28, 127 for one, and 128 for none.
TEST_F (TrackCommandsTest, InsertTracksPlacesTheNewTracksAndKeepsToTheTrackLimit)
{
    struct Case
    {
        const char* what;
        int tracks, number, track;
        bool after;
        // `first` is the index of the first new track: `track` + 1 when inserting after, `track`
        // itself when inserting before. After track 2 gives 3, before track 5 gives 5. It is -1
        // when nothing is inserted.
        int inserted, first;
    };
    const Case cases[] = {
        { "three parts after track 2 of four", 4, 30002, 2, true, 3, 3 },
        { "one before track 1", 4, -1, 1, false, 1, 1 },
        { "one after the last track", 3, -1, 2, true, 1, 3 },
        { "a multi-part default on 100 tracks", 100, 32767, 0, false, 28, 0 },
        { "three asked on 127 tracks", 127, 30002, 5, false, 1, 5 },
        { "a full score", 128, -1, 0, false, 0, -1 },
        { "39 parts after the only track", 1, 30038, 0, true, 39, 1 },
        { "five parts before track 1 of three", 3, 30004, 1, false, 5, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        CScore* s = Open (c.tracks);
        ASSERT_NE (s, nullptr);
        std::vector<juce::String> expected = Names (s);
        // The guard matters for the full score, where `first` is -1 and would point before the
        // start of the list.
        if (c.inserted > 0)
            expected.insert (expected.begin() + c.first, (size_t) c.inserted, juce::String());
        const int undo = s->GetUndoCount();
        // Has to be read before the insert, since the new tracks use up ids. The default names
        // start one above it: with 4 here, three new tracks show "Track 5", "Track 6" and "Track
        // 7".
        const int nextId = s->m_nextUniqueId;

        TTrackRequest r;
        r.track = c.track;
        r.insertAfter = c.after ? 1 : 0;
        r.number = c.number;
        r.device = 0;
        EXPECT_EQ (gDocManager.InsertTracks (r), c.inserted);
        EXPECT_EQ (s->GetNumTracks(), c.tracks + c.inserted);
        // the old tracks keep their names (and set-up); the new ones show "Track n"
        EXPECT_EQ (Names (s), expected);
        // and their default names count on down the staves
        for (int k = 0; k < c.inserted; ++k)
            EXPECT_EQ (s->GetTrack (c.first + k)->GetName (false), "Track " + juce::String (nextId + 1 + k)) << k;
        // However many tracks go in, they form a single undo step, and a request that inserts
        // nothing leaves no step behind.
        EXPECT_EQ (s->GetUndoCount(), undo + (c.inserted > 0 ? 1 : 0));
        if (c.inserted > 0)
        {
            EXPECT_EQ (s->GetCurrentTask()->GetName(), "Insert Track");
            // The cursor moves to the first of the new tracks, not to the last one.
            EXPECT_EQ (Cursor(), c.first);
            EXPECT_EQ (s->GetNumParts(), s->GetNumTracks()) << "one part per track";
        }
        CloseAllUnsaved();
    }
}

// Runs one edit per row, expects exactly one new undo step from it, and has undo and redo compared
// against the bytes saved before the edit.
TEST_F (TrackCommandsTest, TrackEditsUndoToTheSavedBytes)
{
    struct Case
    {
        const char* what;
        int tracks;
        // The edits take no score and reach it through gMainScore, because the table is built
        // before the loop opens the score they work on.
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        { "insert into a one-track score", 1,
          [] {
              TTrackRequest r;
              r.device = 0;
              r.insertAfter = 1;
              // `track` and `number` are left at their defaults here, which makes one track.
              EXPECT_EQ (gDocManager.InsertTracks (r), 1);
              EXPECT_EQ (gMainScore->GetNumParts(), 2) << "a score that had one track gets default parts";
          } },
        { "three parts after track 1", 3,
          [] {
              TTrackRequest r;
              r.track = 1;
              r.device = 0;
              r.insertAfter = 1;
              r.number = 30002;
              EXPECT_EQ (gDocManager.InsertTracks (r), 3);
          } },
        { "delete a middle track", 4, [] { EXPECT_TRUE (gDocManager.DeleteTrackAt (2)); } },
        { "delete the only track", 1,
          [] {
              EXPECT_TRUE (gDocManager.DeleteTrackAt (0));
              EXPECT_EQ (gMainScore->GetNumTracks(), 0);
              // Deleting the last track takes the measures with it, so undo has to bring back both
              // tracks and bars.
              EXPECT_EQ (gMainScore->GetNumBars(), 0);
          } },
        { "change an instrument", 2,
          [this] {
              // The callback sets the device field directly, without working the control for it.
              // The toggle that lets a device change through is expected to be on already when the
              // chooser opens.
              AnswerChooser ([] (CPickInstrument& c) {
                  c.m_device = 1;
                  EXPECT_TRUE (c.m_changeDevice.getToggleState());
              });
              EXPECT_TRUE (gDocManager.ChooseTrackInstrument (1, -1, nullptr));
              EXPECT_EQ (gMainScore->GetCurrentTask()->GetName(), "Change Track's Instrument");
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        CScore* s = Open (c.tracks);
        ASSERT_NE (s, nullptr);
        const int parts = s->GetNumParts();
        const juce::MemoryBlock before = SavedBytes (s);
        const int undo = s->GetUndoCount();
        c.edit();
        EXPECT_EQ (s->GetUndoCount(), undo + 1);
        CheckUndoRedo (s, before);
        CTaskRunner::Undo (*s);
        // Part and track counts are checked on the live score too, besides the comparison of saved
        // bytes.
        EXPECT_EQ (s->GetNumParts(), parts);
        EXPECT_EQ (s->GetNumTracks(), c.tracks);
        CloseAllUnsaved();
    }
}

// Three parts go in after track 1 of a two-track score and so become tracks 2 to 4. The first
// creates the plug-in instance and the others refer to it, each part on its own channel.
TEST_F (TrackCommandsTest, MultiPartPluginTracksShareTheNewInstanceOnTheirOwnChannels)
{
    CAudioEngine engine;
    // The global engine is swapped for a local one and must be put back before the local one is
    // destroyed.
    CAudioEngine* saved = gAudioEngine;
    gAudioEngine = &engine;
    juce::PluginDescription gm;
    gm.name = gm.descriptiveName = "GM Player";
    gm.pluginFormatName = "Internal";
    gm.isInstrument = true;
    // The plug-in has to be in the engine's known list before the insert, which looks for an
    // instrument to create.
    engine.GetKnownPlugins().addType (gm);
    {
        // The score lives in an inner block so that it is destroyed while the engine is still
        // there and gAudioEngine still points to it.
        CScore s;
        ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 2, 2, true));
        s.InitAudioEngine (true);
        gActiveScore = gMainScore = &s;
        TTrackRequest r;
        r.track = 1;
        r.insertAfter = 1;
        r.device = 2000;
        r.number = 30002;
        EXPECT_EQ (gDocManager.InsertTracks (r), 3);
        // Track 2 is the first new part; its instrument id is the value that the other parts are
        // compared with.
        const int node = s.GetTrack (2)->GetInstrumentId();
        EXPECT_NE (node, -1) << "the first part makes the plug-in";
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            const CTrack* t = s.GetTrack (2 + i);
            // Channels count from 0 in track order, so tracks 2, 3 and 4 get 0, 1 and 2.
            EXPECT_EQ (t->GetChannel (0), i);
            EXPECT_EQ (t->GetInstrumentId(), node);
            if (i > 0)
            {
                // The later parts name the shared instance by a device id of 3000 plus its node.
                EXPECT_EQ (t->m_voices[0].deviceId, 3000 + node);
            }
        }
        // Cleared while the score still exists, so that neither global is left pointing at a
        // destroyed object.
        gActiveScore = gMainScore = nullptr;
    }
    gAudioEngine = saved;
}

// A new track goes in below track 1, and the two get a bracket only if both have a single staff
// and the same instrument. Two tracks that both lack an instrument do not count as equal.
TEST_F (TrackCommandsTest, EqualSingleStaffNeighboursShareABracket)
{
    // library 0 of GM Player 1: entry 0 a flute
    TSoundMapEntry flute {};
    std::strcpy (flute.name, "Flute");
    const int16_t id[8] = { 11, 22, 0, 0, 0, 0, 0, 0 };
    std::copy (id, id + 8, flute.soundId);
    SoundMapFixtures::SetInstruments (0, 0, { flute });
    struct Case
    {
        const char* what;
        int16_t neighbourId; // sound id code of track 1
        int neighbourType;   // its track type
        bool bracketed;
    };
    const Case cases[] = {
        { "same instrument", 11, 0, true },
        { "two staves", 11, 1, false },
        { "another instrument", 12, 0, false },
        { "both without an instrument", 0, 0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        CScore* s = Open (2);
        ASSERT_NE (s, nullptr);
        // The second code follows the first: 11 gives 11, 22, which matches the flute exactly; 12
        // gives 12, 22, which differs in one code; 0 leaves all eight at zero, a track without an
        // instrument.
        const int16_t other[8] = { c.neighbourId, (int16_t) (c.neighbourId != 0 ? 22 : 0), 0, 0, 0, 0, 0, 0 };
        s->GetTrack (1)->SetSoundId (-1, other);
        if (c.neighbourType != 0)
            s->GetTrack (1)->SetStaffType (c.neighbourType, 0, 0, true);
        TTrackRequest r;
        r.track = 1;
        r.insertAfter = 1;
        r.device = 0;
        // Number 0 picks the flute, entry 0 of the library; -1 inserts a track without an
        // instrument for the last row.
        r.number = c.neighbourId != 0 ? 0 : -1;
        ASSERT_EQ (gDocManager.InsertTracks (r), 1);
        for (CLine& line : s->Lines())
        {
            const TBracket& b = line.GetStaff (1)->m_brackets[0];
            // Staff 1 is the first staff of track 1 in each row. A span of 1 reaches one staff
            // further down, to the new track's staff when track 1 has a single one.
            EXPECT_EQ (b.type == 2 && b.staffSpan == 1, c.bracketed);
        }
        CloseAllUnsaved();
    }
    // The sound maps are shared state, so the flute is taken out again for the tests that follow.
    SoundMapFixtures::Clear();
}

// After a deletion the cursor goes to the track before: 5 to 4, 1 to 0. Track 0 has none before
// it, so the cursor stays at 0, on the track that moved up. Answering 0 keeps all six tracks and
// the cursor on 3.
TEST_F (TrackCommandsTest, DeleteTrackAsksAndLeavesTheCursorOnTheTrackBefore)
{
    struct Case
    {
        int track, answer, tracksAfter, cursor;
    };
    const Case cases[] = { { 5, 1, 5, 4 }, { 1, 1, 5, 0 }, { 0, 1, 5, 0 }, { 3, 0, 6, 3 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.track);
        CScore* s = Open (6);
        ASSERT_NE (s, nullptr);
        // Indexes shift when a track is deleted, so the track is followed by its unique id.
        const int id = s->GetTrack (c.track)->m_uniqueId;
        gDocManager.SetCurrentPosition (true, c.track, 0, 0);
        juce::String message, title;
        answer = [&] (const TModalRequest& r) {
            // For a dialog of another type the message stays empty, and the text check below then
            // fails.
            if (auto* q = dynamic_cast<CYesNoWithArrow*> (r.component))
                message = q->m_message;
            title = r.title;
            return TModalAnswer { c.answer, {} };
        };
        gDocManager.DoCommand (8961, -1);
        EXPECT_EQ (title, "Delete Track");
        EXPECT_EQ (message, "Are you sure you want to delete the track named T" + juce::String (c.track) + "?");
        EXPECT_EQ (s->GetNumTracks(), c.tracksAfter);
        EXPECT_EQ (Cursor(), c.cursor);
        // the track's part goes with it
        EXPECT_EQ (s->GetNumParts(), c.tracksAfter);
        bool kept = false;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            kept = kept || s->GetTrack (t)->m_uniqueId == id;
        EXPECT_EQ (kept, c.answer == 0);
        CloseAllUnsaved();
    }
}

// Return in the question presses its default button, "Yes", as the dialog's frame receives it;
// a Return while Cancel holds the focus presses Cancel.
TEST_F (TrackCommandsTest, ReturnInDeleteTrackPressesYes)
{
    for (const bool cancelFocused : { false, true })
    {
        SCOPED_TRACE (cancelFocused);
        CScore* s = Open (3);
        ASSERT_NE (s, nullptr);
        gDocManager.SetCurrentPosition (true, 1, 0, 0);
        bool asked = false;
        answer = [&] (const TModalRequest& r) {
            auto* q = dynamic_cast<CYesNoWithArrow*> (r.component);
            // Another dialog gets an empty answer and leaves `asked` false, which the check after
            // the command reports.
            if (q == nullptr)
                return TModalAnswer {};
            asked = true;
            const juce::KeyPress ret (juce::KeyPress::returnKey);
            // Going through the Component base makes keyPressed callable whatever access the
            // button's class gives it; the call is virtual, so the button's own handling still
            // runs.
            if (cancelFocused)
                static_cast<juce::Component&> (q->m_noBtn).keyPressed (ret);
            else
                q->m_frame.keyPressed (ret);
            // a button's click arrives as a message, as in the real modal loop
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            // Read only after the dispatch loop has run, because the click that sets the result is
            // delivered there.
            return TModalAnswer { q->m_endResult, {} };
        };
        gDocManager.DoCommand (8961, -1);
        EXPECT_TRUE (asked);
        EXPECT_EQ (s->GetNumTracks(), cancelFocused ? 3 : 2);
        CloseAllUnsaved();
    }
}

// The staff that moves up to the top of each system keeps no distance from a staff above it, and
// the staves below keep theirs; undo gives the removed staff its place back.
TEST_F (TrackCommandsTest, DeletingTheTopTrackLeavesTheNewTopStaffNoDistanceAbove)
{
    CScore* s = Open (3);
    ASSERT_NE (s, nullptr);
    ASSERT_GT (s->Lines().size(), 0);
    for (CLine& line : s->Lines())
    {
        // Two different distances, set directly and not as an undo step, make it possible to tell
        // which staff ended up where.
        line.GetStaff (1)->SetVOffset (777);
        line.GetStaff (2)->SetVOffset (555);
    }
    ASSERT_TRUE (gDocManager.DeleteTrackAt (0));
    ASSERT_EQ (s->GetNumTracks(), 2);
    for (CLine& line : s->Lines())
    {
        ASSERT_EQ (line.m_numStaves, 2);
        // This staff was number 1 and carried 777, which is dropped now that it is the top one;
        // the former staff 2 moves up with its 555.
        EXPECT_EQ (line.GetStaff (0)->GetVOffset(), 0);
        EXPECT_EQ (line.GetStaff (1)->GetVOffset(), 555);
    }
    CTaskRunner::Undo (*s);
    ASSERT_EQ (s->GetNumTracks(), 3);
    for (CLine& line : s->Lines())
        EXPECT_EQ (line.GetStaff (1)->GetVOffset(), 777);
    CloseAllUnsaved();
}

TEST_F (TrackCommandsTest, MenuCommandsRunTheChooserAndDoNothingInAPart)
{
    CScore* s = Open (3);
    ASSERT_NE (s, nullptr);
    juce::String title;
    AnswerChooser (nullptr);
    // A copy of the chooser's callback is needed: the wrapper below replaces `answer`, and calling
    // `answer` from within it would recurse without end.
    auto inner = answer;
    answer = [&] (const TModalRequest& r) {
        title = r.title;
        return inner (r);
    };
    gDocManager.SetCurrentPosition (true, 1, 0, 0);
    gInsertBelow = true; // the chooser's start value: below the current track
    gDocManager.DoCommand (8960, -1);
    EXPECT_EQ (title, "Insert Instrument");
    ASSERT_EQ (s->GetNumTracks(), 4);
    // The cursor was on track 1, so the unnamed new track comes between T1 and T2.
    EXPECT_EQ (Names (s), (std::vector<juce::String> { "T0", "T1", "", "T2" }));
    EXPECT_EQ (s->GetCurrentTask()->GetName(), "Insert Track");

    // cancelling the chooser changes nothing
    answer = [] (const TModalRequest&) { return TModalAnswer { 0, {} }; };
    const int undo = s->GetUndoCount();
    gDocManager.DoCommand (8960, -1);
    EXPECT_EQ (s->GetNumTracks(), 4);
    EXPECT_EQ (s->GetUndoCount(), undo);

    // in a linked part neither command asks or changes anything
    s->ShowPart (LayoutContextOf (s, gArtist, {}), 0, false);
    // Showing part 0 makes the part's own score the active one, and the commands that follow run
    // against it.
    ASSERT_NE (gActiveScore, s);
    // Requests recorded by the earlier commands are dropped, so an empty list afterwards proves
    // that neither command opened a dialog.
    m_requests.clear();
    gDocManager.DoCommand (8960, -1);
    gDocManager.DoCommand (8961, -1);
    EXPECT_TRUE (m_requests.empty());
    EXPECT_EQ (s->GetNumTracks(), 4);
    // Part -1 returns to the full score before it is closed.
    s->ShowPart (LayoutContextOf (s, gArtist, {}), -1, false);
    CloseAllUnsaved();
}

// The first argument of RemapSounds is the track to work at, the third replaces tracks from there
// on instead of inserting, and the fourth inserts after that track instead of before it.
TEST_F (TrackCommandsTest, PresetDocumentsInsertOrReplaceTracks)
{
    // Builds a preset document of n patches whose tracks are named "Preset 0" up to "Preset n-1",
    // so the names show which patch reached which track.
    const auto patches = [] (int n, bool withInfo = true) {
        juce::String xml = "<Patches>";
        for (int i = 0; i < n; ++i)
            xml << "<Patch>" << (withInfo ? "<Info name=\"p\" device=\"GM Player 1\" library=\"\"/>" : "")
                << "<Track name=\"Preset " << i << "\"/></Patch>";
        return xml + "</Patches>";
    };
    {
        SCOPED_TRACE ("not a preset");
        CScore* s = Open (2);
        const juce::MemoryBlock before = SavedBytes (s);
        // Three ways to be refused: the wrong root element, a right root with no patches in it,
        // and text that does not parse.
        for (const juce::String& text : { juce::String ("<Patch/>"), juce::String ("<Patches/>"), juce::String ("not xml") })
            EXPECT_FALSE (gDocManager.RemapSounds (0, text.toRawUTF8(), false, false));
        EXPECT_EQ (SavedBytes (s), before);
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("forty children on a hundred tracks");
        CScore* s = Open (100, 1);
        ASSERT_TRUE (gDocManager.RemapSounds (99, patches (40).toRawUTF8(), false, true));
        // With 100 tracks there is room for 28 of the 40 patches. Presets 0 to 27 fill tracks 100
        // to 127, the rest are left out, and the call still succeeds.
        EXPECT_EQ (s->GetNumTracks(), 128);
        EXPECT_EQ (s->GetTrack (99)->GetName (true), "T99");
        EXPECT_EQ (s->GetTrack (100)->GetName (true), "Preset 0");
        EXPECT_EQ (s->GetTrack (127)->GetName (true), "Preset 27");
        // the tracks were made in staff order
        EXPECT_EQ (s->GetTrack (100)->m_uniqueId, 100);
        EXPECT_EQ (s->GetTrack (127)->m_uniqueId, 127);
        EXPECT_EQ (s->GetCurrentTask()->GetName(), "Change Track's Instrument");
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("replacing two tracks, undone and redone");
        CScore* s = Open (3);
        const juce::MemoryBlock before = SavedBytes (s);
        ASSERT_TRUE (gDocManager.RemapSounds (1, patches (2).toRawUTF8(), true, false));
        // Two patches replace tracks 1 and 2, so the count stays at three and T0 is untouched.
        EXPECT_EQ (Names (s), (std::vector<juce::String> { "T0", "Preset 0", "Preset 1" }));
        CheckUndoRedo (s, before);
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("a child that cannot be read puts everything back");
        CScore* s = Open (3);
        const juce::MemoryBlock before = SavedBytes (s);
        const int undo = s->GetUndoCount();
        // The second patch is empty and comes after one that has content, so the failure has to
        // leave no trace of the first either: track count, undo count and saved bytes are all
        // compared.
        const juce::String bad = "<Patches><Patch><Info device=\"GM Player 1\"/></Patch><Patch/></Patches>";
        EXPECT_FALSE (gDocManager.RemapSounds (0, bad.toRawUTF8(), false, false));
        EXPECT_EQ (s->GetNumTracks(), 3);
        EXPECT_EQ (s->GetUndoCount(), undo);
        EXPECT_EQ (SavedBytes (s), before);
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("two children on an empty score");
        CScore* s = Open (1);
        // An empty score is reached by deleting the only track; the presets then go in at index 0
        // with no track there to insert beside.
        ASSERT_TRUE (gDocManager.DeleteTrackAt (0));
        ASSERT_TRUE (s->IsEmpty());
        ASSERT_TRUE (gDocManager.RemapSounds (0, patches (2).toRawUTF8(), false, false));
        ASSERT_EQ (s->GetNumTracks(), 2);
        EXPECT_EQ (Names (s), (std::vector<juce::String> { "Preset 0", "Preset 1" }));
        for (CLine& line : s->Lines())
        {
            // The two new tracks share one bracket, which starts on staff 0 and spans one staff
            // further.
            EXPECT_EQ (line.GetStaff (0)->m_brackets[0].type, 2);
            EXPECT_EQ (line.GetStaff (0)->m_brackets[0].staffSpan, 1);
        }
        CloseAllUnsaved();
    }
}

// The rows build on one another, and the list stays in order of name. Deleting entry 4 leaves a b
// c d f and returns 3, the entry before. Renaming a to z moves it from 0 to 4. Adding bb gives b
// bb c d f z and returns 1. Cancelling, or a new entry with empty text, returns -1 and changes
// nothing.
TEST_F (TrackCommandsTest, ExpressionDefinitionsAreAddedReplacedAndRemoved)
{
    TempHome home; // the user expressions file is written there
    // The library is a global, so a full copy is kept and assigned back at the end.
    const CExpressionLib saved = gExpressionLib;
    gExpressionLib.Clear();
    for (const char* name : { "a", "b", "c", "d", "e", "f" })
    {
        TExpressionDef def;
        def.SetName (name);
        def.bDefault = 0;
        gExpressionLib.Add (def);
    }
    struct Case
    {
        const char* what;
        // Index -1 asks for a new definition. A result of 0 cancels, 1 accepts the dialog's text
        // and 2 deletes the entry.
        int index, result;
        const char* name; // the dialog's text
        int returned, count;
        const char* title;
    };
    const Case cases[] = {
        { "delete entry 4", 4, 2, nullptr, 3, 5, "Edit Expression" },
        { "cancel", 2, 0, nullptr, -1, 5, "Edit Expression" },
        { "rename entry 0", 0, 1, "z", 4, 5, "Edit Expression" },
        { "a new one", -1, 1, "bb", 1, 6, "New Expression" },
        { "a new one without text", -1, 1, "", -1, 6, "New Expression" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String title;
        answer = [&] (const TModalRequest& r) {
            title = r.title;
            // The name is put straight into the dialog's working copy; a null name leaves the text
            // as the dialog loaded it.
            if (auto* dlg = dynamic_cast<CEditExprDlg*> (r.component); dlg != nullptr && c.name != nullptr)
                dlg->m_work.SetName (c.name);
            return TModalAnswer { c.result, {} };
        };
        EXPECT_EQ (gDocManager.EditExpressionDef (nullptr, c.index), c.returned);
        EXPECT_EQ (title, c.title);
        EXPECT_EQ (gExpressionLib.GetCount(), c.count);
    }
    // The renamed entry stood at 4 until "bb" was added ahead of it.
    EXPECT_EQ (gExpressionLib[5].GetName(), "z");
    auto file = juce::parseXML (GetExpressionsFile (false));
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getNumChildElements(), 6) << "every change is saved";
    gExpressionLib = saved;
}

// The whole-score copy a change of instrument takes first cannot be made: the track keeps its
// device and no step is left to undo.
TEST_F (TrackCommandsTest, AnInstrumentChangeWhoseSnapshotFailsChangesNothing)
{
    CScore* s = Open (2);
    ASSERT_NE (s, nullptr);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    const int device = s->GetTrack (1)->m_voices[0].deviceId;
    // Picks a device that differs from the present one, since choosing the same device again would
    // make the check below pass without proving anything.
    AnswerChooser ([device] (CPickInstrument& c) { c.m_device = device == 1 ? 0 : 1; });
    // With 0 the very next copy fails. The setting is global to the tasks, so -1 turns it off
    // again right after the call.
    CScoreTask::FailCopyAfter (0);
    gDocManager.ChooseTrackInstrument (1, -1, nullptr);
    CScoreTask::FailCopyAfter (-1);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (s->GetTrack (1)->m_voices[0].deviceId, device);
    EXPECT_EQ (SavedBytes (s), before);
    // the dropped task is not left as the score's current one
    const CScoreTask* current = s->GetCurrentTask();
    // No current task at all is fine, and so is an earlier one; only the failed change must not be
    // there.
    EXPECT_TRUE (current == nullptr || current->GetName() != "Change Track's Instrument");
}
