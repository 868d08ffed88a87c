// Chord symbols of older documents: transposition, the bit order of older records, and the
// guitar frame each one becomes.
#include <gtest/gtest.h>
#include <cstring>
#include "app/Helpers.h"
#include "items/CChord.h"
#include "items/CGuitarFrame.h"
#include "score/ScoreGlobals.h"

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
    gStaff = nullptr; // key of C
    CChord c = Chord (0, 0);
    c.TransposeBy (1, 0); // augmented unison
    EXPECT_EQ (c.m_root, 0);
    EXPECT_EQ (c.GetRootCode(), 1);
    c.TransposeBy (1, 0); // C double sharp is written D
    EXPECT_EQ (c.m_root, 1);
    EXPECT_EQ (c.GetRootCode(), 0);

    CChord ce = Chord (0, 0, 2, 0);
    ce.TransposeBy (2, 2);
    EXPECT_EQ (ce.m_root, 1);
    EXPECT_EQ (ce.m_bass, 3);
    EXPECT_EQ (ce.GetBassCode(), 1); // D/F#

    for (int steps : { 7, -14 })
    {
        CChord same = Chord (4, 2, 6, 2);
        same.TransposeBy (steps, 1);
        EXPECT_EQ (same.m_root, 4);
        EXPECT_EQ (same.m_bass, 6);
        EXPECT_EQ (same.GetRootCode(), 2);
    }
}

TEST (Chord, OlderRecordsConvertFlagsAndKinds)
{
    CChord c = Chord (0, 0);
    // old order: bits 0-2 bass code, 3-5 root code, 6 bass below, 7 has bass
    c.m_chordFlags = (uint8_t) (2 | (1 << 3) | (1 << 6) | (1 << 7));
    c.m_kind = 265;
    Swap16 (c.m_kind);
    c.ConvertOld();
    EXPECT_EQ (c.GetRootCode(), 1);
    EXPECT_EQ (c.GetBassCode(), 2);
    EXPECT_EQ (c.m_chordFlags & 3, 3);
    c.m_velocity = 99;
    c.SetLength (CChord::kOldLength);
    c.ConvertOld2 (1023);
    EXPECT_EQ (c.GetLength(), 36);
    EXPECT_EQ (c.m_kind, 145);
    EXPECT_EQ (c.m_parentheses, 0);
}

TEST (Chord, BecomesAMutedFrame)
{
    CChord d = Chord (1, 0);
    d.m_kind = 145;
    d.m_clock = 480;
    d.m_slot = 300;
    d.m_hOffset = 25;
    d.m_vOffset = -40;
    CGuitarFrame f;
    d.MakeFrame (f);
    EXPECT_EQ (f.GetStatus(), GUITARFRAME_OBJ);
    EXPECT_EQ (f.GetLength(), 120);
    EXPECT_TRUE (f.IsMute());
    EXPECT_EQ (f.root, 2);
    EXPECT_EQ (f.bass, 2);
    EXPECT_EQ (f.m_clock, 480);
    EXPECT_EQ (f.m_slot, 300);
    EXPECT_EQ (f.hOffset, 25);
    EXPECT_EQ (f.vOffset, -40);
    EXPECT_EQ (f.pageNumber, -1);

    CChord bFlat = Chord (6, 2);
    bFlat.m_kind = 145;
    bFlat.MakeFrame (f);
    EXPECT_EQ (f.root, 10);
    EXPECT_EQ (f.enharmonic, 1);

    CChord unknown = Chord (2, 0);
    unknown.m_kind = 12345;
    unknown.MakeFrame (f);
    EXPECT_EQ (f.GetChordName(), "E?");
}
