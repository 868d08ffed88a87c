// Chord symbols of older documents: transposition, the bit order of older records, and the
// guitar frame each one becomes.
#include <gtest/gtest.h>
#include <cstring>
#include "app/Helpers.h"
#include "items/CChord.h"
#include "items/CGuitarFrame.h"
#include "score/ScoreGlobals.h"
#include "OldChunkBuilder.h"
#include "app/AppGlobals.h"
#include "formats/CChunkFile.h"
#include "libraries/CGuitarLib.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "support/TestDocumentHost.h"
#include "score/CTrkBar.h"
#include <vector>

namespace
{
CChord Chord (int root, int rootCode, int bass = 255, int bassCode = 0)
{
    CChord c;
    c.m_root = (uint8_t) root;
    c.SetRootCode (rootCode);
    c.m_bass = (uint8_t) bass;
    if (bass != 255)
    {
        c.m_chordFlags |= CChord::kHasBass;
        c.SetBassCode (bassCode);
    }
    return c;
}
} // namespace

TEST (Chord, TranspositionKeepsSpellingsSound)
{
    CChord c = Chord (0, 0);
    c.TransposeBy (nullptr, 1, 0); // augmented unison
    EXPECT_EQ (c.m_root, 0);
    EXPECT_EQ (c.GetRootCode(), 1);
    c.TransposeBy (nullptr, 1, 0); // C double sharp is written D
    EXPECT_EQ (c.m_root, 1);
    EXPECT_EQ (c.GetRootCode(), 0);

    CChord ce = Chord (0, 0, 2, 0);
    ce.TransposeBy (nullptr, 2, 2);
    EXPECT_EQ (ce.m_root, 1);
    EXPECT_EQ (ce.m_bass, 3);
    EXPECT_EQ (ce.GetBassCode(), 1); // D/F#

    for (int steps : { 7, -14 })
    {
        CChord same = Chord (4, 2, 6, 2);
        same.TransposeBy (nullptr, steps, 1);
        EXPECT_EQ (same.m_root, 4);
        EXPECT_EQ (same.m_bass, 6);
        EXPECT_EQ (same.GetRootCode(), 2);
    }
}

TEST (Chord, SemitonesAreSpelledInTheKeyOfTheStaffHandedIn)
{
    // the current staff stands in another key: the chord's own staff decides
    CStaff current;
    current.SetKey (9); // two sharps
    struct Case
    {
        int key, root, code;
    } cases[] = { { 0, 0, 1 }, { 3, 1, 2 }, { 9, 0, 1 } }; // C -> C#, Db in three flats, C# in two sharps
    for (const Case& k : cases)
    {
        CStaff own;
        own.SetKey (k.key);
        current.SetKey (k.key == 3 ? 9 : 3);
        CChord c = Chord (0, 0);
        c.TransposeBy (&own, 1, 2);
        EXPECT_EQ (c.m_root, k.root) << k.key;
        EXPECT_EQ (c.GetRootCode(), k.code) << k.key;
    }
}

TEST (Chord, OlderRecordsConvertFlags)
{
    // a PC record of a file before version 768, as its reader leaves the globals
    gFileVersion = 0;
    gMacFile = 0;
    CChord c = Chord (0, 0);
    // old order: bits 0-2 bass code, 3-5 root code, 6 bass below, 7 has bass
    c.m_chordFlags = (uint8_t) (2 | (1 << 3) | (1 << 6) | (1 << 7));
    c.m_kind = 265;
    Swap16 (c.m_kind);
    c.ConvertOld();
    EXPECT_EQ (c.GetRootCode(), 1);
    EXPECT_EQ (c.GetBassCode(), 2);
    EXPECT_EQ (c.m_chordFlags & 3, 3);
    EXPECT_EQ (c.m_kind, 265);
}

namespace
{
struct TOldFile
{
    explicit TOldFile (int version)
    {
        gFileVersion = version;
        gOldFile = version < 1024 ? 1 : 0;
        gMacFile = 0;
    }
    ~TOldFile()
    {
        gFileVersion = 0;
        gOldFile = 0;
    }
};

// An old chord record as stored: big-endian, flags in the old bit order (bits 0-2 bass code,
// 3-5 root code, 6 bass below, 7 has bass), offsets in the old unit; files from 1024 on add
// parentheses, duration and velocity.
juce::MemoryBlock OldChord (int root, int rootCode, int bass, int bassCode, int kind, bool below = false)
{
    const int length = gOldFile != 0 ? CChord::kOldLength : CChord::kLength;
    TBig r;
    r.S (length - 4 - (gOldFile != 0 ? 2 : 0));
    r.B (CHORD_OBJ);
    r.B (0);
    r.B (0);    // staff byte
    r.B (0);    // flags
    r.S (480);  // clock
    r.S (256);  // slot
    if (gOldFile == 0)
    {
        r.B (0);
        r.B (0);
    }
    r.B ((bass != 255 ? 0x80 : 0) | (below ? 0x40 : 0) | (rootCode << 3) | bassCode);
    r.B (gOldFile != 0 ? 0 : 1); // parentheses
    r.S (12);   // vOffset, old unit
    r.S (kind);
    r.B (root);
    r.B (bass);
    r.S (-24);  // hOffset, old unit
    if (gOldFile == 0)
    {
        r.S (960); // duration
        r.B (0);
        r.B (0);
        r.B (90);  // velocity
        r.B (0);
    }
    return r.m;
}

// The frames the chunk's records become in tb, read for `score` (none: read on their own).
std::vector<const CGuitarFrame*> ReadFrames (CTrkBar& tb, const juce::MemoryBlock& chunk, CScore* score = nullptr)
{
    juce::MemoryInputStream in (chunk, false);
    CChunkFile file (in);
    tb.Init (nullptr, 0, 0);
    tb.ReadItems (score, file);
    CScoreItem* chord = nullptr;
    EXPECT_FALSE (tb.GetNextItem (chord, CHORD_OBJ)) << "no chord record stays";
    std::vector<const CGuitarFrame*> frames;
    for (CScoreItem* p = nullptr; tb.GetNextItem (p, GUITARFRAME_OBJ);)
        frames.push_back (static_cast<const CGuitarFrame*> (p));
    return frames;
}

// The chord library's D major frame (id 145) while it lives.
struct TLibraryDMajor
{
    TLibraryDMajor()
    {
        CGuitarFrame d;
        d.root = d.bass = 2;
        d.type = 0; // major
        d.tuning = 0;
        d.fretPos[0] = 2;
        d.fretPos[1] = 3;
        d.fretPos[2] = 2;
        d.fretPos[3] = 0;
        d.fretPos[4] = d.fretPos[5] = -1;
        gGuitarLib.SetChordUniqueId (d);
        id = d.uniqueID;
        added = gGuitarLib.AddFrame (d) != nullptr;
    }
    ~TLibraryDMajor()
    {
        while (gGuitarLib.GetCount() > count)
            gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
    }
    const int count = gGuitarLib.GetCount();
    int id = 0;
    bool added = false;
};
} // namespace

// Reading an older document's measure rebuilds each chord symbol as a muted guitar frame at its
// place, taken from the chord library by root, bass and kind (retired kind ids as today's).
TEST (Chord, AnOlderDocumentsChordsAreReadAsGuitarFrames)
{
    const TLibraryDMajor library;
    ASSERT_EQ (library.id, 145);
    ASSERT_TRUE (library.added);

    for (int version : { 1023, 1100 })
    {
        SCOPED_TRACE (version);
        TOldFile state (version);
        CTrkBar tb;
        // D of the retired major id 265; B flat; an unknown kind on E over G sharp, bass below
        const auto frames = ReadFrames (tb, OldItemChunk ({ OldChord (1, 0, 255, 0, 265), OldChord (6, 2, 255, 0, 265),
                                                            OldChord (2, 0, 4, 1, 12345, true) }));
        ASSERT_EQ (frames.size(), 3u);
        const CGuitarFrame& f = *frames[0];
        EXPECT_EQ (f.GetLength(), CGuitarFrame::kLength);
        EXPECT_TRUE (f.IsMute());
        EXPECT_EQ (f.root, 2);
        EXPECT_EQ (f.bass, 2);
        EXPECT_EQ (f.fretPos[1], 3) << "the library's D major shape";
        EXPECT_FALSE (f.UsesInternalText());
        EXPECT_EQ (f.m_clock, 480);
        EXPECT_EQ (f.m_slot, 256);
        EXPECT_EQ (f.hOffset, -100);
        EXPECT_EQ (f.vOffset, 50);
        EXPECT_EQ (f.pageNumber, -1);
        EXPECT_EQ (f.alwaysShow, 0);
        EXPECT_EQ ((f.flags & CGuitarFrame::kShowParen) != 0, version >= 1024) << "parentheses only from 1024 on";

        EXPECT_EQ (frames[1]->root, 10);
        EXPECT_EQ (frames[1]->enharmonic, 1);

        EXPECT_TRUE (frames[2]->UsesInternalText());
        EXPECT_EQ (frames[2]->GetChordName (nullptr), "E?/G#");
        EXPECT_EQ (frames[2]->bass, 8);
        EXPECT_EQ (frames[2]->bassBelow, 1);
    }
}

// The score being read names its converted chords by its own options and has its guitar frames
// turned off; the score shown meanwhile keeps its own.
TEST (Chord, AnOlderDocumentsChordsAreNamedByTheScoreBeingRead)
{
    const TLibraryDMajor library;
    ASSERT_TRUE (library.added);
    CTestDocumentHost host;
    CScore shown, read;
    host.shown = &shown;
    shown.m_bShowFrames = read.m_bShowFrames = true;
    shown.m_chordSpelling[0] = 0;
    read.m_chordSpelling[0] = 1; // another word for "major"
    TOldFile state (1100);
    CTrkBar tb;
    const auto frames = ReadFrames (tb, OldItemChunk ({ OldChord (1, 0, 255, 0, 265) }), &read);
    ASSERT_EQ (frames.size(), 1u);
    ASSERT_NE (frames[0]->GetChordName (&read), frames[0]->GetChordName (&shown)) << "the two scores name it apart";
    EXPECT_EQ (frames[0]->GetText(), frames[0]->GetChordName (&read));
    EXPECT_FALSE (read.m_bShowFrames);
    EXPECT_TRUE (shown.m_bShowFrames);
}
