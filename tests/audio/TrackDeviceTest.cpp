// A track's device and instrument: changing the device, applying a sound-map entry, user
// presets (saving, reading, broken files), copying settings, and the drum-map edits.
#include <gtest/gtest.h>
#include "commands/CurrentRecords.h"
#include "tasks/CChangeDrumVoiceTask.h"
#include <cstring>
#include "../playback/RecordingHub.h"
#include "TestPaths.h"
#include "audio/CDevices.h"
#include "audio/CTrackDevice.h"
#include "libraries/CSoundMaps.h"
#include "audio/TBus.h"
#include "libraries/TSoundMapEntry.h"
#include "commands/CDocManager.h"
#include "items/CRawNote.h"
#include "score/CItemBuffer.h"
#include "platform/CModalSeam.h"
#include "audio/TrackPresets.h"
#include "score/CSelect.h"
#include "score/TLayoutContext.h"
#include "drawing/CArtist.h"
#include "../playback/SeqFixture.h"
#include "support/SoundMapFixtures.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Builds a minimal entry that the tests then adjust. The braces zero every field first, so
// pitchOffset, transpose and the articulations stay 0 unless a test sets them. strcpy checks no
// lengths, so the name must fit both name and title.
TSoundMapEntry Entry (const char* name, int clef, bool grand = false)
{
    TSoundMapEntry e {};
    std::strcpy (e.name, name);
    std::strcpy (e.title, name);
    std::strcpy (e.abbr, "Abr.");
    e.clef = e.transposeClef = (uint8_t) clef;
    e.grandStaff = grand ? 1 : 0;
    e.lowNote = 20;
    e.highNote = 100;
    // With -1 the entry names no channel itself, so the 9 expected for the drum kit below has to
    // come from ApplyInstrument.
    e.channel = -1;
    // All ones stands for no bank: the flute test uses this value and expects a lone program
    // change, with no bank select before it.
    e.patchWord = 0xffffffffu;
    e.program = 4;
    return e;
}

class TrackDeviceTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        // Picks a folder name not yet in use, because TearDown leaves the folder on disk and
        // presets from an earlier run could otherwise be found.
        m_home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile (
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), "");
        // A fatal failure here makes gtest skip the test body, so no test runs without its own
        // home folder.
        ASSERT_TRUE (m_home.createDirectory().wasOk());
        ::setenv ("KESTRUNE_HOME", m_home.getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        // The sound maps outlive a single test, so entries set by one must be dropped before the
        // next.
        SoundMapFixtures::Clear();
        ::unsetenv ("KESTRUNE_HOME");
    }
    juce::File m_home;
    // Records outgoing MIDI as hex text, one message per line. Tests clear hub.sent just before
    // the call they check, so messages from the setup don't count.
    CRecordingHub hub;
};

// Copies the bar's whole item buffer. A copy is needed because the pointer leads into live data,
// and comparing two copies shows a change in any byte, not just in pitch.
std::vector<uint8_t> BarBytes (CTrkBar* tb)
{
    const auto* p = (const uint8_t*) tb->m_pItems->getData();
    return std::vector<uint8_t> (p, p + tb->m_pItems->getSize());
}
} // namespace

TEST_F (TrackDeviceTest, NoDeviceResetsTheRouting)
{
    auto s = MakeScore (1, 1);
    s->InitAudioEngine (true);
    CTrack& t = s->Tracks()[0];
    // The values set here all differ from the expected ones, so the checks can't pass on untouched
    // defaults. Voice -1 addresses every voice.
    t.SetChannel (-1, 5);
    t.SetLibraryIndex (-1, 3);
    t.m_sourceBus = 2;
    CTrackDevice::ChangeDevice (t, -1, 1, 1, -1);
    for (const auto& v : t.m_voices)
    {
        EXPECT_EQ (v.deviceId, -1);
        // The unary plus promotes a narrow integer to int, so a failure prints a number and not a
        // character.
        EXPECT_EQ (+v.channel, 0);
        EXPECT_EQ (v.libraryIndex, 0);
    }
    EXPECT_EQ (t.m_sourceBus, 0);
    // The engine instrument must survive losing its device; only its source node becomes -1.
    // ASSERT guards the dereference on the next line.
    ASSERT_NE (t.GetEngineInstrument(), nullptr);
    EXPECT_EQ (t.GetEngineInstrument()->GetSourceNode(), -1);
}

TEST_F (TrackDeviceTest, AnUnroutablePlugInEndsOnTheFirstPlayer)
{
    auto s = MakeScore (1, 1);
    s->InitAudioEngine (true);
    CTrack& t = s->Tracks()[0];
    CTrackDevice::ChangeDevice (t, 2500, 0, 3, -1);
    EXPECT_EQ (t.m_voices[0].deviceId, 0);
    // The 3 passed to ChangeDevice is kept even though the device itself falls back to 0.
    EXPECT_EQ (t.GetChannel (4), 3);
    EXPECT_EQ (t.GetOutputDevice(), 0);
}

TEST_F (TrackDeviceTest, EntriesMakePercussionAndGrandStaffTracks)
{
    auto s = MakeScore (2, 1);
    CTrack& drums = s->Tracks()[0];
    CTrackDevice::ApplyInstrument (drums, 0, true, Entry ("Kit", 12));
    EXPECT_EQ (drums.m_trackType, 3);
    // Channels count from 0, so 9 is the tenth MIDI channel, the percussion channel of General
    // MIDI.
    EXPECT_EQ (drums.GetChannel (0), 9);
    EXPECT_EQ (drums.GetName (true), "Kit");
    EXPECT_EQ (drums.m_rangeHigh, 100);

    CTrack& piano = s->Tracks()[1];
    CTrackDevice::ApplyInstrument (piano, -1, true, Entry ("Piano", 0, true));
    EXPECT_EQ (piano.m_trackType, 1);
    // Applied with voice -1, the entry's program 4 must reach voice 5 as well.
    EXPECT_EQ (piano.GetProgram (5), 4);
}

TEST_F (TrackDeviceTest, APatchOnOneVoiceClearsAnotherOnItsChannel)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    // Voices 2 and 3 get the same patch but different channels. Voice 2 shares channel 0 with
    // voice 1, which gets the new instrument, so only voice 2 may lose its patch.
    t.SetPatchId (2, 0x00000009, false);
    t.SetChannel (2, 0);
    t.SetPatchId (3, 0x00000009, false);
    t.SetChannel (3, 1);
    hub.sent.clear();
    CTrackDevice::ApplyInstrument (t, 1, true, Entry ("Flute", 0));
    EXPECT_EQ (t.GetProgram (1), 4);
    // A MIDI channel plays one program at a time, so the old patch of voice 2 can't hold beside
    // the new one; -1 means no patch.
    EXPECT_EQ (t.GetPatch (2), -1);
    EXPECT_EQ (t.GetPatch (3), 9) << "another channel";
    EXPECT_EQ (hub.Text(), "C0 04");
}

TEST_F (TrackDeviceTest, AnInstrumentsBankGoesToAMidiOutputButNotToAPlayer)
{
    struct TCase { int device; const char* sent; };
    // The top two bytes of patchWord 0x0102ffff give bank 1 (controller 00) and bank 2 (controller
    // 20 hex), and program 40 is 28 hex. Bank messages must come before the program change, since
    // a receiver applies the bank when the program arrives. Devices 0 and 1 get the program change
    // alone.
    const TCase cases[] = { { 2, "B0 00 01\nB0 20 02\nC0 28" }, { 0, "C0 28" }, { 1, "C0 28" } };
    for (const auto& c : cases)
    {
        // A new score for each case, so no program or bank state carries over from the device
        // before.
        auto s = MakeScore (1, 1);
        CTrack& t = s->Tracks()[0];
        for (auto& v : t.m_voices)
            v.deviceId = c.device;
        TSoundMapEntry violin = Entry ("Violin", 0);
        violin.patchWord = 0x0102ffffu; // bankHigh 1, bankLow 2
        violin.program = 40;
        hub.sent.clear();
        CTrackDevice::ApplyInstrument (t, -1, true, violin);
        EXPECT_EQ (hub.Text(), c.sent) << "device " << c.device;
    }
}

TEST_F (TrackDeviceTest, ANewPitchOffsetLeavesTheWrittenNotesWhereTheyAre)
{
    auto s = MakeScore (1, 2);
    CTrack& t = s->Tracks()[0];
    AddPlayNote (s->GetTrkBar (0, 0), 0, 0, 60, 2);
    AddPlayNote (s->GetTrkBar (0, 1), 480, 250, 64);
    // Taken after the notes are added and before the entry is applied. Two bars are compared so
    // that a rewrite limited to one of them shows too.
    const auto bar0 = BarBytes (s->GetTrkBar (0, 0)), bar1 = BarBytes (s->GetTrkBar (0, 1));
    TSoundMapEntry e = Entry ("Clarinet", 0);
    e.pitchOffset = 5; // voice pitch 5, written 2 steps down
    e.transpose = -2;
    CTrackDevice::ApplyInstrument (t, 0, true, e);
    EXPECT_EQ (t.GetVoicePitch (0), 5);
    EXPECT_EQ (t.m_transposeSteps, -2);
    EXPECT_EQ (BarBytes (s->GetTrkBar (0, 0)), bar0);
    EXPECT_EQ (BarBytes (s->GetTrkBar (0, 1)), bar1);
}

TEST_F (TrackDeviceTest, NoToTheArticulationQuestionLeavesTheTable)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    TSoundMapEntry e = Entry ("Violin pizz", 0);
    e.articulations[0] = 21;
    e.articulations[1] = 3;
    SoundMapFixtures::SetInstruments (0, 0, { e });
    // A marker in the table: answering No must keep the 12, and answering Yes must turn it into 0.
    t.m_articulations.entries[2].keySwitch0 = 12;
    TPlaybackTable before;
    t.CopyArticulationsTo (before);
    int asked = 0;
    {
        // The script answers dialogs only while it is in scope, so each answer has its own block.
        // Here the second button, No, is pressed.
        CScopedModalScript no ([&] (const TModalRequest& r) {
            ++asked;
            EXPECT_TRUE (r.message.contains ("articulation: pizz\n"));
            return TModalAnswer { r.Button (2), {} };
        });
        CTrackDevice::SetVoiceInstrument (t, 0, 1, 0, false, true);
    }
    EXPECT_EQ (asked, 1);
    // Compares the whole table, so a change to any entry is caught, not just to the marked one.
    EXPECT_EQ (std::memcmp (&before, &t.m_articulations, sizeof before), 0);
    // No refuses only the articulations; the voice still takes the instrument's name.
    EXPECT_EQ (t.GetVoiceName (1), "Violin pizz");
    {
        CScopedModalScript yes ([&] (const TModalRequest&) {
            ++asked;
            return TModalAnswer { 1, {} };
        });
        CTrackDevice::SetVoiceInstrument (t, 0, 1, 0, false, true);
    }
    // The count runs on from the first call: one question for No and one for Yes.
    EXPECT_EQ (asked, 2) << "asked once for both kinds";
    EXPECT_EQ (t.m_articulations.entries[2].keySwitch0, 0);

    // an index past the library does nothing
    t.SetVoiceName (1, "kept");
    // The library holds one entry, at index 0, so 7 is out of range. The name set just before
    // would be overwritten if the call did anything.
    CTrackDevice::SetVoiceInstrument (t, 0, 1, 7, false, true);
    EXPECT_EQ (t.GetVoiceName (1), "kept");
}

TEST_F (TrackDeviceTest, TwoSelectedTracksSaveAsOnePatchesFile)
{
    auto s = MakeScore (3, 1);
    // Slashes and dots in the track name would lead out of the preset folder if the name were used
    // as a path unchanged.
    s->GetTrack (0)->SetName ("Guitar/../x");
    s->GetTrack (2)->SetName ("Bass");
    AddPlayNote (s->GetTrkBar (0, 0), 0, 0, 60);
    AddPlayNote (s->GetTrkBar (2, 0), 0, 0, 40);
    // Tracks 0 and 2 are selected and track 1 is not, so a correct save skips the one in the
    // middle.
    s->GetTrkBar (0, 0)->SetStaffSelected (0, true);
    s->GetTrkBar (2, 0)->SetStaffSelected (0, true);
    // SaveUserPreset is given no score and works through these globals. They must be restored
    // before s is destroyed, so no ASSERT may stand in between: it would return early and leave
    // them dangling.
    CScore* savedActive = gActiveScore;
    CScore* savedMain = gMainScore;
    gActiveScore = gMainScore = s.get();
    const juce::File target = m_home.getChildFile ("two.xml");
    juce::File offered;
    {
        CScopedModalScript choose ([&] (const TModalRequest& r) {
            EXPECT_EQ (r.title, "Save Preset");
            offered = r.start;
            return TModalAnswer { 1, target };
        });
        SaveUserPreset (0, 3, 1);
    }
    gActiveScore = savedActive;
    gMainScore = savedMain;
    EXPECT_EQ (offered.getParentDirectory().getFileName(), "User Presets") << "a name with separators stays in the folder";
    EXPECT_FALSE (offered.getFileName().contains ("/"));
    auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Patches"));
    EXPECT_EQ (xml->getNumChildElements(), 2);
    for (auto* patch : xml->getChildIterator())
    {
        EXPECT_TRUE (patch->hasTagName ("Patch"));
        ASSERT_NE (patch->getChildByName ("Info"), nullptr);
        // Both patches are named after the chosen file, two.xml; the track's own name stays in its
        // Track element.
        EXPECT_EQ (patch->getChildByName ("Info")->getStringAttribute ("name"), "two");
        EXPECT_NE (patch->getChildByName ("Track"), nullptr);
    }
    // Child 1 is the second patch, and it must be the track at index 2, so the score's order is
    // kept.
    EXPECT_EQ (xml->getChildElement (1)->getChildByName ("Track")->getStringAttribute ("name"), "Bass");
}

TEST_F (TrackDeviceTest, ReadingATablaturePresetResetsItsTunings)
{
    auto s = MakeScore (1, 1);
    s->InitAudioEngine (true);
    CTrack& t = s->Tracks()[0];
    t.m_trackType = CTrack::kTablature;
    t.m_lineMap = 2016; // six lines
    juce::XmlElement patch ("Patch");
    auto* info = patch.createNewChildElement ("Info");
    // A preset stores its device by name, so the name must belong to an existing device or
    // ReadPatch refuses it.
    info->setAttribute ("device", gDevices.GetDeviceName (0, false));
    juce::XmlElement holder ("X");
    // Set before WriteXML, so neither the track nor the source of the preset holds the expected
    // tuning; those values can only come from the reset.
    t.m_tunings[0] = 11;
    t.WriteXML (holder);
    // holder owns its child and patch deletes the children it is given, so patch gets a copy;
    // sharing one element would free it twice.
    patch.addChildElement (new juce::XmlElement (*holder.getFirstChildElement()));
    ASSERT_TRUE (CTrackDevice::ReadPatch (t, &patch));
    // MIDI pitches from the highest string down. The steps of 5, 4, 5, 5 and 5 semitones are those
    // of standard guitar tuning.
    const uint8_t six[6] = { 76, 71, 67, 62, 57, 52 };
    EXPECT_EQ (std::memcmp (t.m_tunings, six, 6), 0);
    EXPECT_EQ (t.m_voices[0].deviceId, 0);
}

TEST_F (TrackDeviceTest, BrokenPresetsAreRefused)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    // Snapshot of the track's first 7000 bytes. A refused preset must leave them as they were, so
    // ReadPatch has to check everything before it writes.
    std::vector<uint8_t> before (t.Bytes(), t.Bytes() + 7000);
    // In order: no Info, no Track, an empty device name and an unknown device. The last two carry
    // a track name that would show in the bytes if it were read too early.
    const char* cases[] = {
        "<Patch/>",
        "<Patch><Info/></Patch>",
        "<Patch><Info device=\"\"/><Track name=\"x\"/></Patch>",
        "<Patch><Info device=\"No Such Device 9\"/><Track name=\"x\"/></Patch>",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE (text);
        auto xml = juce::parseXML (juce::String (text));
        ASSERT_NE (xml, nullptr);
        EXPECT_FALSE (CTrackDevice::ReadPatch (t, xml.get()));
        EXPECT_EQ (std::memcmp (before.data(), t.Bytes(), before.size()), 0);
    }
    EXPECT_FALSE (CTrackDevice::ReadPatch (t, nullptr));
}

TEST_F (TrackDeviceTest, CopySettingsKeepsIdentityAndBinding)
{
    auto s = MakeScore (2, 1);
    CTrack& a = s->Tracks()[0];
    CTrack& b = s->Tracks()[1];
    a.SetName ("Oboe");
    a.SetVolume (-1, 77, false);
    // Two flags are set together because they must part ways: mute is copied, hidden in score is
    // not.
    a.m_flags |= CTrack::kHiddenInScore | CTrack::kMute;
    std::strcpy (a.m_expressionNames[7], "mine");
    // These belong to the target track and must still be there after the copy.
    b.m_engineSlot = 4;
    b.m_channels[2] = 9;
    a.CopySettings (&b);
    EXPECT_EQ (b.GetName (true), "Oboe");
    EXPECT_EQ (b.GetVolume (5), 77);
    // b is the second track, counted from 0, so its own id and number are 1.
    EXPECT_EQ (b.m_uniqueId, 1);
    EXPECT_EQ (b.m_number, 1);
    EXPECT_EQ (b.m_engineSlot, 4);
    EXPECT_EQ (b.m_channels[2], 9);
    EXPECT_NE (b.m_flags & CTrack::kMute, 0);
    EXPECT_EQ (b.m_flags & CTrack::kHiddenInScore, 0);
    EXPECT_STRNE (b.m_expressionNames[7], "mine");
    EXPECT_EQ (b.m_pScore, s.get());
}

namespace
{
// A percussion track whose map writes the hi-hat (42) in voice 0 and the kick (36) in voice 1.
void MakeDrumTrack (CTrack& t)
{
    t.m_trackType = CTrack::kPercussion;
    // Clears the whole map first, so entries past the third hold no leftover pitches that could
    // match a note.
    std::memset ((void*) t.m_drumParts, 0, sizeof t.m_drumParts);
    // The fields are pitch, head type, staff position and voice: the hi-hat has pitch 42, head 2,
    // position 5 and voice 0. The drum-map test below expects these same numbers on the notes.
    t.m_drumParts[0] = { 42, 2, 5, 0, 0 };
    t.m_drumParts[1] = { 36, 0, -3, 1, 0 };
    t.m_drumParts[2] = { 38, 0, 1, 0, 0 };
}

// "pitch@voice" of every live note head of a track bar, in buffer order.
juce::String Heads (CTrkBar* tb)
{
    juce::StringArray out;
    // Starting from nullptr gives the first note; GetNextAnyNote moves the pointer on and returns
    // false at the end.
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
    {
        auto* n = static_cast<CRawNote*> (it);
        for (int p = 0; p < n->m_numParts; ++p)
            out.add (juce::String (n->GetHead (p)->pitch) + "@" + juce::String (n->GetVoice()));
    }
    return out.joinIntoString (" ");
}
} // namespace

TEST_F (TrackDeviceTest, DrumHeadChangesEveryHeadOfItsPitchOnly)
{
    auto s = MakeScore (1, 2);
    CTrack& t = s->Tracks()[0];
    MakeDrumTrack (t);
    // A note with two heads, of which only the first is on pitch 38; the second must keep head
    // type 0. The note in the next bar shows that the change reaches the whole track.
    AddPlayNote (s->GetTrkBar (0, 0), 0, 0, 38, 2);
    AddPlayNote (s->GetTrkBar (0, 1), 0, 0, 38);
    t.SetDrumHead (2, 5);
    for (int b = 0; b < 2; ++b)
    {
        auto* n = static_cast<CRawNote*> (s->GetTrkBar (0, b)->GetFirstItem());
        EXPECT_EQ (n->GetHead (0)->GetHeadType(), 5);
        if (b == 0)
        {
            EXPECT_EQ (n->GetHead (1)->GetHeadType(), 0);
        }
    }
    // a pitch another entry has changes nothing
    t.SetDrumPitch (LayoutContextOf (t.m_pScore, gArtist, {}), 2, 36);
    EXPECT_EQ (t.m_drumParts[2].pitch, 38);
}

TEST_F (TrackDeviceTest, ApplyDrumMapMovesTheKickIntoItsOwnVoice)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    MakeDrumTrack (t);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    CRawNote* n = AddPlayNote (tb, 0, 0, 36, 2, 2); // a half note
    // Makes one chord of kick and hi-hat in a single voice. As the map puts them in different
    // voices, ApplyDrumMap has to split the chord.
    n->GetHead (1)->pitch = 42;
    t.ApplyDrumMap (LayoutContextOf (t.m_pScore, gArtist, {}), false);
    juce::String hihat, kick;
    // Starts as false, so the final check also fails if no kick is found at all.
    bool kickStemDown = false;
    // Walks the bar afresh, since the split may have rewritten the items and n can't be relied on.
    for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
    {
        auto* note = static_cast<CRawNote*> (it);
        EXPECT_EQ (note->GetStatus(), NOTE_OBJ) << "both voices are notated again";
        for (int p = 0; p < note->m_numParts; ++p)
        {
            const CHead* h = note->GetHead (p);
            if (h->pitch == 42)
            {
                // Adds one voice:position pair per head, so a lost, doubled or misplaced head
                // changes the string. The cast makes the position print as a number.
                hihat << note->GetVoice() << ":" << (int) h->sPos << " ";
                EXPECT_EQ (h->GetHeadType(), 2);
            }
            if (h->pitch == 36)
            {
                kick << note->GetVoice() << ":" << (int) h->sPos << " ";
                kickStemDown = ! note->StemIsUp();
            }
        }
    }
    EXPECT_EQ (hihat, "0:5 ");
    EXPECT_EQ (kick, "1:-3 ");
    EXPECT_TRUE (kickStemDown);
}

TEST_F (TrackDeviceTest, ChangeVoiceIsOneUndoStepThatRestoresTheMap)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    MakeDrumTrack (t);
    AddPlayNote (s->GetTrkBar (0, 0), 0, 0, 38);
    // A second drum in the same voice, so the order and voice of an unrelated note are covered by
    // the undo check too.
    AddPlayNote (s->GetTrkBar (0, 0), 480, 256, 42);
    const juce::String before = Heads (s->GetTrkBar (0, 0));
    const int undoBefore = s->GetUndoCount();
    ChangeDrumVoice (*s->GetTrack (0), 2, 1);
    EXPECT_EQ (s->GetUndoCount(), undoBefore + 1);
    EXPECT_EQ (s->GetTrack (0)->m_drumParts[2].voice, 1);
    // Only the moved head is looked for, which leaves the buffer order after the change open.
    EXPECT_TRUE (Heads (s->GetTrkBar (0, 0)).contains ("38@1")) << Heads (s->GetTrkBar (0, 0));
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetTrack (0)->m_drumParts[2].voice, 0);
    // An exact match: undo must bring back the pitches, voices and order of the notes as well as
    // the map entry.
    EXPECT_EQ (Heads (s->GetTrkBar (0, 0)), before);
}

// The preset menu speaks the interface language, its "..." after the translated text.
TEST_F (TrackDeviceTest, ThePresetMenuIsShownInTheInterfaceLanguage)
{
    auto s = MakeScore (1, 1);
    CScore* savedActive = gActiveScore;
    CScore* savedMain = gMainScore;
    gActiveScore = gMainScore = s.get();
    // JUCE takes ownership of the new mappings. The key has no dots, so it matches only if the
    // menu translates the text first and appends them afterwards.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"Save Current Track as a User Preset\" = \"Spur sichern\"\n", false));
    juce::StringArray entries;
    {
        CScopedModalScript script ([&] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kPopupMenu)
                for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                    entries.add (it.getItem().text);
            // 0 is JUCE's result for a menu closed without a choice, so no preset is saved.
            return TModalAnswer { 0, {} };
        });
        ShowTrackPresetMenu();
    }
    // The mappings apply to the whole process; nullptr removes them so that later tests see
    // untranslated text.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    gActiveScore = savedActive;
    gMainScore = savedMain;
    // The second item has no translation in the test mappings, so it appears unchanged.
    EXPECT_EQ (entries.joinIntoString ("|"), "Spur sichern...|Save Selected Tracks as a User Preset...");
}
