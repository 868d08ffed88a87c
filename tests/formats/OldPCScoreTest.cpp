/*
 * Feeds PC version-2 score files, built byte by byte, to the PC reader and checks the tracks,
 * measures, items and titles it produces. BuildPc supplies a small good document; tests switch on
 * extra records through TPcOptions or overwrite bytes in the result, then read it through a file
 * on disk. Single bad beam records must cost only themselves, while broken headers and counts
 * refuse the file with code 3. The consent test goes through OpenScore, and the fuzz test also
 * runs the Mac reader.
 */
#include <gtest/gtest.h>
#include "../score/DocumentFixture.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "formats/ReadMacScoreFile.h"
#include "formats/ReadPCScoreFile.h"
#include "items/CBarNumber.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CHead.h"
#include "items/CTextJumper.h"
#include "items/CRawNote.h"
#include "support/TestDocumentHost.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TTitleItem.h"
#include "support/OldScoreBuilders.h"

using namespace oldfiles;

namespace
{

class OldPCScoreTest : public DocumentTest
{
protected:
    // The name is fixed, so each call replaces the file before it; a score has to be read before
    // the next Write.
    juce::File Write (const TBytes& b)
    {
        const auto file = File ("old2.kst");
        file.replaceWithData (b.b.data(), b.b.size());
        return file;
    }
    int Read (CScore& s, const TBytes& b)
    {
        try
        {
            return ReadPCScoreFile (s, Write (b), &gScreenArtist, {});
        }
        catch (TError e)
        {
            return (int) e;
        }
    }
    // Needed by the fuzz test, whose inputs are for both readers; a thrown code becomes the result
    // just as in Read.
    int ReadMac (CScore& s, const TBytes& b)
    {
        try
        {
            return ReadMacScoreFile (s, Write (b), &gScreenArtist, {});
        }
        catch (TError e)
        {
            return (int) e;
        }
    }
};

} // namespace

TEST_F (OldPCScoreTest, ReadsTracksMeasuresNotesAndTitles)
{
    CScore s;
    s.m_bPreviewOnly = true;
    ASSERT_EQ (Read (s, BuildPc().file), 0);
    // The flag for separations and the one for their side are checked together, since a single
    // byte of the file decides both.
    EXPECT_FALSE (s.m_bSeparations) << "byte 6 of 2: the marks on the right";
    EXPECT_TRUE (s.m_separationsRight);
    EXPECT_EQ (s.m_multiRestPct, 80);
    ASSERT_EQ (s.GetNumTracks(), 1);
    ASSERT_EQ (s.GetNumBars(), 2);
    const CTrack& t = *s.GetTrack (0);
    EXPECT_EQ (t.GetName (true), "Oboe");
    EXPECT_GE (t.m_uniqueId, 0) << "each track gets the score's next track id";
    EXPECT_EQ (t.m_trackType, 4);
    EXPECT_EQ (t.m_numVoices, 3);
    EXPECT_EQ (t.m_capo, 2);
    EXPECT_EQ (t.m_numStrings, 5);
    // Only the low byte is compared, because m_staffFlags holds further flags, such as the one for
    // bar numbers.
    EXPECT_EQ (t.m_staffFlags & 0xff, 0xff);
    EXPECT_EQ (s.GetBar (0)->m_meter.topNum, 3);
    EXPECT_EQ (s.GetBar (0)->m_tempo, 9000);
    EXPECT_EQ (s.GetLine (0)->GetStaff (0)->m_lyricOffsets[0], -5);

    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ));
    auto* note = static_cast<CRawNote*> (it);
    EXPECT_EQ (note->GetVoice(), 1);
    EXPECT_TRUE (note->StemIsUp());
    // Asserted, not just expected, because GetHead (0) below is only meaningful if the note has a
    // head.
    ASSERT_EQ (note->m_numParts, 1);
    EXPECT_EQ (note->GetHead (0)->pitch, 72);
    EXPECT_EQ (note->GetHead (0)->onVelocity, 100);
    EXPECT_EQ (note->GetHead (0)->clocks, 480);
    // The converted note's stored length must match the length calculated from its contents.
    EXPECT_EQ (note->GetLength(), note->CalcLength());
    it = nullptr;
    EXPECT_TRUE (s.GetTrkBar (0, 1)->GetNextItem (it, REST_OBJ));

    // the unknown chunk before the titles is skipped
    TTitleItem title;
    s.GetTitleItem (0, &title);
    EXPECT_EQ (TTitleItem::GetLine (title, 0), "Etude");
}

TEST_F (OldPCScoreTest, MeasureNumbersAndJumpers)
{
    CScore s;
    s.m_bPreviewOnly = true;
    TPcOptions o;
    o.barItems = true;
    ASSERT_EQ (Read (s, BuildPc (o).file), 0);
    CBar& bar = *s.GetBar (0);
    CBarNumber* number = CBarNumber::GetRulingItem (&bar, true);
    ASSERT_NE (number, nullptr);
    EXPECT_EQ (number->m_track, 0);
    EXPECT_EQ (number->m_vOffset, -300);
    EXPECT_TRUE (number->Has (CBarNumber::kShowEnclosure));
    // Besides the number item in the bar, the first track's own flag for drawing bar numbers must
    // be on after reading.
    EXPECT_NE (s.GetTrack (0)->m_staffFlags & CTrack::kDrawBarNumbers, 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (bar.GetNextItem (it, ENDING_OBJ));
    auto* ending = static_cast<CEnding*> (it);
    // The length is spelled out as a number, here and for the jumper below, so a change to the
    // size of either record makes this test fail.
    EXPECT_EQ (ending->GetLength(), 114);
    EXPECT_EQ (juce::String (ending->m_text), "1.");
    EXPECT_EQ (ending->m_startHOffset, 10);
    EXPECT_EQ (ending->m_textVOffset, 70);
    // Back to the start of the bar's list, so the jumper is found whether it stands before or
    // after the ending.
    it = nullptr;
    ASSERT_TRUE (bar.GetNextItem (it, TEXTJUMPER_OBJ));
    auto* jumper = static_cast<CTextJumper*> (it);
    EXPECT_EQ (jumper->GetLength(), 86);
    EXPECT_EQ (juce::String (jumper->m_text), "D.C.");
    EXPECT_EQ (jumper->m_font.size, 8); // 12 points, shrunk to 70 % as older fonts are
    EXPECT_EQ (jumper->m_codaHOffset, 50);
}

// Opens the same file twice, refusing first and agreeing second, which also shows that a refusal
// leaves the file fit to be opened again.
TEST_F (OldPCScoreTest, OpensWithConsentCancelReadsNothing)
{
    const auto file = Write (BuildPc().file);
    {
        // The inner block ends this host's life before the next one is created, so its refusing
        // answer cannot reach the second opening.
        CTestDocumentHost host;
        host.press = [] (const CTestDocumentHost::TMessage&) { return 2; };
        int code = -1;
        auto s = OpenScore (file, &code);
        EXPECT_EQ (code, kErrCancelled);
        EXPECT_EQ (s->GetNumBars(), 0);
    }
    CTestDocumentHost host; // answers with the first button
    int code = -1;
    auto s = OpenScore (file, &code);
    ASSERT_EQ (code, 0);
    // untitled (the name a new score has): Save asks for a name
    EXPECT_EQ (s->GetFile(), juce::File());
    EXPECT_EQ (s->GetDisplayName (0), juce::translate ("untitled"));
    // The converted score has no file of its own, so the test picks the path; the changed
    // extension keeps the old .kst from being overwritten.
    const juce::File saved = file.withFileExtension (".kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    int again = -1;
    auto reread = OpenScore (saved, &again);
    ASSERT_EQ (again, 0);
    EXPECT_EQ (reread->GetTrack (0)->GetName (true), "Oboe");
    CScoreItem* it = nullptr;
    EXPECT_TRUE (reread->GetTrkBar (0, 0)->GetNextItem (it, NOTE_OBJ));
}

// Unlike the Mac reader, which answers 10 for damage inside a recognised file, this one is
// expected to answer 3 for each field broken here.
TEST_F (OldPCScoreTest, DamagedFilesGiveTheirCode)
{
    const TPcFile good = BuildPc();
    // a file cut anywhere is read as far as it goes or refused; never read past
    for (int at : good.arrayStarts)
        for (int d : { 0, 1, 7, 15, 40 })
        {
            // Resizing to the file's length or more would not cut it: the bytes would stay whole
            // or gain zeros at the end.
            if (at + d >= good.file.Size())
                continue;
            TBytes b = good.file;
            b.b.resize ((size_t) (at + d));
            CScore s;
            s.m_bPreviewOnly = true;
            const int code = Read (s, b);
            // Both answers are allowed because the result depends on where the cut falls. Read
            // turns thrown codes into results, so any other code thrown on the way fails here too.
            EXPECT_TRUE (code == 0 || code == 3) << "cut at " << at + d << " gave " << code;
        }
    TBytes noScore = good.file;
    // Overwrites the four-letter name of the first array, without which the file is not taken for
    // a score.
    std::memcpy (noScore.b.data() + good.arrayStarts[0], "SCOX", 4);
    CScore s0;
    s0.m_bPreviewOnly = true;
    EXPECT_EQ (Read (s0, noScore), 3);

    struct TCase
    {
        const char* name;
        int offset;
        int value;
    };
    // Start of the score record's fields, 8 bytes into the first array; the track count is at byte
    // 16 from here and the measure count at byte 22.
    const int scor = good.arrayStarts[0] + 8;
    // The values stay within a signed 16-bit field, 0x7fff being the largest. Zero and negative
    // counts are included because a check against an upper limit alone would let them through.
    const std::vector<TCase> cases {
        { "header size huge", 4, 0x7fff },
        { "score record size huge", good.arrayStarts[0] + 6, 0x7fff },
        { "tracks 0", scor + 16, 0 },
        { "tracks huge", scor + 16, 20000 },
        { "measures huge", scor + 22, 30000 },
        { "track array count beyond the tracks", good.arrayStarts[1] + 6, 5 },
        { "measure array count negative", good.arrayStarts[4] + 6, -1 },
        { "track-bar bytes past the end", good.arrayStarts[5] + 16 + 4, 0x7fff },
    };
    for (const auto& c : cases)
    {
        TBytes b = good.file;
        b.PutS16 (c.offset, c.value);
        CScore s;
        s.m_bPreviewOnly = true;
        EXPECT_EQ (Read (s, b), 3) << c.name;
    }
}

// A beam keeps its slot and ends in its first segment: a record without one, or with more than
// it holds, is dropped and the rest of the file read (a beam of none wrote its slot over the
// record after it).
TEST_F (OldPCScoreTest, BeamRecordsHoldTheirSegments)
{
    struct TCase
    {
        int segments;
        int fieldBytes; // from position 10; the first segment starts at field byte 6
        bool kept;
    };
    // Of 22 field bytes, 16 remain after the first 6. They hold the one segment of the first case
    // but not the two of the last. The middle cases claim no segment, once with spare bytes behind
    // the fields and once with none.
    const TCase cases[] = { { 1, 22, true }, { 0, 22, false }, { 0, 6, false }, { 2, 22, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.segments << " segments in " << c.fieldBytes << " bytes");
        TBytes fields = LE();
        fields.S16 (0); // beam flags
        fields.U8 (c.segments);
        // The flags and the count already take 3 bytes, so the zeros fill up the rest: 19 for a
        // size of 22, or 3 for a size of 6.
        fields.Zero (c.fieldBytes - 3);
        TPcOptions o;
        o.trackItems = PcItem (BEAM_OBJ, 1, 0, 0, fields);
        CScore s;
        s.m_bPreviewOnly = true;
        ASSERT_EQ (Read (s, BuildPc (o).file), 0);
        CScoreItem* it = nullptr;
        ASSERT_EQ (s.GetTrkBar (0, 0)->GetNextItem (it, BEAM_OBJ), c.kept);
        if (c.kept)
        {
            EXPECT_EQ (it->GetNumParts(), 1);
            EXPECT_EQ (it->GetLength(), it->CalcLength());
        }
        it = nullptr;
        int items = 0;
        // Status 0 matches items of any kind. The call that reaches the end record returns false
        // but leaves the pointer on it, which is why the pointer can be checked after the loop.
        while (s.GetTrkBar (0, 0)->GetNextItem (it, 0))
            ++items;
        EXPECT_EQ (items, c.kept ? 2 : 1); // the note and the beam, then the end record
        EXPECT_TRUE (static_cast<CBarItem*> (it)->IsEOB());
        // Guards the list as a whole: dropping a beam must not disturb the records around it.
        EXPECT_TRUE (s.GetTrkBar (0, 0)->GetItems()->IsWellFormed());
    }
}

// Inputs that once made a reader fail under the sanitizers: each is read to an answer.
TEST_F (OldPCScoreTest, FuzzFindingsReadToAnAnswer)
{
    auto files = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").findChildFiles (juce::File::findFiles, false, "*-pc.kst;*-mac.kst");
    // A missing or empty folder would give an empty list, and the loop would then pass without
    // reading a single file.
    ASSERT_FALSE (files.isEmpty());
    for (const auto& f : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (f.loadFileAsData (data));
        TBytes b;
        b.b.assign ((const uint8_t*) data.getData(), (const uint8_t*) data.getData() + data.getSize());
        CScore s;
        s.m_bPreviewOnly = true;
        // The end of the file name picks the reader. The bytes go through Write, so the reader
        // opens a copy and not the fixture.
        const int code = f.getFileName().endsWith ("-pc.kst") ? Read (s, b) : ReadMac (s, b);
        // Success, not recognised and damaged are all fine as answers; what counts is that the
        // reader returns one of them for these inputs.
        EXPECT_TRUE (code == 0 || code == 3 || code == 10) << f.getFileName() << " gave " << code;
    }
}

// Dynamics of the PC edition: the old play types pick the controller, and the kinds from 13 on
// move up by one (kind 13 is younger than these files).
TEST_F (OldPCScoreTest, DynamicsTakeTodaysPlayTypesAndKinds)
{
    struct TCase
    {
        int playType, index;
        int wantPlayType, wantCtrl, wantIndex;
    };
    // Third row traced: old play type 2 becomes play type 1, by controller, with MIDI controller
    // 1, and kind 13 becomes 14. In the fourth row kind 15 has no higher place to go and stays 15.
    const TCase cases[] = {
        { 0, 6, 1, 7, 6 },    // volume controller
        { 1, 6, 0, 7, 6 },    // velocity
        { 2, 13, 1, 1, 14 },  // modulation; a kind moved up
        { 3, 15, 1, 11, 15 }, // expression; the last kind stays the last
        { 5, 12, 1, 0, 12 },  // unknown: by controller, its own controller kept
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "play type " << c.playType << " kind " << c.index);
        TBytes fields = LE();
        fields.S16 (420);                       // vertical offset
        // The value fills the high byte and the kind the four bits below it: value 80 with kind 13
        // is 0x50d0. Four bits hold kinds up to 15.
        fields.S16 ((80 << 8) | (c.index << 4)); // value and kind
        fields.S16 (c.playType);
        // These zeros are also where the last case gets its controller 0: for an unknown play type
        // the record's own number is kept.
        fields.Zero (10);
        TPcOptions o;
        o.trackItems = PcItem (DYNAMIC_OBJ, 0, 0, 0, fields);
        CScore s;
        s.m_bPreviewOnly = true;
        ASSERT_EQ (Read (s, BuildPc (o).file), 0);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (s.GetTrkBar (0, 0)->GetNextItem (it, DYNAMIC_OBJ));
        const auto* d = static_cast<const CDynamic*> (it);
        EXPECT_EQ (d->m_playType, c.wantPlayType);
        EXPECT_EQ (d->m_ctrl, c.wantCtrl);
        EXPECT_EQ (d->m_index, c.wantIndex);
        EXPECT_EQ (d->m_value, 80);
        EXPECT_EQ (d->GetLength(), CDynamic::kLength);
    }
}
