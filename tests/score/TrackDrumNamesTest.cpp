// Drum names, note records and the drum menu of a percussion track without sound maps: they
// come from the track's drum map.
#include <gtest/gtest.h>
#include <cstring>
#include <juce_gui_basics/juce_gui_basics.h>
#include "libraries/TSoundMapEntry.h"
#include "items/CPitchUtil.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
struct DrumTrack
{
    DrumTrack()
    {
        t.Reset (&score);
        t.m_trackType = 3;
        t.SortDrumMap (0);
        t.m_drumParts[0] = { 38, 5, 1, 0, 0 }; // snare, voice 0
        t.m_drumParts[1] = { 38, 6, 3, 1, 0 }; // the same key in voice 1, elsewhere
        t.m_drumParts[2] = { 42, 7, 3, 2, 0 }; // another key where voice 1's snare sits
        t.m_drumParts[3] = { 36, 2, -7, 1, 0 };
        t.m_drumParts[4] = { 46, 8, 3, 2, 0 }; // shares 42's place in voice 2 with a head of its own
    }
    CScore score;
    CTrack t;
};
} // namespace

TEST (TrackDrumNames, NoteRecordsComeFromTheDrumMap)
{
    DrumTrack d;
    struct Case
    {
        int pitch, voice;
        int sPos, head, noteVoice;
    };
    const Case cases[] = {
        { 38, 1, 3, 6, 0 },  // its own entry; the record's voice is the first entry's
        { 38, 2, 1, 0, 0 },  // no entry in voice 2: voice 0's place, and no head of voice 2 there
        { 42, 1, 3, 6, 2 },  // the head is the one voice 1 draws at that place
        { 36, 0, -7, 0, 1 }, // found in voice 1; voice 0 draws nothing there
        { 46, 2, 3, 8, 2 },  // its own head, not that of the first drum at its place
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.pitch * 10 + c.voice);
        TNoteName n;
        std::memset (&n, 0x5a, sizeof n);
        d.t.GetDrumNoteInfo (c.pitch, c.voice, &n);
        EXPECT_EQ (n.name[0], 0);
        EXPECT_EQ (n.pitch, c.pitch);
        EXPECT_EQ (n.staffPos, c.sPos);
        EXPECT_EQ (n.head, c.head);
        EXPECT_EQ (n.voice, c.noteVoice);
    }
    // a key the map does not hold sits where the clef puts it
    TNoteName n;
    d.t.GetDrumNoteInfo (50, 0, &n);
    EXPECT_EQ (n.staffPos, gPitchUtil.PitchToSPos (50, d.t.m_clef, 0));
    EXPECT_EQ (n.voice, 0);

    // other track types: only the name is emptied
    d.t.m_trackType = 0;
    std::memset (&n, 0x5a, sizeof n);
    d.t.GetDrumNoteInfo (38, 0, &n);
    EXPECT_EQ (n.name[0], 0);
    EXPECT_EQ (n.pitch, 0x5a5a);
    EXPECT_TRUE (d.t.GetDrumName (38, 0).isEmpty());
}

TEST (TrackDrumNames, MenuListsTheDrumMapInFourGroups)
{
    DrumTrack d;
    juce::PopupMenu menu;
    EXPECT_EQ (d.t.AddDrumMenuItems (0, menu, 1000, 42, 1), 48);
    std::vector<int> ids, separatorsBefore;
    int ticked = -1;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            separatorsBefore.push_back ((int) ids.size());
            continue;
        }
        if (item.isTicked)
            ticked = item.itemID;
        EXPECT_TRUE (item.isEnabled);
        ids.push_back (item.itemID);
    }
    ASSERT_EQ (ids.size(), 48u);
    EXPECT_EQ (separatorsBefore, (std::vector<int> { 12, 24, 36 }));
    EXPECT_EQ (ids[0], 1038);
    EXPECT_EQ (ids[2], 1042);
    EXPECT_EQ (ticked, 1042);
    juce::PopupMenu::MenuItemIterator first (menu);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().text, gPitchUtil.GetPitchText (38, 0, 0, 1));

    // without a pitch to tick nothing is ticked
    juce::PopupMenu plain;
    d.t.AddDrumMenuItems (0, plain, 0, -1, 1);
    for (juce::PopupMenu::MenuItemIterator it (plain); it.next();)
        EXPECT_FALSE (it.getItem().isTicked);
}
