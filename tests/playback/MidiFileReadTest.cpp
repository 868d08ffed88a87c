// Reading Standard MIDI Files: events, time conversion, the pre-scan, and damaged files.
#include <gtest/gtest.h>
#include "dialogs/CImportDlg.h"
#include <memory>
#include "MidiFileTestSupport.h"
#include "TestPaths.h"
#include "playback/CMidiFile.h"
#include "playback/ImportMidiFile.h"
#include "playback/ReadMidiFile.h"
#include "playback/TImportInfo.h"

using namespace midi_test;

namespace
{
// Reads MIDI bytes at two levels. ReadTrack drives CMidiFile directly, header first, then one
// track event by event, and returns the decoded events with absolute ticks. Prescan runs
// ImportMidiFile without its dialog and hands back the slots, names, notes and bar count it found,
// along with a result that is 0 for a file that is taken and 3 for one that is refused. The first
// tests check exact values from sound files; the last feeds in damaged ones and checks the result
// and the limits that must still hold.
struct TRead
{
    int status, meta, data1, data2;
    int64_t tick;
};

std::vector<TRead> ReadTrack (const Bytes& file, int track)
{
    CMidiFile f;
    f.SetData (file.data(), file.size());
    TMidiHeader h;
    EXPECT_TRUE (f.ReadHeader (h));
    std::vector<TRead> out;
    // A track that cannot be found gives an empty list, the same as a track without readable
    // events.
    if (! f.SeekTrack (track))
        return out;
    TMidiEvent e;
    // One event object serves the whole track and is reset only before the first read. Its fields
    // are copied out each time, before the next read overwrites them.
    e.Reset();
    while (f.ReadEvent (e))
        out.push_back ({ e.status, e.metaType, e.data1, e.data2, e.tick });
    return out;
}

// The pre-scan of bytes, through the import without its dialog.
std::unique_ptr<TImportInfo> Prescan (const Bytes& bytes, int& result)
{
    // The returned info points at the static file below, so a second call replaces what an earlier
    // info refers to. Use info->file before calling this again.
    auto info = std::make_unique<TImportInfo>();
    static CMidiFile file; // kept alive for the info's pointer within one test
    // A fresh object keeps flags such as m_bKaraoke from carrying over from the file before.
    file = CMidiFile();
    file.SetData (bytes.data(), bytes.size());
    // The last argument turns the options dialog off.
    result = ImportMidiFile (*info, file, "test.mid", false);
    return info;
}

Bytes LoadFixture (const char* name)
{
    juce::MemoryBlock mb;
    juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("midi").getChildFile (name).loadFileAsData (mb);
    const auto* p = static_cast<const uint8_t*> (mb.getData());
    return Bytes (p, p + mb.getSize());
}
} // namespace

TEST (MidiFileRead, Division96ConvertsDeltasExactly)
{
    // Ticks are converted to 480 a quarter, so at division 96 each counts for 5: the delta of 24
    // becomes 120.
    Bytes events { 0x00, 0x90, 60, 90, 24, 0x80, 60, 0 };
    // 96 steps of one tick add up to one quarter, 480. Converting them singly must lose nothing
    // along the way.
    for (int i = 0; i < 96; ++i)
        Append (events, { 0x01, 0xb0, 1, (uint8_t) i });
    const auto ev = ReadTrack (File (1, 96, { events }), 0);
    // The two note events and 96 controllers; the end-of-track event that File adds ends the
    // reading and is not returned.
    ASSERT_EQ (ev.size(), 98u);
    EXPECT_EQ (ev[1].tick, 120);
    EXPECT_EQ (ev.back().tick, 120 + 480);
}

TEST (MidiFileRead, RunningStatusCarriesAcrossMetaButNotIntoTheNextTrack)
{
    // A note-on for 60, an empty text event, then 0x3e 0x40 with no status byte of their own. They
    // must read as a note-on for 62, although a meta event stands between.
    const Bytes t0 { 0x00, 0x90, 0x3c, 0x40, 0x00, 0xff, 0x01, 0x00, 0x00, 0x3e, 0x40 };
    const auto ev = ReadTrack (File (1, 480, { t0 }), 0);
    ASSERT_EQ (ev.size(), 3u);
    EXPECT_EQ (ev[0].status, 0x90);
    EXPECT_EQ (ev[0].data1, 60);
    EXPECT_EQ (ev[1].status, 0xff);
    EXPECT_EQ (ev[1].meta, 0x01);
    EXPECT_EQ (ev[2].status, 0x90);
    EXPECT_EQ (ev[2].data1, 62);
    // a second track that starts on data bytes has no status to take over
    const auto second = ReadTrack (File (1, 480, { t0, Bytes { 0x00, 0x3e, 0x40 } }), 1);
    EXPECT_TRUE (second.empty());
}

TEST (MidiFileRead, KeySignatureCodes)
{
    struct Case
    {
        uint8_t sf;
        int key;
    };
    // The file's byte is signed: 0xfd is -3, three flats. Flats keep their count as key 1 to 7 and
    // sharps follow from 8, so two sharps give 9 and seven give 14.
    for (const Case c : { Case { 0xfd, 3 }, Case { 0x02, 9 }, Case { 0x00, 0 }, Case { 0xf9, 7 }, Case { 0x07, 14 } })
    {
        SCOPED_TRACE (c.sf);
        int result = -1;
        // The key stands in the conductor, while the slot belongs to the second track, which has
        // the note; the slot must take the conductor's key.
        const auto info = Prescan (File (1, 480, { Bytes { 0x00, 0xff, 0x59, 0x02, c.sf, 0x00 },
                                                   Bytes { 0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0 } }),
                                   result);
        ASSERT_EQ (result, 0);
        EXPECT_EQ (info->slots[0].key, c.key);
    }
}

TEST (MidiFileRead, HeadersThatAreRefused)
{
    // Starts at 0, the value for success, so the first refusal must really be written by the call.
    int result = 0;
    Prescan (File (2, 480, { Bytes {} }), result);
    EXPECT_EQ (result, 3);
    Bytes noMagic = File (1, 480, { Bytes {} });
    noMagic[0] = 'X';
    Prescan (noMagic, result);
    EXPECT_EQ (result, 3);
    Prescan (File (1, 0, { Bytes {} }), result);
    EXPECT_EQ (result, 3);
    // A set top bit means time code: 0xe7 is -25, for 25 frames a second, and 0x28 is 40 ticks a
    // frame.
    Prescan (File (1, 0xe728, { Bytes {} }), result); // time-code division
    EXPECT_EQ (result, 3);
    // The counterpart that is accepted: an empty track alone is no ground for refusal.
    Prescan (File (0, 480, { Bytes {} }), result);
    EXPECT_EQ (result, 0);
}

TEST (MidiFileRead, TwoHundredTracksReadAs129)
{
    int result = -1;
    const auto info = Prescan (LoadFixture ("tracks200.mid"), result);
    ASSERT_EQ (result, 0);
    // The conductor and 128 music tracks. Slots leave out the conductor, so slot 127 is file track
    // 128.
    EXPECT_EQ (info->header.numTracks, 129);
    EXPECT_EQ (info->declaredTracks, 200);
    EXPECT_EQ (info->slotCount, 128);
    EXPECT_EQ (info->slots[127].fileTrack, 128);

    // the options dialog lists what was read and tells how many tracks the file had beyond it
    CImportDlg dlg (*info);
    // The dialog is never shown here, so its controls are made by hand before they are inspected.
    dlg.CreateControls();
    EXPECT_EQ (dlg.getWidth(), 708);
    EXPECT_EQ (dlg.m_table.getBounds(), juce::Rectangle<int> (16, 80, 608, 460));
    // The 72 is the 200 declared tracks less the 128 slots.
    EXPECT_EQ (dlg.m_label.getText(), "Note: The number of tracks that can be read was reduced by 72");
}

TEST (MidiFileRead, FormatZeroSlotsPerChannelWithOwnVolume)
{
    int result = -1;
    const auto info = Prescan (LoadFixture ("type0_two_channels.mid"), result);
    ASSERT_EQ (result, 0);
    ASSERT_EQ (info->slotCount, 2);
    EXPECT_TRUE (info->mapChannelsToStaves);
    EXPECT_EQ (info->slots[0].channel, 0);
    // Channels count from 0, so 9 is MIDI channel 10, the drums.
    EXPECT_EQ (info->slots[1].channel, 9);
    EXPECT_EQ (info->slots[0].GetName(), "Acoustic Grand Piano");
    EXPECT_EQ (info->slots[1].GetName(), "Bass Drum 1"); // a single drum sound
    EXPECT_EQ (info->slots[0].channels[0].volume, 100);
    EXPECT_EQ (info->slots[1].channels[0].volume, 70);
    EXPECT_EQ (info->slots[0].channels[0].notes, 4);
    // note list of the whole file, lengths matched by pitch
    ASSERT_EQ (info->notes.size(), 8u);
    for (const auto& n : info->notes)
        EXPECT_EQ (n.length, 480);
    EXPECT_EQ (info->barCount, 1); // the last note-offs on the bar line open no bar
}

TEST (MidiFileRead, KaraokeNamesAndLyrics)
{
    int result = -1;
    const auto info = Prescan (LoadFixture ("karaoke.mid"), result);
    ASSERT_EQ (result, 0);
    EXPECT_TRUE (info->file->m_bKaraoke);
    ASSERT_EQ (info->slotCount, 2);
    EXPECT_EQ (info->slots[0].GetName(), "Lyrics"); // "@L" names the words track
    EXPECT_TRUE (info->slots[0].hasLyrics);
    EXPECT_EQ (info->slots[1].GetName(), "Melody");
}

TEST (MidiFileRead, FormatOneNamesFromProgramsAndOneTrackOfTwoChannelsMapsThem)
{
    int result = -1;
    // The second track has no name event and plays on channels 0 and 1. Its slot is therefore
    // named after program 40, the violin, and the two channels in a single track switch on the
    // mapping to staves.
    const auto info = Prescan (File (1, 480, { Bytes {}, Bytes { 0x00, 0xc0, 40, 0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0,
                                                                 0x00, 0x91, 48, 64, 0x10, 0x81, 48, 0 } }),
                               result);
    ASSERT_EQ (result, 0);
    EXPECT_TRUE (info->mapChannelsToStaves);
    EXPECT_EQ (info->slots[0].GetName(), "Violin");
    EXPECT_EQ (info->slots[0].channels[0].program, 40);
}

TEST (MidiFileRead, NoteOffsMatchTheOldestOpenNoteAndSkipZeroLengths)
{
    int result = -1;
    // 60 on and off at once (zero length: the note stays open), off 16 later; then two 62s
    const auto info = Prescan (File (0, 480, { Bytes { 0x00, 0x90, 60, 64, 0x00, 0x80, 60, 0, 0x10, 0x80, 60, 0,
                                                       0x00, 0x90, 62, 64, 0x10, 0x90, 62, 64, 0x10, 0x80, 62, 0,
                                                       0x10, 0x80, 62, 0 } }),
                               result);
    ASSERT_EQ (result, 0);
    ASSERT_EQ (info->notes.size(), 3u);
    EXPECT_EQ (info->notes[0].length, 16);
    EXPECT_EQ (info->notes[1].length, 32);
    EXPECT_EQ (info->notes[2].length, 32);
}

namespace
{
struct TDamage
{
    const char* what;
    Bytes bytes;
    int result; // -1: either 0 or 3
};

// The intact file that several cases damage: a 4/4 conductor and a named track with one quarter
// note.
Bytes Sound()
{
    return File (1, 480, { Bytes { 0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 },
                           Bytes { 0x00, 0xff, 0x03, 0x02, 'P', 'n', 0x00, 0x90, 60, 64, 0x83, 0x60, 0x80, 60, 0 } });
}
} // namespace

TEST (MidiFileRead, DamagedFiles)
{
    std::vector<TDamage> cases;
    const Bytes sound = Sound();
    // Cuts the file at each length from 0 to one byte short. The outcome depends on where the cut
    // falls, so both results are allowed.
    for (size_t n = 0; n < sound.size(); ++n)
        cases.push_back ({ "cut", Bytes (sound.begin(), sound.begin() + (long) n), -1 });
    {
        Bytes b = sound;
        // Byte 21 is the low byte of the first track's length. It now claims 127 bytes in a file
        // that is only 61 bytes long.
        b[14 + 7] = 0x7f; // first track's length far past the end
        cases.push_back ({ "chunk length past the end", b, 3 });
    }
    // The length of 3 ends inside the first note-on, and the header promises a second track that
    // does not follow.
    cases.push_back ({ "chunk length short", [] {
                          Bytes b = Header (1, 2, 480);
                          Append (b, { 'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0 });
                          return b;
                      }(),
                       -1 });
    // A delta may take four bytes at most; here four continuation bytes are followed by a fifth.
    cases.push_back ({ "five-byte delta", File (1, 480, { Bytes { 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 64 } }), 0 });
    cases.push_back ({ "meta length past the end", File (1, 480, { Bytes { 0x00, 0xff, 0x01, 0x7f, 'a' } }), 0 });
    // The length bytes decode to 33554431, while one text byte and the end-of-track event are all
    // that follow.
    cases.push_back ({ "meta length huge", File (1, 480, { Bytes { 0x00, 0xff, 0x01, 0x8f, 0xff, 0xff, 0x7f, 'a' } }), 0 });
    cases.push_back ({ "sysex length past the end", File (1, 480, { Bytes { 0x00, 0xf0, 0x40, 0x7e } }), 0 });
    cases.push_back ({ "track count 65535", [] {
                          Bytes b = Header (1, 65535, 480);
                          Append (b, Track ({ 0x00, 0x90, 60, 64 }));
                          return b;
                      }(),
                       3 });
    // A numerator of 0 would make a measure of no length. The note at 0x8f 0x00 = 1920 ticks makes
    // the scan count measures up to it.
    cases.push_back ({ "numerator 0", File (1, 480, { Bytes { 0x00, 0xff, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08 },
                                                      Bytes { 0x8f, 0x00, 0x90, 60, 64 } }),
                       0 });
    cases.push_back ({ "byte 3 is 0", File (1, 480, { Bytes { 0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x00, 0x10, 0xff, 0x01, 0x00 } }), 0 });
    cases.push_back ({ "byte 3 is 9", File (1, 480, { Bytes { 0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x09, 0x10, 0xff, 0x01, 0x00 } }), 0 });
    // A power of 31 asks for a denominator of 2 to the 31st, again with a note at tick 1920 to be
    // reached.
    cases.push_back ({ "byte 1 is 31", File (1, 480, { Bytes { 0x00, 0xff, 0x58, 0x04, 0x04, 0x1f, 0x18, 0x08 },
                                                       Bytes { 0x8f, 0x00, 0x90, 60, 64 } }),
                       0 });
    cases.push_back ({ "short time signature", File (1, 480, { Bytes { 0x00, 0xff, 0x58, 0x01, 0x04 } }), 0 });
    // The end-of-track event is left out, so the karaoke text is the very end of the data and
    // nothing follows it to stop a reader.
    cases.push_back ({ "karaoke text last", [] {
                          Bytes b = Header (1, 2, 480);
                          Append (b, Track ({}));
                          Append (b, Track ({ 0x00, 0xff, 0x03, 0x02, '@', 'K', 0x00, 0xff, 0x01, 0x02, 'l', 'a' }, false));
                          return b;
                      }(),
                       0 });
    cases.push_back ({ "lyrics in the conductor", File (1, 480, { Bytes { 0x00, 0xff, 0x05, 0x02, 'l', 'a', 0x00, 0xff, 0x01, 0x02, 'l', 'a' },
                                                                  Bytes { 0x00, 0x90, 60, 64 } }),
                       0 });
    cases.push_back ({ "data before any status", File (1, 480, { Bytes { 0x00, 0x3c, 0x40 } }), 0 });
    // The largest delta four bytes can hold, 268435455 ticks. The file is still taken, so the bar
    // count must stay within the limit checked below.
    cases.push_back ({ "delta to the far future", File (1, 480, { Bytes { 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 64 } }), 0 });
    // Byte 7 is the low byte of the header's length, normally 6.
    cases.push_back ({ "header length 0", [] {
                          Bytes b = Sound();
                          b[7] = 0;
                          return b;
                      }(),
                       3 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + " " + juce::String ((int) c.bytes.size()));
        // a copy of exactly the file's size, so that ASan sees any read past its end
        auto heap = std::make_unique<uint8_t[]> (c.bytes.size() + 1);
        std::copy (c.bytes.begin(), c.bytes.end(), heap.get());
        int result = -1;
        const auto info = Prescan (Bytes (heap.get(), heap.get() + c.bytes.size()), result);
        if (c.result >= 0)
            EXPECT_EQ (result, c.result);
        else
            EXPECT_TRUE (result == 0 || result == 3) << result;
        // The info is only examined when the file was taken; after a refusal its contents are not
        // checked.
        if (result == 0)
        {
            EXPECT_LE (info->barCount, CMidiFile::kMaxBars);
            for (int i = 0; i < info->slotCount; ++i)
                EXPECT_LT (info->slots[i].channel, 16);
        }
    }
}
