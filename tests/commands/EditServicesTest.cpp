/*
 * Checks the edits that gDocManager makes on the active score: chord display options, text fonts,
 * guitar frames, and track solo and mute. A test opens a new score file, which becomes
 * gActiveScore, calls the service and reads the result from the score's own fields or its XML. The
 * undo count separates two kinds of change: edits of items add one step that CTaskRunner::Undo
 * takes back whole, while font defaults and track flags add none. gDocManager works on whatever
 * gActiveScore points to at the time of the call, so a test that clears the pointer has to restore
 * it.
 */
#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "items/CGuitarFrame.h"
#include "items/CLyric.h"
#include "libraries/CGuitarLib.h"
#include "score/CTrack.h"
#include "tasks/CTaskRunner.h"

TEST_F (DocManagerTest, ChordOptionsKeepACopyWithoutAScore)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Chords.kstx"), false));
    gActiveScore->m_bBassBelow = true;
    gActiveScore->m_bNashville = true;
    // The fields were set directly on the score, so these reads are what bring the values into
    // gDocManager's own copy. The checks made without a score depend on them.
    EXPECT_TRUE (gDocManager.GetChordBassBelow());
    EXPECT_TRUE (gDocManager.GetNashville());
    gDocManager.SetOmitMaj7 (true);
    EXPECT_TRUE (gActiveScore->m_bOmitMaj7);
    EXPECT_TRUE (gActiveScore->IsModified());
    // Cleared here so that the later IsModified check shows whether the calls made without a score
    // touched it.
    gActiveScore->m_bModified = false;
    CScore* shown = gActiveScore;

    // The score itself stays open; `shown` keeps the way back to it.
    gActiveScore = nullptr;
    EXPECT_TRUE (gDocManager.GetChordBassBelow()); // the value last read
    EXPECT_TRUE (gDocManager.GetNashville());
    gDocManager.SetChordBassBelow (false); // only the copy changes
    EXPECT_FALSE (gDocManager.GetChordBassBelow());
    EXPECT_TRUE (shown->m_bBassBelow);
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ (gDocManager.GetChordScale (kind), 90);
    EXPECT_EQ (gDocManager.GetChordParentheses (1), 0);
    gDocManager.SetChordScale (0, 70); // no score: nothing
    gActiveScore = shown;
    EXPECT_TRUE (gDocManager.GetChordBassBelow()); // the shown score's value wins again
    EXPECT_FALSE (shown->IsModified());
    // Kind 2 is among the kinds 0 to 5 and keeps its 70, while kind 7 reads the same 90 that is
    // given without a score.
    gDocManager.SetChordScale (2, 70);
    EXPECT_EQ (gDocManager.GetChordScale (2), 70);
    EXPECT_EQ (gDocManager.GetChordScale (7), 90); // outside the kinds
    gActiveScore->m_bModified = false;
}

TEST_F (DocManagerTest, TextFontWithoutItemsChangesTheDefaultOnly)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Fonts.kstx"), false));
    CScore* s = gActiveScore;
    const TFontInfo font { 0, 14, 1, 0 };
    // m_fontType is the index of the font set the score uses, and the change must land in that
    // set.
    const int set = s->m_fontType;
    const TScoreFontSet before = s->m_fontSets[set];
    // Kind 6 is the lyric font. The score holds no lyrics, so only the default changes, and that
    // is no undo step.
    gDocManager.ChangeTextFont (6, font);
    EXPECT_EQ (s->m_fontSets[set].fonts[TScoreFontSet::kLyric].size, 14);
    EXPECT_EQ (s->GetUndoCount(), 0);
    gDocManager.ChangeTextFont (3, TFontInfo { 0, 30, 0, 0 }); // no such kind
    // A size of 30 in one of the other fonts would show that the unknown kind was written
    // somewhere. The lyric font is left out because it now holds 14.
    for (int i = 0; i < TScoreFontSet::kNumFonts; ++i)
    {
        if (i != TScoreFontSet::kLyric)
        {
            EXPECT_EQ (s->m_fontSets[set].fonts[i].size, before.fonts[i].size) << i;
        }
    }
}

TEST_F (DocManagerTest, LyricFontGoesToTheSelectedLyricsOrToAllAsOneUndoStep)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Lyrics.kstx"), false));
    CScore* s = gActiveScore;
    gPrefs.m_bAutoSpace = 0;
    const TFontInfo font { 0, 17, 2, 0 };
    std::vector<std::pair<int, int>> places { { 0, 0 }, { 0, 2 }, { 1, 1 }, { 1, 3 } };
    for (size_t i = 0; i < places.size(); ++i)
    {
        // The text follows the fixed part of a lyric in memory, so the object is built in a buffer
        // with room for the longest text. The buffer ends with each pass; sizes() reads the lyrics
        // back from their bars.
        alignas (8) uint8_t room[CLyric::kFixedLength + CLyric::kMaxText] = {};
        auto* lyric = new (room) CLyric();
        lyric->IBarItem (0, 0, 0);
        lyric->SetText ("la");
        // The fourth lyric, on track 1 in bar 3, stays unselected as the control.
        lyric->SetSelected (i < 3);
        ASSERT_NE (s->GetTrkBar (places[i].first, places[i].second)->InsertItem (lyric, false), nullptr);
    }
    // Looks the lyrics up again on each call, so no item pointer is kept across an edit or an
    // undo. A missing lyric gives -1.
    const auto sizes = [&] {
        std::vector<int> out;
        for (const auto& [t, b] : places)
        {
            CScoreItem* it = nullptr;
            s->GetTrkBar (t, b)->GetNextItem (it, LYRIC_OBJ);
            out.push_back (it != nullptr ? static_cast<CLyric*> (it)->m_font.size : -1);
        }
        return out;
    };
    const std::vector<int> before = sizes();
    ASSERT_NE (before[0], 17);

    gDocManager.ChangeTextFont (6, font);
    EXPECT_EQ (sizes(), (std::vector<int> { 17, 17, 17, before[3] })); // only the three selected
    EXPECT_EQ (s->GetUndoCount(), 1);
    EXPECT_EQ (s->m_fontSets[s->m_fontType].fonts[TScoreFontSet::kLyric].size, 17);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (sizes(), before);

    gDocManager.DeselectAll();
    gDocManager.ChangeTextFont (6, font);
    EXPECT_EQ (sizes(), (std::vector<int> (4, 17))); // nothing selected: every lyric
    gDocManager.ChangeTextFont (0, font);             // no measure text: the default only
    // The first undo brought the count back to 0, the change of all lyrics made it 1, and the
    // measure text font added nothing.
    EXPECT_EQ (s->GetUndoCount(), 1);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (sizes(), before);
}

TEST_F (DocManagerTest, ChangeChordNeedsOneFrameAndAValidChord)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Frames.kstx"), false));
    CScore* s = gActiveScore;
    s->SetCurrent (0, 0, 0, -1);
    AddItem (GUITARFRAME_OBJ, true);
    AddItem (GUITARFRAME_OBJ, true, 1);
    const juce::String before = XmlOf (s);
    gDocManager.ChangeSelectedFrame (0); // two frames
    gDocManager.ChangeSelectedFrame (-1);
    // Valid indexes run from 0 to GetCount() - 1, so this is the first one past the end.
    gDocManager.ChangeSelectedFrame (gGuitarLib.GetCount());
    EXPECT_EQ (s->GetUndoCount(), 0);
    EXPECT_EQ (XmlOf (s), before);
}

TEST_F (DocManagerTest, ChangeChordTakesTheLibraryChordAsOneUndoStep)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Frame.kstx"), false));
    CScore* s = gActiveScore;
    s->SetCurrent (0, 0, 0, -1);
    AddItem (GUITARFRAME_OBJ, true);
    CGuitarFrame chord;
    chord.root = chord.bass = 9;
    chord.fretPos[1] = 2;
    CGuitarFrame* added = gGuitarLib.AddFrame (chord);
    ASSERT_NE (added, nullptr);
    // The library's frames lie in one array, so the distance from frame 0 is the index. GetFrame
    // (0) is asked for after the chord was added, so both pointers belong to the same state of the
    // library.
    const int index = (int) (added - gGuitarLib.GetFrame (0));
    const juce::String before = XmlOf (s);
    gDocManager.ChangeSelectedFrame (index);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Chord");
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (it, GUITARFRAME_OBJ));
    auto* frame = static_cast<CGuitarFrame*> (it);
    EXPECT_EQ (frame->root, 9);
    EXPECT_EQ (frame->fretPos[1], 2);
    EXPECT_EQ (frame->GetText(), "A");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (XmlOf (s), before);
    // The library is global and outlives the score, so the added chord is taken out again.
    gGuitarLib.DeleteItem (index);
}

TEST_F (DocManagerTest, SoloTogglesEachTrackAndClearClearsAll)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Solo.kstx", 4, 2), false));
    CScore* s = gActiveScore;
    s->SetCurrent (0, 0, 0, -1);
    AddItem (NOTE_OBJ, true, 2, 1);
    s->GetTrack (2)->m_flags |= CTrack::kSolo;
    // The command takes in the cursor's track 0 and track 2 with its selected note, and flips each
    // by itself: 0 goes on, 2 goes off, and 1 is left alone.
    gDocManager.DoTracksCommand (8966, -1);
    EXPECT_NE (s->GetTrack (0)->m_flags & CTrack::kSolo, 0);
    EXPECT_EQ (s->GetTrack (1)->m_flags & CTrack::kSolo, 0);
    EXPECT_EQ (s->GetTrack (2)->m_flags & CTrack::kSolo, 0); // it was soloed
    EXPECT_TRUE (s->IsModified());
    gDocManager.DoTracksCommand (8967, -1);
    EXPECT_NE (s->GetTrack (2)->m_flags & CTrack::kMute, 0);
    // Clearing ignores cursor and selection: it covers all four tracks and the solo and mute state
    // of their single voices.
    gDocManager.DoTracksCommand (8968, -1);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (s->GetTrack (t)->m_flags & (CTrack::kSolo | CTrack::kMute), 0) << t;
        for (const auto& v : s->GetTrack (t)->m_voices)
            EXPECT_EQ (v.voiceSoloMute, 0);
    }
    EXPECT_EQ (s->GetUndoCount(), 0); // settings, not edits
}
