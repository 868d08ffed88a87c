// The notation kinds of old Mac measures and PC version-2 track bars, each as a record laid
// out by its format, read through the whole document reader: ties, slurs, tuplets, glissandi,
// pedals, lyrics with their lines, dynamics, hairpins, expressions, texts and tempo marks; and
// the same documents cut or with records overstated.
#include <gtest/gtest.h>
#include "../score/DocumentFixture.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "formats/ReadMacScoreFile.h"
#include "formats/ReadPCScoreFile.h"
#include "items/CClef.h"
#include "items/CDynamic.h"
#include "items/CKeySig.h"
#include "items/CExpression.h"
#include "items/CGlissando.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/COttava.h"
#include "items/CSlur.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "support/OldScoreKinds.h"

using namespace oldfiles;

namespace
{

// As the opener sees it: a code thrown by a score operation is the result.
class OldItemKinds : public DocumentTest
{
protected:
    template <typename Reader>
    int ReadWith (Reader reader, CScore& s, const TBytes& b)
    {
        const auto file = File ("kinds.kst");
        file.replaceWithData (b.b.data(), b.b.size());
        try
        {
            return reader (s, file, &gScreenArtist, {});
        }
        catch (TError e)
        {
            return (int) e;
        }
    }

    // The file cut at every even length, each read to an answer: how many opened (0) and
    // how many were refused.
    template <typename Reader>
    void ReadEveryCut (Reader reader, const TBytes& whole)
    {
        int opened = 0, refused = 0;
        for (int n = 0; n < whole.Size(); n += 2)
        {
            TBytes cut = whole;
            cut.b.resize ((size_t) n);
            CScore s;
            s.m_bPreviewOnly = true;
            (ReadWith (reader, s, cut) == 0 ? opened : refused) += 1;
        }
        EXPECT_GT (refused, 0);
        EXPECT_GT (opened, 0) << "a file cut after its required parts still opens";
    }
};

// ---------------------------------------------------------------- old Mac document


class OldMacItems : public OldItemKinds
{
protected:
    int Read (CScore& s, const TBytes& b) { return ReadWith (ReadMacScoreFile, s, b); }

    template <typename T>
    T* Find (CScore& s, int status)
    {
        CScoreItem* it = nullptr;
        return s.GetTrkBar (0, 0)->GetNextItem (it, status) ? static_cast<T*> (it) : nullptr;
    }
};


void ExpectBlock (const CTieType* t)
{
    EXPECT_EQ (t->GetPitch(), 60);
    EXPECT_EQ (t->GetStartSPos(), 3);
    EXPECT_EQ (t->GetEndSPos(), -2);
    EXPECT_EQ (t->GetEndBar(), 1);
    EXPECT_EQ (t->GetEndSlot(), 700);
    EXPECT_EQ (t->GetHOffset(), 50);
    EXPECT_EQ (t->GetVOffset(), -100);
    EXPECT_EQ (t->GetEndHOffset(), 500);
    EXPECT_EQ (t->GetStyle(), 2);
    EXPECT_EQ (t->GetSlot(), 256);
}

} // namespace

TEST_F (OldMacItems, EachKindOfAMeasureTakesTodaysFields)
{
    CScore s;
    s.m_bPreviewOnly = true;
    ASSERT_EQ (Read (s, BuildMac (MacKindsInMeasure0()).file), 0);

    auto* tie = Find<CTie> (s, TIE_OBJ);
    auto* tuplet = Find<CTuplet> (s, TUPLET_OBJ);
    auto* slur = Find<CSlur> (s, SLUR_OBJ);
    ASSERT_NE (tie, nullptr);
    ASSERT_NE (tuplet, nullptr);
    ASSERT_NE (slur, nullptr);
    for (const CTieType* t : { (const CTieType*) tie, (const CTieType*) tuplet, (const CTieType*) slur })
        ExpectBlock (t);
    EXPECT_EQ (tie->GetLength(), 52);
    EXPECT_EQ (tie->m_height, 100);
    EXPECT_EQ (tuplet->GetLength(), 64);
    EXPECT_EQ (tuplet->m_height, -100);
    EXPECT_EQ (tuplet->m_tupletTop, 3);
    EXPECT_EQ (tuplet->m_tupletBot, 2);
    EXPECT_EQ (tuplet->m_numberHOffset, 50);
    EXPECT_EQ (slur->GetLength(), 106);
    EXPECT_EQ (slur->m_ctrlX0, 256);
    EXPECT_EQ (slur->m_ctrlX1, 768);
    EXPECT_EQ (slur->m_ctrlY0, -200);
    EXPECT_EQ (slur->m_ctrlY1, -150);

    // the syllable comes from the document's lyric line ("la\rla": its first syllable)
    auto* lyric = Find<CLyric> (s, LYRIC_OBJ);
    ASSERT_NE (lyric, nullptr);
    EXPECT_EQ (lyric->GetText(), "la");
    EXPECT_EQ (lyric->m_verse, 1);
    EXPECT_EQ (lyric->m_hOffset, 100);
    EXPECT_EQ (lyric->m_vOffset, -100);
    EXPECT_EQ (lyric->m_endBar, 0);

    auto* dynamic = Find<CDynamic> (s, DYNAMIC_OBJ);
    ASSERT_NE (dynamic, nullptr);
    EXPECT_EQ (dynamic->GetKind(), 5);
    EXPECT_EQ (dynamic->GetValue(), 90);
    EXPECT_EQ (dynamic->GetVOffset(), 50);
    EXPECT_EQ (dynamic->GetPlayType(), 1);
    EXPECT_EQ (dynamic->m_ctrl, 7);
    EXPECT_EQ (dynamic->GetVoice(), 2);
    EXPECT_EQ (dynamic->GetLength(), 46);

    auto* hairpin = Find<CHairpin> (s, HAIRPIN_OBJ);
    ASSERT_NE (hairpin, nullptr);
    EXPECT_EQ (hairpin->GetSubType(), 1);
    EXPECT_EQ (hairpin->m_useText, 1);
    EXPECT_STREQ (hairpin->m_text, "decresc.");
    EXPECT_EQ (hairpin->m_vOffset, 50);
    EXPECT_EQ (hairpin->m_topVOffset, 100);
    EXPECT_EQ (hairpin->GetEndBar(), 1);
    EXPECT_EQ (hairpin->GetEndSlot(), 700);
    EXPECT_EQ (hairpin->GetEndHOffset(), 100);
    EXPECT_EQ (hairpin->m_font.size, 10) << "14 points, then the 70 % of fonts from older versions";
    EXPECT_EQ (hairpin->m_font.style, 3);

    auto* expression = Find<CExpression> (s, EXPRESSION_OBJ);
    ASSERT_NE (expression, nullptr);
    EXPECT_EQ (expression->GetHOffset(), 100);
    EXPECT_EQ (expression->GetVOffset(), -300);
    EXPECT_EQ (expression->GetEndBar(), 1);
    EXPECT_EQ (expression->GetEndSlot(), 512);

    // a tempo mark belongs to the measure, not to a track bar
    EXPECT_EQ (Find<CTempo> (s, TEMPO_OBJ), nullptr);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetBar (0)->GetNextItem (it, TEMPO_OBJ));
    EXPECT_EQ (static_cast<CTempo*> (it)->GetValue(), 12000);

    auto* glissando = Find<CGlissando> (s, GLISSANDO_OBJ);
    ASSERT_NE (glissando, nullptr);
    EXPECT_EQ (glissando->GetLength(), CGlissando::kLength);
    EXPECT_EQ (glissando->GetEndBar(), 1);
    EXPECT_EQ (glissando->GetEndSlot(), 700);
    EXPECT_EQ (glissando->GetEndHOffset(), 500);
    auto* symbol = Find<CSymbol> (s, SYMBOL_OBJ);
    ASSERT_NE (symbol, nullptr);
    EXPECT_EQ (symbol->GetLength(), CSymbol::kLength);
    EXPECT_EQ (symbol->m_data, 'A');
    EXPECT_EQ (symbol->m_hOffset, 100);

    auto* clef = Find<CClef> (s, CLEF_OBJ);
    ASSERT_NE (clef, nullptr);
    EXPECT_EQ (clef->m_index, 1);
    EXPECT_EQ (clef->GetHOffset(), 100);
    std::vector<CKeySig*> keys;
    for (CScoreItem* k = nullptr; s.GetTrkBar (0, 0)->GetNextItem (k, KEYSIG_OBJ);)
        keys.push_back (static_cast<CKeySig*> (k));
    ASSERT_EQ (keys.size(), 2u);
    EXPECT_EQ (keys[0]->m_key, 2);
    EXPECT_EQ (keys[0]->GetHOffset(), 100);
    EXPECT_EQ (keys[1]->m_key, 10);
    EXPECT_EQ (keys[1]->GetLength(), CKeySig::kLength);
    EXPECT_TRUE (s.GetTrkBar (0, 0)->GetItems()->IsWellFormed());
}

// An 8va line stored as a segment in each measure it spans becomes one line in its first
// measure that ends in the next.
TEST_F (OldMacItems, OttavaSegmentsOfConsecutiveMeasuresAreJoined)
{
    TMacOptions o;
    o.items0.Append (MacItem (OTTAVA_OBJ, 0, 0, 0, 0, MacOttavaSegment (7)));
    o.items1.Append (MacItem (OTTAVA_OBJ, 0, 0, 0, 0, MacOttavaSegment (7)));
    o.items1.Append (MacItem (OTTAVA_OBJ, 0, 0, 0, 512, MacOttavaSegment (3)));
    CScore s;
    s.m_bPreviewOnly = true;
    ASSERT_EQ (Read (s, BuildMac (o).file), 0);
    auto live = [&s] (int measure) {
        std::vector<COttava*> found;
        for (CScoreItem* it = nullptr; s.GetTrkBar (0, measure)->GetNextItem (it, OTTAVA_OBJ);)
            if (! it->IsDeleted())
                found.push_back (static_cast<COttava*> (it));
        return found;
    };
    const auto first = live (0);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0]->GetEndBar(), 1);
    EXPECT_EQ (first[0]->GetVOffset(), 100);
    EXPECT_EQ (first[0]->m_pitchOffset, 12);
    const auto second = live (1);
    ASSERT_EQ (second.size(), 1u) << "the other line's segment stays";
    EXPECT_EQ (second[0]->GetEndBar(), 0);
}

// The same document cut at every even length and with each item's length field made too
// large: the reader answers with a code and never reads outside what it was given.
TEST_F (OldMacItems, CutAndOverstatedRecordsAreRefusedOrSkipped)
{
    ReadEveryCut (ReadMacScoreFile, BuildMac (MacKindsInMeasure0()).file);

    // every record's length field raised past its chunk's end in turn
    const TBytes items = MacKindsInMeasure0().items0;
    std::vector<int> lengthAt;
    for (int pos = 0; pos + 4 <= items.Size();)
    {
        lengthAt.push_back (pos + 2);
        pos += (items.b[(size_t) pos + 2] << 8) | items.b[(size_t) pos + 3];
    }
    ASSERT_EQ (lengthAt.size(), 13u);
    for (int at : lengthAt)
        for (int bad : { 4094, 4098, -2, 13 })
        {
            SCOPED_TRACE (at);
            TMacOptions o = MacKindsInMeasure0();
            o.items0.PutS16 (at, bad);
            CScore s;
            s.m_bPreviewOnly = true;
            EXPECT_EQ (Read (s, BuildMac (o).file), 0) << "a bad item length ends the measure's items";
            EXPECT_TRUE (s.GetTrkBar (0, 0)->GetItems()->IsWellFormed());
        }
}

// ---------------------------------------------------------------- PC version-2 document

namespace
{

class OldPCItems : public OldItemKinds
{
protected:
    int Read (CScore& s, const TBytes& b) { return ReadWith (ReadPCScoreFile, s, b); }
};

std::vector<CBarItem*> ItemsOf (CScore& s, int status)
{
    std::vector<CBarItem*> found;
    for (CScoreItem* it = nullptr; s.GetTrkBar (0, 0)->GetNextItem (it, status);)
        found.push_back (static_cast<CBarItem*> (it));
    return found;
}

} // namespace

TEST_F (OldPCItems, EachKindOfATrackBarTakesTodaysFields)
{
    CScore s;
    s.m_bPreviewOnly = true;
    ASSERT_EQ (Read (s, BuildPc (PcKindsInTrackBar0()).file), 0);

    const auto ties = ItemsOf (s, TIE_OBJ);
    ASSERT_EQ (ties.size(), 1u);
    auto* tie = static_cast<CTie*> (ties[0]);
    EXPECT_EQ (tie->GetPitch(), 60);
    EXPECT_EQ (tie->GetStartSPos(), 3);
    EXPECT_EQ (tie->GetEndSPos(), -2);
    EXPECT_EQ (tie->GetEndBar(), 1);
    EXPECT_EQ (tie->GetEndSlot(), 700);
    EXPECT_EQ (tie->m_height, 110);
    EXPECT_EQ (tie->m_endVOffset, tie->GetVOffset()) << "the end takes the start's offset";
    EXPECT_EQ (tie->GetStyle(), 0);
    EXPECT_EQ (tie->GetLength(), 52);

    const auto slurs = ItemsOf (s, SLUR_OBJ);
    ASSERT_EQ (slurs.size(), 1u);
    auto* slur = static_cast<CSlur*> (slurs[0]);
    EXPECT_EQ (slur->GetLength(), 106);
    EXPECT_EQ (slur->GetEndBar(), 1);
    EXPECT_EQ (slur->m_ctrlX0, 256);
    EXPECT_EQ (slur->m_ctrlX1, 768);
    EXPECT_EQ (slur->m_ctrlY0, -200);
    EXPECT_EQ (slur->m_ctrlY1, -150);

    const auto glissandi = ItemsOf (s, GLISSANDO_OBJ);
    ASSERT_EQ (glissandi.size(), 1u);
    EXPECT_EQ (glissandi[0]->GetLength(), 102);
    EXPECT_EQ (glissandi[0]->GetHOffset(), 200);
    EXPECT_EQ (glissandi[0]->GetVOffset(), 50);
    EXPECT_EQ (glissandi[0]->GetEndHOffset(), -50);
    EXPECT_EQ (glissandi[0]->GetEndBar(), 1);

    const auto pedals = ItemsOf (s, PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u);
    EXPECT_EQ (pedals[0]->GetLength(), 90);
    EXPECT_EQ (pedals[0]->GetEndBar(), 1);

    // both syllables come from the lyric-lines block
    const auto lyrics = ItemsOf (s, LYRIC_OBJ);
    ASSERT_EQ (lyrics.size(), 2u);
    EXPECT_EQ (static_cast<CLyric*> (lyrics[0])->GetText(), "do");
    EXPECT_EQ (static_cast<CLyric*> (lyrics[1])->GetText(), "re");
    for (CBarItem* l : lyrics)
    {
        EXPECT_EQ (static_cast<CLyric*> (l)->m_verse, 1);
        EXPECT_EQ (static_cast<CLyric*> (l)->m_hOffset, 100);
    }

    const auto texts = ItemsOf (s, TEXT_OBJ);
    ASSERT_EQ (texts.size(), 1u);
    auto* text = static_cast<CText*> (texts[0]);
    EXPECT_EQ (text->GetText(), "dolce");
    EXPECT_EQ (text->GetVoice(), 2);
    EXPECT_EQ (text->GetHOffset(), 120);
    EXPECT_EQ (text->GetVOffset(), 100);
    EXPECT_EQ (text->GetTextFont()->style, 1) << "the font record after the text";
    EXPECT_TRUE (s.GetTrkBar (0, 0)->GetItems()->IsWellFormed());
}

// The same document cut at every even length, each record's length overstated or cut, and
// the lyric line's counts too large: the reader answers with a code, never reads outside
// what it was given, and keeps the track bar sound.
TEST_F (OldPCItems, CutAndOverstatedRecordsAreRefusedOrSkipped)
{
    ReadEveryCut (ReadPCScoreFile, BuildPc (PcKindsInTrackBar0()).file);

    const TBytes items = PcKindsInTrackBar0().trackItems;
    std::vector<int> starts;
    for (int pos = 0; pos + 2 <= items.Size(); pos += items.b[(size_t) pos] | (items.b[(size_t) pos + 1] << 8))
        starts.push_back (pos);
    ASSERT_EQ (starts.size(), 7u);
    for (int at : starts)
        for (int bad : { 4094, 4098, -2, 0, 12 })
        {
            SCOPED_TRACE (at);
            TPcOptions o = PcKindsInTrackBar0();
            o.trackItems.PutS16 (at, bad);
            CScore s;
            s.m_bPreviewOnly = true;
            EXPECT_EQ (Read (s, BuildPc (o).file), 0) << "a bad record ends or drops itself, not the document";
            EXPECT_TRUE (s.GetTrkBar (0, 0)->GetItems()->IsWellFormed());
        }

    // a lyric line whose text, run or syllable count reaches past its record is dropped
    for (int field : { 42, 44, 46 + 5 })
        for (int bad : { 4000, -1, 200 })
        {
            SCOPED_TRACE (field);
            TPcOptions o = PcKindsInTrackBar0();
            o.lyricLines.PutS16 (field, bad);
            CScore s;
            s.m_bPreviewOnly = true;
            ASSERT_EQ (Read (s, BuildPc (o).file), 0);
            for (CBarItem* l : ItemsOf (s, LYRIC_OBJ))
                EXPECT_TRUE (static_cast<CLyric*> (l)->GetText().length() <= 2);
        }
}
