/*
 * Checks a track's defaults, names, staff options, tablature, drum map, copying and capo. Simple
 * tests use a CTrack on its own, which still needs Reset or Init with a score. Tests that change
 * staves or notes take a track from MakeScore, since staff type and string count are passed on to
 * the staves of the systems. The track type selects the rules: 3 looks pitches up in the drum map,
 * and 4 works with strings, frets and the capo.
 */
#include <gtest/gtest.h>
#include "ScoreFixture.h"
#include "score/CItemBuffer.h"
#include "score/CData.h"
#include "score/CStaff.h"
#include "score/ConstructItem.h"
#include "items/CRawNote.h"

TEST (CTrack, ResetDefaults)
{
    CScore score;
    CTrack t;
    t.Reset (&score);
    for (const auto& v : t.m_voices)
    {
        EXPECT_EQ (+v.pan, 64);
        EXPECT_EQ (+v.volume, -1);
        EXPECT_EQ (+v.patchId, -1);
        EXPECT_EQ (+v.instrumentId, -1);
    }
    EXPECT_EQ (+t.m_numVoices, 4);
    EXPECT_EQ (+t.m_rangeLow, 0);
    EXPECT_EQ (+t.m_rangeHigh, 127);
    EXPECT_EQ (+t.m_lineMap, 1984);
    EXPECT_EQ (+t.m_staffSize, 24);
    EXPECT_EQ (+t.m_staffFlags, 0x043F);
    EXPECT_EQ (+t.m_flags, 0x1011);
    EXPECT_EQ (+t.m_groupBus, -1);
    EXPECT_EQ (+t.m_volumeController, -1);
    // The levels rise by ten from 30 to 120, and the remaining six entries are filled with 110.
    const int dynamics[16] = { 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 110, 110, 110, 110, 110, 110 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (+t.m_dynamics[i], dynamics[i]);
    EXPECT_STREQ (t.m_expressionNames[3], "pizz");
    EXPECT_EQ (+t.m_articulations.entries[23].attackFromValue, -90);
    EXPECT_EQ (+t.m_articulations.entries[0].offsetClock0, -10);
    EXPECT_EQ (+t.m_expressions.entries[0].offsetClock0, 0);
    EXPECT_EQ (+t.m_drumParts[47].pitch, 60);
}

TEST (CTrack, ColoursCycleThroughTwelve)
{
    CScore score; // a new score restarts the cycle
    // One track more than the cycle is long, so the thirteenth must have the colour of the first.
    std::vector<CTrack> tracks (13);
    for (auto& t : tracks)
        t.Reset (&score);
    EXPECT_EQ (+tracks[0].m_color, 64);
    EXPECT_EQ (+tracks[1].m_color, 66);
    EXPECT_EQ (+tracks[12].m_color, 64);
}

TEST (CTrack, NamesAndDefaults)
{
    CScore score;
    CTrack t;
    t.Init (&score, 0);
    t.m_uniqueId = 4;
    // Passing true asks for the stored name alone. False falls back to a name made from the unique
    // id plus one, here 4 + 1.
    EXPECT_EQ (t.GetName (false), "Track 5");
    EXPECT_EQ (t.GetName (true), "");
    EXPECT_EQ (t.GetAbbr (false), "Track 5");
    t.SetName (juce::String::repeatedString ("\xc3\xa9", 40)); // 80 bytes of UTF-8
    // 62 bytes are 31 whole characters of two bytes each.
    EXPECT_EQ (t.GetName (true).getNumBytesAsUTF8(), 62u);   // cut before a split character
    t.SetName ("Flute");
    // The flag works the other way here: true allows the full name to stand in for a missing short
    // one.
    EXPECT_EQ (t.GetShortName (true), "Flute");
    EXPECT_EQ (t.GetShortName (false), "");
}

TEST (CTrack, MeasureRowAndRange)
{
    CScore score;
    CTrack t;
    t.Init (&score, 0);
    t.SetNumBars (3);
    EXPECT_NE (t.GetTrkBar (2), nullptr);
    EXPECT_EQ (t.GetTrkBar (3), nullptr);
    EXPECT_EQ (t.GetTrkBar (-1), nullptr);
    // Shrinking to no measures must leave even index 0 without a result.
    t.SetNumBars (0);
    EXPECT_EQ (t.GetTrkBar (0), nullptr);

    t.m_transposeSteps = 2;
    t.m_rangeHigh = 84;
    EXPECT_EQ (t.GetRangeHigh(), 84);
    // The two steps count only while the track is marked as transposed: 84 + 2 = 86. Percussion
    // ignores them and gives 84 again.
    t.m_flags |= CTrack::kTransposed;
    EXPECT_EQ (t.GetRangeHigh(), 86);
    t.m_trackType = 3;
    EXPECT_EQ (t.GetRangeHigh(), 84);
}

TEST (CTrack, StaffOptionsMapToTheirBits)
{
    CScore score;
    CTrack t;
    t.Reset (&score);
    // The option says that clefs are shown while the stored bit says that they are hidden, so
    // false sets the bit. Option 8 is reversed in the same way.
    t.SetStaffOption (7, false); // hide single clefs
    EXPECT_TRUE (t.m_staffFlags & CTrack::kHideSingleClefs);
    EXPECT_FALSE (t.GetStaffOption (7));
    t.SetStaffOption (8, false);
    EXPECT_TRUE (t.m_flags & CTrack::kHideKeySigs);
    t.SetStaffOption (10, true);
    EXPECT_TRUE (t.GetKsEnharmonic (1));
    t.SetStaffOption (11, true);
    EXPECT_TRUE (t.m_staffFlags & CTrack::kStemsOutsideStaff);
    EXPECT_FALSE (t.GetStaffOption (12));
    // Setting index -1 reaches index 7 as well. The later write to 9 is out of range and must not
    // show when -3 is read.
    t.SetStemDir (-1, 2);
    EXPECT_EQ (t.GetStemDir (7), 2);
    t.SetStemDir (9, 1);
    EXPECT_EQ (t.GetStemDir (-3), 2);
}

TEST (CTrack, TablatureFretsAndCapo)
{
    CScore score;
    CTrack t;
    t.Reset (&score);
    t.m_trackType = 4;
    t.m_lineMap = 2016;
    // Open string pitches from the top string down.
    const uint8_t tunings[6] = { 76, 71, 67, 62, 57, 52 };
    std::memcpy (t.m_tunings, tunings, 6);
    t.m_capo = 2;
    // the capo raises the open string: fret 0 sounds 78
    EXPECT_EQ (t.GetHeadForPitch (78, 0, 0), 32);
    EXPECT_EQ (t.GetHeadForPitch (77, 0, 0), 0) << "below the capo";
    EXPECT_EQ (t.SPosToPitch (4, 3, 0, 0), 78);
    // String pitch, capo and fret add up: 76 + 2 + 5 = 83.
    EXPECT_EQ (t.SPosToPitch (4, 3, 5, 0), 83);
    EXPECT_EQ (t.GetStringPitch (0), 78);
    int8_t pos[8];
    ASSERT_EQ (t.GetStringSPositions (pos), 6);
    // Strings lie two positions apart, from 4 for the top one down to -6 for the sixth.
    EXPECT_EQ (pos[0], 4);
    EXPECT_EQ (pos[5], -6);
    t.m_capo = 0;
    // Fret 26 is the highest, giving 32 + 26 = 58. One fret more gives 0.
    EXPECT_EQ (t.GetHeadForPitch (76 + 26, 0, 0), 58);
    EXPECT_EQ (t.GetHeadForPitch (76 + 27, 0, 0), 0);
    t.m_lineMap = 1984;
    EXPECT_EQ (t.PitchToSPos (2, 0, 0, 0), 0);
}

TEST (CTrack, DrumMapLookupsAndSort)
{
    CScore score;
    CTrack t;
    t.Reset (&score);
    t.m_trackType = 3;
    const int pitches[4] = { 60, 38, 36, 61 };
    for (int i = 0; i < 4; ++i)
        t.m_drumParts[i] = { (int16_t) pitches[i], 0, (int16_t) i, 0, 0 };
    // Sorts only the first four entries by pitch. Entry 4 keeps its default of 60, which would
    // have come before 61 if the whole map were sorted.
    t.SortDrumMap (4);
    EXPECT_EQ (t.GetDrumPitch (0), 36);
    EXPECT_EQ (t.GetDrumPitch (1), 38);
    EXPECT_EQ (t.GetDrumPitch (2), 60);
    EXPECT_EQ (t.GetDrumPitch (3), 61);
    EXPECT_EQ (t.GetDrumPitch (4), 60);
    EXPECT_EQ (t.GetDrumPitch (48), 0);

    t.m_drumParts[0] = { 38, 5, 1, 0, 0 };
    t.m_drumParts[1] = { 38, 6, 3, 1, 0 };
    EXPECT_EQ (t.PitchToSPos (38, 1, 0, 0), 3);
    // Voice 2 has no entry for this pitch, so the one for voice 0 is used. Voice 1 has its own, at
    // position 3.
    EXPECT_EQ (t.PitchToSPos (38, 2, 0, 0), 1);
    EXPECT_EQ (t.GetHeadForPitch (38, 2, 0), 5);
    EXPECT_EQ (t.SPosToPitch (3, 1, 0, 0), 38);
    EXPECT_EQ (t.GetDrumPitchAt (3, 1), 38);
    // Voice 5 has no entries either. Position 3 in voice 0 is pitch 61, left in entry 3 by the
    // sort, and it is found before the 38 of voice 1.
    EXPECT_EQ (t.GetDrumPitchAt (3, 5), 61); // voice 0 is asked before voice 1
}

TEST (CTrack, StaffTypeUpdatesEverySystem)
{
    auto score = MakeScore (2, 2);
    CTrack& t = score->Tracks()[1];
    // The last argument passes the change on to the staves. Tunings are filled in here because
    // none were set yet.
    t.SetStaffType (4, 13, 13, true);
    EXPECT_EQ (+t.m_numStrings, 6);
    EXPECT_EQ (+t.m_tunings[0], 76);
    EXPECT_EQ (+t.m_tunings[5], 52);
    CStaff* s = score->Lines()[0].GetStaff (1);
    // The map has one bit for each line: 2016 has six bits set, 1984 five and 960 four.
    EXPECT_EQ (+s->m_lineMap, 2016);
    EXPECT_EQ (+s->m_staffType, 4);
    EXPECT_EQ (s->GetClef (0), 13);

    t.m_tunings[0] = 64; // tunings already set are kept
    t.SetStaffType (4, 13, 13, true);
    EXPECT_EQ (+t.m_tunings[0], 64);

    t.SetStaffType (3, 11, 11, true);
    EXPECT_EQ (+s->m_lineMap, 1984);
    EXPECT_TRUE (t.m_flags & CTrack::kHideKeySigs);
    // Percussion gives its first two voices opposite stem directions.
    EXPECT_EQ (+t.m_stemDirs[0], 1);
    EXPECT_EQ (+t.m_stemDirs[1], 2);

    t.SetStaffType (0, 0, 0, false);
    EXPECT_EQ (+t.m_trackType, 0);
    EXPECT_EQ (+s->m_staffType, 3); // no system touched
    t.m_trackType = 4;
    // Changes the line map of the staff as well, although the type was set directly on the track.
    t.SetNumStrings (4);
    EXPECT_EQ (+s->m_lineMap, 960);
}

TEST (CTrack, DeepCopyIntoAnotherScoreIsIndependent)
{
    auto a = MakeScore (2, 3);
    auto b = MakeScore (4, 3);
    CTrack& src = a->Tracks()[1];
    std::vector<uint8_t> mem (64, 0);
    auto* data = ConstructItem (CONTROLLER_OBJ, mem.data());
    data->SetLength (20);
    data->SetClock (480, false);
    ASSERT_NE (+src.GetTrkBar (1)->m_pItems->AddItem (data), nullptr);
    CTrack& dst = b->Tracks()[3];
    ASSERT_TRUE (dst.IsLast());
    // Copies the contents but not the place: the target stays number 3 and the last track of its
    // own score.
    src.CopyTo (&dst);
    EXPECT_EQ (+dst.m_number, 3);
    EXPECT_TRUE (dst.IsLast());
    ASSERT_NE (+dst.GetTrkBar (1)->m_pItems, +src.GetTrkBar (1)->m_pItems);
    // Starting from null finds the first item of the kind, and the variable is then moved to it.
    CScoreItem* item = nullptr;
    ASSERT_TRUE (dst.GetTrkBar (1)->GetNextItem (item, CONTROLLER_OBJ));
    // Moves only the copy's item. The original must still be at 480, which shows that the item
    // data isn't shared.
    item->SetClock (960, false);
    CScoreItem* orig = nullptr;
    ASSERT_TRUE (src.GetTrkBar (1)->GetNextItem (orig, CONTROLLER_OBJ));
    EXPECT_EQ (orig->GetClock(), 480);
    // Frees the source score first, so the walk below would read freed memory if the copy still
    // pointed into it.
    a.reset(); // both scores free on their own
    item = nullptr;
    EXPECT_TRUE (dst.GetTrkBar (1)->GetNextItem (item, CONTROLLER_OBJ));
}

TEST (CTrack, PlayStateRoundTrip)
{
    CScore score;
    CTrack t;
    t.Reset (&score);
    t.m_flags |= CTrack::kMute;
    t.m_voices[2].voiceSoloMute = 3;
    // Saves the state of the track and its voices. Both are changed below, so that restoring has
    // something to undo.
    t.SaveMuteSolo();
    t.m_flags = (uint16_t) ((t.m_flags & ~CTrack::kMute) | CTrack::kSolo | CTrack::kShowAbbr);
    t.m_voices[2].voiceSoloMute = 0;
    // Puts back only the mute and solo state. The abbreviation flag, set after saving, must
    // survive.
    t.RestoreMuteSolo();
    EXPECT_TRUE (t.m_flags & CTrack::kMute);
    EXPECT_FALSE (t.m_flags & CTrack::kSolo);
    EXPECT_TRUE (t.m_flags & CTrack::kShowAbbr);
    EXPECT_EQ (+t.m_voices[2].voiceSoloMute, 3);
}

namespace
{
// A tablature track of six strings in a one-measure score with a one-head note at a fret.
struct TabTrack
{
    // Must be declared before t, which is bound to a track inside this score while the members are
    // set up.
    std::unique_ptr<CScore> score = MakeScore (1, 1);
    CTrack& t = score->Tracks()[0];
    CRawNote* note = nullptr;
    TabTrack (int string, int fret, int pitch)
    {
        // Sets the type before the string positions are read, since these depend on the lines of
        // the track.
        t.SetStaffType (4, 13, 13, false);
        CTrkBar* tb = t.GetTrkBar (0);
        note = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, 0));
        note->m_numParts = 1;
        CHead* h = note->GetHead (0);
        h->SetHeadTypeBits (32 + fret);
        h->pitch = (uint8_t) pitch;
        int8_t pos[8];
        t.GetStringSPositions (pos);
        // Places the head on the line of its string, counted from 0 at the top.
        h->sPos = pos[string];
    }
    CHead* Head() { return note->GetHead (0); }
};
} // namespace

TEST (CTrack, CapoMovesFretHeads)
{
    TabTrack a (0, 5, 81); // fret 5 on the top string (76)
    EXPECT_TRUE (a.t.CanSetCapo (2));
    // The note keeps its pitch, so its fret drops by the capo: 5 - 2 = 3, stored as 32 + 3 = 35.
    a.t.SetCapo (2, true);
    EXPECT_EQ (+a.t.m_capo, 2);
    EXPECT_EQ (a.Head()->GetHeadType(), 35);

    // fret 0 of the B string under capo 2 (73) takes the G string at capo 3: 67 + 3 + 3
    TabTrack c (1, 0, 73);
    c.t.m_capo = 2;
    EXPECT_TRUE (c.t.CanSetCapo (3));
    c.t.SetCapo (3, true);
    // Position 0 is the third string from the top, so the head has changed strings along with its
    // fret.
    EXPECT_EQ (c.Head()->sPos, 0);
    EXPECT_EQ (c.Head()->GetHeadType(), 35);

    TabTrack b (5, 0, 52); // open bottom string: no string can take it below the capo
    EXPECT_FALSE (b.t.CanSetCapo (3));
    // The change is refused as a whole: both the capo and the head stay as they were.
    b.t.SetCapo (3, true);
    EXPECT_EQ (+b.t.m_capo, 0);
    EXPECT_EQ (b.Head()->GetHeadType(), 32);

    CScore score;
    CTrack plain;
    plain.Reset (&score);
    EXPECT_FALSE (plain.CanSetCapo (1));
    // On a track without tablature the value is stored although CanSetCapo says no, as there are
    // no fret heads to move.
    plain.SetCapo (1, true);
    EXPECT_EQ (+plain.m_capo, 1);
}

TEST (CTrack, HeadBits)
{
    TabTrack a (0, 5, 81);
    a.Head()->flags |= CHead::kSelected | CHead::kTieOut;
    // Resets the head type, here the fret, to 0 but leaves the selection and the tie, which are
    // kept in the same flags.
    a.t.ClearHeadBits();
    EXPECT_EQ (a.Head()->GetHeadType(), 0);
    EXPECT_TRUE (a.Head()->IsSelected());
    EXPECT_TRUE (a.Head()->Has (CHead::kTieOut));
}
