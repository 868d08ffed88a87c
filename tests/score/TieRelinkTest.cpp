// Tie bits and tie ends after a score is read and after measures are removed: the records
// decide, whatever the heads carried, and nothing waits for a drawing to set them.
#include <gtest/gtest.h>
#include <functional>
#include "../items/SpannerFixture.h"
#include "drawing/CArtist.h"
#include "items/CHairpin.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "score/CTrkBar.h"

namespace
{
class TieRelink : public SpannerFixture
{
protected:
    // Four quarters a bar on one line, `bars` bars.
    void BuildQuarters (int bars)
    {
        std::vector<std::vector<TSpanNote>> notes ((size_t) bars);
        for (auto& b : notes)
            for (int i = 0; i < 4; ++i)
                b.push_back ({ i * 480, 3, -2 });
        Build (notes, bars, 100);
    }
    struct Bits
    {
        bool in, out;
    };
    Bits HeadBits (CScore& s, int bar, int note)
    {
        std::vector<CNote*> v;
        for (CScoreItem* p = nullptr; s.GetTrkBar (0, bar)->GetNextItem (p, NOTE_OBJ);)
            v.push_back (static_cast<CNote*> (p));
        const CHead* h = v.at ((size_t) note)->GetHead (0);
        return { h->Has (CHead::kTieIn), h->Has (CHead::kTieOut) };
    }
};

void ForEachElement (juce::XmlElement& e, const std::function<void (juce::XmlElement&)>& f)
{
    f (e);
    for (auto* c : e.getChildIterator())
        ForEachElement (*c, f);
}
} // namespace

TEST_F (TieRelink, ReadingSetsTieBitsFromTheTieRecords)
{
    BuildQuarters (3);
    TieHeads (0, 0, 0, 1);
    TieHeads (0, 3, 1, 0);
    AddArrivingTie (2);
    const int arrivingSlot = Notes (2)[0]->m_slot;

    juce::XmlElement root ("Score");
    score->WriteXml (root);
    // The document's heads lose every tie bit; an untied head of bar 1 gains a tieIn.
    std::vector<juce::XmlElement*> heads;
    ForEachElement (root, [&] (juce::XmlElement& e) {
        if (e.hasTagName ("Head"))
            heads.push_back (&e);
    });
    ASSERT_EQ (heads.size(), 12u);
    for (auto* h : heads)
    {
        h->removeAttribute ("tieIn");
        h->removeAttribute ("tieOut");
    }
    heads[6]->setAttribute ("tieIn", 1);

    auto read = std::make_unique<CScore>();
    ASSERT_EQ (read->ReadXml (root, &gScreenArtist, {}), 0);
    struct Case
    {
        int bar, note;
        bool in, out;
    };
    const Case cases[] = {
        { 0, 0, false, true }, { 0, 1, true, false }, { 0, 3, false, true }, { 1, 0, true, false },
        { 1, 2, false, false }, // the stray bit no tie backs
        { 2, 0, true, false },  // the tie arriving from before the bar
        { 2, 1, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bar " << c.bar << " note " << c.note);
        const Bits b = HeadBits (*read, c.bar, c.note);
        EXPECT_EQ (b.in, c.in);
        EXPECT_EQ (b.out, c.out);
    }
    CScoreItem* it = nullptr;
    ASSERT_TRUE (read->GetTrkBar (0, 2)->GetNextItem (it, TIE_OBJ));
    EXPECT_EQ (static_cast<CTie*> (it)->m_endSlot, arrivingSlot) << "the arriving tie ends at its note";
}

// Measures 2 and 3 (of 0-5) are removed. Ends inside them come back to the last slot of
// measure 1; ends after them keep their measure; a note after them tied from inside loses
// its tieIn.
TEST_F (TieRelink, RemovedMeasuresClipTheEndsThatLayInThem)
{
    BuildQuarters (6);
    auto* across = static_cast<CSlur*> (Bar (1)->CreateItem (SLUR_OBJ, 0, true));
    across->IBarItem (0, 0, Notes (1)[0]->m_slot);
    across->SetEnd (3, Notes (4)[2]->m_slot, 1); // measure 1 to measure 4
    auto* into = static_cast<CSlur*> (Bar (1)->CreateItem (SLUR_OBJ, 480, true));
    into->IBarItem (0, 480, Notes (1)[1]->m_slot);
    into->SetEnd (1, Notes (2)[1]->m_slot, 1); // measure 1 into measure 2
    CHairpin hp;
    hp.IBarItem (0, 0, Notes (0)[0]->m_slot);
    hp.m_endBar = 5;
    hp.m_endSlot = 700;
    Bar (0)->InsertItem (&hp, false);
    TieHeads (1, 3, 1, 0); // into measure 2
    TieHeads (3, 3, 1, 0); // from measure 3 into measure 4
    TieHeads (4, 0, 0, 1); // after the range, untouched
    const int slurEnd = Notes (4)[2]->m_slot, tieEnd = Notes (4)[1]->m_slot;

    score->DeleteBars (LayoutContextOf (score.get(), &gScreenArtist, {}), 2, 2);
    ASSERT_EQ (score->GetNumBars(), 4);

    struct Case
    {
        const char* what;
        int bar, status, index, endBar, endSlot;
    };
    const Case cases[] = {
        { "slur over the range", 1, SLUR_OBJ, 0, 1, slurEnd },
        { "slur ending inside", 1, SLUR_OBJ, 1, 0, 1023 },
        { "hairpin past the range", 0, HAIRPIN_OBJ, 0, 3, 700 },
        { "tie into a removed measure", 1, TIE_OBJ, 0, 0, 1023 },
        { "tie after the range", 2, TIE_OBJ, 0, 0, tieEnd },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto items = Items<CBarItem> (c.bar, c.status);
        ASSERT_GT (items.size(), (size_t) c.index);
        EXPECT_EQ (items[(size_t) c.index]->GetEndBar(), c.endBar);
        EXPECT_EQ (items[(size_t) c.index]->GetEndSlot(), c.endSlot);
    }
    EXPECT_TRUE (HeadBits (*score, 1, 3).out) << "the clipped tie still leaves its note";
    EXPECT_FALSE (HeadBits (*score, 2, 0).in) << "its tie went with measure 3";
    EXPECT_TRUE (HeadBits (*score, 2, 1).in);
}
