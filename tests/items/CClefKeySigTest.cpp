/*
 * Checks clef and key signature records on their own, with no score, staff or bar behind them.
 * Each test sets the raw fields first, then calls the method under test and reads the fields or
 * the XML back. The clef tests cover the choice of a C clef, the rounding of drags and a round
 * trip through ConstructItem. The key tests cover the count of accidentals, the XML and the
 * conversion of older records.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "score/ConstructItem.h"

TEST (ClefItem, CClefFromStaffPosition)
{
    struct Case
    {
        int scalePos, kind;
    };
    // The kinds do not rise with the position, so they are matched case by case. The ends are
    // clamped: -8 gives the same kind as -4, and 6 the same as 4.
    for (const Case c : { Case { -4, 4 }, Case { -2, 5 }, Case { 0, 2 }, Case { 2, 3 }, Case { 4, 6 }, Case { 6, 6 },
                          Case { -8, 4 } })
    {
        SCOPED_TRACE (c.scalePos);
        CClef clef;
        clef.m_scalePos = (int8_t) c.scalePos;
        clef.SetCClefFromSPos();
        EXPECT_EQ (clef.m_index, c.kind);
    }
}

TEST (ClefItem, VerticalDragMovesByEvenSteps)
{
    // Odd shifts round down, not toward zero: 3 gives 2 but -3 gives -4. Rounded that way 5 would
    // be 4, which is accepted, yet it gives 0, so the limit applies to the shift before rounding.
    EXPECT_EQ (CClef::DragShift (3), 2);
    EXPECT_EQ (CClef::DragShift (-3), -4);
    EXPECT_EQ (CClef::DragShift (4), 4);
    EXPECT_EQ (CClef::DragShift (5), 0);
    EXPECT_EQ (CClef::DragShift (-5), 0);
}

TEST (ClefItem, XmlRoundTripAndFactory)
{
    alignas (8) uint8_t bytes[CClef::kLength] {};
    CClef src;
    src.IBarItem (3, 480, 100);
    src.m_index = 5;
    src.m_scalePos = -2;
    src.m_hOffset = -120;
    juce::XmlElement e ("Clef");
    src.WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("index"), 5);
    EXPECT_EQ (e.getIntAttribute ("scalePos"), -2);
    EXPECT_EQ (e.getIntAttribute ("hOffset"), -120);

    std::memcpy (bytes, (const void*) &src, sizeof bytes);
    auto* item = ConstructItem (CLEF_OBJ, bytes);
    auto* clef = dynamic_cast<CClef*> (item);
    ASSERT_NE (clef, nullptr);
    // An element without attributes resets the index from the copied 5 to 0: a missing attribute
    // means the default, not "leave as it is".
    clef->ReadXML (juce::XmlElement ("Clef"));
    EXPECT_EQ (clef->m_index, 0);
    clef->ReadXML (e);
    EXPECT_EQ (clef->GetValue(), 5);
    EXPECT_EQ (clef->GetSPos (TItemPlace {}), -2); // its own, wherever measured
    EXPECT_EQ (clef->GetHOffset(), -120);
    clef->SetVoice (4);
    EXPECT_EQ (clef->GetVoice(), 0);
    EXPECT_FALSE (clef->CanMove());
}

TEST (KeySigItem, AccidentalCounts)
{
    // The expected accidentals include the cancels: three flats after three sharps make 3 + 3 = 6.
    // A sharp key's count is its number less 7, so key 10 has three.
    struct Case
    {
        int key, prev, cancel;
        bool atonal;
        int accidentals, cancels;
    };
    // Keys: 1-7 flats, 8-14 sharps.
    const Case cases[] = {
        { 3, 10, 1, false, 6, 3 },  // three flats after three sharps: opposite directions
        { 2, 4, 1, false, 6, 4 },   // fewer flats than before
        { 4, 2, 1, false, 4, 2 },   // more flats: only the new ones
        { 4, 2, 0, false, 4, 0 },   // no cancel type: the previous key does not count
        { 0, 10, 2, false, 3, 3 },  // to C with cancel type 2
        { 3, 10, 1, true, 0, 0 },   // atonal: nothing
        { 10, 10, 1, false, 3, 0 }, // same key
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " from " + juce::String (c.prev));
        CKeySig k;
        k.m_key = (int8_t) c.key;
        k.m_prevKey = (int8_t) c.prev;
        k.SetCancelType (c.cancel);
        k.m_atonal = c.atonal ? 1 : 0;
        EXPECT_EQ (k.GetNumAccidentals(), c.accidentals);
        EXPECT_EQ (k.GetNumCancels(), c.cancels);
    }
}

TEST (KeySigItem, XmlWritesFlagsOnlyWhenSet)
{
    CKeySig k;
    k.m_key = 9;
    k.m_prevKey = 2;
    k.m_clef = 1;
    k.m_numSpaces = 4;
    k.SetKeyFlag (CKeySig::kMinor, true);
    k.SetCancelType (2);
    juce::XmlElement e ("KeySig");
    k.WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("minor"), 1);
    EXPECT_EQ (e.getIntAttribute ("cancelType"), 2);
    EXPECT_FALSE (e.hasAttribute ("dontShow"));
    EXPECT_FALSE (e.hasAttribute ("hOffset"));
    EXPECT_FALSE (e.hasAttribute ("atonal"));
    // Nothing set the concert key here, yet it is written, unlike the zero offset and the unset
    // flags.
    EXPECT_TRUE (e.hasAttribute ("concertKey"));

    CKeySig r;
    e.setAttribute ("cancelType", 7); // masked to two bits
    r.ReadXML (e);
    EXPECT_EQ (r.m_key, 9);
    EXPECT_EQ (r.m_prevKey, 2);
    EXPECT_EQ (r.m_keyFlags & 0x80, 0x80);
    EXPECT_EQ (r.GetCancelType(), 3);
    EXPECT_FALSE (r.DontShow());
}

TEST (KeySigItem, OldRecordConversion)
{
    CKeySig k;
    k.m_key = 9;        // an old flat code above 7
    k.m_concertKey = 3;
    k.m_keyFlags = 0x80; // bit 7 in the old order is bit 0 today
    k.m_atonal = 5;
    // The offset is stored with its bytes reversed, so ConvertOld has to swap before it scales.
    // Unswapped, 120 would read as 30720.
    k.m_hOffset = (int16_t) juce::ByteOrder::swap ((uint16_t) 120);
    k.ConvertOld();
    EXPECT_EQ (k.m_key, 10);
    EXPECT_EQ (k.m_concertKey, 3);
    EXPECT_TRUE (k.DontShow());
    EXPECT_EQ (k.m_atonal, 0);
    EXPECT_EQ (k.m_hOffset, ScaleOldCoord (120));
}
