// Scores exported as Standard MIDI Files: header, conductor, tracks, and round trips.
#include <gtest/gtest.h>
#include <algorithm>
#include "MidiImportFixture.h"
#include "playback/ExportMidiFile.h"
#include "score/CTrack.h"

using namespace midi_test;

namespace
{
// Turns small MIDI files into scores, exports them again and checks the bytes that come out. Score
// wraps a conductor and track bodies into a file and imports it through the base fixture; Export
// writes out.mid in the test folder and returns its contents; Chunk and Contains then narrow a
// check to one track and one run of bytes. The later tests cover failed writes, read from the
// message box log, and a full round trip that compares two imported scores and asks an outside
// reader about the exported file.
class MidiExport : public MidiImport
{
protected:
    // A one-track score made from a MIDI file (4/4 at 120 unless the conductor says else).
    std::unique_ptr<CScore> Score (const Bytes& conductor, const Bytes& track, int tracks = 1)
    {
        // Starts at -1 so that an import which leaves it unset does not pass as success.
        int err = -1;
        std::vector<Bytes> all { conductor };
        for (int i = 0; i < tracks; ++i)
            all.push_back (track);
        // The header's count takes in the conductor, so one music track gives 2.
        Bytes file = Header (1, (int) all.size(), 480);
        for (const auto& t : all)
            Append (file, Track (t));
        auto s = Import (file, &err);
        EXPECT_EQ (err, 0);
        return s;
    }
    Bytes Export (CScore& s)
    {
        const juce::File out = m_dir.getChildFile ("out.mid");
        EXPECT_TRUE (ExportMidiFile (&s, out));
        juce::MemoryBlock mb;
        out.loadFileAsData (mb);
        const auto* p = static_cast<const uint8_t*> (mb.getData());
        return Bytes (p, p + mb.getSize());
    }
    static bool Contains (const Bytes& hay, const Bytes& needle)
    {
        // Matches at any offset, without regard to where events begin, so a needle should be long
        // enough not to turn up by chance.
        return std::search (hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
    }
    // The bytes of track chunk n.
    static Bytes Chunk (const Bytes& file, int n)
    {
        // The first chunk starts after the 14 header bytes: tag 4, length 4, data 6.
        size_t at = 14;
        for (int i = 0; at + 8 <= file.size(); ++i)
        {
            // The length is big-endian: 00 00 01 02 gives 258. Widening to size_t before the shift
            // keeps a high top byte from overflowing int.
            const size_t len = (size_t) file[at + 4] << 24 | (size_t) file[at + 5] << 16 | (size_t) file[at + 6] << 8 | file[at + 7];
            // The end is held to the file's size, so a length that runs too far gives a shorter
            // result and no read outside the buffer.
            if (i == n)
                return Bytes (file.begin() + (long) at + 8, file.begin() + (long) std::min (file.size(), at + 8 + len));
            at += 8 + len;
        }
        // Too few chunks give an empty result, which the muted track test relies on.
        return {};
    }
};

// A 4/4 time signature at delta 0. The denominator is stored as a power of two, so 0x02 means 4.
const Bytes kMeter44 { 0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 };
// Lays quarter notes end to end. The delta 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one quarter at
// the division of 480 used by Score.
Bytes Quarters (std::initializer_list<int> pitches, int velocity = 80)
{
    Bytes t;
    for (int p : pitches)
        Append (t, { 0x00, 0x90, (uint8_t) p, (uint8_t) velocity, 0x83, 0x60, 0x80, (uint8_t) p, 0 });
    return t;
}
} // namespace

TEST_F (MidiExport, HeaderAndConductorOfOneTrackAt120)
{
    Bytes c = kMeter44;
    Append (c, Tempo (500000));
    auto s = Score (c, Quarters ({ 60, 62, 64, 65 }));
    const Bytes f = Export (*s);
    // Format 1, two tracks, and a division of 0x01e0 = 480.
    const Bytes head { 0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xe0 };
    ASSERT_GE (f.size(), head.size());
    EXPECT_TRUE (std::equal (head.begin(), head.end(), f.begin()));
    const Bytes conductor = Chunk (f, 0);
    // Compared whole, so the order is fixed too: name, meter, tempo, end of track. The name "test"
    // comes from test.mid, the file Import writes, and 0x07a120 is 500000 microseconds.
    const Bytes expected { 0x00, 0xff, 0x03, 0x04, 't', 'e', 's', 't', 0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
                           0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x2f, 0x00 };
    EXPECT_EQ (conductor, expected);
    const Bytes track = Chunk (f, 1);
    EXPECT_TRUE (Contains (track, { 0x90, 60, 80 }));
    EXPECT_TRUE (Contains (track, { 0xff, 0x59, 0x02, 0x00, 0x00 })); // the track's key at tick 0
    EXPECT_TRUE (Contains (track, { 0xff, 0x2f, 0x00 }));
}

TEST_F (MidiExport, TempoAndMeterBytes)
{
    auto s = Score (kMeter44, Quarters ({ 60 }));
    // Tempos are held in hundredths of a beat per minute, so this is 90. The expected 0x0a2c24 is
    // 666660 microseconds, slightly under the exact 666666.7, so the check also fixes the
    // rounding.
    s->GetBar (0)->m_tempo = 9000;
    EXPECT_TRUE (Contains (Chunk (Export (*s), 0), { 0xff, 0x51, 0x03, 0x0a, 0x2c, 0x24 }));
    struct Case
    {
        int top, bot, dd;
    };
    // The dd values are the denominators' powers of two: 2 gives 1, 1 gives 0 and 8 gives 3.
    for (const Case c : { Case { 3, 2, 1 }, Case { 4, 1, 0 }, Case { 6, 8, 3 } })
    {
        SCOPED_TRACE (c.bot);
        TMeter& m = s->GetBar (0)->m_meter;
        m.topNum = (uint8_t) c.top;
        m.botNum = (uint8_t) c.bot;
        m.Recalc();
        EXPECT_TRUE (Contains (Chunk (Export (*s), 0), { 0xff, 0x58, 0x04, (uint8_t) c.top, (uint8_t) c.dd }));
    }
}

TEST_F (MidiExport, MutedTrackIsNeitherWrittenNorCounted)
{
    auto s = Score (kMeter44, Quarters ({ 60 }), 2);
    ASSERT_EQ (s->GetNumTracks(), 2);
    s->GetTrack (1)->m_flags |= CTrack::kMute;
    const Bytes f = Export (*s);
    // Byte 11 is the low byte of the header's track count: the conductor and the one track still
    // heard.
    EXPECT_EQ (f[11], 2);
    EXPECT_TRUE (Chunk (f, 2).empty());
}

TEST_F (MidiExport, FailedExportKeepsTheOldFile)
{
    auto s = Score (kMeter44, Quarters ({ 60 }));
    EXPECT_FALSE (ExportMidiFile (s.get(), m_dir.getChildFile ("no such folder/x.mid")));
    ASSERT_FALSE (CModalSeam::GetLog().empty());
    EXPECT_EQ (CModalSeam::GetLog().back().title, "File Write Error");
    EXPECT_EQ (CModalSeam::GetLog().back().message, "Unknown Error");
    const juce::File dir = m_dir.getChildFile ("locked");
    dir.createDirectory();
    const juce::File old = dir.getChildFile ("old.mid");
    old.replaceWithText ("old contents");
    dir.setReadOnly (true);
    // The first failure has already logged a box, so only a larger log proves that the second one
    // reported too.
    const int before = (int) CModalSeam::GetLog().size();
    const bool ok = ExportMidiFile (s.get(), old);
    // Made writable again before any check can leave the test, so the folder can be cleaned up.
    dir.setReadOnly (false);
    if (ok)
        GTEST_SKIP() << "the folder could not be made read-only (running as root)";
    EXPECT_EQ (old.loadFileAsString(), "old contents");
    ASSERT_GT ((int) CModalSeam::GetLog().size(), before);
    EXPECT_EQ (CModalSeam::GetLog().back().title, "File Write Error");
}

TEST_F (MidiExport, RoundTripKeepsNotesTemposMetersAndKeys)
{
    juce::MemoryBlock mb;
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("midi/type1_round_trip.mid").loadFileAsData (mb));
    const auto* p = static_cast<const uint8_t*> (mb.getData());
    int err = -1;
    // The first import is the yardstick: score is compared with score, so whatever the import
    // itself rounds does not count as a loss in the export.
    auto first = Import (Bytes (p, p + mb.getSize()), &err);
    ASSERT_EQ (err, 0);
    const Bytes exported = Export (*first);
    auto second = Import (exported, &err);
    ASSERT_EQ (err, 0);
    ASSERT_EQ (second->GetNumTracks(), first->GetNumTracks());
    for (int t = 0; t < first->GetNumTracks(); ++t)
    {
        SCOPED_TRACE (t);
        EXPECT_EQ (Heads (*second, t), Heads (*first, t));
        EXPECT_EQ (second->GetTrack (t)->m_key, first->GetTrack (t)->m_key);
    }
    ASSERT_EQ (second->GetNumBars(), first->GetNumBars());
    for (int b = 0; b < first->GetNumBars(); ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_EQ (second->GetBar (b)->m_meter.topNum, first->GetBar (b)->m_meter.topNum);
        EXPECT_EQ (second->GetBar (b)->GetQuarterTempo(), first->GetBar (b)->GetQuarterTempo());
        EXPECT_EQ (CountItems (*second, 0, KEYSIG_OBJ), CountItems (*first, 0, KEYSIG_OBJ));
    }
    // velocities survive in the raw played values of the notated heads
    std::vector<int> v1, v2;
    // Looks only at the first head of each note on track 0.
    for (auto* s : { first.get(), second.get() })
        for (int b = 0; b < s->GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextItem (it, NOTE_OBJ);)
                (s == first.get() ? v1 : v2).push_back (static_cast<CRawNote*> (it)->GetHead (0)->onVelocity);
    EXPECT_EQ (v1, v2);
    // Ties the equal lists to a known velocity, so that both being wrong in the same way would
    // show.
    EXPECT_EQ (v1.front(), 40);

    // another program reads the same notes
    const juce::File out = m_dir.getChildFile ("out.mid");
    juce::ChildProcess py;
    // Needs python3 with the mido package at this path. The script sums the deltas of each track
    // into absolute ticks and prints track, tick, key and velocity; a note-on with velocity 0 is
    // left out, as it means a note-off.
    ASSERT_TRUE (py.start (juce::StringArray { "/usr/bin/python3", "-c",
                                               "import mido,sys\n"
                                               "for i,t in enumerate(mido.MidiFile(sys.argv[1]).tracks):\n"
                                               "  n=0\n"
                                               "  for m in t:\n"
                                               "    n+=m.time\n"
                                               "    if m.type=='note_on' and m.velocity>0: print(i,n,m.note,m.velocity)\n",
                                               out.getFullPathName() }));
    // Reading until the process ends comes first, so that the exit code below is final.
    const juce::String text = py.readAllProcessOutput();
    EXPECT_EQ (py.getExitCode(), 0u);
    juce::StringArray lines;
    lines.addLines (text.trim());
    EXPECT_EQ (lines.size(), 28) << text;
    // Track 0 is the conductor, so this is the first music track: key 72 at tick 0 with velocity
    // 40.
    EXPECT_TRUE (lines.contains ("1 0 72 40")) << text;
    EXPECT_TRUE (lines.contains ("2 0 48 40")) << text;
}
